/*
 * Records each message first and only then picks an answer: notices get their default button,
 * questions take the oldest queued answer or go to the unanswered-question handler.
 */
#include "core/base/MessageRecorder.h"

#include <QtGlobal>

namespace {

MessageRecorder::UnansweredQuestionHandler unansweredQuestion = nullptr;

}  // namespace

// Installing this object yields the handler to restore, so recorders nest like a stack and must be
// destroyed in reverse order of construction.
MessageRecorder::MessageRecorder() : previous_(SetMessageHandler(this)) {}

MessageRecorder::~MessageRecorder() {
    SetMessageHandler(previous_);
}

MessageRecorder::UnansweredQuestionHandler MessageRecorder::SetUnansweredQuestionHandler(
    UnansweredQuestionHandler handler) {
    UnansweredQuestionHandler previous = unansweredQuestion;
    unansweredQuestion = handler;
    return previous;
}

MsgAnswer MessageRecorder::Show(const Message& message) {
    messages_.push_back(message);
    // Notices use up no queued answer, so one shown between two questions does not shift the
    // answers.
    if (message.kind != MsgKind::Question) {
        return message.defaultAnswer;
    }
    if (!answers_.empty()) {
        const MsgAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // qFatal does not return, so the call below never goes through a null pointer.
    if (!unansweredQuestion) {
        qFatal("A question the test queued no answer for: %s",
               qUtf8Printable(DisplayText(message.text)));
    }
    unansweredQuestion(message);
    return message.defaultAnswer;
}

QStringList MessageRecorder::Texts() const {
    QStringList texts;
    for (const Message& message : messages_) {
        texts << message.text;
    }
    return texts;
}

QString MessageRecorder::LastText() const {
    return messages_.empty() ? QString() : messages_.back().text;
}
