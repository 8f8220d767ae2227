#pragma once
// The box that asks the logged-in operator for the password again before a destructive step
// (deleting an account set, changing its start month, opening the hide window): a title, a
// prompt, a field that shows "*" for each character typed, and "确定" and "取消".  The answer
// is checked by the caller against the stored hash (OperatorTable.h RecheckLoginPassword); it is
// never stored or shown.
//
// Tests (and the demonstration) answer in place of the box with an answerer; while one is
// installed no box is shown.

#include <functional>
#include <optional>

#include <QString>

// Asks in a panel of the window the operator works in (KeyWindow::Run); the typed text after
// "确定" (or Enter), nullopt after "取消" (or Escape).
std::optional<QString> AskPassword(const QString& title, const QString& prompt);

// Answers instead of the box, given its title and prompt; nullopt answers "取消".  An empty
// function removes the answerer.  Returns the one it replaces.
using PasswordAnswerer =
    std::function<std::optional<QString>(const QString& title, const QString& prompt)>;
PasswordAnswerer SetPasswordAnswerer(PasswordAnswerer answerer);
