/*
 * Runs CIdTable beside a std::unordered_map that takes the same inserts and erasures, comparing
 * the two after each insert, erasure by key and look-up and, at intervals, as a whole. The map is
 * the reference, so a change must reach both or later comparisons fail. A second test fixes how an
 * empty table, a null key and keys differing in case behave.
 */
#include "foundation/IdTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

using Ostrel::CIdTable;

namespace {

// Every key of the reference is found with its value, and the sizes agree.
void ExpectSameContent(const CIdTable<int>& table,
                       const std::unordered_map<std::string, int>& reference)
{
    // Equal sizes together with the look-ups below also rule out entries the reference lacks. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(table.Size(), reference.size());
    for (const auto& [key, value] : reference) {
        const std::size_t place = table.Find(QString::fromStdString(key));
        ASSERT_NE(place, CIdTable<int>::NONE) << key;
        ASSERT_EQ(table.ValueAt(place), value) << key;
    }
}

} // namespace

TEST(IdTable, AgreesWithAHashMapThroughInsertsErasuresAndGrowth)
{
    // Random inserts and erasures over a key set small enough that the table fills up, grows,
    // wraps around its end and moves entries back over erased ones many times.
    std::mt19937 random(4902);
    for (const int keys : {3, 40, 3000}) {
        CIdTable<int> table;
        std::unordered_map<std::string, int> reference;
        std::uniform_int_distribution<int> pick(0, keys - 1);
        for (int step = 0; step < 20000; ++step) {
            const std::string key = "r" + std::to_string(pick(random));
            const QString qkey = QString::fromStdString(key);
            switch (random() % 4) {
            case 0:
            case 1: {
                // Insert must act as try_emplace does: a key already present keeps its old value.
                // If r1 goes in at step 5 and again at step 9, made is false and the value stays
                // 5.
                const auto [place, made] = table.Insert(qkey, step);
                const auto [it, inserted] = reference.try_emplace(key, step);
                ASSERT_EQ(made, inserted) << key;
                ASSERT_EQ(table.ValueAt(place), it->second) << key;
                break;
            }
            case 2:
                ASSERT_EQ(table.Erase(qkey), reference.erase(key) > 0) << key;
                break;
            default: {
                // The place is used before any other change to the table, since an erasure can
                // move entries.
                const std::size_t place = table.Find(qkey);
                const auto it = reference.find(key);
                ASSERT_EQ(place != CIdTable<int>::NONE, it != reference.end()) << key;
                if (it != reference.end()) {
                    table.EraseAt(place);
                    reference.erase(it);
                }
            }
            }
            if (step % 997 == 0)
                ExpectSameContent(table, reference);
        }
        ExpectSameContent(table, reference);

        // A copy is a table of its own.
        CIdTable<int> copy(table);
        copy.Insert(QStringLiteral("only in the copy"), 1);
        // Reference keys begin with r, so the extra key is none of them and is the one left in the
        // copy.
        for (const auto& [key, value] : reference)
            copy.Erase(QString::fromStdString(key));
        EXPECT_EQ(copy.Size(), 1u);
        ExpectSameContent(table, reference);
    }
}

TEST(IdTable, EmptyTableAndKeysThatDifferOnlyInCase)
{
    CIdTable<int> table;
    EXPECT_EQ(table.Find(QStringLiteral("a")), CIdTable<int>::NONE);
    EXPECT_FALSE(table.Erase(QStringLiteral("a")));
    table.Insert(QStringLiteral("a"), 1);
    table.Insert(QStringLiteral("A"), 2);
    table.Insert(QString(), 3);
    EXPECT_EQ(table.ValueAt(table.Find(QStringLiteral("A"))), 2);
    EXPECT_EQ(table.ValueAt(table.Find(QString())), 3);
    EXPECT_TRUE(table.Erase(QStringLiteral("a")));
    EXPECT_EQ(table.ValueAt(table.Find(QStringLiteral("A"))), 2);
    EXPECT_EQ(table.Size(), 2u);
}
