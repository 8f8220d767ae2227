#pragma once
// The widgets of a window laid out at the designed places: each named as the design names it
// (other code and the demonstration find it by that name) and put at its rectangle.

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QString>

namespace DesignedWidgets {

// The grey of the heading panels.
inline const QColor kHeadingGrey{211, 211, 211};

inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

// A heading panel: grey, raised, its caption centred.
inline QLabel* MakeHeading(QWidget* parent, const char* name, const QString& text, QRect rect) {
    QLabel* label = MakeLabel(parent, name, text, rect);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, kHeadingGrey);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    return label;
}

inline QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

// Enter in a field presses no button; a focused button takes Enter.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

inline QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    return box;
}

// The arrows beside a number field: a spin box showing only its arrows, out of the tab order.
inline QSpinBox* MakeUpDown(QWidget* parent, const char* name, QRect rect) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setGeometry(rect);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    spin->setFocusPolicy(Qt::NoFocus);
    spin->setGroupSeparatorShown(false);
    return spin;
}

inline QListWidget* MakeList(QWidget* parent, const char* name, QRect rect) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(rect);
    list->setUniformItemSizes(true);
    return list;
}

}  // namespace DesignedWidgets
