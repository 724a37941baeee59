#pragma once
// CDocLayoutValidator: checks one page layout against a chosen set of rules and returns the
// findings as a CValidationMessage tree: a root with up to three groups (notes, warnings,
// errors), one message per rule that found something and one entry per offending object.
//
// It is an algorithm: Run or RunAsync executes every rule whose bit is set in the check word,
// in the order of the constants below, with the progress advancing rule by rule and the stop
// signal honoured between rules. The layout, the image and the text filter are borrowed and must
// not change during the run (the caller holds the document lock). The result tree belongs to the
// validator until TakeResult hands it over. A run never ends with findings left out: where
// memory runs out, Run throws std::bad_alloc (whatever library ran out), and where the image
// library cannot start a worker thread, the exception that says so (IsThreadStartFailure).
//
// The rules live in four files: outline and position rules (ValidatorOutlineRules.cpp), overlap
// and component rules (ValidatorOverlapRules.cpp), reading-order, layer and structure rules
// (ValidatorStructureRules.cpp) and text rules (ValidatorTextRules.cpp).

#include "foundation/Algorithm.h"
#include "validation/OutlineShape.h"
#include "validation/TextStore.h"
#include "validation/ValidationMessage.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;
class CDocumentLayout;
class CIntervalRepresentation;
class CLayer;
class COpenCvBiLevelImage;
class CRegion;
class CRegionPointList;
class CReadingOrderGroup;
class CTextFilter;

class CDocLayoutValidator : public CAlgorithm
{
public:
    // Rules, in the order in which they run.
    static constexpr int VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES = 0x1;
    static constexpr int VALIDATE_REGIONS_WITHIN_BORDER = 0x8;
    static constexpr int VALIDATE_REGIONS_DONT_OVERLAP = 0x4;
    static constexpr int VALIDATE_TYPE_OF_REGIONS_IN_READING_ORDER = 0x2;
    static constexpr int VALIDATE_REGION_WITHIN_PARENT_REGION = 0x10;
    static constexpr int VALIDATE_READING_ORDER_DEFINED = 0x20;
    static constexpr int VALIDATE_UNICODE_TEXT_DEFINED = 0x40;
    static constexpr int VALIDATE_GTSID_DEFINED = 0x100;
    static constexpr int VALIDATE_TEXT_DEFINED = 0x200;
    static constexpr int VALIDATE_READING_ORDER_COMPLETE = 0x400;
    static constexpr int VALIDATE_PENDING_REGIONS = 0x800;
    static constexpr int VALIDATE_NO_INTERSECTING_POLYGON_LINES = 0x1000;
    static constexpr int VALIDATE_PRINTSPACE = 0x2000;
    static constexpr int VALIDATE_DEPRECATED_CHARACTERS = 0x4000;
    static constexpr int VALIDATE_LAYERS = 0x8000;
    static constexpr int VALIDATE_REPLACEMENT_CHARACTER = 0x10000;
    static constexpr int VALIDATE_TEXT_CONTENT = 0x20000;
    static constexpr int VALIDATE_GHOST_REGIONS = 0x40000;
    static constexpr int VALIDATE_PENDING_CHARACTER = 0x80000;
    static constexpr int VALIDATE_COMPONENTS_INSIDE_REGIONS = 0x100000;
    static constexpr int VALIDATE_MISSING_ELEMENTS = 0x200000;
    // No rule runs for it; it only counts as one more progress step.
    static constexpr int VALIDATE_PAGE_NUMBER_NOT_IN_READING_ORDER = 0x80;
    // With VALIDATE_REGIONS_DONT_OVERLAP: also the overlap area of every overlapping pair.
    static constexpr int CALCULATE_REGION_OVERLAP_AREA = 0x400000;
    static constexpr int VALIDATE_EVERYTHING = 0x7fffff;

    // Levels that the level-aware rules visit.
    static constexpr int FILTER_LAYOUT_REGION = 1;
    static constexpr int FILTER_TEXT_LINE = 2;
    static constexpr int FILTER_WORD = 4;
    static constexpr int FILTER_GLYPH = 8;
    static constexpr int FILTER_ALL_REGIONS = 15;
    static constexpr int FILTER_READING_ORDER = 16;
    static constexpr int FILTER_LAYERS = 32;
    static constexpr int FILTER_EVERYTHING = 63;

    // None of the pointers is owned; layout must not be null. image (may be null) is used only by
    // VALIDATE_COMPONENTS_INSIDE_REGIONS, textFilter (may be null) only by
    // VALIDATE_DEPRECATED_CHARACTERS.
    CDocLayoutValidator(CDocumentLayout* layout, COpenCvBiLevelImage* image, int checks, int filter,
                        CTextFilter* textFilter);
    // Frees a result nobody took, every node of it.
    ~CDocLayoutValidator() override;

    CUniString GetLogMessage() override;

    // The two limits of the component rule; set them before the run.
    void SetMinComponentSizeForComponentOutOfRegionCheck(int size) { m_MinComponentSize = size; }
    void SetMinOutsideAreaForComponentOutOfRegionCheck(int area) { m_MinOutsideArea = area; }

    // The result root, still owned by the validator; null before a run has ended.
    CValidationMessage* GetResult() const { return m_Result; }
    // Hands the result over: the caller owns every node of the tree from then on (free it with
    // CValidationMessage::DeleteTree). Null before a run has ended or once taken.
    CValidationMessage* TakeResult();

protected:
    void DoRun() override;

private:
    // The group nodes a rule adds its message to.
    struct CGroups
    {
        CValidationMessage* errors;
        CValidationMessage* warnings;
        CValidationMessage* notes;
    };

    CValidationMessageTree Validate();
    // Forgets what a run collected of the layout (levels, containers, facts, texts), which
    // holds only while the layout is unchanged.
    void ForgetLevels();

    // Helpers shared by the rules (DocLayoutValidator.cpp).
    static CValidationMessageTree CreateRuleMessage(const char* caption, const char* description,
                                                    int messageId);
    // Adds message to group when it has entries; otherwise it is freed.
    static void AddIfNotEmpty(CValidationMessageTree message, CValidationMessage* group);
    static void AddToGroup(CValidationMessageTree message, CValidationMessage* group);
    // "Region ", "Text line ", "Word " or "Glyph " by the object's type id.
    static CUniString LevelWord(const CRegion* object);
    // The level word followed by the object's id.
    static CUniString LevelCaption(const CRegion* object);
    // A text region's text type; empty for an unset type and for every other object.
    static CUniString TextTypeOf(CRegion* object);
    // A TYPE_REGION entry of object under message, with the message's id.
    static CValidationMessage* AddObjectEntry(CValidationMessage* message, CRegion* object,
                                              const CUniString& caption);
    // A TYPE_BORDER or TYPE_PRINTSPACE entry without object.
    static void AddPageEntry(CValidationMessage* message, int type, const char* caption);
    // The objects of one level (1 layout regions of every type, 2 text lines, 3 words,
    // 4 glyphs) in layout order, temporary ones included. Each layout region is followed by the
    // regions nested in it (table cells), at any depth; the lower levels follow from the
    // regions. Collected once per run: the layout does not change while the rules run.
    const std::vector<CRegion*>& CollectLevel(int level) const;
    // Where the children of the objects of CollectLevel (level), level 1 to 3, lie in
    // CollectLevel (level + 1): those of object i from entry i up to entry i + 1. A parent's
    // children follow one another there in its own order, as the walk over the levels found
    // them, so no parent's list of children is read again.
    const std::vector<std::size_t>& ChildStarts(int level) const;
    // Where a region of CollectLevel (1) stands among the regions nested in one another: the
    // index of the region that holds it (NO_PARENT for the page's own regions) and one past the
    // last region nested in it, at any depth.
    static constexpr std::size_t NO_PARENT = static_cast<std::size_t>(-1);
    struct CTreePlace
    {
        std::size_t parent;
        std::size_t end;
    };
    const std::vector<CTreePlace>& TreePlaces() const;
    // For each region of CollectLevel (1): whether named says true of its id or of the id of a
    // region it is nested in. A table's cells belong where the table belongs (its layer, its
    // place in the reading order) unless they are named themselves.
    std::vector<bool> NamedWithAncestors(const std::function<bool(const CUniString&)>& named) const;
    // The layout region of each id as CDocumentLayout::FindRegionOrNested finds it: the first of
    // the page's own regions with that id, else the first region nested in one. One walk instead
    // of a search of the page per reference.
    QHash<QString, CRegion*> RegionsById() const;
    // The layer that names each region id, the first one in the collection's order; built once
    // per run.
    const QHash<QString, const CLayer*>& LayersByRegionId() const;
    // The levels (1 to 4) whose bit is set in the level filter.
    std::vector<int> FilteredLevels() const;
    // What the rules ask of every object, read in one walk so that each rule reads an array in
    // order instead of visiting the objects again.
    struct CObjectFacts
    {
        COutlineShape shape;
        CRegion* parent = nullptr;
        bool temporary = false;
        bool parentTemporary = false;
    };
    // The facts of each object of CollectLevel (level), read once per run in the same walk as
    // UnicodeTexts (level).
    const std::vector<CObjectFacts>& Facts(int level) const;
    bool IsLevelInFilter(int level) const;

    // Outline and position rules (ValidatorOutlineRules.cpp).
    void CheckIfPolygonsWithinBoundaries(const CGroups& groups);
    static bool CheckPolygon(const CRegionPointList* outline, int width, int height);
    void CheckIfPolygonsWithinBorder(const CGroups& groups);
    // border is not null; borderShape is its shape.
    static void CheckRegionAgainstBorder(CRegion* object, const COutlineShape& shape,
                                         const CRegionPointList* border,
                                         const COutlineShape& borderShape,
                                         CValidationMessage* message);
    void CheckIfRegionsWithinTheirParent(const CGroups& groups);
    static void CheckIfRegionInsideParent(CRegion* object, const COutlineShape& shape,
                                          CRegion* parent, const COutlineShape& parentShape,
                                          CValidationMessage* message);
    void CheckIfNoLoopsInPolygons(const CGroups& groups);
    void CheckGhostRegions(const CGroups& groups);
    void CheckPrintSpace(const CGroups& groups);

    // Overlap and component rules (ValidatorOverlapRules.cpp).
    void CheckForRegionOverlaps(const CGroups& groups, bool calculateArea);
    // The outline test and the overlap entry of one ordered pair whose layers agree and whose
    // bounding boxes meet; whether the outlines overlap.
    static bool CheckRegionOverlap(CRegion* a, CRegion* b, CValidationMessage* overlapMessage);
    // The representation of an object with points, from which its overlap areas are computed;
    // the outline's loops are removed when their pixel map takes at most MAX_LOOP_MAP_PAGES
    // times the bytes of a map of the page, and MIN_LOOP_MAP_BYTES more.
    std::unique_ptr<CIntervalRepresentation> MakeRepresentation(CRegion* object) const;
    static constexpr std::int64_t MAX_LOOP_MAP_PAGES = 4;
    static constexpr std::int64_t MIN_LOOP_MAP_BYTES = std::int64_t(1) << 20;
    // The area entry of an overlapping pair; the area.
    static std::int64_t AddOverlapArea(CRegion* a, CRegion* b,
                                       CIntervalRepresentation* representationA,
                                       CIntervalRepresentation* representationB,
                                       CValidationMessage* areaMessage);
    void CheckIfComponentsInsideRegions(COpenCvBiLevelImage* image, const CGroups& groups);

    // Reading-order, layer and structure rules (ValidatorStructureRules.cpp).
    void CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(const CGroups& groups);
    void CheckIfOnlyCorrectTextRegionsInReadingOrderGroup(
        CReadingOrderGroup* group, const QHash<QString, CRegion*>& regionsById,
        CValidationMessage* orderedMessage, CValidationMessage* unorderedMessage);
    void CheckIfReadingOrderDefined(const CGroups& groups);
    void CheckIfGtsIdDefined(const CGroups& groups);
    void CheckIfReadingOrderComplete(const CGroups& groups);
    void CheckForPendingRegions(const CGroups& groups);
    void CheckLayers(const CGroups& groups);
    void CheckForMissingPageelements(const CGroups& groups);
    // Whether the level holds an object that is not temporary, judged by its first two objects.
    bool HoldsNonTemporaryObject(int level) const;

    // Text rules (ValidatorTextRules.cpp).
    void CheckIfUnicodeTextDefined(const CGroups& groups);
    void CheckTextDefined(const CGroups& groups);
    void CheckForDeprecatedCharacters(const CGroups& groups);
    void CheckForReplacementCharacters(const CGroups& groups);
    void CheckForPendingCharacters(const CGroups& groups);
    // The rule message (caption, description, check) with an entry, described as found, for every
    // text that holds the character; added to the group when it has any.
    void CheckForCharacter(const char* caption, const char* description, int check,
                           char16_t character, const char* found, CValidationMessage* group);
    // The Unicode text of each object of CollectLevel (level), empty for an object without text
    // content; read once per run, with Facts (level).
    const CTextStore& UnicodeTexts(int level) const;
    // Calls visit (object, Unicode text) for what the three character rules look at: the text
    // regions, then every line, word and glyph, whatever the filter.
    template <class Visit>
    void ForEachText(Visit visit) const;
    void CheckForTextInconsistencies(const CGroups& groups);
    // level is the object's level.
    static void CheckLineBreakes(QStringView text, int level, CRegion* object,
                                 CValidationMessage* message);
    static void CheckSpaces(QStringView text, int level, CRegion* object,
                            CValidationMessage* message);
    // The parent's count of children (text lines, words, glyphs) against the parts of its text;
    // whether they agree (false for an empty text or without children).
    static bool CheckTextLineObjectTextContentEquivalence(QStringView text, CRegion* region,
                                                          int lines, CValidationMessage* message);
    static bool CheckWordObjectTextContentEquivalence(QStringView text, CRegion* line, int words,
                                                      CValidationMessage* message);
    static bool CheckGlyphObjectTextContentEquivalence(QStringView text, CRegion* word, int glyphs,
                                                       CValidationMessage* message);
    // The count entry of parent when the number of its child objects differs from the number of
    // parts of its text; whether they agree.
    static bool CountsAgree(CValidationMessage* message, CRegion* parent, int objects, int parts,
                            const char* caption, const char* children, const char* textParts);
    // How a parent's text is compared with the texts of its children.
    struct CChildComparison
    {
        int childLevel;
        // Children sorted by their left edge only, otherwise by top and then left edge.
        bool byX;
        const char* childWord;
        const char* parentWord;
        const char* description;
    };
    // A mismatch entry for every child, sorted by position (rightToLeft: the left edge
    // descending), with a text of its own that differs from its part; none when a child has no
    // outline. The children are [first, end) of their level, in the parent's order.
    void CompareChildren(CValidationMessage* message, CRegion* parent, std::size_t first,
                         std::size_t end, const std::vector<QStringView>& parts,
                         const CChildComparison& comparison, bool rightToLeft) const;
    // CompareChildren for the children [first, end) of parent (of that level) and the parts of
    // its text: lines, words or characters.
    void CompareChildTexts(QStringView text, int level, CRegion* parent, std::size_t first,
                           std::size_t end, CValidationMessage* message) const;

    CDocumentLayout* m_Layout;
    COpenCvBiLevelImage* m_Image;
    int m_Checks;
    int m_Filter;
    CTextFilter* m_TextFilter;
    CValidationMessage* m_Result = nullptr;
    int m_MinComponentSize = 10;
    int m_MinOutsideArea = 5;
    // The objects of the four levels during a run, as CollectLevel found them, and the
    // containers the walk found them in (null for the regions): one entry for each run of
    // objects in the same container, which keeps the list a fifth of the objects' size.
    struct CContainerRun
    {
        CRegion* container;
        std::size_t count;
    };
    mutable std::array<std::optional<std::vector<CRegion*>>, 4> m_Levels;
    mutable std::array<std::vector<CContainerRun>, 4> m_Containers;
    // Where each region of CollectLevel (1) stands in the tree of nested regions.
    mutable std::vector<CTreePlace> m_TreePlaces;
    // As ChildStarts found them, for levels 1 to 3.
    mutable std::array<std::optional<std::vector<std::size_t>>, 3> m_ChildStarts;
    // Their facts, as Facts found them.
    mutable std::array<std::optional<std::vector<CObjectFacts>>, 4> m_Facts;
    // Their Unicode texts, as UnicodeTexts found them.
    mutable std::array<std::optional<CTextStore>, 4> m_Texts;
    // As LayersByRegionId found them.
    mutable std::optional<QHash<QString, const CLayer*>> m_LayersByRegionId;
};

} // namespace Ostrel
