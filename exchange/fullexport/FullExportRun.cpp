/*
 * Turns a request into workbooks on the caller's thread and gathers the outcome in one
 * FullExportResult. RunFullExport checks the request, expands it into a list of BookRun entries
 * and walks the sets with that list inside. WriteBook hands one book to its exporter and wires the
 * exporter's callbacks to the sink; Publish then gives the finished scratch file its final name.
 * Failures are collected per book rather than ending the run, and FinishedText words them at the
 * close. Cancelling is polled from the sink and latched in result.cancelled, which the later books
 * and sets read.
 */
#include "exchange/fullexport/FullExportRun.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "core/app/ZtChooserCore.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/workbook/MyToXls.h"
#include "exchange/fullexport/FullExportBooks.h"
#include "exchange/vouchersheet/VoucherWorkbook.h"

namespace FullExport {

namespace {

// RemoveLeftovers reads whatever follows this prefix as a process id, so nothing but the id may be
// appended. The leading dot hides the folder, which is why the search there asks for QDir::Hidden.
const QString kScratchPrefix = QStringLiteral(".tavrix-export-");

QString Cancelled() {
    return QStringLiteral("已取消");
}

// Moves the finished workbook `from` to `to` unless a file of that name appeared meanwhile.
bool Publish(const QString& from, const QString& to, QString* error) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    // link() fails with EEXIST instead of replacing a file, so the test for the name and its
    // creation are a single step. Until the unlink the workbook has both names; afterwards only
    // the final one is left.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    // errno is saved at once, because later library calls may change it.
    const int code = errno;
    if (code == EEXIST) {
        *error = QStringLiteral("导出期间出现了同名文件，未覆盖");
        return false;
    }
    // a file system without hard links: the name is tested just before the move
    if (QFileInfo::exists(to)) {
        *error = QStringLiteral("导出期间出现了同名文件，未覆盖");
        return false;
    }
    // rename() would silently replace an existing target, hence the test just above.
    if (std::rename(a.constData(), b.constData()) != 0) {
        *error = QStringLiteral("无法保存文件：") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}

// A reason as the closing message names it: a database failure of a known cause in the
// operator's words (the set held by another program copy past the wait, a damaged or missing
// file, a full disk), its full text going to the failure log; any other reason as it is (those
// of the workbook files name the file or folder, which the log's sentence would lose).
// `what` names the set, or the set and the book, for the log.
QString ShownReason(const QString& what, const QString& reason) {
    const DbFailureCause cause = DbFailureCauseOf(reason);
    // ReadOnly is handled like Other: the reason is shown unchanged and nothing is logged here.
    if (cause == DbFailureCause::Other || cause == DbFailureCause::ReadOnly) {
        return reason;
    }
    LogDbFailure(QStringLiteral("导出全套证账表：%1 没有导出").arg(what), reason);
    return DbFailureCauseText(cause);
}

// One entry of the work list. `kind` picks the exporter in WriteBook, except 6, which
// RunFullExport handles itself. A detail ledger n is stored as 1 + n, so ledger 2 has kind 3.
struct BookRun {
    QString name;     // the book's name in the file name and the messages
    QString caption;  // lblPrg2
    int kind;         // 0 凭证, 1 总账, 2 to 4 明细账 1 to 3, 5 日记账, 6 报表
};

// The ticked books in their order.
std::vector<BookRun> BooksOf(const FullExportRequest& r) {
    std::vector<BookRun> books;
    if (r.pz) {
        books.push_back({QStringLiteral("凭证"), QStringLiteral("凭证进程"), 0});
    }
    if (r.zz) {
        books.push_back({QStringLiteral("总账"), QStringLiteral("总账进程"), 1});
    }
    const bool mx[3] = {r.mx1, r.mx2, r.mx3};
    for (int ledger = 1; ledger <= 3; ++ledger) {
        // A ledger for which the mode yields an empty name is dropped even when its flag is set,
        // so an entry never carries an empty book name.
        if (mx[ledger - 1] && !MakeExpFileName(r.mode, ledger).isEmpty()) {
            books.push_back({MakeExpFileName(r.mode, ledger),
                             QStringLiteral("明细账%1进程").arg(ledger), 1 + ledger});
        }
    }
    if (r.rjz) {
        books.push_back({QStringLiteral("日记账"), QStringLiteral("日记账进程"), 5});
    }
    if (r.bb) {
        books.push_back({QStringLiteral("报表"), QStringLiteral("报表进程"), 6});
    }
    return books;
}

// Writes one book of a set into `part`: the voucher workbook or a ledger workbook.
BookOutcome WriteBook(const FullExportRequest& r, const ExpSet& set, const BookRun& b,
                      const ExpItemList& items, const ExpItemCounts& counts, const QString& part,
                      FullExportSink& sink, bool* cancelFlag) {
    auto progress = [&sink](int position, int maximum) {
        sink.Bar(2, position, maximum);
        // The bar moves on every call, but events are handled only at positions 0, 64, 128 and so
        // on, which limits what yielding costs in a long book.
        if (position % 64 == 0) {
            sink.Yield();
        }
    };
    // The ledger sheets are streamed without knowing their rows beforehand: the third bar
    // follows the second there.
    auto ledgerProgress = [&sink, &progress](int position, int maximum) {
        sink.Bar(3, position, maximum);
        progress(position, maximum);
    };
    // Once set, the flag stays set. It points at result.cancelled, so a stop noticed inside an
    // exporter also holds for the books and sets that follow.
    auto cancelled = [&sink, cancelFlag] {
        if (sink.Cancelled()) {
            *cancelFlag = true;
        }
        return *cancelFlag;
    };
    BookOutcome outcome;
    if (b.kind == 0) {
        ExpVouchers::VoucherWorkbookRequest v;
        v.dbFile = set.dbName;
        v.dwmc = set.dwmc;
        v.year = r.year;
        v.month1 = r.month1;
        v.month2 = r.month2;
        v.format = r.format;
        v.pzOrder = r.pzOrder;
        v.path = part;
        v.progress = progress;
        v.detail = [&sink](const QString& text) { sink.Label(3, text); };
        v.lines = [&sink](int position, int maximum) { sink.Bar(3, position, maximum); };
        v.cancelled = cancelled;
        const ExpVouchers::VoucherWorkbookResult vr = ExpVouchers::ExportPz(v);
        switch (vr.outcome) {
            case ExpVouchers::VoucherWorkbookResult::Written:
                outcome.kind = BookOutcome::Written;
                outcome.sheets = vr.sheets;
                break;
            // A period without vouchers is no failure: the message is shown by RunFullExport, and
            // the book enters neither the written nor the notWritten list.
            case ExpVouchers::VoucherWorkbookResult::NoVouchers:
                outcome.kind = BookOutcome::Nothing;
                outcome.message = ExpVouchers::NoVoucherText(r.year, r.month1, r.month2);
                break;
            case ExpVouchers::VoucherWorkbookResult::Cancelled:
                outcome.kind = BookOutcome::Cancelled;
                break;
            case ExpVouchers::VoucherWorkbookResult::Failed:
                outcome.kind = BookOutcome::Failed;
                outcome.error = vr.error;
                break;
        }
    } else {
        BookContext c;
        c.dbFile = set.dbName;
        c.dwmc = set.dwmc;
        c.year = r.year;
        c.month1 = r.month1;
        c.month2 = r.month2;
        c.format = r.format;
        // Only the address is passed, so the caller's item list must live until the exporter
        // returns. The same holds for the callbacks, which capture locals by reference.
        c.items = &items;
        c.counts = counts;
        c.path = part;
        c.progress = ledgerProgress;
        c.detail = [&sink](const QString& text) { sink.Label(3, text); };
        c.cancelled = cancelled;
        if (b.kind == 1) {
            outcome = ExportZz(c, r.zzTotalsOnly);
        } else if (b.kind == 5) {
            outcome = ExportRjz(c);
        } else {
            // Undoes the 1 + n of BooksOf: kinds 2 to 4 become ledgers 1 to 3.
            outcome = ExportMx(c, r.mode, b.kind - 1);
        }
    }
    return outcome;
}

}  // namespace

QString ExpFilePath(const QString& folder, const QString& setName, int year, const QString& book) {
    return QDir(folder).filePath(
        ExportFileName(setName.trimmed() + u'_' + QString::number(year) + u'_' + book.trimmed()));
}

QString OldFileText(const QString& path) {
    return QStringLiteral("存在一个旧的同名文件：\n\n") + path +
           QStringLiteral("\n\n请先把该旧文件移开或删除，然后再导出！");
}

QString DurationText(qint64 milliseconds) {
    return QStringLiteral("---------- 本次导出共耗时：%1 秒 ----------").arg(milliseconds / 1000);
}

QString FinishedText(const FullExportResult& result) {
    QString text = QStringLiteral("导出完毕！");
    if (!result.notWritten.empty()) {
        text += QStringLiteral("\n\n以下账簿没有导出：");
        for (const NotWritten& n : result.notWritten) {
            text += QStringLiteral("\n%1  %2：%3").arg(n.set, n.book, n.reason);
        }
    }
    // cutCount is the full number while cutAccounts holds only the first names, so the count
    // decides whether this paragraph and its closing line appear.
    if (result.cutCount > 0) {
        text += QStringLiteral("\n\n工作表超过 %1 张，以下科目的部分辅助账没有导出：")
                    .arg(kMaxLedgerSheets);
        // the first ones, then how many in all, so the message stays readable
        for (int i = 0; i < result.cutAccounts.size() && i < kCutAccountsShown; ++i) {
            text += u'\n' + result.cutAccounts[i];
        }
        if (result.cutCount > kCutAccountsShown) {
            text += QStringLiteral("\n……等共 %1 个科目").arg(result.cutCount);
        }
    }
    return text;
}

int RemoveLeftovers(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({kScratchPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.mid(kScratchPrefix.size()).toLongLong(&ok);
        // The rest of the name must be a positive number: ".tavrix-export-4711" gives 4711, while
        // a name ending in letters is left alone. Zero and negative values must not reach kill(),
        // where they address process groups.
        if (!ok || pid <= 0) {
            continue;
        }
        // Signal 0 delivers nothing and only tests whether the process exists. A folder with our
        // own id is not spared: the run creates its folder after this call, so one found here is
        // from earlier.
        if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) == 0) {
            continue;  // another copy of the program is exporting here
        }
        QDir scratch(dir.filePath(name));
        if (scratch.removeRecursively()) {
            ++removed;
        }
    }
    return removed;
}

FullExportResult RunFullExport(const FullExportRequest& r, FullExportSink& sink) {
    FullExportResult result;
    QElapsedTimer timer;
    timer.start();
    if (r.sets.empty()) {
        ShowWarning(QStringLiteral("请选择账套"));
        return result;
    }
    if (!(r.pz || r.zz || r.mx1 || r.mx2 || r.mx3 || r.rjz || r.bb)) {
        ShowWarning(QStringLiteral("请选择要导出的项目"));
        return result;
    }
    if (r.folder.isEmpty()) {
        ShowWarning(QStringLiteral("请选择数据要存放的文件夹"));
        return result;
    }
    const std::vector<BookRun> books = BooksOf(r);
    // an old workbook of any set ends the run before anything is written
    for (const ExpSet& set : r.sets) {
        for (const BookRun& b : books) {
            const QString path = ExpFilePath(r.folder, set.name, r.year, b.name);
            // Reports are not checked here, since ExportBb is given the folder and not this path.
            if (b.kind != 6 && QFileInfo::exists(path)) {
                ShowWarning(OldFileText(path));
                return result;
            }
        }
    }
    result.ran = true;
    RemoveLeftovers(r.folder);
    const QString scratch = QDir(r.folder).filePath(kScratchPrefix + QString::number(::getpid()));
    QString scratchError;
    // A failure here does not end the run. Reports need no scratch folder and can still go out,
    // while each other book is listed with this reason.
    if (!QDir().mkpath(scratch)) {
        scratchError = QStringLiteral("无法在文件夹中写入：") + r.folder;
    }

    const bool ledgers = r.zz || r.mx1 || r.mx2 || r.mx3 || r.rjz;
    int setPosition = 0;
    const int setCount = static_cast<int>(r.sets.size());
    sink.Bar(1, 0, setCount);
    for (const ExpSet& set : r.sets) {
        sink.Yield();
        if (result.cancelled) {
            // After a stop the remaining sets are still walked, so that their books are named in
            // the closing message.
            for (const BookRun& b : books) {
                result.notWritten.push_back({set.name, b.name, Cancelled()});
            }
            continue;
        }
        if (!ZtDbExists(set.dbName, true)) {
            continue;  // skipped without a step of the bar
        }
        sink.Label(1, set.name);
        ExpItemList items;
        ExpItemCounts counts;
        QString itemError;
        // Only ledgers need the items, so a run of vouchers or reports alone skips the read. If it
        // fails, all ticked books of this set are listed with the same reason and the next set
        // follows.
        if (ledgers && !ReadExpItems(set.dbName, r.year, r.month1, r.month2, &items, &itemError)) {
            const QString shown = ShownReason(set.name, itemError);
            for (const BookRun& b : books) {
                result.notWritten.push_back({set.name, b.name, shown});
            }
            sink.Bar(1, ++setPosition, setCount);
            continue;
        }
        counts = items.Counts();
        for (size_t bi = 0; bi < books.size(); ++bi) {
            const BookRun& b = books[bi];
            // This polls the sink between books, where no exporter is running to do it. `continue`
            // rather than `break` lets each remaining book be listed as cancelled.
            if (result.cancelled || sink.Cancelled()) {
                result.cancelled = true;
                result.notWritten.push_back({set.name, b.name, Cancelled()});
                continue;
            }
            sink.Label(2, b.caption);
            sink.Label(3, QString());
            sink.Bar(2, 0, 1);
            sink.Bar(3, 0, 1);
            // Lets the new captions and emptied bars be painted, and lets a click arrive before
            // the book starts.
            sink.Yield();
            QElapsedTimer bookTimer;
            bookTimer.start();
            if (b.kind == 6) {
                const ReportCopies copies =
                    ExportBb(r.reportDir, set.id, r.year, r.month1, r.month2, r.folder);
                for (const QString& f : copies.failed) {
                    result.notWritten.push_back({set.name, b.name, f});
                }
                sink.Bar(2, 1, 1);
                continue;
            }
            if (!scratchError.isEmpty()) {
                result.notWritten.push_back({set.name, b.name, scratchError});
                continue;
            }
            const QString finalPath = ExpFilePath(r.folder, set.name, r.year, b.name);
            // Built from positions, so characters in the set's name do not matter here: the second
            // book of the first set is "0-1.xlsx". setPosition advances after each set that was
            // worked on, which keeps the names distinct.
            const QString part =
                QDir(scratch).filePath(QStringLiteral("%1-%2.xlsx").arg(setPosition).arg(bi));
            const BookOutcome outcome =
                WriteBook(r, set, b, items, counts, part, sink, &result.cancelled);
            switch (outcome.kind) {
                case BookOutcome::Written: {
                    QString error;
                    if (!Publish(part, finalPath, &error)) {
                        result.notWritten.push_back({set.name, b.name, error});
                        QFile::remove(part);
                        break;
                    }
                    result.written.push_back({set.name, b.name, finalPath,
                                              bookTimer.elapsed() / 1000.0, outcome.sheets,
                                              QFileInfo(finalPath).size()});
                    for (const QString& a : outcome.cutAccounts) {
                        // The cap applies to the whole run, not to one book; cutCount below still
                        // adds up everything.
                        if (result.cutAccounts.size() < kCutAccountsShown) {
                            result.cutAccounts
                                << set.name + u'_' + b.name + QStringLiteral("：") + a;
                        }
                    }
                    result.cutCount += outcome.cutCount;
                    break;
                }
                case BookOutcome::Nothing:
                    if (!outcome.message.isEmpty()) {
                        ShowInformation(outcome.message);
                    }
                    break;
                case BookOutcome::Cancelled:
                    result.cancelled = true;
                    result.notWritten.push_back({set.name, b.name, Cancelled()});
                    QFile::remove(part);
                    break;
                case BookOutcome::Failed:
                    result.notWritten.push_back(
                        {set.name, b.name,
                         ShownReason(set.name + QStringLiteral("  ") + b.name, outcome.error)});
                    QFile::remove(part);
                    break;
            }
            sink.Bar(2, 1, 1);
        }
        sink.Bar(1, ++setPosition, setCount);
    }
    // By now each part has been moved to its final name or given up, so whatever is left in the
    // folder can go.
    QDir(scratch).removeRecursively();
    // Taken before the closing message opens, so the time it stays on screen is not counted.
    result.milliseconds = timer.elapsed();
    ShowInformation(FinishedText(result));
    return result;
}

}  // namespace FullExport
