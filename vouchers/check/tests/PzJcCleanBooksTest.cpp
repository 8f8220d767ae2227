// The whole data check over books a careful bookkeeper keeps (the clean skewed books of the
// benchmarks, bench/SkewedBooks.h): no false alarm, nothing changed, and every fault planted into
// them found, each alone and all together.  Checked: 2024, months 1 to 12; the bookkeeping month
// is 2025.01, so every month of 2024 is closed.

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>

#include "bench/SkewedBooks.h"
#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

QString L(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A fault planted into the clean books: what it writes, and what the run must show of it (report
// lines that begin with these texts) or leave in the tables (a one-column select and its rows).
struct Fault {
    // More than a label for the trace: the test finds two faults by this text, "no report
    // definition" to remove the workbook and "lines of a voucher numbered 0" to fill in its
    // expected rows. Changing either text means changing the comparison as well.
    const char* name;
    // Run in order, and may be empty when the fault is not in the tables. Each plants one fault
    // and avoids others: voucher 30000, for instance, has accounts 1 and 2 debited with 10 each
    // and accounts 3 and 4 credited with 10 each, so it balances at 20 and only the mix of several
    // debits with several credits is wrong.
    QStringList sql;
    // Only the beginnings of lines, so a text may stop before a part that depends on the generated
    // books, as "2024.9 #" does. Empty when the run repairs the fault and no line is demanded of
    // the report, as with the attachments.
    QStringList findings;
    // Empty when only the report counts. For the gap, raising the highest number of May by one
    // leaves a hole; after renumbering, the highest number equals the count of distinct numbers
    // again and the select yields 1. Before that it would yield 0.
    QString readBack;
    // Shows the state after the run, which is not always a repair: the unknown item 999999 is
    // expected to be still there once, since its line is reported but kept.
    QStringList expected;
};

// A subselect in brackets, so it can stand where an account code would in VALUES. The leaves under
// 6001 come from the generated books, so the lowest one is looked up when the statement runs and
// no code is fixed here.
const QString kIncomeLeaf =
    QStringLiteral("(SELECT min(dm) FROM kjkmGL WHERE mj = 1 AND lb = 3 AND dm LIKE '6001%')");
// Built like kIncomeLeaf, for the other side of the planted vouchers. The fault with two balancing
// amounts uses it too, as an account that exists and is a leaf.
const QString kCashLeaf =
    QStringLiteral("(SELECT min(dm) FROM kjkmGL WHERE mj = 1 AND dm LIKE '1001%')");

// A manual voucher of 2024.`month` numbered `pzh`: `debit` takes `amount` on the debit side,
// `credit` on the credit side.
QString Voucher(int month, int pzh, const QString& debit, const QString& credit, int amount) {
    // Both lines carry the same amount, so the voucher balances and only its accounts can be at
    // fault. Voucher(3, 30002, cash, income, 150) debits cash and credits income with 150 in
    // March. The two accounts are filled in by one arg call; the LIKE '6001%' they bring along has
    // a quote after its percent sign, so the last arg does not mistake it for a place marker.
    return QStringLiteral(
               "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
               "fzdm1, jfJE, dfJE, IsAuto) VALUES (2024, %1, 1, %2, 1, 0, '调整', %3, "
               "0, 0, %5, 0, 0), (2024, %1, 1, %2, 2, 0, '调整', %4, 0, 0, 0, %5, 0)")
        .arg(month)
        .arg(pzh)
        .arg(debit, credit)
        .arg(amount);
}

std::vector<Fault> Faults() {
    // Picks one line of a month of 2024: the first arg fills in the month, the second the
    // condition. firstOf.arg(7).arg("pzh = 5") is the line with the lowest ID of voucher 2024.7
    // #5. If no line matched, min would be NULL, and the update using it would change nothing.
    const QString firstOf =
        QStringLiteral("(SELECT min(ID) FROM pzGL WHERE year = 2024 AND month = %1 AND %2)");
    // All of these are also planted into one set together, so they must not hide one another. The
    // added definitions and the stray line have bh 90 to 93, the added vouchers the numbers 30000
    // to 30002, which books of 4000 lines do not reach, and the changes to existing vouchers are
    // spread over the months. A new fault needs a place of its own in the same way, and must leave
    // the texts expected by the others true.
    return {
        {"a custom definition without lines",
         {QStringLiteral(
             "INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0) VALUES (9, 90, '0', '空定义')")},
         {L(u"　　[空定义]内容为空，")},
         QStringLiteral("SELECT count(*) FROM pzautoMcGL2 WHERE bh = 90"),
         {QStringLiteral("0")}},
        {"a line without a definition",
         {QStringLiteral("INSERT INTO pzautoDyGL2 (bh, fromKjdm) VALUES (91, '6001')")},
         {L(u"　　[基础设置-期末自动生成凭证设置]中的存在不正常的项目，")},
         QStringLiteral("SELECT count(*) FROM pzautoDyGL2 WHERE bh = 91"),
         {QStringLiteral("0")}},
        {"a carry-over line on a missing account",
         {QStringLiteral(
             "INSERT INTO pzautoDyGL2 (bh, zdy_zy1, fromKjdm) VALUES (1, '缺失', '6999')")},
         {QStringLiteral("[6999]为空或不存在！")},
         QStringLiteral("SELECT count(*) FROM pzautoDyGL2 WHERE fromKjdm = '6999'"),
         {QStringLiteral("0")}},
        {"a carry-over line on an account that is no leaf",
         {QStringLiteral(
             "INSERT INTO pzautoDyGL2 (bh, zdy_zy1, fromKjdm) VALUES (1, '收入', '6001')")},
         {L(u"[6001 主营业务收入]不是末级科目(必须是)！")},
         QStringLiteral("SELECT count(*) FROM pzautoDyGL2 WHERE fromKjdm = '6001'"),
         {QStringLiteral("0")}},
        {"income carried on the debit side",
         {QStringLiteral("UPDATE pzautoMcGL2 SET toKjfx = 0 WHERE bh = 1")},
         {L(u"　　[基础设置-期末自动生成凭证设置(结转类)]中结转方向可能有误：")},
         QString(),
         {}},
        {"an income leaf no carry-over takes",
         {QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) VALUES "
                         "('6301', '营业外收入', 'yywsr', 'oyqr', 1, 1, 3, 1, 0)")},
         {L(u"　　6301 营业外收入")},
         QString(),
         {}},
        {"a carry-over after those into equity that goes elsewhere",
         {QStringLiteral("INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, toKjdm, toKjfx) VALUES (9, 92, "
                         "'2', '结转成本', (SELECT min(dm) FROM kjkmGL WHERE mj = 1 AND lb = 0 AND "
                         "sx = 0), 0)"),
          QStringLiteral("INSERT INTO pzautoDyGL2 (bh, fromKjdm) VALUES (92, (SELECT max(dm) FROM "
                         "kjkmGL WHERE mj = 1 AND lb = 0 AND sx = 0))")},
         {L(u"　　该项结转的顺序可能有误：【结转成本】")},
         QString(),
         {}},
        {"two balancing amounts",
         {QStringLiteral("INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0) VALUES (0, 93, '0', '计提')"),
          QStringLiteral("INSERT INTO pzautoDyGL2 (bh, zdy_zy1, zdy_Kjdm, zdy_jfje, zdy_dfje) "
                         "VALUES (93, 'a', %1, '平衡数', ''), (93, 'b', %1, '', '平衡数')")
              .arg(kCashLeaf)},
         {L(u"　　[计提]里面有不止一个[平衡数]！")},
         QString(),
         {}},
        {"no report definition",
         {},  // the workbook is removed by the case
         {L(u"　　报表未定义！这样每个月的报表就无法生成了！")},
         QString(),
         {}},
        {"month 13",
         {QStringLiteral(
             "UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND pzh = 1")},
         {L(u"　☆凭证 2023.13 #1 的年月非法，已移到 2025.1 #1。")},
         QStringLiteral("SELECT count(*) FROM pzGL WHERE month = 13"),
         {QStringLiteral("0")}},
        {"number 0",
         {QStringLiteral("UPDATE pzGL SET pzh = 0 WHERE year = 2024 AND month = 2 AND pzh = 1")},
         {L(u"　▲错误：非法凭证号: 2024.2 #0")},
         QString(),
         {}},
        {"a balance's attribute",
         {QStringLiteral("UPDATE yeGL SET kjsx = 9 WHERE ID = (SELECT min(ID) FROM yeGL WHERE "
                         "year = 2024 AND kjsx = 0)")},
         {L(u"　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录：")},
         QString(),
         {}},
        {"a line's attribute",
         {QStringLiteral("UPDATE pzGL SET kjsx = 9 WHERE ID = ") +
          firstOf.arg(3).arg(QStringLiteral("kjsx = 0 AND IsAuto = 0"))},
         {L(u"　▲错误：凭证中的会计科目属性与会计科目表中的属性不符的记录：")},
         QString(),
         {}},
        {"a balance's currency flag",
         {QStringLiteral("UPDATE yeGL SET fzsx = 1 WHERE ID = (SELECT min(ID) FROM yeGL WHERE "
                         "year = 2024 AND fzdm1 <> 0 AND fzsx = 0)")},
         {L(u"　▲错误：余额中的外币属性与辅助科目表中的外币属性不符的记录：")},
         QString(),
         {}},
        {"a line's currency flag",
         {QStringLiteral("UPDATE pzGL SET fzsx = 1 WHERE ID = ") +
          firstOf.arg(4).arg(QStringLiteral("fzdm1 <> 0 AND fzsx = 0"))},
         {L(u"　▲错误：凭证中的外币属性与辅助科目表中的外币属性不符的记录：")},
         QString(),
         {}},
        {"a gap",
         {QStringLiteral("UPDATE pzGL SET pzh = pzh + 1 WHERE year = 2024 AND month = 5 AND pzh = "
                         "(SELECT max(pzh) FROM pzGL WHERE year = 2024 AND month = 5)")},
         {L(u"　△提示：中间断号的凭证号: 2024.5 凭证号: "), L(u"　☆5月份的凭证号已经重排。")},
         QStringLiteral("SELECT max(pzh) = count(DISTINCT pzh) FROM pzGL WHERE year = 2024 AND "
                        "month = 5"),
         {QStringLiteral("1")}},
        {"lines of a voucher numbered 0",
         {QStringLiteral(
             "UPDATE pzGL SET XhinPzh = 0 WHERE year = 2024 AND month = 6 AND pzh = 3")},
         {},
         QStringLiteral("SELECT group_concat(XhinPzh) FROM (SELECT XhinPzh FROM pzGL WHERE "
                        "year = 2024 AND month = 6 AND pzh = 3 ORDER BY ID)"),
         {}},  // filled in below: 1, 2, ... as many as the voucher has lines
        {"attachments that differ",
         {QStringLiteral("UPDATE pzGL SET fjs = fjs + 1 WHERE ID = (SELECT max(ID) FROM pzGL "
                         "WHERE year = 2024 AND month = 6 AND pzh = 4)")},
         {},
         QStringLiteral("SELECT count(DISTINCT fjs) FROM pzGL WHERE year = 2024 AND month = 6 AND "
                        "pzh = 4"),
         {QStringLiteral("1")}},
        {"an empty summary",
         {QStringLiteral("UPDATE pzGL SET zy = '' WHERE ID = ") +
          firstOf.arg(7).arg(QStringLiteral("pzh = 5"))},
         {L(u"　△提示：摘要为空的凭证号: 2024.7 #5")},
         QString(),
         {}},
        {"an unbalanced voucher",
         {QStringLiteral("UPDATE pzGL SET jfJE = jfJE + 1 WHERE ID = ") +
          firstOf.arg(7).arg(QStringLiteral("pzh = 6 AND jfJE <> 0"))},
         {L(u"　▲错误：借贷不平的凭证号: 2024.7 #6")},
         QString(),
         {}},
        {"several debit and several credit accounts",
         {QStringLiteral(
             "WITH k AS (SELECT dm, row_number() OVER (ORDER BY dm) AS n FROM kjkmGL WHERE mj = 1 "
             "AND sx = 0 AND lb IN (0, 1) ORDER BY dm LIMIT 4) INSERT INTO pzGL (year, month, day, "
             "pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, dfJE, IsAuto) SELECT 2024, 8, 1, "
             "30000, n, 0, '多借多贷', dm, 0, 0, CASE WHEN n <= 2 THEN 10 ELSE 0 END, CASE WHEN "
             "n > 2 THEN 10 ELSE 0 END, 0 FROM k")},
         {L(u"　　2024.8 #30000")},
         QString(),
         {}},
        {"an unknown account code",
         {QStringLiteral("UPDATE pzGL SET kjdm = '9999' WHERE ID = ") +
          firstOf.arg(9).arg(QStringLiteral("pzh = 2"))},
         {L(u"　▲错误：代码非法的凭证号: 2024.9 #2  代码: 9999")},
         QString(),
         {}},
        {"an unknown item, its line kept",
         {QStringLiteral("UPDATE pzGL SET fzdm1 = 999999 WHERE ID = ") +
          firstOf.arg(9).arg(QStringLiteral("fzdm1 <> 0"))},
         {L(u"　▲错误：辅助科目非法的凭证号: 2024.9 #")},
         QStringLiteral("SELECT count(*) FROM pzGL WHERE fzdm1 = 999999"),
         {QStringLiteral("1")}},
        {"an unknown counter-party",
         {QStringLiteral("UPDATE pzGL SET fzdm2 = 999999 WHERE ID = ") +
          firstOf.arg(9).arg(QStringLiteral("pzh = 4"))},
         {L(u"　▲错误：日记账对方单位非法的凭证号: 2024.9 #4")},
         QString(),
         {}},
        {"a quantity line without quantity",
         {QStringLiteral("UPDATE pzGL SET jfSL = 0, dfSL = 0 WHERE ID = ") +
          firstOf.arg(10).arg(QStringLiteral("kjsx = 4 AND coalesce(bz, '') <> '1'"))},
         {L(u"　▲错误：你设置了数量核算, 但却没有数量数据！  凭证号: 2024.10 #")},
         QString(),
         {}},
        {"a stray quantity and price",
         {QStringLiteral("UPDATE pzGL SET jfSL = 3, jfDJ = 5 WHERE ID = ") +
          firstOf.arg(10).arg(QStringLiteral("kjsx = 0 AND fzsx = 0 AND jfJE <> 0"))},
         {},
         QStringLiteral("SELECT count(*) FROM pzGL WHERE jfSL = 3 AND jfDJ = 5"),
         {QStringLiteral("0")}},
        {"a price that disagrees with its amount",
         {QStringLiteral("UPDATE pzGL SET jfDJ = jfDJ + 1 WHERE ID = ") +
          firstOf.arg(11).arg(QStringLiteral("kjsx = 4 AND jfSL <> 0"))},
         {L(u"　▲错误：( 金额 ÷数量 ≠单价 ) 或 ( 金额 ÷外币 ≠ 汇率 )!")},
         QString(),
         {}},
        {"income debited by hand",
         {Voucher(11, 30001, kIncomeLeaf, kCashLeaf, 100)},
         {L(u"　△提示：凭证中收支科目记入的方向不对")},
         QString(),
         {}},
        {"income not carried over",
         {Voucher(3, 30002, kCashLeaf, kIncomeLeaf, 150)},
         {L(u"　△提示：已经结账过的月份收支科目借贷不等"),
          L(u"　△提示：当前已结账至：2024.12，但收支科目结账后仍有余额")},
         QString(),
         {}},
    };
}

class PzJcCleanBooksTest : public Fixture {
protected:
    // Set 1 made afresh as clean books of `lines` voucher lines.
    void MakeCleanBooks(int lines) {
        // Comes before the file is replaced, here and in KeepCopy and FromCopy: a connection still
        // open on the old file could go on working with that file, or keep it from being removed.
        DbDetail::DropIdle();
        // QFile::copy does not overwrite an existing file, it returns false, so the old set has to
        // go first.
        QFile::remove(Db());
        ASSERT_TRUE(QFile::copy(TestSupport::ShippedAccountSetTemplate(), Db()));
        // QFile::copy passes on the permissions of its source. With a write-protected template the
        // set could not be filled or changed without this.
        QFile::setPermissions(Db(), QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        // Opened without SQLITE_OPEN_CREATE, so a missing file is an error here and not a new,
        // empty database.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Db()).constData(), &db, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        SkewedBooks::Options options;
        options.lines = lines;
        options.year = 2024;
        // Asks for the books without faults. The tests rest on this: any mark in the report is
        // then a false alarm or comes from a planted fault.
        options.clean = true;
        std::string error;
        const bool filled = SkewedBooks::Fill(db, options, nullptr, &error);
        // Closed before the result is asserted, because a failed assertion leaves the method at
        // once and the connection would stay open.
        sqlite3_close(db);
        ASSERT_TRUE(filled) << error;
    }
    // The books are filled once and kept next to the set; each fault then starts from this copy
    // instead of from newly generated books. An older copy is removed first, since QFile::copy
    // would refuse to replace it.
    void KeepCopy() {
        DbDetail::DropIdle();
        QFile::remove(Db() + QStringLiteral(".clean"));
        ASSERT_TRUE(QFile::copy(Db(), Db() + QStringLiteral(".clean")));
    }
    // Undoes both the planted fault and whatever the last run repaired or deleted. It covers only
    // the database: the report workbook is a separate file, which the test puts back itself.
    void FromCopy() {
        DbDetail::DropIdle();
        QFile::remove(Db());
        ASSERT_TRUE(QFile::copy(Db() + QStringLiteral(".clean"), Db()));
        QFile::setPermissions(Db(), QFile::ReadOwner | QFile::WriteOwner);
    }
    static PzJcSetRow CleanSet() {
        PzJcSetRow row = FixtureSetRow();
        row.kjgs = QStringLiteral("433");
        row.beginYear = 2024;
        row.beginMonth = 1;
        // With the bookkeeping month at 2025.01 the last closed month is 2024.12, the month named
        // in the text expected for income that is not carried over. It is also where the voucher
        // of month 13 is moved, to 2025.1 #1.
        row.jzYear = 2025;
        row.jzMonth = 1;
        return row;
    }
    RunOutput RunCleanSet() {
        PzJcRunRequest request;
        request.sets = {CleanSet()};
        request.yearText = QStringLiteral("2024");
        request.month1Text = QStringLiteral("1");
        request.month2Text = QStringLiteral("12");
        // Needed for the gap fault, which expects the numbers of May to be rearranged. On the
        // clean books the same setting must change nothing, and the comparison of the hashes shows
        // that too.
        request.closeGaps = true;
        return Run(request);
    }
    // Every row of every table, as one hash per table.
    QStringList TableHashes() {
        QStringList hashes;
        // Sorted by name, so two calls give their lists in the same order and can be compared
        // entry by entry.
        for (const QString& table : Column(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            std::unique_ptr<DbQuery> q;
            // Every column in the order: tables without a row id too.
            const int columns =
                Column(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1')").arg(table))
                    .value(0)
                    .toInt();
            // Collects the positions of the columns for ORDER BY: a table of three columns is
            // sorted by 1,2,3. Rows that still tie are equal in every column, so their order
            // cannot change the hash.
            QStringList order;
            for (int c = 1; c <= columns; ++c) {
                order << QString::number(c);
            }
            if (!OpenQuery(q, Db(),
                           QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2")
                               .arg(table, order.join(u',')))) {
                // A table that cannot be read fails the test but does not end the loop, so the
                // others are still hashed.
                ADD_FAILURE() << qPrintable(q->ErrorText());
                continue;
            }
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (q->First(); !q->Eof(); q->Next()) {
                for (int c = 0; c < q->FieldCount(); ++c) {
                    const QVariant v = q->Value(q->FieldName(c));
                    // Null is hashed as a byte of its own, so a null that became an empty text, or
                    // the reverse, changes the hash.
                    hash.addData(v.isNull() ? QByteArray("\x01") : v.toString().toUtf8());
                    // Closes each value, so that "ab" followed by "c" does not hash like "a"
                    // followed by "bc".
                    hash.addData(QByteArray("\x1f"));
                }
            }
            // The table's name stands before its hash, so a failed comparison says which table was
            // changed.
            hashes << table + u' ' + QString::fromLatin1(hash.result().toHex());
        }
        return hashes;
    }
    // Keeps the lines with one of the marks ▲, △ or ☆. The expected texts show them on errors, on
    // hints and on what the run changed by itself. Other lines are left out, so the clean run may
    // still write plain text.
    static QStringList Marked(const RunOutput& out) {
        QStringList marked;
        for (const QString& line : Findings(out)) {
            if (line.contains(u'▲') || line.contains(u'△') || line.contains(u'☆')) {
                marked << line;
            }
        }
        return marked;
    }
    static bool HasLineStartingWith(const QStringList& lines, const QString& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const QString& line) { return line.startsWith(text); });
    }
};

}  // namespace

TEST_F(PzJcCleanBooksTest, NoFalseAlarmOnCleanBooksOf300000Lines) {
    MakeCleanBooks(300000);
    // Taken after the books are filled and before the run, for the comparison at the end.
    const QStringList before = TableHashes();
    const RunOutput out = RunCleanSet();
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
    EXPECT_EQ(Marked(out), QStringList());
    // A quiet report is not enough: a repair made without a message would show only here.
    EXPECT_EQ(TableHashes(), before);
}

TEST_F(PzJcCleanBooksTest, EveryPlantedFaultIsFoundAloneAndAllTogether) {
    MakeCleanBooks(4000);
    KeepCopy();
    // Not const, because one fault gets its expected rows only now that the books exist.
    std::vector<Fault> faults = Faults();
    const QString book = SysDataDir + QStringLiteral("报表定义_帐套1.xlsx");
    const auto plant = [&](const Fault& f) {
        for (const QString& sql : f.sql) {
            Exec(sql);
        }
        // The report definition is a workbook and not a table, so this fault has no SQL and is
        // planted by removing the file.
        if (QString::fromLatin1(f.name) == QLatin1String("no report definition")) {
            QFile::remove(book);
        }
    };
    // Serves the single runs and the joint one. It looks for each text among all the lines and
    // does not object to others, since one fault may well cause further messages.
    const auto check = [&](const Fault& f, const RunOutput& out) {
        const QStringList lines = Findings(out);
        for (const QString& finding : f.findings) {
            EXPECT_TRUE(HasLineStartingWith(lines, finding)) << qPrintable(finding) << "\n"
                                                             << qPrintable(Marked(out).join(u'\n'));
        }
        // The tables are read after the run, so this sees what the run left and not what was
        // planted.
        if (!f.readBack.isEmpty()) {
            EXPECT_EQ(Column(f.readBack), f.expected);
        }
    };
    // The voucher whose lines are numbered 0 comes back numbered 1, 2, ...
    for (Fault& f : faults) {
        // The number of lines depends on the generated books, so it is counted while they are
        // still clean. A voucher of three lines gives "1,2,3", the same form as the group_concat
        // of the read-back.
        if (QString::fromLatin1(f.name) == QLatin1String("lines of a voucher numbered 0")) {
            QStringList n;
            const int count = Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE year = 2024 "
                                                    "AND month = 6 AND pzh = 3"))
                                  .value(0)
                                  .toInt();
            // With a single line the expected text would be just "1" and would say nothing about
            // the order of the numbers.
            ASSERT_GT(count, 1);
            for (int i = 1; i <= count; ++i) {
                n << QString::number(i);
            }
            f.expected = {n.join(u',')};
        }
    }
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        FromCopy();
        // FromCopy does not bring the workbook back, so after the fault that removed it the next
        // pass would report it as missing as well. An empty file is enough, and QFile closes it at
        // the end of the block.
        if (!QFile::exists(book)) {
            QFile restored(book);
            ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
        }
        plant(f);
        const RunOutput out = RunCleanSet();
        // Stops the whole test: without a finished run neither the report nor the tables say
        // anything about the fault.
        ASSERT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
        check(f, out);
    }
    SCOPED_TRACE("all together");
    // The workbook is in place again at this point, since the passes after the one that removed it
    // have restored it. It goes missing once more when its fault is planted below.
    FromCopy();
    // Planted in the order of the list and all before the one run, so the moves, deletions and
    // renumbering of that run meet every fault at once.
    for (const Fault& f : faults) {
        plant(f);
    }
    const RunOutput out = RunCleanSet();
    ASSERT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
    // The same demands as in the single runs, now against one report and one state of the tables.
    // It shows that no repair removes the finding of another fault or spoils its read-back.
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        check(f, out);
    }
}
