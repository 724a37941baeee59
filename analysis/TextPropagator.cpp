/*
 * Pushes text downwards through a layout: the text already set on a text region, line or word is
 * split over its children until the glyphs have theirs. Run dispatches each listed object by type;
 * the region step calls the line step, and that one the word step, so a single region fills its
 * whole subtree depth-first. Each step splits the text stored in its object, so a child's text is
 * set before the descent into it. A failure leaves its reason in the shared message and returns
 * false through all callers.
 */
#include "analysis/TextPropagator.h"

#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

CTextPropagator::CTextPropagator(std::unique_ptr<std::vector<CRegion*>> objects)
    : m_Objects(std::move(objects))
{
}

bool CTextPropagator::Run()
{
    m_Message.Clear();
    if (!m_Objects)
        return false;
    for (CRegion* object : *m_Objects) {
        bool processed = true;
        // A null entry is treated like an unknown type: it is skipped and the run goes on.
        switch (object != nullptr ? object->GetTypeId() : CRegion::TYPE_UNKNOWN) {
        case CRegion::TYPE_LAYOUT_REGION:
            processed = PropagateRegionText(static_cast<CLayoutRegion*>(object));
            break;
        case CRegion::TYPE_TEXT_LINE:
            processed = PropagateLineText(static_cast<CTextLine*>(object));
            break;
        case CRegion::TYPE_WORD:
            processed = PropagateWordText(static_cast<CWord*>(object));
            break;
        default:
            break;
        }
        if (!processed)
            return false;
    }
    return true;
}

void CTextPropagator::Report(const char* prefix, const CRegion* object, const char* suffix)
{
    m_Message.Append(prefix);
    m_Message.Append(object->GetId());
    m_Message.Append(suffix);
}

bool CTextPropagator::PropagateRegionText(CLayoutRegion* region)
{
    CTextRegionInfo* info = TextRegionInfoOf(region);
    if (info == nullptr)
        return true;
    if (info->GetTextUnicode().isEmpty()) {
        Report("Region ", region, " has no text.\n");
        return false;
    }
    if (info->GetTextLineCount() == 0) {
        Report("Region ", region, " has no text lines.\n");
        return false;
    }
    for (int i = 0; i < info->GetTextLineCount(); ++i) {
        CTextLine* line = info->GetTextLine(i);
        CUniString messages;
        const CUniString text = line->RetrieveText(true, false, false, true, &messages, false);
        // Any message counts as failure, even if some text came back with it; the line's text is
        // then not replaced.
        if (!messages.isEmpty()) {
            Report("Region ", region, " could not be processed:\n");
            m_Message.Append(messages);
            return false;
        }
        // Must come before the call below, which splits the text stored in the line and fails on
        // an empty one.
        line->SetTextUnicode(text);
        if (!PropagateLineText(line))
            return false;
    }
    return true;
}

bool CTextPropagator::PropagateLineText(CTextLine* line)
{
    if (line->GetTextUnicode().isEmpty()) {
        Report("Text line ", line, " has no text.\n");
        return false;
    }
    for (int i = 0; i < line->GetWordCount(); ++i) {
        CWord* word = line->GetWord(i);
        CUniString messages;
        const CUniString text = word->RetrieveText(true, false, false, true, &messages, false);
        if (!messages.isEmpty()) {
            Report("Text line ", line, " could not be processed:\n");
            m_Message.Append(messages);
            return false;
        }
        word->SetTextUnicode(text);
        if (!PropagateWordText(word))
            return false;
    }
    return true;
}

// The descent ends here. Glyph texts are stored without a check for emptiness, whereas an empty
// text of the word itself is a failure.
bool CTextPropagator::PropagateWordText(CWord* word)
{
    if (word->GetTextUnicode().isEmpty()) {
        Report("Word ", word, " has no text.\n");
        return false;
    }
    for (int i = 0; i < word->GetGlyphCount(); ++i) {
        CGlyph* glyph = word->GetGlyph(i);
        CUniString messages;
        const CUniString text = glyph->RetrieveText(true, false, &messages);
        if (!messages.isEmpty()) {
            Report("Word ", word, " could not be processed:\n");
            m_Message.Append(messages);
            return false;
        }
        glyph->SetTextUnicode(text);
    }
    return true;
}

} // namespace Ostrel
