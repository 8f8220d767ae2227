#include "core/db/DbSchema.h"

#include <cstring>
#include <iterator>

#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"

namespace DbSchema {
namespace {

using T = ColumnType;

Column C(const char* name, ColumnType type) {
    return Column{QString::fromLatin1(name), type, 0, false};
}

Column Txt(const char* name, int size) {
    return Column{QString::fromLatin1(name), T::Text, size, false};
}

Index Idx(const char* name, QStringList columns, bool unique = false) {
    return Index{QString::fromLatin1(name), std::move(columns), unique};
}

Table Make(const char* name, DbKind kind, std::vector<Column> columns,
           std::vector<Index> indexes = {}) {
    Table table;
    table.name = QString::fromLatin1(name);
    table.kind = kind;
    table.columns = std::move(columns);
    table.indexes = std::move(indexes);
    return table;
}

// Reports and classifications kept by the program without further use: a key, a number, a
// name and a remark.
std::vector<Column> MinimalColumns(bool withZdbh) {
    std::vector<Column> columns;
    if (withZdbh) {
        columns.push_back(C("zdbh", T::Byte));
    } else {
        columns.push_back(C("id", T::Counter));
    }
    columns.push_back(C("bh", T::Integer));
    columns.push_back(Txt("mc", 50));
    columns.push_back(Txt("bz", 20));
    return columns;
}

// Chart of accounts: kjkmGL (with its row identity) and the template copy kjkmGL0 (with the
// accounting system's number instead).
std::vector<Column> KjkmColumns(bool isTemplate) {
    std::vector<Column> columns;
    if (isTemplate) {
        columns.push_back(C("zdbh", T::Byte));
    } else {
        columns.push_back(C("ID", T::Counter));
    }
    columns.push_back(Txt("dm", 20));
    columns.push_back(Txt("mc", 30));
    columns.push_back(Txt("py", 10));
    columns.push_back(Txt("wb", 10));
    columns.push_back(C("jc", T::Byte));
    columns.push_back(C("mj", T::YesNo));
    columns.push_back(C("lb", T::Byte));
    columns.push_back(C("fx", T::Byte));
    columns.push_back(C("sx", T::Byte));
    if (!isTemplate) {
        columns.push_back(Txt("flMc", 20));
    }
    columns.push_back(C("hb", T::YesNo));
    columns.push_back(C("dj", T::Byte));
    columns.push_back(Txt("bz", 20));
    return columns;
}

// Period-end voucher definitions; the template copy has the system number instead of `id`.
std::vector<Column> PzautoMcColumns(bool isTemplate) {
    std::vector<Column> columns;
    columns.push_back(isTemplate ? C("zdbh", T::Byte) : C("id", T::Counter));
    for (const Column& c :
         {C("xh", T::Integer),    C("bh", T::Integer),      Txt("LB", 20),
          Txt("zy0", 40),         C("fjs", T::Integer),     C("iWhere", T::Integer),
          C("iWhen", T::Integer), C("beginY", T::Integer),  C("beginM", T::Integer),
          C("endY", T::Integer),  C("endM", T::Integer),    Txt("km_sp", 20),
          Txt("km_sr", 20),       Txt("km_cb", 20),         C("km_cb_Fzdm1", T::Long),
          C("km_dj", T::Integer), Txt("toKjdm", 20),        C("toKjfx", T::Integer),
          C("toFzdm1", T::Long),  C("toUseYe", T::Integer), Txt("bz", 20)}) {
        columns.push_back(c);
    }
    return columns;
}

std::vector<Column> PzautoDyColumns(bool isTemplate) {
    std::vector<Column> columns;
    columns.push_back(isTemplate ? C("zdbh", T::Byte) : C("id", T::Counter));
    for (const Column& c :
         {C("bh", T::Integer), C("zdy_XhInBH", T::Integer), Txt("zdy_zy1", 40), Txt("zdy_Kjdm", 20),
          C("zdy_Fzdm1", T::Long), Txt("zdy_jfje", 200), Txt("zdy_dfje", 200), Txt("zdy_jfsl", 200),
          Txt("zdy_dfsl", 200), Txt("fromKjdm", 20), C("fromKjfx", T::Integer),
          C("fromFzdm1", T::Long), Txt("bz", 20)}) {
        columns.push_back(c);
    }
    return columns;
}

std::vector<Table> BuildTables() {
    std::vector<Table> t;

    // ---- cwSys.mdb ----
    t.push_back(Make("ztGL", DbKind::System,
                     {C("ID", T::Counter),
                      Txt("mc", 20),
                      Txt("xh", 8),
                      Txt("py", 8),
                      Txt("wb", 8),
                      Txt("dbname", 20),
                      Txt("kjgs", 8),
                      C("beginYear", T::Integer),
                      C("beginMonth", T::Integer),
                      C("jzYear", T::Integer),
                      C("jzMonth", T::Integer),
                      C("IsSelect", T::YesNo),
                      C("pause", T::YesNo),
                      Txt("dwmc", 50),
                      Txt("dwzg", 8),
                      Txt("dwkj", 8),
                      Txt("dwsh", 8),
                      Txt("dwjz", 8),
                      Txt("address", 50),
                      Txt("post", 10),
                      Txt("tel", 20),
                      Txt("fax", 20),
                      Txt("eMail", 50),
                      Txt("bankDetail", 30),
                      Txt("bankNumber", 30),
                      C("bbMode", T::Byte),
                      Txt("bbXls", 100),
                      Txt("bz", 20)},
                     {Idx("ztGL_mc", {QStringLiteral("mc")}, true)}));
    {
        // `mm` holds a password hash (an argon2id string of up to 127 characters) or, left by
        // an earlier version, a plain value of at most 10; it is compared byte for byte.
        Column mm = Txt("mm", 128);
        mm.caseSensitive = true;
        t.push_back(Make("urGL", DbKind::System,
                         {Txt("bh", 4), Txt("mc", 8), mm, C("IsAdmin", T::YesNo), Txt("qx", 200),
                          Txt("xh", 8), Txt("py", 8), Txt("wb", 8), C("UseCode", T::Byte)}));
    }
    t.push_back(Make("zyGL", DbKind::System,
                     {C("id", T::Counter), Txt("mc", 40), Txt("py", 8), Txt("wb", 8)}));
    t.push_back(Make("billGL", DbKind::System,
                     {C("id", T::Long), Txt("mc", 20), Txt("xh", 8), Txt("py", 8), Txt("wb", 8)},
                     {Idx("billGL_id", {QStringLiteral("id")}, true)}));
    {
        std::vector<Column> columns{C("id", T::Counter), Txt("mc", 20), C("year", T::Integer)};
        for (int m = 1; m <= 12; ++m) {
            columns.push_back(Column{QStringLiteral("m%1").arg(m), T::Double, 0, false});
        }
        columns.push_back(Txt("bz", 20));
        t.push_back(Make("wbGL2", DbKind::System, std::move(columns)));
    }

    // ---- cwFrm.mdb ----
    t.push_back(Make("zdGL0", DbKind::Template,
                     {C("zdbh", T::Byte), Txt("mc", 50), Txt("xh", 8), Txt("kjgs", 8),
                      Txt("bbXls", 100), Txt("bz", 20), Txt("memo", 200)},
                     {Idx("zdGL0_zdbh", {QStringLiteral("zdbh")}, true)}));
    t.push_back(Make("kjkmGL0", DbKind::Template, KjkmColumns(true)));
    t.push_back(
        Make("fzkmGL0", DbKind::Template,
             {C("zdbh", T::Byte), C("bh", T::Byte), Txt("mc", 50), C("sx", T::Byte), Txt("xh", 8),
              Txt("py", 10), Txt("wb", 10), Txt("flMc", 20), C("pause", T::YesNo), Txt("dwmc", 50),
              Txt("address", 50), Txt("bankdetail", 30), Txt("bankNo", 30), Txt("Ren", 8),
              Txt("tel", 20), Txt("fax", 20), Txt("eMail", 20), Txt("bz", 20)}));
    t.push_back(Make("pzautoMcGL2_0", DbKind::Template, PzautoMcColumns(true)));
    t.push_back(Make("pzautoDyGL2_0", DbKind::Template, PzautoDyColumns(true)));
    t.push_back(Make("bbdyGL0", DbKind::Template, MinimalColumns(true)));
    t.push_back(Make("bbmcGL0", DbKind::Template, MinimalColumns(true)));

    // ---- account-set database (cwWrk.mdb, cw<id>.mdb) ----
    // The chart is looked up by code for every voucher line and opening row a ledger reads.
    t.push_back(Make("kjkmGL", DbKind::AccountSet, KjkmColumns(false),
                     {Idx("kjkmGL_dm", {QStringLiteral("dm")})}));
    t.push_back(Make(
        "fzkmGL", DbKind::AccountSet,
        {C("ID", T::Counter), C("bh", T::Byte), Txt("mc", 50), C("sx", T::Byte), Txt("wbMC", 20),
         Txt("xh", 8), Txt("py", 10), Txt("wb", 10), Txt("flMC", 20), C("pause", T::YesNo),
         Txt("dwmc", 50), Txt("address", 50), Txt("bankdetail", 30), Txt("bankNo", 30),
         Txt("Ren", 8), Txt("tel", 20), Txt("fax", 20), Txt("eMail", 20), Txt("bz", 20),
         // The fixed-asset card.
         C("f_y1", T::Integer), C("f_m1", T::Integer), C("f_y2", T::Integer), C("f_m2", T::Integer),
         C("f_per_per", T::Double), Txt("f_kjdm", 20), C("f_fzdm1", T::Long), Txt("f_no", 20),
         Txt("f_lb", 20), Txt("f_firm", 40), C("f_buy_y", T::Integer), C("f_buy_m", T::Integer),
         C("f_use_y", T::Integer), C("f_resi_v", T::Double), Txt("f_depart", 20),
         Txt("f_status", 20), C("f_fzdm0", T::Long), Txt("f_deprmode", 20), Txt("f_addmode", 20),
         Txt("f_tmp", 20)}));
    t.push_back(Make(
        "yeGL", DbKind::AccountSet,
        {C("ID", T::Counter), C("year", T::Integer), C("month", T::Integer), Txt("kjdm", 20),
         C("fzdm1", T::Long), C("kjsx", T::Byte), C("fzsx", T::Byte), C("ncJE", T::Double),
         C("jfjeLJ", T::Double), C("dfjeLJ", T::Double), C("JE", T::Double), C("ncSL", T::Double),
         C("jfslLJ", T::Double), C("dfslLJ", T::Double), C("SL", T::Double)},
        {Idx("yeGL_year_kjdm_fzdm1",
             {QStringLiteral("year"), QStringLiteral("kjdm"), QStringLiteral("fzdm1")})}));
    t.push_back(Make("pzGL", DbKind::AccountSet,
                     {C("ID", T::Counter),   C("year", T::Integer),  C("month", T::Integer),
                      C("day", T::Integer),  C("pzh", T::Integer),   C("XhinPzh", T::Integer),
                      C("fjs", T::Integer),  Txt("zy", 40),          Txt("kjdm", 20),
                      C("kjsx", T::Byte),    C("fzdm1", T::Long),    C("fzdm2", T::Long),
                      C("fzsx", T::Byte),    Txt("qtxx1", 20),       Txt("qtxx2", 10),
                      C("jfSL", T::Double),  C("jfDJ", T::Double),   C("jfJE", T::Double),
                      C("dfSL", T::Double),  C("dfDJ", T::Double),   C("dfJE", T::Double),
                      C("IsAuto", T::YesNo), C("IsCheck", T::YesNo), C("IsJZ", T::YesNo),
                      Txt("zdRen", 8),       Txt("shRen", 8),        Txt("jzRen", 8),
                      Txt("zgRen", 8),       Txt("bz", 20)},
                     {Idx("pzGL_year_month_pzh",
                          {QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("pzh")}),
                      // The ledgers read one year of one code range: the lines of one account
                      // without touching the other accounts' lines.  The index holds every
                      // column the detail and general ledgers read of a line, in ledger order
                      // after the code, so that they never read the table itself.
                      Idx("pzGL_year_kjdm",
                          {QStringLiteral("year"), QStringLiteral("kjdm"), QStringLiteral("month"),
                           QStringLiteral("pzh"), QStringLiteral("zy"), QStringLiteral("day"),
                           QStringLiteral("fjs"), QStringLiteral("kjsx"), QStringLiteral("jfJE"),
                           QStringLiteral("dfJE")}),
                      Idx("pzGL_kjdm", {QStringLiteral("kjdm")}),
                      Idx("pzGL_fzdm1", {QStringLiteral("fzdm1")})}));
    {
        // The month sums of pzGL (kMonthSumsTable in DbSchema.h), kept by the triggers of
        // BuildTriggers in the order of their key: a month of a code range is read by code and
        // item (and the totals of a year by month, code and item without a sort), and the
        // triggers find a line's row in one search.  The key columns
        // keyYear, keyMonth, keyKjdm, keyFzdm1 hold the line's year, month, kjdm, fzdm1 with a
        // Null as MonthSumKeySql keeps it (a key is never Null); year, month, kjdm, fzdm1 hold
        // them as the lines do, for the readers.  kjdm compares letter case aside, as the lines'
        // code does, yet each spelling of a code keeps a row of its own (the key's last term),
        // so that a reader, which adds the spellings up as one code, shows a spelling some line
        // still has.
        Table sums = Make("pzYjGL", DbKind::AccountSet,
                          {C("keyYear", T::Integer), Txt("keyKjdm", 20), C("keyFzdm1", T::Long),
                           C("keyMonth", T::Integer), C("year", T::Integer), Txt("kjdm", 20),
                           C("fzdm1", T::Long), C("month", T::Integer), C("lines", T::BigInt),
                           C("jfSL4", T::BigInt), C("jfJE4", T::BigInt), C("dfSL4", T::BigInt),
                           C("dfJE4", T::BigInt), C("jfSLn", T::BigInt), C("jfJEn", T::BigInt),
                           C("dfSLn", T::BigInt), C("dfJEn", T::BigInt)});
        sums.primaryKey = QStringList{QStringLiteral("keyYear"), QStringLiteral("keyMonth"),
                                      QStringLiteral("keyKjdm"), QStringLiteral("keyFzdm1"),
                                      QStringLiteral("keyKjdm COLLATE BINARY")};
        sums.withoutRowid = true;
        t.push_back(std::move(sums));
    }
    t.push_back(Make("pzautoMcGL2", DbKind::AccountSet, PzautoMcColumns(false)));
    t.push_back(Make("pzautoDyGL2", DbKind::AccountSet, PzautoDyColumns(false)));
    t.push_back(
        Make("pzmodelMcGL", DbKind::AccountSet,
             {C("id", T::Counter), C("bh", T::Byte), Txt("mc", 20), Txt("py", 8), Txt("wb", 8)}));
    t.push_back(Make(
        "pzmodelDyGL", DbKind::AccountSet,
        {C("id", T::Counter), C("bh", T::Byte), Txt("zy", 40), Txt("kjdm", 20), C("fzdm1", T::Long),
         Txt("qtxx1", 20), C("jfSL", T::Double), C("jfDJ", T::Double), C("jfJE", T::Double),
         C("dfSL", T::Double), C("dfDJ", T::Double), C("dfJE", T::Double)}));
    t.push_back(Make("flGL", DbKind::AccountSet, MinimalColumns(false)));
    t.push_back(Make("bbmcGL", DbKind::AccountSet, MinimalColumns(false)));
    t.push_back(Make("bbdyGL", DbKind::AccountSet, MinimalColumns(false)));
    t.push_back(Make("bbnrGL", DbKind::AccountSet, MinimalColumns(false)));
    // The parameter declarations of the saved queries (views), one row per parameter of each
    // view in binding order; written when the views are created (SavedQueries.h).
    t.push_back(Make(
        "sysQueryParams", DbKind::AccountSet,
        {Txt("queryName", 64), C("pos", T::Integer), Txt("paramName", 64), Txt("paramType", 10)},
        {Idx("sysQueryParams_query_pos", {QStringLiteral("queryName"), QStringLiteral("pos")},
             true)}));
    return t;
}

// The value columns of pzGL that the month sums add up.
const char* const kSummedColumns[] = {"jfSL", "jfJE", "dfSL", "dfJE"};

// The columns of pzGL the month sums are kept by, and the key columns of pzYjGL that hold them.
const char* const kKeyColumns[] = {"year", "kjdm", "fzdm1", "month"};
const char* const kKeyOf[] = {"keyYear", "keyKjdm", "keyFzdm1", "keyMonth"};

// "keyYear = coalesce(r.year, x'') AND ..." for the month-sum row of the line `r` (NEW or OLD).
QString KeyOf(const QString& r) {
    QStringList terms;
    for (size_t i = 0; i < std::size(kKeyColumns); ++i) {
        terms << QStringLiteral("%1 = %2").arg(
            QString::fromLatin1(kKeyOf[i]), MonthSumKeySql(QString::fromLatin1(kKeyColumns[i]), r));
    }
    terms << QStringLiteral("keyKjdm = %1 COLLATE BINARY")
                 .arg(MonthSumKeySql(QStringLiteral("kjdm"), r));
    return terms.join(QStringLiteral(" AND "));
}

// Adds the line NEW to its month sum, making the row when missing: one statement, one search.
QString AddStatement() {
    QStringList columns;
    QStringList values;
    QStringList sets{QStringLiteral("lines = lines + 1")};
    for (size_t i = 0; i < std::size(kKeyColumns); ++i) {
        columns << QString::fromLatin1(kKeyOf[i]);
        values << MonthSumKeySql(QString::fromLatin1(kKeyColumns[i]), QStringLiteral("NEW"));
    }
    for (const char* c : kKeyColumns) {
        columns << QString::fromLatin1(c);
        values << QStringLiteral("NEW.") + QString::fromLatin1(c);
    }
    columns << QStringLiteral("lines");
    values << QStringLiteral("1");
    for (const char* c : kSummedColumns) {
        const QString column = QString::fromLatin1(c);
        const QString value = QStringLiteral("NEW.") + column;
        columns << column + u'4' << column + u'n';
        values << QStringLiteral("coalesce(%1, 0)").arg(TenThousandthsSql(value))
               << QStringLiteral("(%1 IS NOT NULL)").arg(value);
        sets << QStringLiteral("%1 = %1 + excluded.%1").arg(column + u'4')
             << QStringLiteral("%1 = %1 + excluded.%1").arg(column + u'n');
    }
    return QStringLiteral(
               "    INSERT INTO pzYjGL (%1)\n    VALUES (%2)\n"
               "    ON CONFLICT (keyYear, keyMonth, keyKjdm, keyFzdm1, "
               "keyKjdm COLLATE BINARY)\n"
               "    DO UPDATE SET %3;\n")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
             sets.join(QStringLiteral(", ")));
}

// Takes the line OLD away from its month sum (a row left without lines goes, by the trigger
// pzYjGL_drop_empty).
QString TakeStatement() {
    QStringList sets{QStringLiteral("lines = lines - 1")};
    for (const char* c : kSummedColumns) {
        const QString column = QString::fromLatin1(c);
        const QString value = QStringLiteral("OLD.") + column;
        sets << QStringLiteral("%1 = %1 - coalesce(%2, 0)")
                    .arg(column + u'4', TenThousandthsSql(value))
             << QStringLiteral("%1 = %1 - (%2 IS NOT NULL)").arg(column + u'n', value);
    }
    return QStringLiteral("    UPDATE pzYjGL SET %1\n    WHERE %2;\n")
        .arg(sets.join(QStringLiteral(", ")), KeyOf(QStringLiteral("OLD")));
}

std::vector<Trigger> BuildTriggers() {
    QStringList changed;
    QStringList columns;
    for (const char* c : kKeyColumns) {
        // The code byte for byte: another spelling of it is another row.
        changed << QStringLiteral("OLD.%1 IS NOT NEW.%1%2")
                       .arg(QString::fromLatin1(c), std::strcmp(c, "kjdm") == 0
                                                        ? QStringLiteral(" COLLATE BINARY")
                                                        : QString());
        columns << QString::fromLatin1(c);
    }
    for (const char* c : kSummedColumns) {
        changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(QString::fromLatin1(c));
        columns << QString::fromLatin1(c);
    }
    QStringList emptyKey;
    for (const char* c : kKeyOf) {
        emptyKey << QStringLiteral("%1 = NEW.%1").arg(QString::fromLatin1(c));
    }
    emptyKey << QStringLiteral("keyKjdm = NEW.keyKjdm COLLATE BINARY");
    return {
        Trigger{QStringLiteral("pzGL_yj_insert"), QStringLiteral("pzGL"),
                QStringLiteral("CREATE TRIGGER pzGL_yj_insert AFTER INSERT ON pzGL\nBEGIN\n") +
                    AddStatement() + QStringLiteral("END")},
        Trigger{QStringLiteral("pzGL_yj_delete"), QStringLiteral("pzGL"),
                QStringLiteral("CREATE TRIGGER pzGL_yj_delete AFTER DELETE ON pzGL\nBEGIN\n") +
                    TakeStatement() + QStringLiteral("END")},
        // Only a change of the key or of a summed value moves anything: rewriting a line as it
        // was (voucher entry saves every line of a modified voucher) costs no more.
        Trigger{QStringLiteral("pzGL_yj_update"), QStringLiteral("pzGL"),
                QStringLiteral("CREATE TRIGGER pzGL_yj_update AFTER UPDATE OF %1 ON pzGL\n"
                               "WHEN %2\nBEGIN\n")
                        .arg(columns.join(QStringLiteral(", ")),
                             changed.join(QStringLiteral("\n  OR "))) +
                    TakeStatement() + AddStatement() + QStringLiteral("END")},
        // A month sum whose last line was taken away goes.
        Trigger{QStringLiteral("pzYjGL_drop_empty"), QStringLiteral("pzYjGL"),
                QStringLiteral("CREATE TRIGGER pzYjGL_drop_empty AFTER UPDATE OF lines ON pzYjGL\n"
                               "WHEN NEW.lines <= 0\nBEGIN\n"
                               "    DELETE FROM pzYjGL WHERE %1;\nEND")
                    .arg(emptyKey.join(QStringLiteral(" AND ")))},
    };
}

}  // namespace

QString MonthSumKeySql(const QString& column, const QString& row) {
    return QStringLiteral("coalesce(%1%2, %3)")
        .arg(row.isEmpty() ? QString() : row + u'.', column,
             column == QLatin1String("kjdm") ? QStringLiteral("x''")
                                             : QLatin1String(kMonthSumNullNumber));
}

QString TenThousandthsSql(const QString& expr) {
    return QStringLiteral("CAST(%1 * 10000 + (CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)")
        .arg(expr);
}

const std::vector<Trigger>& AllTriggers() {
    static const std::vector<Trigger> triggers = BuildTriggers();
    return triggers;
}

std::vector<const Trigger*> TriggersOf(DbKind kind) {
    std::vector<const Trigger*> triggers;
    for (const Trigger& trigger : AllTriggers()) {
        const Table* table = FindTable(trigger.table);
        if (table != nullptr && table->kind == kind) {
            triggers.push_back(&trigger);
        }
    }
    return triggers;
}

const Column* Table::FindColumn(const QString& columnName) const {
    for (const Column& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

QStringList Table::ColumnNames() const {
    QStringList names;
    for (const Column& c : columns) {
        names << c.name;
    }
    return names;
}

const std::vector<Table>& AllTables() {
    static const std::vector<Table> tables = BuildTables();
    return tables;
}

std::vector<const Table*> TablesOf(DbKind kind) {
    std::vector<const Table*> tables;
    for (const Table& t : AllTables()) {
        if (t.kind == kind) {
            tables.push_back(&t);
        }
    }
    return tables;
}

const Table* FindTable(const QString& name) {
    for (const Table& t : AllTables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

bool IsKnownColumn(const QString& table, const QString& column) {
    const Table* t = FindTable(table);
    return t != nullptr && t->FindColumn(column) != nullptr;
}

QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ColumnDeclaration(const Column& column) {
    switch (column.type) {
        case T::Counter:
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case T::Long:
            return QStringLiteral("INTEGER DEFAULT 0");
        case T::Integer:
            return QStringLiteral("SMALLINT DEFAULT 0");
        case T::Byte:
            return QStringLiteral("TINYINT DEFAULT 0");
        case T::Double:
            return QStringLiteral("DOUBLE DEFAULT 0");
        case T::BigInt:
            return QStringLiteral("BIGINT DEFAULT 0");
        case T::YesNo:
            return QStringLiteral("BOOLEAN NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))")
                .arg(QuoteIdentifier(column.name));
        case T::Text:
            return QStringLiteral("VARCHAR(%1)").arg(column.size) +
                   (column.caseSensitive ? QString() : QStringLiteral(" COLLATE NOCASE"));
    }
    return {};
}

QString CreateTableSql(const Table& table) {
    QStringList parts;
    for (const Column& c : table.columns) {
        parts << QuoteIdentifier(c.name) + u' ' + ColumnDeclaration(c);
    }
    if (!table.primaryKey.isEmpty()) {
        parts << QStringLiteral("PRIMARY KEY (") + table.primaryKey.join(QStringLiteral(", ")) +
                     u')';
    }
    return QStringLiteral("CREATE TABLE ") + QuoteIdentifier(table.name) +
           QStringLiteral(" (\n    ") + parts.join(QStringLiteral(",\n    ")) +
           QStringLiteral("\n)") +
           (table.withoutRowid ? QStringLiteral(" WITHOUT ROWID") : QString());
}

QStringList CreateIndexSql(const Table& table) {
    QStringList statements;
    for (const Index& index : table.indexes) {
        QStringList columns;
        for (const QString& c : index.columns) {
            columns << QuoteIdentifier(c);
        }
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                               QuoteIdentifier(index.name), QuoteIdentifier(table.name),
                               columns.join(QStringLiteral(", ")));
    }
    return statements;
}

QString AddColumnSql(const Table& table, const Column& column) {
    if (column.type == T::Counter) {
        return {};
    }
    return QStringLiteral("ALTER TABLE ") + QuoteIdentifier(table.name) +
           QStringLiteral(" ADD COLUMN ") + QuoteIdentifier(column.name) + u' ' +
           ColumnDeclaration(column);
}

bool CreateTables(DbConnection& conn, DbKind kind, QString* error) {
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        if (error) {
            *error = tx.ErrorText();
        }
        return false;
    }
    for (const Table* table : TablesOf(kind)) {
        QStringList statements{CreateTableSql(*table)};
        statements << CreateIndexSql(*table);
        for (const QString& sql : statements) {
            if (!conn.Exec(sql, {}, error)) {
                return false;
            }
        }
    }
    for (const Trigger* trigger : TriggersOf(kind)) {
        if (!conn.Exec(trigger->sql, {}, error)) {
            return false;
        }
    }
    if (!tx.Commit()) {
        if (error) {
            *error = tx.ErrorText();
        }
        return false;
    }
    return true;
}

}  // namespace DbSchema
