/*
 * Turns tab-separated text sources into the three SQLite databases and brings an installed copy in
 * line with a built one. BuildAll calls BuildDatabase for each kind, which creates the tables in a
 * temporary file, loads each row file through LoadRows in a transaction of its own, adds the saved
 * queries, compacts the file and renames it over the target. UpdateInstalled stands apart from the
 * build: it compares two finished files and replaces the installed contents only when they differ.
 * Failures travel as a false return with a text in `error`, which nearly every step passes through
 * SetError.
 */
#include "tools/ShippedDatabases.h"

#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "accountsets/sets/NameCodes.h"
#include "core/base/MyIniFile.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFileCopy.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/SavedQueries.h"

namespace ShippedDatabases {
namespace {

// The result is false in every case, so a caller can record the reason and fail in one return
// statement. A null `error` drops the text.
bool SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// A cell's value: null for \N, else the text with its escapes read.
QVariant Unescape(const QString& cell) {
    // Only a cell that is exactly \N is null; the same two characters inside a longer text are
    // ordinary text.
    if (cell == QLatin1String("\\N")) {
        return QVariant();
    }
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        // A backslash before any other character, or at the end of the cell, stays as it is.
        // Skipping the second character of a pair matters: in a\\tb the two backslashes give one,
        // and the t after them stays a letter instead of making a tab.
        if (c == u'\\' && i + 1 < cell.size()) {
            const QChar next = cell.at(i + 1);
            if (next == u't' || next == u'n' || next == u'r' || next == u'\\') {
                text += next == u't' ? u'\t' : next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\\';
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

// The value of a cell for its column; false when it does not fit.
bool CellValue(const DbSchema::Column& column, const QString& cell, QVariant* value) {
    // Nulls pass for every column type here, and text columns take the unescaped text with its
    // spaces. Only numeric columns are trimmed and parsed below.
    const QVariant v = Unescape(cell);
    if (v.isNull() || !column.IsNumeric()) {
        *value = v;
        return true;
    }
    // The parse must use up the whole trimmed text, so 1.5 is refused for an integer column.
    // `value` is written even when the parse fails, so callers must look at the result first.
    bool ok = false;
    const QString text = v.toString().trimmed();
    switch (column.type) {
        case DbSchema::ColumnType::Double:
            *value = text.toDouble(&ok);
            return ok;
        // A yes/no column accepts just 0 and 1; 2 or -1 parses as a number but is still refused.
        case DbSchema::ColumnType::YesNo:
            *value = text.toLongLong(&ok);
            return ok && (value->toLongLong() == 0 || value->toLongLong() == 1);
        default:
            *value = text.toLongLong(&ok);
            return ok;
    }
}

// The search codes of the template charts and sample items come from their names (by the
// account rule and the item rule), so that the text sources need not spell them; a code given
// in the source is kept.
bool FillTemplateSearchCodes(DbConnection& conn, QString* error) {
    // Each table is paired with its own two code functions, so the loop below treats accounts and
    // items alike.
    const struct {
        QString table;
        QString (*py)(const QString&);
        QString (*wb)(const QString&);
    } tables[] = {{QStringLiteral("kjkmGL0"), KjkmPyCode, KjkmWbCode},
                  {QStringLiteral("fzkmGL0"), FzkmPyCode, FzkmWbCode}};
    // One transaction spans both tables, and Commit is reached only after every row of both has
    // been updated.
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return SetError(error, tx.ErrorText());
    }
    for (const auto& t : tables) {
        DbQuery names;
        // The rowid is read along with the name because the update finds its row by it, which
        // needs no knowledge of the table's key.
        if (!names.Open(conn, QStringLiteral("SELECT rowid AS rid, mc, py, wb FROM %1")
                                  .arg(DbSchema::QuoteIdentifier(t.table)))) {
            return SetError(error, names.ErrorText());
        }
        const QString update = QStringLiteral("UPDATE %1 SET py = ?, wb = ? WHERE rowid = ?")
                                   .arg(DbSchema::QuoteIdentifier(t.table));
        for (names.First(); !names.Eof(); names.Next()) {
            const QString mc = names.AsString(QStringLiteral("mc"));
            const QString py = names.AsString(QStringLiteral("py"));
            const QString wb = names.AsString(QStringLiteral("wb"));
            // The two codes are decided separately: a row with py given and wb empty keeps its py
            // and gets a computed wb.
            if (!conn.Exec(update,
                           {py.isEmpty() ? t.py(mc) : py, wb.isEmpty() ? t.wb(mc) : wb,
                            names.AsInt64(QStringLiteral("rid"))},
                           error)) {
                return false;
            }
        }
    }
    return tx.Commit() || SetError(error, tx.ErrorText());
}

// The query planner's statistics (sqlite_stat1): which index of which table, and the rows it
// describes.
const DbSchema::Table& StatisticsTable() {
    // SQLite makes this table itself, so it is described here by hand to let LoadRows fill it like
    // any other table.
    static const DbSchema::Table table{
        kStatisticsTable,
        DbSchema::DbKind::AccountSet,
        {DbSchema::Column{QStringLiteral("tbl"), DbSchema::ColumnType::Text, 64, true},
         DbSchema::Column{QStringLiteral("idx"), DbSchema::ColumnType::Text, 64, true},
         DbSchema::Column{QStringLiteral("stat"), DbSchema::ColumnType::Text, 200, true}},
        {},   // no index
        {}};  // no primary key
    return table;
}

// Loads the statistics file into sqlite_stat1 (created empty by ANALYZE of a table without
// rows) after checking that every row names a table of this database and one of its indexes.
bool LoadStatistics(DbConnection& conn, DbSchema::DbKind kind, const QString& file,
                    QString* error) {
    QString why;
    // The order matters: ANALYZE makes sure sqlite_stat1 exists, DELETE clears whatever it wrote,
    // and only then are the file's rows inserted. SQLite does not allow sqlite_stat1 to be made
    // with CREATE TABLE.
    if (!conn.Exec(QStringLiteral("ANALYZE sqlite_schema"), {}, &why) ||
        !conn.Exec(QStringLiteral("DELETE FROM sqlite_stat1"), {}, &why) ||
        !LoadRows(conn, StatisticsTable(), file, &why)) {
        return SetError(error, why);
    }
    DbQuery rows;
    if (!rows.Open(conn, QStringLiteral("SELECT tbl, idx FROM sqlite_stat1"))) {
        return SetError(error, rows.ErrorText());
    }
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString tableName = rows.AsString(QStringLiteral("tbl"));
        const QString indexName = rows.AsString(QStringLiteral("idx"));
        const DbSchema::Table* table = DbSchema::FindTable(tableName);
        // A null idx describes the table as a whole, so such a row needs only a table of the right
        // kind. Otherwise the index must belong to that very table, not just to some table of the
        // database.
        const bool known =
            table != nullptr && table->kind == kind &&
            (rows.IsNull(QStringLiteral("idx")) ||
             std::any_of(table->indexes.begin(), table->indexes.end(),
                         [&](const DbSchema::Index& i) { return i.name == indexName; }));
        if (!known) {
            return SetError(
                error, QStringLiteral("%1：没有表 %2 的索引 %3").arg(file, tableName, indexName));
        }
    }
    return true;
}

}  // namespace

// The account-set name is returned after the switch, so the function has a result on every path.
QString FileName(DbSchema::DbKind kind) {
    switch (kind) {
        case DbSchema::DbKind::System:
            return QStringLiteral("cwSys.mdb");
        case DbSchema::DbKind::Template:
            return QStringLiteral("cwFrm.mdb");
        case DbSchema::DbKind::AccountSet:
            break;
    }
    return QStringLiteral("cwWrk.mdb");
}

// Dropping the four characters of ".mdb" gives the folder, so cwSys.mdb is built from cwSys. Names
// from FileName must keep an extension of that length.
QString SourceFolder(DbSchema::DbKind kind) {
    QString name = FileName(kind);
    name.chop(4);
    return name;
}

// The first line that is neither empty nor a comment names the columns; the rest are rows. No
// transaction is opened here, and rows inserted before a bad line are not taken back, so callers
// wrap the call in one.
bool LoadRows(DbConnection& conn, const DbSchema::Table& table, const QString& file,
              QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return SetError(error, QStringLiteral("无法读取 %1：%2").arg(file, f.errorString()));
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    std::vector<const DbSchema::Column*> columns;
    QString insert;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // With CRLF line ends the carriage return would otherwise stay in the last cell of each
        // row, or make an empty line look like data.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.startsWith(u'#') || line.isEmpty()) {
            continue;
        }
        // Skipped lines still count in n, so the number in the message is the one an editor shows.
        const QString where = QStringLiteral("%1 第 %2 行：").arg(file).arg(n + 1);
        const QStringList cells = line.split(u'\t');
        // An empty `columns` means the header has not been seen yet. Its order fixes the order of
        // cells and parameters, and columns of the table it leaves out are left out of the INSERT
        // too.
        if (columns.empty()) {
            QStringList quoted;
            QStringList marks;
            for (const QString& name : cells) {
                const DbSchema::Column* column = table.FindColumn(name.trimmed());
                if (column == nullptr) {
                    return SetError(
                        error, where + QStringLiteral("表 %1 没有列 %2").arg(table.name, name));
                }
                columns.push_back(column);
                quoted << DbSchema::QuoteIdentifier(column->name);
                marks << QStringLiteral("?");
            }
            // Two header cells a and b yield an INSERT into (a, b) with VALUES (?, ?); the values
            // are bound, so cell text is never read as SQL.
            insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(DbSchema::QuoteIdentifier(table.name),
                              quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            continue;
        }
        // Splitting keeps empty cells, so a missing or surplus tab at the end of a row shows up as
        // a wrong count.
        if (cells.size() != static_cast<qsizetype>(columns.size())) {
            return SetError(
                error,
                where +
                    QStringLiteral("应有 %1 格，实有 %2 格").arg(columns.size()).arg(cells.size()));
        }
        QVariantList values;
        for (size_t c = 0; c < columns.size(); ++c) {
            QVariant value;
            if (!CellValue(*columns[c], cells.at(static_cast<qsizetype>(c)), &value)) {
                return SetError(
                    error, where + QStringLiteral("列 %1 的值“%2”不合适")
                                       .arg(columns[c]->name, cells.at(static_cast<qsizetype>(c))));
            }
            values << value;
        }
        QString why;
        if (!conn.Exec(insert, values, &why)) {
            return SetError(error, where + why);
        }
    }
    return true;
}

bool BuildDatabase(DbSchema::DbKind kind, const QString& dataDir, const QString& target,
                   QString* error) {
    // The temporary file lies beside the target, which keeps the final rename within one folder. A
    // leftover of an interrupted build is removed first, since OpenOrCreate could otherwise open
    // it with its old tables.
    const QString temp = target + QStringLiteral(".build.tmp");
    QFile::remove(temp);
    const QDir sources(QDir(dataDir).filePath(SourceFolder(kind)));
    auto fail = [&](const QString& why) {
        QFile::remove(temp);
        return SetError(error, FileName(kind) + QStringLiteral("：") + why);
    };
    {
        // The connection lives only in this block, so it is gone before the file is renamed.
        DbConnection conn;
        if (!conn.OpenOrCreate(temp)) {
            return fail(conn.ErrorText());
        }
        QString why;
        if (!DbSchema::CreateTables(conn, kind, &why)) {
            return fail(why);
        }
        // Every row file must name a table of this database, or hold the planner's statistics.
        for (const QString& file :
             sources.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
            const QString tableName = QFileInfo(file).completeBaseName();
            if (tableName == kStatisticsTable) {
                DbTransaction tx(conn);
                if (!tx.IsActive() || !LoadStatistics(conn, kind, sources.filePath(file), &why)) {
                    // An inactive transaction means loading was never tried and `why` holds
                    // nothing, so the transaction's own error is reported instead.
                    return fail(tx.IsActive() ? why : tx.ErrorText());
                }
                if (!tx.Commit()) {
                    return fail(tx.ErrorText());
                }
                continue;
            }
            const DbSchema::Table* table = DbSchema::FindTable(tableName);
            // FindTable can return tables of other databases, so the kind is checked as well.
            if (table == nullptr || table->kind != kind) {
                return fail(QStringLiteral("%1 不是本数据库的表").arg(sources.filePath(file)));
            }
            DbTransaction tx(conn);
            if (!tx.IsActive() || !LoadRows(conn, *table, sources.filePath(file), &why)) {
                return fail(tx.IsActive() ? why : tx.ErrorText());
            }
            if (!tx.Commit()) {
                return fail(tx.ErrorText());
            }
        }
        // This has to follow the loop, because the codes are computed from names that the row
        // files bring in.
        if (kind == DbSchema::DbKind::Template && !FillTemplateSearchCodes(conn, &why)) {
            return fail(why);
        }
        if (!SavedQueries::CreateSavedQueriesFromFolder(
                conn, sources.filePath(QStringLiteral("queries")), &why)) {
            return fail(why);
        }
        // SQLite refuses VACUUM inside a transaction; the ones above have been committed by now.
        if (!conn.Exec(QStringLiteral("VACUUM"), {}, &why)) {
            return fail(why);
        }
    }
    // Until this rename the target is untouched, so a build that fails earlier leaves the previous
    // database in place.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) !=
        0) {
        return fail(QStringLiteral("无法写入 %1").arg(target));
    }
    // Connections kept idle on the file replaced would only hold the old file.
    DbDetail::DropIdle(target);
    return true;
}

// Stops at the first failure; databases built before it stay in `outDir`.
bool BuildAll(const QString& dataDir, const QString& outDir, QString* error) {
    if (!QDir().mkpath(outDir)) {
        return SetError(error, QStringLiteral("无法建立文件夹 %1").arg(outDir));
    }
    for (const DbSchema::DbKind kind :
         {DbSchema::DbKind::System, DbSchema::DbKind::Template, DbSchema::DbKind::AccountSet}) {
        if (!BuildDatabase(kind, dataDir, QDir(outDir).filePath(FileName(kind)), error)) {
            return false;
        }
    }
    return true;
}

namespace {

// True when two database files hold the same pages, apart from the header fields that every
// write changes (file change counter, schema cookie, the version that wrote it).
bool SameDatabaseContent(const QString& a, const QString& b, QString* error) {
    // False has two meanings: with `error` still empty the files differ, with a text they could
    // not be read. Callers must pass a non-null, empty string to tell them apart.
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1 或 %2").arg(a, b);
        return false;
    }
    QByteArray x = fa.readAll();
    QByteArray y = fb.readAll();
    // The SQLite header is 100 bytes long; a shorter file would be indexed past its end below.
    if (x.size() != y.size() || x.size() < 100) {
        return false;
    }
    // The ranges are half open, so {24, 28} clears bytes 24 to 27. Both copies in memory are
    // cleared alike; the files stay unchanged.
    for (const auto& [from, to] : {std::pair{24, 28}, std::pair{40, 44}, std::pair{92, 100}}) {
        for (int i = from; i < to; ++i) {
            x[i] = 0;
            y[i] = 0;
        }
    }
    return x == y;
}

}  // namespace

// Here `replaced` must not be null; it becomes true only once the contents have been replaced, and
// stays false when the files already match or a step fails.
bool UpdateInstalled(const QString& installed, const QString& shipped, bool* replaced,
                     QString* error, const QString& markIni) {
    *replaced = false;
    QString why;
    if (SameDatabaseContent(installed, shipped, &why)) {
        return true;
    }
    if (!why.isEmpty()) {
        return SetError(error, why);
    }
    // The mark is written before the replacement, so contents are never replaced without it. If
    // the replacement then fails, the mark remains.
    if (!markIni.isEmpty() &&
        !IniWriteString(markIni, QStringLiteral("general"), QStringLiteral("upgrade"),
                        QStringLiteral("9"), &why)) {
        return SetError(error, why);
    }
    constexpr int kWaitForOtherCopiesMs = 10000;
    if (!ReplaceDbContents(installed, shipped, &why, kWaitForOtherCopiesMs)) {
        return SetError(error, why);
    }
    *replaced = true;
    return true;
}

}  // namespace ShippedDatabases
