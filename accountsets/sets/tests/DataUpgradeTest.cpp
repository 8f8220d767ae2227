// The data upgrade in one process: the driver by cw.ini and the sets' levels, the rebuild of a
// set of an earlier version (rows, ids, counters, definitions, saved queries), the conversion of
// old carry-over definitions, the account-code rules, and sets that must fail untouched.

#include "accountsets/sets/DataUpgrade.h"

#include <sys/stat.h>

#include <QFile>

#include <gtest/gtest.h>

#include "accountsets/sets/TemplateRebuild.h"
#include "accountsets/sets/tests/UpgradeFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/dialogs/ProgressDisplay.h"
#include "tests/support/QueryRows.h"

namespace {

using UpgradeFixture::DataRoot;
using UpgradeFixture::Fingerprint;
using UpgradeFixture::Scalar;
using UpgradeFixture::SchemaColumns;
using UpgradeFixture::SchemaOf;
using UpgradeFixture::TableDump;

// A bare file name, where the sets' own databases are passed by the path that root.Db gives.
const QString kSys = QStringLiteral("cwSys.mdb");

// The argument is a function name without parentheses, so ASSERT_DONE(root.Make) becomes
// root.Make(&why_) and fits only calls whose single argument is the reason text. A failed
// ASSERT_TRUE returns from the enclosing function, which must therefore return void. The loop
// makes the macro one statement, and the trailing underscore keeps why_ from hiding a test's own
// why.
#define ASSERT_DONE(call)                               \
    do {                                                \
        QString why_;                                   \
        ASSERT_TRUE(call(&why_)) << why_.toStdString(); \
    } while (false)

// With ver at 84 and upgrade absent or 0 the run must return true at once. The second case has
// blanks on both sides of the values, so "84 " has to count as 84 and "0 " as no request.
TEST(DataUpgradeTest, NothingToDoOpensNoDatabase) {
    const struct {
        const char* label;
        const char* general;
    } cases[] = {
        {"ver 84, no upgrade key", "ver=84"},
        {"blanks around the values", "ver= 84 \nupgrade= 0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataRoot root;
        root.WriteGeneral(QString::fromUtf8(c.general));
        // Nothing here could be opened as a database: any attempt would fail the run.
        SysDataDir = root.Path(QStringLiteral("sysdata/"));
        // root.Make is not called in this test, and QFile creates no folders, so the directory has
        // to exist before the files are written.
        QDir().mkpath(SysDataDir);
        for (const char* name : {"cwSys.mdb", "cwWrk.mdb", "cw1.mdb"}) {
            QFile f(SysDataDir + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // The ini file is compared byte by byte: writing the same values back without their blanks
        // would already fail.
        const QByteArray ini = TestSupport::ReadFile(root.Ini());
        MessageRecorder recorder;
        EXPECT_TRUE(RunDataUpgrade());
        EXPECT_TRUE(recorder.Texts().isEmpty());
        EXPECT_TRUE(TestSupport::ReadFile(root.Ini()) == ini);
        // SQLite puts its rollback journal beside the database under this name, so one lying here
        // would show that a write had begun.
        EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("cwSys.mdb-journal")));
    }
}

// Both sets are built old, and the template's views serve as the mark of a processed set. With
// ver=83, no ver, or upgrade=1 only set 1 (82, below 84) is rebuilt; upgrade=9 rebuilds set 2 as
// well, although its level is already 84.
TEST(DataUpgradeTest, DriverFollowsCwIniAndTheLevels) {
    // Set 1 is old at level 82, set 2 old but marked 84 (it shows whether it was processed).
    const struct {
        const char* label;
        const char* general;
        // Only set 2 needs a column, because set 1 is expected to be processed in every case.
        bool set2Processed;
    } cases[] = {
        {"an old version: the sets below the level", "ver=83", false},
        {"no ver at all", "", false},
        {"upgrade 9 forces every set", "ver=84\nupgrade=9", true},
        {"upgrade 1 with ver 84: the sets below the level", "ver=84\nupgrade=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataRoot root;
        ASSERT_DONE(root.Make);
        QString why;
        ASSERT_TRUE(root.AddSet(1, QStringLiteral("甲"), 82, true, &why)) << why.toStdString();
        ASSERT_TRUE(root.AddSet(2, QStringLiteral("乙"), 84, true, &why)) << why.toStdString();
        root.WriteGeneral(QString::fromUtf8(c.general));
        const QStringList set2Before = Fingerprint(root.Db(2));
        MessageRecorder recorder;
        EXPECT_TRUE(RunDataUpgrade());
        EXPECT_TRUE(recorder.Texts().isEmpty()) << recorder.LastText().toStdString();
        EXPECT_TRUE(root.HasTemplateViews(1));
        EXPECT_EQ(root.HasTemplateViews(2), c.set2Processed);
        // A processed set has new definitions, so the comparison with the earlier fingerprint
        // holds only for a skipped one.
        if (!c.set2Processed) {
            EXPECT_EQ(Fingerprint(root.Db(2)), set2Before);
        }
        EXPECT_EQ(root.Level(1), QStringLiteral("84"));
        EXPECT_EQ(root.Level(2), QStringLiteral("84"));
        // The key must be gone from the file, not merely set to 0; otherwise the request would be
        // found again at the next start.
        EXPECT_EQ(root.General(QStringLiteral("upgrade")), QStringLiteral("<absent>"));
        // This holds also for the case that started without a ver key, so the run has to add it.
        EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("84"));
    }
}

// With no set registered the run succeeds and takes the upgrade key away, but ver stays at 80:
// unlike in the driver test, it is not raised to 84.
TEST(DataUpgradeTest, WithoutSetsOnlyTheUpgradeKeyGoes) {
    DataRoot root;
    ASSERT_DONE(root.Make);
    root.WriteGeneral(QStringLiteral("ver=80\nupgrade=9"));
    MessageRecorder recorder;
    EXPECT_TRUE(RunDataUpgrade());
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_EQ(root.General(QStringLiteral("upgrade")), QStringLiteral("<absent>"));
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("80"));
}

// The template cwWrk.mdb is tested before any set is touched. Set 1 is below the level and
// upgrade=9 forces it too, so its unchanged fingerprint and level can only come from stopping
// early.
TEST(DataUpgradeTest, ATemplateWithoutKmj8StopsBeforeAnything) {
    DataRoot root;
    ASSERT_DONE(root.Make);
    QString why;
    ASSERT_TRUE(root.AddSet(1, QStringLiteral("甲"), 82, true, &why)) << why.toStdString();
    ASSERT_TRUE(ExecSql(QStringLiteral("cwWrk.mdb"), QStringLiteral("drop view kmj8")));
    root.WriteGeneral(QStringLiteral("ver=83\nupgrade=9"));
    const QStringList before = Fingerprint(root.Db(1));
    MessageRecorder recorder;
    EXPECT_FALSE(RunDataUpgrade());
    // The whole list is compared, so this must be the only message; a further one for set 1 would
    // fail.
    EXPECT_EQ(recorder.Texts(),
              QStringList{QStringLiteral(
                  "您的系统数据[cwWrk.mdb]不正确（可能是由不正确的升级导致的），\n\n处理方法：\n\n"
                  "先用新版本再次升级（将自动解决该问题）。\n然后再运行财务软件。")});
    EXPECT_EQ(Fingerprint(root.Db(1)), before);
    EXPECT_EQ(root.Level(1), QStringLiteral("82"));
    // Both keys keep their values, so the next start finds the same work still to be done.
    EXPECT_EQ(root.General(QStringLiteral("upgrade")), QStringLiteral("9"));
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("83"));
}

// Set 2 is the yardstick: it has the same books but is left as made, and the first run passes over
// it because its level is 84 and no upgrade key is given. Nearly every check on the upgraded set 1
// is therefore a comparison with set 2, or with a dump of set 1 taken before the run.
TEST(DataUpgradeTest, AnOldSetGetsTodaysDefinitionsWithEveryRowAndId) {
    DataRoot root;
    ASSERT_DONE(root.Make);
    QString why;
    // The same books as a set made today (set 2) and as an old one (set 1).
    ASSERT_TRUE(root.AddSet(1, QStringLiteral("旧账套"), 82, false, &why)) << why.toStdString();
    ASSERT_TRUE(root.AddSet(2, QStringLiteral("新账套"), 84, false, &why)) << why.toStdString();
    const QString oldDb = root.Db(1);
    const QString today = root.Db(2);
    // The column bz is left out because the old set has none: naming it in the dump taken before
    // the run would fail.
    const QStringList pzColumns = SchemaColumns(QStringLiteral("pzGL"), {QStringLiteral("bz")});
    const QStringList fzColumns = SchemaColumns(QStringLiteral("fzkmGL"));
    ASSERT_TRUE(UpgradeFixture::MakeOldAccountSet(oldDb, &why)) << why.toStdString();
    const QStringList pzBefore = TableDump(oldDb, QStringLiteral("pzGL"), pzColumns);
    // The column oldNote exists only in the old set. It is dumped with the ID so that a value that
    // moved to another row is noticed.
    const QStringList notesBefore =
        TableDump(oldDb, QStringLiteral("pzGL"), {QStringLiteral("ID"), QStringLiteral("oldNote")});
    const QString seqBefore = Scalar(oldDb, QStringLiteral("select seq from sqlite_sequence "
                                                           "where name = 'pzGL'"));
    // The counter has to be above the highest ID, or the later check would prove nothing. With a
    // highest ID of 100 and a counter of 105, copying the rows alone would leave the counter at
    // 100, and the ids 101 to 105 would be given out a second time.
    ASSERT_GT(seqBefore.toInt(), Scalar(oldDb, QStringLiteral("select max(ID) from pzGL")).toInt());
    // A precondition: the old set really stores these codes as integers. Only then does the later
    // match with today's yeGL show that they were turned back into text.
    ASSERT_EQ(Scalar(oldDb, QStringLiteral("select typeof(kjdm) from yeGL limit 1")),
              QStringLiteral("integer"));
    root.WriteGeneral(QStringLiteral("ver=83"));

    RecordingProgressDisplay progress;
    MessageRecorder recorder;
    ASSERT_TRUE(RunDataUpgrade()) << recorder.LastText().toStdString();
    // One progress display serves the whole run, is closed at its end, and has its upper bar at
    // the maximum, so the announced number of steps was also carried out.
    EXPECT_FALSE(progress.open);
    EXPECT_EQ(progress.created, 1);
    EXPECT_EQ(progress.upper.position, progress.upper.maximum);

    // SQLite's own check of pages and indexes answers with the single row "ok" when it finds
    // nothing.
    EXPECT_EQ(Scalar(oldDb, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    // Every line with its id and values; the column the old set lacked has its default.
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("pzGL"), pzColumns), pzBefore);
    EXPECT_EQ(Scalar(oldDb, QStringLiteral("select count(*) from pzGL where bz is not null")),
              QStringLiteral("0"));
    // The column of its own stays, with its values and its text comparison.
    EXPECT_EQ(
        TableDump(oldDb, QStringLiteral("pzGL"), {QStringLiteral("ID"), QStringLiteral("oldNote")}),
        notesBefore);
    // The counts for 'EVEN' and 'Even' agree only while the column compares without regard to
    // case. Had the rebuild lost the collation, 'EVEN' would find no row.
    EXPECT_EQ(Scalar(oldDb, QStringLiteral("select count(*) from pzGL where oldNote = 'EVEN'")),
              Scalar(oldDb, QStringLiteral("select count(*) from pzGL where oldNote = 'Even'")));
    // Without this the two counts above could agree by both being 0.
    EXPECT_NE(Scalar(oldDb, QStringLiteral("select count(*) from pzGL where oldNote = 'EVEN'")),
              QStringLiteral("0"));
    // The next line gets an id above every id handed out before.
    EXPECT_EQ(Scalar(oldDb, QStringLiteral("select seq from sqlite_sequence where name = 'pzGL'")),
              seqBefore);
    // Codes are text again; the items have the card columns with their defaults.
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("yeGL")), TableDump(today, QStringLiteral("yeGL")));
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("kjkmGL")),
              TableDump(today, QStringLiteral("kjkmGL")));
    // Only ID and name are compared here; the card columns that the old set lacked are checked for
    // their defaults in the next query.
    EXPECT_EQ(
        TableDump(oldDb, QStringLiteral("fzkmGL"), {QStringLiteral("ID"), QStringLiteral("mc")}),
        TableDump(today, QStringLiteral("fzkmGL"), {QStringLiteral("ID"), QStringLiteral("mc")}));
    // The conditions are joined by or, so one row with a single wrong column already makes the
    // count differ from 0.
    EXPECT_EQ(Scalar(oldDb, QStringLiteral("select count(*) from fzkmGL where f_y1 <> 0 or "
                                           "f_per_per <> 0 or wbMC is not null")),
              QStringLiteral("0"));
    // Definitions, indexes, views, triggers, the registry and the statistics are the
    // template's: every object of today's set is there as it is (the old set has pzGL with its
    // column of its own, and nothing else of its own).
    QStringList oldSchema = SchemaOf(oldDb);
    QStringList todaySchema = SchemaOf(today);
    // The bars are escaped because a plain one means "or" in a regular expression, and the anchor
    // keeps out entries that only mention the table further on. If nothing matches, value(0) gives
    // an empty string and the next check fails instead of an index running out of range.
    const QString pzOld =
        oldSchema.filter(QRegularExpression(QStringLiteral("^table\\|pzGL\\|"))).value(0);
    EXPECT_TRUE(pzOld.contains(QLatin1String("\"oldNote\" VARCHAR(10) COLLATE NOCASE")))
        << pzOld.toStdString();
    // The pzGL definition is taken out of both lists because the two rightly differ by oldNote.
    // What remains must be equal entry for entry, in the same order.
    oldSchema.removeAll(pzOld);
    todaySchema.removeAll(
        todaySchema.filter(QRegularExpression(QStringLiteral("^table\\|pzGL\\|"))).value(0));
    EXPECT_EQ(oldSchema, todaySchema);
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("sysQueryParams")),
              TableDump(today, QStringLiteral("sysQueryParams")));
    // The table sqlite_stat1 holds the figures that ANALYZE gathers for SQLite's query planner.
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("sqlite_stat1")),
              TableDump(today, QStringLiteral("sqlite_stat1")));
    // The ledgers read the books as in the set made today.
    for (const char* query : {"ZbmxA13", "Zbzz13"}) {
        SCOPED_TRACE(query);
        const QVariantList params{QStringLiteral("1001"), QStringLiteral("6602999"), 2023};
        std::unique_ptr<DbQuery> a;
        std::unique_ptr<DbQuery> b;
        // Both queries get the same parameters, and the reason is streamed only when the assertion
        // fails, after OpenQuery has run.
        ASSERT_TRUE(OpenQuery(a, oldDb, QStringLiteral("select * from ") + query, params))
            << a->ErrorText().toStdString();
        ASSERT_TRUE(OpenQuery(b, today, QStringLiteral("select * from ") + query, params));
        // Two empty results would also be equal, so a minimum number of rows is required before
        // the comparison counts.
        EXPECT_GT(a->RecordCount(), 10);
        EXPECT_EQ(TestSupport::JoinedRows(*a), TestSupport::JoinedRows(*b));
    }
    // The month sums, which the old set lacked, are those of its lines, as in the set made today.
    EXPECT_GT(Scalar(oldDb, QStringLiteral("select count(*) from pzYjGL")).toInt(), 10);
    // Both sides are dumps of all columns, and the count above ensures that this does not compare
    // two empty tables.
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("pzYjGL")),
              TableDump(today, QStringLiteral("pzYjGL")));
    // The old carry-over definitions are period-end definitions now.
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("pzautoMcGL2"),
                        {QStringLiteral("xh"), QStringLiteral("bh"), QStringLiteral("LB"),
                         QStringLiteral("zy0"), QStringLiteral("iWhen"), QStringLiteral("toKjdm"),
                         QStringLiteral("toKjfx")}),
              (QStringList{QStringLiteral("1|1|'2'|'结转本年利润'|2|'4103'|1"),
                           QStringLiteral("2|2|'2'|'结转成本'|0|'6401'|0")}));
    // The column bh ties the lines to their definition: definition 1 draws on the two accounts
    // 6001 and 6602, definition 2 on 1405 alone.
    EXPECT_EQ(TableDump(oldDb, QStringLiteral("pzautoDyGL2"),
                        {QStringLiteral("bh"), QStringLiteral("fromKjdm"),
                         QStringLiteral("fromKjfx"), QStringLiteral("fromFzdm1")}),
              (QStringList{QStringLiteral("1|'6001'|1|0"), QStringLiteral("1|'6602'|0|0"),
                           QStringLiteral("2|'1405'|0|0")}));

    // A second run changes nothing at all.
    const QByteArray upgraded = TestSupport::ReadFile(oldDb);
    const QStringList systemRows = TableDump(kSys, QStringLiteral("ztGL"));
    // Only upgrade=9 brings sets already at level 84 back into the run; with ver=84 alone it would
    // end before opening them, and the test would prove nothing.
    root.WriteGeneral(QStringLiteral("ver=84\nupgrade=9"));
    ASSERT_TRUE(RunDataUpgrade());
    // The recorder was not cleared in between, so this covers the messages of both runs.
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_TRUE(TestSupport::ReadFile(oldDb) == upgraded) << "the second run wrote to the set";
    EXPECT_EQ(TableDump(kSys, QStringLiteral("ztGL")), systemRows);
}

// A new-style table that is already there wins: in the second case only its row with bh 7 remains,
// and nothing from the old tables is added to it. In the third case 99999 is above 32767, the
// largest signed 16-bit value, and the whole set must fail rather than lose one definition.
TEST(DataUpgradeTest, OldCarryOverTablesAreConvertedOrDropped) {
    const struct {
        const char* label;
        const char* setUp;  // run on an old set (which holds pzjzMcGL, pzjzDyGL)
        bool ok;
        // Rows are joined by semicolons and columns by bars. "1|'2'|2|1;2|'2'|0|0" thus means two
        // definitions, the first with timing 2 and direction 1, the second with 0 for both.
        const char* headRows;  // pzautoMcGL2 afterwards: bh|LB|iWhen|toKjfx
    } cases[] = {
        {"only the old tables: converted", "", true, "1|'2'|2|1;2|'2'|0|0"},
        {"pzautoMcGL2 already there: dropped without conversion",
         "CREATE TABLE pzautoMcGL2 (id INTEGER PRIMARY KEY AUTOINCREMENT, bh SMALLINT, LB "
         "VARCHAR(20), iWhen SMALLINT, toKjfx SMALLINT);"
         "INSERT INTO pzautoMcGL2 (bh, LB, iWhen, toKjfx) VALUES (7, '0', 1, 0)",
         true, "7|'0'|1|0"},
        {"a timing that no short holds: the set fails, untouched",
         "UPDATE pzjzMcGL SET bz = '99999' WHERE bh = 2", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataRoot root;
        ASSERT_DONE(root.Make);
        QString why;
        ASSERT_TRUE(root.AddSet(1, QStringLiteral("甲"), 82, true, &why)) << why.toStdString();
        // The connection lives only in this block, so it is gone before the run opens the same
        // file.
        if (*c.setUp != '\0') {
            DbConnection conn;
            ASSERT_TRUE(conn.Open(root.Db(1)));
            ASSERT_TRUE(conn.ExecScript(QString::fromUtf8(c.setUp), &why)) << why.toStdString();
        }
        root.WriteGeneral(QStringLiteral("ver=83"));
        // Taken after the set-up, so in the failing case the changed value 99999 must itself still
        // be there afterwards.
        const QStringList before = Fingerprint(root.Db(1));
        MessageRecorder recorder;
        EXPECT_EQ(RunDataUpgrade(), c.ok);
        if (!c.ok) {
            ASSERT_EQ(recorder.Count(), 1);
            // Only the start of the message is fixed, which names the set; the reason follows
            // after the blank line.
            EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("账套【甲】升级失败！\n\n")))
                << recorder.LastText().toStdString();
            EXPECT_EQ(Fingerprint(root.Db(1)), before);
            EXPECT_EQ(root.Level(1), QStringLiteral("82"));
            EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("83"));
            // A failed set keeps its old tables, so the checks below do not apply to it.
            continue;
        }
        EXPECT_TRUE(recorder.Texts().isEmpty());
        EXPECT_EQ(TableDump(root.Db(1), QStringLiteral("pzautoMcGL2"),
                            {QStringLiteral("bh"), QStringLiteral("LB"), QStringLiteral("iWhen"),
                             QStringLiteral("toKjfx")})
                      .join(u';'),
                  QString::fromUtf8(c.headRows));
        const QStringList tables = SchemaOf(root.Db(1), {QStringLiteral("table")});
        for (const char* gone : {"pzjzMcGL", "pzjzDyGL", "pzautoMcGL", "pzautoDyGL"}) {
            // The closing bar ends the table name. Without it the search for pzautoMcGL would also
            // find pzautoMcGL2, which has to stay.
            EXPECT_TRUE(
                tables.filter(QStringLiteral("table|%1|").arg(QString::fromLatin1(gone))).isEmpty())
                << gone;
        }
    }
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so " 12年末"
// gives 12. Text that does not begin with a digit, "-1" and the empty string included, counts as 0
// and succeeds. Only a number above 32767 is refused.
TEST(DataUpgradeTest, LeadingWholeNumbers) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"2", true, 2},  {" 12年末", true, 12}, {"x", true, 0},         {"", true, 0},
        {"-1", true, 0}, {"0 借", true, 0},     {"32767", true, 32767}, {"32768", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -5, so a function that succeeds without writing its result is caught.
        int value = -5;
        EXPECT_EQ(LeadingWholeNumber(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        // After a refusal the value is not looked at, so callers cannot count on its content.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The sets have no databases, so the run works on the system database alone: it lengthens the code
// rules, raises the levels and exchanges the currency-rate table.
TEST(DataUpgradeTest, CodeRulesGetTheirAddedLevelsAndTheRateTableIsReplaced) {
    DataRoot root;
    ASSERT_DONE(root.Make);
    // The two lists are paired by position. Rules with further levels of 2 grow to eight digits
    // (4222 becomes 42222222, sum 18), those with levels of 3 to six (4333 becomes 433333, sum
    // 19). A rule already that long stays, so does 43, and the blank before " 4333" is dropped.
    const QStringList rules{"4222",   "42222",    "4333", "32222", "33333",
                            "433333", "42222222", "43",   " 4333"};
    const QStringList expected{"42222222", "42222222", "433333", "32222222", "333333",
                               "433333",   "42222222", "43",     "433333"};
    QString why;
    for (int i = 0; i < rules.size(); ++i) {
        // Sets whose databases are missing: nothing to upgrade, they reach the level all the same.
        ASSERT_TRUE(root.Register(i + 1, QStringLiteral("账套%1").arg(i + 1),
                                  QStringLiteral("cw%1.mdb").arg(i + 1), 82, &why, rules[i]))
            << why.toStdString();
    }
    // These two statements put the system database into its old state, with wbGL and without
    // wbGL2; the run has to reverse both.
    ASSERT_TRUE(ExecSql(kSys, QStringLiteral("drop table wbGL2")));
    ASSERT_TRUE(ExecSql(kSys, QStringLiteral("create table wbGL (id integer, mc varchar(20))")));
    root.WriteGeneral(QStringLiteral("ver=83"));
    MessageRecorder recorder;
    ASSERT_TRUE(RunDataUpgrade());
    EXPECT_TRUE(recorder.Texts().isEmpty());
    // The expected text is built in the form of the dump, each rule in quotes and separated by
    // commas. Set i + 1 carries rules[i], so the rows must also come in the order of the sets.
    EXPECT_EQ(TableDump(kSys, QStringLiteral("ztGL"), {QStringLiteral("kjgs")}).join(u','),
              QStringLiteral("'") + expected.join(QStringLiteral("','")) + QStringLiteral("'"));
    // The list constructor repeats "84" once for each set, so a missing or an additional row fails
    // too.
    EXPECT_EQ(TableDump(kSys, QStringLiteral("ztGL"), {QStringLiteral("bbMode")}),
              QStringList(rules.size(), QStringLiteral("84")));
    const QStringList tables = SchemaOf(kSys, {QStringLiteral("table")});
    EXPECT_TRUE(tables.filter(QStringLiteral("table|wbGL|")).isEmpty());
    EXPECT_EQ(tables.filter(QStringLiteral("table|wbGL2|")).size(), 1);
    // Called directly, the rule function gives the same answer that the run wrote for the set with
    // 4333.
    EXPECT_EQ(UpgradedKjgs(QStringLiteral("4333")), QStringLiteral("433333"));
}

// Five sets go through one run, and four of them fail for different reasons. Each failure must
// give its own message, leave its file as it was, and not keep the run from reaching the sets
// after it.
TEST(DataUpgradeTest, ForeignDamagedAndBusySetsFailUntouchedTheOthersGoOn) {
    DataRoot root;
    ASSERT_DONE(root.Make);
    QString why;
    ASSERT_TRUE(root.AddSet(1, QStringLiteral("好账套"), 82, true, &why)) << why.toStdString();
    // 2: not a database at all; 3: a database of another kind; 4: damaged pages; 5: held by
    // another connection for longer than the wait.
    QFile text(root.Db(2));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("这不是数据库\n");
    text.close();
    // This file is a sound SQLite database, so simply being able to open it must not be enough for
    // it to be taken as a set. QFile::copy does not overwrite, hence the need that set 3 has no
    // file yet.
    ASSERT_TRUE(QFile::copy(SysDataDir + QStringLiteral("cwFrm.mdb"), root.Db(3)));
    ASSERT_TRUE(root.AddSet(4, QStringLiteral("坏账套"), 82, true, &why)) << why.toStdString();
    {
        QFile damaged(root.Db(4));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        const qint64 pages = damaged.size() / 4096;
        // More than 8 blocks are needed so that the loop below spoils at least blocks 2, 5 and 8.
        ASSERT_GT(pages, 8);
        // Blocks count from 0, so the first write goes to byte 2 * 4096 + 8 = 8200. Blocks 0 and 1
        // are left alone, which keeps the file header intact: the file still looks like a
        // database, and the damage lies deeper.
        for (qint64 page = 2; page < pages; page += 3) {
            damaged.seek(page * 4096 + 8);
            damaged.write(QByteArray(64, '\x5a'));
        }
    }
    ASSERT_TRUE(root.AddSet(5, QStringLiteral("忙账套"), 82, true, &why)) << why.toStdString();
    // These two are only entered in the register, since their files were laid down by hand above.
    for (int id : {2, 3}) {
        ASSERT_TRUE(root.Register(id, QStringLiteral("账套%1").arg(id),
                                  QStringLiteral("cw%1.mdb").arg(id), 82, &why));
    }
    root.WriteGeneral(QStringLiteral("ver=83"));
    // Raw bytes are kept instead of a fingerprint, because sets 2 and 4 cannot be relied on to be
    // readable as databases.
    QMap<int, QByteArray> bytes;
    for (int id : {2, 3, 4, 5}) {
        bytes[id] = TestSupport::ReadFile(root.Db(id));
    }
    DbConnection holder;
    ASSERT_TRUE(holder.Open(root.Db(5)));
    DbTransaction held(holder);
    // If the transaction were not active, set 5 would be free and would simply be upgraded. It has
    // to stay open until the run has returned.
    ASSERT_TRUE(held.IsActive());

    MessageRecorder recorder;
    UpgradeOptions options;
    // The holder does not let go during the run, so a longer wait would only slow the test down.
    options.lockWaitMs = 300;
    EXPECT_FALSE(RunDataUpgrade(options));
    const QStringList texts = recorder.Texts();
    // This must be an assertion that ends the test, since the loop below reads four entries by
    // index. The messages are expected in the order of the set ids.
    ASSERT_EQ(texts.size(), 4) << texts.join(u'\n').toStdString();
    const QStringList names{QStringLiteral("账套2"), QStringLiteral("账套3"),
                            QStringLiteral("坏账套"), QStringLiteral("忙账套")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(texts[i].startsWith(UpgradeMsgSetFailed(names[i]) + QStringLiteral("\n\n")))
            << texts[i].toStdString();
    }
    EXPECT_TRUE(texts[3].contains(QStringLiteral("正被另一个程序使用"))) << texts[3].toStdString();
    EXPECT_TRUE(root.HasTemplateViews(1));
    // The sound set keeps its success: the failures of the others do not take its new level back.
    EXPECT_EQ(root.Level(1), QStringLiteral("84"));
    // The lock and its connection go before the files are read again and before the second run,
    // which needs set 5 free.
    held.Rollback();
    holder.Close();
    for (int id : {2, 3, 4, 5}) {
        EXPECT_TRUE(TestSupport::ReadFile(root.Db(id)) == bytes[id]) << "set " << id << " changed";
        EXPECT_EQ(root.Level(id), QStringLiteral("82")) << id;
    }
    // One failed set is enough to hold ver at 83, and this is what makes the next start try again.
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("83"));

    // Once the busy set is free and the others are mended, the next start finishes the work.
    ASSERT_TRUE(ExecSql(kSys, QStringLiteral("delete from ztGL where ID in (2, 3, 4)")));
    // The recorder still holds the four messages of the first run.
    recorder.Clear();
    EXPECT_TRUE(RunDataUpgrade(options));
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_TRUE(root.HasTemplateViews(5));
    EXPECT_EQ(root.Level(5), QStringLiteral("84"));
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("84"));
}

// The trigger is the delicate part. If it were already active while the lines of pzGL are copied,
// each copied line would add a row to monthTotals, so the definitions may take effect only after
// the rows are in place.
TEST(DataUpgradeTest, ATemplateTableTheSetLacksArrivesWithItsRowsIndexesAndTriggers) {
    DataRoot root;
    ASSERT_DONE(root.Make);
    QString why;
    // The set is not made old, only marked 82, which is enough for the run to rebuild it. It is
    // added before the template changes.
    ASSERT_TRUE(root.AddSet(1, QStringLiteral("甲"), 82, false, &why)) << why.toStdString();
    // A table of a later template, with a trigger on pzGL that fills it.
    DbConnection tpl;
    ASSERT_TRUE(tpl.Open(SysDataDir + QStringLiteral("cwWrk.mdb")));
    ASSERT_TRUE(tpl.ExecScript(
        QStringLiteral(
            "CREATE TABLE monthTotals (year SMALLINT, month SMALLINT, kjdm VARCHAR(20), "
            "jf DOUBLE DEFAULT 0);"
            "CREATE INDEX monthTotals_key ON monthTotals (year, month, kjdm);"
            "INSERT INTO monthTotals (year, month, kjdm, jf) VALUES (0, 0, 'template', 0);"
            "CREATE TRIGGER pzGL_monthTotals AFTER INSERT ON pzGL BEGIN "
            "INSERT INTO monthTotals (year, month, kjdm, jf) "
            "VALUES (new.year, new.month, new.kjdm, new.jfJE); END"),
        &why))
        << why.toStdString();
    // The template is closed again before the run has to read it.
    tpl.Close();
    root.WriteGeneral(QStringLiteral("ver=83"));
    const QStringList pzBefore = TableDump(root.Db(1), QStringLiteral("pzGL"));
    MessageRecorder recorder;
    ASSERT_TRUE(RunDataUpgrade()) << recorder.LastText().toStdString();
    EXPECT_EQ(TableDump(root.Db(1), QStringLiteral("pzGL")), pzBefore);
    // Exactly the one row of the template is expected. Any further row would come from the trigger
    // firing during the rebuild.
    EXPECT_EQ(TableDump(root.Db(1), QStringLiteral("monthTotals")),
              QStringList{QStringLiteral("0|0|'template'|0.0")});
    EXPECT_TRUE(root.HasTemplateViews(1));
    EXPECT_EQ(SchemaOf(root.Db(1), {QStringLiteral("index")})
                  .filter(QStringLiteral("monthTotals_key"))
                  .size(),
              1);
    // An ordinary insert afterwards must fire the trigger: jfJE 12.5 arrives as jf 12.5. The
    // template's own row has year 0, so the query for 2024 sees only the new one.
    ASSERT_TRUE(ExecSql(root.Db(1), QStringLiteral("insert into pzGL (year, month, kjdm, jfJE) "
                                                   "values (2024, 5, '1001', 12.5)")));
    EXPECT_EQ(Scalar(root.Db(1), QStringLiteral("select jf from monthTotals where year = 2024")),
              QStringLiteral("12.5"));
}

}  // namespace
