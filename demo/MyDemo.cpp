/*
 * Builds the demonstration window and carries a lesson from the click on its link to the restored
 * window. eventFilter turns a click or key into a slot named after the label; the slot calls
 * StartDemoLesson, and then each Timer1 timeout queues a RunTick, which takes the step's actions
 * from engine_ and has primitives_ perform them. serial_ changes at each start and stop, so a
 * RunTick still on the stack can tell that its lesson is over. BuildForm must run before
 * FormCreate, which fills the widgets it made. StopLesson is the clean-up shared by ending,
 * failing, stopping and closing.
 */
#include "demo/MyDemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include "core/app/LauncherCore.h"
#include "core/base/DemoSwitch.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/workbook/MyToXls.h"

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kTeal(0, 128, 128);
const QColor kLinkColor(0, 0, 160);
const QColor kStopColor(200, 0, 0);

constexpr int kClientWidth = 913;
constexpr int kClientHeight = 529;
constexpr int kLinkWidth = 289;
constexpr int kStopHeight = 50;
constexpr int kRowHeight = 28;

QFont SongTi(int pixels, bool bold = false) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// With a back colour given, autoFillBackground has to be on too, since a plain child widget does
// not paint its Window colour by itself.
void SetColors(QWidget* widget, const QColor& text, const QColor& back = QColor()) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    if (back.isValid()) {
        widget->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, back);
    }
    widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    return label;
}

QFrame* MakePanel(QWidget* parent, const QString& name, const QRect& rect) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(rect);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

}  // namespace

TfrmDemo::TfrmDemo(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("frmDemo"));
    setWindowTitle(QStringLiteral("看演示、学操作"));
    BuildForm();
    FormCreate();
}

// Covers a window destroyed in mid-lesson without a closeEvent. RemoveAnswerer can run twice here,
// once through FormClose.
TfrmDemo::~TfrmDemo() {
    if (Timer1->isActive()) {
        FormClose();
    }
    primitives_.RemoveAnswerer();
}

void TfrmDemo::BuildForm() {
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSkyBlue);
    setPalette(palette);
    setFont(SongTi(13));

    sTxtStop = MakeLabel(this, QStringLiteral("sTxtStop"), QStringLiteral("停止演示"),
                         QRect(0, 0, kLinkWidth, kStopHeight));
    sTxtStop->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sTxtStop->setFont(SongTi(13, true));
    SetColors(sTxtStop, kStopColor);

    Panel1 = MakePanel(this, QStringLiteral("Panel1"),
                       QRect(kLinkWidth, kStopHeight, 65, kClientHeight - kStopHeight));
    const QStringList headers = DemoHeaders();
    // Three headers and fourteen lessons take 17 * 28 = 476 pixels, so the rows end at 50 + 476 =
    // 526, inside the height of 529.
    int y = kStopHeight;
    auto header = [&](const QString& name, const QString& text) {
        QLabel* label = MakeLabel(this, name, text, QRect(0, y, kLinkWidth, kRowHeight - 2));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        SetColors(label, Qt::white, kTeal);
        y += kRowHeight;
        return label;
    };
    auto lesson = [&](const DemoLessonInfo& info) {
        // info.link becomes the object name, and eventFilter derives the slot from it, so the
        // lesson table and the slot names have to agree.
        QLabel* link =
            MakeLabel(this, info.link, info.caption, QRect(0, y, kLinkWidth, kRowHeight));
        link->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        SetColors(link, kLinkColor);
        links_[info.code] = link;
        // The offset comes off because Panel1, this label's parent, itself begins kStopHeight
        // down.
        QLabel* time =
            MakeLabel(Panel1, info.label, QString(), QRect(2, y - kStopHeight, 61, kRowHeight));
        time->setFont(SongTi(11));
        time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels_[info.code] = time;
        y += kRowHeight;
    };
    sTxt_Total = header(QStringLiteral("sTxt_Total"), headers.value(0));
    for (const DemoLessonInfo& info : DemoLessons()) {
        // Codes 11 and 31 open the second and third group, so the layout depends on the table's
        // order.
        if (info.code == 11) {
            sTxt_Step = header(QStringLiteral("sTxt_Step"), headers.value(1));
        } else if (info.code == 31) {
            sTxt_subject = header(QStringLiteral("sTxt_subject"), headers.value(2));
        }
        lesson(info);
    }
    std::vector<QLabel*> clickable{sTxtStop};
    for (const auto& entry : links_) {
        clickable.push_back(entry.second);
    }
    for (QLabel* link : clickable) {
        link->installEventFilter(this);
        link->setCursor(Qt::PointingHandCursor);
        link->setFocusPolicy(Qt::StrongFocus);
    }
    setStyleSheet(QStringLiteral("QLabel:focus { text-decoration: underline; }"));

    const int right = kClientWidth - 529;
    Panel3 = MakePanel(this, QStringLiteral("Panel3"), QRect(right, 0, 529, 193));
    lblSpeed = MakeLabel(Panel3, QStringLiteral("lblSpeed"), QStringLiteral("演示速度"),
                         QRect(16, 12, 200, 20));
    lblSpeed->setFont(SongTi(13, true));
    lblSpeed1 =
        MakeLabel(Panel3, QStringLiteral("lblSpeed1"), QStringLiteral("快"), QRect(16, 48, 20, 20));
    TrackBar1 = new QSlider(Qt::Horizontal, Panel3);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(40, 44, 440, 28);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setValue(kDemoSpeedDefault);
    lblSpeed2 = MakeLabel(Panel3, QStringLiteral("lblSpeed2"), QStringLiteral("慢"),
                          QRect(488, 48, 20, 20));
    // Each step above 1 is worth 440 / 24 pixels: a default of 5 would give 440 * 4 / 24 = 73 and
    // x = 40 + 73 - 10 = 103.
    lblSpeed3 = MakeLabel(Panel3, QStringLiteral("lblSpeed3"), QStringLiteral("最佳演示速度"),
                          QRect(40 + 440 * (kDemoSpeedDefault - 1) / 24 - 10, 76, 120, 20));
    lblSpeedTooFast =
        MakeLabel(Panel3, QStringLiteral("lblSpeedTooFast"),
                  QStringLiteral("注意：速度调得太快时，若电脑的配置无法支持，则演示容易出错。"),
                  QRect(16, 100, 500, 20));
    SetColors(lblSpeedTooFast, Qt::white);
    chkDelPZ = new QCheckBox(
        QStringLiteral("在[演示凭证输入]前，若发现有以前演示遗留的凭证，则先删除它；"), Panel3);
    chkDelPZ->setObjectName(QStringLiteral("chkDelPZ"));
    chkDelPZ->setGeometry(16, 128, 505, 22);
    chkDelPZ->setChecked(true);
    lblDelPZ = MakeLabel(Panel3, QStringLiteral("lblDelPZ"),
                         QStringLiteral("以免多次重复演示，凭证太多。"), QRect(36, 154, 480, 20));

    Panel2 = MakePanel(this, QStringLiteral("Panel2"), QRect(right, kClientHeight - 305, 529, 305));
    for (int i = 0; i < 9; ++i) {
        Labels[static_cast<size_t>(i)] = MakeLabel(Panel2, QStringLiteral("Label%1").arg(i + 1),
                                                   QString(), QRect(12, 12 + i * 32, 505, 28));
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TfrmDemo::Timer1Timer);
    connect(TrackBar1, &QSlider::valueChanged, this, &TfrmDemo::TrackBar1Change);
}

void TfrmDemo::FormCreate() {
    Timer1->stop();
    lblSpeedTooFast->hide();
    TrackBar1->setRange(kDemoSpeedMin, kDemoSpeedMax);
    TrackBar1->setPageStep(1);
    // Read after setRange, which may clamp the value.
    speedOld_ = speedNew_ = TrackBar1->value();
    ShowLessonTimes();
    const QStringList notes = DemoNotes();
    for (int i = 0; i < 9; ++i) {
        Labels[static_cast<size_t>(i)]->setText(notes.value(i));
    }
    // Docking shrinks and moves the window, so the full geometry is kept here for
    // RestoreDemoWindow.
    full_ = QRect(pos(), size());
    sTxtStop->setText(QStringLiteral("\n停止演示"));
}

// While docked the position is just remembered; RestoreDemoWindow applies it.
void TfrmDemo::SetFullPosition(const QPoint& topLeft) {
    full_.moveTopLeft(topLeft);
    if (!docked_) {
        move(topLeft);
    }
}

QLabel* TfrmDemo::LessonLink(int code) const {
    const auto found = links_.find(code);
    return found == links_.end() ? nullptr : found->second;
}

void TfrmDemo::ShowLessonTimes() {
    for (const DemoLessonInfo& info : DemoLessons()) {
        labels_[info.code]->setText(LessonTimeText(info.seconds));
    }
}

void TfrmDemo::FormShow() {
    SetDemoSwitch(true);
}

void TfrmDemo::FormClose() {
    StopLesson();
    SetDemoSwitch(false);
}

// Also called when no lesson runs, for instance on closing. The raised serial_ makes a RunTick
// waiting in a modal loop give up its remaining actions, and the stopped timer makes one still in
// the event queue return at once.
void TfrmDemo::StopLesson() {
    ++serial_;
    Timer1->stop();
    engine_.Stop();
    primitives_.RemoveAnswerer();
    ResetCursors();
}

QWidget* TfrmDemo::MainWindow() {
    return DemoPrimitives::FindWindow(QStringLiteral("frmMain"));
}

void TfrmDemo::ResetCursors() {
    if (QWidget* main = MainWindow()) {
        main->unsetCursor();
    }
}

// After DemoFailed the window is still docked with no lesson running: the first click then brings
// the full window back, and a second one closes it.
void TfrmDemo::sTxtStopClick() {
    StopLesson();
    if (docked_) {
        RestoreDemoWindow();
    } else {
        close();
    }
}

void TfrmDemo::TrackBar1Change() {
    speedNew_ = TrackBar1->value();
    lblSpeedTooFast->setVisible(DemoSpeedTooFast(speedNew_));
    // The label text is the only store of the scaled duration, so rounding builds up: 15 at speed
    // 2 becomes 7.5, shown as 8, at speed 1, and back at 2 it reads 16.
    for (auto& [code, label] : labels_) {
        label->setText(ScaleLessonTime(label->text(), speedNew_, speedOld_));
    }
    speedOld_ = speedNew_;
}

// Reached by name through eventFilter, so the name has to be the link's object name plus Click,
// declared among the header's slots. A mismatch still compiles and shows up as a link that does
// nothing.
void TfrmDemo::sTxtTotal1Click() {
    StartDemoLesson(1);
}
void TfrmDemo::sTxtTotal2Click() {
    StartDemoLesson(2);
}
void TfrmDemo::sTxtZTAddClick() {
    StartDemoLesson(11);
}
void TfrmDemo::sTxtJc2KmsClick() {
    StartDemoLesson(12);
}
void TfrmDemo::sTxtJcYEClick() {
    StartDemoLesson(13);
}
void TfrmDemo::sTxtPzSrClick() {
    StartDemoLesson(14);
}
void TfrmDemo::sTxtPzJcClick() {
    StartDemoLesson(15);
}
void TfrmDemo::sTxtPzQMClick() {
    StartDemoLesson(16);
}
void TfrmDemo::sTxtScTotalClick() {
    StartDemoLesson(17);
}
void TfrmDemo::sTxtPzModiClick() {
    StartDemoLesson(31);
}
void TfrmDemo::sTxtQtExpClick() {
    StartDemoLesson(32);
}
void TfrmDemo::sTxtBBClick() {
    StartDemoLesson(33);
}
void TfrmDemo::sTxtJdy2Click() {
    StartDemoLesson(34);
}
void TfrmDemo::sTxtOtherClick() {
    StartDemoLesson(39);
}

// The checks come before the deletion of vouchers, so a refused start leaves the vouchers, the
// window and the engine as they were. A click during a running lesson is ignored.
void TfrmDemo::StartDemoLesson(int lesson) {
    if (engine_.State().running) {
        return;
    }
    const DemoZt zt = FindDemoZt();
    // Vouchers are looked for just when the lesson needs them, so false can also mean that nobody
    // asked.
    const bool hasPz = DemoLessonNeedsPz(lesson) && DemoZtHasPz(zt);
    if (const QString refusal = DemoStartRefusal(lesson, zt.found, hasPz); !refusal.isEmpty()) {
        ShowInformation(refusal);
        return;
    }
    if (!engine_.HasLesson(lesson)) {
        const DemoLessonInfo* info = FindDemoLesson(lesson);
        ShowInformation(QStringLiteral("〖") + (info ? info->caption.trimmed() : QString()) +
                        QStringLiteral("〗\n\n该功能暂不可用，将在以后的版本中提供。"));
        return;
    }
    // The lesson opens its commands with the operator's own rights: a right withheld stops it
    // here, with the refusal naming the right.
    for (const auto& [category, icon] : DemoLessonCommands(lesson)) {
        if (const LauncherCommand* command = FindLauncherCommand(category, icon)) {
            if (!HasRight(command->catCode, command->cmdCode)) {
                return;
            }
        }
    }
    // The last step that can call the start off; a failure ends here, before anything is docked or
    // timed.
    if (DemoLessonDeletesPz(lesson) && zt.found && chkDelPZ->isChecked()) {
        QString error;
        if (!DeleteDemoPz(zt, &error)) {
            ShowError(QStringLiteral("删除演示账套的凭证时出错：\n") + error);
            return;
        }
    }
    if (lesson == 1) {
        if (QWidget* main = MainWindow()) {
            main->setCursor(Qt::PointingHandCursor);
        }
    }
    // The workbook layer is built in, so this holds; the lessons keep their branch for a
    // program that cannot show workbooks.
    const bool xlsOk = !DemoLessonNeedsXls(lesson) || ExcelAvailable(false, false);
    ++serial_;
    engine_.Start(lesson, zt, hasPz, xlsOk);
    primitives_.InstallAnswerer();
    DockDemoWindow();
    // Read once at the start: moving the slider later does not change a running lesson's pace.
    Timer1->setInterval(intervalOverride_ > 0 ? intervalOverride_
                                              : DemoIntervalMs(TrackBar1->value()));
    // The timer starts last, when the engine, the answerer and the docked window are ready for the
    // first tick.
    Timer1->start();
}

void TfrmDemo::Timer1Timer() {
    // Handed on as a queued call: the timer is free at once, so it fires again inside the modal
    // loop of a window or box this step opens.
    QMetaObject::invokeMethod(this, &TfrmDemo::RunTick, Qt::QueuedConnection);
}

void TfrmDemo::RunTick() {
    // The call was queued, so the lesson may have been stopped since the timeout.
    if (!engine_.State().running || !Timer1->isActive()) {
        return;
    }
    // Perform can turn a modal loop in which further RunTicks or a stop click run. If serial_ is 4
    // here and StopLesson makes it 5 meanwhile, the comparison below ends this call before its
    // next action.
    const int serial = serial_;
    try {
        const DemoActions actions = engine_.Tick(primitives_);
        for (const DemoAction& action : actions) {
            if (serial != serial_) {
                return;  // stopped or ended while an earlier action's window was open
            }
            if (action.kind == DemoActionKind::EndLesson) {
                EndDemoLesson();
                return;
            }
            if (!primitives_.Perform(action)) {
                // An action that could not be done drops the rest of the step, while the timer
                // goes on for another try.
                engine_.RepeatStep();
                return;
            }
        }
        // The engine can also stop without handing out an EndLesson action.
        if (serial == serial_ && !engine_.State().running) {
            EndDemoLesson();
        }
    } catch (const std::exception& e) {
        // An exception must not travel on into the Qt event loop. If serial_ has moved on, the
        // failed step belongs to a lesson already over, and no warning is due.
        qWarning("demo lesson %d, tick %d: %s", engine_.State().lesson, engine_.State().tick,
                 e.what());
        if (serial == serial_) {
            DemoFailed();
        }
    }
}

void TfrmDemo::EndDemoLesson() {
    StopLesson();
    RestoreDemoWindow();
}

// StopLesson comes first: otherwise the timer would go on ticking in the warning's own loop, with
// the answerer still installed when the box opens.
void TfrmDemo::DemoFailed() {
    StopLesson();
    ShowWarning(DemoFailedText());  // the window stays docked
}

void TfrmDemo::DockDemoWindow() {
    docked_ = true;
    // At 294 by 50 pixels sTxtStop is the one widget still in view: the rows start at y = 50 and
    // Panel3 at x = 384.
    const int width = sTxtStop->width() + 5;
    const int height = sTxtStop->height();
    setFixedSize(width, height);
    QWidget* main = MainWindow();
    if (!main) {
        return;
    }
    const QRect mainFrame = main->frameGeometry();
    // The frame's share is taken off too, as move places the outer frame. With a main window top
    // of 200 and 30 pixels of frame, top is 200 - 50 - 30 = 120; a main window top of 40 gives
    // -40, which is raised to the screen's upper edge.
    const int frameExtra = frameGeometry().height() - geometry().height();
    int top = mainFrame.top() - height - frameExtra;
    if (QScreen* screen = main->screen()) {
        top = std::max(top, screen->availableGeometry().top());
    }
    move(mainFrame.left(), top);
    main->activateWindow();
}

void TfrmDemo::RestoreDemoWindow() {
    docked_ = false;
    setFixedSize(full_.size());
    move(full_.topLeft());
    activateWindow();
}

bool TfrmDemo::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label) {
        return QWidget::eventFilter(watched, event);
    }
    bool activate = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releasing the button outside the label cancels the click.
        activate = mouse->button() == Qt::LeftButton &&
                   label->rect().contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        activate = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (!activate) {
        return QWidget::eventFilter(watched, event);
    }
    // For sTxtStop this gives sTxtStopClick. The call is queued so that the handler, which may
    // open a box or close the window, runs after this event is finished with.
    const QByteArray handler = (label->objectName() + QStringLiteral("Click")).toLatin1();
    QMetaObject::invokeMethod(this, handler.constData(), Qt::QueuedConnection);
    return true;
}

void TfrmDemo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TfrmDemo::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}
