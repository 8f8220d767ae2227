#include "books/balances/JdySetCore.h"

namespace JdySet {

namespace {

const QString kNames[] = {
    QStringLiteral("格式一"), QStringLiteral("格式二"), QStringLiteral("格式三"),
    QStringLiteral("格式四"), QStringLiteral("格式五"), QStringLiteral("格式六"),
    QStringLiteral("格式七"), QStringLiteral("格式八"), QStringLiteral("格式九")};

// The value heads of the one-row formats: 1 and 4, 2 and 5, 3 and 6.
QString ValueHeads(int kind) {
    switch (kind) {
        case 1:
            return QStringLiteral("方向│年初余额│借方累计│贷方累计│月末余额│");
        case 2:
            return QStringLiteral("方向│月初余额│借方月计│贷方月计│月末余额│");
        default:
            return QStringLiteral(
                "方向│年初余额│月初余额│借方月计│贷方月计│借方累计│贷方累计│月末余额│");
    }
}

// The group heads of the two-row formats 7, 8 and 9.
QString GroupHeads(int format) {
    switch (format) {
        case 7:
            return QStringLiteral(
                "方│　　年初余额　　│　　借方累计　　│　　贷方累计　　│　　月末余额　　│");
        case 8:
            return QStringLiteral(
                "方│　　月初余额　　│　　借方月计　　│　　贷方月计　　│　　月末余额　　│");
        default:
            return QStringLiteral(
                "方│　　年初余额　　│　　月初余额　　│　　借方月计　　│　　贷方月计　　│　　借方累计　　│　　贷方累计　　│　　月末余额　　│");
    }
}

QStringList OneRowSample(int format, bool sortFz) {
    const int kind = (format - 1) % 3 + 1;
    if (format <= 3) {
        const QString heads = QStringLiteral("│行号│科目代码│科目名称│") + ValueHeads(kind);
        if (kind == 3) {
            return {QStringLiteral("┌──┬────┬────┬──┬────┬────┬────┬────┬────┬────┬────┐"), heads,
                    QStringLiteral("├──┼────┼────┼──┼────┼────┼────┼────┼────┼────┼────┤")};
        }
        return {QStringLiteral("┌──┬────┬────┬──┬────┬────┬────┬────┐"), heads,
                QStringLiteral("├──┼────┼────┼──┼────┼────┼────┼────┤")};
    }
    const QString item = sortFz ? QStringLiteral("辅助科目│科目代码│科目名称│")
                                : QStringLiteral("科目代码│科目名称│辅助科目│");
    const QString heads = QStringLiteral("│行号│") + item + ValueHeads(kind);
    if (kind == 3) {
        return {QStringLiteral("┌──┬────┬────┬────┬──┬────┬────┬────┬────┬────┬────┬────┐"), heads,
                QStringLiteral("├──┼────┼────┼────┼──┼────┼────┼────┼────┼────┼────┼────┤")};
    }
    return {QStringLiteral("┌──┬────┬────┬────┬──┬────┬────┬────┬────┐"), heads,
            QStringLiteral("├──┼────┼────┼────┼──┼────┼────┼────┼────┤")};
}

QStringList TwoRowSample(int format, bool sortFz, bool foreign) {
    const bool nine = format == 9;
    const int groups = nine ? 7 : 4;
    const QString upper =
        sortFz ? QStringLiteral("辅助│科目│科目│") : QStringLiteral("科目│科目│辅助│");
    const QString lower =
        sortFz ? QStringLiteral("科目│代码│名称│") : QStringLiteral("代码│名称│科目│");
    const QString triple =
        foreign ? QStringLiteral("外币│汇率│金额│") : QStringLiteral("数量│单价│金额│");
    QString top = QStringLiteral("┌─┬──┬──┬──┬─┬");
    QString split = QStringLiteral("│　│　　│　　│　　│　├");
    QString bottom = QStringLiteral("├─┼──┼──┼──┼─┼");
    for (int g = 0; g < groups; ++g) {
        const bool last = g == groups - 1;
        top += QStringLiteral("────────") + (last ? u'┐' : u'┬');
        split += QStringLiteral("──┬──┬──") + (last ? u'┤' : u'┼');
        bottom += QStringLiteral("──┼──┼──") + (last ? u'┤' : u'┼');
    }
    return {top, QStringLiteral("│行│") + upper + GroupHeads(format), split,
            QStringLiteral("│号│") + lower + QStringLiteral("向│") + triple.repeated(groups),
            bottom};
}

}  // namespace

QStringList FormatNames(const JdySetRequest& request) {
    int count = 3;
    if (request.isFz) {
        count = request.showSlWb ? 9 : 6;
    }
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << kNames[i];
    }
    return names;
}

int DefaultFormat(const JdySetRequest& request) {
    if (request.isFz && request.showSlWb) {
        return 9;
    }
    return request.isFz ? 6 : 3;
}

bool QuantitySettingsShown(const JdySetRequest& request) {
    return request.isFz && request.showSlWb;
}

QStringList Sample(int format, bool sortFz, bool foreign) {
    if (format < 1 || format > 9) {
        return {};
    }
    return format <= 6 ? OneRowSample(format, sortFz) : TwoRowSample(format, sortFz, foreign);
}

bool SampleScrollsSideways(int format) {
    return format == 6 || format == 9;
}

}  // namespace JdySet
