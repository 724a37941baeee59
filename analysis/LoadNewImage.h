#pragma once
// CLoadNewImage: loads a page image file into a new image for the document, either as its
// black-and-white image (then labelled into components) or as its colour image (colour or grey).
// A file of the wrong kind, a missing or an unreadable file gives an error message and no image.

#include "foundation/Algorithm.h"
#include "foundation/UniString.h"

namespace Ostrel {

class CConnectedComponents;
class COpenCvImage;

class CLoadNewImage : public CAlgorithm
{
public:
    CLoadNewImage(bool biLevel, const CUniString& filePath);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

    // The loaded image, null unless the run succeeded; the caller takes it over.
    COpenCvImage* GetImage() const { return m_Image; }
    bool IsBiLevel() const { return m_BiLevel; }
    CUniString GetFilePath() const { return m_FilePath; }
    // The messages of a failed run, each appended to the ones before; empty otherwise.
    CUniString GetErrorMessage() const { return m_ErrorMessage; }
    // The loaded black-and-white image's components (never null after a successful run of a
    // black-and-white load); null otherwise. The caller takes them over.
    CConnectedComponents* GetConnectedComponents() const { return m_Components; }

    // The labelling drops components whose bounding-box area is below this (the user's setting;
    // 0 until set).
    void SetMinComponentArea(int area) { m_MinComponentArea = area; }

protected:
    void DoRun() override;

private:
    // Appends the message and ends the run unsuccessfully at progress 100.
    void Fail(const char* message);

    CUniString m_FilePath;
    COpenCvImage* m_Image = nullptr;
    bool m_BiLevel = false;
    CUniString m_ErrorMessage;
    CConnectedComponents* m_Components = nullptr;
    int m_MinComponentArea = 0;
};

} // namespace Ostrel
