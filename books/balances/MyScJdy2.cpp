#include "books/balances/MyScJdy2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/balances/JdyWorkbookRequest.h"
#include "books/balances/MyKjkmFilt.h"
#include "books/balances/MyScJdy2Set.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookText.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/dialogs/CellClipboard.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

constexpr int kHelpTopic = 8;
const QString kNoDataText =
    QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击账套！");
const QString kTooLittleToExport = QStringLiteral("没有内容、或者内容太少，都不予预览或导出。");

}  // namespace

TfrmScJdy2::TfrmScJdy2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScJdy2"));
    setWindowTitle(Jdy::kTitle);
    setFont(BookFont(13));
    BuildForm();
    WireForm();
    // The sets, paused ones included; none chosen.
    FillZtListBox(qryZtList, lstZT, true);
    pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(lstZT->count()));
    const QDate today = QDate::currentDate();
    UpDownY1->SetPosition(today.year());
    UpDownM1->SetPosition(today.month());
    JdyQueryName = Jdy::QueryName(Level());
    InitJdyGrid();
    lblNOData->hide();  // nothing is asked for until a set is clicked
    lstZT->setFocus();
}

TfrmScJdy2::~TfrmScJdy2() {
    StringGrid1->SetRowCount(2);  // before the rows it may read are freed
}

int TfrmScJdy2::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

void TfrmScJdy2::BuildForm() {
    lblTitle = Named(new QLabel(Jdy::kTitle, this), "lblTitle");
    QFont titleFont = BookTitleFont(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    BuildLevelPanel();

    // Left: the sets.
    pnlZT = Named(new QLabel(QStringLiteral("选择账套"), this), "pnlZT");
    pnlZT->setAlignment(Qt::AlignCenter);
    pnlZT->setFrameShape(QFrame::StyledPanel);
    pnlZT->setMinimumHeight(28);
    GreyBookPanel(pnlZT);
    lstZT = Named(new QListWidget(this), "lstZT");
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(pnlZT);
    left->addWidget(lstZT, 1);
    auto* sets = new QWidget(this);
    sets->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    sets->setFixedWidth(170);

    // Right: the set shown and the grid.
    Panel3 = Named(new QLabel(this), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
    StringGrid1 = Named(new BookGridWidget(this), "StringGrid1");
    StringGrid1->setToolTip(
        QStringLiteral("双击会计科目、辅助科目可显示对应的明细账\n\n单击某格子可显示该栏合计数；\n"
                       "\n右击某格子可将该格子内容复制到粘贴板"));
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(Panel3);
    right->addWidget(StringGrid1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(sets);
    middle->addLayout(right, 1);

    // Panel4: the column totals and the status.
    Panel4 = Named(new QFrame(this), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel4);
    lblSum = Named(new QLabel(Panel4), "lblSum");
    lblSum->setMinimumWidth(300);
    lblLoading =
        Named(new QLabel(QStringLiteral("正在导入数据，请稍候......"), Panel4), "lblLoading");
    lblNOData = Named(new QLabel(kNoDataText, Panel4), "lblNOData");
    lblNOData->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(6, 2, 6, 2);
    p4->addWidget(lblSum);
    p4->addWidget(lblLoading);
    p4->addWidget(lblNOData);
    p4->addStretch();
    Panel4->setMinimumHeight(2 * fontMetrics().height() + 10);

    // Panel5: the note and the buttons.
    Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    btnPrint = Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), "btnPrint");
    btnToXLS = Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), "btnToXLS");
    btnHelp = Named(new QPushButton(QStringLiteral("操作说明"), Panel5), "btnHelp");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), "btnClose");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(6, 4, 6, 4);
    p5->addWidget(
        new QLabel(QStringLiteral("  注：更改时间/科目类别后，须点击账套才生效"), Panel5));
    p5->addStretch();
    for (QPushButton* b : {btnPrint, btnToXLS, btnHelp, btnClose}) {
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
    setMinimumSize(980, 700);  // the design size: the window only grows

    lblLoading->hide();
    lblNOData->hide();
    StringGrid1->cellText = [](int col, int row, const QString& text) {
        if (row >= 1 && col >= Jdy::Opening && col <= Jdy::Balance) {
            return BookText::CellFigure(text, 12, 2);
        }
        if (row >= 1 && col >= Jdy::FirstFigure) {
            return BookText::CellFigure(text, 14, 4);
        }
        return text.trimmed();
    };
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        return row >= 1 && col >= Jdy::Code && col <= Jdy::ItemName
                   ? (Qt::AlignLeft | Qt::AlignVCenter)
                   : Qt::AlignCenter;
    };
}

// Panel1: the level, its switches, the period, the locked columns and the filter.
void TfrmScJdy2::BuildLevelPanel() {
    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    GroupBox1 = Named(new QGroupBox(Panel1), "GroupBox1");
    rdoZZ = Named(new QRadioButton(QStringLiteral("总帐科目"), GroupBox1), "rdoZZ");
    rdoMX = Named(new QRadioButton(QStringLiteral("明细科目"), GroupBox1), "rdoMX");
    rdoFZ = Named(new QRadioButton(QStringLiteral("辅助科目"), GroupBox1), "rdoFZ");
    rdoFZ->setChecked(true);
    auto* levels = new QHBoxLayout(GroupBox1);
    levels->setContentsMargins(6, 2, 6, 2);
    for (QRadioButton* r : {rdoZZ, rdoMX, rdoFZ}) {
        levels->addWidget(r);
    }
    chkDspALL =
        Named(new QCheckBox(QStringLiteral("显示数量及外币(以☆表示)"), Panel1), "chkDspALL");
    chkDspALL->setChecked(true);
    chkSort = Named(new QCheckBox(QStringLiteral("按辅助科目－会计科目排序"), Panel1), "chkSort");
    edtY1 = Named(new QLineEdit(Panel1), "edtY1");
    edtM1 = Named(new QLineEdit(Panel1), "edtM1");
    edtY1->setFixedWidth(44);
    edtM1->setFixedWidth(26);
    UpDownY1 = Named(new BookUpDown(edtY1, 1972, 3000, Panel1), "UpDownY1");
    UpDownM1 = Named(new BookUpDown(edtM1, 1, 12, Panel1), "UpDownM1");
    chkLockKM = Named(new QCheckBox(QStringLiteral("锁定科目列"), Panel1), "chkLockKM");
    chkLockKM->setChecked(true);
    btnFilt = Named(new QPushButton(QStringLiteral("科目过滤"), Panel1), "btnFilt");
    btnFilt->setAutoDefault(false);

    // The switches of the item level keep their room while hidden at the other levels: a change
    // of level moves neither the period inputs nor the set list, so that a click aimed at them
    // lands where they were shown.
    auto* switches = new QVBoxLayout;
    switches->setSpacing(0);
    for (QCheckBox* box : {chkDspALL, chkSort}) {
        QSizePolicy policy = box->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        box->setSizePolicy(policy);
        switches->addWidget(box);
    }
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("时间："), Panel1));
    period->addWidget(edtY1);
    period->addWidget(UpDownY1);
    period->addWidget(new QLabel(QStringLiteral("年"), Panel1));
    period->addWidget(edtM1);
    period->addWidget(UpDownM1);
    period->addWidget(new QLabel(QStringLiteral("月"), Panel1));
    auto* p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(6, 2, 6, 2);
    p1->addWidget(GroupBox1);
    p1->addLayout(switches);
    p1->addSpacing(12);
    p1->addLayout(period);
    p1->addSpacing(12);
    p1->addWidget(chkLockKM);
    p1->addStretch();
    p1->addWidget(btnFilt);
}

void TfrmScJdy2::WireForm() {
    period_ = new BookPeriodUi(edtY1, edtM1, QStringLiteral("月"), this);
    // Every change of the period, typed, pasted or by the arrows, and every leaving of its
    // fields, whether the check passes or not, leaves the rows unanswered until the set is
    // clicked again; also a period typed back to the one shown.
    period_->left = [this](BookPeriodUi::Field) { PeriodChanged(); };
    period_->failed = [this](BookPeriodUi::Field) { PeriodChanged(); };
    for (QLineEdit* edit : {edtY1, edtM1}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { PeriodChanged(); });
    }
    edtM1->installEventFilter(this);
    lstZT->installEventFilter(this);
    for (BookUpDown* arrows : {UpDownY1, UpDownM1}) {
        connect(arrows, &BookUpDown::Changing, this, [this] { PeriodChanged(); });
    }
    connect(UpDownY1, &BookUpDown::MouseUp, this, [this] { period_->Check(BookPeriodUi::Year); });
    connect(UpDownM1, &BookUpDown::MouseUp, this, [this] { period_->Check(BookPeriodUi::Month1); });
    OnEveryListClick(lstZT, [this] { lstZTClick(); });
    for (QRadioButton* r : {rdoZZ, rdoMX, rdoFZ}) {
        connect(r, &QRadioButton::clicked, this, [this] { LevelClick(); });
    }
    connect(chkDspALL, &QCheckBox::clicked, this, [this] { chkDspALLClick(); });
    connect(chkLockKM, &QCheckBox::clicked, this, [this] { chkLockKMClick(); });
    // A click, also on the cell already current, and the keyboard's moves show the totals.
    connect(StringGrid1, &BookGridWidget::CurrentCellChanged, this, [this] { StringGrid1Click(); });
    connect(StringGrid1, &QAbstractItemView::clicked, this, [this] { StringGrid1Click(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &BookGridWidget::RightButtonReleased, this, [this] {
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    });
    connect(btnFilt, &QPushButton::clicked, this, [this] { btnFiltClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

bool TfrmScJdy2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == lstZT) {
            lstZTClick();  // the keyboard's click on the set
            return true;
        }
        if (enter && watched == edtM1) {
            lstZT->setFocus();  // after the period, the set
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

Jdy::Level TfrmScJdy2::Level() const {
    if (rdoZZ->isChecked()) {
        return Jdy::Level::FirstLevel;
    }
    return rdoMX->isChecked() ? Jdy::Level::Leaf : Jdy::Level::Item;
}

void TfrmScJdy2::lstZTClick() {
    lblNOData->hide();
    // The current entry, chosen by the mouse or by the arrows (which make it current first).
    QListWidgetItem* item = lstZT->currentItem();
    if (item == nullptr || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    item->setSelected(true);
    // Nothing of the set shown before stays.
    ForgetRows();
    JdyZtName = item->text().trimmed();
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, JdyZtName);
    if (!chosen) {
        return;
    }
    SetInfo = *chosen;
    JdyDbName = SetInfo.dbFile;
    if (!ZtDbExists(JdyDbName, true)) {
        JdyDbName.clear();
    }
    Panel3->setText(Jdy::SetCaption(JdyZtName, SetInfo.beginYear, SetInfo.beginMonth,
                                    SetInfo.jzYear, SetInfo.jzMonth));
    OpenJdyQuery();
    ClearJdyGrid();
    InitJdyGrid();
    FillJdyGrid();
    ShowLoading(false);
    lblNOData->setVisible(JdyShown.empty());
}

void TfrmScJdy2::OpenJdyQuery() {
    JdyRows.reset();
    JdyFilter.reset();
    JdyShown.clear();
    JdyQueryName = Jdy::QueryName(Level());
    const std::optional<Jdy::Period> period = Jdy::ParsePeriod(edtY1->text(), edtM1->text());
    if (lstZT->currentItem() != nullptr && !JdyDbName.isEmpty() && period) {
        ShowLoading(true);
        auto rows = std::make_shared<std::vector<Jdy::Row>>();
        QString error;
        const bool byItem = chkSort->isChecked();
        if (Jdy::ReadRows(JdyDbName, Level(), byItem, *period, rows.get(), &error)) {
            JdyRows = std::move(rows);
            ShownLevel = Level();
            ShownByItem = byItem && ShownLevel == Jdy::Level::Item;
            ShownPeriod = *period;
            JdyShown = Jdy::ShownRows(*JdyRows, JdyFilter);
        } else {
            ShowLoading(false);
            ShowError(DbFailureText(QStringLiteral("读取余额失败！"), error));
        }
    }
    SumJdyTotals();
}

void TfrmScJdy2::SumJdyTotals() {
    JdyTotals = JdyRows ? Jdy::SumTotals(*JdyRows, JdyShown) : Jdy::Totals{};
    lblSum->clear();
}

void TfrmScJdy2::InitJdyGrid() {
    const Jdy::Level level = Level();
    InitLedgerGrid(StringGrid1, Jdy::Heads(), Jdy::Widths(level, chkDspALL->isChecked()),
                   Jdy::kRowHeight);
    // The names keep their widths (科目名称 160, 辅助科目 120); the grid scrolls sideways to the
    // amounts.
    for (int c = Jdy::Opening; c <= Jdy::Balance; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Amount);
    }
    for (int c = Jdy::FirstFigure; c <= Jdy::LastFigure; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Figure, 4);
    }
    chkDspALL->setVisible(level == Jdy::Level::Item);
    chkSort->setVisible(level == Jdy::Level::Item);
    chkLockKMClick();
}

void TfrmScJdy2::ClearJdyGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

void TfrmScJdy2::ShowJdyQtyColumns() {
    const std::vector<int> widths = Jdy::Widths(Level(), chkDspALL->isChecked());
    for (int c = Jdy::FirstFigure; c <= Jdy::LastFigure; ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
}

void TfrmScJdy2::FillJdyGrid() {
    if (JdyRows) {
        ShowLedgerRows(StringGrid1, Jdy::RowSource(JdyRows, JdyShown, ShownLevel));
    }
}

void TfrmScJdy2::ForgetRows() {
    JdyRows.reset();
    JdyFilter.reset();
    JdyShown.clear();
    SumJdyTotals();
    ClearJdyGrid();
}

void TfrmScJdy2::ShowFilteredRows() {
    JdyShown = Jdy::ShownRows(*JdyRows, JdyFilter);
    SumJdyTotals();
    ClearJdyGrid();
    FillJdyGrid();
}

void TfrmScJdy2::PeriodChanged() {
    ForgetRows();
    lblNOData->show();
}

void TfrmScJdy2::LevelClick() {
    JdyQueryName = Jdy::QueryName(Level());
    ForgetRows();
    InitJdyGrid();
}

void TfrmScJdy2::chkDspALLClick() {
    ShowJdyQtyColumns();
}

void TfrmScJdy2::chkLockKMClick() {
    StringGrid1->SetFixedCols(Jdy::LockedCols(Level(), chkLockKM->isChecked()));
}

void TfrmScJdy2::StringGrid1Click() {
    if (lstZT->currentItem() == nullptr || JdyDbName.isEmpty()) {
        return;
    }
    lblSum->setText(Jdy::ColumnSumText(StringGrid1->Col(), JdyTotals));
}

void TfrmScJdy2::StringGrid1DblClick() {
    const int row = StringGrid1->Row();
    if (!JdyRows || row < 1 || row > static_cast<int>(JdyShown.size())) {
        return;
    }
    const Jdy::Row& shown = (*JdyRows)[static_cast<size_t>(JdyShown[static_cast<size_t>(row - 1)])];
    const std::optional<DspMxRequest> request =
        Jdy::LedgerRequest(shown, ShownLevel, StringGrid1->Col(), JdyDbName, JdyZtName,
                           QString::number(ShownPeriod.year), QString::number(ShownPeriod.month));
    if (!request) {
        return;
    }
    // At the item level the look-up of the item's id switches the account filter off: the grid
    // and the totals keep what they show until they are rebuilt, and the next 科目过滤 offers
    // every account.
    if (ShownLevel == Jdy::Level::Item) {
        JdyFilter.reset();
    }
    OpenBookWindow(kDspMxAndFzClass, *request, QStringLiteral("明细账"));
}

void TfrmScJdy2::btnFiltClick() {
    if (lstZT->currentItem() == nullptr || !JdyRows ||
        StringGrid1->RowCount() < Jdy::kFilterLeastGridRows) {
        ShowInformation(Jdy::kTooFewText);
        return;
    }
    if (frmKjkmFilt == nullptr) {
        frmKjkmFilt = new TfrmKjkmFilt(this);
    }
    // The accounts of the rows the filter in force lets through (every row without one).
    frmKjkmFilt->SetEntries(Jdy::FilterEntries(*JdyRows, Jdy::ShownRows(*JdyRows, JdyFilter)));
    KeyWindow::Run(*frmKjkmFilt);
    if (frmKjkmFilt->KjkmFiltOK == 0) {
        return;
    }
    ApplyFilter(Jdy::ChooseFilter(frmKjkmFilt->TickedEntries()));
}

void TfrmScJdy2::ApplyFilter(const Jdy::FilterChoice& choice) {
    if (!JdyRows) {
        return;
    }
    switch (choice.kind) {
        case Jdy::FilterChoice::TooMany:
            ShowInformation(Jdy::kTooManyText);  // the filter in force stays
            return;
        case Jdy::FilterChoice::All:
            JdyFilter.reset();
            break;
        case Jdy::FilterChoice::Codes:
            JdyFilter = choice.codes;
            break;
    }
    ShowFilteredRows();
}

void TfrmScJdy2::btnPrintClick() {
    ExportJdy(true);
}

void TfrmScJdy2::btnToXLSClick() {
    ExportJdy(false);
}

void TfrmScJdy2::ExportJdy(bool preview) {
    if (lstZT->currentItem() == nullptr || JdyDbName.isEmpty() || StringGrid1->RowCount() <= 2) {
        ShowInformation(kTooLittleToExport);
        return;
    }
    if (frmScJdy2Set == nullptr) {
        frmScJdy2Set = new TfrmScJdy2Set(this);
    }
    const bool isFz = ShownLevel == Jdy::Level::Item;
    frmScJdy2Set->SetRequest(JdySetRequest{isFz, isFz && chkDspALL->isChecked(), ShownByItem});
    KeyWindow::Run(*frmScJdy2Set);
    const JdySetResult format = frmScJdy2Set->TakeResult();
    if (!format.ok) {
        return;
    }
    JdyWorkbookRequest request;
    request.ztName = SetInfo.ztName;
    request.dwmc = SetInfo.dwmc;
    request.year = QString::number(ShownPeriod.year);
    request.month = QString::number(ShownPeriod.month);
    request.isFz = isFz;
    request.sortFz = ShownByItem;
    request.showSlWb = isFz && chkDspALL->isChecked();
    request.format = format;
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        request.rows << StringGrid1->Rows(r);
    }
    request.showLoading = [this](bool on) {
        if (on) {
            lblSum->clear();
        }
        ShowLoading(on);
    };
    OpenBookWindow(preview ? kJdyPreviewClass : kJdyExportClass, request,
                   preview ? QStringLiteral("预览及打印") : QStringLiteral("导出到Excel"));
}

void TfrmScJdy2::btnHelpClick() {
    OpenBookHelp(kHelpTopic);
}

void TfrmScJdy2::ShowLoading(bool on) {
    lblLoading->setVisible(on);
    if (on) {
        lblLoading->repaint();
    }
}
