#pragma once
// A password field of the login windows: at most `maxLength` characters, each shown as "*" (the
// style's own mask character would be a dot), Latin input and no input-method history.

class QLineEdit;

// The character a password field shows for each character typed.
inline constexpr char16_t kPasswordMask = u'*';

void MakePasswordField(QLineEdit* edit, int maxLength);
