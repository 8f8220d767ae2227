/*
 * Drives the window that shows the fixed-asset table of one account set for one month. A click or
 * Enter in the set list resolves the set's database, empties the grid and reads the table; the
 * zero box repeats the reading for the set already chosen. A changed year or month does not read
 * anything: it empties the grid, and the user picks the set again. The texts of the period fields
 * at the last filling are remembered, so that passing through a field without changing it keeps
 * the table. The grid and the explanation share one rectangle, and hiding the grid reveals the
 * explanation.
 */
#include "analysis/fixedassets/MyScGdzc_pcb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "analysis/fixedassets/GdzcWindowParts.h"
#include "analysis/shared/AnalysisWindowParts.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookPeriodUi.h"
#include "core/app/ZtChooser.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

using namespace GdzcPcb;
using AnalysisParts::Named;

// The order matters: WireForm connects widgets that BuildForm creates, and the later steps write
// into the list, the explanation and the grid.
TfrmScGdzc_pcb::TfrmScGdzc_pcb(QWidget* parent) : QDialog(parent) {
    AnalysisParts::SetUpWindow(this, "frmScGdzc_pcb", kTitle, 12);
    BuildForm();
    WireForm();
    mem_no_gdzc->setPlainText(NoGdzcLines().join(u'\n'));
    FillZtListBox(qryZtList, lstZT, true);
    InitGdzcPcbGrid();
    ClearGdzcPcbGrid();
    lstZT->setFocus();
}

TfrmScGdzc_pcb::~TfrmScGdzc_pcb() = default;

int TfrmScGdzc_pcb::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

void TfrmScGdzc_pcb::BuildForm() {
    lblTitle = GdzcParts::BuildTitle(this, kTitle);

    BookUpDown* upY = nullptr;
    BookUpDown* upM = nullptr;
    edtY = GdzcParts::PeriodEdit(this, "edtY", 10, 50, 1972, 3000, "UpDownY", &upY, &UpDownY);
    upY->SetPosition(QDate::currentDate().year());
    lblY = Named(new QLabel(QStringLiteral("年"), this), QStringLiteral("lblY"));
    lblY->setGeometry(80, 46, 20, 24);
    edtM = GdzcParts::PeriodEdit(this, "edtM", 100, 30, 1, 12, "UpDownM", &upM, &UpDownM);
    upM->SetPosition(QDate::currentDate().month());
    lblM = Named(new QLabel(QStringLiteral("月"), this), QStringLiteral("lblM"));
    lblM->setGeometry(150, 46, 20, 24);
    auto* period = new BookPeriodUi(edtY, edtM, QStringLiteral("月"), this);
    // Runs when a period field is left, whether its check passed or failed. With a table filled
    // for 2024 and 5, tabbing through the fields keeps it, while leaving the month as 6 empties
    // it. After a clearing the remembered texts are empty, so a further clearing changes nothing.
    const auto left = [this](BookPeriodUi::Field) {
        if (edtY->text() != filledYear_ || edtM->text() != filledMonth_) {
            ClearGdzcPcbGrid();
        }
    };
    period->left = left;
    period->failed = left;
    // The arrows clear without comparing, so stepping from 5 to 6 and back to 5 still leaves the
    // grid empty. They are connected after the starting positions are set, because
    // ClearGdzcPcbGrid uses StringGrid1, which is created further down.
    connect(upY, &BookUpDown::Changing, this, &TfrmScGdzc_pcb::ClearGdzcPcbGrid);
    connect(upM, &BookUpDown::Changing, this, &TfrmScGdzc_pcb::ClearGdzcPcbGrid);

    chkDspZero = Named(new QCheckBox(QStringLiteral("净值为 0 的仍然显示"), this),
                       QStringLiteral("chkDspZero"));
    chkDspZero->setGeometry(190, 46, 180, 24);
    chkDspZero->setChecked(true);

    pnl_zt = Named(new QLabel(QStringLiteral("选择账套"), this), QStringLiteral("pnl_zt"));
    pnl_zt->setGeometry(10, 78, 180, 24);
    pnl_zt->setAlignment(Qt::AlignCenter);
    pnl_zt->setFrameShape(QFrame::StyledPanel);
    lstZT = Named(new QListWidget(this), QStringLiteral("lstZT"));
    lstZT->setGeometry(10, 104, 180, 510);

    pnl_ztInfo = Named(new QLabel(this), QStringLiteral("pnl_ztInfo"));
    pnl_ztInfo->setGeometry(200, 78, 600, 24);
    pnl_ztInfo->setStyleSheet(QStringLiteral("color: #0000c0;"));
    chkLockToMc =
        Named(new QCheckBox(QStringLiteral("锁定名称列"), this), QStringLiteral("chkLockToMc"));
    chkLockToMc->setGeometry(820, 78, 140, 24);

    mem_no_gdzc = Named(new QPlainTextEdit(this), QStringLiteral("mem_no_gdzc"));
    mem_no_gdzc->setGeometry(200, 104, 762, 510);
    mem_no_gdzc->setReadOnly(true);
    mem_no_gdzc->setStyleSheet(QStringLiteral("color: #c00000; font-size: 16px;"));
    // Takes the same rectangle as mem_no_gdzc and is raised above it; ShowGdzcPcb switches between
    // the two by hiding or showing the grid alone.
    StringGrid1 = Named(new StringGrid(this), QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(200, 104, 762, 510);
    StringGrid1->setItemDelegate(
        new GdzcParts::CellDelegate(StringGrid1, 1, &CellText, &CellCentred));
    StringGrid1->raise();

    btnToXls =
        Named(new QPushButton(QStringLiteral("导出到 Excel"), this), QStringLiteral("btnToXls"));
    btnToXls->setGeometry(200, 624, 120, 32);
    btnClose = Named(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("btnClose"));
    btnClose->setGeometry(842, 624, 120, 32);
    for (QPushButton* b : {btnToXls, btnClose}) {
        b->setAutoDefault(true);
    }
}

void TfrmScGdzc_pcb::WireForm() {
    // A click on the set that is already current has to count too: after a change of the period it
    // is the way to read the table again.
    OnEveryListClick(lstZT, [this] { lstZTClick(); });
    connect(chkDspZero, &QCheckBox::clicked, this, &TfrmScGdzc_pcb::chkDspZeroClick);
    connect(chkLockToMc, &QCheckBox::clicked, this, &TfrmScGdzc_pcb::chkLockToMcClick);
    connect(btnToXls, &QPushButton::clicked, this, &TfrmScGdzc_pcb::btnToXlsClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(StringGrid1, &QTableWidget::currentCellChanged, StringGrid1,
            [this] { StringGrid1->viewport()->update(); });
    // Enter chooses the set of the list and moves on from the month, the boxes and the grid (the
    // year moves on by its period input); it never reaches a button that has no focus.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lstZT, edtM, chkDspZero, chkLockToMc, StringGrid1}) {
        w->installEventFilter(this);
    }
}

// Returning true consumes the key. Passed on, Enter would reach QDialog, which presses its default
// button, and that could start the export or close the window.
bool TfrmScGdzc_pcb::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == lstZT) {
                lstZTClick();
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScGdzc_pcb::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    QDialog::closeEvent(event);
}

void TfrmScGdzc_pcb::InitGdzcPcbGrid() {
    GdzcParts::InitGrid(StringGrid1, {Heads()}, Widths());
}

// Keeps the heading row. The remembered period is dropped together with the rows, since it
// describes what the grid holds.
void TfrmScGdzc_pcb::ClearGdzcPcbGrid() {
    GdzcParts::ClearGrid(StringGrid1, 1);
    filledYear_.clear();
    filledMonth_.clear();
}

void TfrmScGdzc_pcb::lstZTClick() {
    const bool chosenRow = lstZT->currentRow() >= 0;
    // The item text is taken only with a current row, because currentItem() is null without one.
    // ChooseSet also writes the database name that the later reads use.
    const std::optional<BookSetInfo> chosen = GdzcParts::ChooseSet(
        qryZtList, chosenRow, chosenRow ? lstZT->currentItem()->text() : QString(), &GdzcPcbDbName);
    if (!chosen) {
        return;
    }
    GdzcPcbSetName = chosen->ztName.trimmed();
    pnl_ztInfo->setText(QStringLiteral("%1（启用年月：%2.%3；记账年月：%4.%5）")
                            .arg(chosen->ztName.trimmed())
                            .arg(chosen->beginYear)
                            .arg(chosen->beginMonth)
                            .arg(chosen->jzYear)
                            .arg(chosen->jzMonth));
    // Cleared before the reading, because ShowGdzcPcb can return early on a bad period or a failed
    // read, and the rows of the previous set must not remain under the new set's name.
    ClearGdzcPcbGrid();
    ShowGdzcPcb();
}

// The zero filter is applied by ReadTable, not to the rows in the grid, so a change of the box
// needs a new reading. Without a chosen set there is nothing to read.
void TfrmScGdzc_pcb::chkDspZeroClick() {
    if (GdzcPcbDbName.isEmpty() || lstZT->currentRow() < 0) {
        return;
    }
    ClearGdzcPcbGrid();
    ShowGdzcPcb();
}

// Expects a grid already cleared by the caller; on an early return it leaves the grid as it finds
// it, apart from its visibility.
void TfrmScGdzc_pcb::ShowGdzcPcb() {
    if (!HasGdzcAccounts(GdzcPcbDbName)) {
        StringGrid1->hide();
        return;
    }
    // An earlier set without fixed assets may have left the grid hidden. Showing it before the
    // period checks means that a bad month gives an empty grid, not the explanation.
    StringGrid1->show();
    // The year and month as their checks take them (the messages of the fields).
    if (!CheckStrLenRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"),
                          QStringLiteral("-1")) ||
        !CheckNumRange(QStringLiteral("月"), edtM->text(), 1, 12)) {
        return;
    }
    Table table;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = ReadTable(GdzcPcbDbName, edtY->text().trimmed(), edtM->text().trimmed(),
                                chkDspZero->isChecked(), &table, &error);
    // Restored before the error message, so that the message does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!read) {
        ShowError(DbFailureText(QStringLiteral("固定资产盘存表的数据无法读取！"), error));
        return;
    }
    GdzcPcbTotals = table.totals;
    StringGrid1->hide();  // painted once, when filled
    // One row more for the heading: three table rows give a count of 4 and go to grid rows 1 to 3.
    StringGrid1->SetRowCount(static_cast<int>(table.rows.size()) + 1);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        StringGrid1->SetRows(static_cast<int>(r) + 1, table.rows[r]);
    }
    // Stored untrimmed, unlike the values passed to ReadTable, because the check on leaving a
    // field compares the raw texts. A failed read does not get here, so the remembered period
    // stays empty.
    filledYear_ = edtY->text();
    filledMonth_ = edtM->text();
    StringGrid1->show();
}

// Two fixed columns keep the row number and the asset name in place while scrolling sideways; one
// keeps just the number.
void TfrmScGdzc_pcb::chkLockToMcClick() {
    StringGrid1->SetFixedCols(chkLockToMc->isChecked() ? 2 : 1);
}

// The name of the export is built from the current list item, so a current row is required.
void TfrmScGdzc_pcb::btnToXlsClick() {
    if (lstZT->currentRow() < 0) {
        return;
    }
    // A hidden grid holds the heading and one empty row, which the export refuses.
    StringGridToXls(*StringGrid1, ExportName(lstZT->currentItem()->text()), QString());
}
