// Copying and moving vouchers: the number policies (also under vouchers moved onto numbers given
// in the same run), the day in a shorter month, the account and code-rule refusals before any
// write, the items added by kind and name, the whole run as one transaction, and another
// installation read without being written.

#include "vouchers/document/VoucherCopy.h"

#include <functional>
#include <set>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db/DbConnection.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace VoucherTest {
namespace {

// One line written straight into pzGL.
struct Line {
    // Insert calls fill this by position, so the field order is part of their meaning: year,
    // month, day, pzh, xh, kjdm, kjsx, fzdm1, fzdm2, jf, df. A field put in between would shift
    // the later values, in places without a compile error, since most are plain numbers.
    int year, month, day, pzh, xh;
    QString kjdm;
    int kjsx = 0;
    qint64 fzdm1 = 0, fzdm2 = 0;
    double jf = 0, df = 0;
};

// The summary is built from the number the line is written with, so a voucher stays recognisable
// after renumbering: one inserted as 3 and copied to 6 reads "6:凭证3". It returns void because
// ASSERT_TRUE needs that; a failed insert ends this helper, not the calling test.
void Insert(const QString& db, const Line& l) {
    QString error;
    ASSERT_TRUE(ExecSql(
        db,
        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                       "fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen, IsAuto) "
                       "VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?, 0, ?, ?, '李四', 0)"),
        {l.year, l.month, l.day, l.pzh, l.xh, QStringLiteral("凭证%1").arg(l.pzh), l.kjdm, l.kjsx,
         l.fzdm1, l.fzdm2, l.jf, l.df},
        &error))
        << error.toStdString();
}

// A balanced two-line voucher: cash debited, capital credited.
void InsertVoucher(const QString& db, int year, int month, int pzh, int day = 1) {
    // Two lines make one voucher, so the row counts in the tests below expect 2 for each voucher
    // written here.
    Insert(db, {year, month, day, pzh, 1, QStringLiteral("1001"), 0, 0, 0, 100, 0});
    Insert(db, {year, month, day, pzh, 2, QStringLiteral("4001"), 0, 0, 0, 0, 100});
}

// Each row becomes one string of its fields joined by "|". Ordering by ID makes two dumps
// comparable as lists: they are equal only if the same rows, with the same IDs and the same text
// of each field, are there.
QStringList Dump(const QString& db, const QString& table) {
    DbQuery q;
    QStringList out;
    // A table name cannot be bound as a parameter, so it is joined into the statement; callers
    // pass fixed names.
    EXPECT_TRUE(
        q.Open(db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ID")));
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList row;
        for (int f = 0; f < q.FieldCount(); ++f) {
            row << q.Value(q.FieldName(f)).toString();
        }
        out << row.join(u'|');
    }
    return out;
}

// "number:summary" of each voucher of the month, by number.
QStringList Vouchers(const QString& db, int year, int month) {
    DbQuery q;
    QStringList out;
    // DISTINCT folds the lines of a voucher into one entry. Two vouchers wrongly given the same
    // number still show as two entries, such as "6:凭证1" and "6:凭证3", because their summaries
    // differ.
    EXPECT_TRUE(q.Open(db,
                       QStringLiteral("SELECT DISTINCT pzh, zy FROM pzGL WHERE year = ? AND "
                                      "month = ? ORDER BY pzh, zy"),
                       {year, month}));
    for (q.First(); !q.Eof(); q.Next()) {
        out << q.AsString(QStringLiteral("pzh")) + u':' + q.AsString(QStringLiteral("zy"));
    }
    return out;
}

// Covers the bytes of this one file only; a journal lying beside a database does not change the
// result and has to be looked for separately.
QByteArray FileHash(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The fixture's db_ is the target set, and src_ is a second set made here that serves as the
// source when the copy comes from elsewhere. Tests write their vouchers with the helpers above,
// build a request with Request(), run it and compare the target before and after.
class VoucherCopyTest : public VoucherFixture {
protected:
    // The base SetUp has to come first, since the steps after it use scratch_ and db_. A fatal
    // failure here makes GoogleTest skip the test body.
    void SetUp() override {
        VoucherFixture::SetUp();
        src_ = scratch_.Path(QStringLiteral("cw2.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(src_, &error)) << error.toStdString();
        // Empty working months in both sets.
        for (const QString& db : {db_, src_}) {
            // These are the months the tests copy from and into. With them empty, the expected
            // lists and counts can be exact, without regard to what the fixture set already holds
            // there.
            ASSERT_TRUE(ExecSql(db, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND "
                                                   "month IN (2, 5, 6, 7)")));
        }
    }

    // Gives a request that passes the checks, so that a test changes only the field it is about.
    // Years, months and numbers are text in the request. The move flag is left as it is by
    // default; tests that move set it themselves.
    VoucherCopyRequest Request(int mode, const QString& pzh1, const QString& pzh2,
                               CopyNumberPolicy policy, const QString& srcMonth = "5",
                               const QString& dstMonth = "6") {
        VoucherCopyRequest r;
        r.mode = mode;
        // In mode 3 source and target are the same file. The other modes read src_, unless the
        // test puts in another path afterwards.
        r.srcDbFile = mode == 3 ? db_ : src_;
        r.srcKjgs = QStringLiteral("4333");
        r.dstDbFile = db_;
        r.dstKjgs = QStringLiteral("4333");
        r.dstSetName = QStringLiteral("测试账套");
        // The target set starts in 2023.4, well before the 2024 months used by default; the
        // refusal test steps one month below it.
        r.dstBeginYear = 2023;
        r.dstBeginMonth = 4;
        r.srcYear = QStringLiteral("2024");
        r.srcMonth = srcMonth;
        r.pzh1 = pzh1;
        r.pzh2 = pzh2;
        r.dstYear = QStringLiteral("2024");
        r.dstMonth = dstMonth;
        r.policy = policy;
        return r;
    }

    // The item table is dumped along with the lines because a copy can add items. A refused or
    // failed run that had already added one would otherwise go unnoticed.
    QStringList TargetState() {
        return Dump(db_, QStringLiteral("pzGL")) + Dump(db_, QStringLiteral("fzkmGL"));
    }

    QString src_;
};

// Checks the numbering alone, without a database: source numbers in ascending order, the numbers
// the target month already uses, and the target number each source should get. A target of 0 means
// the voucher is not copied.
TEST_F(VoucherCopyTest, NumberPlanTable) {
    struct Case {
        const char* label;
        std::vector<int> sources, used;
        CopyNumberPolicy policy;
        std::vector<int> expected;
    };
    // A free number is kept; under AtEnd a taken one becomes the highest number so far plus one,
    // counting those just given. In "gap above", 1, 2, 3 and 7 are used: 3 is taken and becomes 8,
    // 6 is free and stays, 7 is taken and becomes 9 because 8 has been given. Under Skip a taken
    // number gives 0.
    const Case cases[] = {
        {"at end", {3, 8}, {1, 2, 3, 4, 5}, CopyNumberPolicy::AtEnd, {6, 8}},
        {"skip", {3, 8}, {1, 2, 3, 4, 5}, CopyNumberPolicy::Skip, {0, 8}},
        {"same month moved to end", {1, 2, 3}, {1, 2, 3, 4, 5}, CopyNumberPolicy::AtEnd, {6, 7, 8}},
        {"number given earlier in the run",
         {3, 6},
         {1, 2, 3, 4, 5},
         CopyNumberPolicy::AtEnd,
         {6, 7}},
        {"empty month", {2, 4}, {}, CopyNumberPolicy::AtEnd, {2, 4}},
        {"gap above", {3, 6, 7}, {1, 2, 3, 7}, CopyNumberPolicy::AtEnd, {8, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto plan = PlanCopyNumbers(c.sources, c.used, c.policy);
        std::vector<int> got;
        for (const auto& p : plan) {
            got.push_back(p.target);
        }
        EXPECT_EQ(got, c.expected);
        // Starting the set from the used numbers catches both a clash with the month and a number
        // given twice in the plan. Zeros are left out, since several vouchers may be skipped.
        std::set<int> distinct(c.used.begin(), c.used.end());
        for (int n : got) {
            if (n != 0) {
                EXPECT_TRUE(distinct.insert(n).second) << "number " << n << " given twice";
            }
        }
    }
}

TEST_F(VoucherCopyTest, PoliciesFromAnotherSet) {
    struct Case {
        const char* label;
        CopyNumberPolicy policy;
        QStringList added;  // the vouchers the target month gains
        QString message;
    };
    const Case cases[] = {
        {"policy 2",
         CopyNumberPolicy::AtEnd,
         {"6:凭证3", "8:凭证8"},
         QStringLiteral("复制完毕！共复制【2】份凭证。")},
        {"policy 1",
         CopyNumberPolicy::Skip,
         {"8:凭证8"},
         QStringLiteral("复制完毕！共复制【1】份凭证。")},
        {"policy 0",
         CopyNumberPolicy::RefuseAll,
         {},
         QStringLiteral("存在重号的凭证：3，全部凭证都没有被复制")},
    };
    // Against a target month holding 1 to 5, number 3 clashes and 8 is free, so one source shows
    // what each policy does with both kinds.
    InsertVoucher(src_, 2024, 5, 3);
    InsertVoucher(src_, 2024, 5, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share the target month, so it is rebuilt to exactly 1 to 5; the vouchers added
        // by the case before would otherwise change the clashes.
        ASSERT_TRUE(
            ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = 6")));
        for (int n = 1; n <= 5; ++n) {
            InsertVoucher(db_, 2024, 6, n);
        }
        const QStringList before = Vouchers(db_, 2024, 6);
        const QStringList stateBefore = TargetState();
        messages_.Clear();
        // Starts at a value no run can report, so a count that was never set cannot pass for a
        // real one.
        int count = -1;
        const bool done = RunVoucherCopy(Request(2, "1", "9", c.policy), &count);
        // Skipping a clashing voucher still counts as success; only RefuseAll turns the single
        // clash on 3 into a failed run.
        EXPECT_EQ(done, c.policy != CopyNumberPolicy::RefuseAll);
        EXPECT_EQ(messages_.Texts(), QStringList{c.message});
        // Appending works because the added numbers, 6 and 8, sort after the existing 1 to 5.
        EXPECT_EQ(Vouchers(db_, 2024, 6), before + c.added);
        if (!done) {
            EXPECT_EQ(TargetState(), stateBefore);
        } else {
            // The count is of vouchers, not lines: two vouchers copied under AtEnd report 2,
            // though four rows are written.
            EXPECT_EQ(count, static_cast<int>(c.added.size()));
            // The copied rows keep the header and line values (attachments, preparer, order).
            EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 6 AND pzh = 8 AND fjs = 2 "
                                              "AND zdRen = '李四' AND XhinPzh IN (1, 2)")),
                      2);
        }
    }
    // The source is untouched.
    EXPECT_EQ(Vouchers(src_, 2024, 5), (QStringList{"3:凭证3", "8:凭证8"}));
}

TEST_F(VoucherCopyTest, MovesWithinTheSet) {
    // 1..3 of a month of 5 moved to its end.
    for (int n = 1; n <= 5; ++n) {
        InsertVoucher(db_, 2024, 5, n);
    }
    const int rowsBefore = RowCount(QStringLiteral("1 = 1"));
    // Source and target month are the same here, so the vouchers being moved also occupy numbers
    // in the month they go to.
    VoucherCopyRequest r = Request(3, "1", "3", CopyNumberPolicy::AtEnd, "5", "5");
    r.move = true;
    ASSERT_TRUE(RunVoucherCopy(r));
    // Vouchers 1 to 3 count as taken although they are leaving those numbers, so they go to 6, 7
    // and 8. Vouchers 4 and 5 stay where they are, and the gap at 1 to 3 is not closed.
    EXPECT_EQ(Vouchers(db_, 2024, 5),
              (QStringList{"4:凭证4", "5:凭证5", "6:凭证1", "7:凭证2", "8:凭证3"}));
    EXPECT_EQ(RowCount(QStringLiteral("1 = 1")), rowsBefore);  // rows changed in place

    // 3 and 6 moved into a month holding 1..5: 6 and 7, never two vouchers numbered 6.
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = 5")));
    for (int n = 1; n <= 5; ++n) {
        InsertVoucher(db_, 2024, 6, n);
    }
    InsertVoucher(db_, 2024, 7, 3);
    InsertVoucher(db_, 2024, 7, 6);
    // The range 1 to 9 picks up the two vouchers present. Number 3 is taken and becomes 6; the
    // voucher that was 6 then finds its own number given away and becomes 7. Looking only at the
    // numbers used before the run would leave both at 6.
    r = Request(3, "1", "9", CopyNumberPolicy::AtEnd, "7", "6");
    r.move = true;
    ASSERT_TRUE(RunVoucherCopy(r));
    EXPECT_EQ(Vouchers(db_, 2024, 6), (QStringList{"1:凭证1", "2:凭证2", "3:凭证3", "4:凭证4",
                                                   "5:凭证5", "6:凭证3", "7:凭证6"}));
    EXPECT_TRUE(Vouchers(db_, 2024, 7).isEmpty());
}

TEST_F(VoucherCopyTest, DayClampedToTheTargetMonth) {
    struct Case {
        const char* label;
        bool move;
        QString dstMonth;
        int expectedDay;
    };
    const Case cases[] = {{"copy into June", false, "6", 30},
                          {"copy into leap February", false, "2", 29},
                          {"move into June", true, "6", 30},
                          {"move into leap February", true, "2", 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with the source month and both target months empty, because a copy
        // leaves its source behind and a move leaves its rows in the target.
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month IN "
                                                "(2, 5, 6)")));
        // Day 31 exists in May but not in June, which ends on the 30th, nor in February 2024,
        // which ends on the 29th.
        InsertVoucher(db_, 2024, 5, 1, 31);
        VoucherCopyRequest r = Request(3, "1", "1", CopyNumberPolicy::AtEnd, "5", c.dstMonth);
        r.move = c.move;
        ASSERT_TRUE(RunVoucherCopy(r));
        EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = ? AND day = ?"),
                           {c.dstMonth.toInt(), c.expectedDay}),
                  2);
        // A copy leaves the two source lines in May; a move leaves none.
        EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 5")), c.move ? 0 : 2);
    }
}

TEST_F(VoucherCopyTest, RefusalsBeforeAnyWrite) {
    InsertVoucher(src_, 2024, 5, 1);
    // Voucher 2 carries an account with attribute 4 and an item, which the attribute case needs;
    // voucher 1 is enough for the case that turns 1001 into a parent account.
    Insert(src_, {2024, 5, 1, 2, 1, QStringLiteral("1403001"), 4, 5, 0, 10, 0});
    Insert(src_, {2024, 5, 1, 2, 2, QStringLiteral("4001"), 0, 0, 0, 0, 10});
    // An item the target lacks, so that a refusal would show if it had been added.
    ASSERT_TRUE(ExecSql(src_, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (50, 3, "
                                             "'新材料', 0)")));
    // Replaces item 5, written with the line above, by the new item 50.
    ASSERT_TRUE(ExecSql(src_, QStringLiteral("UPDATE pzGL SET fzdm1 = 50 WHERE year = 2024 AND "
                                             "month = 5 AND kjdm = '1403001'")));
    struct Case {
        const char* label;
        QString sql;  // run on the target before the copy (and undone after)
        QString undo;
        // May be empty: the cases that only alter the target's chart leave the request as
        // Request() built it.
        std::function<void(VoucherCopyRequest&)> change;
        QString message;
    };
    const Case cases[] = {
        {"account is a parent in the target",
         "UPDATE kjkmGL SET mj = 0 WHERE dm = '1001'",
         "UPDATE kjkmGL SET mj = 1 WHERE dm = '1001'",
         {},
         QStringLiteral("要复制的凭证里面会计科目代码：1001\n在目标账套里面不存在该科目！\n"
                        "请先在【测试账套】里面补充该科目后再复制。")},
        {"attribute 4 against 3",
         "UPDATE kjkmGL SET sx = 3 WHERE dm = '1403001'",
         "UPDATE kjkmGL SET sx = 4 WHERE dm = '1403001'",
         {},
         QStringLiteral("要复制的凭证里面会计科目代码：1403001 的属性为：实物加数量\n"
                        "但在【测试账套】里属性为：实物\n两者不一样，无法复制！")},
        {"code rule", "", "", [](VoucherCopyRequest& r) { r.srcKjgs = QStringLiteral("422"); },
         QStringLiteral(
             "双方的会计科目编码规则不相同，无法复制！\n\n源　账套的会计科目编码规则：422\n"
             "目标账套的会计科目编码规则：4333")},
        {"before the start month", "", "",
         [](VoucherCopyRequest& r) {
             // 2023.3 is one month before the start month given in Request(), the nearest period
             // that must be refused.
             r.dstYear = QStringLiteral("2023");
             r.dstMonth = QStringLiteral("3");
         },
         QStringLiteral("目标年月：2023.3\n\n不能早于【测试账套】启用年月：2023.4")},
        {"first number above the last", "", "",
         [](VoucherCopyRequest& r) {
             // The source holds vouchers 1 and 2, yet the range from 5 to 1 contains no number, so
             // the answer is that there is nothing to copy.
             r.pzh1 = QStringLiteral("5");
             r.pzh2 = QStringLiteral("1");
         },
         QStringLiteral("没有可复制的凭证！")},
        {"empty field", "", "", [](VoucherCopyRequest& r) { r.pzh2.clear(); },
         QStringLiteral("请输入正确的年、月、凭证号！")},
        {"no source", "", "", [](VoucherCopyRequest& r) { r.srcDbFile.clear(); },
         QStringLiteral("请选择一个正确的源账套！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.sql.isEmpty()) {
            ASSERT_TRUE(ExecSql(db_, c.sql));
        }
        const QStringList before = TargetState();
        VoucherCopyRequest r = Request(2, "1", "9", CopyNumberPolicy::AtEnd);
        if (c.change) {
            c.change(r);
        }
        messages_.Clear();
        EXPECT_FALSE(RunVoucherCopy(r));
        // Comparing the whole list also requires that a refusal shows one message and stops,
        // rather than going on to the next check.
        EXPECT_EQ(messages_.Texts(), QStringList{c.message});
        EXPECT_EQ(TargetState(), before);
        // The chart must be put back before the next case: with 1001 still a parent, the attribute
        // case would be refused with the message about 1001 instead of its own.
        if (!c.undo.isEmpty()) {
            ASSERT_TRUE(ExecSql(db_, c.undo));
        }
    }
    // Rights: 52 to copy, 55 and 56 to move.
    Withhold(52);
    messages_.Clear();
    EXPECT_FALSE(RunVoucherCopy(Request(2, "1", "9", CopyNumberPolicy::AtEnd)));
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("对不起！你没有")));
    // June of this set has no vouchers at this point, so the expected message about rights has to
    // come without any voucher being found to move.
    VoucherCopyRequest move = Request(3, "1", "9", CopyNumberPolicy::AtEnd, "6", "7");
    move.move = true;
    Withhold(56);
    messages_.Clear();
    EXPECT_FALSE(RunVoucherCopy(move));
    EXPECT_TRUE(messages_.LastText().contains(QStringLiteral("修改别人输入的凭证")));
}

TEST_F(VoucherCopyTest, MissingItemsAddedOnceAndIdsMapped) {
    ASSERT_TRUE(ExecSql(src_, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES "
                                             "(60, 1, '新客户', 0), (61, 1, '另一客户', 0)")));
    // Two vouchers use the new customer; the second also names a counter-party the target lacks
    // and one it has (华南公司, id 2 in both).
    for (int n = 1; n <= 2; ++n) {
        // The debit line names the customer in fzdm1 and the credit line the counter-party in
        // fzdm2. The two places are treated differently: a missing item in fzdm1 is added to the
        // target, a missing one in fzdm2 is not.
        Insert(src_, {2024, 5, 1, n, 1, QStringLiteral("1122"), 1, 60, 0, 50, 0});
        Insert(src_, {2024, 5, 1, n, 2, QStringLiteral("1002001"), 2, 0, n == 1 ? 61 : 2, 0, 50});
    }
    ASSERT_TRUE(RunVoucherCopy(Request(2, "1", "9", CopyNumberPolicy::AtEnd)));
    DbQuery q;
    ASSERT_TRUE(q.Open(db_, QStringLiteral("SELECT ID, bh, sx FROM fzkmGL WHERE mc = '新客户'")));
    // Two vouchers name the new customer, but it may be added only once. Its ID is read back
    // because the target need not give it the source's 60.
    ASSERT_EQ(q.RecordCount(), 1);
    const qint64 newId = q.AsInt64(QStringLiteral("ID"));
    EXPECT_EQ(q.AsInt(QStringLiteral("bh")), 1);
    EXPECT_EQ(GetSqlRecordCount(db_, QStringLiteral("SELECT ID FROM fzkmGL WHERE mc = '另一客户'")),
              0);
    // One line from each voucher, both pointing at the ID the item has in the target.
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 6 AND kjdm = '1122' AND fzdm1 = ?"),
                       {newId}),
              2);
    // The counter-party the target lacks becomes 0; the one it has keeps its target id.
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 6 AND pzh = 1 AND XhinPzh = 2 AND "
                                      "fzdm2 = 0")),
              1);
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 6 AND pzh = 2 AND XhinPzh = 2 AND "
                                      "fzdm2 = 2")),
              1);
}

TEST_F(VoucherCopyTest, FailureMidwayLeavesTheTargetUnchanged) {
    ASSERT_TRUE(ExecSql(src_, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES "
                                             "(60, 1, '新客户', 0)")));
    for (int n = 1; n <= 3; ++n) {
        Insert(src_, {2024, 5, 1, n, 1, QStringLiteral("1122"), 1, 60, 0, 50, 0});
        Insert(src_, {2024, 5, 1, n, 2, QStringLiteral("4001"), 0, 0, 0, 0, 50});
    }
    InsertVoucher(db_, 2024, 6, 1);
    // The third voucher's first line cannot be written.
    ASSERT_TRUE(
        ExecSql(db_, QStringLiteral("CREATE TRIGGER refuse_copy BEFORE INSERT ON pzGL "
                                    "WHEN new.zy = '凭证3' BEGIN SELECT RAISE(ABORT, 'disk full'); "
                                    "END")));
    const QStringList before = TargetState();
    // The copy has to run first, since the move pass removes the trigger the copy relies on.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        VoucherCopyRequest r = Request(move ? 3 : 2, "1", "9", CopyNumberPolicy::AtEnd);
        // The first trigger must go before the vouchers for the move are set up: it would refuse
        // the insert of number 3, whose summary is the one it watches for.
        if (move) {
            // The same in a move: the rows cannot be changed at voucher 3.
            ASSERT_TRUE(ExecSql(db_, QStringLiteral("DROP TRIGGER refuse_copy")));
            for (int n = 2; n <= 4; ++n) {
                InsertVoucher(db_, 2024, 5, n);
            }
            ASSERT_TRUE(
                ExecSql(db_, QStringLiteral("CREATE TRIGGER refuse_move BEFORE UPDATE ON pzGL "
                                            "WHEN old.pzh = 3 BEGIN SELECT RAISE(ABORT, 'locked'); "
                                            "END")));
            r.move = true;
            r.srcMonth = QStringLiteral("5");
        }
        // Taken anew in each pass, after the setup, so that the vouchers inserted for the move
        // belong to the state that must be kept.
        const QStringList start = TargetState();
        messages_.Clear();
        EXPECT_FALSE(RunVoucherCopy(r));
        ASSERT_EQ(messages_.Count(), 1);
        EXPECT_TRUE(messages_.LastText().startsWith(move ? QStringLiteral("移动失败！")
                                                         : QStringLiteral("复制失败！")));
        EXPECT_EQ(TargetState(), start);
        if (!move) {
            EXPECT_EQ(start, before);  // no item added either
        }
    }
}

TEST_F(VoucherCopyTest, AnotherInstallationIsOnlyRead) {
    // Another installation: its root with sysdata/ holding cwSys.mdb and the set's database.
    const QString other = scratch_.Path(QStringLiteral("other/"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("sysdata")));
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")),
                            other + QStringLiteral("sysdata/cwSys.mdb")));
    ASSERT_TRUE(QFile::copy(src_, other + QStringLiteral("sysdata/cw7.mdb")));
    const QString otherSet = other + QStringLiteral("sysdata/cw7.mdb");
    // The inserts that follow write to this copy, and QFile::copy hands on the permissions of the
    // file it copied.
    QFile::setPermissions(otherSet, QFile::ReadOwner | QFile::WriteOwner);
    Insert(otherSet, {2024, 5, 1, 1, 1, QStringLiteral("1001"), 0, 0, 0, 100, 0});
    Insert(otherSet, {2024, 5, 1, 1, 2, QStringLiteral("4001"), 0, 0, 0, 0, 100});
    DbDetail::DropIdle();

    // The folder choice.
    const QString ownSys = scratch_.Path(QStringLiteral("own/sysdata/"));
    ASSERT_TRUE(QDir().mkpath(ownSys));
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")),
                            ownSys + QStringLiteral("cwSys.mdb")));
    // Either the root folder or its sysdata folder may be chosen; both give the sysdata path with
    // a closing slash.
    EXPECT_EQ(FindOtherInstallation(other, ownSys), other + QStringLiteral("sysdata/"));
    EXPECT_EQ(FindOtherInstallation(other + QStringLiteral("sysdata"), ownSys),
              other + QStringLiteral("sysdata/"));
    messages_.Clear();
    // The installation in use is refused whether its root or its sysdata folder is chosen, and a
    // folder without the system gets a different message. The list compared below holds the three
    // messages in the order of these calls.
    EXPECT_TRUE(FindOtherInstallation(scratch_.Path(QStringLiteral("own")), ownSys).isEmpty());
    EXPECT_TRUE(FindOtherInstallation(ownSys, ownSys).isEmpty());
    EXPECT_TRUE(FindOtherInstallation(scratch_.Path(QStringLiteral("nothing")), ownSys).isEmpty());
    EXPECT_EQ(messages_.Texts(),
              (QStringList{QStringLiteral("不能从当前的Vantrel系统中复制！"),
                           QStringLiteral("不能从当前的Vantrel系统中复制！"),
                           QStringLiteral("所选的文件夹中没有Vantrel系统，无法复制！")}));
    std::vector<OtherSetRow> sets;
    QString error;
    EXPECT_TRUE(ReadOtherInstallationSets(other + QStringLiteral("sysdata/"), &sets, &error))
        << error.toStdString();

    // The hashes are taken after the test's own writes to the other installation, so a later
    // difference can only come from the run that follows.
    const QByteArray setHash = FileHash(otherSet);
    const QByteArray sysHash = FileHash(other + QStringLiteral("sysdata/cwSys.mdb"));
    VoucherCopyRequest r = Request(1, "1", "9", CopyNumberPolicy::AtEnd);
    // Request() fills in src_ for this mode, so the path is replaced by the set inside the other
    // installation.
    r.srcDbFile = otherSet;
    ASSERT_TRUE(RunVoucherCopy(r));
    EXPECT_EQ(Vouchers(db_, 2024, 6), QStringList{"1:凭证1"});
    DbDetail::DropIdle();
    EXPECT_EQ(FileHash(otherSet), setHash);
    EXPECT_EQ(FileHash(other + QStringLiteral("sysdata/cwSys.mdb")), sysHash);
    // A leftover journal would be a write into the other folder that the hashes of the two
    // databases do not show.
    EXPECT_FALSE(QFileInfo::exists(otherSet + QStringLiteral("-journal")));

    // The read-only connection cannot write at all.
    DbConnection ro;
    ASSERT_TRUE(ro.OpenReadOnly(otherSet));
    EXPECT_FALSE(ro.Exec(QStringLiteral("DELETE FROM pzGL")));
    ro.Close();
    // Hashed again after the refused DELETE, to show that the attempt left no trace in the file
    // either.
    EXPECT_EQ(FileHash(otherSet), setHash);
}

}  // namespace
}  // namespace VoucherTest
