#pragma once
// What the account summary 科目汇总表 (TfrmScJd2) and the voucher statistics 凭证相关信息
// (TfrmScPz4) do alike, as their common base: the list of account sets lstZT under its caption
// pnlZT ("选择账套( 共 n 个)") with the chosen set's row (BookSetInfo) and its line in Panel3,
// the period inputs edtY1, edtM1 and edtM2 with their arrows, and the grid, whose current cell a
// right-button release copies.
//
// A click on a set (or the arrow keys moving to one, or Enter on it) runs the window's
// lstZTClick.  A period field left with another value than the one last shown, or failing its
// check, or the year's arrows moving, runs PeriodChanged: the window empties its grid until the
// set is clicked again.

#include <memory>

#include <QDialog>
#include <QString>

#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookPeriodUi.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;

class SetListWindow : public QDialog {
    Q_OBJECT
public:
    ~SetListWindow() override;

    QLabel* pnlZT = nullptr;
    QListWidget* lstZT = nullptr;
    QLabel* Panel3 = nullptr;
    QLineEdit* edtY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    BookUpDown* UpDownM2 = nullptr;
    BookGridWidget* StringGrid1 = nullptr;

    // The sets of the list; the launcher shows the window only when it holds a row.
    std::unique_ptr<DbQuery> qryZtList;
    // The chosen set's entry, trimmed, and its row; dbFile is empty while none is chosen or its
    // database is missing.
    QString ZtName;
    BookSetInfo SetInfo;

    // How many sets the list offers.
    int ChooserRows() const;

    virtual void lstZTClick() = 0;

protected:
    SetListWindow(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    // `widget` with its designed name.
    template <typename T>
    static T* Named(T* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // ---- layout ----
    // pnlZT and lstZT, `width` pixels wide; Panel3 with `caption`.
    void MakeSetList(int width, const QString& caption);
    // The period inputs on `panel` in one row: "时间区段：", the year, "年", the first month,
    // "月至", the last month, "月", each edit with its arrows, at the current year and months
    // 1 to 12.
    QHBoxLayout* MakePeriodRow(QWidget* panel);
    // StringGrid1 with its first column fixed.
    void MakeGrid();

    // ---- wiring ----
    // The list's clicks and keys, the period fields and their arrows, the right-button copy.
    void WireSetListWindow();

    // Fills lstZT with the sets (paused ones included), none chosen, and pnlZT with their count.
    void FillSetList();
    // Takes the chosen entry into ZtName and its row into SetInfo and checks its database (a
    // missing one says so and leaves dbFile empty); false when no entry is chosen or no row has
    // its name.
    bool TakeChosenSet();

    // The period as numbers (0 for a text that is none).
    int Year() const;
    int Month1() const;
    int Month2() const;
    // The period shown: leaving a field with these values changes nothing.
    void RememberPeriod();
    // The period changed (see the top of this file).
    virtual void PeriodChanged(BookPeriodUi::Field field) = 0;

    BookPeriodUi* period_ = nullptr;

private:
    void PeriodLeft(BookPeriodUi::Field field, bool passed);
    QLineEdit* Edit(BookPeriodUi::Field field) const;
    QString last_[3];
};
