// The descriptions window driven by its component names on a copy of the shipped system
// database: add with save and with cancel, filling the missing codes, delete at once.

#include "accountsets/descriptions/MyQtZy.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "accountsets/descriptions/QtZyCore.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// Reads through a query of its own, so it shows what is stored and not what the window holds as
// pending. A failed open comes back as one row with the error text, which also keeps an isEmpty()
// check from passing by mistake.
QStringList Rows(const QString& sql) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, QStringLiteral("cwSys.mdb"), sql)) {
        return {q->ErrorText()};
    }
    return TestSupport::JoinedRows(*q);
}

}  // namespace

class MyQtZyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        // The test writes to a copy in the scratch folder, so each run starts from the shipped
        // rows.
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        RegisterQtZyWindow();
    }
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmQtZy"));
        // Idle connections go before the folder that holds their database file.
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void addsCancelsFillsAndDeletes() {
        // The later checks that Texts() is empty stand for no step having shown an error.
        MessageRecorder recorder;
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmQtZy"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> created = entry->create();
        auto* window = qobject_cast<TfrmQtZy*>(created.get());
        QVERIFY(window != nullptr);
        window->show();
        QTableView* grid = window->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QVERIFY(grid != nullptr);
        QAbstractItemModel* model = grid->model();
        // The 24 shipped rows are the base for the counts below and for the saved row's id 25.
        QCOMPARE(model->rowCount(), 24);
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->columnWidth(1), 200);
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("摘要短语"));
        QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("五笔码"));
        QVERIFY(window->btnAdd->isEnabled());
        QVERIFY(!window->btnSave->isEnabled());
        const QStringList before = Rows(QStringLiteral("select * from zyGL order by id"));

        grid->setCurrentIndex(model->index(2, 1));
        window->btnAdd->click();
        QCOMPARE(model->rowCount(), 25);
        QVERIFY(!window->btnAdd->isEnabled());
        QVERIFY(window->btnSave->isEnabled() && window->btnCancel->isEnabled());
        QCOMPARE(grid->currentIndex().row(), 2);
        // Goes into the pending row only, so after the cancel the stored rows must still equal
        // `before`.
        model->setData(model->index(2, 1), QStringLiteral("临时摘要"));
        window->btnCancel->click();
        QCOMPARE(model->rowCount(), 24);
        QVERIFY(window->btnAdd->isEnabled());
        QCOMPARE(Rows(QStringLiteral("select * from zyGL order by id")), before);

        window->btnAdd->click();
        // Cancelling reset the model and with it the current cell, so the row is asked from the
        // grid and not taken to be 2 again.
        const int row = grid->currentIndex().row();
        model->setData(model->index(row, 1), QStringLiteral("生产耗用五金配件"));
        window->btnSave->click();
        QVERIFY(recorder.Texts().isEmpty());
        // Saving computes no codes: both fields are empty and only the separator of the joined row
        // remains.
        QCOMPARE(Rows(QStringLiteral("select py, wb from zyGL where id = 25")), QStringList{"|"});
        QCOMPARE(model->rowCount(), 25);

        // Leaves id 3 with one missing code, so that the fill has to compute wb and keep py. The
        // change bypasses the window's query, which sees it only after its reload.
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("update zyGL set wb = '' where id = 3")));
        window->btnPyWb->click();
        // Only the first six of the eight characters count towards py, hence schywj.
        QCOMPARE(
            Rows(QStringLiteral("select py, wb from zyGL where id = 25")),
            QStringList{QStringLiteral("schywj|") + ZyWbCode(QStringLiteral("生产耗用五金配件"))});
        QCOMPARE(Rows(QStringLiteral("select py, wb from zyGL where id = 3")),
                 QStringList{"ffgz|vyau"});
        // btnPyWbClick puts the cursor on the first row, and the delete below relies on it.
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(model->rowCount(), 25);
        const QString shots = qEnvironmentVariable("TAVRIX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            window->grab().save(shots + QStringLiteral("/TfrmQtZy.png"));
        }

        // Read before the delete, because row 0 shows another description afterwards.
        const QString first = model->data(model->index(0, 1)).toString();
        window->btnDel->click();
        QCOMPARE(model->rowCount(), 24);
        QVERIFY(Rows(QStringLiteral("select * from zyGL where mc = '%1'").arg(first)).isEmpty());
        QVERIFY(recorder.Texts().isEmpty());
    }

private:
    // Held by pointer so that cleanup() decides when the folder goes, after the connections are
    // dropped.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MyQtZyTest)
#include "MyQtZyTest.moc"
