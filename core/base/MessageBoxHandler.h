#pragma once
// The program's message handler: a modal box captioned with the application title (or with the
// caption the message names), with the icon of its kind and buttons worded in Chinese.  Installed
// by the start-up for the whole run.

#include "core/base/MessageService.h"

// What a title bar takes besides its title: the window's icon, three buttons and the space
// between them.
constexpr int kTitleBarRoom = 100;

class MessageBoxHandler final : public MessageHandler {
public:
    // The button the operator chose (Esc: Cancel, or the last button where there is none);
    // Cancel, whatever the buttons, where the box was taken away unanswered with its window.
    MsgAnswer Show(const Message& message) override;
};
