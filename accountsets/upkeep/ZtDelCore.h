#pragma once
// The rules of pausing, resuming, deleting and hiding account sets (the windows 删除或暂停账套
// TfrmZtDel and 隐藏账套 TfrmZtDel2): the chosen set's details, the confirmed choice with its
// rights, administrator test and password, and the writes to ztGL of cwSys.mdb (pause 暂停,
// IsSelect 隐藏) and to the data folder.
//
// Deleting a set is all or nothing, also when the program is killed midway, and never pulls a
// database from under another program copy:
// 1. the set's database is taken for sole use (core/db/DbOpenMark.h): a set that any copy has
//    open, idle or not, is refused, and no copy can open it until the delete is over;
// 2. under the write lock of cwSys.mdb the database is renamed to "<dbname>.<ID>.deleting";
// 3. the ztGL row is deleted and committed (a failure renames the database back: the set is
//    whole again);
// 4. the set's workbooks, the side files of its database and, last, the renamed database are
//    removed; a file that cannot be removed is named to the operator.
// A delete stopped between 2 and 3 leaves the row and the renamed database: the database gets
// its name back.  One stopped after 3 leaves files of a set that is gone: they are removed.  This
// is done by FinishInterruptedZtDeletes, which the program runs at start-up, the delete window
// when it opens, and every delete before it begins.

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class DbRecord;

// ---- details (ListBox1Click) ----

// Memo1's lines for a row of ztGL: an empty line, then 账套名称, 单位名称, 编码规则, 启用年月,
// 记账年月, 数据库名 with whether SysDataDir + dbname exists, and 账套状态.
QStringList ZtDetailLines(const DbRecord& set);

// ---- the choice (Button1Click) ----

enum class ZtDelChoice { None, Pause, Resume, Delete };

// The set the last click in the list found (a row of the window's list of sets).
struct ZtDelTarget {
    bool listEmpty = false;  // the window lists no set
    bool selected = false;   // a set is selected in the list
    qint64 id = 0;
    QString dbname{};  // trimmed
    bool paused = false;
};

// What the window does after the choice.
struct ZtDelResult {
    bool untick = false;  // the three choices are unticked
};

// The steps of a delete, in order; tests stop the program at one of them.
enum class ZtDeleteStep {
    SoleUse,           // the database is held for sole use; nothing is changed yet
    Renamed,           // the database has its temporary name; the row is not yet deleted
    RowDeleted,        // the row is deleted and committed
    WorkbooksRemoved,  // the report workbooks are removed
    FilesRemoved,      // the side files and the database are removed too
};

struct ZtDelOptions {
    // Called after each step of a delete.
    std::function<void(ZtDeleteStep)> stepDone;
    // How long a write to cwSys.mdb waits for another copy's lock (-1: the layer's wait).
    int busyTimeoutMs = -1;
};

// Asks the operator for the password (the box 密码确认); nullopt when cancelled.
using ZtPasswordAsker = std::function<std::optional<QString>(const QString& prompt)>;

// The prompt of the password box before a delete or a start-month change.
QString ZtPasswordPrompt();

// Carries out the ticked choice for `target`, with its messages, in the order the window
// 删除或暂停账套 follows: the choice, the right (16 delete, 17 pause of category 10; resume needs
// none), a chosen set, the administrator (delete), then pause or resume (a set already so is left
// alone without a word), or the delete with its confirmation, the password (its first 10
// characters checked against the stored hash), the test that no copy has the set open and the
// delete itself.  A set whose database is missing is asked about and confirmed like any other;
// its row is deleted and its workbooks left.  `refill` runs after a change, before its message
// (the window fills its list again and empties Memo1).
ZtDelResult RunZtDelChoice(ZtDelChoice choice, const ZtDelTarget& target,
                           const ZtPasswordAsker& askPassword, const std::function<void()>& refill,
                           const ZtDelOptions& options = {});

// F8 in the delete window: right 18 (隐藏账套) of category 10, then the password box with
// "请输入你的登陆密码mm：", whose whole answer must match the stored password ("密码不符！"
// otherwise).  True when the hide window may open.
bool ConfirmZtHideWindow(const ZtPasswordAsker& askPassword);

// ---- deleting ----

enum class ZtDeleteKind {
    Deleted,          // the row is gone (with the files, but for those in `left`)
    DatabaseMissing,  // the database was missing: the row is gone, nothing else touched
    InUse,            // another copy has the set open: nothing changed
    Failed,           // nothing changed (the set is whole); `reason` says why
};

struct ZtDeleteOutcome {
    ZtDeleteKind kind = ZtDeleteKind::Failed;
    QStringList left;  // full names of the files that could not be removed
    QString reason;
};

// Deletes the set `id` whose ztGL row names the database `dbname` (see above).  Refused (Failed)
// when the row is gone or names another file, when dbname is no plain file name of the data
// folder or names a system database, or when another set uses the same file.
ZtDeleteOutcome DeleteAccountSet(qint64 id, const QString& dbname,
                                 const ZtDelOptions& options = {});

// Finishes what deletes stopped midway left (see above).  Nothing when cwSys.mdb cannot be read.
void FinishInterruptedZtDeletes();

// The name a database has between its renaming and its removal.
QString ZtDeletingName(const QString& dbname, qint64 id);

// ---- pausing ----

// Sets `pause` of the set's row; false, with the reason, when the row cannot be written or is gone.
bool SetZtPaused(qint64 id, bool paused, QString* error, int busyTimeoutMs = -1);

// ---- hiding (TfrmZtDel2) ----

// A row of ztGL as the hide window lists it.
struct ZtHideRow {
    qint64 id = 0;
    QString mc;
    bool hidden = false;
};

// Every row of ztGL, hidden ones too, in the order of their IDs; false, with the reason, when
// cwSys.mdb cannot be read.
bool ReadZtHideRows(std::vector<ZtHideRow>* rows, QString* error);

// One item of the hide window's list: a name and its tick.
struct ZtHideTick {
    QString name;
    bool ticked = false;
};

// Stores the ticks: for every item in list order, every row of `rows` whose trimmed name equals
// the trimmed item (letter case counts) gets IsSelect := the tick.  One transaction: false, with
// the reason, leaves every row as it was.
bool SaveZtHidden(const std::vector<ZtHideRow>& rows, const std::vector<ZtHideTick>& ticks,
                  QString* error, int busyTimeoutMs = -1);

// ---- texts ----

namespace ZtDelText {
inline const QString kChoose = QStringLiteral("请选择：暂停、恢复、或删除。");
inline const QString kSelectSet = QStringLiteral("请先选择一个账套。");
inline const QString kPaused = QStringLiteral("该账套已暂停使用，但仍可查询或恢复。");
inline const QString kResumed = QStringLiteral("该账套已恢复，可以使用。");
inline const QString kConfirmDelete = QStringLiteral("确实要删除该账套吗？");
inline const QString kPasswordTitle = QStringLiteral("密码确认");
inline const QString kWrongPassword = QStringLiteral("密码不符，不能删除！");
inline const QString kDeleted = QStringLiteral("该账套已被彻底删除！");
inline const QString kDeletedNoDatabase = QStringLiteral("该账套已删除！");
inline const QString kInUse =
    QStringLiteral("该账套正在被使用（可能在另一个Vantrel财务软件中），无法删除！");
inline const QString kHidePrompt = QStringLiteral("请输入你的登陆密码mm：");
inline const QString kHideWrongPassword = QStringLiteral("密码不符！");
inline const QString kNoSet = QStringLiteral("系统中没有账套！");
inline const QString kSaved = QStringLiteral("保存成功！");
inline const QString kSaveFailed = QStringLiteral("保存失败！");
// The administrator refusal.
QString NotAdmin();
// The closing message of a delete that could not remove every file.
QString FilesLeft(const QStringList& left);
}  // namespace ZtDelText
