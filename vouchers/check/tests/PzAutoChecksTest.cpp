// The checks of the period-end definitions and of the report definition, on the clean shared set
// (two carry-overs into 4103 本年利润, bh 1 income, bh 2 expenses) with one fault planted per
// case: the lines each writes, what it deleted read back from the tables, and the bar's steps.

#include "vouchers/check/PzAutoChecks.h"

#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

// Takes a UTF-16 literal, so the expected Chinese text reaches QString without passing through an
// 8-bit encoding. fromUtf16 without a length reads up to the terminating null.
QString L(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The standard hint about a definition: its text in two parts (the second without indentation),
// with or without the deletion.
QStringList Hint(const QString& first, const QString& second, bool deleting) {
    // Six lines come before the branch, and the hint proper ends after the fourth. The 实物 case
    // below relies on this: it takes mid(0, 4), puts its own four lines of conditions in between,
    // and goes on with mid(4), which starts at the blank line above 处理方法. A line added or removed
    // here shifts that cut.
    QStringList lines{L(u"　△提示："),    L(u"　　[基础设置-期末自动生成凭证设置]中："),
                      L(u"　　") + first, second,
                      QString(),          L(u"　　处理方法：")};
    // The two endings tell the user different things: that the item was deleted and has to be
    // added again, or that it is still there and needs a look. A case that passes true should
    // therefore also show the loss in its definitions or lines.
    if (deleting) {
        lines << L(u"　　系统将自动处理[删除该项]，如需要自动生成该凭证，")
              << L(u"　　须到[基础设置-期末自动生成凭证设置]中增加、并正确设置。");
    } else {
        lines << L(u"　　请到[基础设置-期末自动生成凭证设置]中检查该项。");
    }
    return lines;
}

// Ends at VALUES, so a case appends one or more tuples of nine values in this column order. The
// second value, bh, is what the lines of kLine refer to.
const char kDef[] =
    "INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, km_sp, km_sr, km_cb, toKjdm, toKjfx) VALUES ";
// Serves both kinds of line. A carry-over line fills fromKjdm and leaves the zdy_ account and
// amounts empty; a custom line fills the zdy_ columns and leaves fromKjdm empty. The read-back in
// EachStageFindsItsFault depends on just one of the two accounts being filled.
const char kLine[] =
    "INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, zdy_zy1, zdy_Kjdm, zdy_Fzdm1, zdy_jfje, zdy_dfje, "
    "fromKjdm) VALUES ";

// Adds nothing to Fixture; TEST_F uses the class name as the suite name, so these cases get a
// suite of their own.
class PzAutoChecksTest : public Fixture {};

}  // namespace

TEST_F(PzAutoChecksTest, CleanDefinitionsGiveNothing) {
    // The baseline for the other cases: they compare the whole output, so anything the untouched
    // set reported would turn up in their lists as well.
    EXPECT_EQ(Lines(CheckPzAutoDefs), QStringList());
    EXPECT_EQ(steps, 11);  // found, stages 2 to 10, and 11 without a hint
}

TEST_F(PzAutoChecksTest, NothingDefinedEndsTheCheck) {
    // The last four lines start with two ordinary spaces and one full-width space, unlike the
    // full-width indentation of the lines above them. The comparison is exact, so the difference
    // has to be kept.
    const QStringList undefined{L(u"　△提示："),
                                L(u"　　期末自动生成凭证未定义！"),
                                QString(),
                                L(u"　　处理方法："),
                                L(u"  　如果你想用手工完成期末结转等所有凭证，"),
                                L(u"  　那么该定义就不是必须的，这个提示你可以不管它；"),
                                L(u"  　如果你需要由系统自动完成期末结转等凭证的，"),
                                L(u"  　那么请在[基础设置-期末自动生成凭证设置]中定义它。")};
    // No line at all (only the definitions), and no definition at all.
    for (const char* sql :
         {"DELETE FROM pzautoDyGL2", "DELETE FROM pzautoMcGL2; DELETE FROM pzautoDyGL2"}) {
        SCOPED_TRACE(sql);
        // Made afresh for each pass, so the second one starts with its definitions and lines
        // present and deletes both itself.
        RemakeSet();
        // The statements are run one by one. The second text splits into two, the latter with a
        // leading blank that SQL ignores; the first has no semicolon and stays whole.
        for (const QString& one : QString::fromLatin1(sql).split(u';')) {
            Exec(one);
        }
        // Read after the planted deletions and before the check. In the first pass definitions 1
        // and 2 are still there without a single line, and the check must leave them alone; in the
        // second both lists are empty.
        const QStringList defsBefore = Column(QStringLiteral("SELECT bh FROM pzautoMcGL2"));
        EXPECT_EQ(Lines(CheckPzAutoDefs), undefined);
        // The check ends before the bar's first step, so none of the later stages has run.
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(Column(QStringLiteral("SELECT bh FROM pzautoMcGL2")), defsBefore);
    }
}

TEST_F(PzAutoChecksTest, EachStageFindsItsFault) {
    // The findings are the complete output of the run and not a part of it, so a case also fails
    // when another stage adds a hint of its own.
    struct Case {
        const char* name;
        QStringList sql;
        // Wording is pinned for each kind of fault. The two direction cases differ in more than
        // the sides: the income one names the settings with (结转类), the expense one without. The
        // expense case also names only 6602001, although definition 2 has a line on 6602002 too.
        QStringList findings;
        QString definitions;  // the bh of the definitions left, in order
        QString lines;        // the bh and account of the lines left, in order
    };
    // What the clean set holds, written the way the two selects below join it. A case whose
    // planted rows are all deleted must come back to exactly these values.
    const QString keptDefs = QStringLiteral("1,2");
    const QString keptLines = QStringLiteral("1 6001,2 6602001,2 6602002");
    // Added definitions take bh 3, next to the clean 1 and 2, so the read-back shows whether the
    // definition, a line or nothing was deleted. In the 2231 case the line on 1001 survives its
    // deleted neighbour, which gives definitions 1,2,3 and a last line "3 1001". In the balancing
    // case one of the two amounts is written with blanks around it and must still count as 平衡数, so
    // two are found.
    const std::vector<Case> cases{
        {"a custom definition without lines is deleted",
         {QString::fromLatin1(kDef) + QStringLiteral("(3, 3, '0', '计提工资', '', '', '', '', 0)")},
         {L(u"　△提示："), L(u"　　[基础设置-期末自动生成凭证设置]中的项目："),
          L(u"　　[计提工资]内容为空，"), L(u"　　系统已自动删除了它！"), QString(),
          L(u"　　处理方法："), L(u"　　在[基础设置-期末自动生成凭证设置]中重新设置该项目。")},
         keptDefs,
         keptLines},
        {"a line of a depreciation definition is deleted",
         {QString::fromLatin1(kDef) + QStringLiteral("(3, 3, '3', '计提折旧', '', '', '', '', 0)"),
          QString::fromLatin1(kLine) + QStringLiteral("(3, 0, '', '', 0, '', '', '6001')")},
         {L(u"　△提示："), L(u"　　[基础设置-期末自动生成凭证设置]中的存在不正常的项目，"),
          L(u"　　系统已自动删除了它！"), QString(), L(u"　　产生原因：不明。"), QString(),
          L(u"　　处理方法："), L(u"　　系统已自动处理了，不必再做其他处理。")},
         QStringLiteral("1,2,3"),
         keptLines},
        {"a cost of sales whose sales account is missing: one hint, the definition deleted",
         {QString::fromLatin1(kDef) +
          QStringLiteral("(3, 3, '1', '结转销售成本', '1403001', '6051', '6401', '', 0)")},
         Hint(L(u"[结转销售成本]的会计代码："), L(u"[6051]为空或不存在！"), true),
         keptDefs,
         keptLines},
        {"a custom line on a missing account is deleted, its definition stays",
         {QString::fromLatin1(kDef) + QStringLiteral("(3, 3, '0', '计提', '', '', '', '', 0)"),
          QString::fromLatin1(kLine) +
              QStringLiteral("(3, 1, '计提利息', '1001', 0, '100', '', ''), "
                             "(3, 2, '应付利息', '2231', 0, '', '平衡数', '')")},
         Hint(L(u"[应付利息]的会计代码："), L(u"[2231]为空或不存在！"), true),
         QStringLiteral("1,2,3"),
         keptLines + QStringLiteral(",3 1001")},
        {"a carry-over line on an account that is no leaf is deleted, its definition stays",
         {QString::fromLatin1(kLine) + QStringLiteral("(2, 0, '管理费用', '', 0, '', '', '6602')")},
         Hint(L(u"[管理费用]的会计科目："), L(u"[6602 管理费用]不是末级科目(必须是)！"), true),
         keptDefs,
         keptLines},
        {"a cost of sales whose goods account keeps no quantity",
         {QString::fromLatin1(kDef) +
          QStringLiteral("(3, 3, '1', '结转销售成本', '1122', '6001', '6602001', '', 0)")},
         Hint(L(u"[结转销售成本]的会计科目："), L(u"[1122 应收账款]不是[实物加数量]属性(必须是)！"),
              true),
         keptDefs,
         keptLines},
        {"a custom line on an account with an attribute and no item is only hinted",
         {QString::fromLatin1(kDef) + QStringLiteral("(3, 3, '0', '分配材料', '', '', '', '', 0)"),
          QString::fromLatin1(kLine) +
              QStringLiteral("(3, 1, '领用', '5001001', 0, '100', '', ''), "
                             "(3, 2, '付现', '1001', 0, '', '平衡数', '')")},
         Hint(L(u"[领用]的会计科目："), L(u"[5001001]有属性，所以应选择一个[辅助科目]！"), false),
         QStringLiteral("1,2,3"),
         keptLines + QStringLiteral(",3 5001001,3 1001")},
        {"a carry-over into 实物 takes 实物加数量, not an account without attribute",
         {QStringLiteral("UPDATE kjkmGL SET sx = 3 WHERE dm = '5001001'"),
          QString::fromLatin1(kDef) +
              QStringLiteral("(0, 3, '2', '结转材料', '', '', '', '5001001', 0)"),
          QString::fromLatin1(kLine) +
              QStringLiteral("(3, 1, '', '', 0, '', '', '1403001'), (3, 2, '', '', 0, '', '', "
                             "'1001')")},
         Hint(L(u"[结转材料]的转入方科目：[5001001]"), L(u"设置了属性，所以必须满足以下条件："),
              true)
                 .mid(0, 4) +
             QStringList{QString(), L(u"1)转出方所有科目的属性与转入方的属性完全一致；或者："),
                         QString(),
                         L(u"2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。")} +
             Hint(QString(), QString(), true).mid(4),
         QStringLiteral("1,2,3"),
         keptLines + QStringLiteral(",3 1403001")},
        {"more than one balancing amount",
         {QString::fromLatin1(kDef) + QStringLiteral("(3, 3, '0', '计提', '', '', '', '', 0)"),
          QString::fromLatin1(kLine) +
              QStringLiteral("(3, 1, 'a', '1001', 0, '平衡数', '', ''), "
                             "(3, 2, 'b', '4001', 0, '', ' 平衡数 ', '')")},
         {L(u"　△提示："), L(u"　　[基础设置-期末自动生成凭证设置]中："),
          L(u"　　[计提]里面有不止一个[平衡数]！"), L(u"　　一份凭证里面最多只能有一个[平衡数]！"),
          QString(), L(u"　　请到[基础设置-期末自动生成凭证设置]中检查并正确设置。")},
         QStringLiteral("1,2,3"),
         keptLines + QStringLiteral(",3 1001,3 4001")},
        {"income carried into equity on its debit side",
         {QStringLiteral("UPDATE pzautoMcGL2 SET toKjfx = 0 WHERE bh = 1")},
         {L(u"　▲错误："), L(u"　　[基础设置-期末自动生成凭证设置(结转类)]中结转方向可能有误："),
          L(u"　　[结转收入]设置成了： "), L(u"　　借：4103 本年利润"),
          L(u"　　　贷：6001 主营业务收入"), QString(), L(u"　　产生原因："),
          L(u"　　结转方向设置错误！"), QString(), L(u"　　处理方法："),
          L(u"　　在[基础设置-期末自动生成凭证设置(结转类)]中做以下操作："),
          L(u"　　对该结转的转入方方向设置为：贷方　　再保存即可。"), QString(), L(u"　　备注："),
          L(u"　　如果在[基础设置-会计科目与辅助科目设置]中这些科目的类别设置不对，"),
          L(u"　　也可能做这些提示，如：科目类别是成本类，却设成费用类。"),
          L(u"　　若如此，就需去[会计科目与辅助科目设置]中将这些科目的类别设置正确。")},
         keptDefs,
         keptLines},
        {"expenses carried into equity on its credit side",
         {QStringLiteral("UPDATE pzautoMcGL2 SET toKjfx = 1 WHERE bh = 2")},
         {L(u"　▲错误："), L(u"　　[基础设置-期末自动生成凭证设置]中结转方向可能有误："),
          L(u"　　[结转费用]设置成了： "), L(u"　　借：6602001 折旧费"),
          L(u"　　　贷：4103 本年利润"), QString(), L(u"　　产生原因："),
          L(u"　　结转方向设置错误！"), QString(), L(u"　　处理方法："),
          L(u"　　在[基础设置-期末自动生成凭证设置]中做以下操作："),
          L(u"　　对该结转的转入方方向设置为：借方　　再保存即可。"), QString(), L(u"　　备注："),
          L(u"　　如果在[基础设置-会计科目与辅助科目设置]中这些科目的类别设置不对，"),
          L(u"　　也可能做这些提示，如：科目类别是成本类，却设成费用类。"),
          L(u"　　若如此，就需去[会计科目与辅助科目设置]中将这些科目的类别设置正确。")},
         keptDefs,
         keptLines},
        {"a carry-over into an account that is no equity after those into equity",
         {QString::fromLatin1(kDef) +
              QStringLiteral("(3, 3, '2', '结转现金', '', '', '', '1001', 0)"),
          QString::fromLatin1(kLine) + QStringLiteral("(3, 0, '', '', 0, '', '', '1122')")},
         {L(u"　△提示："), QString(),
          L(u"　　[基础设置-期末自动生成凭证设置(结转类)]中的结转顺序可能不正确，"),
          L(u"　　不正确的结转顺序将可能导致结转数字错误。比如："), QString(),
          L(u"　　先结转：借：本年利润"), L(u"　　　　　　　　贷：主营业务成本"), QString(),
          L(u"　　再结转：借：主营业务成本"), L(u"　　　　　　　贷：库存商品"),
          L(u"　　顺序就不对了：[库存商品]的转出成本就无法转入[本年利润]科目了。"), QString(),
          L(u"　　注：所有成本的结转都应该在收、支转入[本年利润]科目之前！"), QString(),
          L(u"　　处理方法："),
          L(u"　　在[基础设置-期末自动生成凭证设置]中通过鼠标拖动项目，进行正确排序。"),
          L(u"　　该项结转的顺序可能有误：【结转现金】"), QString()},
         QStringLiteral("1,2,3"),
         keptLines + QStringLiteral(",3 1122")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Many cases plant bh 3, and some change definitions 1 or 2, so nothing may be left over
        // from the case before.
        RemakeSet();
        for (const QString& sql : c.sql) {
            Exec(sql);
        }
        // Runs the check, so it has to come before the two selects, which read what the check left
        // in the tables.
        EXPECT_EQ(Lines(CheckPzAutoDefs), c.findings);
        EXPECT_EQ(Column(QStringLiteral("SELECT bh FROM pzautoMcGL2 ORDER BY bh")).join(u','),
                  c.definitions);
        // nullif turns an empty fromKjdm into null, so a custom line falls through to zdy_Kjdm:
        // the line with '1001' and '' reads "3 1001". Custom lines of one definition tie on the
        // empty fromKjdm and are then ordered by id, which is why the expected text has 5001001
        // before 1001.
        EXPECT_EQ(Column(QStringLiteral("SELECT bh || ' ' || coalesce(nullif(fromKjdm, ''), "
                                        "zdy_Kjdm, '') FROM pzautoDyGL2 ORDER BY bh, "
                                        "coalesce(fromKjdm, ''), id"))
                      .join(u','),
                  c.lines);
        // A fault found, or a row deleted, at one stage does not end the run: every case must
        // still reach the same step count as the clean set.
        EXPECT_EQ(steps, 11);
    }
}

TEST_F(PzAutoChecksTest, IncomeAndExpenseLeavesNoCarryOverTakes) {
    // n untaken income leaves (and one of 以前年度损益调整, never listed).
    const auto plant = [this](int n) {
        // This leaf is taken by no carry-over either, yet the expected lists below never contain
        // it. With nine planted leaves it would be the tenth if it counted, and the dots would
        // appear.
        Exec(
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES "
                           "('6901', '以前年度损益调整', 1, 1, 5, 0, 0)"));
        for (int i = 1; i <= n; ++i) {
            // The number is padded in the code but not in the name: 1 gives 6101 其他收入1, and 12
            // gives 6112 其他收入12. The expected list below formats both in the same way.
            Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES "
                                "(?, ?, 1, 1, 3, 1, 0)"),
                 {QStringLiteral("61%1").arg(i, 2, 10, QChar(u'0')),
                  QStringLiteral("其他收入%1").arg(i)});
        }
    };
    const QStringList tail{QString(),
                           L(u"　　但在[基础设置-期末自动生成凭证设置]中没有打勾，故无法结转。"),
                           QString(),
                           L(u"　　处理方法："),
                           L(u"　　在[基础设置－期末自动生成凭证设置]中，"),
                           L(u"　　点击[查看、修改]按钮，对这些科目打勾；或："),
                           L(u"　　如果确实不需要结转这些科目，可以不去管这个提示。")};
    struct Case {
        int planted;
        int listed;
        bool more;
    };
    // The cases sit around the limit of the list. Nine leaves are listed without dots; ten are all
    // listed and followed by the dots; of twelve the first eleven are listed, then the dots.
    for (const Case& c : {Case{9, 9, false}, Case{10, 10, true}, Case{12, 11, true}}) {
        SCOPED_TRACE(c.planted);
        RemakeSet();
        plant(c.planted);
        QStringList expected{L(u"　△提示："), QString(), L(u"　　以下科目可能是需要结转的科目："),
                             QString()};
        for (int i = 1; i <= c.listed; ++i) {
            expected << QStringLiteral("　　61%1 其他收入%2").arg(i, 2, 10, QChar(u'0')).arg(i);
        }
        if (c.more) {
            expected << L(u"　　......");
        }
        EXPECT_EQ(Lines(CheckPzAutoDefs), expected + tail);
    }
    // Switched off: nothing, and the bar still steps.
    SetSwitch(QStringLiteral("CheckQmjz_kjkm"), QStringLiteral("1"));
    // This run uses the set of the last pass again, with its twelve untaken leaves still in it, so
    // the empty result comes from the switch alone. As the set is not remade, the lines and the
    // step count are cleared by hand.
    written.clear();
    steps = 0;
    EXPECT_EQ(Lines(CheckPzAutoDefs), QStringList());
    EXPECT_EQ(steps, 11);
}

TEST_F(PzAutoChecksTest, AFailureUndoesTheChecksDeletions) {
    // Two custom definitions without lines: the first is deleted, the second cannot be.
    Exec(QString::fromLatin1(kDef) + QStringLiteral("(3, 3, '0', '计提工资', '', '', '', '', 0), "
                                                    "(4, 4, '0', '计提利息', '', '', '', '', 0)"));
    // RAISE(ABORT) makes the delete of definition 4 fail with the text 'kept', while definition 3
    // can still be deleted. That gives a failure after a deletion has already succeeded.
    Exec(
        QStringLiteral("CREATE TRIGGER keep4 BEFORE DELETE ON pzautoMcGL2 WHEN old.bh = 4 "
                       "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    PzJcCheckEnv env = Env();
    QString error;
    // Called directly and not through Lines, because the return value and the error text are what
    // is tested.
    EXPECT_FALSE(CheckPzAutoDefs(env, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kept"))) << qPrintable(error);
    // Definition 3 is back although its own delete worked: the deletions of one check stand or
    // fall together.
    EXPECT_EQ(Column(QStringLiteral("SELECT bh FROM pzautoMcGL2 ORDER BY bh")).join(u','),
              QStringLiteral("1,2,3,4"));
    // A table that cannot be read fails the check too.
    Exec(QStringLiteral("DROP TABLE pzautoDyGL2"));
    // Uses the same env and error text again; the text must now name the dropped table and no
    // longer the trigger's message. The comparison ignores case because the spelling here differs
    // from that of the table dropped above.
    EXPECT_FALSE(CheckPzAutoDefs(env, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("pzAutoDyGL2"), Qt::CaseInsensitive))
        << qPrintable(error);
}

TEST_F(PzAutoChecksTest, TheReportDefinitionIsLookedForByTheSetsId) {
    PzJcSetRow row = FixtureSetRow();
    // The number that must turn up in the workbook's name, 报表定义_帐套7.xlsx. Only the row's id is
    // changed, so the lookup has to follow the id.
    row.id = 7;
    {
        // The block ends this env before the second one is made for the same row.
        PzJcCheckEnv env = Env(row);
        CheckBbdyDefined(env);
        // Flushed before written is compared, so that lines still held by the env are included.
        env.Flush();
    }
    EXPECT_EQ(written,
              (QStringList{L(u"　▲错误："), L(u"　　报表未定义！这样每个月的报表就无法生成了！"),
                           QString(), L(u"　　产生原因："),
                           L(u"　　由于各种原因(如：手工移动软件)导致该账套的报表定义表丢失。"),
                           QString(), L(u"　　处理方法："),
                           L(u"　　进入[基础设置－报表设计]、点击[从别处导入]，"),
                           L(u"　　这样即可恢复它。")}));
    // A missing workbook gives the error and no step; a workbook that is found gives one step and
    // no line, as the end of this case shows.
    EXPECT_EQ(steps, 0);
    // The workbook is created and closed without content. That is enough for the check to pass, so
    // it does not depend on what the workbook holds.
    QFile book(SysDataDir + QStringLiteral("报表定义_帐套7.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.close();
    // Only the text needs clearing here: steps is still 0 from the first run, so the 1 expected at
    // the end belongs to the second.
    written.clear();
    PzJcCheckEnv env = Env(row);
    CheckBbdyDefined(env);
    env.Flush();
    EXPECT_EQ(written, QStringList());
    EXPECT_EQ(steps, 1);
}
