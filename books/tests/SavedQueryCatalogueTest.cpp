// The catalogue of saved queries of the account names, selections and ledger rows: every name is
// a view of the shipped account-set database with its parameters in binding order, and opens
// with its values bound, by any letter case of its name.

#include <algorithm>
#include <span>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"

namespace {

enum class Params { None, Range, Year, RangeYear, KindAccount, RangeYearMonth, YearMonthChange };

struct Entry {
    const char* name;
    Params params;
};

// clang-format off
const Entry kCatalogue[] = {
    // account names, lists and selections
    {"km0j", Params::None}, {"km1j", Params::None}, {"km2j", Params::None},
    {"km3j", Params::None}, {"km4j", Params::None}, {"km5j", Params::None},
    {"km6j", Params::None}, {"km7j", Params::None}, {"km8j", Params::None},
    {"kmj1", Params::None}, {"kmj2", Params::None}, {"kmj3", Params::None},
    {"kmj4", Params::None}, {"kmj5", Params::None}, {"kmj6", Params::None},
    {"kmj7", Params::None}, {"kmj8", Params::None},
    {"kjkmEndALL", Params::None}, {"kjkmEndALL_sx", Params::None}, {"kjkmEnd", Params::None},
    {"kjkmEndNot", Params::None}, {"_1km_kjkmGL", Params::Range}, {"kjkmIsUse", Params::None},
    {"kjkmNotUse", Params::None}, {"fzkmIsUse", Params::None}, {"fzkmNotUse", Params::None},
    {"fzkmGL_sx_1bh1kj", Params::KindAccount}, {"fzkmGL_sx_all", Params::None},
    {"_1km1y_pzGL", Params::RangeYear}, {"_1km1y_yeGL", Params::RangeYear},
    {"_1km1yx_pzGL", Params::RangeYear}, {"_1km1yx_pzGL1", Params::RangeYear},
    {"_1km1yx_yeGL", Params::RangeYear},
    {"pzGLx", Params::None}, {"pzGLxy", Params::Year}, {"pzGLy", Params::Year},
    {"pzGLyx", Params::Year}, {"yeGLy", Params::Year}, {"yeGL1x", Params::None},
    {"yeGLyx", Params::Year}, {"yeGL2x", Params::RangeYear}, {"yeGL3s", Params::RangeYear},
    {"yeGL4y", Params::RangeYear},
    {"A1", Params::RangeYear}, {"A2", Params::RangeYear}, {"A3", Params::RangeYear},
    {"A4", Params::RangeYear},
    // ledger rows
    {"ZbmxA2", Params::RangeYear}, {"ZbmxA3", Params::RangeYear}, {"ZbmxA4", Params::RangeYear},
    {"ZbmxA5", Params::RangeYear}, {"ZbmxA6", Params::RangeYear}, {"ZbmxA7", Params::RangeYear},
    {"ZbmxA8", Params::RangeYear}, {"ZbmxA9_1", Params::RangeYear},
    {"ZbmxA9", Params::RangeYear}, {"ZbmxA10", Params::RangeYear},
    {"ZbmxA11", Params::RangeYear}, {"ZbmxA12", Params::RangeYear},
    {"ZbmxA13", Params::RangeYear}, {"ZbmxA16", Params::RangeYear},
    {"Zbzz2", Params::RangeYear}, {"Zbzz3", Params::RangeYear}, {"Zbzz4", Params::RangeYear},
    {"Zbzz5", Params::RangeYear}, {"Zbzz6", Params::RangeYear}, {"Zbzz7", Params::RangeYear},
    {"Zbzz8", Params::RangeYear}, {"Zbzz9_1", Params::RangeYear}, {"Zbzz9", Params::RangeYear},
    {"Zbzz10", Params::RangeYear}, {"Zbzz11", Params::RangeYear}, {"Zbzz12", Params::RangeYear},
    {"Zbzz13", Params::RangeYear}, {"Zbzz16", Params::RangeYear},
    {"Zbmf3", Params::RangeYear}, {"Zbmf4", Params::RangeYear}, {"Zbmf5", Params::RangeYear},
    {"Zbmf6", Params::RangeYear}, {"Zbmf7", Params::RangeYear}, {"Zbmf8", Params::RangeYear},
    {"Zbmf9_1", Params::RangeYear}, {"Zbmf9", Params::RangeYear}, {"Zbmf10", Params::RangeYear},
    {"Zbmf11", Params::RangeYear}, {"Zbmf12", Params::RangeYear}, {"Zbmf13", Params::RangeYear},
    {"Zbmf14", Params::RangeYear}, {"Zbmf15", Params::RangeYear}, {"Zbmf16", Params::RangeYear},
    {"gdzc_mx1", Params::RangeYear},
};
// Balances, totals, voucher-number statistics, opening-row listings, next-year openings and
// fixed assets.
const Entry kCatalogue2[] = {
    {"JDY_YM_Kmfz1", Params::RangeYearMonth}, {"JDY_YM_Kmfz2_1", Params::RangeYearMonth},
    {"JDY_YM_Kmfz2", Params::RangeYearMonth}, {"JDY_YM_Kmfz3_1", Params::RangeYearMonth},
    {"JDY_YM_Kmfz3_2", Params::RangeYearMonth}, {"JDY_YM_Kmfz3_3", Params::RangeYearMonth},
    {"JDY_YM_Kmfz3", Params::RangeYearMonth}, {"JDY_YM_Kmfz4", Params::RangeYearMonth},
    {"JDY_YM_Kmfz5", Params::RangeYearMonth}, {"JDY_YM_Kmfz6_1", Params::RangeYearMonth},
    {"JDY_YM_Kmfz6", Params::RangeYearMonth}, {"JDY_YM_Kmfz7", Params::RangeYearMonth},
    {"JDY_YM_Kmmx1", Params::RangeYearMonth}, {"JDY_YM_Kmmx2", Params::RangeYearMonth},
    {"JDY_YM_Kmzz1", Params::RangeYearMonth}, {"JDY_YM_Kmzz2", Params::RangeYearMonth},
    {"wb_ye", Params::RangeYearMonth}, {"wb_ye_mc", Params::RangeYearMonth},
    {"JD_YM", Params::RangeYear}, {"JD_YM_Not", Params::RangeYear},
    {"JD_YM_Pzh", Params::RangeYear}, {"JD_YM_Pzh_Not", Params::RangeYear},
    {"JD_YM_Kmzz", Params::RangeYear}, {"JD_YM_Kmmx0", Params::RangeYear},
    {"JD_YM_Kmmx1", Params::RangeYear}, {"JD_YM_Kmfz0", Params::RangeYear},
    {"JD_YM_Kmfz1_1", Params::RangeYear}, {"JD_YM_Kmfz1", Params::RangeYear},
    {"JD_Y_Kmzz", Params::RangeYear}, {"JD_Y_Kmmx0", Params::RangeYear},
    {"JD_Y_Kmmx1", Params::RangeYear}, {"JD_Y_Kmfz0", Params::RangeYear},
    {"JD_Y_Kmfz1_1", Params::RangeYear}, {"JD_Y_Kmfz1", Params::RangeYear},
    {"Pzh_YMPzhALL", Params::None}, {"Pzh_YMPzhIllegal", Params::None},
    {"pzh_YMPzhSum_1", Params::None}, {"pzh_YMPzhSum_2", Params::None},
    {"Pzh_YMPzhSum", Params::None},
    {"YE_NC_Kmfz1_1", Params::RangeYear}, {"YE_NC_Kmfz1", Params::RangeYear},
    {"YE_NC_Kmmx1", Params::RangeYear}, {"YE_NC_Kmzz1", Params::RangeYear},
    {"YE_NC_YM", Params::RangeYear},
    {"NC1", Params::Year}, {"NC2", Params::Year}, {"NC3", Params::Year},
    {"NC4_1", Params::Year}, {"NC4_2", Params::Year}, {"NC4", Params::Year},
    {"NC5", Params::Year}, {"NC6_1", Params::Year}, {"NC6", Params::Year},
    {"gdzc_mc", Params::None}, {"gdzc_zcyz_1ynm", Params::YearMonthChange},
    {"gdzc_zcyz_1y1m", Params::YearMonthChange}, {"gdzc_ljzj_1ynm", Params::YearMonthChange},
    {"gdzc_ljzj_1y1m", Params::YearMonthChange}, {"gdzc_yz_1y1m", Params::YearMonthChange},
    {"gdzc_zj_1y1m", Params::YearMonthChange}, {"gdzc_yz_zj_1y1m", Params::YearMonthChange},
    {"gdzc_pcb", Params::YearMonthChange}, {"gdzc_zjb1", Params::YearMonthChange},
    {"gdzc_zjb2_1", Params::YearMonthChange}, {"gdzc_zjb2", Params::YearMonthChange},
};
// clang-format on

QStringList Declared(Params params) {
    switch (params) {
        case Params::None:
            return {};
        case Params::Range:
            return {QStringLiteral("myKjdm1:TEXT"), QStringLiteral("myKjdm2:TEXT")};
        case Params::Year:
            return {QStringLiteral("myYear:SHORT")};
        case Params::RangeYear:
            return {QStringLiteral("myKjdm1:TEXT"), QStringLiteral("myKjdm2:TEXT"),
                    QStringLiteral("myYear:SHORT")};
        case Params::KindAccount:
            return {QStringLiteral("myFzBH:LONG"), QStringLiteral("myKjdm:TEXT")};
        case Params::RangeYearMonth:
            return {QStringLiteral("myKjdm1:TEXT"), QStringLiteral("myKjdm2:TEXT"),
                    QStringLiteral("myYear:SHORT"), QStringLiteral("myMonth:SHORT")};
        case Params::YearMonthChange:
            return {QStringLiteral("myYear:SHORT"), QStringLiteral("myMonth:SHORT"),
                    QStringLiteral("myChangeM:SHORT")};
    }
    return {};
}

// The values a window passes, all as text.
QVariantList Values(Params params) {
    switch (params) {
        case Params::None:
            return {};
        case Params::Range:
            return {QStringLiteral("0"), QStringLiteral("z")};
        case Params::Year:
            return {QStringLiteral("2023")};
        case Params::RangeYear:
            return BookTest::Chart(2023);
        case Params::KindAccount:
            return {QStringLiteral("1"), QStringLiteral("1122")};
        case Params::RangeYearMonth:
            return {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2023"),
                    QStringLiteral("12")};
        case Params::YearMonthChange:
            return {QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("0")};
    }
    return {};
}

class SavedQueryCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // Every name of `catalogue` is a view recorded with its parameters in binding order (those
    // of `monthUndeclared` read myMonth undeclared), opens with its values by any letter case of
    // its name, and does not open without them.
    void CheckOpens(std::span<const Entry> catalogue, const QStringList& monthUndeclared = {});
    // Each of `names` gives rows on the shared set with the values `catalogue` lists for it.
    void CheckFilled(std::span<const Entry> catalogue, std::initializer_list<const char*> names);

    BookTest::AccountSetFolder set_;
};

TEST_F(SavedQueryCatalogueTest, HoldsNinetyOneQueries) {
    EXPECT_EQ(std::size(kCatalogue), 91u);
}

TEST_F(SavedQueryCatalogueTest, EveryQueryOpensWithItsParametersBound) {
    CheckOpens(kCatalogue);
}

TEST_F(SavedQueryCatalogueTest, EveryBalanceTotalAndAssetQueryOpensWithItsParametersBound) {
    // JDY_YM_Kmfz2_1 reads myMonth without declaring it; it is the declared myMonth of the
    // queries built on it, and the same value by position.
    EXPECT_EQ(std::size(kCatalogue2), 44u + 21u);
    CheckOpens(kCatalogue2, {QStringLiteral("JDY_YM_Kmfz2_1")});
}

TEST_F(SavedQueryCatalogueTest, TheTemplateHoldsTheWholeCatalogue) {
    QStringList names;
    for (const Entry& e : kCatalogue) {
        names << QString::fromLatin1(e.name);
    }
    for (const Entry& e : kCatalogue2) {
        names << QString::fromLatin1(e.name);
    }
    names.sort(Qt::CaseInsensitive);
    QStringList views =
        set_.Rows(QStringLiteral("select name from sqlite_master where type = "
                                 "'view' and name not like 'sqlite%'"));
    views.sort(Qt::CaseInsensitive);
    EXPECT_EQ(views.size(), 156);
    EXPECT_EQ(views, names);
}

void SavedQueryCatalogueTest::CheckOpens(const std::span<const Entry> catalogue,
                                         const QStringList& monthUndeclared) {
    for (const Entry& e : catalogue) {
        const QString name = QString::fromLatin1(e.name);
        SCOPED_TRACE(e.name);
        // A view of that exact name, recorded with its parameters in binding order.
        EXPECT_EQ(set_.Rows(QStringLiteral("select name from sqlite_master where type = 'view' "
                                           "and name = ?"),
                            {name}),
                  QStringList{name});
        QStringList declared = Declared(e.params);
        if (monthUndeclared.contains(name)) {
            declared.replace(3, QStringLiteral("myMonth:"));
        }
        EXPECT_EQ(set_.Rows(QStringLiteral("select paramName || ':' || paramType from "
                                           "sysQueryParams where queryName = ? order by pos"),
                            {name}),
                  declared);
        // It opens as the windows open it, by its name in any letter case.
        for (const QString& spelt : {name, name.toLower(), name.toUpper()}) {
            std::unique_ptr<DbQuery> q;
            EXPECT_TRUE(
                OpenQuery(q, set_.Db(), QStringLiteral("select * from ") + spelt, Values(e.params)))
                << spelt.toStdString() << ": " << q->ErrorText().toStdString();
        }
        // Without its values it does not open.
        if (e.params != Params::None) {
            std::unique_ptr<DbQuery> q;
            EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from ") + name));
        }
    }
}

void SavedQueryCatalogueTest::CheckFilled(std::span<const Entry> catalogue,
                                          std::initializer_list<const char*> names) {
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto entry = std::find_if(catalogue.begin(), catalogue.end(), [name](const Entry& e) {
            return qstrcmp(e.name, name) == 0;
        });
        ASSERT_NE(entry, catalogue.end());
        EXPECT_GT(GetSqlRecordCount(set_.Db(),
                                    QStringLiteral("select * from ") + QString::fromLatin1(name),
                                    Values(entry->params)),
                  0);
    }
}

TEST_F(SavedQueryCatalogueTest, TheFixtureFillsTheEntryPoints) {
    // The queries the windows open give rows on the shared account set.
    CheckFilled(kCatalogue,
                {"kjkmEndALL", "kjkmEndALL_sx", "fzkmGL_sx_1bh1kj", "fzkmGL_sx_all", "A4", "yeGL4y",
                 "Zbzz13", "ZbmxA13", "Zbmf14", "Zbmf15", "gdzc_mx1", "kmj8"});
}

TEST_F(SavedQueryCatalogueTest, TheFixtureFillsTheBalanceTotalAndAssetEntryPoints) {
    CheckFilled(kCatalogue2,
                {"JDY_YM_Kmfz5", "JDY_YM_Kmfz6", "JDY_YM_Kmmx1", "JDY_YM_Kmmx2", "JDY_YM_Kmzz1",
                 "JDY_YM_Kmzz2", "wb_ye_mc",     "JD_YM_Kmzz",   "JD_YM_Kmmx1",  "JD_YM_Kmfz1",
                 "JD_YM",        "JD_YM_Pzh",    "Pzh_YMPzhSum", "Pzh_YMPzhALL", "YE_NC_Kmzz1",
                 "YE_NC_Kmmx1",  "YE_NC_Kmfz1",  "YE_NC_YM",     "NC6",          "gdzc_pcb",
                 "gdzc_zjb1",    "gdzc_zjb2"});
}

TEST_F(SavedQueryCatalogueTest, ParameterValuesMustFitTheirTypes) {
    std::unique_ptr<DbQuery> q;
    EXPECT_FALSE(
        OpenQuery(q, set_.Db(), QStringLiteral("select * from ZbmxA13"),
                  {QStringLiteral("1001"), QStringLiteral("1001"), QStringLiteral("二〇二三")}));
    EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from fzkmGL_sx_1bh1kj"),
                           {QStringLiteral("甲"), QStringLiteral("1122")}));
    // A code is text, compared as text: a number given for it is its text.
    EXPECT_EQ(GetSqlRecordCount(set_.Db(), QStringLiteral("select * from _1km1y_pzGL"),
                                {1001, 1001, 2023}),
              4);
}

}  // namespace
