// Internal consistency of the accounting-system templates shipped as text in data/cwFrm/: each
// chart of accounts against its system's code rule and the chart invariants, each set of
// period-end carry-over definitions against its chart, and the sample items.

#include <algorithm>
#include <map>
#include <set>

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/sets/KjgsRule.h"
#include "tests/support/TestFolders.h"

namespace {

struct Table {
    QStringList columns;
    std::vector<std::map<QString, QString>> rows;
    QString error;
};

// Reads one template file: lines beginning with "#" and empty lines are skipped, the first
// other line names the columns, each further line is a row.  With `zdbh`, only that system's
// rows are kept.
Table ReadTsv(const QString& name, const QString& zdbh = QString()) {
    Table table;
    QFile file(TestSupport::SourceDir() + QStringLiteral("/data/cwFrm/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = QStringLiteral("cannot read ") + file.fileName();
        return table;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty() || lines.at(i).startsWith(u'#')) {
            continue;
        }
        const QStringList cells = lines.at(i).split(u'\t');
        if (table.columns.isEmpty()) {
            table.columns = cells;
            continue;
        }
        if (cells.size() != table.columns.size()) {
            table.error =
                name + QStringLiteral(": line %1 has %2 cells").arg(i + 1).arg(cells.size());
            return table;
        }
        std::map<QString, QString> row;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            row[table.columns.at(c)] = cells.at(c);
        }
        if (zdbh.isEmpty() || row.at(QStringLiteral("zdbh")) == zdbh) {
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

const QStringList kChartColumns = {"zdbh", "dm", "mc", "py", "wb", "jc", "mj",
                                   "lb",   "fx", "sx", "hb", "dj", "bz"};
const QStringList kMcColumns = {"zdbh",   "xh",      "bh",      "LB",          "zy0",   "fjs",
                                "iWhere", "iWhen",   "beginY",  "beginM",      "endY",  "endM",
                                "km_sp",  "km_sr",   "km_cb",   "km_cb_Fzdm1", "km_dj", "toKjdm",
                                "toKjfx", "toFzdm1", "toUseYe", "bz"};
const QStringList kDyColumns = {"zdbh",      "bh",       "zdy_XhInBH", "zdy_zy1",  "zdy_Kjdm",
                                "zdy_Fzdm1", "zdy_jfje", "zdy_dfje",   "zdy_jfsl", "zdy_dfsl",
                                "fromKjdm",  "fromKjfx", "fromFzdm1",  "bz"};

struct Account {
    QString dm, mc;
    int jc = 0, lb = 0, fx = 0, sx = 0;
    bool mj = false, hb = false;
};

// Every accounting system of zdGL0, in the order of the wizard's list.
const std::vector<int> kAllSystems = {51, 52, 1,  2,  24, 25, 6,  7,  31, 28, 9, 10,
                                      14, 12, 16, 18, 19, 27, 20, 22, 3,  4,  5, 8};

// The asset accounts kept on the credit side: they reduce the asset they stand beside.
const std::set<QString> kContraAssets = {"累计折旧",
                                         "累计摊销",
                                         "坏账准备",
                                         "存货跌价准备",
                                         "固定资产减值准备",
                                         "无形资产减值准备",
                                         "长期股权投资减值准备",
                                         "债权投资减值准备",
                                         "合同资产减值准备",
                                         "持有待售资产减值准备",
                                         "使用权资产累计折旧",
                                         "生产性生物资产累计折旧",
                                         "商品进销差价",
                                         "未实现融资收益",
                                         "贷款损失准备",
                                         "长期投资减值准备",
                                         "短期投资跌价准备",
                                         "委托贷款减值准备",
                                         "在建工程减值准备",
                                         "工程结算"};

class TemplateChart : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        zdbh_ = QString::number(GetParam());
        const Table systems = ReadTsv(QStringLiteral("zdGL0.tsv"), zdbh_);
        ASSERT_TRUE(systems.error.isEmpty()) << systems.error.toStdString();
        ASSERT_EQ(systems.rows.size(), 1u);
        rule_ = ParseKjgs(systems.rows.front().at("kjgs"));
        ASSERT_GE(rule_.levels, 2);
        const Table chart = ReadTsv(QStringLiteral("kjkmGL0.tsv"), zdbh_);
        ASSERT_TRUE(chart.error.isEmpty()) << chart.error.toStdString();
        ASSERT_EQ(chart.columns, kChartColumns);
        ASSERT_FALSE(chart.rows.empty());
        for (const auto& row : chart.rows) {
            EXPECT_EQ(row.at("zdbh"), zdbh_);
            Account a;
            a.dm = row.at("dm");
            a.mc = row.at("mc");
            a.jc = row.at("jc").toInt();
            a.mj = row.at("mj") == u"1";
            a.lb = row.at("lb").toInt();
            a.fx = row.at("fx").toInt();
            a.sx = row.at("sx").toInt();
            a.hb = row.at("hb") == u"1";
            EXPECT_TRUE(row.at("mj") == u"0" || row.at("mj") == u"1") << a.dm.toStdString();
            EXPECT_TRUE(row.at("hb") == u"0" || row.at("hb") == u"1") << a.dm.toStdString();
            EXPECT_EQ(row.at("dj"), QStringLiteral("0")) << a.dm.toStdString();
            EXPECT_LE(row.at("bz").size(), 20) << a.dm.toStdString();
            EXPECT_TRUE(accounts_.emplace(a.dm, a).second)
                << "duplicate code " << a.dm.toStdString();
            order_.push_back(a.dm);
        }
    }
    const Account* Find(const QString& dm) const {
        const auto it = accounts_.find(dm);
        return it == accounts_.end() ? nullptr : &it->second;
    }

    QString zdbh_;
    std::map<QString, Account> accounts_;
    std::vector<QString> order_;
    KjgsRule rule_;
};

// The four enterprise systems under the accounting standards.
class EnterpriseChart : public TemplateChart {};

TEST_P(TemplateChart, CodesFitTheRuleAndParentsExist) {
    for (const auto& [dm, a] : accounts_) {
        const std::string label = dm.toStdString();
        bool digits = !dm.isEmpty();
        for (QChar ch : dm) {
            digits = digits && ch >= u'0' && ch <= u'9';
        }
        EXPECT_TRUE(digits) << label;
        QString message;
        EXPECT_TRUE(CheckKjdmByRule(rule_, dm, &message)) << message.toStdString();
        EXPECT_EQ(a.jc, GetKjdmLevelByRule(rule_, dm)) << label;
        if (a.jc > 1) {
            EXPECT_NE(Find(GetUpperKjdm(rule_, dm, 1)), nullptr) << "parent of " << label;
        }
        EXPECT_FALSE(a.mc.trimmed().isEmpty()) << label;
        EXPECT_EQ(a.mc, a.mc.trimmed()) << label;
        EXPECT_LE(a.mc.size(), 30) << label;
    }
    // Listed in code order, as the wizard's preview and the copy read them.
    EXPECT_TRUE(std::is_sorted(order_.begin(), order_.end())) << zdbh_.toStdString();
}

TEST_P(TemplateChart, LeafFlagsMarkExactlyTheAccountsWithoutDescendants) {
    for (const auto& [dm, a] : accounts_) {
        bool hasDescendant = false;
        for (const auto& [other, unused] : accounts_) {
            hasDescendant = hasDescendant || (other.size() > dm.size() && other.startsWith(dm));
        }
        EXPECT_EQ(a.mj, !hasDescendant) << dm.toStdString();
    }
}

TEST_P(TemplateChart, SidesFollowCategoriesAndSubAccountsFollowTheirFirstLevel) {
    const std::set<int> attributes = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14};
    for (const auto& [dm, a] : accounts_) {
        const std::string label = dm.toStdString();
        ASSERT_GE(a.lb, 0) << label;
        ASSERT_LE(a.lb, 5) << label;
        ASSERT_TRUE(a.fx == 0 || a.fx == 1) << label;
        if (a.lb == 1 || a.lb == 2 || a.lb == 3) {
            EXPECT_EQ(a.fx, 1) << label << " 负债、权益、收入 are credit accounts";
        }
        if (a.lb == 4 || a.lb == 5) {
            EXPECT_EQ(a.fx, 0) << label << " 成本、费用 are debit accounts";
        }
        if (a.lb == 0 && a.jc == 1) {
            EXPECT_EQ(a.fx, kContraAssets.count(a.mc) ? 1 : 0)
                << label << " " << a.mc.toStdString() << ": only contra assets are credit accounts";
        }
        const Account* top = Find(GetUpperKjdm(rule_, dm, 2));
        ASSERT_NE(top, nullptr) << label;
        EXPECT_EQ(a.lb, top->lb) << label;
        EXPECT_EQ(a.fx, top->fx) << label;
        EXPECT_EQ(a.hb, top->hb) << label;
        EXPECT_TRUE(attributes.count(a.sx)) << label;
        if (a.hb) {
            EXPECT_EQ(a.lb, 0) << label << " only assets are monetary";
        }
        if (a.sx == 13 || a.sx == 14) {
            EXPECT_EQ(a.lb, 0) << label;
        }
        // Every sub-account of a fixed-asset cost account is itself a cost account.
        if (a.jc > 1 && Find(GetUpperKjdm(rule_, dm, 1))->sx == 14) {
            EXPECT_EQ(a.sx, 14) << label;
        }
    }
}

TEST_P(EnterpriseChart, CarriesTheAccountsEveryBookkeeperLooksFor) {
    const auto nameOf = [&](const char* dm) {
        const Account* a = Find(QString::fromLatin1(dm));
        return a ? a->mc : QString();
    };
    const bool enterprise = GetParam() < 50;
    EXPECT_EQ(nameOf("1001"), QStringLiteral("库存现金"));
    EXPECT_EQ(nameOf("1002"), QStringLiteral("银行存款"));
    EXPECT_EQ(Find(QStringLiteral("1001"))->sx, 2);
    EXPECT_EQ(Find(QStringLiteral("1002"))->sx, 2);
    EXPECT_TRUE(Find(QStringLiteral("1001"))->hb);
    EXPECT_EQ(nameOf("1601"), QStringLiteral("固定资产"));
    EXPECT_EQ(Find(QStringLiteral("1601"))->sx, 14);
    EXPECT_EQ(nameOf("1602"), QStringLiteral("累计折旧"));
    EXPECT_EQ(Find(QStringLiteral("1602"))->sx, 13);
    EXPECT_EQ(Find(QStringLiteral("1602"))->fx, 1);
    EXPECT_EQ(nameOf("2221"), QStringLiteral("应交税费"));
    EXPECT_EQ(nameOf("2221001"), QStringLiteral("应交增值税"));
    EXPECT_EQ(nameOf(enterprise ? "4103" : "3103"), QStringLiteral("本年利润"));
    EXPECT_EQ(nameOf(enterprise ? "4104" : "3104"), QStringLiteral("利润分配"));
    EXPECT_EQ(nameOf(enterprise ? "6001" : "5001"), QStringLiteral("主营业务收入"));
    const bool generalTaxpayer = GetParam() == 52 || GetParam() == 2;
    // A general taxpayer keeps the columns of 应交增值税 as third-level accounts.
    EXPECT_EQ(nameOf("2221001001"), generalTaxpayer ? QStringLiteral("进项税额") : QString());
    EXPECT_EQ(nameOf("2221001007"), generalTaxpayer ? QStringLiteral("销项税额") : QString());
    EXPECT_EQ(Find(QStringLiteral("2221001"))->mj, !generalTaxpayer);
}

// Cash and bank are journals and monetary, the trade receivables and payables are kept by
// counter-party, fixed assets and their depreciation by asset, wherever a chart has them.
TEST_P(TemplateChart, AttributesFollowWhatTheAccountsKeep) {
    const std::set<QString> journals = {"库存现金", "现金", "银行存款"};
    const std::set<QString> counterParties = {"应收账款", "预付账款", "应付账款", "预收账款"};
    int cashAndBank = 0;
    for (const auto& [dm, a] : accounts_) {
        const std::string label = dm.toStdString() + " " + a.mc.toStdString();
        if (a.jc != 1) {
            continue;
        }
        if (journals.count(a.mc)) {
            ++cashAndBank;
            EXPECT_TRUE(a.hb) << label;
        }
        if (a.mc == u"其他货币资金") {
            EXPECT_TRUE(a.hb) << label;
        }
        if (a.hb) {
            EXPECT_TRUE(journals.count(a.mc) || a.mc == u"其他货币资金") << label;
        }
        // The attribute of the account, or of every leaf below it.
        for (const auto& [sub, b] : accounts_) {
            if (!sub.startsWith(dm) || !b.mj) {
                continue;
            }
            const std::string subLabel = label + " / " + sub.toStdString();
            if (journals.count(a.mc)) {
                EXPECT_EQ(b.sx, 2) << subLabel;
            }
            if (counterParties.count(a.mc)) {
                EXPECT_EQ(b.sx, 7) << subLabel;
            }
            if (a.mc == u"固定资产") {
                EXPECT_EQ(b.sx, 14) << subLabel;
            }
            if (a.mc == u"累计折旧") {
                EXPECT_EQ(b.sx, 13) << subLabel;
            }
        }
    }
    EXPECT_EQ(cashAndBank, 2);
}

TEST_P(TemplateChart, CarryOversTakeEveryIncomeAndExpenseLeafOnce) {
    const Table mc = ReadTsv(QStringLiteral("pzautoMcGL2_0.tsv"), zdbh_);
    const Table dy = ReadTsv(QStringLiteral("pzautoDyGL2_0.tsv"), zdbh_);
    ASSERT_TRUE(mc.error.isEmpty()) << mc.error.toStdString();
    ASSERT_TRUE(dy.error.isEmpty()) << dy.error.toStdString();
    ASSERT_EQ(mc.columns, kMcColumns);
    ASSERT_EQ(dy.columns, kDyColumns);
    // Every system closes its income and expense into a result or fund-balance account.
    ASSERT_FALSE(mc.rows.empty());

    std::map<QString, std::map<QString, QString>> definitions;  // by bh
    std::set<QString> summaries, orders;
    for (const auto& row : mc.rows) {
        const QString bh = row.at("bh");
        EXPECT_EQ(row.at("zdbh"), zdbh_);
        EXPECT_TRUE(definitions.emplace(bh, row).second) << "duplicate bh " << bh.toStdString();
        EXPECT_TRUE(orders.insert(row.at("xh")).second);
        const QString zy0 = row.at("zy0");
        EXPECT_FALSE(zy0.trimmed().isEmpty());
        EXPECT_LE(zy0.size(), 40);
        EXPECT_TRUE(summaries.insert(zy0).second) << "duplicate summary";
        EXPECT_EQ(row.at("LB"), QStringLiteral("2"));
        EXPECT_EQ(row.at("iWhere"), QStringLiteral("0"));
        EXPECT_EQ(row.at("toUseYe"), QStringLiteral("0"));
        EXPECT_TRUE(row.at("iWhen") == u"0" || row.at("iWhen") == u"2");
        EXPECT_TRUE(row.at("toKjfx") == u"0" || row.at("toKjfx") == u"1");
        const Account* target = Find(row.at("toKjdm"));
        ASSERT_NE(target, nullptr) << row.at("toKjdm").toStdString();
        EXPECT_TRUE(target->mj) << "target must be a leaf";
        // Results and fund balances are kept among the net assets (权益).
        EXPECT_EQ(target->lb, 2) << row.at("toKjdm").toStdString();
    }

    std::map<QString, int> carried;  // leaf code -> times carried out monthly
    std::map<QString, std::set<QString>> sourcesOf;
    for (const auto& row : dy.rows) {
        EXPECT_EQ(row.at("zdbh"), zdbh_);
        const QString bh = row.at("bh");
        ASSERT_TRUE(definitions.count(bh)) << "line of unknown definition " << bh.toStdString();
        const QString from = row.at("fromKjdm");
        const Account* source = Find(from);
        ASSERT_NE(source, nullptr) << from.toStdString();
        EXPECT_TRUE(source->mj) << from.toStdString() << " is not a leaf";
        EXPECT_TRUE(sourcesOf[bh].insert(from).second) << "source twice: " << from.toStdString();
        const auto& def = definitions.at(bh);
        EXPECT_NE(def.at("toKjdm"), from) << "an account carried into itself";
        if (source->lb == 3 || source->lb == 5) {
            EXPECT_EQ(def.at("iWhen"), QStringLiteral("0")) << from.toStdString();
            ++carried[from];
            // Income is carried out on the debit side into the credit of the result, cost and
            // expense the other way round.
            EXPECT_EQ(def.at("toKjfx"), source->lb == 3 ? QStringLiteral("1") : QStringLiteral("0"))
                << from.toStdString();
        } else {
            // Besides income and expense only results and balances are carried on.
            EXPECT_EQ(source->lb, 2) << from.toStdString();
        }
    }
    for (const auto& [bh, sources] : sourcesOf) {
        bool income = false, expense = false;
        for (const QString& code : sources) {
            income = income || Find(code)->lb == 3;
            expense = expense || Find(code)->lb == 4 || Find(code)->lb == 5;
        }
        EXPECT_FALSE(income && expense) << "definition " << bh.toStdString() << " mixes";
    }
    for (const auto& [bh, def] : definitions) {
        EXPECT_FALSE(sourcesOf[bh].empty()) << "definition " << bh.toStdString() << " is empty";
    }
    for (const auto& [dm, a] : accounts_) {
        if (a.mj && (a.lb == 3 || a.lb == 5)) {
            EXPECT_EQ(carried[dm], 1) << dm.toStdString() << " " << a.mc.toStdString();
        } else {
            EXPECT_EQ(carried.count(dm), 0u) << dm.toStdString();
        }
    }
    // Where the result is a year's profit (本年利润, 本年收益, 本年盈余), it goes at the year end
    // into the undistributed part of its distribution account.
    for (const auto& [dm, a] : accounts_) {
        if (a.jc != 1 || !(a.mc == u"本年利润" || a.mc == u"本年收益" || a.mc == u"本年盈余")) {
            continue;
        }
        bool intoResult = false;
        for (const auto& [bh, def] : definitions) {
            intoResult = intoResult || (def.at("iWhen") == u"0" && def.at("toKjdm") == dm);
        }
        EXPECT_TRUE(intoResult) << dm.toStdString() << " takes the monthly carry-over";
        bool carriedOn = false;
        for (const auto& [bh, def] : definitions) {
            if (def.at("iWhen") == u"2" && sourcesOf[bh].count(dm)) {
                carriedOn = true;
                EXPECT_TRUE(Find(def.at("toKjdm"))->mc.startsWith(u"未分配"))
                    << Find(def.at("toKjdm"))->mc.toStdString();
            }
        }
        EXPECT_TRUE(carriedOn) << dm.toStdString() << " is carried on at the year end";
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, TemplateChart, ::testing::ValuesIn(kAllSystems),
                         [](const auto& info) { return "zd" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Systems, EnterpriseChart, ::testing::Values(51, 52, 1, 2),
                         [](const auto& info) { return "zd" + std::to_string(info.param); });

TEST(TemplateMemo, EverySystemHasItsRuleItsChartAndItsExplanation) {
    const Table systems = ReadTsv(QStringLiteral("zdGL0.tsv"));
    ASSERT_TRUE(systems.error.isEmpty()) << systems.error.toStdString();
    const Table chart = ReadTsv(QStringLiteral("kjkmGL0.tsv"));
    ASSERT_TRUE(chart.error.isEmpty()) << chart.error.toStdString();
    std::set<int> listed;
    for (const auto& row : systems.rows) {
        const std::string label = row.at("zdbh").toStdString();
        listed.insert(row.at("zdbh").toInt());
        EXPECT_TRUE(KjgsRuleFaults(row.at("kjgs")).isEmpty()) << label;
        EXPECT_FALSE(row.at("memo").trimmed().isEmpty()) << label;
        EXPECT_LE(row.at("memo").size(), 200) << label;
        // The memo names the rule the system's chart is kept under.
        EXPECT_TRUE(row.at("memo").contains(row.at("kjgs"))) << label;
        const bool charted = std::any_of(chart.rows.begin(), chart.rows.end(), [&](const auto& a) {
            return a.at("zdbh") == row.at("zdbh");
        });
        EXPECT_EQ(charted,
                  std::count(kAllSystems.begin(), kAllSystems.end(), row.at("zdbh").toInt()) == 1)
            << label;
    }
    EXPECT_EQ(listed, std::set<int>(kAllSystems.begin(), kAllSystems.end()));
    EXPECT_EQ(systems.rows.size(), kAllSystems.size());
}

// The sample items: budget items and projects of the public systems, each of a kind the chart
// keeps accounts for, named uniquely within its kind.
TEST(TemplateItems, SampleItemsAreOfKindsTheChartUses) {
    const Table items = ReadTsv(QStringLiteral("fzkmGL0.tsv"));
    ASSERT_TRUE(items.error.isEmpty()) << items.error.toStdString();
    const Table chart = ReadTsv(QStringLiteral("kjkmGL0.tsv"));
    ASSERT_TRUE(chart.error.isEmpty()) << chart.error.toStdString();
    std::map<QString, std::set<int>> kindsUsed;  // system -> item kinds of its leaf attributes
    const std::map<int, int> kindOfAttribute = {{1, 1}, {2, 1}, {3, 3},   {4, 3},  {5, 5},
                                                {6, 6}, {7, 7}, {13, 13}, {14, 13}};
    for (const auto& a : chart.rows) {
        const auto kind = kindOfAttribute.find(a.at("sx").toInt());
        if (a.at("mj") == u"1" && kind != kindOfAttribute.end()) {
            kindsUsed[a.at("zdbh")].insert(kind->second);
        }
    }
    std::map<QString, std::set<QString>> names;  // system and kind -> names
    std::map<QString, int> perSystem;
    for (const auto& row : items.rows) {
        const std::string label = row.at("zdbh").toStdString() + " " + row.at("mc").toStdString();
        const int bh = row.at("bh").toInt();
        EXPECT_TRUE(bh == 1 || bh == 3 || bh == 5 || bh == 6 || bh == 7 || bh == 13) << label;
        EXPECT_TRUE(kindsUsed[row.at("zdbh")].count(bh)) << label;
        const QString mc = row.at("mc");
        EXPECT_EQ(mc, mc.trimmed()) << label;
        EXPECT_FALSE(mc.isEmpty()) << label;
        EXPECT_LE(mc.size(), 50) << label;
        EXPECT_FALSE(mc.contains(u'*') || mc.contains(u'%')) << label;
        EXPECT_EQ(row.at("sx"), QStringLiteral("0")) << label;
        EXPECT_TRUE(names[row.at("zdbh") + u'/' + row.at("bh")].insert(mc).second)
            << "twice: " << label;
        ++perSystem[row.at("zdbh")];
    }
    for (const char* zdbh : {"24", "25", "28"}) {
        EXPECT_GE(perSystem[QString::fromLatin1(zdbh)], 10) << zdbh;
    }
}

}  // namespace
