#pragma once
// What the book windows 总分类账 (TfrmScZz2), 明细分类账 (TfrmScMxAndFz) and 日记账 (TfrmScRjz2)
// do alike, as their common base: the set chooser with the chosen set's row (BookSetInfo), the
// period inputs and the forgetting of the shown ledger when the year or a month of the period is
// changed (typed or by the arrows), the current-account panel above the grid, the status and
// button panels, opening the voucher of a grid row, and the start of a print hand-over.  Below
// it, the pieces the detail ledger pop-up shares with them.

#include <functional>
#include <memory>

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QString>

#include "books/ledgers/BookSet.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookPeriodUi;
class BookRowSource;
class BookUpDown;
class QCheckBox;
class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

// The three use filters 全部 / 曾经用过 / 本年用过 side by side.
class UseRadioGroup : public BookRadioGroup {
    Q_OBJECT
public:
    explicit UseRadioGroup(QWidget* parent = nullptr);
};

class BookWindowCommon : public QDialog {
    Q_OBJECT
public:
    ~BookWindowCommon() override;

    QLabel* lblTitle = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBeginYM = nullptr;
    QLineEdit* edtY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    BookUpDown* UpDownM2 = nullptr;
    QLabel* Panel3 = nullptr;  // the account (or item) shown
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblNOData = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnClose = nullptr;

    // The sets of the chooser; the launcher shows the window only when it holds a row.
    std::unique_ptr<DbQuery> qryZtList;
    // The chosen set; its dbFile is empty while none is chosen or its database is missing.
    BookSetInfo SetInfo;
    // The period inputs as they were when the ledger was last shown.
    QString LastYear, LastMonth1, LastMonth2;
    // What reading the last ledger took (its statement, the rows into memory), in milliseconds: a
    // part of the click that showed it (for the benchmarks).
    double LedgerReadMs = 0;

    // How many sets the chooser offers.
    int ChooserRows() const;

    virtual void cmbZTSelect() = 0;
    virtual void btnPrintClick() = 0;
    virtual void btnToXLSClick() = 0;
    // The cursor left a period field (a BookPeriodUi::Field) on a value that passed its check:
    // when the value changed the grid is emptied and the value remembered; a changed year shows
    // lblNOData again.
    void PeriodLeft(int field);
    // Shows, read-only, the voucher of the current grid row.
    void StringGrid1DblClick();
    // An empty grid: the head row and one blank row numbered 1.
    void ClearGrid();

protected:
    BookWindowCommon(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    // ---- layout ----
    // lblTitle with `title` in `font` at 22 pixels, bold, centred.
    void MakeTitle(const QString& title, QFont font);
    // The grey panel Panel1 with the set chooser, its months and the period inputs with their
    // arrows; the window adds its switches to the panel, then lays it out with LayOutSetPanel:
    // the chooser (`setCaption` before it) and its months, the period and `switches`, in two
    // rows (the set, then the period with the switches) or in one.
    QFrame* MakeSetPanel();
    void LayOutSetPanel(QFrame* Panel1, const QString& setCaption, const QList<QWidget*>& switches,
                        bool twoRows);
    // Panel3, for the account (or item) shown; the window may add to it.
    void MakeCurrentPanel();
    // Panel3 above StringGrid1 (with its hint), in a column.
    QVBoxLayout* BuildGridColumn();
    // Panel5: `caption`, then btnHelp "操作说明" (when asked for), btnPrint, btnToXLS and btnClose.
    QFrame* BuildButtonPanel(const QString& caption, QPushButton** help = nullptr);
    // The whole window: the title, `setPanel`, `lists` (fixed to `listsWidth`) beside the grid
    // column, the status panel Panel4 (made with `lblFzkmNum` when given) and `buttons`; at the
    // designed size 980 x 700.
    void LayOutBookWindow(QFrame* setPanel, QWidget* lists, int listsWidth, QVBoxLayout* gridColumn,
                          QFrame* buttons, QLabel** lblFzkmNum = nullptr);

    // ---- wiring ----
    // The period inputs and their arrows, the chooser, the grid's double and right clicks and
    // the three buttons.
    void WireBookWindow();

    // The set's months, the status labels, Panel3 and the period as the window starts: empty,
    // hidden, "当前科目", months 1 to 12 of this year.
    void ResetBookInputs();

    // ---- the chosen set ----
    // Whether the chooser has a set chosen and its query is open.
    bool SetChosen() const;
    // Takes the chosen set's row into SetInfo, puts its bookkeeping year into edtY1, checks its
    // database (a missing one says so and leaves dbFile empty) and shows its months; false when
    // no row has the chosen name.
    bool TakeChosenSet();
    // "请先选择一个账套!" unless a set with a database is chosen.
    bool RequireSet() const;

    // ---- the grid ----
    // The grid's rows before `qry` is closed and freed.
    void CloseLedger(std::unique_ptr<DbQuery>& qry);
    // Reads a ledger by `read`, its time kept in LedgerReadMs; what `read` gives.
    bool TimedLedgerRead(const std::function<bool()>& read);
    // Shows lblLoading (painted at once) or hides it.
    void ShowLoading(bool on);
    // After a ledger was opened: lblLoading hidden, lblNOData shown when no row came.
    void ShowLoaded(const std::unique_ptr<DbQuery>& qry);

    // The print hand-over of `kind` with the set and the period typed.
    LedgerPrintRequest StartPrintRequest(LedgerPrintKind kind) const;

    BookPeriodUi* period_ = nullptr;
};

// ---- pieces the pop-up shares ----

// The light grey background of the panels of a book window.
void GreyBookPanel(QWidget* panel);

// The type of the book windows: the design's 宋体 and, for titles, 楷体_GB2312, as the program
// shows them (Noto Serif CJK SC and AR PL UKai CN).
QFont BookFont(int pixelSize);
QFont BookTitleFont(int pixelSize);
// The account and item lists: a font of fixed-width digits at 13 pixels, so that codes padded
// with blanks line up.
QFont BookListFont();

// A ledger grid laid out from its heads, the widths of its first columns (the others hidden) and
// its row height, one fixed column, with one blank row numbered 1.
void InitLedgerGrid(BookGridWidget* grid, const QStringList& heads, const std::vector<int>& widths,
                    int rowHeight);

// The columns of the general and the detail ledger: 摘要 (6) gives way at the designed size so
// that 借方, 贷方 and 余额 (7-9) are seen whole; the quantity or foreign figures (10-15, the
// detail ledger's) are never narrower than their widest figure.
void SetLedgerColumnRoles(BookGridWidget* grid);

// 锁定至摘要列: with `locked` the columns 0 to 6 (行号 to 摘要) stay in view when the grid scrolls
// sideways and 日 (3) and 附件数 (5) are hidden; otherwise only the row numbers stay, and 日 and
// 附件数 are 30 and 40 wide.  Nothing for a grid of fewer than seven columns.
void LockLedgerToSummary(BookGridWidget* grid, bool locked);

// How a ledger grid draws its cells: the amounts of columns `amounts` ("%12.2n") and the figures
// of columns `figures` ("%14.4n", none when `figures.first` is -1) in their shown form from row
// 1, 摘要 (6) left-aligned, everything else centred and trimmed.
void DrawLedgerCells(BookGridWidget* grid, std::pair<int, int> amounts,
                     std::pair<int, int> figures = {-1, -1});

// Shows the rows of `source` in the grid, numbering the first row 1 when no row came.
void ShowLedgerRows(BookGridWidget* grid, std::shared_ptr<const BookRowSource> source);

// Lets the entries of an account list be scrolled sideways over the list's own width plus 200
// pixels, each drawn whole (never cut to "…"), `itemHeight` pixels high.
void ScrollListSideways(QListWidget* list, int itemHeight);

// Adds an unticked entry with a tick box to `list`.
QListWidgetItem* AddTickableEntry(QListWidget* list, const QString& text);
// The entry clicked, or nothing when there is none or it is ticked (ticked entries are marked
// for printing and show nothing).
QListWidgetItem* ClickedUntickedEntry(QListWidget* list);
// The ticked entries, in list order.
QList<QListWidgetItem*> TickedEntries(QListWidget* list);

// The panel of a list's filters, headed `caption`: its use filter, the filter text and the button
// "过滤", each made with its name.  Enter in the filter text moves to the button (only the button
// filters).
struct FilterPanel {
    QGroupBox* panel = nullptr;
    UseRadioGroup* use = nullptr;
    QLineEdit* text = nullptr;
    QPushButton* button = nullptr;
};
struct FilterPanelNames {
    const char* panel;
    const char* use;
    const char* text;
    const char* button;
};
FilterPanel MakeFilterPanel(QWidget* parent, const QString& caption, const FilterPanelNames& names);

// The account list chkLstKjdm (tickable entries in the list font, scrolled sideways, with the
// hint that a click shows the ledger) under its filter panel `caption` (Panel2 with
// rdoGrpKjkmUse, edtFilter_Kjkm and btnFilter_Kjkm), in one column.
struct AccountListColumn {
    QWidget* column = nullptr;
    FilterPanel filters;
    QListWidget* list = nullptr;
};
AccountListColumn MakeAccountListColumn(QWidget* parent, const QString& caption);

// Shows, read-only, the voucher of the current grid row (year in column 1, month in 2, voucher
// number in 4) of the account set in dbFile; nothing when one of them is empty.
void ShowVoucherOfGridRow(QWidget* parent, const BookGridWidget& grid, const QString& dbFile,
                          const QString& ztName);
