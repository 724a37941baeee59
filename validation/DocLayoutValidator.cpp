#include "validation/DocLayoutValidator.h"

#include "analysis/TextHierarchy.h"
#include "geometry/RegionPointList.h"
#include "imaging/ImageMemoryFailure.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "layout/TextContent.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "validation/Prefetch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ostrel {

namespace {

// How far the Unicode text of object lies from its start; 0 without text content.
std::ptrdiff_t TextOffset(CRegion* object)
{
    const CTextContent* content = TextHierarchy::TextContentOf(object);
    if (content == nullptr)
        return 0;
    return reinterpret_cast<const char*>(&content->GetTextUnicodeRef())
           - reinterpret_cast<const char*>(object);
}

// The children of parents (text lines or words), parent by parent, into objects, with a run of
// containers for each parent that has any, as the iterator over the children's level finds them.
// Three passes, each short per parent, so that the processor has the memory of many parents on
// the way at once instead of waiting for each parent and then for its list of children in turn:
// the counts (from the parents), the first children (from the parents' lists), the other
// children (from the lists now at hand). False when a list holds a null child, which the
// iterator would pass over.
template <class Parent, class Run>
bool CollectChildren(const std::vector<CRegion*>& parents, std::vector<CRegion*>& objects,
                     std::vector<Run>& containers, int (Parent::*count)() const,
                     CRegion* (*child)(const Parent*, int))
{
    std::size_t total = 0;
    for (CRegion* parent : parents) {
        const int children = (static_cast<const Parent*>(parent)->*count)();
        if (children > 0) {
            containers.push_back({parent, std::size_t(children)});
            total += std::size_t(children);
        }
    }
    objects.resize(total);
    std::size_t first = 0;
    for (const Run& run : containers) {
        objects[first] = child(static_cast<const Parent*>(run.container), 0);
        first += run.count;
    }
    first = 0;
    for (const Run& run : containers) {
        const auto* parent = static_cast<const Parent*>(run.container);
        for (std::size_t i = 1; i < run.count; ++i)
            objects[first + i] = child(parent, int(i));
        first += run.count;
    }
    return std::find(objects.begin(), objects.end(), nullptr) == objects.end();
}

// Appends region and the regions nested in it (table cells) at any depth, each before those
// nested in it, with their places in the tree; parent is the index of the region that holds
// region.
template <class Place>
void AppendRegionTree(CLayoutRegion* region, std::size_t parent, std::vector<CRegion*>& regions,
                      std::vector<Place>& places)
{
    const std::size_t at = regions.size();
    regions.push_back(region);
    places.push_back({parent, at + 1});
    for (int i = 0; i < region->GetRegionCount(); ++i)
        AppendRegionTree(region->GetRegion(i), at, regions, places);
    places[at].end = regions.size();
}

} // namespace

CDocLayoutValidator::CDocLayoutValidator(CDocumentLayout* layout, COpenCvBiLevelImage* image,
                                         int checks, int filter, CTextFilter* textFilter)
    : m_Layout(layout), m_Image(image), m_Checks(checks), m_Filter(filter), m_TextFilter(textFilter)
{
}

CDocLayoutValidator::~CDocLayoutValidator()
{
    CValidationMessage::DeleteTree(m_Result);
}

CUniString CDocLayoutValidator::GetLogMessage()
{
    CUniString message("DocLayoutValidator ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

CValidationMessage* CDocLayoutValidator::TakeResult()
{
    CValidationMessage* result = m_Result;
    m_Result = nullptr;
    return result;
}

void CDocLayoutValidator::DoRun()
{
    // A rule that cannot compute for want of memory fails the run: its findings would otherwise
    // be missing from a result that looks whole. A thread that could not be started leaves as
    // it was thrown, so that the caller may run the validation again on its own thread.
    CValidationMessageTree result =
        WithMemoryFailuresAsBadAlloc([this] { return Validate(); }, IsImageLibraryMemoryFailure);
    ForgetLevels();
    CValidationMessage::DeleteTree(m_Result);
    m_Result = result.release();
    SetSuccess(true);
}

void CDocLayoutValidator::ForgetLevels()
{
    m_Levels = {};
    m_Containers = {};
    m_ChildStarts = {};
    m_Facts = {};
    m_Texts = {};
    m_TreePlaces.clear();
    m_LayersByRegionId.reset();
}

CValidationMessageTree CDocLayoutValidator::Validate()
{
    ForgetLevels();
    CValidationMessageTree root(
        new CValidationMessage(CValidationMessage::TYPE_ROOT, "Validation Results", 0));
    CValidationMessageTree errors(
        new CValidationMessage(CValidationMessage::TYPE_ERRORS, "Errors", 0));
    errors->SetDescription("Problems that cause the document to be invalid");
    CValidationMessageTree warnings(
        new CValidationMessage(CValidationMessage::TYPE_WARNINGS, "Warnings", 0));
    warnings->SetDescription("Minor problems that don't cause the document to be invalid");
    CValidationMessageTree notes(
        new CValidationMessage(CValidationMessage::TYPE_NOTES, "Notes", 0));
    notes->SetDescription("Notes and recommendations");
    const CGroups groups{errors.get(), warnings.get(), notes.get()};

    using Rule = void (*)(CDocLayoutValidator&, const CGroups&);
    static const std::pair<int, Rule> RULES[] = {
        {VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfPolygonsWithinBoundaries(g); }},
        {VALIDATE_REGIONS_WITHIN_BORDER,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfPolygonsWithinBorder(g); }},
        {VALIDATE_REGIONS_DONT_OVERLAP,
         [](CDocLayoutValidator& v, const CGroups& g) {
             v.CheckForRegionOverlaps(g, (v.m_Checks & CALCULATE_REGION_OVERLAP_AREA) != 0);
         }},
        {VALIDATE_TYPE_OF_REGIONS_IN_READING_ORDER,
         [](CDocLayoutValidator& v, const CGroups& g) {
             v.CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(g);
         }},
        {VALIDATE_REGION_WITHIN_PARENT_REGION,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfRegionsWithinTheirParent(g); }},
        {VALIDATE_READING_ORDER_DEFINED,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfReadingOrderDefined(g); }},
        {VALIDATE_UNICODE_TEXT_DEFINED,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfUnicodeTextDefined(g); }},
        {VALIDATE_GTSID_DEFINED,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfGtsIdDefined(g); }},
        {VALIDATE_TEXT_DEFINED,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckTextDefined(g); }},
        {VALIDATE_READING_ORDER_COMPLETE,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfReadingOrderComplete(g); }},
        {VALIDATE_PENDING_REGIONS,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckForPendingRegions(g); }},
        {VALIDATE_NO_INTERSECTING_POLYGON_LINES,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckIfNoLoopsInPolygons(g); }},
        {VALIDATE_PRINTSPACE,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckPrintSpace(g); }},
        {VALIDATE_DEPRECATED_CHARACTERS,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckForDeprecatedCharacters(g); }},
        {VALIDATE_LAYERS, [](CDocLayoutValidator& v, const CGroups& g) { v.CheckLayers(g); }},
        {VALIDATE_REPLACEMENT_CHARACTER,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckForReplacementCharacters(g); }},
        {VALIDATE_TEXT_CONTENT,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckForTextInconsistencies(g); }},
        {VALIDATE_GHOST_REGIONS,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckGhostRegions(g); }},
        {VALIDATE_PENDING_CHARACTER,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckForPendingCharacters(g); }},
        {VALIDATE_COMPONENTS_INSIDE_REGIONS,
         [](CDocLayoutValidator& v, const CGroups& g) {
             v.CheckIfComponentsInsideRegions(v.m_Image, g);
         }},
        {VALIDATE_MISSING_ELEMENTS,
         [](CDocLayoutValidator& v, const CGroups& g) { v.CheckForMissingPageelements(g); }},
    };

    // Every set bit below bit 31 is a step, also those without a rule of their own.
    const int steps = std::popcount(static_cast<unsigned>(m_Checks) & 0x7fffffffu);
    const double step = steps > 0 ? 100.0 / steps : 0.0;
    double progress = 0.0;
    for (const auto& [bit, rule] : RULES) {
        if ((m_Checks & bit) == 0)
            continue;
        rule(*this, groups);
        progress += step;
        SetProgress(static_cast<int>(progress));
        if (HasStopSignal())
            return root;
    }
    SetProgress(100);

    const std::pair<CValidationMessageTree*, const char*> attached[] = {
        {&notes, "There are notes"},
        {&warnings, "There are warnings"},
        {&errors, "Document invalid"},
    };
    for (const auto& [group, description] : attached) {
        if ((*group)->IsEmpty())
            continue;
        root->AddChild(group->get());
        group->release();
        root->SetDescription(description);
    }
    if (root->IsEmpty())
        root->SetDescription("No validation errors or warnings");
    return root;
}

CValidationMessageTree
CDocLayoutValidator::CreateRuleMessage(const char* caption, const char* description, int messageId)
{
    CValidationMessageTree message(
        new CValidationMessage(CValidationMessage::TYPE_MESSAGE, caption, messageId));
    message->SetDescription(description);
    return message;
}

void CDocLayoutValidator::AddIfNotEmpty(CValidationMessageTree message, CValidationMessage* group)
{
    if (message && !message->IsEmpty())
        AddToGroup(std::move(message), group);
}

void CDocLayoutValidator::AddToGroup(CValidationMessageTree message, CValidationMessage* group)
{
    group->AddChild(message.get());
    message.release();
}

CUniString CDocLayoutValidator::LevelWord(const CRegion* object)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        return "Region ";
    case CRegion::TYPE_TEXT_LINE:
        return "Text line ";
    case CRegion::TYPE_WORD:
        return "Word ";
    case CRegion::TYPE_GLYPH:
        return "Glyph ";
    default:
        return CUniString();
    }
}

CUniString CDocLayoutValidator::LevelCaption(const CRegion* object)
{
    CUniString caption = LevelWord(object);
    caption.Append(object->GetId());
    return caption;
}

CUniString CDocLayoutValidator::TextTypeOf(CRegion* object)
{
    const CTextRegionInfo* info = TextRegionInfoOf(object);
    if (info == nullptr || !info->IsTextTypeSet())
        return CUniString();
    return info->GetTextType();
}

CValidationMessage* CDocLayoutValidator::AddObjectEntry(CValidationMessage* message,
                                                        CRegion* object, const CUniString& caption)
{
    auto entry = std::make_unique<CValidationMessage>(CValidationMessage::TYPE_REGION, caption,
                                                      message->GetMessageId());
    entry->SetMsgObject(object);
    message->AddChild(entry.get());
    return entry.release();
}

void CDocLayoutValidator::AddPageEntry(CValidationMessage* message, int type, const char* caption)
{
    auto entry = std::make_unique<CValidationMessage>(type, caption, message->GetMessageId());
    message->AddChild(entry.get());
    entry.release();
}

const std::vector<CRegion*>& CDocLayoutValidator::CollectLevel(int level) const
{
    std::optional<std::vector<CRegion*>>& objects = m_Levels.at(std::size_t(level - 1));
    if (objects)
        return *objects;
    objects.emplace();
    std::vector<CContainerRun>& containers = m_Containers.at(std::size_t(level - 1));
    containers.clear();
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        // The level iterator walks the page's own regions only; the rules check the regions
        // nested in them as well.
        m_TreePlaces.clear();
        for (int i = 0; i < m_Layout->GetRegionCount(); ++i)
            AppendRegionTree(m_Layout->GetRegion(i), NO_PARENT, *objects, m_TreePlaces);
        if (!objects->empty())
            containers.push_back({nullptr, objects->size()});
        return *objects;
    }
    if (level == CRegion::TYPE_TEXT_LINE) {
        // The lines of the text regions of the level above, nested ones included, in its order.
        for (CRegion* region : CollectLevel(level - 1)) {
            CTextRegionInfo* info =
                static_cast<CLayoutRegion*>(region)->GetType() == CLayoutRegion::TYPE_TEXT
                    ? TextRegionInfoOf(region)
                    : nullptr;
            const std::size_t first = objects->size();
            for (int i = 0; info != nullptr && i < info->GetTextLineCount(); ++i) {
                if (CRegion* line = info->GetTextLine(i))
                    objects->push_back(line);
            }
            if (objects->size() > first)
                containers.push_back({region, objects->size() - first});
        }
        return *objects;
    }
    // Words and glyphs are the children of the level above, in its order.
    bool collected = false;
    if (level == CRegion::TYPE_WORD)
        collected = CollectChildren<CTextLine>(
            CollectLevel(level - 1), *objects, containers, &CTextLine::GetWordCount,
            [](const CTextLine* line, int i) -> CRegion* { return line->GetWord(i); });
    else if (level == CRegion::TYPE_GLYPH)
        collected = CollectChildren<CWord>(
            CollectLevel(level - 1), *objects, containers, &CWord::GetGlyphCount,
            [](const CWord* word, int i) -> CRegion* { return word->GetGlyph(i); });
    if (collected)
        return *objects;
    objects->clear();
    containers.clear();
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(m_Layout, level, -1, nullptr));
    while (iterator && iterator->HasNext()) {
        if (CRegion* object = iterator->Next()) {
            objects->push_back(object);
            CRegion* container = iterator->GetParent();
            if (!containers.empty() && containers.back().container == container)
                ++containers.back().count;
            else
                containers.push_back({container, 1});
        }
    }
    return *objects;
}

const std::vector<std::size_t>& CDocLayoutValidator::ChildStarts(int level) const
{
    std::optional<std::vector<std::size_t>>& starts = m_ChildStarts.at(std::size_t(level - 1));
    if (starts)
        return *starts;
    const std::vector<CRegion*>& parents = CollectLevel(level);
    CollectLevel(level + 1);
    const std::vector<CContainerRun>& containers = m_Containers.at(std::size_t(level));
    // The walk of the lower level visits the parents in the order of this level: their
    // children come run after run, a parent without children has none.
    starts.emplace(parents.size() + 1);
    std::size_t child = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        (*starts)[i] = child;
        if (run < containers.size() && containers[run].container == parents[i])
            child += containers[run++].count;
    }
    starts->back() = child;
    return *starts;
}

const std::vector<CDocLayoutValidator::CTreePlace>& CDocLayoutValidator::TreePlaces() const
{
    CollectLevel(CRegion::TYPE_LAYOUT_REGION);
    return m_TreePlaces;
}

std::vector<bool>
CDocLayoutValidator::NamedWithAncestors(const std::function<bool(const CUniString&)>& named) const
{
    const std::vector<CRegion*>& regions = CollectLevel(CRegion::TYPE_LAYOUT_REGION);
    const std::vector<CTreePlace>& places = TreePlaces();
    std::vector<bool> result(regions.size());
    // A region comes after the region that holds it.
    for (std::size_t i = 0; i < regions.size(); ++i)
        result[i] = (places[i].parent != NO_PARENT && result[places[i].parent])
                    || named(regions[i]->GetId());
    return result;
}

QHash<QString, CRegion*> CDocLayoutValidator::RegionsById() const
{
    const std::vector<CRegion*>& regions = CollectLevel(CRegion::TYPE_LAYOUT_REGION);
    const std::vector<CTreePlace>& places = TreePlaces();
    QHash<QString, CRegion*> byId;
    byId.reserve(qsizetype(regions.size()));
    // The page's own regions win over nested ones of the same id, and the first over later ones.
    for (const bool nested : {false, true}) {
        for (std::size_t i = 0; i < regions.size(); ++i) {
            if ((places[i].parent != NO_PARENT) == nested && !byId.contains(regions[i]->GetId()))
                byId.insert(regions[i]->GetId(), regions[i]);
        }
    }
    return byId;
}

const QHash<QString, const CLayer*>& CDocLayoutValidator::LayersByRegionId() const
{
    if (!m_LayersByRegionId) {
        m_LayersByRegionId.emplace();
        if (const CLayerCollection* layers = m_Layout->GetLayers()) {
            for (int l = 0; l < layers->GetSize(); ++l) {
                const CLayer* layer = layers->GetLayer(l);
                for (int r = 0; r < layer->GetRegionRefCount(); ++r) {
                    const CUniString id = layer->GetRegionRef(r);
                    if (!m_LayersByRegionId->contains(id))
                        m_LayersByRegionId->insert(id, layer);
                }
            }
        }
    }
    return *m_LayersByRegionId;
}

const std::vector<CDocLayoutValidator::CObjectFacts>& CDocLayoutValidator::Facts(int level) const
{
    std::optional<std::vector<CObjectFacts>>& facts = m_Facts.at(std::size_t(level - 1));
    if (!facts) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::size_t count = objects.size();
        // Each object's facts are written once, whole, at the end of the pipeline: the array is
        // not cleared first.
        facts.emplace();
        facts->reserve(count);
        std::optional<CTextStore>& texts = m_Texts.at(std::size_t(level - 1));
        texts.emplace();
        texts->Reserve(count);
        // The objects, their outlines, the outlines' points and the texts lie scattered in
        // memory, and each link is known only once the one before it has been read. So the walk
        // is a pipeline: one step asks for object i; reads object i - D and asks for its outline
        // and text; reads outline i - 2D, asks for its points and copies the text of i - 2D;
        // and walks the points of i - 3D. The processor waits for many objects at once, and all
        // that is read of an object is read within a few steps, while the memory around it is
        // still at hand.
        constexpr std::size_t D = PREFETCH_AHEAD;
        const auto prefetch = PrefetchObject;
        // Below the regions every object of a level has the same class, so its text lies at the
        // same distance from the object's start: asked for with the object.
        const std::ptrdiff_t textOffset =
            level != CRegion::TYPE_LAYOUT_REGION && count > 0 ? TextOffset(objects.front()) : 0;
        // What a step passes on to a later one lives only within the pipeline, so it is kept in
        // rings of its length (indexed by i % RING) rather than in arrays of every object, which
        // on a large page would only add memory to write.
        constexpr std::size_t RING = 4 * D;
        static_assert((RING & (RING - 1)) == 0, "a power of two keeps the modulo a mask");
        std::array<CObjectFacts, RING> read{};
        std::array<const CRegionPointList*, RING> outlines{};
        std::array<const CRegionPoint*, RING> heads{};
        // Borrowed from the layout until copied; null without text content.
        std::array<const CUniString*, RING> objectTexts{};
        for (std::size_t step = 0; step < count + 3 * D; ++step) {
            if (step < count) {
                prefetch(objects[step]);
                // The temporary flag lies in the object's third line.
                __builtin_prefetch(reinterpret_cast<const char*>(objects[step]) + 128);
                if (textOffset != 0)
                    prefetch(reinterpret_cast<const char*>(objects[step]) + textOffset);
            }
            if (step >= D && step - D < count) {
                const std::size_t i = step - D;
                CObjectFacts& fact = read[i % RING];
                fact.temporary = objects[i]->IsTemporary();
                fact.parent = objects[i]->GetParent();
                const CTextContent* content = TextHierarchy::TextContentOf(objects[i]);
                const CUniString* text =
                    content != nullptr ? &content->GetTextUnicodeRef() : nullptr;
                objectTexts[i % RING] = text;
                // constData, unlike utf16, does not read the string's header, which would wait
                // for memory right here.
                if (text != nullptr)
                    prefetch(text->constData());
                const CRegionPointList* outline = objects[i]->GetCoords();
                outlines[i % RING] = outline;
                prefetch(outline);
                // Siblings follow one another: their parent is asked for once.
                if (i == 0 || fact.parent != read[(i - 1) % RING].parent) {
                    prefetch(fact.parent);
                    if (fact.parent != nullptr)
                        __builtin_prefetch(reinterpret_cast<const char*>(fact.parent) + 128);
                }
            }
            if (step >= 2 * D && step - 2 * D < count) {
                const std::size_t i = step - 2 * D;
                CObjectFacts& fact = read[i % RING];
                fact.parentTemporary = fact.parent != nullptr && fact.parent->IsTemporary();
                const CRegionPointList* outline = outlines[i % RING];
                const CRegionPoint* head = outline != nullptr ? outline->GetHeadPoint() : nullptr;
                heads[i % RING] = head;
                prefetch(head);
                // A rectangle's four points lie side by side in the pool and span a third line
                // unless the first starts one.
                if (head != nullptr)
                    __builtin_prefetch(reinterpret_cast<const void*>(
                        reinterpret_cast<std::uintptr_t>(head) + 3 * sizeof(CRegionPoint)));
                const CUniString* text = objectTexts[i % RING];
                texts->Append(text != nullptr ? QStringView(*text) : QStringView(),
                              text != nullptr);
            }
            if (step >= 3 * D && step - 3 * D < count) {
                const std::size_t i = step - 3 * D;
                CObjectFacts& fact = read[i % RING];
                fact.shape = COutlineShape::OfChain(heads[i % RING]);
                facts->push_back(fact);
            }
        }
    }
    return *facts;
}

bool CDocLayoutValidator::IsLevelInFilter(int level) const
{
    return level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH
           && (m_Filter & (1 << (level - 1))) != 0;
}

std::vector<int> CDocLayoutValidator::FilteredLevels() const
{
    std::vector<int> levels;
    for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
        if (IsLevelInFilter(level))
            levels.push_back(level);
    }
    return levels;
}

} // namespace Ostrel
