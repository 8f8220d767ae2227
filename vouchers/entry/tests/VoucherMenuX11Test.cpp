// The windows of voucher entry's 其他快捷 menu under a fast hand on a real X server: run by
// tests/support/run-under-x.sh --window-manager NAME (an X server of the test's own, Xvfb, whose
// windows a window manager manages, or none does), xdotool typing each key at once after the one
// before.  The entry window is modal, as the launcher runs it; the menu's window opens as a panel
// of it, and the keys typed as the window closes reach the entry.

#include <memory>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "core/app/CommandRegistry.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MessageService.h"
#include "core/base/StringGrid.h"
#include "core/base/WindowRules.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/VoucherEntryCore.h"
#include "vouchers/entry/VoucherToolCommands.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"

namespace {

using EntryWindowTesting::Child;
using TestSupport::Typing;

// Keys that a lost key leaves waiting for ever are judged within this.
constexpr int kKeysMs = 30 * 1000;

// The panels (core/base/KeyWindowUi.h) shown while it lives, each however briefly: its title, and
// whether it lies in the entry window.
class PanelsShown : public QObject {
public:
    PanelsShown() { qApp->installEventFilter(this); }
    ~PanelsShown() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && KeyWindow::Is(widget)) {
            titles << widget->windowTitle() + QStringLiteral(" 面板") +
                          (widget->window()->windowTitle() == QStringLiteral("记账凭证")
                               ? QStringLiteral(" 在记账凭证中")
                               : QString());
        }
        return false;
    }
};

}  // namespace

class VoucherMenuX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<EntryWindowTesting::DataRoot> root_;
    std::unique_ptr<TfrmPzSr> window_;

private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        root_ = std::make_unique<EntryWindowTesting::DataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        KeyMoves::Install();
        InstallWindowRules(*qApp);  // as the program does: a field entered holds its text selected
        RegisterVoucherToolCommands();  // the menu's windows
    }
    void cleanup() {
        if (window_) {
            window_->Document().SetModified(false);
        }
        window_.reset();
        root_.reset();
        for (const char* name : {"TfrmPzModel", "TfrmPzSr_FrmOther", "TfrmPzSr_SortPzh"}) {
            UnregisterCommandWindow(QString::fromLatin1(name));
        }
    }

    // Ten times, typed by a fast hand in one stream, no key waiting for a window: 其他快捷 by its
    // access key, four Ups to 按凭证日期重排凭证号 (the last four entries a browsed voucher offers
    // are 输入期末汇率…, 生成折旧凭证, 批量删除凭证 and it), Enter, Esc closing its window,
    // 新增一笔 and the day 16: the new voucher's day is 16.  The Esc comes while the menu's grab
    // may still hold the keyboard on the X server: it goes to the window in front, as the
    // operator's next key does.
    void keysTypedAsAMenuWindowClosesStartTheNextVoucher() {
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        window_ = EntryWindowTesting::OpenEntryWindow(Qt::ApplicationModal);
        QVERIFY(window_ != nullptr);
        auto* day = Child<QLineEdit>(*window_, "edtD");
        for (int round = 1; round <= 10; ++round) {
            QVERIFY2(Browsing(), qPrintable(Said(round)));
            // Asked for once, as the window has just been shown; after a round, the keyboard is
            // where the round left it.
            QVERIFY2(round == 1 ? TestSupport::WaitServerKeyboard(*window_, kKeysMs)
                                : TestSupport::WaitServerKeyboardGiven(*window_, kKeysMs),
                     qPrintable(TestSupport::ServerFocusText()));
            // The panels shown, however briefly; a window the keys left open is closed once they
            // have long been typed, so that the round ends.
            PanelsShown shown;
            QString leftOpen;
            QDeadlineTimer typed(QDeadlineTimer::Forever);
            Typing keys(QStringLiteral("alt+k Up Up Up Up Return Escape alt+a 1 6"));
            QTimer watch;
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!keys.Done()) {
                    return;
                }
                QWidget* front = TestSupport::ModalInFront();
                const bool inFront = front != nullptr && front != window_.get();
                if (typed.isForever()) {
                    typed.setRemainingTime(kKeysMs);
                } else if (inFront && typed.hasExpired()) {
                    const auto* box = qobject_cast<QMessageBox*>(front);
                    leftOpen =
                        front->windowTitle() + (box != nullptr ? u'：' + box->text() : QString());
                    front->close();
                }
            });
            watch.start();
            const bool done = QTest::qWaitFor(
                [&] {
                    return keys.Done() && NothingInFront() &&
                           window_->PzSrMode() == VoucherMode::Add && day->hasFocus() &&
                           day->text() == QStringLiteral("16");
                },
                kKeysMs);
            const QString said = Said(round) + QStringLiteral("，打开了「%1」，留下「%2」")
                                                   .arg(shown.titles.join(u'、'), leftOpen);
            QVERIFY2(done && leftOpen.isEmpty(), qPrintable(said));
            QCOMPARE(shown.titles,
                     QStringList{QStringLiteral("按凭证日期重排凭证号 面板 在记账凭证中")});
        }
    }

private:
    // No window is in front of the entry window.
    bool NothingInFront() const {
        QWidget* front = TestSupport::ModalInFront();
        return front == nullptr || front == window_.get();
    }

    // The entry window browses a voucher (放弃 the new voucher a round before left, at a slow
    // hand's pace), the keyboard in its grid.
    [[nodiscard]] bool Browsing() {
        if (window_->PzSrMode() == VoucherMode::Add) {
            MessageRecorder answers;
            answers.QueueAnswer(MsgAnswer::Yes);
            Child<QPushButton>(*window_, "btnCancel")->click();
        }
        window_->Document().SetModified(false);
        Child<StringGrid>(*window_, "StringGrid1")->setFocus();
        return window_->PzSrMode() == VoucherMode::Browse && NothingInFront();
    }

    QString Said(int round) const {
        QWidget* focus = QApplication::focusWidget();
        QWidget* front = TestSupport::ModalInFront();
        QWidget* popup = QApplication::activePopupWidget();
        return QStringLiteral(
                   "第 %1 次：键盘在 %2，前面是 %3，弹出 %4，日「%5」，状态 %6，X 键盘在 %7")
            .arg(round)
            .arg(focus != nullptr ? focus->objectName() + u'/' + focus->metaObject()->className()
                                  : QStringLiteral("无"),
                 front != nullptr ? front->windowTitle() : QStringLiteral("无"),
                 popup != nullptr ? QString::fromLatin1(popup->metaObject()->className())
                                  : QStringLiteral("无"),
                 Child<QLineEdit>(*window_, "edtD")->text())
            .arg(static_cast<int>(window_->PzSrMode()))
            .arg(TestSupport::ServerFocusText());
    }
};

TAVRIX_QTEST(VoucherMenuX11Test)
#include "VoucherMenuX11Test.moc"
