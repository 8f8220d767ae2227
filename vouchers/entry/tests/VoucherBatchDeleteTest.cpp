// 批量删除凭证 at its edges: the range fields take month 0 and number 0, No to the confirmation
// keeps the dialog with its values, and the entry window shows its voucher as stored after the
// range was deleted.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/MyPzSr_DelSome.h"
#include "vouchers/entry/VoucherEntryCore.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"

namespace {

// The account-set database the tests fill and count in.
const QString kDb = QStringLiteral("cw1.mdb");
// Compared in full, so a change to the wording of the confirmation has to be made here too.
const QString kConfirm = QStringLiteral("删除后不可恢复！\n\n确实要删除吗？");

using EntryWindowTesting::Child;

// Runs `action` on the next modal window of class T as soon as it shows.
template <typename T>
void WhenModal(std::function<void(T*)> action) {
    // Call this before the step that opens the window: a modal window holds up its caller, and the
    // timer goes on firing in the window's own event loop. The timer has no parent and disposes of
    // itself once the window has been found.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // A modal window of another class fails the cast, and the timer simply keeps waiting.
        if (auto* window = qobject_cast<T*>(TestSupport::ModalInFront())) {
            // Stopped before the action runs, because the action may itself open a modal window
            // whose event loop would fire the timer again. deleteLater is needed since this code
            // runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

}  // namespace

// Qt runs init and cleanup around each test function and each data row, so every run starts from a
// newly made data root with vouchers 1 to 7 in March 2024. Deleting a range in one test therefore
// cannot affect another. The class is declared in a .cpp file, which is why the .moc file is
// included at the end.
class VoucherBatchDeleteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<EntryWindowTesting::DataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        // March 2024, the bookkeeping month, holds voucher 1; vouchers 2..7 are added.
        for (int pzh = 2; pzh <= 7; ++pzh) {
            // Each voucher has two lines that balance: 10 debited to 1001 and 10 credited to 4001.
            // Both carry the summary 凭证 with the voucher's number, by which a test can tell which
            // voucher is on screen.
            for (int line = 1; line <= 2; ++line) {
                QVERIFY(ExecSql(
                    kDb,
                    QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                                   "kjdm, kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) VALUES "
                                   "(2024, 3, 1, ?, ?, 0, ?, ?, 0, 0, 0, 0, ?, ?, '张三')"),
                    {pzh, line, QStringLiteral("凭证%1").arg(pzh),
                     line == 1 ? QStringLiteral("1001") : QStringLiteral("4001"),
                     line == 1 ? 10.0 : 0.0, line == 1 ? 0.0 : 10.0}));
            }
        }
    }
    // The window goes first, as it works on the data the root provides.
    void cleanup() {
        window_.reset();
        root_.reset();
    }

    // Month 0, number 0 and month 12 must get as far as the confirmation. Month 13 is the one
    // value refused, with a message that names the month field.
    void theRangeFieldsTakeMonthAndNumberZero_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("refusedField");  // empty: the confirmation is asked
        QTest::newRow("month 0") << "0"
                                 << "1"
                                 << "3"
                                 << "";
        QTest::newRow("numbers 0 to 0") << "3"
                                        << "0"
                                        << "0"
                                        << "";
        QTest::newRow("first number 0") << "3"
                                        << "0"
                                        << "5"
                                        << "";
        QTest::newRow("month 12") << "12"
                                  << "1"
                                  << "1"
                                  << "";
        QTest::newRow("month 13") << "13"
                                  << "1"
                                  << "1"
                                  << "[ 月 ]";
    }
    // Either way exactly one message appears, the confirmation or the refusal, and in neither case
    // may the dialog report a confirmed range.
    void theRangeFieldsTakeMonthAndNumberZero() {
        QFETCH(QString, month);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, refusedField);
        MessageRecorder messages;
        TfrmPzSr_DelSome dialog{DeleteRangeRequest()};
        dialog.show();
        dialog.activateWindow();
        // A widget has the keyboard focus only while its window is active, so the focus check at
        // the end depends on this wait.
        QVERIFY(TestSupport::WaitActive(&dialog, TestSupport::kHangMs));
        dialog.edtY->setText(QStringLiteral("2024"));
        dialog.edtM->setText(month);
        dialog.edtPzh1->setText(first);
        dialog.edtPzh2->setText(last);
        // An answer is queued only where a question is expected; a refusal asks nothing.
        if (refusedField.isEmpty()) {
            messages.QueueAnswer(MsgAnswer::No);
        }
        dialog.btnYES->click();
        QCOMPARE(messages.Count(), 1);
        if (refusedField.isEmpty()) {
            QCOMPARE(messages.LastText(), kConfirm);
        } else {
            QVERIFY2(messages.LastText().contains(refusedField), qPrintable(messages.LastText()));
            // After a refusal the focus returns to the month field. The check is repeated until it
            // holds, since the focus may arrive after the click has returned.
            QTRY_VERIFY_WITH_TIMEOUT(dialog.edtM->hasFocus(), TestSupport::kHangMs);
        }
        QVERIFY(!dialog.TakeResult().confirmed);
    }

    // Answers No and then Yes on the same open dialog. The second click uses the values left from
    // the first, which shows that No discards nothing and that the dialog can still be completed.
    void noKeepsTheDialogOpenWithItsValues() {
        MessageRecorder messages;
        TfrmPzSr_DelSome dialog{DeleteRangeRequest()};
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::kHangMs));
        dialog.edtY->setText(QStringLiteral("2024"));
        dialog.edtM->setText(QStringLiteral("3"));
        dialog.edtPzh1->setText(QStringLiteral("3"));
        dialog.edtPzh2->setText(QStringLiteral("5"));
        messages.QueueAnswer(MsgAnswer::No);
        dialog.btnYES->click();
        QCOMPARE(messages.Texts(), QStringList{kConfirm});
        QVERIFY(dialog.isVisible());
        // Asked while the dialog is still open: the range counts as confirmed only after Yes, as
        // the same call shows further down.
        QVERIFY(!dialog.TakeResult().confirmed);
        QCOMPARE(dialog.edtPzh1->text(), QStringLiteral("3"));
        QCOMPARE(dialog.edtPzh2->text(), QStringLiteral("5"));
        TestSupport::SaveScreenshot(&dialog, QStringLiteral("PzSr_DelSome_after_No"));
        messages.QueueAnswer(MsgAnswer::Yes);
        dialog.btnYES->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.TakeResult().confirmed);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Shows voucher 4, deletes 3 to 5 through the window's menu and checks the messages, the table
    // and what the window displays. Voucher 4 lies inside the range on purpose: were it not read
    // again, its old lines would stay on screen.
    void theShownVoucherIsReadAgainAfterTheRangeIsDeleted() {
        MessageRecorder messages;
        window_ = EntryWindowTesting::OpenEntryWindow();
        QVERIFY(window_);
        // Voucher 4 is shown.
        auto* number = Child<QLineEdit>(*window_, "edtPzh");
        number->setText(QStringLiteral("4"));
        number->setFocus();
        Child<QPushButton>(*window_, "btnFirst")->setFocus();  // leaving the number shows it
        auto* grid = Child<StringGrid>(*window_, "StringGrid1");
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("凭证4"));

        messages.QueueAnswer(MsgAnswer::Yes);  // 删除后不可恢复！ … 确实要删除吗？
        // Prepared before the menu call, which opens the dialog. Only the numbers are filled in;
        // year and month stay as the dialog was opened with them. The click uses up the Yes queued
        // above.
        WhenModal<TfrmPzSr_DelSome>([](TfrmPzSr_DelSome* dialog) {
            dialog->edtPzh1->setText(QStringLiteral("3"));
            dialog->edtPzh2->setText(QStringLiteral("5"));
            dialog->btnYES->click();
        });
        window_->OtherMenuClick(13);
        // Only the last two messages are compared, so the confirmation and anything before it do
        // not matter here.
        QCOMPARE(messages.Texts().mid(messages.Count() - 2),
                 (QStringList{QStringLiteral("开始删除！"), QStringLiteral("删除完成！")}));
        // Of vouchers 1 to 7, the numbers 3, 4 and 5 are gone, which leaves 1, 2, 6 and 7.
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("SELECT DISTINCT pzh FROM pzGL WHERE "
                                                       "year = 2024 AND month = 3")),
                 4);
        // Number 4 is empty now, and the window shows it so.
        QCOMPARE(number->text(), QStringLiteral("4"));
        QCOMPARE(grid->Cells(1, 1), QString());
        // An empty voucher still has one line, with no account in it.
        QCOMPARE(window_->Document().LineCount(), 1);
        QVERIFY(window_->Document().Cell(kColKjdm, 1).isEmpty());
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("PzSr_after_range_delete"));
    }

private:
    // Declared before the window, so that the window is destroyed first even without cleanup:
    // members go in reverse order.
    std::unique_ptr<EntryWindowTesting::DataRoot> root_;
    std::unique_ptr<TfrmPzSr> window_;
};

TAVRIX_QTEST(VoucherBatchDeleteTest)
#include "VoucherBatchDeleteTest.moc"
