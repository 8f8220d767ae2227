#include "books/RjzCore.h"

#include "books/BookText.h"
#include "books/LedgerRows.h"
#include "books/MxLedgerCore.h"
#include "core/base/Codes.h"
#include "core/db/MyDBUtils.h"

namespace RjzLedger {

QStringList Heads() {
    QStringList heads = MxLedger::Heads().mid(0, 7);
    heads << QStringLiteral("对方单位") << QStringLiteral("票据类型") << QStringLiteral("票据号码")
          << QStringLiteral("借方") << QStringLiteral("贷方") << QStringLiteral("余额");
    while (heads.size() < kColCount) {
        heads << QString();
    }
    return heads;
}

QStringList ForeignHeads() {
    return MxLedger::FigureHeads(0, 1);
}

std::vector<int> Widths() {
    return {28, 40, 30, 30, 40, 40, 200, 150, 60, 60, 100, 100, 100};
}

int ColumnWidth(int col, int kjsx, int fzsx, bool foreignShown) {
    if (col >= 7 && col <= 9) {
        return kjsx == 2 ? Widths()[static_cast<size_t>(col)] : -1;
    }
    if (col >= 13 && col < kColCount) {
        return fzsx == 1 && foreignShown ? 100 : -1;
    }
    if (col >= 0 && col <= 12) {
        return Widths()[static_cast<size_t>(col)];
    }
    return -1;
}

bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                const QString& year, const QString& month1, const QString& month2,
                const QString& fzdm1) {
    const QString sql = QStringLiteral(
                            "select * from Zbmf15 where (month >= ?) and (month <= ?) and "
                            "(fzdm1 = ?) order by ") +
                        LedgerRows::OrderBy(QStringLiteral("Zbmf15"));
    return OpenQuery(qry, dbName, sql, QVariantList{code, code, year, month1, month2, fzdm1});
}

std::vector<QString> GridRows(const DbQuery& qry) {
    const int count = qry.RecordCount();
    auto col = [&](const char* name) { return qry.FieldIndex(QLatin1String(name)); };
    const int cYear = col("year"), cMonth = col("month"), cFlag = col("flag"), cDay = col("day"),
              cPzh = col("pzh"), cFjs = col("fjs"), cZy = col("zy"), cDw = col("fzkmmc2"),
              cQ1 = col("qtxx1"), cQ2 = col("qtxx2"), cJf = col("jfje"), cDf = col("dfje"),
              cYe = col("yeje"), cJfsl = col("jfsl"), cJfdj = col("jfdj"), cDfsl = col("dfsl"),
              cDfdj = col("dfdj"), cYesl = col("yesl"), cYedj = col("yedj");
    if (cFlag < 0 || cYe < 0 || cYedj < 0 || cDw < 0) {
        return {};
    }
    std::vector<QString> cells(static_cast<size_t>(count) * kColCount);
    for (int r = 1; r <= count; ++r) {
        QString* row = cells.data() + static_cast<size_t>(r - 1) * kColCount;
        auto v = [&](int c) { return qry.ValueAt(r, c); };
        const int flag = v(cFlag).toInt();
        row[0] = QString::number(r);
        row[1] = v(cYear).toString();
        row[2] = v(cMonth).toString();
        if (flag == static_cast<int>(LedgerFlag::Voucher)) {
            row[3] = v(cDay).toString();
            row[4] = v(cPzh).toString();
            row[5] = v(cFjs).toString();
        }
        row[6] = v(cZy).toString();
        row[7] = v(cDw).toString();
        row[8] = v(cQ1).toString();
        row[9] = v(cQ2).toString();
        const double jf = v(cJf).toDouble();
        const double df = v(cDf).toDouble();
        if (jf != 0.0) {
            row[10] = BookText::PlainNumber(jf, 2);
            row[13] = BookText::PlainNumber(v(cJfsl).toDouble(), 2);
            row[14] = BookText::PlainNumber(v(cJfdj).toDouble(), 4);
        }
        if (df != 0.0) {
            row[11] = BookText::PlainNumber(df, 2);
            row[15] = BookText::PlainNumber(v(cDfsl).toDouble(), 2);
            row[16] = BookText::PlainNumber(v(cDfdj).toDouble(), 4);
        }
        if (flag < 8) {
            row[12] = BookText::PlainNumber(v(cYe).toDouble(), 2);
            row[17] = BookText::PlainNumber(v(cYesl).toDouble(), 2);
            row[18] = BookText::PlainNumber(v(cYedj).toDouble(), 4);
        }
    }
    return cells;
}

QString FzEntry(const QString& name, const QString& id) {
    return name + QString(30, u' ') + id;
}

QString FzEntryName(const QString& entry) {
    return entry.left(30).trimmed();
}

QString FzEntryId(const QString& entry) {
    return entry.right(15).trimmed();
}

QString ExportName(const QString& ztName, const QString& kmEntry, const QString& fzEntry) {
    return MxLedger::ExportName(ztName, kTitle, kmEntry, fzEntry);
}

QString NoJournalMessage() {
    return QStringLiteral(
        "本账套没有日记账！\n\n注意：日记账需要设置才会有！设置步骤：\n\n"
        "1)在[会计科目设置]中对[现金或银行存款]设置[户头]、或[日记账]属性；\n"
        "2)在[辅助科目设置]中增加具体的[户头]名称，如：某某银行某支行、、、");
}

}  // namespace RjzLedger
