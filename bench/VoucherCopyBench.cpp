// Copying a month of vouchers from another account set (mode 2: account check, the items the
// lines use added by kind and name, every row inserted) and then moving them to another month
// of the same set (mode 3 with 删除源账套中已经复制成功的凭证: every row changed in place), each
// one transaction.  Prints the time of each run and the vouchers per second.
//
// Usage:
//   bench_voucher_copy <blank cwWrk.mdb> <folder> [vouchers]   (default 10,000 vouchers of 4
//                                                                lines; writes <folder>/cw1.mdb
//                                                                and <folder>/cw2.mdb afresh)

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "bench/BenchTiming.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherCopy.h"

namespace {

using namespace BenchTiming;

// Builds a fresh account set from the blank one: any file left from an earlier run is removed
// first, because QFile::copy refuses to overwrite. The permissions are then set because a copy
// takes over those of its source, and a read-only blank would make the insert below fail.
QString MakeSet(const QString& blank, const QString& folder, const QString& name) {
    const QString db = QDir(folder).absoluteFilePath(name);
    QFile::remove(db);
    if (!QFile::copy(blank, db)) {
        Fail(QStringLiteral("cannot copy to ") + db);
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    // The four codes are the ones FillSource books on. Account 1122 has sx = 1, which matches the
    // kjsx = 1 that FillSource writes on its second line.
    if (!ExecSql(
            db,
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) VALUES "
                           "('1001', '库存现金', 'kcxj', 'ydgq', 1, 1, 0, 0, 0, 1, 0), "
                           "('1122', '应收账款', 'yszk', 'ynmf', 1, 1, 0, 0, 1, 0, 0), "
                           "('2202', '应付账款', 'yfzk', 'ywmf', 1, 1, 1, 1, 0, 0, 0), "
                           "('6602', '管理费用', 'glfy', 'tgxe', 1, 1, 5, 0, 0, 0, 0)"),
            {}, &error)) {
        Fail(error);
    }
    return db;
}

// `count` vouchers of four lines in 2024-05 of `db`, the receivable line naming one of 200
// customers.
void FillSource(const QString& db, int count) {
    DbConnection conn;
    if (!conn.Open(db)) {
        Fail(conn.ErrorText());
    }
    // Customers and lines share one transaction, so the inserts do not each pay for a commit of
    // their own.
    DbTransaction tx(conn);
    QString error;
    // The voucher lines refer to these customers by the numbers 1 to 200 in fzdm1, so this relies
    // on the blank set having no rows in fzkmGL and giving IDs from 1.
    for (int c = 1; c <= 200; ++c) {
        if (!conn.Exec(QStringLiteral("INSERT INTO fzkmGL (bh, mc, sx) VALUES (1, ?, 0)"),
                       {QStringLiteral("客户%1").arg(c)}, &error)) {
            Fail(error);
        }
    }
    const char* codes[] = {"6602", "1122", "1001", "2202"};
    // Debits are 120.5 + 79.5 = 200 and credits 150 + 50 = 200, so each voucher balances.
    const double jf[] = {120.5, 79.5, 0, 0};
    const double df[] = {0, 0, 150, 50};
    for (int n = 1; n <= count; ++n) {
        for (int i = 0; i < 4; ++i) {
            // The day n % 31 + 1 stays within 1 to 31, the days of May: voucher 30 falls on the
            // 31st and voucher 31 on the 1st. Line i == 1 takes customer n % 200 + 1, so voucher
            // 200 names customer 1.
            if (!conn.Exec(
                    QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, "
                                   "zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) "
                                   "VALUES (2024, 5, ?, ?, ?, 0, '日常费用报销', ?, ?, ?, 0, "
                                   "0, ?, ?, '张三')"),
                    {n % 31 + 1, n, i + 1, QString::fromLatin1(codes[i]), i == 1 ? 1 : 0,
                     i == 1 ? (n % 200) + 1 : 0, jf[i], df[i]},
                    &error)) {
                Fail(error);
            }
        }
    }
    if (!tx.Commit()) {
        Fail(tx.ErrorText());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_voucher_copy <blank cwWrk.mdb> <folder> [vouchers]\n");
        return 2;
    }
    const int count = argc > 3 ? std::atoi(argv[3]) : 10000;
    const QString blank = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // The target gets the accounts but no customers, so the first run has to add each customer
    // that the copied lines name.
    const QString dst = MakeSet(blank, folder, QStringLiteral("cw1.mdb"));
    const QString src = MakeSet(blank, folder, QStringLiteral("cw2.mdb"));
    FillSource(src, count);

    InitQxTable();
    CurUserMc = QStringLiteral("张三");
    // One '1' for each of the QxCount positions. The user name set above is the one FillSource
    // writes as zdRen.
    CurUserQx = QString(QxCount, u'1');
    int failures = 0;
    // Answers each message with Ok so that no run waits for a person. Errors are also printed and
    // counted, and a single one turns the exit code to 1.
    SetMessageAutoAnswerer([&](const Message& m) -> std::optional<MsgAnswer> {
        if (m.kind == MsgKind::Error) {
            ++failures;
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        }
        return MsgAnswer::Ok;
    });

    VoucherCopyRequest r;
    r.mode = 2;
    r.srcDbFile = src;
    r.srcKjgs = r.dstKjgs = QStringLiteral("4333");
    r.dstDbFile = dst;
    r.dstSetName = QStringLiteral("目标账套");
    r.dstBeginYear = 2024;
    r.dstBeginMonth = 1;
    r.srcYear = r.dstYear = QStringLiteral("2024");
    r.srcMonth = QStringLiteral("5");
    r.dstMonth = QStringLiteral("6");
    r.pzh1 = QStringLiteral("1");
    // Numbers 1 to count cover all the vouchers FillSource wrote.
    r.pzh2 = QString::number(count);
    r.policy = CopyNumberPolicy::AtEnd;

    auto timed = [&](const char* what, const VoucherCopyRequest& request) {
        int copied = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!RunVoucherCopy(request, &copied)) {
            Fail(QStringLiteral("the run was refused or failed"));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %d vouchers of 4 lines in %.2f s: %.0f vouchers per second\n", what,
                    copied, seconds, copied / seconds);
    };
    timed("copy from another set", r);
    // The second run works on what the first one left in month 6 of the target. The number range
    // is kept, which relies on the first run having numbered its vouchers from 1 in a month that
    // was empty.
    r.mode = 3;
    r.srcDbFile = dst;
    r.srcMonth = QStringLiteral("6");
    r.dstMonth = QStringLiteral("7");
    r.move = true;
    timed("move within the set", r);
    // Checks both runs at once, since a line reaches month 7 only by being copied and then moved:
    // 10,000 vouchers must give 40,000 rows here.
    const int moved = GetSqlRecordCount(dst, QStringLiteral("SELECT ID FROM pzGL WHERE month = 7"));
    return moved == count * 4 && failures == 0 ? 0 : 1;
}
