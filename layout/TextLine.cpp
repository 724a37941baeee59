/*
 * Builds, copies and takes apart a text line and manages the words it owns. Both constructors end
 * in Initialise, which gives the line an outline, its parent and its layout. Changes to the word
 * list go through the ChildList helpers, which work on m_Words and receive the layout where a
 * change is announced. Clone makes a whole new line, while CopyPropertiesTo only carries
 * properties over to an existing one.
 */
#include "layout/TextLine.h"

#include "geometry/RegionPointList.h"
#include "layout/ChildList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextObjectCopy.h"
#include "layout/Word.h"

#include <utility>

namespace Ostrel {

namespace {

// The ids of the text content's parameters.
constexpr int UNICODE_ID = 2402;
constexpr int CONFIDENCE_ID = 2403;

} // namespace

CTextLine::CTextLine(CDocumentLayout* layout, CLayoutRegion* parent, bool)
    : CRegion(layout->GetIdRegister()), CTextContent(UNICODE_ID, CONFIDENCE_ID)
{
    Initialise(layout, parent);
}

CTextLine::CTextLine(CDocumentLayout* layout, CUniString id, CLayoutRegion* parent, bool)
    : CTextContent(UNICODE_ID, CONFIDENCE_ID)
{
    // The base part was default-constructed here, so it gets its register and id before Initialise
    // runs.
    init(layout->GetIdRegister(), std::move(id));
    Initialise(layout, parent);
}

void CTextLine::Initialise(CDocumentLayout* layout, CLayoutRegion* parent)
{
    // This makes the confidence parameter for every line, although CTextContent would otherwise
    // leave it until first use.
    TextConfidenceParameter().SetReadOnly(true);
    TextConfidenceParameter().SetVisible(false);
    SetCoords(new CRegionPointList());
    SetParent(parent);
    m_Layout = layout;
}

void CTextLine::MakeParameters(CParameterMap* attributes)
{
    // The map is given the addresses of parameters that the line itself owns.
    ForEachAttribute([attributes](CParameter& parameter) { attributes->Add(&parameter); });
    attributes->Add(&TextConfidenceParameter());
    attributes->SetName("TextLineType");
    InitParameterDescriptions(true);
    InitParameterSortIndexes();
}

void CTextLine::MakeTextStyleParameters(CParameterMap* style)
{
    ForEachTextStyle([style](CParameter& parameter) { style->Add(&parameter); });
}

// The listeners see the line whole, words included, before anything is taken apart.
CTextLine::~CTextLine()
{
    NotifyDelete();
    m_Words.clear();
    m_Baseline.reset();
}

void CTextLine::SetBaseline(CPointList* baseline)
{
    // Handing over the baseline already held must not delete it.
    if (baseline != m_Baseline.get())
        m_Baseline.reset(baseline);
}

CWord* CTextLine::AddWord()
{
    auto* word = new CWord(m_Layout, this, false);
    AddWord(word);
    return word;
}

void CTextLine::AddWord(CWord* word, int index)
{
    ChildList::Add(m_Words, word, this, m_Layout, index);
}

CWord* CTextLine::CreateInitialWord()
{
    CWord* word = AddWord();
    // AddWord has announced the word by now, so listeners hear of it before it has the line's
    // points.
    if (GetCoords() != nullptr)
        word->GetCoords()->CopyPoints(GetCoords());
    return word;
}

void CTextLine::DeleteWord(int index, bool keepChildren)
{
    CWord* word = GetWord(index);
    // The glyphs have to leave first, because deleting the word deletes those it still holds.
    if (word != nullptr && keepChildren)
        MoveGlyphsToTempWord(word);
    ChildList::Delete(m_Words, index, m_Layout);
}

void CTextLine::DeleteWord(CRegion* word, bool keepChildren)
{
    // A word that is not in the list gives an index outside it, and the call then changes nothing.
    DeleteWord(ChildList::IndexOf(m_Words, word), keepChildren);
}

void CTextLine::RemoveWord(int index)
{
    ChildList::Remove(m_Words, index);
}

void CTextLine::RemoveWord(CWord* word)
{
    RemoveWord(ChildList::IndexOf(m_Words, word));
}

CWord* CTextLine::GetWord(int index) const
{
    return ChildList::At(m_Words, index);
}

bool CTextLine::IsEmpty() const
{
    return ChildList::IsEmpty(m_Words);
}

CTextLine* CTextLine::Clone(CDocumentLayout* layout, CLayoutRegion* parent)
{
    // A copy that runs out of memory half-way is freed, its identifiers with it.
    std::unique_ptr<CTextLine> copy(new CTextLine(layout, GetId(), parent, false));
    // A holder's id stays out of the register, as when the holder is made: the next holder
    // takes the plain id again.
    CopyTo(copy.get(), layout->GetIdRegister(), parent, !IsTemporary(), false);
    CopyTextObjectAttributes(*this, copy.get());
    CopyTextContentTo(copy.get());
    for (const std::unique_ptr<CWord>& word : m_Words) {
        CWord* wordCopy = word->Clone(layout, copy.get());
        // The copy owns each word before the layout is told of a temporary one, so the pointer the
        // layout receives is to a word already in its line.
        copy->AddWord(wordCopy);
        if (wordCopy->IsTemporary())
            layout->SetTempWord(wordCopy);
    }
    if (m_Baseline)
        copy->SetBaseline(m_Baseline->Clone());
    return copy.release();
}

void CTextLine::ReserveWords(int count)
{
    // A negative count must not reach the cast: -1 becomes the largest std::size_t, and on an
    // empty list reserve would throw std::length_error.
    if (count > 0)
        m_Words.reserve(m_Words.size() + static_cast<std::size_t>(count));
}

void CTextLine::CopyPropertiesTo(CTextLine* copy)
{
    // Clone calls CopyTo at this point; copying only the notes lets the target keep its own id and
    // outline.
    CopyNotesTo(copy);
    CopyTextObjectAttributes(*this, copy);
    CopyTextContentTo(copy);
}

} // namespace Ostrel
