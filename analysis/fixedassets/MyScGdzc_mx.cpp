/*
 * Runs the detail ledger window: pick a set, pick an asset, see its merged ledger, open a voucher
 * or export the grid. Choosing a set loads the account range and the asset list; the ledger itself
 * is read only when an asset is clicked. GdzcMxStale links the inputs to that read: a change of
 * set, year or month raises it, and a successful read lowers it. While it is down, another asset
 * is shown from GdzcMxLedger without touching the database. An empty GdzcMxDbName means there is
 * no usable set, and the handlers then do nothing.
 */
#include "analysis/fixedassets/MyScGdzc_mx.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

#include "analysis/fixedassets/GdzcPcbCore.h"
#include "analysis/fixedassets/GdzcWindowParts.h"
#include "analysis/shared/AnalysisWindowParts.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

using namespace GdzcMx;
using AnalysisParts::Named;

// The form must exist before WireForm connects to it. The starting texts are set in BuildForm, so
// they do not trigger the textChanged handlers connected later.
TfrmScGdzc_mx::TfrmScGdzc_mx(QWidget* parent) : QDialog(parent) {
    AnalysisParts::SetUpWindow(this, "frmScGdzc_mx", kTitle, 12);
    BuildForm();
    WireForm();
    mem_no_gdzc->setPlainText(GdzcPcb::NoGdzcLines().join(u'\n'));
    FillZtComboBox(qryZtList, cmbZT, true);
    InitGdzcMxGrid();
    ClearGdzcMxGrid();
    cmbZT->setFocus();
}

TfrmScGdzc_mx::~TfrmScGdzc_mx() = default;

// Gives 0 when there is no list query to ask.
int TfrmScGdzc_mx::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

void TfrmScGdzc_mx::BuildForm() {
    lblTitle = GdzcParts::BuildTitle(this, kTitle);

    lblZT = Named(new QLabel(QStringLiteral("选择账套："), this), QStringLiteral("lblZT"));
    lblZT->setGeometry(10, 46, 70, 24);
    cmbZT = Named(new QComboBox(this), QStringLiteral("cmbZT"));
    cmbZT->setGeometry(80, 46, 200, 24);
    lblBeginYM = Named(new QLabel(this), QStringLiteral("lblBeginYM"));
    lblBeginYM->setGeometry(290, 46, 300, 24);
    lblBeginYM->setStyleSheet(QStringLiteral("color: #0000c0;"));

    BookUpDown* upY = nullptr;
    BookUpDown* upM1 = nullptr;
    BookUpDown* upM2 = nullptr;
    edtY = GdzcParts::PeriodEdit(this, "edtY", 600, 50, 1972, 3000, "UpDownY1", &upY, &UpDownY1);
    // Done before the Changing signal is connected below, so setting the current year does not
    // reach that handler.
    upY->SetPosition(QDate::currentDate().year());
    lblY = Named(new QLabel(QStringLiteral("年"), this), QStringLiteral("lblY"));
    lblY->setGeometry(670, 46, 20, 24);
    edtM1 = GdzcParts::PeriodEdit(this, "edtM1", 690, 30, 1, 12, "UpDownM1", &upM1, &UpDownM1);
    edtM1->setText(QStringLiteral("1"));
    lblM1 = Named(new QLabel(QStringLiteral("月至"), this), QStringLiteral("lblM1"));
    lblM1->setGeometry(740, 46, 30, 24);
    edtM2 = GdzcParts::PeriodEdit(this, "edtM2", 772, 30, 1, 12, "UpDownM2", &upM2, &UpDownM2);
    edtM2->setText(QStringLiteral("12"));
    lblM2 = Named(new QLabel(QStringLiteral("月"), this), QStringLiteral("lblM2"));
    lblM2->setGeometry(822, 46, 20, 24);
    // An arrow click empties the grid at once, so figures of the old period do not stand beside
    // the new one. Typed changes only mark the ledger stale, and the grid is emptied when the
    // field is left.
    for (BookUpDown* up : {upY, upM1, upM2}) {
        connect(up, &BookUpDown::Changing, this, [this] {
            GdzcMxStale = true;
            ClearGdzcMxGrid();
        });
    }

    chkLstGdzc = Named(new QListWidget(this), QStringLiteral("chkLstGdzc"));
    chkLstGdzc->setGeometry(10, 80, 180, 534);
    chkLockToZY =
        Named(new QCheckBox(QStringLiteral("锁定至摘要列"), this), QStringLiteral("chkLockToZY"));
    chkLockToZY->setGeometry(850, 46, 112, 24);

    mem_no_gdzc = Named(new QPlainTextEdit(this), QStringLiteral("mem_no_gdzc"));
    // Takes exactly the same place as the grid. The grid is raised above it, so hiding the grid is
    // all it takes to show the explanation.
    mem_no_gdzc->setGeometry(200, 80, 762, 534);
    mem_no_gdzc->setReadOnly(true);
    mem_no_gdzc->setStyleSheet(QStringLiteral("color: #c00000; font-size: 16px;"));
    StringGrid1 = Named(new StringGrid(this), QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(200, 80, 762, 534);
    // The 2 is the number of heading rows, which keeps the green mark of the current cell off the
    // headings.
    StringGrid1->setItemDelegate(
        new GdzcParts::CellDelegate(StringGrid1, 2, &CellText, &CellCentred));
    StringGrid1->setToolTip(QStringLiteral("双击显示相关凭证"));
    StringGrid1->raise();

    lblLoading = Named(new QLabel(QStringLiteral("正在提取数据，请稍候......"), this),
                       QStringLiteral("lblLoading"));
    lblLoading->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
    lblLoading->setGeometry(420, 300, 360, 30);
    lblLoading->hide();

    btnToXls =
        Named(new QPushButton(QStringLiteral("导出到 Excel"), this), QStringLiteral("btnToXls"));
    btnToXls->setGeometry(200, 624, 120, 32);
    btnClose = Named(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("btnClose"));
    btnClose->setGeometry(842, 624, 120, 32);
    for (QPushButton* b : {btnToXls, btnClose}) {
        // Lets Enter press the button that has the focus; the buttons are not covered by the event
        // filter that handles Enter elsewhere.
        b->setAutoDefault(true);
    }
}

void TfrmScGdzc_mx::WireForm() {
    // The activated signal comes only from the user's choice, so filling the box from code does
    // not load a set.
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(chkLstGdzc, &QListWidget::itemClicked, this, [this] { chkLstGdzcClick(); });
    connect(chkLockToZY, &QCheckBox::clicked, this, &TfrmScGdzc_mx::chkLockToZYClick);
    connect(btnToXls, &QPushButton::clicked, this, &TfrmScGdzc_mx::btnToXlsClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    // Redraws the whole view because the green mark must also vanish from the cell that was
    // current before.
    connect(StringGrid1, &QTableWidget::currentCellChanged, StringGrid1,
            [this] { StringGrid1->viewport()->update(); });
    KeyFilter::InstallByKind(edtY, kCharDigits);
    for (QLineEdit* edit : {edtY, edtM1, edtM2}) {
        if (edit != edtY) {
            KeyFilter::InstallNumber(edit, kNumPositiveInteger, 0);
        }
        // This fires for setText as well as for typing, so the dates written by cmbZTSelect also
        // mark the ledger stale.
        connect(edit, &QLineEdit::textChanged, this, [this] { GdzcMxStale = true; });
        edit->installEventFilter(this);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cmbZT, chkLockToZY}) {
        w->installEventFilter(this);
    }
    StringGrid1->installEventFilter(this);
    chkLstGdzc->installEventFilter(this);
}

// The year must be exactly four characters long and a month must lie between 1 and 12. It is used
// on leaving a field and again before the ledger is read.
bool TfrmScGdzc_mx::CheckField(QLineEdit* edit) const {
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("年"), edit->text(), 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    return CheckNumRange(edit == edtM1 ? QStringLiteral("起始月") : QStringLiteral("终止月"),
                         edit->text(), 1, 12);
}

// Enter acts by place: it opens the voucher in the grid, shows the asset in the list, and moves to
// the next control elsewhere.
bool TfrmScGdzc_mx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == StringGrid1) {
                StringGrid1DblClick();
            } else if (watched == chkLstGdzc) {
                chkLstGdzcClick();
            } else {
                focusNextChild();
            }
            // Swallows the key so that the dialog does not also take Enter as a press of its
            // default button.
            return true;
        }
    } else if (LeavesField(event)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit != nullptr) {
            if (!CheckField(edit)) {
                // The focus change is still under way here, so taking the focus back has to wait
                // for the event loop. With edit as the context, the call is dropped if the field
                // is deleted first.
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
            }
            // An edit that was left without any change keeps its grid, since the flag is still
            // down.
            if (GdzcMxStale) {
                ClearGdzcMxGrid();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Releases the set list and the ledger rows on closing, not only when the window object is
// destroyed.
void TfrmScGdzc_mx::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    GdzcMxLedger.clear();
    QDialog::closeEvent(event);
}

void TfrmScGdzc_mx::InitGdzcMxGrid() {
    GdzcParts::InitGrid(StringGrid1, {Heads0(), Heads1()}, Widths());
}

void TfrmScGdzc_mx::ClearGdzcMxGrid() {
    GdzcParts::ClearGrid(StringGrid1, 2);
}

// Everything that belongs to the former set is reset before the new one is read, so a failure
// further down leaves an empty window and not a mix of two sets.
void TfrmScGdzc_mx::cmbZTSelect() {
    const std::optional<BookSetInfo> chosen = GdzcParts::ChooseSet(
        qryZtList, cmbZT->currentIndex() >= 0, cmbZT->currentText(), &GdzcMxDbName);
    if (!chosen) {
        return;
    }
    lblBeginYM->setText(QStringLiteral("启用年月:%1.%2;记账年月:%3.%4")
                            .arg(chosen->beginYear)
                            .arg(chosen->beginMonth)
                            .arg(chosen->jzYear)
                            .arg(chosen->jzMonth));
    // The period starts as the whole bookkeeping year of the set, January to December.
    edtY->setText(QString::number(chosen->jzYear));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    // Set explicitly because the three texts may equal the old ones, in which case no textChanged
    // signal comes although the set is different.
    GdzcMxStale = true;
    GdzcMxLedger.clear();
    chkLstGdzc->clear();
    ClearGdzcMxGrid();
    // A set whose file is missing arrives here with an empty name and takes this way too. The
    // asset list stays empty, so there is nothing to click.
    if (!GdzcPcb::HasGdzcAccounts(GdzcMxDbName)) {
        StringGrid1->hide();
        return;
    }
    // Needed after a set without fixed assets, which left the grid hidden.
    StringGrid1->show();
    QString error;
    std::vector<Asset> assets;
    if (!ReadAccountRange(GdzcMxDbName, &GdzcMxKm, &error) ||
        !ReadAssets(GdzcMxDbName, &assets, &error)) {
        ShowError(DbFailureText(QStringLiteral("固定资产明细账的数据无法读取！"), error));
        return;
    }
    for (const Asset& a : assets) {
        auto* item = new QListWidgetItem(a.mc, chkLstGdzc);
        // The id travels with the item because names may repeat; FillGdzcMxGrid reads it back to
        // select the rows.
        item->setData(Qt::UserRole, a.id);
    }
}

// Reads the ledger if the period or set has changed, then shows the chosen asset. With January to
// March loaded, clicking five assets in turn costs one read.
void TfrmScGdzc_mx::chkLstGdzcClick() {
    if (GdzcMxDbName.isEmpty() || chkLstGdzc->currentItem() == nullptr) {
        return;
    }
    if (GdzcMxStale) {
        for (QLineEdit* edit : {edtY, edtM1, edtM2}) {
            // Checked again here because toInt below would turn bad text into 0 without a word.
            if (!CheckField(edit)) {
                edit->setFocus();
                return;
            }
        }
        lblLoading->show();
        lblLoading->raise();
        // Lets the loading label be painted before the read blocks the window. User input is held
        // back, so a second click cannot enter this method while it is running.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool read = ReadLedger(GdzcMxDbName, GdzcMxKm, edtY->text().trimmed(),
                                     edtM1->text().trimmed().toInt(),
                                     edtM2->text().trimmed().toInt(), &GdzcMxLedger, &error);
        // The cursor is restored before the result is tested, so the error message does not appear
        // under the wait cursor.
        QApplication::restoreOverrideCursor();
        lblLoading->hide();
        if (!read) {
            // The flag stays up on failure, so the next click on an asset tries the read again.
            GdzcMxLedger.clear();
            ClearGdzcMxGrid();
            ShowError(DbFailureText(QStringLiteral("固定资产明细账的数据无法读取！"), error));
            return;
        }
        // Counts successful reads only; showing another asset from memory does not add to it.
        ++GdzcMxReads;
        GdzcMxStale = false;
    }
    FillGdzcMxGrid();
}

void TfrmScGdzc_mx::FillGdzcMxGrid() {
    // Comes before the test, so the grid is empty and not out of date when no asset is selected.
    ClearGdzcMxGrid();
    if (GdzcMxDbName.isEmpty() || chkLstGdzc->currentItem() == nullptr) {
        return;
    }
    const qint64 id = chkLstGdzc->currentItem()->data(Qt::UserRole).toLongLong();
    const std::vector<QStringList> rows = BuildRows(GdzcMxLedger, id);
    StringGrid1->hide();  // painted once, when filled
    // The 2 stands for the heading rows. BuildRows returns at least one row, so the grid never
    // shrinks to headings alone.
    StringGrid1->SetRowCount(static_cast<int>(rows.size()) + 2);
    for (size_t r = 0; r < rows.size(); ++r) {
        StringGrid1->SetRows(static_cast<int>(r) + 2, rows[r]);
    }
    StringGrid1->show();
}

// Locking fixes columns 0 to 6, up to the summary, while the figures scroll. Day and attachments
// shrink to nothing, which gains 70 pixels for the figures. The widths restored on unlocking must
// agree with entries 3 and 5 of Widths().
void TfrmScGdzc_mx::chkLockToZYClick() {
    if (chkLockToZY->isChecked()) {
        StringGrid1->SetFixedCols(7);
        StringGrid1->SetColWidths(3, 0);
        StringGrid1->SetColWidths(5, 0);
    } else {
        StringGrid1->SetFixedCols(1);
        StringGrid1->SetColWidths(3, 30);
        StringGrid1->SetColWidths(5, 40);
    }
}

// Reached by double click and by Enter. Opening rows, sum rows and the empty row have no voucher
// number, so they stop at the test below.
void TfrmScGdzc_mx::StringGrid1DblClick() {
    const int row = StringGrid1->Row();
    if (row < 2 || GdzcMxDbName.isEmpty()) {
        return;
    }
    const QString year = StringGrid1->Cells(1, row).trimmed();
    const QString month = StringGrid1->Cells(2, row).trimmed();
    const QString pzh = StringGrid1->Cells(4, row).trimmed();
    if (year.isEmpty() || month.isEmpty() || pzh.isEmpty()) {
        return;
    }
    ShowVoucher(this, DspPzRequest{GdzcMxDbName, year, month, pzh, cmbZT->currentText()});
}

// Exports the grid as it stands. A chosen set is required because its name goes into the file
// name.
void TfrmScGdzc_mx::btnToXlsClick() {
    if (cmbZT->currentIndex() < 0) {
        return;
    }
    StringGridToXls(*StringGrid1, ExportName(cmbZT->currentText()), QString());
}
