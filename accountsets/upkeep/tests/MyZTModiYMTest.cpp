// The window 修改账套启用年月 driven by its component names and the keyboard: the set chosen in
// the chooser fills the old and new month, a year of 3 digits and a month of 13 are refused on
// leaving their fields with the focus kept, "确定" moves the start month and shows what is left to
// do, one attempt per opening (a refused one too), and a set whose database is missing cannot be
// chosen.

#include "accountsets/upkeep/MyZTModiYM.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/app/PasswordPrompt.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QStringList Row(int id) {
    return UpkeepTest::DataFolder::Rows(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("select beginYear, beginMonth, jzYear, jzMonth from ztGL where ID = ?"),
        {id});
}

// Chooses the set at `index` of the chooser from the keyboard (the chooser starts with none).
void ChooseByKeyboard(TfrmZTModiYM& window, int index) {
    window.cmbZT->setFocus();
    for (int i = 0; i <= index; ++i) {
        QTest::keyClick(window.cmbZT, Qt::Key_Down);
    }
}

}  // namespace

class MyZTModiYMTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<UpkeepTest::DataFolder>();
        QVERIFY(folder_->Ok());
        QVERIFY(folder_->SetPassword(QStringLiteral("pw")));
        for (const UpkeepTest::SetOptions& set :
             {UpkeepTest::SetOptions{.id = 7, .mc = QStringLiteral("甲公司")},
              UpkeepTest::SetOptions{.id = 8, .mc = QStringLiteral("乙公司"), .paused = true},
              UpkeepTest::SetOptions{
                  .id = 9, .mc = QStringLiteral("丙公司"), .makeDatabase = false},
              UpkeepTest::SetOptions{.id = 10, .mc = QStringLiteral("丁公司"), .hidden = true}}) {
            QString why;
            QVERIFY2(folder_->AddSet(set, &why), qPrintable(why));
        }
        SetPasswordAnswerer([this](const QString&, const QString&) { return password_; });
        password_ = QStringLiteral("pw");
    }
    void cleanup() {
        SetPasswordAnswerer({});
        folder_.reset();
    }

    void choosingASetFillsTheMonthsAndTheNotes() {
        MessageRecorder messages;
        TfrmZTModiYM window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QCOMPARE(window.windowTitle(), QStringLiteral("修改账套启用年月"));
        QCOMPARE(window.lblTitle->text(), QStringLiteral("修改账套启用年月"));
        QCOMPARE(window.ChooserRows(), 3);  // the paused set too, not the hidden one
        QCOMPARE(window.cmbZT->currentIndex(), -1);
        for (QLineEdit* edit : {window.edtOldY, window.edtOldM, window.edtNewY, window.edtNewM}) {
            QVERIFY(!edit->isEnabled());
        }
        const QString general = window.Memo1->toPlainText();
        QVERIFY(general.startsWith(QStringLiteral("\n●影响：\n\n")));
        QCOMPARE(QApplication::focusWidget(), window.cmbZT);

        ChooseByKeyboard(window, 1);  // 乙公司, paused
        QCOMPARE(window.cmbZT->currentText(), QStringLiteral("乙公司"));
        QCOMPARE(window.edtOldY->text(), QStringLiteral("2012"));
        QCOMPARE(window.edtOldM->text(), QStringLiteral("3"));
        QCOMPARE(window.edtNewY->text(), QStringLiteral("2012"));
        QVERIFY(window.edtNewY->isEnabled() && window.edtNewM->isEnabled());
        QVERIFY(!window.edtOldY->isEnabled());
        QCOMPARE(window.Memo1->toPlainText(), general);

        // Enter moves on to the year; a new year and month typed: leaving the month shows their
        // effects.
        QTest::keyClick(window.cmbZT, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.edtNewY);
        window.edtNewY->selectAll();
        QTest::keyClicks(window.edtNewY, QStringLiteral("20x13"));  // the letter is filtered
        QCOMPARE(window.edtNewY->text(), QStringLiteral("2013"));
        QTest::keyClick(window.edtNewY, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.edtNewM);
        window.edtNewM->selectAll();
        QTest::keyClicks(window.edtNewM, QStringLiteral("1"));
        QTest::keyClick(window.edtNewM, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.btnYES);
        QCOMPARE(
            window.Memo1->toPlainText(),
            QStringLiteral("\n●影响：\n\n\u3000原来输入的旧启用年月 [2012.3]的月初余额将被清零！"
                           "\n\n 比 2013 年更早的初始余额数据将被清除！"));
        QVERIFY(messages.Texts().isEmpty());
        TestSupport::SaveScreenshot(&window, QStringLiteral("TfrmZTModiYM"));

        // A set whose database is missing cannot be chosen.
        ChooseByKeyboard(window, 2);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("账套所对应的数据库不存在!")});
        window.btnYESClick();
        QCOMPARE(messages.LastText(), ZtModiYMText::kChooseSet);
    }

    void badYearOrMonthKeepsTheFocus() {
        const struct {
            const char* field;
            const char* text;
            const char* caption;
        } cases[] = {{"edtNewY", "201", "[ 新启用年 ]"},
                     {"edtNewY", "20121", "[ 新启用年 ]"},
                     {"edtNewM", "13", "[ 新启用月 ]"},
                     {"edtNewM", "0", "[ 新启用月 ]"}};
        for (const auto& c : cases) {
            MessageRecorder messages;
            TfrmZTModiYM window;
            window.show();
            window.activateWindow();
            QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
            ChooseByKeyboard(window, 0);
            auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(c.field));
            QVERIFY(field != nullptr);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(c.text));
            QTest::keyClick(field, Qt::Key_Tab);
            QCOMPARE(messages.Count(), 1);
            QVERIFY2(messages.LastText().contains(QString::fromUtf8(c.caption)),
                     qPrintable(messages.LastText()));
            QCOMPARE(QApplication::focusWidget(), field);
            // "确定" pressed all the same changes nothing and keeps the window usable.
            messages.Clear();
            window.btnYESClick();
            QCOMPARE(messages.Count(), 1);
            QVERIFY(window.btnYES->isEnabled());
            QCOMPARE(Row(7), QStringList{QStringLiteral("2012|3|2013|2")});
        }
    }

    void aChangeMovesTheStartAndSaysWhatIsLeftToDo() {
        MessageRecorder messages;
        TfrmZTModiYM window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        ChooseByKeyboard(window, 0);
        // The same month: said, and the window stays usable.
        window.btnYES->setFocus();
        QTest::keyClick(window.btnYES, Qt::Key_Return);
        QCOMPARE(messages.Texts(), QStringList{ZtModiYMText::kUnchanged});
        QVERIFY(window.btnYES->isEnabled());

        messages.Clear();
        window.edtNewM->setText(QStringLiteral("1"));
        messages.QueueAnswer(MsgAnswer::Yes);
        window.btnYES->setFocus();
        QTest::keyClick(window.btnYES, Qt::Key_Return);
        QCOMPARE(messages.Texts(), (QStringList{ZtModiYMText::kConfirm, ZtModiYMText::kChanged}));
        QCOMPARE(Row(7), QStringList{QStringLiteral("2012|1|2012|1")});
        QCOMPARE(window.Memo1->toPlainText(),
                 QStringLiteral(
                     "\n●修改成功后还需要做哪些事？\n\n\u30001)在[基础设置]－[初始余额输入]中，"
                     "\n\u3000\u3000输入新启用年月 [2012.1] 的初始余额，"
                     "\n\u3000\u3000并[全面检测]通过。\n"
                     "\n\u30002)补充输入：\n\u3000\u3000新启用年月 [2012.1] 到 "
                     "\n\u3000\u3000旧启用年月 [2012.3] 之间的凭证。\n"));
        for (QWidget* control : std::initializer_list<QWidget*>{window.cmbZT, window.edtNewY,
                                                                window.edtNewM, window.btnYES}) {
            QVERIFY(!control->isEnabled());
        }
        QCOMPARE(QApplication::focusWidget(), window.btnNO);
        TestSupport::SaveScreenshot(&window, QStringLiteral("TfrmZTModiYM-done"));
        QTest::keyClick(window.btnNO, Qt::Key_Return);
        QVERIFY(!window.isVisible());
    }

    void oneAttemptPerOpeningEvenARefusedOne() {
        QString why;
        QVERIFY2(UpkeepTest::DataFolder::AddVoucher(SysDataDir + QStringLiteral("cw7.mdb"), 2012, 4,
                                                    &why),
                 qPrintable(why));
        MessageRecorder messages;
        TfrmZTModiYM window;
        window.show();
        ChooseByKeyboard(window, 0);
        window.edtNewM->setText(QStringLiteral("5"));
        window.btnYES->click();
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("新启用年月 [2012.5]以前的月份不能有凭证，\n\n"
                                            "需要先删除那些凭证才能改启用年月")});
        QVERIFY(!window.btnYES->isEnabled());
        QVERIFY(!window.cmbZT->isEnabled());
        QCOMPARE(Row(7), QStringList{QStringLiteral("2012|3|2013|2")});

        // A wrong password in a new opening: nothing changed, and again only closing is left.
        messages.Clear();
        TfrmZTModiYM again;
        again.show();
        ChooseByKeyboard(again, 0);
        again.edtNewM->setText(QStringLiteral("2"));
        password_ = QStringLiteral("pwx");
        messages.QueueAnswer(MsgAnswer::Yes);
        again.btnYES->click();
        QCOMPARE(messages.Texts(),
                 (QStringList{ZtModiYMText::kConfirm, ZtModiYMText::kWrongPassword}));
        QVERIFY(!again.btnYES->isEnabled());
        QCOMPARE(Row(7), QStringList{QStringLiteral("2012|3|2013|2")});
    }

private:
    std::unique_ptr<UpkeepTest::DataFolder> folder_;
    std::optional<QString> password_;
};

TAVRIX_QTEST(MyZTModiYMTest)
#include "MyZTModiYMTest.moc"
