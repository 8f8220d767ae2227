#pragma once
// Reading the values of any workbook the operator gives to an import: an .xlsx (XlsxReader) or a
// legacy .xls (XlsFile).  The file's content decides which, not its name.  Sheets are numbered
// from 0, rows and columns from 1; every value comes back as text, numbers as the General
// format shows them with "." (FormatGeneralNumber), dates as DateSerialText gives them.  A
// damaged or hostile file is refused with a message; reading it never ends the program.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class QFile;

#include "core/workbook/CellStore.h"
#include "core/workbook/CellStyle.h"

namespace Xlsx {

// Why a workbook cannot be read, as a value: the file, the sheet and the cell it concerns when
// it concerns one, and the reason.  Formatted here and only here, so that every message names
// the file once:
//   reason alone            “/a/b.xlsx”：工作簿过大：单元格超过 10485760 个
//   with the sheet          “/a/b.xlsx”：工作表“凭证”已损坏：行号 … 超出…  (reason "已损坏：…")
//   with the sheet and cell “/a/b.xlsx”：工作表“凭证”已损坏：单元格“F2”引用的共享字符串“9”不存在
//                           (a cell is named for damage only; reason "引用的共享字符串“9”不存在")
struct WorkbookError {
    // Which refusal it is where a caller words it apart: an import tells a file that does not
    // exist, and a name that is no workbook's, in sentences of its own (ImportText).
    enum class Kind : std::uint8_t { Refused, Missing, NotExcelName };

    QString file;
    QString sheet;
    QString cell;
    QString reason;
    Kind kind = Kind::Refused;

    bool IsEmpty() const { return reason.isEmpty(); }
    // The whole message, naming the file.
    QString Text() const;
    // The message without the file, for a caller whose own message names it already.
    QString Detail() const;
    // The message an import shows, naming the file:
    //   Missing        该 Excel 文件：/a/b.xlsx不存在，无法接收！
    //   NotExcelName   /a/b.csv不是 Excel 文件，无法接收！
    //   any other      无法读取该 Excel 文件：/a/b.xlsx\r\r<Detail>\r\r<nothingDone>
    QString ImportText(const QString& nothingDone) const;

    // A file that does not exist:  “/a/b.xlsx”：文件不存在
    static WorkbookError Missing(const QString& file);
    // A file whose name is not that of an Excel workbook (.xls or .xlsx):
    //   “/a/b.csv”：不是 Excel 文件
    static WorkbookError NotExcelName(const QString& file);

    // A file that is not an Excel workbook: of the kind its name gives (.xls or .xlsx), else of
    // the kind of what it holds (`package`: a zip package).
    static WorkbookError NotWorkbook(const QString& file, bool package);
    // A sheet that cannot be read, and why when there is more to say (the damage or the limit,
    // naming the part):  工作表“凭证”无法读取：工作簿已损坏：部件“…”的数据与其校验值…
    static WorkbookError SheetUnreadable(const QString& file, const QString& sheet,
                                         const QString& why);
    // A sheet whose content is damaged, and how:  工作表“凭证”已损坏：行号 … 超出…
    static WorkbookError SheetDamaged(const QString& file, const QString& sheet,
                                      const QString& what);
    // A part every sheet draws on that cannot be read (`what`: "共享字符串", "样式"), and why
    // when there is more to say:  共享字符串无法读取：工作簿已损坏：部件“…”…
    static WorkbookError PartUnreadable(const QString& file, const QString& what,
                                        const QString& why);
    // A workbook whose values would take more than an import reader keeps (ImportBudget),
    // refused where that was found: in the sheet `sheet`, else in the part every sheet draws on
    // `part` ("共享字符串", "样式"), else (both empty) in the list of sheets:
    //   工作表“凭证”无法读取：工作簿过大：读入的值超出可用的 256 MB 内存
    static WorkbookError BeyondBudget(const QString& file, const QString& sheet,
                                      const QString& part);
};

// Opens `file` (its name set) to read a workbook: empty, or why it cannot be: it does not
// exist (Missing), it is no file (a folder, a pipe: nothing but a regular file is opened, so
// that reading never waits on one) or it cannot be opened.  The refusal names the file.
WorkbookError OpenWorkbookFile(QFile& file);

class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    virtual QStringList SheetNames() const = 0;
    // The rectangle of the cells present; empty when the sheet has none.
    virtual CellRange UsedRange(int sheet) const = 0;
    virtual QString CellText(int sheet, int row, int col) const = 0;
};

// Opens `path` as .xlsx or .xls by its content.  Null, with the reason in `*error`, when it is
// neither or cannot be read.  The file is opened once (OpenWorkbookFile), and what decides its
// kind and what the reader reads are that one file, whatever later takes its name.
std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, WorkbookError* error);
// The same with the reason as its whole message (WorkbookError::Text).
std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, QString* error);

// A legacy .xls workbook (BIFF8, as written from Excel 97 on, and BIFF5 of Excel 5.0 and 95),
// read completely when opened; never written.  The compound file around the workbook stream
// is walked with every sector number, chain and size checked; the stream read is the root
// storage's own, never one of a workbook embedded in it.  Every record of the stream is checked
// against its length and read once at most: sheets that begin at one place share what is read
// there, and a sheet beginning within the globals or within another sheet's records is refused
// as damaged.  Values: numbers, texts (shared strings included; a BIFF5 workbook's in the code
// page it names), booleans, and the result stored with a formula; a number that shows a date
// reads as "2024-01-05", as XlsxReader gives it.  A cell holding only a style counts in the used
// range.
class XlsFile final : public WorkbookReader {
public:
    // False, with the reason in `*error`, when the file cannot be read, is not an .xls
    // workbook, is protected by a password, is damaged (a record, string or sector chain that
    // runs past its data, a directory whose tree loops, a cell beyond the sheet, a BIFF5 text
    // whose bytes are not of the workbook's code page), names a code page no converter reads,
    // or is larger than the limits of WorkbookLimits.h.
    [[nodiscard]] bool Open(const QString& path, WorkbookError* error);
    // The same from `file` (its name set, or opened already by OpenWorkbookFile): only the one
    // file opened is read, whatever later takes its name.
    [[nodiscard]] bool Open(QFile& file, WorkbookError* error);
    QStringList SheetNames() const override { return names_; }
    CellRange UsedRange(int sheet) const override;
    QString CellText(int sheet, int row, int col) const override;

private:
    QStringList names_;
    std::vector<StoredSheet> sheets_;
    // the store of each sheet in sheets_: sheets that begin at one place of the file share it
    std::vector<std::uint32_t> storeOf_;
    TextStore shared_;
    bool date1904_ = false;
};

}  // namespace Xlsx
