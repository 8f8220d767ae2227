/*
 * Holds the parts of the opening-balance table that need no window: which view to query, which
 * columns to show, and how records become cell texts and totals. The level decides the view and
 * with it the field names, so NcYeQueryName, FieldsOf and NcYeRow must change together. Column
 * numbers 0 to 13 mean the same in the titles, widths, rows, totals and display.
 */
#include "accountsets/balances/ScNcYe2Core.h"

#include "core/db/DbQuery.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

QString NcYeQueryName(NcYeLevel level) {
    switch (level) {
        case NcYeLevel::Zz:
            return QStringLiteral("YE_NC_kmzz1");
        case NcYeLevel::Mx:
            return QStringLiteral("YE_NC_kmmx1");
        case NcYeLevel::Fz:
        default:
            return QStringLiteral("YE_NC_kmfz1");
    }
}

QStringList NcYeTitles() {
    return {QStringLiteral("行号"),
            QStringLiteral("年"),
            QStringLiteral("会计科目代码"),
            QStringLiteral("会计科目名称"),
            QStringLiteral("辅助科目名称"),
            QStringLiteral("方向"),
            QStringLiteral("年初余额"),
            QStringLiteral("年初数量余额"),
            QStringLiteral("月初借方累计"),
            QStringLiteral("月初贷方累计"),
            QStringLiteral("月初余额"),
            QStringLiteral("月初借方数量累计"),
            QStringLiteral("月初贷方数量累计"),
            QStringLiteral("月初数量余额")};
}

// Returns -1 for a hidden column. At the two account levels, column 4 and the quantity columns 7
// and 11 to 13 go, since NcYeRow leaves them blank there. Without the month-start figures 8 to 13
// go too, so the detail level then shows just 0 to 3, 5 and 6.
std::vector<int> NcYeWidths(NcYeLevel level, bool showMonthStart) {
    std::vector<int> w{28, 40, 80, 160, 120, 40, 100, 100, 100, 100, 100, 100, 100, 100};
    if (level != NcYeLevel::Fz) {
        w[4] = -1;
        for (int c : {7, 11, 12, 13}) {
            w[static_cast<size_t>(c)] = -1;
        }
    }
    if (!showMonthStart) {
        for (int c = 8; c <= 13; ++c) {
            w[static_cast<size_t>(c)] = -1;
        }
    }
    return w;
}

namespace {

struct Fields {
    const char* nc;
    const char* jf;
    const char* df;
    const char* je;
};

// The auxiliary view names its amount fields differently from the other two, which share one set
// of names.
Fields FieldsOf(NcYeLevel level) {
    if (level == NcYeLevel::Fz) {
        return {"ncJE", "jfjeLJ", "dfjeLJ", "JE"};
    }
    return {"ncje1", "jfjelj1", "dfjelj1", "je1"};
}

QString Figure(const DbRecord& r, const char* field, int decimals) {
    // Rounds before the zero test, so 0.004 at two decimals becomes 0 and gives a blank cell.
    const double v = RoundTo(r.AsDouble(QString::fromLatin1(field)), decimals);
    return v == 0 ? QString() : FloatToText(v);
}

}  // namespace

NcYeTotals SumNcYe(const DbQuery& query, NcYeLevel level) {
    NcYeTotals t;
    const Fields f = FieldsOf(level);
    for (int n = 1; n <= query.RecordCount(); ++n) {
        const DbRecord r = query.RecordAt(n);
        // A kjfx of 0 counts as debit and any other value as credit. Balances are split by it and
        // not netted: a debit row of 100 and a credit row of 40 give 100 and 40, not 60. The two
        // accumulated columns are summed over the rows of both directions.
        const bool debit = r.AsInt(QStringLiteral("kjfx")) == 0;
        (debit ? t.ncDebit : t.ncCredit) += r.AsDouble(QString::fromLatin1(f.nc));
        (debit ? t.jeDebit : t.jeCredit) += r.AsDouble(QString::fromLatin1(f.je));
        t.jfLJ += r.AsDouble(QString::fromLatin1(f.jf));
        t.dfLJ += r.AsDouble(QString::fromLatin1(f.df));
    }
    // Rounded only after adding, so a total can differ from the sum of the cells: three rows of
    // 0.004 show blank but total 0.01.
    for (double* v : {&t.ncDebit, &t.ncCredit, &t.jfLJ, &t.dfLJ, &t.jeDebit, &t.jeCredit}) {
        *v = RoundTo(*v, 2);
    }
    return t;
}

QStringList NcYeRow(const DbRecord& r, NcYeLevel level, int n) {
    QStringList row;
    // All 14 cells must exist before the assignments by index below; those not assigned stay
    // blank, such as the quantities at the account levels.
    for (int c = 0; c < 14; ++c) {
        row << QString();
    }
    row[0] = QString::number(n);
    row[1] = r.AsString(QStringLiteral("year"));
    row[5] = r.AsInt(QStringLiteral("kjfx")) == 0 ? QStringLiteral("借方") : QStringLiteral("贷方");
    if (level == NcYeLevel::Fz) {
        row[2] = r.AsString(QStringLiteral("kjdm"));
        row[3] = r.AsString(QStringLiteral("kjkmmc"));
        row[4] = r.AsString(QStringLiteral("fzkmmc"));
        row[6] = Figure(r, "ncJE", 2);
        row[7] = Figure(r, "ncSL", 4);
        row[8] = Figure(r, "jfjeLJ", 2);
        row[9] = Figure(r, "dfjeLJ", 2);
        row[10] = Figure(r, "JE", 2);
        row[11] = Figure(r, "jfslLJ", 4);
        row[12] = Figure(r, "dfslLJ", 4);
        row[13] = Figure(r, "SL", 4);
    } else {
        row[2] = r.AsString(QStringLiteral("dm"));
        row[3] = r.AsString(QStringLiteral("mc"));
        row[6] = Figure(r, "ncje1", 2);
        row[8] = Figure(r, "jfjelj1", 2);
        row[9] = Figure(r, "dfjelj1", 2);
        row[10] = Figure(r, "je1", 2);
    }
    return row;
}

// The balance columns 6 and 10 give two lines, one for each direction, and the accumulated columns
// 8 and 9 give one. Quantities are not totalled.
QString NcYeColumnTotal(const NcYeTotals& t, int col) {
    switch (col) {
        case 6:
            return QStringLiteral("本列借方合计=") + FloatToText(t.ncDebit) + QStringLiteral("\n") +
                   QStringLiteral("本列贷方合计=") + FloatToText(t.ncCredit);
        case 8:
            return QStringLiteral("本列合计=") + FloatToText(t.jfLJ);
        case 9:
            return QStringLiteral("本列合计=") + FloatToText(t.dfLJ);
        case 10:
            return QStringLiteral("本列借方合计=") + FloatToText(t.jeDebit) + QStringLiteral("\n") +
                   QStringLiteral("本列贷方合计=") + FloatToText(t.jeCredit);
        default:
            return {};
    }
}

QString NcYeCellDisplay(int col, const QString& text) {
    // Blank cells stay blank, so a zero figure is not drawn as 0.00; columns outside 6 to 13 hold
    // no figures.
    if (text.isEmpty() || col < 6 || col > 13) {
        return text;
    }
    const std::optional<double> v = TextToFloat(text);
    if (!v) {
        return text;
    }
    // Amounts get 2 decimals and quantities 4, the same split that NcYeRow uses for rounding.
    const bool amount = col == 6 || col == 8 || col == 9 || col == 10;
    return amount ? FormatNumber(*v, 12, 2) : FormatNumber(*v, 14, 4);
}

QString NcYeGridHint() {
    return QStringLiteral("点击某格子可显示该栏合计数；\r\r右击某格子可将该格子内容复制到粘贴板");
}
