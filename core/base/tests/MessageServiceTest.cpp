#include "core/base/MessageService.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"

namespace {

TEST(MessageService, RecorderKeepsExactTextsAndKinds) {
    MessageRecorder recorder;
    ShowInformation(QStringLiteral("a\r\rb"));
    ShowWarning(QStringLiteral("w"));
    ShowError(QStringLiteral("e"));
    ASSERT_EQ(recorder.Count(), 3);
    EXPECT_EQ(recorder.Messages()[0].text, QStringLiteral("a\r\rb"));
    EXPECT_EQ(recorder.Messages()[0].kind, MsgKind::Information);
    EXPECT_EQ(recorder.Messages()[1].kind, MsgKind::Warning);
    EXPECT_EQ(recorder.Messages()[2].kind, MsgKind::Error);
}

TEST(MessageService, QuestionsTakeQueuedAnswersThenTheDefault) {
    MessageRecorder recorder;
    recorder.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(AskYesNo(QStringLiteral("q1")));
    EXPECT_TRUE(AskYesNo(QStringLiteral("q2")));
    EXPECT_EQ(AskQuestion(QStringLiteral("q3"), MsgButtons::YesNoCancel, MsgAnswer::Cancel),
              MsgAnswer::Cancel);
    EXPECT_EQ(recorder.Messages()[2].buttons, MsgButtons::YesNoCancel);
}

TEST(MessageService, RecordersNestAndRestore) {
    MessageRecorder outer;
    {
        MessageRecorder inner;
        ShowInformation(QStringLiteral("inner"));
        EXPECT_EQ(inner.Count(), 1);
    }
    ShowInformation(QStringLiteral("outer"));
    EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("outer")});
}

TEST(MessageService, AutoAnswererIsAskedFirst) {
    MessageRecorder recorder;
    SetMessageAutoAnswerer([](const Message& m) -> std::optional<MsgAnswer> {
        if (m.kind == MsgKind::Question) {
            return MsgAnswer::No;
        }
        return std::nullopt;
    });
    EXPECT_FALSE(AskYesNo(QStringLiteral("q")));
    ShowInformation(QStringLiteral("shown"));
    SetMessageAutoAnswerer(nullptr);
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("shown")});
}

TEST(MessageService, DisplayTextTurnsCarriageReturnsIntoLineBreaks) {
    EXPECT_EQ(DisplayText(QStringLiteral("a\rb\r\nc\nd")), QStringLiteral("a\nb\nc\nd"));
}

}  // namespace
