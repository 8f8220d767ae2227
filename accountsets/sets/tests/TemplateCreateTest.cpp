// A set created from each accounting system of the shipped cwFrm.mdb receives that system's
// chart, sample items and period-end definitions whole, under the system's code rule.

#include <set>

#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/sets/KjgsRule.h"
#include "accountsets/sets/ZtCreate.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

// Gives each test its own scratch data folder holding copies of the shipped databases, so sets can
// be created and registered there without touching the originals or another test's sets.
class TemplateCreateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because the data folder is part of the process-wide state; setting
        // SysDataDir before it could lose the value.
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString failed;
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir, &failed))
            << failed.toStdString();
    }
    void TearDown() override {
        // Idle pooled connections are dropped while the scratch folder still exists: dir_ is a
        // member, so it is destroyed only after TearDown has run.
        DbDetail::DropIdle();
        ResetProcessState();
    }

    // The rows of a query as lines of tab-joined values, in the query's order.
    static QStringList Rows(const QString& db, const QString& sql, const QVariantList& params) {
        QStringList rows;
        std::unique_ptr<DbQuery> q;
        // A fatal ASSERT needs a function returning void, so a failure is recorded with EXPECT and
        // the null check below keeps the loop from using a missing query.
        EXPECT_TRUE(OpenQuery(q, db, sql, params)) << sql.toStdString();
        if (!q) {
            return rows;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList cells;
            for (int c = 0; c < q->FieldCount(); ++c) {
                cells << q->AsString(q->FieldName(c));
            }
            rows << cells.join(u'\t');
        }
        return rows;
    }

    ScratchDir dir_;
};

TEST_F(TemplateCreateTest, EverySystemGivesItsChartItemsAndDefinitions) {
    std::vector<ZdTemplate> systems;
    ASSERT_TRUE(ReadZdTemplates(&systems));
    // Pins the number of systems in the shipped database, so a system added or removed there needs
    // this number changed. A fatal check, since the loop below proves little on an incomplete
    // list.
    ASSERT_EQ(systems.size(), 24u);
    const QString frm = QStringLiteral("cwFrm.mdb");
    // System numbers that ship with sample items. The check further down works both ways: these
    // must have items and the others must have none.
    const std::set<int> withItems = {24, 25, 28};
    std::set<qint64> ids;
    for (const ZdTemplate& zd : systems) {
        SCOPED_TRACE(zd.zdbh);
        ZtAddInput input;
        input.name = QStringLiteral("账套") + QString::number(zd.zdbh);
        input.beginYear = QStringLiteral("2025");
        input.beginMonth = QStringLiteral("1");
        input.dwmc = QStringLiteral("某某单位") + QString::number(zd.zdbh);
        input.kjgs = zd.kjgs;  // the wizard fixes the rule of a chosen system
        // Built like a line of the system list, number, four spaces, name, because the number is
        // read back from the first five characters: "24    ..." gives "24".
        input.zdEntry = QString::number(zd.zdbh) + QStringLiteral("    ") + zd.mc;
        input.zdChosen = true;
        input.currentYear = 2025;
        ZtCreateResult result;
        // Runs with default options, so no step callback interrupts the creation. A failure here
        // ends the whole test, leaving the remaining systems unchecked.
        ASSERT_TRUE(CreateZt(input, &zd, {}, &result)) << result.message.toStdString();
        // insert() reports false for an id already present, so two sets can't share an id and with
        // it the file name cw<id>.mdb.
        EXPECT_TRUE(ids.insert(result.id).second);
        const QString db = QStringLiteral("cw%1.mdb").arg(result.id);
        const QVariantList system = {zd.zdbh};

        const QStringList zt =
            Rows(QStringLiteral("cwSys.mdb"), QStringLiteral("select kjgs from ztGL where ID = ?"),
                 {result.id});
        EXPECT_EQ(zt, QStringList{zd.kjgs});

        // The chart arrives row for row, search codes included, and fits the set's rule.
        const QString chartColumns = QStringLiteral("dm, mc, py, wb, jc, mj, lb, fx, sx, hb, bz");
        // Both sides use the same column list and the same sort, so the joined lines can be
        // compared by position and a difference in one column shows up as a differing line.
        const QStringList chart =
            Rows(db, QStringLiteral("select %1 from kjkmGL order by dm").arg(chartColumns), {});
        // Without a lower bound, two empty charts would compare equal and the test would pass on
        // nothing.
        EXPECT_GT(chart.size(), 30);
        EXPECT_EQ(chart, Rows(frm,
                              QStringLiteral("select %1 from kjkmGL0 where zdbh = ? order by dm")
                                  .arg(chartColumns),
                              system));
        const KjgsRule rule = ParseKjgs(zd.kjgs);
        // Cells are picked by position in chartColumns: 0 is dm, 2 is py. Reordering that list
        // means changing these indexes too.
        for (const QString& row : chart) {
            const QString dm = row.section(u'\t', 0, 0);
            QString message;
            EXPECT_TRUE(CheckKjdmByRule(rule, dm, &message)) << message.toStdString();
            EXPECT_FALSE(row.section(u'\t', 2, 2).isEmpty())
                << "no search code: " << dm.toStdString();
        }

        // Sample items, for the systems that have them.
        const QString itemColumns = QStringLiteral("bh, mc, py, wb, sx");
        // Sorted by mc after bh, so that items sharing a bh still come in the same order from both
        // databases.
        const QStringList items =
            Rows(db, QStringLiteral("select %1 from fzkmGL order by bh, mc").arg(itemColumns), {});
        EXPECT_EQ(items,
                  Rows(frm,
                       QStringLiteral("select %1 from fzkmGL0 where zdbh = ? order by bh, mc")
                           .arg(itemColumns),
                       system));
        EXPECT_EQ(!items.isEmpty(), withItems.count(zd.zdbh) == 1);

        // The period-end definitions and their source accounts, each a leaf of the new chart.
        const QString mcColumns = QStringLiteral("xh, bh, LB, zy0, iWhen, toKjdm, toKjfx, toUseYe");
        const QStringList definitions =
            Rows(db, QStringLiteral("select %1 from pzautoMcGL2 order by xh").arg(mcColumns), {});
        // Guards the comparison below against two empty results, as the chart's size check does.
        EXPECT_FALSE(definitions.isEmpty());
        EXPECT_EQ(definitions,
                  Rows(frm,
                       QStringLiteral("select %1 from pzautoMcGL2_0 where zdbh = ? order by xh")
                           .arg(mcColumns),
                       system));
        const QStringList lines = Rows(
            db, QStringLiteral("select bh, fromKjdm from pzautoDyGL2 order by bh, fromKjdm"), {});
        EXPECT_EQ(lines,
                  Rows(frm,
                       QStringLiteral("select bh, fromKjdm from pzautoDyGL2_0 where zdbh = ? "
                                      "order by bh, fromKjdm"),
                       system));
        // Selects the offenders, source codes that are not a leaf (mj = 1) of the new chart, so an
        // empty result is the pass and a failure prints the codes at fault.
        EXPECT_EQ(Rows(db,
                       QStringLiteral("select fromKjdm from pzautoDyGL2 where fromKjdm not in "
                                      "(select dm from kjkmGL where mj = 1)"),
                       {}),
                  QStringList());
        // The same check for the target account of each definition.
        EXPECT_EQ(Rows(db,
                       QStringLiteral("select toKjdm from pzautoMcGL2 where toKjdm not in "
                                      "(select dm from kjkmGL where mj = 1)"),
                       {}),
                  QStringList());
        // Nothing else: no vouchers, no balances.
        EXPECT_EQ(Rows(db, QStringLiteral("select ID from pzGL"), {}), QStringList());
        EXPECT_EQ(Rows(db, QStringLiteral("select ID from yeGL"), {}), QStringList());
    }
}

}  // namespace
