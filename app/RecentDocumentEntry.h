#pragma once
// CRecentDocumentEntry: one remembered layout document with the colour and black-and-white image
// files it was used with.

#include "foundation/UniString.h"

namespace Ostrel {

class CRecentDocumentEntry
{
public:
    CRecentDocumentEntry(const CUniString& path, const CUniString& colourImage,
                         const CUniString& bilevelImage);

    CUniString GetFilePath() const { return m_Path; }
    CUniString GetColorImage() const { return m_ColourImage; }
    CUniString GetBilevelImage() const { return m_BilevelImage; }
    void SetColorImage(const CUniString& path) { m_ColourImage = path; }
    void SetBilevelImage(const CUniString& path) { m_BilevelImage = path; }
    // The part of the path after its last '/'; the whole path without one.
    CUniString GetDisplayName() const { return m_DisplayName; }
    CUniString GetToolTipText() const { return m_Path; }

private:
    CUniString m_Path;
    CUniString m_ColourImage;
    CUniString m_BilevelImage;
    CUniString m_DisplayName;
};

} // namespace Ostrel
