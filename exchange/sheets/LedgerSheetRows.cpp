/*
 * Turns a request into one SQL statement over a saved ledger query and hands each result row to a
 * callback as a LedgerRow. Months and, where given, the item narrow the query in a where clause.
 * Column numbers are looked up by name when the result starts, so that queries with different
 * columns share one conversion. A single row object is refilled throughout, which keeps memory use
 * independent of the ledger's length.
 */
#include "exchange/sheets/LedgerSheetRows.h"

#include <QVariantList>

#include "books/ledgers/LedgerRows.h"
#include "core/db/DbRowReader.h"

namespace ExpSheets {

namespace {

// The name becomes part of the SQL text, since a table or query name cannot be bound as a
// parameter. The empty result is reached only by a value outside the enum.
QString QueryName(LedgerQuery query) {
    switch (query) {
        case LedgerQuery::Zbzz13:
            return QStringLiteral("Zbzz13");
        case LedgerQuery::ZbmxA13:
            return QStringLiteral("ZbmxA13");
        case LedgerQuery::Zbmf14:
            return QStringLiteral("Zbmf14");
        case LedgerQuery::Zbmf15:
            return QStringLiteral("Zbmf15");
    }
    return {};
}

// The column numbers of the fields a row takes (-1 for a column the query lacks).
struct Columns {
    int flag, year, month, day, pzh, fjs, zy;
    int jfsl, jfdj, jfje, dfsl, dfdj, dfje, yesl, yedj, yeje;
    int fzkmmc2, qtxx1, qtxx2;

    explicit Columns(const DbRow& r)
        : flag(r.ColumnIndex(QStringLiteral("flag"))),
          year(r.ColumnIndex(QStringLiteral("year"))),
          month(r.ColumnIndex(QStringLiteral("month"))),
          day(r.ColumnIndex(QStringLiteral("day"))),
          pzh(r.ColumnIndex(QStringLiteral("pzh"))),
          fjs(r.ColumnIndex(QStringLiteral("fjs"))),
          zy(r.ColumnIndex(QStringLiteral("zy"))),
          jfsl(r.ColumnIndex(QStringLiteral("jfsl"))),
          jfdj(r.ColumnIndex(QStringLiteral("jfdj"))),
          jfje(r.ColumnIndex(QStringLiteral("jfje"))),
          dfsl(r.ColumnIndex(QStringLiteral("dfsl"))),
          dfdj(r.ColumnIndex(QStringLiteral("dfdj"))),
          dfje(r.ColumnIndex(QStringLiteral("dfje"))),
          yesl(r.ColumnIndex(QStringLiteral("yesl"))),
          yedj(r.ColumnIndex(QStringLiteral("yedj"))),
          yeje(r.ColumnIndex(QStringLiteral("yeje"))),
          fzkmmc2(r.ColumnIndex(QStringLiteral("fzkmmc2"))),
          qtxx1(r.ColumnIndex(QStringLiteral("qtxx1"))),
          qtxx2(r.ColumnIndex(QStringLiteral("qtxx2"))) {}
};

double Real(const DbRow& r, int col) {
    return col < 0 ? 0 : r.Double(col);
}

qint64 Whole(const DbRow& r, int col) {
    return col < 0 ? 0 : r.Int(col);
}

// Copies the bytes, because a string_view does not own the text it shows. A column the query lacks
// must clear `out`, which still holds the previous row's text.
void Utf8(const DbRow& r, int col, QByteArray* out) {
    if (col < 0) {
        out->clear();
        return;
    }
    const std::string_view text = r.Utf8(col);
    *out = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool ReadLedgerRows(const LedgerRowsRequest& request,
                    const std::function<void(const LedgerRow&)>& row, QString* error) {
    const QString name = QueryName(request.query);
    // the query's own order named again, as no order holds through a where clause
    QString sql = QStringLiteral("select * from ") + name +
                  QStringLiteral(" where (month >= ?) and (month <= ?)");
    // The first three values are for the saved query's own parameters; the two months fill the
    // placeholders written above. Values are matched by position, so the item has to come last.
    QVariantList params{request.kjdm1, request.kjdm2, request.year, request.month1, request.month2};
    // Tests whether an item was given, not its value: item 0 still filters.
    if (request.item) {
        sql += QStringLiteral(" and (fzdm1 = ?)");
        params << *request.item;
    }
    sql += QStringLiteral(" order by ") + LedgerRows::OrderBy(name);
    std::optional<Columns> columns;
    bool restarted = false;
    LedgerRow current;
    const bool read = ReadRows(
        request.dbFile, sql, params,
        [&](const DbRow& r) {
            // False at the first start of the result, true if it starts again, when the column
            // numbers are also looked up anew.
            restarted = columns.has_value();
            columns.emplace(r);
        },
        [&](const DbRow& r) {
            if (restarted) {
                return;  // rows already written cannot be taken back
            }
            const Columns& c = *columns;
            // Every field is assigned for every row, as `current` is reused; a field left out
            // would keep its old value. A receiver that needs the row after the call must copy it.
            current.flag = static_cast<int>(Whole(r, c.flag));
            current.year = static_cast<int>(Whole(r, c.year));
            current.month = static_cast<int>(Whole(r, c.month));
            current.day = static_cast<int>(Whole(r, c.day));
            current.pzh = Whole(r, c.pzh);
            current.fjs = Whole(r, c.fjs);
            Utf8(r, c.zy, &current.zy);
            current.jfsl = Real(r, c.jfsl);
            current.jfdj = Real(r, c.jfdj);
            current.jfje = Real(r, c.jfje);
            current.dfsl = Real(r, c.dfsl);
            current.dfdj = Real(r, c.dfdj);
            current.dfje = Real(r, c.dfje);
            current.yesl = Real(r, c.yesl);
            current.yedj = Real(r, c.yedj);
            current.yeje = Real(r, c.yeje);
            Utf8(r, c.fzkmmc2, &current.fzkmmc2);
            Utf8(r, c.qtxx1, &current.qtxx1);
            Utf8(r, c.qtxx2, &current.qtxx2);
            row(current);
        },
        error);
    // A restart turns even a completed read into a failure, as later rows were dropped. When the
    // read itself failed, its own error text is left alone.
    if (read && restarted) {
        if (error) {
            *error = QStringLiteral("账簿在读取时被修改，请重新导出");
        }
        return false;
    }
    return read;
}

}  // namespace ExpSheets
