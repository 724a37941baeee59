/*
 * Checks the message list behind the notices shown after reading a page: the text it builds for
 * one type, its counts and its clearing. Make builds each message with one fixed id, as the tests
 * look at type, caption and description alone. Each test fills a fresh list through Add and
 * compares whole texts, so blank lines and numbering count too.
 */
#include "layoutfiles/Message.h"

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

// The tests hand each new message straight to Add and do not delete it themselves.
CMessage* Make(int type, const char* caption, const char* description)
{
    return new CMessage(CMessage::ID_PAGES_OMITTED, type, caption, description);
}

} // namespace

TEST(MessagesTest, OneMessageHasNoCountLine)
{
    CMessages messages;
    messages.Add(Make(CMessage::TYPE_WARNING, "Omitted Pages", "The rest."));
    EXPECT_EQ(messages.GetMessagesText(CMessage::TYPE_WARNING).toStdString(),
              "(1) WARNING: Omitted Pages\n\nThe rest.");
}

TEST(MessagesTest, SeveralMessagesAreCountedAndNumbered)
{
    CMessages messages;
    messages.Add(Make(CMessage::TYPE_ERROR, "First", "one"));
    // The warning stands between the errors to show that numbering runs per type: "Second" gets
    // (2), not (3).
    messages.Add(Make(CMessage::TYPE_WARNING, "Between", "skipped"));
    messages.Add(Make(CMessage::TYPE_ERROR, "Second", "two"));
    EXPECT_EQ(messages.GetMessagesText(CMessage::TYPE_ERROR).toStdString(),
              "2 messages:\n\n(1) ERROR: First\n\none\n\n(2) ERROR: Second\n\ntwo");
    EXPECT_EQ(messages.GetMessagesText(CMessage::TYPE_WARNING).toStdString(),
              "(1) WARNING: Between\n\nskipped");
}

TEST(MessagesTest, EmptyCaptionKeepsTheBreakBeforeTheDescription)
{
    CMessages messages;
    messages.Add(Make(CMessage::TYPE_INFO, "", "text"));
    EXPECT_EQ(messages.GetMessagesText(CMessage::TYPE_INFO).toStdString(), "(1) INFO: \n\ntext");
}

TEST(MessagesTest, TypesCountsAndClearing)
{
    CMessages messages;
    messages.Add(Make(CMessage::TYPE_ERROR, "e", "1"));
    messages.Add(Make(CMessage::TYPE_ERROR, "e", "2"));
    messages.Add(Make(CMessage::TYPE_WARNING, "w", "3"));
    // A null is ignored: the size below stays 3.
    messages.Add(nullptr);
    EXPECT_EQ(messages.GetSize(), 3);
    EXPECT_EQ(messages.GetWarningCount(), 1);
    EXPECT_TRUE(messages.HasMessagesOfType(CMessage::TYPE_ERROR));
    EXPECT_FALSE(messages.HasMessagesOfType(CMessage::TYPE_INFO));
    EXPECT_TRUE(messages.GetMessagesText(CMessage::TYPE_INFO).isEmpty());
    EXPECT_EQ(messages.GetMessage(2)->GetDescription().toStdString(), "3");

    messages.Clear();
    EXPECT_EQ(messages.GetSize(), 0);
    EXPECT_FALSE(messages.HasMessagesOfType(CMessage::TYPE_ERROR));
    EXPECT_EQ(messages.GetWarningCount(), 0);
}
