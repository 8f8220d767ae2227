// Saving vouchers one by one through the voucher document, as the entry window does: 新增一笔,
// four typed lines, 保存 (the number check, validation, the write transaction and the reload
// of the saved voucher), into one account set.  Prints the vouchers per second.
//
// Usage:
//   bench_voucher_save <blank cwWrk.mdb> <folder> [vouchers]   (default 10,000; writes
//                                                                <folder>/cw1.mdb afresh)

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "bench/BenchTiming.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherDocument.h"

namespace {

using namespace BenchTiming;

// The accounts of the four lines: an expense and a receivable debited, cash and a payable
// credited.
void AddAccounts(const QString& db) {
    // The four codes must match the ones in the lines table in main, which looks up each account's
    // name and attributes by code when it fills a row.
    QString error;
    if (!ExecSql(
            db,
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) VALUES "
                           "('1001', '库存现金', 'kcxj', 'ydgq', 1, 1, 0, 0, 0, 1, 0), "
                           "('1122', '应收账款', 'yszk', 'ynmf', 1, 1, 0, 0, 0, 0, 0), "
                           "('2202', '应付账款', 'yfzk', 'ywmf', 1, 1, 1, 1, 0, 0, 0), "
                           "('6602', '管理费用', 'glfy', 'tgxe', 1, 1, 5, 0, 0, 0, 0)"),
            {}, &error)) {
        Fail(error);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_voucher_save <blank cwWrk.mdb> <folder> [vouchers]\n");
        return 2;
    }
    const int count = argc > 3 ? std::atoi(argv[3]) : 10000;
    const QString db =
        QDir(QString::fromLocal8Bit(argv[2])).absoluteFilePath(QStringLiteral("cw1.mdb"));
    // QFile::copy does not overwrite, so a database left by an earlier run has to go first. The
    // result of the removal is not checked because on a first run there is nothing to remove.
    QFile::remove(db);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), db)) {
        Fail(QStringLiteral("cannot copy to ") + db);
    }
    // The copy takes over the permissions of the blank, so a read-only blank would otherwise give
    // a database that refuses the inserts below.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    AddAccounts(db);

    InitQxTable();
    CurUserMc = QStringLiteral("张三");
    CurUserQx = QString(QxCount, u'1');
    int failures = 0;
    // Nobody is there to answer messages, so a yes/no question gets Yes and everything else gets
    // Ok. Errors are counted as well, and a single one makes the exit code 1 even if all rows were
    // stored.
    SetMessageAutoAnswerer([&](const Message& m) -> std::optional<MsgAnswer> {
        if (m.kind == MsgKind::Error) {
            ++failures;
        }
        return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    });

    VoucherDocument doc;
    VoucherSetInfo set;
    set.dbFile = db;
    set.zg = QStringLiteral("赵六");
    set.jz = QStringLiteral("王五");
    set.sh = QStringLiteral("李四");
    set.beginYear = 2024;
    set.beginMonth = 1;
    set.jzYear = 2024;
    set.jzMonth = 6;
    QString error;
    if (!doc.SetAccountSet(set, &error)) {
        Fail(error);
    }
    // The first two values repeat jzYear and jzMonth above, so the vouchers go into June 2024; the
    // day is replaced for each voucher in the loop.
    doc.Header() = {QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("1"),
                    QStringLiteral("1"), QStringLiteral("0")};

    struct Typed {
        const char* code;
        const char* debit;
        const char* credit;
    };
    // Debits and credits must balance: 120.50 + 79.5 = 200 against 150 + 50 = 200.
    const Typed lines[] = {
        {"6602", "120.50", ""}, {"1122", "79.5", ""}, {"1001", "", "150"}, {"2202", "", "50"}};
    // The clock starts after the copy, the account inserts and the opening of the set, so only
    // entry and saving are measured.
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < count; ++n) {
        doc.BeginAdd();  // the shown voucher is the month's last: the next number
        // Days run from 1 to 28 and start over: n = 27 gives 28, n = 28 gives 1. That stays valid
        // in any month.
        doc.Header().day = QString::number(n % 28 + 1);
        int row = 1;
        for (const Typed& t : lines) {
            // Rows count from 1, and a line is appended only when the document does not already
            // have one for this row.
            if (row > doc.LineCount()) {
                doc.AppendLine();
            }
            const QString code = QString::fromLatin1(t.code);
            const VoucherAccount account = doc.Lookups().accounts.value(code);
            doc.EditCell(kColZy, row, QStringLiteral("日常费用报销"));
            doc.EditCell(kColKmName, row, account.mc);
            doc.EditCell(kColKjdm, row, code);
            doc.EditCell(kColKjSx, row, account.sx);
            doc.EditCell(kColStoredKjSx, row, account.sx);
            doc.EditCell(kColKmLb, row, account.lb);
            doc.EditCell(kColKmFx, row, account.fx);
            // Both amount cells are written on every row, one of them with empty text.
            doc.EditCell(kColJfJE, row, QString::fromLatin1(t.debit));
            doc.EditCell(kColDfJE, row, QString::fromLatin1(t.credit));
            ++row;
        }
        if (!doc.Save()) {
            Fail(QStringLiteral("voucher %1 was not saved").arg(n + 1));
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Counted after the clock has stopped. Each voucher stores one row per line, so 10,000
    // vouchers must give 40,000 rows.
    const int stored = GetSqlRecordCount(db, QStringLiteral("SELECT ID FROM pzGL"));
    std::printf("%d vouchers of 4 lines (%d rows) in %.2f s: %.0f vouchers per second%s\n", count,
                stored, seconds, count / seconds, failures ? " (with failures)" : "");
    return stored == count * 4 && failures == 0 ? 0 : 1;
}
