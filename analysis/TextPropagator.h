#pragma once
// CTextPropagator: copies the text of text regions, text lines and words down to every level
// below them: a region's text is split into its lines, each line's into its words, each word's
// into its glyphs, by the layout model's text retrieval. The first object that cannot be
// processed ends the run; the texts set before it stay, and undoing them is the caller's
// business.
//
// The objects belong to the layout; the propagator owns the vector that lists them. It runs on
// the GUI thread under the document lock.

#include "foundation/UniString.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CLayoutRegion;
class CRegion;
class CTextLine;
class CWord;

class CTextPropagator
{
public:
    explicit CTextPropagator(std::unique_ptr<std::vector<CRegion*>> objects);

    // True when every object was processed; false without objects or after a failure, whose
    // reason GetMessage gives.
    bool Run();
    CUniString GetMessage() const { return m_Message; }

    // Each true on success.
    bool PropagateRegionText(CLayoutRegion* region);
    bool PropagateLineText(CTextLine* line);
    bool PropagateWordText(CWord* word);

private:
    // Appends prefix, the object's id and suffix to the message.
    void Report(const char* prefix, const CRegion* object, const char* suffix);

    std::unique_ptr<std::vector<CRegion*>> m_Objects;
    CUniString m_Message;
};

} // namespace Ostrel
