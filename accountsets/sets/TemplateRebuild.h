#pragma once
// The first step of the data upgrade (DataUpgrade.h): an account-set database is brought to the
// definitions of the blank account-set database cwWrk.mdb that this version ships, in place and
// keeping every row of the set.
//
// What the set gets from the template:
// - every table of the template: a table the set lacks is created (with the template's rows, if
//   it has any); a table whose definition differs from the template's is rebuilt in place: the
//   new table takes the template's definition, every row of the old one is copied into it with
//   its ids (row ids, the counter columns, and the set's AUTOINCREMENT counters in
//   sqlite_sequence), and a column the template lacks stays, appended behind the template's;
// - the template's indexes of those tables (an index of the set that the template lacks on them
//   goes);
// - exactly the template's views (the saved queries) and triggers: any other goes;
// - the registry of the saved queries' parameters (sysQueryParams) and the planner's statistics
//   (sqlite_stat1), with the template's rows.
// Tables of the set that the template does not hold stay as they are (the old tables that the
// conversion of step 2 reads among them).  What is already as the template has it is left
// untouched, so a set brought up to date before changes nothing.
//
// Everything runs on the caller's connection inside the caller's transaction: the set's content
// changes at the commit, whole, or not at all.

#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;

// One object of a database's schema (an entry of sqlite_master, SQLite's own left out).
struct SchemaObject {
    QString type;  // "table", "index", "view", "trigger"
    QString name;
    QString table;  // the table an index or trigger belongs to
    QString sql;
};

// The objects of the database on `conn`, in the order they were created.  False, with the
// reason, when they cannot be read.
[[nodiscard]] bool ReadSchemaObjects(DbConnection& conn, std::vector<SchemaObject>* objects,
                                     QString* error);

// The 16 data tables of an account set that the upgrade carries over, in their order:
// kjkmGL, fzkmGL, yeGL, pzGL, pzmodelMcGL, pzmodelDyGL, pzjzMcGL, pzjzDyGL, pzautoMcGL2,
// pzautoDyGL2, flGL, pzautoMcGL, pzautoDyGL, bbmcGL, bbdyGL, bbnrGL (pzjzMcGL, pzjzDyGL,
// pzautoMcGL and pzautoDyGL exist only in databases of earlier versions).
const QStringList& UpgradeTables();

// The number of positions of the lower progress bar for one rebuild: one per name of
// UpgradeTables, one for the rest.
inline constexpr int kRebuildStages = 17;

// What the template database holds, read once per upgrade run.
class AccountSetTemplate {
public:
    struct Column {
        QString name;
        QString type;
        bool notNull = false;
        QString defaultSql;  // the default value's SQL text; empty when none
        bool rowidAlias = false;
    };
    struct Table {
        QString name;
        QString sql;
        std::vector<Column> columns;
        std::vector<SchemaObject> indexes;
        bool withoutRowid = false;
        bool autoincrement = false;
        std::vector<QVariantList> rows;  // values in the order of `columns`
    };

    // Reads the template database `fullName` (only read).  False, with the reason, when it
    // cannot be read.
    [[nodiscard]] bool Read(const QString& fullName, QString* error);

    const std::vector<Table>& Tables() const { return tables_; }
    // The template's table of that name (any letter case), or nullptr.
    const Table* FindTable(const QString& name) const;
    // Views and triggers, in the order they were created.
    const std::vector<SchemaObject>& ViewsAndTriggers() const { return viewsAndTriggers_; }
    // Rows of sqlite_stat1 (tbl, idx, stat); empty when the template has none.
    const std::vector<QVariantList>& Statistics() const { return statistics_; }
    bool HasStatistics() const { return hasStatistics_; }

private:
    std::vector<Table> tables_;
    std::vector<SchemaObject> viewsAndTriggers_;
    std::vector<QVariantList> statistics_;
    bool hasStatistics_ = false;
};

// Brings the database on `conn` (inside the caller's open transaction) to the template as
// described above, advancing the lower progress bar (kRebuildStages positions).  False, with the
// reason, when a statement fails: the caller rolls back.
[[nodiscard]] bool RebuildDbFromTemplate(DbConnection& conn, const AccountSetTemplate& tpl,
                                         QString* error);
