/*
 * Walks a layout one level at a time by chaining iterators: glyphs draw on words, words on text
 * lines, and text lines on layout regions. Only the innermost iterator applies the type filter,
 * the layer and nesting, so the outer ones inherit its selection. Each outer iterator keeps a
 * current container and an index into it, and fetches the next container when that one runs out.
 * HasNext does this fetching and Next relies on it, while resetting works from the inside
 * outwards.
 */
#include "layout/RegionIterator.h"

#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

CRegionIterator* CRegionIterator::GetRegionIterator(CDocumentLayout* layout, int level,
                                                    int typeFilter, CLayer* layer)
{
    return GetRegionIterator(layout, level, typeFilter, layer, false);
}

CRegionIterator* CRegionIterator::GetRegionIterator(CDocumentLayout* layout, int level,
                                                    int typeFilter, CLayer* layer, bool nested)
{
    if (layout == nullptr)
        return nullptr;
    // The level is compared with the region type constants. The type filter matters for layout
    // regions only; the lower levels ignore it.
    switch (level) {
    case CRegion::TYPE_LAYOUT_REGION:
        return new CLayoutRegionIterator(layout, typeFilter, layer, nested);
    case CRegion::TYPE_TEXT_LINE:
        return new CTextLineIterator(layout, layer, nested);
    case CRegion::TYPE_WORD:
        return new CWordIterator(layout, layer, nested);
    case CRegion::TYPE_GLYPH:
        return new CGlyphIterator(layout, layer, nested);
    default:
        return nullptr;
    }
}

CRegionIterator* CRegionIterator::GetRegionIterator(CDocumentLayout* layout, int level,
                                                    CLayer* layer)
{
    // A negative filter switches the type test off.
    return GetRegionIterator(layout, level, -1, layer);
}

CRegionIterator::CRegionIterator(CDocumentLayout* layout, CLayer* layer)
    : m_DocumentLayout(layout), m_Layer(layer)
{
}

CRegionIterator::~CRegionIterator() = default;

// Layout regions.

CLayoutRegionIterator::CLayoutRegionIterator(CDocumentLayout* layout, int typeFilter)
    : CLayoutRegionIterator(layout, typeFilter, nullptr)
{
}

CLayoutRegionIterator::CLayoutRegionIterator(CDocumentLayout* layout, int typeFilter, CLayer* layer,
                                             bool nested)
    : CRegionIterator(layout, layer), m_TypeFilter(typeFilter), m_Nested(nested)
{
    // Only the nested walk is listed in advance; otherwise regions are read from the layout as the
    // walk proceeds.
    if (!m_Nested || m_DocumentLayout == nullptr)
        return;
    for (int i = 0; i < m_DocumentLayout->GetRegionCount(); ++i)
        AppendTree(m_DocumentLayout->GetRegion(i), m_Walk);
}

// Lists a region before its descendants: if A holds A1 and A2, A1 holds X, and B follows A, the
// result is A, A1, X, A2, B.
void CLayoutRegionIterator::AppendTree(CLayoutRegion* region, std::vector<CLayoutRegion*>& walk)
{
    walk.push_back(region);
    for (int i = 0; i < region->GetRegionCount(); ++i)
        AppendTree(region->GetRegion(i), walk);
}

int CLayoutRegionIterator::GetWalkCount() const
{
    if (m_Nested)
        return static_cast<int>(m_Walk.size());
    // A count of 0 for a null layout keeps callers from reaching GetWalkRegion, which would
    // dereference it.
    return m_DocumentLayout != nullptr ? m_DocumentLayout->GetRegionCount() : 0;
}

CLayoutRegion* CLayoutRegionIterator::GetWalkRegion(int index) const
{
    return m_Nested ? m_Walk[static_cast<std::size_t>(index)] : m_DocumentLayout->GetRegion(index);
}

// The layer is asked about the region's own id, so a nested region can be skipped while its parent
// is returned, or the reverse.
bool CLayoutRegionIterator::Matches(const CLayoutRegion* region) const
{
    if (m_TypeFilter >= 0 && region->GetType() != m_TypeFilter)
        return false;
    return m_Layer == nullptr || m_Layer->ContainsRegionRef(region->GetId());
}

// Leaves the position alone, so HasNext can be called repeatedly. With the position at 0 and the
// first match at 2, HasNext changes nothing, while Next returns region 2 and moves the position to
// 3.
int CLayoutRegionIterator::FindMatch() const
{
    const int count = GetWalkCount();
    for (int i = m_Position; i < count; ++i) {
        if (Matches(GetWalkRegion(i)))
            return i;
    }
    return -1;
}

bool CLayoutRegionIterator::HasNext()
{
    return FindMatch() >= 0;
}

CRegion* CLayoutRegionIterator::Next()
{
    const int index = FindMatch();
    if (index < 0)
        return nullptr;
    m_Position = index + 1;
    return GetWalkRegion(index);
}

CRegion* CLayoutRegionIterator::GetParent()
{
    return nullptr;
}

void CLayoutRegionIterator::Reset()
{
    // The nested list is kept as built, so a reset does not pick up the layout again.
    m_Position = 0;
}

// Text lines.

CTextLineIterator::CTextLineIterator(CDocumentLayout* layout, CLayer* layer, bool nested)
    : CRegionIterator(layout, layer),
      m_RegionIterator(new CLayoutRegionIterator(layout, CLayoutRegion::TYPE_TEXT, layer, nested))
{
    // Enters the first text region now, because HasNext takes a null current info to mean the walk
    // is over.
    FindNextTextRegionInfo();
}

CTextLineIterator::~CTextLineIterator()
{
    delete m_RegionIterator;
}

bool CTextLineIterator::FindNextTextRegionInfo()
{
    // Both fields are cleared before the search, so a failed search leaves the iterator in its
    // exhausted state.
    m_Position = 0;
    m_CurrentRegionInfo = nullptr;
    while (CRegion* next = m_RegionIterator->Next()) {
        // A text region whose info was taken away has no lines to walk.
        if (CTextRegionInfo* info = TextRegionInfoOf(next)) {
            m_CurrentRegionInfo = info;
            return true;
        }
    }
    return false;
}

bool CTextLineIterator::HasNext()
{
    // A loop, since text regions may have no lines: with line counts 2, 0 and 3, the call after
    // the second line passes the empty region and stops in the third.
    while (m_CurrentRegionInfo != nullptr) {
        if (m_Position < m_CurrentRegionInfo->GetTextLineCount())
            return true;
        FindNextTextRegionInfo();
    }
    return false;
}

CRegion* CTextLineIterator::Next()
{
    if (!HasNext())
        return nullptr;
    // HasNext has just made sure that the position lies within the current region.
    return m_CurrentRegionInfo->GetTextLine(m_Position++);
}

CRegion* CTextLineIterator::GetParent()
{
    return m_CurrentRegionInfo != nullptr ? m_CurrentRegionInfo->GetRegion() : nullptr;
}

void CTextLineIterator::Reset()
{
    // The inner iterator goes back first; otherwise the search would continue from where it stood.
    m_RegionIterator->Reset();
    FindNextTextRegionInfo();
}

// Children of the containers of an inner iterator.

CChildRegionIterator::CChildRegionIterator(CDocumentLayout* layout, CLayer* layer,
                                           CRegionIterator* containers)
    : CRegionIterator(layout, layer), m_Containers(containers)
{
    // Only the inner iterator is used here, as GetChildCount and GetChild are pure virtual and
    // cannot be called before the derived object exists.
    m_CurrentContainer = m_Containers->Next();
}

CChildRegionIterator::~CChildRegionIterator()
{
    // Deleting a glyph iterator thus frees the whole chain of word, line and region iterators.
    delete m_Containers;
}

bool CChildRegionIterator::HasNext()
{
    while (m_CurrentContainer != nullptr) {
        if (m_Position < GetChildCount(m_CurrentContainer))
            return true;
        // The index restarts with each container, and a null container ends the loop.
        m_CurrentContainer = m_Containers->Next();
        m_Position = 0;
    }
    return false;
}

CRegion* CChildRegionIterator::Next()
{
    if (!HasNext())
        return nullptr;
    return GetChild(m_CurrentContainer, m_Position++);
}

CRegion* CChildRegionIterator::GetParent()
{
    return m_CurrentContainer;
}

void CChildRegionIterator::Reset()
{
    m_Containers->Reset();
    m_Position = 0;
    m_CurrentContainer = m_Containers->Next();
}

// Words.

CWordIterator::CWordIterator(CDocumentLayout* layout, CLayer* layer, bool nested)
    : CChildRegionIterator(layout, layer, new CTextLineIterator(layout, layer, nested))
{
}

int CWordIterator::GetChildCount(CRegion* line) const
{
    // The cast holds because the constructor supplies a text line iterator as the source of
    // containers.
    return static_cast<CTextLine*>(line)->GetWordCount();
}

CRegion* CWordIterator::GetChild(CRegion* line, int index) const
{
    return static_cast<CTextLine*>(line)->GetWord(index);
}

// Glyphs.

CGlyphIterator::CGlyphIterator(CDocumentLayout* layout, CLayer* layer, bool nested)
    : CChildRegionIterator(layout, layer, new CWordIterator(layout, layer, nested))
{
}

int CGlyphIterator::GetChildCount(CRegion* word) const
{
    // Here the containers come from a word iterator, so each one is a word.
    return static_cast<CWord*>(word)->GetGlyphCount();
}

CRegion* CGlyphIterator::GetChild(CRegion* word, int index) const
{
    return static_cast<CWord*>(word)->GetGlyph(index);
}

} // namespace Ostrel
