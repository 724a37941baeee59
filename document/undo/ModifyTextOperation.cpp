#include "document/undo/ModifyTextOperation.h"

#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

namespace {

// Reads or writes the two texts of an object of any level; false for an object without text.
template <class Visit>
bool WithText(CRegion* object, Visit visit)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        if (CTextRegionInfo* info = TextRegionInfoOf(object)) {
            visit(*info);
            return true;
        }
        return false;
    case CRegion::TYPE_TEXT_LINE:
        visit(*static_cast<CTextLine*>(object));
        return true;
    case CRegion::TYPE_WORD:
        visit(*static_cast<CWord*>(object));
        return true;
    case CRegion::TYPE_GLYPH:
        visit(*static_cast<CGlyph*>(object));
        return true;
    default:
        return false;
    }
}

} // namespace

CModifyTextOperation::CModifyTextOperation(bool isCounterpart, COperationHistory* history,
                                           CRegion* object)
    : COperation(history, isCounterpart), m_Id(object->GetId()), m_Level(object->GetTypeId())
{
    WithText(object, [this](auto& holder) {
        m_TextPlain = holder.GetTextPlain();
        m_TextUnicode = holder.GetTextUnicode();
    });
}

bool CModifyTextOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    // A table cell's text is in a nested region, which FindRegion does not reach.
    CRegion* object = layout ? layout->FindRegionOrNested(m_Level, m_Id) : nullptr;
    // An object that is gone changes nothing and leaves no counterpart.
    if (!IsCounterpart())
        SetCounterpart(object ? new CModifyTextOperation(true, GetHistory(), object) : nullptr);
    if (object)
        WithText(object, [this](auto& holder) {
            // Set unchanged, an absent plain text would count as present and a save would
            // write an empty text element.
            if (holder.GetTextPlain() != m_TextPlain)
                holder.SetTextPlain(m_TextPlain);
            holder.SetTextUnicode(m_TextUnicode);
        });
    return true;
}

CUniString CModifyTextOperation::GetLogMessage() const
{
    return CUniString(COperation::GetLogMessage() + QLatin1Char(' ') + m_Id);
}

} // namespace Ostrel
