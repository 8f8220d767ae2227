#include "books/voucherlist/ScPz1Core.h"

#include <cmath>
#include <cstdlib>

#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookText.h"
#include "core/base/Codes.h"
#include "core/text/Rounding.h"

namespace ScPz1 {

namespace {

Column Col(const char* field, const QString& title, int width, Shown shown = Shown::Always) {
    return Column{QString::fromLatin1(field), title, width, shown};
}

// A bound typed into a number field, or nothing when the text is no number.
std::optional<QVariant> WholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<QVariant>(value) : std::nullopt;
}

std::optional<QVariant> Amount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<QVariant>(value) : std::nullopt;
}

class ListRows final : public BookRowSource {
public:
    explicit ListRows(const DbQuery& list) : list_(list) {
        for (const Column& c : Columns()) {
            fields_.push_back(list.FieldIndex(c.field));
        }
    }
    int RowCount() const override { return list_.RecordCount(); }
    QString Cell(int dataRow, int col) const override {
        if (col < 0 || col >= static_cast<int>(fields_.size()) || fields_[col] < 0) {
            return {};
        }
        return FieldText(list_.ValueAt(dataRow + 1, fields_[col]));
    }

private:
    const DbQuery& list_;
    std::vector<int> fields_;  // the list's field of each grid column, -1 for none
};

}  // namespace

const std::vector<Column>& Columns() {
    static const std::vector<Column> columns{
        Col("year", QStringLiteral("年"), 40),
        Col("month", QStringLiteral("月"), 30),
        Col("day", QStringLiteral("日"), 30),
        Col("pzh", QStringLiteral("凭证号"), 40),
        Col("fjs", QStringLiteral("附件数"), 40),
        Col("zy", QStringLiteral("摘要"), 180),
        Col("kjdm", QStringLiteral("会计科目代码"), 60),
        Col("kjkmmc", QStringLiteral("会计科目名称"), 180),
        Col("fzkmmc1", QStringLiteral("辅助科目名称"), 180),
        Col("jfje", QStringLiteral("借方金额"), 90),
        Col("dfje", QStringLiteral("贷方金额"), 90),
        Col("zdRen", QStringLiteral("制单人"), 60),
        Col("shRen", QStringLiteral("审核人"), 60),
        Col("jfsl", QStringLiteral("借方数量"), 90, Shown::WithFigures),
        Col("jfdj", QStringLiteral("借方单价"), 90, Shown::WithFigures),
        Col("dfsl", QStringLiteral("贷方数量"), 90, Shown::WithFigures),
        Col("dfdj", QStringLiteral("贷方单价"), 90, Shown::WithFigures),
        Col("kjsx", QStringLiteral("kjsx"), 0, Shown::Never),
        Col("fzdm1", QStringLiteral("fzdm1"), 0, Shown::Never),
        Col("fzsx", QStringLiteral("fzsx"), 0, Shown::Never),
        Col("fzdm2", QStringLiteral("fzdm2"), 0, Shown::Never),
        Col("fzkmmc2", QStringLiteral("fzkmmc2"), 0, Shown::Never),
        Col("qtxx1", QStringLiteral("qtxx1"), 0, Shown::Never),
        Col("qtxx2", QStringLiteral("qtxx2"), 0, Shown::Never),
        Col("IsAuto1", QStringLiteral("IsAuto1"), 0, Shown::Never),
        Col("IsCheck1", QStringLiteral("IsCheck1"), 0, Shown::Never),
        Col("IsJz1", QStringLiteral("IsJz1"), 0, Shown::Never),
        Col("jzRen", QStringLiteral("jzRen"), 0, Shown::Never),
        Col("zgRen", QStringLiteral("zgRen"), 0, Shown::Never),
        Col("bz", QStringLiteral("bz"), 0, Shown::Never),
    };
    return columns;
}

QStringList FigureTitles(bool foreign) {
    return foreign ? QStringList{QStringLiteral("借方外币"), QStringLiteral("借方汇率"),
                                 QStringLiteral("贷方外币"), QStringLiteral("贷方汇率")}
                   : QStringList{QStringLiteral("借方数量"), QStringLiteral("借方单价"),
                                 QStringLiteral("贷方数量"), QStringLiteral("贷方单价")};
}

QString LineOrder(const QString& pzOrder) {
    return pzOrder == QLatin1String("0") ? QStringLiteral(" XhInPzh,id ")
                                         : QStringLiteral(" dfje,jfje,id ");
}

std::optional<ListQuery> BuildListQuery(const Conditions& c, const QString& pzOrder) {
    ListQuery q;
    q.params = {QStringLiteral("0"), QStringLiteral("z"), c.year.trimmed()};
    QStringList parts;
    bool valid = true;
    // One condition on a bound: none for a blank text unless `always`.
    auto bound = [&](const char* condition, const QString& text, bool always, bool whole) {
        if (!always && text.trimmed().isEmpty()) {
            return;
        }
        const std::optional<QVariant> value = whole ? WholeNumber(text) : Amount(text);
        if (!value) {
            valid = false;
            return;
        }
        parts << QString::fromLatin1(condition);
        q.params << *value;
    };
    auto contains = [&](const char* condition, const QString& text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            parts << QString::fromLatin1(condition);
            q.params << QString(u'%' + trimmed + u'%');
        }
    };
    bound("(month >= ?)", c.month1, true, true);
    bound("(month <= ?)", c.month2, true, true);
    bound("(pzh >= ?)", c.pzh1, false, true);
    bound("(pzh <= ?)", c.pzh2, false, true);
    contains("(zy like ?)", c.zy);
    contains("(kjkmmc like ?)", c.km);
    contains("(fzkmmc1 like ?)", c.fz);
    bound("(jfje >= ?)", c.jf1, false, false);
    bound("(jfje <= ?)", c.jf2, false, false);
    bound("(dfje >= ?)", c.df1, false, false);
    bound("(dfje <= ?)", c.df2, false, false);
    if (!valid) {
        return std::nullopt;
    }
    q.where = parts.join(QStringLiteral(" and "));
    q.sql = QStringLiteral("select * from A4 where ") + q.where +
            QStringLiteral(" order by year, month, pzh,") + LineOrder(pzOrder);
    return q;
}

Totals Sum(const DbQuery& list) {
    Totals t;
    t.count = list.RecordCount();
    const int jf = list.FieldIndex(QStringLiteral("jfje"));
    const int df = list.FieldIndex(QStringLiteral("dfje"));
    for (int r = 1; r <= t.count; ++r) {
        t.debitCents += ToCents(list.ValueAt(r, jf).toDouble());
        t.creditCents += ToCents(list.ValueAt(r, df).toDouble());
    }
    return t;
}

QString CentsText(qint64 cents) {
    const qint64 magnitude = std::llabs(cents);
    QString text = (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
    const int fraction = static_cast<int>(magnitude % 100);
    if (fraction != 0) {
        text += u'.' + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (text.endsWith(u'0')) {
            text.chop(1);
        }
    }
    return text;
}

QString TotalsText(const Totals& t) {
    return QStringLiteral("●记 录 数：") + QString::number(t.count) + QStringLiteral("    ") +
           QStringLiteral("●借方合计：") + CentsText(t.debitCents) + QStringLiteral("     ") +
           QStringLiteral("●贷方合计：") + CentsText(t.creditCents);
}

QString FieldText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::Double) {
        return BookText::GeneralNumber(value.toDouble());
    }
    return value.toString();
}

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& list) {
    return std::make_shared<ListRows>(list);
}

Rgb LineColour(const QString& isAuto1, qint64 pzh) {
    const bool even = pzh % 2 == 0;
    if (isAuto1 == QStringLiteral("是")) {
        return even ? Rgb{175, 235, 235} : Rgb{224, 255, 255};
    }
    return even ? Rgb{255, 255, 255} : Rgb{218, 248, 218};
}

QString JournalText(const DbRecord& line) {
    if (!line.IsValid() || !IsJournal(line.AsInt(QStringLiteral("kjsx")))) {
        return {};
    }
    return QStringLiteral("日记账信息：●对方单位：") + line.AsString(QStringLiteral("fzkmmc2")) +
           QStringLiteral("  ") + QStringLiteral("●票据名称：") +
           line.AsString(QStringLiteral("qtxx1")) + QStringLiteral("  ") +
           QStringLiteral("●票据号码：") + line.AsString(QStringLiteral("qtxx2"));
}

bool ShowsForeignFigures(const DbRecord& line) {
    if (!line.IsValid()) {
        return false;
    }
    bool figures = false;
    for (const char* field : {"jfsl", "jfdj", "dfsl", "dfdj"}) {
        figures = figures || line.AsDouble(QString::fromLatin1(field)) != 0.0;
    }
    return figures && IsForeignCurrency(line.AsInt(QStringLiteral("fzsx")));
}

Sort NextSort(const Sort& now, const QString& field) {
    const bool ascendingOnIt = !now.descending && !now.field.isEmpty() &&
                               now.field.compare(field, Qt::CaseInsensitive) == 0;
    return Sort{field, ascendingOnIt};
}

QString ExportName(const QString& ztName) {
    return ztName + QStringLiteral("_凭证一览表.xls");
}

DbGridData ExportData(const DbQuery& list, bool figuresShown, const QStringList& figureTitles) {
    DbGridData data;
    data.open = list.IsOpen();
    const std::vector<Column>& columns = Columns();
    for (int c = 0; c < kColCount; ++c) {
        const Column& col = columns[static_cast<size_t>(c)];
        DbGridColumn out;
        out.caption = col.title;
        if (c >= kColFirstFigure && c <= kColLastFigure &&
            c - kColFirstFigure < figureTitles.size()) {
            out.caption = figureTitles[c - kColFirstFigure];
        }
        out.visible =
            col.shown == Shown::Always || (col.shown == Shown::WithFigures && figuresShown);
        out.hasField = list.HasField(col.field);
        data.columns.push_back(out);
    }
    const std::shared_ptr<const BookRowSource> rows = RowSource(list);
    data.records.reserve(static_cast<size_t>(rows->RowCount()));
    for (int r = 0; r < rows->RowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < kColCount; ++c) {
            texts << rows->Cell(r, c);
        }
        data.records.push_back(std::move(texts));
    }
    return data;
}

VoucherPrintRequest PrintRequest(const BookSetInfo& set, const Conditions& conditions) {
    VoucherPrintRequest print;
    print.dbName = set.dbFile;
    print.ztName = set.ztName;
    print.dwmc = set.dwmc;
    print.year = conditions.year;
    print.month = conditions.month1;
    print.pzh1 = conditions.pzh1;
    print.pzh2 = conditions.pzh2;
    return print;
}

}  // namespace ScPz1
