/*
 * Carries the export format between three shapes: texts in the ini file, a map of texts by key,
 * and the typed ExpFormat. One key list drives defaults, reading and writing, while member tables
 * drive the conversion to typed fields, so a new setting needs an entry in both, and a range check
 * if it is numeric. Loading fills the map with defaults, overlays the file, then converts
 * leniently; the window path checks its numeric fields first and then uses the same conversion.
 * The derived voucher heights are set last, from the paper already taken.
 */
#include "exchange/format/ExpFormat.h"

#include <cmath>

#include "core/base/MyIniFile.h"

namespace {

using ExpFormatKeys::Kind;

const QString kPaperPrefix = QStringLiteral("PaPER_");
const QString kDefaultFont = QStringLiteral("宋体");
// Has to agree with the text "22.5" that AllKeys gives the row heights.
constexpr double kDefaultRowHeight = 22.5;

// The members of the format by key, for the conversions.
struct TextMember {
    const char* key;
    QString ExpFormat::*member;
};
struct SwitchMember {
    const char* key;
    bool ExpFormat::*member;
};
struct WholeMember {
    const char* key;
    int ExpFormat::*member;
    // Used when the text is missing or does not read as a whole number. It repeats the default in
    // AllKeys, so the two change together.
    int fallback;
};
// No fallback of its own: the four members are all row heights and share kDefaultRowHeight.
struct NumberMember {
    const char* key;
    double ExpFormat::*member;
};

// The keys in these tables must match the names in AllKeys letter for letter. The map lookup is
// case-sensitive, and a key that is not found yields an empty text rather than an error.
const TextMember kTexts[] = {
    {"PaPER_PZ", &ExpFormat::PaPER_PZ},
    {"PaPER_ZZ", &ExpFormat::PaPER_ZZ},
    {"PaPER_MX_3L", &ExpFormat::PaPER_MX_3L},
    {"PaPER_MX_SL", &ExpFormat::PaPER_MX_SL},
    {"PaPER_RJZ", &ExpFormat::PaPER_RJZ},
    {"FontName_PZ", &ExpFormat::FontName_PZ},
    {"FontName_ZZ", &ExpFormat::FontName_ZZ},
    {"FontName_MX_3L", &ExpFormat::FontName_MX_3L},
    {"FontName_MX_SL", &ExpFormat::FontName_MX_SL},
    {"FontName_RJZ", &ExpFormat::FontName_RJZ},
};
const SwitchMember kSwitches[] = {
    {"PageOrient_PZ", &ExpFormat::PageOrient_PZ},
    {"PageOrient_ZZ", &ExpFormat::PageOrient_ZZ},
    {"PageOrient_MX_3L", &ExpFormat::PageOrient_MX_3L},
    {"PageOrient_MX_SL", &ExpFormat::PageOrient_MX_SL},
    {"PageOrient_RJZ", &ExpFormat::PageOrient_RJZ},
    {"PageCenterH_PZ", &ExpFormat::PageCenterH_PZ},
    {"PageCenterH_ZZ", &ExpFormat::PageCenterH_ZZ},
    {"PageCenterH_MX_3L", &ExpFormat::PageCenterH_MX_3L},
    {"PageCenterH_MX_SL", &ExpFormat::PageCenterH_MX_SL},
    {"PageCenterH_RJZ", &ExpFormat::PageCenterH_RJZ},
    {"PageCenterV_PZ", &ExpFormat::PageCenterV_PZ},
    {"PageCenterV_ZZ", &ExpFormat::PageCenterV_ZZ},
    {"PageCenterV_MX_3L", &ExpFormat::PageCenterV_MX_3L},
    {"PageCenterV_MX_SL", &ExpFormat::PageCenterV_MX_SL},
    {"PageCenterV_RJZ", &ExpFormat::PageCenterV_RJZ},
    {"AddTo12LJ", &ExpFormat::AddTo12LJ},
    {"NO_Fjs", &ExpFormat::NO_Fjs},
    {"DJCol_MX_SL", &ExpFormat::DJCol_MX_SL},
    {"CodeCol_PZ", &ExpFormat::CodeCol_PZ},
    {"FzCol_PZ", &ExpFormat::FzCol_PZ},
    {"SLCol_PZ", &ExpFormat::SLCol_PZ},
    {"Merge_PZ", &ExpFormat::Merge_PZ},
};
const WholeMember kWholes[] = {
    {"FontSize_PZ", &ExpFormat::FontSize_PZ, 9},
    {"FontSize_ZZ", &ExpFormat::FontSize_ZZ, 9},
    {"FontSize_MX_3L", &ExpFormat::FontSize_MX_3L, 9},
    {"FontSize_MX_SL", &ExpFormat::FontSize_MX_SL, 9},
    {"FontSize_RJZ", &ExpFormat::FontSize_RJZ, 9},
    {"DotSL_MX_SL", &ExpFormat::DotSL_MX_SL, 4},
    {"DotDJ_MX_SL", &ExpFormat::DotDJ_MX_SL, 4},
    {"ShtsPerPg_PZ", &ExpFormat::ShtsPerPg_PZ, 2},
    {"LnsPerSht_PZ", &ExpFormat::LnsPerSht_PZ, 5},
    {"DotSL_PZ", &ExpFormat::DotSL_PZ, 2},
};
const NumberMember kNumbers[] = {
    {"RowHeight_ZZ", &ExpFormat::RowHeight_ZZ},
    {"RowHeight_MX_3L", &ExpFormat::RowHeight_MX_3L},
    {"RowHeight_MX_SL", &ExpFormat::RowHeight_MX_SL},
    {"RowHeight_RJZ", &ExpFormat::RowHeight_RJZ},
};

// A missing key and an empty value look the same to the callers: a text member becomes empty, a
// switch goes off, and a number takes its fallback.
QString TextOf(const ExpFormatTexts& texts, const char* key) {
    const auto it = texts.find(QString::fromLatin1(key));
    return it != texts.end() ? it->second : QString();
}

// Empty text, a fraction such as "9.5" and a value too large for int all give nullopt; surrounding
// blanks are accepted.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

// The braces fill ExpSheetFormat by position, so the order of values here must follow the order of
// its fields.
ExpSheetFormat ExpFormat::Sheet(ExpSheet sheet) const {
    switch (sheet) {
        case ExpSheet::PZ:
            // Vouchers have no row height key; theirs is the derived PzRowHeight, which is current
            // only after DeriveVoucherHeights has run.
            return {PaPER_PZ,    PageOrient_PZ, PageCenterH_PZ, PageCenterV_PZ,
                    FontName_PZ, FontSize_PZ,   PzRowHeight};
        case ExpSheet::ZZ:
            return {PaPER_ZZ,    PageOrient_ZZ, PageCenterH_ZZ, PageCenterV_ZZ,
                    FontName_ZZ, FontSize_ZZ,   RowHeight_ZZ};
        case ExpSheet::MX_3L:
            return {PaPER_MX_3L,    PageOrient_MX_3L, PageCenterH_MX_3L, PageCenterV_MX_3L,
                    FontName_MX_3L, FontSize_MX_3L,   RowHeight_MX_3L};
        case ExpSheet::MX_SL:
            return {PaPER_MX_SL,    PageOrient_MX_SL, PageCenterH_MX_SL, PageCenterV_MX_SL,
                    FontName_MX_SL, FontSize_MX_SL,   RowHeight_MX_SL};
        case ExpSheet::RJZ:
            return {PaPER_RJZ,    PageOrient_RJZ, PageCenterH_RJZ, PageCenterV_RJZ,
                    FontName_RJZ, FontSize_RJZ,   RowHeight_RJZ};
    }
    // Reached only by a value outside the enumeration; gives empty paper and font names, size 9
    // and height 22.5.
    return {};
}

namespace ExpFormatKeys {

const QStringList& Suffixes() {
    static const QStringList suffixes = {QStringLiteral("_PZ"), QStringLiteral("_ZZ"),
                                         QStringLiteral("_MX_3L"), QStringLiteral("_MX_SL"),
                                         QStringLiteral("_RJZ")};
    return suffixes;
}

// Built once, on the first call, and shared afterwards. The names here are the map keys used by
// the rest of the code.
const std::vector<Key>& AllKeys() {
    static const std::vector<Key> keys = [] {
        std::vector<Key> k;
        // Adds one key per sheet suffix, for example "PaPER" plus "_MX_3L". Without withVoucher
        // the _PZ key is left out, as the row heights need.
        auto perSheet = [&](const QString& prefix, Kind kind, const QString& value,
                            bool withVoucher) {
            for (const QString& suffix : Suffixes()) {
                if (suffix == QLatin1String("_PZ") && !withVoucher) {
                    continue;
                }
                k.push_back({prefix + suffix, kind, value});
            }
        };
        perSheet(QStringLiteral("PaPER"), Kind::Text, QStringLiteral("A4"), true);
        perSheet(QStringLiteral("PageOrient"), Kind::Switch, QStringLiteral("0"), true);
        // The helper gives all five sheets the same default, so the one landscape default is
        // patched in afterwards; this must follow the PageOrient call or there is nothing to find.
        for (Key& key : k) {
            if (key.name == QLatin1String("PageOrient_MX_SL")) {
                key.defaultText = QStringLiteral("1");
            }
        }
        perSheet(QStringLiteral("PageCenterH"), Kind::Switch, QStringLiteral("0"), true);
        perSheet(QStringLiteral("PageCenterV"), Kind::Switch, QStringLiteral("0"), true);
        perSheet(QStringLiteral("FontName"), Kind::Text, kDefaultFont, true);
        perSheet(QStringLiteral("FontSize"), Kind::WholeNumber, QStringLiteral("9"), true);
        perSheet(QStringLiteral("RowHeight"), Kind::Number, QStringLiteral("22.5"), false);
        k.push_back({QStringLiteral("DJCol_MX_SL"), Kind::Switch, QStringLiteral("1")});
        k.push_back({QStringLiteral("DotSL_PZ"), Kind::WholeNumber, QStringLiteral("2")});
        k.push_back({QStringLiteral("DotSL_MX_SL"), Kind::WholeNumber, QStringLiteral("4")});
        k.push_back({QStringLiteral("DotDJ_MX_SL"), Kind::WholeNumber, QStringLiteral("4")});
        k.push_back({QStringLiteral("ShtsPerPg_PZ"), Kind::WholeNumber, QStringLiteral("2")});
        k.push_back({QStringLiteral("LnsPerSht_PZ"), Kind::WholeNumber, QStringLiteral("5")});
        k.push_back({QStringLiteral("CodeCol_PZ"), Kind::Switch, QStringLiteral("1")});
        k.push_back({QStringLiteral("FzCol_PZ"), Kind::Switch, QStringLiteral("1")});
        k.push_back({QStringLiteral("SLCol_PZ"), Kind::Switch, QStringLiteral("0")});
        k.push_back({QStringLiteral("Merge_PZ"), Kind::Switch, QStringLiteral("0")});
        k.push_back({QStringLiteral("AddTo12LJ"), Kind::Switch, QStringLiteral("1")});
        k.push_back({QStringLiteral("NO_Fjs"), Kind::Switch, QStringLiteral("1")});
        return k;
    }();
    return keys;
}

QString WrittenName(const QString& key) {
    // "PaPER_PZ" becomes "Paper_PZ"; other names come back unchanged. The name is for writing
    // only, as the maps are looked up by the loader's spelling.
    if (key.startsWith(kPaperPrefix)) {
        return QStringLiteral("Paper_") + key.mid(kPaperPrefix.size());
    }
    return key;
}

}  // namespace ExpFormatKeys

ExpFormatTexts DefaultExpFormatTexts(ExpFormatDefaults side) {
    ExpFormatTexts texts;
    for (const ExpFormatKeys::Key& key : ExpFormatKeys::AllKeys()) {
        texts[key.name] = key.defaultText;
    }
    // AllKeys holds the window's defaults, so the run's set is made by turning back the single key
    // that differs.
    if (side == ExpFormatDefaults::Run) {
        texts[QStringLiteral("PageOrient_MX_SL")] = QStringLiteral("0");
    }
    return texts;
}

ExpFormatTexts ReadExpFormatTexts(const QString& iniName, ExpFormatDefaults side) {
    ExpFormatTexts texts = DefaultExpFormatTexts(side);
    // Starting from the full default map means every key has an entry, and each default is handed
    // to the read as its last argument. Only the values change, so altering them during the loop
    // is sound.
    for (auto& [key, value] : texts) {
        value = IniReadString(iniName, ExpFormatKeys::kSection, key, value);
    }
    return texts;
}

// Goes through AllKeys rather than the given map: a key absent from the map is written with the
// window's default, and an unknown key in the map is ignored. It stops at the first key that
// cannot be written; those written before it are not undone here.
bool WriteExpFormatTexts(const QString& iniName, const ExpFormatTexts& texts, QString* error) {
    for (const ExpFormatKeys::Key& key : ExpFormatKeys::AllKeys()) {
        const auto it = texts.find(key.name);
        const QString value = it != texts.end() ? it->second : key.defaultText;
        if (!IniWriteString(iniName, ExpFormatKeys::kSection, ExpFormatKeys::WrittenName(key.name),
                            value, error)) {
            return false;
        }
    }
    return true;
}

void DeriveVoucherHeights(ExpFormat* format) {
    // The paper name must match exactly; any other text, even an empty one, gives 24. The block
    // stays at 14 rows whatever the paper.
    format->PzRowHeight = format->PaPER_PZ == QStringLiteral("241凭证纸") ? 22.5 : 24;
    format->PzBlockRows = 14;
}

// Expects a map with every key, such as ReadExpFormatTexts returns. The struct's own initial
// values do not survive for a missing key: an absent PaPER_ZZ ends up empty, not "A4".
ExpFormat ExpFormatFromIniTexts(const ExpFormatTexts& texts) {
    ExpFormat f;
    for (const TextMember& m : kTexts) {
        f.*m.member = TextOf(texts, m.key);
    }
    for (const SwitchMember& m : kSwitches) {
        // Only the exact text "1" switches on; "true", "01" or " 1" count as off.
        f.*m.member = TextOf(texts, m.key) == QLatin1String("1");
    }
    for (const WholeMember& m : kWholes) {
        // This fallback covers only texts that do not read. "abc" for LnsPerSht_PZ gives 5 here,
        // while "0" reads as 0 and is replaced by the range test further down.
        f.*m.member = WholeNumber(TextOf(texts, m.key)).value_or(m.fallback);
    }
    for (const NumberMember& m : kNumbers) {
        f.*m.member = Number(TextOf(texts, m.key)).value_or(kDefaultRowHeight);
    }
    // a hand-edited voucher layout outside the window's ranges would divide by zero or overlap
    // the next voucher: the defaults instead
    if (f.ShtsPerPg_PZ < 1 || f.ShtsPerPg_PZ > 2) {
        f.ShtsPerPg_PZ = 2;
    }
    if (f.LnsPerSht_PZ < 3 || f.LnsPerSht_PZ > 6) {
        f.LnsPerSht_PZ = 5;
    }
    // Must come after the text members are filled, since it looks at PaPER_PZ.
    DeriveVoucherHeights(&f);
    return f;
}

ExpFormat LoadExpFormat(const QString& iniName) {
    return ExpFormatFromIniTexts(ReadExpFormatTexts(iniName, ExpFormatDefaults::Run));
}

// The order matters to the user: FirstFailingField reports the earliest entry that fails. The
// values after the caption are low, high, filter kind and decimals.
const std::vector<ExpFieldCheck>& ExpFieldChecks() {
    static const std::vector<ExpFieldCheck> checks = [] {
        std::vector<ExpFieldCheck> c;
        for (const QString& suffix : ExpFormatKeys::Suffixes()) {
            c.push_back(
                {QStringLiteral("FontSize") + suffix, QStringLiteral("字体大小"), 7, 12, 1, 0});
        }
        // mid(1) drops "_PZ", the first suffix, because vouchers have no row height field; this
        // relies on the order of Suffixes.
        for (const QString& suffix : ExpFormatKeys::Suffixes().mid(1)) {
            c.push_back(
                {QStringLiteral("RowHeight") + suffix, QStringLiteral("行高"), 10, 50, 3, 2});
        }
        c.push_back(
            {QStringLiteral("DotSL_PZ"), QStringLiteral("凭证数量[外币]的小数个数"), 2, 4, 1, 0});
        c.push_back({QStringLiteral("DotSL_MX_SL"), QStringLiteral("数量账的数量[外币]的小数个数"),
                     2, 4, 1, 0});
        c.push_back({QStringLiteral("DotDJ_MX_SL"), QStringLiteral("数量账的单价[汇率]的小数个数"),
                     2, 4, 1, 0});
        c.push_back(
            {QStringLiteral("ShtsPerPg_PZ"), QStringLiteral("每张纸中的凭证页数"), 1, 2, 1, 0});
        c.push_back({QStringLiteral("LnsPerSht_PZ"), QStringLiteral("凭证行数"), 3, 6, 1, 0});
        return c;
    }();
    return checks;
}

// Both limits are allowed values: a font size of 7 or 12 passes, 6 or 13 fails. A missing key
// fails like an unreadable text. The number of decimals is not looked at here.
std::optional<ExpFieldCheck> FirstFailingField(const ExpFormatTexts& texts) {
    for (const ExpFieldCheck& check : ExpFieldChecks()) {
        const auto it = texts.find(check.key);
        const std::optional<double> value =
            it != texts.end() ? Number(it->second) : std::optional<double>();
        // The test for a missing value must stay first, as it keeps the later ones from using an
        // empty optional or an end iterator. The whole-number test catches what the range lets
        // through: "9.5" lies between 7 and 12 but is no font size.
        if (!value || *value < check.low || *value > check.high ||
            (check.filterKind == 1 && !WholeNumber(it->second))) {
            return check;
        }
    }
    return std::nullopt;
}

// The checks cover every whole number and row height the conversion reads, so none of its
// fallbacks can replace what the user typed. Paper, font and switch texts are not checked.
std::optional<ExpFormat> ExpFormatFromWindowTexts(const ExpFormatTexts& texts) {
    if (FirstFailingField(texts)) {
        return std::nullopt;
    }
    // every field reads: the lenient conversion now takes each as it stands
    return ExpFormatFromIniTexts(texts);
}
