// The twelve-month table's rules: slots and columns, the run's checks, the row keys of the three
// kinds and the figures on small books held in memory, the total row and the filters; and on the
// small skewed books of the benchmarks, every figure of three tables held against the figures
// read one cell at a time (the month's saved query opened per slot and summed over the rows of
// the row's code prefix and item).

#include "analysis/twelvemonths/Sc12MCore.h"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <tuple>

#include <QFile>

#include <gtest/gtest.h>

#include "bench/SkewedBooks.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/text/NumberText.h"
#include "tests/support/QtPrinters.h"

namespace {

using namespace Sc12M;

// ---- slots, columns, checks ----

TEST(Sc12MSlots, YearToMonthAndTwelveBack) {
    // Type 0 lists January to December of the chosen year and pays no heed to the month; the month
    // 5 given here takes effect only in SlotCols.
    const Slots p0 = ComputeSlots(0, 2009, 5);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(p0[k - 1], (YearMonth{2009, k}));
    }
    // Type 0 with month 5: the groups after May empty, and those before a mid-year start.
    const auto cols0 = SlotCols(p0, {2009, 3}, {2009, 5});
    // A slot's column is 4 + 12 * (k - 1), so March gets 28 and May gets 52. A 0 means that the
    // slot has no figures, because its month lies before the start (2009/3) or after the chosen
    // month (2009/5). Both end months themselves are kept.
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(cols0[k - 1], k >= 3 && k <= 5 ? 4 + 12 * (k - 1) : 0) << k;
    }
    // Type 1 with 2009/3: 2008年4月 to 2009年3月.
    const Slots p1 = ComputeSlots(1, 2009, 3);
    // Type 1 ends at the chosen month and goes back eleven from it, so the year changes inside the
    // list: index 8 is still December 2008 and index 9 is January 2009.
    EXPECT_EQ(p1[0], (YearMonth{2008, 4}));
    EXPECT_EQ(p1[8], (YearMonth{2008, 12}));
    EXPECT_EQ(p1[9], (YearMonth{2009, 1}));
    EXPECT_EQ(p1[11], (YearMonth{2009, 3}));
    // The start 2008/1 lies before the first slot, 2008/4, so nothing is cut off and all twelve
    // slots keep their columns.
    const auto cols1 = SlotCols(p1, {2008, 1}, {2009, 3});
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(cols1[k - 1], 4 + 12 * (k - 1));
    }
    // Nothing before 1972 or without a month.
    EXPECT_EQ(ComputeSlots(1, 1971, 3)[11], YearMonth{});
    // Type 0 does not need the month for its list, yet month 0 still gives empty slots.
    EXPECT_EQ(ComputeSlots(0, 2009, 0)[0], YearMonth{});
}

TEST(Sc12MColumns, GroupsKindsAndSlots) {
    // Each slot takes 12 columns, four groups (opening, debit, credit, closing) of three kinds
    // (quantity, price, amount). The last figure column is therefore 4 + 12 * 11 + 3 * 3 + 2 =
    // 147.
    EXPECT_EQ(FigureCol(1, kOpening, kQuantity), 4);
    EXPECT_EQ(FigureCol(12, kClosing, kAmount), 147);
    for (int c = kFirstFigureCol; c <= kLastFigureCol; ++c) {
        // FigureCol and the three Col functions must stay exact inverses over the whole figure
        // range; a change to the layout in one of them alone fails here.
        EXPECT_EQ(FigureCol(ColSlot(c), ColGroup(c), ColKind(c)), c);
        // The original column arithmetic.
        EXPECT_EQ(ColKind(c) == kQuantity, (c - 1) % 3 == 0);
        EXPECT_EQ(ColKind(c) == kPrice, (c - 2) % 3 == 0);
    }
    EXPECT_EQ(ColGroup(13), kClosing);
    EXPECT_EQ(ColGroup(7), kDebit);
    // The colour changes with the slot, not with the group: columns 4, 16 and 28 begin slots 1, 2
    // and 3, and the third has the colour of the first again.
    EXPECT_EQ(HeadingColor(4), 0x90EE90u);
    EXPECT_EQ(HeadingColor(16), 0x87CEFAu);
    EXPECT_EQ(HeadingColor(28), 0x90EE90u);
}

TEST(Sc12MChecks, MessagesInTheirOrder) {
    Conditions ok;
    // These conditions pass every check, relying on the default level of Conditions. Each case
    // below copies them and spoils only what it names, so the expected message can come from that
    // change alone.
    ok.rowKind = kAccounts;
    ok.year = 2008;
    ok.month = 1;
    ok.start = {2008, 1};
    EXPECT_FALSE(CheckRun(ok)) << "the start month is accepted";
    struct Case {
        const char* label;
        std::function<void(Conditions&)> change;
        QString message;
    };
    // The date is checked before the row kind: month 0 of 2008 sorts before the start 2008/1, and
    // its message wins although no kind is chosen either. The level matters for accounts and
    // pairs, the ticked codes for items.
    const std::vector<Case> cases{
        {"month before the start", [](Conditions& c) { c.year = 2007, c.month = 12; },
         QStringLiteral("时间不要早于启用年月！")},
        {"before the start and no kind",
         [](Conditions& c) { c.month = 0, c.year = 2008, c.rowKind = -1; },
         QStringLiteral("时间不要早于启用年月！")},
        {"no kind", [](Conditions& c) { c.rowKind = -1; }, QStringLiteral("请选择科目组合类别！")},
        {"no level", [](Conditions& c) { c.level = 0; }, QStringLiteral("请选择科目！")},
        {"pairs without level", [](Conditions& c) { c.rowKind = kPairs, c.level = 0; },
         QStringLiteral("请选择科目！")},
        {"items none ticked", [](Conditions& c) { c.rowKind = kItems; },
         QStringLiteral("请勾择科目！")},
    };
    for (const Case& k : cases) {
        Conditions c = ok;
        k.change(c);
        EXPECT_EQ(CheckRun(c).value_or(QString()), k.message) << k.label;
    }
}

TEST(Sc12MChoices, TextsAsTheWindowShowsThem) {
    EXPECT_EQ(LevelItems2()[0], QStringLiteral("一级会计科目　　　　＋辅助科目"));
    EXPECT_EQ(LevelItems2()[4], QStringLiteral("全级会计科目　　　　＋辅助科目"));
    const QString entry = AccountListEntry(QStringLiteral("1122"), 1, QStringLiteral("应收账款"));
    // The code is padded with blanks up to the 【, and CodeOfListEntry has to give it back without
    // them, since the ticked codes are compared with account codes.
    EXPECT_TRUE(entry.startsWith(QStringLiteral("1122                【")));
    EXPECT_TRUE(entry.endsWith(QStringLiteral("】 应收账款")));
    EXPECT_EQ(CodeOfListEntry(entry), QStringLiteral("1122"));
    EXPECT_EQ(MemoLines(kItems).size(), 7);
    // A kind without a memo text still yields one empty line, not an empty list.
    EXPECT_EQ(MemoLines(kAccounts), QStringList{QString()});
}

TEST(Sc12MKeys, ItemNamesCutOnCharacterBoundaries) {
    // 40 Chinese characters: 15 kept (30 bytes).
    const QString forty(40, QChar(0x6C49));
    EXPECT_EQ(KeyItemName(forty), QString(15, QChar(0x6C49)));
    // One ASCII letter first: 14 characters after it fit in 29 bytes, the 15th would cross.
    EXPECT_EQ(KeyItemName(u'A' + forty), u'A' + QString(14, QChar(0x6C49)));
    // A character outside GBK (an emoji, a surrogate pair) counts 2 bytes and is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 14 characters make 28 bytes and the B makes 29, so the emoji's 2 bytes would end at 31, past
    // the limit of 30, and both its halves are dropped together. Without the B it ends exactly at
    // 30 and stays whole.
    const QString name = QString(14, QChar(0x6C49)) + u'B' + emoji;
    EXPECT_EQ(KeyItemName(name), QString(14, QChar(0x6C49)) + u'B');
    EXPECT_TRUE(KeyItemName(QString(14, QChar(0x6C49)) + emoji).endsWith(emoji));
}

// ---- small books in memory ----

// A month of rows given as code, item and named values.
struct Row {
    QString code;
    // 0 stands for a row that carries no item; the pair table collects such rows under id 0.
    qint64 item = 0;
    std::map<QString, double> values;
};

// Keeps rows by source, year and month and hands out a MonthCache that reads from them instead of
// from a database. A month that was never added reads as an empty month, not as an error; only
// failAt_ makes a read fail.
class Books {
public:
    void Add(Source s, int y, int m, std::vector<Row> rows) {
        // Rows are appended, so a second Add for the same source and month adds to the first one
        // and does not replace it.
        auto& month = months_[{static_cast<int>(s), y, m}];
        month.insert(month.end(), rows.begin(), rows.end());
    }
    MonthCache Cache() const {
        // The reader holds a pointer to this object and not a copy of the rows, so the Books must
        // outlive every cache it hands out.
        return MonthCache([this](Source s, int y, int m, MonthData* d, QString* error) {
            if (failAt_ && *failAt_ == YearMonth{y, m}) {
                *error = QStringLiteral("no such table: pzYjGL");
                return false;
            }
            // What the caller set on the month, the items to keep and the codes to fold by, would
            // be lost when *d is replaced below. It is taken out first and put back before the
            // first AddRow, because both settings act on rows as they are added.
            const auto kept = d->KeptItems();
            const auto folded = d->FoldedCodes();
            *d = MonthData(s, y, m);
            d->KeepItems(kept);
            d->FoldItems(folded);
            const auto found = months_.find({static_cast<int>(s), y, m});
            if (found != months_.end()) {
                for (const Row& r : found->second) {
                    // The vector starts at zero, so a row names only the fields its test cares
                    // about and the others add nothing to the sums.
                    std::vector<double> v(MonthData::Fields(s).size());
                    for (const auto& [name, value] : r.values) {
                        const int at = MonthData::FieldIndex(s, name);
                        EXPECT_GE(at, 0) << name.toStdString();
                        v[static_cast<size_t>(at)] = value;
                    }
                    d->AddRow(r.code, r.item, v);
                }
            }
            d->Index();
            return true;
        });
    }
    // The month whose read fails, for either source; when empty, every read succeeds.
    std::optional<YearMonth> failAt_;

private:
    std::map<std::tuple<int, int, int>, std::vector<Row>> months_;
};

// Two first-level accounts have accounts below them, and 112202 has one more level under it, so a
// table cut at level 2 has to gather figures from below. The last item id does not fit in 32 bits,
// which checks that ids are carried as 64-bit numbers.
Chart SmallChart() {
    Chart c;
    c.accounts = {
        {QStringLiteral("1001"), QStringLiteral("库存现金"), 1, true, 0},
        {QStringLiteral("1122"), QStringLiteral("应收账款"), 1, false, 1},
        {QStringLiteral("112201"), QStringLiteral("甲公司"), 2, true, 1},
        {QStringLiteral("112202"), QStringLiteral("乙公司"), 2, false, 1},
        {QStringLiteral("11220201"), QStringLiteral("乙一"), 3, true, 1},
        {QStringLiteral("1221"), QStringLiteral("其他应收款"), 1, false, 1},
        {QStringLiteral("122101"), QStringLiteral("个人"), 2, true, 1},
    };
    c.itemNames = {{7, QStringLiteral("张三")},
                   {8, QStringLiteral("李四")},
                   {12345678901LL, QStringLiteral("大号客户")}};
    return c;
}

// Leaves the ticked codes empty, so a test of the item table has to set them itself; the level is
// passed as 0 there.
Conditions Choose(int kind, int level, int type, bool monthly, int y, int m, YearMonth start) {
    Conditions c;
    c.rowKind = kind;
    c.level = level;
    c.periodType = type;
    c.monthly = monthly;
    c.year = y;
    c.month = m;
    c.start = start;
    return c;
}

Table Build(const Conditions& c, const Books& books, const Chart& chart = SmallChart(),
            int* reads = nullptr) {
    // Each call has a cache of its own, so the count of reads belongs to this one table.
    MonthCache cache = books.Cache();
    Table t;
    QString error;
    // The kPrice argument puts the group titles of heading row 2 in the unit-price columns, which
    // is where the tests look for them.
    EXPECT_TRUE(BuildTable(c, chart, cache, kPrice, {}, &t, &error)) << error.toStdString();
    if (reads) {
        *reads = cache.Reads();
    }
    return t;
}

// Collects the name of each key row in table order, leaving out the heading rows and the total in
// the last row, so a comparison with a list checks the sorting as well.
QStringList Names(const Table& t) {
    QStringList names;
    for (int r = kHeadRows; r < t.rows - 1; ++r) {
        names << t.At(kNameCol, r);
    }
    return names;
}

// Gives -1 when no key row has exactly this name; the total row is not searched. Names of pair
// rows without an item end in two blanks, which must be part of the text looked for.
int RowOf(const Table& t, const QString& name) {
    for (int r = kHeadRows; r < t.rows - 1; ++r) {
        if (t.At(kNameCol, r) == name) {
            return r;
        }
    }
    return -1;
}

TEST(Sc12MKeys, YearBeforeCountsExceptInDecember) {
    Books b;
    b.Add(Source::Kmmx1, 2009, 3, {{QStringLiteral("1001"), 0, {{QStringLiteral("YE"), 5}}}});
    // 1122 moved only in 2008.
    b.Add(Source::Kmmx1, 2008, 12, {{QStringLiteral("112201"), 0, {{QStringLiteral("YE"), 9}}}});
    b.Add(Source::Kmmx1, 2008, 6, {{QStringLiteral("112201"), 0, {{QStringLiteral("YE"), 4}}}});
    // The chosen month 2009/3 has rows of 1001 only. The rows of 1122 and 112201 are there because
    // of the year before, and 1122 appears as the parent although no stored row has its code.
    const Table t = Build(Choose(kAccounts, 5, 1, false, 2009, 3, {2008, 1}), b);
    EXPECT_EQ(Names(t),
              (QStringList{QStringLiteral("1001  库存现金"), QStringLiteral("1122  应收账款"),
                           QStringLiteral("112201  甲公司")}));
    // The month heading is repeated in each of the slot's twelve columns: slot 1 covers 4 to 15,
    // and 16 already belongs to slot 2.
    EXPECT_EQ(t.At(4, 1), QStringLiteral("2008年4月"));
    EXPECT_EQ(t.At(15, 1), QStringLiteral("2008年4月"));
    EXPECT_EQ(t.At(16, 1), QStringLiteral("2008年5月"));
    EXPECT_EQ(t.At(147, 1), QStringLiteral("2009年3月"));
    // 2008年6月 is slot 3: the closing of 1122 there.
    EXPECT_EQ(t.At(FigureCol(3, kClosing, kAmount), RowOf(t, QStringLiteral("1122  应收账款"))),
              QStringLiteral("4"));

    // In December the year before adds nothing and is not read.
    Books dec;
    dec.Add(Source::Kmmx1, 2009, 12, {{QStringLiteral("1001"), 0, {{QStringLiteral("YE"), 5}}}});
    // Were this month read, 1122 and 112201 would turn up among the names and the reads would come
    // to 13.
    dec.Add(Source::Kmmx1, 2008, 12, {{QStringLiteral("112201"), 0, {{QStringLiteral("YE"), 9}}}});
    int reads = 0;
    const Table d =
        Build(Choose(kAccounts, 5, 0, false, 2009, 12, {2008, 1}), dec, SmallChart(), &reads);
    EXPECT_EQ(Names(d), QStringList{QStringLiteral("1001  库存现金")});
    EXPECT_EQ(reads, 12) << "each month read once, the year before never";
}

TEST(Sc12MKeys, ItemUnderTwoAccountsIsOneRowAddingBoth) {
    Books b;
    b.Add(
        Source::Kmfz5, 2009, 2,
        {{QStringLiteral("112201"),
          7,
          {{QStringLiteral("jeYE"), 100}, {QStringLiteral("slYE"), 4}}},
         {QStringLiteral("122101"), 7, {{QStringLiteral("jeYE"), 50}, {QStringLiteral("slYE"), 1}}},
         {QStringLiteral("122101"), 8, {{QStringLiteral("jeYE"), 30}}}});
    Conditions c = Choose(kItems, 0, 0, false, 2009, 2, {2009, 1});
    // The ticked codes decide which items get a row, not which rows are added up. Item 7 is chosen
    // through 112201, yet its row under 122101 counts too: 100 + 50 = 150 for a quantity of 4 + 1
    // = 5, at a price of 30. Item 8 is found only under the account not ticked and gets no row.
    c.tickedCodes = {QStringLiteral("112201")};  // only one of the two ticked
    const Table t = Build(c, b);
    ASSERT_EQ(Names(t), QStringList{QStringLiteral("张三")});
    const int r = kHeadRows;
    EXPECT_EQ(t.At(kItemIdCol, r), QStringLiteral("7"));
    EXPECT_EQ(t.At(FigureCol(2, kClosing, kAmount), r), QStringLiteral("150"));
    EXPECT_EQ(t.At(FigureCol(2, kClosing, kQuantity), r), QStringLiteral("5"));
    EXPECT_EQ(t.At(FigureCol(2, kClosing, kPrice), r), QStringLiteral("30"));
    EXPECT_TRUE(t.At(FigureCol(3, kClosing, kAmount), r).isEmpty()) << "after the chosen month";
}

// The item table's month: one row per item adding its rows in their order, marked when a chosen
// account (letter case and blanks aside) carries it; items outside the kept ones left out.
TEST(Sc12MMonth, ItemsFoldedAsTheyAreRead) {
    const int je = MonthData::FieldIndex(Source::Kmfz5, QStringLiteral("jeYE"));
    const int sl = MonthData::FieldIndex(Source::Kmfz5, QStringLiteral("slYE"));
    auto values = [&](double amount, double quantity) {
        std::vector<double> v(MonthData::Fields(Source::Kmfz5).size());
        v[static_cast<size_t>(je)] = amount;
        v[static_cast<size_t>(sl)] = quantity;
        return v;
    };
    const struct {
        const char* label;
        std::vector<qint64> kept;  // none: every item
    } cases[] = {{"every item", {}}, {"items 7 and 9 kept", {7, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same rows go into two months: d folds them to one row per item, and plain keeps them
        // as they are and serves as the measure for the sums.
        MonthData d(Source::Kmfz5, 2024, 6);
        MonthData plain(Source::Kmfz5, 2024, 6);
        if (!c.kept.empty()) {
            auto kept = std::make_shared<QSet<qint64>>(c.kept.begin(), c.kept.end());
            d.KeepItems(kept);
            plain.KeepItems(kept);
        }
        // The fold codes are given in lower case without blanks, while the rows below carry \"
        // AB01 \" and \"AB01\". They are set before the first AddRow because folding happens as
        // the rows come in.
        d.FoldItems(std::make_shared<QSet<QString>>(QSet<QString>{QStringLiteral("ab01")}));
        const std::vector<std::tuple<QString, qint64, double, double>> rows = {
            {QStringLiteral("1001"), 7, 0.1, 1},   {QStringLiteral("1001"), 8, 5, 0},
            {QStringLiteral(" AB01 "), 8, 0.2, 2}, {QStringLiteral("AB01"), 9, -0.0, 0},
            {QStringLiteral("2202"), 7, 0.2, 3},   {QStringLiteral("2202"), 9, 0.3, 0},
        };
        for (const auto& [code, item, amount, quantity] : rows) {
            d.AddRow(code, item, values(amount, quantity));
            plain.AddRow(code, item, values(amount, quantity));
        }
        d.Index();
        plain.Index();
        std::map<qint64, bool> chosen;
        for (int r = 0; r < d.RowCount(); ++r) {
            chosen[d.Item(r)] = d.Chosen(r);
        }
        // Item 7 stands only under 1001 and 2202 and is not marked. Item 8 is marked by its second
        // row and item 9 by its first, so the mark must neither depend on the first row alone nor
        // be lost when a later row is added.
        const std::map<qint64, bool> wanted =
            c.kept.empty() ? std::map<qint64, bool>{{7, false}, {8, true}, {9, true}}
                           : std::map<qint64, bool>{{7, false}, {9, true}};
        EXPECT_EQ(chosen, wanted);
        for (const auto& [item, isChosen] : wanted) {
            for (const int field : {je, sl}) {
                // Bit for bit the sum over the rows kept one by one.
                EXPECT_EQ(d.Sum(field, std::nullopt, item), plain.Sum(field, std::nullopt, item))
                    << "item " << item << " field " << field;
            }
        }
        // In doubles 0.1 + 0.2 is not equal to 0.3, so the expected value is written as the sum
        // itself and the comparison stays exact.
        EXPECT_EQ(d.Sum(je, std::nullopt, 7), 0.1 + 0.2);
        EXPECT_FALSE(std::signbit(d.Sum(je, std::nullopt, 9)));
        // Keeping fewer items afterwards keeps their marks.
        d.KeepItems(std::make_shared<QSet<qint64>>(QSet<qint64>{9}));
        ASSERT_EQ(d.RowCount(), 1);
        EXPECT_TRUE(d.Chosen(0));
        EXPECT_EQ(d.Sum(je, std::nullopt, 9), plain.Sum(je, std::nullopt, 9));
    }
}

TEST(Sc12MKeys, PairTableAtLevelTwo) {
    Books b;
    b.Add(Source::Kmfz5, 2009, 1,
          {{QStringLiteral("1001"), 0, {{QStringLiteral("jeYE"), 1}}},
           {QStringLiteral("112201"), 7, {{QStringLiteral("jeYE"), 2}}},
           {QStringLiteral("11220201"), 8, {{QStringLiteral("jeYE"), 3}}},
           {QStringLiteral("11220201"), 12345678901LL, {{QStringLiteral("jeYE"), 4}}},
           {QStringLiteral("11220201"), 0, {{QStringLiteral("jeYE"), 5}}}});
    // At level 2 the rows of 11220201, a third-level account, are listed under 112202 with their
    // own items.
    const Table t = Build(Choose(kPairs, 2, 0, false, 2009, 1, {2009, 1}), b);
    // 1122 (level 1, not a leaf) has a row of its own with id 0; 112202 gathers the items of its
    // sub-account; ids beyond nine digits work.
    EXPECT_EQ(Names(t), (QStringList{
                            QStringLiteral("1001  库存现金  "),
                            QStringLiteral("1122  应收账款  "),
                            QStringLiteral("112201  甲公司  张三"),
                            QStringLiteral("112202  乙公司  "),
                            QStringLiteral("112202  乙公司  大号客户"),
                            QStringLiteral("112202  乙公司  李四"),
                        }));
    const int big = RowOf(t, QStringLiteral("112202  乙公司  大号客户"));
    EXPECT_EQ(t.At(kItemIdCol, big), QStringLiteral("12345678901"));
    EXPECT_EQ(t.At(FigureCol(1, kClosing, kAmount), big), QStringLiteral("4"));
    // The parent's id-0 row holds its subtree's rows without an item.
    EXPECT_EQ(t.At(FigureCol(1, kClosing, kAmount), RowOf(t, QStringLiteral("1122  应收账款  "))),
              QStringLiteral("5"));
    // The total adds each row once: the parent's id-0 row covers 112202's id-0 row.
    EXPECT_EQ(t.At(FigureCol(1, kClosing, kAmount), t.rows - 1), QStringLiteral("15"));
}

TEST(Sc12MFigures, MonthlyOpenings) {
    // The stored start balance at the start month, the year's opening in January of a later
    // year, the closing of the month before within the start year.
    struct Case {
        const char* label;
        int type, y, m;
        YearMonth start;
        int firstSlot;
        QString expected;
    };
    Books b;
    const QString code = QStringLiteral("1001");
    // The start month holds two balances for the account: ncYE1 is what it opens with and YE what
    // it closes with. Their different values, 11 and 40, show which one was taken.
    b.Add(Source::Kmmx1, 2009, 4,
          {{code, 0, {{QStringLiteral("ncYE1"), 11}, {QStringLiteral("YE"), 40}}}});
    b.Add(Source::Kmmx1, 2009, 3, {{code, 0, {{QStringLiteral("YE"), 33}}}});
    b.Add(Source::Kmmx1, 2009, 2, {{code, 0, {{QStringLiteral("YE"), 22}}}});
    // Month 0 of a year holds that year's opening balance in its YE field; this is the month
    // before January when counting back by one.
    b.Add(Source::Kmmx1, 2010, 0, {{code, 0, {{QStringLiteral("YE"), 99}}}});
    b.Add(Source::Kmmx1, 2010, 2, {{code, 0, {{QStringLiteral("YE"), 7}}}});
    // The first case opens with 11 from the start month itself and the second with 99 from month 0
    // of 2010. In the third the twelve months run from 2009/3 to 2010/2, so slot 1 opens with the
    // closing of 2009/2, which is 22.
    const std::vector<Case> cases{
        {"start month", 0, 2009, 4, {2009, 4}, 4, QStringLiteral("11")},
        {"January of a later year", 0, 2010, 2, {2009, 4}, 1, QStringLiteral("99")},
        {"after the start month", 1, 2010, 2, {2009, 1}, 1, QStringLiteral("22")},
    };
    for (const Case& k : cases) {
        const Table t = Build(Choose(kAccounts, 5, k.type, true, k.y, k.m, k.start), b);
        ASSERT_EQ(t.KeyRows(), 1) << k.label;
        EXPECT_EQ(t.At(FigureCol(k.firstSlot, kOpening, kAmount), kHeadRows), k.expected)
            << k.label;
        EXPECT_TRUE(t.At(FigureCol(k.firstSlot, kOpening, kQuantity), kHeadRows).isEmpty())
            << "accounts fill amounts only";
    }
    // The next slot opens with the closing before it.
    const Table t = Build(Choose(kAccounts, 5, 0, true, 2009, 4, {2009, 3}), b);
    // March is both the start month and slot 3. Its closing of 33 appears twice, as the closing of
    // slot 3 and as the opening of slot 4.
    EXPECT_EQ(t.At(FigureCol(4, kOpening, kAmount), kHeadRows), QStringLiteral("33"));
    EXPECT_EQ(t.At(FigureCol(3, kClosing, kAmount), kHeadRows), QStringLiteral("33"));
    EXPECT_EQ(t.At(FigureCol(1, kDebit, kPrice), 2), QStringLiteral("借方月计"));
}

TEST(Sc12MFigures, PricesAndTotals) {
    Books b;
    b.Add(Source::Kmfz5, 2009, 1,
          {{QStringLiteral("112201"),
            7,
            {{QStringLiteral("jfslLJ"), 4},
             {QStringLiteral("jfjeLJ"), 10},
             {QStringLiteral("dfslLJ"), 0},
             {QStringLiteral("dfjeLJ"), 6}}},
           {QStringLiteral("112201"),
            8,
            {{QStringLiteral("jfslLJ"), 1}, {QStringLiteral("jfjeLJ"), 5}}}});
    const Table t = Build(Choose(kPairs, 5, 0, false, 2009, 1, {2009, 1}), b);
    // 1122 has a row of its own (id 0), then the two items of 112201.
    ASSERT_EQ(t.KeyRows(), 3);
    const int r = RowOf(t, QStringLiteral("112201  甲公司  张三"));
    ASSERT_GT(r, 0);
    // The price is amount divided by quantity, 10 / 4 = 2.5. The credit side has an amount of 6
    // but quantity 0, and there the price is written as 0 instead of dividing.
    EXPECT_EQ(t.At(FigureCol(1, kDebit, kPrice), r), QStringLiteral("2.5"));
    EXPECT_EQ(t.At(FigureCol(1, kCredit, kPrice), r), QStringLiteral("0")) << "no quantity";
    const int total = t.rows - 1;
    EXPECT_EQ(t.At(kNameCol, total), QStringLiteral("合计"));
    EXPECT_EQ(t.At(FigureCol(1, kDebit, kQuantity), total), QStringLiteral("5"));
    EXPECT_EQ(t.At(FigureCol(1, kDebit, kAmount), total), QStringLiteral("15"));
    // The total's price is worked out from the totals, 15 / 5 = 3; it is not the sum of the row
    // prices 2.5 and 5.
    EXPECT_EQ(t.At(FigureCol(1, kDebit, kPrice), total), QStringLiteral("3"));
    EXPECT_EQ(t.At(FigureCol(1, kCredit, kPrice), total), QStringLiteral("0"));
    // Slot 12 lies after the chosen month, where the key rows stay empty, but the total row is
    // filled in every slot.
    EXPECT_EQ(t.At(FigureCol(12, kClosing, kAmount), total), QStringLiteral("0"))
        << "written also when 0";
}

TEST(Sc12MFigures, TotalOfAllLevelsEqualsFirstLevelTotal) {
    Books b;
    b.Add(Source::Kmmx1, 2009, 1,
          {{QStringLiteral("1001"), 0, {{QStringLiteral("YE"), 1.25}}},
           {QStringLiteral("112201"), 0, {{QStringLiteral("YE"), 2}}},
           {QStringLiteral("11220201"), 0, {{QStringLiteral("YE"), 3}}},
           {QStringLiteral("122101"), 0, {{QStringLiteral("YE"), 4}}}});
    const int col = FigureCol(1, kClosing, kAmount);
    const Table one = Build(Choose(kAccounts, 1, 0, false, 2009, 1, {2009, 1}), b);
    const Table all = Build(Choose(kAccounts, 5, 0, false, 2009, 1, {2009, 1}), b);
    // Level 1 gives the three top accounts with 1.25, 5 and 4. All levels give seven rows, whose
    // plain sum would be 22.25; the total must leave out each row that a parent's row already
    // covers to stay at 10.25.
    EXPECT_EQ(one.KeyRows(), 3);
    EXPECT_EQ(all.KeyRows(), 7);
    EXPECT_EQ(one.At(col, one.rows - 1), QStringLiteral("10.25"));
    EXPECT_EQ(all.At(col, all.rows - 1), one.At(col, one.rows - 1));
    // The item table adds every row.
    const std::vector<RowKey> keys{{QString(), QStringLiteral("a"), 1},
                                   {QString(), QStringLiteral("b"), 2}};
    // Item rows have no parent row that could cover them, so none may be left out of the total.
    EXPECT_EQ(TotalRows(kItems, keys), (std::vector<bool>{true, true}));
}

TEST(Sc12MFigures, QueryThatCannotOpenLeavesTheTable) {
    Books b;
    b.Add(Source::Kmmx1, 2009, 2, {{QStringLiteral("1001"), 0, {{QStringLiteral("YE"), 1}}}});
    // The chosen month 2009/2 can be read and only the earlier slot fails, so the error comes from
    // a month other than the chosen one.
    b.failAt_ = YearMonth{2009, 1};
    MonthCache cache = b.Cache();
    // The table is filled beforehand to show that a failed run leaves its size and its cells
    // untouched and hands back the reader's error text as it is.
    Table t;
    t.SetRows(6);
    t.At(1, 4) = QStringLiteral("kept");
    QString error;
    EXPECT_FALSE(BuildTable(Choose(kAccounts, 5, 0, false, 2009, 2, {2009, 1}), SmallChart(), cache,
                            kPrice, {}, &t, &error));
    EXPECT_EQ(error, QStringLiteral("no such table: pzYjGL"));
    EXPECT_EQ(t.rows, 6);
    EXPECT_EQ(t.At(1, 4), QStringLiteral("kept"));
}

TEST(Sc12MKeys, SortedAsTheirTexts) {
    Books b;
    // The rows hold no values at all: a row in the month is enough to give an item its line, even
    // when every figure is 0.
    b.Add(Source::Kmfz5, 2009, 1,
          {{QStringLiteral("122101"), 8, {}},
           {QStringLiteral("112201"), 7, {}},
           {QStringLiteral("112201"), 12345678901LL, {}}});
    Conditions c = Choose(kItems, 0, 0, false, 2009, 1, {2009, 1});
    c.tickedCodes = {QStringLiteral("112201"), QStringLiteral("122101")};
    // 大 (B4F3) before 李 (C0EE) before 张 (D5C5): the names' GBK order.
    EXPECT_EQ(Names(Build(c, b)), (QStringList{QStringLiteral("大号客户"), QStringLiteral("李四"),
                                               QStringLiteral("张三")}));
}

// ---- filters and drawing ----

TEST(Sc12MFilters, BoxesWidthsAndTitles) {
    // FixFilters changes the filters it is given as well as returning the messages: with all four
    // groups off it switches the closing back on, and with all three kinds off the amount.
    Filters f;
    f.opening = f.debit = f.credit = f.closing = false;
    EXPECT_EQ(FixFilters(&f, kPairs),
              QStringList{QStringLiteral("期初、借、贷、余额　四个至少要勾选一个！")});
    EXPECT_TRUE(f.closing);
    EXPECT_EQ(FilterWidth(f, FigureCol(1, kClosing, kAmount)), 120);
    EXPECT_EQ(FilterWidth(f, FigureCol(1, kOpening, kAmount)), -1);
    Filters k;
    k.quantity = k.price = k.amount = false;
    EXPECT_EQ(FixFilters(&k, kItems),
              QStringList{QStringLiteral("数量、单价、金额　三个至少要勾选一个！")});
    EXPECT_TRUE(k.amount);
    Filters a;
    // For an account table quantity and price are switched off without a message, as it fills
    // amounts only. The row that names the kinds is then not shown.
    EXPECT_TRUE(FixFilters(&a, kAccounts).isEmpty());
    EXPECT_FALSE(a.quantity || a.price);
    EXPECT_FALSE(KindRowShown(a));
    EXPECT_EQ(TitleKind(true, true), kPrice);
    EXPECT_EQ(TitleKind(false, true), kAmount);
    EXPECT_EQ(TitleKind(false, false), kQuantity);
    // Only figure cells below the headings get thousands separators and two decimals. Heading
    // texts lose their outer blanks, and the name column is left as it is, inner blanks included.
    EXPECT_EQ(CellText(4, 4, QStringLiteral("1234567.5")), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(CellText(4, 2, QStringLiteral(" 年初余额 ")), QStringLiteral("年初余额"));
    EXPECT_EQ(CellText(1, 4, QStringLiteral("1001  库存现金")), QStringLiteral("1001  库存现金"));
}

TEST(Sc12MDrawing, HeadingSpansShowTheirTitles) {
    Table t;
    Slots periods{};
    for (int k = 0; k < kSlots; ++k) {
        periods[static_cast<size_t>(k)] = {2023, k + 1};
    }
    WriteHeads(&t, periods, false, TitleKind(false, true));  // titles in the amount columns
    const std::vector<HeadSpan> spans = HeadSpans();
    // 48 is one span for each of the four groups in each of the twelve slots; the other three
    // belong to the columns left of the figures.
    ASSERT_EQ(spans.size(), 3u + 48u);
    // The name column reaches over row 2 and shows its "科目名称".
    EXPECT_EQ(spans[0].col, kNameCol);
    EXPECT_EQ(spans[0].rowSpan, 2);
    EXPECT_EQ(HeadSpanText(t, kNameCol, 1), QStringLiteral("科目名称"));
    // Every figure group's span starts at its quantity column and shows the title found in
    // its amount column; the month heading of row 1 stays per column.
    for (const HeadSpan& s : spans) {
        if (s.row == 2) {
            EXPECT_EQ(s.colSpan, 3);
            EXPECT_EQ((s.col - kFirstFigureCol) % 3, 0);
        }
    }
    EXPECT_EQ(HeadSpanText(t, FigureCol(1, kOpening, kQuantity), 2), QStringLiteral("年初余额"));
    EXPECT_EQ(HeadSpanText(t, FigureCol(12, kClosing, kQuantity), 2), QStringLiteral("月末余额"));
    // A price column is not where a span begins, so its own text in row 2 is empty, while row 1
    // has no spans over the figures and still gives the month.
    EXPECT_EQ(HeadSpanText(t, FigureCol(3, kDebit, kPrice), 2), QString());
    EXPECT_EQ(HeadSpanText(t, FigureCol(3, kDebit, kPrice), 1), QStringLiteral("2023年3月"));
    WriteHeads(&t, periods, true, TitleKind(true, true));  // in the unit-price columns
    EXPECT_EQ(HeadSpanText(t, FigureCol(2, kCredit, kQuantity), 2), QStringLiteral("贷方月计"));
}

// ---- the skewed books, read both ways ----

// Sum12MField: one filtered pass over the month's rows ("-1": any code or item).
double PartSum(DbQuery& q, const QString& field, const QString& code, const QString& item) {
    double sum = 0;
    // Going back to the first row lets one opened query serve any number of cells, each with a
    // pass of its own.
    for (q.First(); !q.Eof(); q.Next()) {
        // The code is matched as a prefix without regard to letter case, so 1122 also takes in the
        // rows of 112201 and 11220201. That is how a parent's figure comes to include its whole
        // subtree.
        if (code != QLatin1String("-1") &&
            !q.AsString(QStringLiteral("kjdm")).startsWith(code, Qt::CaseInsensitive)) {
            continue;
        }
        // Items are compared as numbers. Item 0 is a real condition that takes only the rows
        // without an item; the text -1 is what lifts it.
        if (item != QLatin1String("-1") &&
            q.AsInt64(QStringLiteral("fzdm1")) != item.toLongLong()) {
            continue;
        }
        sum += q.AsDouble(field);
    }
    return sum;
}

// The figures of `t` as the builders of the original way write them: the saved query opened per
// slot (and once more for the monthly opening), one pass per cell.
Table PartTable(const QString& db, const Conditions& c, const Table& keys) {
    // The keys and names come from the table under test, so only the figures are worked out
    // independently. They are cleared first, or a cell this function never writes would agree with
    // itself.
    Table t = keys;
    for (int r = kHeadRows; r < t.rows; ++r) {
        for (int col = kFirstFigureCol; col <= kLastFigureCol; ++col) {
            t.At(col, r).clear();
        }
    }
    const bool acc = c.rowKind == kAccounts;
    const QString sql = acc ? QStringLiteral("select * from jdy_ym_kmmx1")
                            : QStringLiteral("select * from jdy_ym_kmfz5");
    auto open = [&](int y, int m) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, db, sql, {QStringLiteral("0"), QStringLiteral("z"), y, m}));
        return q;
    };
    // col is the quantity column of a group, with price and amount in the two columns after it.
    // Accounts fill only col + 2, which is why their calls pass an empty quantity field.
    auto write = [&](DbQuery& q, int r, int col, const QString& qf, const QString& af) {
        const QString code = acc || c.rowKind == kPairs ? t.At(kCodeCol, r) : QStringLiteral("-1");
        const QString item = acc ? QStringLiteral("-1") : t.At(kItemIdCol, r);
        const double a = PartSum(q, af, code, item);
        if (!acc) {
            const double qty = PartSum(q, qf, code, item);
            t.At(col, r) = FloatToText(qty);
            t.At(col + 1, r) = FloatToText(qty != 0 ? a / qty : 0);
        }
        t.At(col + 2, r) = FloatToText(a);
    };
    const Slots p = ComputeSlots(c.periodType, c.year, c.month);
    const auto cols = SlotCols(p, c.start, {c.year, c.month});
    const QString L = acc ? QString() : QStringLiteral("LJ");
    for (int k = 1; k <= 12; ++k) {
        const int b = cols[k - 1];
        if (b == 0) {
            continue;
        }
        auto q = open(p[k - 1].year, p[k - 1].month);
        // Stays 0 after the twelfth slot and when the next slot has no figures, so that a closing
        // is not carried into a column that must stay empty.
        const int next = k < 12 ? cols[k] : 0;
        for (int r = kHeadRows; r < t.rows - 1; ++r) {
            if (acc) {
                // Offsets from the slot's first column: 0 is the opening, 3 the debit, 6 the
                // credit and 9 the closing group.
                write(*q, r, b + 9, {}, QStringLiteral("YE"));
                // In a monthly table a slot's closing is also the opening of the next one. Only
                // the first filled slot is left without an opening, and the block after this loop
                // writes it.
                if (c.monthly && next) {
                    write(*q, r, next, {}, QStringLiteral("YE"));
                }
                // In an annual table the year's opening stands in the rows of every month, so each
                // slot reads it from its own query.
                if (!c.monthly) {
                    write(*q, r, b, {}, QStringLiteral("ncYE0"));
                }
                const QString s = c.monthly ? QStringLiteral("YJ") : QStringLiteral("LJ");
                write(*q, r, b + 3, {}, QStringLiteral("jf") + s);
                write(*q, r, b + 6, {}, QStringLiteral("df") + s);
            } else {
                write(*q, r, b + 9, QStringLiteral("slYE"), QStringLiteral("jeYE"));
                if (c.monthly && next) {
                    write(*q, r, next, QStringLiteral("slYE"), QStringLiteral("jeYE"));
                }
                if (!c.monthly) {
                    write(*q, r, b, QStringLiteral("ncSL"), QStringLiteral("ncJE"));
                }
                const QString s = c.monthly ? QStringLiteral("YJ") : QStringLiteral("LJ");
                write(*q, r, b + 3, QStringLiteral("jfsl") + s, QStringLiteral("jfje") + s);
                write(*q, r, b + 6, QStringLiteral("dfsl") + s, QStringLiteral("dfje") + s);
            }
        }
    }
    if (c.monthly) {
        for (int k = 1; k <= 12; ++k) {
            const int b = cols[k - 1];
            if (b == 0) {
                continue;
            }
            const bool atStart = p[k - 1] == c.start;
            // At the start month the opening is stored in that month's own rows; otherwise it is
            // the closing of the month before. For January this asks for month 0 of the same year
            // and not for December.
            auto q = open(p[k - 1].year, atStart ? p[k - 1].month : p[k - 1].month - 1);
            for (int r = kHeadRows; r < t.rows - 1; ++r) {
                if (acc) {
                    write(*q, r, b, {}, atStart ? QStringLiteral("ncYE1") : QStringLiteral("YE"));
                } else {
                    write(*q, r, b, atStart ? QStringLiteral("SL") : QStringLiteral("slYE"),
                          atStart ? QStringLiteral("JE") : QStringLiteral("jeYE"));
                }
            }
            // Only the first slot with figures needs this; the later openings were already carried
            // over from the closing before them.
            break;
        }
    }
    return t;
}

// Fills the tables of a real account set with generated books and checks BuildTable on them.
// Compare builds a table through the month cache, lets PartTable work out the same cells one by
// one with its own queries, and expects the same text in each.
class Sc12MSkewedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        // The account set comes with data of its own; these tables are emptied so that the chart
        // and the figures come from the generated books alone.
        for (const char* table : {"pzGL", "yeGL", "kjkmGL", "fzkmGL"}) {
            set_.Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        }
        DbDetail::DropIdle();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(set_.Db()).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        SkewedBooks::Options options;
        options.lines = 6000;
        options.year = 2024;
        SkewedBooks::Summary summary;
        std::string error;
        const bool filled = SkewedBooks::Fill(db, options, &summary, &error);
        // Closed before the result is checked, because a failed assertion leaves SetUp at once and
        // would leave the handle open.
        sqlite3_close(db);
        ASSERT_TRUE(filled) << error;
        QString why;
        ASSERT_TRUE(LoadChart(set_.Db(), &chart_, &why)) << why.toStdString();
        for (const Account& a : chart_.accounts) {
            if (a.sx == 1) {
                // Collected for the item table, which needs ticked accounts; the codes follow from
                // the generated chart and are not written into the test.
                attribute1_ << a.code;
            }
        }
    }

    void Compare(const Conditions& c) {
        const QString db = set_.Db();
        MonthCache cache([db](Source s, int y, int m, MonthData* d, QString* error) {
            return LoadMonth(db, s, y, m, d, error);
        });
        Table t;
        QString error;
        ASSERT_TRUE(BuildTable(c, chart_, cache, kPrice, {}, &t, &error)) << error.toStdString();
        // Guards against a comparison that passes because there is hardly anything to compare.
        ASSERT_GT(t.KeyRows(), 10);
        const Table part = PartTable(db, c, t);
        int filled = 0;
        // The total row is left out, since PartTable clears it and does not work it out again; the
        // small books above check the totals.
        for (int r = kHeadRows; r < t.rows - 1; ++r) {
            for (int col = kFirstFigureCol; col <= kLastFigureCol; ++col) {
                // The cells are compared as texts, so a sum that differs only in digits
                // FloatToText writes out already fails.
                ASSERT_EQ(t.At(col, r), part.At(col, r))
                    << "row " << t.At(kNameCol, r).toStdString() << " col " << col;
                filled += t.At(col, r).isEmpty() ? 0 : 1;
            }
        }
        // Two empty cells count as equal, so at least one figure must have been written for the
        // comparison to mean anything.
        EXPECT_GT(filled, 0);
    }

    BookTest::AccountSetFolder set_;
    Chart chart_;
    QStringList attribute1_;
};

// The read of a month tells its rows as they come, in steps, and the whole count at the end.
TEST_F(Sc12MSkewedTest, AMonthsReadIsToldAsItGoes) {
    int steps = 0;
    for (const Source source : {Source::Kmmx1, Source::Kmfz5}) {
        std::vector<int> told;
        MonthData data(source, 2024, 12);
        QString error;
        ASSERT_TRUE(LoadMonth(set_.Db(), source, 2024, 12, &data, &error, [&told](int rows) {
            told.push_back(rows);
        })) << error.toStdString();
        ASSERT_FALSE(told.empty());
        steps = std::max(steps, static_cast<int>(told.size()));
        EXPECT_EQ(told.back(), data.RowCount());
        // All calls but the last come at whole multiples of kLoadStep: the first after one step,
        // the second after two.
        for (size_t i = 0; i + 1 < told.size(); ++i) {
            EXPECT_EQ(told[i], static_cast<int>(i + 1) * kLoadStep);
        }
        // With two and a half steps of rows there are three calls, two at full steps and one at
        // the end. A count that is an exact multiple is told twice, once as a step and once as the
        // end.
        EXPECT_EQ(told.size(), static_cast<size_t>(data.RowCount() / kLoadStep + 1));
    }
    // Without a month longer than two steps the loop above would have little or nothing to check.
    EXPECT_GT(steps, 2);  // the pairs' month passes more than one step
}

TEST_F(Sc12MSkewedTest, AccountsOfEveryLevelAnnual) {
    Compare(Choose(kAccounts, 5, 0, false, 2024, 12, {2023, 1}));
}

TEST_F(Sc12MSkewedTest, PairsAtLevelFiveMonthlyTwelveBack) {
    // The twelve slots run from 2023/7 to 2024/6, so closings are carried across the turn of the
    // year, and the first opening is read from 2023/6.
    Compare(Choose(kPairs, 5, 1, true, 2024, 6, {2023, 1}));
}

TEST_F(Sc12MSkewedTest, ItemsOfTheAttributeOneAccounts) {
    // Slot 1 is January of a year after the start year, so its opening comes from month 0 of 2024;
    // slots 10 to 12 lie after the chosen month and must be empty in both tables.
    Conditions c = Choose(kItems, 0, 0, true, 2024, 9, {2023, 1});
    c.tickedCodes = attribute1_;
    ASSERT_FALSE(c.tickedCodes.isEmpty());
    Compare(c);
}

}  // namespace
