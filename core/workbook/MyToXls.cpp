#include "core/workbook/MyToXls.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/DesktopShell.h"
#include "core/text/GbkText.h"
#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"

QString NoExcelMsg() {
    const QString sp = QStringLiteral("\u3000");
    return QStringLiteral("你的机器里未安装 MicroSoft Excel、或 WPS。\n\r") + sp +
           QStringLiteral("（或虽有安装 Excel 但因某种原因无法检测出来）\n") +
           QStringLiteral("\n") +
           QStringLiteral("请至少安装其中一个，具体方法[以下二选一即可]：\n") + sp +
           QStringLiteral("1)安装完整版的 MicroSoft Office(内含：Excel)；\n") + sp +
           QStringLiteral("2)可上 ") + WpsWebHost + QStringLiteral(" 下载并安装个人版即可。\n") +
           QStringLiteral("\n") + QStringLiteral("若还无法解决，可按以下步骤解决：\n") + sp +
           QStringLiteral("1)卸载 MicroSoft Office  \n") + sp +
           QStringLiteral("2)卸载 WPS （不可省略！）\n") + sp + QStringLiteral("3)安装 WPS \n") +
           QStringLiteral("\n") + sp +
           QStringLiteral("以上三步要严格按顺序进行、并且不可省略任何一步！");
}

// ---------------------------------------------------------------------------------------------
// Sessions

ExcelApp::ExcelApp() = default;
ExcelApp::~ExcelApp() = default;

Xlsx::NewWorkbook& ExcelApp::AddWorkbook() {
    CloseWorkbooks();
    newBook_ = std::make_unique<Xlsx::NewWorkbook>();
    return *newBook_;
}

Xlsx::XlsxFile* ExcelApp::OpenWorkbook(const QString& path, QString* error) {
    CloseWorkbooks();
    auto book = std::make_unique<Xlsx::XlsxFile>();
    if (!book->Open(path, error)) {
        return nullptr;
    }
    opened_ = std::move(book);
    fileName_ = path;
    return opened_.get();
}

bool ExcelApp::SaveAs(const QString& path, QString* error) {
    bool ok = false;
    if (newBook_) {
        ok = newBook_->Save(path, error);
    } else if (opened_) {
        ok = opened_->SaveAs(path, error);
    } else if (error) {
        *error = QStringLiteral("没有打开的工作簿");
    }
    if (ok) {
        fileName_ = path;
    }
    return ok;
}

bool ExcelApp::Save(QString* error) {
    if (fileName_.isEmpty()) {
        if (error) {
            *error = QStringLiteral("工作簿还没有文件名");
        }
        return false;
    }
    return SaveAs(fileName_, error);
}

QString ShowFailedMsg(const QString& path) {
    return QStringLiteral("无法打开“%1”，请用电子表格程序打开该文件：%2")
        .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(path));
}

bool ExcelApp::ShowToOperator(bool showMsg) {
    DesktopShell& shell = CurrentDesktopShell();
    bool shown = false;
    const QString path = fileName_;
    // the opener started but found no program, or the program failed: said when it ends
    const OpenerFailed failed = [path, showMsg] {
        if (showMsg) {
            ShowWarning(ShowFailedMsg(path));
        }
    };
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const QString order = IniReadString(GetCwIniName(), QStringLiteral("RunParams"),
                                            QStringLiteral("XLS_WPS"), QStringLiteral("0"));
        const QString wps = shell.FindProgram(QStringLiteral("et"));
        if (order != QStringLiteral("0") && !wps.isEmpty()) {
            shown = shell.StartProgram(wps, {path}) || shell.OpenDocument(path, failed);
        } else {
            shown = shell.OpenDocument(path, failed) ||
                    (!wps.isEmpty() && shell.StartProgram(wps, {path}));
        }
    }
    if (!shown && showMsg) {
        ShowWarning(path.isEmpty() ? NoExcelMsg()
                                   : ShowFailedMsg(path) + QStringLiteral("\n\n") + NoExcelMsg());
    }
    return shown;
}

void ExcelApp::CloseWorkbooks() {
    newBook_.reset();
    opened_.reset();
    fileName_.clear();
}

bool CreateExcelApp(ExcelApp& app, bool quitOld, bool showMsg) {
    Q_UNUSED(showMsg);
    if (quitOld) {
        QuitExcelApp(app);
    }
    app.live_ = true;
    return true;
}

bool ExcelAvailable(bool showMsg, bool showDetail) {
    Q_UNUSED(showMsg);
    Q_UNUSED(showDetail);
    return true;
}

void QuitExcelApp(ExcelApp& app) {
    if (app.IsEmpty()) {
        return;
    }
    app.CloseWorkbooks();
    app.live_ = false;
}

void FreeExcelObjects(ExcelApp& app) {
    QuitExcelApp(app);
}

// ---------------------------------------------------------------------------------------------
// Column letters, file names, folders

QString XlsColName(int col) {
    return Xlsx::ColumnLetters(col);
}

void XlsColName(int col, QString& name) {
    name = Xlsx::ColumnLetters(col);
}

QString ExportFileName(const QString& fileName) {
    QString name;
    name.reserve(fileName.size() + 5);
    for (const QChar c : fileName) {
        const bool unsafe = c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F ||
                            c.category() == QChar::Other_Control;
        name += unsafe ? QChar(u'_') : c;
    }
    // a leading "." would make a hidden file the operator cannot find
    while (name.startsWith(u'.')) {
        name.remove(0, 1);
    }
    if (name.isEmpty()) {
        name = QStringLiteral("导出");
    }
    if (name.endsWith(QStringLiteral(".xlsx"))) {
        return name;
    }
    if (name.endsWith(QStringLiteral(".xls"))) {
        return name + u'x';
    }
    return name + QStringLiteral(".xlsx");
}

bool IsSystemDataFolder(const QString& folder) {
    if (SysDataDir.isEmpty() || folder.isEmpty()) {
        return false;
    }
    const QString chosen = QFileInfo(folder).canonicalFilePath();
    const QString system = QFileInfo(SysDataDir).canonicalFilePath();
    return !chosen.isEmpty() && chosen == system;
}

QString ReplaceExportQuestion(const QString& fullName) {
    return QStringLiteral("文件“%1”已存在，要替换它吗？").arg(fullName);
}

// ---------------------------------------------------------------------------------------------
// Grid export

namespace {

// The folder and file of an export, after the operator's choice and the checks; empty when the
// export ends here (the messages have been shown).
QString ChooseExportFile(const QString& fileName, const FolderChooser& chooseFolder) {
    const QString folder = chooseFolder ? chooseFolder(kChooseFolderCaption) : QString();
    if (folder.isEmpty()) {
        return {};
    }
    if (IsSystemDataFolder(folder)) {
        ShowInformation(kSystemFolderMsg);
        return {};
    }
    const QString fullName = WithTrailingSlash(folder) + ExportFileName(fileName);
    if (QFileInfo::exists(fullName) && !AskYesNo(ReplaceExportQuestion(fullName), MsgAnswer::No)) {
        return {};
    }
    return fullName;
}

// What an exported column shows.  Its numbers take one format: with thousands separators when
// any of them had them in the grid, with the decimals of the one that had most.  Its width fits
// the widest text it shows (a number as that format shows it, a text by its GBK length, a
// Chinese character counting two), up to kMaxExportWidth; a column that shows nothing keeps
// the sheet's default width.
class ExportColumn {
public:
    // Takes in a cell's text.
    void Add(const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        Xlsx::DecimalText number;
        if (!Xlsx::ParseDecimalText(text, &number)) {
            for (const QString& line : text.split(u'\n')) {
                textWidth_ = std::max(textWidth_, Gbk::ByteLength(line));
            }
            return;
        }
        hasNumbers_ = true;
        grouped_ = grouped_ || number.grouped;
        decimals_ = std::max(decimals_, std::min(number.decimals, kMaxDecimals));
        const double magnitude = std::fabs(number.value);
        const int digits =
            magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
        digits_ = std::max(digits_, digits);
        signedDigits_ = std::max(signedDigits_, digits + (number.value < 0 ? 1 : 0));
    }

    // The style of the column's numbers (0 when it has none).
    int NumberStyle(Xlsx::NewWorkbook& book) const {
        if (!hasNumbers_) {
            return 0;
        }
        Xlsx::CellStyle style;
        style.numberFormat = grouped_ ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (decimals_ > 0) {
            style.numberFormat += u'.' + QString(decimals_, u'0');
        }
        return book.AddStyle(style);
    }

    // Sets the column's width in `sheet`.
    void SetWidth(Xlsx::NewSheet& sheet, int col) const {
        int widest = textWidth_;
        if (hasNumbers_) {
            widest = std::max(widest, signedDigits_ + (grouped_ ? (digits_ - 1) / 3 : 0) +
                                          (decimals_ > 0 ? decimals_ + 1 : 0));
        }
        if (widest == 0) {
            return;
        }
        // a little room beside the text, and a tenth more for characters wider than a digit
        sheet.SetColumnWidth(col, std::min(kMaxExportWidth, std::max(6.0, widest * 1.1 + 2)));
    }

private:
    static constexpr int kMaxDecimals = 15;
    static constexpr double kMaxExportWidth = 60;

    int textWidth_ = 0;
    bool hasNumbers_ = false;
    bool grouped_ = false;
    int decimals_ = 0;
    int digits_ = 0;        // of the whole part of the longest number
    int signedDigits_ = 0;  // the same with its minus sign
};

// Writes a grid's cell text: a number stays a number, in its column's format; any other text
// stays text.
void WriteCell(Xlsx::NewSheet& sheet, int row, int col, const QString& text, int numberStyle) {
    if (text.isEmpty()) {
        return;
    }
    Xlsx::DecimalText number;
    if (Xlsx::ParseDecimalText(text, &number)) {
        sheet.SetNumber(row, col, number.value, numberStyle);
    } else {
        sheet.SetText(row, col, text);
    }
}

// Tells the export's busy callback true for its lifetime and false at End (or at the latest
// when it goes out of scope).
class BusySpan {
public:
    explicit BusySpan(const ExportBusy& busy) : busy_(busy) {
        if (busy_) {
            busy_(true);
        }
    }
    ~BusySpan() { End(); }
    BusySpan(const BusySpan&) = delete;
    BusySpan& operator=(const BusySpan&) = delete;

    void End() {
        if (busy_ && !ended_) {
            ended_ = true;
            busy_(false);
        }
    }

private:
    const ExportBusy& busy_;
    bool ended_ = false;
};

// Writes the workbook, ends the busy span and shows the outcome.
bool SaveExport(const Xlsx::NewWorkbook& book, const QString& fullName, BusySpan& span) {
    QString error;
    const bool saved = book.Save(fullName, &error);
    span.End();
    if (!saved) {
        ShowError(kExportFailedMsg + QStringLiteral("\n\n") + error);
        return false;
    }
    ShowInformation(kExportDoneMsg);
    return true;
}

int GridColWidth(const GridData& grid, int col) {
    constexpr int kDefaultColWidth = 64;  // a column beyond the grid's list
    return col >= 0 && col < grid.ColCount() ? grid.colWidths[static_cast<size_t>(col)]
                                             : kDefaultColWidth;
}

}  // namespace

bool StringGridToXls(const GridData& grid, const QString& fileName, const QString& title,
                     const FolderChooser& chooseFolder, const ExportBusy& busy) {
    if (grid.RowCount() <= 2) {
        ShowInformation(kTooFewRowsMsg);
        return false;
    }
    const QString fullName = ChooseExportFile(fileName, chooseFolder);
    if (fullName.isEmpty()) {
        return false;
    }
    BusySpan span(busy);
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    const bool hasTitle = !title.trimmed().isEmpty();
    if (hasTitle) {
        int shown = 0;
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (GridColWidth(grid, c) > 0) {
                ++shown;
            }
        }
        int k = std::max(shown / 2, 2);
        while (GridColWidth(grid, k - 2) <= 0) {
            ++k;
        }
        Xlsx::CellStyle titleStyle;
        titleStyle.fontSize = 16;
        titleStyle.bold = true;
        sheet.SetText(1, k, title, book.AddStyle(titleStyle));
    }
    const int firstRow = hasTitle ? 3 : 1;
    int skipped = 0;
    for (int c = 0; c < grid.ColCount(); ++c) {
        if (GridColWidth(grid, c) <= 10) {
            ++skipped;
            continue;
        }
        const int sheetCol = c + 2 - skipped;
        ExportColumn column;
        for (int r = 0; r < grid.RowCount(); ++r) {
            column.Add(grid.Cell(c, r));
        }
        const int numberStyle = column.NumberStyle(book);
        for (int r = 0; r < grid.RowCount(); ++r) {
            WriteCell(sheet, firstRow + r, sheetCol, grid.Cell(c, r), numberStyle);
        }
        column.SetWidth(sheet, sheetCol);
    }
    return SaveExport(book, fullName, span);
}

bool DbGridToXls(const DbGridData& grid, const QString& fileName, const FolderChooser& chooseFolder,
                 const ExportBusy& busy) {
    if (!grid.open || grid.records.empty()) {
        return false;
    }
    const QString fullName = ChooseExportFile(fileName, chooseFolder);
    if (fullName.isEmpty()) {
        return false;
    }
    BusySpan span(busy);
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    for (size_t i = 0; i < grid.columns.size(); ++i) {
        const int col = static_cast<int>(i) + 1;
        const DbGridColumn& gridColumn = grid.columns[i];
        if (!gridColumn.visible) {
            sheet.SetColumnWidth(col, 0);
            continue;
        }
        const auto field = static_cast<qsizetype>(i);
        ExportColumn column;
        column.Add(gridColumn.caption);
        for (const QStringList& record : grid.records) {
            if (gridColumn.hasField) {
                column.Add(record.value(field));
            }
        }
        const int numberStyle = column.NumberStyle(book);
        WriteCell(sheet, 1, col, gridColumn.caption, numberStyle);
        for (size_t r = 0; r < grid.records.size() && gridColumn.hasField; ++r) {
            WriteCell(sheet, static_cast<int>(r) + 2, col, grid.records[r].value(field),
                      numberStyle);
        }
        column.SetWidth(sheet, col);
    }
    return SaveExport(book, fullName, span);
}
