// The validation message tree: children in order with their parent, copies that share the
// children, and nodes that do not own their children.

#include "validation/ValidationMessage.h"

#include <gtest/gtest.h>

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
