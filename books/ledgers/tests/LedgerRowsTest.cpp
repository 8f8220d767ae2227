/*
 * Checks the texts and SQL that LedgerRows hands out: captions for row flags, month-range
 * statements for a query name, and the ORDER BY list of a query. The last test ties those lists to
 * the shipped cwWrk.mdb: it walks the views in sqlite_master and compares each view's own ordering
 * with LedgerRows::OrderBy, both first evened out by PlainOrderList. Views without a list are
 * passed over, so the closing set of names proves which ones were really compared.
 */
#include "books/ledgers/LedgerRows.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/base/Codes.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace {

// An ORDER BY list with each term's table qualifier ("a.kjdm") and planner hint ("+a.year")
// taken off and the spacing made even, so that lists written either way compare.
QString PlainOrderList(const QString& list) {
    // Every part is optional, so a bare column name matches the empty text and stays whole. The
    // Unicode option lets \w cover Chinese letters too, as in the column names 年 and 凭证号.
    static const QRegularExpression qualifier(QStringLiteral("^\\+?\\s*(\\w+\\.)?"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    for (QString term : list.split(u',')) {
        // The blank after a comma must go first: in " +a.year" the pattern would take only the
        // blank and leave "+a.year", while "+a.year" becomes "year".
        term = term.simplified().remove(qualifier);
        terms << term;
    }
    return terms.join(QStringLiteral(", "));
}

TEST(LedgerRowsTest, FlagTexts) {
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::YearOpening)), QStringLiteral("上年结转"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::MonthOpening)), QStringLiteral("上月结转"));
    // The four blanks inside the caption are part of the text, and the ledger grids are compared
    // with the same spacing.
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::MonthTotal)), QStringLiteral("月    计"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::Cumulative)), QStringLiteral("累    计"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::Voucher)), QString());
    // A code without a caption gives an empty text, as a voucher row does, rather than an error.
    EXPECT_EQ(LedgerRows::FlagText(2), QString());
}

TEST(LedgerRowsTest, MonthRangeStatementsNameOnlyKnownQueries) {
    // The name is found whatever its case, and the statement carries the stored spelling: zbmxa13
    // becomes ZbmxA13. The two months stay as ? and are bound when the query is opened.
    EXPECT_EQ(LedgerRows::LedgerMonthRangeSql(QStringLiteral("zbmxa13")),
              QStringLiteral("select * from ZbmxA13 where (month >= ?) and (month <= ?) order by "
                             "kjdm, year, month, flag, pzh, zy COLLATE GBK, kjsx"));
    // Here the filter has to use the column 月, because this query's month column is not called
    // month.
    EXPECT_EQ(LedgerRows::LedgerMonthRangeSql(QStringLiteral("Zbmf16")),
              QStringLiteral("select * from Zbmf16 where (月 >= ?) and (月 <= ?) order by "
                             "kjdm, fzdm1, 年, 月, flag, 凭证号, 号内序号"));
    // The name ends up in the SQL text, so only a whole known name may pass. The third one begins
    // with the known Zbzz13 and must still give nothing.
    for (const char* other : {"kjkmEndALL", "ZbmxA12", "Zbzz13; drop table pzGL", ""}) {
        EXPECT_TRUE(LedgerRows::LedgerMonthRangeSql(QString::fromUtf8(other)).isEmpty()) << other;
        EXPECT_TRUE(LedgerRows::OrderBy(QString::fromUtf8(other)).isEmpty()) << other;
    }
    // The account summary reads a month range of the year's totals.
    EXPECT_EQ(LedgerRows::LedgerMonthRangeSql(QStringLiteral("jd_ym_kmfz1")),
              QStringLiteral("select * from JD_YM_Kmfz1 where (month >= ?) and (month <= ?) "
                             "order by year, month, kjdm, fzdm1"));
    // A balance at one month and a list without months have an order but no month range.
    for (const char* single : {"JDY_YM_Kmfz5", "JDY_YM_Kmzz2", "JD_Y_Kmzz", "NC6", "gdzc_pcb"}) {
        EXPECT_TRUE(LedgerRows::LedgerMonthRangeSql(QString::fromUtf8(single)).isEmpty()) << single;
        EXPECT_FALSE(LedgerRows::OrderBy(QString::fromUtf8(single)).isEmpty()) << single;
    }
}

TEST(LedgerRowsTest, OrdersAreThoseOfTheShippedViews) {
    // The rows the windows read must come in the order the views themselves end with.
    TestSupport::ScratchDir dir;
    const QString wrk = dir.Path(QStringLiteral("cwWrk.mdb"));
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwWrk.mdb")), wrk));
    // QFile::copy takes the permissions of its source along, so a read-only shipped file would
    // leave a read-only copy.
    QFile::setPermissions(wrk, QFile::ReadOwner | QFile::WriteOwner);
    std::unique_ptr<DbQuery> views;
    ASSERT_TRUE(OpenQuery(
        views, wrk, QStringLiteral("select name, sql from sqlite_master where type = 'view'")))
        << views->ErrorText().toStdString();
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    QSet<QString> checked;
    for (views->First(); !views->Eof(); views->Next()) {
        const QString name = views->AsString(QStringLiteral("name"));
        const QString expected = LedgerRows::OrderBy(name);
        // An empty list means LedgerRows does not serve this view. It is left out of checked as
        // well, so a list lost by mistake shows up in the comparison at the end.
        if (expected.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        const QString sql = views->AsString(QStringLiteral("sql")).trimmed();
        // These views are compared with the order of the function they read from, and never reach
        // the search for an ORDER BY below.
        if (sql.contains(QStringLiteral("FROM ledger_"))) {
            // The ledger functions give their rows in this order (core/db/LedgerTables.h).
            const QString functionOrder =
                sql.contains(QStringLiteral("ledger_mf"))
                    ? QStringLiteral("kjdm, fzdm1, year, month, flag, pzh, XhinPzh")
                : sql.contains(QStringLiteral("ledger_mx"))
                    ? QStringLiteral("kjdm, year, month, flag, pzh, zy COLLATE GBK, kjsx")
                    : QStringLiteral("kjdm, year, month, flag, pzh, zy COLLATE GBK, kjfx");
            EXPECT_EQ(PlainOrderList(expected), PlainOrderList(functionOrder));
            checked.insert(name.toLower());
            continue;
        }
        // The last ORDER BY is the one that orders the view's result; an earlier one may belong to
        // an inner select.
        const qsizetype at = sql.lastIndexOf(orderBy);
        ASSERT_GE(at, 0) << "the view has no ORDER BY";
        // Everything after the ORDER BY counts as the list, so any further clause at the end of a
        // view would make the comparison fail.
        QString list = sql.mid(at).remove(orderBy).trimmed();
        if (sql.contains(QStringLiteral("FROM pzYjGL"))) {
            // A view of the month sums orders by their key columns, which hold the lines' year,
            // month, code and item in the same order (a Null key kept where SQL orders a Null).
            static const QRegularExpression key(QStringLiteral("\\bkey(Year|Month|Kjdm|Fzdm1)\\b"));
            // Each replacement shortens the list and shifts the later positions, so the search
            // starts again from the beginning. It ends because a replaced word, such as year for
            // keyYear, no longer matches.
            for (auto m = key.match(list); m.hasMatch(); m = key.match(list)) {
                list.replace(m.capturedStart(), m.capturedLength(), m.captured(1).toLower());
            }
        }
        EXPECT_EQ(PlainOrderList(list), PlainOrderList(expected));
        checked.insert(name.toLower());
    }
    // The query is released first, since a connection it still uses would not be idle.
    views.reset();
    DbDetail::DropIdle();
    // Comparing whole sets catches both a view that vanished or lost its list and a newly served
    // one. Names are in lower case because they were inserted that way.
    EXPECT_EQ(
        checked,
        (QSet<QString>{
            QStringLiteral("zbzz13"), QStringLiteral("zbmxa13"), QStringLiteral("zbzz16"),
            QStringLiteral("zbmxa16"), QStringLiteral("zbmf13"), QStringLiteral("zbmf14"),
            QStringLiteral("zbmf15"), QStringLiteral("zbmf16"), QStringLiteral("gdzc_mx1"),
            // balances, totals, statistics, opening rows, next year, fixed assets
            QStringLiteral("jdy_ym_kmfz1"), QStringLiteral("jdy_ym_kmfz2"),
            QStringLiteral("jdy_ym_kmfz5"), QStringLiteral("jdy_ym_kmfz6_1"),
            QStringLiteral("jdy_ym_kmfz6"), QStringLiteral("jdy_ym_kmfz7"),
            QStringLiteral("jdy_ym_kmmx1"), QStringLiteral("jdy_ym_kmmx2"),
            QStringLiteral("jdy_ym_kmzz1"), QStringLiteral("jdy_ym_kmzz2"), QStringLiteral("wb_ye"),
            QStringLiteral("wb_ye_mc"), QStringLiteral("jd_ym"), QStringLiteral("jd_ym_not"),
            QStringLiteral("jd_ym_pzh"), QStringLiteral("jd_ym_pzh_not"),
            QStringLiteral("jd_ym_kmzz"), QStringLiteral("jd_ym_kmmx0"),
            QStringLiteral("jd_ym_kmmx1"), QStringLiteral("jd_ym_kmfz0"),
            QStringLiteral("jd_ym_kmfz1_1"), QStringLiteral("jd_ym_kmfz1"),
            QStringLiteral("jd_y_kmzz"), QStringLiteral("jd_y_kmmx0"), QStringLiteral("jd_y_kmmx1"),
            QStringLiteral("jd_y_kmfz0"), QStringLiteral("jd_y_kmfz1_1"),
            QStringLiteral("jd_y_kmfz1"), QStringLiteral("pzh_ympzhall"),
            QStringLiteral("pzh_ympzhillegal"), QStringLiteral("pzh_ympzhsum_1"),
            QStringLiteral("pzh_ympzhsum_2"), QStringLiteral("pzh_ympzhsum"),
            QStringLiteral("ye_nc_kmfz1"), QStringLiteral("ye_nc_kmmx1"),
            QStringLiteral("ye_nc_kmzz1"), QStringLiteral("ye_nc_ym"), QStringLiteral("nc1"),
            QStringLiteral("nc6"), QStringLiteral("gdzc_pcb"), QStringLiteral("gdzc_zjb1"),
            QStringLiteral("gdzc_zjb2")}));
}

}  // namespace
