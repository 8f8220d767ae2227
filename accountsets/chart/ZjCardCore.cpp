#include "accountsets/chart/ZjCardCore.h"

#include "core/base/Codes.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace {

QString Text(const DbQuery& q, const QString& field) {
    return q.IsNull(field) ? QString() : q.AsString(field);
}

// A whole-number field as the grid shows it (empty for Null).
QString Whole(const DbQuery& q, const QString& field) {
    return q.IsNull(field) ? QString() : QString::number(q.AsInt64(field));
}

// A number field as plain text (empty for Null).
QString Number(const DbQuery& q, const QString& field) {
    if (q.IsNull(field)) {
        return QString();
    }
    return QString::number(q.AsDouble(field), 'g', 15);
}

const QString kNote = QStringLiteral(
    "\r\n注：如果无法在辅助科目列选择相应的内容，\r\n　　须先再选择会计科目，才能选择对应的辅助科目！");

}  // namespace

QStringList ZjTitles() {
    return {QStringLiteral("行号"),
            QStringLiteral("ID"),
            QStringLiteral("修改标记"),
            QStringLiteral("new_kjdm"),
            QStringLiteral("new_fdzm1"),
            QStringLiteral("kjsx"),
            QStringLiteral("fzsx"),
            QStringLiteral("资产名称"),
            QStringLiteral("计量单位"),
            QStringLiteral("备注"),
            QStringLiteral("开始折旧年"),
            QStringLiteral("月"),
            QStringLiteral("最后折旧年"),
            QStringLiteral("月"),
            QStringLiteral("每计量单位每月折旧额"),
            QStringLiteral("折旧费计入的会计科目"),
            QStringLiteral("折旧费计入的辅助科目"),
            QStringLiteral("资产编号"),
            QStringLiteral("资产类别"),
            QStringLiteral("生产厂家"),
            QStringLiteral("购买年"),
            QStringLiteral("月"),
            QStringLiteral("预计使用年限"),
            QStringLiteral("预计残值"),
            QStringLiteral("使用部门"),
            QStringLiteral("使用状态")};
}

std::vector<int> ZjWidths() {
    return {35, -1,  -1,  -1,  -1, -1, -1, 180, 60, 80, 70, 35, 70,
            35, 140, 220, 160, 80, 80, 80, 80,  80, 80, 80, 80, 80};
}

int ZjNumberKind(int col, int* maxDecimals) {
    switch (col) {
        case kZjY1:
        case kZjM1:
        case kZjY2:
        case kZjM2:
        case kZjBuyY:
        case kZjBuyM:
        case kZjUseY:
            *maxDecimals = 0;
            return 1;
        case kZjPerPer:
        case kZjResiV:
            *maxDecimals = 2;
            return 3;
        default:
            *maxDecimals = 0;
            return 0;
    }
}

bool ReadZjRows(const QString& dbFile, std::vector<QStringList>* rows, ZjLists* lists,
                QString* error) {
    rows->clear();
    *lists = {};
    const QString db = GetDbFullName(dbFile);
    DbQuery km;
    if (!km.Open(db, QStringLiteral("select * from kjkmEndALL order by dm"))) {
        *error = km.ErrorText();
        return false;
    }
    for (km.First(); !km.Eof(); km.Next()) {
        lists->accounts.insert(
            Text(km, QStringLiteral("dm")).trimmed(),
            {Text(km, QStringLiteral("mc")).trimmed(), Whole(km, QStringLiteral("sx"))});
    }
    DbQuery fz;
    if (!fz.Open(db, QStringLiteral("select id,bh,mc,sx,py from fzkmGL order by py"))) {
        *error = fz.ErrorText();
        return false;
    }
    QHash<qint64, size_t> itemIndex;
    for (fz.First(); !fz.Eof(); fz.Next()) {
        ZjItem item{fz.AsInt64(QStringLiteral("id")), Whole(fz, QStringLiteral("bh")),
                    Text(fz, QStringLiteral("mc")), Whole(fz, QStringLiteral("sx"))};
        itemIndex.insert(item.id, lists->items.size());
        lists->items.push_back(item);
    }
    DbQuery cards;
    if (!cards.Open(db, QStringLiteral("select * from fzkmGL where (bh=13) or (bh=14) "
                                       "order by bh,py"))) {
        *error = cards.ErrorText();
        return false;
    }
    for (cards.First(); !cards.Eof(); cards.Next()) {
        QStringList row;
        for (int c = 0; c < kZjColCount; ++c) {
            row << QString();
        }
        row[kZjRowNo] = QString::number(rows->size() + 1);
        row[kZjId] = QString::number(cards.AsInt64(QStringLiteral("ID")));
        row[kZjMc] = Text(cards, QStringLiteral("mc"));
        row[kZjDwmc] = Text(cards, QStringLiteral("dwmc"));
        row[kZjBz] = Text(cards, QStringLiteral("bz"));
        row[kZjY1] = Whole(cards, QStringLiteral("f_y1"));
        row[kZjM1] = Whole(cards, QStringLiteral("f_m1"));
        row[kZjY2] = Whole(cards, QStringLiteral("f_y2"));
        row[kZjM2] = Whole(cards, QStringLiteral("f_m2"));
        row[kZjPerPer] = Number(cards, QStringLiteral("f_per_per"));
        row[kZjNo] = Text(cards, QStringLiteral("f_no"));
        row[kZjLb] = Text(cards, QStringLiteral("f_lb"));
        row[kZjFirm] = Text(cards, QStringLiteral("f_firm"));
        row[kZjBuyY] = Whole(cards, QStringLiteral("f_buy_y"));
        row[kZjBuyM] = Whole(cards, QStringLiteral("f_buy_m"));
        row[kZjUseY] = Whole(cards, QStringLiteral("f_use_y"));
        row[kZjResiV] = Number(cards, QStringLiteral("f_resi_v"));
        row[kZjDepart] = Text(cards, QStringLiteral("f_depart"));
        row[kZjStatus] = Text(cards, QStringLiteral("f_status"));
        const QString code = Text(cards, QStringLiteral("f_kjdm"));
        const auto account = lists->accounts.constFind(code.left(20).trimmed());
        if (!code.isEmpty() && account != lists->accounts.constEnd()) {
            row[kZjKmText] = code + QStringLiteral("  ") + account->mc;
            row[kZjKjsx] = account->sx;
        } else {
            row[kZjKmText] = code;
            row[kZjKjsx] = QStringLiteral("0");
        }
        row[kZjKjdm] = code;
        const qint64 item =
            cards.IsNull(QStringLiteral("f_fzdm1")) ? 0 : cards.AsInt64(QStringLiteral("f_fzdm1"));
        if (item > 0 && itemIndex.contains(item)) {
            const ZjItem& found = lists->items[itemIndex.value(item)];
            row[kZjFzText] = found.mc;
            row[kZjFzsx] = found.sx;
        }
        row[kZjFzdm1] = QString::number(item);
        rows->push_back(row);
    }
    return true;
}

QString ZjItemKind(const QString& attribute) {
    if (attribute == QStringLiteral("2")) {
        return QStringLiteral("1");
    }
    if (attribute == QStringLiteral("4")) {
        return QStringLiteral("3");
    }
    if (attribute == QStringLiteral("14")) {
        return QStringLiteral("13");
    }
    return attribute;
}

void ZjDeleteKey(QStringList& row, int col) {
    if (col == kZjKmText) {
        row[kZjMark] = QStringLiteral("*");
        row[kZjKjdm].clear();
        row[kZjKjsx] = QStringLiteral("0");
        row[kZjFzdm1] = QStringLiteral("0");
        row[kZjFzsx] = QStringLiteral("0");
        row[kZjFzText].clear();
        row[kZjKmText].clear();
    } else if (col == kZjFzText) {
        row[kZjMark] = QStringLiteral("*");
        row[kZjFzdm1] = QStringLiteral("0");
        row[kZjFzsx] = QStringLiteral("0");
        row[kZjFzText].clear();
    } else {
        row[kZjMark] = QStringLiteral("*");
    }
}

bool ZjTakeAccount(QStringList& row, const QString& dm, const QString& mc, const QString& sx,
                   int lb) {
    if (lb != ToCode(KmLb::Cost) && lb != ToCode(KmLb::Expenses)) {
        ShowInformation(QStringLiteral("只能选择成本、费用类科目！"));
        return false;
    }
    row[kZjKjdm] = dm;
    row[kZjKjsx] = sx;
    row[kZjKmText] = dm + QStringLiteral("  ") + mc;
    row[kZjFzdm1] = QStringLiteral("0");
    row[kZjFzsx] = QStringLiteral("0");
    row[kZjFzText].clear();
    row[kZjMark] = QStringLiteral("*");
    return true;
}

void ZjTakeItem(QStringList& row, const QString& id, const QString& sx, const QString& mc) {
    row[kZjFzdm1] = id;
    row[kZjFzsx] = sx;
    row[kZjFzText] = mc;
    row[kZjMark] = QStringLiteral("*");
}

bool ValidateZjRows(std::vector<QStringList>& rows, const ZjLists& lists, int* failedRow) {
    if (rows.empty() || (rows.size() == 1 && rows[0][kZjId].trimmed().isEmpty()) ||
        rows[0][kZjMc].trimmed().isEmpty()) {
        return false;
    }
    for (QStringList& row : rows) {
        if (row[kZjKmText].trimmed().isEmpty()) {
            row[kZjKjsx] = QStringLiteral("0");
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        const QString n = QString::number(i + 1);
        const QString a = row[kZjKmText];
        QString sx = row[kZjKjsx].trimmed();
        if (sx.isEmpty()) {
            sx = QStringLiteral("0");
        }
        const QString item = row[kZjFzText].trimmed();
        const QString mismatch = QStringLiteral("会计科目与辅助科目不匹配！\r\n第 ") + n +
                                 QStringLiteral(" 行的会计科目：") + a + QStringLiteral("\r\n");
        QString message;
        if (sx == QStringLiteral("0")) {
            if (!item.isEmpty()) {
                message = mismatch +
                          QStringLiteral("没有属性，但辅助科目列却有内容！不对！请更改。") +
                          QStringLiteral("\n\n") + kNote;
            }
        } else if (item.isEmpty()) {
            message = mismatch + QStringLiteral("有属性，但辅助科目列却没有内容！不对！请选择。") +
                      QStringLiteral("\n\n") + kNote;
        } else if (sx == QStringLiteral("4") || sx == QStringLiteral("14")) {
            message = QStringLiteral("[折旧计入的会计科目]，\r\n第 ") + n +
                      QStringLiteral(" 行的会计科目：") + a + QStringLiteral("\r\n") +
                      QStringLiteral("其属性不能是：[实物加数量]或[固定资产(原值)]！请更改。");
        } else {
            const QString wanted = ZjItemKind(sx);
            QString kind = QStringLiteral("0");
            for (const ZjItem& it : lists.items) {
                if (it.mc == row[kZjFzText] && it.bh == wanted) {
                    kind = it.bh;
                    break;
                }
            }
            QString what;
            if ((sx == QStringLiteral("1") || sx == QStringLiteral("2")) &&
                kind != QStringLiteral("1") && kind != QStringLiteral("2")) {
                what = QStringLiteral("属性为户头或日记账，但辅助科目列的内容却不是户头！请更改。");
            } else if (sx == QStringLiteral("3") && kind != QStringLiteral("3") &&
                       kind != QStringLiteral("4")) {
                what = QStringLiteral("属性为实物，但辅助科目列的内容却不是实物！请更改。");
            } else if (sx == QStringLiteral("13") && kind != QStringLiteral("13") &&
                       kind != QStringLiteral("14")) {
                what = QStringLiteral("属性为固定资产，但辅助科目列的内容却不是固定资产！请更改。");
            } else if ((sx == QStringLiteral("5") || sx == QStringLiteral("6") ||
                        sx == QStringLiteral("7")) &&
                       kind != sx) {
                what = QStringLiteral("属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。");
            }
            if (!what.isEmpty()) {
                message = mismatch + what + QStringLiteral("\n\n") + kNote;
            }
        }
        if (!message.isEmpty()) {
            ShowInformation(message);
            if (failedRow) {
                *failedRow = static_cast<int>(i + 1);
            }
            return false;
        }
    }
    return true;
}

int ZjWholeNumber(const QString& text) {
    const QString t = text.trimmed();
    int end = 0;
    while (end < t.size() && end < 9 && t.at(end).isDigit()) {
        ++end;
    }
    return end == 0 ? 0 : t.left(end).toInt();
}

double ZjAmount(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

bool SaveZjRows(const QString& dbFile, const std::vector<QStringList>& rows, int* written,
                QString* error) {
    *written = 0;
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
    for (const QStringList& row : rows) {
        if (row[kZjMark].trimmed() != QStringLiteral("*") || row[kZjId].trimmed().isEmpty()) {
            continue;
        }
        const QString item =
            row[kZjFzdm1].trimmed().isEmpty() ? QStringLiteral("0") : row[kZjFzdm1].trimmed();
        const QVariantList values{
            row[kZjKjdm],
            ZjWholeNumber(item),
            row[kZjDwmc],
            row[kZjBz],
            row[kZjNo],
            row[kZjLb],
            row[kZjFirm],
            row[kZjDepart],
            row[kZjStatus],
            ZjWholeNumber(row[kZjY1]),
            ZjWholeNumber(row[kZjM1]),
            ZjWholeNumber(row[kZjY2]),
            ZjWholeNumber(row[kZjM2]),
            ZjWholeNumber(row[kZjBuyY]),
            ZjWholeNumber(row[kZjBuyM]),
            ZjWholeNumber(row[kZjUseY]),
            ZjAmount(row[kZjPerPer]),
            ZjAmount(row[kZjResiV]),
            row[kZjId].trimmed().toLongLong(),
        };
        if (!conn.Exec(
                QStringLiteral("update fzkmGL set f_kjdm = ?, f_fzdm1 = ?, dwmc = ?, bz = ?, "
                               "f_no = ?, f_lb = ?, f_firm = ?, f_depart = ?, f_status = ?, "
                               "f_y1 = ?, f_m1 = ?, f_y2 = ?, f_m2 = ?, f_buy_y = ?, "
                               "f_buy_m = ?, f_use_y = ?, f_per_per = ?, f_resi_v = ? "
                               "where ID = ?"),
                values, error)) {
            return false;
        }
        *written += conn.ChangedRows();
    }
    if (!tx.Commit()) {
        *error = tx.ErrorText();
        return false;
    }
    return true;
}

QString DspGdzcHeading(const QString& year, const QString& month, const QString& mc) {
    return QStringLiteral("截至") + year + QStringLiteral("年") + month + QStringLiteral("月，[ ") +
           mc + QStringLiteral(" ]的信息如下：");
}

bool DspGdzcLines(const QString& dbFile, const QString& year, const QString& month,
                  const QString& id, QStringList* lines, QString* error) {
    lines->clear();
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("select * from gdzc_pcb where (gdzcJE>0) and (netValue>0) and "
                               "(id = ?)"),
                {year.trimmed(), month.trimmed(), QStringLiteral("0"), id.trimmed()})) {
        *error = q.ErrorText();
        return false;
    }
    if (q.IsEmpty()) {
        *lines =
            QStringList{QStringLiteral(" 该固定资产尚未发生业务、或尚未录入初始余额，"),
                        QString(),
                        QStringLiteral("●账套启用时，初始数量应在[基础设置-初始余额输入]中录入，"),
                        QString(),
                        QStringLiteral("●平时数量的增减，应在输入凭证时录入，"),
                        QString(),
                        QStringLiteral("●计提折旧时，折旧额＝"),
                        QString(),
                        QStringLiteral("　截至计提折旧年月时的盘存数量×每计量单位的月折旧额")};
        return true;
    }
    q.First();
    const struct {
        const char16_t* caption;
        const char* field;
    } fields[] = {{u"● 数　　量 ＝", "gdzcSL"},
                  {u"● 单　　价 ＝", "gdzcDJ"},
                  {u"● 总　原值 ＝", "gdzcJE"},
                  {u"● 累计折旧 ＝", "ljzjJE"},
                  {u"● 净　　值 ＝", "netValue"}};
    for (const auto& f : fields) {
        if (!lines->isEmpty()) {
            lines->append(QString());
        }
        const double v = RoundTo(q.AsDouble(QString::fromLatin1(f.field)), 2);
        lines->append(QString::fromUtf16(f.caption) + FormatAmount(v));
    }
    return true;
}
