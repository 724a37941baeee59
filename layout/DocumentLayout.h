#pragma once
// CDocumentLayout: the root of one page's layout in memory. It owns the identifier register (in
// the context base), the layout regions in stored order, the page border and print space, the
// reading order, the layers, the relations, the meta data and page attributes and the
// alternative images, and tells its document-change listeners of additions and removals.
//
// Ownership: every component is owned; the setters of owned components take ownership of their
// argument and delete what they replace. Reading order, layers and relations name objects by id
// only. The measurement unit and the listeners are not owned. Copies are made with Clone or
// CopyFrom, never by value. No locks: callers hold the document lock.
//
// Where the members live: DocumentLayout.cpp holds construction, copies, the region list, the
// owned components and the meta data; DocumentLayoutSearch.cpp the finding of objects (by id,
// under a point, along a polyline, without a layer); NavigationOrder.cpp the navigation order
// and the steps through it; DocumentLayoutDeletion.cpp the deletions and the temporary holding
// objects.

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/AttributeTable.h"
#include "layout/DocumentLayoutContext.h"
#include "layout/LineBreaksAsRead.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Ostrel {

class CGlyph;
class CLayer;
class CLayerCollection;
class CLayoutRegion;
class CMeasurementUnit;
class CReadingOrder;
class CReadingOrderElement;
class CReadingOrderGroup;
class CRegionIdentifier;
class CRegionIterator;
class CRegionPoint;
class CRegionPointList;
class CRelations;

// Meta data and page attributes with plain accessors: id, name, accessor stem, class, default.
#define OSTREL_DOCUMENT_METADATA(ROW)                                                              \
    ROW(3002, "Comments", Comments, CStringParameter, "")                                          \
    ROW(3001, "Creator", Creator, CStringParameter, "")                                            \
    ROW(0, "Width", Width, CIntParameter, -1)                                                      \
    ROW(0, "Height", Height, CIntParameter, -1)                                                    \
    ROW(0, "Location", DocumentFileLocation, CStringParameter, "")                                 \
    ROW(0, "Horizontal Res.", DpiX, CIntParameter, 0)                                              \
    ROW(0, "Vertical Res.", DpiY, CIntParameter, 0)                                                \
    ROW(0, "type", PageType, CStringParameter, "content")                                          \
    ROW(0, "custom", CustomField, CStringParameter, "")

// Meta data that is set through operations of its own (page id, times, image files).
#define OSTREL_DOCUMENT_METADATA_DERIVED(ROW)                                                      \
    ROW(0, "GtsId", GtsIdParam, CIdParameter, "")                                                  \
    ROW(0, "Created", CreatedText, CStringParameter, "?")                                          \
    ROW(0, "LastChange", LastChangeText, CStringParameter, "?")                                    \
    ROW(0, "Black-and-white image", ImageBW, CStringParameter, "")                                 \
    ROW(0, "Colour image", ImageCol, CStringParameter, "")

// Page attributes that PAGE files carry beyond those above: in no map, reached through the
// accessors and ForEachPageAttribute only.
#define OSTREL_DOCUMENT_PAGE_ATTRIBUTES(ROW)                                                       \
    ROW(0, "imageXResolution", ImageXResolution, CDoubleParameter, 0.0)                            \
    ROW(0, "imageYResolution", ImageYResolution, CDoubleParameter, 0.0)                            \
    ROW(0, "imageResolutionUnit", ImageResolutionUnit, CStringParameter, "")                       \
    ROW(0, "orientation", Orientation, CDoubleParameter, 0.0)                                      \
    ROW(0, "primaryLanguage", PrimaryLanguage, CStringParameter, "")                               \
    ROW(0, "secondaryLanguage", SecondaryLanguage, CStringParameter, "")                           \
    ROW(0, "primaryScript", PrimaryScript, CStringParameter, "")                                   \
    ROW(0, "secondaryScript", SecondaryScript, CStringParameter, "")                               \
    ROW(0, "readingDirection", ReadingDirection, CStringParameter, "")                             \
    ROW(0, "textLineOrder", TextLineOrder, CStringParameter, "")

class CDocumentLayout : public CDocumentLayoutContext
{
public:
    static constexpr bool BOTTOM_UP_ENABLED = true;

    // An empty page: no regions, border or print space, a reading order with only its root, no
    // layers, no relations, twelve meta data parameters, unit pixel.
    CDocumentLayout();
    // Listeners hear DocumentLayoutDeleted first, while the layout is whole.
    ~CDocumentLayout();

    // A copy made by CopyFrom into a new layout; the caller owns it.
    CDocumentLayout* Clone();
    // Adds a copy of source's content to this layout: meta data (not location and
    // resolutions) and the user-defined elements, image names, times, border and print space
    // (when source has them), clones of all regions (announced to the listeners), clones of the
    // layers (with their ids where this layout's register does not hold them yet, else with new
    // ones); the reading order and the relations are replaced by copies of source's.
    void CopyFrom(CDocumentLayout* source);

    // Regions.
    // A new region with a new id and an empty outline, appended and announced. applyDefaults:
    // its region info takes the default values map's values.
    bool AddRegion(bool applyDefaults);
    // Appends the region (inserts it before index, when that is in the list; null is ignored)
    // and takes ownership; its id is registered when the register does not hold it yet. The
    // region's back link is not changed.
    void AddRegion(CLayoutRegion* region, int index = -1);
    int GetRegionCount() const { return static_cast<int>(m_Regions.size()); }
    // Null out of range.
    CLayoutRegion* GetRegion(int index) const;

    // Deletion. DeleteRegion (index) deletes the layout region at index (which must be below the
    // count); with keepChildren a text region's lines move first, last line first, to the end of
    // the temporary text region. Its id leaves the reading order and the layers; the listeners
    // hear the removal while it is whole. DeleteRegion (object) deletes an object of any of the
    // four levels; with keepChildren a line's words go to the temporary text line and a word's
    // glyphs to the temporary word. Other objects, and objects not in this layout's lists, are
    // left alone.
    void DeleteRegion(int index, bool keepChildren);
    void DeleteRegion(CRegion* object, bool keepChildren);
    // Deletes the layout regions in this layout's list among objects (others are left alone) as
    // DeleteRegion (object) does, each announced in turn, and takes them out of the list together
    // once all were announced, freeing them after: a deletion of thousands looked each up in the
    // list and moved the regions after it.
    void DeleteRegions(const std::vector<CRegion*>& objects, bool keepChildren);
    // Takes the reading-order entries and layer references that name the objects (withChildren:
    // also the objects below them) out in one walk, so that deleting many objects one after the
    // other looks for none on a big page. The caller deletes those objects next, and keeps the
    // entries until then: the listeners told of each deletion may still name them.
    std::vector<std::unique_ptr<CReadingOrderElement>>
    TakeOutReferences(const std::vector<CRegion*>& objects, bool withChildren);

    // The temporary holding objects of the drawing tools and of deletions that keep children: a
    // text region (last in the region list when made), a line in it and a word in that line,
    // with ids ending in CRegion::TEMP_ID_SUFFIX. Owned like any other object; the layout forgets
    // each one when it is deleted, so the getters never hand out a deleted object.
    // CreateTempRegions makes those the layout lacks, announcing each; the getters call it first.
    void CreateTempRegions();
    CLayoutRegion* GetTempTextRegion();
    CTextLine* GetTempTextLine();
    CWord* GetTempWord();

    // Finding objects; ids are compared exactly. FindRegion (level, id) searches level 1 (layout
    // regions) to 4 (glyphs) of the whole layout in iteration order; FindRegion (identifier)
    // first searches below the region, line and word its path ids name, then the whole level.
    CLayoutRegion* GetRegionById(const CUniString& id);
    CRegion* FindRegion(int level, const CUniString& id);
    // The object an identifier names, below its path when all the path's ids are given, else
    // anywhere on its level, the regions nested in regions (table cells) included.
    CRegion* FindRegion(const CRegionIdentifier& identifier);
    // What FindRegion (identifier) finds for each identifier (borrowed), in the same order, null
    // where it finds nothing. Many identifiers are looked up in indexes of one walk each, so that
    // resolving a selection of a whole big page does not walk the layout once an object.
    std::vector<CRegion*> FindRegions(const std::vector<const CRegionIdentifier*>& identifiers);
    // FindRegion (level, id), then the regions nested in layout regions (table cells, at any
    // depth) with their lines, words and glyphs, which the level iterators do not enter.
    CRegion* FindRegionOrNested(int level, const CUniString& id);
    // The index of the first region (of layer, when given) whose outline holds the point, a point
    // on the outline included; otherwise that of the temporary text region, made when missing.
    int FindRegionOfPoint(int x, int y, CLayer* layer);
    // Advances iterator (still the caller's) to the first object whose outline holds the point, a
    // point on the outline not included; with boundingBoxOnly the outline's bounding box, edges
    // included, is tested instead. Null when the iterator runs out.
    CRegion* FindRegionOfPoint(CRegionIterator* iterator, int x, int y, bool boundingBoxOnly);
    CTextLine* FindTextLineOfPoint(int x, int y, bool boundingBoxOnly);
    CWord* FindWordOfPoint(int x, int y, bool boundingBoxOnly);
    CGlyph* FindGlyphOfPoint(int x, int y, bool boundingBoxOnly);
    // The index of the region, not temporary, in which most points of the polyline fall (the one
    // hit first on equal counts); -1 for fewer than two points or no hit.
    short FindRegionOfLine(const std::vector<CRegionPoint>* points, CLayer* layer);
    short FindRegionOfLine(const CRegionPoint* points, int count);
    // The layout regions, in stored order, that are not temporary and that no layer references.
    std::unique_ptr<std::vector<CRegion*>> GetRegionsWithoutLayer();

    // Navigation order: the regions that the reading order names, in reading order, then the
    // others by position (top, then left). GetNextRegion and GetPreviousRegion step from object
    // to the next or previous object of its level (layout region, text line, word or glyph),
    // across containers, only among regions of layer when it is given, continuing at the other
    // end with wrap; null for a null object, another kind of object or no further object. Their
    // steps take each region's nested regions (a table's cells) after it, in stored order.
    CLayoutRegion* GetFirstRegion();
    CRegion* GetNextRegion(CRegion* object, CLayer* layer, bool wrap);
    CRegion* GetPreviousRegion(CRegion* object, CLayer* layer, bool wrap);
    // The navigation order, still owned by the layout: cached for 100 ms (longer while a step
    // uses it) and dropped on every addition and removal, so it never names a deleted region.
    std::vector<CRegion*>* SortRegions();
    void ClearSortedRegions();

    // Announces object to the listeners and drops the navigation order.
    void NotifyAddedRegion(CRegion* object);

    // Owned components. Each setter takes ownership and deletes what it replaces; the argument
    // must not be the component already held.
    CRegionPointList* GetBorder() const { return m_Border; }
    void SetBorder(CRegionPointList* border);
    CRegionPointList* GetPrintSpace() const { return m_PrintSpace; }
    void SetPrintSpace(CRegionPointList* printSpace);
    CReadingOrder* GetReadingOrder() const { return m_ReadingOrder; }
    void SetReadingOrder(CReadingOrder* readingOrder);
    CRelations* GetRelations() const { return m_Relations; }
    // Takes over the collection and registers the ids of its relations (an id already taken gets
    // a new one, logged as for regions); those of the old collection are released.
    void SetRelations(CRelations* relations);
    // Hands the relations of the object with that id on to the objects of to before it is
    // deleted, as CRelations::PassOn does; the ids of relations that go are released.
    void PassRelationsOn(const CUniString& id, const std::vector<CRegion*>& to);
    CLayerCollection* GetLayers() const { return m_Layers; }
    // Deletes the layers of the old collection with it.
    void SetLayers(CLayerCollection* layers);
    // The collection keeps the layer; the layout deletes it with the collection.
    void AddLayer(CLayer* layer);
    // Take the layer out and release its id; the caller owns the layer then.
    void RemoveLayer(int index);
    void RemoveLayer(CLayer* layer);
    int GetLayerCount() const;
    // Null out of range.
    CLayer* GetLayer(int index) const;

    // Not owned; one of the static units.
    CMeasurementUnit* GetMeasurementUnit() const { return m_MeasurementUnit; }
    void SetMeasurementUnit(CMeasurementUnit* unit) { m_MeasurementUnit = unit; }

    // Deletes the reading-order entries, layer references and relations that name object or an
    // object below it, so that no reference outlives its object, then tells the listeners that
    // object is being deleted. Every deletion of an object of the layout goes through this call.
    void NotifyRemoveRegion(CRegion* object);
    // The ids of object and of every object below it (nested regions, text lines, words,
    // glyphs), object's first; empty for null.
    static std::vector<CUniString> GetObjectTreeIds(const CRegion* object);

    // Meta data and page attributes: Get<Stem>, Set<Stem>, Is<Stem>Set.
    OSTREL_ATTRIBUTE_ACCESSORS(OSTREL_DOCUMENT_METADATA)
    OSTREL_ATTRIBUTE_ACCESSORS(OSTREL_DOCUMENT_PAGE_ATTRIBUTES)
    // Calls f(parameter) for each page attribute in table order, under its PAGE name.
    OSTREL_ATTRIBUTE_VISITORS(OSTREL_DOCUMENT_PAGE_ATTRIBUTES, ForEachPageAttribute)

    // Whether a text of the file had CR LF line breaks. The texts hold CR LF either way; a text
    // read from the file gets back its own line breaks (GetLineBreaksAsRead), one typed or
    // changed here is written with CR LF when this is set, with LF otherwise.
    bool HasCrLfLineBreaks() const { return m_CrLfLineBreaks; }
    void SetCrLfLineBreaks(bool crLf) { m_CrLfLineBreaks = crLf; }
    const CLineBreaksAsRead& GetLineBreaksAsRead() const { return m_LineBreaksAsRead; }
    void SetLineBreaksAsRead(CLineBreaksAsRead lineBreaks)
    {
        m_LineBreaksAsRead = std::move(lineBreaks);
    }

    // The host, with its scheme, of the PAGE namespace the layout was read in (a save writes that
    // namespace again, CPageNamespace); empty for a layout that was not read from PAGE.
    const CUniString& GetNamespaceHost() const { return m_NamespaceHost; }
    void SetNamespaceHost(const CUniString& host) { m_NamespaceHost = host; }
    // The namespace the file's "schemaLocation" was in, which a save writes again; empty: the XML
    // Schema instance namespace.
    const CUniString& GetSchemaInstanceNamespace() const { return m_SchemaInstanceNamespace; }
    void SetSchemaInstanceNamespace(const CUniString& uri) { m_SchemaInstanceNamespace = uri; }

    // The "UserDefined" elements of the meta data and of the page as a file gave them, as XML
    // text (empty when none): the editor does not use them, a save writes them back.
    const CUniString& GetMetadataUserDefined() const { return m_MetadataUserDefined; }
    void SetMetadataUserDefined(const CUniString& xml) { m_MetadataUserDefined = xml; }
    const CUniString& GetPageUserDefined() const { return m_PageUserDefined; }
    void SetPageUserDefined(const CUniString& xml) { m_PageUserDefined = xml; }

    // The page id when it is set, otherwise empty.
    CUniString GetGTSID() const;
    // Registers the id in the layout's register (a clashing id is replaced by a new one) and
    // releases the previous one.
    void SetGtsId(const CUniString& id);

    // The owned copies of the image file names (UTF-8), valid until the next set; null when
    // none.
    const char* GetImageFileNameBW() const { return m_ImageFileNameBW.get(); }
    const char* GetImageFileNameCol() const { return m_ImageFileNameCol.get(); }
    // Keeps a copy of name and sets the image parameter to it; null clears the name and sets
    // the parameter to the empty text.
    bool SetImageFileNameBW(const char* name);
    bool SetImageFileNameCol(const char* name);

    // Seconds since 1970-01-01 UTC; -1 when none.
    std::int64_t GetCreated() const { return m_Created; }
    std::int64_t GetLastModified() const { return m_LastChange; }
    // Stores the time and sets its text to the local time in the form
    // "%Y-%m-%d %H:%M:%S \r\n%Z". SetCreated forgets the creation time as read.
    void SetCreated(std::int64_t time);
    void SetLastChange(std::int64_t time);
    // The creation time as the file wrote it (its zone and fraction of a second included), which
    // a save writes back while the time is not set again; empty when none was read.
    const CUniString& GetCreatedAsRead() const { return m_CreatedAsRead; }
    void SetCreatedAsRead(const CUniString& text) { m_CreatedAsRead = text; }

    // The vector itself; callers append parameters, which the layout then owns.
    std::vector<CStringParameter*>* GetAlternativeImages() { return &m_AlternativeImages; }
    // The map itself: the twelve meta data parameters, schema type "MetadataType".
    CParameterMap* GetMetadataParameters() { return &m_Metadata; }

private:
    static bool StoreFileName(std::unique_ptr<char[]>& stored, CStringParameter& parameter,
                              const char* name);
    static void StoreTime(std::int64_t& stored, CStringParameter& text, std::int64_t time);
    void DeleteLayers();
    // A relation's id is registered without an object, as the page's own id is: GetRegion gives
    // null for it, but no object can take it.
    void RegisterRelationIds();
    void ReleaseRelationId(const CUniString& id);
    // Drops the temporary pointers that name object or an object below it.
    void ForgetTemporaryObjects(const CRegion* object);
    // The part of a region's deletion before it leaves the list: with keepChildren its lines go
    // to the temporary text region; then the removal is announced. Whether the region was the
    // temporary one, replaced by a new one under another id (GiveTempRegionItsId once it is gone).
    bool AnnounceRegionRemoval(CLayoutRegion* region, bool keepChildren);
    void GiveTempRegionItsId();
    // Whether the reading order may name one of ids (false: it surely names none).
    bool NamedInReadingOrder(const std::set<QString>& ids) const;
    // Navigation: appends the regions that group names, depth first, to order.
    void AddRegionsFromReadingOrder(CReadingOrderGroup* group, std::vector<CRegion*>* order);
    // SortRegions with each region's nested regions after it, each before those nested in it.
    std::vector<CRegion*> NavigationRegions();
    // The step of GetNextRegion (forward) or GetPreviousRegion.
    CRegion* StepObject(CRegion* object, CLayer* layer, bool wrap, bool forward);
    // One step forward or back; a step that moves on to the next container includes the
    // temporary objects among the containers.
    CRegion* StepRegion(CRegion* region, CLayer* layer, bool wrap, bool includeTemporary,
                        bool forward);
    CTextLine* StepTextLine(CTextLine* line, CLayer* layer, bool wrap, bool includeTemporary,
                            bool forward);
    CWord* StepWord(CWord* word, CLayer* layer, bool wrap, bool includeTemporary, bool forward);
    CGlyph* StepGlyph(CGlyph* glyph, CLayer* layer, bool wrap, bool forward);

    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_DOCUMENT_METADATA)
    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_DOCUMENT_METADATA_DERIVED)
    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_DOCUMENT_PAGE_ATTRIBUTES)
    bool m_CrLfLineBreaks = false;
    CLineBreaksAsRead m_LineBreaksAsRead;
    CUniString m_NamespaceHost;
    CUniString m_SchemaInstanceNamespace;
    CUniString m_CreatedAsRead;
    CUniString m_MetadataUserDefined;
    CUniString m_PageUserDefined;

    std::unique_ptr<char[]> m_ImageFileNameBW;
    std::unique_ptr<char[]> m_ImageFileNameCol;
    std::vector<CStringParameter*> m_AlternativeImages;
    std::int64_t m_Created = -1;
    std::int64_t m_LastChange = -1;
    std::vector<CLayoutRegion*> m_Regions;
    CReadingOrder* m_ReadingOrder = nullptr;
    CRegionPointList* m_Border = nullptr;
    CRegionPointList* m_PrintSpace = nullptr;
    CLayerCollection* m_Layers = nullptr;
    CRelations* m_Relations = nullptr;
    CParameterMap m_Metadata;
    CMeasurementUnit* m_MeasurementUnit = nullptr;
    // The navigation order, when it was built and whether a step is using it.
    std::unique_ptr<std::vector<CRegion*>> m_SortedRegions;
    std::chrono::steady_clock::time_point m_SortedRegionsBuilt;
    bool m_SortedRegionsInUse = false;
};

} // namespace Ostrel
