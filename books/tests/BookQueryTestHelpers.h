#pragma once
// Helpers for the tests of the saved queries: a scratch data folder (SysDataDir) holding the
// shared test account set as cw1.mdb, and the rows of a statement as text, one line per row with
// the chosen columns joined by "|", so that a case compares whole rows at a glance.
//
// Numbers print as the shortest text that gives them to 4 decimals ("6000", "1234.56",
// "4011.1111", "-5634"), Null as "NULL"; the queries round amounts to 2 decimals and quantities
// and prices to 4, so the text is exact to the cent.

#include <cmath>
#include <memory>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

namespace BookTest {

// The ledger views ZbmxA13, Zbzz13 and Zbmf13 replaced by the plain union of their SQL chains,
// in the order they end with: the rows the ledger functions must give.
inline constexpr char kLedgerChainViews[] = R"SQL(
DROP VIEW ZbmxA13;
CREATE VIEW ZbmxA13 AS
SELECT * FROM ZbmxA7
UNION ALL
SELECT * FROM ZbmxA12
ORDER BY kjdm, year, month, flag, pzh, zy COLLATE GBK, kjsx;
DROP VIEW Zbzz13;
CREATE VIEW Zbzz13 AS
SELECT * FROM Zbzz7
UNION ALL
SELECT * FROM Zbzz12
ORDER BY kjdm, year, month, flag, pzh, zy COLLATE GBK, kjfx;
DROP VIEW Zbmf13;
CREATE VIEW Zbmf13 AS
SELECT * FROM Zbmf7
UNION ALL
SELECT * FROM Zbmf12
ORDER BY kjdm, fzdm1, year, month, flag, pzh, XhinPzh;
)SQL";

// A number or text as the row texts show it.
inline QString CellText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return QStringLiteral("NULL");
    }
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        QString text = QString::number(d, 'f', 4);
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return v.toString();
}

class AccountSetFolder {
public:
    // The shared test account set, with the scripts `extraScripts` run after its own (for
    // example TestSupport::BalancesFixtureScript()).
    explicit AccountSetFolder(const QStringList& extraScripts = {}) {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ok_ = TestSupport::MakeFixtureAccountSet(Db(), &error, extraScripts);
        EXPECT_TRUE(ok_) << error.toStdString();
    }
    ~AccountSetFolder() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    AccountSetFolder(const AccountSetFolder&) = delete;
    AccountSetFolder& operator=(const AccountSetFolder&) = delete;

    bool Ok() const { return ok_; }
    QString Db() const { return SysDataDir + QStringLiteral("cw1.mdb"); }

    // Runs a statement that changes the set (a test's own rows); fails the test on an error.
    void Exec(const QString& sql, const QVariantList& params = {}) const {
        QString error;
        EXPECT_TRUE(ExecSql(Db(), sql, params, &error)) << error.toStdString();
    }

    // The rows of `sql` with the columns `columns` (all when empty), as "a|b|c" lines.
    QStringList Rows(const QString& sql, const QVariantList& params = {},
                     const QStringList& columns = {}) const {
        std::unique_ptr<DbQuery> q;
        QStringList rows;
        const bool opened = OpenQuery(q, Db(), sql, params);
        EXPECT_TRUE(opened) << sql.toStdString() << "\n" << q->ErrorText().toStdString();
        if (!opened) {
            return rows;
        }
        const QStringList names = columns.isEmpty() ? q->FieldNames() : columns;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList cells;
            for (const QString& name : names) {
                cells << CellText(q->Value(name));
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The column names of `sql`.
    QStringList Columns(const QString& sql, const QVariantList& params = {}) const {
        std::unique_ptr<DbQuery> q;
        const bool opened = OpenQuery(q, Db(), sql, params);
        EXPECT_TRUE(opened) << sql.toStdString() << "\n" << q->ErrorText().toStdString();
        return opened ? q->FieldNames() : QStringList();
    }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
};

// The parameters of one leaf account, of an account with its sub-accounts, and of the chart.
inline QVariantList One(const QString& code, int year) {
    return {code, code, QString::number(year)};
}
inline QVariantList Under(const QString& code, int year) {
    return {code, QString(code + u'z'), QString::number(year)};
}
inline QVariantList Chart(int year) {
    return {QStringLiteral("0"), QStringLiteral("z"), QString::number(year)};
}

}  // namespace BookTest
