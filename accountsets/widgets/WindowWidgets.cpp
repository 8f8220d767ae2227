#include "accountsets/widgets/WindowWidgets.h"

#include <QLabel>
#include <QPushButton>

#include "core/db/DbQuery.h"

namespace AccountSetWidgets {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

bool LocateSetByName(DbQuery& sets, const QString& name) {
    return sets.Locate(
        [&](const DbRecord& r) { return r.AsString(QStringLiteral("mc")).trimmed() == name; });
}

}  // namespace AccountSetWidgets
