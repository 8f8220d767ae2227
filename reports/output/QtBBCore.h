#pragma once
// The quick reports 快捷会计报表 without widgets (the window TfrmQtBB wires them): their names,
// the file work of 新建表, 从外部加入表, 删除表 and 更改表名, and the run of 生成并查看.
//
// A quick report is a workbook 快捷表_<name>.xlsx in QuickReportDir whose first sheet holds
// report formulas as a report definition does (ReportCellWalk.h); running it for an account set
// and month writes a filled copy of the same name into ReportDir.  Nothing else is written: no
// voucher, no balance, no bookkeeping month.
//
// Where this differs from a literal reading of the window's rules:
// - the copy is made from the quick report filled in memory and written through a temporary
//   file beside it, so a failure leaves the earlier copy (or none), never one full of "?" texts;
//   on a failure nothing is shown;
// - a set whose database is missing is refused with "账套所对应的数据库不存在!" and nothing is
//   written (instead of a copy full of errors and zeros);
// - the path of a workbook added from elsewhere keeps its case; only the stored name is
//   lower-cased; the copy never replaces a file, also one that appeared meanwhile;
// - a copy held open by a spreadsheet program (its lock file) is not replaced, and a quick report
//   or copy held open is neither deleted nor renamed;
// - a name with "/", a control character or more than 255 bytes is refused;
// - "▲错误：生成报表时产生错。" says why the run failed (a sheet that cannot be read, a copy
//   that cannot be written...); the locked-copy message is only for a copy held open.
//
// Pinyin glosses: kjb 快捷表 quick report, zt 账套 account set, hb 货币 monetary (cash and bank),
// dw 单位 the company, zg 主管 head, kj 会计 accountant.

#include <QString>
#include <QStringList>

class ExcelApp;
class SeriesProgress;

inline const QString kKjbPrefix = QStringLiteral("快捷表_");

// ---- messages ----
inline const QString kKjbNameMsg =
    QStringLiteral("你所起的文件名字不符合要求！\r\r文件名必须以    快捷表_    几个字开头！");
inline const QString kKjbExistsMsg =
    QStringLiteral("文件夹中已经存在同名文件，不能重名！\r请另起文件名！");
inline const QString kKjbCreateFailedMsg =
    QStringLiteral("创建失败！\r\r请使用[从外部加入表]来增加新表。");
inline const QString kAddFromOwnFolderMsg = QStringLiteral("不能从本系统所在的文件夹中选择！");
inline const QString kAddExistsMsg = QStringLiteral("本系统中已存在同名文件，无法加入！");
inline const QString kKjbAddNameMsg =
    QStringLiteral("要加入的文件名字必须以  快捷表_  几个字开头！\r\r请改名字后再加入。");
inline const QString kAddDoneMsg = QStringLiteral("加入完毕！");
inline const QString kKjbDelNoneMsg = QStringLiteral("请先选择一张要删除的报表。");
inline const QString kKjbDelAskMsg = QStringLiteral("确实要删除当前所选中的表吗？");
inline const QString kDelFailedMsg = QStringLiteral("删除失败！");
inline const QString kDelDoneMsg = QStringLiteral("删除成功！");
inline const QString kKjbRenameNoneMsg = QStringLiteral("请先选择一张要更名的表。");
inline const QString kKjbRenameCaption = QStringLiteral("请输入新文件名　");
inline const QString kKjbRenamePrompt = QStringLiteral("请输入新文件名：");
inline const QString kRenameFailedMsg = QStringLiteral("更名失败！");
inline const QString kRenameDoneMsg = QStringLiteral("更名成功！");
inline const QString kKjbCreateCaption = QStringLiteral("请输入文件名　");
inline const QString kKjbEmptyListMsg =
    QStringLiteral("目前没有任何可设计的表，请先点击【新增一张表】增加表。");
inline const QString kKjbDesignNoneMsg = QStringLiteral("请先选择一张表以便设计它。");
inline const QString kKjbRunNoneMsg = QStringLiteral("请先选择一张表以便生成它。");
inline const QString kKjbRunNoSetMsg = QStringLiteral("请先选择一个账套，以便从中取数。");
inline const QString kKjbLockedMsg =
    QStringLiteral("▲产生错误！\r\r  请先手工关闭所有的 Excel 文件再运行这里。");
inline const QString kKjbNoHbMsg = QStringLiteral(
    "产生错误！\r\r在[基础设置]－[会计科目设置]中，\r将现金、银行存款等科目的货币属性设为：是。");
inline const QString kKjbRunFailedMsg = QStringLiteral("▲错误：生成报表时产生错。");
inline const QString kNoDatabaseMsg = QStringLiteral("账套所对应的数据库不存在!");

// The explanation texts of the window.
QStringList QtBBDesignLines();  // memDesign
QStringList QtBBMemoLines();    // Memo1

// The quick reports of `quickDir`: its workbooks whose name holds "快捷表_" (letter case
// ignored), in text order ignoring case.
QStringList QtBBNames(const QString& quickDir);

// The name stored for what the operator typed: trimmed, lower-cased, ".xlsx" appended unless it
// ends so.  Empty when the typing ends silently (nothing, or only "快捷表_").
QString KjbStoredName(const QString& typed);

// CheckKjbFileName: true when `name` is refused, after its message: it must begin with
// "快捷表_" (case ignored), be a safe file name, and be neither listed in `listed` nor present in
// `quickDir` (both compared ignoring case).
bool CheckKjbFileName(const QString& name, const QStringList& listed, const QString& quickDir);

// 新建表: an empty workbook saved as `quickDir` + `name` (never over a file) and held open in
// `app` (a new session).  False after "创建失败！…".
bool QtBBCreateFile(ExcelApp& app, const QString& quickDir, const QString& name);

// 从外部加入表: copies the chosen workbook into `quickDir` under its lower-cased name.  The
// stored name, or empty after the refusal's message ("加入完毕！" is the caller's).
QString QtBBAddFile(const QString& chosenPath, const QString& quickDir);

// 从外部加入表 of both workbook lists (quick reports, other workbooks): copies the chosen workbook
// into `dir` under its lower-cased name, never over a file.  Refused, after its message, when
// chosen from `dir` itself, for an unsafe name, for a name `dir` already holds (case ignored),
// and with `nameMsg` when `nameRefused` refuses the name.  The stored name, or empty.
QString AddWorkbookToFolder(const QString& chosenPath, const QString& dir,
                            bool (*nameRefused)(const QString& name), const QString& nameMsg);

// 删除表: the quick report and its copy in `reportDir`, each where it exists.  False after
// "删除失败！" when either is held open or cannot be deleted (then neither is deleted, or only the
// copy when the quick report itself could not be).
bool QtBBDeleteFiles(const QString& quickDir, const QString& reportDir, const QString& name);

// 更改表名: the quick report and its copy renamed from `oldName` to `newName` where they exist.
// False after "更名失败！" when either is held open or a rename fails (nothing changed then).
bool QtBBRenameFiles(const QString& quickDir, const QString& reportDir, const QString& oldName,
                     const QString& newName);

// "▲错误：生成报表时产生错。" and why the run failed, when that is known.
QString KjbRunFailedText(const QString& why);

// The refusal before a run (its message), or empty: no quick report, none chosen, no set chosen.
QString QtBBRunRefusal(int listed, bool chosen, bool setChosen);

// LoadHbKjdmList: the codes of the monetary accounts (kjkmGL.hb) of the set's database, in the
// chart's order.
QStringList LoadHbKjdmList(const QString& dbFile);

// The chosen account set's values the run reads.
struct QtBBSet {
    QString dbFile;  // QtBBDbFile: dbname (empty when its database was found missing)
    QString dwmc, dwzg, dwkj;
    int beginYear = 0, beginMonth = 0;
};

struct QtBBRunInput {
    QString quickFile;   // QtBBFile
    QString reportFile;  // QtBBReportFile
    QtBBSet set;
    int year = 0;
    int month = 0;
};

// Where a run shows its progress and lets the window paint.
class QtBBRunView {
public:
    virtual ~QtBBRunView() = default;
    virtual SeriesProgress& CellBar() = 0;    // prgBar1: the cells of the sheet
    virtual SeriesProgress& SeriesBar() = 0;  // prgBar2 and lblPrgBar2: a series formula
    virtual void Repaint() = 0;
};

enum class QtBBRunOutcome {
    Written,     // the copy is made
    NoDatabase,  // the set's database is missing: nothing written
    Locked,      // the copy is held open: nothing written
    Failed,      // the quick report cannot be read, a cell or the copy cannot be written:
                 // nothing written, and the message says why
};

// 生成并查看 without the showing: the first sheet of the quick report evaluated for the set and
// month (months 1 to the month), written as the copy.  Shows its messages.  The reason of a
// failure, for the log, in `*error`.
QtBBRunOutcome RunQuickReport(const QtBBRunInput& input, QtBBRunView* view,
                              QString* error = nullptr);
