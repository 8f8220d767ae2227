#include "exchange/tableimport/YeXlsImport.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <QHash>

#include "accountsets/balances/JcYe2Core.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"
#include "exchange/voucherimport/XlsImportChecks.h"
#include "exchange/voucherimport/XlsImportRun.h"

namespace {

const QString kKjdm = QStringLiteral("会计科目代码");
const QString kItem = QStringLiteral("辅助科目名称");
const QString kNcJE = QStringLiteral("年初余额");
const QString kNcSL = QStringLiteral("年初数量余额");
const QString kJfjeLJ = QStringLiteral("月初借方累计");
const QString kDfjeLJ = QStringLiteral("月初贷方累计");
const QString kJE = QStringLiteral("月初余额");
const QString kJfslLJ = QStringLiteral("月初借方数量累计");
const QString kDfslLJ = QStringLiteral("月初贷方数量累计");
const QString kSL = QStringLiteral("月初数量余额");

const QString kNothingDone = QStringLiteral("未导入任何余额。");
const QString kUnread = QStringLiteral("无法读取账套数据，未导入任何余额！");

// One sheet row as read: the code and item (XlsAccountRow) and the eight figures in the order of
// YeFigures: ncJE, jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL.
struct YeLine : XlsAccountRow {
    std::array<double, 8> figures{};
};

class Import : public XlsImportRun<TableXlsOutcome, TableXlsProgress> {
public:
    Import(const QString& xlsFile, const QString& dbFile, XlsImportContext& context,
           const TableXlsProgress& progress, const TableXlsOptions& options)
        : XlsImportRun(progress),
          xlsFile_(xlsFile),
          dbFile_(dbFile),
          context_(context),
          options_(options) {}

    TableXlsOutcome Run();

private:
    bool January() const { return context_.beginMonth == 1; }

    bool OpenSheet();
    bool FindTheColumns();
    bool RequiredCodes();
    bool RepeatedRows();
    bool ReadLines();
    bool Checks();
    bool Write();

    QString xlsFile_;
    QString dbFile_;
    XlsImportContext& context_;
    TableXlsOptions options_;
    TableXlsSheet sheet_;
    int n_ = 0;
    std::vector<YeLine> lines_;
    std::vector<XlsNewItem> newItems_;
};

bool Import::OpenSheet() {
    QString message;
    if (!sheet_.Open(xlsFile_, kNothingDone, &message)) {
        return Stop(message);
    }
    Phase(2);
    n_ = sheet_.RowCount();
    if (n_ <= 1) {
        return Stop(kTooFewRowsText);
    }
    QStringList names = YeXlsColumnNames();
    names << YeXlsMonthColumnNames();
    sheet_.FindColumns(names);
    Phase(3);
    return true;
}

bool Import::FindTheColumns() {
    for (const QString& name : YeXlsColumnNames()) {
        if (sheet_.Col(name) == 0) {
            return Stop(QStringLiteral(
                "要导入的 Excel 文件的第一行必须存在以下列名：\r\r会计科目代码、辅助科目名称、年初余额、年初数量余额\r\r列名要完全一致，如：【科目代码】与【会计科目代码】是不同的列名！\r\r此外，1)即使每行都没有内容，这些列名也必须存在；\r　　　2)允许有其他名称的多余的列名。"));
        }
    }
    if (!January()) {
        for (const QString& name : YeXlsMonthColumnNames()) {
            if (sheet_.Col(name) == 0) {
                return Stop(QStringLiteral(
                    "账套的启用月份不是 1 月份时，\r要导入的 Excel 文件的第一行还必须存在以下列名： \r\r月初借方累计　　、月初贷方累计　　、月初余额、  \r月初借方数量累计、月初贷方数量累计、月初数量余额\r\r即使每行都没有内容，这些列名也必须存在；\r"
                    "此外，允许有其他名称的多余的列。"));
            }
        }
    }
    Phase(4);
    return true;
}

bool Import::RequiredCodes() {
    const int col = sheet_.Col(kKjdm);
    lines_.reserve(static_cast<size_t>(n_ - 1));
    for (int row = 2; row <= n_; ++row) {
        YeLine line;
        line.row = row;
        line.kjdm = sheet_.Text(row, col);
        if (line.kjdm.isEmpty()) {
            return Stop(
                QStringLiteral("以下列的内容不能为空：会计科目代码\r\r") + XlsCheckRowText(row) +
                    QStringLiteral("\r\r") +
                    QStringLiteral("请注意：如果该行确实无数据，可将其整行删除，再导入！ ") +
                    QStringLiteral("\r\r") +
                    QStringLiteral("对于导入 Excel 文件的格式要求请看右侧的说明。") +
                    QStringLiteral("\r\r") + QStringLiteral("注：系统检测出总行数＝") +
                    QString::number(n_),
                row);
        }
        line.item = sheet_.Text(row, sheet_.Col(kItem));
        lines_.push_back(std::move(line));
    }
    Phase(5);
    return true;
}

// The pair the double loop over rows i < j names first: the smallest i that has a later equal
// row, and the first such j, found through the rows of each pair in order.
bool Import::RepeatedRows() {
    QHash<QString, size_t> first;  // "kjdm\nitem" -> index of its first row
    const YeLine* bestI = nullptr;
    const YeLine* bestJ = nullptr;
    for (size_t k = 0; k < lines_.size(); ++k) {
        const YeLine& line = lines_[k];
        const QString key = line.kjdm + u'\n' + line.item;
        const auto it = first.constFind(key);
        if (it == first.constEnd()) {
            first.insert(key, k);
            continue;
        }
        const YeLine& earlier = lines_[*it];
        // the second row of a pair is the first j of its first row; a third row of the same
        // pair never replaces it
        if (!bestI || earlier.row < bestI->row) {
            bestI = &earlier;
            bestJ = &line;
        }
    }
    if (bestI) {
        return Stop(QStringLiteral("会计科目代码[") + bestI->kjdm + QStringLiteral("]、") +
                        QStringLiteral("\r") + QStringLiteral("辅助科目名称[") + bestI->item +
                        QStringLiteral("]　不能有重复的多行！") + QStringLiteral("\r\r") +
                        QStringLiteral("请检查：第 ") + QString::number(bestI->row) +
                        QStringLiteral(" 行 和 第 ") + QString::number(bestJ->row) +
                        QStringLiteral(" 行"),
                    bestI->row);
    }
    Phase(6);
    return true;
}

// The figures of every row, and the widths of the code and the item.
bool Import::ReadLines() {
    const QString* names[8] = {&kNcJE, &kJfjeLJ, &kDfjeLJ, &kJE, &kNcSL, &kJfslLJ, &kDfslLJ, &kSL};
    for (YeLine& line : lines_) {
        const int row = line.row;
        for (int i = 0; i < 8; ++i) {
            const bool monthColumn = i != 0 && i != 4;
            if (monthColumn && January()) {
                continue;  // ignored: JE and SL follow the year opening
            }
            const int col = sheet_.Col(*names[i]);
            const QString text = sheet_.Text(row, col);
            const std::optional<double> value = ReadDecimalNumber(text, i < 4 ? 2 : 4);
            if (!value) {
                return Stop(NotANumberText(TableXlsSheet::ColumnRef(*names[i], col), text, row),
                            row);
            }
            line.figures[static_cast<size_t>(i)] = *value;
        }
        if (line.kjdm.size() > 20) {
            return Stop(TooLongText(TableXlsSheet::ColumnRef(kKjdm, sheet_.Col(kKjdm)), 20, row),
                        row);
        }
        if (line.item.size() > 50) {
            return Stop(TooLongText(TableXlsSheet::ColumnRef(kItem, sheet_.Col(kItem)), 50, row),
                        row);
        }
        Step(row - 1, n_ - 1);
    }
    Phase(7);
    return true;
}

bool Import::Checks() {
    std::vector<XlsAccountRow*> rows;
    rows.reserve(lines_.size());
    for (YeLine& line : lines_) {
        rows.push_back(&line);
    }
    XlsCheckStop stop;
    if (!CheckXlsCodeRule(context_, rows, &stop) ||
        !CheckXlsAccounts(dbFile_, rows, kUnread, &stop)) {
        outcome_.databaseFailure = stop.databaseFailure;
        return Stop(stop.message, stop.row);
    }
    Phase(8);
    if (!CheckXlsItems(dbFile_, rows, kUnread, &newItems_, &stop)) {
        outcome_.databaseFailure = stop.databaseFailure;
        return Stop(stop.message, stop.row);
    }
    Phase(9);
    return true;
}

bool Import::Write() {
    DbConnection conn;
    const QString full = GetDbFullName(dbFile_);
    const bool opened = options_.busyTimeoutMs >= 0 ? conn.OpenWaiting(full, options_.busyTimeoutMs)
                                                    : conn.Open(full);
    const QString cannotWrite = QStringLiteral("无法写入账套数据库，未导入任何余额！");
    if (!opened) {
        return StopDb(cannotWrite, conn.ErrorText());
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return StopDb(cannotWrite, tx.ErrorText());
    }
    const auto refused = [this](int row, const QString& reason) {
        return StopDb(QStringLiteral("账套数据库拒绝写入第 ") + QString::number(row) +
                          QStringLiteral(" 行，未导入任何余额！"),
                      reason, row);
    };
    // The items the set lacks, looked up again under the write lock: another copy may have
    // added one since the check.
    std::vector<std::pair<qint64, int>> itemIds;  // ID, sx
    for (size_t i = 0; i < newItems_.size(); ++i) {
        const XlsNewItem& item = newItems_[i];
        int firstRow = 0;
        for (const YeLine& line : lines_) {
            if (line.newItem == static_cast<int>(i)) {
                firstRow = line.row;
                break;
            }
        }
        std::unique_ptr<DbQuery> found;
        if (!OpenQueryInConn(found, conn,
                             QStringLiteral("select ID, sx from fzkmGL where bh = ? and mc = ? "
                                            "order by ID"),
                             {item.bh, item.mc})) {
            return StopDb(cannotWrite, found->ErrorText());
        }
        if (!found->Eof()) {
            itemIds.emplace_back(found->AsInt64(QStringLiteral("ID")),
                                 found->AsInt(QStringLiteral("sx")));
            continue;
        }
        found.reset();
        QString error;
        if (!conn.Exec(
                QStringLiteral("insert into fzkmGL (bh, mc, sx, py, wb) values (?, ?, 0, ?, ?)"),
                {item.bh, item.mc, GetPyCode(item.mc, 1, 8), GetWbCode(item.mc, 1, 8)}, &error)) {
            return refused(firstRow, error);
        }
        itemIds.emplace_back(conn.LastInsertId(), 0);
    }
    // The rows of the start month, read under the write lock.
    std::set<std::pair<QString, qint64>> present;
    {
        std::unique_ptr<DbQuery> rows;
        if (!OpenQueryInConn(rows, conn,
                             QStringLiteral("select kjdm, fzdm1 from yeGL where year = ? and "
                                            "month = ?"),
                             {context_.beginYear, context_.beginMonth})) {
            return StopDb(cannotWrite, rows->ErrorText());
        }
        for (rows->First(); !rows->Eof(); rows->Next()) {
            present.insert(
                {rows->AsString(QStringLiteral("kjdm")), rows->AsInt64(QStringLiteral("fzdm1"))});
        }
    }
    Phase(10);
    int records = 0;
    const int total = static_cast<int>(lines_.size());
    for (int k = 0; k < total; ++k) {
        const YeLine& line = lines_[static_cast<size_t>(k)];
        qint64 fzdm1 = line.fzdm1;
        int fzsx = line.fzsx;
        if (line.newItem >= 0) {
            std::tie(fzdm1, fzsx) = itemIds[static_cast<size_t>(line.newItem)];
        }
        if (present.count({line.kjdm, fzdm1})) {
            continue;  // the balance is there already: never changed
        }
        std::array<double, 8> f = line.figures;
        if (January()) {
            f[1] = f[2] = f[5] = f[6] = 0;
            f[3] = f[0];
            f[7] = f[4];
        }
        if (line.kjsx != 4 && fzsx != 1) {
            f[4] = f[5] = f[6] = f[7] = 0;
        }
        if (std::all_of(f.begin(), f.end(), [](double v) { return v == 0; })) {
            continue;
        }
        YeRowKey key;
        key.year = context_.beginYear;
        key.month = context_.beginMonth;
        key.kjdm = line.kjdm;
        key.fzdm1 = fzdm1;
        key.kjsx = line.kjsx;
        key.fzsx = fzsx;
        const YeFigures figures{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
        QString error;
        if (!AppendYeRow(conn, key, figures, January(), &error)) {
            return refused(line.row, error);
        }
        present.insert({line.kjdm, fzdm1});
        ++records;
        Step(k + 1, total);
    }
    if (!tx.Commit()) {
        return StopDb(cannotWrite, tx.ErrorText());
    }
    outcome_.records = records;
    return true;
}

TableXlsOutcome Import::Run() {
    context_.imported = false;
    Phase(1);
    const bool done = OpenSheet() && FindTheColumns() && RequiredCodes() && RepeatedRows() &&
                      ReadLines() && Checks() && Write();
    if (!done) {
        return outcome_;
    }
    Finish(context_);
    outcome_.message = QStringLiteral("导入完毕！共导入【") + QString::number(outcome_.records) +
                       QStringLiteral("】条记录。") + QStringLiteral("\r\r") +
                       QStringLiteral("请马上去运行上一界面的【全面检测】，以及") +
                       QStringLiteral("\r") +
                       QStringLiteral("　　　　　【日常业务－－凭证检查】，以保证数据的正确性。");
    return outcome_;
}

}  // namespace

const QStringList& YeXlsColumnNames() {
    static const QStringList names{kKjdm, kItem, kNcJE, kNcSL};
    return names;
}

const QStringList& YeXlsMonthColumnNames() {
    static const QStringList names{kJfjeLJ, kDfjeLJ, kJE, kJfslLJ, kDfslLJ, kSL};
    return names;
}

TableXlsOutcome RunYeXlsImport(const QString& xlsFile, const QString& dbFile,
                               XlsImportContext& context, const TableXlsProgress& progress,
                               const TableXlsOptions& options) {
    Import run(xlsFile, dbFile, context, progress, options);
    return run.Run();
}

bool ImportYeFromXls(const QString& xlsFile, const QString& dbFile, XlsImportContext& context,
                     const TableXlsProgress& progress) {
    ShowXlsImportOutcome(RunYeXlsImport(xlsFile, dbFile, context, progress));
    return context.imported;
}
