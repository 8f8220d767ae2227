#include "exchange/tableimport/FzkmXlsImport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QHash>
#include <QVariant>

#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"
#include "exchange/voucherimport/XlsImportChecks.h"
#include "exchange/voucherimport/XlsImportContext.h"
#include "exchange/voucherimport/XlsImportRun.h"

namespace {

const QString kLb = QStringLiteral("类别");
const QString kMc = QStringLiteral("名称");
const QString kGdzc = QStringLiteral("固定资产");
constexpr int kAssetBh = 13;
const QString kNothingDone = QStringLiteral("未导入任何数据。");

enum class Value { Text, Sx, Whole, Decimal };

// One optional column: its names (several standing for one column), the fzkmGL column it
// writes, how its cell is read, the width of a text column, and the kinds it is written for
// (empty: every kind).
struct OptionalColumn {
    QStringList names;
    QString column;
    Value value;
    int width;
    std::vector<int> kinds;
};

const std::vector<OptionalColumn>& ItemColumns() {
    static const std::vector<OptionalColumn> columns{
        {{QStringLiteral("核算属性")}, QStringLiteral("sx"), Value::Sx, 0, {1, 5, 6, 7}},
        {{QStringLiteral("计量单位")}, QStringLiteral("dwmc"), Value::Text, 50, {3}},
        {{QStringLiteral("地址")}, QStringLiteral("address"), Value::Text, 50, {7}},
        {{QStringLiteral("开户行")}, QStringLiteral("bankDetail"), Value::Text, 30, {1, 7}},
        {{QStringLiteral("账号"), QStringLiteral("帐号")},
         QStringLiteral("bankNO"),
         Value::Text,
         30,
         {1, 7}},
        {{QStringLiteral("联系人")}, QStringLiteral("Ren"), Value::Text, 8, {5, 7}},
        {{QStringLiteral("电话")}, QStringLiteral("tel"), Value::Text, 20, {5, 7}},
        {{QStringLiteral("传真")}, QStringLiteral("fax"), Value::Text, 20, {5, 7}},
        {{QStringLiteral("EMail"), QStringLiteral("电子邮件")},
         QStringLiteral("eMail"),
         Value::Text,
         20,
         {5, 7}},
        {{QStringLiteral("备注")}, QStringLiteral("bz"), Value::Text, 20, {}},
    };
    return columns;
}

const std::vector<OptionalColumn>& AssetColumns() {
    static const std::vector<OptionalColumn> columns{
        {{QStringLiteral("计量单位")}, QStringLiteral("dwmc"), Value::Text, 50, {}},
        {{QStringLiteral("开始折旧年")}, QStringLiteral("f_y1"), Value::Whole, 0, {}},
        {{QStringLiteral("开始折旧月")}, QStringLiteral("f_m1"), Value::Whole, 0, {}},
        {{QStringLiteral("最后折旧年")}, QStringLiteral("f_y2"), Value::Whole, 0, {}},
        {{QStringLiteral("最后折旧月")}, QStringLiteral("f_m2"), Value::Whole, 0, {}},
        {{QStringLiteral("月折旧额")}, QStringLiteral("f_per_per"), Value::Decimal, 0, {}},
        {{QStringLiteral("资产编号")}, QStringLiteral("f_no"), Value::Text, 20, {}},
        {{QStringLiteral("资产类别")}, QStringLiteral("f_lb"), Value::Text, 20, {}},
        {{QStringLiteral("生产厂家")}, QStringLiteral("f_firm"), Value::Text, 40, {}},
        {{QStringLiteral("购买年")}, QStringLiteral("f_buy_y"), Value::Whole, 0, {}},
        {{QStringLiteral("购买月")}, QStringLiteral("f_buy_m"), Value::Whole, 0, {}},
        {{QStringLiteral("预计使用年限")}, QStringLiteral("f_use_y"), Value::Whole, 0, {}},
        {{QStringLiteral("预计残值")}, QStringLiteral("f_resi_v"), Value::Decimal, 0, {}},
        {{QStringLiteral("备注")}, QStringLiteral("bz"), Value::Text, 20, {}},
    };
    return columns;
}

// One sheet row as read: its kind, name and the values of the columns written for it.
struct ItemLine {
    int row = 0;
    QString kindText;
    QString mc;
    int bh = 0;
    std::vector<std::pair<QString, QVariant>> values;  // fzkmGL column, value
};

class Import : public XlsImportRun<TableXlsOutcome, TableXlsProgress> {
public:
    Import(const QString& xlsFile, const QString& dbFile, FzkmXlsKind kind,
           const TableXlsProgress& progress, const TableXlsOptions& options)
        : XlsImportRun(progress),
          xlsFile_(xlsFile),
          dbFile_(dbFile),
          assets_(kind == FzkmXlsKind::FixedAssets),
          options_(options) {}

    TableXlsOutcome Run();

private:
    const std::vector<OptionalColumn>& OptionalColumns() const {
        return assets_ ? AssetColumns() : ItemColumns();
    }
    QString Where(int row) const {
        return QStringLiteral("问题出现在：第 ") + QString::number(row) + QStringLiteral(" 行");
    }

    bool OpenSheet();
    bool EmptyCells();
    bool Kinds();
    bool Repeated();
    bool ReadValues();
    bool Write();

    QString xlsFile_;
    QString dbFile_;
    bool assets_;
    TableXlsOptions options_;
    TableXlsSheet sheet_;
    int n_ = 0;
    std::vector<ItemLine> lines_;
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
    QStringList names{kLb, kMc};
    for (const OptionalColumn& opt : OptionalColumns()) {
        names << opt.names;
    }
    sheet_.FindColumns(names);
    if (sheet_.Col(kLb) == 0 || sheet_.Col(kMc) == 0) {
        return Stop(QStringLiteral("要导入的 Excel 文件的第一行必须存在以下２列：类别、名称"));
    }
    Phase(3);
    return true;
}

bool Import::EmptyCells() {
    std::vector<int> cols{sheet_.Col(kLb), sheet_.Col(kMc)};
    std::sort(cols.begin(), cols.end());
    for (int col : cols) {
        for (int row = 2; row <= n_; ++row) {
            if (sheet_.Text(row, col).isEmpty()) {
                return Stop(QStringLiteral("以下２列的内容不能为空：类别、名称\r\r") + Where(row) +
                                QStringLiteral("\r") + QStringLiteral("\r") +
                                QStringLiteral("注：系统检测出总行数＝") + QString::number(n_),
                            row);
            }
        }
    }
    lines_.reserve(static_cast<size_t>(n_ - 1));
    for (int row = 2; row <= n_; ++row) {
        ItemLine line;
        line.row = row;
        line.kindText = sheet_.Text(row, sheet_.Col(kLb));
        line.mc = sheet_.Text(row, sheet_.Col(kMc));
        lines_.push_back(std::move(line));
    }
    Phase(4);
    return true;
}

bool Import::Kinds() {
    for (ItemLine& line : lines_) {
        if (assets_) {
            if (line.kindText != kGdzc) {
                return Stop(QStringLiteral("【类别】的内容只能是：固定资产\r\r") + Where(line.row),
                            line.row);
            }
            line.bh = kAssetBh;
        } else {
            line.bh = FzkmBhOfKindText(line.kindText);
            if (line.bh == 0) {
                return Stop(QStringLiteral(
                                "【类别】的内容只能是以下之一：户头、实物、项目、部门、单位\r\r") +
                                Where(line.row),
                            line.row);
            }
        }
    }
    Phase(5);
    return true;
}

bool Import::Repeated() {
    for (size_t k = 1; k < lines_.size(); ++k) {
        const ItemLine& above = lines_[k - 1];
        const ItemLine& line = lines_[k];
        if (above.kindText == line.kindText && above.mc == line.mc) {
            return Stop((assets_ ? QStringLiteral("名称　不能有重复的多行！")
                                 : QStringLiteral("类别、名称　不能有重复的多行！")) +
                            QStringLiteral("\r\r问题出现在：第 ") + QString::number(above.row) +
                            QStringLiteral(" 行 和 第 ") + QString::number(line.row) +
                            QStringLiteral(" 行"),
                        line.row);
        }
    }
    Phase(6);
    return true;
}

// The values of the columns written for each row, refusing texts longer than their column and
// numbers that do not read as numbers.
bool Import::ReadValues() {
    const int mcCol = sheet_.Col(kMc);
    for (ItemLine& line : lines_) {
        const int row = line.row;
        if (line.mc.size() > 50) {
            return Stop(TooLongText(TableXlsSheet::ColumnRef(kMc, mcCol), 50, row), row);
        }
        for (const OptionalColumn& opt : OptionalColumns()) {
            const int col = sheet_.ColOfAny(opt.names);
            if (col == 0 || (!opt.kinds.empty() && std::find(opt.kinds.begin(), opt.kinds.end(),
                                                             line.bh) == opt.kinds.end())) {
                continue;
            }
            QString name = opt.names.front();
            for (const QString& n : opt.names) {
                if (sheet_.Col(n) == col) {
                    name = n;
                }
            }
            const QString ref = TableXlsSheet::ColumnRef(name, col);
            const QString text = sheet_.Text(row, col);
            QVariant value;
            switch (opt.value) {
                case Value::Text:
                    if (text.size() > opt.width) {
                        return Stop(TooLongText(ref, opt.width, row), row);
                    }
                    value = text;
                    break;
                case Value::Sx:
                    value = text == QStringLiteral("外币") ? 1 : 0;
                    break;
                case Value::Whole: {
                    bool outOfRange = false;
                    const std::optional<int> whole = ReadWholeCell(text, &outOfRange);
                    if (!whole) {
                        return Stop(outOfRange ? OutOfRangeText(ref, -32768, 32767, row)
                                               : NotANumberText(ref, text, row),
                                    row);
                    }
                    value = *whole;
                    break;
                }
                case Value::Decimal: {
                    const std::optional<double> number = ReadDecimalNumber(text, 10);
                    if (!number) {
                        return Stop(NotANumberText(ref, text, row), row);
                    }
                    value = *number;
                    break;
                }
            }
            line.values.emplace_back(opt.column, value);
        }
        Step(row - 1, n_ - 1);
    }
    Phase(7);
    return true;
}

bool Import::Write() {
    DbConnection conn;
    const QString full = GetDbFullName(dbFile_);
    const bool opened = options_.busyTimeoutMs >= 0 ? conn.OpenWaiting(full, options_.busyTimeoutMs)
                                                    : conn.Open(full);
    const QString cannotWrite = QStringLiteral("无法写入账套数据库，未导入任何数据！");
    if (!opened) {
        return StopDb(cannotWrite, conn.ErrorText());
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return StopDb(cannotWrite, tx.ErrorText());
    }
    QHash<QString, qint64> items;  // "bh\nmc" -> ID of the first such item
    const auto key = [](int bh, const QString& mc) -> QString {
        return QString::number(bh) + u'\n' + mc;
    };
    {
        std::unique_ptr<DbQuery> rows;
        if (!OpenQueryInConn(rows, conn,
                             QStringLiteral("select ID, bh, mc from fzkmGL order by ID"))) {
            return StopDb(cannotWrite, rows->ErrorText());
        }
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString k =
                key(rows->AsInt(QStringLiteral("bh")), rows->AsString(QStringLiteral("mc")));
            if (!items.contains(k)) {
                items.insert(k, rows->AsInt64(QStringLiteral("ID")));
            }
        }
    }
    Phase(8);
    const int total = static_cast<int>(lines_.size());
    int written = 0;
    for (const ItemLine& line : lines_) {
        const QString k = key(line.bh, line.mc);
        QString error;
        bool ok = true;
        const auto found = items.constFind(k);
        if (found != items.constEnd()) {
            if (!line.values.empty()) {
                QStringList sets;
                QVariantList params;
                for (const auto& [column, value] : line.values) {
                    sets << column + QStringLiteral(" = ?");
                    params << value;
                }
                params << *found;
                ok =
                    conn.Exec(QStringLiteral("update fzkmGL set ") +
                                  sets.join(QStringLiteral(", ")) + QStringLiteral(" where ID = ?"),
                              params, &error);
            }
        } else {
            QStringList columns{QStringLiteral("bh"), QStringLiteral("mc"), QStringLiteral("py"),
                                QStringLiteral("wb")};
            QVariantList params{line.bh, line.mc, GetPyCode(line.mc, 1, 8),
                                GetWbCode(line.mc, 1, 8)};
            if (assets_) {
                columns << QStringLiteral("sx");
                params << 0;
            }
            for (const auto& [column, value] : line.values) {
                if (!columns.contains(column, Qt::CaseInsensitive)) {
                    columns << column;
                    params << value;
                }
            }
            const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
            ok = conn.Exec(QStringLiteral("insert into fzkmGL (") + columns.join(u',') +
                               QStringLiteral(") values (") + marks + u')',
                           params, &error);
            if (ok) {
                items.insert(k, conn.LastInsertId());
            }
        }
        if (!ok) {
            return StopDb(QStringLiteral("账套数据库拒绝写入第 ") + QString::number(line.row) +
                              QStringLiteral(" 行，未导入任何数据！"),
                          error, line.row);
        }
        ++written;
        Step(written, total);
    }
    if (!tx.Commit()) {
        return StopDb(cannotWrite, tx.ErrorText());
    }
    outcome_.records = written;
    return true;
}

TableXlsOutcome Import::Run() {
    Phase(1);
    const bool done =
        OpenSheet() && EmptyCells() && Kinds() && Repeated() && ReadValues() && Write();
    if (!done) {
        return outcome_;
    }
    Phase(kXlsImportPhases);
    outcome_.imported = true;
    outcome_.message = QStringLiteral("导入完毕！可以点击界面上的各个类别查看数据。");
    return outcome_;
}

}  // namespace

int FzkmBhOfKindText(const QString& text) {
    static const QHash<QString, int> kinds{
        {QStringLiteral("户头"), 1},       {QStringLiteral("日记账"), 1},
        {QStringLiteral("日记帐"), 1},     {QStringLiteral("实物"), 3},
        {QStringLiteral("实物加数量"), 3}, {QStringLiteral("项目"), 5},
        {QStringLiteral("部门"), 6},       {QStringLiteral("单位"), 7}};
    return kinds.value(text, 0);
}

TableXlsOutcome RunFzkmXlsImport(const QString& xlsFile, const QString& dbFile, FzkmXlsKind kind,
                                 const TableXlsProgress& progress, const TableXlsOptions& options) {
    Import run(xlsFile, dbFile, kind, progress, options);
    return run.Run();
}

bool ImportFzkmFromXls(const QString& xlsFile, const QString& dbFile) {
    return ShowXlsImportOutcome(RunFzkmXlsImport(xlsFile, dbFile, FzkmXlsKind::Items));
}

bool ImportGdzcFromXls(const QString& xlsFile, const QString& dbFile) {
    return ShowXlsImportOutcome(RunFzkmXlsImport(xlsFile, dbFile, FzkmXlsKind::FixedAssets));
}
