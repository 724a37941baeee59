#pragma once
// CRegion: the base of every layout object with an identity (layout regions, text lines, words,
// glyphs, reading-order groups, layers). It holds the outline, the id and its registration in
// the document's identifier register, the attributes map, the parent link, the region listeners,
// the temporary flag and the custom and comments attributes. It also carries the attribute
// catalogue: titles, sort indexes and documentation texts of the PAGE attributes, and the map
// from attribute id to schema type.
//
// Registration: the register holds an object under its CRegion address (static_cast<CRegion*>
// before the conversion to void*); the address of the complete object is recognised as well. An
// object holds at most one registration, that of its current id: it releases an id only while
// that id is registered to itself, and when its id changes the old id is released, so no
// registration outlives the object.
//
// Destruction: a subclass calls NotifyDelete first thing in its destructor, so that the region
// listeners see the whole object (its type and attributes); the base destructor notifies only
// when that has not happened yet.
//
// No locks, except around the shared catalogue maps: callers hold the document lock.
//
// Where the members live: Region.cpp holds identity, outline, listeners, copies and the sorts
// by position; AttributeCatalogue.cpp the attribute catalogue (titles, sort indexes,
// descriptions and their lock).

#include "foundation/AttributeDocumentation.h"
#include "foundation/IdRegister.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/PropIdTypeMap.h"
#include "platform/CriticalSection.h"

#include <map>
#include <memory>
#include <vector>

namespace Ostrel {

class CRegionListener;
class CRegionPointList;

class CRegion
{
public:
    static constexpr int TYPE_UNKNOWN = 0;
    static constexpr int TYPE_LAYOUT_REGION = 1;
    static constexpr int TYPE_TEXT_LINE = 2;
    static constexpr int TYPE_WORD = 3;
    static constexpr int TYPE_GLYPH = 4;
    static constexpr int TYPE_READING_ORDER_GROUP = 5;
    static constexpr int TYPE_LAYER = 6;
    // No class has these two: they name the page border and the print space, outlines of the
    // document layout, wherever a kind of object is given by number.
    static constexpr int TYPE_BORDER = 7;
    static constexpr int TYPE_PRINTSPACE = 8;

    // The ids of the layout's temporary holding objects end with it.
    static constexpr char16_t TEMP_ID_SUFFIX[] = u"357564684568544579089";
    // Compared in place: every object made or renamed asks this.
    static bool HasTemporarySuffix(const QString& id)
    {
        return id.endsWith(QStringView(TEMP_ID_SUFFIX));
    }

    // Takes a new id from the register (CreateId, which registers this object).
    explicit CRegion(CIdRegister<void*>* idRegister);
    virtual ~CRegion();

    CRegion(const CRegion&) = delete;
    CRegion& operator=(const CRegion&) = delete;

    virtual int GetTypeId() const { return TYPE_UNKNOWN; }

    CUniString GetId() const { return m_Id; }
    // Registers id for this object; the register hands back id when it was free or registered to
    // this object already, and a substitute when another object holds it (an empty id is stored
    // and registered nowhere). The old id is released when it was registered to this object,
    // whatever unregisterOld says: keeping it would leave it registered to an object that will be
    // freed. An old id registered to another object is never touched. The temporary flag follows
    // the requested id, not the substitute.
    void SetId(CUniString id, bool unregisterOld);
    bool IsTemporary() const { return m_Temporary; }

    // Still owned by the object; null until set.
    CRegionPointList* GetCoords() const { return m_Coords.get(); }
    // Deletes the current outline and takes ownership of the given one (null allowed); the
    // outline already held is kept as it is.
    void SetCoords(CRegionPointList* outline);

    // Not owned; null for top-level objects.
    CRegion* GetParent() const { return m_Parent; }
    void SetParent(CRegion* parent) { m_Parent = parent; }

    // The map itself. It points at parameters owned by the subclass or its region info. A
    // subclass may fill it only when it is first asked for (MakeParameters).
    CParameterMap* GetParameters()
    {
        return m_Parameters ? m_Parameters.get() : MakeParameterMap();
    }

    CUniString GetCustomField() const { return ReadNotes().m_Custom.GetValue(); }
    void SetCustomField(const CUniString& value) { Notes().m_Custom.SetValue(value); }
    bool IsCustomFieldSet() const { return ReadNotes().m_Custom.IsSet(); }
    CUniString GetComments() const { return ReadNotes().m_Comments.GetValue(); }
    void SetComments(const CUniString& value) { Notes().m_Comments.SetValue(value); }
    bool IsCommentsSet() const { return ReadNotes().m_Comments.IsSet(); }
    // The object's "UserDefined" element as a file gave it, as XML text (empty when none): the
    // editor does not use it, a save writes it back. Setting it empty makes no notes block, as
    // the reader does for every object.
    const CUniString& GetUserDefined() const { return ReadNotes().m_UserDefined; }
    void SetUserDefined(const CUniString& xml)
    {
        if (m_Notes || !xml.isEmpty())
            Notes().m_UserDefined = xml;
    }

    // Listeners are not owned. The same listener may be added more than once; RemoveListener
    // removes its first entry and may be called from inside RegionDeleted.
    void AddListener(CRegionListener* listener);
    void RemoveListener(CRegionListener* listener);

    // Makes target a copy of this object's base part for another place or document: register,
    // a clone of the outline, the id (registered in idRegister when registerId is set and the
    // register does not hold it yet; otherwise taken without registering), the temporary flag,
    // with copyAttributes this object's attributes merged in (MergeWith without overwrite; the
    // target owns the clones that the merge adds), the parent, custom, comments and the
    // user-defined element. The target's previous id is released when it was registered to the
    // target. Listeners are not copied.
    void CopyTo(CRegion* target, CIdRegister<void*>* idRegister, CRegion* parent, bool registerId,
                bool copyAttributes);
    // Gives target this object's custom, comments and user-defined element (none when this
    // object has none).
    void CopyNotesTo(CRegion* target) const;

    // Stable bubble sort by the bounding boxes of the outlines (every object needs one): byX by
    // the left edge, otherwise by the top edge and then the left edge.
    static void SortByPosition(std::vector<CRegion*>* regions, bool byX, bool ascending);
    static void SortByPosition(std::vector<CRegion*>* regions, bool byX);

    // Attribute catalogue. Keys are compared exactly. The title and sort-index maps fill
    // themselves on their first lookup (again after DeleteMaps); all lookups hold the catalogue
    // lock, so they may come from several threads.

    // The title of attribute of schemaType (of the type itself for an empty attribute), or null.
    // The string belongs to the catalogue and stays valid until DeleteMaps.
    static CUniString* GetAttributeTitle(const CUniString& schemaType, const CUniString& attribute);
    // -1 when there is none.
    static int GetAttributeSortIndex(const CUniString& schemaType, const CUniString& attribute);
    // The documentation texts by "<schema type>::<attribute>", filled by the PAGE schema
    // validator; they live in CAttributeDocumentation, whose rules apply.
    static std::map<CUniString, CUniString>* GetDocumentationMap()
    {
        return CAttributeDocumentation::GetMap();
    }
    static CCriticalSection& GetDocumentationLock() { return CAttributeDocumentation::GetLock(); }
    static void SetDocumentation(std::map<CUniString, CUniString> entries)
    {
        CAttributeDocumentation::Set(std::move(entries));
    }
    static CUniString GetRegionPropertyParentType(int id) { return m_PropIdTypeMap.GetType(id); }
    static CIdTypeMap* GetRegionPropertyParentTypeMap() { return &m_PropIdTypeMap; }
    // Empties the three maps; a later title or sort-index lookup fills its map again.
    static void DeleteMaps();

    // Gives the attributes without a description the documentation text (fromDocumentation) or
    // the title of "<map schema type>::<name>"; a description already there is kept.
    void InitParameterDescriptions(bool fromDocumentation);
    // Gives each attribute the sort index of its name under the map's own schema type, where the
    // catalogue has one. The map is not re-sorted.
    void InitParameterSortIndexes();

    static std::map<CUniString, CUniString> m_AttributeTitles;
    static std::map<CUniString, int> m_AttributeSortIndexes;
    static CPropIdTypeMap m_PropIdTypeMap;

protected:
    // Leaves the object without register and with an empty id; the subclass calls init with the
    // document's register and the object's id before the object is used.
    CRegion();

    // Stores register and id without registering anything and resets outline, parent,
    // listeners, custom and comments; the temporary flag follows the id.
    void init(CIdRegister<void*>* idRegister, CUniString id);

    // Releases the object's id, then calls RegionDeleted on each listener in the order they were
    // added, once per entry. A listener may remove itself or another entry meanwhile: removed
    // entries are not called and none of the others is skipped. Runs only once in an object's
    // life.
    void NotifyDelete();

    // Unregisters the current id when it is registered to this object.
    void ReleaseId();

    // Fills the attributes map the first time it is asked for; nothing here. Subclasses made
    // by the thousand add their parameters here rather than in their constructors.
    virtual void MakeParameters(CParameterMap*) {}

private:
    // Custom, comments and the user-defined element, made when one of them is set: few objects
    // have them.
    struct CNotes
    {
        CStringParameter m_Custom{900, "custom", "", CUniString()};
        CStringParameter m_Comments{901, "comments", "", CUniString()};
        CUniString m_UserDefined;
    };
    CNotes& Notes();
    const CNotes& ReadNotes() const;
    CParameterMap* MakeParameterMap();

    // Whether id is registered in idRegister to this object.
    bool IsRegisteredToThis(CIdRegister<void*>* idRegister, const CUniString& id) const;
    // Whether a register's entry names this object.
    bool IsThis(const void* holder) const;
    static CCriticalSection& GetCatalogueLock();
    static void FillTitles();
    static void FillSortIndexes();

    std::unique_ptr<CRegionPointList> m_Coords;
    CUniString m_Id;
    CIdRegister<void*>* m_IdRegister = nullptr;
    // The id last released, its register and the register's stamp right after: while all three
    // are unchanged, a second release (the destructor's after NotifyDelete's) needs no look-up.
    QString m_ReleasedId;
    const CIdRegister<void*>* m_ReleasedFrom = nullptr;
    std::uint64_t m_ReleasedAt = 0;
    // Made when first asked for.
    std::unique_ptr<CParameterMap> m_Parameters;
    CRegion* m_Parent = nullptr;
    std::vector<CRegionListener*> m_Listeners;
    // Position of the listener being called during NotifyDelete, -1 otherwise.
    int m_NotifyPosition = -1;
    bool m_DeleteNotified = false;
    bool m_Temporary = false;
    std::unique_ptr<CNotes> m_Notes;
    // Attributes added to this object's map by CopyTo's merge: nobody else owns them.
    std::vector<std::unique_ptr<CParameter>> m_MergedAttributes;
};

} // namespace Ostrel
