#include "foundation/IdRegister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using Ostrel::CIdRegister;
using Ostrel::CUniString;

namespace {
int g_A = 1;
int g_B = 2;
} // namespace

TEST(IdRegister, CreateIdCountsUpAndSkipsTakenIds)
{
    CIdRegister<void*> reg;
    EXPECT_EQ(reg.CreateId(&g_A), QStringLiteral("r0"));
    EXPECT_EQ(reg.CreateId(&g_B), QStringLiteral("r1"));
    EXPECT_EQ(reg.GetRegion("r0"), &g_A);
    EXPECT_EQ(reg.GetRegion("r1"), &g_B);
    EXPECT_EQ(reg.GetRegion("r2"), nullptr);

    CIdRegister<void*> byHand;
    byHand.RegisterId("r0", &g_A);
    byHand.RegisterId("r1", &g_B);
    EXPECT_EQ(byHand.GetValidId(), QStringLiteral("r2"));
    // r2 is used up although it was never registered: the counter stands at 3.
    EXPECT_EQ(byHand.GetValidId(), QStringLiteral("r3"));
    EXPECT_FALSE(byHand.HasId("r2"));
}

TEST(IdRegister, ClashingIdIsReplacedAndLogged)
{
    CIdRegister<void*> reg;
    EXPECT_FALSE(reg.HasCollisions());
    EXPECT_EQ(reg.RegisterId("t1", &g_A), QStringLiteral("t1"));
    EXPECT_EQ(reg.RegisterId("t1", &g_B), QStringLiteral("r0"));
    EXPECT_EQ(reg.GetRegion("t1"), &g_A);
    EXPECT_EQ(reg.GetRegion("r0"), &g_B);
    EXPECT_TRUE(reg.HasCollisions());
    EXPECT_EQ(reg.GetCollisions(), QStringLiteral("t1 changed to r0\n"));

    EXPECT_EQ(reg.RegisterId("", &g_A), QString());
    EXPECT_FALSE(reg.HasId(""));

    // Ids are compared exactly; a released id can be taken again.
    EXPECT_EQ(reg.RegisterId("T1", &g_B), QStringLiteral("T1"));
    reg.UnregisterId("t1");
    reg.UnregisterId("absent");
    EXPECT_EQ(reg.RegisterId("t1", &g_B), QStringLiteral("t1"));
    EXPECT_EQ(reg.GetCollisions(), QStringLiteral("t1 changed to r0\n"));
}

TEST(IdRegister, IsIdValid)
{
    EXPECT_TRUE(CIdRegister<void*>::IsIdValid(""));
    EXPECT_TRUE(CIdRegister<void*>::IsIdValid("r12"));
    EXPECT_TRUE(CIdRegister<void*>::IsIdValid("_1"));
    EXPECT_FALSE(CIdRegister<void*>::IsIdValid("0r"));
    EXPECT_FALSE(CIdRegister<void*>::IsIdValid("9"));
}

TEST(IdRegister, CopiesAreIndependent)
{
    auto* original = new CIdRegister<void*>;
    original->RegisterId("a", &g_A);
    CIdRegister<void*> copy(*original);
    CIdRegister<void*> assigned;
    assigned = *original;
    delete original;

    EXPECT_EQ(copy.GetRegion("a"), &g_A);
    copy.RegisterId("b", &g_B);
    EXPECT_FALSE(assigned.HasId("b"));
    EXPECT_EQ(assigned.CreateId(&g_B), QStringLiteral("r0"));
    EXPECT_EQ(copy.CreateId(&g_B), QStringLiteral("r0"));
}

TEST(IdRegister, NewIdsSkipExactlyTheTakenCounterSpellings)
{
    // Only ids spelt as the counter spells them block a counter value; look-alikes do not.
    CIdRegister<void*> reg;
    for (const char* lookAlike : {"r01", "r-1", "r+2", "R3", "r4x", "r", "r2147483648", "r٥"})
        reg.RegisterId(lookAlike, &g_A);
    reg.RegisterId("r1", &g_A);
    reg.RegisterId("r3", &g_A);
    reg.RegisterId("r5", &g_B);
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r0"));
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r2"));
    // Skipping uses up the value it would have made.
    reg.SkipValidId();
    EXPECT_FALSE(reg.HasId("r4"));
    // A released counter id is free again; one released behind the counter is not reached.
    reg.UnregisterId("r5");
    reg.UnregisterId("r1");
    EXPECT_EQ(reg.CreateId(&g_B), QStringLiteral("r5"));
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r6"));
    // An id that grew past int stays an ordinary id: the register does not wrap around.
    reg.RegisterId("r7", &g_A);
    reg.RegisterId("r2147483647", &g_A);
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r8"));

    // A conditional release touches only a matching holder.
    EXPECT_FALSE(reg.UnregisterIdIf("r7", [](void* holder) { return holder == &g_B; }));
    EXPECT_TRUE(reg.HasId("r7"));
    EXPECT_FALSE(reg.UnregisterIdIf("absent", [](void*) { return true; }));
    EXPECT_TRUE(reg.UnregisterIdIf("r7", [](void* holder) { return holder == &g_A; }));
    EXPECT_FALSE(reg.HasId("r7"));
    // Released by either path, a counter id blocks the counter no more.
    CIdRegister<void*> fresh;
    fresh.RegisterId("r0", &g_A);
    fresh.RegisterId("r1", &g_A);
    EXPECT_TRUE(fresh.UnregisterIdIf("r0", [](void*) { return true; }));
    fresh.UnregisterId("r1");
    EXPECT_EQ(fresh.GetValidId(), QStringLiteral("r0"));
    EXPECT_EQ(fresh.GetValidId(), QStringLiteral("r1"));
}

TEST(IdRegister, RegisterUnlessHeldAndTheStamp)
{
    CIdRegister<void*> reg;
    const auto heldByA = [](void* holder) { return holder == &g_A; };
    EXPECT_EQ(reg.RegisterIdUnlessHeld("x", &g_A, heldByA), QStringLiteral("x"));
    // Held by the caller: kept, nothing logged; held by another: a new id as RegisterId gives.
    EXPECT_EQ(reg.RegisterIdUnlessHeld("x", &g_A, heldByA), QStringLiteral("x"));
    EXPECT_FALSE(reg.HasCollisions());
    EXPECT_EQ(reg.RegisterIdUnlessHeld("x", &g_B, [](void*) { return false; }),
              QStringLiteral("r0"));
    EXPECT_EQ(reg.GetRegion("x"), &g_A);
    EXPECT_EQ(reg.GetCollisions(), QStringLiteral("x changed to r0\n"));

    // Every registration and release moves the stamp to a value no register had; look-ups and
    // failed releases leave it.
    std::uint64_t stamp = reg.GetStamp();
    reg.HasId("x");
    reg.UnregisterId("absent");
    EXPECT_FALSE(reg.UnregisterIdIf("x", [](void*) { return false; }));
    EXPECT_EQ(reg.GetStamp(), stamp);
    CIdRegister<void*> other;
    other.RegisterId("y", &g_B);
    EXPECT_GT(other.GetStamp(), stamp);
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { reg.UnregisterId("x"); }, [&] { reg.RegisterId("x", &g_A); },
             [&] { reg.CreateId(&g_B); }, [&] { reg.UnregisterIdIf("x", heldByA); }}) {
        change();
        EXPECT_GT(reg.GetStamp(), other.GetStamp());
        EXPECT_NE(reg.GetStamp(), stamp);
        stamp = reg.GetStamp();
        other.RegisterId(CUniString("y") + CUniString(QString::number(stamp)), &g_B);
    }
}

TEST(IdRegister, ReservedIdsAreNotGivenOutUntilReleased)
{
    CIdRegister<void*> reg;
    for (const char* id : {"r0", "r2", "r3", "r01", "x"})
        reg.ReserveId(id);
    // A substitute and a new id pass the reserved ones; the reserved ids stay free to register.
    EXPECT_EQ(reg.RegisterId("x", &g_A), QStringLiteral("x"));
    EXPECT_EQ(reg.RegisterId("x", &g_B), QStringLiteral("r1"));
    EXPECT_EQ(reg.GetCollisions(), QStringLiteral("x changed to r1\n"));
    EXPECT_EQ(reg.CreateId(&g_B), QStringLiteral("r4"));
    EXPECT_EQ(reg.RegisterId("r2", &g_A), QStringLiteral("r2"));
    // Skipping passes them as well; released, they are given out again.
    reg.ReserveId("r5");
    reg.SkipValidId();
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r7"));
    reg.ReserveId("r9");
    reg.ReleaseReservedIds();
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r8"));
    EXPECT_EQ(reg.GetValidId(), QStringLiteral("r9"));
}
