/*
 * Builds the period-end window and runs the processing over the ticked account sets. The
 * constructor lays out the controls, fills the three parallel lists from qryZtList and connects
 * the signals; ticking a set copies its bookkeeping month into the year and month fields.
 * btnStartClick checks the input, disables the controls and calls ProcessQmSet for the records of
 * each ticked name, while MemoWidgetSink receives the record and WindowView moves the bars. The
 * event loop gets turns during the run except in the demonstration, so the order of disabling,
 * message deferral and refilling matters. At the end the lists are loaded again, because the run
 * can change the months they show.
 */
#include "reports/periodend/MyPzQm.h"

#include <memory>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "books/toolkit/BookPeriodUi.h"
#include "core/app/CommandRegistry.h"
#include "core/app/OperatorTable.h"
#include "core/app/PasswordField.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/MyIme.h"
#include "reports/periodend/AutoVouchers.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/PeriodEndRun.h"
#include "reports/periodend/ReportUi.h"
#include "reports/series/SeriesFormulas.h"

// A reference and not a copy: code that sets this name changes the switch behind DemoSwitch
// itself.
bool& PzQmIsDemo = DemoSwitch();

namespace {

using ReportUi::MakeButton;
using ReportUi::MakeLabel;
using ReportUi::MakePanel;
using ReportUi::Named;

// The record of the run in Memo1.
class MemoWidgetSink final : public MemoSink {
public:
    // Clears the memo: the next line is its first.
    explicit MemoWidgetSink(QPlainTextEdit* memo) : memo_(memo) { memo_->clear(); }
    using MemoSink::Add;
    // A cleared document still holds one empty block, so the first line is written into it and
    // only later lines insert a new block; otherwise the record would begin with a blank line. The
    // cursor is a separate one on the document, which leaves the widget's own cursor alone, and
    // the scroll bar is moved by hand to keep the newest line in view.
    void Add(const QString& line) override {
        QTextCursor cursor(memo_->document());
        cursor.movePosition(QTextCursor::End);
        if (!first_) {
            cursor.insertBlock();
        }
        cursor.insertText(line);
        first_ = false;
        memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
    }

private:
    QPlainTextEdit* memo_;
    bool first_ = true;
};

// What the run needs of the window.
class WindowView final : public PeriodEndView, public SeriesProgress {
public:
    // Holds the window by reference, so the view must not outlive it; btnStartClick keeps it as a
    // local for one run.
    WindowView(TfrmPzQm& w) : w_(w) {}
    // The view is its own step bar, so progress reported by the run ends in Begin and Step below.
    SeriesProgress& StepBar() override { return *this; }
    void Begin(int maximum, const QString& caption) override {
        // A maximum of 0 is raised to 1, since a QProgressBar with the range 0 to 0 shows a busy
        // animation instead of a value.
        w_.PrgBar2->setRange(0, std::max(maximum, 1));
        w_.PrgBar2->setValue(0);
        w_.lblPrg2->setText(caption.isEmpty() ? QStringLiteral("分进程：") : caption);
        steps_ = 0;
    }
    void Step() override {
        // Capped at the maximum, so more steps than Begin announced leave the bar full. The
        // repaint below comes at steps 2048, 4096 and so on, counted afresh from each Begin.
        w_.PrgBar2->setValue(std::min(w_.PrgBar2->value() + 1, w_.PrgBar2->maximum()));
        // Repaint now and then on long sheets.
        if (++steps_ % 2048 == 0) {
            Repaint();
        }
    }
    void Repaint() override {
        // Draws at once instead of waiting for the event loop, which gets no turn while the run
        // computes. The processEvents call below then serves the other events; key and mouse input
        // stays queued until the event loop takes it again.
        w_.repaint();
        // The demonstration's lesson timer drives the window: it gets no turn within a run.
        if (!PzQmIsDemo) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // Within a long statement the bar goes on, round again past its end.
    void Busy() override {
        if (PzQmIsDemo) {
            return;
        }
        // With the range 0 to 10, a bar at 9 goes to 10 and the next call puts it back to 0.
        const int next = w_.PrgBar2->value() + 1;
        w_.PrgBar2->setValue(next > w_.PrgBar2->maximum() ? w_.PrgBar2->minimum() : next);
        Repaint();
    }
    std::optional<QString> AskPassword() override { return AskQmPassword(&w_); }
    void StepCaption(const QString& caption) override { w_.lblPrg2->setText(caption); }

private:
    TfrmPzQm& w_;
    int steps_ = 0;
};

}  // namespace

// Gives nullopt when the dialog is cancelled or closed, and the typed text, possibly empty, after
// 确定. The caller can so tell a refusal from an empty password. The dialog lives on the stack and
// owns its controls, so the text is copied out before they go.
std::optional<QString> AskQmPassword(QWidget* parent) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("PzQmPassword"));
    box.setWindowTitle(QStringLiteral("请再次确认！"));
    auto* layout = new QVBoxLayout(&box);
    auto* prompt = new QLabel(
        QStringLiteral("你要处理的月份比较早，为防止误操作，请输入你的登录密码："), &box);
    layout->addWidget(prompt);
    auto* edit = Named(new QLineEdit(&box), QStringLiteral("edtPassword"));
    MakePasswordField(edit, 32);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&box);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    edit->setFocus();
    if (KeyWindow::Run(box) != QDialog::Accepted) {
        return std::nullopt;
    }
    QString typed = edit->text();
    edit->clear();
    return typed;
}

// The cast in chooserRows holds because the create function of the same entry makes a TfrmPzQm;
// whoever changes the one must change the other.
void RegisterPzQmWindow() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPzQm>()); };
    entry.chooserRows = [](QDialog& window) {
        return static_cast<TfrmPzQm&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmPzQm"), std::move(entry));
}

// Order matters toward the end: the lists are filled before their signals are connected, so the
// first filling moves no selection and leaves today's year and month in the fields.
TfrmPzQm::TfrmPzQm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPzQm"));
    setWindowTitle(QStringLiteral("期末处理"));
    setFixedSize(830, 600);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("期末处理"), QRect(8, 6, 814, 32));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    pnlZT = MakePanel(this, "pnlZT", QStringLiteral("选择账套"), QRect(8, 44, 400, 24));
    Panel1 = MakePanel(this, "Panel1", QStringLiteral("　　启用年月　　　　记账年月"),
                       QRect(8, 68, 400, 22));
    Panel1->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    chkLst = Named(new QListWidget(this), QStringLiteral("chkLst"));
    chkLst->setGeometry(8, 90, 208, 296);
    lstYM0 = Named(new QListWidget(this), QStringLiteral("lstYM0"));
    lstYM0->setGeometry(216, 90, 96, 296);
    lstYM1 = Named(new QListWidget(this), QStringLiteral("lstYM1"));
    lstYM1->setGeometry(312, 90, 96, 296);

    GroupBox1 = Named(new QGroupBox(this), QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 390, 400, 50);
    btnALLYes = MakeButton(GroupBox1, "btnALLYes", QStringLiteral("全选"), QRect(16, 10, 90, 32));
    btnALLNot =
        MakeButton(GroupBox1, "btnALLNot", QStringLiteral("全不选"), QRect(116, 10, 90, 32));

    Panel2 =
        MakePanel(this, "Panel2", QStringLiteral("请输入要处理的年、月"), QRect(8, 446, 400, 24));
    Label6 = MakeLabel(this, "Label6", QStringLiteral("处理月份："), QRect(16, 478, 80, 26));
    edtY = Named(new QLineEdit(this), QStringLiteral("edtY"));
    edtY->setGeometry(96, 478, 56, 26);
    UpDownY = Named(new BookUpDown(edtY, 1972, 3000, this), QStringLiteral("UpDownY"));
    UpDownY->setGeometry(152, 478, 18, 26);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("年"), QRect(174, 478, 20, 26));
    edtM = Named(new QLineEdit(this), QStringLiteral("edtM"));
    edtM->setGeometry(196, 478, 36, 26);
    UpDownM = Named(new BookUpDown(edtM, 1, 12, this), QStringLiteral("UpDownM"));
    UpDownM->setGeometry(232, 478, 18, 26);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("月"), QRect(254, 478, 20, 26));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("起始月"), QRect(280, 478, 44, 26));
    edtM1 = Named(new QLineEdit(this), QStringLiteral("edtM1"));
    edtM1->setGeometry(324, 478, 24, 26);
    edtM1->setMaxLength(2);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("终止月"), QRect(350, 478, 44, 26));
    edtM2 = Named(new QLineEdit(this), QStringLiteral("edtM2"));
    edtM2->setGeometry(394, 478, 24, 26);
    edtM2->setMaxLength(2);
    chkSortPzh = Named(
        new QCheckBox(QStringLiteral("若有空号凭证，则先将后续的凭证前移，再进行期末处理"), this),
        QStringLiteral("chkSortPzh"));
    chkSortPzh->setGeometry(16, 512, 392, 24);

    Label5 = MakeLabel(this, "Label5", QStringLiteral("说  明："), QRect(420, 44, 100, 22));
    Memo1 = Named(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    Memo1->setGeometry(420, 68, 402, 372);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* Panel4 = MakePanel(this, "Panel4", QString(), QRect(420, 446, 402, 66));
    lblPrg1 = MakeLabel(Panel4, "lblPrg1", QStringLiteral("总进程："), QRect(8, 8, 64, 22));
    PrgBar1 = Named(new QProgressBar(Panel4), QStringLiteral("PrgBar1"));
    PrgBar1->setGeometry(76, 8, 316, 20);
    lblPrg2 = MakeLabel(Panel4, "lblPrg2", QStringLiteral("分进程："), QRect(8, 36, 64, 22));
    PrgBar2 = Named(new QProgressBar(Panel4), QStringLiteral("PrgBar2"));
    PrgBar2->setGeometry(76, 36, 316, 20);
    auto* Panel5 = Named(new QWidget(this), QStringLiteral("Panel5"));
    Panel5->setGeometry(420, 520, 402, 72);
    btnStart = MakeButton(Panel5, "btnStart", QStringLiteral("开始"), QRect(190, 12, 96, 40));
    btnClose = MakeButton(Panel5, "btnClose", QStringLiteral("退出"), QRect(298, 12, 96, 40));

    setTabOrder(chkLst, btnALLYes);
    setTabOrder(btnALLYes, btnALLNot);
    setTabOrder(btnALLNot, edtY);
    setTabOrder(edtY, edtM);
    setTabOrder(edtM, chkSortPzh);
    setTabOrder(chkSortPzh, btnStart);
    setTabOrder(btnStart, btnClose);
    setTabOrder(btnClose, Memo1);
    // The month lists only accompany chkLst, so they take no focus; a click in them still selects
    // a row, which SelectRow carries over to the others.
    lstYM0->setFocusPolicy(Qt::NoFocus);
    lstYM1->setFocusPolicy(Qt::NoFocus);

    // FormCreate.
    Label3->hide();
    Label4->hide();
    edtM1->hide();
    edtM2->hide();
    const QDate today = QDate::currentDate();
    edtY->setText(QString::number(today.year()));
    edtM->setText(QString::number(today.month()));
    period_ = new BookPeriodUi(edtY, edtM, QStringLiteral("月"), this);
    lstYM1->setToolTip(
        QStringLiteral("这个[记账年月]是指输入凭证时的默认年月，\n只是让你看，不用去管它！"
                       "\n\n请参见本界面上的详细说明！"));
    const QString inputHint = QStringLiteral(
        "右边这些年、月是指现在要处理的月份，\n需要手工输入\n\n请参见本界面上的详细说明！");
    edtY->setToolTip(inputHint);
    edtM->setToolTip(inputHint);
    lblPrg1->hide();
    lblPrg2->hide();
    PrgBar1->hide();
    PrgBar2->hide();
    // Both fields go through eventFilter, which switches the input method and handles the keys of
    // the month field.
    edtY->installEventFilter(this);
    edtM->installEventFilter(this);

    // Opens the query that ChooserRows counts and LoadZtChecklist reads, so it must come first.
    FillZtCheckListBox(qryZtList, chkLst, false);
    pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(ChooserRows()));
    LoadZtChecklist();
    MemoWidgetSink(Memo1).Add(QmExplanationLines());
    // The sink has scrolled to the end of the explanation; this brings its beginning back into
    // view.
    Memo1->moveCursor(QTextCursor::Start);

    connect(btnALLYes, &QPushButton::clicked, this, &TfrmPzQm::btnALLYesClick);
    connect(btnALLNot, &QPushButton::clicked, this, &TfrmPzQm::btnALLNotClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmPzQm::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmPzQm::btnCloseClick);
    // Any of the three lists can lead: a new current row in one is passed on to the other two.
    for (QListWidget* list : {chkLst, lstYM0, lstYM1}) {
        connect(list, &QListWidget::currentRowChanged, this, &TfrmPzQm::SelectRow);
    }
    connect(chkLst, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { chkLstClickCheck(chkLst->row(item)); });
    chkLst->setFocus();
}

TfrmPzQm::~TfrmPzQm() {
    // FormClose.
    CloseQuery(qryZtList);
}

// Also answers when there is no open query, with 0.
int TfrmPzQm::ChooserRows() const {
    return qryZtList && qryZtList->IsOpen() ? qryZtList->RecordCount() : 0;
}

// One record adds one row to each list, so equal row numbers mean the same set; SelectRow and
// chkLstClickCheck depend on that. The months are joined with a dot and not padded, as in 2024.5,
// and chkLstClickCheck splits them there again. All ticks are lost.
void TfrmPzQm::LoadZtChecklist() {
    // Adding and setting up items emits itemChanged once the signals are connected, as in the
    // refill after a run; the flag makes chkLstClickCheck ignore these.
    filling_ = true;
    chkLst->clear();
    lstYM0->clear();
    lstYM1->clear();
    if (qryZtList && qryZtList->IsOpen()) {
        for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
            auto* item = new QListWidgetItem(qryZtList->AsString(QStringLiteral("mc")), chkLst);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            lstYM0->addItem(qryZtList->AsString(QStringLiteral("beginYear")) + QLatin1Char('.') +
                            qryZtList->AsString(QStringLiteral("beginMonth")));
            lstYM1->addItem(qryZtList->AsString(QStringLiteral("jzYear")) + QLatin1Char('.') +
                            qryZtList->AsString(QStringLiteral("jzMonth")));
        }
    }
    filling_ = false;
}

// Setting a row in another list emits its signal and enters this method again. The test for a
// different current row ends that: selecting row 4 brings the others to 4, and further calls find
// nothing to change. Row -1, sent when a list is cleared, is ignored.
void TfrmPzQm::SelectRow(int row) {
    for (QListWidget* list : {chkLst, lstYM0, lstYM1}) {
        if (row >= 0 && row < list->count() && list->currentRow() != row) {
            list->setCurrentRow(row);
        }
    }
}

// Runs on any change of an item, so it first turns away changes made by the code itself and rows
// for which no month has been loaded.
void TfrmPzQm::chkLstClickCheck(int row) {
    if (filling_ || row < 0 || row >= chkLst->count() || row >= lstYM1->count()) {
        return;
    }
    SelectRow(row);
    if (chkLst->item(row)->checkState() != Qt::Checked) {
        return;
    }
    // 2024.5 has its dot at position 4 and gives 2024 and 5. Without a dot, left(-1) returns the
    // whole text for the year and the month is emptied. With several sets ticked by hand, the last
    // one ticked decides the month.
    const QString ym = lstYM1->item(row)->text();
    const qsizetype dot = ym.indexOf(QLatin1Char('.'));
    edtY->setText(ym.left(dot));
    edtM->setText(dot < 0 ? QString() : ym.mid(dot + 1));
}

void TfrmPzQm::btnALLYesClick() {
    // Without the flag each tick would overwrite year and month with those of its set; ticking all
    // leaves the fields as they are.
    filling_ = true;
    for (int i = 0; i < chkLst->count(); ++i) {
        chkLst->item(i)->setCheckState(Qt::Checked);
    }
    filling_ = false;
}

void TfrmPzQm::btnALLNotClick() {
    filling_ = true;
    for (int i = 0; i < chkLst->count(); ++i) {
        chkLst->item(i)->setCheckState(Qt::Unchecked);
    }
    filling_ = false;
}

bool TfrmPzQm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtY || watched == edtM) {
        if (event->type() == QEvent::FocusIn) {
            ActivateEngLayout(watched);  // SetImeState(Form, 0)
        } else if (watched == edtM && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
                // Enter or Down in the month field moves on to the start button without pressing
                // it. Returning true consumes the key, so the dialog does not also act on Enter
                // with its default button.
                btnStart->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The run lets the event loop take turns while btnStartClick still uses the row numbers and names
// of chkLst, so ticks, period and buttons are held until it ends.
void TfrmPzQm::SetRunning(bool running) {
    for (QWidget* w : {static_cast<QWidget*>(btnStart), static_cast<QWidget*>(btnClose),
                       static_cast<QWidget*>(btnALLYes), static_cast<QWidget*>(btnALLNot),
                       static_cast<QWidget*>(chkLst), static_cast<QWidget*>(edtY),
                       static_cast<QWidget*>(edtM), static_cast<QWidget*>(chkSortPzh)}) {
        w->setEnabled(!running);
    }
}

// Every check returns before SetRunning(true), so a refused start leaves the controls enabled and
// the memo with its old text.
void TfrmPzQm::btnStartClick() {
    const QDateTime startTime = QDateTime::currentDateTime();
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(edtM->text());
    // The row numbers stay valid through the whole loop because the list is rebuilt only after it.
    std::vector<int> ticked;
    for (int i = 0; i < chkLst->count(); ++i) {
        if (chkLst->item(i)->checkState() == Qt::Checked) {
            ticked.push_back(i);
        }
    }
    if (ticked.empty()) {
        ShowInformation(QStringLiteral("请勾选账套，可以多选。"));
        return;
    }
    // Year and month as numbers before any set is touched.
    const QString yearText = edtY->text().trimmed();
    if (!CheckStrLenRange(QStringLiteral("年"), yearText, 4, 4, QStringLiteral("-1"),
                          QStringLiteral("-1")) ||
        !CheckNumInput(QStringLiteral("年"), yearText, kNumPositiveInteger, 0, -1, -1)) {
        edtY->setFocus();
        return;
    }
    // Together with the year checks this makes the conversions below meaningful: toInt gives 0 for
    // text that is no number.
    if (!CheckNumRange(QStringLiteral("月"), edtM->text().trimmed(), 1, 12)) {
        edtM->setFocus();
        return;
    }
    const int year = yearText.toInt();
    const int month = edtM->text().trimmed().toInt();

    // Constructing the sink clears the memo. The same object serves the whole run, because a
    // second one would wipe the lines written so far.
    MemoWidgetSink memo(Memo1);
    PrgBar1->setRange(0, static_cast<int>(ticked.size()));
    PrgBar1->setValue(0);
    // A starting range for the step bar, replaced as soon as a step calls Begin.
    PrgBar2->setRange(0, 10);
    PrgBar2->setValue(0);
    for (QWidget* w : {static_cast<QWidget*>(PrgBar1), static_cast<QWidget*>(PrgBar2),
                       static_cast<QWidget*>(lblPrg1), static_cast<QWidget*>(lblPrg2)}) {
        w->show();
    }
    SetRunning(true);
    // Notices that come during the run (the window takes its turns within it) are shown after.
    auto deferral = std::make_unique<MessageDeferral>();
    WindowView view(*this);
    PeriodEndOptions options;
    options.sortPzh = chkSortPzh->isChecked();
    // Declared outside the loop because the options keep only a pointer to it. It is used when
    // autoVouchers_ is null; otherwise that object makes the vouchers.
    PeriodEndAutoPzs standardAutoVouchers;
    options.autoVouchers = autoVouchers_ ? autoVouchers_ : &standardAutoVouchers;
    options.operatorName = CurUserMc;
    options.sysDataDir = SysDataDir;
    options.reportDir = ReportDir;
    // The run gets the typed password from the view and the means to check it from here, so the
    // window itself decides nothing about it.
    options.checkPassword = [](const QString& typed) { return RecheckLoginPassword(typed); };

    for (int row : ticked) {
        // In the demonstration the lesson timer must not get a turn between two sets either.
        if (!PzQmIsDemo) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        const QString name = chkLst->item(row)->text();
        if (qryZtList && qryZtList->IsOpen()) {
            // The row supplies only the name, so the query is scanned from its first record for
            // it. Year and month are the same for every ticked set, whatever bookkeeping month its
            // row shows.
            for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
                if (qryZtList->AsString(QStringLiteral("mc")) != name) {
                    continue;
                }
                QmRunState state = MakeQmRunState(QmSetFromRow(*qryZtList), year, month);
                ProcessQmSet(state, options, memo, view);
            }
        }
        // Counts ticked rows, so with three sets the bar goes 1, 2, 3 of 3 whatever became of each
        // set.
        PrgBar1->setValue(PrgBar1->value() + 1);
        view.Repaint();
    }
    // The new bookkeeping months (the ticks go).
    FillZtCheckListBox(qryZtList, chkLst, false);
    // Must follow the refill of the query above, since the rows are built from its records.
    LoadZtChecklist();
    memo.Add(QmClosingTipLines(month));
    // The step bar stops wherever the last step left it, so both bars are set full for the end.
    PrgBar1->setValue(PrgBar1->maximum());
    PrgBar2->setValue(PrgBar2->maximum());
    // Measured from the click, so the time a password prompt stood open counts as well.
    const qint64 seconds = startTime.secsTo(QDateTime::currentDateTime());
    memo.Add({QString(), QString(), QmElapsedLine(seconds)});
    SetRunning(false);
    // Ends the deferral before the closing notice, which would otherwise be held back too.
    deferral.reset();
    ShowInformation(QStringLiteral("期末处理已经完成，请看界面上的说明。"));
    // Possible only after SetRunning(false), as a disabled button cannot take the focus.
    btnClose->setFocus();
}

void TfrmPzQm::btnCloseClick() {
    reject();
}
