// The window 修改账套信息 driven by its component names, the mouse and the keyboard: the thirteen
// fields with their labels, byte limits and hints, the chosen set's details saved and chosen again,
// one entry dragged onto another swapping the two and "保存" numbering the list, a drag left
// unsaved saved by the next window of the run, and the orders by creation alternating across
// windows.

#include "accountsets/upkeep/MyZtModi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "accountsets/upkeep/ZtModiCore.h"
#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << list.item(i)->text();
    }
    return items;
}

QStringList Keys() {
    return UpkeepTest::DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                        QStringLiteral("select ID, xh from ztGL order by ID"));
}

// Drags the entry at `from` onto the entry at `to` with the mouse.
void Drag(QListWidget* list, int from, int to) {
    QWidget* viewport = list->viewport();
    const QPoint start = list->visualItemRect(list->item(from)).center();
    const QPoint end = list->visualItemRect(list->item(to)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), viewport->mapToGlobal(QPointF(end)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
}

}  // namespace

class MyZtModiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        ZtRunOrderMarks() = ZtOrderMarks();
        folder_ = std::make_unique<UpkeepTest::DataFolder>();
        QVERIFY(folder_->Ok());
        for (const UpkeepTest::SetOptions& set :
             {UpkeepTest::SetOptions{.id = 1, .mc = QStringLiteral("甲公司")},
              UpkeepTest::SetOptions{.id = 2, .mc = QStringLiteral("乙公司"), .paused = true},
              UpkeepTest::SetOptions{.id = 3, .mc = QStringLiteral("丙公司")},
              UpkeepTest::SetOptions{.id = 4, .mc = QStringLiteral("丁公司"), .hidden = true}}) {
            QString why;
            QVERIFY2(folder_->AddSet(set, &why), qPrintable(why));
        }
    }
    void cleanup() {
        folder_.reset();
        ZtRunOrderMarks() = ZtOrderMarks();
    }

    void fieldsLabelsLimitsAndHints() {
        MessageRecorder messages;
        TfrmZtModi window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QCOMPARE(window.windowTitle(), QStringLiteral("修改账套信息"));
        QCOMPARE(window.lblTitle->text(), QStringLiteral("修改账套信息"));
        QCOMPARE(window.pnlZT->text(), QStringLiteral("选择账套( 共 3 个)"));
        QCOMPARE(Items(*window.lstZT),
                 (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                              QStringLiteral("丙公司")}));
        QCOMPARE(window.lstZT->toolTip(), ZtModiText::kListHint);
        QCOMPARE(window.btnOrder1->text(), QStringLiteral("按账套创建时间排序"));
        QCOMPARE(window.btnOrder2->text(), QStringLiteral("按账套名称拼音排序"));
        QCOMPARE(window.btnSave->text(), QStringLiteral("保存"));
        QCOMPARE(window.btnClose->text(), QStringLiteral("退出"));
        const auto& fields = ZtDetailFields();
        QCOMPARE(window.edits.size(), fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            QCOMPARE(window.edits[i]->objectName(), QString::fromLatin1(fields[i].edit));
            QCOMPARE(window.labels[i]->text(), fields[i].caption);
        }

        // Choosing from the keyboard shows the details; Enter walks the fields, each with its
        // hint, and ends on 保存.
        QCOMPARE(QApplication::focusWidget(), window.lstZT);
        QTest::keyClick(window.lstZT, Qt::Key_Down);
        QCOMPARE(window.lstZT->currentItem()->text(), QStringLiteral("乙公司"));
        QCOMPARE(window.edits[0]->text(), QStringLiteral("乙公司"));
        QCOMPARE(window.edits[1]->text(), QStringLiteral("乙公司有限责任公司"));
        QCOMPARE(window.edits[2]->text(), QStringLiteral("赵六"));
        QTest::keyClick(window.lstZT, Qt::Key_Return);
        for (size_t i = 0; i < fields.size(); ++i) {
            QCOMPARE(QApplication::focusWidget(), window.edits[i]);
            QCOMPARE(window.Panel6->text(), fields[i].hint);
            QTest::keyClick(window.edits[i], Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), window.btnSave);

        // Byte limits: ten Chinese characters in the name (typed through an input method, here
        // inserted at once), six digits in the post code.
        window.edits[0]->setFocus();
        window.edits[0]->selectAll();
        window.edits[0]->insert(QStringLiteral("一二三四五六七八九十百"));
        QCOMPARE(window.edits[0]->text(), QStringLiteral("一二三四五六七八九十"));
        window.edits[7]->setFocus();
        QTest::keyClicks(window.edits[7], QStringLiteral("1000881"));
        QCOMPARE(window.edits[7]->text(), QStringLiteral("100088"));
        TestSupport::SaveScreenshot(&window, QStringLiteral("TfrmZtModi"));
        QVERIFY(messages.Texts().isEmpty());
    }

    void savingTheDetailsChoosesTheSetAgain() {
        MessageRecorder messages;
        TfrmZtModi window;
        window.show();
        window.btnSave->click();
        QCOMPARE(messages.Texts(), QStringList{ZtModiText::kChooseSet});

        window.lstZT->setCurrentRow(0);
        // A name of one Chinese character, then a hidden set's name: refused, the focus on it.
        messages.Clear();
        window.edits[0]->setText(QStringLiteral("甲"));
        window.btnSave->click();
        window.edits[0]->setText(QStringLiteral(" 丁公司 "));
        window.btnSave->click();
        QCOMPARE(messages.Texts(),
                 (QStringList{QStringLiteral("账套名称太短,请检查!"), ZtModiText::kSameName}));
        QCOMPARE(window.edits[0]->text(), QStringLiteral("丁公司"));  // trimmed in place
        QCOMPARE(window.focusWidget(), window.edits[0]);

        messages.Clear();
        window.edits[0]->setText(QStringLiteral("甲乙"));
        window.edits[4]->setText(QStringLiteral("钱七"));
        window.btnSave->click();
        QCOMPARE(messages.Texts(), QStringList{ZtModiText::kSaved});
        QCOMPARE(Items(*window.lstZT),
                 (QStringList{QStringLiteral("甲乙"), QStringLiteral("乙公司"),
                              QStringLiteral("丙公司")}));
        QCOMPARE(window.lstZT->currentRow(), 0);
        QCOMPARE(UpkeepTest::DataFolder::Rows(
                     QStringLiteral("cwSys.mdb"),
                     QStringLiteral("select mc, py, dwsh from ztGL where ID = 1")),
                 QStringList{QStringLiteral("甲乙|jy|钱七")});
        // Saved again without a change: the same row, said once more.
        messages.Clear();
        window.btnSave->click();
        QCOMPARE(messages.Texts(), QStringList{ZtModiText::kSaved});
    }

    void aDragSwapsTwoEntriesAndSavingNumbersTheList() {
        MessageRecorder messages;
        TfrmZtModi window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        Drag(window.lstZT, 0, 2);
        QCOMPARE(Items(*window.lstZT),
                 (QStringList{QStringLiteral("丙公司"), QStringLiteral("乙公司"),
                              QStringLiteral("甲公司")}));
        QCOMPARE(window.lstZT->currentRow(), 2);
        QVERIFY(ZtRunOrderMarks().orderChanged);
        // The press chose 甲公司: its details are in the fields.
        QCOMPARE(window.edits[0]->text(), QStringLiteral("甲公司"));
        window.btnSave->click();
        QCOMPARE(messages.Texts(), QStringList{ZtModiText::kOrderSaved});
        QCOMPARE(Keys(), (QStringList{QStringLiteral("1|00000002"), QStringLiteral("2|00000001"),
                                      QStringLiteral("3|00000000"), QStringLiteral("4|004")}));
        QVERIFY(!ZtRunOrderMarks().orderChanged);
        QVERIFY(window.lstZT->selectedItems().isEmpty());

        // From the keyboard: Ctrl+Down drops the chosen entry on the next one.
        window.lstZT->setFocus();
        window.lstZT->setCurrentRow(1);  // 乙公司
        QTest::keyClick(window.lstZT, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Items(*window.lstZT),
                 (QStringList{QStringLiteral("丙公司"), QStringLiteral("甲公司"),
                              QStringLiteral("乙公司")}));
        QCOMPARE(window.lstZT->currentRow(), 2);
        QVERIFY(ZtRunOrderMarks().orderChanged);
        QTest::keyClick(window.lstZT, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(Items(*window.lstZT),
                 (QStringList{QStringLiteral("丙公司"), QStringLiteral("乙公司"),
                              QStringLiteral("甲公司")}));
        window.btnSave->click();
        QCOMPARE(messages.LastText(), ZtModiText::kOrderSaved);

        // A drag left unsaved is saved by the next "保存" of the run, in a new window.
        Drag(window.lstZT, 0, 1);
        window.close();
        messages.Clear();
        TfrmZtModi next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next, TestSupport::kHangMs));
        QCOMPARE(Items(*next.lstZT),
                 (QStringList{QStringLiteral("丙公司"), QStringLiteral("乙公司"),
                              QStringLiteral("甲公司")}));
        next.lstZT->setCurrentRow(2);
        next.btnSave->click();
        QCOMPARE(messages.Texts(), QStringList{ZtModiText::kOrderSaved});
        QVERIFY(!ZtRunOrderMarks().orderChanged);
        QCOMPARE(Keys(), (QStringList{QStringLiteral("1|00000002"), QStringLiteral("2|00000001"),
                                      QStringLiteral("3|00000000"), QStringLiteral("4|004")}));
    }

    void ordersByCreationAlternateAcrossWindows() {
        MessageRecorder messages;
        {
            TfrmZtModi window;
            window.show();
            window.btnOrder1->setFocus();
            QTest::keyClick(window.btnOrder1, Qt::Key_Return);
            QCOMPARE(Items(*window.lstZT),
                     (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                                  QStringLiteral("丙公司")}));
            QTest::keyClick(window.btnOrder1, Qt::Key_Return);
            QCOMPARE(Items(*window.lstZT),
                     (QStringList{QStringLiteral("丙公司"), QStringLiteral("乙公司"),
                                  QStringLiteral("甲公司")}));
            window.btnOrder2->click();  // by pinyin: bgs, jgs, ygs; it counts as a turn
            QCOMPARE(Items(*window.lstZT),
                     (QStringList{QStringLiteral("丙公司"), QStringLiteral("甲公司"),
                                  QStringLiteral("乙公司")}));
        }
        TfrmZtModi next;
        next.show();
        next.btnOrder1->click();  // the fourth turn of the run: newest first
        QCOMPARE(Items(*next.lstZT),
                 (QStringList{QStringLiteral("丙公司"), QStringLiteral("乙公司"),
                              QStringLiteral("甲公司")}));
        QCOMPARE(messages.Texts(), QStringList(4, ZtModiText::kReordered));
        QVERIFY(ZtRunOrderMarks().idAscending);
    }

private:
    std::unique_ptr<UpkeepTest::DataFolder> folder_;
};

TAVRIX_QTEST(MyZtModiTest)
#include "MyZtModiTest.moc"
