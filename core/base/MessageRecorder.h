#pragma once
// A message handler for tests: records every message instead of showing it and answers each
// question from a queue of prepared answers.  A question that finds the queue empty is a fault
// of the test (nobody decided what the operator answers): it is reported at once through the
// handler set with SetUnansweredQuestionHandler, so that a window test never goes on with a
// guessed answer into a window that nobody closes.  Installed for the lifetime of the object;
// the previous handler comes back when it is destroyed.

#include <deque>
#include <vector>

#include <QStringList>

#include "core/base/MessageService.h"

class MessageRecorder final : public MessageHandler {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    MsgAnswer Show(const Message& message) override;

    // Answers the next questions in this order.
    void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }

    const std::vector<Message>& Messages() const { return messages_; }
    QStringList Texts() const;
    int Count() const { return static_cast<int>(messages_.size()); }
    // Text of the last message, or empty.
    QString LastText() const;
    void Clear() { messages_.clear(); }

    // What a recorder does with a question it has no queued answer for: the handler reports the
    // fault to the running test; when it returns, the question is answered with its default
    // button.  Without a handler (nullptr, the default) the test program ends at once with the
    // question's text (qFatal), which a window test reports as the failure of the running test
    // function.  The logic tests' main installs a handler that fails the running test.  Returns
    // the handler it replaces.
    using UnansweredQuestionHandler = void (*)(const Message& question);
    static UnansweredQuestionHandler SetUnansweredQuestionHandler(
        UnansweredQuestionHandler handler);

private:
    MessageHandler* previous_;
    std::vector<Message> messages_;
    std::deque<MsgAnswer> answers_;
};
