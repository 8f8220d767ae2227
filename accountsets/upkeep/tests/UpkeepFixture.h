#pragma once
// The data folder of the account-set upkeep tests: sysdata/ with copies of the shipped system
// databases and 报表/ for the month reports, the operator 管理员 (code 1) logged in as an
// administrator with every right and a password of the test's choosing, and account sets made
// from a copy of the shipped blank set database cwWrk.mdb with small opening rows and vouchers.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/app/OperatorTable.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace UpkeepTest {

// One account set of the folder.
struct SetOptions {
    int id = 1;
    QString mc = QStringLiteral("甲公司");
    QString dbname{};  // empty: "cw" + id + ".mdb"
    int beginYear = 2012;
    int beginMonth = 3;
    bool paused = false;
    bool hidden = false;
    bool makeDatabase = true;
};

class DataFolder {
public:
    DataFolder() {
        ResetProcessState();
        DataRootDir = dir_.Path();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_.MakeDir(QStringLiteral("报表"));
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir);
        for (const char* name : {"cwSys.mdb", "cwFrm.mdb", "cwWrk.mdb"}) {
            QFile::setPermissions(SysDataDir + QString::fromLatin1(name),
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
        CurUserBh = QStringLiteral("1");
        CurUserMc = QStringLiteral("管理员");
        CurUserIsAdmin = true;
        CurUserQx.clear();
        InitQxTable();
    }
    ~DataFolder() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    bool Ok() const { return ok_; }
    QString Root() const { return dir_.Path(); }

    // Stores `password` for the logged-in operator.
    bool SetPassword(const QString& password) {
        OperatorTable table;
        if (!table.Open()) {
            return false;
        }
        for (int i = 0; i < table.Count(); ++i) {
            if (table.Rows()[static_cast<size_t>(i)].bh == CurUserBh) {
                return table.SetPassword(i, password.toLower());
            }
        }
        return false;
    }

    static QString DbName(const SetOptions& set) {
        return set.dbname.isEmpty() ? QStringLiteral("cw%1.mdb").arg(set.id) : set.dbname;
    }

    // Registers the set in ztGL and, unless told otherwise, makes its database: opening rows of
    // two accounts at the start month (balances 100 and 200, year openings 80 and 150,
    // accumulations), the next year's January rows, and no voucher.
    bool AddSet(const SetOptions& set, QString* error = nullptr) {
        const QString dbname = DbName(set);
        if (set.makeDatabase) {
            const QString path = SysDataDir + dbname;
            if (!QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwWrk.mdb")), path)) {
                return Fail(error, QStringLiteral("无法复制 cwWrk.mdb"));
            }
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            const int y = set.beginYear;
            const int m = set.beginMonth;
            if (!Exec(path,
                      "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, "
                      "dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES "
                      "(?, ?, '1001', 0, 0, 0, 80, 50, 30, 100, 8, 5, 3, 10), "
                      "(?, ?, '2202', 3, 1, 0, 150, 20, 70, 200, 0, 0, 0, 0), "
                      "(?, 1, '1001', 0, 0, 0, 100, 0, 0, 100, 10, 0, 0, 10)",
                      {y, m, y, m, y + 1}, error)) {
                return false;
            }
        }
        return Exec(
            SysDataDir + QStringLiteral("cwSys.mdb"),
            "INSERT INTO ztGL (ID, mc, xh, py, wb, dbname, kjgs, beginYear, beginMonth, "
            "jzYear, jzMonth, IsSelect, pause, dwmc, dwzg, bbMode) "
            "VALUES (?, ?, ?, 'x', 'x', ?, '4333', ?, ?, ?, ?, ?, ?, ?, '赵六', 84)",
            {set.id, set.mc, QStringLiteral("%1").arg(set.id, 3, 10, QLatin1Char('0')), dbname,
             set.beginYear, set.beginMonth, set.beginYear + 1, 2, set.hidden ? 1 : 0,
             set.paused ? 1 : 0, QString(set.mc + QStringLiteral("有限责任公司"))},
            error);
    }

    // Adds a voucher line dated `year`.`month` to a set's database.
    static bool AddVoucher(const QString& db, int year, int month, QString* error = nullptr) {
        return Exec(db,
                    "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, "
                    "jfJE, dfJE) VALUES (?, ?, 1, 1, 1, '提现', '1001', 0, 0, 10, 0)",
                    {year, month}, error);
    }

    static bool Exec(const QString& db, const char* sql, const QVariantList& params,
                     QString* error = nullptr) {
        return ExecSql(db, QString::fromUtf8(sql), params, error);
    }

    // The rows of `sql`, each row's fields joined with "|".
    static QStringList Rows(const QString& db, const QString& sql,
                            const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, db, sql, params)) {
            return {QStringLiteral("<error> ") + q->ErrorText()};
        }
        QStringList rows;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList fields;
            for (int i = 0; i < q->FieldCount(); ++i) {
                fields << q->ValueAt(q->RecNo(), i).toString();
            }
            rows << fields.join(u'|');
        }
        return rows;
    }

    // Every file of the data folder's sysdata/ and 报表/ (hidden ones too), "sysdata/name" or
    // "报表/name", and the marks of open databases ("sysdata/.inuse/name"), sorted.
    static QStringList Files() {
        DbDetail::DropIdle();  // their marks would show
        QStringList files;
        for (const auto& [folder, label] : {std::pair{SysDataDir, QStringLiteral("sysdata/")},
                                            std::pair{ReportDir, QStringLiteral("报表/")}}) {
            for (const QString& name : QDir(folder).entryList(
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (name == QLatin1String(".inuse")) {
                    // The folder of the marks stays once made; the marks in it are listed.
                    for (const QString& mark :
                         QDir(folder + name)
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot)) {
                        files << label + name + u'/' + mark;
                    }
                    continue;
                }
                files << label + name;
            }
        }
        files.sort();
        return files;
    }

    static bool Touch(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

private:
    static bool Fail(QString* error, const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    }

    TestSupport::ScratchDir dir_;
    bool ok_ = false;
};

}  // namespace UpkeepTest
