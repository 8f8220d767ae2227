#include "accountsets/transfer/MyZTCopy.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "accountsets/transfer/ZTCopyCore.h"
#include "accountsets/transfer/ZtCopy.h"
#include "accountsets/transfer/ZtReceive.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/FileDialogs.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"

using namespace AccountSetWidgets;

namespace {

// Rights of category 账套管理 (10): copying a set (13) and receiving sets (14).
constexpr int kCategory = 10;
constexpr int kCopyRight = 13;
constexpr int kReceiveRight = 14;

// The help topic on the opening balances of a partial copy.
constexpr int kHelpTopic = 0;

constexpr int kButtonTop = 440;

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& rect) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(rect);
    return panel;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, int y, int w = 540) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(24, y, w, 24);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

QLabel* MakeBox(QWidget* parent, const char* name, const QRect& rect) {
    QLabel* box = MakeLabel(parent, name, QString(), rect);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

QProgressBar* MakeBar(QWidget* parent, const char* name, int y) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(20, y, 580, 16);
    bar->setTextVisible(false);
    return bar;
}

// The copy page's fields a failed check returns to.
enum Field { kName = 1, kYear, kMonth, kSource };

}  // namespace

void RegisterZTCopyWindow() {
    // The window needs no account set to open: receiving works in an installation without any.
    RegisterCommandWindow(
        QStringLiteral("TfrmZTCopy"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmZTCopy>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}

TfrmZTCopy::TfrmZTCopy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZTCopy"));
    setWindowTitle(QStringLiteral("复制与接收账套"));
    setFixedSize(640, 532);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 624, 516);
    BuildCopyPage();
    BuildReceivePage();
    pickFolder = [](QWidget* owner, const QString& title, const QString& start) {
        return ChooseExistingFolder(owner, title, start);
    };
    showHelp = [](int topic) { ShowHelp(topic); };
    FormCreate();
}

TfrmZTCopy::~TfrmZTCopy() {
    // FormClose.
    CloseQuery(qryZtList);
}

void TfrmZTCopy::BuildCopyPage() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("复制账套"));

    rdoCopy1 = new QRadioButton(QStringLiteral("完全复制( 除账套名称外其它完全一样，含凭证等 )"),
                                TabSheet1);
    rdoCopy1->setObjectName(QStringLiteral("rdoCopy1"));
    rdoCopy1->setGeometry(20, 12, 580, 24);
    rdoCopy2 = new QRadioButton(QStringLiteral("部分复制"), TabSheet1);
    rdoCopy2->setObjectName(QStringLiteral("rdoCopy2"));
    rdoCopy2->setGeometry(20, 38, 580, 24);
    auto* modes = new QButtonGroup(this);
    modes->addButton(rdoCopy1);
    modes->addButton(rdoCopy2);

    Panel1 = MakePanel(TabSheet1, "Panel1", QRect(20, 68, 580, 196));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label5 =
        MakeLabel(Panel1, "Label5", QStringLiteral("勾选要复制的内容："), QRect(8, 6, 300, 22));
    chkBase = MakeCheck(
        Panel1, "chkBase",
        QStringLiteral("基本信息( 如：单位名称、审核人等；可在 [ 修改帐套信息 ] 中更改 )"), 32);
    chkKjkm = MakeCheck(Panel1, "chkKjkm", QStringLiteral("会计科目( 必选 )"), 58);
    chkFzkm = MakeCheck(Panel1, "chkFzkm", QStringLiteral("辅助科目"), 84);
    chkCsye = MakeCheck(Panel1, "chkCsye", QStringLiteral("初始余额  →"), 110, 130);
    Label8 =
        MakeLabel(Panel1, "Label8", QStringLiteral("新账套初始数据取得规则，请查看本处的操作说明"),
                  QRect(156, 110, 300, 24));
    btnHelp = MakeButton(Panel1, "btnHelp", QStringLiteral("操作说明"), QRect(460, 107, 100, 30));
    chkQmpz = MakeCheck(Panel1, "chkQmpz", QStringLiteral("期末结转凭证设置"), 136);
    chkBbsj = MakeCheck(Panel1, "chkBbsj",
                        QStringLiteral("报表设计  →　今后产生报表所必需的 ，建议选中它"), 162);

    Label1 = MakeLabel(TabSheet1, "Label1", QStringLiteral("新账套的名称："), QRect());
    edtZtmc0 = MakeEdit(TabSheet1, "edtZtmc0", QRect());
    Label4 = MakeLabel(TabSheet1, "Label4", QStringLiteral("从哪个账套来："), QRect());
    cmbZT = new QComboBox(TabSheet1);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    lblBeginYM1 = MakeLabel(TabSheet1, "lblBeginYM1", QString(), QRect());
    lblJzYM1 = MakeLabel(TabSheet1, "lblJzYM1", QString(), QRect());

    Panel2 = MakePanel(TabSheet1, "Panel2", QRect(20, 352, 580, 32));
    MakeLabel(Panel2, "Label9", QStringLiteral("启用年月："), QRect(0, 4, 110, 24));
    edtBeginY0 = MakeEdit(Panel2, "edtBeginY0", QRect(110, 4, 60, 24));
    edtBeginY0->setMaxLength(4);
    MakeLabel(Panel2, "Label10", QStringLiteral("年"), QRect(174, 4, 20, 24));
    edtBeginM0 = MakeEdit(Panel2, "edtBeginM0", QRect(196, 4, 40, 24));
    edtBeginM0->setMaxLength(2);
    MakeLabel(Panel2, "Label11", QStringLiteral("月"), QRect(240, 4, 20, 24));
    KeyFilter::InstallNumber(edtBeginY0, kNumPositiveInteger, 0);
    KeyFilter::InstallNumber(edtBeginM0, kNumPositiveInteger, 0);

    prgBar1 = MakeBar(TabSheet1, "prgBar1", 394);
    prgBar2 = MakeBar(TabSheet1, "prgBar2", 414);
    btnCopy = MakeButton(TabSheet1, "btnCopy", QStringLiteral("开始复制"),
                         QRect(340, kButtonTop, 120, 30));
    btnClose =
        MakeButton(TabSheet1, "btnClose", QStringLiteral("退出"), QRect(480, kButtonTop, 120, 30));

    // Enter moves from field to field, and presses the button that has the focus.
    for (QPushButton* button : {btnCopy, btnClose, btnHelp}) {
        button->setAutoDefault(true);
    }
    for (QWidget* field : std::initializer_list<QWidget*>{edtZtmc0, cmbZT, edtBeginY0, edtBeginM0,
                                                          rdoCopy1, rdoCopy2, chkBase, chkKjkm,
                                                          chkFzkm, chkCsye, chkQmpz, chkBbsj}) {
        field->installEventFilter(this);
    }
    setTabOrder(edtZtmc0, cmbZT);
    setTabOrder(cmbZT, edtBeginY0);
    setTabOrder(edtBeginY0, edtBeginM0);
    setTabOrder(edtBeginM0, rdoCopy1);
    setTabOrder(rdoCopy1, rdoCopy2);
    setTabOrder(rdoCopy2, chkBase);
    setTabOrder(chkBase, chkKjkm);
    setTabOrder(chkKjkm, chkFzkm);
    setTabOrder(chkFzkm, chkCsye);
    setTabOrder(chkCsye, btnHelp);
    setTabOrder(btnHelp, chkQmpz);
    setTabOrder(chkQmpz, chkBbsj);
    setTabOrder(chkBbsj, btnCopy);
    setTabOrder(btnCopy, btnClose);

    connect(rdoCopy1, &QRadioButton::clicked, this, &TfrmZTCopy::rdoCopy1Click);
    connect(rdoCopy2, &QRadioButton::clicked, this, &TfrmZTCopy::rdoCopy2Click);
    connect(chkKjkm, &QCheckBox::clicked, this, &TfrmZTCopy::chkKjkmClick);
    connect(chkCsye, &QCheckBox::clicked, this, &TfrmZTCopy::chkCsyeClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmZTCopy::btnCopyClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmZTCopy::btnCloseClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmZTCopy::btnHelpClick);
}

void TfrmZTCopy::BuildReceivePage() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("接收账套"));

    Label2 = MakeLabel(TabSheet2, "Label2", QStringLiteral("从另一Vantrel财务系统中接收帐套"),
                       QRect(20, 12, 580, 28));
    QFont title = Label2->font();
    title.setPixelSize(18);
    title.setBold(true);
    Label2->setFont(title);
    Label3 = MakeLabel(TabSheet2, "Label3", QStringLiteral("当前Vantrel系统所在的文件夹："),
                       QRect(20, 48, 580, 22));
    lblCurDir = MakeBox(TabSheet2, "lblCurDir", QRect(20, 72, 580, 40));
    lstCurZT = new QListWidget(TabSheet2);
    lstCurZT->setObjectName(QStringLiteral("lstCurZT"));
    lstCurZT->setGeometry(20, 124, 190, 300);
    lstCurZT->setFocusPolicy(Qt::NoFocus);

    Label6 = MakeLabel(TabSheet2, "Label6",
                       QStringLiteral("请选择要接收的另一Vantrel系统所在的文件夹："),
                       QRect(226, 124, 330, 24));
    btnOtherDir =
        MakeButton(TabSheet2, "btnOtherDir", QStringLiteral("..."), QRect(560, 120, 40, 30));
    Panel3 = MakePanel(TabSheet2, "Panel3", QRect(226, 156, 374, 268));
    lblOtherDir = MakeBox(Panel3, "lblOtherDir", QRect(0, 0, 374, 40));
    Label7 =
        MakeLabel(Panel3, "Label7", QStringLiteral("请勾选要接收的帐套："), QRect(0, 48, 374, 22));
    chkLstOtherZT = new QListWidget(Panel3);
    chkLstOtherZT->setObjectName(QStringLiteral("chkLstOtherZT"));
    chkLstOtherZT->setGeometry(0, 72, 374, 196);

    btnAccept = MakeButton(TabSheet2, "btnAccept", QStringLiteral("开始接收"),
                           QRect(340, kButtonTop, 120, 30));
    btnClose2 =
        MakeButton(TabSheet2, "btnClose2", QStringLiteral("退出"), QRect(480, kButtonTop, 120, 30));
    for (QPushButton* button : {btnOtherDir, btnAccept, btnClose2}) {
        button->setAutoDefault(true);
    }
    // Space ticks a set; Enter moves on to 开始接收.
    chkLstOtherZT->installEventFilter(this);
    setTabOrder(btnOtherDir, chkLstOtherZT);
    setTabOrder(chkLstOtherZT, btnAccept);
    setTabOrder(btnAccept, btnClose2);

    connect(btnOtherDir, &QPushButton::clicked, this, &TfrmZTCopy::btnOtherDirClick);
    connect(btnAccept, &QPushButton::clicked, this, &TfrmZTCopy::btnAcceptClick);
    connect(btnClose2, &QPushButton::clicked, this, &TfrmZTCopy::btnClose2Click);
}

void TfrmZTCopy::FormCreate() {
    rdoCopy2->setChecked(true);
    PlaceSourceFields(false);
    chkKjkm->setChecked(true);
    chkQmpz->setChecked(true);
    chkBbsj->setChecked(true);
    prgBar1->hide();
    prgBar2->hide();
    Panel3->hide();
    FillZtComboBox(qryZtList, cmbZT, true);
    FillZtListBox(qryZtList, lstCurZT, true);
    lblCurDir->setText(DataRootDir);
    connect(cmbZT, &QComboBox::currentIndexChanged, this, &TfrmZTCopy::cmbZTSelect);
}

void TfrmZTCopy::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        // FormShow.
        shown_ = true;
        PageControl1->setCurrentWidget(TabSheet1);
        edtZtmc0->setFocus();
    }
}

// The name, the source and its months stand under the boxes of a partial copy; a complete copy
// has neither boxes nor a start month, and they move up.
void TfrmZTCopy::PlaceSourceFields(bool complete) {
    const int top = complete ? 80 : 276;
    Label1->setGeometry(20, top + 2, 110, 24);
    edtZtmc0->setGeometry(130, top, 200, 26);
    Label4->setGeometry(20, top + 36, 110, 24);
    cmbZT->setGeometry(130, top + 34, 200, 26);
    lblBeginYM1->setGeometry(350, top + 24, 250, 20);
    lblJzYM1->setGeometry(350, top + 44, 250, 20);
}

void TfrmZTCopy::rdoCopy1Click() {
    Panel1->hide();
    Panel2->hide();
    PlaceSourceFields(true);
}

void TfrmZTCopy::rdoCopy2Click() {
    Panel1->show();
    Panel2->show();
    PlaceSourceFields(false);
}

void TfrmZTCopy::chkKjkmClick() {
    if (!chkKjkm->isChecked()) {
        chkKjkm->setChecked(true);
    }
}

void TfrmZTCopy::chkCsyeClick() {
    // Opening balances need the auxiliary items.
    if (chkCsye->isChecked()) {
        chkFzkm->setChecked(true);
    }
}

void TfrmZTCopy::edtBeginY0Exit() {
    const int year = QDate::currentDate().year();
    if (!CheckNumRange(QStringLiteral("新账套的启用年"), edtBeginY0->text(), year - 100,
                       year + 100)) {
        edtBeginY0->setFocus();
    }
}

void TfrmZTCopy::edtBeginM0Exit() {
    if (!CheckNumRange(QStringLiteral("新账套的启用月"), edtBeginM0->text(), 1, 12)) {
        edtBeginM0->setFocus();
    }
}

void TfrmZTCopy::cmbZTSelect() {
    sourceId_ = 0;
    sourceDbName_.clear();
    lblBeginYM1->clear();
    lblJzYM1->clear();
    if (cmbZT->currentIndex() < 0 || !qryZtList || !qryZtList->IsOpen() ||
        !LocateSetByName(*qryZtList, cmbZT->currentText().trimmed())) {
        return;
    }
    sourceId_ = qryZtList->AsInt64(QStringLiteral("ID"));
    sourceDbName_ = qryZtList->AsString(QStringLiteral("dbname"));
    if (!ZtDbExists(sourceDbName_, true)) {
        sourceDbName_.clear();
    }
    lblBeginYM1->setText(QStringLiteral("启用年月：") +
                         qryZtList->AsString(QStringLiteral("beginYear")) + QStringLiteral("年") +
                         qryZtList->AsString(QStringLiteral("beginMonth")) + QStringLiteral("月"));
    lblJzYM1->setText(QStringLiteral("记账年月：") + qryZtList->AsString(QStringLiteral("jzYear")) +
                      QStringLiteral("年") + qryZtList->AsString(QStringLiteral("jzMonth")) +
                      QStringLiteral("月"));
}

void TfrmZTCopy::FocusCopyField(int field) {
    switch (field) {
        case kName:
            edtZtmc0->setFocus();
            break;
        case kYear:
            edtBeginY0->setFocus();
            break;
        case kMonth:
            edtBeginM0->setFocus();
            break;
        case kSource:
            cmbZT->setFocus();
            break;
        default:
            break;
    }
}

void TfrmZTCopy::btnCopyClick() {
    if (chkCsye->isChecked()) {
        chkFzkm->setChecked(true);
    }
    if (!HasRight(kCategory, kCopyRight)) {
        return;
    }
    edtZtmc0->setText(edtZtmc0->text().trimmed());
    ZtCopyInput input;
    input.complete = rdoCopy1->isChecked();
    input.name = edtZtmc0->text();
    input.beginYear = edtBeginY0->text();
    input.beginMonth = edtBeginM0->text();
    input.sourceChosen = sourceId_ > 0;
    input.sourceDbExists = !sourceDbName_.isEmpty() && ZtDbExists(sourceDbName_, false);
    input.currentYear = QDate::currentDate().year();
    QStringList names;
    QString namesError;
    if (!ReadAllZtNames(&names, &namesError) && namesError.isEmpty()) {
        namesError = QStringLiteral("cwSys.mdb");
    }
    switch (CheckCopyInput(input, names, namesError)) {
        case ZtCopyField::None:
            break;
        case ZtCopyField::Name:
            FocusCopyField(kName);
            return;
        case ZtCopyField::BeginYear:
            FocusCopyField(kYear);
            return;
        case ZtCopyField::BeginMonth:
            FocusCopyField(kMonth);
            return;
        case ZtCopyField::Source:
            FocusCopyField(kSource);
            return;
    }

    ZtCopyRequest request;
    request.complete = input.complete;
    request.name = input.name;
    request.sourceId = sourceId_;
    request.beginYear = input.beginYear.trimmed().toInt();
    request.beginMonth = input.beginMonth.trimmed().toInt();
    request.base = chkBase->isChecked();
    request.fzkm = chkFzkm->isChecked();
    request.csye = chkCsye->isChecked();
    request.qmpz = chkQmpz->isChecked();
    request.bbsj = chkBbsj->isChecked();

    const auto paint = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    ZtCopyOptions options;
    options.progress = [this, paint](int position) {
        prgBar1->setValue(position);
        paint();
    };
    options.balanceRowsStarted = [this, paint](int total) {
        prgBar2->setRange(0, std::max(100, total));
        prgBar2->setValue(0);
        paint();
    };
    options.balanceRowWritten = [this, paint] {
        prgBar2->setValue(prgBar2->value() + 1);
        if (prgBar2->value() % 50 == 0) {
            paint();
        }
    };
    options.busy = paint;
    prgBar1->setRange(0, 100);
    prgBar1->setValue(0);
    prgBar2->setRange(0, 100);
    prgBar2->setValue(0);
    prgBar1->show();
    prgBar2->show();
    // Nothing of the window is used while the copy runs; a refused copy leaves the focus where
    // it was.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    TabSheet1->setEnabled(false);
    PageControl1->tabBar()->setEnabled(false);
    ZtCopyResult result;
    const bool copied = CopyZt(request, options, &result);
    TabSheet1->setEnabled(true);
    PageControl1->tabBar()->setEnabled(true);
    if (!copied) {
        prgBar1->hide();
        prgBar2->hide();
        ShowInformation(result.message);
        if (focused) {
            focused->setFocus();
        }
        return;
    }
    prgBar1->setValue(prgBar1->maximum());
    prgBar2->setValue(prgBar2->maximum());
    ShowInformation(ZtCopyMsgDone());
    accept();
}

void TfrmZTCopy::btnCloseClick() {
    reject();
}

void TfrmZTCopy::btnClose2Click() {
    reject();
}

void TfrmZTCopy::btnHelpClick() {
    if (showHelp) {
        showHelp(kHelpTopic);
    }
}

void TfrmZTCopy::ForgetOtherFolder() {
    otherFolder_.clear();
    lblOtherDir->clear();
    chkLstOtherZT->clear();
    Panel3->hide();
}

void TfrmZTCopy::btnOtherDirClick() {
    const QString chosen =
        pickFolder ? pickFolder(this, QStringLiteral("请选择"), QString()) : QString();
    if (chosen.trimmed().isEmpty()) {
        return;
    }
    const QString folder = OtherFolderText(chosen);
    lblOtherDir->setText(folder);
    std::vector<OtherZt> sets;
    switch (ReadOtherInstallation(folder, &sets)) {
        case OtherFolderState::OwnFolder:
            ShowInformation(ZtReceiveMsgOwnFolder());
            ForgetOtherFolder();
            return;
        case OtherFolderState::NoSystem:
            ShowInformation(ZtReceiveMsgNoSystem(folder));
            ForgetOtherFolder();
            return;
        case OtherFolderState::Unreadable:
            ShowInformation(ZtReceiveMsgBadData());
            ForgetOtherFolder();
            reject();
            return;
        case OtherFolderState::Ok:
            break;
    }
    otherFolder_ = folder;
    chkLstOtherZT->clear();
    for (const OtherZt& set : sets) {
        auto* item = new QListWidgetItem(set.mc, chkLstOtherZT);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (chkLstOtherZT->count() > 0) {
        chkLstOtherZT->setCurrentRow(0);
    }
    Panel3->show();
}

void TfrmZTCopy::FillCurrentSets() {
    FillZtComboBox(qryZtList, cmbZT, true);
    FillZtListBox(qryZtList, lstCurZT, true);
}

void TfrmZTCopy::btnAcceptClick() {
    if (!HasRight(kCategory, kReceiveRight)) {
        return;
    }
    if (chkLstOtherZT->count() == 0) {
        ShowInformation(ZtReceiveMsgNoSets());
        return;
    }
    ZtReceiveRequest request;
    request.folder = otherFolder_;
    for (int i = 0; i < chkLstOtherZT->count(); ++i) {
        if (chkLstOtherZT->item(i)->checkState() == Qt::Checked) {
            request.names << chkLstOtherZT->item(i)->text();
        }
    }
    if (request.names.isEmpty()) {
        ShowInformation(ZtReceiveMsgNoneTicked());
        return;
    }
    const QPointer<QWidget> focused = QApplication::focusWidget();
    setEnabled(false);
    ZtReceiveResult result;
    const bool received = ReceiveZts(request, {}, &result);
    setEnabled(true);
    if (!received) {
        ShowInformation(result.message);
        if (result.received > 0) {
            FillCurrentSets();
        }
        if (focused) {
            focused->setFocus();
        }
        return;
    }
    ShowInformation(ZtReceiveMsgDone());
    accept();
}

bool TfrmZTCopy::eventFilter(QObject* watched, QEvent* event) {
    if (LeavesField(event)) {
        // Leaving a field for another control of the window checks it; a message box or another
        // window taking the focus does not.
        if (watched == edtBeginY0 && !edtBeginY0->text().isEmpty()) {
            edtBeginY0Exit();
        } else if (watched == edtBeginM0 && !edtBeginM0->text().isEmpty()) {
            edtBeginM0Exit();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter moves on, as Tab does (a combo box's open list takes its Enter itself).
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
