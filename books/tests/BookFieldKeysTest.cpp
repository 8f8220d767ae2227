// The condition fields of the book windows from the keyboard, on the shared test account set: a
// figure typed into a field and the key that moves on (Enter, or Down) rolled over into the first
// key of the next field's figure, as a fast hand types (the moving key pressed, the next key
// pressed, the moving key released, the next key released), and the same typed slowly.  The
// field left keeps its figure, the one moved to takes the next figure in place of what it held,
// and no check complains.  The program's window rules are installed, as the start-up does.

#include <functional>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "books/balances/MyScJdy2.h"
#include "books/ledgers/MyScZz2.h"
#include "books/tests/BookWindowFixture.h"
#include "books/voucherlist/MyScPz1.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// The book window of a case, its set chosen and its period set to 2023, months 1 to 12 (or 1).
std::unique_ptr<QDialog> MakeWindow(const QString& which) {
    std::unique_ptr<QDialog> window;
    if (which == QStringLiteral("凭证一览表")) {
        auto list = std::make_unique<TfrmScPz1>();
        list->cmbZT->setCurrentIndex(0);
        // The select handler is called directly once the index is set, so that it works on the
        // entry just chosen.
        list->cmbZTSelect();
        window = std::move(list);
    } else if (which == QStringLiteral("总分类账")) {
        auto ledger = std::make_unique<TfrmScZz2>();
        ledger->cmbZT->setCurrentIndex(0);
        ledger->cmbZTSelect();
        window = std::move(ledger);
    } else {
        // No set is chosen on this branch, which also takes a name that matches neither of the two
        // above.
        auto balances = std::make_unique<TfrmScJdy2>();
        window = std::move(balances);
    }
    // The first pair names the element type and the bare braces after it follow. The texts go in
    // after the set is chosen, so they stand whatever that choice put in the fields.
    for (const auto& [name, text] : {std::pair{"edtY1", "2023"}, {"edtM1", "1"}, {"edtM2", "12"}}) {
        // A window that lacks one of these fields is left without it rather than failing here.
        if (auto* field = window->findChild<QLineEdit*>(QLatin1String(name))) {
            field->setText(QLatin1String(text));
        }
    }
    return window;
}

}  // namespace

// Each data row gets its own account set, since Qt Test runs init and cleanup around every row.
// The class is defined in a .cpp file with Q_OBJECT, so its .moc file has to be included at the
// end.
class BookFieldKeysTest : public QObject {
    Q_OBJECT

private:
    // Must be empty before init fills it: assigning over a live folder would build the new one
    // first, and the old one's destructor would then reset the process state the new one had just
    // set.
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        // A failure here keeps Qt Test from running the test function for this row.
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    // The values of a row must follow the order and types of the columns. The stale text is chosen
    // so that a digit added to it shows: stale 1 and next 3 must end as 3, where a field that kept
    // its old text would read 13 or 31.
    void aFastHandsKeysGoToTheFieldMovedTo_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");     // the widget with the keyboard afterwards
        QTest::addColumn<QString>("stale");  // the text the field moved to held before
        QTest::addColumn<QString>("next");   // typed there
        const QString list = QStringLiteral("凭证一览表");
        const QString ledger = QStringLiteral("总分类账");
        // Held as an int because the key column is one; Qt Test checks the type of each value
        // streamed into a row.
        const int enter = Qt::Key_Return;
        QTest::newRow("凭证一览表 年 → 起始月") << list << "edtY1"
                                                << "2024" << enter << "edtM1"
                                                << "1"
                                                << "3";
        QTest::newRow("凭证一览表 年 → 起始月 by Down") << list << "edtY1"
                                                        << "2024" << int(Qt::Key_Down) << "edtM1"
                                                        << "1"
                                                        << "3";
        // Here the next figure has two digits, so the second must join the first: 11 is right,
        // while 1 would mean that the second replaced it.
        QTest::newRow("凭证一览表 起始月 → 终止月") << list << "edtM1"
                                                    << "2" << enter << "edtM2"
                                                    << "12"
                                                    << "11";
        QTest::newRow("凭证一览表 终止月 → 凭证号") << list << "edtM2"
                                                    << "11" << enter << "edtPzh1"
                                                    << "77"
                                                    << "5";
        QTest::newRow("凭证一览表 凭证号 → 至") << list << "edtPzh1"
                                                << "100" << enter << "edtPzh2"
                                                << "77"
                                                << "5";
        QTest::newRow("凭证一览表 借方金额 → 至") << list << "edtJF1"
                                                  << "100" << enter << "edtJF2"
                                                  << "77"
                                                  << "5";
        QTest::newRow("凭证一览表 贷方金额 → 至") << list << "edtDF1"
                                                  << "100" << enter << "edtDF2"
                                                  << "77"
                                                  << "5";
        QTest::newRow("总分类账 年 → 起始月") << ledger << "edtY1"
                                              << "2024" << enter << "edtM1"
                                              << "12"
                                              << "3";
        // MakeWindow has already put 1 in this field, so the typed 1 must take its place; added to
        // it, the field would read 11.
        QTest::newRow("总分类账 起始月 → 终止月") << ledger << "edtM1"
                                                  << "1" << enter << "edtM2"
                                                  << "12"
                                                  << "3";
        // The target is a button, so the stale text goes unused and the row checks where the
        // keyboard ends up, the text of the field left and that no message came.
        QTest::newRow("总分类账 过滤 → 按钮") << ledger << "edtFilter_Kjkm"
                                              << "1405" << enter << "btnFilter_Kjkm"
                                              << ""
                                              << "5";
        QTest::newRow("科目余额表 年 → 月") << QStringLiteral("科目余额表") << "edtY1"
                                            << "2024" << enter << "edtM1"
                                            << "12"
                                            << "3";
    }
    void aFastHandsKeysGoToTheFieldMovedTo() {
        QFETCH(QString, window);
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(QString, stale);
        QFETCH(QString, next);
        // Declared outside the loop, so the rules hold for both passes and end with the test
        // function.
        TestSupport::ProgramWindowRules rules;
        // The slow hand goes first, and a failed check returns from the function, so a failure
        // named "a fast hand" means that the slow one passed on the same row. Each pass builds a
        // new window, so no text carries over.
        for (const bool rolled : {false, true}) {
            const QByteArray hand = rolled ? "a fast hand" : "a slow hand";
            // Declared before the window, so it outlives it.
            MessageRecorder recorder;
            const std::unique_ptr<QDialog> w = MakeWindow(window);
            w->show();
            w->activateWindow();
            // Qt reports a focus widget just for the active window, so the focus checks below
            // would fail without this wait.
            QVERIFY(TestSupport::WaitActive(w.get(), TestSupport::kHangMs));
            auto* field = w->findChild<QLineEdit*>(from);
            QVERIFY(field != nullptr);
            // Looked up as a QWidget because a row may name a button; the cast below gives null
            // for one, and the text steps are then skipped.
            auto* target = w->findChild<QWidget*>(to);
            QVERIFY(target != nullptr);
            auto* targetEdit = qobject_cast<QLineEdit*>(target);
            if (targetEdit != nullptr) {
                // Replaces what MakeWindow put there, and must come before the keys are sent, or
                // it would wipe the figure typed.
                targetEdit->setText(stale);
            }
            field->setFocus();
            // The cast gives both sides the same type, which the compare macro needs.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(field),
                                      TestSupport::kHangMs);
            QVERIFY(TestSupport::TypeAndEnter(typed, next, rolled, static_cast<Qt::Key>(key)));
            // Catches a next key that landed in the field being left: in the first row that would
            // read 20243 instead of 2024.
            QVERIFY2(field->text() == typed,
                     QByteArray(hand + ": " + field->text().toUtf8()).constData());
            // Compared as plain widgets, so the check serves fields and buttons alike.
            QVERIFY2(QApplication::focusWidget() == target, hand.constData());
            if (targetEdit != nullptr) {
                QVERIFY2(targetEdit->text() == next,
                         QByteArray(hand + ": " + targetEdit->text().toUtf8()).constData());
            }
            // Checked last, so it covers the messages recorded from the making of the window to
            // the last key; their texts are joined into the failure message.
            QVERIFY2(recorder.Texts().isEmpty(),
                     QByteArray(hand + ": " + recorder.Texts().join(u'|').toUtf8()).constData());
        }
    }
};

TAVRIX_QTEST(BookFieldKeysTest)
#include "BookFieldKeysTest.moc"
