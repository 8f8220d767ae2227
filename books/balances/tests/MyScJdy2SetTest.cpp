// The format settings of the balance table's preview and export, and its account filter dialog.

#include "books/balances/MyScJdy2Set.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "books/balances/MyKjkmFilt.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// The captions of the format buttons, in order.
QStringList Offered(const TfrmScJdy2Set& d) {
    QStringList names;
    for (int i = 0;; ++i) {
        auto* button = d.rdoGrpGS->findChild<QRadioButton*>(QStringLiteral("rdoGrpGS_%1").arg(i));
        if (button == nullptr) {
            return names;
        }
        names << button->text();
    }
}

// Shows the dialog modally for `request` and runs `action` on it while it is shown; the answer.
JdySetResult ShowFor(TfrmScJdy2Set& d, const JdySetRequest& request,
                     std::function<void(TfrmScJdy2Set*)> action) {
    d.SetRequest(request);
    UiTest::WhenModal<TfrmScJdy2Set>(std::move(action));
    d.exec();
    return d.TakeResult();
}

}  // namespace

class MyScJdy2SetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsAndTheirSamplesFollowTheTable() {
        TfrmScJdy2Set d;
        QCOMPARE(d.windowTitle(), QStringLiteral("格式设置"));
        // The dialog offers what the rules give for each table (JdySetCoreTest has the table).
        for (const JdySetRequest request :
             {JdySetRequest{false, false, false}, JdySetRequest{true, false, false},
              JdySetRequest{true, false, true}, JdySetRequest{true, true, false}}) {
            QStringList offered;
            int chosen = 0;
            bool quantities = false;
            QString sample;
            ShowFor(d, request, [&](TfrmScJdy2Set* shown) {
                offered = Offered(*shown);
                chosen = shown->Format();
                quantities = shown->Panel1->isVisible();
                sample = shown->Memo1->toPlainText();
                shown->btnNOClick();
            });
            QCOMPARE(offered, JdySet::FormatNames(request));
            QCOMPARE(chosen, JdySet::DefaultFormat(request));
            QCOMPARE(quantities, JdySet::QuantitySettingsShown(request));
            QCOMPARE(sample, JdySet::Sample(chosen, request.sortFz, false).join(u'\n'));
            QCOMPARE(d.size(), QSize(773, 241));
        }
        // Every change of format or of 数量/外币 draws the sample again; 格式六 and 格式九 scroll
        // sideways.
        d.SetRequest({true, true, true});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, TestSupport::kHangMs));
        for (int format = 1; format <= 9; ++format) {
            for (int foreign : {1, 0}) {
                d.ClickFormat(format);
                d.ClickQtyOrForeign(foreign);
                QCOMPARE(d.Memo1->toPlainText(),
                         JdySet::Sample(format, true, foreign == 1).join(u'\n'));
                QCOMPARE(d.Memo1->horizontalScrollBarPolicy(), format == 6 || format == 9
                                                                   ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAlwaysOff);
            }
        }
        d.ClickFormat(9);
        QVERIFY(d.Memo1->toPlainText().contains(
            QStringLiteral("│号│科目│代码│名称│向│数量│单价│金额│")));
        TestSupport::SaveScreenshot(&d, QStringLiteral("balance-format-nine"));
        d.ClickQtyOrForeign(1);
        QVERIFY(d.Memo1->toPlainText().contains(QStringLiteral("│向│外币│汇率│金额│")));
        d.reject();
    }

    void decimalsFromTwoToFour() {
        TfrmScJdy2Set d;
        d.SetRequest({true, true, false});
        d.show();
        QVERIFY(TestSupport::WaitActive(&d, TestSupport::kHangMs));
        MessageRecorder recorder;
        const QString outside = QStringLiteral("[小数位数]越界，应在：[2]与[4]之间！");
        const struct {
            QLineEdit* edit;
            const char* text;
            QString message;  // empty: accepted
        } cases[] = {
            {d.edtDot_SL, "5", outside},
            {d.edtDot_SL, "1", outside},
            {d.edtDot_SL, "3", {}},
            {d.edtDot_DJ, "", QStringLiteral("小数位数为非法数值,请检查!")},
            {d.edtDot_DJ, "5", outside},
            {d.edtDot_DJ, "2", {}},
        };
        for (const auto& c : cases) {
            recorder.Clear();
            c.edit->setFocus();
            c.edit->setText(QString::fromLatin1(c.text));
            d.edtTitle->setFocus();  // leaving the edit
            QCOMPARE(recorder.LastText(), c.message);
            if (!c.message.isEmpty()) {
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                          static_cast<QWidget*>(c.edit), TestSupport::kHangMs);
            }
        }
        // Digits only.
        d.edtDot_SL->clear();
        d.edtDot_SL->setFocus();
        QTest::keyClicks(d.edtDot_SL, QStringLiteral("-a3."));
        QCOMPARE(d.edtDot_SL->text(), QStringLiteral("3"));
        // 确定 refuses decimals out of range even before the edit is left.
        d.edtDot_DJ->setText(QStringLiteral("9"));
        recorder.Clear();
        d.btnYesClick();
        QCOMPARE(recorder.LastText(), outside);
        QVERIFY(d.isVisible());
        QCOMPARE(d.JdySetOK, 0);
        d.edtDot_DJ->setText(QStringLiteral("4"));
        d.btnYesClick();
        QVERIFY(!d.isVisible());
        const JdySetResult result = d.TakeResult();
        QVERIFY(result.ok);
        QCOMPARE(result.qtyDecimals, 3);
        QCOMPARE(result.priceDecimals, 4);
    }

    void eachShowingAnswersForItselfAndTheSettingsStay() {
        TfrmScJdy2Set d;
        JdySetResult first = ShowFor(d, {true, true, false}, [](TfrmScJdy2Set* shown) {
            shown->edtTitle->setText(QStringLiteral("年度借贷余"));
            shown->ClickQtyOrForeign(1);
            shown->edtDot_SL->setText(QStringLiteral("3"));
            shown->chkZero->setChecked(true);
            shown->ClickFormat(7);
            shown->btnYesClick();
        });
        QVERIFY(first.ok);
        QCOMPARE(first.format, 7);
        QVERIFY(first.foreign);
        QVERIFY(first.zeroEmpty);
        QCOMPARE(first.title, QStringLiteral("年度借贷余"));
        // The title bar's close button after a 确定: not confirmed.  The settings stay, the
        // format is offered anew.
        JdySetResult second =
            ShowFor(d, {true, true, false}, [](TfrmScJdy2Set* shown) { shown->close(); });
        QVERIFY(!second.ok);
        QCOMPARE(d.JdySetOK, 0);
        QCOMPARE(second.format, 9);
        QCOMPARE(second.title, QStringLiteral("年度借贷余"));
        QVERIFY(second.foreign);
        QCOMPARE(second.qtyDecimals, 3);
        QVERIFY(second.zeroEmpty);
        // Escape neither.
        JdySetResult third = ShowFor(d, {false, false, false}, [](TfrmScJdy2Set* shown) {
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        QVERIFY(!third.ok);
        QCOMPARE(third.format, 3);
    }

    void theFilterAnswersForEachShowing() {
        TfrmKjkmFilt d;
        QCOMPARE(d.windowTitle(), QStringLiteral("科目过滤"));
        QCOMPARE(d.size(), QSize(353, 401));
        const QStringList entries{QStringLiteral("1001                库存现金"),
                                  QStringLiteral("1122                应收账款")};
        d.SetEntries(entries);
        UiTest::WhenModal<TfrmKjkmFilt>([](TfrmKjkmFilt* shown) {
            // Space ticks the current entry.
            shown->ChkLstKjkm->setCurrentRow(1);
            QTest::keyClick(shown->ChkLstKjkm, Qt::Key_Space);
            shown->btnYesClick();
        });
        d.exec();
        QCOMPARE(d.KjkmFiltOK, 1);
        QCOMPARE(d.TickedEntries(), QStringList{entries[1]});
        d.SetEntries(entries);
        QVERIFY(d.TickedEntries().isEmpty());
        UiTest::WhenModal<TfrmKjkmFilt>([](TfrmKjkmFilt* shown) { shown->close(); });
        d.exec();
        QCOMPARE(d.KjkmFiltOK, 0);
    }
};

TAVRIX_QTEST(MyScJdy2SetTest)
#include "MyScJdy2SetTest.moc"
