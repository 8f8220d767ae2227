#include "core/app/PasswordField.h"

#include <QLineEdit>

void MakePasswordField(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhPreferLatin | Qt::ImhSensitiveData);
    // The mask character is a style hint; the field's own style sheet sets it to "*".
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                            .arg(static_cast<int>(kPasswordMask)));
}
