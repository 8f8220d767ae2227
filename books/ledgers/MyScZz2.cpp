#include "books/ledgers/MyScZz2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookText.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "books/ledgers/MxLedgerCore.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/ledgers/ZzLedgerCore.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"
#include "core/workbook/GridExportWindow.h"

TfrmScZz2* frmScZz2 = nullptr;

namespace MyScZz2 {
std::unique_ptr<DbQuery> qryZtList;
QString ZzLedgerQuery = QStringLiteral("zbzz13");
QString ZzKjkmTable = QStringLiteral("kjkmGL");
}  // namespace MyScZz2

using MyScZz2::qryZtList;

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

void RegisterGeneralLedgerWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmScZz2"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScZz2>()); },
            .chooserRows = [](QDialog&) { return qryZtList ? qryZtList->RecordCount() : 0; },
            .prepare =
                [](QDialog&) {
                    MyScZz2::ZzLedgerQuery = QStringLiteral("zbzz13");
                    MyScZz2::ZzKjkmTable = QStringLiteral("kjkmGL");
                },
        });
}

TfrmScZz2::TfrmScZz2(QWidget* parent) : QDialog(parent) {
    frmScZz2 = this;
    setObjectName(QStringLiteral("frmScZz2"));
    setWindowTitle(MyScZz2::kTitle);
    setFont(BookFont(13));

    lblTitle = Named(new QLabel(MyScZz2::kTitle, this), "lblTitle");
    QFont titleFont = BookTitleFont(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    auto* Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    MakeBookPeriodWidgets(Panel1, cmbZT, lblBeginYM, edtY1, edtM1, edtM2, UpDownY1, UpDownM1,
                          UpDownM2);
    chkDspYJLJ = Named(new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), Panel1),
                       "chkDspYJLJ");
    // Two rows: the set with its months, then the period and the totals switch.
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral(" 选择账套："), Panel1));
    top->addWidget(cmbZT);
    top->addWidget(lblBeginYM);
    top->addStretch();
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("时间区段："), Panel1));
    second->addWidget(edtY1);
    second->addWidget(UpDownY1);
    second->addWidget(new QLabel(QStringLiteral("年"), Panel1));
    second->addWidget(edtM1);
    second->addWidget(UpDownM1);
    second->addWidget(new QLabel(QStringLiteral("月至"), Panel1));
    second->addWidget(edtM2);
    second->addWidget(UpDownM2);
    second->addWidget(new QLabel(QStringLiteral("月"), Panel1));
    second->addSpacing(16);
    second->addWidget(chkDspYJLJ);
    second->addStretch();
    rows->addLayout(top);
    rows->addLayout(second);

    // Left: the first-level accounts.
    auto* Panel2 = Named(new QGroupBox(QStringLiteral(" 会计科目"), this), "Panel2");
    rdoGrpKjkmUse = Named(new UseRadioGroup(Panel2), "rdoGrpKjkmUse");
    edtFilter_Kjkm = Named(new QLineEdit(Panel2), "edtFilter_Kjkm");
    btnFilter_Kjkm = Named(new QPushButton(QStringLiteral("过滤"), Panel2), "btnFilter_Kjkm");
    auto* p2 = new QGridLayout(Panel2);
    p2->setContentsMargins(4, 4, 4, 4);
    p2->addWidget(rdoGrpKjkmUse, 0, 0, 1, 2);
    p2->addWidget(edtFilter_Kjkm, 1, 0);
    p2->addWidget(btnFilter_Kjkm, 1, 1);
    chkLstKjdm = Named(new QListWidget(this), "chkLstKjdm");
    QFont listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    listFont.setPixelSize(13);
    chkLstKjdm->setFont(listFont);
    chkLstKjdm->setToolTip(QStringLiteral("点击[不能打勾]，才会显示账簿内容。"));
    chkLstKjdm->setUniformItemSizes(true);
    ScrollListSideways(chkLstKjdm, 18);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(Panel2);
    left->addWidget(chkLstKjdm, 1);
    auto* leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    leftWidget->setFixedWidth(260);

    // Right: the current account and the grid.
    Panel3 = Named(new QLabel(QStringLiteral("当前科目"), this), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
    lblYeFx = Named(new QLabel(Panel3), "lblYeFx");
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(6, 2, 6, 2);
    p3->addStretch();
    p3->addWidget(lblYeFx);
    StringGrid1 = Named(new BookGridWidget(this), "StringGrid1");
    StringGrid1->setToolTip(
        QStringLiteral("双击显示相关凭证；\n\n右击某格子可将该格子内容复制到粘贴板"));
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(Panel3);
    right->addWidget(StringGrid1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(leftWidget);
    middle->addLayout(right, 1);

    auto* Panel4 = MakeBookStatusPanel(this, lblLoading, lblNOData);
    auto* Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto* caption5 = new QLabel(
        QStringLiteral("打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"), Panel5);
    btnPrint = Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), "btnPrint");
    btnToXLS = Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), "btnToXLS");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), "btnClose");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(6, 4, 6, 4);
    p5->addWidget(caption5);
    p5->addStretch();
    for (QPushButton* b : {btnPrint, btnToXLS, btnClose}) {
        b->setAutoDefault(false);
        p5->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 18);
    layout->setSpacing(4);
    layout->addWidget(lblTitle);
    layout->addWidget(Panel1);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel4);
    layout->addWidget(Panel5);
    resize(980, 700);
    setMinimumSize(980, 700);

    StringGrid1->cellText = [](int col, int row, const QString& text) {
        if (row >= 1 && col >= 7 && col <= 9) {
            return BookText::CellFigure(text, 12, 2);
        }
        return text.trimmed();
    };
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        return row >= 1 && col == 6 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    };

    period_ = new BookPeriodUi(edtY1, edtM1, edtM2, this);
    period_->left = [this](BookPeriodUi::Field f) { PeriodLeft(f); };
    UpDownY1->SetPosition(QDate::currentDate().year());
    UpDownM2->SetPosition(12);
    ConnectBookPeriodArrows(this, period_, UpDownY1, UpDownM1, UpDownM2,
                            {edtY1, edtM1, edtM2, LastYear, LastMonth1, LastMonth2}, lblNOData,
                            [this] { ClearZzGrid(); });
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(rdoGrpKjkmUse, &UseRadioGroup::Clicked, this, [this] {
        if (rdoGrpKjkmUse->ItemIndex() != LastKjkmUse && cmbZT->currentIndex() >= 0) {
            edtFilter_Kjkm->clear();
            FillZzKjkmList(rdoGrpKjkmUse->ItemIndex(), QString());
            LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
        }
    });
    connect(btnFilter_Kjkm, &QPushButton::clicked, this, [this] {
        if (cmbZT->currentIndex() < 0) {
            return;
        }
        LastKjkmFilter = edtFilter_Kjkm->text().trimmed();
        FillZzKjkmList(rdoGrpKjkmUse->ItemIndex(), LastKjkmFilter);
    });
    edtFilter_Kjkm->installEventFilter(this);
    connect(chkLstKjdm, &QListWidget::itemClicked, this, [this] { chkLstKjdmClick(); });
    connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &BookGridWidget::RightButtonReleased, this, [this] {
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    ZzDbFile.clear();
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    qryZzKjkm.reset();
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    qryZzLedger.reset();
    ResetZzWindow();
}

TfrmScZz2::~TfrmScZz2() {
    if (frmScZz2 == this) {
        frmScZz2 = nullptr;
    }
}

void TfrmScZz2::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZzKjkm, true);
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryZzLedger, true);
    QDialog::closeEvent(event);
}

bool TfrmScZz2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && watched == edtFilter_Kjkm) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnFilter_Kjkm->setFocus();  // Enter moves to the button; only the button filters
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScZz2::ResetZzWindow() {
    lblBeginYM->clear();
    lblLoading->hide();
    lblNOData->hide();
    Panel3->setText(QStringLiteral("当前科目"));
    lblYeFx->clear();
    edtY1->setText(QString::number(QDate::currentDate().year()));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    chkDspYJLJ->setChecked(false);
    rdoGrpKjkmUse->SetItemIndex(0);
    edtFilter_Kjkm->clear();
    chkLstKjdm->clear();
    InitZzGrid();
    ClearZzGrid();
    ZzCurKjdm.clear();
    ZzCurKjfx = 0;
    SaveZzParams();
}

void TfrmScZz2::InitZzGrid() {
    StringGrid1->SetColCount(ZzLedger::kColCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedCols(1);
    const QStringList heads = ZzLedger::Heads();
    const std::vector<int> widths = ZzLedger::Widths();
    for (int c = 0; c < ZzLedger::kColCount; ++c) {
        StringGrid1->SetCells(c, 0, heads[c]);
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
    SetLedgerColumnRoles(StringGrid1);
    StringGrid1->SetDefaultRowHeight(ZzLedger::kRowHeight);
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

void TfrmScZz2::ClearZzGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

void TfrmScZz2::SaveZzParams() {
    LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
    LastKjkmFilter = edtFilter_Kjkm->text();
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
}

void TfrmScZz2::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    ResetZzWindow();
    const QString chosen = cmbZT->currentText().trimmed();
    for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
        if (qryZtList->AsString(QStringLiteral("mc")).trimmed() == chosen) {
            break;
        }
    }
    if (qryZtList->Eof()) {
        return;
    }
    ZzDbFile = qryZtList->AsString(QStringLiteral("dbname")).trimmed();
    ZzZtName = qryZtList->AsString(QStringLiteral("mc"));
    ZzDwmc = qryZtList->AsString(QStringLiteral("dwmc"));
    BeginYear = qryZtList->AsInt(QStringLiteral("beginYear"));
    BeginMonth = qryZtList->AsInt(QStringLiteral("beginMonth"));
    JzYear = qryZtList->AsInt(QStringLiteral("jzYear"));
    JzMonth = qryZtList->AsInt(QStringLiteral("jzMonth"));
    ZzKmLen1 = qryZtList->AsString(QStringLiteral("kjgs")).trimmed().left(1);
    edtY1->setText(QString::number(JzYear));
    LastYear = edtY1->text();
    if (!ZtDbExists(ZzDbFile, true)) {
        ZzDbFile.clear();
    }
    lblBeginYM->setText(QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
                            .arg(BeginYear)
                            .arg(BeginMonth)
                            .arg(JzYear)
                            .arg(JzMonth));
    ClearZzGrid();
    // The account table is named in the statement only when it is the chart of accounts.
    if (ZzDbFile.isEmpty() ||
        MyScZz2::ZzKjkmTable.compare(QStringLiteral("kjkmGL"), Qt::CaseInsensitive) != 0) {
        return;
    }
    if (!OpenQuery(qryZzKjkm, ZzDbFile,
                   QStringLiteral("select * from kjkmGL where (jc = 1) order by dm"))) {
        return;
    }
    FillZzKjkmList(0, QString());
}

void TfrmScZz2::FillZzKjkmList(int use, const QString& filter) {
    if (!qryZtList || !qryZzKjkm || !qryZzKjkm->IsOpen()) {
        return;
    }
    chkLstKjdm->clear();
    const QStringList used = ZzLedger::UsedFirstLevelCodes(ZzDbFile, use, edtY1->text().trimmed());
    const QSet<QString> usedSet(used.begin(), used.end());
    for (qryZzKjkm->First(); !qryZzKjkm->Eof(); qryZzKjkm->Next()) {
        const QString dm = qryZzKjkm->AsString(QStringLiteral("dm")).trimmed();
        if (use != 0 && !usedSet.contains(dm)) {
            continue;
        }
        const QString mc = qryZzKjkm->AsString(QStringLiteral("mc")).trimmed();
        if (!BookText::FilterMatches(filter, {dm, mc, qryZzKjkm->AsString(QStringLiteral("py")),
                                              qryZzKjkm->AsString(QStringLiteral("wb"))})) {
            continue;
        }
        auto* item = new QListWidgetItem(BookText::KmEntry(dm, mc, ZzLedger::kCodePad), chkLstKjdm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmScZz2::chkLstKjdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = chkLstKjdm->currentItem();
    if (item == nullptr || item->checkState() == Qt::Checked) {
        return;
    }
    Panel3->setText(item->text());
    lblLoading->show();
    lblLoading->repaint();
    ZzCurKjdm = BookText::KmEntryCode(item->text(), ZzLedger::kCodePad);
    ZzCurKjfx = 0;
    if (qryZzKjkm && qryZzKjkm->Locate(QStringLiteral("dm"), ZzCurKjdm)) {
        ZzCurKjfx = qryZzKjkm->AsInt(QStringLiteral("fx"));
    }
    lblYeFx->setText(ZzCurKjfx == 0 ? QStringLiteral("余额方向：借方")
                                    : QStringLiteral("余额方向：贷方"));
    OpenZzLedger();
    ClearZzGrid();
    FillZzGrid();
    lblLoading->hide();
    lblNOData->setVisible(!qryZzLedger || qryZzLedger->IsEmpty());
}

bool TfrmScZz2::OpenZzLedger() {
    if (cmbZT->currentIndex() < 0 || ZzDbFile.isEmpty() || ZzCurKjdm.isEmpty()) {
        return false;
    }
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryZzLedger, true);
    if (!ZzLedger::OpenLedger(qryZzLedger, ZzDbFile, MyScZz2::ZzLedgerQuery, ZzCurKjdm,
                              edtY1->text().trimmed(), edtM1->text().trimmed(),
                              edtM2->text().trimmed())) {
        return false;
    }
    ZzMonthBal = MxLedger::MonthBalances(*qryZzLedger);
    MxLedger::ApplyTotalsOnly(*qryZzLedger, chkDspYJLJ->isChecked());
    return true;
}

void TfrmScZz2::FillZzGrid() {
    if (!qryZzLedger || !qryZzLedger->IsOpen()) {
        return;
    }
    // The rows are read from the query as the grid draws them.
    StringGrid1->SetDataSource(
        ZzLedger::RowSource(*qryZzLedger, chkDspYJLJ->isChecked() ? &ZzMonthBal : nullptr));
    if (StringGrid1->Cells(0, 1).isEmpty()) {
        StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    }
}

void TfrmScZz2::chkDspYJLJClick() {
    if (!qryZzLedger || !qryZzLedger->IsOpen()) {
        return;
    }
    MxLedger::ApplyTotalsOnly(*qryZzLedger, chkDspYJLJ->isChecked());
    ClearZzGrid();
    FillZzGrid();
}

void TfrmScZz2::PeriodLeft(int field) {
    LeaveBookPeriodField(field, {edtY1, edtM1, edtM2, LastYear, LastMonth1, LastMonth2}, lblNOData,
                         [this] { ClearZzGrid(); });
}

void TfrmScZz2::StringGrid1DblClick() {
    ShowVoucherOfGridRow(this, *StringGrid1, ZzDbFile, cmbZT->currentText());
}

void TfrmScZz2::btnPrintClick() {
    if (cmbZT->currentIndex() < 0 || ZzDbFile.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个账套!"));
        return;
    }
    QStringList codes, names;
    for (int i = 0; i < chkLstKjdm->count(); ++i) {
        QListWidgetItem* item = chkLstKjdm->item(i);
        if (item->checkState() == Qt::Checked) {
            codes << BookText::KmEntryCode(item->text(), ZzLedger::kCodePad);
            names << BookText::KmEntryName(item->text(), ZzLedger::kCodePad);
        }
    }
    if (codes.isEmpty()) {
        ShowInformation(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
        return;
    }
    LedgerPrintRequest print{
        ZzDbFile,      ZzZtName,      ZzDwmc,       LedgerPrintKind::GeneralLedger,
        edtY1->text(), edtM1->text(), edtM2->text()};
    print.kmDm = codes;
    print.kmMc = names;
    print.kmSx = QList<int>(codes.size(), 0);
    print.fzDm = QStringList{QString()};
    print.fzMc = QStringList{QString()};
    print.fzSx = QList<int>{0};
    print.fzDwmc = QStringList{QString()};
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScZz2::btnToXLSClick() {
    QListWidgetItem* km = chkLstKjdm->currentItem();
    if (cmbZT->currentIndex() < 0 || km == nullptr || ZzCurKjdm.isEmpty()) {
        return;
    }
    const QString name = ZzLedger::ExportName(cmbZT->currentText(), lblTitle->text(), km->text());
    ExportStringGrid(StringGrid1->Snapshot(), name, lblTitle->text());
}
