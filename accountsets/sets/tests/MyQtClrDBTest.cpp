// The compaction window driven by its component names: the sets listed (paused ones too, hidden
// ones not), 全选 and 全不选, 开始清理 with nothing ticked, with a set held by another connection
// and with a set whose database is missing.

#include "accountsets/sets/MyQtClrDB.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QStringList Ticked(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->checkState() == Qt::Checked) {
            names << list.item(i)->text();
        }
    }
    return names;
}

QString FreePages(const QString& db) {
    std::unique_ptr<DbQuery> q;
    return OpenQuery(q, db, QStringLiteral("pragma freelist_count")) ? q->ValueAt(1, 0).toString()
                                                                     : q->ErrorText();
}

}  // namespace

class MyQtClrDBTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        const struct {
            int id;
            const char* mc;
            int pause;
            int hidden;
        } sets[] = {
            {1, "甲公司", 0, 0}, {2, "乙公司", 1, 0}, {3, "丙公司", 0, 0}, {4, "丁公司", 0, 1}};
        for (const auto& s : sets) {
            const QString db = QStringLiteral("cw%1.mdb").arg(s.id);
            QString why;
            if (s.id != 3) {
                QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + db, &why),
                         qPrintable(why));
                DbConnection conn;
                QVERIFY(conn.Open(SysDataDir + db));
                QVERIFY(conn.ExecScript(QStringLiteral(
                    "CREATE TABLE junk AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                    "FROM n WHERE i < 100) SELECT randomblob(1000) AS b FROM n; DROP TABLE junk")));
            }
            QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                            QStringLiteral("insert into ztGL (ID, mc, xh, dbname, pause, IsSelect) "
                                           "values (?, ?, ?, ?, ?, ?)"),
                            {s.id, QString::fromUtf8(s.mc), QStringLiteral("00%1").arg(s.id), db,
                             s.pause, s.hidden}));
        }
        RegisterQtClrDbWindow();
    }
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmQtClrDB"));
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void compactsTheTickedSetsAndNamesTheFailedOnes() {
        MessageRecorder recorder;
        std::unique_ptr<QDialog> created =
            FindCommandWindow(QStringLiteral("TfrmQtClrDB"))->create();
        auto* window = qobject_cast<TfrmQtClrDB*>(created.get());
        QVERIFY(window != nullptr);
        window->show();
        QCOMPARE(window->windowTitle(), QStringLiteral("清理数据"));
        QCOMPARE(window->Label1->text(), QStringLiteral("系统中现有账套："));
        QListWidget* list = window->CheckListBox1;
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("甲公司"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("乙公司"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("丙公司"));
        QVERIFY(Ticked(*list).isEmpty());
        QVERIFY(!window->ProgressBar1->isVisible());
        window->btnALLYes->click();
        QCOMPARE(Ticked(*list).size(), 3);
        window->btnALLNot->click();
        QVERIFY(Ticked(*list).isEmpty());
        window->btnStart->click();
        QVERIFY(recorder.Texts().isEmpty());

        // Set 2 is held by another connection; set 3 has no database.
        DbConnection holder;
        QVERIFY(holder.Open(SysDataDir + QStringLiteral("cw2.mdb")));
        auto held = std::make_unique<DbTransaction>(holder);
        QVERIFY(held->IsActive());
        const QString before2 = FreePages(SysDataDir + QStringLiteral("cw2.mdb"));
        QVERIFY(before2 != QStringLiteral("0"));
        window->btnALLYes->click();
        TestSupport::SaveScreenshot(window, QStringLiteral("TfrmQtClrDB"));
        window->btnStart->click();
        QCOMPARE(recorder.Count(), 1);
        QVERIFY2(recorder.LastText().startsWith(
                     QStringLiteral("清理完毕！\n\n以下账套未能清理：\n丙公司：")),
                 qPrintable(recorder.LastText()));
        QVERIFY(!recorder.LastText().contains(QStringLiteral("乙公司")));
        QVERIFY(!window->ProgressBar1->isVisible());
        QCOMPARE(window->ProgressBar1->value(), 3);
        QCOMPARE(FreePages(SysDataDir + QStringLiteral("cw1.mdb")), QStringLiteral("0"));
        held.reset();
        holder.Close();
        QCOMPARE(FreePages(SysDataDir + QStringLiteral("cw2.mdb")), before2);

        // Only set 1 ticked: nothing to report.
        recorder.Clear();
        window->btnALLNot->click();
        list->item(0)->setCheckState(Qt::Checked);
        window->btnStart->click();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("清理完毕！")});
    }

    void worksFromTheKeyboard() {
        MessageRecorder recorder;
        TfrmQtClrDB window;
        window.show();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QCOMPARE(QApplication::focusWidget(), window.CheckListBox1);
        QTest::keyClick(window.CheckListBox1, Qt::Key_Space);
        QCOMPARE(window.CheckListBox1->item(0)->checkState(), Qt::Checked);
        for (QPushButton* next :
             {window.btnALLYes, window.btnALLNot, window.btnStart, window.btnClose}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MyQtClrDBTest)
#include "MyQtClrDBTest.moc"
