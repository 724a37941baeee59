#pragma once
// Blocks of attribute parameters, each defined once as a table from which the parameter members
// and their accessors are made.
//
// A table is a macro that applies a row macro to each attribute, in the order in which the
// attributes enter the object's attributes map:
//
//     #define OSTREL_TABLE_REGION_ATTRIBUTES(ROW) ROW(1901, "rows", Rows, CIntParameter, 0) ...
//
// A row gives the id, the parameter name (the PAGE attribute name), the stem of the accessor
// names, the parameter class and the initial value, optionally followed by minimum, maximum and
// step for a number parameter (no bounds otherwise). Every parameter starts with an empty
// description and not set.
//
// Inside a class:
// - OSTREL_ATTRIBUTE_MEMBERS(TABLE) declares one parameter member m_<Stem> per row;
// - OSTREL_ATTRIBUTE_ACCESSORS(TABLE) declares Get<Stem> (the value, strings as a copy),
//   Set<Stem> (the parameter's own SetValue: stores, marks set, clamps a bounded number) and
//   Is<Stem>Set (the set flag);
// - OSTREL_ATTRIBUTE_VISITORS(TABLE, Name) declares Name(f), which calls f(m_<Stem>) for each
//   row in table order, and Name(other, f), which calls f(m_<Stem>, other.m_<Stem>).

#include "foundation/Parameter.h"

#include <type_traits>
#include <utility>

namespace Ostrel::AttributeTable {

template <typename P>
using ValueOf = std::remove_cvref_t<decltype(std::declval<const P&>().GetValue())>;

template <typename P, typename V>
P MakeParameter(int id, const char* name, V initial)
{
    return P(id, name, "", initial);
}

template <typename P, typename V, typename B>
P MakeParameter(int id, const char* name, V initial, B min, B max, B step)
{
    return P(id, name, "", initial, min, max, step);
}

} // namespace Ostrel::AttributeTable

#define OSTREL_ATTRIBUTE_MEMBER_(id, name, stem, Class, ...)                                       \
    Class m_##stem = ::Ostrel::AttributeTable::MakeParameter<Class>(id, name, __VA_ARGS__);

#define OSTREL_ATTRIBUTE_ACCESSOR_(id, name, stem, Class, ...)                                     \
    ::Ostrel::AttributeTable::ValueOf<Class> Get##stem() const                                     \
    {                                                                                              \
        return m_##stem.GetValue();                                                                \
    }                                                                                              \
    void Set##stem(const ::Ostrel::AttributeTable::ValueOf<Class>& value)                          \
    {                                                                                              \
        m_##stem.SetValue(value);                                                                  \
    }                                                                                              \
    bool Is##stem##Set() const                                                                     \
    {                                                                                              \
        return m_##stem.IsSet();                                                                   \
    }

#define OSTREL_ATTRIBUTE_VISIT_(id, name, stem, Class, ...) visit(m_##stem);
#define OSTREL_ATTRIBUTE_VISIT_PAIR_(id, name, stem, Class, ...) visit(m_##stem, other.m_##stem);

#define OSTREL_ATTRIBUTE_MEMBERS(TABLE) TABLE(OSTREL_ATTRIBUTE_MEMBER_)

#define OSTREL_ATTRIBUTE_ACCESSORS(TABLE) TABLE(OSTREL_ATTRIBUTE_ACCESSOR_)

#define OSTREL_ATTRIBUTE_VISITORS(TABLE, Name)                                                     \
    template <typename Visit>                                                                      \
    void Name(Visit&& visit)                                                                       \
    {                                                                                              \
        TABLE(OSTREL_ATTRIBUTE_VISIT_)                                                             \
    }                                                                                              \
    template <typename Other, typename Visit>                                                      \
    void Name(Other& other, Visit&& visit)                                                         \
    {                                                                                              \
        TABLE(OSTREL_ATTRIBUTE_VISIT_PAIR_)                                                        \
    }
