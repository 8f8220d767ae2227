// The pickers' rules over the small account set of PickerFixture: what a typed text keeps, the
// rows of the grid, the remembered row, confirmation of the chosen record, and the generic
// picker's forgetting rule.

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/PickerCore.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "core/dialogs/tests/PickerFixture.h"
#include "tests/support/TestFolders.h"

namespace {

QStringList Codes(const DbQuery& qry, const QString& field = QStringLiteral("dm")) {
    QStringList codes;
    for (int n = 1; n <= qry.RecordCount(); ++n) {
        codes << qry.RecordAt(n).AsString(field);
    }
    return codes;
}

class PickerCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture_.Ok()) << fixture_.Error().toStdString();
        ResetSelectKm2();
        ResetSelect2();
    }
    void TearDown() override {
        ResetSelectKm2();
        ResetSelect2();
    }
    std::unique_ptr<DbQuery> Accounts() {
        std::unique_ptr<DbQuery> qry;
        EXPECT_TRUE(OpenQuery(qry, QStringLiteral("cw1.mdb"), kSelectKm2Sql));
        return qry;
    }

    PickerFixture fixture_;
};

TEST_F(PickerCoreTest, TypedTextKeepsTheAccountsItAppearsIn) {
    const int all = PickerFixture::kLeafAccounts;
    const struct {
        const char* label;
        QString text;
        BlankSearch blank;
        QStringList codes;  // empty: checked by count only
        int count;
    } cases[] = {
        {"empty text lists every leaf", QString(), BlankSearch::Prefix, {}, all},
        {"code, at the start or inside",
         QStringLiteral("1001"),
         BlankSearch::Prefix,
         {QStringLiteral("1001"), QStringLiteral("2221001001"), QStringLiteral("2221001002"),
          QStringLiteral("5001001"), QStringLiteral("6601001")},
         5},
        {"code inside only",
         QStringLiteral("2002001"),
         BlankSearch::Prefix,
         {QStringLiteral("1002002001")},
         1},
        {"pinyin of the level names",
         QStringLiteral("gsyh"),
         BlankSearch::Prefix,
         {QStringLiteral("1002001")},
         1},
        {"pinyin in capitals",
         QStringLiteral("GSYH"),
         BlankSearch::Prefix,
         {QStringLiteral("1002001")},
         1},
        {"wubi of both levels",
         QStringLiteral("dsoqs"),
         BlankSearch::Prefix,
         {QStringLiteral("1403001")},
         1},
        {"name of the parent level",
         QStringLiteral("银行"),
         BlankSearch::Prefix,
         {QStringLiteral("1002001"), QStringLiteral("1002002001")},
         2},
        {"a quote is a character",
         QStringLiteral("O'N"),
         BlankSearch::Prefix,
         {QStringLiteral("6601012")},
         1},
        {"a lone quote", QStringLiteral("'"), BlankSearch::Prefix, {QStringLiteral("6601012")}, 1},
        {"percent is no wildcard", QStringLiteral("10%1"), BlankSearch::Prefix, {}, 0},
        {"underscore is no wildcard", QStringLiteral("100_001"), BlankSearch::Prefix, {}, 0},
        {"nothing matches", QStringLiteral("qqqq"), BlankSearch::Prefix, {}, 0},
        {"blanks: values beginning with them", QStringLiteral("  "), BlankSearch::Prefix, {}, 0},
        {"blanks list everything in the generic picker",
         QStringLiteral("  "),
         BlankSearch::Everything,
         {},
         all},
        {"text with a blank is taken as typed",
         QStringLiteral("库存现金 "),
         BlankSearch::Prefix,
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<DbQuery> qry = Accounts();
        ASSERT_TRUE(qry);
        const PickerSearch search(*qry, kSelectKm2SearchFields, c.text, c.blank);
        qry->SetFilter(search.Predicate());
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(Codes(*qry), c.codes);
        }
        EXPECT_EQ(qry->RecordCount(), c.count);
    }
}

TEST_F(PickerCoreTest, GridRowsCarryTheListFieldsInOrder) {
    std::unique_ptr<DbQuery> qry = Accounts();
    const std::vector<QStringList> rows = PickerRows(qry.get(), kSelectKm2Fields);
    ASSERT_EQ(rows.size(), static_cast<size_t>(PickerFixture::kLeafAccounts));
    EXPECT_EQ(rows[0],
              (QStringList{QStringLiteral("1001"), QStringLiteral("kcxj"), QStringLiteral("ydgq"),
                           QStringLiteral("库存现金"), QString()}));
    EXPECT_EQ(rows[1],
              (QStringList{QStringLiteral("1002001"), QStringLiteral("yhckgsyh"),
                           QStringLiteral("qtdfauqt"), QStringLiteral("银行存款  工商银行"),
                           QStringLiteral("日记账")}));
    // A field the list lacks and an empty name give empty texts; no query gives no rows.
    const std::vector<QStringList> odd =
        PickerRows(qry.get(), {QString(), QStringLiteral("nosuch"), QStringLiteral("dm")});
    EXPECT_EQ(odd[0], (QStringList{QString(), QString(), QStringLiteral("1001")}));
    EXPECT_TRUE(PickerRows(nullptr, kSelectKm2Fields).empty());
}

TEST(PickerCore, RememberedRowAppliesOnlyWithinTheList) {
    const struct {
        int remembered;
        int rows;
        int expected;
    } cases[] = {{1, 1, 1}, {5, 19, 5}, {19, 19, 19}, {20, 19, 1}, {0, 5, 1}, {-3, 5, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(RestoredRow(c.remembered, c.rows), c.expected)
            << c.remembered << " of " << c.rows;
    }
}

TEST_F(PickerCoreTest, AccountConfirmationNeedsAPositionedAccount) {
    SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
    ASSERT_EQ(SelectKm2OpenList(false, nullptr), ListOpen::Opened);
    EXPECT_FALSE(SelectKm2State().Requery);

    // A code that the row does not show (the grid is stale) confirms nothing.
    SelectKm2State().Ok = 0;
    EXPECT_FALSE(SelectKm2Confirm(2, 1, QStringLiteral("1001")));
    EXPECT_EQ(SelectKm2State().Ok, 0);

    EXPECT_TRUE(SelectKm2Confirm(3, 2, QStringLiteral("1002002001")));
    EXPECT_EQ(SelectKm2State().Ok, 1);
    EXPECT_EQ(SelectKm2State().qry->AsString(QStringLiteral("mc")),
              QStringLiteral("银行存款  外币存款  中国银行美元户"));
    EXPECT_EQ(SelectKm2State().TopRow, 2);
    EXPECT_EQ(SelectKm2State().Row, 3);

    // An empty list: the blank row confirms nothing and the remembered rows stay.
    SelectKm2Filter(QStringLiteral("qqqq"));
    EXPECT_FALSE(SelectKm2Confirm(1, 1, QString()));
    EXPECT_EQ(SelectKm2State().Ok, 0);
    EXPECT_EQ(SelectKm2State().Row, 3);
}

TEST_F(PickerCoreTest, AccountListThatCannotBeOpenedIsReleased) {
    SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
    ASSERT_EQ(SelectKm2OpenList(false, nullptr), ListOpen::Opened);
    EXPECT_EQ(SelectKm2OpenList(false, nullptr), ListOpen::Kept);

    SelectKm2State().DbFile = QStringLiteral("cw9.mdb");
    SelectKm2State().Requery = true;
    QString error;
    EXPECT_EQ(SelectKm2OpenList(false, &error), ListOpen::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SelectKm2State().qry);  // the other set's list is gone
    EXPECT_TRUE(SelectKm2State().Requery);
    EXPECT_TRUE(SelectKm2Rows().empty());
    EXPECT_FALSE(SelectKm2Confirm(1, 1, QString()));
}

TEST_F(PickerCoreTest, AccountListIsFilteredOnlyWhenTheTextChanges) {
    EXPECT_FALSE(SelectKm2Filter(QStringLiteral("1001")));  // no list yet
    SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
    ASSERT_EQ(SelectKm2OpenList(false, nullptr), ListOpen::Opened);
    EXPECT_FALSE(SelectKm2Filter(QString()));  // a list read anew is the empty text's
    EXPECT_TRUE(SelectKm2Filter(QStringLiteral("1001")));
    const int kept = SelectKm2State().qry->RecordCount();
    EXPECT_LT(kept, PickerFixture::kLeafAccounts);
    EXPECT_FALSE(SelectKm2Filter(QStringLiteral("1001")));
    EXPECT_EQ(SelectKm2State().qry->RecordCount(), kept);
    EXPECT_TRUE(SelectKm2Filter(QStringLiteral(" ")));  // blanks are a text of their own
    EXPECT_TRUE(SelectKm2Filter(QString()));
    EXPECT_EQ(SelectKm2State().qry->RecordCount(), PickerFixture::kLeafAccounts);

    // A list read again is unfiltered, whatever the text was.
    EXPECT_TRUE(SelectKm2Filter(QStringLiteral("1001")));
    ASSERT_EQ(SelectKm2OpenList(true, nullptr), ListOpen::Opened);
    EXPECT_EQ(SelectKm2State().qry->RecordCount(), PickerFixture::kLeafAccounts);
    EXPECT_TRUE(SelectKm2Filter(QStringLiteral("1001")));
    EXPECT_EQ(SelectKm2State().qry->RecordCount(), kept);
}

// A code typed whole is its account's row, though accounts whose codes hold it come before it in
// code order; a text that is no account's code (part of one, a search code, blanks around it) is
// no row.
TEST_F(PickerCoreTest, ACodeTypedWholeIsItsAccountsRow) {
    ASSERT_TRUE(
        ExecSql(QStringLiteral("cw1.mdb"),
                QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, "
                               "dj) VALUES ('1504', '其他权益工具投资', 'qtqygjtz', "
                               "'awfsagrm', 1, 0, 0, 0, 0, 0, 0), ('1504001', '成本', "
                               "'cb', 'dd', 2, 1, 0, 0, 0, 0, 0)")));
    SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
    ASSERT_EQ(SelectKm2OpenList(false, nullptr), ListOpen::Opened);
    const struct {
        const char* label;
        QString text;
        QStringList listed;  // the filtered list's codes
        int row;
    } cases[] = {
        {"held in an earlier code",
         QStringLiteral("4001"),
         {QStringLiteral("1504001"), QStringLiteral("4001")},
         2},
        {"the first of its list",
         QStringLiteral("1001"),
         {QStringLiteral("1001"), QStringLiteral("2221001001"), QStringLiteral("2221001002"),
          QStringLiteral("5001001"), QStringLiteral("6601001")},
         1},
        {"a longer code holding others", QStringLiteral("1504001"), {QStringLiteral("1504001")}, 1},
        {"part of codes only",
         QStringLiteral("400"),
         {QStringLiteral("1504001"), QStringLiteral("4001")},
         0},
        {"a parent's code", QStringLiteral("1504"), {QStringLiteral("1504001")}, 0},
        {"the account's pinyin", QStringLiteral("sszb"), {QStringLiteral("4001")}, 0},
        {"blanks after the code", QStringLiteral("4001 "), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SelectKm2Filter(c.text);
        EXPECT_EQ(Codes(*SelectKm2State().qry), c.listed);
        EXPECT_EQ(SelectKm2CodeRow(c.text), c.row);
    }
    SelectKm2Filter(QString());
    EXPECT_EQ(SelectKm2CodeRow(QString()), 0);
}

TEST_F(PickerCoreTest, FirstUseKeysOfBothPickersAndTheirOpenFailureTexts) {
    EXPECT_FALSE(FirstUseTipSeen(kSelectKm2TipKey));
    WriteFirstUseTip(kSelectKm2TipKey);
    WriteFirstUseTip(kSelectKm2TipKey);  // written once
    EXPECT_TRUE(FirstUseTipSeen(kSelectKm2TipKey));
    EXPECT_FALSE(FirstUseTipSeen(kSelect2TipKey));
    EXPECT_EQ(TestSupport::ReadFile(fixture_.IniPath()),
              QByteArray("[general]\nver=84\n[First]\nFirst_select_kj=1\n"));
    Select2ReadTipSeen();
    EXPECT_FALSE(Select2State().TipSeen);
    SelectKm2ReadTipSeen();
    EXPECT_TRUE(SelectKm2State().TipSeen);

    // The database layer's reason goes to the failure log, never into the message.
    EXPECT_EQ(SelectKm2OpenFailedText(QStringLiteral("语句执行出错：no such table: kjkmEndALL")),
              QStringLiteral("无法打开科目列表！\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
    EXPECT_EQ(Select2OpenFailedText(QStringLiteral("database disk image is malformed")),
              QStringLiteral("无法打开选择列表！\n\n原因：") +
                  DbFailureCauseText(DbFailureCause::Damaged) +
                  QStringLiteral("\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
}

TEST_F(PickerCoreTest, FirstKeyReleaseAfterShowingIsIgnored) {
    SelectKm2State().KeyUpArmed = false;
    EXPECT_FALSE(SelectKm2TakeKeyUp());
    EXPECT_TRUE(SelectKm2TakeKeyUp());
    EXPECT_TRUE(SelectKm2TakeKeyUp());
}

TEST_F(PickerCoreTest, TheAccountPickerHandsBackTheConfirmedAccount) {
    SelectKm2TakeRequest({QStringLiteral("cw1.mdb"), QStringLiteral("测试账套")});
    EXPECT_EQ(SelectKm2State().ZtName, QStringLiteral("测试账套"));
    ASSERT_EQ(SelectKm2OpenList(false, nullptr), ListOpen::Opened);
    ASSERT_TRUE(SelectKm2Confirm(3, 2, QStringLiteral("1002002001")));
    const SelectKm2Result chosen = SelectKm2TakeResult();
    ASSERT_TRUE(chosen.confirmed);
    EXPECT_EQ(chosen.Text(QStringLiteral("dm")), QStringLiteral("1002002001"));
    EXPECT_EQ(chosen.Text(QStringLiteral("mc")),
              QStringLiteral("银行存款  外币存款  中国银行美元户"));
    // the next opener starts with nothing confirmed
    SelectKm2TakeRequest({QStringLiteral("cw1.mdb"), QStringLiteral("测试账套")});
    EXPECT_EQ(SelectKm2State().Ok, 0);
    EXPECT_FALSE(SelectKm2TakeResult().confirmed);
}

void UseItemsFor(const QString& kind, const QString& account) {
    Select2State().Key = QStringLiteral("pzsr_fz");
    Select2State().DbFile = QStringLiteral("cw1.mdb");
    Select2State().Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
    Select2State().Param1 = kind;
    Select2State().Param2 = account;
    Select2State().CodeField.clear();
    Select2State().SxField.clear();
    Select2State().KindField = QStringLiteral("bh1");
}

TEST_F(PickerCoreTest, ItemsOfAKindReservedToTheAccountOrToNone) {
    UseItemsFor(QStringLiteral("1"), QStringLiteral("1122"));
    ASSERT_TRUE(Select2OpenList(nullptr));
    EXPECT_EQ(Codes(*Select2State().qry, QStringLiteral("mc")),
              (QStringList{QStringLiteral("华东公司"), QStringLiteral("华东公司"),
                           QStringLiteral("华南公司"), QStringLiteral("零星客户")}));
    EXPECT_TRUE(Select2OffersSetButton());
}

TEST_F(PickerCoreTest, ConfirmingTheSecondOfTwoNamesakesChoosesThatItem) {
    UseItemsFor(QStringLiteral("1"), QStringLiteral("1122"));
    ASSERT_TRUE(Select2OpenList(nullptr));
    Select2Filter(QStringLiteral("华东"));
    ASSERT_EQ(Select2State().qry->RecordCount(), 2);
    ASSERT_TRUE(Select2Confirm(2, 1, QStringLiteral("华东")));
    const int second = Select2State().qry->AsInt(QStringLiteral("id"));
    ASSERT_TRUE(Select2Confirm(1, 1, QStringLiteral("华东")));
    const int first = Select2State().qry->AsInt(QStringLiteral("id"));
    EXPECT_EQ(std::minmax(first, second),
              std::minmax(PickerFixture::kHuadongId, PickerFixture::kSecondHuadongId));
    EXPECT_EQ(Select2State().qry->AsString(QStringLiteral("mc")), QStringLiteral("华东公司"));
    EXPECT_EQ(Select2State().LastKind, QStringLiteral("户头[或日记账]"));
    EXPECT_EQ(Select2State().LastSearch, QStringLiteral("华东"));
    EXPECT_EQ(Select2State().LastKey, QStringLiteral("pzsr_fz"));
}

// The opener's request replaces the last one (an empty set name keeps the set named last), and
// the result it takes back is a copy of the confirmed record, whatever becomes of the list.
TEST_F(PickerCoreTest, TheOpenerGetsTheConfirmedRecordBackAsACopy) {
    Select2TakeRequest(KindOneItemsRequest());
    EXPECT_EQ(Select2State().ZtName, QStringLiteral("测试账套"));
    EXPECT_EQ(Select2State().KindField, QStringLiteral("bh1"));
    EXPECT_TRUE(Select2State().CodeField.isEmpty());
    ASSERT_TRUE(Select2OpenList(nullptr));
    Select2Filter(QStringLiteral("华东"));
    ASSERT_TRUE(Select2Confirm(2, 1, QStringLiteral("华东")));
    const qint64 id = Select2State().qry->AsInt64(QStringLiteral("id"));
    const Select2Result chosen = Select2TakeResult();
    Select2ReleaseList();
    EXPECT_FALSE(Select2HoldsList());
    ASSERT_TRUE(chosen.confirmed);
    EXPECT_EQ(chosen.Number(QStringLiteral("ID")), id);
    EXPECT_EQ(chosen.Text(QStringLiteral("id")), QString::number(id));
    EXPECT_EQ(chosen.Text(QStringLiteral("mc")), QStringLiteral("华东公司"));
    EXPECT_TRUE(chosen.Text(QStringLiteral("no_such_field")).isEmpty());

    // a new request clears the confirmation; no set named keeps the last one
    Select2Request summaries;
    summaries.Key = QStringLiteral("pzsr_zy");
    summaries.DbFile = QStringLiteral("cwSys.mdb");
    Select2TakeRequest(summaries);
    EXPECT_EQ(Select2State().Ok, 0);
    EXPECT_EQ(Select2State().ZtName, QStringLiteral("测试账套"));
    EXPECT_EQ(Select2ListDbFile(), QStringLiteral("cwSys.mdb"));
    EXPECT_FALSE(Select2TakeResult().confirmed);
    EXPECT_TRUE(Select2TakeResult().Text(QStringLiteral("mc")).isEmpty());
}

TEST_F(PickerCoreTest, GenericConfirmationNeedsARecordAndADatabase) {
    UseItemsFor(QStringLiteral("1"), QStringLiteral("1122"));
    EXPECT_FALSE(Select2Confirm(1, 1, QString()));  // no list yet
    ASSERT_TRUE(Select2OpenList(nullptr));
    Select2Filter(QStringLiteral("qqqq"));
    EXPECT_FALSE(Select2Confirm(1, 1, QStringLiteral("qqqq")));
    EXPECT_EQ(Select2State().Ok, 0);
    EXPECT_TRUE(Select2State().LastSearch.isEmpty());
    Select2Filter(QString());
    Select2State().DbFile.clear();
    EXPECT_FALSE(Select2Confirm(1, 1, QString()));

    Select2State().DbFile = QStringLiteral("cw9.mdb");
    QString error;
    EXPECT_FALSE(Select2OpenList(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Select2State().qry);
    EXPECT_FALSE(Select2Confirm(1, 1, QString()));
}

TEST_F(PickerCoreTest, ForgettingRuleOfTheGenericPicker) {
    const struct {
        const char* label;
        bool fullName;  // the same database named by its full name: another name
        const char* key;
        const char* kind;  // item kind asked for ("pzsr_fz")
        const char* account;
        bool forgets;
        bool kindKept;
    } cases[] = {
        {"same use", false, "pzsr_fz", "1", "1122", false, true},
        {"same kind, another account", false, "pzsr_fz", "1", "2202", false, true},
        {"another kind", false, "pzsr_fz", "3", "1403001", true, true},
        {"another key", false, "other", "1", "1122", true, false},
        {"another database", true, "pzsr_fz", "1", "1122", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ResetSelect2();
        UseItemsFor(QStringLiteral("1"), QStringLiteral("1122"));
        ASSERT_TRUE(Select2OpenList(nullptr));
        Select2Filter(QStringLiteral("华"));
        ASSERT_TRUE(Select2Confirm(2, 1, QStringLiteral("华")));

        UseItemsFor(QString::fromLatin1(c.kind), QString::fromLatin1(c.account));
        Select2State().Key = QString::fromLatin1(c.key);
        if (c.fullName) {
            Select2State().DbFile = fixture_.DbPath(QStringLiteral("cw1.mdb"));
        }
        if (QString::fromLatin1(c.key) == QStringLiteral("other")) {
            Select2State().Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_all");
        }
        ASSERT_TRUE(Select2OpenList(nullptr));
        Select2ApplyForgetting();
        EXPECT_EQ(Select2State().LastSearch.isEmpty(), c.forgets);
        EXPECT_EQ(Select2State().Row, c.forgets ? 1 : 2);
        EXPECT_EQ(Select2State().LastKind.isEmpty(), !c.kindKept);
    }
}

TEST_F(PickerCoreTest, GenericColumnsFollowTheNamedFields) {
    Select2State().CodeField.clear();
    Select2State().SxField.clear();
    Select2State().KindField.clear();
    Select2State().Sql = QStringLiteral("select py,wb,mc from zyGL order by py");
    for (int col = 1; col <= 6; ++col) {
        EXPECT_EQ(Select2ColumnShown(col), col >= 2 && col <= 4) << col;
    }
    EXPECT_FALSE(Select2OffersSetButton());
    EXPECT_EQ(Select2FirstColumn(), 2);
    Select2State().CodeField = QStringLiteral("dm");
    EXPECT_TRUE(Select2ColumnShown(1));
    EXPECT_EQ(Select2FirstColumn(), 1);
    Select2State().Sql = QStringLiteral(" select py,wb,mc,id,sx from FZKMgl where bh = 7 ");
    EXPECT_TRUE(Select2OffersSetButton());
}

}  // namespace
