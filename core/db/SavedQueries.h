#pragma once
// Saved queries with parameters.  The books are computed by saved queries of the account-set
// database: SQLite views created in cwWrk.mdb (and so in every account set copied from it).  A
// view reads its parameters through the per-connection function qp('name') (DbFunctions.h);
// callers bind values by position.  This unit defines what a parameter is, how the views and
// their parameter declarations are created from definition texts, and the registry that records
// them beside the views (table sysQueryParams, DbSchema.h).
//
// Definition texts (data/cwWrk/queries/*.sql, and test fixtures) are SQL scripts of statements
// separated by ";":
//
//     -- The lines of one year for a range of accounts.
//     PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
//     CREATE VIEW _1km1y_pzGL AS
//     SELECT * FROM pzGL
//     WHERE kjdm >= qp('myKjdm1') AND kjdm <= qp('myKjdm2') AND year = qp('myYear');
//
// A PARAMETERS statement declares, by name and type (Text, Short, Long, Double), the parameters
// of the CREATE VIEW that follows it.  A view must be created after every view it reads.
//
// The parameters of a view, in binding order, are: first those of the saved queries it reads, in
// the order in which it names them (each with its own parameters in their order), then its own
// declarations, then the names it reads with qp() but declares nowhere, in order of first use.
// Names merge without regard to case: a name already present keeps its place, and a declaration
// gives a type to a name that was undeclared below.  So a query built on parameterised queries
// has their parameters too, and `myKjdm1, myKjdm2, myYear, myMonth` is the order of a view that
// declares myYear and myMonth on top of _1km1y_pzGL.  Two different declared types for one name
// in a chain are refused when the view is created.
//
// A statement opened through the database layer binds its values to the parameters of the saved
// queries it reads (merged the same way, in the order it names them), then to its own "?"
// placeholders; see MyDBUtils.h.

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
class DbConnection;

namespace SavedQueries {

enum class ParamType {
    Undeclared,  // read with qp() but declared nowhere in the chain: the value as given
    Text,
    Short,  // 16-bit whole number
    Long,   // 32-bit whole number
    Double,
};

struct Param {
    QString name;
    ParamType type = ParamType::Undeclared;

    bool operator==(const Param& other) const = default;
};
using ParamList = std::vector<Param>;

// "TEXT", "SHORT", "LONG", "DOUBLE", or "" for Undeclared.
QString TypeName(ParamType type);
// Reads a type name (any letter case; "Text(255)" is Text).  False for an unknown name.
bool ParseTypeName(const QString& name, ParamType* type);

// Merges `from` into `into` as described above.  False, with the reason in `*error`, when a name
// is declared with two different types; `into` may then be partly merged.
[[nodiscard]] bool MergeParams(ParamList* into, const ParamList& from, QString* error);

// The value bound to a parameter: a caller's value (text, as the queries' callers pass it, or a
// number) converted to the declared type.  Short and Long take a whole number within their
// range (blanks around it allowed), Double any number, Text the value's text; an undeclared
// parameter takes the value as given.  False, with the reason in `*error`, when the value does
// not convert; an empty text is no number.
[[nodiscard]] bool ConvertValue(const Param& param, const QVariant& value, QVariant* out,
                                QString* error);

// The registry of a database: view name (lower case) to its parameters in binding order.  A
// database without the registry table has an empty one.  False when the table exists but cannot
// be read.
using Registry = QHash<QString, ParamList>;
[[nodiscard]] bool LoadRegistry(sqlite3* db, Registry* registry, QString* error);

// Merges into `into` the parameters of the saved queries `names` (each once, any letter case;
// their parameters are those of `registry`) in the order the statement text `sql` first names
// them.  A name the text does not name is left out, or with `unnamedLast` merged after the named
// ones, in the order given.  False, with the reason in `*error`, as MergeParams.
[[nodiscard]] bool MergeParamsInTextOrder(ParamList* into, const Registry& registry,
                                          const QStringList& names, const QByteArray& sql,
                                          bool unnamedLast, QString* error);

// One saved query of a definition text.
struct Definition {
    QString name;
    ParamList declared;
    QString createSql;  // the CREATE VIEW statement
};

// Reads a definition text.  False, with the reason, for a statement that is neither PARAMETERS
// nor CREATE VIEW, a PARAMETERS without a view after it, or an unknown type.
[[nodiscard]] bool ParseDefinitions(const QString& text, std::vector<Definition>* definitions,
                                    QString* error);

// Creates the views on the connection in order and records their parameters in the registry
// (creating the registry table when missing), all in one transaction: on failure nothing is left
// of them.  False, with the reason naming the view.
[[nodiscard]] bool CreateSavedQueries(DbConnection& conn,
                                      const std::vector<Definition>& definitions, QString* error);

// Reads every "*.sql" file of `folder` in file-name order and creates their views as above.  A
// missing folder holds no definitions.
[[nodiscard]] bool CreateSavedQueriesFromFolder(DbConnection& conn, const QString& folder,
                                                QString* error);

}  // namespace SavedQueries
