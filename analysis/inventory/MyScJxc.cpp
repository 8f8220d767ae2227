#include "analysis/inventory/MyScJxc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

#include "analysis/shared/AnalysisWindowParts.h"
#include "books/bookworkbooks/BookWorkbookFlow.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/ZtChooser.h"
#include "core/base/FileDialogs.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

using namespace Jxc;
using AnalysisParts::Named;

namespace {

// What the window keeps for the run: the previews and the last export folder.
struct RunState {
    BookWorkbook::PreviewFolder previews;
    QString lastFolder;
};
RunState& Run() {
    static RunState state;
    return state;
}

}  // namespace

TfrmScJxc::TfrmScJxc(QWidget* parent) : QDialog(parent) {
    AnalysisParts::SetUpWindow(this, "frmScJxc", kTitle, 12);
    BuildForm();
    WireForm();
    JxcTable = HeadGrid(true);
    ShowTable();
    ShowJxcSaleCols();
    FillZtComboBox(qryZtList, cmbZT, true);
    PageControl1->setCurrentIndex(0);
    cmbZT->setFocus();
}

TfrmScJxc::~TfrmScJxc() = default;

int TfrmScJxc::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

void TfrmScJxc::BuildForm() {
    PageControl1 = Named(new QTabWidget(this), QStringLiteral("PageControl1"));
    TabSheet1 = Named(new QWidget, QStringLiteral("TabSheet1"));
    TabSheet2 = Named(new QWidget, QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("输入条件"));
    PageControl1->addTab(TabSheet2, QStringLiteral("输出结果"));

    Panel1 = AnalysisParts::FlatPanel(TabSheet1, "Panel1");
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: rgb(211, 211, 211); }"));
    auto* head = new QLabel(kTitle, Panel1);
    QFont big = head->font();
    big.setPixelSize(20);
    big.setBold(true);
    head->setFont(big);
    auto* headRow = new QHBoxLayout(Panel1);
    headRow->addWidget(head, 0, Qt::AlignCenter);

    Panel2 = AnalysisParts::FlatPanel(TabSheet1, "Panel2");
    AnalysisParts::SetPeriodNames names;
    names.comboWidth = 260;
    const AnalysisParts::SetPeriodInputs in = AnalysisParts::BuildSetPeriod(Panel2, this, names);
    cmbZT = in.cmbZT;
    lblBegin_JzYM = in.monthsLabel;
    edtY = in.edtY;
    UpDownY = in.upDownY;
    edtM = in.edtM1;
    UpDownM = in.upDownM1;
    UpDownM->SetPosition(QDate::currentDate().month());
    period_ = in.period;
    cmbKm_sp = Named(new QComboBox(Panel2), QStringLiteral("cmbKm_sp"));
    cmbKm_sr = Named(new QComboBox(Panel2), QStringLiteral("cmbKm_sr"));
    for (QComboBox* box : {cmbKm_sp, cmbKm_sr}) {
        box->setMinimumWidth(360);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    lblKm_sp_sm = Named(
        new QLabel(QStringLiteral("←△如果该科目的属性不是[实物加数量]，则无法选择！"), Panel2),
        QStringLiteral("lblKm_sp_sm"));
    lblKm_sp_sm->setStyleSheet(QStringLiteral("color: #c00000;"));
    lblKm_sp_sx = Named(new QLabel(Panel2), QStringLiteral("lblKm_sp_sx"));
    lblKm_sr_sx = Named(new QLabel(Panel2), QStringLiteral("lblKm_sr_sx"));
    memKm_sr = Named(new QPlainTextEdit(Panel2), QStringLiteral("memKm_sr"));
    memKm_sr->setReadOnly(true);
    memKm_sr->setFocusPolicy(Qt::NoFocus);
    memKm_sr->setFrameShape(QFrame::NoFrame);
    memKm_sr->setPlainText(QStringLiteral(
        "←△说明：\n\n　　该科目可以不选择，那么出来的就只是库存表；\n\n　　而如果选择了，出来的就是进销存表。"));
    FitMemoToText();
    memKm_sr->installEventFilter(this);
    rdoGrpY_M =
        Named(new BookRadioGroup({QStringLiteral("年度表"), QStringLiteral("月度表")}, 2, Panel2),
              QStringLiteral("rdoGrpY_M"));
    rdoGrpY_M->SetItemIndex(0);

    auto* form = new QGridLayout(Panel2);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(12);
    form->addWidget(new QLabel(QStringLiteral("选择账套："), Panel2), 0, 0);
    delete in.setRow;  // the chooser and its months stand in the form's own columns
    form->addWidget(cmbZT, 0, 1);
    form->addWidget(lblBegin_JzYM, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("截止年月："), Panel2), 1, 0);
    form->addLayout(in.periodRow, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("记录商品库存的科目："), Panel2), 2, 0);
    form->addWidget(cmbKm_sp, 2, 1);
    form->addWidget(lblKm_sp_sm, 2, 2);
    form->addWidget(lblKm_sp_sx, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("记录商品销售收入的科目："), Panel2), 4, 0);
    form->addWidget(cmbKm_sr, 4, 1);
    form->addWidget(memKm_sr, 4, 2, 2, 1);
    form->addWidget(lblKm_sr_sx, 5, 1, Qt::AlignTop);
    form->addWidget(new QLabel(QStringLiteral("表的种类："), Panel2), 6, 0);
    form->addWidget(rdoGrpY_M, 6, 1);
    form->setColumnStretch(2, 1);

    Panel3 = AnalysisParts::FlatPanel(TabSheet1, "Panel3");
    Panel3->setAutoFillBackground(true);
    Panel3->setStyleSheet(QStringLiteral("QFrame#Panel3 { background: rgb(211, 211, 211); }"));
    prgBar1 = Named(new QProgressBar(Panel3), QStringLiteral("prgBar1"));
    prgBar1->setRange(0, 10);
    prgBar1->setValue(0);
    prgBar1->setTextVisible(false);
    prgBar1->setFixedHeight(14);
    auto* bar = new QHBoxLayout(Panel3);
    bar->addWidget(prgBar1);

    Panel4 = AnalysisParts::FlatPanel(TabSheet1, "Panel4");
    btnYes = Named(new QPushButton(QStringLiteral("确定"), Panel4), QStringLiteral("btnYes"));
    btnNO = Named(new QPushButton(QStringLiteral("退出"), Panel4), QStringLiteral("btnNO"));
    auto* buttons = new QHBoxLayout(Panel4);
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNO);

    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(6, 6, 6, 6);
    page1->addWidget(Panel1);
    page1->addWidget(Panel2);
    page1->addStretch();
    page1->addWidget(Panel3);
    page1->addWidget(Panel4);

    BuildResultPage();

    for (QPushButton* b : {btnYes, btnNO, btnPrint, btnToXls}) {
        b->setAutoDefault(true);
        b->setMinimumWidth(110);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);
}

// The result page: the options, the grid and the outputs.
void TfrmScJxc::BuildResultPage() {
    chkLockSP = Named(new QCheckBox(QStringLiteral("锁定左侧列不滚动"), TabSheet2),
                      QStringLiteral("chkLockSP"));
    chkSale = Named(new QCheckBox(QStringLiteral("显示销售及毛利列"), TabSheet2),
                    QStringLiteral("chkSale"));
    chkSale->setChecked(true);
    auto* options = new QHBoxLayout;
    options->addWidget(chkLockSP);
    options->addSpacing(30);
    options->addWidget(chkSale);
    options->addStretch();
    StringGrid1 = Named(new BookGridWidget(TabSheet2), QStringLiteral("StringGrid1"));
    StringGrid1->SetDefaultRowHeight(30);
    StringGrid1->cellText = [](int col, int row, const QString& text) {
        return DrawnText(col, row, text);
    };
    StringGrid1->cellFill = [this](int, int row) -> QColor {
        return row < kHeadRows ? palette().color(QPalette::Button) : QColor();
    };
    Panel5 = AnalysisParts::FlatPanel(TabSheet2, "Panel5");
    btnPrint =
        Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), QStringLiteral("btnPrint"));
    btnToXls =
        Named(new QPushButton(QStringLiteral("导出到 Excel"), Panel5), QStringLiteral("btnToXls"));
    auto* outputs = new QHBoxLayout(Panel5);
    outputs->addStretch();
    outputs->addWidget(btnPrint);
    outputs->addWidget(btnToXls);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(4, 4, 4, 4);
    page2->addLayout(options);
    page2->addWidget(StringGrid1, 1);
    page2->addWidget(Panel5);
}

void TfrmScJxc::WireForm() {
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(cmbKm_sp, &QComboBox::activated, this, [this] { cmbKm_spSelect(); });
    connect(cmbKm_sr, &QComboBox::activated, this, [this] { cmbKm_srSelect(); });
    connect(btnYes, &QPushButton::clicked, this, &TfrmScJxc::btnYesClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::close);
    connect(chkSale, &QCheckBox::clicked, this, &TfrmScJxc::chkSaleClick);
    connect(chkLockSP, &QCheckBox::clicked, this, &TfrmScJxc::chkLockSPClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmScJxc::btnPrintClick);
    connect(btnToXls, &QPushButton::clicked, this, &TfrmScJxc::btnToXlsClick);
    // Enter moves on from the boxes (the year and the month move on by their period input).
    for (QWidget* w :
         {static_cast<QWidget*>(cmbZT), static_cast<QWidget*>(edtY), static_cast<QWidget*>(edtM),
          static_cast<QWidget*>(cmbKm_sp), static_cast<QWidget*>(cmbKm_sr),
          static_cast<QWidget*>(chkLockSP), static_cast<QWidget*>(chkSale)}) {
        w->installEventFilter(this);
    }
    const QList<QWidget*> radios = rdoGrpY_M->findChildren<QWidget*>();
    for (QWidget* w : radios) {
        w->installEventFilter(this);
    }
}

// The memo as tall as its text laid out at its width in its font, so that every line shows
// whatever the font the desktop gives it.
void TfrmScJxc::FitMemoToText() {
    QTextDocument text;
    text.setDefaultFont(memKm_sr->font());
    text.setDocumentMargin(memKm_sr->document()->documentMargin());
    text.setPlainText(memKm_sr->toPlainText());
    text.setTextWidth(std::max(1, memKm_sr->viewport()->width()));
    const QMargins around = memKm_sr->contentsMargins();
    memKm_sr->setFixedHeight(qCeil(text.size().height()) + around.top() + around.bottom() + 2);
}

bool TfrmScJxc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memKm_sr &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        FitMemoToText();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == edtY) {
            return true;  // the year moves on when the key is released (its period input)
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScJxc::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    JxcAccounts.clear();
    JxcItems.clear();
    QDialog::closeEvent(event);
}

void TfrmScJxc::cmbZTSelect() {
    const std::optional<BookSetInfo> chosen =
        AnalysisParts::ChosenSet(qryZtList, cmbZT->currentIndex() >= 0, cmbZT->currentText());
    if (!chosen) {
        return;
    }
    JxcDbName = chosen->dbFile;
    JxcZtName = chosen->ztName.trimmed();
    JxcDwmc = chosen->dwmc;
    JxcBeginYear = chosen->beginYear;
    JxcBeginMonth = chosen->beginMonth;
    JxcJzYear = chosen->jzYear;
    JxcJzMonth = chosen->jzMonth;
    edtY->setText(QString::number(JxcJzYear));
    edtM->setText(QString::number(JxcJzMonth));
    JxcAccounts.clear();
    JxcItems.clear();
    cmbKm_sp->clear();
    cmbKm_sr->clear();
    JxcKmSp.clear();
    JxcKmSr.clear();
    JxcKmSpSx = JxcKmSrSx = 0;
    lblKm_sp_sx->clear();
    lblKm_sr_sx->clear();
    if (!ZtDbExists(JxcDbName, true)) {
        JxcDbName.clear();
        lblBegin_JzYM->clear();
        return;
    }
    lblBegin_JzYM->setText(QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
                               .arg(JxcBeginYear)
                               .arg(JxcBeginMonth)
                               .arg(JxcJzYear)
                               .arg(JxcJzMonth));
    QString error;
    if (!ReadAccounts(JxcDbName, &JxcAccounts, &error) ||
        !ReadItems(JxcDbName, &JxcItems, &error)) {
        // The window stays usable with empty lists.
        JxcAccounts.clear();
        JxcItems.clear();
        ShowError(DbFailureText(QStringLiteral("账套的科目无法读取！"), error));
        return;
    }
    cmbKm_sp->addItems(AccountEntries(JxcAccounts, kAssetLb));
    cmbKm_sr->addItems(AccountEntries(JxcAccounts, kRevenueLb));
    cmbKm_sp->setCurrentIndex(-1);
    cmbKm_sr->setCurrentIndex(-1);
}

void TfrmScJxc::cmbKm_spSelect() {
    JxcKmSp.clear();
    JxcKmSpSx = 0;
    if (cmbKm_sp->currentIndex() >= 0) {
        JxcKmSp = EntryCode(cmbKm_sp->currentText());
        const Account* a = FindAccount(JxcAccounts, JxcKmSp);
        JxcKmSpSx = a ? a->sx : 0;
    }
    lblKm_sp_sx->setText(AttributeText(JxcAccounts, JxcKmSp));
}

void TfrmScJxc::cmbKm_srSelect() {
    JxcKmSr.clear();
    JxcKmSrSx = 0;
    if (cmbKm_sr->currentIndex() >= 0) {
        JxcKmSr = EntryCode(cmbKm_sr->currentText());
        const Account* a = FindAccount(JxcAccounts, JxcKmSr);
        JxcKmSrSx = a ? a->sx : 0;
    }
    lblKm_sr_sx->setText(AttributeText(JxcAccounts, JxcKmSr));
}

void TfrmScJxc::btnYesClick() {
    if (JxcDbName.isEmpty() || cmbZT->currentIndex() < 0) {
        ShowInformation(kChooseSetMsg);
        return;
    }
    // The year and month as their own checks take them.
    for (BookPeriodUi::Field f : {BookPeriodUi::Year, BookPeriodUi::Month1}) {
        if (!period_->Check(f)) {
            (f == BookPeriodUi::Year ? edtY : edtM)->setFocus();
            return;
        }
    }
    Input input;
    input.beginYear = JxcBeginYear;
    input.beginMonth = JxcBeginMonth;
    input.year = edtY->text().trimmed().toInt();
    input.month = edtM->text().trimmed().toInt();
    input.stockCode = JxcKmSp;
    input.stockSx = JxcKmSpSx;
    input.revenueCode = JxcKmSr;
    input.revenueSx = JxcKmSrSx;
    const Verdict verdict = CheckInput(input);
    if (verdict != Verdict::Ok) {
        if (verdict == Verdict::RevenueNotQuantity) {
            ShowWarning(VerdictMessage(verdict));
        } else {
            ShowInformation(VerdictMessage(verdict));
            return;
        }
    }
    const QString revenue = input.revenueSx == kQuantitySx ? input.revenueCode : QString();
    prgBar1->setRange(0, 10);
    prgBar1->setValue(0);
    const bool yearly = rdoGrpY_M->ItemIndex() == 0;
    JxcTable = HeadGrid(yearly);
    ShowTable();
    ShowJxcSaleCols();

    const auto [first, last] = CodeRange(JxcKmSp, JxcKmSr);
    BuildRequest request;
    request.yearVersion = yearly;
    request.startMonth = input.year == JxcBeginYear && input.month == JxcBeginMonth;
    request.stockCode = JxcKmSp;
    request.revenueCode = revenue;
    request.items = JxcItems;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = ReadBalances(JxcDbName, first, last, input.year, input.month, JxcKmSp, revenue,
                           &request.current, &error);
    prgBar1->setValue(prgBar1->value() + 1);
    const int prevYear = input.month == 1 ? input.year - 1 : input.year;
    const int prevMonth = input.month == 1 ? 12 : input.month - 1;
    if (ok && CompareYM(JxcBeginYear, JxcBeginMonth, prevYear, prevMonth, false) != -1) {
        ok = ReadBalances(JxcDbName, first, last, prevYear, prevMonth, JxcKmSp, revenue,
                          &request.previous, &error);
    }
    prgBar1->setValue(prgBar1->value() + 1);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(DbFailureText(QStringLiteral("库存表的数据无法读取！"), error));
        return;
    }
    JxcTable = BuildTable(request, [this](int position, int maximum) {
        if (prgBar1->maximum() != maximum) {
            prgBar1->setRange(0, maximum);
        }
        prgBar1->setValue(position);
    });
    ShowTable();
    ShowJxcSaleCols();
    chkLockSPClick();
    PageControl1->setCurrentIndex(1);
}

void TfrmScJxc::ShowTable() {
    StringGrid1->SetColCount(kColCount);
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < kColCount; ++c) {
        StringGrid1->SetCells(c, 0, JxcTable.Cell(c, 0));
    }
    std::vector<QString> cells;
    cells.reserve(static_cast<size_t>(JxcTable.RowCount() * kColCount));
    for (int r = 1; r < JxcTable.RowCount(); ++r) {
        for (int c = 0; c < kColCount; ++c) {
            cells.push_back(JxcTable.Cell(c, r));
        }
    }
    StringGrid1->SetDataRows(std::move(cells));
}

void TfrmScJxc::ShowJxcSaleCols() {
    std::vector<int> widths = ColumnWidths(chkSale->isChecked());
    // The names' column as wide as the widest name, so that none is cut.
    const QFontMetrics metrics(StringGrid1->font());
    for (int r = kHeadRows; r < JxcTable.RowCount(); ++r) {
        widths[1] = std::max(widths[1], metrics.horizontalAdvance(JxcTable.Cell(1, r)) + 12);
    }
    for (int c = 0; c < kColCount; ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
}

void TfrmScJxc::chkSaleClick() {
    ShowJxcSaleCols();
}

void TfrmScJxc::chkLockSPClick() {
    StringGrid1->SetFixedCols(chkLockSP->isChecked() ? 3 : 1);
}

void TfrmScJxc::btnPrintClick() {
    ExportJxcTable(false);
}

void TfrmScJxc::btnToXlsClick() {
    ExportJxcTable(true);
}

void TfrmScJxc::ExportJxcTable(bool toFile) {
    if (JxcZtName.isEmpty() || cmbZT->currentIndex() < 0 ||
        JxcTable.RowCount() <= 4) {  // no item row
        ShowInformation(kNoContentMsg);
        return;
    }
    SheetRequest request;
    request.grid = JxcTable;
    request.company = JxcDwmc;
    request.year = edtY->text().trimmed();
    request.month = edtM->text().trimmed();
    BookWorkbook::Site site;
    site.chooseFolder = [this](const QString& caption, const QString& start) {
        return ChooseExistingFolder(this, caption, start);
    };
    site.previews = &Run().previews;
    site.lastFolder = &Run().lastFolder;
    site.offerLastFolder = true;
    site.showLoading = [](bool on) {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
    BookWorkbook::Run(
        toFile ? BookWorkbook::Mode::Export : BookWorkbook::Mode::Preview,
        FileName(JxcZtName, request.year, request.month),
        [&request](Xlsx::NewWorkbook& book) { WriteSheet(request, book); }, site);
}
