// The validation message tree: children in order with their parent, copies that share the
// children, and nodes that do not own their children.

#include "validation/ValidationMessage.h"

#include "support/MemoryBound.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Ostrel;

TEST(ValidationMessageTest, ChildrenKeepTheirOrderAndParent)
{
    CValidationMessage root(CValidationMessage::TYPE_ROOT, "Validation Results", 0);
    EXPECT_TRUE(root.IsEmpty());
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetMsgObject(), nullptr);
    EXPECT_TRUE(root.GetDescription().isEmpty());

    CValidationMessage first(CValidationMessage::TYPE_NOTES, "Notes", 0);
    CValidationMessage second(CValidationMessage::TYPE_ERRORS, "Errors", 0);
    root.AddChild(&first);
    root.AddChild(&second);
    EXPECT_FALSE(root.IsEmpty());
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(0), &first);
    EXPECT_EQ(root.GetChild(1), &second);
    EXPECT_EQ(second.GetParent(), &root);

    // A copy shares children, parent and object with its original.
    int object = 0;
    root.SetMsgObject(&object);
    root.SetDescription("Document invalid");
    const CValidationMessage copy(root);
    EXPECT_EQ(copy.GetChild(1), &second);
    EXPECT_EQ(copy.GetMsgObject(), &object);
    EXPECT_EQ(copy.GetDescription(), CUniString("Document invalid"));
    EXPECT_EQ(copy.GetType(), CValidationMessage::TYPE_ROOT);
}

TEST(ValidationMessageTest, DestroyingANodeLeavesItsChildren)
{
    CValidationMessage child(CValidationMessage::TYPE_REGION, "Region r1", 0x4);
    {
        CValidationMessage parent(CValidationMessage::TYPE_MESSAGE, "Overlapping regions", 0x4);
        parent.AddChild(&child);
    }
    EXPECT_EQ(child.GetCaption(), CUniString("Region r1"));
    EXPECT_EQ(child.GetMessageId(), 0x4);

    // DeleteTree frees a whole heap tree (the sanitizer build reports a leak otherwise).
    auto* root = new CValidationMessage(CValidationMessage::TYPE_ROOT, "Validation Results", 0);
    auto* group = new CValidationMessage(CValidationMessage::TYPE_WARNINGS, "Warnings", 0);
    root->AddChild(group);
    group->AddChild(new CValidationMessage(CValidationMessage::TYPE_MESSAGE, "m", 0x8));
    CValidationMessage::DeleteTree(root);
    CValidationMessage::DeleteTree(nullptr);
}

// A validation that runs out of memory frees the tree it was building while no memory is left:
// freeing must take none, or the run's end would abort the program.
TEST(ValidationMessageTest, ATreeIsFreedWithNoMemoryLeft)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    const int freed = TestSupport::RunWithinMemoryBound(64ull << 20, [] {
        auto* root = new CValidationMessage(CValidationMessage::TYPE_ROOT, "Validation Results", 0);
        auto* message = new CValidationMessage(CValidationMessage::TYPE_MESSAGE, "m", 0x4);
        root->AddChild(message);
        for (int i = 0; i < 100000; ++i) {
            auto* entry = new CValidationMessage(CValidationMessage::TYPE_REGION, "Region", 0x4);
            message->AddChild(entry);
            entry->AddChild(new CValidationMessage(CValidationMessage::TYPE_REGION, "Word", 0x4));
        }
        // Every block that can still be had, each holding the one before it.
        void* filled = nullptr;
        for (std::size_t size : {std::size_t(1) << 20, std::size_t(4096), std::size_t(32)}) {
            while (void* block = std::malloc(size)) {
                *static_cast<void**>(block) = filled;
                filled = block;
            }
        }
        CValidationMessage::DeleteTree(root);
        while (filled) {
            void* next = *static_cast<void**>(filled);
            std::free(filled);
            filled = next;
        }
        return 0;
    });
    EXPECT_EQ(freed, 0);
}
