// The month sums (pzYjGL) stay equal to the voucher lines through every path that writes lines,
// taken in random order: saving, modifying and deleting a voucher, shifting numbers for an
// inserted voucher and closing the gap of a deleted one, closing the gaps of a month, copying
// and moving vouchers, renumbering by date, deleting a range of vouchers, saving a generated
// depreciation voucher, and raw writes as imports and repairs make them (Null amounts, Null
// items, codes in two letter cases).  After each step the sums must equal a GROUP BY over pzGL
// to the cent and to 0.0001, Null where the lines give Null.

#include <random>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/MonthSumsCheck.h"
#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/document/VoucherCopy.h"
#include "vouchers/document/VoucherStore.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::VoucherFixture;

constexpr int kYear = 2024;

// Leaves of the shared set, and codes outside its chart spelt in two letter cases.
const char* const kCodes[] = {"1001",    "1122",       "2202",  "6602002",
                              "1403001", "2221001001", "1122a", "1122A"};

class MonthSumsPathsTest : public VoucherFixture {
protected:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double Cents(int max) {
        return std::uniform_int_distribution<int>(-max, max * 5)(rng_) / 100.0;
    }
    double Quantity() { return std::uniform_int_distribution<int>(0, 99999)(rng_) / 1e4; }
    int Month() { return 5 + Pick(3); }

    int MaxPzh(int month) {
        int pzhMax = 0;
        QString error;
        EXPECT_TRUE(ReadMonthMaxPzh(db_, kYear, month, &pzhMax, &error)) << error.toStdString();
        return pzhMax;
    }

    VoucherRowValues RandomLine(int month, int pzh, int n) {
        VoucherRowValues v;
        v.year = kYear;
        v.month = month;
        v.day = 1 + Pick(28);
        v.pzh = pzh;
        v.xhInPzh = n;
        v.zy = QStringLiteral("摘要%1").arg(Pick(5));
        v.kjdm = QString::fromLatin1(kCodes[Pick(std::size(kCodes))]);
        v.fzdm1 = Pick(3) == 0 ? 0 : 1 + Pick(11);
        const double amount = Cents(2000);
        if (Pick(2) == 0) {
            v.jfJE = amount;
            v.jfSL = Pick(3) == 0 ? Quantity() : 0;
        } else {
            v.dfJE = amount;
            v.dfSL = Pick(3) == 0 ? Quantity() : 0;
        }
        v.writePreparer = true;
        v.preparer = QStringLiteral("张三");
        return v;
    }

    // One step of a random kind; its name.
    std::string Step() {
        QString error;
        const int month = Month();
        switch (Pick(12)) {
            case 0:
            case 1: {  // a new voucher saved
                VoucherWrite w{kYear, month, MaxPzh(month) + 1, true, {}, {}};
                for (int n = 1, lines = 1 + Pick(5); n <= lines; ++n) {
                    w.lines.push_back({0, RandomLine(month, w.pzh, n)});
                }
                EXPECT_EQ(WriteVoucher(db_, w, &error), VoucherWriteResult::Written)
                    << error.toStdString();
                return "save";
            }
            case 2: {  // a voucher modified: lines rewritten, changed, dropped, added
                const int pzh = 1 + Pick(std::max(1, MaxPzh(month)));
                std::vector<StoredVoucherRow> rows;
                EXPECT_TRUE(
                    ReadVoucherRows(db_, kYear, month, pzh, QStringLiteral("0"), &rows, &error));
                VoucherWrite w{kYear, month, pzh, false, {}, {}};
                int n = 0;
                for (const StoredVoucherRow& row : rows) {
                    if (Pick(4) == 0) {
                        w.deleteIds.push_back(row.Id());
                        continue;
                    }
                    VoucherRowValues v = RandomLine(month, pzh, ++n);
                    if (Pick(2) == 0) {  // as it was
                        v.kjdm = row.Text(QStringLiteral("kjdm"));
                        v.fzdm1 = row.Value(QStringLiteral("fzdm1")).toLongLong();
                        v.jfJE = row.Value(QStringLiteral("jfJE")).toDouble();
                        v.dfJE = row.Value(QStringLiteral("dfJE")).toDouble();
                        v.jfSL = row.Value(QStringLiteral("jfSL")).toDouble();
                        v.dfSL = row.Value(QStringLiteral("dfSL")).toDouble();
                    }
                    w.lines.push_back({row.Id(), v});
                }
                if (Pick(2) == 0) {
                    w.lines.push_back({0, RandomLine(month, pzh, ++n)});
                }
                EXPECT_NE(WriteVoucher(db_, w, &error), VoucherWriteResult::Failed)
                    << error.toStdString();
                return "modify";
            }
            case 3: {  // a voucher deleted
                const int pzh = 1 + Pick(std::max(1, MaxPzh(month)));
                std::vector<StoredVoucherRow> rows;
                EXPECT_TRUE(
                    ReadVoucherRows(db_, kYear, month, pzh, QStringLiteral("0"), &rows, &error));
                const LoadedVoucher loaded{kYear, month, pzh, rows};
                EXPECT_EQ(DeleteLoadedVoucher(db_, loaded, &error), VoucherDeleteResult::Deleted)
                    << error.toStdString();
                return "delete";
            }
            case 4: {  // numbers shifted up for an inserted voucher, or down to close a gap
                int moved = 0;
                EXPECT_NE(ShiftPzhInMonth(db_, kYear, month, 1 + Pick(4), Pick(2), &moved, &error),
                          ShiftResult::Failed)
                    << error.toStdString();
                return "shift";
            }
            case 5:  // the month's gaps closed, or its vouchers renumbered by date
                EXPECT_NE(RenumberPzh(db_, kYear, month, Pick(2) == 0, &error),
                          RenumberResult::Failed)
                    << error.toStdString();
                return "renumber";
            case 6: {  // vouchers copied or moved to another month of the set
                VoucherCopyRequest r;
                r.mode = 3;
                r.srcDbFile = r.dstDbFile = db_;
                r.srcKjgs = r.dstKjgs = QStringLiteral("4333");
                r.dstSetName = QStringLiteral("测试账套");
                r.dstBeginYear = 2023;
                r.dstBeginMonth = 4;
                r.srcYear = r.dstYear = QString::number(kYear);
                r.srcMonth = QString::number(month);
                r.dstMonth = QString::number(Month());
                r.pzh1 = QString::number(1 + Pick(3));
                r.pzh2 = QString::number(3 + Pick(3));
                r.policy = CopyNumberPolicy::AtEnd;
                r.move = Pick(2) == 0;
                (void)RunVoucherCopy(r);  // a refusal (an account outside the chart) writes nothing
                return r.move ? "move" : "copy";
            }
            case 7: {  // a range of vouchers deleted
                int deleted = 0;
                const int from = 1 + Pick(4);
                EXPECT_TRUE(
                    DeleteVoucherRange(db_, kYear, month, from, from + Pick(3), &deleted, &error))
                    << error.toStdString();
                return "range delete";
            }
            case 8: {  // the depreciation voucher generated and saved
                const ZjResult r =
                    GenerateDepreciationLines(db_, QStringLiteral("2024"), QString::number(month));
                if (r.outcome != ZjOutcome::Lines) {
                    return "depreciation (none)";
                }
                StartVoucher(QStringLiteral("2024"), QString::number(month), QStringLiteral("28"),
                             QString::number(MaxPzh(month) + 1));
                PutGeneratedLines(doc_, r.lines);
                // a month other than the bookkeeping month is asked about
                messages_.QueueAnswer(MsgAnswer::Yes);
                EXPECT_TRUE(doc_.Save()) << messages_.Texts().join(u'\n').toStdString();
                ++generated_;
                return "depreciation";
            }
            case 9: {  // lines imported as they come: Null amounts and items, either spelling
                const int pzh = MaxPzh(month) + 1;
                for (int n = 1, lines = 1 + Pick(4); n <= lines; ++n) {
                    auto maybe = [&](double v) { return Pick(3) == 0 ? QVariant() : QVariant(v); };
                    EXPECT_TRUE(ExecSql(
                        db_,
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, "
                                       "kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE) "
                                       "VALUES (?, ?, 1, ?, ?, '导入', ?, ?, ?, ?, ?, ?)"),
                        {kYear, month, pzh, n, QString::fromLatin1(kCodes[Pick(std::size(kCodes))]),
                         Pick(3) == 0 ? QVariant() : QVariant(1 + Pick(11)), maybe(Quantity()),
                         maybe(Cents(900)), maybe(Quantity()), maybe(Cents(900))},
                        &error))
                        << error.toStdString();
                }
                return "import";
            }
            case 10:  // repairs: a code respelt, amounts and items made Null, a period mended
                EXPECT_TRUE(ExecSql(db_,
                                    QStringLiteral("UPDATE pzGL SET kjdm = iif(kjdm = '1122a', "
                                                   "'1122A', '1122a'), jfSL = NULL "
                                                   "WHERE kjdm = '1122a' AND year = ? AND pzh = ?"),
                                    {kYear, 1 + Pick(5)}, &error))
                    << error.toStdString();
                EXPECT_TRUE(ExecSql(db_,
                                    QStringLiteral("UPDATE pzGL SET fzdm1 = NULL, dfJE = NULL "
                                                   "WHERE year = ? AND month = ? AND XhinPzh = ?"),
                                    {kYear, month, 1 + Pick(4)}, &error))
                    << error.toStdString();
                return "repair";
            default: {  // a line's figures changed in place
                EXPECT_TRUE(ExecSql(db_,
                                    QStringLiteral("UPDATE pzGL SET jfJE = ?, jfSL = ? WHERE ID = "
                                                   "(SELECT ID FROM pzGL WHERE year = ? "
                                                   "ORDER BY random() LIMIT 1)"),
                                    {Cents(500), Quantity(), kYear}, &error))
                    << error.toStdString();
                return "line changed";
            }
        }
    }

    std::mt19937 rng_;
    int generated_ = 0;
};

TEST_F(MonthSumsPathsTest, EveryWritePathKeepsTheSumsEqualToTheLines) {
    ASSERT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
    std::map<std::string, int> taken;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        rng_.seed(seed);
        for (int step = 0; step < 70; ++step) {
            const std::string what = Step();
            ++taken[what];
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " +
                         what);
            ASSERT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
        }
    }
    // Every path was taken.
    for (const char* path : {"save", "modify", "delete", "shift", "renumber", "copy", "move",
                             "range delete", "depreciation", "import", "repair", "line changed"}) {
        EXPECT_GT(taken[path], 0) << path;
    }
    EXPECT_GT(GetSqlRecordCount(db_, QStringLiteral("SELECT * FROM pzGL WHERE year = 2024 AND "
                                                    "month BETWEEN 5 AND 7")),
              50);
}

}  // namespace
