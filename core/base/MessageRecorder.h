#pragma once
// A message handler for tests: records every message instead of showing it and answers from a
// queue of prepared answers (then with each message's default button).  Installed for the
// lifetime of the object; the previous handler comes back when it is destroyed.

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

private:
    MessageHandler* previous_;
    std::vector<Message> messages_;
    std::deque<MsgAnswer> answers_;
};
