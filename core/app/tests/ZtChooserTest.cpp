/*
 * Checks the three functions that fill a combo box, a list box or a check list with account sets
 * from the system database. Each test builds a database from an SQL script, passes an empty query
 * pointer to a fill function and then compares the items, the recorded messages and the query that
 * the function left in the pointer. The three functions share one rule for which sets appear and
 * in what order, so one table of cases serves them all.
 */
#include "core/app/ZtChooser.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"

namespace {

// The first text belongs to lists that include paused sets, the second to lists of active sets
// only.
const QString kAll = QStringLiteral("系统中没有帐套！\n\n请在[帐套管理]-[创建帐套]中增加！");
const QString kActive = QStringLiteral(
    "系统中没有帐套  或 \n\n帐套被暂停而无法更改其中的数据！\n\n注：可在[帐套管理]-[创建帐套]中增加帐套；\n"
    "　　可在[帐套管理]-[删除或暂停帐套]中恢复被暂停的帐套。");

// Each row gives the five values in column order as raw SQL. "'乙', '2', 'cw2.mdb', 0, 1" is set 乙,
// numbered 2, not hidden (IsSelect 0) and paused (pause 1).
QString Sets(std::initializer_list<const char*> rows) {
    QString script;
    for (const char* row : rows) {
        script +=
            QStringLiteral("INSERT INTO ztGL (mc, xh, dbname, IsSelect, pause) VALUES (%1);\n")
                .arg(QString::fromUtf8(row));
    }
    return script;
}

// Returns the texts in display order, so a comparison checks the sorting as well as the selection.
QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << list.item(i)->text();
    }
    return items;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) {
        items << combo.itemText(i);
    }
    return items;
}

}  // namespace

class ZtChooserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ResetProcessState(); }

    void choosersListTheSetsTheWindowMayOffer() {
        // Sets with IsSelect 1 are left out whether or not paused ones are wanted. The number xh
        // is sorted as text, so "10" comes before "9", and two sets numbered "10" keep the order
        // of their IDs. An empty message means that none may be shown.
        const struct {
            const char* label;
            QString script;
            bool includePaused;
            QStringList names;
            QString message;
        } cases[] = {
            {"no set, all", QString(), true, {}, kAll},
            {"no set, active only", QString(), false, {}, kActive},
            {"one paused, all",
             Sets({"'甲', '1', 'cw1.mdb', 0, 0", "'乙', '2', 'cw2.mdb', 0, 1"}),
             true,
             {QStringLiteral("甲"), QStringLiteral("乙")},
             QString()},
            {"one paused, active only",
             Sets({"'甲', '1', 'cw1.mdb', 0, 0", "'乙', '2', 'cw2.mdb', 0, 1"}),
             false,
             {QStringLiteral("甲")},
             QString()},
            {"only set paused", Sets({"'乙', '2', 'cw2.mdb', 0, 1"}), false, {}, kActive},
            {"hidden never, all",
             Sets({"'甲', '1', 'cw1.mdb', 1, 0", "'乙', '2', 'cw2.mdb', 1, 1"}),
             true,
             {},
             kAll},
            {"hidden never, active",
             Sets({"'甲', '1', 'cw1.mdb', 1, 0", "'丙', '3', 'cw3.mdb', 0, 0"}),
             false,
             {QStringLiteral("丙")},
             QString()},
            {"xh as text, then ID",
             Sets({"'九', '9', 'cw1.mdb', 0, 0", "'十', '10', 'cw2.mdb', 0, 0",
                   "'十b', '10', 'cw3.mdb', 0, 0"}),
             true,
             {QStringLiteral("十"), QStringLiteral("十b"), QStringLiteral("九")},
             QString()},
            {"names as stored",
             Sets({"' 甲 ', '1', 'cw1.mdb', 0, 0"}),
             true,
             {QStringLiteral(" 甲 ")},
             QString()},
        };
        for (const auto& c : cases) {
            UiTest::SysDb db(c.script);
            QVERIFY2(db.Ok(), qPrintable(db.Error()));
            // Kind 0 is the combo box, 1 the plain list and 2 the check list. Query, widgets and
            // recorder are new for each kind, so no result carries over.
            for (int kind = 0; kind < 3; ++kind) {
                MessageRecorder recorder;
                std::unique_ptr<DbQuery> qry;
                QComboBox combo;
                QListWidget list;
                bool listed = false;
                QStringList items;
                if (kind == 0) {
                    listed = FillZtComboBox(qry, &combo, c.includePaused);
                    items = Items(combo);
                    // Nothing may be preselected, so the user has to choose. Qt by itself makes
                    // the first item current when items are added to an empty combo box.
                    QCOMPARE(combo.currentIndex(), -1);
                    QVERIFY(combo.currentText().isEmpty());
                } else if (kind == 1) {
                    listed = FillZtListBox(qry, &list, c.includePaused);
                    items = Items(list);
                } else {
                    listed = FillZtCheckListBox(qry, &list, c.includePaused);
                    items = Items(list);
                    for (int i = 0; i < list.count(); ++i) {
                        // The items must offer a check box and start unticked, so no set is chosen
                        // before the user ticks it.
                        QVERIFY(list.item(i)->flags() & Qt::ItemIsUserCheckable);
                        QCOMPARE(list.item(i)->checkState(), Qt::Unchecked);
                    }
                }
                // The return value says whether there is anything to choose, so an empty result
                // gives false even though the query succeeded.
                QVERIFY2(listed == !c.names.isEmpty(), c.label);
                QCOMPARE(items, c.names);
                QCOMPARE(recorder.Texts(),
                         c.message.isEmpty() ? QStringList() : QStringList{c.message});
                QVERIFY2(qry && qry->IsOpen(), c.label);  // the window keeps the query
                // Holds for the empty result too: the query is open with 0 records, which differs
                // from the unreadable database below.
                QCOMPARE(qry->RecordCount(), c.names.size());
            }
        }
    }

    void fillingAgainReplacesTheQueryAndTheItems() {
        UiTest::SysDb db(Sets({"'甲', '1', 'cw1.mdb', 0, 0", "'乙', '2', 'cw2.mdb', 0, 1"}));
        std::unique_ptr<DbQuery> qry;
        QListWidget list;
        QVERIFY(FillZtListBox(qry, &list, true));
        // Selects 乙, the row that the next filling drops, so the refill has to cope with a current
        // row that no longer exists.
        list.setCurrentRow(1);
        QVERIFY(FillZtListBox(qry, &list, false));
        QCOMPARE(qry->RecordCount(), 1);
        QCOMPARE(Items(list), QStringList{QStringLiteral("甲")});
        // The pointer now holds the query for active sets, not the one from the first call.
        QCOMPARE(qry->Sql(), ZtListSql(false));
    }

    void anUnreadableSystemDatabaseIsAnError() {
        // Without the table the query itself fails, which is a different case from a table with no
        // rows.
        UiTest::SysDb db(QStringLiteral("DROP TABLE ztGL;"));
        MessageRecorder recorder;
        std::unique_ptr<DbQuery> qry;
        QComboBox combo;
        QVERIFY(!FillZtComboBox(qry, &combo, true));
        // Exactly one message: the error must not be followed by the text about having no account
        // sets.
        QCOMPARE(recorder.Count(), 1);
        QCOMPARE(recorder.Messages().front().kind, MsgKind::Error);
        QVERIFY(recorder.LastText().startsWith(
            QStringLiteral("无法读取系统数据库 cwSys.mdb 中的账套表！")));
        // Either outcome is accepted, no query at all or one that is not open, so a caller must
        // check both before using it.
        QVERIFY(!qry || !qry->IsOpen());
        QCOMPARE(combo.count(), 0);
    }
};

TAVRIX_QTEST(ZtChooserTest)
#include "ZtChooserTest.moc"
