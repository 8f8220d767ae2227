// The voucher print preview on a real X server, as the operator opens it from 凭证打印设置 (a
// panel of the window it was opened from) with a click on 打印预览: run by
// tests/support/run-under-x.sh --window-manager NAME, xdotool clicking and typing as an operator
// does.  The page is its opener's as the window manager is told (WM_TRANSIENT_FOR), so that it
// takes the keyboard as it opens; the keys typed right after the click wait for it; Esc on the
// page closes the whole preview, its bar with it, and leaves the print settings open.

#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/WindowRules.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/OtherXProgram.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"
#include "vouchers/print/MyPreview_body.h"
#include "vouchers/print/MyPreview_top.h"
#include "vouchers/print/MyPrintSet2.h"
#include "vouchers/print/tests/PrintWindowFixture.h"

namespace {

using TestSupport::Typing;
using TestSupport::Xdo;

constexpr int kKeysMs = 30 * 1000;

using PrintTest::JuneRequest;

}  // namespace

class VoucherPreviewX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintTest::VoucherPrintRoot> root_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<QWidget> entry_;

private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        root_ = std::make_unique<PrintTest::VoucherPrintRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        messages_ = std::make_unique<MessageRecorder>();
        KeyMoves::Install();
        InstallWindowRules(*qApp);
        // The window the settings are opened from, modal as the working windows are.
        entry_ = std::make_unique<QWidget>();
        entry_->setWindowTitle(QStringLiteral("记账凭证"));
        entry_->setWindowModality(Qt::ApplicationModal);
        entry_->resize(900, 640);
        entry_->show();
        QVERIFY2(TestSupport::WaitServerKeyboard(*entry_, kKeysMs),
                 qPrintable(TestSupport::ServerFocusText()));
    }
    void cleanup() {
        entry_.reset();
        messages_.reset();
        root_.reset();
    }

    // 打印预览 clicked, and Esc typed at once after the click (a fast hand) or once the page is
    // on the screen (a slow one): the preview gets the keyboard, its page tied to the window it was
    // opened from, and the Esc closes the preview, page and bar; the print settings stay open and
    // take the keys again (their own Esc closes them).
    void escOnThePageClosesThePreviewAndLeavesTheSettings_data() {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("Esc typed at once after the click") << true;
        QTest::newRow("Esc typed once the page is on the screen") << false;
    }
    void escOnThePageClosesThePreviewAndLeavesTheSettings() {
        QFETCH(bool, atOnce);
        TfrmPrintSet2 settings(JuneRequest());
        bool pageHadTheKeyboard = false;
        xcb_window_t owner = XCB_NONE;
        bool previewClosed = false;
        bool settingsOpen = false;
        QString said;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([&] { return TestSupport::ModalInFront() == &settings; },
                                 kKeysMs)) {
                QTest::qFail("the print settings never came in front", __FILE__, __LINE__);
                return;
            }
            auto* preview = settings.findChild<QPushButton*>(QStringLiteral("btnPreview"));
            const QPoint at = preview->mapTo(entry_.get(), preview->rect().center());
            QStringList click{QStringLiteral("mousemove"),
                              QStringLiteral("--window"),
                              QString::number(entry_->winId()),
                              QString::number(at.x()),
                              QString::number(at.y()),
                              QStringLiteral("click"),
                              QStringLiteral("1")};
            if (atOnce) {
                click << QStringLiteral("key") << QStringLiteral("--delay") << QStringLiteral("0")
                      << QStringLiteral("Escape");
            }
            QVERIFY(Xdo(click));
            Xdo({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
            if (!atOnce) {
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        return settings.frmPreview_body() != nullptr &&
                               settings.frmPreview_body()->isVisible();
                    },
                    kKeysMs));
                TfrmPreview_body* body = settings.frmPreview_body();
                // The page, or its bar (which a window manager may give the keyboard as it comes
                // up over the page; its Esc closes the preview too): never the settings behind.
                pageHadTheKeyboard = QTest::qWaitFor(
                    [&] {
                        return TestSupport::HasServerKeyboard(*body) ||
                               (settings.frmPreview_top() != nullptr &&
                                TestSupport::HasServerKeyboard(*settings.frmPreview_top()));
                    },
                    kKeysMs);
                said = TestSupport::ServerFocusText();
                owner = TestSupport::TransientFor(static_cast<xcb_window_t>(body->winId()));
                Typing(QStringLiteral("Escape")).Wait();
            }
            previewClosed = QTest::qWaitFor(
                [&] {
                    return settings.frmPreview_top() == nullptr &&
                           settings.frmPreview_body() == nullptr;
                },
                kKeysMs);
            QVERIFY(TestSupport::ServerEventsHandled());
            settingsOpen = settings.isVisible() && TestSupport::ModalInFront() == &settings;
            // The settings take the keys again: their own Esc closes them.
            Typing(QStringLiteral("Escape")).Wait();
            if (!QTest::qWaitFor([&] { return !settings.isVisible(); }, kKeysMs)) {
                said += QStringLiteral("；设置未关闭，键盘在 ") + TestSupport::ServerFocusText();
                settings.reject();
            }
        });
        KeyWindow::Run(settings);
        QVERIFY2(previewClosed, qPrintable(said));
        QVERIFY2(settingsOpen, qPrintable(said));
        if (!atOnce) {
            QVERIFY2(pageHadTheKeyboard, qPrintable(QStringLiteral("键盘在 ") + said));
            QCOMPARE(owner, static_cast<xcb_window_t>(entry_->winId()));
        }
        QVERIFY2(!settings.isVisible(), qPrintable(said));
    }
};

TAVRIX_QTEST(VoucherPreviewX11Test)
#include "VoucherPreviewX11Test.moc"
