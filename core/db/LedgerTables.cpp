#include "core/db/LedgerTables.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/db/DbConnectionPool.h"
#include "core/db/DetailLedger.h"
#include "core/db/GeneralLedger.h"
#include "core/db/ItemLedger.h"
#include "core/db/LedgerPieces.h"
#include "core/db/MonthBalances.h"
#include "core/db/MonthTotals.h"
#include "core/db/SqliteCallback.h"

namespace LedgerTables {

// The lines in the order of the index pzGL_year_kjdm, so that the lines of one detail-ledger row
// come one after another and SQLite reads them from the index alone without sorting.
const char kLinesSql[] =
    "SELECT kjdm, kjsx, month, day, pzh, fjs, zy, jfJE, dfJE, year FROM pzGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";
const char kOpeningRowsSql[] =
    "SELECT kjdm, kjsx, month, JE, jfjeLJ, dfjeLJ, year FROM yeGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3)";
const char kChartSql[] = "SELECT dm, fx FROM kjkmGL WHERE (dm >= ?1) AND (dm <= ?2)";
const char kFirstLevelSql[] = "SELECT dm FROM kjkmGL WHERE jc = 1";

namespace {

using namespace Pieces;

// A function: its declared columns (its arguments as its last, hidden, columns: the code range
// and the year, and the month of the balances), the columns of its row order, and its
// computation (an item the rows are narrowed to comes after the arguments).
struct Function {
    const char* name;
    const char* schema;
    int columns;             // before the hidden ones
    int arguments;           // the hidden columns
    int optionalItemColumn;  // column that may narrow the rows to one item, or -1
    std::vector<int> order;
    std::unique_ptr<Result> (*compute)(sqlite3* db, sqlite3_value** args, int argc,
                                       std::string* error);
};

const Function kFunctions[] = {
    {"ledger_mx",
     "CREATE TABLE x(kjdm TEXT COLLATE NOCASE, flag INTEGER, kjfx INTEGER, kjsx INTEGER, "
     "year INTEGER, month INTEGER, day INTEGER, pzh INTEGER, fjs INTEGER, zy TEXT COLLATE GBK, "
     "jfje, dfje, yeje, kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     13,
     3,
     -1,
     {0, 4, 5, 1, 7, 9, 3},  // kjdm, year, month, flag, pzh, zy, kjsx
     [](sqlite3* db, sqlite3_value** args, int, std::string* error) {
         return ComputeDetailLedger(db, args, error);
     }},
    {"ledger_zz",
     "CREATE TABLE x(kjdm TEXT COLLATE NOCASE, flag INTEGER, kjfx INTEGER, year INTEGER, "
     "month INTEGER, "
     "day INTEGER, pzh INTEGER, fjs INTEGER, zy TEXT COLLATE GBK, jfje, dfje, yeje, "
     "kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     12,
     3,
     -1,
     {0, 3, 4, 1, 6, 8, 2},  // kjdm, year, month, flag, pzh, zy, kjfx
     [](sqlite3* db, sqlite3_value** args, int, std::string* error) {
         return ComputeGeneralLedger(db, args, error);
     }},
    {"ledger_mf",
     "CREATE TABLE x(kjdm TEXT COLLATE NOCASE, fzdm1 INTEGER, flag INTEGER, kjfx INTEGER, "
     "kjsx INTEGER, year INTEGER, month INTEGER, day INTEGER, pzh INTEGER, XhinPzh INTEGER, "
     "fjs INTEGER, zy TEXT COLLATE NOCASE, fzdm2 INTEGER, qtxx1 TEXT COLLATE NOCASE, "
     "qtxx2 TEXT COLLATE NOCASE, jfsl, jfje, dfsl, dfje, yesl, yeje, "
     "kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     21,
     3,
     1,                      // fzdm1
     {0, 1, 5, 6, 2, 8, 9},  // kjdm, fzdm1, year, month, flag, pzh, XhinPzh
     ComputeItemLedger},
    {"balance_ym",
     "CREATE TABLE x(year, month, kjdm TEXT COLLATE NOCASE, fzdm1 INTEGER, ncSL, ncJE, SL, JE, "
     "jfslYJ, jfjeYJ, dfslYJ, dfjeYJ, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ, "
     "kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN, mon HIDDEN)",
     16,
     4,
     3,       // fzdm1
     {2, 3},  // kjdm, fzdm1
     [](sqlite3* db, sqlite3_value** args, int argc, std::string* error) {
         return ComputeMonthBalances(db, args, argc, false, error);
     }},
    {"balance_ymx",
     "CREATE TABLE x(year, month, kjdm TEXT COLLATE NOCASE, fzdm1 INTEGER, ncSL, ncJE, SL, JE, "
     "jfslYJ, jfjeYJ, dfslYJ, dfjeYJ, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ, kjlb, kjfx, kjsx, kjhb, "
     "slYE, jeYE, kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN, mon HIDDEN)",
     22,
     4,
     3,       // fzdm1
     {2, 3},  // kjdm, fzdm1
     [](sqlite3* db, sqlite3_value** args, int argc, std::string* error) {
         return ComputeMonthBalances(db, args, argc, true, error);
     }},
    {"balance_ymzz",
     "CREATE TABLE x(year, kjdm TEXT, mc TEXT COLLATE NOCASE, kjfx, month, ncYE0, jfYJ, dfYJ, "
     "jfLJ, dfLJ, YE, ncYE1, kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN, mon HIDDEN)",
     12,
     4,
     -1,
     {0, 4, 1, 3},  // year, month, kjdm, kjfx
     [](sqlite3* db, sqlite3_value** args, int, std::string* error) {
         return ComputeFirstLevelBalances(db, args, error);
     }},
    {"totals_ymzz",
     "CREATE TABLE x(year, month, kjdm TEXT, mc, jfjeHJ, dfjeHJ, "
     "kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     6,
     3,
     -1,
     {0, 1, 2},  // year, month, kjdm
     [](sqlite3* db, sqlite3_value** args, int, std::string* error) {
         return ComputeMonthTotals(db, args, error);
     }},
};

struct Table {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    const Function* function = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<Result> rows;
    size_t at = 0;
};

int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    const auto* function = static_cast<const Function*>(aux);
    const int rc = sqlite3_declare_vtab(db, function->schema);
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", DbDetail::LastError(db).toUtf8().constData());
        return rc;
    }
    // The functions only read: views of the account set may use them.
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto* table = new Table;
    table->db = db;
    table->function = function;
    *out = &table->base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) noexcept {
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) noexcept {
    const Function& f = *reinterpret_cast<const Table*>(vtab)->function;
    // The arguments, then the item.
    int argument[5] = {-1, -1, -1, -1, -1};
    const int item = f.arguments;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ || !c.usable) {
            continue;
        }
        if (c.iColumn >= f.columns && c.iColumn < f.columns + f.arguments) {
            argument[c.iColumn - f.columns] = i;
        } else if (f.optionalItemColumn >= 0 && c.iColumn == f.optionalItemColumn) {
            argument[item] = i;
        }
    }
    for (int k = 0; k < f.arguments; ++k) {
        if (argument[k] < 0) {
            return SQLITE_CONSTRAINT;  // every argument must be given
        }
        info->aConstraintUsage[argument[k]].argvIndex = k + 1;
        info->aConstraintUsage[argument[k]].omit = 1;
    }
    info->idxNum = 0;
    if (argument[item] >= 0) {
        // Only the rows of one item: the item's own rows are the same either way.
        info->aConstraintUsage[argument[item]].argvIndex = item + 1;
        info->aConstraintUsage[argument[item]].omit = 1;
        info->idxNum = 1;
    }
    // SQLite hands over only terms in the columns' own collations (zy: GBK), so an order that
    // begins the function's order is that order.
    bool consumed = info->nOrderBy > 0 && info->nOrderBy <= static_cast<int>(f.order.size());
    for (int i = 0; consumed && i < info->nOrderBy; ++i) {
        consumed = !info->aOrderBy[i].desc && info->aOrderBy[i].iColumn == f.order[i];
    }
    info->orderByConsumed = consumed ? 1 : 0;
    info->estimatedCost = info->idxNum == 1 ? 100 : 1000;
    info->estimatedRows = info->idxNum == 1 ? 100 : 1000;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new Cursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cur) noexcept {
    delete reinterpret_cast<Cursor*>(cur);
    return SQLITE_OK;
}

int Failed(Table* table, const std::string& error) {
    sqlite3_free(table->base.zErrMsg);
    table->base.zErrMsg = sqlite3_mprintf("%s", error.c_str());
    return SQLITE_ERROR;
}

int Filter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(cur);
    auto* table = reinterpret_cast<Table*>(cur->pVtab);
    cursor->rows.reset();
    cursor->at = 0;
    if (argc < table->function->arguments) {
        return SQLITE_ERROR;
    }
    std::string error;
    cursor->rows = table->function->compute(table->db, argv, argc, &error);
    if (!cursor->rows || !cursor->rows->Ready(0, &error)) {
        cursor->rows.reset();
        return Failed(table, error);
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cur) {
    auto* cursor = reinterpret_cast<Cursor*>(cur);
    ++cursor->at;
    cursor->rows->ReleaseBefore(cursor->at);
    std::string error;
    if (!cursor->rows->Ready(cursor->at, &error)) {
        return Failed(reinterpret_cast<Table*>(cur->pVtab), error);
    }
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cur) noexcept {
    const auto* cursor = reinterpret_cast<const Cursor*>(cur);
    return !cursor->rows || cursor->at >= cursor->rows->Count();
}

int ColumnValue(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int c) {
    const auto* cursor = reinterpret_cast<const Cursor*>(cur);
    const auto* table = reinterpret_cast<const Table*>(cur->pVtab);
    if (c >= table->function->columns) {
        sqlite3_result_null(ctx);
    } else {
        cursor->rows->Column(ctx, cursor->at, c);
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* cur, sqlite3_int64* id) noexcept {
    *id = static_cast<sqlite3_int64>(reinterpret_cast<const Cursor*>(cur)->at);
    return SQLITE_OK;
}

// Each method through SqliteCallback.h: what a computation throws (no memory for its rows) fails
// the statement with its reason instead of unwinding through SQLite.
const sqlite3_module kModule =
    DbDetail::CaughtTableFunction<Connect, BestIndex, Disconnect, Open, Close, Filter, Next, Eof,
                                  ColumnValue, RowId>();

}  // namespace

bool Register(sqlite3* db, QString* error) {
    for (const Function& f : kFunctions) {
        const int rc =
            sqlite3_create_module_v2(db, f.name, &kModule, const_cast<Function*>(&f), nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                *error = QStringLiteral("无法登记账簿函数 %1：%2")
                             .arg(QString::fromLatin1(f.name), DbDetail::LastError(db));
            }
            return false;
        }
    }
    return true;
}

}  // namespace LedgerTables
