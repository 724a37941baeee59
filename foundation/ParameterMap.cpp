/*
 * Keeps three views of one set of parameter pointers in step: the vector that gives the order, the
 * index by id, and the set of borrowed pointers that decides what may be deleted. Parameters enter
 * through Add and leave singly through RemoveAt, or together through Clear. Copying and merging
 * match parameters by id or name and hand the value transfer to one helper. The INI methods match
 * by name and skip the id index.
 */
#include "foundation/ParameterMap.h"

#include "foundation/IniReader.h"

#include <algorithm>
#include <set>

namespace Ostrel {

namespace {

// Bounds first (when both are ints or both doubles), so the value arrives unclamped by the
// target's old bounds; then value and set flag.
void CopyParameterValue(CParameter* target, const CParameter* source)
{
    // With a target range of 0 to 10 and a source of 50 in 0 to 100, setting the value first would
    // cut it to 10.
    if (auto* to = dynamic_cast<CIntParameter*>(target)) {
        if (auto* from = dynamic_cast<const CIntParameter*>(source)) {
            to->SetMin(from->GetMin());
            to->SetMax(from->GetMax());
            to->SetStep(from->GetStep());
        }
    } else if (auto* to = dynamic_cast<CDoubleParameter*>(target)) {
        if (auto* from = dynamic_cast<const CDoubleParameter*>(source)) {
            to->SetMin(from->GetMin());
            to->SetMax(from->GetMax());
            to->SetStep(from->GetStep());
        }
    }
    // For mixed types the bounds stay as they are, and the target's own SetValue does the
    // conversion.
    target->SetValue(source);
    // Copied last, so the target ends with the source's flag whatever SetValue did to it.
    target->SetSet(source->IsSet());
}

} // namespace

CParameterMap::CParameterMap() = default;

// Everything other lists is borrowed here, including what other itself borrowed, so a copy of a
// copy owns none of them either.
CParameterMap::CParameterMap(const CParameterMap& other)
    : m_Parameters(other.m_Parameters),
      m_IdIndex(other.m_IdIndex),
      m_Sorted(other.m_Sorted),
      m_SchemaType(other.m_SchemaType),
      m_Name(other.m_Name),
      m_TypeMap(other.m_TypeMap),
      m_Borrowed(other.m_Parameters.begin(), other.m_Parameters.end())
{
}

CParameterMap& CParameterMap::operator=(const CParameterMap& other)
{
    // Without this check a self-assignment would mark the map's own parameters as borrowed, and
    // DeleteAll would no longer free them.
    if (this == &other)
        return *this;
    m_Parameters = other.m_Parameters;
    m_IdIndex = other.m_IdIndex;
    m_Sorted = other.m_Sorted;
    m_SchemaType = other.m_SchemaType;
    m_Name = other.m_Name;
    m_TypeMap = other.m_TypeMap;
    // Parameters listed before the assignment are dropped, not deleted; the owner must delete them
    // first if nothing else holds them.
    m_Borrowed.clear();
    m_Borrowed.insert(other.m_Parameters.begin(), other.m_Parameters.end());
    return *this;
}

CParameterMap::~CParameterMap() = default;

void CParameterMap::Add(CParameter* parameter)
{
    if (!parameter)
        return;
    // What is added is the map's own, even at the address of a borrowed parameter that its
    // owner has freed since the copy.
    m_Borrowed.erase(parameter);
    m_Parameters.push_back(parameter);
    // emplace leaves an existing entry alone, so a second parameter with id 7 is listed but
    // GetParamForId(7) still returns the first.
    m_IdIndex.emplace(parameter->GetId(), parameter);
    // The size already counts the new parameter, so the first one added gets 1. This must come
    // before the sort, which reads the number.
    if (parameter->GetSortIndex() < 0)
        parameter->SetSortIndex(GetSize());
    if (m_Sorted)
        Sort();
}

CParameter* CParameterMap::Get(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_Parameters[static_cast<std::size_t>(index)];
}

CParameter* CParameterMap::Get(const CUniString& name) const
{
    for (CParameter* parameter : m_Parameters)
        if (parameter->GetName() == name)
            return parameter;
    return nullptr;
}

CParameter* CParameterMap::GetParamForId(int id) const
{
    const auto it = m_IdIndex.find(id);
    return it == m_IdIndex.end() ? nullptr : it->second;
}

void CParameterMap::SetSorted(bool sorted)
{
    m_Sorted = sorted;
    if (sorted)
        Sort();
}

void CParameterMap::Sort()
{
    // Only the vector changes order. The index holds pointers and stays valid, but positions
    // obtained earlier may now name other parameters.
    std::stable_sort(m_Parameters.begin(), m_Parameters.end(), CParameter::Compare);
}

CUniString CParameterMap::GetSchemaType(int id) const
{
    if (!m_SchemaType.isEmpty())
        return m_SchemaType;
    if (m_TypeMap && id != 0)
        return m_TypeMap->GetType(id);
    return CUniString();
}

void CParameterMap::RemoveAt(std::size_t index, bool deleteIt)
{
    // The index must be in range, which the callers check. The pointer is saved before erase,
    // since the id lookup and the delete still need it.
    CParameter* parameter = m_Parameters[index];
    m_Parameters.erase(m_Parameters.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing either of two parameters with one id drops that id. Id 0 means "none": its
    // entry goes only with the parameter it points to, so the index never keeps a removed one.
    const auto indexed = m_IdIndex.find(parameter->GetId());
    if (indexed != m_IdIndex.end() && (parameter->GetId() != 0 || indexed->second == parameter))
        m_IdIndex.erase(indexed);
    // The borrowed mark goes even when nothing is deleted, so the set keeps no address of a
    // parameter that has left the map.
    const bool borrowed = m_Borrowed.erase(parameter) > 0;
    if (deleteIt && !borrowed)
        delete parameter;
}

void CParameterMap::Remove(int index, bool deleteIt)
{
    if (index >= 0 && index < GetSize())
        RemoveAt(static_cast<std::size_t>(index), deleteIt);
}

void CParameterMap::Remove(CParameter* parameter, bool deleteIt)
{
    // Matches by address and takes the first occurrence. A parameter that is not listed is left
    // alone, even when deleteIt is true.
    const auto it = std::find(m_Parameters.begin(), m_Parameters.end(), parameter);
    if (it != m_Parameters.end())
        RemoveAt(static_cast<std::size_t>(it - m_Parameters.begin()), deleteIt);
}

void CParameterMap::RemoveParamWithId(int id, bool deleteIt)
{
    if (CParameter* parameter = GetParamForId(id))
        Remove(parameter, deleteIt);
}

void CParameterMap::Clear()
{
    m_Parameters.clear();
    m_IdIndex.clear();
    m_Borrowed.clear();
}

void CParameterMap::Reset()
{
    Clear();
    // The type map pointer survives a reset, so GetSchemaType falls back to it once the map's own
    // schema type is empty.
    m_Sorted = false;
    m_SchemaType.Clear();
    m_Name.Clear();
}

void CParameterMap::DeleteAll()
{
    // A parameter listed twice is still deleted once.
    std::set<CParameter*> deleted;
    // The vector holds dangling pointers until the Clear below; the loop only compares addresses
    // and never reads a deleted parameter.
    for (CParameter* parameter : m_Parameters)
        if (!m_Borrowed.contains(parameter) && deleted.insert(parameter).second)
            delete parameter;
    Clear();
}

void CParameterMap::CopyValues(const CParameterMap* source)
{
    if (!source)
        return;
    // Follows the source's order, so if two source parameters share id 5 the later value stays.
    for (const CParameter* from : source->m_Parameters) {
        if (from->GetId() == 0)
            continue;
        if (CParameter* to = GetParamForId(from->GetId()))
            CopyParameterValue(to, from);
    }
}

void CParameterMap::CopyValuesByName(const CParameterMap* source)
{
    if (!source)
        return;
    for (const CParameter* from : source->m_Parameters) {
        const CUniString name = from->GetName();
        // An unnamed parameter would otherwise match the first unnamed one in this map.
        if (name.isEmpty())
            continue;
        if (CParameter* to = Get(name))
            CopyParameterValue(to, from);
    }
}

void CParameterMap::MergeWith(const CParameterMap* other, bool overwrite)
{
    // Merging a map with itself could call Add on the vector being looped over, which would
    // invalidate the loop.
    if (!other || other == this)
        return;
    for (const CParameter* from : other->m_Parameters) {
        if (from->GetId() == 0)
            continue;
        CParameter* to = GetParamForId(from->GetId());
        if (!to) {
            // A clone, so each map can delete its own parameters.
            Add(from->Clone());
            continue;
        }
        // Version 3 against 3 keeps this map's parameter, and 4 replaces it. With overwrite, even
        // version 2 replaces 5.
        if (!overwrite && to->GetVersion() >= from->GetVersion())
            continue;
        CopyParameterValue(to, from);
        // Taking the version makes a repeat of the same merge without overwrite find equal
        // versions and change nothing.
        to->SetVersion(from->GetVersion());
        to->SetName(from->GetName());
        to->SetDescription(from->GetDescription());
        to->SetSortIndex(from->GetSortIndex());
        to->SetVisible(from->IsVisible());
        to->SetReadOnly(from->IsReadOnly());
    }
}

CParameterMap* CParameterMap::Clone() const
{
    auto* clone = new CParameterMap;
    clone->m_SchemaType = m_SchemaType;
    clone->m_Name = m_Name;
    for (const CParameter* parameter : m_Parameters)
        clone->Add(parameter->Clone());
    // Turned on after the last Add, so the clone is sorted once and not on every insertion.
    clone->SetSorted(m_Sorted);
    return clone;
}

void CParameterMap::LoadFromIni(const CUniString& file, const CUniString& section)
{
    CIniReader reader(file);
    // By position: a listener told of a new value may change the map.
    for (int index = 0; index < GetSize(); ++index) {
        // The size is read again on each pass, so the position stays in range if a listener
        // shrinks the map.
        CParameter* parameter = m_Parameters[static_cast<std::size_t>(index)];
        const CUniString text = reader.getKeyValue(parameter->GetName(), section);
        if (text.isEmpty())
            continue;
        // Parameters of other types are left unchanged. Any other text for a bool, such as "True",
        // sets it to false.
        if (auto* i = dynamic_cast<CIntParameter*>(parameter))
            i->SetValue(text.ToInt());
        else if (auto* d = dynamic_cast<CDoubleParameter*>(parameter))
            d->SetValue(text.ToDouble());
        else if (auto* b = dynamic_cast<CBoolParameter*>(parameter))
            b->SetValue(text == QLatin1String("true") || text == QLatin1String("TRUE")
                        || text == QLatin1String("1"));
        else if (auto* s = dynamic_cast<CStringParameter*>(parameter))
            s->SetValue(text);
    }
}

void CParameterMap::SaveToIni(const CUniString& file, const CUniString& section) const
{
    CIniReader reader(file);
    for (const CParameter* parameter : m_Parameters) {
        CUniString text;
        // A TYPE_MULTI parameter gets empty text even when set; LoadFromIni skips empty text.
        if (parameter->IsSet() && parameter->GetType() != CParameter::TYPE_MULTI)
            text = parameter->GetValueText();
        reader.setKey(text, parameter->GetName(), section);
    }
}

} // namespace Ostrel
