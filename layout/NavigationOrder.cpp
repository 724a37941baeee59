// Stepping through the objects of a layout in navigation order: the regions that the reading
// order names, in reading order, then the others by position; lines top to bottom, words and
// glyphs left to right, moving on to the next container at the end of one.

#include "layout/DocumentLayout.h"

#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>

namespace Ostrel {

namespace {

// One user step asks for the order many times; a rebuild per call would be quadratic each time.
constexpr std::chrono::milliseconds SORTED_REGIONS_LIFETIME{100};

// A container step gives up after this many containers.
constexpr int CONTAINER_ATTEMPTS = 1000;

void AppendRegionTree(CLayoutRegion* region, std::vector<CRegion*>& order)
{
    order.push_back(region);
    for (int i = 0; i < region->GetRegionCount(); ++i)
        AppendRegionTree(region->GetRegion(i), order);
}

// Lines by top edge (ties by left edge), words and glyphs by left edge.
std::vector<CRegion*> LinesOf(CRegion* region)
{
    std::vector<CRegion*> lines;
    if (CTextRegionInfo* info = TextRegionInfoOf(region)) {
        for (int i = 0; i < info->GetTextLineCount(); ++i)
            lines.push_back(info->GetTextLine(i));
    }
    CRegion::SortByPosition(&lines, false, true);
    return lines;
}

std::vector<CRegion*> WordsOf(CRegion* line)
{
    std::vector<CRegion*> words;
    if (line != nullptr && line->GetTypeId() == CRegion::TYPE_TEXT_LINE) {
        auto* textLine = static_cast<CTextLine*>(line);
        for (int i = 0; i < textLine->GetWordCount(); ++i)
            words.push_back(textLine->GetWord(i));
    }
    CRegion::SortByPosition(&words, true, true);
    return words;
}

std::vector<CRegion*> GlyphsOf(CRegion* word)
{
    std::vector<CRegion*> glyphs;
    if (word != nullptr && word->GetTypeId() == CRegion::TYPE_WORD) {
        auto* textWord = static_cast<CWord*>(word);
        for (int i = 0; i < textWord->GetGlyphCount(); ++i)
            glyphs.push_back(textWord->GetGlyph(i));
    }
    CRegion::SortByPosition(&glyphs, true, true);
    return glyphs;
}

// The first (forward) or last sibling, skipping temporary ones unless includeTemporary; null
// when there is none.
CRegion* EndChild(const std::vector<CRegion*>& children, bool includeTemporary, bool forward)
{
    const auto takes = [includeTemporary](CRegion* child) {
        return includeTemporary || !child->IsTemporary();
    };
    if (forward) {
        const auto found = std::find_if(children.begin(), children.end(), takes);
        return found != children.end() ? *found : nullptr;
    }
    const auto found = std::find_if(children.rbegin(), children.rend(), takes);
    return found != children.rend() ? *found : nullptr;
}

// The sibling after (or before) object in siblings; one temporary sibling is passed over unless
// includeTemporary. Null at the end; an object that is not among siblings counts as standing
// just before the first.
CRegion* NextSibling(const std::vector<CRegion*>& siblings, const CRegion* object,
                     bool includeTemporary, bool forward)
{
    const auto found = std::find(siblings.begin(), siblings.end(), object);
    const long position = found != siblings.end() ? found - siblings.begin() : -1;
    const long step = forward ? 1 : -1;
    long candidate = position + step;
    const auto inside = [&siblings](long index) {
        return index >= 0 && index < static_cast<long>(siblings.size());
    };
    if (!includeTemporary && inside(candidate) && siblings[candidate]->IsTemporary())
        candidate += step;
    return inside(candidate) ? siblings[candidate] : nullptr;
}

// The sibling after (or before) child in its container, else the first (or last) child of the
// next (or previous) container that stepContainer reaches, trying at most attempts containers;
// null when there is none. Siblings and children are passed over as NextSibling and EndChild
// say.
template <typename StepContainer>
CRegion* StepAcrossContainers(CRegion* child, std::vector<CRegion*> (*childrenOf)(CRegion*),
                              StepContainer stepContainer, int attempts, bool includeTemporary,
                              bool forward)
{
    if (child == nullptr || child->GetParent() == nullptr)
        return nullptr;
    CRegion* container = child->GetParent();
    if (CRegion* sibling = NextSibling(childrenOf(container), child, includeTemporary, forward))
        return sibling;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        container = stepContainer(container);
        if (container == nullptr)
            return nullptr;
        // A container without children, or with only children passed over, is passed over.
        if (CRegion* end = EndChild(childrenOf(container), includeTemporary, forward))
            return end;
    }
    return nullptr;
}

} // namespace

void CDocumentLayout::NotifyAddedRegion(CRegion* object)
{
    CDocumentLayoutContext::NotifyAddedRegion(object);
    ClearSortedRegions();
}

void CDocumentLayout::ClearSortedRegions()
{
    m_SortedRegions.reset();
}

std::vector<CRegion*>* CDocumentLayout::SortRegions()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_SortedRegions != nullptr && !m_SortedRegionsInUse
        && now - m_SortedRegionsBuilt > SORTED_REGIONS_LIFETIME)
        m_SortedRegions.reset();
    if (m_SortedRegions != nullptr)
        return m_SortedRegions.get();

    auto order = std::make_unique<std::vector<CRegion*>>();
    if (m_ReadingOrder != nullptr && m_ReadingOrder->GetRoot() != nullptr)
        AddRegionsFromReadingOrder(m_ReadingOrder->GetRoot(), order.get());
    std::vector<CRegion*> rest;
    for (CLayoutRegion* region : m_Regions) {
        if (std::find(order->begin(), order->end(), region) == order->end())
            rest.push_back(region);
    }
    CRegion::SortByPosition(&rest, false, true);
    order->insert(order->end(), rest.begin(), rest.end());
    m_SortedRegions = std::move(order);
    m_SortedRegionsBuilt = now;
    return m_SortedRegions.get();
}

void CDocumentLayout::AddRegionsFromReadingOrder(CReadingOrderGroup* group,
                                                 std::vector<CRegion*>* order)
{
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        if (element->GetType() == CReadingOrderElement::TYPE_REGION_REF) {
            if (CLayoutRegion* region = GetRegionById(element->GetId()))
                order->push_back(region);
        } else if (auto* inner = dynamic_cast<CReadingOrderGroup*>(element)) {
            AddRegionsFromReadingOrder(inner, order);
        }
    }
}

std::vector<CRegion*> CDocumentLayout::NavigationRegions()
{
    const std::vector<CRegion*>& sorted = *SortRegions();
    std::vector<CRegion*> order;
    order.reserve(sorted.size());
    for (CRegion* region : sorted)
        AppendRegionTree(static_cast<CLayoutRegion*>(region), order);
    return order;
}

CLayoutRegion* CDocumentLayout::GetFirstRegion()
{
    const std::vector<CRegion*>* order = SortRegions();
    return order->empty() ? nullptr : static_cast<CLayoutRegion*>(order->front());
}

CRegion* CDocumentLayout::GetNextRegion(CRegion* object, CLayer* layer, bool wrap)
{
    return StepObject(object, layer, wrap, true);
}

CRegion* CDocumentLayout::GetPreviousRegion(CRegion* object, CLayer* layer, bool wrap)
{
    return StepObject(object, layer, wrap, false);
}

CRegion* CDocumentLayout::StepObject(CRegion* object, CLayer* layer, bool wrap, bool forward)
{
    if (object == nullptr)
        return nullptr;
    SortRegions();
    // One step works on one order, however long it takes.
    m_SortedRegionsInUse = true;
    CRegion* result = nullptr;
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        result = StepRegion(object, layer, wrap, false, forward);
        break;
    case CRegion::TYPE_TEXT_LINE:
        result = StepTextLine(static_cast<CTextLine*>(object), layer, wrap, false, forward);
        break;
    case CRegion::TYPE_WORD:
        result = StepWord(static_cast<CWord*>(object), layer, wrap, false, forward);
        break;
    case CRegion::TYPE_GLYPH:
        result = StepGlyph(static_cast<CGlyph*>(object), layer, wrap, forward);
        break;
    default:
        break;
    }
    m_SortedRegionsInUse = false;
    return result;
}

CRegion* CDocumentLayout::StepRegion(CRegion* region, CLayer* layer, bool wrap,
                                     bool includeTemporary, bool forward)
{
    const std::vector<CRegion*> order = NavigationRegions();
    const long count = static_cast<long>(order.size());
    if (count < 2)
        return count == 1 && wrap ? order.front() : nullptr;
    const auto found = std::find(order.begin(), order.end(), region);
    if (found == order.end())
        return nullptr;
    const long position = found - order.begin();
    // At most one full cycle, which may end at the region itself.
    for (long step = 1; step <= count; ++step) {
        long index = forward ? position + step : position - step;
        if (index < 0 || index >= count) {
            if (!wrap)
                return nullptr;
            index = (index + count) % count;
        }
        CRegion* candidate = order[static_cast<std::size_t>(index)];
        if ((includeTemporary || !candidate->IsTemporary())
            && (layer == nullptr || layer->ContainsRegionRef(candidate->GetId())))
            return candidate;
    }
    return nullptr;
}

CTextLine* CDocumentLayout::StepTextLine(CTextLine* line, CLayer* layer, bool wrap,
                                         bool includeTemporary, bool forward)
{
    const auto stepRegion = [&](CRegion* region) {
        return StepRegion(region, layer, wrap, true, forward);
    };
    const int regions = static_cast<int>(NavigationRegions().size());
    return static_cast<CTextLine*>(
        StepAcrossContainers(line, LinesOf, stepRegion, regions, includeTemporary, forward));
}

CWord* CDocumentLayout::StepWord(CWord* word, CLayer* layer, bool wrap, bool includeTemporary,
                                 bool forward)
{
    // Only the words of a text line go on to the next line.
    const auto stepLine = [&](CRegion* line) -> CRegion* {
        if (line->GetTypeId() != CRegion::TYPE_TEXT_LINE)
            return nullptr;
        return StepTextLine(static_cast<CTextLine*>(line), layer, wrap, true, forward);
    };
    return static_cast<CWord*>(StepAcrossContainers(word, WordsOf, stepLine, CONTAINER_ATTEMPTS,
                                                    includeTemporary, forward));
}

CGlyph* CDocumentLayout::StepGlyph(CGlyph* glyph, CLayer* layer, bool wrap, bool forward)
{
    // Only the glyphs of a word go on to the next word.
    const auto stepWord = [&](CRegion* word) -> CRegion* {
        if (word->GetTypeId() != CRegion::TYPE_WORD)
            return nullptr;
        return StepWord(static_cast<CWord*>(word), layer, wrap, true, forward);
    };
    return static_cast<CGlyph*>(
        StepAcrossContainers(glyph, GlyphsOf, stepWord, CONTAINER_ATTEMPTS, true, forward));
}

} // namespace Ostrel
