/*
 * Fills a grid with one account set's debit and credit totals, the grid reading its rows from an
 * open query instead of holding copies. A click on a set runs the whole path: take the set, open
 * the query, empty and lay out the grid, attach the rows. A changed period or level only empties
 * the grid and leaves the query open, and JdShown records which of the two states holds. The rows,
 * the column sums and the voucher counts are replaced together, and the grid has to let go of its
 * rows before the query is closed.
 */
#include "books/summaries/MyScJd2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/ledgers/BookWindowCommon.h"
#include "books/summaries/SummarySet.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "core/db/MyDBUtils.h"

TfrmScJd2::TfrmScJd2(QWidget* parent)
    : SetListWindow(QStringLiteral("frmScJd2"), JdSummary::kTitle, parent) {
    // The order matters: WireForm connects the widgets BuildForm creates, and InitJdGrid reads the
    // level buttons and the check box to choose the column widths.
    BuildForm();
    WireForm();
    // Creation: the grid, the notices hidden, the sets of the list (paused ones included).
    InitJdGrid();
    lblLoading->hide();
    lblNOData->hide();
    chkDspALL->setVisible(rdoFZ->isChecked());
    JdQueryName = JdSummary::QueryName(Level());
    FillSetList();
    lstZT->setFocus();
}

// qryJd is a member and is destroyed right after this body, while the grid is a child widget that
// lives on until the QWidget base destructor. The window can also be deleted without a close
// event, so the rows are let go here as well.
TfrmScJd2::~TfrmScJd2() {
    StringGrid1->SetRowCount(2);  // before the summary rows it may read are freed
}

void TfrmScJd2::BuildForm() {
    lblTitle = Named(new QLabel(JdSummary::kTitle, this), "lblTitle");
    QFont titleFont = font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    // The period and the level.
    auto* Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    QHBoxLayout* p1 = MakePeriodRow(Panel1);
    p1->setContentsMargins(6, 4, 6, 4);
    p1->addSpacing(24);
    p1->addWidget(new QLabel(QStringLiteral("科目类别："), Panel1));
    rdoZZ = Named(new QRadioButton(QStringLiteral("总帐科目"), Panel1), "rdoZZ");
    rdoMX = Named(new QRadioButton(QStringLiteral("明细科目"), Panel1), "rdoMX");
    rdoFZ = Named(new QRadioButton(QStringLiteral("辅助科目"), Panel1), "rdoFZ");
    // The group is exclusive, so checking one level unchecks the others; Level() relies on this
    // when it tests only two of the three buttons.
    auto* levels = new QButtonGroup(Panel1);
    for (QRadioButton* r : {rdoZZ, rdoMX, rdoFZ}) {
        levels->addButton(r);
        p1->addWidget(r);
    }
    rdoFZ->setChecked(true);
    p1->addSpacing(12);
    chkDspALL =
        Named(new QCheckBox(QStringLiteral("显示数量及外币(以☆表示)"), Panel1), "chkDspALL");
    chkDspALL->setChecked(true);
    p1->addWidget(chkDspALL);
    p1->addStretch();
    Panel1->setLayout(p1);

    // The sets and the set line, the list and the grid.
    MakeSetList(160, QStringLiteral("当前账套"));
    MakeGrid();
    StringGrid1->setToolTip(
        QStringLiteral("双击会计科目、辅助科目可显示对应的明细账\n\n单击某格子可显示该栏合计数；"
                       "\n\n右击某格子可将该格子内容复制到粘贴板"));
    // Both hooks depend on column, row and text alone and capture nothing, so a change of level or
    // set does not require them to be set again.
    StringGrid1->cellText = [](int col, int row, const QString& text) {
        return JdSummary::DrawnText(col, row, text);
    };
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        return JdSummary::LeftAligned(col, row) ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                : Qt::Alignment(Qt::AlignCenter);
    };
    auto* heads = new QHBoxLayout;
    heads->addWidget(pnlZT);
    heads->addWidget(Panel3, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(lstZT);
    middle->addWidget(StringGrid1, 1);

    // The status: the column sum and the notices.
    auto* Panel4 = Named(new QFrame(this), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel4);
    lblSum = Named(new QLabel(Panel4), "lblSum");
    lblLoading =
        Named(new QLabel(QStringLiteral("正在导入数据，请稍候......"), Panel4), "lblLoading");
    lblNOData =
        Named(new QLabel(QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击账套！"),
                         Panel4),
              "lblNOData");
    lblNOData->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(6, 2, 6, 2);
    p4->addWidget(lblSum);
    p4->addSpacing(24);
    p4->addWidget(lblLoading);
    p4->addWidget(lblNOData);
    p4->addStretch();
    Panel4->setMinimumHeight(26);

    // The note and the buttons.
    auto* Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    btnPrint = Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), "btnPrint");
    btnToXLS = Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), "btnToXLS");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), "btnClose");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(6, 4, 6, 4);
    p5->addWidget(
        new QLabel(QStringLiteral("  注：更改时间/科目类别后，须点击账套才生效"), Panel5));
    p5->addStretch();
    for (QPushButton* b : {btnPrint, btnToXLS, btnClose}) {
        // Push buttons in a QDialog are auto-default, so Enter in a period field could otherwise
        // press one of them and open the preview.
        b->setAutoDefault(false);
        p5->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 18);
    layout->setSpacing(4);
    layout->addWidget(lblTitle);
    layout->addWidget(Panel1);
    layout->addLayout(heads);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel4);
    layout->addWidget(Panel5);
    resize(980, 700);
    setMinimumSize(980, 700);
}

void TfrmScJd2::WireForm() {
    WireSetListWindow();
    // A last month below the first sends the operator back to the first.
    period_->SetRefocus(BookPeriodUi::Month2, BookPeriodUi::Month1);
    // clicked comes from the operator and not from setChecked, and it also comes when the button
    // already checked is clicked again, which empties the grid too.
    for (QRadioButton* r : {rdoZZ, rdoMX, rdoFZ}) {
        connect(r, &QRadioButton::clicked, this, [this] { LevelClick(); });
    }
    connect(chkDspALL, &QCheckBox::clicked, this, [this] { ShowJdQtyColumns(); });
    // A cell chosen by the mouse or the keys, or clicked again.
    connect(StringGrid1, &BookGridWidget::CurrentCellChanged, this, [this] { StringGrid1Click(); });
    // One mouse click may raise both signals; the handler only sets a label from the current
    // column, so a second run gives the same text.
    connect(StringGrid1, &QAbstractItemView::clicked, this, [this] { StringGrid1Click(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// btnClose ends up here too, because its close slot sends a close event; the query does not stay
// open behind a window that is merely hidden.
void TfrmScJd2::closeEvent(QCloseEvent* event) {
    CloseJdQuery();
    QDialog::closeEvent(event);
}

// Item is the fallback when neither of the first two is checked, which agrees with the button
// BuildForm checks and with the initial JdShownLevel.
JdSummary::Level TfrmScJd2::Level() const {
    if (rdoZZ->isChecked()) {
        return JdSummary::Level::FirstLevel;
    }
    return rdoMX->isChecked() ? JdSummary::Level::Leaf : JdSummary::Level::Item;
}

// Run at creation and again on each set click, since the widths follow the level and the check
// box. On a set click OpenJdQuery has just stored the same level in JdShownLevel, so layout and
// rows agree.
void TfrmScJd2::InitJdGrid() {
    InitLedgerGrid(StringGrid1, JdSummary::Heads(),
                   JdSummary::Widths(Level(), chkDspALL->isChecked()), JdSummary::kRowHeight);
    StringGrid1->SetColRole(4, BookColumnRole::Text);
    StringGrid1->SetColRole(5, BookColumnRole::Text);
    StringGrid1->SetColRole(6, BookColumnRole::Amount);
    StringGrid1->SetColRole(7, BookColumnRole::Amount);
    // The ☆ totals hold the widest figure too; the grid scrolls sideways to them.
    StringGrid1->SetColRole(8, BookColumnRole::Figure, 4);
    StringGrid1->SetColRole(9, BookColumnRole::Figure, 4);
}

// Leaves row 0 and one data row numbered 1, whatever the row count was. The query stays open;
// JdShown = false is what keeps the column sum and the double click from using its rows.
void TfrmScJd2::ClearJdGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    // A sum stands only beside the column it adds up.
    JdShown = false;
    lblSum->clear();
}

// Does not touch JdShown, JdSums or JdCounts: OpenJdQuery resets the sums and counts itself, and
// ClearJdGrid resets the flag.
void TfrmScJd2::CloseJdQuery() {
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryJd, true);
}

void TfrmScJd2::lstZTClick() {
    lblNOData->hide();
    // If the set is not taken, the rows and the query of the earlier click stay as they were.
    if (lstZT->currentItem() == nullptr || !TakeChosenSet()) {
        return;
    }
    RememberPeriod();
    // Written before the query opens, because OpenJdQuery replaces this line with one that
    // includes the counts when it finds them; in the reverse order the counts would be
    // overwritten.
    Panel3->setText(SummarySet::SetLine(ZtName, SetInfo));
    OpenJdQuery();
    // Clearing has to precede FillJdGrid, as it cuts the grid back to two rows and resets JdShown,
    // which would undo the filling.
    ClearJdGrid();
    InitJdGrid();
    FillJdGrid();
    // One notice covers a set without a database, a query that did not open and a result without
    // rows. The tests run from left to right, so IsEmpty is asked only of an open query.
    if (!qryJd || !qryJd->IsOpen() || qryJd->IsEmpty()) {
        lblNOData->show();
        lblLoading->hide();
    }
}

void TfrmScJd2::OpenJdQuery() {
    // No rows, sums or counts of an earlier set or period stay behind.
    CloseJdQuery();
    JdSums = {};
    JdCounts = {};
    if (lstZT->currentItem() == nullptr || SetInfo.dbFile.isEmpty()) {
        return;
    }
    JdQueryName = JdSummary::QueryName(Level());
    // Fixed at opening: the radio buttons may move on while these rows are still open, and both
    // the row source and the double click must read them at the level they were queried for.
    JdShownLevel = Level();
    if (!JdSummary::OpenSummary(qryJd, SetInfo.dbFile, JdShownLevel, Year(), Month1(), Month2())) {
        return;
    }
    // Added up once per opening, so a click on a column only looks its sum up.
    JdSums = JdSummary::SumTotals(*qryJd);
    JdCounts = JdSummary::CountVouchers(SetInfo.dbFile, Year(), Month1(), Month2());
    if (JdCounts.found) {
        Panel3->setText(
            SummarySet::SetLineWithCounts(ZtName, SetInfo, JdCounts.pzCount, JdCounts.fjsCount));
    }
}

void TfrmScJd2::FillJdGrid() {
    // Without an open query the grid stays as ClearJdGrid left it and JdShown stays false.
    if (!qryJd || !qryJd->IsOpen()) {
        return;
    }
    // The rows are read from the query as the grid draws them.
    ShowLedgerRows(StringGrid1, JdSummary::RowSource(*qryJd, JdShownLevel));
    JdShown = true;
}

void TfrmScJd2::ShowJdQtyColumns() {
    // Both conditions must hold for the width of 100; 辅助科目 with the box unticked gives -1, which
    // hides columns 8 and 9. Only widths change, so the rows and the sum stay without a new query.
    const int width = rdoFZ->isChecked() && chkDspALL->isChecked() ? 100 : -1;
    StringGrid1->SetColWidths(8, width);
    StringGrid1->SetColWidths(9, width);
}

// JdShownLevel is left alone on purpose of the open rows: they still belong to the level they were
// read at until the next set click.
void TfrmScJd2::LevelClick() {
    JdQueryName = JdSummary::QueryName(Level());
    chkDspALL->setVisible(rdoFZ->isChecked());
    ClearJdGrid();
}

void TfrmScJd2::PeriodChanged(BookPeriodUi::Field field) {
    ClearJdGrid();
    // A new year brings up the notice that a set must be clicked again, while a changed month
    // empties the grid without it; lstZTClick hides the notice.
    if (field == BookPeriodUi::Year) {
        lblNOData->show();
    }
}

void TfrmScJd2::StringGrid1Click() {
    if (lstZT->currentItem() == nullptr || SetInfo.dbFile.isEmpty()) {
        return;
    }
    // On an emptied grid the label is blanked, so the sums still held in JdSums do not appear
    // beside blank cells.
    lblSum->setText(JdShown ? JdSummary::SumLabel(JdSums, StringGrid1->Col()) : QString());
}

void TfrmScJd2::StringGrid1DblClick() {
    const int row = StringGrid1->Row();
    JdSummary::RowPick pick;
    pick.col = StringGrid1->Col();
    // Row 0 holds the heads, so the grid row equals the record number counted from 1: grid row 3
    // is record 3.
    pick.recNo = row;
    pick.year = StringGrid1->Cells(1, row).trimmed();
    pick.month = StringGrid1->Cells(2, row).trimmed();
    pick.kjdm = StringGrid1->Cells(3, row).trimmed();
    pick.kjmc = StringGrid1->Cells(4, row).trimmed();
    pick.fzmc = StringGrid1->Cells(5, row).trimmed();
    // The query is passed only while the grid shows it; after a changed period it may still be
    // open, but its records no longer match the blank cells. Without a request nothing opens.
    const std::optional<DspMxRequest> request = JdSummary::LedgerRequest(
        pick, JdShownLevel, JdShown ? qryJd.get() : nullptr, SetInfo.dbFile, ZtName);
    if (request) {
        OpenBookWindow(kDspMxAndFzClass, *request, QStringLiteral("明细账"));
    }
}

// The period is taken as the text in the edit fields and the level as now checked, while the
// counts are those of the last opening.
JdWorkbookRequest TfrmScJd2::WorkbookRequest(JdWorkbookMode mode) {
    JdWorkbookRequest request;
    request.mode = mode;
    request.setChosen = lstZT->currentItem() != nullptr;
    request.ztEntry = request.setChosen ? lstZT->currentItem()->text() : QString();
    request.dwmc = SetInfo.dwmc;
    request.year = edtY1->text();
    request.month1 = edtM1->text();
    request.month2 = edtM2->text();
    request.pzCount = JdCounts.pzCount;
    request.fjsCount = JdCounts.fjsCount;
    request.level = Level();
    request.showQuantities = chkDspALL->isChecked();
    GridData& grid = request.grid;
    grid.fixedRows = 1;
    grid.fixedCols = StringGrid1->FixedCols();
    for (int c = 0; c < StringGrid1->ColCount(); ++c) {
        // A hidden column has width -1 and is passed on as 0, not dropped, so the widths keep
        // their column numbers.
        grid.colWidths.push_back(std::max(StringGrid1->ColWidths(c), 0));
    }
    grid.rows.reserve(static_cast<size_t>(StringGrid1->RowCount()));
    // Starts at row 0, so the heads go along as the one fixed row.
    for (int r = 0; r < StringGrid1->RowCount(); ++r) {
        grid.rows.push_back(StringGrid1->Rows(r));
    }
    // The callback holds this window's pointer and must not be called after the window is gone.
    // repaint draws the notice at once, because long work that follows would keep the event loop
    // from painting it.
    request.showLoading = [this](bool on) {
        lblLoading->setVisible(on);
        if (on) {
            lblLoading->repaint();
        }
    };
    return request;
}

void TfrmScJd2::btnPrintClick() {
    OpenBookWindow(kJdWorkbookClass, WorkbookRequest(JdWorkbookMode::Preview),
                   QStringLiteral("预览及打印"));
}

void TfrmScJd2::btnToXLSClick() {
    OpenBookWindow(kJdWorkbookClass, WorkbookRequest(JdWorkbookMode::Export),
                   QStringLiteral("导出到Excel"));
}
