// Two or more program copies on the vouchers of one account set, each a real process working
// through VoucherDocument as the entry window does (VoucherProcessHelper.cpp).  A modification
// or deletion acts only on the voucher as it was loaded: when another copy changed, moved or
// deleted it meanwhile, nothing is written, the grid stays as typed and the operator is told.

#include <map>
#include <set>

#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/Waits.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::DumpPzGL;
using VoucherTest::InsertVoucherRows;
using VoucherTest::VoucherFixture;

const QString kHelper = QStringLiteral(VOUCHERS_PROCESS_HELPER);
const QString kSaveRefused =
    QStringLiteral("该凭证已被其他操作员修改、移动或删除，没有保存。\r请重新读取该凭证后再修改。");
const QString kDeleteRefused =
    QStringLiteral("该凭证已被其他操作员修改、移动或删除，没有删除。\r请重新读取该凭证后再删除。");

// Runs the helper to its end and returns its output lines.
QStringList RunHelper(const QStringList& args) {
    QProcess child;
    child.start(kHelper, args);
    if (!child.waitForStarted(TestSupport::kHangMs)) {
        ADD_FAILURE() << "the helper did not start";
        return {};
    }
    if (!child.waitForFinished(TestSupport::kHangMs)) {
        child.kill();
        child.waitForFinished(TestSupport::kHangMs);
        ADD_FAILURE() << "the helper did not end in time";
    }
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class VoucherProcessTest : public VoucherFixture {
protected:
    void SetUp() override {
        VoucherFixture::SetUp();
        ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
        // May 2024 is the bookkeeping month here, as in the helper: a save asks nothing.
        VoucherSetInfo info = VoucherTest::FixtureSetInfo(db_);
        info.jzMonth = 5;
        QString error;
        ASSERT_TRUE(doc_.SetAccountSet(info, &error)) << error.toStdString();
    }
    void TearDown() override {
        DbDetail::DropIdle();
        VoucherFixture::TearDown();
    }
    std::vector<VoucherLine> Lines() const {
        std::vector<VoucherLine> out;
        for (int r = 1; r <= doc_.LineCount(); ++r) {
            out.push_back(doc_.Line(r));
        }
        return out;
    }
};

// What this copy (A) does to voucher 5 of May 2024 between loading it and saving it.
enum class OwnEdit { Amounts, AddLine, Delete };

struct StagedCase {
    const char* label;
    OwnEdit own;
    QStringList other;  // what the other copy (B) does meanwhile: the helper's arguments
};

TEST_F(VoucherProcessTest, ActingOnAVoucherAnotherCopyChangedIsRefusedAndWritesNothing) {
    const StagedCase cases[] = {
        {"A changes two amounts, B inserts before 3 (5 becomes 6)",
         OwnEdit::Amounts,
         {QStringLiteral("insert"), QStringLiteral("3"), QStringLiteral("乙插入")}},
        {"A adds a line, B inserts before 3",
         OwnEdit::AddLine,
         {QStringLiteral("insert"), QStringLiteral("3"), QStringLiteral("乙插入")}},
        {"A adds a line, B deletes voucher 5",
         OwnEdit::AddLine,
         {QStringLiteral("delete"), QStringLiteral("5")}},
        {"A changes amounts, B deletes voucher 5",
         OwnEdit::Amounts,
         {QStringLiteral("delete"), QStringLiteral("5")}},
        {"A deletes voucher 5, B adds a line to it first",
         OwnEdit::Delete,
         {QStringLiteral("addline"), QStringLiteral("5"), QStringLiteral("乙加行")}},
        {"A and B both change the amounts of voucher 5, B saves first",
         OwnEdit::Amounts,
         {QStringLiteral("amounts"), QStringLiteral("5"), QStringLiteral("乙改金额")}},
        {"A deletes voucher 5, B moved it to 6 first",
         OwnEdit::Delete,
         {QStringLiteral("insert"), QStringLiteral("3"), QStringLiteral("乙插入")}},
    };
    for (const StagedCase& c : cases) {
        SCOPED_TRACE(c.label);
        QString error;
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = 5"),
                            {}, &error))
            << error.toStdString();
        for (int n = 1; n <= 8; ++n) {
            InsertVoucherRows(db_, 2024, 5, n, 3);  // 1001 debit 20; 4001 credit 10 and 10
        }
        ASSERT_TRUE(
            doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("5")));
        ASSERT_EQ(doc_.LineCount(), 3);
        if (c.own != OwnEdit::Delete) {
            doc_.BeginModify();
            ASSERT_EQ(doc_.Mode(), VoucherMode::Modify);
            if (c.own == OwnEdit::Amounts) {
                doc_.EditCell(kColJfJE, 1, QStringLiteral("30"));
                doc_.EditCell(kColDfJE, 2, QStringLiteral("20"));
            } else {
                SetLine(4, QStringLiteral("4001"), QString(), QStringLiteral("50"), 0,
                        QStringLiteral("甲加行"));
                doc_.EditCell(kColJfJE, 1, QStringLiteral("70"));
            }
        }

        const QStringList other = RunHelper(QStringList{db_} + c.other);
        ASSERT_TRUE(other.contains(QStringLiteral("OK"))) << other.join(u'|').toStdString();
        DbDetail::DropIdle();
        const QStringList before = DumpPzGL(db_);
        // The grid as the save leaves it when nothing stops it before the write (validation
        // fills blank number cells with "0").
        if (c.own != OwnEdit::Delete) {
            ASSERT_TRUE(doc_.ValidateVoucher()) << messages_.LastText().toStdString();
        }
        const auto typed = Lines();
        messages_.Clear();
        if (c.own == OwnEdit::Delete) {
            messages_.QueueAnswer(MsgAnswer::Yes);  // 确实要删除本笔凭证吗？
            doc_.DeleteVoucher();
            EXPECT_EQ(messages_.LastText(), kDeleteRefused);
            EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
        } else {
            EXPECT_FALSE(doc_.Save());
            EXPECT_EQ(messages_.LastText(), kSaveRefused);
            EXPECT_EQ(doc_.Mode(), VoucherMode::Modify);
        }
        EXPECT_EQ(DumpPzGL(db_), before);
        ASSERT_EQ(Lines().size(), typed.size());
        for (size_t i = 0; i < typed.size(); ++i) {
            EXPECT_EQ(Lines()[i].cells, typed[i].cells) << "line " << i + 1;
        }
        if (c.own != OwnEdit::Delete) {
            messages_.QueueAnswer(MsgAnswer::Yes);  // 确实要放弃吗？
            doc_.Cancel();
        }
    }
}

TEST_F(VoucherProcessTest, WithoutAnotherCopyTheSameEditsAreWritten) {
    // The control of the staged cases: nothing happened in between, so nothing is refused.
    for (int n = 1; n <= 8; ++n) {
        InsertVoucherRows(db_, 2024, 5, n, 3);
    }
    ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("5")));
    doc_.BeginModify();
    SetLine(4, QStringLiteral("4001"), QString(), QStringLiteral("50"), 0,
            QStringLiteral("甲加行"));
    doc_.EditCell(kColJfJE, 1, QStringLiteral("70"));
    EXPECT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 5 AND pzh = 5")), 4);
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.DeleteVoucher();
    EXPECT_EQ(messages_.LastText(), QStringLiteral("删除完毕！"));
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 5 AND pzh = 5")), 0);
}

TEST_F(VoucherProcessTest, ReadingTheVoucherAgainTakesOverOnlyWhatAChartChangeRewrites) {
    // While voucher 5 is modified its rows are read again (the account picker does so after it
    // changed the chart): a change of the chart is taken over and the save goes through; any
    // other change made meanwhile keeps the voucher loaded as it was, and the save is refused.
    const struct {
        const char* label;
        const char* change;  // what is written into voucher 5's second row meanwhile
        bool saved;
    } cases[] = {
        {"its account moved to another leaf", "kjdm = '1002'", true},
        {"its quantity zeroed by an attribute change", "dfSL = 0, dfDJ = 0", true},
        {"its amount changed", "dfJE = 15", false},
        {"its summary changed", "zy = '别人改的'", false},
        {"its number moved", "pzh = 9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QString error;
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = 5"),
                            {}, &error));
        InsertVoucherRows(db_, 2024, 5, 5, 3);
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("UPDATE pzGL SET dfSL = 2, dfDJ = 5 WHERE year = "
                                                "2024 AND month = 5 AND XhinPzh = 2")));
        ASSERT_TRUE(
            doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("5")));
        doc_.BeginModify();
        doc_.EditCell(kColZy, 1, QStringLiteral("甲改的"));
        ASSERT_TRUE(ExecSql(db_,
                            QStringLiteral("UPDATE pzGL SET ") + QString::fromUtf8(c.change) +
                                QStringLiteral(" WHERE year = 2024 AND month = 5 AND XhinPzh = 2"),
                            {}, &error))
            << error.toStdString();
        ASSERT_TRUE(doc_.ReopenLoadedVoucher(&error)) << error.toStdString();
        const QStringList before = DumpPzGL(db_);
        messages_.Clear();
        EXPECT_EQ(doc_.Save(), c.saved) << messages_.LastText().toStdString();
        if (c.saved) {
            EXPECT_EQ(RowCount(QStringLiteral("zy = '甲改的'")), 1);
        } else {
            EXPECT_EQ(messages_.LastText(), kSaveRefused);
            EXPECT_EQ(DumpPzGL(db_), before);
            messages_.QueueAnswer(MsgAnswer::Yes);
            doc_.Cancel();
        }
    }
}

TEST_F(VoucherProcessTest, AfterASaveTheVoucherShownIsTheOneWrittenWhereverAnotherCopyMovedIt) {
    // Right after this copy's save committed, another copy inserts a voucher before 3 and the
    // later numbers move up: the saved voucher is shown under its new number, and a further
    // 修改本笔 edits it, not the voucher that now holds the number it was saved under.
    const struct {
        const char* label;
        bool add;      // a new voucher 9, else a modification of voucher 5
        int shownPzh;  // its number once the other copy moved it
    } cases[] = {
        {"a new voucher", true, 10},
        {"a modified voucher", false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QString error;
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = 5"),
                            {}, &error))
            << error.toStdString();
        for (int n = 1; n <= 8; ++n) {
            InsertVoucherRows(db_, 2024, 5, n, 3);  // 1001 debit 20; 4001 credit 10 and 10
        }
        if (c.add) {
            StartVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("15"),
                         QStringLiteral("9"));
            SetLine(1, QStringLiteral("1001"), QStringLiteral("70"), QString(), 0,
                    QStringLiteral("甲保存"));
            SetLine(2, QStringLiteral("4001"), QString(), QStringLiteral("70"), 0,
                    QStringLiteral("甲保存"));
        } else {
            ASSERT_TRUE(
                doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("5")));
            doc_.BeginModify();
            for (int row = 1; row <= doc_.LineCount(); ++row) {
                doc_.EditCell(kColZy, row, QStringLiteral("甲保存"));
            }
        }
        QStringList other;
        doc_.SetAfterSaveWrite([&] {
            other = RunHelper(
                {db_, QStringLiteral("insert"), QStringLiteral("3"), QStringLiteral("乙插入")});
        });
        messages_.Clear();
        const bool saved = doc_.Save();
        doc_.SetAfterSaveWrite({});
        ASSERT_TRUE(saved) << messages_.LastText().toStdString();
        ASSERT_TRUE(other.contains(QStringLiteral("OK"))) << other.join(u'|').toStdString();
        EXPECT_EQ(messages_.LastText(), QStringLiteral("保存成功！"));
        EXPECT_EQ(doc_.Header().pzh, QString::number(c.shownPzh));
        ASSERT_EQ(doc_.LineCount(), c.add ? 2 : 3);
        for (int row = 1; row <= doc_.LineCount(); ++row) {
            EXPECT_EQ(doc_.Cell(kColZy, row), QStringLiteral("甲保存")) << "line " << row;
        }
        EXPECT_EQ(
            RowCount(QStringLiteral("year = 2024 AND month = 5 AND pzh = ? AND zy = '甲保存'"),
                     {c.shownPzh}),
            doc_.LineCount());

        // 修改本笔 then acts on the voucher shown.
        doc_.BeginModify();
        ASSERT_EQ(doc_.Mode(), VoucherMode::Modify);
        doc_.EditCell(kColZy, 1, QStringLiteral("甲再改"));
        EXPECT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
        EXPECT_EQ(
            RowCount(QStringLiteral("year = 2024 AND month = 5 AND pzh = ? AND zy = '甲再改'"),
                     {c.shownPzh}),
            1);
        EXPECT_EQ(RowCount(QStringLiteral("zy = '乙插入'")), 2);
    }
}

TEST_F(VoucherProcessTest, EmptyingAVoucherAnotherCopyChangedDeletesNothing) {
    // A modification that leaves one line without an account deletes the stored voucher, but
    // only the voucher as loaded.
    InsertVoucherRows(db_, 2024, 5, 5, 3);
    ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("5")));
    doc_.BeginModify();
    doc_.DeleteLine(3);
    doc_.DeleteLine(2);
    doc_.DeleteLine(1);
    ASSERT_EQ(doc_.LineCount(), 1);
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("UPDATE pzGL SET dfJE = 15 WHERE year = 2024 AND "
                                            "month = 5 AND XhinPzh = 2")));
    const QStringList before = DumpPzGL(db_);
    messages_.Clear();
    EXPECT_FALSE(doc_.Save());
    EXPECT_EQ(messages_.LastText(), kSaveRefused);
    EXPECT_EQ(DumpPzGL(db_), before);
    EXPECT_EQ(doc_.Mode(), VoucherMode::Modify);

    // 放弃 shows the voucher as it is stored now.
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.Cancel();
    ASSERT_EQ(doc_.LineCount(), 3);
    EXPECT_EQ(doc_.Cell(kColDfJE, 2), QStringLiteral("15"));
}

// One line of a mixed run's report, split at its blanks.
struct Event {
    QChar kind;
    QStringList fields;
};

TEST_F(VoucherProcessTest, CopiesInsertingModifyingAndDeletingAtOnceKeepEveryVoucherWhole) {
    // Ten vouchers to start with, each summarised "<uid>/<version>" as the helper's are.
    std::map<std::pair<QString, QString>, QString> saved;  // (uid, version) -> lines
    for (int n = 1; n <= 10; ++n) {
        const QString zy = QStringLiteral("V0-%1/0.%1").arg(n);
        QString error;
        ASSERT_TRUE(ExecSql(
            db_,
            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, jfJE, "
                           "dfJE, zdRen) VALUES (2024, 5, 1, ?1, 1, 0, ?2, '1001', 30, 0, '张三'), "
                           "(2024, 5, 1, ?1, 2, 0, ?2, '4001', 0, 10, '张三'), "
                           "(2024, 5, 1, ?1, 3, 0, ?2, '4001', 0, 20, '张三')"),
            {n, zy}, &error))
            << error.toStdString();
        saved[{zy.section(u'/', 0, 0), zy.section(u'/', 1)}] =
            QStringLiteral("1001:3000:0,4001:0:1000,4001:0:2000");
    }
    DbDetail::DropIdle();

    constexpr int kCopies = 4;
    constexpr int kOperations = 150;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int copy = 1; copy <= kCopies; ++copy) {
        auto child = std::make_unique<QProcess>();
        child->start(kHelper, {db_, QStringLiteral("mix"), QString::number(copy),
                               QString::number(7919 * copy), QString::number(kOperations)});
        ASSERT_TRUE(child->waitForStarted(TestSupport::kHangMs));
        copies.push_back(std::move(child));
    }
    std::vector<Event> events;
    for (auto& child : copies) {
        if (!child->waitForFinished(TestSupport::kHangMs)) {
            child->kill();
            child->waitForFinished(TestSupport::kHangMs);
            ADD_FAILURE() << "a copy did not end in time";
        }
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
        for (const QString& line :
             QString::fromUtf8(child->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            Event e{line.at(0), line.mid(2).split(u' ')};
            EXPECT_TRUE(QStringLiteral("SRDQ").contains(e.kind)) << line.toStdString();
            events.push_back(e);
        }
    }

    // What the copies were told.
    std::set<std::pair<QString, QString>> refused;        // (uid, version) not written
    std::map<std::pair<QString, QString>, int> consumed;  // (uid, base) built upon
    std::map<QString, int> deletions;                     // uid -> deletions reported
    int refusals = 0;
    for (const Event& e : events) {
        const QString uid = e.fields.value(0);
        if (e.kind == u'S') {
            saved[{uid, e.fields.value(1)}] = e.fields.value(3);
            if (e.fields.value(2) != u"-") {
                ++consumed[{uid, e.fields.value(2)}];
            }
        } else if (e.kind == u'R') {
            refused.insert({uid, e.fields.value(1)});
            ++refusals;
        } else if (e.kind == u'D') {
            ++consumed[{uid, e.fields.value(1)}];
            ++deletions[uid];
        } else if (e.kind == u'Q') {
            ++refusals;
        }
    }
    EXPECT_GT(refusals, 0) << "the copies never got in each other's way";
    // No state of a voucher was built upon twice: no change was lost.
    for (const auto& [key, count] : consumed) {
        EXPECT_EQ(count, 1) << key.first.toStdString() << " at " << key.second.toStdString()
                            << " was changed or deleted by " << count << " copies";
    }

    // What is in the file.
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, db_,
                          QStringLiteral("SELECT pzh, zy, kjdm, jfJE, dfJE FROM pzGL WHERE "
                                         "year = 2024 AND month = 5 ORDER BY pzh, XhinPzh, ID")));
    struct Number {
        QSet<QString> summaries;
        QStringList lines;
        qint64 debit = 0, credit = 0;
    };
    std::map<int, Number> numbers;
    for (q->First(); !q->Eof(); q->Next()) {
        Number& n = numbers[q->AsInt(QStringLiteral("pzh"))];
        const qint64 jf = std::llround(q->AsDouble(QStringLiteral("jfJE")) * 100);
        const qint64 df = std::llround(q->AsDouble(QStringLiteral("dfJE")) * 100);
        n.summaries.insert(q->AsString(QStringLiteral("zy")));
        n.lines
            << QStringLiteral("%1:%2:%3").arg(q->AsString(QStringLiteral("kjdm"))).arg(jf).arg(df);
        n.debit += jf;
        n.credit += df;
    }
    std::map<QString, QString> present;  // uid -> its version in the file
    for (const auto& [pzh, n] : numbers) {
        SCOPED_TRACE(pzh);
        ASSERT_EQ(n.summaries.size(), 1)
            << "number " << pzh << " holds lines of "
            << QStringList(n.summaries.values()).join(u' ').toStdString();
        EXPECT_EQ(n.debit, n.credit) << "number " << pzh << " does not balance";
        const QString zy = *n.summaries.begin();
        const QString uid = zy.section(u'/', 0, 0);
        const QString version = zy.section(u'/', 1);
        EXPECT_FALSE(present.count(uid)) << uid.toStdString() << " is split over two numbers";
        present[uid] = version;
        EXPECT_FALSE(refused.count({uid, version})) << zy.toStdString() << " was refused";
        const auto s = saved.find({uid, version});
        ASSERT_NE(s, saved.end()) << zy.toStdString() << " was never reported saved";
        EXPECT_EQ(n.lines.join(u','), s->second) << zy.toStdString() << " is not as saved";
        EXPECT_EQ(deletions[uid], 0) << uid.toStdString() << " was reported deleted";
    }
    // Every state reported saved is in the file, unless one later change or deletion was built
    // on it; a voucher is gone only when its deletion was reported.
    for (const auto& [key, lines] : saved) {
        const auto it = present.find(key.first);
        const bool last = it != present.end() && it->second == key.second;
        const auto used = consumed.find(key);
        EXPECT_EQ(last, used == consumed.end())
            << key.first.toStdString() << "/" << key.second.toStdString();
        if (it == present.end()) {
            EXPECT_EQ(deletions[key.first], 1) << key.first.toStdString() << " vanished";
        }
    }
    std::unique_ptr<DbQuery> check;
    ASSERT_TRUE(OpenQuery(check, db_, QStringLiteral("PRAGMA integrity_check")));
    EXPECT_EQ(check->ValueAt(1, 0).toString(), QStringLiteral("ok"));
}

}  // namespace
