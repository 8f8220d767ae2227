#include "books/balances/JdyCore.h"

#include <algorithm>

#include "books/ledgers/LedgerRows.h"
#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookText.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace Jdy {

namespace {

// The columns a level's query is read by: code, name, item, item id, side, then the six amounts
// and the six quantities (empty names: not read).
struct QueryColumns {
    const char* code;
    const char* name;
    const char* item;
    const char* fzdm1;
    const char* side;
    std::array<const char*, 6> amounts;
    std::array<const char*, 6> figures;
};

const QueryColumns& ColumnsOf(Level level) {
    static const QueryColumns accounts{
        "科目代码",
        "科目名称",
        "",
        "",
        "余额方向",
        {"年初余额", "借方月计", "贷方月计", "借方累计", "贷方累计", "余额"},
        {"", "", "", "", "", ""}};
    static const QueryColumns items{"kjdm",
                                    "kjkmmc",
                                    "fzkmmc",
                                    "fzdm1",
                                    "kjfx",
                                    {"ncJE", "jfjeYJ", "dfjeYJ", "jfjeLJ", "dfjeLJ", "jeYE"},
                                    {"ncSL", "jfslYJ", "dfslYJ", "jfslLJ", "dfslLJ", "slYE"}};
    return level == Level::Item ? items : accounts;
}

int Field(const DbQuery& qry, const char* name) {
    return *name == '\0' ? -1 : qry.FieldIndex(QString::fromUtf8(name));
}

bool IsItemColumn(int col) {
    return col == ItemName || (col >= FirstFigure && col <= LastFigure);
}

}  // namespace

QStringList Heads() {
    return {
        QStringLiteral("行号"),       QStringLiteral("科目代码"),   QStringLiteral("科目名称"),
        QStringLiteral("辅助科目"),   QStringLiteral("方向"),       QStringLiteral("年初余额"),
        QStringLiteral("借方月计"),   QStringLiteral("贷方月计"),   QStringLiteral("借方累计"),
        QStringLiteral("贷方累计"),   QStringLiteral("月末余额"),   QStringLiteral("☆ 年初余额"),
        QStringLiteral("☆ 借方月计"), QStringLiteral("☆ 贷方月计"), QStringLiteral("☆ 借方累计"),
        QStringLiteral("☆ 贷方累计"), QStringLiteral("☆ 月末余额")};
}

std::vector<int> Widths(Level level, bool showFigures) {
    const bool items = level == Level::Item;
    std::vector<int> widths{28, 80, 160, items ? 120 : -1, 40};
    widths.resize(Balance + 1, 100);
    widths.resize(kColCount, items && showFigures ? 100 : -1);
    return widths;
}

int LockedCols(Level level, bool lock) {
    if (!lock) {
        return 1;
    }
    return level == Level::Item ? 4 : 3;
}

QString QueryName(Level level) {
    switch (level) {
        case Level::FirstLevel:
            return QStringLiteral("JDY_YM_kmzz2");
        case Level::Leaf:
            return QStringLiteral("JDY_YM_kmmx2");
        case Level::Item:
            break;
    }
    return QStringLiteral("JDY_YM_kmfz6");
}

QString SelectSql(Level level, bool byItem) {
    const QString query = QueryName(level);
    // SQLite keeps no view's order through a statement of its own: the order is named here.
    // Rows of one item name and account keep the order of their item ids.
    const QString order = level == Level::Item && byItem
                              ? QStringLiteral("fzkmmc COLLATE GBK, kjdm, fzdm1")
                              : LedgerRows::OrderBy(query);
    return QStringLiteral("select * from ") + query + QStringLiteral(" order by ") + order;
}

std::optional<Period> ParsePeriod(const QString& year, const QString& month) {
    auto digits = [](const QString& text) {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (year.size() != 4 || !digits(year) || !digits(month.trimmed()) ||
        month.trimmed().size() > 2) {
        return std::nullopt;
    }
    const int m = month.trimmed().toInt();
    if (m < 1 || m > 12) {
        return std::nullopt;
    }
    return Period{year.toInt(), m};
}

std::vector<Row> RowsOf(const DbQuery& qry, Level level) {
    const QueryColumns& names = ColumnsOf(level);
    const int code = Field(qry, names.code);
    const int name = Field(qry, names.name);
    const int item = Field(qry, names.item);
    const int fzdm1 = Field(qry, names.fzdm1);
    const int side = Field(qry, names.side);
    std::array<int, 6> amounts{};
    std::array<int, 6> figures{};
    for (size_t i = 0; i < 6; ++i) {
        amounts[i] = Field(qry, names.amounts[i]);
        figures[i] = Field(qry, names.figures[i]);
    }
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(qry.RecordCount()));
    auto text = [&qry](int r, int c) { return c < 0 ? QString() : qry.ValueAt(r, c).toString(); };
    auto number = [&qry](int r, int c) { return c < 0 ? 0.0 : qry.ValueAt(r, c).toDouble(); };
    for (int r = 1; r <= qry.RecordCount(); ++r) {
        Row row;
        row.code = text(r, code);
        row.name = text(r, name);
        row.item = text(r, item);
        row.fzdm1 = text(r, fzdm1);
        const QVariant fx = side < 0 ? QVariant() : qry.ValueAt(r, side);
        row.debitSide = !fx.isNull() && fx.toInt() == ToCode(Fx::Debit);
        for (size_t i = 0; i < 6; ++i) {
            row.amounts[i] = number(r, amounts[i]);
            row.figures[i] = number(r, figures[i]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ReadRows(const QString& dbName, Level level, bool byItem, const Period& period,
              std::vector<Row>* rows, QString* error) {
    rows->clear();
    std::unique_ptr<DbQuery> qry;
    if (!OpenQuery(qry, dbName, SelectSql(level, byItem),
                   {QStringLiteral("0"), QStringLiteral("z"), period.year, period.month})) {
        if (error != nullptr) {
            *error = qry ? qry->ErrorText() : QString();
        }
        return false;
    }
    *rows = RowsOf(*qry, level);
    return true;
}

QString FilterKey(const QString& code) {
    return code.trimmed().toLower();
}

std::vector<int> ShownRows(const std::vector<Row>& rows, const std::optional<CodeFilter>& filter) {
    std::vector<int> shown;
    shown.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!filter || filter->contains(FilterKey(rows[i].code))) {
            shown.push_back(static_cast<int>(i));
        }
    }
    return shown;
}

QString CellText(const Row& row, int position, int col, Level level) {
    if (IsItemColumn(col) && level != Level::Item) {
        return {};
    }
    switch (col) {
        case RowNo:
            return QString::number(position);
        case Code:
            return row.code;
        case Name:
            return row.name;
        case ItemName:
            return row.item;
        case Side:
            return row.debitSide ? QStringLiteral("借") : QStringLiteral("贷");
        default:
            break;
    }
    if (col >= Opening && col <= Balance) {
        const double v = row.amounts[static_cast<size_t>(col - Opening)];
        return v != 0.0 ? BookText::PlainNumber(v, 2) : QString();
    }
    if (col >= FirstFigure && col <= LastFigure) {
        const double v = row.figures[static_cast<size_t>(col - FirstFigure)];
        return v != 0.0 ? BookText::PlainNumber(v, 4) : QString();
    }
    return {};
}

namespace {

class JdyRowSource final : public BookRowSource {
public:
    JdyRowSource(std::shared_ptr<const std::vector<Row>> rows, std::vector<int> shown, Level level)
        : rows_(std::move(rows)), shown_(std::move(shown)), level_(level) {}
    int RowCount() const override { return static_cast<int>(shown_.size()); }
    QString Cell(int dataRow, int col) const override {
        if (dataRow < 0 || dataRow >= RowCount()) {
            return {};
        }
        return CellText((*rows_)[static_cast<size_t>(shown_[static_cast<size_t>(dataRow)])],
                        dataRow + 1, col, level_);
    }

private:
    std::shared_ptr<const std::vector<Row>> rows_;
    std::vector<int> shown_;
    Level level_;
};

}  // namespace

std::shared_ptr<const BookRowSource> RowSource(std::shared_ptr<const std::vector<Row>> rows,
                                               std::vector<int> shown, Level level) {
    return std::make_shared<JdyRowSource>(std::move(rows), std::move(shown), level);
}

Totals SumTotals(const std::vector<Row>& rows, const std::vector<int>& shown) {
    Totals t;
    for (int i : shown) {
        const Row& row = rows[static_cast<size_t>(i)];
        (row.debitSide ? t.ncJf : t.ncDf) += row.amounts[0];
        (row.debitSide ? t.yeJf : t.yeDf) += row.amounts[5];
        t.jfYJ += row.amounts[1];
        t.dfYJ += row.amounts[2];
        t.jfLJ += row.amounts[3];
        t.dfLJ += row.amounts[4];
    }
    for (double* total : {&t.ncJf, &t.ncDf, &t.jfYJ, &t.dfYJ, &t.jfLJ, &t.dfLJ, &t.yeJf, &t.yeDf}) {
        *total = RoundTo(*total, 2);
    }
    return t;
}

QString ColumnSumText(int col, const Totals& t) {
    auto n = [](double v) -> QString { return BookText::PlainNumber(v, 2); };
    auto sides = [&n](double debit, double credit) -> QString {
        return QStringLiteral("本列借方合计=") + n(debit) + u'\n' +
               QStringLiteral("本列贷方合计=") + n(credit);
    };
    switch (col) {
        case Opening:
            return sides(t.ncJf, t.ncDf);
        case DebitMonth:
            return QStringLiteral("本列合计=") + n(t.jfYJ);
        case CreditMonth:
            return QStringLiteral("本列合计=") + n(t.dfYJ);
        case DebitYear:
            return QStringLiteral("本列合计=") + n(t.jfLJ);
        case CreditYear:
            return QStringLiteral("本列合计=") + n(t.dfLJ);
        case Balance:
            return sides(t.yeJf, t.yeDf);
        default:
            return {};
    }
}

QStringList FilterEntries(const std::vector<Row>& rows, const std::vector<int>& shown) {
    QStringList entries;
    QSet<QString> keys;
    for (int i : shown) {
        const Row& row = rows[static_cast<size_t>(i)];
        const QString key = row.code.leftJustified(kFilterKeyLen, u' ', true);
        if (!keys.contains(key)) {
            keys.insert(key);
            entries << key + row.name;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QString FilterEntryCode(const QString& entry) {
    return entry.left(kFilterKeyLen).trimmed();
}

FilterChoice ChooseFilter(const QStringList& tickedEntries) {
    FilterChoice choice;
    if (tickedEntries.isEmpty()) {
        return choice;
    }
    // The condition text is never built: only its length counts.  Each term is "(kjdm = '" or
    // "(科目代码 = '" (9 characters either way), the quoted code and "')"; " or " between terms.
    qsizetype length = 0;
    for (const QString& entry : tickedEntries) {
        const QString code = FilterEntryCode(entry);
        length += (length > 0 ? 4 : 0) + 9 + code.size() + code.count(u'\'') + 2;
        choice.codes.insert(FilterKey(code));
    }
    choice.kind = length >= kFilterTextLimit ? FilterChoice::TooMany : FilterChoice::Codes;
    if (choice.kind == FilterChoice::TooMany) {
        choice.codes.clear();
    }
    return choice;
}

std::optional<DspMxRequest> LedgerRequest(const Row& row, Level level, int col,
                                          const QString& dbName, const QString& ztName,
                                          const QString& year, const QString& month) {
    const QString code = row.code.trimmed();
    if (dbName.isEmpty() || code.isEmpty()) {
        return std::nullopt;
    }
    const QString item = level == Level::Item && col == ItemName ? row.item : QString();
    DspMxRequest request;
    request.dbName = dbName;
    request.ztName = ztName;
    request.year = year;
    request.month = month;
    request.kjdm = code;
    request.isFz = !item.isEmpty();
    // The row's own item: two items of one name under the account stay apart.
    request.fzdm1 = request.isFz ? row.fzdm1 : QString();
    request.ztCaption = QStringLiteral("账套：") + ztName;
    request.kjFzCaption =
        request.isFz ? QString(QStringLiteral("科目：:") + row.name + QStringLiteral("－－") + item)
                     : QString(QStringLiteral("科目：") + row.name);
    return request;
}

QString SetCaption(const QString& ztName, int beginYear, int beginMonth, int jzYear, int jzMonth) {
    return ztName + QStringLiteral("(启用年月：") + QString::number(beginYear) + u'.' +
           QString::number(beginMonth) + QStringLiteral("；记账年月：") + QString::number(jzYear) +
           u'.' + QString::number(jzMonth) + u')';
}

}  // namespace Jdy
