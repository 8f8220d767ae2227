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
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "accountsets/chart/ZjCardCore.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GridChecks.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"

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

        // F6 on a card: its figures as of the bookkeeping month (2024-3).
        bool shown = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QStringLiteral("frmJcFz2S_dsp_gdzc") && w->isVisible()) {
                    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
                    shown = memo && memo->toPlainText().contains(QStringLiteral("● 净　　值 ＝"));
                    TestSupport::SaveScreenshot(w, QStringLiteral("JcFz2S_dsp_gdzc"));
                    static_cast<QDialog*>(w)->reject();
                }
            }
        });
        grid->setCurrentCell(truck, kZjMc);
        QTest::keyClick(grid, Qt::Key_F6);
        QVERIFY(shown);
        TestSupport::SaveScreenshot(window, QStringLiteral("JcFz2S_set_zj"));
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
