#pragma once
// What the book windows 总分类账, 日记账 and 明细账 do alike: their set chooser, period
// inputs and status panel, forgetting the shown ledger when the year or a month of the period is
// changed (typed or by the arrows), and opening the voucher of a grid row.

#include <functional>

#include <QString>

class BookGridWidget;
class BookPeriodUi;
class BookUpDown;
class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// The light grey background of the panels of a book window.
void GreyBookPanel(QWidget* panel);

// The type of the book windows: the design's 宋体 and, for titles, 楷体_GB2312, as the program
// shows them (Noto Serif CJK SC and AR PL UKai CN).
QFont BookFont(int pixelSize);
QFont BookTitleFont(int pixelSize);

// The columns of the general and the detail ledger: 摘要 (6) gives way at the designed size so
// that 借方, 贷方 and 余额 (7-9) are seen whole; the quantity or foreign figures (10-15, the
// detail ledger's) are never narrower than their widest figure.
void SetLedgerColumnRoles(BookGridWidget* grid);

// Lets the entries of an account list be scrolled sideways over the list's own width plus 200
// pixels, each drawn whole (never cut to "…"), `itemHeight` pixels high.
void ScrollListSideways(QListWidget* list, int itemHeight);

// Makes the grey status panel "Panel4" of a book window: lblLoading and lblNOData (in red) at the
// left; with lblFzkmNum (the detail ledger's count of items) that label first.
QFrame* MakeBookStatusPanel(QWidget* window, QLabel*& lblLoading, QLabel*& lblNOData,
                            QLabel** lblFzkmNum = nullptr);

// Makes on panel the account-set chooser cmbZT, the label of the set's first period lblBeginYM,
// the year and month inputs edtY1, edtM1, edtM2 and their arrows UpDownY1 (1972 to 3000),
// UpDownM1 and UpDownM2 (1 to 12), each with its object name; the window lays them out.
void MakeBookPeriodWidgets(QWidget* panel, QComboBox*& cmbZT, QLabel*& lblBeginYM,
                           QLineEdit*& edtY1, QLineEdit*& edtM1, QLineEdit*& edtM2,
                           BookUpDown*& UpDownY1, BookUpDown*& UpDownM1, BookUpDown*& UpDownM2);

// The period inputs of a book window and the values they held when the ledger was last shown.
struct BookPeriodInputs {
    const QLineEdit* year;
    const QLineEdit* month1;
    const QLineEdit* month2;
    QString& lastYear;
    QString& lastMonth1;
    QString& lastMonth2;
};

// The cursor left a period field (a BookPeriodUi::Field): when its value changed, the grid is
// emptied through clearGrid and the new value remembered; a changed year shows noData again.
void LeaveBookPeriodField(int field, const BookPeriodInputs& inputs, QLabel* noData,
                          const std::function<void()>& clearGrid);

// Wires the arrows of the period: before an arrow changes the year the grid is emptied through
// clearGrid, the year remembered and noData shown again; an arrow released on a value that passes
// its check tells the window through period->left, as leaving the field does.
void ConnectBookPeriodArrows(QWidget* window, BookPeriodUi* period, BookUpDown* upDownY1,
                             BookUpDown* upDownM1, BookUpDown* upDownM2,
                             const BookPeriodInputs& inputs, QLabel* noData,
                             const std::function<void()>& clearGrid);

// Shows, read-only, the voucher of the current grid row (year in column 1, month in 2, voucher
// number in 4) of the account set in dbFile; nothing when one of them is empty.
void ShowVoucherOfGridRow(QWidget* parent, const BookGridWidget& grid, const QString& dbFile,
                          const QString& ztName);
