#pragma once
// The period input group of the book windows: a 4-digit year and a month range typed into line
// edits, each with its up-down arrows.  Digits only; Enter or Down in the year moves to the
// first month, Up in the first month back to the year, Enter or Down to the last month, Up in
// the last month back to the first, each at the key's release, the keys a fast hand types before
// that release going to the field moved to (core/base/KeyMovesUi).  Leaving a field checks it with
// the messages of the input checks ("年" exactly 4 characters, "起始月" leastMonth (1) to 12,
// "终止月" from the first month to 12) and returns the focus on a failure (to the field itself, or
// to the one SetRefocus names); a field that passes tells the window through `left`, one that fails
// through `failed`.
//
// A window of one month (the balance table) has no last month: its month is checked under the
// caption it names ("月"), and Enter or Down in it moves nowhere.

#include <functional>

#include <QObject>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// Up-down arrows bound to a line edit holding a whole number within a range.
class BookUpDown : public QWidget {
    Q_OBJECT
public:
    BookUpDown(QLineEdit* edit, int min, int max, QWidget* parent);
    int Position() const;
    void SetPosition(int value);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void Step(int delta);  // as a click on an arrow

Q_SIGNALS:
    void Changing();  // before an arrow changes the number
    void MouseUp();   // an arrow was released

private:
    QLineEdit* edit_;
    int min_, max_;
};

class BookPeriodUi : public QObject {
    Q_OBJECT
public:
    enum Field { Year, Month1, Month2 };
    BookPeriodUi(QLineEdit* year, QLineEdit* month1, QLineEdit* month2, QObject* parent);
    // A year and one month, checked as `monthCaption`.
    BookPeriodUi(QLineEdit* year, QLineEdit* month, const QString& monthCaption, QObject* parent);

    // Runs the check of a field (its message on a failure); true when it passes.
    bool Check(Field field) const;
    // Called after a field passed its check on leaving it.
    std::function<void(Field)> left;
    // The least first month the check lets pass (0 where a period may begin before January).
    int leastMonth = 1;
    // Called after a field failed its check on leaving it (its message shown).
    std::function<void(Field)> failed;
    // The field that takes the focus back when `field` fails its check (itself unless set).
    void SetRefocus(Field field, Field target);
    Field Refocus(Field field) const { return refocus_[field]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The move of Enter, Down or Up released in `from` (pressed there: core/base/KeyMovesUi).
    void Move(QLineEdit* from, int key);

    QLineEdit* edits_[3];  // the last month nullptr in a window of one month
    QString month1Caption_ = QStringLiteral("起始月");
    Field refocus_[3] = {Year, Month1, Month2};
};
