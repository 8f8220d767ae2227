// The fixed-asset card grid driven as an operator would: opened through the command registry
// under its class name, a set chosen, the account of a card dropped with Delete, a period typed,
// saved (only the changed card is written), F6 on a card (with a screenshot when
// TAVRIX_SCREENSHOT_DIR names a folder).

#include "accountsets/chart/MyJcFz2S_set_zj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "accountsets/chart/ZjCardCore.h"
#include "core/app/CommandRegistry.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/GridChecks.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

int RowOf(StringGrid* grid, const QString& id) {
    for (int r = 1; r < grid->RowCount(); ++r) {
        if (grid->Cells(kZjId, r) == id) {
            return r;
        }
    }
    return -1;
}

QString CardFields(const QString& id) {
    DbQuery q;
    if (!q.Open(GetDbFullName(QStringLiteral("cw1.mdb")),
                QStringLiteral("select f_kjdm, f_fzdm1, f_y1, bz from fzkmGL where ID = ?"),
                {id.toLongLong()})) {
        return q.ErrorText();
    }
    QStringList cells;
    for (int f = 0; f < q.FieldCount(); ++f) {
        cells << q.Value(q.FieldName(f)).toString();
    }
    return cells.join(u'|');
}

}  // namespace

class MyJcFz2S_set_zjTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeRegisteredFixtureAccountSet(&error), qPrintable(error));
        RegisterCardGridWindow();
    }
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmJcFz2S_set_zj"));
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void editsAndSavesOnlyTheChangedCards() {
        MessageRecorder recorder;
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmJcFz2S_set_zj"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> created = entry->create();
        QCOMPARE(entry->chooserRows(*created), 1);
        auto* window = qobject_cast<TfrmJcFz2S_set_zj*>(created.get());
        QVERIFY(window != nullptr);
        window->show();
        StringGrid* grid = window->StringGrid1;
        QCOMPARE(grid->RowCount(), 2);  // nothing until a set is chosen

        window->btnSaveClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套！"));

        window->cmbZT->setCurrentIndex(window->cmbZT->findText(QStringLiteral("测试账套")));
        window->cmbZTSelect();
        QCOMPARE(grid->RowCount(), 3);  // 办公楼 (bgl) and 货车 (hc)
        QCOMPARE(grid->Cells(kZjMc, 1), QStringLiteral("办公楼"));
        QCOMPARE(grid->Cells(kZjKmText, 1), QStringLiteral("6602001  管理费用  折旧费"));
        QVERIFY(grid->isColumnHidden(kZjId));
        QVERIFY(grid->isColumnHidden(kZjFzsx));

        const int office = RowOf(grid, QStringLiteral("8"));
        grid->setFocus();
        grid->setCurrentCell(office, kZjKmText);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->Cells(kZjKjdm, office), QString());
        QCOMPARE(grid->Cells(kZjFzdm1, office), QStringLiteral("0"));
        QCOMPARE(grid->Cells(kZjMark, office), QStringLiteral("*"));
        // A typed change marks its row.
        const int truck = RowOf(grid, QStringLiteral("9"));
        QCOMPARE(grid->Cells(kZjMark, truck), QString());
        grid->SetCells(kZjBz, truck, QStringLiteral("新备注"));
        QCOMPARE(grid->Cells(kZjMark, truck), QStringLiteral("*"));
        grid->SetCells(kZjBz, truck, QString());  // back as loaded, still marked

        // Letters do not go into a year cell; digits do, and mark the row.
        grid->setCurrentCell(truck, kZjY1);
        grid->editItem(grid->item(truck, kZjY1));
        QLineEdit* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("a2b0x2y6"));
        QCOMPARE(editor->text(), QStringLiteral("2026"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(grid->Cells(kZjY1, truck), QStringLiteral("2026"));
        // Nothing can be typed into the account column: it has no editor.
        grid->setCurrentCell(truck, kZjKmText);
        grid->editItem(grid->item(truck, kZjKmText));
        QVERIFY(grid->findChild<QLineEdit*>() == nullptr ||
                !grid->findChild<QLineEdit*>()->isVisible());

        window->btnSaveClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("保存完毕！"));
        QCOMPARE(CardFields(QStringLiteral("8")), QStringLiteral("|0|2023|"));
        QCOMPARE(CardFields(QStringLiteral("9")), QStringLiteral("6602001|0|2026|"));

        // F6 on a card: its figures as of the bookkeeping month (2024-3), a panel of the window.
        window->activateWindow();
        QVERIFY(TestSupport::WaitActive(window));
        bool shown = false;
        bool panel = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = TestSupport::ModalInFront();
            if (w != nullptr && w->objectName() == QStringLiteral("frmJcFz2S_dsp_gdzc")) {
                auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
                shown = memo && memo->toPlainText().contains(QStringLiteral("● 净　　值 ＝"));
                panel = KeyWindow::Is(w) && w->window() == window;
                TestSupport::SaveScreenshot(w, QStringLiteral("JcFz2S_dsp_gdzc"));
                static_cast<QDialog*>(w)->reject();
            }
        });
        grid->setFocus();
        grid->setCurrentCell(truck, kZjMc);
        QTest::keyClick(grid, Qt::Key_F6);
        QVERIFY(shown);
        QVERIFY(panel);
        TestSupport::SaveScreenshot(window, QStringLiteral("JcFz2S_set_zj"));
    }

    // A fast hand in the card of 货车: a figure typed into a cell and Enter rolled over into the
    // first digit of the next cell's figure (Enter pressed, the digit pressed, Enter released, the
    // digit released), the rest of that figure typed after.  Each cell holds its own figure, and
    // 保存 stores both.
    void aFastHandsFiguresStayInTheirCells_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("stored");  // the two fields of the card as saved
        QTest::newRow("开始折旧年 → 月") << int(kZjY1) << "2026"
                                         << "5"
                                         << "f_y1, f_m1|2026|5";
        QTest::newRow("月 → 最后折旧年") << int(kZjM1) << "6"
                                         << "2030"
                                         << "f_m1, f_y2|6|2030";
        QTest::newRow("最后折旧年 → 月") << int(kZjY2) << "2030"
                                         << "8"
                                         << "f_y2, f_m2|2030|8";
        QTest::newRow("月 → 每月折旧额") << int(kZjM2) << "9"
                                         << "1500"
                                         << "f_m2, f_per_per|9|1500";
        QTest::newRow("购买年 → 月") << int(kZjBuyY) << "2022"
                                     << "7"
                                     << "f_buy_y, f_buy_m|2022|7";
    }
    void aFastHandsFiguresStayInTheirCells() {
        QFETCH(int, from);
        QFETCH(QString, typed);
        QFETCH(QString, next);
        QFETCH(QString, stored);
        TestSupport::ProgramWindowRules rules;
        MessageRecorder recorder;
        TfrmJcFz2S_set_zj window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        window.cmbZT->setCurrentIndex(window.cmbZT->findText(QStringLiteral("测试账套")));
        window.cmbZTSelect();
        StringGrid* grid = window.StringGrid1;
        const int truck = RowOf(grid, QStringLiteral("9"));
        grid->setFocus();
        grid->setCurrentCell(truck, from);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(grid),
                                  TestSupport::kHangMs);
        QVERIFY(TestSupport::TypeAndEnter(typed, next.left(1)));
        for (const QChar ch : next.mid(1)) {
            QVERIFY(TestSupport::CharToFocus(QTest::Press, ch));
            QVERIFY(TestSupport::CharToFocus(QTest::Release, ch));
        }
        // A click on 保存 leaves the cell, which takes the figure.
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
        QCOMPARE(grid->Cells(from, truck), typed);
        QCOMPARE(grid->Cells(from + 1, truck), next);
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("保存完毕！")});
        const QStringList parts = stored.split(u'|');
        DbQuery q;
        QVERIFY(q.Open(GetDbFullName(QStringLiteral("cw1.mdb")),
                       QStringLiteral("select %1 from fzkmGL where ID = 9").arg(parts[0])));
        QCOMPARE(
            (QStringList{q.Value(q.FieldName(0)).toString(), q.Value(q.FieldName(1)).toString()}),
            parts.mid(1));
    }

    // 锁定名称列不滚动 keeps 行号 and 资产名称 (the first 8 columns, 1 to 6 hidden) in place
    // while the card columns scroll; unticked, only 行号 stays.
    void theLockedNameColumnDoesNotScroll() {
        MessageRecorder recorder;
        TfrmJcFz2S_set_zj window;
        window.show();
        window.cmbZT->setCurrentIndex(window.cmbZT->findText(QStringLiteral("测试账套")));
        window.cmbZTSelect();
        StringGrid* grid = window.StringGrid1;
        QVERIFY(window.chkLockToMC->isChecked());
        QCoreApplication::processEvents();
        const int locked = grid->ColWidths(0) + grid->ColWidths(kZjMc);  // 35 + 180
        const QImage names = TestSupport::LeftStrip(*grid, locked);
        QScrollBar* bar = grid->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        TestSupport::SaveScreenshot(&window, QStringLiteral("JcFz2S_set_zj_scrolled"));
        QCOMPARE(TestSupport::LeftStrip(*grid, locked), names);
        QVERIFY(TestSupport::HeaderShowsWhole(*grid, kZjMc));

        window.chkLockToMC->click();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(TestSupport::LeftStrip(*grid, grid->ColWidths(0)),
                 names.copy(0, 0, grid->ColWidths(0), names.height()));
        QVERIFY(TestSupport::LeftStrip(*grid, locked) != names);
        QVERIFY(recorder.Texts().isEmpty());
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MyJcFz2S_set_zjTest)
#include "MyJcFz2S_set_zjTest.moc"
