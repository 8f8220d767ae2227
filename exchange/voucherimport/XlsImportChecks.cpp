/*
 * Checks the account code and the auxiliary item of sheet rows against an account set, and fills
 * in what the later write needs. CheckXlsAccounts must run before CheckXlsItems, because it sets
 * the kjsx that decides whether a row needs an item and of which kind. Each check reads its table
 * once into a hash, then goes through the rows in order and stops at the first bad one. Rows
 * before that one keep the values already filled in, so a caller should use them only after a
 * pass.
 */
#include "exchange/voucherimport/XlsImportChecks.h"

#include <QHash>

#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

namespace {

// Fills the stop for a bad row and returns false, so a check can end with a single return
// statement.
bool Refuse(XlsCheckStop* stop, const QString& message, int row) {
    stop->message = message;
    stop->row = row;
    stop->databaseFailure = false;
    return false;
}

// Uses row 0 because a failed query concerns no single sheet row.
bool DbFailed(XlsCheckStop* stop, const QString& sentence, const QString& reason) {
    stop->message = DbFailureText(sentence, reason);
    stop->row = 0;
    stop->databaseFailure = true;
    return false;
}

}  // namespace

QString XlsCheckRowText(int row) {
    return QStringLiteral("请检查：第 ") + QString::number(row) + QStringLiteral(" 行");
}

// Needs no database: the code length is judged by the rule in the context alone.
bool CheckXlsCodeRule(const XlsImportContext& context, const std::vector<XlsAccountRow*>& rows,
                      XlsCheckStop* stop) {
    for (const XlsAccountRow* line : rows) {
        if (!KjdmLenFitsRule(context, line->kjdm)) {
            return Refuse(stop,
                          QStringLiteral("会计科目代码[") + line->kjdm +
                              QStringLiteral("]不符合编码规则(长度不对)！") +
                              QStringLiteral("\r\r") + XlsCheckRowText(line->row),
                          line->row);
        }
    }
    return true;
}

bool CheckXlsAccounts(const QString& dbFile, const std::vector<XlsAccountRow*>& rows,
                      const QString& unreadText, XlsCheckStop* stop) {
    DbQuery q;
    // Only accounts with a nonzero mj are loaded, so a code that exists with mj 0 is refused with
    // the same message as an unknown one.
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("select id,dm,mj,sx from kjkmGL where mj <> 0"))) {
        return DbFailed(stop, unreadText, q.ErrorText());
    }
    QHash<QString, int> accountSx;  // leaf accounts: dm -> sx
    for (q.First(); !q.Eof(); q.Next()) {
        accountSx.insert(q.AsString(QStringLiteral("dm")), q.AsInt(QStringLiteral("sx")));
    }
    for (XlsAccountRow* line : rows) {
        const auto it = accountSx.constFind(line->kjdm);
        if (it == accountSx.constEnd()) {
            return Refuse(stop,
                          QStringLiteral("会计科目代码[") + line->kjdm +
                              QStringLiteral("]不存在！") + QStringLiteral("\r\r") +
                              XlsCheckRowText(line->row) + QStringLiteral("\r\r") +
                              QStringLiteral("接收方必须先存在该会计科目代码。"),
                          line->row);
        }
        line->kjsx = *it;
    }
    return true;
}

bool CheckXlsItems(const QString& dbFile, const std::vector<XlsAccountRow*>& rows,
                   const QString& unreadText, std::vector<XlsNewItem>* newItems,
                   XlsCheckStop* stop) {
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile), QStringLiteral("select id,bh,mc,sx from fzkmGL"))) {
        return DbFailed(stop, unreadText, q.ErrorText());
    }
    struct Known {
        qint64 id = 0;
        int sx = 0;
    };
    QHash<QString, Known> items;  // "bh\nmc"
    // The number comes first and has no line break in it, so the first break always separates kind
    // from name. The same name under two kinds gives two different keys.
    const auto key = [](int bh, const QString& mc) -> QString {
        return QString::number(bh) + u'\n' + mc;
    };
    for (q.First(); !q.Eof(); q.Next()) {
        const QString k = key(q.AsInt(QStringLiteral("bh")), q.AsString(QStringLiteral("mc")));
        if (!items.contains(k)) {  // the first of equal rows, as a search from the top finds it
            items.insert(k, {q.AsInt64(QStringLiteral("id")), q.AsInt(QStringLiteral("sx"))});
        }
    }
    QHash<QString, int> added;
    for (XlsAccountRow* line : rows) {
        // An account without an attribute must have no item name. Such a row keeps its defaults:
        // fzdm1 0, fzsx 0 and newItem -1.
        if (line->kjsx == 0) {
            if (!line->item.isEmpty()) {
                return Refuse(stop,
                              QStringLiteral("代码为：") + line->kjdm +
                                  QStringLiteral("的会计科目并没有设置属性，") +
                                  QStringLiteral("\r") +
                                  QStringLiteral("那么 Excel文件中的【辅助科目名称】就应该为空！") +
                                  QStringLiteral("\r\r") + XlsCheckRowText(line->row) +
                                  QStringLiteral("\r\r") +
                                  QStringLiteral("　　　　并清除该行【辅助科目名称】的内容。"),
                              line->row);
            }
            continue;
        }
        if (line->item.isEmpty()) {
            return Refuse(stop,
                          QStringLiteral("代码为：") + line->kjdm +
                              QStringLiteral("的会计科目设置了属性，") + QStringLiteral("\r") +
                              QStringLiteral("那么 Excel文件中的【辅助科目名称】就不能为空！") +
                              QStringLiteral("\r\r") + XlsCheckRowText(line->row) +
                              QStringLiteral("\r\r") +
                              QStringLiteral("　　　　并补充该行【辅助科目名称】的内容。"),
                          line->row);
        }
        // The kind comes from the account's attribute, not from the sheet, so an item of the right
        // name but another kind is not a match.
        const int bh = KjsxToFzBh(line->kjsx);
        const QString k = key(bh, line->item);
        if (const auto it = items.constFind(k); it != items.constEnd()) {
            line->fzdm1 = it->id;
            line->fzsx = it->sx;
            continue;
        }
        auto a = added.constFind(k);
        if (a == added.constEnd()) {
            // The size before the push is the index of the new entry. Missing items A, B, A give
            // the indexes 0, 1, 0 and two entries, so an item used on many rows is collected once.
            a = added.insert(k, static_cast<int>(newItems->size()));
            newItems->push_back({bh, line->item});
        }
        line->newItem = *a;  // sx 0
    }
    return true;
}
