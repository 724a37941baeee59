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
//   row in table order (a const form too), and Name(other, f), which calls
//   f(m_<Stem>, other.m_<Stem>).
//
// The text levels that come by the thousand (lines, words, glyphs) keep their parameters in one
// block made when it is first needed, since most of their attributes are never set:
// - OSTREL_ATTRIBUTE_VALUES(TABLE) declares the parameter members of a table inside the block's
//   struct, as OSTREL_ATTRIBUTE_MEMBERS does;
// - OSTREL_LAZY_ATTRIBUTE_ACCESSORS(TABLE) declares the same accessors, which read the block of
//   the class's ReadAttributes() (its own block, or one of untouched defaults while it has none)
//   and write into Attributes() (the block, made when missing);
// - OSTREL_LAZY_ATTRIBUTE_VISITORS(TABLE, Name) declares Name(f) and Name(other, f) on the
//   block of Attributes() (the pair form does nothing while neither object has a block) and a
//   const Name(f) on ReadAttributes(), which makes nothing.

#include "foundation/Parameter.h"

#include <memory>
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

// The block of a lazy class, made when missing.
template <typename Values>
Values& Made(std::unique_ptr<Values>& values)
{
    if (!values)
        values = std::make_unique<Values>();
    return *values;
}

// The block, or one of untouched defaults while there is none.
template <typename Values>
const Values& Read(const std::unique_ptr<Values>& values)
{
    static const Values defaults;
    return values ? *values : defaults;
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

#define OSTREL_ATTRIBUTE_VALUES(TABLE) TABLE(OSTREL_ATTRIBUTE_MEMBER_)

#define OSTREL_LAZY_ATTRIBUTE_ACCESSOR_(id, name, stem, Class, ...)                                \
    ::Ostrel::AttributeTable::ValueOf<Class> Get##stem() const                                     \
    {                                                                                              \
        return ReadAttributes().m_##stem.GetValue();                                               \
    }                                                                                              \
    void Set##stem(const ::Ostrel::AttributeTable::ValueOf<Class>& value)                          \
    {                                                                                              \
        Attributes().m_##stem.SetValue(value);                                                     \
    }                                                                                              \
    bool Is##stem##Set() const                                                                     \
    {                                                                                              \
        return ReadAttributes().m_##stem.IsSet();                                                  \
    }

#define OSTREL_LAZY_ATTRIBUTE_VISIT_(id, name, stem, Class, ...) visit(values.m_##stem);
#define OSTREL_LAZY_ATTRIBUTE_VISIT_PAIR_(id, name, stem, Class, ...)                              \
    visit(values.m_##stem, others.m_##stem);

#define OSTREL_LAZY_ATTRIBUTE_ACCESSORS(TABLE) TABLE(OSTREL_LAZY_ATTRIBUTE_ACCESSOR_)

#define OSTREL_LAZY_ATTRIBUTE_VISITORS(TABLE, Name)                                                \
    template <typename Visit>                                                                      \
    void Name(Visit&& visit)                                                                       \
    {                                                                                              \
        auto& values = Attributes();                                                               \
        TABLE(OSTREL_LAZY_ATTRIBUTE_VISIT_)                                                        \
    }                                                                                              \
    template <typename Visit>                                                                      \
    void Name(Visit&& visit) const                                                                 \
    {                                                                                              \
        const auto& values = ReadAttributes();                                                     \
        TABLE(OSTREL_LAZY_ATTRIBUTE_VISIT_)                                                        \
    }                                                                                              \
    template <typename Other, typename Visit>                                                      \
    void Name(Other& other, Visit&& visit)                                                         \
    {                                                                                              \
        if (!HasAttributes() && !other.HasAttributes())                                            \
            return;                                                                                \
        auto& values = Attributes();                                                               \
        auto& others = other.Attributes();                                                         \
        TABLE(OSTREL_LAZY_ATTRIBUTE_VISIT_PAIR_)                                                   \
    }

#define OSTREL_ATTRIBUTE_ACCESSORS(TABLE) TABLE(OSTREL_ATTRIBUTE_ACCESSOR_)

#define OSTREL_ATTRIBUTE_VISITORS(TABLE, Name)                                                     \
    template <typename Visit>                                                                      \
    void Name(Visit&& visit)                                                                       \
    {                                                                                              \
        TABLE(OSTREL_ATTRIBUTE_VISIT_)                                                             \
    }                                                                                              \
    template <typename Visit>                                                                      \
    void Name(Visit&& visit) const                                                                 \
    {                                                                                              \
        TABLE(OSTREL_ATTRIBUTE_VISIT_)                                                             \
    }                                                                                              \
    template <typename Other, typename Visit>                                                      \
    void Name(Other& other, Visit&& visit)                                                         \
    {                                                                                              \
        TABLE(OSTREL_ATTRIBUTE_VISIT_PAIR_)                                                        \
    }
