// Internal consistency of the accounting-system templates shipped as text in data/cwFrm/: each
// chart of accounts against the code rule and the chart invariants, and each set of period-end
// carry-over definitions against its chart.

#include <map>
#include <set>

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/KjgsRule.h"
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

class TemplateChart : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        zdbh_ = QString::number(GetParam());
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
    const KjgsRule rule_ = ParseKjgs(QStringLiteral("433333"));
};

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

TEST_P(TemplateChart, CarriesTheAccountsEveryBookkeeperLooksFor) {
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

TEST_P(TemplateChart, CarryOversTakeEveryIncomeAndExpenseLeafOnce) {
    const Table mc = ReadTsv(QStringLiteral("pzautoMcGL2_0.tsv"), zdbh_);
    const Table dy = ReadTsv(QStringLiteral("pzautoDyGL2_0.tsv"), zdbh_);
    ASSERT_TRUE(mc.error.isEmpty()) << mc.error.toStdString();
    ASSERT_TRUE(dy.error.isEmpty()) << dy.error.toStdString();
    ASSERT_EQ(mc.columns, kMcColumns);
    ASSERT_EQ(dy.columns, kDyColumns);

    const bool enterprise = GetParam() < 50;
    const QString profit = enterprise ? QStringLiteral("4103") : QStringLiteral("3103");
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
    }

    std::map<QString, int> carried;  // leaf code -> times carried into 本年利润 monthly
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
        if (def.at("toKjdm") == profit) {
            EXPECT_EQ(def.at("iWhen"), QStringLiteral("0"));
            ++carried[from];
            // Income is carried out on the debit side into the credit of 本年利润, cost and
            // expense the other way round.
            EXPECT_EQ(def.at("toKjfx"), source->lb == 3 ? QStringLiteral("1") : QStringLiteral("0"))
                << from.toStdString();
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
    // At the year end 本年利润 itself goes into 利润分配.
    bool profitCarried = false;
    for (const auto& [bh, def] : definitions) {
        if (def.at("iWhen") == u"2" && sourcesOf[bh].count(profit)) {
            profitCarried = true;
            EXPECT_EQ(Find(def.at("toKjdm"))->mc, QStringLiteral("未分配利润"));
            EXPECT_TRUE(def.at("toKjdm").startsWith(enterprise ? u"4104" : u"3104"));
        }
    }
    EXPECT_TRUE(profitCarried);
}

INSTANTIATE_TEST_SUITE_P(Systems, TemplateChart, ::testing::Values(51, 52, 1, 2),
                         [](const auto& info) { return "zd" + std::to_string(info.param); });

TEST(TemplateMemo, TheFourSystemsHaveTheirRuleAndExplanation) {
    const Table systems = ReadTsv(QStringLiteral("zdGL0.tsv"));
    ASSERT_TRUE(systems.error.isEmpty()) << systems.error.toStdString();
    int found = 0;
    for (const auto& row : systems.rows) {
        if (row.at("zdbh") == u"51" || row.at("zdbh") == u"52" || row.at("zdbh") == u"1" ||
            row.at("zdbh") == u"2") {
            ++found;
            EXPECT_EQ(row.at("kjgs"), QStringLiteral("433333"));
            EXPECT_FALSE(row.at("memo").trimmed().isEmpty());
            EXPECT_LE(row.at("memo").size(), 200) << row.at("zdbh").toStdString();
        }
    }
    EXPECT_EQ(found, 4);
}

}  // namespace
