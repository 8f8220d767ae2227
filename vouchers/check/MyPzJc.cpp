/*
 * Builds the data check window and drives a run from it. Construction creates the widgets,
 * connects them, then loads the account sets into qryZtList, whose rows fill three lists that
 * share one row index. Pressing 开始 copies the ticked sets, the period and the options into a
 * PzJcRunRequest; RunPzJc works on it while the click handler waits, and reaches the window
 * through hooks for report lines, bars and event turns. The flag running_ spans that call, and
 * closing, a second start and the field checks all look at it. SelectRow keeps the lists together,
 * and TieUpDown keeps the period fields in step with their arrows.
 */
#include "vouchers/check/MyPzJc.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/DesignedWidgets.h"
#include "core/platform/MyIme.h"
#include "vouchers/check/PzJcCore.h"
#include "vouchers/check/PzJcRun.h"

// A reference, not a copy: reading it gives the state the program's switch has at that moment, so
// code here must not cache the value across a run.
bool& PzJcIsDemo = DemoSwitch();

namespace {

using namespace DesignedWidgets;
const QColor& kGrey = kHeadingGrey;

}  // namespace

// The order matters: WireForm and FormCreate use the widget pointers that BuildForm sets, and
// FormCreate fills the fields through connections that already work.
TfrmPzJc::TfrmPzJc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPzJc"));
    BuildForm();
    WireForm();
    FormCreate();
}

// The set list stays open for the life of the object, not just while the window is shown, because
// btnStartClick reads it again at each start.
TfrmPzJc::~TfrmPzJc() {
    // FormClose.
    CloseQuery(qryZtList);
}

// Places everything by fixed pixel geometry, which holds because the window cannot be resized. The
// widgets made here with new have the window or Panel4 as parent, so Qt deletes them and the
// destructor need not.
void TfrmPzJc::BuildForm() {
    setWindowTitle(QStringLiteral("数据检查"));
    setFixedSize(800, 668);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("数据检查"), {12, 8, 776, 32});
    QFont big = lblTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setAlignment(Qt::AlignCenter);

    pnlZT = MakeHeading(this, "pnlZT", QStringLiteral("选择账套"), {12, 48, 240, 26});
    chkLst = MakeList(this, "chkLst", {12, 74, 240, 196});
    Panel1 = MakeHeading(this, "Panel1", QStringLiteral("　　启用年月　　　　记账年月"),
                         {252, 48, 200, 26});
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lstYM0 = MakeList(this, "lstYM0", {252, 74, 100, 196});
    lstYM1 = MakeList(this, "lstYM1", {352, 74, 100, 196});
    // The month lists follow the set list row by row: no scroll bars of their own.
    for (QListWidget* list : {lstYM0, lstYM1}) {
        // A bar that is switched off still takes a value from code; WireForm and SelectRow scroll
        // the month lists that way.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    btnALLYes = MakeButton(this, "btnALLYes", QStringLiteral("全选"), {12, 278, 96, 30});
    btnALLNot = MakeButton(this, "btnALLNot", QStringLiteral("全不选"), {116, 278, 96, 30});

    Panel2 =
        MakeHeading(this, "Panel2", QStringLiteral("请输入要检查的年、月"), {470, 48, 318, 26});
    edtY = MakeEdit(this, "edtY", {482, 86, 52, 26});
    UpDownY = MakeUpDown(this, "UpDownY", {534, 86, 18, 26});
    MakeLabel(this, "lblY", QStringLiteral("年"), {556, 86, 20, 26});
    edtM1 = MakeEdit(this, "edtM1", {580, 86, 34, 26});
    UpDownM1 = MakeUpDown(this, "UpDownM1", {614, 86, 18, 26});
    MakeLabel(this, "lblM1", QStringLiteral("月  至"), {636, 86, 52, 26});
    edtM2 = MakeEdit(this, "edtM2", {690, 86, 34, 26});
    UpDownM2 = MakeUpDown(this, "UpDownM2", {724, 86, 18, 26});
    MakeLabel(this, "lblM2", QStringLiteral("月"), {746, 86, 20, 26});

    btnStart = MakeButton(this, "btnStart", QStringLiteral("开始"), {510, 130, 110, 34});
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), {640, 130, 110, 34});

    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(470, 184, 318, 86);
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // grey set below would not show.
    Panel4->setAutoFillBackground(true);
    QPalette pal = Panel4->palette();
    pal.setColor(QPalette::Window, kGrey);
    Panel4->setPalette(pal);
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setFrameShadow(QFrame::Raised);
    lblPrg1 = MakeLabel(Panel4, "lblPrg1", QStringLiteral("总进程"), {10, 14, 56, 22});
    prgBar1 = new QProgressBar(Panel4);
    prgBar1->setObjectName(QStringLiteral("prgBar1"));
    prgBar1->setGeometry(70, 16, 236, 18);
    lblPrg2 = MakeLabel(Panel4, "lblPrg2", QStringLiteral("分进程"), {10, 50, 56, 22});
    prgBar2 = new QProgressBar(Panel4);
    prgBar2->setObjectName(QStringLiteral("prgBar2"));
    prgBar2->setGeometry(70, 52, 236, 18);
    for (QProgressBar* bar : {prgBar1, prgBar2}) {
        bar->setTextVisible(false);
    }

    chkJC = new QCheckBox(QStringLiteral("同时检查基础数据(如会计科目、辅助科目、年初余额,等等)"),
                          this);
    chkJC->setObjectName(QStringLiteral("chkJC"));
    chkJC->setGeometry(12, 318, 776, 24);
    chkSortPzh = new QCheckBox(QStringLiteral("若有空号凭证，则后续的凭证自动前移"), this);
    chkSortPzh->setObjectName(QStringLiteral("chkSortPzh"));
    chkSortPzh->setGeometry(12, 344, 776, 24);

    MakeLabel(this, "lblMemo", QStringLiteral("说明："), {12, 374, 60, 22});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(12, 396, 776, 260);
    Memo1->setReadOnly(true);
    // The report is only written by the program: no edit of it to undo (nor its memory).
    Memo1->setUndoRedoEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report lines up its columns in full-width and ASCII blanks.
    Memo1->setFont(QFont(QStringLiteral("Noto Sans Mono CJK SC")));

    setTabOrder(chkLst, btnALLYes);
    setTabOrder(btnALLYes, btnALLNot);
    setTabOrder(btnALLNot, edtY);
    setTabOrder(edtY, edtM1);
    setTabOrder(edtM1, edtM2);
    setTabOrder(edtM2, btnStart);
    setTabOrder(btnStart, btnClose);
    setTabOrder(btnClose, chkJC);
    setTabOrder(chkJC, chkSortPzh);
    setTabOrder(chkSortPzh, Memo1);
}

void TfrmPzJc::WireForm() {
    connect(chkLst, &QListWidget::itemClicked, this, [this] { chkLstClick(); });
    connect(lstYM0, &QListWidget::itemClicked, this, [this] { lstYM0Click(); });
    connect(lstYM1, &QListWidget::itemClicked, this, [this] { lstYM1Click(); });
    // The keyboard moves the set list's row; the month lists follow.
    connect(chkLst, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current row, for example after it is emptied; there
        // is nothing to line up then.
        if (row >= 0) {
            SelectRow(row);
        }
    });
    // Scrolling by wheel or bar changes no row, so SelectRow would not run; the position is passed
    // on here. The same value means the same place only while the three lists have equal height
    // and equally many rows.
    connect(chkLst->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        lstYM0->verticalScrollBar()->setValue(value);
        lstYM1->verticalScrollBar()->setValue(value);
    });
    // itemChanged also fires when code sets a check mark, not just on a click. That is why the two
    // buttons for all rows raise tickingAll_ first.
    connect(chkLst, &QListWidget::itemChanged, this, &TfrmPzJc::chkLstClickCheck);
    connect(btnALLYes, &QPushButton::clicked, this, &TfrmPzJc::btnALLYesClick);
    connect(btnALLNot, &QPushButton::clicked, this, &TfrmPzJc::btnALLNotClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmPzJc::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmPzJc::btnCloseClick);

    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallNumber(edtM1, kNumPositiveInteger, 0);
    KeyFilter::InstallNumber(edtM2, kNumPositiveInteger, 0);
    // Qt asks the event filter installed last first, so the window's own filter goes on after the
    // key filters and sees Enter, Up and Down before them.
    for (QLineEdit* edit : {edtY, edtM1, edtM2}) {
        edit->installEventFilter(this);
    }
    TieUpDown(UpDownY, edtY);
    TieUpDown(UpDownM1, edtM1);
    TieUpDown(UpDownM2, edtM2);
    UpDownM2->installEventFilter(this);
}

// Ties field and arrows both ways without a loop. The arrows write the field only if its text
// differs, and the field moves the arrows with their signals blocked. Typing "03" into a month
// thus sets the arrows to 3 and leaves "03" standing; typing "13" is outside 1 to 12, so the
// arrows keep their former value.
void TfrmPzJc::TieUpDown(QSpinBox* spin, QLineEdit* edit) {
    connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
        const QString text = QString::number(value);
        if (edit->text() != text) {
            edit->setText(text);
        }
    });
    // A number typed into the field is where the arrows go on from.
    connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            const QSignalBlocker blocker(spin);
            spin->setValue(value);
        }
    });
}

void TfrmPzJc::FormCreate() {
    chkJC->setChecked(true);
    chkSortPzh->setChecked(false);
    // The bars and their labels stay hidden until the begin hook of the first run shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{lblPrg1, lblPrg2, prgBar1, prgBar2}) {
        w->hide();
    }
    // The sets neither hidden nor paused, by xh and ID; each row of the three lists is one set.
    FillZtCheckListBox(qryZtList, chkLst, false);
    pnlZT->setText(PzJcSetListCaption(ZtListCount()));
    lstYM0->clear();
    lstYM1->clear();
    // The month lists are filled from the same open query as the set list, one item a row, so that
    // index i means the same set in all three.
    if (qryZtList && qryZtList->IsOpen()) {
        for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
            lstYM0->addItem(PzJcYmText(qryZtList->AsInt(QStringLiteral("beginYear")),
                                       qryZtList->AsInt(QStringLiteral("beginMonth"))));
            lstYM1->addItem(PzJcYmText(qryZtList->AsInt(QStringLiteral("jzYear")),
                                       qryZtList->AsInt(QStringLiteral("jzMonth"))));
        }
    }
    const QDate today = QDate::currentDate();
    // The range comes before the value because a QSpinBox clamps to its range, which is 0 to 99 at
    // first: a year such as 2024 set earlier would end up as 99.
    UpDownY->setRange(1972, 3000);
    UpDownY->setValue(today.year());
    edtY->setText(QString::number(today.year()));
    for (QSpinBox* spin : {UpDownM1, UpDownM2}) {
        spin->setRange(1, 12);
        spin->setValue(today.month());
    }
    edtM1->setText(QString::number(today.month()));
    edtM2->setText(QString::number(today.month()));

    ClearReport();
    AppendLines({QString(), QStringLiteral("●本功能将检查并自动修复很多错误。"), QString(),
                 QStringLiteral("●任何时候均可执行；建议经常运行检查。"), QString(),
                 QStringLiteral("●每次检查后，如果没有▲、△标记，则表示未检查出错误；"), QString(),
                 QStringLiteral("　否则请按照提示修改。"), QString(),
                 QStringLiteral("●每月在做期末处理之前，应该运行此处直至修改无误为止。")});
    if (chkLst->count() > 0) {
        SelectRow(0);
    }
    chkLst->setFocus();
}

int TfrmPzJc::ZtListCount() const {
    return qryZtList && qryZtList->IsOpen() ? qryZtList->RecordCount() : 0;
}

QStringList TfrmPzJc::ReportLines() const {
    // An empty report gives a list with one empty string, not an empty list.
    return Memo1->toPlainText().split(u'\n');
}

// Makes the row current in every list that is long enough to have it. Clicks, keyboard moves and
// ticks all come through here, so the lists cannot drift apart by one of these ways.
void TfrmPzJc::SelectRow(int row) {
    for (QListWidget* list : {chkLst, lstYM0, lstYM1}) {
        if (row < list->count() && list->currentRow() != row) {
            // Blocked so that setting the row of chkLst does not raise currentRowChanged and call
            // this method again.
            const QSignalBlocker blocker(list);
            list->setCurrentRow(row);
        }
    }
    // Done after the rows are set, since setCurrentRow may scroll each list by its own rule; the
    // set list's position wins.
    const int scroll = chkLst->verticalScrollBar()->value();
    lstYM0->verticalScrollBar()->setValue(scroll);
    lstYM1->verticalScrollBar()->setValue(scroll);
}

void TfrmPzJc::chkLstClick() {
    SelectRow(chkLst->currentRow());
}

void TfrmPzJc::lstYM0Click() {
    SelectRow(lstYM0->currentRow());
}

void TfrmPzJc::lstYM1Click() {
    SelectRow(lstYM1->currentRow());
}

// Ticking a set proposes a period for the run, worked out from that set's bookkeeping month;
// taking a tick away just moves the row. The proposal replaces what the period fields hold, and
// with several ticks the last one counts.
void TfrmPzJc::chkLstClickCheck(QListWidgetItem* item) {
    if (item == nullptr || tickingAll_) {
        return;
    }
    const int row = chkLst->row(item);
    SelectRow(row);
    if (item->checkState() != Qt::Checked || row < 0 || row >= lstYM1->count()) {
        return;
    }
    // The month is read back from the list's text, so ProposePzJcPeriod depends on the form
    // PzJcYmText gave it in FormCreate. A change to one needs a look at the other.
    const PzJcProposal proposal = ProposePzJcPeriod(lstYM1->item(row)->text());
    edtY->setText(proposal.year);
    edtM1->setText(proposal.month1);
    edtM2->setText(proposal.month2);
}

void TfrmPzJc::btnALLYesClick() {
    // Each setCheckState below calls chkLstClickCheck at once. Without the flag every newly ticked
    // row would overwrite the period, and the last set's would remain.
    tickingAll_ = true;
    for (int i = 0; i < chkLst->count(); ++i) {
        chkLst->item(i)->setCheckState(Qt::Checked);
    }
    tickingAll_ = false;
}

void TfrmPzJc::btnALLNotClick() {
    tickingAll_ = true;
    for (int i = 0; i < chkLst->count(); ++i) {
        chkLst->item(i)->setCheckState(Qt::Unchecked);
    }
    tickingAll_ = false;
}

void TfrmPzJc::edtYEnter() {
    ActivateEngLayout(edtY);
}

void TfrmPzJc::edtM1Enter() {
    ActivateEngLayout(edtM1);
}

void TfrmPzJc::edtM2Enter() {
    ActivateEngLayout(edtM2);
}

bool TfrmPzJc::edtYExit() {
    // Both length bounds are 4, so a year needs four characters. False makes eventFilter bring the
    // focus back to the field.
    return CheckStrLenRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"),
                            QStringLiteral("-1"));
}

bool TfrmPzJc::edtM1Exit() {
    return CheckNumRange(QStringLiteral("起始月"), edtM1->text(), 1, 12);
}

bool TfrmPzJc::edtM2Exit() {
    // The lower bound is the start month: with 5 typed there, 5 to 12 pass. A start month that
    // cannot be read counts as 0, as toInt gives 0 on failure.
    return CheckNumRange(QStringLiteral("终止月"), edtM2->text(), edtM1->text().trimmed().toInt(),
                         12);
}

void TfrmPzJc::UpDownM2MouseUp() {
    if (!edtM2Exit()) {
        edtM2->setFocus();
    }
}

// Serves the three period fields and the arrows of the end month. Returning true swallows an
// event; the paths that end in QDialog::eventFilter let the widget handle it as usual.
bool TfrmPzJc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == UpDownM2) {
        if (event->type() == QEvent::MouseButtonRelease) {
            // Put off to the next turn of the event loop: the filter runs before the spin box
            // handles the release, and the check should see the field after that and not open a
            // message in the middle of it.
            QTimer::singleShot(0, this, [this] { UpDownM2MouseUp(); });
        }
        return QDialog::eventFilter(watched, event);
    }
    QLineEdit* const fields[] = {edtY, edtM1, edtM2};
    int field = -1;
    for (int i = 0; i < 3; ++i) {
        if (watched == fields[i]) {
            field = i;
        }
    }
    if (field < 0) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            (field == 0 ? edtYEnter() : field == 1 ? edtM1Enter() : edtM2Enter());
            break;
        case QEvent::KeyPress: {
            // Enter and Down go on to the next field (from the last to 开始), Up back; Enter
            // never presses a button from here.
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            if (enter || key == Qt::Key_Down) {
                if (field < 2) {
                    // Moving the focus sends FocusOut to the field being left, so its check below
                    // runs for keyboard moves as well as for mouse clicks.
                    fields[field + 1]->setFocus();
                } else {
                    btnStart->setFocus();
                }
                return true;
            }
            if (key == Qt::Key_Up) {
                if (field > 0) {
                    fields[field - 1]->setFocus();
                }
                return true;
            }
            break;
        }
        // A run disables the fields, which takes their focus away, so running_ must already be set
        // by then or a check would start. The focus widget is already the new one here, so going
        // to 退出 with a wrong entry raises no message.
        case QEvent::FocusOut: {
            // Another window coming to the front (a message box among them) is no leaving.
            if (!isVisible() || running_ || !LeavesField(event) ||
                QApplication::focusWidget() == btnClose) {
                break;
            }
            const bool passed = field == 0 ? edtYExit() : field == 1 ? edtM1Exit() : edtM2Exit();
            if (!passed) {
                QLineEdit* edit = fields[field];
                // The focus is still changing while FocusOut is handled, so the field takes it
                // back on the next turn. With the field as context, the call lapses if the field
                // is destroyed first.
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPzJc::AppendLines(const QStringList& lines) {
    // One block per line; the first line, a blank one too, is the first block.  A long report
    // (a check may list hundreds of thousands of vouchers at once) goes in slices, and during a
    // run the window takes a turn after each, so that it never stands still for long.
    constexpr qsizetype kSlice = 4096;
    for (qsizetype from = 0; from < lines.size(); from += kSlice) {
        // No turn is taken before the first slice: 10000 lines go in as 4096, 4096 and 1808, with
        // two turns between them.
        if (from > 0 && running_ && !PzJcIsDemo) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::End);
        // One edit block for a slice lets the document lay itself out once at endEditBlock instead
        // of after each line.
        cursor.beginEditBlock();
        for (qsizetype i = from; i < std::min(lines.size(), from + kSlice); ++i) {
            // The flag decides, not the text: after a blank first line the document still looks
            // empty, yet the next line needs a new block.
            if (!reportEmpty_) {
                cursor.insertBlock();
            }
            cursor.insertText(lines[i]);
            reportEmpty_ = false;
        }
        cursor.endEditBlock();
        Memo1->moveCursor(QTextCursor::End);
        Memo1->ensureCursorVisible();
    }
}

void TfrmPzJc::ClearReport() {
    Memo1->clear();
    // Must go together with the clearing, or the next report would start with an extra blank line.
    reportEmpty_ = true;
}

void TfrmPzJc::StepBar(QProgressBar* bar) {
    bar->setValue(StepPzJcBar(bar->value(), bar->minimum(), bar->maximum()));
}

// Memo1 and the bars are left out. The title bar and Escape do not depend on these widgets;
// closeEvent and reject hold them off by running_.
void TfrmPzJc::SetInputEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkLst, lstYM0, lstYM1, btnALLYes, btnALLNot, edtY, UpDownY, edtM1, UpDownM1, edtM2,
             UpDownM2, chkJC, chkSortPzh, btnStart, btnClose}) {
        w->setEnabled(enabled);
    }
}

void TfrmPzJc::btnStartClick() {
    if (running_) {
        return;
    }
    // All input is copied into the request before the run starts, so the run needs neither the
    // widgets nor the query's current row.
    PzJcRunRequest request;
    // The ticked sets in list order, each found in qryZtList by its name.
    for (int i = 0; i < chkLst->count(); ++i) {
        const QListWidgetItem* item = chkLst->item(i);
        if (item->checkState() != Qt::Checked || !qryZtList || !qryZtList->IsOpen()) {
            continue;
        }
        for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
            if (qryZtList->AsString(QStringLiteral("mc")) != item->text()) {
                continue;
            }
            PzJcSetRow set;
            set.id = qryZtList->AsInt(QStringLiteral("ID"));
            set.mc = qryZtList->AsString(QStringLiteral("mc"));
            set.dbName = qryZtList->AsString(QStringLiteral("dbname"));
            set.kjgs = qryZtList->AsString(QStringLiteral("kjgs"));
            set.dwmc = qryZtList->AsString(QStringLiteral("dwmc"));
            set.dwzg = qryZtList->AsString(QStringLiteral("dwzg"));
            set.dwkj = qryZtList->AsString(QStringLiteral("dwkj"));
            set.dwjz = qryZtList->AsString(QStringLiteral("dwjz"));
            set.dwsh = qryZtList->AsString(QStringLiteral("dwsh"));
            set.beginYear = qryZtList->AsInt(QStringLiteral("beginYear"));
            set.beginMonth = qryZtList->AsInt(QStringLiteral("beginMonth"));
            set.jzYear = qryZtList->AsInt(QStringLiteral("jzYear"));
            set.jzMonth = qryZtList->AsInt(QStringLiteral("jzMonth"));
            request.sets.push_back(set);
            break;
        }
    }
    // The period goes over as typed. RunPzJc judges it and answers BadPeriod if it does not accept
    // it.
    request.yearText = edtY->text();
    request.month1Text = edtM1->text();
    request.month2Text = edtM2->text();
    request.checkBasics = chkJC->isChecked();
    request.closeGaps = chkSortPzh->isChecked();

    PzJcRunHooks hooks;
    // The hooks capture the window and are handed to a call that returns before this method does,
    // so the pointer stays valid while they are used.
    hooks.checks.write = [this](const QStringList& lines) { AppendLines(lines); };
    hooks.checks.step = [this] { StepBar(prgBar2); };
    hooks.checks.yield = [] {
        if (!PzJcIsDemo) {
            // User input is held back, not dropped: Qt keeps clicks and keys queued and delivers
            // them at a later turn without this flag.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    // Within a long check the set's bar goes on (round again past its end, as its steps do) and
    // the window repaints several times a second.
    hooks.checks.busy = [this] {
        if (!PzJcIsDemo) {
            StepBar(prgBar2);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    hooks.clearReport = [this] {
        ClearReport();
        // repaint draws at once; an update would wait for the next event turn, and the old report
        // would stay in view until then.
        Memo1->repaint();
    };
    hooks.begin = [this](int sets) {
        // The upper bar counts sets: with three of them it runs from 0 to 3 and setDone moves it
        // on after each.
        prgBar1->setRange(0, sets);
        prgBar2->setRange(0, kPzJcSetBarMax);
        prgBar1->setValue(0);
        prgBar2->setValue(0);
        for (QWidget* w : std::initializer_list<QWidget*>{lblPrg1, lblPrg2, prgBar1, prgBar2}) {
            w->show();
        }
    };
    hooks.setStarted = [this] { prgBar2->setValue(0); };
    // Fills the set's bar whatever number of steps its checks made, since busy may have moved it
    // on or round again.
    hooks.setFinished = [this] { prgBar2->setValue(prgBar2->maximum()); };
    hooks.setDone = [this] { StepBar(prgBar1); };
    hooks.repaint = [this] { repaint(); };
    hooks.iniName = GetCwIniName();
    hooks.sysDataDir = SysDataDir;

    // Raised before the widgets are disabled, because that makes a focused field lose its focus,
    // and lowered again before they are enabled.
    running_ = true;
    SetInputEnabled(false);
    const PzJcRunResult result = RunPzJc(request, hooks);
    running_ = false;
    SetInputEnabled(true);
    switch (result.outcome) {
        case PzJcRunOutcome::NoSetTicked:
        case PzJcRunOutcome::Finished:
            ShowInformation(result.message);
            break;
        case PzJcRunOutcome::Failed:
            ShowError(result.message);
            break;
        // A refused period brings up no message from here.
        case PzJcRunOutcome::BadPeriod:
            break;
    }
}

void TfrmPzJc::btnCloseClick() {
    if (!running_) {
        done(QDialog::Rejected);
    }
}

// Escape reaches a dialog through reject, so the guard in btnCloseClick alone would not keep the
// window open during a run.
void TfrmPzJc::reject() {
    if (!running_) {
        QDialog::reject();
    }
}

// Covers the title bar and other close requests; an ignored event leaves the window open.
void TfrmPzJc::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
