#pragma once
// The voucher tests' set-up: a copy of the shared test account set (tests/support/fixture), a
// voucher document on it with the set's signers, an operator with every right, and a message
// recorder.  Lines are filled the way a pick in the grid fills them.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"
#include "vouchers/document/VoucherDocument.h"

namespace VoucherTest {

inline VoucherSetInfo FixtureSetInfo(const QString& dbFile) {
    const TestSupport::FixtureAccountSetInfo info;
    VoucherSetInfo set;
    set.dbFile = dbFile;
    set.zg = QStringLiteral("赵六");
    set.jz = QStringLiteral("王五");
    set.sh = QStringLiteral("李四");
    set.beginYear = info.beginYear;
    set.beginMonth = info.beginMonth;
    set.jzYear = info.jzYear;
    set.jzMonth = info.jzMonth;
    return set;
}

// Every row of pzGL, each value with its storage type, in ID order: two dumps are equal exactly
// when the table holds the same rows with the same values.
inline QStringList DumpPzGL(const QString& db) {
    DbQuery q;
    QStringList out;
    if (!q.Open(db, QStringLiteral("SELECT * FROM pzGL ORDER BY ID"))) {
        ADD_FAILURE() << q.ErrorText().toStdString();
        return out;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList row;
        for (int f = 0; f < q.FieldCount(); ++f) {
            const QVariant v = q.Value(q.FieldName(f));
            row << (v.isNull() ? QStringLiteral("NULL")
                               : QString::fromLatin1(v.typeName()) + u':' + v.toString());
        }
        out << row.join(u'|');
    }
    return out;
}

class VoucherFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SetProgramFilePath(scratch_.Path(QStringLiteral("Tavrix")));  // the failure log goes there
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        CurUserQx = QString(QxCount, u'1');
        db_ = scratch_.Path(QStringLiteral("cw1.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db_, &error)) << error.toStdString();
        ASSERT_TRUE(doc_.SetAccountSet(FixtureSetInfo(db_), &error)) << error.toStdString();
    }
    void TearDown() override {
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }

    // Withholds one right of category 50 from the operator.
    void Withhold(int cmdCode) { CurUserQx[QxPosition(cmdCode) - 1] = u'0'; }

    // Fills line `row` (appending lines as needed) with an account as a pick does, then the
    // amounts; an item id > 0 fills the item cells too.
    void SetLine(int row, const QString& kjdm, const QString& debit, const QString& credit,
                 qint64 fzdm1 = 0, const QString& zy = QStringLiteral("测试摘要")) {
        while (doc_.LineCount() < row) {
            doc_.AppendLine();
        }
        const VoucherAccount account = doc_.Lookups().accounts.value(kjdm);
        doc_.EditCell(kColZy, row, zy);
        doc_.EditCell(kColKmName, row, account.mc);
        doc_.EditCell(kColKjdm, row, kjdm);
        doc_.EditCell(kColKjSx, row, account.sx);
        doc_.EditCell(kColStoredKjSx, row, account.sx);
        doc_.EditCell(kColKmLb, row, account.lb);
        doc_.EditCell(kColKmFx, row, account.fx);
        if (fzdm1 > 0) {
            const VoucherItem item = doc_.Lookups().items.value(fzdm1);
            doc_.EditCell(kColFzName, row, item.mc);
            doc_.EditCell(kColFzdm1, row, QString::number(fzdm1));
            doc_.EditCell(kColFzSx, row, item.sx);
            doc_.EditCell(kColStoredFzSx, row, item.sx);
        }
        doc_.EditCell(kColJfJE, row, debit);
        doc_.EditCell(kColDfJE, row, credit);
    }

    // Starts a new voucher in (year, month) under number `pzh` on day `day`, typed after
    // 新增一笔 (which is pressed on a number above the month's, so that nothing is asked).
    void StartVoucher(const QString& year, const QString& month, const QString& day,
                      const QString& pzh) {
        doc_.Header().year = year;
        doc_.Header().month = month;
        doc_.Header().pzh = QStringLiteral("999");
        doc_.BeginAdd();
        doc_.Header().day = day;
        doc_.Header().pzh = pzh;
    }

    int RowCount(const QString& where, const QVariantList& params = {}) {
        QString error;
        const int n = GetSqlRecordCount(db_, QStringLiteral("SELECT ID FROM pzGL WHERE ") + where,
                                        params, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return n;
    }

    TestSupport::ScratchDir scratch_;
    QString db_;
    MessageRecorder messages_;
    VoucherDocument doc_;
};

}  // namespace VoucherTest

namespace VoucherTest {

// Writes voucher (year, month, pzh) straight into pzGL: `lines` lines on day 1 (cash debited on
// the first, capital credited on the others), each with the number in its summary.
inline void InsertVoucherRows(const QString& db, int year, int month, int pzh, int lines) {
    for (int i = 1; i <= lines; ++i) {
        const bool debit = i == 1;
        const double amount = debit ? 10.0 * (lines - 1) : 10.0;
        QString error;
        ASSERT_TRUE(ExecSql(
            db,
            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                           "fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) "
                           "VALUES (?, ?, 1, ?, ?, 0, ?, ?, 0, 0, 0, 0, ?, ?, '张三')"),
            {year, month, pzh, i, QStringLiteral("凭证%1").arg(pzh),
             debit ? QStringLiteral("1001") : QStringLiteral("4001"), debit ? amount : 0.0,
             debit ? 0.0 : amount},
            &error))
            << error.toStdString();
    }
}

// The numbers of the month's rows with their summaries, in ID order ("5:凭证5").
inline QStringList MonthNumbers(const QString& db, int year, int month) {
    DbQuery q;
    QStringList out;
    EXPECT_TRUE(q.Open(db,
                       QStringLiteral("SELECT pzh, zy FROM pzGL WHERE year = ? AND month = ? "
                                      "ORDER BY ID"),
                       {year, month}));
    for (q.First(); !q.Eof(); q.Next()) {
        out << q.AsString(QStringLiteral("pzh")) + u':' + q.AsString(QStringLiteral("zy"));
    }
    return out;
}

}  // namespace VoucherTest
