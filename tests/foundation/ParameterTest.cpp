/*
 * Checks the parameter classes one by one: construction and Init, the bounds of numbers, the set
 * flag, change listeners, copying and cloning, then the id parameter bound to a register and the
 * multi parameter that passes values to its children. SetValue is the path they share: it fits the
 * value to the parameter, marks it as set and notifies listeners unless the caller passes false.
 * The tests therefore look at the stored value, IsSet and the number of calls together.
 */
#include "foundation/Exceptions.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Ostrel;

namespace {

// Counts calls instead of noting one, so that a double notification shows up as well.
struct CountingListener : CParameterChangeListener
{
    int calls = 0;
    void OnParameterChanged() override { ++calls; }
};

} // namespace

TEST(Parameter, ConstructorsAndInitLeaveTheValueUnset)
{
    // The value given to a constructor is a default: it can be read at once, but IsSet stays false
    // until SetValue is called.
    CIntParameter p(7, "Interval", "Minutes", 5, 0, 60, 1);
    EXPECT_EQ(p.GetType(), CParameter::TYPE_INT);
    EXPECT_EQ(p.GetId(), 7);
    EXPECT_EQ(p.GetName(), QStringLiteral("Interval"));
    EXPECT_EQ(p.GetValue(), 5);
    EXPECT_EQ(p.GetMax(), 60);
    // -1 means that no position was chosen; CParameterMap::Add replaces it with a number.
    EXPECT_EQ(p.GetSortIndex(), -1);
    EXPECT_TRUE(p.IsVisible());
    EXPECT_FALSE(p.IsSet());

    p.SetValue(3);
    p.SetSortIndex(4);
    p.SetVersion(2);
    p.SetVisible(false);
    p.SetReadOnly(true);
    // Init starts the parameter afresh. This short form also sets the id back to 0, and the sort
    // index, version, visibility, read-only state and set flag return to their initial values.
    p.Init("Größe", "Änderung", 9);
    EXPECT_EQ(p.GetId(), 0);
    EXPECT_EQ(p.GetName(), QStringLiteral("Größe"));
    EXPECT_EQ(p.GetDescription(), QStringLiteral("Änderung"));
    EXPECT_EQ(p.GetValue(), 9);
    EXPECT_EQ(p.GetSortIndex(), -1);
    EXPECT_EQ(p.GetVersion(), 0);
    EXPECT_TRUE(p.IsVisible());
    EXPECT_FALSE(p.IsReadOnly());
    EXPECT_FALSE(p.IsSet());

    CStringParameter s(3, "Name", "", "text");
    // The default text type differs by class: multi-line for plain strings, single-line for ids.
    EXPECT_EQ(s.GetTextType(), CStringParameter::TEXTTYPE_MULTILINE);
    EXPECT_EQ(CIdParameter().GetTextType(), CStringParameter::TEXTTYPE_SINGLELINE);
}

TEST(Parameter, NumbersAreClampedWhenBounded)
{
    struct Case
    {
        int min, max, value, stored;
    };
    // Equal limits such as 0 and 0 mean unbounded, so -5 is kept. A 0 on one side only is a real
    // limit: with -3 to 0, the value 2 becomes 0.
    for (const Case& c : {Case{1, 10, 0, 1}, Case{1, 10, 11, 10}, Case{1, 10, 4, 4},
                          Case{0, 0, -5, -5}, Case{-3, 0, 2, 0}}) {
        CIntParameter p("n", "", 0, c.min, c.max, 1);
        CountingListener listener;
        p.AddChangeListener(&listener);
        // A clamped value still marks the parameter as set and notifies exactly once.
        p.SetValue(c.value);
        EXPECT_EQ(p.GetValue(), c.stored) << c.min << ".." << c.max << " <- " << c.value;
        EXPECT_TRUE(p.IsSet());
        EXPECT_EQ(listener.calls, 1);
        p.SetValue(c.value, false);
        EXPECT_EQ(listener.calls, 1);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct DCase
    {
        double min, max, value, stored;
    };
    // NaN compares false with everything, so a clamp built on plain comparisons could let it
    // through; with bounds it must end up at the minimum, 0.1.
    for (const DCase& c :
         {DCase{0, 0.5, 0.7, 0.5}, DCase{0.1, 0.5, -1, 0.1}, DCase{0.1, 0.5, 0.3, 0.3},
          DCase{0.1, 0.5, nan, 0.1}, DCase{0, 0, -7.25, -7.25}}) {
        CDoubleParameter p("d", "", 0.2, c.min, c.max, 0.1);
        CountingListener listener;
        p.AddChangeListener(&listener);
        p.SetValue(c.value);
        EXPECT_DOUBLE_EQ(p.GetValue(), c.stored) << c.value;
        EXPECT_TRUE(p.IsSet());
        EXPECT_EQ(listener.calls, 1);
    }
    CDoubleParameter unbounded("d", "", 0);
    // Without bounds there is no minimum to fall back on, and NaN is stored as it is.
    unbounded.SetValue(nan);
    EXPECT_TRUE(std::isnan(unbounded.GetValue()));
}

TEST(Parameter, BoolAndStringSettersMarkSetAndNotifyOnRequest)
{
    CBoolParameter b("b", "", false);
    CStringParameter s("s", "", "");
    CountingListener listener;
    b.AddChangeListener(&listener);
    // One listener serves both parameters, so its count is the sum: 0 after the two silent calls,
    // 2 after the two that notify.
    s.AddChangeListener(&listener);
    b.SetValue(true, false);
    s.SetValue(CUniString("x"), false);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(b.GetValue());
    EXPECT_TRUE(b.IsSet() && s.IsSet());
    b.SetValue(false);
    s.SetValue("y");
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(s.GetValue(), QStringLiteral("y"));

    b.RemoveChangeListeners();
    b.SetValue(true);
    EXPECT_EQ(listener.calls, 2);
}

TEST(Parameter, CopiesDoNotCarryListeners)
{
    CountingListener listener;
    CIntParameter original(1, "n", "", 0, 0, 10, 1);
    original.AddChangeListener(&listener);

    // A listener belongs to the object it was added to, so neither the copy constructor nor Clone
    // takes it along.
    CIntParameter copy(original);
    copy.SetValue(3);
    std::unique_ptr<CParameter> clone(original.Clone());
    static_cast<CIntParameter*>(clone.get())->SetValue(4);
    EXPECT_EQ(listener.calls, 0);

    CountingListener own;
    CIntParameter assigned;
    assigned.AddChangeListener(&own);
    // Assignment takes the values and bounds but leaves the target's listeners alone: own is still
    // notified and listener is not.
    assigned = original;
    EXPECT_EQ(assigned.GetMax(), 10);
    assigned.SetValue(5);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(own.calls, 1);

    original.SetValue(6);
    EXPECT_EQ(listener.calls, 1);
}

TEST(Parameter, CopyToTakesBoundsBeforeTheValueAndKeepsTheSetFlag)
{
    CDoubleParameter source(5, "ratio", "desc", 0, 0, 0.5, 0.05);
    source.SetValue(0.45);
    source.SetSortIndex(3);
    source.SetVersion(2);
    // The two ranges do not overlap. If the value were copied first, 0.45 would be raised to the
    // old minimum of 0.6, so the bounds have to arrive before it.
    CDoubleParameter target(9, "other", "", 0, 0.6, 0.9, 0.1);
    source.CopyTo(&target);
    EXPECT_DOUBLE_EQ(target.GetValue(), 0.45);
    EXPECT_DOUBLE_EQ(target.GetMin(), 0);
    EXPECT_DOUBLE_EQ(target.GetMax(), 0.5);
    EXPECT_EQ(target.GetId(), 5);
    EXPECT_EQ(target.GetName(), QStringLiteral("ratio"));
    EXPECT_EQ(target.GetSortIndex(), 3);
    EXPECT_EQ(target.GetVersion(), 2);
    EXPECT_TRUE(target.IsSet());

    // An unset source leaves the target unset although the value went through SetValue.
    CStringParameter unsetSource(1, "s", "", "abc");
    unsetSource.SetTextType(CStringParameter::TEXTTYPE_LIST);
    // The list of valid values and the text type belong to the string class alone, so a clone made
    // from the common fields only would lose them.
    unsetSource.GetValidValues()->insert("abc");
    unsetSource.GetValidValues()->insert("def");
    std::unique_ptr<CParameter> clone(unsetSource.Clone());
    auto* stringClone = dynamic_cast<CStringParameter*>(clone.get());
    ASSERT_NE(stringClone, nullptr);
    EXPECT_EQ(stringClone->GetValue(), QStringLiteral("abc"));
    EXPECT_FALSE(stringClone->IsSet());
    EXPECT_EQ(stringClone->GetTextType(), CStringParameter::TEXTTYPE_LIST);
    EXPECT_EQ(stringClone->GetValidValues()->size(), 2u);

    // Onto another class only the common fields arrive; the type stays the target's.
    CBoolParameter other(2, "b", "", true);
    source.CopyTo(&other);
    EXPECT_EQ(other.GetType(), CParameter::TYPE_BOOL);
    EXPECT_EQ(other.GetName(), QStringLiteral("ratio"));
    EXPECT_TRUE(other.GetValue());
}

TEST(Parameter, SetValueFromAnotherParameterNeedsEqualTypes)
{
    CIntParameter bounded("n", "", 0, 0, 10, 1);
    CIntParameter big("m", "", 50);
    CDoubleParameter d("d", "", 2.5);
    // Values are not converted between types: the 2.5 is ignored and the parameter stays unset.
    bounded.SetValue(&d);
    EXPECT_FALSE(bounded.IsSet());
    bounded.SetValue(&big);
    // The target's own bounds apply to the value taken over, so 50 becomes 10. This differs from
    // CopyTo, which brings the source's bounds along.
    EXPECT_EQ(bounded.GetValue(), 10);

    CBoolParameter b("b", "", false);
    CBoolParameter t("t", "", true);
    CountingListener listener;
    b.AddChangeListener(&listener);
    b.SetValue(&t);
    EXPECT_TRUE(b.GetValue() && b.IsSet());
    EXPECT_EQ(listener.calls, 1);
}

TEST(Parameter, CompareOrdersBySortIndexOnly)
{
    CBoolParameter a("a", "", false);
    CBoolParameter b("b", "", false);
    a.SetSortIndex(2);
    b.SetSortIndex(2);
    // Equal indexes must compare false both ways, since the standard sort functions require a
    // strict weak ordering.
    EXPECT_FALSE(CParameter::Compare(&a, &b));
    EXPECT_FALSE(CParameter::Compare(&b, &a));
    a.SetSortIndex(1);
    EXPECT_TRUE(CParameter::Compare(&a, &b));
}

TEST(Parameter, LogMessages)
{
    CDoubleParameter d("Ratio", "", 0);
    // Log messages round to one decimal, as saving to an ini file does.
    d.SetValue(0.26);
    EXPECT_EQ(d.GetLogMessage(), QStringLiteral("Ratio=0.3"));
    // The default is logged even though the parameter was never set.
    EXPECT_EQ(CIntParameter("Count", "", -4).GetLogMessage(), QStringLiteral("Count=-4"));
    EXPECT_EQ(CBoolParameter("On", "", true).GetLogMessage(), QStringLiteral("On=true"));
    EXPECT_EQ(CStringParameter("Text", "", "a b").GetLogMessage(), QStringLiteral("Text=a b"));
}

TEST(Parameter, IdParameterRegistersItsValue)
{
    CIdRegister<void*> reg;
    CIdParameter noRegister(0, "id", "", "");
    // An id cannot be stored without a register, so the value is dropped and the parameter stays
    // empty and unset.
    noRegister.SetValue("r5");
    EXPECT_TRUE(noRegister.GetValue().isEmpty());
    EXPECT_FALSE(noRegister.IsSet());

    // Only the id matters here; the register's own address serves as a recognisable pointer for
    // its holder.
    reg.RegisterId("taken", &reg);
    // With a register, the constructor registers the initial value at once.
    CIdParameter p(0, "GtsId", "", "page", &reg);
    EXPECT_EQ(p.GetValue(), QStringLiteral("page"));
    EXPECT_TRUE(reg.HasId("page"));

    CountingListener listener;
    p.AddChangeListener(&listener);
    // Setting the current id again changes nothing and does not notify.
    p.SetValue("page");
    EXPECT_EQ(listener.calls, 0);

    // The wanted id has another holder, so the register supplies a free one, "r0", and the old id
    // "page" is released. The entry for "taken" must keep its holder.
    p.SetValue("taken");
    EXPECT_EQ(p.GetValue(), QStringLiteral("r0"));
    EXPECT_FALSE(reg.HasId("page"));
    EXPECT_EQ(reg.GetRegion("taken"), &reg);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(p.IsSet());

    // An empty value gives the id back to the register without taking a new one.
    p.SetValue(CUniString(), true);
    EXPECT_FALSE(reg.HasId("r0"));
    EXPECT_TRUE(p.GetValue().isEmpty());

    p.SetValue("again");
    std::unique_ptr<CParameter> clone(p.Clone());
    auto* idClone = dynamic_cast<CIdParameter*>(clone.get());
    ASSERT_NE(idClone, nullptr);
    // Two parameters cannot hold the same id in one register, so a clone starts empty. The set
    // flag is copied all the same, which means that IsSet does not guarantee a value here.
    EXPECT_TRUE(idClone->GetValue().isEmpty());
    EXPECT_TRUE(idClone->IsSet());
    CIdRegister<void*> other;
    // In a register where "again" is free, the clone can take this id.
    idClone->SetIdRegister(&other);
    idClone->SetValue("again");
    EXPECT_TRUE(other.HasId("again"));
}

TEST(Parameter, MultiParameterCommonValue)
{
    CBoolParameter a("a", "", true);
    CBoolParameter b("b", "", true);
    CMultiParameter multi;
    multi.Init(0, "Bold", "");
    // Without children there is no common value, so this reports true and GetValue returns null.
    EXPECT_TRUE(multi.HaveChildrenMultipleValues());
    EXPECT_EQ(multi.GetValue(), nullptr);
    multi.AddChild(&a);
    multi.AddChild(&b);
    // The first child fixes the sub type.
    EXPECT_EQ(multi.GetSubType(), CParameter::TYPE_BOOL);
    // While the children agree, the first of them stands for the common value.
    EXPECT_EQ(multi.GetValue(), &a);
    EXPECT_EQ(multi.GetLogMessage(), QStringLiteral("Bold=true"));
    b.SetValue(false);
    EXPECT_EQ(multi.GetValue(), nullptr);
    // GetFirstLeaf returns the first child even when the values differ, where GetValue returns
    // null and the log shows "...".
    EXPECT_EQ(multi.GetFirstLeaf(), &a);
    EXPECT_EQ(multi.GetLogMessage(), QStringLiteral("Bold=..."));

    CDoubleParameter x("x", "", 1.0);
    // Doubles are compared with a tolerance: a difference of 5e-8 still counts as equal, while
    // 2e-7 does not.
    CDoubleParameter y("y", "", 1.0 + 5e-8);
    CDoubleParameter z("z", "", 1.0 + 2e-7);
    CMultiParameter doubles;
    doubles.AddChild(&x);
    doubles.AddChild(&y);
    EXPECT_FALSE(doubles.HaveChildrenMultipleValues());
    doubles.AddChild(&z);
    EXPECT_TRUE(doubles.HaveChildrenMultipleValues());
}

TEST(Parameter, MultiParameterSetsItsChildrenAndRejectsOtherTypes)
{
    CIntParameter a("a", "", 0, 0, 10, 1);
    CIntParameter b("b", "", 0);
    CIntParameter c("c", "", 0);
    // A multi parameter can be the child of another. Its sub type, taken from c, has to match that
    // of the outer one.
    CMultiParameter inner;
    inner.AddChild(&c);
    CMultiParameter multi;
    multi.AddChild(&a);
    multi.AddChild(&inner);
    multi.AddChild(&b);
    EXPECT_FALSE(multi.IsSet());

    CountingListener childListener;
    CountingListener ownListener;
    a.AddChangeListener(&childListener);
    multi.AddChangeListener(&ownListener);
    // The value travels down to the leaves, and each applies its own bounds: a stores 10, while b
    // and c store 20.
    multi.SetValue(20, false);
    EXPECT_EQ(a.GetValue(), 10);
    EXPECT_EQ(b.GetValue(), 20);
    EXPECT_EQ(c.GetValue(), 20);
    // The false argument silences only the listeners of the multi parameter itself; those of the
    // children are called regardless.
    EXPECT_EQ(childListener.calls, 1);
    EXPECT_EQ(ownListener.calls, 0);
    EXPECT_TRUE(multi.IsSet());
    // The set flag is passed on to all leaves, including c inside the nested multi parameter.
    multi.SetSet(false);
    EXPECT_FALSE(a.IsSet() || b.IsSet() || c.IsSet());

    CIntParameter source("s", "", 7);
    multi.SetValue(&source);
    EXPECT_EQ(c.GetValue(), 7);
    EXPECT_EQ(ownListener.calls, 1);

    // A value of the wrong type raises an exception here, whereas a plain parameter ignores it. If
    // nothing is thrown, FAIL records the failure and leaves the test.
    try {
        multi.SetValue(CUniString("text"), true);
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_STREQ(e.GetMsg(), "Wrong type in CMultiParameter::SetValue");
    }
    CDoubleParameter d("d", "", 0);
    CMultiParameter ofDoubles;
    ofDoubles.AddChild(&d);
    try {
        // The first child made this a group of doubles, so an integer child is refused.
        ofDoubles.AddChild(&a);
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_STREQ(e.GetMsg(),
                     "Paramer type of child doesn't match the sub type of the multi parameter.");
    }
}

TEST(Parameter, MultiParameterCloneOwnsTheChildClonesItMade)
{
    // Created with new so that the originals can be deleted before the clone is used.
    auto* a = new CStringParameter("a", "", "v");
    auto* b = new CStringParameter("b", "", "v");
    auto* multi = new CMultiParameter;
    multi->AddChild(a);
    multi->AddChild(b);
    std::unique_ptr<CParameter> clone(multi->Clone());
    // Deleting a multi parameter does not delete children added from outside, so a and b are freed
    // separately afterwards.
    delete multi;
    delete a;
    delete b;

    auto* multiClone = dynamic_cast<CMultiParameter*>(clone.get());
    ASSERT_NE(multiClone, nullptr);
    EXPECT_EQ(multiClone->GetSubType(), CParameter::TYPE_STRING);
    // Writes to the children of the clone; if it still pointed to a and b, this would touch freed
    // memory.
    multiClone->SetValue(CUniString("w"), true);
    // GetValue returns a child only when all agree, so a non-null result also shows that both
    // clones received "w".
    auto* leaf = dynamic_cast<CStringParameter*>(multiClone->GetValue());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetValue(), QStringLiteral("w"));
}

// Names and descriptions are shared between parameters made with the same text: the text is
// taken by content, not by where it lies, and a name changed later on one parameter stays its own.
TEST(Parameter, NamesAreTakenByContentAndFoundByName)
{
    // One buffer holds all the names in turn. Its address never changes, so a lookup of shared
    // names by pointer would hand back an earlier text.
    char buffer[32] = "Width";
    CIntParameter first(1, buffer, "Größe in Punkten", 0);
    std::strcpy(buffer, "Height");
    CIntParameter second(2, buffer, "Größe in Punkten", 0);
    std::strcpy(buffer, "Width");
    CIntParameter third(3, buffer, "", 0);
    // A shorter and a longer text at the same address are not taken for the one before.
    std::strcpy(buffer, "Wid");
    EXPECT_EQ(CIntParameter(5, buffer, "", 0).GetName(), QStringLiteral("Wid"));
    std::strcpy(buffer, "Widths");
    EXPECT_EQ(CIntParameter(6, buffer, "", 0).GetName(), QStringLiteral("Widths"));
    EXPECT_EQ(first.GetName(), QStringLiteral("Width"));
    EXPECT_EQ(second.GetName(), QStringLiteral("Height"));
    EXPECT_EQ(third.GetName(), QStringLiteral("Width"));
    EXPECT_EQ(second.GetDescription(), QString::fromUtf8("Größe in Punkten"));
    EXPECT_TRUE(third.GetDescription().isEmpty());

    // Until now first and third carry the same text. Renaming third must not alter the name of
    // first, and a null description counts as empty.
    third.Init(4, "Depth", nullptr);
    EXPECT_EQ(first.GetName(), QStringLiteral("Width"));
    EXPECT_TRUE(third.GetDescription().isEmpty());

    CParameterMap map;
    map.Add(&first);
    map.Add(&second);
    map.Add(&third);
    // third was renamed before it was added, so "Width" finds only first and third answers to
    // "Depth".
    EXPECT_EQ(map.Get(CUniString("Width")), &first);
    EXPECT_EQ(map.Get(CUniString("Height")), &second);
    EXPECT_EQ(map.Get(CUniString("Depth")), &third);
    // The parameters are on the stack, so they are taken out without being deleted.
    for (CParameter* parameter : {&first, &second, &third})
        map.Remove(parameter, false);
}
