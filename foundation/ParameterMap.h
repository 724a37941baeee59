#pragma once
// CParameterMap: the container of parameters (settings, algorithm options, layout attributes,
// text filter rules). A vector in insertion order, or in sort-index order while the map is
// sorted, with an index by id (on a duplicate id the first parameter added stays indexed).
//
// Ownership: the map lists parameters, it does not free them on its own. Its destructor, Clear
// and Reset free only the containers; DeleteAll and Remove(..., true) delete parameters, and the
// owner of the map decides when to call them. A copy of a map (copy constructor, assignment)
// borrows the parameters of the map it copies: it lists the same objects, but its DeleteAll and
// Remove(..., true) never delete those, so deleting the parameters of both copies frees each
// parameter once. Parameters added to a map later are its own to delete.

#include "foundation/Parameter.h"
#include "foundation/UniString.h"

#include <map>
#include <unordered_set>
#include <vector>

namespace Ostrel {

class CParameterMap;

// The schema type name of a property id (the layout model's property-id map implements it).
class CIdTypeMap
{
public:
    virtual ~CIdTypeMap() = default;
    virtual CUniString GetType(int id) = 0;
};

// Reads a parameter map; the caller owns the map and its parameters (DeleteAll, then delete).
class CParameterReader
{
public:
    virtual ~CParameterReader() = default;
    virtual CParameterMap* ReadParameters() = 0;
    // The file name is UTF-8; null when the file cannot be read.
    virtual CParameterMap* ReadParameters(const char* fileName) = 0;
};

class CParameterWriter
{
public:
    virtual ~CParameterWriter() = default;
    // The file name is UTF-8. True when the file was written.
    virtual bool WriteParameters(CParameterMap* map, const char* fileName) = 0;
    virtual void AppendParameters(CParameterMap* map) = 0;
};

class CParameterMap
{
public:
    CParameterMap();
    // The copy lists the same parameters, borrowed (see above), with the same sorted flag,
    // schema type, name and type map.
    CParameterMap(const CParameterMap& other);
    CParameterMap& operator=(const CParameterMap& other);
    ~CParameterMap();

    // Appends the parameter (null is ignored) as the map's own, indexes it by id, numbers it
    // (sort index = new size) when its sort index is below 0, and sorts when the map is sorted.
    void Add(CParameter* parameter);

    // The parameter at that position, or null.
    CParameter* Get(int index) const;
    // The first parameter in vector order with exactly that name (case matters), or null.
    CParameter* Get(const CUniString& name) const;
    CParameter* GetParamForId(int id) const;
    int GetSize() const { return static_cast<int>(m_Parameters.size()); }

    bool IsSorted() const { return m_Sorted; }
    // Sorts when turned on.
    void SetSorted(bool sorted);
    // Stable sort by sort index (CParameter::Compare); equal indexes keep their order.
    void Sort();

    CUniString GetName() const { return m_Name; }
    void SetName(const CUniString& name) { m_Name = name; }
    void SetSchemaType(const CUniString& schemaType) { m_SchemaType = schemaType; }
    // The map's own schema type when it has one; otherwise, for an id other than 0, the type
    // map's name for it; otherwise empty.
    CUniString GetSchemaType(int id) const;
    // Borrowed.
    void SetPropIdTypeMap(CIdTypeMap* typeMap) { m_TypeMap = typeMap; }
    CIdTypeMap* GetPropIdTypeMap() const { return m_TypeMap; }

    // Takes the parameter out of the vector and, when its id is not 0, removes that id from the
    // index (id 0 only when the index holds this parameter under it); deletes it when asked
    // (and when it is the map's own, not borrowed).
    void Remove(int index, bool deleteIt);
    void Remove(CParameter* parameter, bool deleteIt);
    void RemoveParamWithId(int id, bool deleteIt);

    // Empties the vector and the index; no parameter is deleted.
    void Clear();
    // Clear, sorted off, schema type and name emptied.
    void Reset();
    // Deletes every parameter the map owns (borrowed ones are only dropped), then empties it.
    void DeleteAll();

    // For each source parameter with an id (or, by name, a name) that this map also holds:
    // bounds when both are ints or both doubles, then value and set flag. Null does nothing.
    void CopyValues(const CParameterMap* source);
    void CopyValuesByName(const CParameterMap* source);

    // For each parameter P of other with an id: adds a clone when this map lacks the id;
    // otherwise, when overwrite is true or this map's parameter has a smaller version, that
    // parameter takes P's bounds, value, set flag, version, name, description, sort index,
    // visible and read-only flags. The clones added belong to the map's owner.
    void MergeWith(const CParameterMap* other, bool overwrite);

    // A new map with the same sorted flag, schema type and name and a clone of every parameter
    // (the type map is not carried over). The caller owns the map and its parameters.
    CParameterMap* Clone() const;

    // Gives each parameter the value of the key of its name in that section of a UTF-8 INI
    // file; a missing or empty key leaves the parameter as it is. Ints and doubles go through
    // their clamping setters; a bool is true exactly for "true", "TRUE" or "1".
    void LoadFromIni(const CUniString& file, const CUniString& section);
    // Writes every parameter as the key of its name: its value text when it is set (a double
    // with one decimal), an empty value when it is not. A failed write is not reported.
    void SaveToIni(const CUniString& file, const CUniString& section) const;

private:
    void RemoveAt(std::size_t index, bool deleteIt);

    std::vector<CParameter*> m_Parameters;
    std::map<int, CParameter*> m_IdIndex;
    bool m_Sorted = false;
    CUniString m_SchemaType;
    CUniString m_Name;
    CIdTypeMap* m_TypeMap = nullptr;
    // Parameters listed here belong to the map this one was copied from.
    std::unordered_set<const CParameter*> m_Borrowed;
};

} // namespace Ostrel
