/*
 * Fills a scratch folder with two small databases made from the tables below and points the
 * program's process-wide paths at it for the life of the object. The constructor resets the
 * process state and runs Make, which creates the account set (tables, accounts, items, views) and
 * then the system database. A failure ends Make early with the reason in error_, so a test must
 * check Ok() before it uses the data. Since SysDataDir and DataRootDir are globals, two fixtures
 * cannot live side by side.
 */
#include "core/tests/PickerFixture.h"

#include <QFile>

#include "core/DbConnection.h"
#include "core/DbConnectionPool.h"
#include "core/DbSchema.h"
#include "core/MyPubStatus.h"
#include "core/MyStrUtils.h"
#include "core/SavedQueries.h"

namespace {

// A row of kjkmGL, each field named after its column; py and wb are worked out from mc on
// insertion. In kjkmEndALL_sx, jc decides which of the three joins an account can serve, and only
// rows with mj set are listed.
struct Account {
    const char* dm;
    const char* mc;
    int jc;
    bool mj;
    int lb;
    int fx;
    int sx;
};

// A parent must be in the table for its name to show in kjkmEndALL_sx: 100201 finds 1002 by its
// first four characters and is listed as "银行存款  工商银行", while 1002 itself, with mj false, is not
// listed.
const Account kAccounts[] = {
    {"1001", "现金", 1, true, 1, 0, 2},           {"1002", "银行存款", 1, false, 1, 0, 0},
    {"100201", "工商银行", 2, true, 1, 0, 2},     {"100202", "建设银行", 2, true, 1, 0, 2},
    {"1122", "应收账款", 1, true, 1, 0, 1},       {"1403", "原材料", 1, false, 1, 0, 0},
    {"140301", "钢材", 2, true, 1, 0, 4},         {"2202", "应付账款", 1, true, 2, 1, 1},
    {"6601", "销售费用", 1, false, 5, 0, 0},      {"660101", "广告费", 2, true, 5, 0, 0},
    {"660102", "展览费", 2, true, 5, 0, 0},       {"660103", "运输费", 2, true, 5, 0, 0},
    {"660104", "装卸费", 2, true, 5, 0, 0},       {"660105", "包装费", 2, true, 5, 0, 0},
    {"660106", "保险费", 2, true, 5, 0, 0},       {"660107", "差旅费", 2, true, 5, 0, 6},
    {"660108", "邮电费", 2, true, 5, 0, 0},       {"660109", "租赁费", 2, true, 5, 0, 0},
    {"660110", "修理费", 2, true, 5, 0, 0},       {"660111", "样品费", 2, true, 5, 0, 0},
    {"660112", "咨询费O'Neil", 2, true, 5, 0, 0}, {"6602", "管理费用", 1, false, 5, 0, 0},
    {"660201", "办公费", 2, true, 5, 0, 6},
};

// A row of fzkmGL. The id is written as given, not left to the database, so ItemId can answer from
// this table without a query.
struct Item {
    int id;
    int bh;
    const char* mc;
    const char* flMC;  // reserved to this account, or nullptr
};

const Item kItems[] = {
    {1, 1, "北京华联", nullptr}, {2, 1, "北京燕莎", nullptr}, {3, 1, "上海百联", "1122"},
    {4, 1, "天津物美", "2202"},  {5, 1, "北京华联", nullptr}, {6, 3, "钢板", nullptr},
    {7, 3, "钢管", nullptr},     {8, 6, "财务部", nullptr},   {9, 6, "销售部", nullptr},
};

const char* const kPhrases[] = {"提现",     "报销差旅费", "收到货款", "支付货款",
                                "发放工资", "北京出差",   "北京会议"};

// For myFzBH 1 and myKjdm 1122, fzkmGL_sx_1bh1kj gives items 1, 2, 3 and 5; item 4 is reserved to
// 2202 and drops out. Sorting by ID after mc keeps items 1 and 5, which have the same name, in a
// fixed order.
const char kLists[] = R"sql(
CREATE VIEW kjkmEndALL_sx AS
SELECT a.dm AS dm,
       coalesce(k1.py, '') || coalesce(k2.py, '') || coalesce(k3.py, '') AS py,
       coalesce(k1.wb, '') || coalesce(k2.wb, '') || coalesce(k3.wb, '') AS wb,
       trim(coalesce(k1.mc, '') || '  ' || coalesce(k2.mc, '') || '  ' || coalesce(k3.mc, ''))
           AS mc,
       CASE a.sx WHEN 1 THEN '户头' WHEN 2 THEN '日记账' WHEN 3 THEN '实物'
                 WHEN 4 THEN '实物加数量' WHEN 13 THEN '固定资产折旧'
                 WHEN 14 THEN '固定资产原值' WHEN 5 THEN '项目' WHEN 6 THEN '部门'
                 WHEN 7 THEN '单位' ELSE '' END AS sx1,
       a.jc AS jc, a.lb AS lb, a.fx AS fx, a.sx AS sx
FROM kjkmGL a
LEFT JOIN kjkmGL k1 ON k1.jc = 1 AND substr(a.dm, 1, length(k1.dm)) = k1.dm
LEFT JOIN kjkmGL k2 ON k2.jc = 2 AND substr(a.dm, 1, length(k2.dm)) = k2.dm
LEFT JOIN kjkmGL k3 ON k3.jc = 3 AND substr(a.dm, 1, length(k3.dm)) = k3.dm
WHERE a.mj = 1
ORDER BY a.dm;

PARAMETERS myFzBH Long, myKjdm Text;
CREATE VIEW fzkmGL_sx_1bh1kj AS
SELECT py, wb, mc,
       CASE WHEN bh IN (1, 2) THEN '户头[或日记账]' WHEN bh IN (3, 4) THEN '实物[或加数量]'
            WHEN bh IN (13, 14) THEN '固定资产' WHEN bh = 5 THEN '项目' WHEN bh = 6 THEN '部门'
            WHEN bh = 7 THEN '单位' ELSE '' END AS bh1,
       bh, ID AS id, sx, flMC
FROM fzkmGL
WHERE bh = qp('myFzBH') AND (flMC = qp('myKjdm') OR length(flMC) <= 0 OR flMC IS NULL)
ORDER BY mc, ID;

CREATE VIEW fzkmGL_sx_all AS
SELECT py, wb, mc,
       CASE WHEN bh IN (1, 2) THEN '户头[或日记账]' WHEN bh IN (3, 4) THEN '实物[或加数量]'
            WHEN bh IN (13, 14) THEN '固定资产' WHEN bh = 5 THEN '项目' WHEN bh = 6 THEN '部门'
            WHEN bh = 7 THEN '单位' ELSE '' END AS bh1,
       bh, ID AS id, sx, flMC
FROM fzkmGL
ORDER BY bh, mc, ID;
)sql";

}  // namespace

PickerFixture::PickerFixture() {
    ResetProcessState();
    Make();
}

// dir_ is destroyed after this body, so the idle connections are dropped while the folder and its
// databases still exist.
PickerFixture::~PickerFixture() {
    DbDetail::DropIdle();
    SetProgramFilePath(QString());
    ResetProcessState();
}

QString PickerFixture::IniPath() const {
    return dir_.Path(QStringLiteral("cw.ini"));
}

// Joins without a separator, so SysDataDir must end in one; Make sets it before the first call.
QString PickerFixture::DbPath(const QString& name) const {
    return SysDataDir + name;
}

// nth is counted down only on a match, because && stops early: for the second 北京华联 of kind 1, item
// 1 brings it to 1 and item 5 to 0, which gives 5. Without such an item the answer is 0, which is
// no item's ID.
int PickerFixture::ItemId(int bh, const QString& mc, int nth) {
    for (const Item& item : kItems) {
        if (item.bh == bh && QString::fromUtf8(item.mc) == mc && --nth == 0) {
            return item.id;
        }
    }
    return 0;
}

void PickerFixture::Make() {
    if (!dir_.Valid()) {
        error_ = QStringLiteral("no scratch folder");
        return;
    }
    SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
    dir_.WriteFile(QStringLiteral("cw.ini"), "[general]\nver=84\n");
    DataRootDir = dir_.Path();
    SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));

    DbConnection set;
    if (!set.OpenOrCreate(DbPath(QStringLiteral("cw1.mdb"))) ||
        !DbSchema::CreateTables(set, DbSchema::DbKind::AccountSet, &error_)) {
        // Either call may have failed, so both sources are joined: CreateTables is given error_,
        // while the reason for a failed OpenOrCreate has to come from the connection.
        error_ = QStringLiteral("cw1.mdb: ") + error_ + set.ErrorText();
        return;
    }
    for (const Account& a : kAccounts) {
        const QString mc = QString::fromUtf8(a.mc);
        // The values are bound, so the quote in 咨询费O'Neil needs no escaping.
        if (!set.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QString::fromLatin1(a.dm), mc, GetPyCode(mc, 1, 6), GetWbCode(mc, 1, 6),
                       a.jc, a.mj ? 1 : 0, a.lb, a.fx, a.sx},
                      &error_)) {
            return;
        }
    }
    for (const Item& item : kItems) {
        const QString mc = QString::fromUtf8(item.mc);
        // sx gets the kind as well. A null flMC becomes an empty QVariant, stored as NULL, which
        // the view's IS NULL lets through whatever the account.
        if (!set.Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, flMC) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {item.id, item.bh, mc, item.bh, GetPyCode(mc, 1, 8), GetWbCode(mc, 1, 8),
                       item.flMC ? QVariant(QString::fromLatin1(item.flMC)) : QVariant()},
                      &error_)) {
            return;
        }
    }
    std::vector<SavedQueries::Definition> lists;
    // kLists uses PARAMETERS and qp(), so it is parsed into definitions first and not run as plain
    // SQL.
    if (!SavedQueries::ParseDefinitions(QString::fromUtf8(kLists), &lists, &error_) ||
        !SavedQueries::CreateSavedQueries(set, lists, &error_)) {
        return;
    }
    set.Close();

    DbConnection sys;
    if (!sys.OpenOrCreate(DbPath(QStringLiteral("cwSys.mdb"))) ||
        !DbSchema::CreateTables(sys, DbSchema::DbKind::System, &error_)) {
        error_ = QStringLiteral("cwSys.mdb: ") + error_ + sys.ErrorText();
        return;
    }
    for (const char* phrase : kPhrases) {
        const QString mc = QString::fromUtf8(phrase);
        // The codes are made with the same arguments as for the accounts (1, 6); the items use (1,
        // 8).
        if (!sys.Exec(QStringLiteral("INSERT INTO zyGL (mc, py, wb) VALUES (?, ?, ?)"),
                      {mc, GetPyCode(mc, 1, 6), GetWbCode(mc, 1, 6)}, &error_)) {
            return;
        }
    }
    sys.Close();
}
