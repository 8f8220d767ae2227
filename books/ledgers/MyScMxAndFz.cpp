#include "books/ledgers/MyScMxAndFz.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookText.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "books/ledgers/MxLedgerCore.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"
#include "core/workbook/GridExportWindow.h"

TfrmScMxAndFz* frmScMxAndFz = nullptr;

namespace MyScMxAndFz {
std::unique_ptr<DbQuery> qryZtList;
}  // namespace MyScMxAndFz

using MyScMxAndFz::qryZtList;

namespace {

const QString kHowToTick = QStringLiteral("打印明细账、辅助账的具体勾选方法，请见本处的操作说明。");

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The icon of an account attribute in the account list (an empty one keeps the text aligned).
QIcon AttributeIcon(int sx) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    const QString name = GetKjsxName(sx, true);
    if (sx > 0 && sx <= 14 && !name.isEmpty() && name != QStringLiteral("(非法)")) {
        static const QColor colors[] = {
            Qt::darkGray,        QColor(0, 102, 204), QColor(0, 140, 70),  QColor(150, 90, 0),
            QColor(190, 100, 0), QColor(120, 0, 160), QColor(0, 130, 140), QColor(170, 0, 60)};
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colors[sx % 8]);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, name.left(1));
    }
    return QIcon(pixmap);
}

}  // namespace

// ---- use filter ----

UseRadioGroup::UseRadioGroup(QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    int id = 0;
    for (const QString& caption :
         {QStringLiteral("全部"), QStringLiteral("曾经用过"), QStringLiteral("本年用过")}) {
        auto* button = new QRadioButton(caption, this);
        buttons_->addButton(button, id++);
        layout->addWidget(button);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, [this] { Q_EMIT Clicked(); });
}

int UseRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void UseRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
    }
}

void UseRadioGroup::ClickItem(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->click();
    }
}

// ---- registration ----

void RegisterDetailLedgerWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmScMxAndFz"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScMxAndFz>()); },
            .chooserRows = [](QDialog&) { return qryZtList ? qryZtList->RecordCount() : 0; },
            .prepare = {},
        });
}

// ---- the window ----

TfrmScMxAndFz::TfrmScMxAndFz(QWidget* parent) : QDialog(parent) {
    frmScMxAndFz = this;
    setObjectName(QStringLiteral("frmScMxAndFz"));
    setWindowTitle(MyScMxAndFz::kTitle);
    setFont(BookFont(13));

    lblTitle = Named(new QLabel(MyScMxAndFz::kTitle, this), "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    // Top panel: set, period, switches.
    auto* Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    MakeBookPeriodWidgets(Panel1, cmbZT, lblBeginYM, edtY1, edtM1, edtM2, UpDownY1, UpDownM1,
                          UpDownM2);
    chkDspYJLJ = Named(new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), Panel1),
                       "chkDspYJLJ");
    chkDspSLWB = Named(new QCheckBox(QStringLiteral("显示数量或外币信息"), Panel1), "chkDspSLWB");
    // Two rows, so that the window keeps its designed width: the set with its months, then the
    // period and the switches.
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择账套："), Panel1));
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
    second->addWidget(chkDspSLWB);
    second->addStretch();
    rows->addLayout(top);
    rows->addLayout(second);

    // Left: account and item lists.
    const QString listHint = QStringLiteral("点击[不能打勾]，才会显示账簿内容。");
    auto* Panel2 = Named(new QGroupBox(QStringLiteral("会计科目"), this), "Panel2");
    rdoGrpKjkmUse = Named(new UseRadioGroup(Panel2), "rdoGrpKjkmUse");
    edtFilter_Kjkm = Named(new QLineEdit(Panel2), "edtFilter_Kjkm");
    btnFilter_Kjkm = Named(new QPushButton(QStringLiteral("过滤"), Panel2), "btnFilter_Kjkm");
    auto* p2 = new QGridLayout(Panel2);
    p2->setContentsMargins(4, 4, 4, 4);
    p2->addWidget(rdoGrpKjkmUse, 0, 0, 1, 2);
    p2->addWidget(edtFilter_Kjkm, 1, 0);
    p2->addWidget(btnFilter_Kjkm, 1, 1);
    chkLstKjdm = Named(new QListWidget(this), "chkLstKjdm");
    Panel6 = Named(new QGroupBox(QStringLiteral("辅助科目"), this), "Panel6");
    rdoGrpFzkmUse = Named(new UseRadioGroup(Panel6), "rdoGrpFzkmUse");
    edtFilter_Fzkm = Named(new QLineEdit(Panel6), "edtFilter_Fzkm");
    btnFilter_Fzkm = Named(new QPushButton(QStringLiteral("过滤"), Panel6), "btnFilter_Fzkm");
    auto* p6 = new QGridLayout(Panel6);
    p6->setContentsMargins(4, 4, 4, 4);
    p6->addWidget(rdoGrpFzkmUse, 0, 0, 1, 2);
    p6->addWidget(edtFilter_Fzkm, 1, 0);
    p6->addWidget(btnFilter_Fzkm, 1, 1);
    chkLstFzdm = Named(new QListWidget(this), "chkLstFzdm");
    // Codes line up in a font of fixed-width digits, as the entries are padded with blanks.
    QFont listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    listFont.setPixelSize(13);
    for (QListWidget* list : {chkLstKjdm, chkLstFzdm}) {
        list->setFont(listFont);
        list->setToolTip(listHint);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    ScrollListSideways(chkLstKjdm, 18);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(Panel2);
    left->addWidget(chkLstKjdm, 3);
    left->addWidget(Panel6);
    left->addWidget(chkLstFzdm, 2);
    auto* leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    leftWidget->setFixedWidth(280);
    left->setContentsMargins(0, 0, 0, 0);

    // Right: the current account and the grid.
    Panel3 = Named(new QLabel(QStringLiteral("当前科目"), this), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
    chkLockToZY = Named(new QCheckBox(QStringLiteral("锁定至摘要列"), Panel3), "chkLockToZY");
    lblYeFx = Named(new QLabel(Panel3), "lblYeFx");
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(6, 2, 6, 2);
    p3->addWidget(chkLockToZY);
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

    // Status and buttons.
    auto* Panel4 = MakeBookStatusPanel(this, lblLoading, lblNOData, &lblFzkmNum);
    auto* Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto* caption5 = new QLabel(
        QStringLiteral("打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"), Panel5);
    btnHelp = Named(new QPushButton(QStringLiteral("操作说明"), Panel5), "btnHelp");
    btnPrint = Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), "btnPrint");
    btnToXLS = Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), "btnToXLS");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), "btnClose");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(6, 4, 6, 4);
    p5->addWidget(caption5);
    p5->addStretch();
    for (QPushButton* b : {btnHelp, btnPrint, btnToXLS, btnClose}) {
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

    // The grid's drawing: figures in their shown form, the summary left-aligned.
    StringGrid1->cellText = [](int col, int row, const QString& text) {
        if (row >= 1 && col >= 7 && col <= 9) {
            return BookText::CellFigure(text, 12, 2);
        }
        if (row >= 1 && col >= 10 && col <= 15) {
            return BookText::CellFigure(text, 14, 4);
        }
        return text.trimmed();
    };
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        return row >= 1 && col == 6 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    };

    // Events.
    period_ = new BookPeriodUi(edtY1, edtM1, edtM2, this);
    period_->left = [this](BookPeriodUi::Field f) { PeriodLeft(f); };
    UpDownY1->SetPosition(QDate::currentDate().year());
    UpDownM2->SetPosition(12);
    ConnectBookPeriodArrows(this, period_, UpDownY1, UpDownM1, UpDownM2,
                            {edtY1, edtM1, edtM2, LastYear, LastMonth1, LastMonth2}, lblNOData,
                            [this] { ClearMxGrid(); });
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(rdoGrpKjkmUse, &UseRadioGroup::Clicked, this, [this] {
        if (rdoGrpKjkmUse->ItemIndex() != LastKjkmUse) {
            edtFilter_Kjkm->clear();
            FillMxKjkmList(rdoGrpKjkmUse->ItemIndex(), QString());
            LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
        }
    });
    connect(btnFilter_Kjkm, &QPushButton::clicked, this, [this] {
        LastKjkmFilter = edtFilter_Kjkm->text().trimmed();
        FillMxKjkmList(rdoGrpKjkmUse->ItemIndex(), LastKjkmFilter);
    });
    connect(rdoGrpFzkmUse, &UseRadioGroup::Clicked, this, [this] {
        if (rdoGrpFzkmUse->ItemIndex() != LastFzkmUse) {
            edtFilter_Fzkm->clear();
            FillMxFzkmList(rdoGrpFzkmUse->ItemIndex(), MxCurKjdm, MxCurKjsx, QString());
            LastFzkmUse = rdoGrpFzkmUse->ItemIndex();
        }
    });
    connect(btnFilter_Fzkm, &QPushButton::clicked, this, [this] {
        LastFzkmFilter = edtFilter_Fzkm->text().trimmed();
        FillMxFzkmList(rdoGrpFzkmUse->ItemIndex(), MxCurKjdm, MxCurKjsx, LastFzkmFilter);
    });
    edtFilter_Kjkm->installEventFilter(this);
    edtFilter_Fzkm->installEventFilter(this);
    connect(chkLstKjdm, &QListWidget::itemClicked, this, [this] { chkLstKjdmClick(); });
    connect(chkLstFzdm, &QListWidget::itemClicked, this, [this] { chkLstFzdmClick(); });
    connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
    connect(chkDspSLWB, &QCheckBox::clicked, this, [this] { InitMxGridSLWB(); });
    connect(chkLockToZY, &QCheckBox::clicked, this, [this] { ApplyLockToZY(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &BookGridWidget::RightButtonReleased, this, [this] {
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The sets, paused ones included; none chosen.
    MxDbName.clear();
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    qryMxKjkm.reset();
    qryMxFzkm.reset();
    qryMxLedger.reset();
    ResetMxWindow();
}

TfrmScMxAndFz::~TfrmScMxAndFz() {
    StringGrid1->SetRowCount(2);  // before the ledger rows it may read are freed
    if (frmScMxAndFz == this) {
        frmScMxAndFz = nullptr;
    }
}

void TfrmScMxAndFz::closeEvent(QCloseEvent* event) {
    CloseQuery(qryMxKjkm, true);
    CloseQuery(qryMxFzkm, true);
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryMxLedger, true);
    QDialog::closeEvent(event);
}

bool TfrmScMxAndFz::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves to the filter button; only the button refilters.
            if (watched == edtFilter_Kjkm) {
                btnFilter_Kjkm->setFocus();
            } else if (watched == edtFilter_Fzkm) {
                btnFilter_Fzkm->setFocus();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScMxAndFz::ShowLoading(bool on) {
    lblLoading->setVisible(on);
    if (on) {
        lblLoading->repaint();
    }
}

void TfrmScMxAndFz::ShowAccountItems(bool itemsShown) {
    Panel6->setVisible(itemsShown);
    chkLstFzdm->setVisible(itemsShown);
}

void TfrmScMxAndFz::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    ResetMxWindow();
    const QString chosen = cmbZT->currentText().trimmed();
    for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
        if (qryZtList->AsString(QStringLiteral("mc")).trimmed() == chosen) {
            break;
        }
    }
    if (qryZtList->Eof()) {
        return;
    }
    MxDbName = qryZtList->AsString(QStringLiteral("dbname")).trimmed();
    MxZtName = qryZtList->AsString(QStringLiteral("mc"));
    MxDwmc = qryZtList->AsString(QStringLiteral("dwmc"));
    BeginYear = qryZtList->AsInt(QStringLiteral("beginYear"));
    BeginMonth = qryZtList->AsInt(QStringLiteral("beginMonth"));
    JzYear = qryZtList->AsInt(QStringLiteral("jzYear"));
    JzMonth = qryZtList->AsInt(QStringLiteral("jzMonth"));
    edtY1->setText(QString::number(JzYear));
    if (!ZtDbExists(MxDbName, true)) {
        MxDbName.clear();
    }
    lblBeginYM->setText(QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
                            .arg(BeginYear)
                            .arg(BeginMonth)
                            .arg(JzYear)
                            .arg(JzMonth));
    MxKjdmPadLen = GetMaxKjdmLen(MxDbName, 1) + 2;
    if (MxDbName.isEmpty()) {
        return;
    }
    if (!OpenQuery(qryMxKjkm, MxDbName, QStringLiteral("select * from kjkmEndALL order by dm"))) {
        return;
    }
    FillMxKjkmList(0, QString());
}

void TfrmScMxAndFz::ResetMxWindow() {
    lblBeginYM->clear();
    lblFzkmNum->clear();
    lblLoading->hide();
    lblNOData->hide();
    Panel3->setText(QStringLiteral("当前科目"));
    edtY1->setText(QString::number(QDate::currentDate().year()));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    chkDspSLWB->setChecked(false);
    chkDspSLWB->hide();
    chkDspYJLJ->setChecked(false);
    rdoGrpKjkmUse->SetItemIndex(0);
    rdoGrpFzkmUse->SetItemIndex(1);
    edtFilter_Kjkm->clear();
    edtFilter_Fzkm->clear();
    chkLstKjdm->clear();
    chkLstFzdm->clear();
    ShowAccountItems(false);
    InitMxGrid();
    ClearMxGrid();
    MxLedgerMode = 0;
    MxCurKjdm.clear();
    MxCurFzdm.clear();
    MxCurKjsx = 0;
    MxCurFzsx = 0;
    SaveMxInputs();
}

void TfrmScMxAndFz::SaveMxInputs() {
    LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
    LastFzkmUse = rdoGrpFzkmUse->ItemIndex();
    LastKjkmFilter = edtFilter_Kjkm->text();
    LastFzkmFilter = edtFilter_Fzkm->text();
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
}

void TfrmScMxAndFz::FillMxKjkmList(int use, const QString& filter) {
    if (!qryZtList || !qryMxKjkm || !qryMxKjkm->IsOpen()) {
        return;
    }
    chkLstKjdm->clear();
    const QStringList used = MxLedger::UsedCodes(MxDbName, use, edtY1->text().trimmed());
    const QSet<QString> usedSet(used.begin(), used.end());
    std::vector<QIcon> icons;
    for (int sx = 0; sx <= 14; ++sx) {
        icons.push_back(AttributeIcon(sx));
    }
    for (qryMxKjkm->First(); !qryMxKjkm->Eof(); qryMxKjkm->Next()) {
        const QString dm = qryMxKjkm->AsString(QStringLiteral("dm"));
        if (use != 0 && !usedSet.contains(dm)) {
            continue;
        }
        const QString mc = qryMxKjkm->AsString(QStringLiteral("mc"));
        if (!BookText::FilterMatches(filter, {dm, mc, qryMxKjkm->AsString(QStringLiteral("py")),
                                              qryMxKjkm->AsString(QStringLiteral("wb"))})) {
            continue;
        }
        auto* item = new QListWidgetItem(BookText::KmEntry(dm, mc, MxKjdmPadLen), chkLstKjdm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        const int sx = qryMxKjkm->AsInt(QStringLiteral("sx"));
        item->setIcon(icons[static_cast<size_t>(sx >= 0 && sx <= 14 ? sx : 0)]);
        item->setSizeHint(QSize(item->sizeHint().width(), 18));
    }
}

void TfrmScMxAndFz::FillMxFzkmList(int use, const QString& code, int kjsx, const QString& filter) {
    chkLstFzdm->clear();
    if (code.isEmpty() || kjsx == 0 || !qryMxKjkm || !qryMxKjkm->IsOpen()) {
        return;
    }
    CloseQuery(qryMxFzkm, true);
    if (!MxLedger::OpenItems(qryMxFzkm, MxDbName, use, code, kjsx, edtY1->text().trimmed())) {
        return;
    }
    for (qryMxFzkm->First(); !qryMxFzkm->Eof(); qryMxFzkm->Next()) {
        const QString mc = qryMxFzkm->AsString(QStringLiteral("mc"));
        if (!BookText::FilterMatches(filter, {mc, qryMxFzkm->AsString(QStringLiteral("py")),
                                              qryMxFzkm->AsString(QStringLiteral("wb"))})) {
            continue;
        }
        auto* item = new QListWidgetItem(
            BookText::FzEntry(mc, qryMxFzkm->AsString(QStringLiteral("id"))), chkLstFzdm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(item->sizeHint().width(), 18));
    }
    lblFzkmNum->setText(QStringLiteral("共 %1 个满足条件的辅助科目").arg(qryMxFzkm->RecordCount()));
}

void TfrmScMxAndFz::chkLstKjdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = chkLstKjdm->currentItem();
    if (item == nullptr || item->checkState() == Qt::Checked) {
        return;
    }
    MxLedgerMode = 0;
    rdoGrpFzkmUse->SetItemIndex(1);
    LastFzkmUse = 1;
    edtFilter_Fzkm->clear();
    chkDspSLWB->setChecked(false);
    chkDspSLWB->hide();
    lblFzkmNum->clear();
    ShowLoading(true);
    Panel3->setText(item->text());
    Panel3->repaint();
    MxCurKjdm = BookText::KmEntryCode(item->text(), MxKjdmPadLen);
    MxCurKjmc = BookText::KmEntryName(item->text(), MxKjdmPadLen);
    MxCurKjsx = 0;
    MxCurKjfx = 0;
    if (qryMxKjkm && qryMxKjkm->Locate(QStringLiteral("dm"), MxCurKjdm)) {
        MxCurKjsx = qryMxKjkm->AsInt(QStringLiteral("sx"));
        MxCurKjfx = qryMxKjkm->AsInt(QStringLiteral("fx"));
    }
    lblYeFx->setText(MxCurKjfx == 0 ? QStringLiteral("余额方向：借方")
                                    : QStringLiteral("余额方向：贷方"));
    for (int c = 10; c <= 15; ++c) {
        StringGrid1->SetColWidths(c, -1);
    }
    OpenKmLedger();
    ClearMxGrid();
    FillMxGrid();
    ShowLoading(false);
    lblNOData->setVisible(!qryMxLedger || qryMxLedger->IsEmpty());
    if (MxCurKjsx == 0) {
        chkLstFzdm->clear();
        ShowAccountItems(false);
    } else {
        ShowAccountItems(true);
        FillMxFzkmList(1, MxCurKjdm, MxCurKjsx, QString());
    }
}

void TfrmScMxAndFz::chkLstFzdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = chkLstFzdm->currentItem();
    if (item == nullptr || item->checkState() == Qt::Checked) {
        return;
    }
    MxLedgerMode = 1;
    const QString kmEntry =
        chkLstKjdm->currentItem() ? chkLstKjdm->currentItem()->text() : QString();
    QString caption = kmEntry + QStringLiteral("--") + BookText::FzEntryName(item->text());
    ShowLoading(true);
    MxCurFzdm = BookText::FzEntryId(item->text());
    MxCurFzsx = 0;
    QString dwmc;
    if (qryMxFzkm && qryMxFzkm->Locate(QStringLiteral("id"), MxCurFzdm)) {
        MxCurFzsx = qryMxFzkm->AsInt(QStringLiteral("sx"));
        dwmc = qryMxFzkm->AsString(QStringLiteral("dwmc")).trimmed();
    }
    chkDspSLWB->setChecked(false);
    const bool figures = MxLedger::HasFigures(MxCurKjsx, MxCurFzsx);
    chkDspSLWB->setVisible(figures);
    if (figures) {
        chkDspSLWB->setChecked(true);
    }
    InitMxGridSLWB();
    if ((MxCurKjsx == 4 || MxCurKjsx == 14 || MxCurFzsx == 1) && !dwmc.isEmpty()) {
        caption += QStringLiteral("(计量单位：") + dwmc + u')';
    }
    Panel3->setText(caption);
    Panel3->repaint();
    OpenFzLedger();
    ClearMxGrid();
    FillMxGridSLWB();
    ShowLoading(false);
    lblNOData->setVisible(!qryMxLedger || qryMxLedger->IsEmpty());
}

bool TfrmScMxAndFz::OpenKmLedger() {
    if (cmbZT->currentIndex() < 0 || MxDbName.isEmpty() || chkLstKjdm->currentItem() == nullptr) {
        return false;
    }
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryMxLedger, true);
    if (!MxLedger::OpenLedger(qryMxLedger, MxDbName, MxCurKjdm, edtY1->text().trimmed(),
                              edtM1->text().trimmed(), edtM2->text().trimmed())) {
        return false;
    }
    MxMonthYe = MxLedger::MonthBalances(*qryMxLedger);
    MxLedger::ApplyTotalsOnly(*qryMxLedger, chkDspYJLJ->isChecked());
    return true;
}

bool TfrmScMxAndFz::OpenFzLedger() {
    if (cmbZT->currentIndex() < 0 || MxDbName.isEmpty() || chkLstKjdm->currentItem() == nullptr ||
        chkLstFzdm->currentItem() == nullptr) {
        return false;
    }
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qryMxLedger, true);
    if (!MxLedger::OpenLedger(qryMxLedger, MxDbName, MxCurKjdm, edtY1->text().trimmed(),
                              edtM1->text().trimmed(), edtM2->text().trimmed(), MxCurFzdm)) {
        return false;
    }
    // An item ledger keeps its month balances and follows the totals-only box as an account
    // ledger does.
    MxMonthYe = MxLedger::MonthBalances(*qryMxLedger);
    MxLedger::ApplyTotalsOnly(*qryMxLedger, chkDspYJLJ->isChecked());
    return true;
}

bool TfrmScMxAndFz::OpenMxLedger() {
    return MxLedgerMode == 0 ? OpenKmLedger() : OpenFzLedger();
}

void TfrmScMxAndFz::ClearMxGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

void TfrmScMxAndFz::InitMxGrid() {
    ClearMxGrid();
    StringGrid1->SetColCount(MxLedger::kColCount);
    StringGrid1->SetRowCount(2);
    const QStringList heads = MxLedger::Heads();
    for (int c = 0; c < MxLedger::kColCount; ++c) {
        StringGrid1->SetCells(c, 0, heads[c]);
    }
    StringGrid1->SetDefaultRowHeight(MxLedger::kRowHeight);
    const std::vector<int> widths = MxLedger::Widths();
    for (int c = 0; c < MxLedger::kColCount; ++c) {
        StringGrid1->SetColWidths(
            c, c < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(c)] : -1);
    }
    SetLedgerColumnRoles(StringGrid1);
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    ApplyLockToZY();
}

void TfrmScMxAndFz::InitMxGridSLWB() {
    if (MxLedgerMode != 1) {
        return;
    }
    const bool shown = MxLedger::HasFigures(MxCurKjsx, MxCurFzsx) && chkDspSLWB->isChecked();
    const QStringList heads = MxLedger::FigureHeads(MxCurKjsx, MxCurFzsx);
    for (int c = 10; c <= 15; ++c) {
        StringGrid1->SetColWidths(c, shown ? 100 : -1);
        StringGrid1->SetCells(c, 0, heads[c - 10]);
    }
}

void TfrmScMxAndFz::ApplyLockToZY() {
    if (StringGrid1->ColCount() < 7) {
        return;
    }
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

void TfrmScMxAndFz::FillMxGrid() {
    if (!qryMxLedger || !qryMxLedger->IsOpen()) {
        return;
    }
    // The rows are read from the query as the grid draws them.
    StringGrid1->SetDataSource(
        MxLedger::RowSource(*qryMxLedger, false, chkDspYJLJ->isChecked() ? &MxMonthYe : nullptr));
    if (StringGrid1->Cells(0, 1).isEmpty()) {
        StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    }
}

void TfrmScMxAndFz::FillMxGridSLWB() {
    if (!qryMxLedger || !qryMxLedger->IsOpen()) {
        return;
    }
    StringGrid1->SetDataSource(
        MxLedger::RowSource(*qryMxLedger, true, chkDspYJLJ->isChecked() ? &MxMonthYe : nullptr));
    if (StringGrid1->Cells(0, 1).isEmpty()) {
        StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    }
}

void TfrmScMxAndFz::FillMxLedgerGrid() {
    if (MxLedgerMode == 0) {
        FillMxGrid();
    } else {
        FillMxGridSLWB();
    }
}

void TfrmScMxAndFz::chkDspYJLJClick() {
    if (qryMxLedger && qryMxLedger->IsOpen()) {
        MxLedger::ApplyTotalsOnly(*qryMxLedger, chkDspYJLJ->isChecked());
    }
    ClearMxGrid();
    FillMxLedgerGrid();
}

void TfrmScMxAndFz::PeriodLeft(int field) {
    LeaveBookPeriodField(field, {edtY1, edtM1, edtM2, LastYear, LastMonth1, LastMonth2}, lblNOData,
                         [this] { ClearMxGrid(); });
}

void TfrmScMxAndFz::btnPrintClick() {
    if (cmbZT->currentIndex() < 0 || MxDbName.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个账套!"));
        return;
    }
    auto ticked = [](QListWidget* list) {
        int n = 0;
        for (int i = 0; i < list->count(); ++i) {
            n += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
        }
        return n;
    };
    const int accounts = ticked(chkLstKjdm);
    const int items = ticked(chkLstFzdm);
    if (accounts == 0 && items == 0) {
        ShowInformation(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。\n\n") +
                        kHowToTick);
        return;
    }
    if (accounts > 0 && items > 0) {
        ShowInformation(QStringLiteral("勾选方法不对！\n\n") + kHowToTick);
        return;
    }
    if (accounts > 0) {
        PrintMxKm();
    } else {
        PrintMxFz();
    }
}

namespace {
LedgerPrintRequest StartPrintRequest(const TfrmScMxAndFz& w, LedgerPrintKind kind) {
    return {w.MxDbName,      w.MxZtName,      w.MxDwmc,       kind,
            w.edtY1->text(), w.edtM1->text(), w.edtM2->text()};
}
}  // namespace

void TfrmScMxAndFz::PrintMxKm() {
    LedgerPrintRequest print = StartPrintRequest(*this, LedgerPrintKind::DetailLedger);
    for (int i = 0; i < chkLstKjdm->count(); ++i) {
        QListWidgetItem* item = chkLstKjdm->item(i);
        if (item->checkState() == Qt::Checked) {
            print.kmDm << BookText::KmEntryCode(item->text(), MxKjdmPadLen);
            print.kmMc << BookText::KmEntryName(item->text(), MxKjdmPadLen);
            print.kmSx << 0;
        }
    }
    print.fzDm << QString();
    print.fzMc << QString();
    print.fzSx << 0;
    print.fzDwmc << QString();
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScMxAndFz::PrintMxFz() {
    LedgerPrintRequest print = StartPrintRequest(*this, LedgerPrintKind::ItemLedger);
    print.kmDm << MxCurKjdm;
    print.kmMc << MxCurKjmc;
    print.kmSx << MxCurKjsx;
    for (int i = 0; i < chkLstFzdm->count(); ++i) {
        QListWidgetItem* item = chkLstFzdm->item(i);
        if (item->checkState() != Qt::Checked) {
            continue;
        }
        const QString id = BookText::FzEntryId(item->text());
        int sx = 0;
        QString dwmc;
        if (qryMxFzkm && qryMxFzkm->Locate(QStringLiteral("id"), id)) {
            sx = qryMxFzkm->AsInt(QStringLiteral("sx"));
            dwmc = qryMxFzkm->AsString(QStringLiteral("dwmc"));
        }
        print.fzDm << id;
        print.fzMc << BookText::FzEntryName(item->text());
        print.fzSx << sx;
        print.fzDwmc << dwmc;
    }
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScMxAndFz::StringGrid1DblClick() {
    ShowVoucherOfGridRow(this, *StringGrid1, MxDbName, cmbZT->currentText());
}

void TfrmScMxAndFz::btnToXLSClick() {
    if (cmbZT->currentIndex() < 0) {
        return;
    }
    QListWidgetItem* km = chkLstKjdm->currentItem();
    QListWidgetItem* fz = chkLstFzdm->currentItem();
    if ((km == nullptr && fz == nullptr) || StringGrid1->RowCount() < 3) {
        return;
    }
    const QString name =
        MxLedger::ExportName(cmbZT->currentText(), MyScMxAndFz::kTitle, km ? km->text() : QString(),
                             MxLedgerMode == 1 && fz ? fz->text() : QString());
    ExportStringGrid(StringGrid1->Snapshot(), name, MyScMxAndFz::kTitle);
}

void TfrmScMxAndFz::btnHelpClick() {
    OpenBookHelp(9);
}
