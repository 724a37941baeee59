/*
 * Builds and copies words and manages the glyphs they own. Both constructors end in Initialise,
 * which ties the word to its layout and its line and gives it an empty outline. Changes to the
 * glyph list go through ChildList: adding and deleting hand it the layout, so that listeners can
 * be told, while removing does not. The forms that take a glyph look up its index and pass it to
 * the index form.
 */
#include "layout/Word.h"

#include "geometry/RegionPointList.h"
#include "layout/ChildList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextObjectCopy.h"

#include <utility>

namespace Ostrel {

namespace {

// The ids of the text content's parameters.
constexpr int UNICODE_ID = 2502;
constexpr int CONFIDENCE_ID = 2503;

} // namespace

CWord::CWord(CDocumentLayout* layout, CTextLine* parent, bool)
    : CRegion(layout->GetIdRegister()), CTextContent(UNICODE_ID, CONFIDENCE_ID)
{
    Initialise(layout, parent);
}

CWord::CWord(CDocumentLayout* layout, CUniString id, CTextLine* parent, bool)
    : CTextContent(UNICODE_ID, CONFIDENCE_ID)
{
    // The region base was default-constructed here, so it gets its register and id at this point,
    // before Initialise uses it.
    init(layout->GetIdRegister(), std::move(id));
    Initialise(layout, parent);
}

void CWord::Initialise(CDocumentLayout* layout, CTextLine* parent)
{
    m_Layout = layout;
    SetParent(parent);
    SetCoords(new CRegionPointList());
}

void CWord::MakeParameters(CParameterMap* attributes)
{
    ForEachAttribute([attributes](CParameter& parameter) { attributes->Add(&parameter); });
    attributes->Add(&TextConfidenceParameter());
    attributes->SetName("WordType");
    InitParameterDescriptions(true);
    InitParameterSortIndexes();
}

void CWord::MakeTextStyleParameters(CParameterMap* style)
{
    ForEachTextStyle([style](CParameter& parameter) { style->Add(&parameter); });
}

// The listeners see the word whole, glyphs included, before anything is taken apart.
CWord::~CWord()
{
    NotifyDelete();
    m_Glyphs.clear();
}

CGlyph* CWord::AddGlyph()
{
    auto* glyph = new CGlyph(m_Layout, this, false);
    AddGlyph(glyph);
    return glyph;
}

void CWord::AddGlyph(CGlyph* glyph, int index)
{
    ChildList::Add(m_Glyphs, glyph, this, m_Layout, index);
}

CGlyph* CWord::CreateInitialGlyph()
{
    CGlyph* glyph = AddGlyph();
    // Only the word's outline is tested for null. The glyph's is used as it is, so a new glyph has
    // to come with a point list, as a new word does.
    if (GetCoords() != nullptr)
        glyph->GetCoords()->CopyPoints(GetCoords());
    return glyph;
}

void CWord::DeleteGlyph(int index)
{
    ChildList::Delete(m_Glyphs, index, m_Layout);
}

void CWord::DeleteGlyph(CRegion* glyph)
{
    DeleteGlyph(ChildList::IndexOf(m_Glyphs, glyph));
}

void CWord::RemoveGlyph(int index)
{
    ChildList::Remove(m_Glyphs, index);
}

void CWord::RemoveGlyph(CGlyph* glyph)
{
    RemoveGlyph(ChildList::IndexOf(m_Glyphs, glyph));
}

CGlyph* CWord::GetGlyph(int index) const
{
    return ChildList::At(m_Glyphs, index);
}

CWord* CWord::Clone(CDocumentLayout* layout, CTextLine* parent)
{
    // A copy that runs out of memory half-way is freed, its identifiers with it.
    std::unique_ptr<CWord> copy(new CWord(layout, GetId(), parent, false));
    // A holder's id stays out of the register, as when the holder is made: the next holder
    // takes the plain id again.
    CopyTo(copy.get(), layout->GetIdRegister(), parent, !IsTemporary(), false);
    // CopyTo handles the region part; what the word adds to it is copied separately, here and
    // below.
    CopyTextObjectAttributes(*this, copy.get());
    CopyTextContentTo(copy.get());
    for (const std::unique_ptr<CGlyph>& glyph : m_Glyphs)
        copy->AddGlyph(glyph->Clone(layout, copy.get()));
    return copy.release();
}

void CWord::ReserveGlyphs(int count)
{
    // A negative count would become a huge size in the cast. With 3 glyphs present and a count of
    // 5, room for 8 is asked for.
    if (count > 0)
        m_Glyphs.reserve(m_Glyphs.size() + static_cast<std::size_t>(count));
}

void CWord::CopyPropertiesTo(CWord* copy)
{
    CopyNotesTo(copy);
    CopyTextObjectAttributes(*this, copy);
    CopyTextContentTo(copy);
}

} // namespace Ostrel
