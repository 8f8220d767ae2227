// The universal summary's rules: the tick order, the checks with their messages, the statement
// on lines of 2008 in the shared test account set (its own vouchers are of 2023 and 2024), held
// against the statement of one select per interval part over the saved query A3, and the plain
// table.

#include "analysis/summary/ScTotalCore.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "books/toolkit/BookText.h"
#include "core/base/MessageRecorder.h"
#include "core/db/SqliteHeap.h"
#include "tests/support/QtPrinters.h"

namespace {

using namespace ScTotal;

// Ticks the kinds in this order.
TickOrder Ticked(std::initializer_list<int> kinds) {
    TickOrder order;
    for (int k : kinds) {
        order.Set(k, true);
    }
    return order;
}

Conditions Period(std::initializer_list<int> kinds, const QString& m2 = QStringLiteral("3")) {
    Conditions c;
    c.order = Ticked(kinds);
    c.year = QStringLiteral("2008");
    c.month1 = QStringLiteral("1");
    c.month2 = m2;
    return c;
}

TEST(ScTotalTickOrder, PositionsStayWithoutGaps) {
    TickOrder order = Ticked({kZy, kMonth, kDay});
    EXPECT_EQ(order.Label(kZy), "1");
    EXPECT_EQ(order.Label(kMonth), "2");
    EXPECT_EQ(order.Label(kDay), "3");
    order.Set(kMonth, false);
    EXPECT_EQ(order.Label(kZy), "1");
    EXPECT_EQ(order.Label(kMonth), "");
    EXPECT_EQ(order.Label(kDay), "2");
    EXPECT_EQ(order.Count(), 2);
    EXPECT_EQ(order.LastKind(), kDay);
    order.Set(kMonth, true);  // back at the end
    EXPECT_EQ(order.Label(kMonth), "3");
    order.Set(kMonth, true);  // ticking again changes nothing
    EXPECT_EQ(order.Count(), 3);
    order.Clear();
    EXPECT_EQ(order.Count(), 0);
}

TEST(ScTotalChecks, MessagesInTheirOrder) {
    struct Case {
        const char* label;
        std::initializer_list<int> kinds;
        bool lastAsCol;
        std::array<const char*, 4> bounds;
        CheckResult result;
        const char* message;
    };
    const Case cases[] = {
        {"none", {}, false, {"5000", "50000", "", ""}, CheckResult::NoItems, ""},
        {"none, as columns",
         {},
         true,
         {"5000", "", "", ""},
         CheckResult::Stop,
         "如果都没有勾选任何项目，就不能勾选[最后一个勾选项目作为列名]！"},
        {"six items",
         {1, 2, 3, 4, 5, 6},
         false,
         {"5000", "", "", ""},
         CheckResult::Stop,
         "勾选项目不能超过 5 个！"},
        {"one item as columns",
         {1},
         true,
         {"5000", "", "", ""},
         CheckResult::Stop,
         "勾选了[最后一个勾选项目作为列名]，那么上述的勾选个数就不能少于2个！"},
        {"interval without bounds",
         {7},
         false,
         {"", "0", "", ""},
         CheckResult::Stop,
         "勾选了数值项目，就必须输入数值区段！"},
        {"5000, empty, 60000",
         {7},
         false,
         {"5000", "", "60000", ""},
         CheckResult::Stop,
         "数值区间有误：应从小到大、中间不能为空！"},
        {"falling",
         {7},
         false,
         {"50000", "5000", "", ""},
         CheckResult::Stop,
         "数值区间有误：应从小到大、中间不能为空！"},
        {"empty first bound",
         {7},
         false,
         {"", "5000", "", ""},
         CheckResult::Stop,
         "数值区间有误：应从小到大、中间不能为空！"},
        {"1e3", {7}, false, {"1e3", "", "", ""}, CheckResult::Stop, "数值区间为非法数值,请检查!"},
        {"pasted 5000;",
         {7},
         false,
         {"5000;", "", "", ""},
         CheckResult::Stop,
         "数值区间为非法数值,请检查!"},
        {"a lone sign",
         {7},
         false,
         {"100", "-", "", ""},
         CheckResult::Stop,
         "数值区间为非法数值,请检查!"},
        {"100 alone", {7}, false, {"100", "", "", ""}, CheckResult::Items, ""},
        {"-100, 0, 100", {7}, false, {"-100", "0", "100", ""}, CheckResult::Items, ""},
        {"four rising", {7, 1}, true, {"1", "2.5", "3", "4"}, CheckResult::Items, ""},
        {"bounds unused", {1}, false, {"x", "", "", ""}, CheckResult::Items, ""},
    };
    for (const Case& k : cases) {
        MessageRecorder messages;
        Conditions c = Period(k.kinds);
        c.lastAsCol = k.lastAsCol;
        for (size_t i = 0; i < 4; ++i) {
            c.bounds[i] = QString::fromUtf8(k.bounds[i]);
        }
        EXPECT_EQ(CheckTotalItems(c), k.result) << k.label;
        EXPECT_EQ(messages.LastText(), QString::fromUtf8(k.message)) << k.label;
        EXPECT_LE(messages.Count(), 1) << k.label;
    }
}

TEST(ScTotalChecks, IntervalParts) {
    auto labels = [](std::array<QString, 4> bounds) {
        QStringList out;
        for (const IntervalPart& p : IntervalParts(bounds)) {
            out << p.label + (p.upTo ? u"<=" + QString::number(*p.upTo) : QString());
        }
        return out;
    };
    EXPECT_EQ(labels({"5000", "50000", "", ""}),
              QStringList({"1) 小于 5000<=5000", "2) 5000 至 50000<=50000", "3) 大于 50000"}));
    EXPECT_EQ(labels({"100", "", "", ""}), QStringList({"1) 小于 100<=100", "2) 大于 100"}));
    EXPECT_EQ(labels({"-100", "0", "100", ""}),
              QStringList({"1) 小于 -100<=-100", "2) 大于 -100"}));
    EXPECT_EQ(labels({"1", "2", "3", "4"}).size(), 5);
    EXPECT_EQ(labels({"1", "2", "3", "4"}).last(), "5) 大于 4");
}

// Lines of 2008 on the shared test set's accounts and items.
class ScTotalQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        // month, day, pzh, zy, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE
        const struct {
            int m, d, pzh;
            const char* zy;
            const char* kjdm;
            int fz;
            double jfSL, jfJE, dfSL, dfJE;
        } lines[] = {
            {1, 1, 1, "销售", "1122", 1, 0, 3000, 0, 0},
            {1, 1, 1, "销售", "6001", 0, 0, 0, 0, 3000},
            {1, 2, 2, "采购", "1403001", 5, 10, 20000, 0, 0},
            {1, 2, 2, "采购", "2202", 3, 0, 0, 0, 20000},
            {2, 10, 1, "销售", "1122", 2, 0, 60000, 0, 0},
            {2, 10, 1, "销售", "6001", 0, 0, 0, 0, 60000},
            {3, 2, 5, "领料", "5001001", 0, 0, 5000, 0, 0},
            {3, 2, 5, "领料", "1403001", 5, 0, 0, 2.5, 5000},
            {3, 10, 1005, "报销", "6602001", 0, 0, 800.5, 0, 0},
            {3, 10, 1005, "报销", "1001", 0, 0, 0, 0, 800.5},
            {4, 1, 1, "四月", "1001", 0, 0, 99, 0, 0},  // outside months 1 to 3
        };
        int xh = 0;
        for (const auto& l : lines) {
            set_.Exec(
                QStringLiteral(
                    "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                    "fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, IsCheck, "
                    "IsJZ, zdRen) VALUES (2008, ?, ?, ?, ?, 0, ?, ?, 0, ?, 0, 0, ?, 0, ?, ?, "
                    "0, ?, 0, 0, 0, 'x')"),
                {l.m, l.d, l.pzh, ++xh, QString::fromUtf8(l.zy), QLatin1String(l.kjdm), l.fz,
                 l.jfSL, l.jfJE, l.dfSL, l.dfJE});
        }
    }

    TotalResult Run(const Conditions& c, const LinePlan& plan = LinePlan()) {
        const std::optional<TotalStatement> st = BuildTotalSql(c, plan);
        EXPECT_TRUE(st.has_value());
        TotalResult result;
        QString error;
        if (st) {
            EXPECT_TRUE(OpenTotal(set_.Db(), *st, &result, &error)) << error.toStdString();
        }
        return result;
    }

    // The cache size of the set's connections (the pool hands out the one a run gave back).
    qint64 CacheSize() {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, set_.Db(), QStringLiteral("PRAGMA cache_size")));
        q->First();
        return q->AsString(QStringLiteral("cache_size")).toLongLong();
    }

    static QStringList Rows(const TotalResult& r) {
        QStringList rows;
        rows << r.Columns().join(u'|');
        for (int i = 0; i < r.RowCount(); ++i) {
            rows << r.Row(i).join(u'|');
        }
        return rows;
    }

    // The same groups the way the design writes them: one select over A3 per interval part,
    // joined by union all, ordered by the result's column names.
    QStringList OverA3(const Conditions& c) {
        QStringList select, group, order;
        const QString field = MeasureField(c.measure);
        std::vector<IntervalPart> parts{{QString(), std::nullopt}};
        const bool interval = c.order.Ticked(kInterval);
        if (interval) {
            parts = IntervalParts(c.bounds);
        }
        QStringList statements;
        QVariantList params{"0", "z", 2008};
        double lower = 0;
        for (size_t p = 0; p < parts.size(); ++p) {
            QStringList s;
            for (int pos = 1; pos <= TotalMaxItems; ++pos) {
                const int kind = c.order.KindAt(pos);
                if (kind == kInterval) {
                    s << QStringLiteral("'") + parts[p].label + QStringLiteral("' as ") +
                             TotalCaption(kind, c.measure);
                } else if (kind == kKjkm) {
                    s << QStringLiteral("kjdm, kjkmmc as 会计科目");
                } else if (kind != 0) {
                    s << TotalField(kind, c.measure) + QStringLiteral(" as ") +
                             TotalCaption(kind, c.measure);
                }
            }
            QString where = QStringLiteral(" where (year=2008) and ((month>=1) and (month<=") +
                            c.month2 + QStringLiteral("))");
            if (interval) {
                if (p == 0) {
                    where += QStringLiteral(" and (") + field + QStringLiteral("<=") +
                             QString::number(*parts[p].upTo) + u')';
                } else if (parts[p].upTo) {
                    where += QStringLiteral(" and ((") + field + u'>' + QString::number(lower) +
                             QStringLiteral(") and (") + field + QStringLiteral("<=") +
                             QString::number(*parts[p].upTo) + QStringLiteral("))");
                } else {
                    where +=
                        QStringLiteral(" and (") + field + u'>' + QString::number(lower) + u')';
                }
                lower = parts[p].upTo.value_or(0);
            }
            QStringList g;
            for (int pos = 1; pos <= TotalMaxItems; ++pos) {
                const int kind = c.order.KindAt(pos);
                if (kind != 0 && kind != kInterval) {
                    g << TotalField(kind, c.measure);
                }
            }
            statements
                << QStringLiteral("select ") + (s.isEmpty() ? QString() : s.join(u',') + u',') +
                       QStringLiteral(
                           " count(*) as 记录条数, sum(jfSL) AS 借方数量,sum(jfJE) AS 借方金额,"
                           "round(iif(sum(jfSL)<>0,sum(jfJE)/sum(jfSL),0),2) as 借方平均单价,"
                           " sum(dfSL) AS 贷方数量,sum(dfJE) AS 贷方金额,"
                           "round(iif(sum(dfSL)<>0,sum(dfJE)/sum(dfSL),0),2) as 贷方平均单价 "
                           " from A3 ") +
                       where +
                       (g.isEmpty() ? QString() : QStringLiteral(" group by ") + g.join(u','));
        }
        for (int pos = 1; pos <= TotalMaxItems; ++pos) {
            const int kind = c.order.KindAt(pos);
            if (kind != 0) {
                const bool text =
                    kind == kZy || kind == kKjkm || kind == kFzkm || kind == kInterval;
                order << TotalCaption(kind, c.measure) +
                             (text ? QStringLiteral(" collate GBK") : QString());
            }
        }
        std::unique_ptr<DbQuery> q;
        const QString sql = QStringLiteral("select * from ( ") + statements.join(" union all ") +
                            QStringLiteral(" ) as d order by ") + order.join(u',');
        EXPECT_TRUE(OpenQuery(q, set_.Db(), sql, params)) << q->ErrorText().toStdString();
        std::vector<QStringList> rows;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList row;
            for (int i = 0; i < q->FieldCount(); ++i) {
                const QVariant v = q->ValueAt(q->RecNo(), i);
                row << (v.isNull()                        ? QString()
                        : v.typeId() == QMetaType::Double ? BookText::GeneralNumber(v.toDouble())
                                                          : v.toString());
            }
            rows.push_back(row);
        }
        return Rows(TotalResult::FromTexts(q->FieldNames(), rows));
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(ScTotalQueryTest, NoItemIsOneRowForThePeriod) {
    const TotalResult r = Run(Period({}));
    EXPECT_EQ(
        Rows(r),
        QStringList(
            {"统计项目|记录条数|借方数量|借方金额|借方平均单价|贷方数量|贷方金额|贷方平均单价",
             "2008年1月～3月全部凭证|10|10|88800.5|8880.05|2.5|88800.5|35520.2"}));
    const GridData g = PlainGrid(r);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.rows[2].join(u'|'), "2|合计|10|10|88800.5|8880.05|2.5|88800.5|35520.2");
    EXPECT_EQ(FirstDataCol(TickOrder(), false), 1);
}

TEST_F(ScTotalQueryTest, IntervalOnlyGivesEveryPartInOrder) {
    Conditions c = Period({kInterval});
    const TotalResult r = Run(c);
    EXPECT_EQ(
        Rows(r),
        QStringList(
            {"借方金额区间|记录条数|借方数量|借方金额|借方平均单价|贷方数量|贷方金额|贷方平均单价",
             "1) 小于 5000|8|0|8800.5|0|2.5|88800.5|35520.2",
             "2) 5000 至 50000|1|10|20000|2000|0|0|0", "3) 大于 50000|1|0|60000|0|0|0|0"}));
    EXPECT_EQ(Rows(r), OverA3(c));
    // A part without lines is still a row, with no figures.
    c.bounds = {"100000", "", "", ""};
    EXPECT_EQ(Rows(Run(c)).last(), "2) 大于 100000|0|||0|||0");
    EXPECT_EQ(Rows(Run(c)), OverA3(c));
}

TEST_F(ScTotalQueryTest, GroupsAndOrderAreThoseOverA3) {
    struct Case {
        const char* label;
        std::initializer_list<int> kinds;
        std::array<const char*, 4> bounds;
    };
    const Case cases[] = {
        {"会计科目, 月, interval", {kKjkm, kMonth, kInterval}, {"5000", "50000", "", ""}},
        {"interval first", {kInterval, kFzkm}, {"-100", "0", "100", ""}},
        {"摘要, 日", {kZy, kDay}, {"", "", "", ""}},
        {"辅助科目, 凭证号", {kFzkm, kPzh}, {"", "", "", ""}},
        {"all but one", {kPzh, kMonth, kDay, kZy, kKjkm}, {"", "", "", ""}},
        {"four bounds", {kMonth, kInterval}, {"100", "1000", "5000", "30000"}},
    };
    for (const Case& k : cases) {
        Conditions c = Period(k.kinds);
        for (size_t i = 0; i < 4; ++i) {
            c.bounds[i] = QString::fromUtf8(k.bounds[i]);
        }
        EXPECT_EQ(Rows(Run(c)), OverA3(c)) << k.label;
    }
}

TEST_F(ScTotalQueryTest, UntickedItemLeavesTheOthersInOrder) {
    Conditions c = Period({kZy, kMonth, kDay});
    c.order.Set(kMonth, false);
    const TotalResult r = Run(c);
    EXPECT_EQ(r.Columns().mid(0, 2), QStringList({"摘要", "日"}));
    EXPECT_EQ(Rows(r), OverA3(c));
    // Grouped by summary and day, ordered by 摘要 (GBK order: 报销, 采购, 领料, 销售), 日.
    QStringList keys;
    for (int i = 0; i < r.RowCount(); ++i) {
        keys << r.Text(i, 0) + u'/' + r.Text(i, 1);
    }
    EXPECT_EQ(keys, QStringList({"报销/10", "采购/2", "领料/2", "销售/1", "销售/10"}));
}

// Two accounts whose names GBK order takes as one ("abc" and "ABC") stay two rows, the tie
// broken by their codes, so that the order of the rows is fixed; the groups are those over A3.
TEST_F(ScTotalQueryTest, AccountsOfOneNameInGbkOrderComeByTheirCodes) {
    set_.Exec(QStringLiteral("UPDATE kjkmGL SET mc = 'abc' WHERE dm = '1122'"));
    set_.Exec(QStringLiteral("UPDATE kjkmGL SET mc = 'ABC' WHERE dm = '2202'"));
    const struct {
        const char* label;
        std::initializer_list<int> kinds;
        QStringList first;  // code/name(/month) of the first rows
    } cases[] = {
        {"会计科目", {kKjkm}, {"1122/abc", "2202/ABC"}},
        {"会计科目, 月", {kKjkm, kMonth}, {"1122/abc/1", "2202/ABC/1", "1122/abc/2"}},
    };
    for (const auto& k : cases) {
        const Conditions c = Period(k.kinds);
        const TotalResult r = Run(c);
        QStringList first;
        for (int i = 0; i < static_cast<int>(k.first.size()); ++i) {
            QStringList cells = r.Row(i).mid(0, static_cast<int>(k.kinds.size()) + 1);
            first << cells.join(u'/');
        }
        EXPECT_EQ(first, k.first) << k.label;
        QStringList ours = Rows(r), overA3 = OverA3(c);
        ours.sort();
        overA3.sort();
        EXPECT_EQ(ours, overA3) << k.label;
    }
}

// The lines are the same whichever way they are read: those of the codes "0" to "z" of the year
// and months (a line without a code, or of a code outside the range, or of another year, is
// none), the groups those over A3.  The code is left untested only while every line's code lies
// in the range.
TEST_F(ScTotalQueryTest, EveryWayOfReadingTheLinesGivesTheSameRows) {
    const struct {
        const char* label;
        std::initializer_list<int> kinds;
        const char* month2;
    } cases[] = {
        {"no item", {}, "3"},
        {"interval only", {kInterval}, "3"},
        {"会计科目, 月", {kKjkm, kMonth}, "12"},
        {"辅助科目, 日", {kFzkm, kDay}, "2"},
        {"摘要, interval", {kZy, kInterval}, "4"},
    };
    auto check = [&](const std::vector<LinePlan>& plans) {
        for (const auto& k : cases) {
            const Conditions c = Period(k.kinds, QString::fromLatin1(k.month2));
            const QStringList first = Rows(Run(c, plans[0]));
            for (const LinePlan& plan : plans) {
                EXPECT_EQ(Rows(Run(c, plan)), first)
                    << k.label << " " << static_cast<int>(plan.read) << plan.everyCodeInRange;
            }
            if (c.order.Count() > 0) {
                EXPECT_EQ(first, OverA3(c)) << k.label;
            } else {
                EXPECT_TRUE(first.last().startsWith(QStringLiteral("2008年1月～3月全部凭证|10|")))
                    << first.last().toStdString();
            }
        }
    };
    EXPECT_TRUE(ChooseLinePlan(set_.Db(), 2008, 1, 12).everyCodeInRange);
    check({{LineRead::Table, true},
           {LineRead::MonthIndex, true},
           {LineRead::Table, false},
           {LineRead::MonthIndex, false}});
    const char* odd[] = {"NULL", "'~1'", "''", "'/'"};
    for (const char* code : odd) {
        set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE zy = 'odd'"));
        set_.Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, "
                                 "jfJE, dfJE, zdRen) VALUES (2008, 2, 3, 7, 1, 'odd', %1, 1, 0, "
                                 "'x')")
                      .arg(QLatin1String(code)));
        EXPECT_FALSE(ChooseLinePlan(set_.Db(), 2008, 1, 12).everyCodeInRange) << code;
        check({{LineRead::Table, false}, {LineRead::MonthIndex, false}});
    }
}

// A period holding most of the set's lines reads the table from end to end; a small share is
// found through the months' index (never through the index on the code, which reads the table
// in code order).
TEST_F(ScTotalQueryTest, TheWayOfReadingFollowsThePeriodsShareOfTheLines) {
    // The set's lines: the fixture's of 2008 alone (4 in January, 2 in February, 4 in March, 1
    // in April), then with 40 of 2007 after them.
    set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE year <> 2008"));
    const struct {
        int year, month1, month2;
        LineRead way;
        const char* step;  // of the plan
        int linesOf2007 = 0;
    } cases[] = {
        {2008, 1, 12, LineRead::Table, "SCAN pzGL"},
        {2008, 1, 3, LineRead::Table, "SCAN pzGL"},
        {2008, 4, 4, LineRead::MonthIndex, "SEARCH pzGL USING INDEX pzGL_year_month_pzh"},
        {2008, 2, 2, LineRead::MonthIndex, "SEARCH pzGL USING INDEX pzGL_year_month_pzh"},
        {2009, 1, 12, LineRead::MonthIndex, "SEARCH pzGL USING INDEX pzGL_year_month_pzh"},
        {2008, 1, 12, LineRead::MonthIndex, "SEARCH pzGL USING INDEX pzGL_year_month_pzh", 40},
        {2007, 1, 12, LineRead::Table, "SCAN pzGL", 40},
    };
    int linesOf2007 = 0;
    for (const auto& k : cases) {
        for (; linesOf2007 < k.linesOf2007; ++linesOf2007) {
            set_.Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, "
                                     "jfJE, dfJE, zdRen) VALUES (2007, 5, 1, 1, ?, 'x', '1001', "
                                     "1, 0, 'x')"),
                      {linesOf2007 + 1});
        }
        const QString label = QStringLiteral("%1 %2-%3, %4 lines of 2007")
                                  .arg(k.year)
                                  .arg(k.month1)
                                  .arg(k.month2)
                                  .arg(k.linesOf2007);
        const LinePlan plan = ChooseLinePlan(set_.Db(), k.year, k.month1, k.month2);
        EXPECT_EQ(plan.read, k.way) << label.toStdString();
        Conditions c = Period({kKjkm, kMonth});
        c.year = QString::number(k.year);
        c.month1 = QString::number(k.month1);
        c.month2 = QString::number(k.month2);
        for (const bool everyCode : {true, false}) {
            const std::optional<TotalStatement> st =
                BuildTotalSql(c, LinePlan{plan.read, everyCode});
            ASSERT_TRUE(st);
            std::unique_ptr<DbQuery> q;
            ASSERT_TRUE(OpenQuery(q, set_.Db(), QStringLiteral("explain query plan ") + st->sql,
                                  st->params))
                << q->ErrorText().toStdString();
            QStringList lines;
            for (q->First(); !q->Eof(); q->Next()) {
                const QString step = q->AsString(QStringLiteral("detail"));
                if (step.contains(QStringLiteral(" pzGL"))) {
                    lines << step;
                }
            }
            ASSERT_EQ(lines.size(), 1) << label.toStdString() << "\n"
                                       << lines.join(u'\n').toStdString();
            EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(k.step)))
                << label.toStdString() << ": " << lines[0].toStdString();
        }
    }
}

// The way of reading is chosen from the share of the period among a thousand lines spaced
// evenly over the line numbers, read only until those left cannot change the choice: the choice
// is that over all of them, on a set of more numbers than that with gaps among them, for periods
// whose share lies on either side of the quarter.
TEST_F(ScTotalQueryTest, TheWayChosenIsThatOfEveryLineSampled) {
    set_.Exec(QStringLiteral("DELETE FROM pzGL"));
    // 6000 numbers, every seventh missing, of 2010 (a Null year among them): month m for about
    // m of every 78 lines, spread over the numbers, so that many periods hold near a quarter of
    // the lines; month 13 (no month) and a Null month among them.
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000), "
        "w(m, lo) AS (VALUES (1, 0), (2, 1), (3, 3), (4, 6), (5, 10), (6, 15), (7, 21), "
        "(8, 28), (9, 36), (10, 45), (11, 55), (12, 66)) "
        "INSERT INTO pzGL (id, year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE, zdRen) "
        "SELECT i, iif(i % 97 = 0, NULL, 2010), iif(i % 89 = 0, NULL, iif(i % 53 = 0, 13, "
        "(SELECT max(m) FROM w WHERE lo <= i * 2654435761 % 4294967291 % 78))), 1, i, 1, 'x', "
        "'1001', 1, 0, 'x' FROM n WHERE i % 7 <> 0"));
    // The choice over every sampled line, as the statement of all the samples gives it.
    auto everySample = [&](int year, int month1, int month2) {
        std::unique_ptr<DbQuery> all;
        EXPECT_TRUE(OpenQuery(
            all, set_.Db(),
            QStringLiteral(
                "with recursive b(first, span, n) as (select min(id), max(id) - min(id) + 1, "
                "min(max(id) - min(id) + 1, 1000) from pzGL), s(k) as (select 0 union all "
                "select k + 1 from s, b where k + 1 < b.n) select count(*) as found, "
                "total(p.year = ? and p.month >= ? and p.month <= ?) as inPeriod from s, b "
                "join pzGL p on p.id = b.first + s.k * b.span / b.n"),
            {year, month1, month2}));
        const double found = all->AsDouble(QStringLiteral("found"));
        const double inPeriod = all->AsDouble(QStringLiteral("inPeriod"));
        return inPeriod < found * 0.25 ? LineRead::MonthIndex : LineRead::Table;
    };
    int index = 0, table = 0;
    for (const int year : {2010, 2011}) {
        for (int month1 = 1; month1 <= 13; ++month1) {
            for (int month2 = month1; month2 <= 13; ++month2) {
                const LineRead want = everySample(year, month1, month2);
                (want == LineRead::MonthIndex ? index : table) += 1;
                EXPECT_EQ(ChooseLinePlan(set_.Db(), year, month1, month2).read, want)
                    << year << " " << month1 << "-" << month2;
            }
        }
    }
    EXPECT_GT(index, 20);
    EXPECT_GT(table, 20);
}

// The statement groups and orders in one sorting, on a connection whose cache is small while it
// runs and given back its size afterwards (the connection goes back to the pool for others).
TEST_F(ScTotalQueryTest, OneSortingAndTheCacheGivenBack) {
    const qint64 before = CacheSize();
    EXPECT_LT(before, 0);  // the size in kB SQLite gives a connection unless told otherwise
    const struct {
        const char* label;
        std::initializer_list<int> kinds;
    } cases[] = {
        {"会计科目, 月", {kKjkm, kMonth}},
        {"辅助科目, 日", {kFzkm, kDay}},
        {"摘要, interval", {kZy, kInterval}},
        {"凭证号", {kPzh}},
    };
    for (const auto& k : cases) {
        const Conditions c = Period(k.kinds);
        const std::optional<TotalStatement> st = BuildTotalSql(c);
        ASSERT_TRUE(st) << k.label;
        std::unique_ptr<DbQuery> plan;
        ASSERT_TRUE(
            OpenQuery(plan, set_.Db(), QStringLiteral("explain query plan ") + st->sql, st->params))
            << plan->ErrorText().toStdString();
        QStringList steps;
        for (plan->First(); !plan->Eof(); plan->Next()) {
            steps << plan->AsString(QStringLiteral("detail"));
        }
        EXPECT_FALSE(steps.join(u'\n').contains(QStringLiteral("FOR ORDER BY")))
            << k.label << "\n"
            << steps.join(u'\n').toStdString();
        EXPECT_EQ(Rows(Run(c)), OverA3(c)) << k.label;
        EXPECT_EQ(CacheSize(), before) << k.label;
    }
}

// The statement over the accounts' full names (a view of many levels, each making temporary
// tables) takes SQLite's page caches a page at a time, not in blocks of pages it barely uses.
TEST_F(ScTotalQueryTest, AccountNamesCostSqliteLittleMemory) {
    const Conditions c = Period({kKjkm, kMonth});
    ASSERT_EQ(Rows(Run(c)), OverA3(c));  // the statements prepared once
    std::int64_t now = 0, high = 0;
    DbDetail::SqliteHeapStatus(&now, &high, true);
    const TotalResult r = Run(c);
    std::int64_t after = 0;
    DbDetail::SqliteHeapStatus(&after, &high, false);
    EXPECT_GT(r.RowCount(), 5);
    EXPECT_LT(high - now, 700 * 1024) << "SQLite's heap grew by " << (high - now) << " bytes";
}

TEST_F(ScTotalQueryTest, PlainGridOfAnAccountRun) {
    const TotalResult r = Run(Period({kKjkm}));
    const GridData g = PlainGrid(r);
    EXPECT_EQ(g.rows[0].join(u'|'),
              "行号|科目代码|会计科目|记录条数|借方数量|借方金额|借方平均单价|贷方数量|贷方金额|"
              "贷方平均单价");
    EXPECT_EQ(g.colWidths, std::vector<int>({35, 90, 180, 55, 80, 120, 110, 80, 120, 110}));
    EXPECT_EQ(FirstDataCol(Period({kKjkm}).order, false), 3);
    // A 0 in the body is an empty cell; the total writes its zeros.
    EXPECT_EQ(g.rows[1][0], "1");
    const auto customer = std::find_if(g.rows.begin(), g.rows.end(),
                                       [](const QStringList& row) { return row[1] == "1122"; });
    ASSERT_NE(customer, g.rows.end());
    EXPECT_EQ((*customer)[3], "2");
    EXPECT_EQ((*customer)[4], "");  // 借方数量 0
    EXPECT_EQ((*customer)[7], "");  // 贷方数量 0
    const QStringList& total = g.rows.back();
    EXPECT_EQ(total[1], "合计");
    EXPECT_EQ(total[3], "10");
    EXPECT_EQ(PlainCellText(7, g.RowCount() - 1, 10, total[7]), "2.50");
    EXPECT_EQ(PlainCellText(5, 1, 10, "1234567.891"), "1,234,567.89");
    EXPECT_EQ(PlainCellText(1, 1, 10, "  1122 "), "1122");
    EXPECT_TRUE(PlainCellLeft(2, 1, 10));
    EXPECT_FALSE(PlainCellLeft(3, 1, 10));  // the count is centred
    EXPECT_FALSE(PlainCellLeft(2, 0, 10));  // headings are centred
}

TEST(ScTotalGrid, TotalRowRoundsTheSumsFirst) {
    const TotalResult r =
        TotalResult::FromTexts({"月", "记录条数", "借方数量", "借方金额", "借方平均单价",
                                "贷方数量", "贷方金额", "贷方平均单价"},
                               {{"1", "1", "0.005", "1.005", "201", "0", "0", "0"},
                                {"2", "2", "0.01", "2.004", "200.4", "0", "0.00", ""}});
    const GridData g = PlainGrid(r);
    // 0.015 -> 0.02, 3.009 -> 3.01, 3.01 / 0.02 = 150.5; the credit side all 0.
    EXPECT_EQ(g.rows.back().join(u'|'), "3|合计|3|0.02|3.01|150.5|0|0|0");
    EXPECT_EQ(g.rows[2][7], "");  // a 0 in the body shows nothing
    EXPECT_EQ(g.rows[2][8], "");  // nor a null
    EXPECT_EQ(r.Text(1, 7), "");
    EXPECT_EQ(r.Text(1, 6), "0");
    EXPECT_EQ(g.colWidths[1], 25);
}

// A result of more rows than one block keeps every cell, in its own row, in a copy too.
TEST(ScTotalGrid, ResultAcrossBlocksKeepsEveryCell) {
    std::vector<QStringList> rows;
    for (int i = 0; i < 9000; ++i) {
        rows.push_back({QString::number(i % 12 + 1), QString::number(i),
                        i % 7 == 0 ? QString() : QStringLiteral("%1.5").arg(i)});
    }
    const TotalResult r = TotalResult::FromTexts({"月", "记录条数", "借方金额"}, rows);
    const TotalResult copy = r;
    ASSERT_EQ(r.RowCount(), 9000);
    for (const TotalResult* t : {&r, &copy}) {
        for (int i : {0, 1, 4095, 4096, 4097, 8191, 8192, 8999}) {
            EXPECT_EQ(t->Row(i), rows[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(t->Number(4096, 1), 4096.0);
        EXPECT_EQ(t->Number(4095, 2), 0.0);  // a null reads as 0
        EXPECT_EQ(t->Text(9000, 1), "");     // past the last row
    }
}

TEST(ScTotalGrid, FigureWidthsFollowTheBoxes) {
    const QStringList heads{"行号",         "月",       "记录条数", "借方数量",    "借方金额",
                            "借方平均单价", "贷方数量", "贷方金额", "贷方平均单价"};
    const std::vector<std::optional<int>> w =
        FigureWidths(heads, {true, false, true, true, true, true});
    EXPECT_FALSE(w[1].has_value());
    EXPECT_FALSE(w[2].has_value());
    EXPECT_EQ(w[3], 120);
    EXPECT_EQ(w[5], -1);  // 借方平均单价 follows 借方单价
    EXPECT_EQ(w[8], 120);
}

TEST_F(ScTotalQueryTest, YearAndMonthsAreBound) {
    Conditions c = Period({kMonth}, QStringLiteral("4"));
    const std::optional<TotalStatement> st = BuildTotalSql(c);
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->sql.contains(QStringLiteral("2008")));
    EXPECT_EQ(Run(c).RowCount(), 4);
    EXPECT_EQ(NoDataText(c), "2008年1月～4月没有数据");
}

TEST_F(ScTotalQueryTest, AQueryThatCannotOpenSaysWhy) {
    const qint64 before = CacheSize();
    TotalStatement st = *BuildTotalSql(Period({kMonth}));
    st.sql.replace(QStringLiteral(" from pzGL "), QStringLiteral(" from noSuchTable "));
    TotalResult r;
    QString error;
    EXPECT_FALSE(OpenTotal(set_.Db(), st, &r, &error));
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CacheSize(), before);  // given back after the failure too
}

}  // namespace
