/*
 * Collects the data of a new account set on four tab pages and hands it to CreateZt. The
 * constructor builds the pages, then FormCreate fills in defaults, installs the event filter on
 * the fields and loads the accounting systems into systems_, which the list, the preview and the
 * creation all use. Moving between pages checks nothing; some fields are checked when the focus
 * leaves them, and ButtonD2Click checks the whole input again before it creates anything. The
 * event filter drives the hints, those leaving checks and the movement by keyboard.
 */
#include "accountsets/sets/MyZtAdd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "accountsets/sets/KjgsRule.h"
#include "accountsets/sets/ZtCreate.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/text/GbkText.h"

namespace {

constexpr int kPageWidth = 850;
constexpr int kButtonTop = 400;

// The preview grid and the explanation panel share the area right of the system list; the
// panel covers the preview until a system is chosen, then stands beside it.
const QRect kPreviewRect(280, 58, 306, 322);
// Same left edge and width as the preview, but starting at 36 instead of 58, so it also covers the
// 科目预览 caption above the grid. Both end at 380 (36 + 344 = 58 + 322).
const QRect kMemoOverPreview(280, 36, 306, 344);
// Starts 8 pixels right of the grid, whose edge is at 280 + 306 = 586, and ends at 594 + 246 =
// 840, within kPageWidth. A change to one of the three rectangles has to keep these sums in step.
const QRect kMemoBesidePreview(594, 36, 246, 344);

const QString kFinished = QStringLiteral("创建完成！请按照系统的说明进行后续的建账工作。");

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w = 90, int h = 24) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

QLabel* MakeTitle(QWidget* parent, const QString& text) {
    QLabel* title = MakeLabel(parent, text, 30, 6, 500, 28);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    return title;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, w, 24);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int x) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, kButtonTop, 90, 28);
    return button;
}

QLabel* MakeHintPanel(QWidget* parent, const char* name, int y) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(80, y, 620, 64);
    // The styled panel draws its border on all four sides (a sunken plain panel draws its
    // right and bottom edges in the light colour, which does not show on the page).
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setWordWrap(true);
    panel->setMargin(8);
    return panel;
}

}  // namespace

TfrmZtAdd::TfrmZtAdd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZtAdd"));
    setWindowTitle(QStringLiteral("创建新账套"));
    setFixedSize(kPageWidth + 20, 480);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(10, 10, kPageWidth, 460);
    BuildPage1();
    BuildPage2();
    BuildPage3();
    BuildPage4();
    // Must come after all four Build calls: it sets texts and installs event filters on widgets of
    // the first three pages, and its list filling reads chkPause_zd.
    FormCreate();
}

TfrmZtAdd::~TfrmZtAdd() {}

void TfrmZtAdd::BuildPage1() {
    // Made without a parent because addTab gives the page to the tab widget, which then owns it.
    // The same holds for the other three pages.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("第一步"));
    MakeTitle(TabSheet1, QStringLiteral("设定账套名称与启用年月"));
    MakeLabel(TabSheet1, QStringLiteral("账套名称："), 80, 90);
    EditA1 = MakeEdit(TabSheet1, "EditA1", 170, 90, 220);
    MakeLabel(TabSheet1, QStringLiteral("启用年："), 80, 130);
    EditA2 = MakeEdit(TabSheet1, "EditA2", 170, 130, 80);
    EditA2->setMaxLength(4);
    MakeLabel(TabSheet1, QStringLiteral("启用月："), 80, 170);
    EditA3 = MakeEdit(TabSheet1, "EditA3", 170, 170, 50);
    EditA3->setMaxLength(2);
    PanelA3 = MakeHintPanel(TabSheet1, "PanelA3", 230);
    ButtonA1 = MakeButton(TabSheet1, "ButtonA1", QStringLiteral("下一步"), 730);

    // The limit counts GBK bytes, and a Chinese character takes two, so 20 bytes are the 10
    // characters that the hint for this field promises.
    LimitBytes(EditA1, 20);
    KeyFilter::InstallNumber(EditA2, kNumPositiveInteger, 0);
    KeyFilter::InstallNumber(EditA3, kNumPositiveInteger, 0);
    connect(ButtonA1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonA1Click);
}

void TfrmZtAdd::BuildPage2() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("第二步"));
    MakeTitle(TabSheet2, QStringLiteral("输入单位信息"));
    MakeLabel(TabSheet2, QStringLiteral("单位名称："), 80, 80);
    EditB1 = MakeEdit(TabSheet2, "EditB1", 170, 80, 400);
    MakeLabel(TabSheet2, QStringLiteral("单位主管："), 80, 116);
    EditB2 = MakeEdit(TabSheet2, "EditB2", 170, 116, 120);
    MakeLabel(TabSheet2, QStringLiteral("会计主管："), 80, 152);
    EditB3 = MakeEdit(TabSheet2, "EditB3", 170, 152, 120);
    MakeLabel(TabSheet2, QStringLiteral("审核人："), 80, 188);
    EditB4 = MakeEdit(TabSheet2, "EditB4", 170, 188, 120);
    MakeLabel(TabSheet2, QStringLiteral("记帐人："), 80, 224);
    EditB5 = MakeEdit(TabSheet2, "EditB5", 170, 224, 120);
    PanelB5 = MakeHintPanel(TabSheet2, "PanelB5", 280);
    ButtonB1 = MakeButton(TabSheet2, "ButtonB1", QStringLiteral("上一步"), 630);
    ButtonB2 = MakeButton(TabSheet2, "ButtonB2", QStringLiteral("下一步"), 730);

    // 50 bytes are 25 Chinese characters and the 8 bytes below are four. The hint texts in
    // ShowFieldHint state these numbers too, so a limit and its hint have to be changed together.
    LimitBytes(EditB1, 50);
    for (QLineEdit* edit : {EditB2, EditB3, EditB4, EditB5}) {
        LimitBytes(edit, 8);
    }
    connect(ButtonB1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonB1Click);
    connect(ButtonB2, &QPushButton::clicked, this, &TfrmZtAdd::ButtonB2Click);
}

void TfrmZtAdd::BuildPage3() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("第三步"));
    MakeTitle(TabSheet3, QStringLiteral("选择一套会计科目体系"));
    MakeLabel(TabSheet3, QStringLiteral("科目体系："), 10, 36);
    lstZD = new QListWidget(TabSheet3);
    lstZD->setObjectName(QStringLiteral("lstZD"));
    lstZD->setGeometry(10, 58, 260, 282);
    MakeLabel(TabSheet3, QStringLiteral("编码规则："), 10, 348, 70);
    EditC1 = MakeEdit(TabSheet3, "EditC1", 80, 348, 110);
    KeyFilter::InstallByKind(EditC1, kCharDigits);
    chkPause_zd = new QCheckBox(QStringLiteral("显示已停用的会计制度"), TabSheet3);
    chkPause_zd->setObjectName(QStringLiteral("chkPause_zd"));
    chkPause_zd->setGeometry(10, 378, 260, 24);

    MakeLabel(TabSheet3, QStringLiteral("科目预览："), kPreviewRect.x(), 36);
    StringGrid1 = new StringGrid(TabSheet3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(kPreviewRect);
    StringGrid1->SetColCount(3);
    StringGrid1->SetRowCount(3);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetRowSelect(true);
    StringGrid1->SetRows(
        0, {QStringLiteral("行号"), QStringLiteral("科目代码"), QStringLiteral("科目名称")});
    StringGrid1->SetColWidths(0, 36);
    StringGrid1->SetColWidths(1, 70);
    StringGrid1->SetColWidths(2, 180);
    StringGrid1->SetColAlignment(0, Qt::AlignCenter);
    StringGrid1->SetColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->SetColAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);

    PanelC3 = new QFrame(TabSheet3);
    PanelC3->setObjectName(QStringLiteral("PanelC3"));
    PanelC3->setFrameShape(QFrame::Panel);
    PanelC3->setFrameShadow(QFrame::Raised);
    PanelC3->setAutoFillBackground(true);
    lblC3Memo = new QLabel(QStringLiteral("说明"), PanelC3);
    lblC3Memo->setObjectName(QStringLiteral("lblC3Memo"));
    lblC3Memo->setWordWrap(true);
    MemoC1 = new QPlainTextEdit(PanelC3);
    MemoC1->setObjectName(QStringLiteral("MemoC1"));
    MemoC1->setReadOnly(true);
    auto* memoLayout = new QVBoxLayout(PanelC3);
    memoLayout->setContentsMargins(4, 4, 4, 4);
    memoLayout->addWidget(lblC3Memo);
    memoLayout->addWidget(MemoC1, 1);
    // Needs both the grid and PanelC3 to exist, since the panel is laid on top of the grid.
    PlaceMemoOverPreview(true);

    ButtonC1 = MakeButton(TabSheet3, "ButtonC1", QStringLiteral("上一步"), 630);
    ButtonC2 = MakeButton(TabSheet3, "ButtonC2", QStringLiteral("下一步"), 730);

    // clicked is emitted for the operator's clicks but not for setChecked(), so code that ticks
    // the box has to refill the list itself.
    connect(chkPause_zd, &QCheckBox::clicked, this, &TfrmZtAdd::chkPause_zdClick);
    // currentRowChanged fires for arrow keys as well as for the mouse, so the preview follows
    // either. It also fires with -1 when the current row is cleared, which lstZDClick ignores.
    connect(lstZD, &QListWidget::currentRowChanged, this, &TfrmZtAdd::lstZDClick);
    connect(ButtonC1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonC1Click);
    connect(ButtonC2, &QPushButton::clicked, this, &TfrmZtAdd::ButtonC2Click);
}

void TfrmZtAdd::BuildPage4() {
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet4, QStringLiteral("第四步"));
    MakeTitle(TabSheet4, QStringLiteral("确认或放弃？"));
    const QStringList notes = {
        QStringLiteral("●但要使得账套更加符合自己的需求，点击 [确定] 后还需要完成以下工作："),
        QStringLiteral(
            "　1)在【基础设置】--【会计科目与辅助科目设置】中，设置科目及属性；本步最为关键！"),
        QStringLiteral(
            "　　你可在此处确定是否分银行户头核算、往来客户核算、数量核算、部门核算等等；"),
        QStringLiteral("　2)在【基础设置】--【初始余额输入】中输入科目的初始余额；"),
        QStringLiteral("●然后即可进入每月的业务循环，即："),
        QStringLiteral(
            "　【日常业务】中的【凭证输入】--【凭证检查】--【期末处理】，每月都是这样。"),
        QStringLiteral("　　可以先输入凭证，再回头去补充输入初始余额，而不影响数据的正确性。"),
        QStringLiteral("●创建后，会计科目、会计报表等都将自动被创建。"),
    };
    for (int i = 0; i < notes.size(); ++i) {
        // Eight notes, 28 pixels apart: the first is at 60 and the last at 60 + 28 * 7 = 256,
        // ending at 280, above the progress bar at 340. Their object names run from Label3 to
        // Label10.
        QLabel* note = MakeLabel(TabSheet4, notes.at(i), 40, 60 + 28 * i, 780, 24);
        note->setObjectName(QStringLiteral("Label%1").arg(i + 3));
    }
    prgBar1 = new QProgressBar(TabSheet4);
    prgBar1->setObjectName(QStringLiteral("prgBar1"));
    prgBar1->setRange(0, 100);
    prgBar1->setValue(0);
    prgBar1->setGeometry(40, 340, 780, 22);
    ButtonD1 = MakeButton(TabSheet4, "ButtonD1", QStringLiteral("上一步"), 530);
    ButtonD2 = MakeButton(TabSheet4, "ButtonD2", QStringLiteral("确定"), 630);
    ButtonD3 = MakeButton(TabSheet4, "ButtonD3", QStringLiteral("放弃"), 730);
    connect(ButtonD1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonD1Click);
    connect(ButtonD2, &QPushButton::clicked, this, &TfrmZtAdd::ButtonD2Click);
    connect(ButtonD3, &QPushButton::clicked, this, &TfrmZtAdd::ButtonD3Click);
}

// Proposes the current year and month as the start and ZtDefaultKjgs as the code rule. These are
// plain texts in the fields and go through the same checks as typed ones.
void TfrmZtAdd::FormCreate() {
    PageControl1->setCurrentWidget(TabSheet1);
    const QDate today = QDate::currentDate();
    EditA2->setText(QString::number(today.year()));
    EditA3->setText(QString::number(today.month()));
    EditC1->setText(ZtDefaultKjgs);
    // The casts give the list one element type. lstZD is watched for its Enter key, while the
    // buttons are not watched at all, so they handle their own keys.
    for (QObject* field : {static_cast<QObject*>(EditA1), static_cast<QObject*>(EditA2),
                           static_cast<QObject*>(EditA3), static_cast<QObject*>(EditB1),
                           static_cast<QObject*>(EditB2), static_cast<QObject*>(EditB3),
                           static_cast<QObject*>(EditB4), static_cast<QObject*>(EditB5),
                           static_cast<QObject*>(EditC1), static_cast<QObject*>(lstZD)}) {
        field->installEventFilter(this);
    }
    // If the systems cannot be read the list just stays empty; the window still opens and the
    // earlier pages can be used.
    if (ReadZdTemplates(&systems_)) {
        FillZdList();
    }
}

// A window gets a show event each time it is shown again, for example after being hidden or
// minimized. Without shown_ each of them would send the operator back to page one and drop the
// chosen system.
void TfrmZtAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmZtAdd::FormShow() {
    PageControl1->setCurrentWidget(TabSheet1);
    EditA1->setFocus();
    {
        // Blocked so that clearing the row does not run lstZDClick while the page is being reset.
        const QSignalBlocker blocker(lstZD);
        lstZD->setCurrentIndex(QModelIndex());
        lstZD->clearSelection();
    }
    PlaceMemoOverPreview(true);
    SetMemo(ZtAddStartMemo());
}

// Rebuilds the list from systems_ without reading the templates again; the tick box decides which
// of them BuildZdList offers. With the signals blocked, lstZDClick does not run, so the preview,
// memo and code rule keep their old contents until the caller resets them.
void TfrmZtAdd::FillZdList() {
    const QSignalBlocker blocker(lstZD);
    lstZD->clear();
    lstZD->addItems(BuildZdList(systems_, chkPause_zd->isChecked()));
    // No entry is chosen, and gaining the focus later must not choose the first one either.
    lstZD->setCurrentIndex(QModelIndex());
    lstZD->clearSelection();
}

void TfrmZtAdd::SetMemo(const QStringList& lines) {
    MemoC1->setPlainText(lines.join(u'\n'));
}

void TfrmZtAdd::PlaceMemoOverPreview(bool over) {
    PanelC3->setGeometry(over ? kMemoOverPreview : kMemoBesidePreview);
    // The grid and the panel are siblings on the same page, so where they overlap the stacking
    // order decides which is seen; raise() puts the panel in front.
    PanelC3->raise();
}

// Empties the code and name cells of all rows below the header while those rows still exist, then
// shrinks the grid to the header and one blank row. After a chart of 50 accounts, rows 1 to 50 are
// emptied and RowCount goes from 51 to 2. Of the row numbers only the one in row 1 needs clearing,
// as the other rows are gone.
void TfrmZtAdd::ClearPreview() {
    for (int row = 1; row < StringGrid1->RowCount(); ++row) {
        StringGrid1->SetCells(1, row, QString());
        StringGrid1->SetCells(2, row, QString());
    }
    StringGrid1->SetRowCount(2);
    StringGrid1->SetCells(0, 1, QString());
}

// Does not check the page being left. The tabs can be clicked in any order anyway, so the check
// that counts is the one in ButtonD2Click.
void TfrmZtAdd::ButtonA1Click() {
    PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmZtAdd::ButtonB1Click() {
    PageControl1->setCurrentWidget(TabSheet1);
}

void TfrmZtAdd::ButtonB2Click() {
    PageControl1->setCurrentWidget(TabSheet3);
}

void TfrmZtAdd::ButtonC1Click() {
    PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmZtAdd::ButtonC2Click() {
    PageControl1->setCurrentWidget(TabSheet4);
    // The keyboard goes on to 确定, so that Enter confirms the set rather than going back.
    ButtonD2->setFocus();
}

void TfrmZtAdd::ButtonD1Click() {
    PageControl1->setCurrentWidget(TabSheet3);
}

void TfrmZtAdd::ButtonD3Click() {
    reject();
}

// Called by eventFilter when the focus moves from the year to another control of the window. A
// rejected year gets the focus back; its text is left as typed for correction.
void TfrmZtAdd::EditA2Exit() {
    if (!CheckZtBeginYear(EditA2->text(), QDate::currentDate().year())) {
        EditA2->setFocus();
    }
}

void TfrmZtAdd::EditA3Exit() {
    if (!CheckNumRange(QStringLiteral("启用月"), EditA3->text(), 1, 12)) {
        EditA3->setFocus();
    }
}

void TfrmZtAdd::EditC1Enter() {
    SetMemo(ZtAddRuleMemo());
}

// Writes the trimmed rule back first, so the text that is checked is the text shown. Each fault
// gets its own message, and only after the last one does the focus return to the field.
void TfrmZtAdd::EditC1Exit() {
    EditC1->setText(EditC1->text().trimmed());
    const QStringList faults = KjgsRuleFaults(EditC1->text());
    for (const QString& fault : faults) {
        ShowInformation(fault);
    }
    if (!faults.isEmpty()) {
        EditC1->setFocus();
    }
}

void TfrmZtAdd::chkPause_zdClick() {
    FillZdList();
    // The refilled list has no entry chosen: the right-hand panel and the code rule say so too,
    // instead of going on showing the system chosen before.
    ShowNoSystemChosen();
}

void TfrmZtAdd::ShowNoSystemChosen() {
    lblC3Memo->setText(QStringLiteral("说明"));
    EditC1->setText(ZtDefaultKjgs);
    // lstZDClick locks the rule for every entry but the first; with no entry chosen it has to be
    // unlocked again.
    EditC1->setEnabled(true);
    ClearPreview();
    PlaceMemoOverPreview(true);
    SetMemo(ZtAddStartMemo());
}

// Shows the chosen system: its name and memo in the panel, its code rule in EditC1 and its chart
// in the grid. The first entry stands apart: it gets the ZtAddNoneMemo text, no chart, and a code
// rule that can be edited, while the other entries bring a fixed rule.
void TfrmZtAdd::lstZDClick() {
    const int index = lstZD->currentRow();
    if (index < 0) {
        return;
    }
    const QString entry = lstZD->item(index)->text();
    PlaceMemoOverPreview(false);
    lblC3Memo->setText(entry);

    const ZdTemplate* system = FindZdTemplate(systems_, entry);
    // An entry without a template in systems_ falls back to the default rule, and further down to
    // an empty memo text, instead of following a null pointer.
    EditC1->setText(system ? system->kjgs : ZtDefaultKjgs);
    EditC1->setEnabled(index == 0);

    ClearPreview();
    if (index == 0) {
        SetMemo(ZtAddNoneMemo());
        return;
    }
    SetMemo(ZtAddSystemMemo(system ? system->memo.trimmed() : QString()));
    std::vector<ZtPreviewRow> chart;
    ReadTemplateChart(ZdNumberOfEntry(entry), &chart);
    // One row more than the chart, for the header, and at least 2 so that an empty chart still
    // leaves a blank row below it: 0 accounts give 2 rows, 120 give 121. Account i goes into row i
    // + 1, which is also its displayed number.
    StringGrid1->SetRowCount(std::max<int>(2, static_cast<int>(chart.size()) + 1));
    for (size_t i = 0; i < chart.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        StringGrid1->SetRows(
            row, {QString::number(row), chart[i].dm, ZtPreviewName(chart[i].mc, chart[i].jc)});
    }
    StringGrid1->setVisible(true);
}

// Takes a snapshot of all pages, whichever is visible. Name, company and code rule are trimmed,
// the other fields are passed as typed. zdChosen tells "nothing picked" apart from picking the
// first entry; without a current row currentItem() is null, so zdEntry is left empty then.
ZtAddInput TfrmZtAdd::CollectInput() const {
    ZtAddInput input;
    input.name = EditA1->text().trimmed();
    input.beginYear = EditA2->text();
    input.beginMonth = EditA3->text();
    input.dwmc = EditB1->text().trimmed();
    input.dwzg = EditB2->text();
    input.dwkj = EditB3->text();
    input.dwsh = EditB4->text();
    input.dwjz = EditB5->text();
    input.kjgs = EditC1->text().trimmed();
    input.zdChosen = lstZD->currentRow() >= 0;
    input.zdEntry = input.zdChosen ? lstZD->currentItem()->text() : QString();
    input.currentYear = QDate::currentDate().year();
    return input;
}

// Leads the operator to the field that CheckZtAddInput refused. The page is switched first so that
// the field is visible when it gets the focus. For System only the page is shown, and None does
// nothing.
void TfrmZtAdd::FocusField(ZtAddField field) {
    switch (field) {
        case ZtAddField::Name:
            PageControl1->setCurrentWidget(TabSheet1);
            EditA1->setFocus();
            break;
        case ZtAddField::BeginYear:
            PageControl1->setCurrentWidget(TabSheet1);
            EditA2->setFocus();
            break;
        case ZtAddField::BeginMonth:
            PageControl1->setCurrentWidget(TabSheet1);
            EditA3->setFocus();
            break;
        case ZtAddField::Company:
            PageControl1->setCurrentWidget(TabSheet2);
            EditB1->setFocus();
            break;
        case ZtAddField::System:
            PageControl1->setCurrentWidget(TabSheet3);
            break;
        case ZtAddField::Rule:
            PageControl1->setCurrentWidget(TabSheet3);
            EditC1->setFocus();
            break;
        case ZtAddField::None:
            break;
    }
}

// Checks, creates and closes, in that order. A refused field or a failed creation returns with the
// window still open and the entries kept, so the operator can correct them and press 确定 again;
// accept() is reached only after CreateZt has succeeded.
void TfrmZtAdd::ButtonD2Click() {
    EditA1->setText(EditA1->text().trimmed());
    const ZtAddInput input = CollectInput();
    QStringList names;
    // Whether the names could be read is passed along with them, so that the check can tell a
    // failed read from a system that has no sets yet.
    const bool namesRead = ReadZtNames(&names);
    const ZtAddField failed = CheckZtAddInput(input, names, namesRead);
    if (failed != ZtAddField::None) {
        FocusField(failed);
        return;
    }

    ZtCreateOptions options;
    // CreateZt runs inside this slot, so the bar is repainted only if events are processed here.
    // Leaving out user input holds back clicks and keys meanwhile; otherwise a second press of 确定
    // could start another creation in the middle of this one.
    options.progress = [this](int position) {
        prgBar1->setValue(position);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    prgBar1->setValue(0);
    ZtCreateResult result;
    if (!CreateZt(input, FindZdTemplate(systems_, input.zdEntry), options, &result)) {
        prgBar1->setValue(0);
        ShowInformation(result.message);
        return;
    }
    // Set here as well, so the bar is full whatever position was reported last.
    prgBar1->setValue(100);
    ShowInformation(kFinished);
    accept();
}

// Called for every watched field that gains the focus. Fields of page one write to PanelA3 and
// those of page two to PanelB5; EditC1 and lstZD match no branch and change nothing.
void TfrmZtAdd::ShowFieldHint(QObject* field) {
    if (field == EditA1) {
        PanelA3->setText(QStringLiteral(
            "账套名称用来区分不同的账套；如：用单位的简称作为账套名称；不超过10个汉字；本项必须填写"));
    } else if (field == EditA2 || field == EditA3) {
        PanelA3->setText(QStringLiteral(
            "启用年月指可以开始填制凭证、登记账簿、制作报表的那个月份。本项必须填写"));
    } else if (field == EditB1) {
        PanelB5->setText(QStringLiteral(
            "单位名称将被用于凭证/账簿/报表的某些地方；不能超过25个汉字；本项必须填写"));
    } else if (field == EditB2 || field == EditB3) {
        PanelB5->setText(
            QStringLiteral("该项不能超过四个汉字；在制作报表时，你可能需要该信息；本项可以不填"));
    } else if (field == EditB4) {
        PanelB5->setText(QStringLiteral(
            "[ 审核人 ] 将被作为凭证的审核人自动写入凭证；不能超过四个汉字；本项可以不填"));
    } else if (field == EditB5) {
        PanelB5->setText(QStringLiteral("该项不能超过四个汉字；本项可以不填"));
    }
}

void TfrmZtAdd::LimitBytes(QLineEdit* edit, int maxBytes) {
    // textChanged covers typing, pasting and setText() alike. The setText() below emits it again,
    // but the shortened text is within the limit, so the nested call does nothing. setText() also
    // moves the cursor to the end, hence the saved position, held within the new length: with a
    // limit of 8, five Chinese characters (10 bytes) are cut to four and a cursor at 5 goes to 4.
    connect(edit, &QLineEdit::textChanged, this, [edit, maxBytes](const QString& text) {
        if (Gbk::ByteLength(text) > maxBytes) {
            const int cursor = edit->cursorPosition();
            const QString cut = Gbk::CutToBytes(text, maxBytes);
            edit->setText(cut);
            edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(cut.size())));
        }
    });
}

bool TfrmZtAdd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        ShowFieldHint(watched);
        if (watched == EditC1) {
            EditC1Enter();
        }
    } else if (LeavesField(event)) {
        // Leaving a field for another control of the window checks it; a message box or another
        // window taking the focus does not.
        if (watched == EditA2) {
            EditA2Exit();
        } else if (watched == EditA3) {
            EditA3Exit();
        } else if (watched == EditC1) {
            EditC1Exit();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool forward = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                             key->key() == Qt::Key_Down;
        const bool back = key->key() == Qt::Key_Up;
        // The order in which the keyboard walks through pages one and two. Enter or Down in EditA1
        // goes to EditA2, and in EditB5 to ButtonB2; Up goes the other way.
        const std::vector<std::vector<QWidget*>> chains = {
            {EditA1, EditA2, EditA3, ButtonA1},
            {EditB1, EditB2, EditB3, EditB4, EditB5, ButtonB2},
        };
        // Only Enter is taken from the list. Up and Down must reach it, because there they change
        // the chosen system.
        if (watched == lstZD) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                ButtonC2->setFocus();
                return true;
            }
            return false;
        }
        for (const auto& chain : chains) {
            // Stops before the last element, the button, which is only a target. Up in the first
            // field has no predecessor and falls through to the base class.
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                if (watched != chain[i]) {
                    continue;
                }
                if (forward) {
                    chain[i + 1]->setFocus(Qt::TabFocusReason);
                    // Returning true ends the handling of the key. Otherwise Enter would travel on
                    // from the line edit to the dialog, where it can press a default button.
                    return true;
                }
                if (back && i > 0) {
                    chain[i - 1]->setFocus(Qt::BacktabFocusReason);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
