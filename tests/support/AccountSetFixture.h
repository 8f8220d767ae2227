#pragma once
// The shared test account set (fixture/account_set.sql, which describes what it holds): a copy of
// the shipped blank account-set database build/shipped/cwWrk.mdb, with its tables and saved
// queries, filled by the script.  Tests that read books, balances or vouchers start from it and
// add the rows their case needs.
//
// Header only: a test executable that includes it links the database layer (core_logic) and
// depends on the target shipped_databases.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace TestSupport {

// The set's values in the system database (its ztGL row).
struct FixtureAccountSetInfo {
    QString name = QStringLiteral("测试账套");
    QString company = QStringLiteral("华夏机械有限公司");
    QString kjgs = QStringLiteral("4333");
    int beginYear = 2023;
    int beginMonth = 4;
    int jzYear = 2024;
    int jzMonth = 3;
};

inline QString AccountSetFixtureScript() {
    return SourceDir() + QStringLiteral("/tests/support/fixture/account_set.sql");
}

inline QString ShippedAccountSetTemplate() {
    return ShippedDatabase(QStringLiteral("cwWrk.mdb"));
}

// The additions for the tests of balances, totals, voucher-number statistics, next-year openings
// and fixed assets (fixture/balances_and_assets.sql), run after the shared script.
inline QString BalancesFixtureScript() {
    return SourceDir() + QStringLiteral("/tests/support/fixture/balances_and_assets.sql");
}

// Copies the shipped cwWrk.mdb to `path` (which must not exist) and runs the fixture script on
// it, then each of `extraScripts` in order, all in one transaction.  False, with the reason, when
// a step fails.
inline bool MakeFixtureAccountSet(const QString& path, QString* error,
                                  const QStringList& extraScripts = {}) {
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!QFileInfo::exists(ShippedAccountSetTemplate())) {
        return fail(
            QStringLiteral("缺少 %1（先生成发布的数据库）").arg(ShippedAccountSetTemplate()));
    }
    if (!QFile::copy(ShippedAccountSetTemplate(), path)) {
        return fail(QStringLiteral("无法复制到 %1").arg(path));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile script(AccountSetFixtureScript());
    if (!script.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("无法读取 %1").arg(script.fileName()));
    }
    DbConnection conn;
    if (!conn.Open(path)) {
        return fail(conn.ErrorText());
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return fail(tx.ErrorText());
    }
    if (!conn.ExecScript(QString::fromUtf8(script.readAll()), error)) {
        return false;
    }
    for (const QString& extra : extraScripts) {
        QFile more(extra);
        if (!more.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("无法读取 %1").arg(more.fileName()));
        }
        if (!conn.ExecScript(QString::fromUtf8(more.readAll()), error)) {
            return false;
        }
    }
    return tx.Commit() || fail(tx.ErrorText());
}

// Registers the set in the system database `sysDb` (its ztGL table) under `id`, with the
// database file "cw" + id + ".mdb".  False, with the reason, when the insert fails.
inline bool RegisterFixtureAccountSet(const QString& sysDb, int id, QString* error) {
    const FixtureAccountSetInfo info;
    return ExecSql(sysDb,
                   QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                  "beginMonth, jzYear, jzMonth, dwmc, dwzg, dwkj, dwsh, dwjz, "
                                  "bbMode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 84)"),
                   {id, info.name, QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')),
                    QStringLiteral("cw%1.mdb").arg(id), info.kjgs, info.beginYear, info.beginMonth,
                    info.jzYear, info.jzMonth, info.company, QStringLiteral("赵六"),
                    QStringLiteral("钱七"), QStringLiteral("李四"), QStringLiteral("王五")},
                   error);
}

// The shared test set as the open data folder's set 1: cw1.mdb made by MakeFixtureAccountSet
// (plus `extraScripts`) under SysDataDir, registered in its cwSys.mdb.  False, with the reason,
// when a step fails.
inline bool MakeRegisteredFixtureAccountSet(QString* error, const QStringList& extraScripts = {}) {
    return MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw1.mdb"), error, extraScripts) &&
           RegisterFixtureAccountSet(QStringLiteral("cwSys.mdb"), 1, error);
}

}  // namespace TestSupport
