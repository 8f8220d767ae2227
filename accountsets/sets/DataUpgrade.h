#pragma once
// The data upgrade run at every start (and after sets are received from another installation):
// brings every account-set database, ztGL and cwSys.mdb to the current data version, as the
// data root's cw.ini [general] asks:
//
//   ver      the installation's data version; "84" once every step of a run succeeded
//   upgrade  "9": every set goes through the steps whatever its level; any other value but "0":
//            the sets below the current level do; deleted after every run of the steps
//
// With upgrade "0" (or absent) and ver "84" nothing is opened at all.  Otherwise each set whose
// data level (ztGL.bbMode) is below 84 (every set with upgrade "9") goes through three steps:
//   1. its tables, indexes, triggers, views, saved-query registry and planner statistics are
//      brought to those of the shipped blank set cwWrk.mdb, every row and id kept
//      (TemplateRebuild.h);
//   2. the old carry-over definitions (pzjzMcGL, pzjzDyGL) become period-end definitions of
//      class "2" (pzautoMcGL2, pzautoDyGL2) when the set had none of those, and the old tables
//      go, with the even older pzautoMcGL and pzautoDyGL;
//   3. the code columns are text and the auxiliary items carry the currency and fixed-asset
//      card columns.
// The three steps of one set are one write transaction of its database, which holds the lock
// from the first read of the set's rows to the commit: nothing is ever renamed or copied over
// a database another program copy may have open, no write of another copy falls in between,
// and a kill or a failure at any moment leaves the set exactly as it was or as it is after all
// three steps.  The set's level is raised to 84 only after its commit (a kill in between makes
// the next start go through the set again, which changes nothing).  A copy that holds the set
// for longer than the wait makes that set fail for this run; it is upgraded at the next start.
// After the sets, in cwSys.mdb: the old rate table wbGL goes, wbGL2 is made when missing, and
// the account-code rules of ztGL get their added levels (4222/42222 → 42222222,
// 4333 → 433333, 32222 → 32222222, 33333 → 333333).
//
// A set that fails shows "账套【name】升级失败！" with the reason; ver then stays old, so the next
// start tries again.

#include <functional>

#include <QString>

class AccountSetTemplate;
class DbConnection;

inline const QString kDataVersion = QStringLiteral("84");
inline constexpr int kDataLevel = 84;

// Where one set's upgrade is; tests stop the program there.
enum class UpgradeStage {
    Locked,       // the set's write transaction has begun
    Rebuilt,      // step 1 done (tables as the template's), inside the transaction
    Converted,    // step 2 done (carry-overs converted), inside the transaction
    Altered,      // step 3 done (code columns text, item columns added), inside the transaction
    Committed,    // the set's transaction is committed; its level not yet raised
    LevelRaised,  // its ztGL.bbMode is 84
};

struct UpgradeOptions {
    // How long a set's database may be held by another program copy before it fails this run.
    int lockWaitMs = 10000;
    // Tests: called with the set's database name (ztGL.dbname) at each stage.
    std::function<void(const QString& dbName, UpgradeStage stage)> stageReached;
};

// The upgrade of DataRootDir's cw.ini and the databases of SysDataDir described above.  True
// when nothing had to be done or every step succeeded; false after its messages otherwise.
bool RunDataUpgrade(const UpgradeOptions& options = {});

// The three steps on the set database `fullName` in one transaction, as described above.  False,
// with the reason (the set then unchanged): a file that is not an account-set database or is
// damaged, a database held by another copy for longer than the wait, a step that fails.
bool UpgradeAccountSet(const QString& fullName, const AccountSetTemplate& tpl,
                       const UpgradeOptions& options, QString* error, const QString& dbName = {});

// Step 2, the conversion of the old carry-over definitions, on the connection (inside its
// transaction).  `convert`: the set held neither pzautoMcGL2 nor pzautoDyGL2 before the rebuild
// of step 1, so its old carry-over definitions are converted.
[[nodiscard]] bool ConvertAutoPzTables(DbConnection& conn, bool convert, QString* error);
// Appends every pzjzMcGL row to pzautoMcGL2 (class "2", its timing and side the whole numbers at
// the start of the old texts) and every pzjzDyGL row to pzautoDyGL2, in the order read.
[[nodiscard]] bool CopyPzjzToPzAuto(DbConnection& conn, QString* error);
// Step 3 on the connection (inside its transaction).
[[nodiscard]] bool AlterDbColumns(DbConnection& conn, QString* error);

// The whole number at the start of the trimmed text (0 when it does not begin with a digit).
// False when that number does not fit a short (the old column the value goes to).
bool LeadingWholeNumber(const QString& text, int* value);

// The account-code rule as the upgrade rewrites it (the text itself when it stays).
QString UpgradedKjgs(const QString& stored);

// True when the database `dbFile` holds a table (kind 0) or a saved query (kind 1) named `name`,
// compared without regard to letter case; false when it cannot be read.
bool DbObjectExists(const QString& dbFile, const QString& name, int kind);

// The messages of the upgrade.
QString UpgradeMsgBadTemplate();
QString UpgradeMsgSetFailed(const QString& setName);
