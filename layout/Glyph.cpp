#include "layout/Glyph.h"

#include "layout/DocumentLayout.h"
#include "layout/RegionPointList.h"
#include "layout/Word.h"

namespace Ostrel {

CGlyph::CGlyph(CDocumentLayout* layout, CWord* parent, bool) : CRegion(layout->GetIdRegister())
{
    Initialise(parent);
}

CGlyph::CGlyph(CDocumentLayout* layout, CUniString id, CWord* parent, bool)
{
    init(layout->GetIdRegister(), std::move(id));
    Initialise(parent);
}

void CGlyph::Initialise(CWord* parent)
{
    m_TextPlain.SetReadOnly(true);
    SetCoords(new CRegionPointList());
    SetParent(parent);

    CParameterMap* attributes = GetParameters();
    ForEachAttribute([attributes](CParameter& parameter) { attributes->Add(&parameter); });
    attributes->Add(&m_TextConfidence);
    attributes->SetName("GlyphType");
    InitParameterDescriptions(true);
    InitParameterSortIndexes();

    ForEachTextStyle([this](CParameter& parameter) { m_TextStyle.Add(&parameter); });
}

CGlyph::~CGlyph()
{
    NotifyDelete();
}

void CGlyph::SetTextUnicode(const CUniString& text)
{
    m_TextUnicode.SetValue(text);
    if (text.isEmpty())
        m_TextUnicode.SetSet(false);
}

double CGlyph::GetTextConfidence() const
{
    return m_TextConfidence.IsSet() ? m_TextConfidence.GetValue() : 0.0;
}

CGlyph* CGlyph::Clone(CDocumentLayout* layout, CWord* parent)
{
    auto* copy = new CGlyph(layout, GetId(), parent, false);
    CopyTo(copy, layout->GetIdRegister(), parent, true, false);
    auto copyValue = [](CParameter& from, CParameter& to) { from.CopyTo(&to); };
    ForEachAttribute(*copy, copyValue);
    m_TextConfidence.CopyTo(&copy->m_TextConfidence);
    ForEachTextStyle(*copy, copyValue);
    ForEachUnmapped(*copy, copyValue);
    m_FontStyle.CopyTo(&copy->m_FontStyle);
    copy->SetTextUnicode(GetTextUnicode());
    return copy;
}

} // namespace Ostrel
