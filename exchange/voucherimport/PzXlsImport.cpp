/*
 * Reads voucher lines from the first sheet of a workbook, checks them and writes those of the
 * wanted year and months in one batch. Run chains nine steps, each ending the import at its first
 * failure and relying on what earlier ones left in the object: the reader, the row count, the
 * columns, then the converted lines and the new items. Values, codes, accounts and items are
 * checked on every row, even one outside the range; only the number check and the write pass over
 * such rows. No step before the last writes to the account set.
 */
#include "exchange/voucherimport/PzXlsImport.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <QHash>
#include <QSet>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/WorkbookReader.h"
#include "exchange/voucherimport/XlsImportChecks.h"
#include "exchange/voucherimport/XlsImportRun.h"

namespace {

const QString kYear = QStringLiteral("年");
const QString kMonth = QStringLiteral("月");
const QString kDay = QStringLiteral("日");
const QString kPzh = QStringLiteral("凭证号");
const QString kFjs = QStringLiteral("附件数");
const QString kZy = QStringLiteral("摘要");
const QString kKjdm = QStringLiteral("会计科目代码");
const QString kItem = QStringLiteral("辅助科目名称");
const QString kJfSL = QStringLiteral("借方数量");
const QString kJfDJ = QStringLiteral("借方单价");
const QString kJfJE = QStringLiteral("借方金额");
const QString kDfSL = QStringLiteral("贷方数量");
const QString kDfDJ = QStringLiteral("贷方单价");
const QString kDfJE = QStringLiteral("贷方金额");
const QString kZdRen = QStringLiteral("制单人");

// The order here is the order of cols_, which Col indexes with the same position. A new column
// needs an entry here and in PzXlsColumnNames, and a larger size for both arrays.
const std::array<const QString*, 15> kNames{&kYear, &kMonth, &kDay,  &kPzh,  &kFjs,
                                            &kZy,   &kKjdm,  &kItem, &kJfSL, &kJfDJ,
                                            &kJfJE, &kDfSL,  &kDfDJ, &kDfJE, &kZdRen};

// The values are held as int and compared with these 16-bit bounds, -32768 and 32767, so an
// oversized number is still seen as such instead of being wrapped.
constexpr int kMax16 = std::numeric_limits<qint16>::max();
constexpr int kMin16 = std::numeric_limits<qint16>::min();

QString CheckRow(int row) {
    return XlsCheckRowText(row);
}

// One sheet row as read and converted.
// (row, kjdm, item and what the shared checks fill in XlsAccountRow)
struct SheetLine : XlsAccountRow {
    int year = 0, month = 0, day = 1, pzh = 0, fjs = 0;
    QString zy, zdRen;
    // Write copies these by position and CheckValues picks the decimals by position, so the order
    // must stay the same in all three places.
    double amounts[6] = {};  // jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE
};

// Holds the state of one import: construct it, call Run once and drop it. The context is kept by
// reference and must outlive the object, while the options are copied.
class Import : public XlsImportRun<PzXlsOutcome, PzXlsProgress> {
public:
    Import(const QString& xlsFile, const QString& dbFile, XlsImportContext& context,
           const PzXlsProgress& progress, const VoucherStoreOptions& options)
        : XlsImportRun(progress),
          xlsFile_(xlsFile.trimmed()),
          dbFile_(dbFile),
          context_(context),
          options_(options) {}

    PzXlsOutcome Run();

private:
    // The sheet column of one of the names above (found by the object, not by its text: the
    // cells of every row are read through here).
    int Col(const QString& column) const {
        // Compares addresses, so it matches only when the caller passes one of the constants
        // above. An equal string held elsewhere, such as an entry of PzXlsColumnNames, falls
        // through to the hash lookup and gives the same column, only more slowly.
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (kNames[i] == &column) {
                return cols_[i];
            }
        }
        return columns_.value(column);
    }
    QString Cell(int row, const QString& column) const {
        return reader_->CellText(0, row, Col(column)).trimmed();
    }
    // Names a column in a message by its title and its letter, so the operator can find it in the
    // sheet.
    QString ColumnRef(const QString& column) const {
        return QStringLiteral("【") + column + QStringLiteral("】（") +
               Xlsx::ColumnLetters(Col(column)) + QStringLiteral(" 列）");
    }

    bool OpenWorkbook();
    bool FindTheColumns();
    bool RequiredCells();
    bool ReadLines();
    bool CheckValues(SheetLine& line);
    std::vector<XlsAccountRow*> AccountRows();
    bool Checked(bool passed, const XlsCheckStop& stop, int phase);
    bool CheckCodes();
    bool CheckAccounts();
    bool CheckItems();
    bool CheckNumbers();
    bool Write();
    // Both month ends are included: with months 3 to 5, rows of months 3, 4 and 5 of the context's
    // year are in range.
    bool InRange(const SheetLine& line) const {
        return line.year == context_.year && line.month >= context_.month1 &&
               line.month <= context_.month2;
    }
    QString NumberUsedText(const SheetLine& line) const {
        return QStringLiteral("要导入的凭证号已经存在：") + QString::number(line.year) +
               QStringLiteral(".") + QString::number(line.month) + QStringLiteral("#") +
               QString::number(line.pzh) + QStringLiteral("\r\r") + CheckRow(line.row) +
               QStringLiteral("\r\r") + QStringLiteral("请改号后再导入！");
    }

    QString xlsFile_;
    QString dbFile_;
    XlsImportContext& context_;
    VoucherStoreOptions options_;
    std::unique_ptr<Xlsx::WorkbookReader> reader_;
    // The last used row of the sheet. Row 1 holds the column names, so the data rows are 2 to n_
    // and there are n_ - 1 of them.
    int n_ = 0;
    QHash<QString, int> columns_;
    std::array<int, 15> cols_{};  // the columns of kNames
    // Must not change once ReadLines is done, because AccountRows and Write hand out pointers to
    // its elements.
    std::vector<SheetLine> lines_;
    // In the order CheckItems received them, since the newItem of a line is an index into this
    // list.
    std::vector<VoucherBatchItem> newItems_;
};

bool Import::OpenWorkbook() {
    QString refusal;
    reader_ = OpenImportWorkbook(xlsFile_, QStringLiteral("未导入任何凭证。"), &refusal);
    if (!reader_) {
        return Stop(refusal);
    }
    Phase(2);
    // A workbook without sheets gets an empty range, which makes n_ 0 and ends in the refusal
    // below instead of a read of sheet 0.
    const Xlsx::CellRange used =
        reader_->SheetNames().isEmpty() ? Xlsx::CellRange{} : reader_->UsedRange(0);
    n_ = used.IsEmpty() ? 0 : used.lastRow;
    // The smallest accepted sheet has its last used row at 3. One with the column names and a
    // single data row has n_ 2 and is refused.
    if (n_ <= 2) {
        return Stop(
            QStringLiteral("要导入的 Excel 文件的第一张 sheet 的行数[少于3行]太少，不予导入！"));
    }
    columns_ = FindColumns(*reader_, used.lastCol + 2, PzXlsColumnNames());
    Phase(3);
    return true;
}

bool Import::FindTheColumns() {
    // Runs before the check for missing names; a name that was not found gets column 0, the
    // default of QHash::value. No cell is read through cols_ until the loop below has ruled that
    // out.
    for (size_t i = 0; i < kNames.size(); ++i) {
        cols_[i] = columns_.value(*kNames[i]);
    }
    for (const QString& name : PzXlsColumnNames()) {
        if (columns_.value(name) == 0) {
            return Stop(QStringLiteral(
                "要导入的 Excel 文件的第一行必须存在以下列名：\r\r年、月、日、凭证号、附件数、摘要、\r会计科目代码、辅助科目名称、      \r借方数量、借方单价、借方金额、    \r"
                "贷方数量、贷方单价、贷方金额、    \r制单人\r\r列名要完全一致，如：【科目代码】与【会计科目代码】是不同的列名！\r\r此外，1)即使每行都没有内容，这些列名也必须存在；\r"
                "　　　2)允许有其他名称的多余的列名。"));
        }
    }
    Phase(4);
    return true;
}

// Looks for empty cells in the four columns that must be filled, before any conversion, so that an
// empty cell gets its own message rather than the one for a zero.
bool Import::RequiredCells() {
    std::vector<int> required{columns_.value(kYear), columns_.value(kMonth), columns_.value(kPzh),
                              columns_.value(kKjdm)};
    // The search goes column by column from the left, and down all rows within each. If the
    // leftmost column is empty in row 9 and the next one in row 3, the message names row 9.
    std::sort(required.begin(), required.end());
    for (int col : required) {
        for (int row = 2; row <= n_; ++row) {
            if (reader_->CellText(0, row, col).trimmed().isEmpty()) {
                return Stop(
                    QStringLiteral("以下几列的内容不能为空：年、月、凭证号、会计科目代码\r\r") +
                        CheckRow(row) + QStringLiteral("\r\r") +
                        QStringLiteral("请注意：如果该行确实无数据，可将其整行删除，再导入！ ") +
                        QStringLiteral("\r\r") +
                        QStringLiteral("对于导入 Excel 文件的格式要求请看右侧的说明。") +
                        QStringLiteral("\r\r") + QStringLiteral("注：系统检测出总行数＝") +
                        QString::number(n_),
                    row);
            }
        }
    }
    Phase(5);
    return true;
}

// Converts and checks one row at a time, so a bad value in row 5 is reported before row 6 is read.
// A line enters lines_ only after CheckValues has filled its amounts.
bool Import::ReadLines() {
    lines_.reserve(static_cast<size_t>(n_ - 1));
    for (int row = 2; row <= n_; ++row) {
        SheetLine line;
        line.row = row;
        line.year = ReadWholeNumber(Cell(row, kYear), 0);
        line.month = ReadWholeNumber(Cell(row, kMonth), 0);
        line.day = ReadWholeNumber(Cell(row, kDay), 1);
        line.pzh = ReadWholeNumber(Cell(row, kPzh), 0);
        line.fjs = ReadWholeNumber(Cell(row, kFjs), 0);
        line.zy = Cell(row, kZy);
        line.kjdm = Cell(row, kKjdm);
        line.item = Cell(row, kItem);
        line.zdRen = Cell(row, kZdRen);
        if (!CheckValues(line)) {
            return false;
        }
        lines_.push_back(std::move(line));
        // Counts data rows: with n_ 10, row 2 reports 1 of 9 and row 10 reports 9 of 9.
        Step(row - 1, n_ - 1);
    }
    Phase(6);
    return true;
}

// Step 6 of a row, with the widths and number forms the table holds.
bool Import::CheckValues(SheetLine& line) {
    const int row = line.row;
    if (line.year == 0 || line.month == 0 || line.pzh == 0) {
        return Stop(QStringLiteral("以下几列的内容不能为 0：年、月、凭证号！\r\r") + CheckRow(row),
                    row);
    }
    if (line.month < 1 || line.month > 12) {
        return Stop(QStringLiteral("月份非法[不在 1--12 之间]！\r\r") + CheckRow(row), row);
    }
    // Compares year first, then month: for a set begun in 2020 month 4, a row of 2020 month 3 is
    // refused, while 2021 month 1 passes.
    if (line.year < context_.beginYear ||
        (line.year == context_.beginYear && line.month < context_.beginMonth)) {
        return Stop(QStringLiteral("要导入的年月不能早于账套的启用年月！\r\r") + CheckRow(row),
                    row);
    }
    // The month is left out because it is already known to lie between 1 and 12.
    const std::pair<const QString*, int> whole[] = {
        {&kYear, line.year}, {&kDay, line.day}, {&kPzh, line.pzh}, {&kFjs, line.fjs}};
    for (const auto& [column, value] : whole) {
        if (value < kMin16 || value > kMax16) {
            return Stop(ColumnRef(*column) + QStringLiteral("的数值超出范围[") +
                            QString::number(kMin16) + QStringLiteral("--") +
                            QString::number(kMax16) + QStringLiteral("]！\r\r") + CheckRow(row),
                        row);
        }
    }
    const QString* numbers[] = {&kJfSL, &kJfDJ, &kJfJE, &kDfSL, &kDfDJ, &kDfJE};
    QString texts[6];
    for (int i = 0; i < 6; ++i) {
        const QString& text = texts[i] = Cell(row, *numbers[i]);
        // Positions 2 and 5, the two amounts of money, are read with 2 decimals; quantities and
        // unit prices with 4. The text is kept in texts for the zero test that follows.
        const std::optional<double> value = ReadDecimalNumber(text, i % 3 == 2 ? 2 : 4);
        if (!value) {
            return Stop(ColumnRef(*numbers[i]) + QStringLiteral("的内容[") + text +
                            QStringLiteral("]不是数值！\r\r") + CheckRow(row),
                        row);
        }
        line.amounts[i] = *value;
    }
    // Not rounded for this test: 0.001 is not "0 or empty".
    const double jf = texts[2].toDouble();
    // An empty text converts to 0, so a row needs a nonzero amount on at least one side.
    // Quantities and prices do not count towards this.
    const double df = texts[5].toDouble();
    if (jf == 0 && df == 0) {
        return Stop(QStringLiteral("借贷方金额不能都是0或空！\r\r") + CheckRow(row), row);
    }
    const std::pair<const QString*, qsizetype> widths[] = {
        {&kZy, 40}, {&kItem, 50}, {&kZdRen, 8}, {&kKjdm, 20}};
    for (const auto& [column, width] : widths) {
        const QString& text = column == &kZy      ? line.zy
                              : column == &kItem  ? line.item
                              : column == &kZdRen ? line.zdRen
                                                  : line.kjdm;
        // QString::size counts UTF-16 units, so a Chinese character in common use counts as 1, not
        // as its number of bytes.
        if (text.size() > width) {
            return Stop(ColumnRef(*column) + QStringLiteral("的内容超过 ") +
                            QString::number(width) + QStringLiteral(" 个字符！\r\r") +
                            CheckRow(row),
                        row);
        }
    }
    return true;
}

// Gives the shared checks pointers to the lines themselves, so the account attribute, item ID and
// new-item index they fill in land in lines_ and are there when Write runs.
std::vector<XlsAccountRow*> Import::AccountRows() {
    std::vector<XlsAccountRow*> rows;
    rows.reserve(lines_.size());
    for (SheetLine& line : lines_) {
        rows.push_back(&line);
    }
    return rows;
}

// Turns the result of a shared check into this import's outcome: a stop is copied with its row and
// database mark, a pass reports the phase. Since `stop` is a reference, a caller can run the check
// inside the argument list and its message is still seen here.
bool Import::Checked(bool passed, const XlsCheckStop& stop, int phase) {
    if (!passed) {
        outcome_.databaseFailure = stop.databaseFailure;
        return Stop(stop.message, stop.row);
    }
    Phase(phase);
    return true;
}

bool Import::CheckCodes() {
    XlsCheckStop stop;
    return Checked(CheckXlsCodeRule(context_, AccountRows(), &stop), stop, 7);
}

bool Import::CheckAccounts() {
    XlsCheckStop stop;
    return Checked(CheckXlsAccounts(dbFile_, AccountRows(),
                                    QStringLiteral("无法读取账套数据，未导入任何凭证！"), &stop),
                   stop, 8);
}

bool Import::CheckItems() {
    XlsCheckStop stop;
    std::vector<XlsNewItem> items;
    const bool passed =
        CheckXlsItems(dbFile_, AccountRows(), QStringLiteral("无法读取账套数据，未导入任何凭证！"),
                      &items, &stop);
    // Copied before the result is looked at, which does no harm: after a failed check Write does
    // not run. The list starts empty, so the indexes the check gave to the lines stay valid.
    for (const XlsNewItem& item : items) {
        newItems_.push_back({item.bh, item.mc});
    }
    return Checked(passed, stop, 9);
}

// Reads the voucher numbers already used in the range once, then looks up each line in memory.
// Several lines of the sheet may share a number, as the lines of one voucher do; only numbers
// already in pzGL are refused.
bool Import::CheckNumbers() {
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile_),
                QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL WHERE year = ? AND "
                               "month >= ? AND month <= ?"),
                {context_.year, context_.month1, context_.month2})) {
        return StopDb(QStringLiteral("无法读取账套数据，未导入任何凭证！"), q.ErrorText());
    }
    QSet<QString> used;
    // Joins the three numbers with separators, for example 2024.3#15, so that different vouchers
    // cannot give the same text.
    const auto key = [](int y, int m, int p) {
        return QStringLiteral("%1.%2#%3").arg(y).arg(m).arg(p);
    };
    for (q.First(); !q.Eof(); q.Next()) {
        used.insert(key(q.AsInt(QStringLiteral("year")), q.AsInt(QStringLiteral("month")),
                        q.AsInt(QStringLiteral("pzh"))));
    }
    for (const SheetLine& line : lines_) {
        if (InRange(line) && used.contains(key(line.year, line.month, line.pzh))) {
            return Stop(NumberUsedText(line), line.row);
        }
    }
    Phase(10);
    return true;
}

// Builds one batch from the lines in range and hands it to WriteVoucherBatch. The batch carries
// all collected items, also those named only by rows outside the range, which keeps each newItem
// index correct.
bool Import::Write() {
    VoucherBatchWrite batch;
    batch.items = newItems_;
    // Runs parallel to batch.lines: entry i is the sheet line behind batch line i. This is how a
    // failed index is turned back into a sheet row.
    std::vector<const SheetLine*> written;
    int vouchers = 0;
    bool havePrevious = false;
    int py = 0, pm = 0, pp = 0;
    for (const SheetLine& line : lines_) {
        if (InRange(line)) {
            // Counts changes of year, month or number from the row above, not distinct vouchers:
            // numbers 5, 5, 6, 5 in one month give 3.
            if (!havePrevious || line.year != py || line.month != pm || line.pzh != pp) {
                ++vouchers;
            }
            VoucherBatchLine out;
            VoucherRowValues& v = out.values;
            v.year = line.year;
            v.month = line.month;
            v.day = line.day;
            v.pzh = line.pzh;
            v.xhInPzh = 0;
            v.fjs = line.fjs;
            v.zy = line.zy;
            v.kjdm = line.kjdm;
            v.kjsx = line.kjsx;
            v.fzdm1 = line.fzdm1;
            v.fzsx = line.fzsx;
            v.jfSL = line.amounts[0];
            v.jfDJ = line.amounts[1];
            v.jfJE = line.amounts[2];
            v.dfSL = line.amounts[3];
            v.dfDJ = line.amounts[4];
            v.dfJE = line.amounts[5];
            v.preparer = line.zdRen;
            out.item = line.newItem;
            batch.lines.push_back(std::move(out));
            written.push_back(&line);
        }
        // Rows outside the range are remembered too, so one standing between two lines of the same
        // voucher makes that voucher count twice.
        havePrevious = true;
        py = line.year;
        pm = line.month;
        pp = line.pzh;
    }
    Phase(11);
    int failed = -1;
    QString error;
    const int total = static_cast<int>(batch.lines.size());
    // Also called when no line is in range. The total is then 0, and the progress maximum is held
    // at 1.
    const VoucherBatchResult result =
        WriteVoucherBatch(dbFile_, batch, &failed, &error, options_,
                          [this, total](int done) { Step(done, std::max(total, 1)); });
    // A number can be taken by someone else after CheckNumbers has run, so the write can still
    // report it. The operator then gets the same message as from that check.
    if (result == VoucherBatchResult::NumberUsed && failed >= 0) {
        return Stop(NumberUsedText(*written[static_cast<size_t>(failed)]),
                    written[static_cast<size_t>(failed)]->row);
    }
    if (result != VoucherBatchResult::Written) {
        // With an index of 0 or more the message names the sheet row, so row, database mark and
        // text are set here together. Without one, the failure belongs to no single line and the
        // general sentence is used.
        if (failed >= 0) {
            const int row = written[static_cast<size_t>(failed)]->row;
            outcome_.row = row;
            outcome_.databaseFailure = true;
            outcome_.message =
                DbFailureText(QStringLiteral("账套数据库拒绝写入第 ") + QString::number(row) +
                                  QStringLiteral(" 行，未导入任何凭证！"),
                              error);
            return false;
        }
        return StopDb(QStringLiteral("无法写入账套数据库，未导入任何凭证！"), error);
    }
    outcome_.vouchers = vouchers;
    outcome_.lines = total;
    return true;
}

// Clears `imported` first, so a context used before does not keep an old success when this run
// stops. The && chain skips all steps after the first that fails.
PzXlsOutcome Import::Run() {
    context_.imported = false;
    Phase(1);
    const bool done = OpenWorkbook() && FindTheColumns() && RequiredCells() && ReadLines() &&
                      CheckCodes() && CheckAccounts() && CheckItems() && CheckNumbers() && Write();
    // Releases the workbook on both paths, before the outcome is returned and any message is
    // shown.
    reader_.reset();
    if (!done) {
        return outcome_;
    }
    Finish(context_);
    outcome_.message = QStringLiteral("导入完毕！共导入【") + QString::number(outcome_.vouchers) +
                       QStringLiteral("】份凭证") + QStringLiteral("\r") +
                       QStringLiteral("　　注：如果一张凭证分散在多个地方，则该统计数不准确。") +
                       QStringLiteral("\r\r") +
                       QStringLiteral("请马上去运行【日常业务－－凭证检查】，以保证数据的正确性。");
    return outcome_;
}

}  // namespace

const QStringList& PzXlsColumnNames() {
    // Holds copies of the constants in the order of kNames. As separate objects they do not match
    // by address in Col.
    static const QStringList names{kYear, kMonth, kDay,  kPzh,  kFjs,  kZy,   kKjdm, kItem,
                                   kJfSL, kJfDJ,  kJfJE, kDfSL, kDfDJ, kDfJE, kZdRen};
    return names;
}

PzXlsOutcome RunPzXlsImport(const QString& xlsFile, const QString& dbFile,
                            XlsImportContext& context, const PzXlsProgress& progress,
                            const VoucherStoreOptions& options) {
    Import run(xlsFile, dbFile, context, progress, options);
    return run.Run();
}

bool ImportPzFromXls(const QString& xlsFile, const QString& dbFile, XlsImportContext& context,
                     const PzXlsProgress& progress) {
    ShowXlsImportOutcome(RunPzXlsImport(xlsFile, dbFile, context, progress));
    return context.imported;
}
