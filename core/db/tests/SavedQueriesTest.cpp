#include "core/db/SavedQueries.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

using SavedQueries::Param;
using SavedQueries::ParamList;
using SavedQueries::ParamType;

// Saved queries shaped like the catalogue's chains: a year selection with three declared
// parameters, a union that reads myMonth without declaring it, a total that declares myYear and
// myMonth on top and returns "myYear AS year", an item list with two parameters.
const char kViews[] = R"SQL(
-- lines of one year for a code range
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW t_1km1y_pzGL AS
SELECT * FROM pzGL WHERE kjdm >= qp('myKjdm1') AND kjdm <= qp('myKjdm2') AND year = qp('myYear');

PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW t_1km1y_yeGL AS
SELECT * FROM yeGL WHERE kjdm >= qp('myKjdm1') AND kjdm <= qp('myKjdm2') AND year = qp('myYear');

CREATE VIEW t_ym_union AS
SELECT a.year, a.kjdm, a.jfJE AS je FROM t_1km1y_pzGL a WHERE a.month <= qp('myMonth')
UNION ALL
SELECT b.year, b.kjdm, b.jfjeLJ AS je FROM t_1km1y_yeGL b WHERE b.month <= qp('myMonth');

PARAMETERS myYear Short, myMonth Short;
CREATE VIEW t_ym_total AS
SELECT qp('myYear') AS year, qp('myMonth') AS month, kjdm, round(sum(je), 2) AS je
FROM t_ym_union GROUP BY kjdm;

PARAMETERS myFzBH Long, myKjdm Text;
CREATE VIEW t_items AS
SELECT id, bh, mc, flMC FROM fzkmGL
WHERE bh = qp('myFzBH') AND ((flMC = qp('myKjdm')) OR (len(flMC) <= 0) OR (flMC IS NULL));

CREATE VIEW t_leaves AS SELECT dm, mc FROM kjkmGL WHERE mj = true;

-- a saved query read only inside a common table expression, one read in the body
CREATE VIEW t_with AS
WITH u AS MATERIALIZED (SELECT kjdm, je FROM t_ym_union)
SELECT u.kjdm, u.je, i.mc FROM u LEFT JOIN (SELECT * FROM t_items) i ON i.flMC = u.kjdm;
)SQL";

const char kRows[] = R"SQL(
INSERT INTO pzGL (year, month, pzh, kjdm, jfJE) VALUES
  (2024, 1, 1, '1001', 100), (2024, 2, 1, '1001', 50), (2024, 3, 1, '1001', 25),
  (2023, 1, 1, '1001', 7), (2024, 1, 2, '1002', 10), (2024, 1, 3, '1001001', 1);
INSERT INTO yeGL (year, month, kjdm, jfjeLJ, JE) VALUES (2024, 1, '1001', 3, 1000);
INSERT INTO fzkmGL (bh, mc, flMC) VALUES (1, '工行', NULL), (1, '建行', '1002'), (1, '农行', ''),
  (3, '钢材', NULL);
INSERT INTO kjkmGL (dm, mc, mj) VALUES ('1001', '现金', 1), ('1002', '银行存款', 0);
)SQL";

class SavedQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = folder_.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet,
                             QString::fromUtf8(kRows));
        std::vector<SavedQueries::Definition> definitions;
        QString error;
        ASSERT_TRUE(SavedQueries::ParseDefinitions(QString::fromUtf8(kViews), &definitions, &error))
            << error.toStdString();
        DbConnection conn;
        ASSERT_TRUE(conn.Open(db_));
        ASSERT_TRUE(SavedQueries::CreateSavedQueries(conn, definitions, &error))
            << error.toStdString();
    }

    SavedQueries::Registry Registry() {
        DbConnection conn;
        EXPECT_TRUE(conn.Open(db_));
        SavedQueries::Registry registry;
        QString error;
        EXPECT_TRUE(SavedQueries::LoadRegistry(conn.State()->db, &registry, &error));
        return registry;
    }

    DbTest::DataFolder folder_;
    QString db_;
};

QString Describe(const ParamList& params) {
    QStringList parts;
    for (const Param& p : params) {
        parts << p.name + u' ' + SavedQueries::TypeName(p.type);
    }
    return parts.join(QStringLiteral(", "));
}

TEST_F(SavedQueriesTest, ChainsHaveTheParametersOfWhatTheyReadFirst) {
    const SavedQueries::Registry registry = Registry();
    const struct {
        const char* view;
        const char* params;
    } cases[] = {
        {"t_1km1y_pzgl", "myKjdm1 TEXT, myKjdm2 TEXT, myYear SHORT"},
        {"t_ym_union", "myKjdm1 TEXT, myKjdm2 TEXT, myYear SHORT, myMonth "},
        {"t_ym_total", "myKjdm1 TEXT, myKjdm2 TEXT, myYear SHORT, myMonth SHORT"},
        {"t_items", "myFzBH LONG, myKjdm TEXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(Describe(registry.value(QString::fromLatin1(c.view))),
                  QString::fromLatin1(c.params));
    }
    EXPECT_FALSE(registry.contains(QStringLiteral("t_leaves")));
}

TEST_F(SavedQueriesTest, AQueryReadInsideACommonTableExpressionGivesItsParameters) {
    EXPECT_EQ(Describe(Registry().value(QStringLiteral("t_with"))),
              QStringLiteral("myKjdm1 TEXT, myKjdm2 TEXT, myYear SHORT, myMonth , myFzBH LONG, "
                             "myKjdm TEXT"));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(
        q, db_, QStringLiteral("select sum(je) as je from t_with"),
        {QStringLiteral("1001"), QStringLiteral("1001z"), 2024, 2, 1, QStringLiteral("1002")}))
        << q->ErrorText().toStdString();
    EXPECT_EQ(q->AsDouble(QStringLiteral("je")), 100 + 50 + 1 + 3);
}

TEST_F(SavedQueriesTest, ValuesBindByPositionToTypedParameters) {
    struct Case {
        const char* sql;
        QVariantList params;
        int rows;
    };
    const Case cases[] = {
        // A typed parameter compared with an INTEGER column.
        {"select * from t_1km1y_pzGL", {"1001", "1001", "2024"}, 3},
        {"select * from t_1km1y_pzGL", {"1001", "1001", " 2023 "}, 1},
        // The range from a code to the code followed by "z" holds its sub-accounts.
        {"select * from t_1km1y_pzGL", {"1001", "1001z", "2024"}, 4},
        {"select * from t_1km1y_pzGL", {"0", "z", "2024"}, 5},
        // Names of views compare without regard to case.
        {"SELECT * FROM T_1KM1Y_PZGL", {"1002", "1002", "2024"}, 1},
        // A two-parameter view given four values binds the first two.
        {"select * from t_items", {"1", "1002", "ignored", "ignored"}, 3},
        {"select * from t_items", {"1", "1001", "", ""}, 2},
        // The statement's own placeholders come after the saved query's parameters.
        {"select * from t_1km1y_pzGL where month = ?", {"1001", "1001", "2024", 2}, 1},
        // A parameter-free view and a plain table.
        {"select * from t_leaves", {}, 1},
        {"select * from pzGL where year = ?", {2024}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, db_, QString::fromUtf8(c.sql), c.params))
            << q->ErrorText().toStdString();
        EXPECT_EQ(q->RecordCount(), c.rows);
    }
}

TEST_F(SavedQueriesTest, ParameterAsColumnKeepsItsTypeThroughTheChain) {
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(
        q, db_, QStringLiteral("select * from t_ym_total where year = 2024 and month = 2"),
        {"1001", "1001", "2024", "2"}))
        << q->ErrorText().toStdString();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Value(QStringLiteral("year")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(q->AsInt(QStringLiteral("year")), 2024);
    // January and February of 2024, and the movements before the opening month.
    EXPECT_DOUBLE_EQ(q->AsDouble(QStringLiteral("je")), 153.0);
}

TEST_F(SavedQueriesTest, WritesCanReadSavedQueriesWithTheirParameters) {
    // As the next-year carry-over does: opening rows of the next year from a saved query.
    ASSERT_TRUE(ExecSql(db_,
                        QStringLiteral("insert into yeGL (year, month, kjdm, JE) "
                                       "select year + 1, 1, kjdm, je from t_ym_total"),
                        {"0", "z", "2024", "12"}));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(
        q, db_, QStringLiteral("select kjdm, JE from yeGL where year = 2025 order by kjdm")));
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->AsString(QStringLiteral("kjdm")), QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(q->AsDouble(QStringLiteral("JE")), 178.0);
}

TEST_F(SavedQueriesTest, MissingOrUnconvertibleValuesFailTheOpen) {
    const struct {
        const char* sql;
        QVariantList params;
        const char* errorPart;
    } cases[] = {
        {"select * from t_1km1y_pzGL", {"1001", "1001"}, "3"},
        {"select * from t_1km1y_pzGL", {"1001", "1001", "abc"}, "myYear"},
        {"select * from t_1km1y_pzGL", {"1001", "1001", ""}, "myYear"},
        {"select * from t_1km1y_pzGL", {"1001", "1001", "70000"}, "myYear"},
        {"select * from t_items", {"1.5", "1002"}, "myFzBH"},
        {"select * from t_1km1y_pzGL where month = ?", {"1001", "1001", "2024"}, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<DbQuery> q;
        EXPECT_FALSE(OpenQuery(q, db_, QString::fromUtf8(c.sql), c.params));
        ASSERT_TRUE(q);
        EXPECT_FALSE(q->IsOpen());
        EXPECT_TRUE(q->ErrorText().contains(QString::fromUtf8(c.errorPart)))
            << q->ErrorText().toStdString();
    }
}

TEST_F(SavedQueriesTest, ConflictingDeclarationIsRefusedAndLeavesNothing) {
    std::vector<SavedQueries::Definition> definitions;
    QString error;
    ASSERT_TRUE(SavedQueries::ParseDefinitions(
        QStringLiteral(
            "CREATE VIEW t_ok AS SELECT * FROM t_items;\n"
            "PARAMETERS myYear Text;\n"
            "CREATE VIEW t_bad AS SELECT * FROM t_1km1y_pzGL WHERE kjdm > qp('myYear');"),
        &definitions, &error));
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    EXPECT_FALSE(SavedQueries::CreateSavedQueries(conn, definitions, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("t_bad"))) << error.toStdString();
    EXPECT_FALSE(TableExists(db_, QStringLiteral("t_ok")));
    EXPECT_FALSE(TableExists(db_, QStringLiteral("t_bad")));
    EXPECT_FALSE(Registry().contains(QStringLiteral("t_ok")));
}

TEST_F(SavedQueriesTest, ViewsAddedLaterAreSeenByConnectionsAlreadyOpen) {
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("select * from t_items"), {"3", ""}));
    EXPECT_EQ(q->RecordCount(), 1);  // an idle connection now knows the registry
    std::vector<SavedQueries::Definition> definitions;
    QString error;
    ASSERT_TRUE(SavedQueries::ParseDefinitions(
        QStringLiteral("PARAMETERS myMonth Short; CREATE VIEW t_late AS "
                       "SELECT * FROM t_1km1y_pzGL WHERE month = qp('myMonth')"),
        &definitions, &error));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db_));
        ASSERT_TRUE(SavedQueries::CreateSavedQueries(conn, definitions, &error))
            << error.toStdString();
    }
    ASSERT_TRUE(
        OpenQuery(q, db_, QStringLiteral("select * from t_late"), {"1001", "1001", "2024", "3"}))
        << q->ErrorText().toStdString();
    EXPECT_EQ(q->RecordCount(), 1);
}

TEST_F(SavedQueriesTest, ViewRedefinedUnderAKeptStatementBindsItsNewParameters) {
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("select * from t_items"), {"1", "1002"}));
    ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("select * from t_items"), {"1", "1002"}));
    EXPECT_EQ(q->RecordCount(), 3);
    std::vector<SavedQueries::Definition> definitions;
    QString error;
    ASSERT_TRUE(SavedQueries::ParseDefinitions(
        QStringLiteral("PARAMETERS myName Text; CREATE VIEW t_items AS "
                       "SELECT id, bh, mc, flMC FROM fzkmGL WHERE mc = qp('myName')"),
        &definitions, &error));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db_));
        ASSERT_TRUE(conn.Exec(QStringLiteral("DROP VIEW t_items")));
        ASSERT_TRUE(SavedQueries::CreateSavedQueries(conn, definitions, &error))
            << error.toStdString();
    }
    ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("select * from t_items"), {"钢材"}))
        << q->ErrorText().toStdString();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(GetSqlRecordCount(db_, QStringLiteral("select * from t_items"), {"工行"}), 1);
    // Again with as many parameters as before: the kept statement binds, and finds out only
    // while it runs that the view changed.
    definitions.clear();
    ASSERT_TRUE(SavedQueries::ParseDefinitions(
        QStringLiteral("PARAMETERS myCode Text; CREATE VIEW t_items AS "
                       "SELECT id, bh, mc, flMC FROM fzkmGL WHERE flMC = qp('myCode')"),
        &definitions, &error));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db_));
        ASSERT_TRUE(conn.Exec(QStringLiteral("DROP VIEW t_items")));
        ASSERT_TRUE(SavedQueries::CreateSavedQueries(conn, definitions, &error))
            << error.toStdString();
    }
    ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("select * from t_items"), {"1002"}))
        << q->ErrorText().toStdString();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), QStringLiteral("建行"));
}

TEST(SavedQueriesParseTest, DefinitionTextsAreCheckedStatementByStatement) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"PARAMETERS a Text(20), b Short; CREATE VIEW v AS SELECT qp('a'), qp('b');", true},
        {"-- only a view\nCREATE VIEW [v 2] AS SELECT 1;", true},
        {"PARAMETERS a Currency; CREATE VIEW v AS SELECT 1;", false},
        {"PARAMETERS a Text, a Short; CREATE VIEW v AS SELECT 1;", false},
        {"PARAMETERS a Text;", false},
        {"DROP TABLE pzGL;", false},
        {"PARAMETERS a Text; PARAMETERS b Text; CREATE VIEW v AS SELECT 1;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<SavedQueries::Definition> definitions;
        QString error;
        EXPECT_EQ(SavedQueries::ParseDefinitions(QString::fromUtf8(c.text), &definitions, &error),
                  c.ok)
            << error.toStdString();
    }
    std::vector<SavedQueries::Definition> definitions;
    QString error;
    ASSERT_TRUE(SavedQueries::ParseDefinitions(
        QStringLiteral("PARAMETERS myKjdm Text, myFzBH Long; CREATE VIEW \"x y\" AS SELECT 1"),
        &definitions, &error));
    ASSERT_EQ(definitions.size(), 1u);
    EXPECT_EQ(definitions[0].name, QStringLiteral("x y"));
    EXPECT_EQ(definitions[0].declared, (ParamList{{QStringLiteral("myKjdm"), ParamType::Text},
                                                  {QStringLiteral("myFzBH"), ParamType::Long}}));
}

TEST(SavedQueriesMergeTest, NamesMergeWithoutRegardToCase) {
    ParamList params{{QStringLiteral("myYear"), ParamType::Undeclared}};
    QString error;
    ASSERT_TRUE(SavedQueries::MergeParams(&params,
                                          {{QStringLiteral("MYYEAR"), ParamType::Short},
                                           {QStringLiteral("myMonth"), ParamType::Short}},
                                          &error));
    EXPECT_EQ(params, (ParamList{{QStringLiteral("myYear"), ParamType::Short},
                                 {QStringLiteral("myMonth"), ParamType::Short}}));
    EXPECT_FALSE(
        SavedQueries::MergeParams(&params, {{QStringLiteral("myyear"), ParamType::Text}}, &error));
}

}  // namespace
