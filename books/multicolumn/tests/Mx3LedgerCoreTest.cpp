// The multi-column ledger's rules on the shared test account set (code rule 4333, started in
// April 2023): the columns and their name sort, the rows and cells of a parent, the balance and
// cumulative figures, and the rows a single row or a set of both balance sides give.

#include <QMap>

#include <gtest/gtest.h>

#include "books/ledgers/LedgerRows.h"
#include "books/multicolumn/Mx3LedgerCore.h"
#include "books/tests/BookQueryTestHelpers.h"

namespace {

using Mx3Ledger::Column;
using Mx3Ledger::Direction;

// Columns `from` to `to` of every data row, joined by "|".
QStringList Rows(const BookRowSource& rows, int from, int to) {
    QStringList texts;
    for (int r = 0; r < rows.RowCount(); ++r) {
        QStringList cells;
        for (int c = from; c <= to; ++c) {
            cells << rows.Cell(r, c);
        }
        texts << cells.join(u'|');
    }
    return texts;
}

// Voucher lines of the tests' own: year, month, day, voucher, line, summary, code, debit, credit.
QString Line(int year, int month, int day, int pzh, int line, const char* zy, const char* kjdm,
             double jf, double df) {
    return QStringLiteral(
               "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
               "fzdm2, fzsx, jfJE, dfJE, zdRen) VALUES (%1, %2, %3, %4, %5, 1, '%6', '%7', 0, 0, "
               "0, 0, %8, %9, '张三')")
        .arg(year)
        .arg(month)
        .arg(day)
        .arg(pzh)
        .arg(line)
        .arg(QString::fromUtf8(zy), QString::fromUtf8(kjdm))
        .arg(jf)
        .arg(df);
}

class Mx3LedgerCoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // The ledger of a parent of level 1 (its sub-accounts of level 2) of the fixture.
    std::shared_ptr<const Mx3Ledger::Ledger> Open(const QString& code, int year,
                                                  Mx3Ledger::Lengths lengths = {4, 7}) {
        QString error;
        auto ledger =
            Mx3Ledger::Ledger::Open(set_.Db(), code, QString::number(year), lengths, &error);
        EXPECT_TRUE(ledger) << error.toStdString();
        return ledger;
    }

    // The grid of `ledger` with its columns in code order, named by the chart.
    std::shared_ptr<const BookRowSource> Grid(const std::shared_ptr<const Mx3Ledger::Ledger>& l,
                                              int month1, int month2, int parentFx,
                                              const Mx3Ledger::Opening* opening = nullptr) {
        Mx3Ledger::GridSettings settings;
        settings.month1 = month1;
        settings.month2 = month2;
        settings.parentFx = parentFx;
        settings.columns = Mx3Ledger::ListColumns(l->Codes(), nullptr);
        settings.opening = opening;
        return Mx3Ledger::MakeGrid(l, settings);
    }

    // The fixture's start year 2023 with its start month 4.
    Mx3Ledger::Opening StartYear(const QString& code) {
        QString error;
        const auto opening = Mx3Ledger::ReadOpening(set_.Db(), code, 2023, {4, 7}, &error);
        EXPECT_TRUE(opening) << error.toStdString();
        return opening.value_or(Mx3Ledger::Opening{});
    }

    BookTest::AccountSetFolder set_;
};

TEST(Mx3ColumnsTest, NameSortTakesTheSmallerNameOfEachPass) {
    struct Case {
        const char* label;
        QStringList names;
        QStringList sorted;
    };
    const Case cases[] = {
        // The tie of the two x: the pass at position 0 takes w, position 2 keeps its x, the next
        // pass places the x of position 0: 1, 2, 0, not a stable sort's 1, 0, 2.
        {"tie", {"x", "w", "x"}, {"w", "x", "x"}},
        {"pinyin", {"银行", "工资", "税金", "保险"}, {"保险", "工资", "税金", "银行"}},
        {"sorted already", {"a", "b", "c"}, {"a", "b", "c"}},
        {"descending", {"c", "b", "a"}, {"a", "b", "c"}},
        {"empty name first", {"b", "", "a"}, {"", "a", "b"}},
        {"one", {"z"}, {"z"}},
    };
    for (const Case& c : cases) {
        QStringList codes;
        for (int i = 0; i < c.names.size(); ++i) {
            codes << QString::number(1000 + i);
        }
        std::vector<Column> columns = Mx3Ledger::ListColumns(
            codes, [&](const QString& code) { return c.names[code.toInt() - 1000]; });
        Mx3Ledger::SortColumnsByName(columns);
        QStringList names;
        for (size_t i = 0; i < columns.size(); ++i) {
            names << columns[i].name;
            // The grid columns stay with the positions.
            EXPECT_EQ(columns[i].debitCol, 10 + static_cast<int>(i)) << c.label;
            EXPECT_EQ(columns[i].creditCol, 10 + c.names.size() + static_cast<int>(i)) << c.label;
        }
        EXPECT_EQ(names, c.sorted) << c.label;
    }
    // The codes travel with their names: the tie case gives the codes of positions 1, 2, 0.
    std::vector<Column> tie = Mx3Ledger::ListColumns(
        {"1", "2", "3"}, [](const QString& code) { return code == "2" ? "w" : "x"; });
    Mx3Ledger::SortColumnsByName(tie);
    EXPECT_EQ(tie[0].code + tie[1].code + tie[2].code, QStringLiteral("231"));
}

TEST(Mx3ColumnsTest, HeadsAndWidthsFollowTheDirection) {
    const std::vector<Column> columns =
        Mx3Ledger::ListColumns({"1002001", "1002002"}, [](const QString& code) {
            return code == "1002001" ? QStringLiteral("工商银行") : QStringLiteral("外币_jd");
        });
    struct Case {
        Direction direction;
        QStringList heads;  // columns 10 to 13
        std::vector<int> widths;
    };
    const Case cases[] = {
        {Direction::Both,
         {"工商银行_j", "外币_jd_j", "工商银行_d", "外币_jd_d"},
         {100, 100, 100, 100}},
        // A name holding "_j" keeps it: the heads come from the names.
        {Direction::Debit, {"工商银行", "外币_jd", "工商银行_d", "外币_jd_d"}, {100, 100, -1, -1}},
        {Direction::Credit, {"工商银行_j", "外币_jd_j", "工商银行", "外币_jd"}, {-1, -1, 100, 100}},
    };
    for (const Case& c : cases) {
        const QStringList heads = Mx3Ledger::Heads(columns, c.direction);
        ASSERT_EQ(heads.size(), 14);
        EXPECT_EQ(heads.mid(0, 10).join(u','),
                  QStringLiteral("行号,年,月,日,凭证号,附件数,摘要,借方,贷方,余额"));
        EXPECT_EQ(heads.mid(10), c.heads);
        const std::vector<int> widths = Mx3Ledger::Widths(2, c.direction);
        EXPECT_EQ(std::vector<int>(widths.begin(), widths.begin() + 10),
                  (std::vector<int>{28, 40, 30, 30, 40, 40, 200, 100, 100, 100}));
        EXPECT_EQ(std::vector<int>(widths.begin() + 10, widths.end()), c.widths);
    }
}

// 银行存款 of 2023, the start year: its opening row carries January to March, sub-account
// 1002002's leaf 1002002001 sums into its column, voucher 2023-06 no. 5 moves 700 between the
// two sub-accounts, and every cumulative row fills every analysis column.
TEST_F(Mx3LedgerCoreTest, StartYearLedgerOfTwoSubAccounts) {
    const auto ledger = Open(QStringLiteral("1002"), 2023);
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->Codes(), (QStringList{"1002001", "1002002"}));
    const Mx3Ledger::Opening opening = StartYear(QStringLiteral("1002"));
    EXPECT_TRUE(opening.oneMonth);
    EXPECT_EQ(opening.jf, 5700000);
    EXPECT_EQ(opening.df, 3000000);
    const auto grid = Grid(ledger, 1, 12, 0, &opening);
    // 月 | 日 | 凭证号 | 附件数 | 摘要 | 借方 | 贷方 | 余额 | 1002001_j | 1002002_j | 1002001_d |
    // 1002002_d
    EXPECT_EQ(Rows(*grid, 2, 13), (QStringList{
                                      "4|0||0|上月结转|57000|30000|195000|50000|7000|30000|0",
                                      "4|3|1|1|提取现金|0|1000|194000|0||1000|",
                                      "4|20|4|1|收到货款|5000|0|199000|5000||0|",
                                      "4||||月    计|5000|1000||5000||1000|",
                                      "4||||累    计|62000|31000||55000|7000|31000|0",
                                      "6|8|2|1|美元收款|7100|0|206100||7100||0",
                                      "6|20|5|0|内部转账|700|700|206100|700|0|0|700",
                                      "6||||月    计|7800|700||700|7100|0|700",
                                      "6||||累    计|69800|31700||55700|14100|31000|700",
                                      "9|1|1|1|预付货款|0|40000|166100|0||40000|",
                                      "9||||月    计|0|40000||0||40000|",
                                      "9||||累    计|69800|71700||55700|14100|71000|700",
                                      "12|31|2|1|收到货款|15000|0|181100|15000||0|",
                                      "12||||月    计|15000|0||15000||0|",
                                      "12||||累    计|84800|71700||70700|14100|71000|700",
                                  }));
    EXPECT_EQ(Rows(*grid, 0, 1).first(), QStringLiteral("1|2023"));
    EXPECT_EQ(Rows(*grid, 0, 0).last(), QStringLiteral("15"));

    // Months 6 to 9: the first row is a voucher row; its balance is the parent's after it (the
    // leaf it touches holds only 82,100), and the cumulative rows start at June.
    EXPECT_EQ(Rows(*Grid(ledger, 6, 9, 0, &opening), 6, 13),
              (QStringList{
                  "美元收款|7100|0|206100||7100||0",
                  "内部转账|700|700|206100|700|0|0|700",
                  "月    计|7800|700||700|7100|0|700",
                  "累    计|7800|700||700|7100|0|700",
                  "预付货款|0|40000|166100|0||40000|",
                  "月    计|0|40000||0||40000|",
                  "累    计|7800|40700||700|7100|40000|700",
              }));
    // A month without rows.
    EXPECT_EQ(Grid(ledger, 5, 5, 0, &opening)->RowCount(), 0);
}

TEST_F(Mx3LedgerCoreTest, OneSubAccountGivesOneColumnEachSide) {
    const auto ledger = Open(QStringLiteral("1403"), 2023);
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->Codes(), QStringList{QStringLiteral("1403001")});
    std::vector<Column> columns = Mx3Ledger::ListColumns(
        ledger->Codes(), [](const QString&) { return QStringLiteral("钢材"); });
    Mx3Ledger::SortColumnsByName(columns);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].code, QStringLiteral("1403001"));
    EXPECT_EQ(Mx3Ledger::Heads(columns, Direction::Both).mid(10),
              (QStringList{"钢材_j", "钢材_d"}));
    const Mx3Ledger::Opening opening = StartYear(QStringLiteral("1403"));
    const QStringList rows = Rows(*Grid(ledger, 4, 4, 0, &opening), 6, 11);
    EXPECT_EQ(rows, (QStringList{
                        "上月结转|0|8000|32000|0|8000",
                        "购入钢材|8200|0|40200|8200|0",
                        "月    计|8200|0||8200|0",
                        "累    计|8200|8000||8200|8000",
                    }));
}

// A year that starts in January, months 3 to 5: the balance is the general ledger's on every
// row (the first row touches one of the two sub-accounts, whose own balance is 98,400), and each
// cumulative row sums the month totals from March.
TEST_F(Mx3LedgerCoreTest, MonthsThreeToFiveShowTheGeneralLedgerBalances) {
    for (const QString& line : {
             Line(2024, 2, 10, 5, 1, "存入", "1002001", 1000, 0),
             Line(2024, 3, 3, 2, 1, "转账", "1002001", 0, 300),
             Line(2024, 3, 15, 3, 1, "结汇", "1002002001", 0, 500),
             Line(2024, 4, 2, 1, 1, "收款", "1002001", 800, 0),
             Line(2024, 5, 5, 1, 1, "付款", "1002002001", 0, 100),
         }) {
        set_.Exec(line);
    }
    const auto ledger = Open(QStringLiteral("1002"), 2024);
    ASSERT_TRUE(ledger);
    const auto grid = Grid(ledger, 3, 5, 0);
    EXPECT_EQ(Rows(*grid, 2, 13), (QStringList{
                                      "3|3|2|1|转账|0|300|179800|0||300|",
                                      "3|15|3|1|结汇|0|500|179300||0||500",
                                      "3||||月    计|0|800||0|0|300|500",
                                      "3||||累    计|0|800||0|0|300|500",
                                      "4|2|1|1|收款|800|0|180100|800||0|",
                                      "4||||月    计|800|0||800||0|",
                                      "4||||累    计|800|800||800|0|300|500",
                                      "5|5|1|1|付款|0|100|180000||0||100",
                                      "5||||月    计|0|100|||0||100",
                                      "5||||累    计|800|900||800|0|300|600",
                                  }));
    std::unique_ptr<DbQuery> gl;
    ASSERT_TRUE(OpenQuery(gl, set_.Db(), LedgerRows::LedgerMonthRangeSql(QStringLiteral("Zbzz13")),
                          {"1002", "1002z", "2024", "3", "5"}));
    QStringList glBalances;
    for (gl->First(); !gl->Eof(); gl->Next()) {
        if (gl->AsInt(QStringLiteral("flag")) < 8) {
            glBalances << BookTest::CellText(gl->Value(QStringLiteral("yeje")));
        }
    }
    QStringList balances;
    for (int r = 0; r < grid->RowCount(); ++r) {
        if (!grid->Cell(r, 9).isEmpty()) {
            balances << grid->Cell(r, 9);
        }
    }
    EXPECT_EQ(balances, glBalances);
}

// 应交税费 (credit side) holds 进项税额 on the debit side and 销项税额 on the credit side: its
// balance is the credit less the debit, and a voucher touching both under 应交增值税 with one
// summary shows both shares in that sub-account's columns.
TEST_F(Mx3LedgerCoreTest, ParentWithLeavesOfBothSides) {
    set_.Exec(Line(2024, 2, 10, 6, 1, "缴税", "2221001001", 100, 0));
    set_.Exec(Line(2024, 2, 10, 6, 2, "缴税", "2221001002", 0, 60));
    const auto ledger = Open(QStringLiteral("2221"), 2024);
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->Codes(), QStringList{QStringLiteral("2221001")});
    // 1442.03 - 1066 = 376.03; then 376.03 - 100 + 60.
    EXPECT_EQ(Rows(*Grid(ledger, 1, 12, 1), 6, 11), (QStringList{
                                                        "上年结转|0|0|376.03|0|0",
                                                        "累    计|0|0||0|0",
                                                        "缴税|100|60|336.03|100|60",
                                                        "月    计|100|60||100|60",
                                                        "累    计|100|60||100|60",
                                                    }));
    // From February: the first row's balance is still the parent's net balance.
    EXPECT_EQ(Rows(*Grid(ledger, 2, 2, 1), 6, 9).first(), QStringLiteral("缴税|100|60|336.03"));
    // Seen from a debit-side parent, the same leaves give the opposite balance.
    EXPECT_EQ(Rows(*Grid(ledger, 1, 12, 0), 9, 9).first(), QStringLiteral("-376.03"));
}

// A single row is shown as the cells give it: its balance is the sum of the cells' balances and
// nothing is emptied or worked out.
TEST_F(Mx3LedgerCoreTest, SingleRowShownAsItComes) {
    struct Case {
        const char* label;
        const char* cells;  // ledger rows of one grid row
        const char* shown;  // columns 3 to 11
    };
    const Case cases[] = {
        {"voucher row",
         "SELECT '1002001' AS dm, 3 AS flag, 0 AS kjfx, 2024 AS year, 5 AS month, 7 AS day, "
         "12 AS pzh, 2 AS fjs, '付款' AS zy, 0 AS jfje, 100.004 AS dfje, 900 AS yeje UNION ALL "
         "SELECT '1002002', 3, 1, 2024, 5, 7, 12, 2, '付款', 50, 0, 300",
         "7|12|2|付款|50|100|1200|0|50"},
        {"month total",
         "SELECT '1002001' AS dm, 8 AS flag, 0 AS kjfx, 2024 AS year, 5 AS month, 0 AS day, "
         "0 AS pzh, 0 AS fjs, '月    计' AS zy, 10 AS jfje, 20 AS dfje, 0 AS yeje",
         "0||0|月    计|10|20|0|10|20"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto ledger =
            Mx3Ledger::Ledger::Read(set_.Db(), QString::fromUtf8(c.cells), {}, &error);
        ASSERT_TRUE(ledger) << c.label << error.toStdString();
        ASSERT_EQ(ledger->RowCount(), 1) << c.label;
        EXPECT_EQ(Rows(*Grid(ledger, 1, 12, 0), 3, 11).value(0), QString::fromUtf8(c.shown))
            << c.label;
    }
}

// The rows, columns and shares grouped in memory are those the grouping statements of ZbmxA13
// give: the distinct sub-accounts; the rows by year, month, flag, voucher number and summary;
// the cells by those, the sub-account, day, attachments and side.  The codes under the parent
// and their sub-accounts are their first characters as left() cuts them and = compares them:
// characters rather than bytes, letter case told apart (the range of codes read is not).
TEST_F(Mx3LedgerCoreTest, RowsColumnsAndSharesAreThoseOfTheLedgerGrouped) {
    set_.Exec(Line(2024, 2, 10, 6, 1, "缴税", "2221001001", 100, 0));
    set_.Exec(Line(2024, 2, 10, 6, 2, "缴税", "2221001002", 0, 60));
    set_.Exec(Line(2024, 2, 11, 7, 1, "调整", "1002001", 1.005, 0));
    set_.Exec(Line(2024, 2, 11, 7, 2, "调整", "1002002001", 2, 0));
    // Codes the chart lacks: letters in two cases, characters of several bytes (which sort after
    // the code + "z" when they follow the parent's code at once), a code shorter than a
    // sub-account's.
    set_.Exec(Line(2024, 3, 1, 8, 1, "调整", "1002A01", 3, 0));
    set_.Exec(Line(2024, 3, 1, 8, 2, "调整", "1002a01", 0, 4));
    set_.Exec(Line(2024, 3, 1, 8, 3, "调整", "10029银01", 5.5, 0));
    set_.Exec(Line(2024, 3, 1, 8, 4, "调整", "10029银02", 0, 2.25));
    set_.Exec(Line(2024, 3, 2, 9, 1, "收款", "10021", 7, 0));
    set_.Exec(Line(2024, 3, 2, 9, 1, "收款", "B201", 1, 0));
    set_.Exec(Line(2024, 3, 2, 9, 2, "收款", "b202", 0, 1));
    set_.Exec(Line(2024, 3, 2, 9, 3, "收款", "B2银01", 0, 6));
    struct Case {
        const char* code;
        Mx3Ledger::Lengths lengths;
    };
    const Case cases[] = {{"1002", {4, 7}},  {"2221", {4, 7}},  {"2221001", {7, 10}},
                          {"6602", {4, 7}},  {"1403", {4, 7}},  {"5001", {4, 7}},
                          {"1002", {4, 10}}, {"1002", {4, 6}},  {"B2", {2, 4}},
                          {"b2", {2, 3}},    {"10029", {5, 6}}, {"1002", {4, 4}}};
    for (const Case& c : cases) {
        for (const int year : {2023, 2024}) {
            const QString code = QString::fromLatin1(c.code);
            const QString where = code + u' ' + QString::number(year);
            const auto ledger = Open(code, year, c.lengths);
            ASSERT_TRUE(ledger) << where.toStdString();
            const QVariantList params{code, QString(code + u'z'), QString::number(year), code};
            QStringList codes =
                set_.Rows(QStringLiteral("SELECT DISTINCT left(kjdm, %1) AS dm FROM ZbmxA13 "
                                         "WHERE left(kjdm, %2) = ? ORDER BY left(kjdm, %1)")
                              .arg(c.lengths.sub)
                              .arg(c.lengths.code),
                          params);
            EXPECT_EQ(ledger->Codes(), codes) << where.toStdString();
            const QStringList expected = set_.Rows(
                QStringLiteral("SELECT year, month, flag, pzh, zy, round(sum(jfje), 2) AS jf, "
                               "round(sum(dfje), 2) AS df, round(sum(yeje), 2) AS ye "
                               "FROM ZbmxA13 WHERE left(kjdm, %1) = ? "
                               "GROUP BY year, month, flag, pzh, zy COLLATE GBK "
                               "ORDER BY year, month, flag, pzh, zy COLLATE GBK")
                    .arg(c.lengths.code),
                params);
            QStringList rows;
            for (int r = 0; r < ledger->RowCount(); ++r) {
                rows << QStringList{ledger->Year(r),
                                    ledger->MonthText(r),
                                    QString::number(ledger->Flag(r)),
                                    ledger->Pzh(r),
                                    ledger->Summary(r),
                                    BookTest::CellText(ledger->RowJf(r) / 100.0),
                                    BookTest::CellText(ledger->RowDf(r) / 100.0),
                                    BookTest::CellText(ledger->RowYe(r) / 100.0)}
                            .join(u'|');
            }
            EXPECT_EQ(rows, expected) << where.toStdString();
            // Each sub-account's share of each row: its cells rounded and added.
            std::unique_ptr<DbQuery> cells;
            ASSERT_TRUE(OpenQuery(
                cells, set_.Db(),
                QStringLiteral(
                    "SELECT left(kjdm, %1) AS dm, flag, kjfx, year, month, day, pzh, fjs, zy, "
                    "round(sum(jfje), 2) AS jf, round(sum(dfje), 2) AS df FROM ZbmxA13 "
                    "WHERE left(kjdm, %2) = ? GROUP BY year, month, flag, pzh, zy COLLATE GBK, "
                    "left(kjdm, %1), day, fjs, kjfx "
                    "ORDER BY year, month, flag, pzh, zy COLLATE GBK, left(kjdm, %1)")
                    .arg(c.lengths.sub)
                    .arg(c.lengths.code),
                params));
            QMap<QString, std::pair<qint64, qint64>> sums;  // "row|dm"
            int row = -1;
            QString lastKey;
            for (cells->First(); !cells->Eof(); cells->Next()) {
                QStringList key;
                for (const char* f : {"year", "month", "flag", "pzh", "zy"}) {
                    key << cells->AsString(QLatin1String(f));
                }
                if (key.join(u'|') != lastKey) {
                    lastKey = key.join(u'|');
                    ++row;
                }
                auto& sum = sums[QStringLiteral("%1|%2").arg(row).arg(
                    cells->AsString(QStringLiteral("dm")))];
                sum.first += qRound64(cells->AsDouble(QStringLiteral("jf")) * 100);
                sum.second += qRound64(cells->AsDouble(QStringLiteral("df")) * 100);
            }
            QMap<QString, std::pair<qint64, qint64>> shares;
            for (int r = 0; r < ledger->RowCount(); ++r) {
                for (int i = 0; i < ledger->Codes().size(); ++i) {
                    if (const auto share = ledger->Share(r, i)) {
                        shares[QStringLiteral("%1|%2").arg(r).arg(ledger->Codes()[i])] = *share;
                    }
                }
            }
            EXPECT_EQ(shares, sums) << where.toStdString();
        }
    }
}

// The parent's code is a bound value: a code that is not one reads nothing.
TEST_F(Mx3LedgerCoreTest, TheCodeIsBoundNeverSpliced) {
    for (const char* code : {"1002' OR '1'='1", "1002'", "%"}) {
        const auto ledger = Open(QString::fromLatin1(code), 2023);
        ASSERT_TRUE(ledger) << code;
        EXPECT_EQ(ledger->RowCount(), 0) << code;
        EXPECT_TRUE(ledger->Codes().isEmpty()) << code;
    }
    QString error;
    const auto opening =
        Mx3Ledger::ReadOpening(set_.Db(), QStringLiteral("1002' OR '1'='1"), 2023, {4, 7}, &error);
    ASSERT_TRUE(opening) << error.toStdString();
    EXPECT_FALSE(opening->oneMonth);
    EXPECT_TRUE(opening->shares.empty());
}

TEST_F(Mx3LedgerCoreTest, ListHoldsParentAccountsByUse) {
    set_.Exec(
        QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) VALUES "
                       "('1012', '其他货币资金', 'qthbzj', 'x', 1, 0, 0, 0, 0), "
                       "('1012001', '存出投资款', 'cctzk', 'x', 2, 1, 0, 0, 0)"));
    std::unique_ptr<DbQuery> chart;
    ASSERT_TRUE(OpenQuery(chart, set_.Db(), QStringLiteral("select * from kjkmGL order by dm")));
    struct Case {
        const char* label;
        int use;
        const char* year;
        const char* filter;
        QStringList codes;
    };
    const Case cases[] = {
        {"all", 0, "", "", {"1002", "1002002", "1012", "1403", "2221", "2221001", "5001", "6602"}},
        {"ever used", 1, "", "", {"1002", "1002002", "1403", "2221", "2221001", "5001", "6602"}},
        // 2024 has no line under 2221 but its opening rows.
        {"used this year",
         2,
         "2024",
         "",
         {"1002", "1002002", "1403", "2221", "2221001", "5001", "6602"}},
        {"used in 2025", 2, "2025", "", {}},
        {"py in another case", 0, "", "YHCK", {"1002"}},
        {"wb", 0, "", "tgxe", {"6602"}},
        {"name", 0, "", "增值", {"2221001"}},
        {"code", 0, "", "2221", {"2221", "2221001"}},
    };
    for (const Case& c : cases) {
        const QStringList used =
            Mx3Ledger::UsedCodes(set_.Db(), c.use, QString::fromLatin1(c.year));
        QStringList codes;
        for (const Mx3Ledger::ListEntry& e :
             Mx3Ledger::ParentEntries(*chart, c.use, used, QString::fromUtf8(c.filter))) {
            codes << e.code;
        }
        EXPECT_EQ(codes, c.codes) << c.label;
    }
    const auto entries = Mx3Ledger::ParentEntries(*chart, 0, {}, QStringLiteral("1002002"));
    ASSERT_EQ(entries.size(), 1u);
    // Two blanks a level, the code to 14 characters, the name.
    EXPECT_EQ(entries[0].text, QStringLiteral("    1002002       外币存款"));
    EXPECT_EQ(Mx3Ledger::KjkmEntry(1, QStringLiteral("123456789012345678"), QStringLiteral("长")),
              QStringLiteral("  12345678901234长"));
}

}  // namespace
