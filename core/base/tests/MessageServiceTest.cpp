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

// The questions a recorder met with no answer queued, while a test installs CaptureUnanswered.
QStringList unanswered;
void CaptureUnanswered(const Message& question) {
    unanswered << question.text;
}

// Installs CaptureUnanswered for one test and puts the test main's handler back afterwards.
class CapturedUnanswered {
public:
    CapturedUnanswered()
        : previous_(MessageRecorder::SetUnansweredQuestionHandler(&CaptureUnanswered)) {
        unanswered.clear();
    }
    ~CapturedUnanswered() { MessageRecorder::SetUnansweredQuestionHandler(previous_); }
    CapturedUnanswered(const CapturedUnanswered&) = delete;
    CapturedUnanswered& operator=(const CapturedUnanswered&) = delete;

private:
    MessageRecorder::UnansweredQuestionHandler previous_;
};

TEST(MessageService, QuestionsTakeQueuedAnswersThenTheDefault) {
    CapturedUnanswered captured;
    MessageRecorder recorder;
    recorder.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(AskYesNo(QStringLiteral("q1")));
    EXPECT_TRUE(unanswered.isEmpty());
    // Past the queue a question is a fault of the test, reported and answered with its default.
    EXPECT_TRUE(AskYesNo(QStringLiteral("q2")));
    EXPECT_EQ(AskQuestion(QStringLiteral("q3"), MsgButtons::YesNoCancel, MsgAnswer::Cancel),
              MsgAnswer::Cancel);
    EXPECT_EQ(recorder.Messages()[2].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(unanswered, (QStringList{QStringLiteral("q2"), QStringLiteral("q3")}));
}

TEST(MessageService, OnlyQuestionsTakeTheQueuedAnswers) {
    CapturedUnanswered captured;
    MessageRecorder recorder;
    recorder.QueueAnswer(MsgAnswer::No);
    recorder.QueueAnswer(MsgAnswer::Yes);
    ShowInformation(QStringLiteral("i"));
    ShowWarning(QStringLiteral("w"));
    ShowError(QStringLiteral("e"));
    EXPECT_FALSE(AskYesNo(QStringLiteral("q1"), MsgAnswer::Yes));
    EXPECT_TRUE(AskYesNo(QStringLiteral("q2"), MsgAnswer::No));
    EXPECT_TRUE(unanswered.isEmpty());
    EXPECT_EQ(recorder.Count(), 5);
}

TEST(MessageService, UnansweredQuestionEndsTheTestProgramWithoutAHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MessageRecorder::SetUnansweredQuestionHandler(nullptr);
            MessageRecorder recorder;
            AskYesNo(QStringLiteral("是否删除？\r删除后不能恢复"));
        },
        "A question the test queued no answer for: 是否删除？\n删除后不能恢复");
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

// While a deferral lives, the notices wait and are shown in the order they came when the
// outermost one ends; questions are asked at once.
TEST(MessageService, DeferredNoticesComeInOrderWhenTheOutermostDeferralEnds) {
    MessageRecorder recorder;
    recorder.QueueAnswer(MsgAnswer::No);
    {
        const MessageDeferral outer;
        EXPECT_TRUE(MessagesDeferred());
        ShowError(QStringLiteral("e1"));
        {
            const MessageDeferral inner;
            ShowInformation(QStringLiteral("i2"));
            Message okOnly;
            okOnly.kind = MsgKind::Warning;
            okOnly.text = QStringLiteral("w3");
            EXPECT_EQ(ShowMessage(okOnly), MsgAnswer::Ok);
        }
        EXPECT_TRUE(MessagesDeferred());
        EXPECT_TRUE(recorder.Texts().isEmpty());
        EXPECT_FALSE(AskYesNo(QStringLiteral("q")));
        Message okCancel;
        okCancel.text = QStringLiteral("oc");
        okCancel.buttons = MsgButtons::OkCancel;
        okCancel.defaultAnswer = MsgAnswer::Cancel;
        EXPECT_EQ(ShowMessage(okCancel), MsgAnswer::Cancel);
        EXPECT_EQ(recorder.Texts(), (QStringList{QStringLiteral("q"), QStringLiteral("oc")}));
    }
    EXPECT_FALSE(MessagesDeferred());
    EXPECT_EQ(recorder.Texts(),
              (QStringList{QStringLiteral("q"), QStringLiteral("oc"), QStringLiteral("e1"),
                           QStringLiteral("i2"), QStringLiteral("w3")}));
    EXPECT_EQ(recorder.Messages()[2].kind, MsgKind::Error);
    ShowInformation(QStringLiteral("after"));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("after"));
    EXPECT_EQ(recorder.Count(), 6);
}

TEST(MessageService, DisplayTextTurnsCarriageReturnsIntoLineBreaks) {
    EXPECT_EQ(DisplayText(QStringLiteral("a\rb\r\nc\nd")), QStringLiteral("a\nb\nc\nd"));
}

}  // namespace
