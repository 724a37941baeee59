/*
 * Exercises CParameterMap as an ordered list with lookup by position, id and name, then its
 * copying, merging and cloning, and finally its exchange with an ini section. Ownership runs
 * through all of it: parameters on the stack can be added because a map frees parameters only
 * through DeleteAll or a removal with a true flag. Tests that create parameters with new therefore
 * have to call one of these, and a copied map frees only what was added to the copy itself.
 */
#include "foundation/IniReader.h"
#include "foundation/ParameterMap.h"

#include "support/CommaLocale.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace Ostrel;
using TestSupport::CommaLocale;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

namespace {

// Knows id 7 alone, so a test can tell whether a schema type came from this lookup or from the
// map's own setting.
struct TypeNames : CIdTypeMap
{
    CUniString GetType(int id) override
    {
        return id == 7 ? CUniString("TextRegionType") : CUniString();
    }
};

} // namespace

TEST(ParameterMap, AddNumbersAndSorts)
{
    CParameterMap map;
    CIntParameter a("a", "", 0), b("b", "", 0), c("c", "", 0), first("first", "", 0);
    // A null pointer is skipped without using up a number: a still receives index 1.
    map.Add(nullptr);
    map.Add(&a);
    map.Add(&b);
    map.Add(&c);
    EXPECT_EQ(a.GetSortIndex(), 1);
    EXPECT_EQ(b.GetSortIndex(), 2);
    EXPECT_EQ(c.GetSortIndex(), 3);
    EXPECT_EQ(map.GetSize(), 3);

    // 0 counts as a chosen index and is kept by Add; only parameters that still have the initial
    // -1 are numbered.
    first.SetSortIndex(0);
    map.SetSorted(true);
    // In a sorted map Add places the parameter by its index, so this last arrival moves to
    // position 0 and pushes c to 3.
    map.Add(&first);
    EXPECT_EQ(first.GetSortIndex(), 0);
    EXPECT_EQ(map.Get(0), &first);
    EXPECT_EQ(map.Get(3), &c);
    EXPECT_EQ(map.Get(4), nullptr);
    EXPECT_EQ(map.Get(-1), nullptr);

    // Equal sort indexes keep their order; Sort() can be called after indexes change.
    a.SetSortIndex(3);
    // The indexes are now first 0, b 2, a 3 and c 3. The tie leaves a before c, as they stood
    // before.
    map.Sort();
    EXPECT_EQ(map.Get(1), &b);
    EXPECT_EQ(map.Get(2), &a);
    EXPECT_EQ(map.Get(3), &c);

    EXPECT_EQ(map.Get(CUniString("b")), &b);
    EXPECT_EQ(map.Get(CUniString("B")), nullptr);
}

TEST(ParameterMap, IdIndexAndRemoval)
{
    CParameterMap map;
    CBoolParameter one(5, "one", "", false), two(5, "two", "", false), zero(0, "zero", "", false);
    map.Add(&one);
    map.Add(&two);
    map.Add(&zero);
    // When two parameters share an id, the one added first answers for it.
    EXPECT_EQ(map.GetParamForId(5), &one);
    map.Remove(&two, false);
    // Removing two clears the entry for id 5, so one stays in the list but is reachable only by
    // position or name.
    EXPECT_EQ(map.GetParamForId(5), nullptr);
    EXPECT_EQ(map.Get(0), &one);
    EXPECT_EQ(map.GetSize(), 2);
    // A position past the end and a parameter that is no longer listed are both ignored.
    map.Remove(7, false);
    map.Remove(&two, false);
    EXPECT_EQ(map.GetSize(), 2);

    // Allocated with new because removal with a true flag deletes the parameter; the stack objects
    // above must be removed with false.
    auto* owned = new CIntParameter(9, "owned", "", 1);
    map.Add(owned);
    map.RemoveParamWithId(9, true);
    EXPECT_EQ(map.GetParamForId(9), nullptr);
    map.Add(new CIntParameter(10, "ten", "", 1));
    // The list is one, zero, ten at this point, so position 2 is the new parameter.
    map.Remove(2, true);
    EXPECT_EQ(map.GetSize(), 2);

    // Parameters without an id are indexed under 0 as well; a removed one must not stay there.
    CBoolParameter alsoZero(0, "alsoZero", "", false);
    map.Add(&alsoZero);
    map.Remove(&alsoZero, false);
    EXPECT_EQ(map.GetParamForId(0), &zero);
    map.Remove(&zero, false);
    EXPECT_EQ(map.GetParamForId(0), nullptr);
}

TEST(ParameterMap, ResetAndSchemaType)
{
    CParameterMap map;
    TypeNames names;
    map.SetPropIdTypeMap(&names);
    EXPECT_EQ(map.GetSchemaType(7), QStringLiteral("TextRegionType"));
    EXPECT_TRUE(map.GetSchemaType(0).isEmpty());
    // A schema type set on the map itself takes precedence over the lookup by id.
    map.SetSchemaType("MetadataType");
    EXPECT_EQ(map.GetSchemaType(7), QStringLiteral("MetadataType"));

    CBoolParameter p(1, "p", "", true);
    map.Add(&p);
    map.SetName("main");
    map.SetSorted(true);
    // Reset drops the parameters, id index, name, sorted flag and own schema type but keeps the id
    // type map, which is why id 7 yields TextRegionType again below. It must not delete p, which
    // lives on the stack.
    map.Reset();
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.GetParamForId(1), nullptr);
    EXPECT_FALSE(map.IsSorted());
    EXPECT_TRUE(map.GetName().isEmpty());
    EXPECT_EQ(map.GetSchemaType(7), QStringLiteral("TextRegionType"));
}

TEST(ParameterMap, CopyValuesTakesBoundsValueAndSetFlag)
{
    CParameterMap target;
    CIntParameter t1(1, "limit", "", 5, 0, 10, 1);
    CStringParameter t2(2, "text", "", "old");
    CBoolParameter t3(0, "flag", "", false);
    target.Add(&t1);
    target.Add(&t2);
    target.Add(&t3);

    CParameterMap source;
    CIntParameter s1(1, "other name", "", 0, 0, 100, 5);
    s1.SetValue(50);
    CStringParameter s2(2, "text", "", "new");
    CBoolParameter s3(0, "flag", "", true);
    s3.SetValue(true);
    source.Add(&s1);
    source.Add(&s2);
    source.Add(&s3);

    // Pairs are found by id, so s1 reaches t1 despite its different name, while t3 with id 0 is
    // passed over.
    target.CopyValues(&source);
    // 50 lies above the old maximum of 10 and survives only because the bounds are copied before
    // the value.
    EXPECT_EQ(t1.GetValue(), 50);
    EXPECT_EQ(t1.GetMax(), 100);
    EXPECT_TRUE(t1.IsSet());
    EXPECT_EQ(t1.GetName(), QStringLiteral("limit"));
    EXPECT_EQ(t2.GetValue(), QStringLiteral("new"));
    // The value of an unset source is copied, yet the target stays unset.
    EXPECT_FALSE(t2.IsSet());
    EXPECT_FALSE(t3.GetValue());

    // Matching by name reaches the parameters without an id: "flag" now gets its value.
    target.CopyValuesByName(&source);
    EXPECT_TRUE(t3.GetValue());
    target.CopyValues(nullptr);
}

TEST(ParameterMap, MergeWithByVersion)
{
    CParameterMap user;
    auto* mine = new CIntParameter(1, "Interval", "mine", 3);
    mine->SetVersion(1);
    mine->SetValue(3);
    auto* same = new CIntParameter(2, "Other", "", 4);
    same->SetValue(4);
    user.Add(mine);
    user.Add(same);

    CParameterMap defaults;
    CIntParameter newer(1, "Interval (min)", "newer", 10, 0, 60, 1);
    newer.SetVersion(2);
    newer.SetValue(10);
    newer.SetSortIndex(8);
    newer.SetVisible(false);
    CIntParameter equal(2, "Other", "", 9);
    equal.SetValue(9);
    CBoolParameter added(3, "New", "", true);
    CBoolParameter noId(0, "NoId", "", true);
    defaults.Add(&newer);
    defaults.Add(&equal);
    defaults.Add(&added);
    defaults.Add(&noId);

    // The version decides for each shared id. 2 beats 1, so mine takes over the value 10 and the
    // other fields; same and equal have no version set, so the user's 4 stays.
    user.MergeWith(&defaults, false);
    EXPECT_EQ(mine->GetValue(), 10);
    EXPECT_EQ(mine->GetVersion(), 2);
    EXPECT_EQ(mine->GetName(), QStringLiteral("Interval (min)"));
    EXPECT_EQ(mine->GetDescription(), QStringLiteral("newer"));
    EXPECT_EQ(mine->GetMax(), 60);
    EXPECT_EQ(mine->GetSortIndex(), 8);
    EXPECT_FALSE(mine->IsVisible());
    EXPECT_EQ(same->GetValue(), 4);
    ASSERT_NE(user.GetParamForId(3), nullptr);
    // A parameter the user map lacks is added as a copy, so that DeleteAll on the user map cannot
    // touch the defaults, which are on the stack.
    EXPECT_NE(user.GetParamForId(3), &added);
    // Without an id there is nothing to match on, so NoId is left out and the size is 3: mine,
    // same and the copy of added.
    EXPECT_EQ(user.Get(CUniString("NoId")), nullptr);
    EXPECT_EQ(user.GetSize(), 3);

    // With true, equal versions are overwritten too, so 4 becomes 9. Id 3 is found this time and
    // not added again.
    user.MergeWith(&defaults, true);
    EXPECT_EQ(same->GetValue(), 9);
    EXPECT_EQ(user.GetSize(), 3);
    user.DeleteAll();
}

TEST(ParameterMap, CloneIsDeepAndKeepsTheSortedFlag)
{
    CParameterMap map;
    map.SetName("main");
    map.SetSchemaType("TextRegionType");
    TypeNames names;
    map.SetPropIdTypeMap(&names);
    auto* late = new CStringParameter(1, "late", "", "x");
    late->SetSortIndex(5);
    auto* early = new CIntParameter(2, "early", "", 1);
    early->SetSortIndex(2);
    map.Add(late);
    map.Add(early);
    map.SetSorted(true);

    // The caller owns both the clone and the parameters in it, hence DeleteAll before delete:
    // deleting a map alone does not free its parameters.
    CParameterMap* clone = map.Clone();
    EXPECT_TRUE(clone->IsSorted());
    EXPECT_EQ(clone->GetName(), QStringLiteral("main"));
    // The id type map is a pointer to an object held elsewhere and is not carried over to the
    // clone.
    EXPECT_EQ(clone->GetPropIdTypeMap(), nullptr);
    ASSERT_EQ(clone->GetSize(), 2);
    EXPECT_NE(clone->Get(0), early);
    EXPECT_EQ(clone->Get(0)->GetName(), QStringLiteral("early"));
    EXPECT_EQ(clone->GetParamForId(1)->GetName(), QStringLiteral("late"));
    clone->DeleteAll();
    delete clone;

    // Read after the clone's parameters were freed, which would fail if the two maps shared them.
    EXPECT_EQ(early->GetValue(), 1);
    EXPECT_EQ(late->GetValue(), QStringLiteral("x"));
    map.DeleteAll();
    EXPECT_EQ(map.GetSize(), 0);
}

// A copy lists the same parameters but does not own them: deleting the parameters of both maps,
// in either order, frees each parameter once (AddressSanitizer reports a second free).
TEST(ParameterMap, CopiesBorrowTheirParameters)
{
    for (bool copyFirst : {true, false}) {
        auto* original = new CParameterMap;
        original->Add(new CIntParameter(1, "a", "", 1));
        original->Add(new CBoolParameter(2, "b", "", true));
        CParameterMap copy(*original);
        CParameterMap assigned;
        assigned.Add(new CIntParameter(3, "own", "", 3));
        // The parameter has to be freed before the assignment, which replaces the list that holds
        // the pointer.
        assigned.DeleteAll();
        assigned = *original;
        EXPECT_EQ(copy.GetParamForId(2), original->GetParamForId(2));
        copy.Add(new CIntParameter(4, "copy's own", "", 4));
        // Position 0 is borrowed, so even with true it is only taken off the copy's list; the
        // original still lists it and can read its value.
        copy.Remove(0, true);
        EXPECT_EQ(original->GetSize(), 2);
        EXPECT_EQ(dynamic_cast<CIntParameter*>(original->Get(0))->GetValue(), 1);

        if (copyFirst) {
            copy.DeleteAll();
            assigned.DeleteAll();
            original->DeleteAll();
        } else {
            original->DeleteAll();
            assigned.DeleteAll();
            copy.DeleteAll();
        }
        delete original;
    }
}

// A parameter that always lives in the same storage, so that a new one takes the address of the
// one freed before it, as the allocator may do.
class SlotParameter : public CIntParameter
{
public:
    using CIntParameter::CIntParameter;
    // Hands out the same static block on every call, so only one instance may exist at a time; the
    // first check enforces this and the second ensures that the object fits.
    static void* operator new(std::size_t size)
    {
        EXPECT_FALSE(s_InUse);
        EXPECT_LE(size, sizeof s_Slot);
        s_InUse = true;
        return s_Slot;
    }
    // Only lowers the flag, which lets a test see afterwards whether the last instance was
    // deleted.
    static void operator delete(void*) { s_InUse = false; }

    static inline bool s_InUse = false;

private:
    // Storage returned by operator new must suit the object's alignment, hence alignas on a plain
    // byte array.
    alignas(std::max_align_t) static inline unsigned char s_Slot[512];
};

TEST(ParameterMap, CopyOwnsANewParameterAtTheAddressOfAFreedBorrowedOne)
{
    CParameterMap original;
    auto* borrowed = new SlotParameter(1, "borrowed", "", 1);
    original.Add(borrowed);
    CParameterMap copy(original);
    // Frees the borrowed parameter while the copy still lists its address.
    original.DeleteAll();
    auto* own = new SlotParameter(2, "own", "", 2);
    ASSERT_EQ(static_cast<CParameter*>(own), static_cast<CParameter*>(borrowed));
    // Add has to end the borrowed state of this address. If the copy still took it for borrowed,
    // DeleteAll would skip it and s_InUse would stay true.
    copy.Add(own);
    copy.DeleteAll();
    EXPECT_FALSE(SlotParameter::s_InUse) << "the copy's own parameter leaked";
}

class ParameterMapIni : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder.
        ASSERT_TRUE(m_Folder.IsValid());
        m_File = m_Folder.QPath("parameters.ini");
    }

    void Write(const char* text) { m_Folder.Write("parameters.ini", text); }

    TempFolder m_Folder;
    QString m_File;
};

TEST_F(ParameterMapIni, LoadFromIniByType)
{
    Write("[main]\n"
          "bool1=TRUE\nbool2=yes\nbool3=True\nbool4=1\nbool5=\n"
          "int=250\ndouble=0.75\ntext=  hello world  \n");
    CParameterMap map;
    CBoolParameter b1("bool1", "", false), b2("bool2", "", true), b3("bool3", "", true),
        b4("bool4", "", false), b5("bool5", "", true), b6("bool6", "", true);
    CIntParameter i("int", "", 5, 0, 100, 1);
    CDoubleParameter d("double", "", 0);
    CStringParameter s("text", "", "");
    for (CParameter* p :
         std::initializer_list<CParameter*>{&b1, &b2, &b3, &b4, &b5, &b6, &i, &d, &s})
        map.Add(p);

    {
        // The locale with a decimal comma covers the load, so 0.75 is read correctly only if
        // parsing ignores the locale.
        CommaLocale comma;
        ASSERT_TRUE(comma.IsSet());
        // The section is written [main] in the file; the lookup ignores case.
        map.LoadFromIni(m_File, "MAIN");
    }

    // Only "TRUE" and "1" count as true here. "yes" and "True" are read as false but still mark
    // the parameter as set, whereas an empty value (bool5) or a missing key (bool6) keeps the
    // default and leaves it unset.
    EXPECT_TRUE(b1.GetValue() && b1.IsSet());
    EXPECT_FALSE(b2.GetValue());
    EXPECT_TRUE(b2.IsSet());
    EXPECT_FALSE(b3.GetValue());
    EXPECT_TRUE(b4.GetValue());
    EXPECT_TRUE(b5.GetValue());
    EXPECT_FALSE(b5.IsSet());
    EXPECT_TRUE(b6.GetValue());
    EXPECT_FALSE(b6.IsSet());
    // 250 passes through the bounds 0 to 100 and is stored as 100.
    EXPECT_EQ(i.GetValue(), 100);
    EXPECT_DOUBLE_EQ(d.GetValue(), 0.75);
    EXPECT_EQ(s.GetValue(), QStringLiteral("hello world"));

    CParameterMap missing;
    CIntParameter untouched("int", "", 5);
    missing.Add(&untouched);
    // A missing file leaves value and set flag as they were.
    missing.LoadFromIni(m_Folder.QPath("absent.ini"), "main");
    EXPECT_EQ(untouched.GetValue(), 5);
    EXPECT_FALSE(untouched.IsSet());
}

TEST_F(ParameterMapIni, SaveToIniWritesSetValuesAndEmptyKeysForUnsetOnes)
{
    Write("; options\n[main]\nkeep=1\n");
    CParameterMap map;
    CDoubleParameter d("ratio", "", 0);
    d.SetValue(0.26);
    CIntParameter unset("count", "", 7);
    CBoolParameter b("on", "", false);
    // Setting the default again still marks the parameter as set, so "false" is written and not an
    // empty key.
    b.SetValue(false);
    CStringParameter s("name", "", "");
    s.SetValue("Ελληνικά");
    CMultiParameter multi;
    // A multi parameter is written as an empty key even though its child is set, and the child
    // gets no line of its own.
    multi.Init(0, "multi", "");
    CIntParameter child("child", "", 1);
    child.SetValue(1);
    multi.AddChild(&child);
    for (CParameter* p : std::initializer_list<CParameter*>{&d, &unset, &b, &s, &multi})
        map.Add(p);

    {
        CommaLocale comma;
        ASSERT_TRUE(comma.IsSet());
        map.SaveToIni(m_File, "main");
    }

    // The comment and the foreign key are kept, and new keys follow in the order of the map. 0.26
    // is written with one decimal and a point, and text as UTF-8.
    EXPECT_EQ(ReadFile(m_File),
              QByteArray("; options\n[main]\nkeep=1\nratio=0.3\ncount=\non=false\n"
                         "name=Ελληνικά\nmulti=\n"));

    CParameterMap again;
    CDoubleParameter d2("ratio", "", 0);
    CIntParameter unset2("count", "", 7);
    CStringParameter s2("name", "", "");
    again.Add(&d2);
    again.Add(&unset2);
    again.Add(&s2);
    again.LoadFromIni(m_File, "main");
    // Saving rounds, so a round trip returns 0.3 for 0.26. The empty "count" key reads back as
    // unset, which keeps the default of 7.
    EXPECT_DOUBLE_EQ(d2.GetValue(), 0.3);
    EXPECT_FALSE(unset2.IsSet());
    EXPECT_EQ(s2.GetValue(), QStringLiteral("Ελληνικά"));
}
