/*
 * Fills a report definition workbook in memory and saves it as the month's report, with the texts
 * that explain each failure to the user. MakeMonthReport opens the definition, lets
 * WalkReportSheet put figures into one sheet after another through the caller's formulas, and
 * hands the same book to SaveReportWorkbook. Until that last step nothing is written to disk, so a
 * failed walk simply drops the book. The lock file is looked for twice, before the work and again
 * just before saving. Each early return puts its explanation into the memo and its reason into the
 * error text.
 */
#include "reports/periodend/MonthReport.h"

#include <QDir>
#include <QFileInfo>

#include "core/workbook/XlsxFile.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/ReportCellWalk.h"

namespace {

// The walk's progress with the sheet's caption.
class SheetProgress final : public SeriesProgress {
public:
    // The target is borrowed and may be null; then Begin and Step do nothing and the walk runs
    // without a bar.
    SheetProgress(SeriesProgress* target, QString caption)
        : target_(target), caption_(std::move(caption)) {}
    // The caption passed in by the walk is dropped in favour of the one given at construction.
    void Begin(int maximum, const QString&) override {
        if (target_) {
            target_->Begin(maximum, caption_);
        }
    }
    void Step() override {
        if (target_) {
            target_->Step();
        }
    }

private:
    SeriesProgress* target_;
    QString caption_;
};

}  // namespace

QString BbdyFileName(int ztId) {
    return QStringLiteral("报表定义_帐套%1.xlsx").arg(ztId);
}

// The month is padded to two digits and the year is not: set 3, year 2024, month 5 gives
// 报表_帐套3_202405.xlsx.
QString MonthReportFileName(int ztId, int year, int month) {
    return QStringLiteral("报表_帐套%1_%2%3.xlsx")
        .arg(ztId)
        .arg(year)
        .arg(month, 2, 10, QLatin1Char('0'));
}

// Only the name is wrapped and the folder is kept, so /r/a.xlsx gives /r/.~lock.a.xlsx#.
QString SpreadsheetLockFile(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'));
}

// The kind changes just the third line; the rest of the explanation serves both cases.
QStringList BbdyFileLines(int kind, const QString& sysDataDir, const QString& bbdyFile) {
    return {QStringLiteral("　▲错误："),
            QStringLiteral("　　报表定义表：") + sysDataDir + bbdyFile,
            kind == 0 ? QStringLiteral("　　不存在！所以本月报表没有生成。")
                      : QStringLiteral("　　内容空白！所以本月生成的报表也将是空白的。"),
            QString(),
            QStringLiteral("　　说明："),
            QStringLiteral("　　在创建账套时，系统都会为每个账套配上一个报表定义表，"),
            QStringLiteral("　　每次期末处理时，都会根据报表定义表来生成实际的报表，"),
            QStringLiteral("　　如果没有报表定义表，就无法生成实际的报表，"),
            QStringLiteral("　　如果报表定义表空白，生成实际的报表也会是空白的。"),
            QString(),
            QStringLiteral("　　错误产生原因："),
            QStringLiteral("　　手工拷贝软件到另一个位置时漏掉了：") + bbdyFile,
            QStringLiteral("　　或其他原因导致这个文件丢失。"),
            QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　进入[基础设置－报表设计]、点击[从别处导入]，"),
            QStringLiteral("　　这样即可恢复它。"),
            QString()};
}

QStringList ReportLockedLines(const QString& reportPath) {
    return {QStringLiteral("　▲错误：报表文件[") + reportPath + QStringLiteral("]"),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　请先手工关闭所有的 Excel 文件再运行这里。")};
}

// An empty reason adds no line of its own, so the advice follows the heading directly.
QStringList ReportFailedLines(const QString& why) {
    QStringList lines{QStringLiteral("　▲错误：生成报表时产生错。")};
    if (!why.isEmpty()) {
        lines << QStringLiteral("　　") + why;
    }
    return lines +
           QStringList{QString(), QStringLiteral("　　处理方法："),
                       QStringLiteral("　　请在[基础设置]－[报表设计]中检查报表定义是否正确。")};
}

QStringList ReportWriteFailedLines(const QString& reportPath, const QString& why) {
    return {QStringLiteral("　▲错误：报表文件[") + reportPath + QStringLiteral("]无法写入："),
            QStringLiteral("　　") + why};
}

ReportSaveOutcome SaveReportWorkbook(Xlsx::XlsxFile& book, const QString& reportPath,
                                     QString* error) {
    // Both settings change the book in memory and must come before SaveAs to reach the written
    // file.
    book.SetFirstSheetActive();
    book.ForceRecalculation();
    // Opened elsewhere during the walk: left as it is.
    if (QFileInfo::exists(SpreadsheetLockFile(reportPath))) {
        if (error) {
            *error = QStringLiteral("locked: ") + SpreadsheetLockFile(reportPath);
        }
        return ReportSaveOutcome::Locked;
    }
    return book.SaveAs(reportPath, error) ? ReportSaveOutcome::Written : ReportSaveOutcome::Failed;
}

MonthReportOutcome MakeMonthReport(const QString& bbdyPath, const QString& reportPath,
                                   const QString& sysDataDir, const QString& bbdyFile,
                                   ReportCellFormulas& formulas, MemoSink& memo,
                                   SeriesProgress* sheetProgress, QString* error) {
    const auto setError = [error](const QString& why) {
        if (error) {
            *error = why;
        }
    };
    // Checked before the definition is opened, so that a report held open costs no walk over the
    // sheets.
    if (QFileInfo::exists(SpreadsheetLockFile(reportPath))) {
        memo.Add(ReportLockedLines(reportPath));
        setError(QStringLiteral("locked: ") + SpreadsheetLockFile(reportPath));
        return MonthReportOutcome::Locked;
    }
    Xlsx::XlsxFile book;
    QString why;
    if (!book.Open(bbdyPath, &why)) {
        memo.Add(ReportFailedLines(why));
        setError(why);
        return MonthReportOutcome::Failed;
    }
    const int sheets = static_cast<int>(book.SheetNames().size());
    // Once one sheet has a cell the short circuit skips the remaining sheets: with an empty first
    // and a filled second sheet, the third is not read here. ReadSheet comes before UsedRange,
    // which is asked only when the reading succeeded.
    bool anyCell = false;
    for (int i = 0; i < sheets; ++i) {
        // a sheet that cannot be read is not an empty one: the walk fails on it with the reason
        anyCell = anyCell || !book.ReadSheet(i) || !book.UsedRange(i).IsEmpty();
    }
    // Only a notice: the function goes on and still saves a report, without figures.
    if (!anyCell) {
        memo.Add(BbdyFileLines(1, sysDataDir, bbdyFile));
    }
    for (int i = 0; i < sheets; ++i) {
        SheetProgress progress(sheetProgress, QStringLiteral("报表%1：").arg(i + 1));
        // The first sheet that fails ends the whole report; sheets already filled exist only in
        // the book and are lost with it.
        if (!WalkReportSheet(book, i, formulas, &progress, nullptr, &why)) {
            memo.Add(ReportFailedLines(why));
            setError(why);
            return MonthReportOutcome::Failed;
        }
    }
    // Every outcome but Written leaves the function inside the switch, so the return below it
    // stands for success alone.
    switch (SaveReportWorkbook(book, reportPath, &why)) {
        case ReportSaveOutcome::Locked:
            memo.Add(ReportLockedLines(reportPath));
            setError(why);
            return MonthReportOutcome::Locked;
        case ReportSaveOutcome::Failed:
            memo.Add(ReportWriteFailedLines(reportPath, why));
            setError(why);
            return MonthReportOutcome::Failed;
        case ReportSaveOutcome::Written:
            break;
    }
    return MonthReportOutcome::Written;
}
