/*
 * Shows one year of an account's or item's ledger in a pop-up dialog, opened on a requested month.
 * The constructor builds the widgets, and the first show event opens the query, fills the grid and
 * moves to the month. The grid does not copy the ledger: it reads rows from the open query on
 * demand, so it has to let go of them before that query is closed or destroyed. Ticking the totals
 * box filters the same open query and gives the grid a new row source.
 */
#include "books/ledgers/MyDspMxAndFz.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "books/ledgers/BookWindowCommon.h"
#include "books/ledgers/MxLedgerCore.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookText.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/db/MyDBUtils.h"

TfrmDspMxAndFz::TfrmDspMxAndFz(const DspMxRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmDspMxAndFz"));
    setWindowTitle(QStringLiteral("明细账"));
    setFixedSize(836, 558);
    // The widgets must exist before WireForm connects them and before the captions are set.
    BuildForm();
    WireForm();
    lblZtmc->setText(request_.ztCaption);
    lblKjFzmc->setText(request_.kjFzCaption);
}

void TfrmDspMxAndFz::BuildForm() {
    lblTitle = new QLabel(QStringLiteral("明细账"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = BookTitleFont(24);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblZtmc = new QLabel(this);
    lblZtmc->setObjectName(QStringLiteral("lblZtmc"));
    lblKjFzmc = new QLabel(this);
    lblKjFzmc->setObjectName(QStringLiteral("lblKjFzmc"));
    chkDspYJLJ = new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), this);
    chkDspYJLJ->setObjectName(QStringLiteral("chkDspYJLJ"));
    chkDspSLWB = new QCheckBox(QStringLiteral("显示数量及外币(以☆表示)"), this);
    chkDspSLWB->setObjectName(QStringLiteral("chkDspSLWB"));
    chkDspSLWB->hide();
    StringGrid1 = new BookGridWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setToolTip(QStringLiteral("双击显示相关凭证"));
    StringGrid1->currentCellColor = QColor(192, 220, 192);
    StringGrid1->currentCellTopLeft = true;
    DrawLedgerCells(StringGrid1, {7, 9});

    auto* info = new QHBoxLayout;
    info->addWidget(lblZtmc);
    info->addSpacing(16);
    info->addWidget(lblKjFzmc, 1);
    info->addWidget(chkDspYJLJ);
    info->addWidget(chkDspSLWB);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lblTitle);
    layout->addLayout(info);
    layout->addWidget(StringGrid1, 1);

    // The grid as the detail ledger lays it out, without quantity columns or locking.
    InitLedgerGrid(StringGrid1, MxLedger::Heads(), MxLedger::Widths(), MxLedger::kRowHeight);
    SetLedgerColumnRoles(StringGrid1);
}

void TfrmDspMxAndFz::WireForm() {
    // The clicked signal answers the user only; a setChecked call in code would not refresh the
    // grid.
    connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
}

// The grid is a child widget, deleted by the QWidget base after this class's members are gone, so
// it would outlive qryLedger_ while still reading from it.
TfrmDspMxAndFz::~TfrmDspMxAndFz() {
    StringGrid1->SetRowCount(2);  // before the ledger rows it may read are freed
}

void TfrmDspMxAndFz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show events, such as after hiding, leave the loaded ledger and the current row as they
    // are.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmDspMxAndFz::closeEvent(QCloseEvent* event) {
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryLedger_, true);
    QDialog::closeEvent(event);
}

void TfrmDspMxAndFz::FormShow() {
    if (request_.dbName.isEmpty()) {
        return;
    }
    const QString fzdm1 = request_.isFz ? request_.fzdm1 : QString();
    // OpenLedger takes an empty item id to mean the whole account, so going on would show the
    // account's ledger in place of the item's.
    if (request_.isFz && fzdm1.isEmpty()) {
        return;
    }
    const bool opened =
        request_.isFz
            ? MxLedger::OpenLedgerYear(qryLedger_, request_.dbName, request_.kjdm, request_.year,
                                       fzdm1)
            : MxLedger::OpenAccountYear(qryLedger_, request_.dbName, request_.kjdm, request_.year);
    if (!opened) {
        return;
    }
    monthYe_ = {};
    if (!request_.isFz) {
        // Taken before the filter hides the voucher rows that hold the balances, and kept in
        // monthYe_ so that later clicks on the box need not work them out again.
        monthYe_ = MxLedger::MonthBalances(*qryLedger_);
        MxLedger::ApplyTotalsOnly(*qryLedger_, chkDspYJLJ->isChecked());
    }
    Fill();
    // Comes after Fill, because it searches the texts of the grid.
    PlaceOnMonth(request_.month);
}

void TfrmDspMxAndFz::PlaceOnMonth(const QString& month) {
    // The first row of the month becomes current; from row 3 on the row above it stays in view.
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        // Compares texts, and the grid writes months without a leading zero: "3" is found, "03" is
        // not. With no match the current cell stays where it is.
        if (StringGrid1->Cells(2, r) == month) {
            StringGrid1->SetCurrentCell(6, r);
            // For a match in row 5 the view starts at row 4; in row 2 it starts at row 2, since
            // row 1 is the first data row.
            StringGrid1->SetTopRow(r >= 3 ? r - 1 : r);
            return;
        }
    }
}

void TfrmDspMxAndFz::Fill() {
    if (!qryLedger_ || !qryLedger_->IsOpen()) {
        return;
    }
    const bool totalsOnly = chkDspYJLJ->isChecked();
    // The source fixes its row count when made, so each fill makes a new one. Month balances go in
    // only for an account in totals-only view, where the rows that carried them are hidden; an
    // item ledger gets none.
    ShowLedgerRows(StringGrid1,
                   MxLedger::RowSource(*qryLedger_, false,
                                       totalsOnly && !request_.isFz ? &monthYe_ : nullptr));
}

void TfrmDspMxAndFz::chkDspYJLJClick() {
    if (qryLedger_ && qryLedger_->IsOpen()) {
        MxLedger::ApplyTotalsOnly(*qryLedger_, chkDspYJLJ->isChecked());
    }
    // The grid is emptied before Fill because the old source still has the row count from before
    // the filter changed.
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    Fill();
}

void TfrmDspMxAndFz::StringGrid1DblClick() {
    // The grid row and the set are all that is passed on; finding the voucher is left to the
    // shared helper.
    ShowVoucherOfGridRow(this, *StringGrid1, request_.dbName, request_.ztName);
}
