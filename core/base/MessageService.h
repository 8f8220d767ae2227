#pragma once
// The one way the program speaks to the operator in message boxes: information, warning, error
// and question.  Logic and windows call these functions; what actually shows the text is the
// installed MessageHandler.  The program installs a handler that draws a modal box with the
// application title (MessageBoxHandler in the window library); tests install a MessageRecorder
// and assert on the exact text; the demonstration installs an auto-answerer.
//
// Texts are passed exactly as the system words them, line breaks included ("\n", and "\r" where
// a message is joined by carriage returns); the handler that draws them shows a lone "\r" as a
// line break.

#include <functional>
#include <optional>

#include <QString>

enum class MsgKind { Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct Message {
    MsgKind kind = MsgKind::Information;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultAnswer = MsgAnswer::Ok;  // the button that has the focus
    QString
        caption;  // the box's title; empty: the program's title (the setup program names its own)
};

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    // Shows the message and returns the operator's answer.
    virtual MsgAnswer Show(const Message& message) = 0;
};

// Installs `handler` (not owned; nullptr restores the fallback that writes to stderr and answers
// with the default button) and returns the one it replaces.
MessageHandler* SetMessageHandler(MessageHandler* handler);
MessageHandler* CurrentMessageHandler();

// An auto-answerer is asked first; when it gives an answer, no box is shown and its answer is
// returned.  Returns the answerer it replaces.
using MessageAutoAnswerer = std::function<std::optional<MsgAnswer>(const Message&)>;
MessageAutoAnswerer SetMessageAutoAnswerer(MessageAutoAnswerer answerer);

// Shows a message made by the caller (its caption, kind and buttons); returns the answer.
MsgAnswer ShowMessage(const Message& message);

void ShowInformation(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
// Asks a question; the answer is one of the buttons offered.
MsgAnswer AskQuestion(const QString& text, MsgButtons buttons = MsgButtons::YesNo,
                      MsgAnswer defaultAnswer = MsgAnswer::Yes);
// Shorthand for a Yes/No question: true when the answer is Yes.
bool AskYesNo(const QString& text, MsgAnswer defaultAnswer = MsgAnswer::Yes);

// Holds back, while it lives, the messages that ask nothing (those with the OK button alone):
// each is answered OK at once and shown when the outermost deferral ends, in the order they came.
// A period end or a data check keeps one over its write transactions, whose busy ticks let the
// window process events: a late notice (an opener's failure) would otherwise open its box inside
// a running statement, and every other program copy would wait for the write lock until OK is
// pressed.  Questions are asked at once, as the work that asks them needs the answer.
class MessageDeferral {
public:
    MessageDeferral();
    // The outermost deferral shows what was held back; a message shown meanwhile comes after.
    ~MessageDeferral();
    MessageDeferral(const MessageDeferral&) = delete;
    MessageDeferral& operator=(const MessageDeferral&) = delete;
};

// True while a MessageDeferral lives.
bool MessagesDeferred();

// Text as a box shows it: "\r\n" and a lone "\r" become "\n".
QString DisplayText(const QString& text);
