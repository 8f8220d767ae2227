#pragma once
// Making a new account set (账套): its ztGL row in cwSys.mdb and its files, the database
// cw<ID>.mdb and the report-definition workbook 报表定义_帐套<ID>.xlsx in the system data folder
// and its month-report workbooks 报表_帐套<ID>_….xlsx in the report folder.  The creation wizard
// (ZtCreate.h) makes a set from the blank database, the copy and the receive of sets
// (accountsets/transfer/) from another set's database; all of them through this unit.
//
// A making is all or nothing, also when the program is killed midway:
//   1. Begin opens cwSys.mdb and begins the registration's transaction, which holds the write
//      lock of cwSys.mdb from before the first file is made until the set is registered (or its
//      files are removed again): no other making, of this or another program copy, runs
//      meanwhile.  It then removes what interrupted makings left (below).
//   2. ChooseId gives the new set its ID: above every ID handed out so far (deleted sets' too),
//      and one whose file names are free, in the folders and among the names the registered sets
//      use.  A stray file of such a name (put there by anyone) is never taken over or touched:
//      its number is passed over.
//   3. The caller writes the set's ztGL row through Sys() and makes the files under temporary
//      names ("….creating"): the database (MakeDatabase, then its own work on DatabaseTempPath)
//      and the workbooks (CopyFileIn).
//   4. Place records the files it is about to move ("cw<ID>.mdb.placed": their names, identity
//      on the disk, modification time, size and a digest of their first and last MiB) and moves
//      them to their own names, the database first, never over a file of the same name.
//   5. Commit commits the registration; Finish (or the destructor) then removes the record.
// A failure at any step, or the object destroyed before Commit, rolls the registration back and
// removes every file this making made; nothing else in the folders is touched.  What a killed
// making left is removed by the next one, under the lock: the files under temporary names, and
// the files it had moved into place without registering the set, but only those still the very
// files recorded (the same identity, modification time, size and digest), so that a file someone
// put there, or changed since, stays untouched.  No row ever stays behind without its files.
//
// No routine shows a message: false comes with the reason (for DbFailureText, DbFailure.h).

#include <functional>
#include <memory>
#include <vector>

#include <QString>

class DbConnection;
class DbTransaction;

// Where a file of a new set lives.
enum class NewSetFolder {
    SysData,  // SysDataDir: the database and the report-definition workbook
    Reports,  // ReportDir: the month-report workbooks
};

// How the database a new set is made from is opened.
enum class NewSetSource {
    OwnData,  // a database of this installation (may be written by another program copy)
    Foreign,  // a database of another installation: only ever read, never written
};

class NewAccountSet {
public:
    NewAccountSet();
    // Unless committed: removes the files this making made and rolls the registration back.
    ~NewAccountSet();
    NewAccountSet(const NewAccountSet&) = delete;
    NewAccountSet& operator=(const NewAccountSet&) = delete;

    // Opens cwSys.mdb, begins the registration and removes what interrupted makings left.  False
    // when cwSys.mdb cannot be opened or locked (nothing is then begun).
    [[nodiscard]] bool Begin(QString* why);
    // Chooses the new set's ID (after Begin).  False when cwSys.mdb cannot be read or no free ID
    // is found.
    [[nodiscard]] bool ChooseId(QString* why);

    // The connection of the registration, inside its transaction: the new set's row is written
    // through it, and rows read through it are those no other making can change meanwhile.
    DbConnection& Sys();

    qint64 Id() const { return id_; }
    QString DbName() const;    // "cw<ID>.mdb"
    QString BookName() const;  // "报表定义_帐套<ID>.xlsx"

    // The new database under its temporary name.  The caller makes it with MakeDatabase, or makes
    // the scratch database first, works on it and writes the result here itself.
    QString DatabaseTempPath() const;
    // A second temporary database of the making (a snapshot to work on before the result is
    // written to DatabaseTempPath); removed with the rest.
    QString ScratchPath() const;

    // A consistent copy of the database `source` (a full path) as the new database, under its
    // temporary name (CopyDbToNewFile, DbFileCopy.h).  False when it cannot be read or written.
    [[nodiscard]] bool MakeDatabase(const QString& source, NewSetSource kind, QString* why);
    // The same into ScratchPath().
    [[nodiscard]] bool MakeScratch(const QString& source, NewSetSource kind, QString* why);
    // Tells the making that the caller wrote DatabaseTempPath itself.
    void DatabaseWritten();

    // Copies the file `source` (a full path) as the file `name` of the new set in `folder`, under
    // its temporary name (flushed to the disk by Place).  False when it cannot be copied.
    [[nodiscard]] bool CopyFileIn(const QString& source, NewSetFolder folder, const QString& name,
                                  QString* why);
    // True when the making has a file of that name in that folder.
    bool HasFile(NewSetFolder folder, const QString& name) const;

    // Flushes the files to the disk, records them and moves them to their own names, the database
    // first, then flushes the folders; `databasePlaced`
    // (when given) is asked after the database moved, and false from it fails the making there
    // (tests).  False when a file cannot be recorded or moved: when a file of the same name
    // appeared meanwhile, `*existing` gets its name (the file is left untouched), else it is
    // emptied and `*why` says why.
    [[nodiscard]] bool Place(QString* existing, QString* why,
                             const std::function<bool()>& databasePlaced = {});
    // Commits the registration.  False when the commit fails; the files are then removed.
    [[nodiscard]] bool Commit(QString* why);
    // After the commit: removes the record of the placed files (the destructor does it too).
    void Finish();

    // Removes what this making made and rolls the registration back (as the destructor does).
    void Abandon();

private:
    struct File {
        NewSetFolder folder;
        QString name;
        bool placed = false;
    };
    QString FolderPath(NewSetFolder folder) const;
    void RemoveMade();

    std::unique_ptr<DbConnection> sys_;
    std::unique_ptr<DbTransaction> registration_;
    qint64 id_ = 0;
    bool databaseMade_ = false;
    bool recordMade_ = false;
    bool committed_ = false;
    std::vector<File> files_;  // the database first, when made
};

// The name a file of a making has until it is moved to `finalPath`.  Only makings use such names.
QString NewSetCreatingName(const QString& finalPath);
