#include "books/ledgers/MyScRjz2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookText.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "books/ledgers/RjzCore.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"
#include "core/workbook/GridExportWindow.h"

TfrmScRjz2* frmScRjz2 = nullptr;

namespace MyScRjz2 {
std::unique_ptr<DbQuery> qryZtList;
}  // namespace MyScRjz2

using MyScRjz2::qryZtList;
using RjzLedger::kTitle;

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

void RegisterJournalWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmScRjz2"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScRjz2>()); },
            .chooserRows = [](QDialog&) { return qryZtList ? qryZtList->RecordCount() : 0; },
            .prepare = {},
        });
}

TfrmScRjz2::TfrmScRjz2(QWidget* parent) : QDialog(parent) {
    frmScRjz2 = this;
    setObjectName(QStringLiteral("frmScRjz2"));
    setWindowTitle(kTitle);
    setFont(BookFont(13));

    lblTitle = Named(new QLabel(kTitle, this), "lblTitle");
    QFont titleFont = BookTitleFont(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    auto* Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    MakeBookPeriodWidgets(Panel1, cmbZT, lblBeginYM, edtY1, edtM1, edtM2, UpDownY1, UpDownM1,
                          UpDownM2);
    chkDspALL = Named(new QCheckBox(QStringLiteral("显示外币信息"), Panel1), "chkDspALL");
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(6, 4, 6, 4);
    top->addWidget(new QLabel(QStringLiteral("选择账套："), Panel1));
    top->addWidget(cmbZT);
    top->addWidget(lblBeginYM);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("时间区段："), Panel1));
    top->addWidget(edtY1);
    top->addWidget(UpDownY1);
    top->addWidget(new QLabel(QStringLiteral("年"), Panel1));
    top->addWidget(edtM1);
    top->addWidget(UpDownM1);
    top->addWidget(new QLabel(QStringLiteral("月至"), Panel1));
    top->addWidget(edtM2);
    top->addWidget(UpDownM2);
    top->addWidget(new QLabel(QStringLiteral("月"), Panel1));
    top->addSpacing(8);
    top->addWidget(chkDspALL);
    top->addStretch();

    // Left: the journal accounts above their 户头 items.
    auto* Panel2 = Named(new QLabel(QStringLiteral("会计科目"), this), "Panel2");
    auto* Panel6 = Named(new QLabel(QStringLiteral("户头"), this), "Panel6");
    for (QLabel* caption : {Panel2, Panel6}) {
        caption->setFrameShape(QFrame::StyledPanel);
        caption->setAlignment(Qt::AlignCenter);
        caption->setMinimumHeight(24);
    }
    lstKjdm = Named(new QListWidget(this), "lstKjdm");
    chkLstFzdm = Named(new QListWidget(this), "chkLstFzdm");
    QFont listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    listFont.setPixelSize(13);
    for (QListWidget* list : {lstKjdm, chkLstFzdm}) {
        list->setFont(listFont);
        list->setUniformItemSizes(true);
    }
    chkLstFzdm->setToolTip(QStringLiteral("点击[不能打勾]，才会显示账簿内容。"));
    ScrollListSideways(lstKjdm, 18);  // the accounts' full names, as in the detail ledger
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(Panel2);
    left->addWidget(lstKjdm, 1);
    left->addWidget(Panel6);
    left->addWidget(chkLstFzdm, 1);
    auto* leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    leftWidget->setFixedWidth(260);

    Panel3 = Named(new QLabel(QStringLiteral("当前科目"), this), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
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
    auto* caption5 = new QLabel(QStringLiteral("更改时间后，须点击科目才生效；打勾的科目用于打"
                                               "印，不会更新显示；不打勾而高亮的科目才显示"),
                                Panel5);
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
        if (row >= 1 && col >= 10 && col <= 12) {
            return BookText::CellFigure(text, 12, 2);
        }
        if (row >= 1 && col >= 13 && col <= 18) {
            return BookText::CellFigure(text, 14, 4);
        }
        return text.trimmed();
    };
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        return row >= 1 && col == 6 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    };

    period_ = new BookPeriodUi(edtY1, edtM1, edtM2, this);
    period_->left = [this](BookPeriodUi::Field f) { PeriodLeft(f); };
    ConnectBookPeriodArrows(this, period_, UpDownY1, UpDownM1, UpDownM2,
                            {edtY1, edtM1, edtM2, LastYear, LastMonth1, LastMonth2}, lblNOData,
                            [this] { ClearRjzGrid(); });
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(lstKjdm, &QListWidget::itemClicked, this, [this] { lstKjdmClick(); });
    connect(chkLstFzdm, &QListWidget::itemClicked, this, [this] { chkLstFzdmClick(); });
    connect(chkDspALL, &QCheckBox::clicked, this, [this] { SetRjzColumns(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &BookGridWidget::RightButtonReleased, this, [this] {
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    // Algorithm of creation: spinners, grid, labels, the sets, the period.
    InitRjzGrid();
    lblLoading->hide();
    lblNOData->hide();
    chkDspALL->hide();
    RjzDbName.clear();
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    UpDownY1->SetPosition(QDate::currentDate().year());
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
    qryRjzKjkm.reset();
    qryRjzFzkm.reset();
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    qryRjzLedger.reset();
}

TfrmScRjz2::~TfrmScRjz2() {
    if (frmScRjz2 == this) {
        frmScRjz2 = nullptr;
    }
}

void TfrmScRjz2::closeEvent(QCloseEvent* event) {
    CloseQuery(qryRjzKjkm, true);
    CloseQuery(qryRjzFzkm, true);
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryRjzLedger, true);
    QDialog::closeEvent(event);
}

void TfrmScRjz2::InitRjzGrid() {
    StringGrid1->SetColCount(RjzLedger::kColCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetFixedCols(1);
    const QStringList heads = RjzLedger::Heads();
    for (int c = 0; c < RjzLedger::kColCount; ++c) {
        StringGrid1->SetCells(c, 0, heads[c]);
        StringGrid1->SetColWidths(c, -1);
    }
    StringGrid1->SetDefaultRowHeight(RjzLedger::kRowHeight);
    const std::vector<int> widths = RjzLedger::Widths();
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
    // 借方, 贷方 and 余额 come right after 摘要, which gives way for them at the designed size;
    // the counter-party and the bill (a 日记账 account) and the foreign figures follow.
    StringGrid1->SetShownOrder(RjzLedger::ShownOrder());
    for (int c = 6; c <= 9; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Text);
    }
    for (int c = 10; c <= 12; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Amount);
    }
    for (int c = 13; c <= 18; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Figure, 4);
    }
    SetRjzColumns();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

void TfrmScRjz2::SetRjzColumns() {
    const bool foreign = chkDspALL->isChecked();
    for (int c = 7; c < RjzLedger::kColCount; ++c) {
        if (c >= 10 && c <= 12) {
            continue;
        }
        StringGrid1->SetColWidths(c, RjzLedger::ColumnWidth(c, RjzCurKjsx, RjzCurFzsx, foreign));
    }
    if (RjzCurFzsx == 1) {
        const QStringList heads = RjzLedger::ForeignHeads();
        for (int c = 13; c <= 18; ++c) {
            StringGrid1->SetCells(c, 0, heads[c - 13]);
        }
    }
}

void TfrmScRjz2::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const QString chosen = cmbZT->currentText().trimmed();
    for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
        if (qryZtList->AsString(QStringLiteral("mc")).trimmed() == chosen) {
            break;
        }
    }
    if (qryZtList->Eof()) {
        return;
    }
    RjzDbName = qryZtList->AsString(QStringLiteral("dbname")).trimmed();
    RjzZtName = qryZtList->AsString(QStringLiteral("mc"));
    RjzDwmc = qryZtList->AsString(QStringLiteral("dwmc"));
    BeginYear = qryZtList->AsInt(QStringLiteral("beginYear"));
    BeginMonth = qryZtList->AsInt(QStringLiteral("beginMonth"));
    JzYear = qryZtList->AsInt(QStringLiteral("jzYear"));
    JzMonth = qryZtList->AsInt(QStringLiteral("jzMonth"));
    edtY1->setText(QString::number(JzYear));
    LastYear = edtY1->text();
    if (!ZtDbExists(RjzDbName, true)) {
        RjzDbName.clear();
    }
    lblBeginYM->setText(QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
                            .arg(BeginYear)
                            .arg(BeginMonth)
                            .arg(JzYear)
                            .arg(JzMonth));
    RjzKjdmPadLen = GetMaxKjdmLen(RjzDbName, 1) + 2;
    lstKjdm->clear();
    chkLstFzdm->clear();
    ClearRjzGrid();
    RjzCurKjdm.clear();
    RjzCurFzdm.clear();
    RjzCurKjsx = 0;
    RjzCurFzsx = 0;
    chkDspALL->setChecked(false);
    chkDspALL->hide();
    SetRjzColumns();
    if (RjzDbName.isEmpty()) {
        return;
    }
    if (OpenQuery(qryRjzKjkm, RjzDbName,
                  QStringLiteral("select * from kjkmEndALL where sx = 1 or sx = 2 order by dm"))) {
        FillRjzKjkmList();
    }
    if (lstKjdm->count() == 0) {
        ShowInformation(RjzLedger::NoJournalMessage());
    }
}

void TfrmScRjz2::FillRjzKjkmList() {
    lstKjdm->clear();
    if (!qryRjzKjkm || !qryRjzKjkm->IsOpen()) {
        return;
    }
    for (qryRjzKjkm->First(); !qryRjzKjkm->Eof(); qryRjzKjkm->Next()) {
        lstKjdm->addItem(BookText::KmEntry(qryRjzKjkm->AsString(QStringLiteral("dm")).trimmed(),
                                           qryRjzKjkm->AsString(QStringLiteral("mc")).trimmed(),
                                           RjzKjdmPadLen));
    }
}

void TfrmScRjz2::FillRjzFzkmList() {
    chkLstFzdm->clear();
    if (!qryRjzFzkm || !qryRjzFzkm->IsOpen()) {
        return;
    }
    for (qryRjzFzkm->First(); !qryRjzFzkm->Eof(); qryRjzFzkm->Next()) {
        auto* item = new QListWidgetItem(
            RjzLedger::FzEntry(qryRjzFzkm->AsString(QStringLiteral("mc")).trimmed(),
                               qryRjzFzkm->AsString(QStringLiteral("id"))),
            chkLstFzdm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmScRjz2::lstKjdmClick() {
    QListWidgetItem* item = lstKjdm->currentItem();
    if (item == nullptr) {
        return;
    }
    Panel3->setText(item->text());
    Panel3->repaint();
    RjzCurKjdm = BookText::KmEntryCode(item->text(), RjzKjdmPadLen);
    RjzCurKjmc = BookText::KmEntryName(item->text(), RjzKjdmPadLen);
    RjzCurKjsx = 0;
    if (qryRjzKjkm && qryRjzKjkm->Locate(QStringLiteral("dm"), RjzCurKjdm)) {
        RjzCurKjsx = qryRjzKjkm->AsInt(QStringLiteral("sx"));
    }
    chkLstFzdm->clear();
    ClearRjzGrid();
    RjzCurFzdm.clear();
    RjzCurFzsx = 0;
    chkDspALL->setChecked(false);
    chkDspALL->hide();
    if (OpenQuery(qryRjzFzkm, RjzDbName,
                  QStringLiteral("select py, wb, mc, id, sx from fzkmGL where bh = 1 or bh = 2 "
                                 "order by py"))) {
        FillRjzFzkmList();
    }
    SetRjzColumns();
}

void TfrmScRjz2::chkLstFzdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = chkLstFzdm->currentItem();
    if (item == nullptr || item->checkState() == Qt::Checked) {
        return;
    }
    const QString kmEntry = lstKjdm->currentItem() ? lstKjdm->currentItem()->text() : QString();
    RjzCurFzdm = RjzLedger::FzEntryId(item->text());
    RjzCurFzsx = 0;
    QString name = RjzLedger::FzEntryName(item->text());
    if (qryRjzFzkm && qryRjzFzkm->Locate(QStringLiteral("id"), RjzCurFzdm)) {
        RjzCurFzsx = qryRjzFzkm->AsInt(QStringLiteral("sx"));
        name = qryRjzFzkm->AsString(QStringLiteral("mc")).trimmed();
    }
    Panel3->setText(kmEntry + QStringLiteral("--") + name);
    lblLoading->show();
    lblLoading->repaint();
    chkDspALL->setChecked(false);
    chkDspALL->setVisible(RjzCurFzsx == 1);
    OpenRjzLedger();
    ClearRjzGrid();
    FillRjzGrid();
    SetRjzColumns();
    lblLoading->hide();
    lblNOData->setVisible(!qryRjzLedger || qryRjzLedger->IsEmpty());
}

bool TfrmScRjz2::OpenRjzLedger() {
    if (cmbZT->currentIndex() < 0 || RjzDbName.isEmpty() || lstKjdm->currentItem() == nullptr ||
        chkLstFzdm->currentItem() == nullptr) {
        return false;
    }
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryRjzLedger, true);
    return RjzLedger::OpenLedger(qryRjzLedger, RjzDbName, RjzCurKjdm, edtY1->text().trimmed(),
                                 edtM1->text().trimmed(), edtM2->text().trimmed(), RjzCurFzdm);
}

void TfrmScRjz2::ClearRjzGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

void TfrmScRjz2::FillRjzGrid() {
    if (!qryRjzLedger || !qryRjzLedger->IsOpen()) {
        return;
    }
    // The rows are read from the query as the grid draws them.
    StringGrid1->SetDataSource(RjzLedger::RowSource(*qryRjzLedger));
    if (StringGrid1->Cells(0, 1).isEmpty()) {
        StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    }
}

void TfrmScRjz2::PeriodLeft(int field) {
    LeaveBookPeriodField(field, {edtY1, edtM1, edtM2, LastYear, LastMonth1, LastMonth2}, lblNOData,
                         [this] { ClearRjzGrid(); });
}

void TfrmScRjz2::StringGrid1DblClick() {
    ShowVoucherOfGridRow(this, *StringGrid1, RjzDbName, cmbZT->currentText());
}

void TfrmScRjz2::btnPrintClick() {
    if (cmbZT->currentIndex() < 0 || RjzDbName.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个账套!"));
        return;
    }
    if (lstKjdm->currentItem() == nullptr || RjzCurKjdm.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个会计科目!"));
        return;
    }
    QStringList ids, names;
    QList<int> attributes;
    for (int i = 0; i < chkLstFzdm->count(); ++i) {
        QListWidgetItem* item = chkLstFzdm->item(i);
        if (item->checkState() != Qt::Checked) {
            continue;
        }
        const QString id = RjzLedger::FzEntryId(item->text());
        QString name = RjzLedger::FzEntryName(item->text());
        int sx = 0;
        if (qryRjzFzkm && qryRjzFzkm->Locate(QStringLiteral("id"), id)) {
            name = qryRjzFzkm->AsString(QStringLiteral("mc"));
            sx = qryRjzFzkm->AsInt(QStringLiteral("sx"));
        }
        ids << id;
        names << name;
        attributes << sx;
    }
    if (ids.isEmpty()) {
        ShowInformation(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
        return;
    }
    LedgerPrintRequest print{RjzDbName,     RjzZtName,     RjzDwmc,      LedgerPrintKind::Journal,
                             edtY1->text(), edtM1->text(), edtM2->text()};
    print.kmDm = QStringList{RjzCurKjdm};
    print.kmMc = QStringList{RjzCurKjmc};
    print.kmSx = QList<int>{RjzCurKjsx};
    print.fzDm = ids;
    print.fzMc = names;
    print.fzSx = attributes;
    print.fzDwmc = QStringList(ids.size(), QString());
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScRjz2::btnToXLSClick() {
    QListWidgetItem* km = lstKjdm->currentItem();
    QListWidgetItem* fz = chkLstFzdm->currentItem();
    if (cmbZT->currentIndex() < 0 || km == nullptr || fz == nullptr) {
        return;
    }
    ExportStringGrid(StringGrid1->Snapshot(),
                     RjzLedger::ExportName(cmbZT->currentText(), km->text(), fz->text()), kTitle);
}
