/*
 * Joins up to three line edits into one group by means of key-release handlers and an event
 * filter. A released key goes to Move, which shifts the focus; when LeavesField accepts an event
 * of a field, eventFilter runs Check and then either calls `left` or queues the focus to go back
 * and calls `failed`. BookUpDown keeps no number of its own: the text of its edit is the only
 * state, so typed and stepped values can't drift apart.
 */
#include "books/toolkit/BookPeriodUi.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MyCheckInput.h"

BookUpDown::BookUpDown(QLineEdit* edit, int min, int max, QWidget* parent)
    : QWidget(parent), edit_(edit), min_(min), max_(max) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {1, -1}) {
        auto* button = new QToolButton(this);
        button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        // Clicking an arrow leaves the focus in the edit, so it doesn't count as leaving the
        // field.
        button->setFocusPolicy(Qt::NoFocus);
        // With auto-repeat Qt emits pressed and released at each repeat, so a held arrow steps
        // again and again and MouseUp follows every step.
        connect(button, &QToolButton::pressed, this, [this, delta] { Step(delta); });
        connect(button, &QToolButton::released, this, [this] { Q_EMIT MouseUp(); });
        layout->addWidget(button);
    }
    setFixedSize(16, 22);
}

// Text that isn't a whole number counts as min_: with a range of 1 to 12, an empty field gives 1
// and "15" gives 12.
int BookUpDown::Position() const {
    bool ok = false;
    const int value = edit_->text().trimmed().toInt(&ok);
    return ok ? std::clamp(value, min_, max_) : min_;
}

void BookUpDown::SetPosition(int value) {
    edit_->setText(QString::number(std::clamp(value, min_, max_)));
}

void BookUpDown::Step(int delta) {
    // Worked out before Changing goes out, so a handler that edits the field doesn't alter the
    // result. At the end of the range the signal still goes out, though the number stays.
    const int next = std::clamp(Position() + delta, min_, max_);
    Q_EMIT Changing();
    edit_->setText(QString::number(next));
}

BookPeriodUi::BookPeriodUi(QLineEdit* year, QLineEdit* month1, QLineEdit* month2, QObject* parent)
    : QObject(parent), edits_{year, month1, month2} {
    KeyFilter::InstallByKind(year, 3);
    for (QLineEdit* edit : edits_) {
        if (edit == nullptr) {
            continue;
        }
        if (edit != year) {
            KeyFilter::InstallNumber(edit, 1, 0);
        }
        edit->installEventFilter(this);
        // The edit may outlive this group, so the handler holds a guarded pointer and does nothing
        // once the group is gone.
        KeyMoves::OnRelease(edit, KeyMoves::Keys::EnterUpDown,
                            [self = QPointer<BookPeriodUi>(this), edit](int key) {
                                if (self) {
                                    self->Move(edit, key);
                                }
                            });
    }
}

void BookPeriodUi::Move(QLineEdit* from, int key) {
    const int field = from == edits_[Year] ? Year : from == edits_[Month1] ? Month1 : Month2;
    const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
    if (forward && field < Month2 && edits_[field + 1] != nullptr) {
        edits_[field + 1]->setFocus();
    } else if (key == Qt::Key_Up && field > Year) {
        edits_[field - 1]->setFocus();
    }
}

BookPeriodUi::BookPeriodUi(QLineEdit* year, QLineEdit* month, const QString& monthCaption,
                           QObject* parent)
    : BookPeriodUi(year, month, nullptr, parent) {
    month1Caption_ = monthCaption;
}

bool BookPeriodUi::Check(Field field) const {
    if (edits_[field] == nullptr) {
        return true;
    }
    const QString text = edits_[field]->text();
    switch (field) {
        case Year:
            return CheckStrLenRange(QStringLiteral("年"), text, 4, 4, QStringLiteral("-1"),
                                    QStringLiteral("-1"));
        case Month1:
            return CheckNumRange(month1Caption_, text, leastMonth, 12);
        case Month2:
            // The lower bound is read afresh at each check: 3 in the first month gives 3 to 12,
            // and text that isn't a number reads as 0.
            return CheckNumRange(QStringLiteral("终止月"), text,
                                 edits_[Month1]->text().trimmed().toInt(), 12);
    }
    return false;
}

void BookPeriodUi::SetRefocus(Field field, Field target) {
    refocus_[field] = target;
}

bool BookPeriodUi::eventFilter(QObject* watched, QEvent* event) {
    int field = -1;
    for (int i = 0; i < 3; ++i) {
        if (edits_[i] != nullptr && watched == edits_[i]) {
            field = i;
        }
    }
    if (field < 0) {
        return QObject::eventFilter(watched, event);
    }
    // Another window coming to the front is no leaving of the field.
    if (LeavesField(event)) {
        if (!Check(static_cast<Field>(field))) {
            QLineEdit* edit = edits_[refocus_[field]];
            // Queued until the event loop runs again, because the focus change now under way would
            // undo a setFocus made here. `failed` therefore runs before the focus is back.
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
            if (failed) {
                failed(static_cast<Field>(field));
            }
        } else if (left) {
            left(static_cast<Field>(field));
        }
    }
    return QObject::eventFilter(watched, event);
}
