#include "core/db/DbFunctions.h"

#include <string>

#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

class DbFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = folder_.MakeDb(QStringLiteral("f.mdb"), std::nullopt); }

    // The value of one SQL expression, or the error text when the statement fails.
    QVariant Eval(const QString& expression) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, db_, QStringLiteral("SELECT ") + expression + QStringLiteral(" AS v"))) {
            return QVariant(QStringLiteral("ERROR: ") + q->ErrorText());
        }
        return q->Value(QStringLiteral("v"));
    }

    DbTest::DataFolder folder_;
    QString db_;
};

struct Case {
    const char* expression;
    QVariant expected;  // QVariant() for Null
};

TEST_F(DbFunctionsTest, JetFunctionsGiveJetResults) {
    const Case cases[] = {
        {"len('银行存款')", 4},
        {"len('')", 0},
        {"len(NULL)", QVariant()},
        {"len(1234)", 4},
        {"left('1002001', 4)", QStringLiteral("1002")},
        {"left('银行存款', 2)", QStringLiteral("银行")},
        {"LEFT ('abc', 9)", QStringLiteral("abc")},
        {"left(NULL, 2)", QVariant()},
        {"right('1002001', 3)", QStringLiteral("001")},
        {"right('银行存款', 2)", QStringLiteral("存款")},
        {"Right('ab', 0)", QStringLiteral("")},
        {"mid('管理费用工资', 3)", QStringLiteral("费用工资")},
        {"mid('管理费用工资', 3, 2)", QStringLiteral("费用")},
        {"mid('abc', 9, 2)", QStringLiteral("")},
        {"instr('ABCabc', 'c')", 3},
        {"instr(4, 'ABCabc', 'c')", 6},
        {"instr('银行存款', '存')", 3},
        {"instr('abc', 'x')", 0},
        {"instr(NULL, 'x')", QVariant()},
        {"val('12abc')", 12.0},
        {"val(' 1 2 3')", 123.0},
        {"val('-1.5e2x')", -150.0},
        {"val('&H1F')", 31.0},
        {"val('abc')", 0.0},
        {"val('')", 0.0},
        {"val(NULL)", QVariant()},
        {"nz(NULL)", QStringLiteral("")},
        {"nz(NULL, 0)", 0},
        {"nz(5, 0)", 5},
        {"concat('a', NULL, 'b', 1)", QStringLiteral("ab1")},
        {"concat(NULL)", QStringLiteral("")},
        {"round(2.675, 2)", 2.68},
        {"round(2.665, 2)", 2.66},
        {"round(0.125, 2)", 0.12},
        {"round(-2.5)", -2.0},
        {"round(3.5)", 4.0},
        {"round(7)", 7},
        {"round(NULL, 2)", QVariant()},
        {"round(1.005, NULL)", QVariant()},
        {"iif(NULL, 'then', 'else')", QStringLiteral("else")},
        {"iif(1 = 1, 'then', 'else')", QStringLiteral("then")},
        {"trim('  a b  ')", QStringLiteral("a b")},
        {"'B' = 'b' COLLATE NOCASE", 1},
    };
    for (const Case& c : cases) {
        const QVariant got = Eval(QString::fromUtf8(c.expression));
        SCOPED_TRACE(c.expression);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_EQ(got.typeId(), QMetaType::Double) << got.toString().toStdString();
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
        } else if (c.expected.typeId() == QMetaType::Int) {
            EXPECT_EQ(got.typeId(), QMetaType::LongLong) << got.toString().toStdString();
            EXPECT_EQ(got.toLongLong(), c.expected.toLongLong());
        } else {
            EXPECT_EQ(got.toString(), c.expected.toString());
        }
    }
}

TEST_F(DbFunctionsTest, ImpossibleArgumentsAreErrorsNotValues) {
    for (const char* expression :
         {"left('abc', -1)", "mid('abc', 0)", "mid('abc', 1, -1)", "round('abc', 2)",
          "round(1.5, 11)", "instr(0, 'a', 'a')", "qp('myYear')"}) {
        SCOPED_TRACE(expression);
        EXPECT_TRUE(
            Eval(QString::fromUtf8(expression)).toString().startsWith(QStringLiteral("ERROR")));
    }
}

// Each amount is rounded to the cent on its own, ties to the even cent, and the cents are summed
// as whole numbers, however many.
TEST_F(DbFunctionsTest, CentsSumRoundsEachAmountAndSumsExactly) {
    const struct {
        const char* rows;  // the amounts, as the select of a column v
        qint64 cents;
    } cases[] = {
        {"SELECT 1 AS v WHERE 0", 0},
        {"SELECT 0.004 AS v UNION ALL SELECT 0.004 UNION ALL SELECT 0.004", 0},
        {"SELECT -1.005 AS v UNION ALL SELECT 2.675", -100 + 268},
        {"SELECT NULL AS v UNION ALL SELECT 'abc' UNION ALL SELECT '12.5x' UNION ALL SELECT 3",
         1250 + 300},
        {"SELECT 99999999999.99 AS v UNION ALL SELECT 0.01", 10000000000000LL},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "SELECT 0.01 AS v FROM n",
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, db_,
                              QStringLiteral("SELECT cents_sum(v) AS s, typeof(cents_sum(v)) AS t "
                                             "FROM (") +
                                  QString::fromUtf8(c.rows) + u')'))
            << q->ErrorText().toStdString();
        EXPECT_EQ(q->AsString(QStringLiteral("t")), QStringLiteral("integer"));
        EXPECT_EQ(q->Value(QStringLiteral("s")).toLongLong(), c.cents);
    }
}

TEST_F(DbFunctionsTest, LeftAndRightJoinsStillParse) {
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("CREATE TABLE a (dm TEXT)")));
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("CREATE TABLE b (dm TEXT)")));
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("INSERT INTO a VALUES ('1002001'), ('1001')")));
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("INSERT INTO b VALUES ('1002')")));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, db_,
                          QStringLiteral("SELECT a.dm, b.dm AS up FROM a LEFT JOIN b "
                                         "ON left(a.dm, len(b.dm)) = b.dm ORDER BY a.dm")))
        << q->ErrorText().toStdString();
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_TRUE(q->IsNull(QStringLiteral("up")));
    q->Next();
    EXPECT_EQ(q->AsString(QStringLiteral("up")), QStringLiteral("1002"));
}

TEST(GbkOrderTest, ChineseNamesFollowPinyinAndLettersIgnoreCase) {
    // 阿 (a), 北 (b), 成 (c), 张 (zh): GBK level-1 order is pinyin order.
    QStringList names{QStringLiteral("张三"), QStringLiteral("成本"),  QStringLiteral("阿里"),
                      QStringLiteral("北京"), QStringLiteral("b公司"), QStringLiteral("A公司"),
                      QStringLiteral("😀"),    QStringLiteral("1号")};
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return DbFunctions::CompareGbk(a, b) < 0; });
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("1号"), QStringLiteral("A公司"), QStringLiteral("b公司"),
                           QStringLiteral("阿里"), QStringLiteral("北京"), QStringLiteral("成本"),
                           QStringLiteral("张三"), QStringLiteral("😀")}));
    EXPECT_EQ(DbFunctions::CompareGbk(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_LT(DbFunctions::CompareGbk(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}

// The sort keys order every pair of texts as the GBK comparison does: letter case, a text that
// begins another, characters without a GBK code, malformed bytes, the empty text.
TEST(GbkOrderTest, SortKeysCompareAsTheTexts) {
    const std::string texts[] = {
        "",         "a",       "A",       "ab", "abc",      "ABD",      "1号",   "阿里",
        "北京",     "北京市",  "😀",       "😀a", "\xE4\xB8", "\xFF",     "a\xC3", "上月结转",
        "月    计", "Pay abc", "pay ABC", "~",  "\x7F",     "\xC2\x80", "€",     "\xEF\xBF\xBD"};
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int expected = sign(DbFunctions::CompareGbkUtf8(
                a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())));
            const std::string ka = DbFunctions::GbkSortKey(a.data(), static_cast<int>(a.size()));
            const std::string kb = DbFunctions::GbkSortKey(b.data(), static_cast<int>(b.size()));
            EXPECT_EQ(sign(ka.compare(kb)), expected) << a << " | " << b;
        }
    }
}

TEST_F(DbFunctionsTest, GbkCollationOrdersInSql) {
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("CREATE TABLE t (mc TEXT)")));
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("INSERT INTO t VALUES ('张三'), ('阿里'), ('北京')")));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("SELECT mc FROM t ORDER BY mc COLLATE GBK")));
    QStringList got;
    for (q->First(); !q->Eof(); q->Next()) {
        got << q->AsString(QStringLiteral("mc"));
    }
    EXPECT_EQ(
        got, (QStringList{QStringLiteral("阿里"), QStringLiteral("北京"), QStringLiteral("张三")}));
}

}  // namespace
