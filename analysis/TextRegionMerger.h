#pragma once
// CTextRegionMerger: merges text lines, words or glyphs. In create-parent mode the objects get a
// new parent one level up (a text region around lines, a line around words, a word around
// glyphs) whose outline encloses them all; in same-level mode the first object in reading order
// (MergeReadingOrder.h) takes the merged outline and the texts joined in that order, and the
// others are deleted by Finish on the GUI thread.
//
// Its static CalculateOutline is the outline calculation shared by the outline adjuster, the
// layout region merger, the layout-file importers and the OCR bridge: the outlines are painted
// into a one-bit map, smeared until they form one shape, cut where they must stay clear, their
// holes filled and the boundary traced (TextRegionMergerOutline.cpp). Where the coordinates of
// the outlines span a grid of far fewer cells than the map has pixels (boxes of words and lines),
// the map is worked on as that grid's cells (CCellMap), with the same result.
//
// The objects belong to the layout; the merger owns only the vector that lists them. The run
// works on the algorithm thread while the GUI thread holds the document lock; outlines it
// replaces or deletes are switched to synchronised mode first.

#include "foundation/Algorithm.h"
#include "geometry/RegionPoint.h"

#include <memory>
#include <set>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CProgressMonitor;
class CRegion;
class CRegionMap;
class CRegionPointList;

class CTextRegionMerger : public CAlgorithm
{
public:
    static constexpr int ERRORCODE_NO_ERROR = 0;
    // The parts could not all be joined; the outline is that of the largest part.
    static constexpr int ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS = 1;
    static constexpr int ERRORCODE_CANCELLED_BY_USER = 2;
    // No usable outline in the input (none with points, a box too large for a page, or nothing
    // left once the areas to keep clear are cut away).
    static constexpr int ERRORCODE_INVALID_INPUT_DATA = 3;

    using RegionVector = std::vector<CRegion*>;
    using OutlineVector = std::vector<CRegionPointList*>;

    // Create-parent mode, with the three options for the parents that lose children.
    CTextRegionMerger(CDocumentLayout* layout, std::unique_ptr<RegionVector> objects,
                      bool adjustOutlinesOfOldParents, bool adjustTextsOfOldParents,
                      bool deleteEmptiedParents);
    // Same-level mode. Both modes leave the layout's temporary objects out of the given ones.
    CTextRegionMerger(CDocumentLayout* layout, std::unique_ptr<RegionVector> objects);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

    // After the run, on the GUI thread: in same-level mode moves the children and the links and
    // joins of the merged objects over to the result object and deletes those objects. Does nothing
    // in create-parent mode or after a run that merged nothing.
    void Finish();

    CUniString GetWarning() const { return m_Warning; }
    bool HasEmptyParentRegions() const { return !m_EmptiedParents.empty(); }
    // The ids of the parents left without children, joined by ", ".
    CUniString GetEmptyParentRegionIds() const;
    // Deletes the parents left without children (their children are gone already) and forgets
    // them.
    void DeleteEmptyParentRegions();
    // Same-level mode: the object that received the merged outline and text; null before a run.
    CRegion* GetResultRegion() const { return m_ResultObject; }
    bool IsMergeModeCreateParent() const { return m_CreateParentMode; }
    // Same-level glyph merges whose text or symbol and ligature flags need a look by the user.
    bool ShouldReseultBeCheckedByUser() const { return m_ResultShouldBeChecked; }

    // One outline around all the given outlines (null entries are skipped); the caller owns the
    // result. Null, with errorCode set, when there is none: 2 after the stop signal of
    // `algorithm`, 3 for input without a usable outline. A single outline gives a copy of it and
    // leaves errorCode as it was; otherwise errorCode becomes 0, or 1 when the parts could not
    // all be joined and only the largest is outlined. keepClear (objects whose areas must stay
    // clear), bounding (the result stays inside it), monitor and algorithm may be null. The
    // monitor's progress is written directly; nothing passed in is changed.
    static std::unique_ptr<CRegionPointList>
    CalculateOutline(const OutlineVector& outlines, int startDistance, int increment,
                     const RegionVector* keepClear, CRegionPointList* bounding, int& errorCode,
                     CProgressMonitor* monitor, CAlgorithm* algorithm);
    // The same over the objects' outlines, in order.
    static std::unique_ptr<CRegionPointList>
    CalculateOutline(const RegionVector& objects, int startDistance, int increment,
                     const RegionVector* keepClear, CRegionPointList* bounding, int& errorCode,
                     CProgressMonitor* monitor, CAlgorithm* algorithm);
    static std::unique_ptr<CRegionPointList>
    CalculateOutline(const RegionVector& objects, int startDistance, int increment, int& errorCode,
                     CProgressMonitor* monitor, CAlgorithm* algorithm);

    // Sets the map pixels inside the (isothetic) polygon, its outline included, to value, as far
    // as they lie in the map. The polygon is simplified in place. A polygon whose bands cannot be
    // paired is filled up to the first such band only.
    static void FillRegionIntoMap(CRegionPointList* polygon, CRegionMap* map, bool value);
    // Sets the map pixels outside the polygon to value; nothing for fewer than three points.
    static void InverseFillRegionIntoMap(CRegionPointList* polygon, CRegionMap* map, bool value);

protected:
    void DoRun() override;

    // The centre of the outline's bounding box: x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2.
    static CRegionPoint GetCenter(const CRegionPointList* outline);

private:
    void LeaveOutTemporaryObjects();
    // Each true when something was merged.
    bool MergeAndCreateParent();
    bool MergeOnSameLavel();
    // Moves the objects into newParent, keeps track of the old parents and assembles the new
    // parent's text from its children.
    void ReassignRegions(CRegion* newParent);
    void AdjustOutlinesOfOldParents();
    void AdjustTextsOfOldParents();
    // Whether glyphs merged into one disagree in text length or symbol or ligature flags.
    bool GlyphsNeedCheck(const CUniString& mergedText) const;

    bool m_CreateParentMode;
    std::unique_ptr<RegionVector> m_Objects;
    CDocumentLayout* m_Layout;
    std::set<CRegion*> m_EmptiedParents;
    std::set<CRegion*> m_AdjustedParents;
    bool m_AdjustOutlinesOfOldParents = false;
    bool m_AdjustTextsOfOldParents = false;
    bool m_DeleteEmptiedParents = false;
    CUniString m_Warning;
    RegionVector m_DeletionList;
    CRegion* m_ResultObject = nullptr;
    bool m_ResultShouldBeChecked = false;
    // The last run merged something (Finish acts only then).
    bool m_Merged = false;
};

} // namespace Ostrel
