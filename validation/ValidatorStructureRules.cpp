// The reading-order, layer and structure rules of CDocLayoutValidator: regions that do not
// belong in the reading order or are missing from it, a missing reading order or page id,
// regions in no layer, and text objects without their proper parent or children.

#include "validation/DocLayoutValidator.h"

#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionIterator.h"
#include "layout/TextRegionInfo.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

// The text types of the regions that belong in the reading order.
bool IsReadingOrderTextType(const CUniString& type)
{
    // Two rules share this list from opposite sides. A text region of another type is reported
    // when the reading order names it, and a text region of one of these types is reported when
    // the order lacks it. Adding a type here therefore changes both results at once.
    return type == u"paragraph" || type == u"heading" || type == u"drop-capital"
           || type == u"catch-word" || type == u"TOC-entry";
}

// A reading order counts as present only when its root has at least one element, so a missing
// object, a missing root and an empty root are treated alike. A root whose single element is an
// empty group still passes. CheckIfReadingOrderComplete relies on the answer to use the root
// without testing it again.
bool HasElements(const CReadingOrder* readingOrder)
{
    return readingOrder != nullptr && readingOrder->GetRoot() != nullptr
           && readingOrder->GetRoot()->GetSize() > 0;
}

// Adds the ids of the regions that group references, at any depth, to ids.
void CollectRegionRefs(const CReadingOrderGroup* group, QSet<QString>& ids)
{
    // The group must not be null; the caller has made sure of that through HasElements. The ids of
    // nested groups are not collected, just those of the elements inside them, and a region
    // referenced twice ends up in the set once.
    for (int i = 0; i < group->GetSize(); ++i) {
        const CReadingOrderElement* element = group->GetElement(i);
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
            CollectRegionRefs(static_cast<const CReadingOrderGroup*>(element), ids);
        else
            ids.insert(element->GetId());
    }
}

} // namespace

void CDocLayoutValidator::CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(const CGroups& groups)
{
    // The rule has two messages because the finding weighs differently: entries from sorted groups
    // go to the warnings, entries from unsorted groups to the notes. Both carry the same check
    // constant.
    CValidationMessageTree ordered = CreateRuleMessage(
        "Suspicious regions in reading order",
        "There are one or more regions within ordered groups that are not supposed to be in the "
        "reading order.",
        VALIDATE_TYPE_OF_REGIONS_IN_READING_ORDER);
    CValidationMessageTree unordered = CreateRuleMessage(
        "Suspicious regions in reading order",
        "There are one or more regions within unordered groups that are not supposed to be in "
        "the reading order.",
        VALIDATE_TYPE_OF_REGIONS_IN_READING_ORDER);
    // Without a reading order both messages stay without entries. A reading order without a root
    // is caught by the overload that walks the groups.
    if (m_Layout->GetReadingOrder() != nullptr)
        CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(
            m_Layout->GetReadingOrder()->GetRoot(), RegionsById(), ordered.get(), unordered.get());
    AddIfNotEmpty(std::move(ordered), groups.warnings);
    AddIfNotEmpty(std::move(unordered), groups.notes);
}

void CDocLayoutValidator::CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(
    CReadingOrderGroup* group, const QHash<QString, CRegion*>& regionsById,
    CValidationMessage* orderedMessage, CValidationMessage* unorderedMessage)
{
    // The overload calls itself for nested groups, so the tests run again at each depth; the null
    // test matters for the root, which the first call passes on unchecked.
    if (!IsLevelInFilter(CRegion::TYPE_LAYOUT_REGION) || group == nullptr)
        return;
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP) {
            CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(
                static_cast<CReadingOrderGroup*>(element), regionsById, orderedMessage,
                unorderedMessage);
            continue;
        }
        // QHash::value gives null for an id it does not hold, so a reference to an unknown region
        // is passed over here without an entry. The cast is unchecked and relies on the map
        // holding layout regions only.
        auto* region = static_cast<CLayoutRegion*>(regionsById.value(element->GetId()));
        if (region == nullptr)
            continue;
        CUniString caption;
        // Text regions are judged by their text type, while a region without text information is
        // reported whatever it is. A text region r3 of type caption gives "Text Region r3
        // (caption)"; the other branch shows the name of the region type instead.
        if (TextRegionInfoOf(region) != nullptr) {
            const CUniString type = TextTypeOf(region);
            if (IsReadingOrderTextType(type))
                continue;
            caption = CUniString("Text Region ");
            caption.Append(region->GetId());
            caption.Append(" (");
            caption.Append(type);
        } else {
            caption = CUniString("Region ");
            caption.Append(region->GetId());
            caption.Append(" (");
            caption.Append(region->GetTypeName());
        }
        caption.Append(")");
        // The group that directly holds the element decides between the two messages. A region in
        // an unsorted group that lies inside a sorted root goes to the unordered message.
        AddObjectEntry(group->IsSorted() ? orderedMessage : unorderedMessage, region, caption);
    }
}

void CDocLayoutValidator::CheckIfReadingOrderDefined(const CGroups& groups)
{
    // A page without regions has nothing to order, so it gets no message even when the reading
    // order is missing.
    if (m_Layout->GetRegionCount() > 0 && !HasElements(m_Layout->GetReadingOrder()))
        AddToGroup(CreateRuleMessage("No reading order",
                                     "No reading order is defined for the document.",
                                     VALIDATE_READING_ORDER_DEFINED),
                   groups.notes);
}

void CDocLayoutValidator::CheckIfGtsIdDefined(const CGroups& groups)
{
    if (m_Layout->GetGTSID().isEmpty())
        AddToGroup(CreateRuleMessage("No GTS ID defined",
                                     "The Ground-Truthing and Storage (GTS) ID is not defined in "
                                     "the document meta data.",
                                     VALIDATE_GTSID_DEFINED),
                   groups.warnings);
}

void CDocLayoutValidator::CheckIfReadingOrderComplete(const CGroups& groups)
{
    const CReadingOrder* readingOrder = m_Layout->GetReadingOrder();
    // With no usable order each paragraph and heading would be listed as missing. That case
    // belongs to CheckIfReadingOrderDefined, which gives one message for the whole page, so the
    // two rules never report together.
    if (!HasElements(readingOrder))
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Not in reading order", "Some text regions are missing in the reading order.",
        VALIDATE_READING_ORDER_COMPLETE);
    const std::vector<CRegion*>& regions = CollectLevel(CRegion::TYPE_LAYOUT_REGION);
    QSet<QString> referenced;
    CollectRegionRefs(readingOrder->GetRoot(), referenced);
    // The flags are read by the same index as regions, inOrder[i] for regions[i], so neither list
    // may be filtered or sorted before the loop below.
    const std::vector<bool> inOrder =
        NamedWithAncestors([&referenced](const CUniString& id) { return referenced.contains(id); });
    for (std::size_t i = 0; i < regions.size(); ++i) {
        CRegion* region = regions[i];
        // A region must pass all of these to be missed: it is not temporary, it has text
        // information, its text type belongs in the order, and nothing in the order accounts for
        // it. The text information is tested before the text type is asked for.
        if (!region->IsTemporary() && TextRegionInfoOf(region) != nullptr
            && IsReadingOrderTextType(TextTypeOf(region)) && !inOrder[i])
            AddObjectEntry(message.get(), region, LevelCaption(region));
    }
    AddIfNotEmpty(std::move(message), groups.warnings);
}

void CDocLayoutValidator::CheckForPendingRegions(const CGroups& groups)
{
    CValidationMessageTree message = CreateRuleMessage(
        "Pending Regions", "There are text regions without parent (e.g. word without text line).",
        VALIDATE_PENDING_REGIONS);
    for (int level : FilteredLevels()) {
        // The suffix also selects the levels. Layout regions get null and are skipped, as they
        // need no parent of the kinds named here.
        const char* suffix = level == CRegion::TYPE_TEXT_LINE ? " without parent text region"
                             : level == CRegion::TYPE_WORD    ? " without parent text line"
                             : level == CRegion::TYPE_GLYPH   ? " without parent word"
                                                              : nullptr;
        if (suffix == nullptr)
            continue;
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // An object counts as pending when its parent is a temporary one, not when the parent
            // pointer is null. The temporary object itself is left out: for a real word in a
            // temporary line, the word is reported and the line is not.
            if (facts[i].temporary || !facts[i].parentTemporary)
                continue;
            CRegion* object = objects[i];
            CUniString caption = LevelCaption(object);
            caption.Append(suffix);
            AddObjectEntry(message.get(), object, caption);
        }
    }
    AddIfNotEmpty(std::move(message), groups.errors);
}

void CDocLayoutValidator::CheckLayers(const CGroups& groups)
{
    const CLayerCollection* layers = m_Layout->GetLayers();
    // A document that uses no layers has nothing incomplete, so a missing or empty collection ends
    // the rule without a message.
    if (layers == nullptr || layers->GetSize() == 0)
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Layers incomplete",
        "Not all regions are assigned to a layer. All regions not assigned to a specific layer "
        "are assumed to be in the default layer (lowest level).",
        VALIDATE_LAYERS);
    const std::vector<CRegion*>& regions = CollectLevel(CRegion::TYPE_LAYOUT_REGION);
    const QHash<QString, const CLayer*>& layerOf = LayersByRegionId();
    const std::vector<bool> inLayer =
        NamedWithAncestors([&layerOf](const CUniString& id) { return layerOf.contains(id); });
    // As in the reading order rule, inLayer[i] belongs to regions[i]. Temporary regions are not
    // expected to have a layer.
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (!regions[i]->IsTemporary() && !inLayer[i])
            AddObjectEntry(message.get(), regions[i], LevelCaption(regions[i]));
    }
    AddIfNotEmpty(std::move(message), groups.notes);
}

bool CDocLayoutValidator::HoldsNonTemporaryObject(int level) const
{
    // A level holds at most one temporary object.
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(m_Layout, level, -1, nullptr));
    // Two looks are enough because of the limit above: if the first object is the temporary one,
    // the second cannot be. This answers the question for most levels without collecting them. A
    // null from Next uses up a look but proves nothing, and a null iterator goes straight on to
    // the test below.
    for (int looked = 0; iterator && looked < 2 && iterator->HasNext(); ++looked) {
        const CRegion* object = iterator->Next();
        if (object != nullptr && !object->IsTemporary())
            return true;
    }
    // The iterator does not enter regions nested in regions; only a page that has some needs
    // the whole level.
    if (CollectLevel(CRegion::TYPE_LAYOUT_REGION).size()
        == static_cast<std::size_t>(m_Layout->GetRegionCount()))
        return false;
    // Reached when the collected regions outnumber those the layout counts itself, for example 7
    // against 5, which means two are nested. Their children were not seen by the iterator, so the
    // whole level is searched.
    const std::vector<CRegion*>& objects = CollectLevel(level);
    return std::any_of(objects.begin(), objects.end(),
                       [](const CRegion* object) { return !object->IsTemporary(); });
}

void CDocLayoutValidator::CheckForMissingPageelements(const CGroups& groups)
{
    CValidationMessageTree message =
        CreateRuleMessage("Missing child elements", "Some text elements have no child elements.",
                          VALIDATE_MISSING_ELEMENTS);
    // One step of the rule: the level whose objects should have children, the suffix for the
    // caption of an entry and the description of that entry.
    struct Pass
    {
        int level;
        const char* caption;
        const char* description;
    };
    static const Pass PASSES[] = {
        {CRegion::TYPE_LAYOUT_REGION, " has no lines",
         "The text region has no text lines although other regions of the document contain line "
         "objects."},
        {CRegion::TYPE_TEXT_LINE, " has no words",
         "The text line has no words although other lines of the document contain word "
         "objects."},
        {CRegion::TYPE_WORD, " has no glyphs",
         "The word has no glyphs although other words of the document contain glyph objects."},
    };
    for (const Pass& pass : PASSES) {
        // The next number after a level is the level of its children, so the order of the level
        // constants matters here. If the document has no real object on the child level, it was
        // not worked out to that depth, and reporting each parent would say nothing. The filter is
        // asked about the parent level, as the parents are what gets reported.
        if (!IsLevelInFilter(pass.level) || !HoldsNonTemporaryObject(pass.level + 1))
            continue;
        const std::vector<CRegion*>& objects = CollectLevel(pass.level);
        const std::vector<CObjectFacts>& facts = Facts(pass.level);
        // Lines and words count their children from the level below, without being read again.
        const std::vector<std::size_t>* starts =
            pass.level != CRegion::TYPE_LAYOUT_REGION ? &ChildStarts(pass.level) : nullptr;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (facts[i].temporary)
                continue;
            CRegion* object = objects[i];
            bool childless = false;
            if (starts == nullptr) {
                // Regions use the line count of their own text information. One without such
                // information, such as an image, can have no lines and is not called childless.
                const CTextRegionInfo* info = TextRegionInfoOf(object);
                childless = info != nullptr && info->GetTextLineCount() == 0;
            } else {
                // Children of object i fill the places from starts[i] up to, but not including,
                // starts[i + 1] on the level below. With starts 0, 3, 3, 5 the second object has
                // none. The list is one longer than objects, which makes i + 1 valid for the last
                // one.
                childless = (*starts)[i + 1] == (*starts)[i];
            }
            if (!childless)
                continue;
            CUniString caption = LevelCaption(object);
            caption.Append(pass.caption);
            AddObjectEntry(message.get(), object, caption)->SetDescription(pass.description);
        }
    }
    AddIfNotEmpty(std::move(message), groups.notes);
}

} // namespace Ostrel
