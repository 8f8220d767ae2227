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

#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookPeriodUi.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

using namespace GdzcPcb;

namespace {

// Figures drawn as "%12.2n", the centred columns, the current cell on light green.
class PcbDelegate : public QStyledItemDelegate {
public:
    explicit PcbDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = CellText(index.column(), index.row(), option->text);
        option->displayAlignment =
            (CellCentred(index.column(), index.row()) ? Qt::AlignHCenter : Qt::AlignLeft) |
            Qt::AlignVCenter;
        if (index.row() == grid_->Row() && index.column() == grid_->Col() && index.row() >= 1) {
            option->backgroundBrush = QColor(192, 220, 192);
            option->palette.setColor(QPalette::Highlight, QColor(192, 220, 192));
            option->palette.setColor(QPalette::HighlightedText,
                                     option->palette.color(QPalette::WindowText));
        }
    }

private:
    StringGrid* grid_;
};

template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

TfrmScGdzc_pcb::TfrmScGdzc_pcb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScGdzc_pcb"));
    setWindowTitle(kTitle);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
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
    resize(972, 666);
    lblTitle = Named(new QLabel(kTitle, this), QStringLiteral("lblTitle"));
    lblTitle->setGeometry(10, 6, 952, 34);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    lblTitle->setFont(big);

    edtY = Named(new QLineEdit(this), QStringLiteral("edtY"));
    edtY->setGeometry(10, 46, 50, 24);
    auto* upY = new BookUpDown(edtY, 1972, 3000, this);
    UpDownY = Named<QWidget>(upY, QStringLiteral("UpDownY"));
    UpDownY->move(61, 47);
    upY->SetPosition(QDate::currentDate().year());
    lblY = Named(new QLabel(QStringLiteral("年"), this), QStringLiteral("lblY"));
    lblY->setGeometry(80, 46, 20, 24);
    edtM = Named(new QLineEdit(this), QStringLiteral("edtM"));
    edtM->setGeometry(100, 46, 30, 24);
    auto* upM = new BookUpDown(edtM, 1, 12, this);
    UpDownM = Named<QWidget>(upM, QStringLiteral("UpDownM"));
    UpDownM->move(131, 47);
    upM->SetPosition(QDate::currentDate().month());
    lblM = Named(new QLabel(QStringLiteral("月"), this), QStringLiteral("lblM"));
    lblM->setGeometry(150, 46, 20, 24);
    auto* period = new BookPeriodUi(edtY, edtM, QStringLiteral("月"), this);
    const auto left = [this](BookPeriodUi::Field) {
        if (edtY->text() != filledYear_ || edtM->text() != filledMonth_) {
            ClearGdzcPcbGrid();
        }
    };
    period->left = left;
    period->failed = left;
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
    StringGrid1 = Named(new StringGrid(this), QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(200, 104, 762, 510);
    StringGrid1->setItemDelegate(new PcbDelegate(StringGrid1));
    StringGrid1->raise();

    btnToXls =
        Named(new QPushButton(QStringLiteral("导出到 Excel"), this), QStringLiteral("btnToXls"));
    btnToXls->setGeometry(200, 624, 120, 32);
    btnClose = Named(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("btnClose"));
    btnClose->setGeometry(842, 624, 120, 32);
    for (QPushButton* b : {btnToXls, btnClose}) {
        b->setAutoDefault(true);
    }
    setMinimumSize(972, 666);
    setMaximumSize(972, 666);
}

void TfrmScGdzc_pcb::WireForm() {
    connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });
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
    StringGrid1->SetColCount(kColCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetDefaultRowHeight(30);
    StringGrid1->SetRowHeights(0, 30);
    StringGrid1->SetRows(0, Heads());
    const std::vector<int> widths = Widths();
    for (int c = 0; c < kColCount; ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
}

void TfrmScGdzc_pcb::ClearGdzcPcbGrid() {
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        for (int c = 1; c < kColCount; ++c) {
            StringGrid1->SetCells(c, r, QString());
        }
    }
    StringGrid1->SetRowCount(2);
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    filledYear_.clear();
    filledMonth_.clear();
}

void TfrmScGdzc_pcb::lstZTClick() {
    if (lstZT->currentRow() < 0 || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, lstZT->currentItem()->text());
    if (!chosen) {
        return;
    }
    GdzcPcbDbName = chosen->dbFile;
    GdzcPcbSetName = chosen->ztName.trimmed();
    if (!ZtDbExists(GdzcPcbDbName, true)) {
        GdzcPcbDbName.clear();
    }
    pnl_ztInfo->setText(QStringLiteral("%1（启用年月：%2.%3；记账年月：%4.%5）")
                            .arg(chosen->ztName.trimmed())
                            .arg(chosen->beginYear)
                            .arg(chosen->beginMonth)
                            .arg(chosen->jzYear)
                            .arg(chosen->jzMonth));
    ClearGdzcPcbGrid();
    ShowGdzcPcb();
}

void TfrmScGdzc_pcb::chkDspZeroClick() {
    if (GdzcPcbDbName.isEmpty() || lstZT->currentRow() < 0) {
        return;
    }
    ClearGdzcPcbGrid();
    ShowGdzcPcb();
}

void TfrmScGdzc_pcb::ShowGdzcPcb() {
    if (!HasGdzcAccounts(GdzcPcbDbName)) {
        StringGrid1->hide();
        return;
    }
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
    QApplication::restoreOverrideCursor();
    if (!read) {
        ShowError(DbFailureText(QStringLiteral("固定资产盘存表的数据无法读取！"), error));
        return;
    }
    GdzcPcbTotals = table.totals;
    StringGrid1->hide();  // painted once, when filled
    StringGrid1->SetRowCount(static_cast<int>(table.rows.size()) + 1);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        StringGrid1->SetRows(static_cast<int>(r) + 1, table.rows[r]);
    }
    filledYear_ = edtY->text();
    filledMonth_ = edtM->text();
    StringGrid1->show();
}

void TfrmScGdzc_pcb::chkLockToMcClick() {
    StringGrid1->SetFixedCols(chkLockToMc->isChecked() ? 2 : 1);
}

void TfrmScGdzc_pcb::btnToXlsClick() {
    if (lstZT->currentRow() < 0) {
        return;
    }
    // A hidden grid holds the heading and one empty row, which the export refuses.
    StringGridToXls(*StringGrid1, ExportName(lstZT->currentItem()->text()), QString());
}
