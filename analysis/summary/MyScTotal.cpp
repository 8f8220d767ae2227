/*
 * Runs a summary query over one account set and shows the result in a grid that can be exported.
 * The conditions page gathers the set, the period, the ordered items and the bounds; confirming
 * checks them, opens the statement in a WindowRead run and fills the grid from its completion
 * callback. FillTotalGrid turns the result into a plain table or a cross table, and the display,
 * column and export methods work on the one that is held. TotalGridPivot, TotalFirstDataCol and
 * that table have to change together, because the grid's callbacks choose texts, alignment and
 * colours by them.
 */
#include "analysis/summary/MyScTotal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analysis/shared/AnalysisWindowParts.h"
#include "analysis/summary/MyScGridColHide.h"
#include "analysis/summary/TotalPivot.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookRadioGroup.h"
#include "books/toolkit/BookRowSource.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/WindowReadUi.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"
#include "core/workbook/GridExportWindow.h"

using namespace ScTotal;
using AnalysisParts::Named;

namespace {

// The data rows of the plain table, read by the grid when it draws them.
class PlainRows final : public BookRowSource {
public:
    explicit PlainRows(std::shared_ptr<const PlainTable> table) : table_(std::move(table)) {}
    // Row 0 of the table is its heading, which ShowTotalGrid writes into the grid itself. Data row
    // 0 is therefore table row 1, and a table of 5 rows has 4 data rows.
    int RowCount() const override { return table_->RowCount() - 1; }
    QString Cell(int dataRow, int col) const override { return table_->Cell(col, dataRow + 1); }

private:
    // Shared ownership keeps the table alive for as long as the grid holds this source, even after
    // FillTotalGrid has reset the window's own pointer.
    std::shared_ptr<const PlainTable> table_;
};

// The heading rows 1 and 2, the key rows and the "合计" row of the column-dimension table.
class PivotRows final : public BookRowSource {
public:
    explicit PivotRows(std::shared_ptr<const PivotTable> table) : table_(std::move(table)) {}
    // Table row 0, the column numbers, goes into the grid's head and is left out here, so data row
    // 0 is heading row 1.
    int RowCount() const override { return table_->RowCount() - 1; }
    QString Cell(int dataRow, int col) const override { return table_->Cell(col, dataRow + 1); }

private:
    std::shared_ptr<const PivotTable> table_;
};

QFrame* Panel(QWidget* parent, const char* name) {
    return AnalysisParts::FlatPanel(parent, name);  // the panels lose their bevels
}

}  // namespace

TfrmScTotal::TfrmScTotal(QWidget* parent) : QDialog(parent) {
    AnalysisParts::SetUpWindow(this, "frmScTotal", kTitle, 12);
    // The order matters: WireForm connects and filters the widgets that BuildForm creates, and the
    // reset below writes into them.
    BuildForm();
    WireForm();
    // Creation: the first page, the defaults, every set that is not hidden (paused ones too),
    // none chosen.
    ResetTotalConditions();
    FillZtComboBox(qryZtList, cmbZT, true);
    PageControl1->setCurrentIndex(0);
    cmbZT->setFocus();
}

// Defined here, where TfrmScGridColHide is a complete type, as deleting it through a unique_ptr
// requires.
TfrmScTotal::~TfrmScTotal() = default;

int TfrmScTotal::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

// ---- layout ----

void TfrmScTotal::BuildForm() {
    PageControl1 = Named(new QTabWidget(this), QStringLiteral("PageControl1"));
    // The pages are created without a parent; addTab hands them to the tab widget, which then owns
    // them.
    TabSheet1 = Named(new QWidget, QStringLiteral("TabSheet1"));
    TabSheet2 = Named(new QWidget, QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("设置汇总的条件"));
    PageControl1->addTab(TabSheet2, QStringLiteral("输出汇总结果"));

    BuildConditionsPage();
    BuildResultPage();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    // The designed client area; the window may grow, never shrink below it.
    resize(972, 666);
    setMinimumSize(972, 666);
}

// The conditions page: the set, the period, the items, the interval and the buttons.
void TfrmScTotal::BuildConditionsPage() {
    // The set and the period.
    AnalysisParts::SetPeriodNames names;
    names.monthsLabel = "lblJzYM";
    names.month1 = "edtM1";
    names.upDownMonth1 = "UpDownM1";
    names.month2 = "edtM2";
    names.upDownMonth2 = "UpDownM2";
    names.comboWidth = 220;
    // The set and period inputs come ready made. The members below only copy their pointers, and
    // period_ later does the field checks in btnConfirmClick.
    const AnalysisParts::SetPeriodInputs in = AnalysisParts::BuildSetPeriod(TabSheet1, this, names);
    cmbZT = in.cmbZT;
    lblJzYM = in.monthsLabel;
    edtY = in.edtY;
    edtM1 = in.edtM1;
    edtM2 = in.edtM2;
    UpDownY = in.upDownY;
    UpDownM1 = in.upDownM1;
    UpDownM2 = in.upDownM2;
    period_ = in.period;
    QHBoxLayout* setRow = in.setRow;
    // Position 0 puts the label ahead of whatever the row already holds; the same goes for the
    // period row.
    setRow->insertWidget(0, new QLabel(QStringLiteral("选择账套："), TabSheet1));
    QHBoxLayout* periodRow = in.periodRow;
    periodRow->insertWidget(0, new QLabel(QStringLiteral("统计年份："), TabSheet1));

    // The items with their order labels.
    pnl_Order = Panel(TabSheet1, "pnl_Order");
    pnl_Item = Panel(TabSheet1, "pnl_Item");
    auto* items = new QGridLayout;
    items->setHorizontalSpacing(12);
    items->setVerticalSpacing(6);
    items->addWidget(new QLabel(QStringLiteral("汇总顺序"), TabSheet1), 0, 0, Qt::AlignCenter);
    items->addWidget(new QLabel(QStringLiteral("汇总项目"), TabSheet1), 0, 1);
    for (int k = 1; k <= TotalItemKinds; ++k) {
        // A reference to the array slot, so that the widget created next is stored in the member.
        // Kinds count from 1 and slots from 0: kind 7 is in slot 6.
        QLabel*& order = lblOrder[static_cast<size_t>(k - 1)];
        order = Named(new QLabel(pnl_Order), QStringLiteral("lblOrder%1").arg(k));
        order->setFixedWidth(40);
        order->setAlignment(Qt::AlignCenter);
        order->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
        QCheckBox*& box = chkItem[static_cast<size_t>(k - 1)];
        // The captions start with the default measure; rdoGrpNumClick renews the one of the
        // interval item when another measure is chosen.
        box = Named(new QCheckBox(ItemCaption(k, kDefaultMeasure), pnl_Item),
                    QStringLiteral("chkItem%1").arg(k));
        // Item k stands in layout row k, below the captions in row 0. The bounds panel is added at
        // row 7 to stand beside item 7, so a change in the numbering has to move it too.
        items->addWidget(order, k, 0);
        items->addWidget(box, k, 1);
    }

    // The interval measure and its bounds, beside item 7.
    rdoGrpNum =
        Named(new BookRadioGroup(MeasureItems(), 6, TabSheet1), QStringLiteral("rdoGrpNum"));
    rdoGrpNum->SetItemIndex(kDefaultMeasure);
    pnl_Interval = Panel(TabSheet1, "pnl_Interval");
    auto* bounds = new QHBoxLayout(pnl_Interval);
    bounds->setContentsMargins(0, 0, 0, 0);
    bounds->addWidget(new QLabel(QStringLiteral("数值区段："), pnl_Interval));
    for (int i = 0; i < 4; ++i) {
        QLineEdit*& edit = edtDJ[static_cast<size_t>(i)];
        edit = Named(new QLineEdit(pnl_Interval), QStringLiteral("edtDJ%1").arg(i + 1));
        edit->setFixedWidth(90);
        KeyFilter::InstallNumber(edit, 3, 2);
        bounds->addWidget(edit);
    }
    bounds->addStretch();
    items->addWidget(rdoGrpNum, 2, 2, 1, 1);
    items->addWidget(pnl_Interval, 7, 2);
    items->setColumnStretch(2, 1);

    chkLastAsCol = Named(
        new QCheckBox(
            QStringLiteral("最后一个勾选项目作为列名  ← 具体含义请点击下方的 [操作说明] 查看"),
            TabSheet1),
        QStringLiteral("chkLastAsCol"));
    // Stays hidden; FillTotalGrid puts the values that head the cross table's columns into it.
    lstLastItem = Named(new QListWidget(TabSheet1), QStringLiteral("lstLastItem"));
    lstLastItem->hide();
    prgBar1 = Named(new QProgressBar(TabSheet1), QStringLiteral("prgBar1"));
    // The range changes with the stage: 0 to 10 around a run, 0 to 0 (Qt's busy display) while the
    // statement runs, and the table's own range while a cross table is built.
    prgBar1->setRange(0, 100);
    prgBar1->setValue(0);
    prgBar1->setTextVisible(false);
    prgBar1->setFixedHeight(14);

    btnHelp =
        Named(new QPushButton(QStringLiteral("操作说明"), TabSheet1), QStringLiteral("btnHelp"));
    btnClear =
        Named(new QPushButton(QStringLiteral("条件清空"), TabSheet1), QStringLiteral("btnClear"));
    btnConfirm =
        Named(new QPushButton(QStringLiteral("确定"), TabSheet1), QStringLiteral("btnConfirm"));
    btnClose =
        Named(new QPushButton(QStringLiteral("退出"), TabSheet1), QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClear);
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnClose);
    for (QPushButton* b : {btnHelp, btnClear, btnConfirm, btnClose}) {
        b->setAutoDefault(true);
        b->setMinimumWidth(90);
    }
    // Enter on a button presses it (every button is an auto-default one, none the default).

    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(16, 12, 16, 12);
    page1->setSpacing(10);
    page1->addLayout(setRow);
    page1->addLayout(periodRow);
    page1->addLayout(items);
    page1->addWidget(chkLastAsCol);
    page1->addStretch();
    page1->addWidget(prgBar1);
    page1->addLayout(buttons);
}

// The result page: what is shown, the grid and the export buttons.
void TfrmScTotal::BuildResultPage() {
    pnl_DspALL = Panel(TabSheet2, "pnl_DspALL");
    chkLockLeft = Named(new QCheckBox(QStringLiteral("锁定左侧列"), pnl_DspALL),
                        QStringLiteral("chkLockLeft"));
    chkJfSL =
        Named(new QCheckBox(QStringLiteral("借方数量"), pnl_DspALL), QStringLiteral("chkJfSL"));
    chkJfDJ =
        Named(new QCheckBox(QStringLiteral("借方单价"), pnl_DspALL), QStringLiteral("chkJfDJ"));
    chkJfJE =
        Named(new QCheckBox(QStringLiteral("借方金额"), pnl_DspALL), QStringLiteral("chkJfJE"));
    chkDfSL =
        Named(new QCheckBox(QStringLiteral("贷方数量"), pnl_DspALL), QStringLiteral("chkDfSL"));
    chkDfDJ =
        Named(new QCheckBox(QStringLiteral("贷方单价"), pnl_DspALL), QStringLiteral("chkDfDJ"));
    chkDfJE =
        Named(new QCheckBox(QStringLiteral("贷方金额"), pnl_DspALL), QStringLiteral("chkDfJE"));
    auto* shown = new QHBoxLayout(pnl_DspALL);
    shown->setContentsMargins(4, 2, 4, 2);
    shown->addWidget(chkLockLeft);
    shown->addSpacing(30);
    shown->addWidget(new QLabel(QStringLiteral("显示："), pnl_DspALL));
    for (QCheckBox* box : {chkJfSL, chkJfDJ, chkJfJE, chkDfSL, chkDfDJ, chkDfJE}) {
        // All six figures start out shown. ApplyTotalColumnDisplay reads the boxes in this same
        // order, debit before credit.
        box->setChecked(true);
        shown->addWidget(box);
    }
    shown->addStretch();
    StringGrid1 = Named(new BookGridWidget(TabSheet2), QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid1->SetDefaultRowHeight(30);
    // This callback and the two below read TotalGridPivot and TotalFirstDataCol when they are
    // called, so they are set once here and follow each new result by themselves.
    StringGrid1->cellText = [this](int col, int row, const QString& text) {
        if (TotalGridPivot) {
            return PivotCellText(col, row, TotalFirstDataCol, text);
        }
        return PlainCellText(col, row, StringGrid1->ColCount(), text);
    };
    StringGrid1->cellAlignment = [this](int col, int row) -> Qt::Alignment {
        // Only a plain table can have cells aligned to the left; the cross table is centred
        // throughout.
        const bool left = !TotalGridPivot && PlainCellLeft(col, row, StringGrid1->ColCount());
        return (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    };
    // The cross layout's heading rows: the value headings in the colours of their groups.
    StringGrid1->cellFill = [this](int col, int row) -> QColor {
        // A plain table, and the rows of a cross table from kPivotHeadRows on, get an invalid
        // QColor, which means no colour from here.
        if (!TotalGridPivot || row >= kPivotHeadRows) {
            return {};
        }
        if (row == 1 && col >= TotalFirstDataCol) {
            return QColor::fromRgb(PivotHeadingColor(col, TotalFirstDataCol));
        }
        // The remaining heading cells, the key columns of row 1 among them, are grey.
        return QColor(236, 236, 236);
    };
    Panel1 = Named(new QLabel(TabSheet2), QStringLiteral("Panel1"));
    btnGridColHide = Named(new QPushButton(QStringLiteral("不导出某些列"), TabSheet2),
                           QStringLiteral("btnGridColHide"));
    btnToXls = Named(new QPushButton(QStringLiteral("导出到 Excel"), TabSheet2),
                     QStringLiteral("btnToXls"));
    for (QPushButton* b : {btnGridColHide, btnToXls}) {
        b->setAutoDefault(true);
        b->setMinimumWidth(110);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Panel1, 1);
    bottom->addWidget(btnGridColHide);
    bottom->addWidget(btnToXls);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(4, 4, 4, 4);
    page2->setSpacing(4);
    page2->addWidget(pnl_DspALL);
    page2->addWidget(StringGrid1, 1);
    page2->addLayout(bottom);
}

void TfrmScTotal::WireForm() {
    // Qt emits activated for a choice by the user and not for a change made by code, so filling
    // the chooser does not run cmbZTSelect.
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    for (int k = 1; k <= TotalItemKinds; ++k) {
        // Unlike toggled, clicked is not emitted by setChecked. Code that changes a box, as
        // ResetTotalConditions does, has to call SetTotalItemOrder itself.
        connect(chkItem[static_cast<size_t>(k - 1)], &QCheckBox::clicked, this,
                [this, k] { SetTotalItemOrder(k); });
    }
    connect(rdoGrpNum, &BookRadioGroup::Clicked, this, &TfrmScTotal::rdoGrpNumClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmScTotal::ResetTotalConditions);
    connect(btnConfirm, &QPushButton::clicked, this, &TfrmScTotal::btnConfirmClick);
    // Leaving by close() goes through closeEvent, which frees the help window, the column hide
    // dialog and the list of sets.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmScTotal::btnHelpClick);
    for (QCheckBox* box : {chkLockLeft, chkJfSL, chkJfDJ, chkJfJE, chkDfSL, chkDfDJ, chkDfJE}) {
        connect(box, &QCheckBox::clicked, this, &TfrmScTotal::ApplyTotalColumnDisplay);
    }
    connect(btnToXls, &QPushButton::clicked, this, &TfrmScTotal::btnToXlsClick);
    connect(btnGridColHide, &QPushButton::clicked, this, &TfrmScTotal::btnGridColHideClick);
    // Enter moves on from the fields and boxes (the year and the first month move on by their
    // period input when the key is released; their press goes no further).
    QList<QWidget*> movesOn{cmbZT,   edtY,    edtM1,   edtM2,   chkLastAsCol, chkLockLeft,
                            chkJfSL, chkJfDJ, chkJfJE, chkDfSL, chkDfDJ,      chkDfJE};
    for (QCheckBox* box : chkItem) {
        movesOn << box;
    }
    for (QLineEdit* edit : edtDJ) {
        movesOn << edit;
    }
    for (QWidget* widget : movesOn) {
        widget->installEventFilter(this);
    }
    // While the statement runs, nothing that changes what is read takes action.
    std::vector<QWidget*> inputs{cmbZT,       edtY,     UpDownY,      edtM1,     UpDownM1,
                                 edtM2,       UpDownM2, pnl_Interval, rdoGrpNum, chkLastAsCol,
                                 lstLastItem, btnClear, btnConfirm};
    inputs.insert(inputs.end(), chkItem.begin(), chkItem.end());
    reader_ = new WindowRead(this, std::move(inputs));
}

bool TfrmScTotal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (watched == edtY || watched == edtM1)) {
            return true;  // the period input moves on when the key is released
        }
        // The other watched widgets pass the focus on at once. Returning true uses the key up, so
        // QDialog's own handling of Enter, which can press an auto-default button, does not see
        // it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScTotal::closeEvent(QCloseEvent* event) {
    // The help window and the column hide dialog go with the window.
    FreeHelp();
    frmScGridColHide.reset();
    CloseQuery(qryZtList, true);
    QDialog::closeEvent(event);
}

// ---- handlers ----

void TfrmScTotal::cmbZTSelect() {
    const std::optional<BookSetInfo> chosen =
        AnalysisParts::ChosenSet(qryZtList, cmbZT->currentIndex() >= 0, cmbZT->currentText());
    // Without a record for the entry, the fields of the set chosen before stay as they are.
    if (!chosen) {
        return;
    }
    TotalDbName = chosen->dbFile;
    TotalBeginYear = chosen->beginYear;
    TotalBeginMonth = chosen->beginMonth;
    TotalJzYear = chosen->jzYear;
    TotalJzMonth = chosen->jzMonth;
    edtY->setText(QString::number(TotalJzYear));
    // When this test fails, TotalDbName is left empty, which makes btnConfirmClick return before
    // it reads anything. The year and month members still hold the values of the chosen set.
    if (!ZtDbExists(TotalDbName, true)) {
        TotalDbName.clear();
        lblJzYM->clear();
        return;
    }
    lblJzYM->setText(BookSetMonthsText(*chosen));
}

void TfrmScTotal::SetTotalItemOrder(int kind) {
    TotalOrder.Set(kind, chkItem[static_cast<size_t>(kind - 1)]->isChecked());
    // Every label is written again from TotalOrder, not only that of the clicked kind, so that a
    // place which shifts with this change shows at once.
    for (int k = 1; k <= TotalItemKinds; ++k) {
        lblOrder[static_cast<size_t>(k - 1)]->setText(TotalOrder.Label(k));
    }
}

void TfrmScTotal::rdoGrpNumClick() {
    // The interval item's caption depends on the measure, so each choice renews it.
    // ResetTotalConditions calls this itself after setting the index.
    chkItem[kInterval - 1]->setText(ItemCaption(kInterval, rdoGrpNum->ItemIndex()));
}

// Runs at creation and from btnClear. The measure, the items and the bounds go back to their
// defaults; the set and the period are not touched.
void TfrmScTotal::ResetTotalConditions() {
    rdoGrpNum->SetItemIndex(kDefaultMeasure);
    rdoGrpNumClick();
    for (int k = 1; k <= TotalItemKinds; ++k) {
        chkItem[static_cast<size_t>(k - 1)]->setChecked(false);
        // setChecked above emits no clicked, so the order and the labels are brought into line by
        // hand, one kind at a time.
        SetTotalItemOrder(k);
    }
    TotalOrder.Clear();
    // A default-built Conditions supplies the starting bounds, so their values are kept in that
    // type and not repeated here.
    const ScTotal::Conditions defaults;
    for (size_t i = 0; i < 4; ++i) {
        edtDJ[i]->setText(defaults.bounds[i]);
    }
}

// The type is written with its namespace because inside the class the method of the same name
// hides it.
ScTotal::Conditions TfrmScTotal::Conditions() const {
    // A copy by value of what the page shows. The run works on this copy, so a field changed later
    // has no effect on it. The year and months are trimmed; the bounds are passed as typed.
    ScTotal::Conditions c;
    c.order = TotalOrder;
    c.measure = rdoGrpNum->ItemIndex();
    for (size_t i = 0; i < 4; ++i) {
        c.bounds[i] = edtDJ[i]->text();
    }
    c.lastAsCol = chkLastAsCol->isChecked();
    c.year = edtY->text().trimmed();
    c.month1 = edtM1->text().trimmed();
    c.month2 = edtM2->text().trimmed();
    return c;
}

void TfrmScTotal::btnConfirmClick() {
    // One run at a time: a click that still gets here during a run is dropped.
    if (reader_->Running()) {
        return;
    }
    if (cmbZT->currentIndex() < 0) {
        ShowInformation(QStringLiteral("请选择一个账套！"));
        return;
    }
    // Empty when cmbZTSelect found no database for the chosen set; there is nothing to open then.
    if (TotalDbName.isEmpty()) {
        return;
    }
    // The period as the fields' own checks take it (a pasted or typed text never reaches the
    // statement unchecked).
    for (BookPeriodUi::Field f : {BookPeriodUi::Year, BookPeriodUi::Month1, BookPeriodUi::Month2}) {
        if (!period_->Check(f)) {
            // Indexed by the Field value, so this array has to follow the order of that enum. The
            // first field that fails gets the focus and the later ones are not checked.
            QLineEdit* edits[] = {edtY, edtM1, edtM2};
            PageControl1->setCurrentIndex(0);
            edits[f]->setFocus();
            return;
        }
    }
    prgBar1->setRange(0, 10);
    prgBar1->setValue(0);
    Panel1->clear();
    const ScTotal::Conditions c = Conditions();
    TotalItemCount = c.order.Count();
    if (CheckTotalItems(c) == CheckResult::Stop) {
        return;
    }
    // The set is taken before the run: the result keeps it whatever the chooser shows later.  The
    // run and the window share what is read: a window destroyed meanwhile leaves it to the run.
    struct TotalRead {
        TotalResult result;
        QString error;
        bool opened = false;
    };
    auto read = std::make_shared<TotalRead>();
    const QString db = TotalDbName;
    const QString setName = cmbZT->currentText().trimmed();
    prgBar1->setRange(0, 0);  // busy
    (void)reader_->Start(
        [read, db, c] {
            // The checks have passed: building the statement shows nothing.
            const LinePlan plan =
                ChooseLinePlan(db, c.year.trimmed().toInt(), c.month1.trimmed().toInt(),
                               c.month2.trimmed().toInt());
            const std::optional<TotalStatement> statement = BuildTotalSql(c, plan);
            // Without a statement, opened stays false and error stays empty; the callback below
            // reports that in the same way as a failed opening.
            read->opened = statement && OpenTotal(db, *statement, &read->result, &read->error);
        },
        [this, read, setName, c](const QString& failure) {
            // Only a window still open gets here: one closed meanwhile shows nothing of the run.
            prgBar1->setRange(0, 10);
            prgBar1->setValue(0);
            // failure tells of the run itself, opened of the query. If both have something to say,
            // the text of failure is the one shown.
            if (!failure.isEmpty() || !read->opened) {
                // The previous result stays.
                ShowError(DbFailureText(QStringLiteral("汇总统计的查询无法打开！"),
                                        failure.isEmpty() ? read->error : failure));
                return;
            }
            // Set only on success, so the name used for the export belongs to the result on
            // display. The result is then moved out of the shared struct, as nothing reads it
            // there again.
            TotalSetName = setName;
            FillTotalGrid(c, std::move(read->result));
        });
}

void TfrmScTotal::FillTotalGrid(const ScTotal::Conditions& c, ScTotal::TotalResult result) {
    const bool pivot = c.lastAsCol;
    QStringList values;
    const int lastKind = c.order.LastKind();
    const QString valueColumn = TotalCaption(lastKind, c.measure);
    if (pivot) {
        // One group of columns is made for each of these values, so they are needed before the
        // column counts below and before the table is built.
        values = ValueList(result, lastKind, valueColumn);
        lstLastItem->clear();
        lstLastItem->addItems(values);
        // With no value to head a column there can be no cross table: the box is unticked, and the
        // method returns below with an empty grid.
        if (values.isEmpty()) {
            chkLastAsCol->setChecked(false);
        }
    }
    TotalItemCount = c.order.Count();
    TotalFirstDataCol = FirstDataCol(c.order, pivot);
    // Each value of a cross table brings six figure columns, so 3 values give 6 * 3 = 18 data
    // columns; a plain table has just the six.
    TotalDataColCount = pivot ? 6 * static_cast<int>(values.size()) : 6;
    // The grid is cleared.
    TotalPivot.reset();
    TotalPlain.reset();
    TotalGridPivot = false;
    // Both tables are gone and the flag is false by now, so either early return below leaves an
    // empty grid and not the previous result.
    ShowTotalGrid();
    if (result.IsEmpty()) {
        ShowInformation(NoDataText(c));
        return;
    }
    // There are rows, but none gave a value for the last item; the no-data message above is not
    // shown for this case.
    if (pivot && values.isEmpty()) {
        return;
    }
    if (pivot) {
        // The bar steps with the table's stages, shown (which paints it at once) at most every
        // kBarStepMs, so that a table of many rows is not held up by painting its bar; the
        // last stage's range is the bar's at the end, set full.
        constexpr qint64 kBarStepMs = 40;
        QElapsedTimer shown;
        shown.start();
        // -1 means that no stage has reported yet; showRange then leaves the bar's range alone.
        int range = -1;
        auto showRange = [this, &range] {
            if (range >= 0 && prgBar1->maximum() != range) {
                prgBar1->setRange(0, range);
            }
        };
        // The callback holds references to the locals above, so it is good only within this block,
        // while the table is being built. It notes each range even when the step is not shown, so
        // that the last one is known afterwards.
        TotalPivot = std::make_shared<const PivotTable>(
            result, lastKind, valueColumn, TotalFirstDataCol, values,
            [this, &shown, &range, &showRange](int position, int maximum) {
                range = maximum;
                if (!shown.hasExpired(kBarStepMs)) {
                    return;
                }
                showRange();
                prgBar1->setValue(position);
                shown.restart();
            });
        // A table finished within kBarStepMs may never have updated the bar, so the last range
        // noted is applied here before the bar is set full.
        showRange();
        prgBar1->setValue(prgBar1->maximum());
    } else {
        // The result is moved into shared ownership, not copied, so it must not be used after this
        // line.
        TotalPlain = std::make_shared<const PlainTable>(
            std::make_shared<const TotalResult>(std::move(result)));
    }
    // Set only once the table exists, since ShowTotalGrid picks the table by this flag.
    // ShowTotalGrid then sets the table's own widths, and ApplyTotalColumnDisplay has to follow it
    // to adjust them to the boxes; in the reverse order those widths would be overwritten.
    TotalGridPivot = pivot;
    ShowTotalGrid();
    ApplyTotalColumnDisplay();
    PageControl1->setCurrentIndex(1);
}

void TfrmScTotal::ShowTotalGrid() {
    if (!HasTotalGrid()) {
        StringGrid1->SetFixedRows(0);
        StringGrid1->SetRowCount(2);
        StringGrid1->ClearData();
        return;
    }
    StringGrid1->hide();  // painted once, when filled
    if (!TotalGridPivot) {
        const int cols = TotalPlain->ColCount();
        // Heads and widths address columns by number, so the column count is set before them; the
        // cross table below does the same.
        StringGrid1->SetColCount(cols);
        StringGrid1->SetDataSource(std::make_shared<PlainRows>(TotalPlain));
        for (int c = 0; c < cols; ++c) {
            StringGrid1->SetCells(c, 0, TotalPlain->Heads()[c]);
        }
        StringGrid1->SetColWidths(TotalPlain->Widths());
        StringGrid1->SetFixedRows(0);
    } else {
        // Row 0 (the column numbers) is the grid's head; rows 1 and 2 stay above the key rows,
        // the key names reaching down over row 2.
        const int cols = TotalPivot->ColCount();
        StringGrid1->SetColCount(cols);
        StringGrid1->SetDataSource(std::make_shared<PivotRows>(TotalPivot));
        for (int c = 0; c < cols; ++c) {
            StringGrid1->SetCells(c, 0, TotalPivot->Cell(c, 0));
        }
        StringGrid1->SetColWidths(TotalPivot->Widths());
        // kPivotHeadRows counts row 0 as well, which is the grid's own head, hence one less.
        StringGrid1->SetFixedRows(kPivotHeadRows - 1);
        // Column 0 gets no span. With TotalFirstDataCol at 4, columns 1 to 3 are joined over rows
        // 1 and 2.
        for (int c = 1; c < TotalFirstDataCol; ++c) {
            StringGrid1->SetSpan(c, 1, 1, 2);
        }
    }
    // One fixed column to begin with; ApplyTotalColumnDisplay widens this when chkLockLeft is
    // ticked.
    StringGrid1->SetFixedCols(1);
    StringGrid1->show();
}

void TfrmScTotal::ApplyTotalColumnDisplay() {
    if (!HasTotalGrid()) {
        return;
    }
    // Locking fixes all columns before the first figure column: with TotalFirstDataCol at 4 these
    // are columns 0 to 3.
    StringGrid1->SetFixedCols(chkLockLeft->isChecked() ? TotalFirstDataCol : 1);
    QStringList heads;
    // FigureWidths works from the column headings, for which the cross table's row 2 is used; the
    // plain table has a single row of heads.
    if (TotalGridPivot) {
        for (int c = 0; c < TotalPivot->ColCount(); ++c) {
            heads << TotalPivot->Cell(c, 2);
        }
    } else {
        heads = TotalPlain->Heads();
    }
    // The flags are told apart by position alone: quantity, price and amount for debit, then the
    // same for credit.
    const std::array<bool, 6> shown{chkJfSL->isChecked(), chkJfDJ->isChecked(),
                                    chkJfJE->isChecked(), chkDfSL->isChecked(),
                                    chkDfDJ->isChecked(), chkDfJE->isChecked()};
    const std::vector<std::optional<int>> widths = FigureWidths(heads, shown);
    std::vector<int> set;
    bool changed = false;
    for (size_t c = 0; c < widths.size(); ++c) {
        const int col = static_cast<int>(c);
        // A column for which FigureWidths gives no width keeps its present one, so a -1 set there
        // by the column hide dialog is carried over.
        set.push_back(widths[c] ? *widths[c] : StringGrid1->ColWidths(col));
        changed = changed || set.back() != StringGrid1->ColWidths(col);
    }
    // All widths go in with one call, and only if at least one differs, so a click that alters no
    // width leaves the grid alone.
    if (changed) {
        StringGrid1->SetColWidths(set);
    }
}

void TfrmScTotal::btnHelpClick() {
    ShowHelp(kHelpTopic);
}

GridData TfrmScTotal::ExportData() const {
    if (!HasTotalGrid()) {
        return {};
    }
    // The cells come from the held table, while the fixed columns and widths come from the grid as
    // it stands. Locking, the display boxes and the column hide dialog thus all carry over into
    // the export.
    GridData data = TotalGridPivot ? TotalPivot->ToGridData() : TotalPlain->ToGridData();
    data.fixedCols = StringGrid1->FixedCols();
    for (int c = 0; c < data.ColCount(); ++c) {
        // A hidden column's -1 becomes 0 and a width of 120 stays 120. A column the grid does not
        // have also gets 0.
        data.colWidths[static_cast<size_t>(c)] =
            c < StringGrid1->ColCount() ? std::max(StringGrid1->ColWidths(c), 0) : 0;
    }
    return data;
}

void TfrmScTotal::btnToXlsClick() {
    if (!HasTotalGrid()) {
        ShowInformation(kTooFewRowsMsg);
        return;
    }
    // The name is built from the set of the result shown, even if another set has been chosen
    // since the run.
    ExportStringGrid(ExportData(), ExportName(TotalSetName), QString());
}

void TfrmScTotal::btnGridColHideClick() {
    if (!frmScGridColHide) {
        // Created on first use without a parent, so this unique_ptr is its only owner. closeEvent
        // destroys it, and a later click builds a new one.
        frmScGridColHide = std::make_unique<TfrmScGridColHide>();
    }
    frmScGridColHide->SetGrid(StringGrid1);
    // The dialog writes the new widths straight into StringGrid1, where ExportData reads them, so
    // nothing has to be taken from it here.
    KeyWindow::Run(*frmScGridColHide);
}
