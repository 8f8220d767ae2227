#include "core/base/MessageBoxHandler.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "core/base/KeyWindowUi.h"
#include "core/base/MyPubStatus.h"

namespace {

QMessageBox::Icon IconOf(MsgKind kind) {
    switch (kind) {
        case MsgKind::Information:
            return QMessageBox::Information;
        case MsgKind::Warning:
            return QMessageBox::Warning;
        case MsgKind::Error:
            return QMessageBox::Critical;
        case MsgKind::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Keeps a box of a short text as wide as its title needs in the title bar, which the desktop
// would otherwise cut ("Vantr…3.85"): the title in a bold face of the box's font, and the room
// of the title bar's icon and buttons.
void FitTitle(QMessageBox& box) {
    QFont bold = box.font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

MsgAnswer MessageBoxHandler::Show(const Message& message) {
    const QString caption = message.caption.isEmpty() ? AppTitle : message.caption;
    // Owned by no window: shown as a panel of the window that has the keyboard, it lives here
    // until answered, whatever becomes of that window meanwhile.
    QMessageBox box(IconOf(message.kind), caption, DisplayText(message.text), QMessageBox::NoButton,
                    nullptr);
    box.setObjectName(QStringLiteral("MessageBox"));
    struct Choice {
        MsgAnswer answer;
        QString text;
        QMessageBox::ButtonRole role;
    };
    std::vector<Choice> choices;
    switch (message.buttons) {
        case MsgButtons::Ok:
            choices = {{MsgAnswer::Ok, QStringLiteral("确定"), QMessageBox::AcceptRole}};
            break;
        case MsgButtons::OkCancel:
            choices = {{MsgAnswer::Ok, QStringLiteral("确定"), QMessageBox::AcceptRole},
                       {MsgAnswer::Cancel, QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
        case MsgButtons::YesNo:
            choices = {{MsgAnswer::Yes, QStringLiteral("是(&Y)"), QMessageBox::YesRole},
                       {MsgAnswer::No, QStringLiteral("否(&N)"), QMessageBox::NoRole}};
            break;
        case MsgButtons::YesNoCancel:
            choices = {{MsgAnswer::Yes, QStringLiteral("是(&Y)"), QMessageBox::YesRole},
                       {MsgAnswer::No, QStringLiteral("否(&N)"), QMessageBox::NoRole},
                       {MsgAnswer::Cancel, QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
    }
    std::vector<std::pair<QAbstractButton*, MsgAnswer>> buttons;
    for (const Choice& choice : choices) {
        QPushButton* button = box.addButton(choice.text, choice.role);
        buttons.emplace_back(button, choice.answer);
        if (choice.answer == message.defaultAnswer) {
            box.setDefaultButton(button);
        }
    }
    // Closing the box by its title bar or Escape gives Cancel, or No / OK where there is none.
    MsgAnswer escapeAnswer = choices.back().answer;
    for (const Choice& choice : choices) {
        if (choice.answer == MsgAnswer::Cancel) {
            escapeAnswer = MsgAnswer::Cancel;
        }
    }
    for (const auto& [button, answer] : buttons) {
        if (answer == escapeAnswer) {
            box.setEscapeButton(button);
        }
    }
    FitTitle(box);
    KeyWindow::Run(box);
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button) {
            return answer;
        }
    }
    // Taken away unanswered (its window went): Cancel, which no question takes for consent, so
    // that nothing is deleted, replaced or given up on the operator's behalf.
    return MsgAnswer::Cancel;
}
