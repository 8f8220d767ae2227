/*
 * Shows one of seven voucher statistics for the clicked account set, in a grid that reads its rows
 * from an open query. A click on a set and a click on a statistic both end in RefreshPzStats,
 * which opens the query, clears the grid, lays it out and attaches the rows in that order.
 * PzStatsShown ties these steps together: the layout, the reading of the rows and the drawing of
 * the cells follow it. A changed period only empties the grid.
 */
#include "books/summaries/MyScPz4.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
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
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

TfrmScPz4::TfrmScPz4(QWidget* parent)
    : SetListWindow(QStringLiteral("frmScPz4"), PzStats::kTitle, parent) {
    BuildForm();
    WireForm();
    // Creation: the grid of the first statistic, the sets of the list (paused ones included).
    SetupPzStatsGrid();
    FillSetList();
    lstZT->setFocus();
}

// The member qryPzStats is destroyed before the base class deletes the grid, its child widget, so
// the grid has to drop its rows first.
TfrmScPz4::~TfrmScPz4() {
    StringGrid1->SetRowCount(2);  // before the rows it may read are freed
}

// The order must match PzStats::kStatistics, because Statistic() uses a button's position here as
// the index there. The pointers are null until BuildForm has run.
std::array<QRadioButton*, 7> TfrmScPz4::Buttons() const {
    return {rdoXM1, rdoXM2, rdoXM3, rdoXM4, rdoXM5, rdoXM6, rdoXM7};
}

void TfrmScPz4::BuildForm() {
    // The period.
    auto* Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    QHBoxLayout* p1 = MakePeriodRow(Panel1);
    p1->setContentsMargins(6, 4, 6, 4);
    p1->addStretch();
    Panel1->setLayout(p1);

    // The statistics, in two columns.
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* group = new QButtonGroup(GroupBox1);
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(8, 4, 8, 4);
    g->setVerticalSpacing(2);
    // These two arrays and kStatistics run in parallel; a new statistic needs an entry at the same
    // position in all three, in Buttons() and in the loop's bound.
    const char* names[] = {"rdoXM1", "rdoXM2", "rdoXM3", "rdoXM4", "rdoXM5", "rdoXM6", "rdoXM7"};
    QRadioButton** buttons[] = {&rdoXM1, &rdoXM2, &rdoXM3, &rdoXM4, &rdoXM5, &rdoXM6, &rdoXM7};
    for (int i = 0; i < 7; ++i) {
        auto* r =
            Named(new QRadioButton(PzStats::Caption(PzStats::kStatistics[i]), GroupBox1), names[i]);
        group->addButton(r);
        // The first four buttons fill the left column and the rest the right: i = 5 goes to row 1
        // of column 1.
        g->addWidget(r, i < 4 ? i : i - 4, i < 4 ? 0 : 1);
        *buttons[i] = r;
    }
    rdoXM1->setChecked(true);

    // The sets and the set line, the list and the grid.
    MakeSetList(180, QStringLiteral("当前帐套"));
    MakeGrid();
    StringGrid1->setToolTip(QStringLiteral("右击某格子可将该格子内容复制到粘贴板"));
    // PzStatsShown is read through this at each drawing, so the cells follow a new layout without
    // the hook being set again.
    StringGrid1->cellText = [this](int col, int row, const QString& text) {
        return PzStats::DrawnText(PzStatsShown, col, row, text);
    };
    auto* heads = new QHBoxLayout;
    heads->addWidget(pnlZT);
    heads->addWidget(Panel3, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1);
    right->addWidget(StringGrid1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(lstZT);
    middle->addLayout(right, 1);

    // The status and the buttons.
    Panel4 = Named(new QLabel(this), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    Panel4->setMinimumHeight(26);
    Panel4->setStyleSheet(QStringLiteral("color: #c00000;"));
    GreyBookPanel(Panel4);
    auto* Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    btnToXLS = Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), "btnToXLS");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), "btnClose");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(6, 4, 6, 4);
    p5->addStretch();
    for (QPushButton* b : {btnToXLS, btnClose}) {
        // Keeps Enter in a period field from pressing a button, as auto-default buttons in a
        // dialog would.
        b->setAutoDefault(false);
        p5->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 8);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    layout->addLayout(heads);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel4);
    layout->addWidget(Panel5);
    setFixedSize(800, 600);
}

void TfrmScPz4::WireForm() {
    WireSetListWindow();
    for (QRadioButton* r : Buttons()) {
        connect(r, &QRadioButton::clicked, this, [this] { RefreshPzStats(); });
    }
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmScPz4::closeEvent(QCloseEvent* event) {
    ClosePzStatsQuery();
    QDialog::closeEvent(event);
}

PzStats::Statistic TfrmScPz4::Statistic() const {
    const std::array<QRadioButton*, 7> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            return PzStats::kStatistics[i];
        }
    }
    // Reached only when no button is checked; it equals the initial value of PzStatsShown.
    return PzStats::Statistic::MonthCounts;
}

void TfrmScPz4::lstZTClick() {
    QListWidgetItem* item = lstZT->currentItem();
    if (item == nullptr || !TakeChosenSet()) {
        return;
    }
    RememberPeriod();
    Panel3->setText(SummarySet::SetLine(item->text(), SetInfo));
    RefreshPzStats();
}

void TfrmScPz4::RefreshPzStats() {
    // Cleared before the opening, since OpenPzStatsQuery may write its notice here.
    Panel4->clear();
    OpenPzStatsQuery();
    ClearPzStatsGrid();
    // Must come before FillPzStatsGrid: it stores the chosen statistic in PzStatsShown, by which
    // the new rows are then read. With the old value the fields of the previous statistic would be
    // looked up in the new query.
    SetupPzStatsGrid();
    FillPzStatsGrid();
}

void TfrmScPz4::ClosePzStatsQuery() {
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryPzStats, true);
}

void TfrmScPz4::OpenPzStatsQuery() {
    // Without a set or its database nothing stays open: no rows of an earlier set are shown.
    ClosePzStatsQuery();
    if (lstZT->currentItem() == nullptr || SetInfo.dbFile.isEmpty()) {
        return;
    }
    const PzStats::Statistic statistic = Statistic();
    PzStatsQueryName = PzStats::QueryName(statistic);
    // The && keeps IsEmpty from being asked of a query that did not open; the notice stands for a
    // query that opened without rows.
    if (PzStats::OpenStatistic(qryPzStats, SetInfo.dbFile, statistic, Year(), Month1(), Month2()) &&
        qryPzStats->IsEmpty()) {
        Panel4->setText(QStringLiteral("没有满足条件的记录！"));
    }
}

void TfrmScPz4::ClearPzStatsGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
}

void TfrmScPz4::SetupPzStatsGrid() {
    // Stored first, because the heads and widths below are taken from it.
    PzStatsShown = Statistic();
    InitLedgerGrid(StringGrid1, PzStats::Heads(PzStatsShown), PzStats::Widths(PzStatsShown),
                   PzStats::kRowHeight);
}

void TfrmScPz4::FillPzStatsGrid() {
    // Without a set the query is not open, so a click on a statistic just shows its heads over a
    // blank row.
    if (qryPzStats && qryPzStats->IsOpen()) {
        ShowLedgerRows(StringGrid1, PzStats::RowSource(*qryPzStats, PzStatsShown));
    }
}

// Each period field is treated alike, hence the unnamed parameter. The query stays open until the
// next refresh or the closing of the window.
void TfrmScPz4::PeriodChanged(BookPeriodUi::Field) {
    ClearPzStatsGrid();
}

void TfrmScPz4::btnToXLSClick() {
    QListWidgetItem* item = lstZT->currentItem();
    // The list entry supplies the workbook's name, so nothing is exported while no set is
    // selected.
    if (item == nullptr) {
        return;
    }
    ExportStringGrid(StringGrid1->Snapshot(), PzStats::ExportName(item->text()), QString());
}
