#include "core/base/MessageRecorder.h"

MessageRecorder::MessageRecorder() : previous_(SetMessageHandler(this)) {}

MessageRecorder::~MessageRecorder() {
    SetMessageHandler(previous_);
}

MsgAnswer MessageRecorder::Show(const Message& message) {
    messages_.push_back(message);
    if (!answers_.empty()) {
        const MsgAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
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
