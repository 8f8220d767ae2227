#pragma once
// The run of the full-set export 导出全套证账表到 Excel (the window TfrmQtExp2 starts it): for
// every ticked account set, in list order, the ticked books in the order 凭证, 总账, 明细账 1 to
// 3, 日记账, 报表, each into a workbook "<set>_<year>_<book>.xlsx" in the chosen folder.
// Widget-free: the window hands a request and a sink for the progress labels and bars, and the
// messages go through the message service.
//
// Each workbook is written into a scratch folder inside the target folder (".tavrix-export-" +
// the process id) and moved to its name only when complete, never over a file that appeared
// meanwhile; the scratch folders of a run that was killed are removed by the next run in that
// folder.  A book that fails is named at the end, and the run goes on with the next book.

#include <vector>

#include <QString>
#include <QStringList>

#include "exchange/format/ExpFormat.h"

namespace FullExport {

struct ExpSet {
    qint64 id = 0;
    QString name;
    QString dbName;  // dbname of ztGL (a bare name under SysDataDir, or a full path)
    QString dwmc;
};

struct FullExportRequest {
    std::vector<ExpSet> sets;  // the ticked sets, in list order
    int year = 0;
    int month1 = 1;
    int month2 = 12;
    bool pz = false, zz = false, mx1 = false, mx2 = false, mx3 = false, rjz = false, bb = false;
    int mode = 4;              // 模式1 to 模式4
    bool zzTotalsOnly = true;  // chkZZ_YN
    QString folder;            // the export folder
    ExpFormat format;
    QString pzOrder = QStringLiteral("0");
    QString reportDir;  // where the generated report workbooks are
};

// What the run tells the window: labels 1 to 3 (lblPrg1 to lblPrg3) and bars 1 to 3.
class FullExportSink {
public:
    virtual ~FullExportSink() = default;
    virtual void Label(int which, const QString& text) { (void)which, (void)text; }
    virtual void Bar(int which, int position, int maximum) {
        (void)which, (void)position, (void)maximum;
    }
    // Lets the window repaint and take clicks (not during a demonstration).
    virtual void Yield() {}
    // True once the operator asked to stop; the run ends after the sheet being written.
    virtual bool Cancelled() { return false; }
};

struct NotWritten {
    QString set;
    QString book;
    QString reason;
};

struct WrittenBook {
    QString set;
    QString book;
    QString path;
    double seconds = 0;
    int sheets = 0;
    qint64 bytes = 0;
};

struct FullExportResult {
    bool ran = false;  // false when a check ended the run before anything was written
    bool cancelled = false;
    std::vector<WrittenBook> written;
    std::vector<NotWritten> notWritten;
    // the accounts the sheet limit cut short, "<set>_<book>: <account>": the first
    // kCutAccountsShown of them, and how many in all
    QStringList cutAccounts;
    int cutCount = 0;
    qint64 milliseconds = 0;
};

// The workbook path of a book: folder + set name trimmed + "_" + year + "_" + book, made a
// file name of the folder (ExportFileName: "/" and control characters become "_", ".xlsx").
QString ExpFilePath(const QString& folder, const QString& setName, int year, const QString& book);
// "存在一个旧的同名文件：\n\n<path>\n\n请先把该旧文件移开或删除，然后再导出！"
QString OldFileText(const QString& path);
// "---------- 本次导出共耗时：65 秒 ----------" (whole seconds, fractions dropped)
QString DurationText(qint64 milliseconds);
// "导出完毕！", then the books not written and the accounts cut short, if any.
QString FinishedText(const FullExportResult& result);
// Removes the scratch folders a killed run left in `folder` (those of processes no longer
// running); the number removed.
int RemoveLeftovers(const QString& folder);

FullExportResult RunFullExport(const FullExportRequest& request, FullExportSink& sink);

}  // namespace FullExport
