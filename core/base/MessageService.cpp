#include "core/base/MessageService.h"

#include <cstdio>

#include "core/base/MyPubStatus.h"

namespace {

class StderrHandler final : public MessageHandler {
public:
    MsgAnswer Show(const Message& message) override {
        const QString caption = message.caption.isEmpty() ? AppTitle : message.caption;
        const QByteArray text =
            (caption + QStringLiteral(": ") + DisplayText(message.text)).toUtf8();
        std::fprintf(stderr, "%s\n", text.constData());
        return message.defaultAnswer;
    }
};

StderrHandler& Fallback() {
    static StderrHandler handler;
    return handler;
}

MessageHandler*& Installed() {
    static MessageHandler* handler = nullptr;
    return handler;
}

MessageAutoAnswerer& AutoAnswerer() {
    static MessageAutoAnswerer answerer;
    return answerer;
}

MsgAnswer Dispatch(const Message& message) {
    if (AutoAnswerer()) {
        if (const std::optional<MsgAnswer> answer = AutoAnswerer()(message)) {
            return *answer;
        }
    }
    return CurrentMessageHandler()->Show(message);
}

MsgAnswer Notify(MsgKind kind, const QString& text) {
    Message message;
    message.kind = kind;
    message.text = text;
    return Dispatch(message);
}

}  // namespace

MessageHandler* SetMessageHandler(MessageHandler* handler) {
    MessageHandler* previous = Installed();
    Installed() = handler;
    return previous;
}

MessageHandler* CurrentMessageHandler() {
    return Installed() ? Installed() : &Fallback();
}

MessageAutoAnswerer SetMessageAutoAnswerer(MessageAutoAnswerer answerer) {
    MessageAutoAnswerer previous = std::move(AutoAnswerer());
    AutoAnswerer() = std::move(answerer);
    return previous;
}

MsgAnswer ShowMessage(const Message& message) {
    return Dispatch(message);
}

void ShowInformation(const QString& text) {
    Notify(MsgKind::Information, text);
}

void ShowWarning(const QString& text) {
    Notify(MsgKind::Warning, text);
}

void ShowError(const QString& text) {
    Notify(MsgKind::Error, text);
}

MsgAnswer AskQuestion(const QString& text, MsgButtons buttons, MsgAnswer defaultAnswer) {
    Message message;
    message.kind = MsgKind::Question;
    message.text = text;
    message.buttons = buttons;
    message.defaultAnswer = defaultAnswer;
    return Dispatch(message);
}

bool AskYesNo(const QString& text, MsgAnswer defaultAnswer) {
    return AskQuestion(text, MsgButtons::YesNo, defaultAnswer) == MsgAnswer::Yes;
}

QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}
