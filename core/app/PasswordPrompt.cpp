#include "core/app/PasswordPrompt.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/PasswordField.h"
#include "core/base/KeyWindowUi.h"

namespace {

// Longer than any password, so that the box takes what the operator types (the callers decide
// how much of it counts).
constexpr int kMaxTyped = 64;

PasswordAnswerer& Answerer() {
    static PasswordAnswerer answerer;
    return answerer;
}

}  // namespace

PasswordAnswerer SetPasswordAnswerer(PasswordAnswerer answerer) {
    PasswordAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

std::optional<QString> AskPassword(const QString& title, const QString& prompt) {
    if (Answerer()) {
        return Answerer()(title, prompt);
    }
    QDialog box;
    box.setObjectName(QStringLiteral("PasswordPrompt"));
    box.setWindowTitle(title);
    auto* label = new QLabel(prompt, &box);
    label->setObjectName(QStringLiteral("lblPrompt"));
    auto* edit = new QLineEdit(&box);
    edit->setObjectName(QStringLiteral("edtPassword"));
    MakePasswordField(edit, kMaxTyped);
    auto* ok = new QPushButton(QStringLiteral("确定"), &box);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &box);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    box.setMinimumWidth(420);
    edit->setFocus();
    const bool accepted = KeyWindow::Run(box) == QDialog::Accepted;
    QString typed = edit->text();
    edit->clear();
    if (!accepted) {
        typed.fill(u'\0');
        return std::nullopt;
    }
    return typed;
}
