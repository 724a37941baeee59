/*
 * Turns a drawn outline into a layout object placed under a fitting parent. Create takes over the
 * outline, adds a region itself and hands the other levels to CreateChild, which walks down from
 * region to line to word by hit tests at one reference point. The outline reaches the object only
 * after a parent was found, so a refused creation makes no object. The two static helpers prepare
 * the outline and the reference point from drawn points.
 */
#include "view/ObjectCreator.h"

#include "document/EditorHost.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/PromptService.h"

#include <memory>

namespace Ostrel {

namespace {

void Warn(CEditorHost* host, const char* text, const char* caption)
{
    if (host)
        host->GetPrompts().ShowMessage({QString::fromLatin1(caption), QString::fromLatin1(text),
                                        PromptButtons::Ok, PromptIcon::Warning});
}

} // namespace

CRegionPointList* CObjectCreator::MakeOutline(const std::vector<QPoint>& points)
{
    auto* outline = new CRegionPointList();
    for (const QPoint& point : points)
        outline->AddPoint(point.x(), point.y());
    return outline;
}

// The sums are 64 bits wide so that large coordinates do not overflow before the division, which
// cuts toward zero: (0,0), (3,0) and (3,5) sum to 6 and 5 and give (2,1). No points give (0,0)
// instead of a division by zero.
QPoint CObjectCreator::MeanPoint(const std::vector<QPoint>& points)
{
    if (points.empty())
        return {};
    long long x = 0;
    long long y = 0;
    for (const QPoint& point : points) {
        x += point.x();
        y += point.y();
    }
    const auto count = static_cast<long long>(points.size());
    return {static_cast<int>(x / count), static_cast<int>(y / count)};
}

CRegion* CObjectCreator::Create(int level, CRegionPointList* outline, QPoint reference)
{
    // Holds the outline until an object exists. The release below passes it on; when no object was
    // made, the destructor frees it.
    std::unique_ptr<CRegionPointList> owned(outline);
    CRegion* object = nullptr;
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        m_Layout->AddRegion(true);
        // Reads the new region back as the last one, so nothing may add another region between
        // these two calls.
        object = m_Layout->GetRegion(m_Layout->GetRegionCount() - 1);
    } else {
        object = CreateChild(level, reference);
    }
    if (object)
        object->SetCoords(owned.release());
    return object;
}

CRegion* CObjectCreator::CreateChild(int level, QPoint reference)
{
    const char* text =
        level == CRegion::TYPE_TEXT_LINE ? "The text line could not be assigend to a text region."
        : level == CRegion::TYPE_WORD    ? "The word could not be assigend to a text line."
                                         : "The glyph could not be assigend to a word.";
    const char* caption = level == CRegion::TYPE_TEXT_LINE ? "Text Line not Created"
                          : level == CRegion::TYPE_WORD    ? "Word not Created"
                                                           : "Glyph not Created";
    CLayoutRegion* region =
        m_Layout->GetRegion(m_Layout->FindRegionOfPoint(reference.x(), reference.y(), nullptr));
    if (!region) {
        Warn(m_Host, text, caption);
        return nullptr;
    }
    auto* info = region->GetType() == CLayoutRegion::TYPE_TEXT
                     ? dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())
                     : nullptr;
    if (!info) {
        // Only a glyph tells that its region cannot hold it.
        if (level == CRegion::TYPE_GLYPH)
            Warn(m_Host, text, caption);
        return nullptr;
    }
    if (level == CRegion::TYPE_TEXT_LINE)
        return info->AddTextLine();
    const short lineIndex = info->FindTextLineOfPoint(reference.x(), reference.y());
    // A point in no line falls back to the layout's temporary line, so a word is refused here only
    // when that is null too.
    CTextLine* line = lineIndex >= 0 ? info->GetTextLine(lineIndex) : m_Layout->GetTempTextLine();
    if (!line) {
        Warn(m_Host, text, caption);
        return nullptr;
    }
    if (level == CRegion::TYPE_WORD)
        return line->AddWord();
    const short wordIndex = line->FindWordOfPoint(reference.x(), reference.y());
    CWord* word = wordIndex >= 0 ? line->GetWord(wordIndex) : m_Layout->GetTempWord();
    if (!word) {
        Warn(m_Host, text, caption);
        return nullptr;
    }
    return word->AddGlyph();
}

} // namespace Ostrel
