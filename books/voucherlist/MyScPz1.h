#pragma once
// The voucher list 凭证一览表 (TfrmScPz1), behind the launcher command "凭证一览表": the voucher
// lines of one account set and one year that meet the conditions typed on the first page, listed
// on the second with their count and totals; a click on a title sorts the list, a click on a line
// shows its journal details, a double click opens its voucher; the list goes to a workbook, and
// vouchers go to the voucher print settings.  The list stays with the set it was queried on until
// the next query.  The fields of the lines shown are read a block at a time on a thread of their
// own while the window paints and scrolls (WindowReadUi.h): a line not yet read shows as being
// read, and a block that cannot be read is said once and its lines show that they were not read
// until the set can be read again (the next paint or scroll then reads them).  A line another copy
// deleted shows as deleted, and the count and totals are then those of the lines listed as they
// are now.
// It writes nothing.  The rules without widgets: ScPz1Core.h.

#include <memory>

#include <QDialog>

#include "books/ledgers/BookSet.h"
#include "books/voucherlist/ScPz1Core.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookRowSource;
class BookPeriodUi;
class BookUpDown;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class WindowRead;

class TfrmScPz1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScPz1(QWidget* parent = nullptr);
    ~TfrmScPz1() override;

    // ---- components ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // 查询条件
    QWidget* TabSheet2 = nullptr;  // 查询结果
    QLabel* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel4 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblJzYM = nullptr;
    QLineEdit* edtY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    BookUpDown* UpDownM2 = nullptr;
    QLineEdit* edtPzh1 = nullptr;
    QLineEdit* edtPzh2 = nullptr;
    QLineEdit* edtZY = nullptr;
    QLineEdit* edtKM = nullptr;
    QPushButton* btnKM = nullptr;
    QLineEdit* edtFZ = nullptr;
    QPushButton* btnFZ = nullptr;
    QLineEdit* edtJF1 = nullptr;
    QLineEdit* edtJF2 = nullptr;
    QLineEdit* edtDF1 = nullptr;
    QLineEdit* edtDF2 = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    QFrame* Panel6 = nullptr;
    QCheckBox* chkDspALL = nullptr;
    BookGridWidget* DBGrid1 = nullptr;
    QFrame* Panel8 = nullptr;
    QLabel* lblQT1 = nullptr;
    QFrame* Panel7 = nullptr;
    QLabel* lblTotals = nullptr;  // the totals line, on Panel7
    QPushButton* btnToXls = nullptr;

    // ---- state ----
    // The sets of the chooser; the launcher shows the window only when it holds a row.
    std::unique_ptr<DbQuery> qryZtList;
    // The chosen set (PzListDbName and its siblings); dbFile is empty while none is chosen or its
    // database is missing.
    BookSetInfo SetInfo;
    // The open list and the set it was queried on (double click and export read from it).
    std::unique_ptr<ScPz1::LineList> qryPzList;
    BookSetInfo ListSet;
    QString PzListWhere;
    ScPz1::Sort ListSort;

    // How many sets the chooser offers.
    int ChooserRows() const;
    // True while a list holding lines is open.
    bool ListHoldsLines() const;
    // The conditions as typed.
    ScPz1::Conditions TypedConditions() const;

public Q_SLOTS:
    void cmbZTSelect();
    void btnKMClick();
    void btnFZClick();
    // The lines are read on a thread of their own while the window paints (WindowReadUi.h): the
    // set, the conditions and the buttons take no action meanwhile, a second 查询 starts nothing,
    // and a window closed meanwhile shows nothing of the read.  The click returns once the read
    // has started; the list, its totals and its page, or the failure's message, come when it
    // ends.
    void btnQueryClick();
    // Starts the read of the list of the conditions typed; false when none starts (a read
    // already running, or a bound that is no number: that is refused with the program's message
    // for it, its field focused, and the list shown stays with its totals).  The lines shown and
    // their totals go when the read starts; a read that fails leaves neither.
    bool OpenPzListQuery();
    void InitPzListGrid();
    // A click on a title sorts the list by its column (again: in reverse), read on a thread of its
    // own as the lines are (WindowReadUi.h): the titles, the conditions and the buttons that read
    // take no action meanwhile, and a window closed meanwhile shows nothing of it.  Lines another
    // copy changed since the query are shown as they are now, sorted, with their count and totals.
    // A sort that cannot read the set says the sort failed, and why; the order shown then stays.
    void DBGrid1TitleClick(int col);
    void DBGrid1MouseUp(Qt::MouseButton button);
    // A double click on a line opens its voucher; on a line being read, not read or deleted by
    // another copy it says so instead.
    void DBGrid1DblClick(int row);
    void chkDspALLClick();
    // 导出到Excel: the whole list read again from its set, in the order shown, on a thread of its
    // own as the lines are, then written to a workbook of the operator's folder.
    void btnToXlsClick();
    void btnPrintClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildConditionsPage();
    QWidget* BuildResultPage();
    void WireForm();
    bool SetWithDatabase() const;
    // Says that the condition `bound` is no number and puts the keyboard in its field.
    void RefuseNoNumber(ScPz1::Bound bound);
    // Shows no lines: the grid's rows are let go before the list is closed.
    void CloseList();
    // The grid's rows of the list, whose lines not yet read are asked for as they are shown.
    std::shared_ptr<const BookRowSource> ListRows();
    // The line `recNo` was asked for by the grid before it was read: its block is read next.
    void LineWanted(int recNo);
    // Starts the read of the block of the line last wanted, on a thread of its own while the
    // window paints (WindowReadUi.h), unless one runs or the line is held; a line of a failed
    // block is read again only once the set can be read at once, and only when no line wanted
    // is still to be read.
    void ReadWantedBlock();
    // Gives the list the block read, with the count and totals read with it; one that failed is
    // said once, with the reason (a read again that failed is not said again).
    void TakeBlock(const std::shared_ptr<ScPz1::LineList::BlockRead>& read, const QString& failure);
    // Shows the list read from `set`, with its totals, on the result page.
    void ShowPzList(const BookSetInfo& set, std::unique_ptr<ScPz1::LineList> list);
    // Shows the list in the order of `sort`, with its count and totals.
    void ShowSortedList(const ScPz1::Sort& sort);
    // The journal details and the titles of columns 13 to 16 for the grid's line `row`.
    void ShowLineDetails(int row);
    // The designed width of a column, widened to its title where the title needs more.
    int TitleWidth(const ScPz1::Column& column) const;
    // The title row and the lines 30 pixels high.
    void SetRowHeights();
    // The Enter, Down and Up path of the condition fields.
    void MoveAlongPath(QObject* field, int key);

    BookPeriodUi* period_ = nullptr;
    WindowRead* reader_ = nullptr;       // reads on a thread while the window paints
    WindowRead* blockReader_ = nullptr;  // reads the shown lines' blocks likewise
    int wantedLine_ = 0;                 // the line the grid last asked for, not yet read
    int failedLine_ = 0;                 // the line of a failed block it last asked for
    bool blockQueued_ = false;           // its read is to start from the event loop
    bool sayingBlockFailure_ = false;    // a block's failure is being said
    int isAutoField_ = -1;
    int pzhField_ = -1;
};
