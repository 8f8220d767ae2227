#include "accountsets/chart/JcKjFzCore.h"

#include <algorithm>
#include <map>

#include "core/base/Codes.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"

namespace {

QString Text(const DbRecord& r, const char* field) {
    return r.AsString(QString::fromLatin1(field));
}

// A number as the grid shows it: the shortest general form.
QString Num(const DbRecord& r, const char* field) {
    if (r.IsNull(QString::fromLatin1(field))) {
        return QString();
    }
    return QString::number(r.AsDouble(QString::fromLatin1(field)), 'g', 15);
}

}  // namespace

QStringList FzLbCaptions() {
    return {QStringLiteral("户头"), QStringLiteral("实物"), QStringLiteral("项目"),
            QStringLiteral("部门"), QStringLiteral("单位"), QStringLiteral("固定资产")};
}

QString FzLbFilter(int kind) {
    switch (kind) {
        case 0:
            return QStringLiteral(" ((bh = 1) or (bh = 2)) ");
        case 1:
            return QStringLiteral(" ((bh = 3) or (bh = 4)) ");
        case 2:
            return QStringLiteral(" (bh = 5) ");
        case 3:
            return QStringLiteral(" (bh = 6) ");
        case 4:
            return QStringLiteral(" (bh = 7) ");
        case 5:
            return QStringLiteral(" ((bh =13) or (bh =14)) ");
        default:
            return QStringLiteral(" (bh = -1) ");
    }
}

int FzLbOfBh(int bh) {
    switch (static_cast<FzBh>(bh)) {
        case FzBh::Account:
        case FzBh::Journal:
            return 0;
        case FzBh::Goods:
        case FzBh::GoodsWithQuantity:
            return 1;
        case FzBh::Project:
            return 2;
        case FzBh::Department:
            return 3;
        case FzBh::Unit:
            return 4;
        case FzBh::FixedAssetDepreciation:
        case FzBh::FixedAssetCost:
            return 5;
    }
    return -1;
}

int FzLbOfKjsx(int sx) {
    // An attribute is served by the kind of its own number (Codes.h).
    return sx > ToCode(Kjsx::None) ? FzLbOfBh(sx) : -1;
}

int FzLbBh(int kind) {
    static const int codes[kFzLbCount] = {
        ToCode(FzBh::Account),    ToCode(FzBh::Goods), ToCode(FzBh::Project),
        ToCode(FzBh::Department), ToCode(FzBh::Unit),  ToCode(FzBh::FixedAssetDepreciation)};
    return kind >= 0 && kind < kFzLbCount ? codes[kind] : 0;
}

int FzLbOfKjsxName(const QString& name) {
    for (int sx : {1, 2, 3, 4, 5, 6, 7, 13, 14}) {
        if (name == GetKjsxName(sx, true)) {
            return FzLbOfKjsx(sx);
        }
    }
    return -1;
}

QStringList KjkmGridTitles() {
    return {QStringLiteral("行号"), QStringLiteral("科目代码"), QStringLiteral("科目名称"),
            QStringLiteral("属性"), QStringLiteral("类别"),     QStringLiteral("方向"),
            QStringLiteral("货币"), QStringLiteral("末级"),     QStringLiteral("备注")};
}

std::vector<int> KjkmGridWidths() {
    return {30, 110, 180, 90, 40, 40, 40, 40, 120};
}

QStringList KjkmGridRow(const DbRecord& r, int rowNo) {
    static const QStringList lbNames = {QStringLiteral("资产"), QStringLiteral("负债"),
                                        QStringLiteral("权益"), QStringLiteral("收入"),
                                        QStringLiteral("成本")};
    const int jc = r.AsInt(QStringLiteral("jc"));
    const int lb = r.AsInt(QStringLiteral("lb"));
    return {QString::number(rowNo),
            Text(r, "dm").trimmed(),
            QString(std::max(0, jc - 1) * 4, QLatin1Char(' ')) + Text(r, "mc"),
            GetKjsxName(r.AsInt(QStringLiteral("sx")), true),
            lb >= 0 && lb < lbNames.size() ? lbNames.at(lb) : QStringLiteral("费用"),
            r.AsInt(QStringLiteral("fx")) == 0 ? QStringLiteral("借方") : QStringLiteral("贷方"),
            r.AsBool(QStringLiteral("hb")) ? QStringLiteral("是") : QString(),
            r.AsBool(QStringLiteral("mj")) ? QStringLiteral("是") : QString(),
            Text(r, "bz")};
}

QStringList FzkmGridTitles(int kind) {
    if (kind == 5) {
        return {QStringLiteral("行号"),
                QStringLiteral("名称"),
                QStringLiteral("计量单位"),
                QStringLiteral("起止折旧年月"),
                QStringLiteral("月折旧额"),
                QStringLiteral("折旧费计入会计科目"),
                QStringLiteral("折旧费计入辅助科目"),
                QStringLiteral("购买年月"),
                QStringLiteral("生产厂商"),
                QStringLiteral("预计使用年限"),
                QStringLiteral("预计净残值"),
                QStringLiteral("使用部门"),
                QStringLiteral("备注"),
                QStringLiteral("ID")};
    }
    return {QStringLiteral("行号"),   QStringLiteral("名称"),     QStringLiteral("是否被专用"),
            QStringLiteral("币种"),   QStringLiteral("计量单位"), QStringLiteral("地址"),
            QStringLiteral("开户行"), QStringLiteral("账号"),     QStringLiteral("联系人"),
            QStringLiteral("电话"),   QStringLiteral("传真"),     QStringLiteral("eMAIL"),
            QStringLiteral("备注"),   QStringLiteral("ID")};
}

std::vector<int> FzkmGridWidths(int kind) {
    if (kind == 5) {
        std::vector<int> widths(14, 100);
        widths[0] = 35;
        widths[1] = 185;
        widths[2] = 60;
        widths[13] = 0;
        return widths;
    }
    const bool goods = kind == 1;
    const bool holder = kind == 0;
    const bool project = kind == 2;
    const bool unit = kind == 4;
    return {35,
            185,
            100,
            goods ? -1 : 60,
            goods ? 60 : -1,
            unit ? 150 : -1,
            holder || unit ? 120 : -1,
            holder || unit ? 100 : -1,
            project || unit ? 100 : -1,
            project || unit ? 100 : -1,
            project || unit ? 100 : -1,
            project || unit ? 100 : -1,
            100,
            0};
}

QStringList FzkmGridRow(const DbRecord& r, int kind, int rowNo) {
    const QString id = Text(r, "ID");
    if (kind == 5) {
        return {QString::number(rowNo),
                Text(r, "mc"),
                Text(r, "dwmc"),
                Text(r, "f_y1") + QStringLiteral(".") + Text(r, "f_m1") + QStringLiteral("～") +
                    Text(r, "f_y2") + QStringLiteral(".") + Text(r, "f_m2"),
                Num(r, "f_per_per"),
                Text(r, "f_kjdm"),
                Text(r, "f_fzdm1"),
                Text(r, "f_buy_y") + QStringLiteral(".") + Text(r, "f_buy_m"),
                Text(r, "f_firm"),
                Text(r, "f_use_y"),
                Num(r, "f_resi_v"),
                Text(r, "f_depart"),
                Text(r, "bz"),
                id};
    }
    const QString flMC = Text(r, "flMC");
    QString currency;
    if (r.AsInt(QStringLiteral("sx")) == 1) {
        currency = Text(r, "wbMC").trimmed();
        if (currency.isEmpty()) {
            currency = kFzkmNoCurrencyName;
        }
    }
    return {QString::number(rowNo),
            Text(r, "mc"),
            flMC.isEmpty() ? QString() : QStringLiteral("已被[") + flMC + QStringLiteral("]专用"),
            currency,
            Text(r, "dwmc"),
            Text(r, "address"),
            Text(r, "bankDetail"),
            Text(r, "bankNO"),
            Text(r, "ren"),
            Text(r, "tel"),
            Text(r, "fax"),
            Text(r, "eMail"),
            Text(r, "bz"),
            id};
}

ClickedAccountHint HintForClickedAccount(const QString& code, const QString& name,
                                         const QString& attributeName, int kind) {
    ClickedAccountHint hint;
    if (code.isEmpty()) {
        return hint;
    }
    if (attributeName.isEmpty()) {
        hint.fz1 = QStringLiteral("△[") + code + QStringLiteral(" ") + name +
                   QStringLiteral("]未设置任何属性，");
        hint.fz2 = QStringLiteral("　　　　故不能使用以下任何的辅助科目");
        return hint;
    }
    hint.canUse = true;
    QString kindName = attributeName;
    if (kind == 0 || kind == 1 || kind == 5) {
        kindName = FzLbCaptions().at(kind);
    }
    hint.fz1 = QStringLiteral("△[") + code + QStringLiteral(" ") + name +
               QStringLiteral("]的属性为：【") + attributeName + QStringLiteral("】");
    hint.fz2 =
        QStringLiteral("　　　　故可以使用以下【") + kindName + QStringLiteral("】中的所有名称");
    return hint;
}

QString ReservedKjkmLine(const QString& dm, const QString& mc, int sx) {
    return dm.trimmed().leftJustified(20, QLatin1Char(' '), true) + mc +
           QString(100, QLatin1Char(' ')) + QString::number(sx);
}

void ParseReservedKjkmLine(const QString& line, QString* dm, int* sx) {
    *dm = line.left(20).trimmed();
    qsizetype start = line.size();
    while (start > 0 && line.at(start - 1).isDigit()) {
        --start;
    }
    *sx = line.mid(start).toInt();
}

std::vector<std::pair<qint64, QString>> ReservedChanges(const std::vector<ReservableItem>& items,
                                                        const QStringList& lines,
                                                        const std::vector<bool>& ticked,
                                                        const QString& code) {
    std::map<qint64, QString> current;
    for (const ReservableItem& item : items) {
        current[item.id] = item.flMC;
    }
    std::map<qint64, QString> changed;
    for (int i = 0; i < lines.size(); ++i) {
        const bool tick = i < static_cast<int>(ticked.size()) && ticked[i];
        for (const ReservableItem& item : items) {
            if (item.mc != lines.at(i)) {
                continue;
            }
            const QString flMC = current[item.id].trimmed();
            if (tick && flMC != code) {
                current[item.id] = code;
                changed[item.id] = code;
            } else if (!tick && flMC == code) {
                current[item.id] = QString();
                changed[item.id] = QString();
            }
        }
    }
    std::vector<std::pair<qint64, QString>> result;
    for (const ReservableItem& item : items) {
        const auto it = changed.find(item.id);
        if (it != changed.end() && it->second != item.flMC.trimmed()) {
            result.emplace_back(item.id, it->second);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool WriteReservedChanges(const QString& dbFile,
                          const std::vector<std::pair<qint64, QString>>& changes, QString* error) {
    if (changes.empty()) {
        return true;
    }
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        *error = conn.ErrorText();
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        *error = tx.ErrorText();
        return false;
    }
    for (const auto& [id, flMC] : changes) {
        if (!conn.Exec(QStringLiteral("UPDATE fzkmGL SET flMC = ? WHERE ID = ?"), {flMC, id},
                       error)) {
            return false;
        }
    }
    if (!tx.Commit()) {
        *error = tx.ErrorText();
        return false;
    }
    return true;
}
