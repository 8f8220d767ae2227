#include "core/db/MonthSums.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QStringList>

#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbSchema.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"

namespace {

const char* const kKeyColumns[] = {"year", "kjdm", "fzdm1", "month"};
const char* const kKeyOf[] = {"keyYear", "keyKjdm", "keyFzdm1", "keyMonth"};
const char* const kSummed[] = {"jfSL", "jfJE", "dfSL", "dfJE"};

// The columns of pzYjGL, in the order of SumsOfLinesSql.
QStringList SumsColumns() {
    QStringList columns;
    for (const char* c : kKeyOf) {
        columns << QString::fromLatin1(c);
    }
    for (const char* c : kKeyColumns) {
        columns << QString::fromLatin1(c);
    }
    columns << QStringLiteral("lines");
    for (const char* c : kSummed) {
        columns << QString::fromLatin1(c) + u'4';
    }
    for (const char* c : kSummed) {
        columns << QString::fromLatin1(c) + u'n';
    }
    return columns;
}

// The month sums as the lines (those `where` selects, or all) give them, one row per key as the
// triggers keep them (each spelling of a code apart, a Null key value as MonthSumKeySql keeps
// it), in the columns of SumsColumns; with `exactCode` the codes compare byte for byte.
QString SumsOfLinesSql(bool exactCode, const QString& where = QString()) {
    const QString binary = exactCode ? QStringLiteral(" COLLATE BINARY") : QString();
    QStringList values;
    for (const char* c : kKeyColumns) {
        const QString column = QString::fromLatin1(c);
        values << DbSchema::MonthSumKeySql(column) +
                      (column == QLatin1String("kjdm") ? binary : QString());
    }
    for (const char* c : kKeyColumns) {
        const QString column = QString::fromLatin1(c);
        values << column + (column == QLatin1String("kjdm") ? binary : QString());
    }
    values << QStringLiteral("count(*)");
    for (const char* c : kSummed) {
        // total(): exact up to 2^53 ten-thousandths, and no failure on an absurd figure.
        values
            << QStringLiteral("total(%1)").arg(DbSchema::TenThousandthsSql(QString::fromLatin1(c)));
    }
    for (const char* c : kSummed) {
        values << QStringLiteral("count(%1)").arg(QString::fromLatin1(c));
    }
    const QStringList columns = SumsColumns();
    QStringList named;
    for (qsizetype i = 0; i < values.size(); ++i) {
        named << values.at(i) + QStringLiteral(" AS ") + columns.at(i);
    }
    return QStringLiteral("SELECT %1 FROM pzGL%2 GROUP BY year, kjdm COLLATE BINARY, fzdm1, month")
        .arg(named.join(QStringLiteral(", ")),
             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

// A line's value in column `column` in whole ten-thousandths, as DbSchema::TenThousandthsSql
// counts it in the triggers: x * 10000 plus a half away from zero (a text or blob never counts as
// below zero), cut to a whole number as SQL's CAST does; 0, and `*present` false, for Null.
sqlite3_int64 TenThousandths(sqlite3_stmt* st, int column, bool* present) {
    const int type = sqlite3_column_type(st, column);
    *present = type != SQLITE_NULL;
    if (type == SQLITE_NULL) {
        return 0;
    }
    const double x = sqlite3_column_double(st, column);
    const bool negative = (type == SQLITE_FLOAT || type == SQLITE_INTEGER) && x < 0;
    const double v = x * 10000.0 + (negative ? -0.5 : 0.5);
    if (v <= -9223372036854775808.0) {
        return std::numeric_limits<sqlite3_int64>::min();
    }
    if (v >= 9223372036854775807.0) {
        return std::numeric_limits<sqlite3_int64>::max();
    }
    return static_cast<sqlite3_int64>(v);
}

bool SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

bool Refill(DbConnection& conn, QString* error) {
    return conn.Exec(QStringLiteral("DELETE FROM pzYjGL"), {}, error) &&
           conn.Exec(QStringLiteral("INSERT INTO pzYjGL (%1) ")
                             .arg(SumsColumns().join(QStringLiteral(", "))) +
                         SumsOfLinesSql(false),
                     {}, error);
}

}  // namespace

bool RebuildMonthSums(DbConnection& conn, QString* error) {
    if (!conn.InTransaction()) {
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            return SetError(error, tx.ErrorText());
        }
        if (!Refill(conn, error)) {
            return false;
        }
        return tx.Commit() || SetError(error, tx.ErrorText());
    }
    // Inside the caller's transaction: a savepoint undoes a half-done refill alone.
    if (!conn.Exec(QStringLiteral("SAVEPOINT rebuild_month_sums"), {}, error)) {
        return false;
    }
    if (!Refill(conn, error)) {
        (void)conn.Exec(QStringLiteral("ROLLBACK TO rebuild_month_sums"));
        (void)conn.Exec(QStringLiteral("RELEASE rebuild_month_sums"));
        return false;
    }
    return conn.Exec(QStringLiteral("RELEASE rebuild_month_sums"), {}, error);
}

namespace {

// A column value in a form where two values SQL holds equal (as EXCEPT compares them, codes
// byte for byte) are the same bytes: its kind, then a number as a whole number where it is
// one, else as a real; a text or blob with its length.
void AppendCanonical(std::string* out, int type, sqlite3_int64 i, double d, const void* bytes,
                     int n) {
    if (type == SQLITE_FLOAT && d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
        d == static_cast<double>(static_cast<sqlite3_int64>(d))) {
        type = SQLITE_INTEGER;
        i = static_cast<sqlite3_int64>(d);
    }
    out->push_back(static_cast<char>(type));
    switch (type) {
        case SQLITE_INTEGER:
            out->append(reinterpret_cast<const char*>(&i), sizeof i);
            break;
        case SQLITE_FLOAT:
            out->append(reinterpret_cast<const char*>(&d), sizeof d);
            break;
        case SQLITE_NULL:
            break;
        default:
            out->append(reinterpret_cast<const char*>(&n), sizeof n);
            out->append(static_cast<const char*>(bytes), static_cast<size_t>(n));
            break;
    }
}

void AppendColumn(std::string* out, sqlite3_stmt* st, int column) {
    const int type = sqlite3_column_type(st, column);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const void* p = type == SQLITE_TEXT
                            ? static_cast<const void*>(sqlite3_column_text(st, column))
                            : sqlite3_column_blob(st, column);
        AppendCanonical(out, type, 0, 0, p, sqlite3_column_bytes(st, column));
    } else {
        AppendCanonical(out, type, type == SQLITE_INTEGER ? sqlite3_column_int64(st, column) : 0,
                        type == SQLITE_FLOAT ? sqlite3_column_double(st, column) : 0, nullptr, 0);
    }
}

// The key value of a month sum for the line value in `column` (MonthSumKeySql): the value, or
// minus infinity for a Null number, the empty blob for a Null code.
void AppendKeyOf(std::string* out, sqlite3_stmt* st, int column, bool code) {
    if (sqlite3_column_type(st, column) != SQLITE_NULL) {
        AppendColumn(out, st, column);
    } else if (code) {
        AppendCanonical(out, SQLITE_BLOB, 0, 0, "", 0);
    } else {
        AppendCanonical(out, SQLITE_FLOAT, 0, -std::numeric_limits<double>::infinity(), nullptr, 0);
    }
}

// What the lines of one month sum's key hold, as the triggers count it.
struct LineSums {
    sqlite3_int64 values[9] = {};  // lines, the sums of jfSL .. dfJE, their counts
    bool stored = false;           // a stored month sum stands for them (agreeing or not)
};

// The outcome of comparing in one pass.
enum class SumsAgreement { Counted, Inexact, Failed };

// One month of the sums (its keyYear and keyMonth) and of the lines that belong there: the
// conditions on each side, with the month's two values bound as ?1 and ?2.
struct MonthPiece {
    QString sumsWhere;
    QString linesWhere;
    QVariantList params;
};

bool IsNullNumber(const QVariant& v) {
    return v.typeId() == QMetaType::Double && std::isinf(v.toDouble()) && v.toDouble() < 0;
}

MonthPiece PieceOf(const MonthSumsMonth& month) {
    MonthPiece piece;
    piece.sumsWhere = QStringLiteral("keyYear IS ?1 AND keyMonth IS ?2");
    // The exact key of each line, with the plain column before it where the key is no Null, so
    // that the month is found through the index of year and month.
    QStringList lines;
    if (!IsNullNumber(month.year)) {
        lines << QStringLiteral("year IS ?1");
    }
    if (!IsNullNumber(month.month)) {
        lines << QStringLiteral("month IS ?2");
    }
    lines << DbSchema::MonthSumKeySql(QStringLiteral("year")) + QStringLiteral(" IS ?1")
          << DbSchema::MonthSumKeySql(QStringLiteral("month")) + QStringLiteral(" IS ?2");
    piece.linesWhere = lines.join(QStringLiteral(" AND "));
    piece.params = {month.year, month.month};
    return piece;
}

// Counts in one pass over each side: the lines added up per key in a hash, then each stored sum
// looked up there.  Inexact when a sum leaves what whole numbers of 53 bits hold (SQL's total()
// is then a rounded real, which only the statement itself reproduces).  Both statements read
// one snapshot: the sums' statement is under way while the lines are read.
SumsAgreement CountDifferingInOnePass(DbConnection& conn, int* differing, QString* error,
                                      const MonthPiece* piece = nullptr) {
    DbDetail::ConnectionState& state = *conn.State();
    DbDetail::Statement sums;
    DbDetail::Statement lines;
    const auto where = [piece](const QString& condition) {
        return piece == nullptr ? QString() : QStringLiteral(" WHERE ") + condition;
    };
    const QVariantList params = piece == nullptr ? QVariantList() : piece->params;
    if (!sums.Prepare(state,
                      QStringLiteral("SELECT %1 FROM pzYjGL").arg(SumsColumns().join(u", ")) +
                          where(piece ? piece->sumsWhere : QString()),
                      params, error) ||
        !lines.Prepare(state,
                       QStringLiteral("SELECT year, kjdm, fzdm1, month, jfSL, jfJE, dfSL, dfJE "
                                      "FROM pzGL") +
                           where(piece ? piece->linesWhere : QString()),
                       params, error)) {
        return SumsAgreement::Failed;
    }
    int sumsRc = sums.Step();  // the snapshot begins
    if (sumsRc != SQLITE_ROW && sumsRc != SQLITE_DONE) {
        SetError(error, sums.StepError());
        return SumsAgreement::Failed;
    }
    constexpr sqlite3_int64 kExact = 9007199254740992;  // 2^53
    std::unordered_map<std::string, LineSums> byKey;
    byKey.reserve(1 << 16);
    std::string key;
    sqlite3_stmt* ls = lines.Handle();
    int rc;
    while ((rc = lines.Step()) == SQLITE_ROW) {
        key.clear();
        for (int c = 0; c < 4; ++c) {
            AppendColumn(&key, ls, c);
        }
        LineSums& sum = byKey[key];
        sum.values[0] += 1;
        for (int c = 0; c < 4; ++c) {
            bool present = false;
            const sqlite3_int64 units = TenThousandths(ls, 4 + c, &present);
            sqlite3_int64& total = sum.values[1 + c];
            if (__builtin_add_overflow(total, units, &total) || total > kExact || total < -kExact) {
                return SumsAgreement::Inexact;
            }
            sum.values[5 + c] += present ? 1 : 0;
        }
    }
    if (rc != SQLITE_DONE) {
        SetError(error, lines.StepError());
        return SumsAgreement::Failed;
    }
    // Each stored sum agrees when its key columns are those of its line columns and its figures
    // those of the lines of that key.
    sqlite3_stmt* ss = sums.Handle();
    std::string keyOf;
    int count = 0;
    for (; sumsRc == SQLITE_ROW; sumsRc = sums.Step()) {
        key.clear();
        keyOf.clear();
        std::string stored;
        for (int c = 0; c < 4; ++c) {
            AppendColumn(&key, ss, 4 + c);
            AppendKeyOf(&keyOf, ss, 4 + c, c == 1);
            AppendColumn(&stored, ss, c);
        }
        bool same = stored == keyOf;
        const auto found = byKey.find(key);
        same = same && found != byKey.end();
        for (int v = 0; same && v < 9; ++v) {
            std::string value;
            AppendColumn(&value, ss, 8 + v);
            std::string wanted;
            AppendCanonical(&wanted, SQLITE_INTEGER, found->second.values[v], 0, nullptr, 0);
            same = value == wanted;
        }
        // A sum that differs from its lines is one place, counted here: its lines are not
        // counted again below.
        if (found != byKey.end()) {
            found->second.stored = true;
        }
        if (!same) {
            ++count;
        }
    }
    if (sumsRc != SQLITE_DONE) {
        SetError(error, sums.StepError());
        return SumsAgreement::Failed;
    }
    // The sums of lines no stored sum stands for; each is let go as it is counted, with the
    // window's turns (BusyTicks.h) through the work on many keys.
    int counted = 0;
    for (auto it = byKey.begin(); it != byKey.end(); it = byKey.erase(it)) {
        count += it->second.stored ? 0 : 1;
        if ((++counted & 0x3fff) == 0) {
            BusyTicks::Poll(conn);
        }
    }
    *differing = count;
    return SumsAgreement::Counted;
}

// The count by one statement: each side read once (the sums of the lines take one pass over
// pzGL with a sort), then compared with SQL's own idea of equal values: the stored sums that
// differ from every sum of the lines, and the sums of the lines no stored sum of their year,
// code, item and month stands for (a stored sum that differs from its lines is counted once,
// among the first).  Used where the count in one pass cannot be exact (SumsAgreement).  `piece`,
// when given, limits both sides to one month.
bool CountDifferingBySql(DbConnection& conn, int* differing, QString* error,
                         const MonthPiece* piece) {
    QStringList stored = SumsColumns();
    for (QString& c : stored) {
        if (c == QLatin1String("keyKjdm") || c == QLatin1String("kjdm")) {
            c += QStringLiteral(" COLLATE BINARY AS ") + c;
        }
    }
    const QString sums = QStringLiteral("SELECT %1 FROM pzYjGL").arg(stored.join(u", ")) +
                         (piece ? QStringLiteral(" WHERE ") + piece->sumsWhere : QString());
    const QString lines = SumsOfLinesSql(true, piece ? piece->linesWhere : QString());
    DbQuery q;
    if (!q.Open(conn,
                QStringLiteral("WITH s AS MATERIALIZED (%1), l AS MATERIALIZED (%2), "
                               "d AS (SELECT * FROM l EXCEPT SELECT * FROM s) "
                               "SELECT (SELECT count(*) FROM (SELECT * FROM s EXCEPT SELECT * "
                               "FROM l)) + (SELECT count(*) FROM (SELECT year, kjdm COLLATE "
                               "BINARY, fzdm1, month FROM d EXCEPT SELECT year, kjdm COLLATE "
                               "BINARY, fzdm1, month FROM s)) AS n")
                    .arg(sums, lines),
                piece ? piece->params : QVariantList())) {
        return SetError(error, q.ErrorText());
    }
    *differing = q.AsInt(QStringLiteral("n"));
    return true;
}

// The count in one pass, or by SQL where that cannot be exact.
bool CountDiffering(DbConnection& conn, int* differing, QString* error, const MonthPiece* piece) {
    *differing = 0;
    if (!conn.State()) {
        return SetError(error, QStringLiteral("数据库未打开"));
    }
    switch (CountDifferingInOnePass(conn, differing, error, piece)) {
        case SumsAgreement::Counted:
            return true;
        case SumsAgreement::Failed:
            *differing = 0;
            return false;
        case SumsAgreement::Inexact:
            break;
    }
    *differing = 0;
    return CountDifferingBySql(conn, differing, error, piece);
}

// A key value as bytes that tell two values apart as the key compares them.
std::string KeyText(const QVariant& v) {
    std::string out;
    switch (v.typeId()) {
        case QMetaType::LongLong:
            AppendCanonical(&out, SQLITE_INTEGER, v.toLongLong(), 0, nullptr, 0);
            break;
        case QMetaType::Double:
            AppendCanonical(&out, SQLITE_FLOAT, 0, v.toDouble(), nullptr, 0);
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            AppendCanonical(&out, SQLITE_BLOB, 0, 0, bytes.constData(),
                            static_cast<int>(bytes.size()));
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            AppendCanonical(&out, SQLITE_TEXT, 0, 0, text.constData(),
                            static_cast<int>(text.size()));
            break;
        }
    }
    return out;
}

// A column's value as the key holds it: its kind kept, minus infinity for Null.
QVariant KeyValue(const DbRow& row, int column) {
    switch (row.Type(column)) {
        case SQLITE_INTEGER:
            return row.Int(column);
        case SQLITE_FLOAT:
            return row.Double(column);
        case SQLITE_TEXT:
            return row.Text(column);
        case SQLITE_BLOB: {
            const std::string_view bytes = row.Utf8(column);
            return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        default:
            return -std::numeric_limits<double>::infinity();
    }
}

}  // namespace

bool CountMonthSumsDifferingFromLines(DbConnection& conn, int* differing, QString* error) {
    return CountDiffering(conn, differing, error, nullptr);
}

bool MonthSumsMonths(DbConnection& conn, std::vector<MonthSumsMonth>* months, QString* error) {
    months->clear();
    std::unordered_set<std::string> seen;
    const auto add = [&](const DbRow& row) {
        MonthSumsMonth month{KeyValue(row, 0), KeyValue(row, 1)};
        if (seen.insert(KeyText(month.year) + KeyText(month.month)).second) {
            months->push_back(std::move(month));
        }
        return true;
    };
    // The sums' months in the order of their key, then those of lines without a sum.
    return ReadRowsInConn(conn, QStringLiteral("SELECT DISTINCT keyYear, keyMonth FROM pzYjGL"), {},
                          add, error) &&
           ReadRowsInConn(conn, QStringLiteral("SELECT year, month FROM pzGL GROUP BY year, month"),
                          {}, add, error);
}

bool CountMonthSumsDifferingInMonth(DbConnection& conn, const MonthSumsMonth& month, int* differing,
                                    QString* error) {
    const MonthPiece piece = PieceOf(month);
    return CountDiffering(conn, differing, error, &piece);
}

bool RebuildMonthSumsOfMonth(DbConnection& conn, const MonthSumsMonth& month, QString* error) {
    if (!conn.InTransaction()) {
        return SetError(error, QStringLiteral("重建一个月的凭证汇总须在事务中进行"));
    }
    const MonthPiece piece = PieceOf(month);
    return conn.Exec(QStringLiteral("DELETE FROM pzYjGL WHERE ") + piece.sumsWhere, piece.params,
                     error) &&
           conn.Exec(QStringLiteral("INSERT INTO pzYjGL (%1) ").arg(SumsColumns().join(u", ")) +
                         SumsOfLinesSql(false, piece.linesWhere),
                     piece.params, error);
}

namespace {

// The month sums the deleted lines leave: per key of a month sum, the values of its key and what
// the lines held, added up as the triggers count them.
struct GoneSum {
    sqlite3_value* key[4];
    double change[9];  // lines, the sums of jfSL .. dfJE, their counts (whole numbers)
};

struct GoneSums {
    std::vector<GoneSum> sums;
    GoneSums() = default;
    GoneSums(const GoneSums&) = delete;
    GoneSums& operator=(const GoneSums&) = delete;
    ~GoneSums() {
        for (GoneSum& g : sums) {
            for (sqlite3_value* v : g.key) {
                sqlite3_value_free(v);
            }
        }
    }
};

// Reads the lines `where` selects and adds them up per key of their month sum.
bool CollectGoneSums(DbDetail::ConnectionState& state, const QString& where,
                     const QVariantList& params, GoneSums* gone, QString* error) {
    QStringList values;
    for (const char* c : {"year", "month", "kjdm", "fzdm1"}) {
        values << DbSchema::MonthSumKeySql(QString::fromLatin1(c));
    }
    for (const char* c : kSummed) {
        values << QString::fromLatin1(c);
    }
    std::unordered_map<std::string, size_t> byKey;
    byKey.reserve(4096);
    DbDetail::Statement lines;
    if (!lines.Prepare(state,
                       QStringLiteral("SELECT %1 FROM pzGL WHERE %2")
                           .arg(values.join(QStringLiteral(", ")), where),
                       params, error)) {
        return false;
    }
    sqlite3_stmt* st = lines.Handle();
    std::string key;
    int rc;
    while ((rc = lines.Step()) == SQLITE_ROW) {
        // The key's values as they are, type and bytes (values SQL holds equal in two ways
        // only cost an update more).
        key.clear();
        for (int c = 0; c < 4; ++c) {
            const int type = sqlite3_column_type(st, c);
            key += static_cast<char>(type);
            if (type == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(st, c);
                key.append(reinterpret_cast<const char*>(&v), sizeof v);
            } else if (type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(st, c);
                key.append(reinterpret_cast<const char*>(&v), sizeof v);
            } else {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
                const int n = sqlite3_column_bytes(st, c);
                key.append(reinterpret_cast<const char*>(&n), sizeof n);
                key.append(p ? p : "", static_cast<size_t>(n));
            }
        }
        auto at = byKey.find(key);
        if (at == byKey.end()) {
            at = byKey.emplace(key, gone->sums.size()).first;
            GoneSum g{};
            for (int c = 0; c < 4; ++c) {
                g.key[c] = sqlite3_value_dup(sqlite3_column_value(st, c));
            }
            gone->sums.push_back(g);
        }
        GoneSum& g = gone->sums[at->second];
        g.change[0] += 1;
        for (int c = 0; c < 4; ++c) {
            bool present = false;
            g.change[1 + c] += static_cast<double>(TenThousandths(st, 4 + c, &present));
            g.change[5 + c] += present ? 1 : 0;
        }
    }
    if (rc != SQLITE_DONE) {
        return SetError(error, lines.StepError());
    }
    return true;
}

// The month sums lose the lines: a sum that loses all its lines goes at once, another is
// lessened (and goes by its own trigger should it be left without lines).
bool TakeGoneSums(sqlite3* db, const GoneSums& gone, QString* error) {
    sqlite3_stmt* drop = nullptr;
    if (sqlite3_prepare_v2(db,
                           "DELETE FROM pzYjGL WHERE keyYear = ?1 AND keyMonth = ?2 "
                           "AND keyKjdm = ?3 AND keyFzdm1 = ?4 AND keyKjdm = ?3 COLLATE BINARY "
                           "AND lines = ?5",
                           -1, &drop, nullptr) != SQLITE_OK) {
        sqlite3_finalize(drop);
        return SetError(error, DbDetail::LastError(db));
    }
    sqlite3_stmt* take = nullptr;
    if (sqlite3_prepare_v2(db,
                           "UPDATE pzYjGL SET lines = lines - ?5, jfSL4 = jfSL4 - ?6, "
                           "jfJE4 = jfJE4 - ?7, dfSL4 = dfSL4 - ?8, dfJE4 = dfJE4 - ?9, "
                           "jfSLn = jfSLn - ?10, jfJEn = jfJEn - ?11, dfSLn = dfSLn - ?12, "
                           "dfJEn = dfJEn - ?13 WHERE keyYear = ?1 AND keyMonth = ?2 "
                           "AND keyKjdm = ?3 AND keyFzdm1 = ?4 AND keyKjdm = ?3 COLLATE BINARY",
                           -1, &take, nullptr) != SQLITE_OK) {
        sqlite3_finalize(take);
        sqlite3_finalize(drop);
        return SetError(error, DbDetail::LastError(db));
    }
    auto run = [&](sqlite3_stmt* st, const GoneSum& g, int values) {
        for (int c = 0; c < 4; ++c) {
            sqlite3_bind_value(st, c + 1, g.key[c]);
        }
        for (int c = 0; c < values; ++c) {
            // Exact as a whole number up to 2^53, as the triggers' sums; beyond, as SQL's sums
            // go on then.
            const double v = g.change[c];
            if (std::fabs(v) <= 9007199254740992.0) {
                sqlite3_bind_int64(st, c + 5, static_cast<sqlite3_int64>(v));
            } else {
                sqlite3_bind_double(st, c + 5, v);
            }
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    bool ok = true;
    for (const GoneSum& g : gone.sums) {
        if (!run(drop, g, 1)) {
            ok = false;
            break;
        }
        if (sqlite3_changes(db) == 0 && !run(take, g, 9)) {
            ok = false;
            break;
        }
    }
    const QString why = ok ? QString() : DbDetail::LastError(db);
    sqlite3_finalize(take);
    sqlite3_finalize(drop);
    if (!ok) {
        return SetError(error, why);
    }
    return true;
}

}  // namespace

bool DeleteLinesKeepingMonthSums(DbConnection& conn, const QString& where,
                                 const QVariantList& params, int* deleted, QString* error) {
    *deleted = 0;
    if (!conn.InTransaction() || !conn.State()) {
        return SetError(error, QStringLiteral("删除凭证行须在事务中进行"));
    }
    DbDetail::ConnectionState& state = *conn.State();
    const DbSchema::Trigger* deleteTrigger = nullptr;
    for (const DbSchema::Trigger& t : DbSchema::AllTriggers()) {
        if (t.name == QLatin1String("pzGL_yj_delete")) {
            deleteTrigger = &t;
        }
    }
    if (deleteTrigger == nullptr) {
        return SetError(error, QStringLiteral("pzGL_yj_delete"));
    }
    GoneSums gone;
    if (!CollectGoneSums(state, where, params, &gone, error)) {
        return false;
    }
    // The lines go without a run of the month sums' delete trigger per line: it is set aside for
    // this one statement and made again, inside the transaction (every other trigger of pzGL
    // runs as always).
    if (!conn.Exec(QStringLiteral("DROP TRIGGER ") + deleteTrigger->name, {}, error) ||
        !conn.Exec(QStringLiteral("DELETE FROM pzGL WHERE ") + where, params, error)) {
        return false;
    }
    const int changed = conn.ChangedRows();
    if (!conn.Exec(deleteTrigger->sql, {}, error)) {
        return false;
    }
    if (!TakeGoneSums(state.db, gone, error)) {
        return false;
    }
    *deleted = changed;
    return true;
}
