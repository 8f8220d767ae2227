#include "core/dialogs/tests/PickerFixture.h"

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "core/text/MyStrUtils.h"
#include "tests/support/AccountSetFixture.h"

namespace {

struct Account {
    const char* dm;
    const char* mc;
    int jc;
    bool mj;
    int sx;
};

const Account kAccounts[] = {
    {"6601", "销售费用", 1, false, 0},       {"6601001", "广告费", 2, true, 0},
    {"6601002", "展览费", 2, true, 0},       {"6601003", "运输费", 2, true, 0},
    {"6601004", "装卸费", 2, true, 0},       {"6601005", "包装费", 2, true, 0},
    {"6601006", "保险费", 2, true, 0},       {"6601007", "差旅费", 2, true, 6},
    {"6601008", "邮电费", 2, true, 0},       {"6601009", "租赁费", 2, true, 0},
    {"6601010", "修理费", 2, true, 0},       {"6601011", "样品费", 2, true, 0},
    {"6601012", "咨询费O'Neil", 2, true, 0},
};

struct Item {
    int id;
    int bh;
    const char* mc;
};

const Item kItems[] = {{12, 1, "华东公司"}, {13, 3, "钢板"}, {14, 3, "钢管"}};

const char* const kPhraseTexts[] = {"提现",     "报销差旅费", "收到货款", "支付货款",
                                    "发放工资", "北京出差",   "北京会议"};

}  // namespace

PickerFixture::PickerFixture() {
    ResetProcessState();
    Make();
}

PickerFixture::~PickerFixture() {
    DbDetail::DropIdle();
    SetProgramFilePath(QString());
    ResetProcessState();
}

QString PickerFixture::IniPath() const {
    return dir_.Path(QStringLiteral("cw.ini"));
}

QString PickerFixture::DbPath(const QString& name) const {
    return SysDataDir + name;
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

    if (!TestSupport::MakeFixtureAccountSet(DbPath(QStringLiteral("cw1.mdb")), &error_)) {
        if (error_.isEmpty()) {
            error_ = QStringLiteral("cw1.mdb could not be made");
        }
        return;
    }
    DbConnection set;
    if (!set.Open(DbPath(QStringLiteral("cw1.mdb")))) {
        error_ = set.ErrorText();
        return;
    }
    for (const Account& a : kAccounts) {
        const QString mc = QString::fromUtf8(a.mc);
        if (!set.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                                     "VALUES (?, ?, ?, ?, ?, ?, 5, 0, ?)"),
                      {QString::fromLatin1(a.dm), mc, GetPyCode(mc, 1, 6), GetWbCode(mc, 1, 6),
                       a.jc, a.mj ? 1 : 0, a.sx},
                      &error_)) {
            return;
        }
    }
    for (const Item& item : kItems) {
        const QString mc = QString::fromUtf8(item.mc);
        if (!set.Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb) "
                                     "VALUES (?, ?, ?, 0, ?, ?)"),
                      {item.id, item.bh, mc, GetPyCode(mc, 1, 8), GetWbCode(mc, 1, 8)}, &error_)) {
            return;
        }
    }
    set.Close();

    DbConnection sys;
    if (!sys.OpenOrCreate(DbPath(QStringLiteral("cwSys.mdb"))) ||
        !DbSchema::CreateTables(sys, DbSchema::DbKind::System, &error_)) {
        error_ = QStringLiteral("cwSys.mdb: ") + error_ + sys.ErrorText();
        return;
    }
    for (const char* phrase : kPhraseTexts) {
        const QString mc = QString::fromUtf8(phrase);
        if (!sys.Exec(QStringLiteral("INSERT INTO zyGL (mc, py, wb) VALUES (?, ?, ?)"),
                      {mc, GetPyCode(mc, 1, 6), GetWbCode(mc, 1, 6)}, &error_)) {
            return;
        }
    }
    sys.Close();
}

Select2Request KindOneItemsRequest() {
    Select2Request request;
    request.Key = QStringLiteral("pzsr_fz");
    request.DbFile = QStringLiteral("cw1.mdb");
    request.Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
    request.Param1 = QStringLiteral("1");
    request.Param2 = QStringLiteral("1122");
    request.SxField.clear();
    request.ZtName = QStringLiteral("测试账套");
    return request;
}

Select2Request SummaryPhrasesRequest() {
    Select2Request request;
    request.Key = QStringLiteral("pzsr_zy");
    request.DbFile = QStringLiteral("cwSys.mdb");
    request.Sql = QStringLiteral("select py,wb,mc from zyGL order by py");
    request.SxField.clear();
    request.KindField.clear();
    return request;
}
