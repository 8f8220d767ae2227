#include "accountsets/chart/FzkmEditCore.h"

#include <QVariantList>

#include "accountsets/chart/JcKjFzCore.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"

namespace {

QString Codes8(const QString& mc, bool wubi) {
    return wubi ? GetWbCode(mc.trimmed(), 1, 8) : GetPyCode(mc.trimmed(), 1, 8);
}

}  // namespace

FzkmFields FzkmFieldsOfGridRow(const QStringList& cells, int kind) {
    const auto cell = [&](int col) { return cells.value(col); };
    FzkmFields f;
    f.kind = kind;
    f.mc = cell(1);
    if (kind == 5) {
        f.dwmc = cell(2);
        f.bz = cell(12);
        f.wb = 1;
        return f;
    }
    f.wbMc = cell(3);
    f.dwmc = cell(4);
    f.address = cell(5);
    f.bankDetail = cell(6);
    f.bankNo = cell(7);
    f.ren = cell(8);
    f.tel = cell(9);
    f.fax = cell(10);
    f.eMail = cell(11);
    f.bz = cell(12);
    f.wb = !f.wbMc.isEmpty() && f.wbMc != QStringLiteral("人民币") ? 0 : 1;
    if (f.wbMc == kFzkmNoCurrencyName) {
        // The grid's mark of a missing name is no name: the editor asks for one.
        f.wbMc.clear();
    }
    return f;
}

bool CheckFzkmFields(const QString& dbFile, int mode, qint64 oldId, const QString& oldMc,
                     FzkmFields* f) {
    auto refuse = [](const QString& text) {
        ShowWarning(text);
        return false;
    };
    if (mode == 0 && f->kind < 0) {
        return refuse(QStringLiteral("请选择一个辅助科目类别。"));
    }
    if (f->mc.isEmpty()) {
        return refuse(QStringLiteral("名称不能为空！"));
    }
    if (f->mc.contains(QLatin1Char('*')) || f->mc.contains(QLatin1Char('%'))) {
        return refuse(QStringLiteral(
            "名称里不要包含　*　%\r否则今后在运行一些地方时可能出错！\r\r"
            "( 注：名称中需要 % 时，可用 ％ 替代即可，\r      ％为汉字全角状态下输入的 % )"));
    }
    if (f->wb != 0) {
        f->wbMc.clear();
    } else if (f->wbMc.trimmed().isEmpty()) {
        return refuse(QStringLiteral("选择了外币，就必须输入外币名称！"));
    }
    const bool renamed = mode == 2 && f->mc != oldMc;
    if (renamed) {
        QString error;
        const bool used =
            GetSqlRecordCount(dbFile,
                              QStringLiteral("select 1 where exists (select 1 from pzGL where "
                                             "fzdm1 = ?) or exists (select 1 from yeGL where "
                                             "fzdm1 = ?)"),
                              {oldId, oldId}, &error) > 0;
        if (!error.isEmpty()) {
            return refuse(error);
        }
        if (used &&
            !AskYesNo(QStringLiteral("将【") + oldMc + QStringLiteral("】改为【") + f->mc +
                      QStringLiteral("】") + QStringLiteral("\n\n") +
                      QStringLiteral("以前用过的这个旧名称也将全部变成改后的名称，确定吗？"))) {
            return false;
        }
    }
    if (mode == 0 || renamed) {
        // The kind condition is built from constants; the name is a bound value.
        QString error;
        const int same = GetSqlRecordCount(
            dbFile,
            QStringLiteral("select ID from fzkmGL where trim(mc) = ? and ") + FzLbFilter(f->kind),
            {f->mc}, &error);
        if (!error.isEmpty()) {
            return refuse(error);
        }
        if (same > 0) {
            return refuse(f->mc + QStringLiteral("\n\n") +
                          (mode == 0
                               ? QStringLiteral("该辅助科目已经有了，不能再增加！")
                               : QStringLiteral("修改后的这个辅助科目已经有了，不能重名了！")));
        }
    }
    return true;
}

bool SaveFzkm(const QString& dbFile, int mode, qint64 oldId, const FzkmFields& f, qint64* newId) {
    QVariantList values = {f.mc,
                           f.dwmc,
                           f.wbMc,
                           f.address,
                           f.bankDetail,
                           f.bankNo,
                           f.ren,
                           f.tel,
                           f.fax,
                           f.eMail,
                           f.bz,
                           f.wb == 0 ? 1 : 0,
                           Codes8(f.mc, false),
                           Codes8(f.mc, true)};
    DbConnection conn;
    QString error;
    bool ok = conn.Open(GetDbFullName(dbFile));
    if (!ok) {
        error = conn.ErrorText();
    } else if (mode == 2) {
        ok = conn.Exec(QStringLiteral("UPDATE fzkmGL SET mc = ?, dwmc = ?, wbMC = ?, address = ?, "
                                      "bankDetail = ?, bankNO = ?, ren = ?, tel = ?, fax = ?, "
                                      "eMail = ?, bz = ?, sx = ?, py = ?, wb = ? WHERE ID = ?"),
                       values + QVariantList{oldId}, &error);
        if (ok && conn.ChangedRows() == 0) {
            // Another program copy deleted the item since it was read.
            ok = false;
            error = QStringLiteral("该辅助科目已经不存在（可能已被删除），没有保存。");
        }
    } else {
        ok = conn.Exec(QStringLiteral("INSERT INTO fzkmGL (mc, dwmc, wbMC, address, bankDetail, "
                                      "bankNO, ren, tel, fax, eMail, bz, sx, py, wb, bh) VALUES "
                                      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values + QVariantList{FzLbBh(f.kind)}, &error);
        if (ok && newId) {
            *newId = conn.LastInsertId();
        }
    }
    if (!ok) {
        ShowError(DbFailureText(QStringLiteral("保存失败！"), error));
        return false;
    }
    ShowInformation(QStringLiteral("保存成功！"));
    return true;
}
