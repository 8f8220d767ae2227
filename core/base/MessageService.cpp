/*
 * Routes messages of every kind through Dispatch, which tries three destinations in turn: the
 * queue of held messages, the auto-answerer, then the current handler. The installed handler, the
 * answerer and the deferral state are process-wide statics reached through accessor functions.
 * When the last deferral ends, the held messages go through Dispatch again and so can still meet
 * the answerer.
 */
#include "core/base/MessageService.h"

#include <cstdio>
#include <deque>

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

// Returns a reference to the pointer, so SetMessageHandler can assign through it as well as read
// it.
MessageHandler*& Installed() {
    static MessageHandler* handler = nullptr;
    return handler;
}

MessageAutoAnswerer& AutoAnswerer() {
    static MessageAutoAnswerer answerer;
    return answerer;
}

// The deferrals alive and the messages they hold back.
struct Deferred {
    int depth = 0;
    std::deque<Message> held;
};

Deferred& Deferral() {
    static Deferred deferred;
    return deferred;
}

MsgAnswer Dispatch(const Message& message) {
    // The buttons decide, not the kind. This test precedes the answerer, which therefore sees a
    // held message only once it is released.
    if (Deferral().depth > 0 && message.buttons == MsgButtons::Ok) {
        Deferral().held.push_back(message);
        return MsgAnswer::Ok;
    }
    if (AutoAnswerer()) {
        // An empty optional means the answerer declines, and the message goes on to the handler.
        if (const std::optional<MsgAnswer> answer = AutoAnswerer()(message)) {
            return *answer;
        }
    }
    return CurrentMessageHandler()->Show(message);
}

// Buttons and default answer keep their OK defaults, which is what makes these notices deferrable.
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

MessageDeferral::MessageDeferral() {
    ++Deferral().depth;
}

MessageDeferral::~MessageDeferral() {
    // With two nested deferrals the inner end takes the depth from 2 to 1 and returns; the outer
    // one reaches 0 and shows the queue.
    if (--Deferral().depth > 0) {
        return;
    }
    // A box shown here runs an event loop, in which a new deferral may begin and hold back the
    // rest again; its end shows them.
    while (Deferral().depth == 0 && !Deferral().held.empty()) {
        // The message leaves the queue before it is shown; otherwise a deferral ending inside its
        // box would show it a second time.
        const Message message = std::move(Deferral().held.front());
        Deferral().held.pop_front();
        Dispatch(message);
    }
}

bool MessagesDeferred() {
    return Deferral().depth > 0;
}

QString DisplayText(const QString& text) {
    QString shown = text;
    // Pairs must go first: replacing the lone "\r" earlier would turn one "\r\n" into two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}
