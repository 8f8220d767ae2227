// The windows voucher entry opens from its keys and buttons (the windows of 其他快捷, the print
// settings, the signer dialog) are panels of the entry window (core/base/KeyWindowUi.h): opened by
// real clicks and keys, each lies in the entry window with the keyboard, Esc closes it, and the
// keyboard is back in the entry window.

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/CommandRegistry.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/GeneratedVoucherCommands.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/VoucherEntryCore.h"
#include "vouchers/entry/VoucherEntryRequests.h"
#include "vouchers/entry/VoucherToolCommands.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"
#include "vouchers/print/VoucherPrintCommands.h"

namespace {

using EntryWindowTesting::Child;

// One way into a window of the entry window.
struct Opening {
    const char* label;
    VoucherMode mode;    // the entry window's mode first
    const char* button;  // clicked: btnOther, then `ups` Ups and Enter in its menu
    int ups;
    const char* window;                  // the object name of the window that opens
    const char* unregistered = nullptr;  // a window class taken from the registry meanwhile
};

// Stands in for the import dialog of the exchange folder, which the entry window keeps.
class XlsStandIn final : public QDialog, public PzXlsDialog {
public:
    XlsStandIn() {
        setObjectName(QStringLiteral("frmXlsStandIn"));
        (new QVBoxLayout(this))->addWidget(new QLineEdit(this));
    }
    void TakeRequest(const PzXlsRequest&) override {}
};

}  // namespace

class VoucherEntryPanelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EntryWindowTesting::DataRoot> root_;
    std::unique_ptr<TfrmPzSr> window_;

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<EntryWindowTesting::DataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        // Voucher 2, typed in by 张三 (voucher 1 was made by the system and cannot be changed).
        for (const auto& [line, kjdm, jf, df] :
             {std::tuple{1, "1001", 10.0, 0.0}, std::tuple{2, "4001", 0.0, 10.0}}) {
            QString error;
            QVERIFY2(ExecSql(QStringLiteral("cw1.mdb"),
                             QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, "
                                            "fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, "
                                            "zdRen) VALUES (2024, 3, 1, 2, ?, 0, '收款', ?, 0, 0, "
                                            "0, 0, ?, ?, '张三')"),
                             {line, QString::fromLatin1(kjdm), jf, df}, &error),
                     qPrintable(error));
        }
        RegisterVoucherToolCommands();
        RegisterGeneratedVoucherCommands();
        RegisterVoucherPrintCommands();
        CommandWindowEntry xls;
        xls.create = [](const std::any&) -> std::unique_ptr<QDialog> {
            return std::make_unique<XlsStandIn>();
        };
        RegisterCommandWindow(kPzSrFrmXlsClass, xls);
    }
    void cleanup() {
        if (window_) {
            window_->Document().SetModified(false);
        }
        window_.reset();
        for (const char* name : {"TfrmPzModel", "TfrmPzSr_FrmOther", "TfrmPzSr_SortPzh",
                                 "TfrmPzSr_zj", "TfrmPzSr_hdsy", "TfrmPrintSet2"}) {
            UnregisterCommandWindow(QString::fromLatin1(name));
        }
        UnregisterCommandWindow(kPzSrFrmXlsClass);
        root_.reset();
    }

    void eachWindowIsAPanelOfTheEntryWindowAndEscClosesIt() {
        // A browsed voucher's menu offers, from its end: 输入期末汇率…, 生成折旧凭证, 批量删除凭证,
        // 按凭证日期重排凭证号, 从本账套中复制、移动凭证, 从本处的另一账套…, 从另一处…, 从外部
        // Excel 文件导入凭证; a new voucher's: 输入期末汇率…, 生成折旧凭证, 调出模板凭证.
        const Opening openings[] = {
            {"批量删除凭证", VoucherMode::Browse, "btnOther", 3, "frmPzSr_DelSome"},
            {"按凭证日期重排凭证号", VoucherMode::Browse, "btnOther", 4, "frmPzSr_SortPzh"},
            {"从本账套中复制、移动凭证", VoucherMode::Browse, "btnOther", 5, "frmPzSr_FrmOther"},
            {"从外部 Excel 文件导入凭证", VoucherMode::Browse, "btnOther", 8, "frmXlsStandIn"},
            {"从外部 Excel 文件导入凭证, not registered", VoucherMode::Browse, "btnOther", 8,
             "frmPlaceholder_TfrmPzSr_FrmXLS", "TfrmPzSr_FrmXLS"},
            {"按凭证日期重排凭证号, not registered", VoucherMode::Browse, "btnOther", 4,
             "frmPlaceholder_TfrmPzSr_SortPzh", "TfrmPzSr_SortPzh"},
            {"输入期末汇率、生成汇兑损益凭证", VoucherMode::Add, "btnOther", 1, "frmPzSr_hdsy"},
            {"生成折旧凭证", VoucherMode::Add, "btnOther", 2, "frmPzSr_zj"},
            {"调出模板凭证", VoucherMode::Add, "btnOther", 3, "frmPzModel"},
            {"打印凭证", VoucherMode::Browse, "btnPrint", 0, "frmPrintSet2"},
            {"打印凭证, not registered", VoucherMode::Browse, "btnPrint", 0,
             "frmPlaceholder_TfrmPrintSet2", "TfrmPrintSet2"},
            {"←修改本行", VoucherMode::Modify, "lblModiZD", 0, "frmPzSr_modiZD"},
        };
        window_ = EntryWindowTesting::OpenEntryWindow();
        QVERIFY(window_ != nullptr);
        for (const Opening& opening : openings) {
            const QString label = QString::fromUtf8(opening.label);
            std::optional<CommandWindowEntry> taken;
            if (opening.unregistered != nullptr) {
                const QString name = QString::fromLatin1(opening.unregistered);
                taken = *FindCommandWindow(name);
                UnregisterCommandWindow(name);
            }
            const auto giveBack = qScopeGuard([&] {
                if (taken) {
                    RegisterCommandWindow(QString::fromLatin1(opening.unregistered), *taken);
                }
            });
            MessageRecorder said;
            QVERIFY2(InMode(opening.mode), qPrintable(label + u'：' + said.Texts().join(u'|')));
            QString opened;
            QString focusInside;
            QTimer watch;
            watch.setInterval(5);
            connect(&watch, &QTimer::timeout, this, [&] {
                QWidget* front = TestSupport::ModalInFront();
                if (front == nullptr || front == window_.get()) {
                    return;
                }
                watch.stop();
                opened =
                    front->objectName() + (KeyWindow::Is(front) && front->window() == window_.get()
                                               ? QStringLiteral(" 面板")
                                               : QStringLiteral(" 窗口"));
                // The keyboard's place in the entry window (the offscreen platform leaves the
                // menu that opened the window the active one).
                QWidget* focus = window_->focusWidget();
                focusInside = focus != nullptr && front->isAncestorOf(focus) ? QStringLiteral("有")
                                                                             : QStringLiteral("无");
                QWidget* target = focus != nullptr && front->isAncestorOf(focus) ? focus : front;
                if (QWidget* own = QApplication::focusWidget();
                    own != nullptr && front->isAncestorOf(own)) {
                    target = own;  // a window of its own, with the keyboard
                }
                QTest::keyClick(target, Qt::Key_Escape);
            });
            watch.start();
            auto* clicked = Child<QWidget>(*window_, opening.button);
            QTest::mouseClick(clicked, Qt::LeftButton);
            if (opening.ups > 0) {
                QMenu* menu = window_->OtherPopupMenu();
                QVERIFY2(menu != nullptr && menu->isVisible(), qPrintable(label));
                for (int i = 0; i < opening.ups; ++i) {
                    QTest::keyClick(menu, Qt::Key_Up);
                }
                QTest::keyClick(menu, Qt::Key_Return);
            }
            watch.stop();
            QCOMPARE(opened + u' ' + focusInside,
                     QString::fromLatin1(opening.window) + QStringLiteral(" 面板 有"));
            // The keyboard's place in the entry window is one of its own widgets again.
            QVERIFY2(QTest::qWaitFor(
                         [this] {
                             QWidget* focus = window_->focusWidget();
                             return TestSupport::ModalInFront() == nullptr && focus != nullptr &&
                                    focus->isVisible() &&
                                    KeyWindow::WindowOf(focus) == window_.get();
                         },
                         TestSupport::kHangMs),
                     qPrintable(label + Where()));
        }
    }

private:
    QString Where() const {
        QWidget* focus = window_->focusWidget();
        QWidget* front = TestSupport::ModalInFront();
        return QStringLiteral("：键盘在 %1，前面是 %2")
            .arg(focus != nullptr ? focus->objectName() + u'/' +
                                        QString::fromLatin1(focus->metaObject()->className()) +
                                        u'/' + focus->window()->objectName()
                                  : QStringLiteral("无"),
                 front != nullptr ? front->objectName() : QStringLiteral("无"));
    }

    // The entry window in `mode`: browsing the month's last voucher, a new voucher, or that voucher
    // being changed.
    [[nodiscard]] bool InMode(VoucherMode mode) {
        window_->activateWindow();  // after the menu of the case before
        if (!TestSupport::WaitActive(window_.get())) {
            return false;
        }
        if (window_->PzSrMode() != VoucherMode::Browse) {
            MessageRecorder answers;
            answers.QueueAnswer(MsgAnswer::Yes);
            Child<QPushButton>(*window_, "btnCancel")->click();
        }
        window_->Document().SetModified(false);
        Child<QPushButton>(*window_, "btnLast")->click();  // the month's last voucher shown
        if (mode == VoucherMode::Add) {
            QTest::keyClick(window_.get(), Qt::Key_A, Qt::AltModifier);
        } else if (mode == VoucherMode::Modify) {
            QTest::mouseClick(Child<QPushButton>(*window_, "btnModi"), Qt::LeftButton);
        }
        return window_->PzSrMode() == mode;
    }
};

TAVRIX_QTEST(VoucherEntryPanelsTest)
#include "VoucherEntryPanelsTest.moc"
