// Voucher templates: numbering, the limit of 255, saving from the stored voucher in one
// transaction, the preview lines, loading into a voucher being entered, deleting.

#include "vouchers/document/VoucherTemplates.h"

#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace VoucherTest {
namespace {

// A template is a header row in pzmodelMcGL (number bh, name mc) and line rows in pzmodelDyGL with
// the same bh. The helpers look at both tables, so a test can tell whether a save or delete
// treated them as one unit.
class VoucherTemplateTest : public VoucherFixture {
protected:
    // Writes a header without lines and with a chosen number, which lets a test lay out taken
    // numbers and gaps without going through SaveVoucherTemplate.
    void AddHeader(int bh, const QString& mc) {
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("INSERT INTO pzmodelMcGL (bh, mc) VALUES (?, ?)"),
                            {bh, mc}));
    }
    // Reads a May 2024 voucher back in the form SaveVoucherTemplate takes. EXPECT is used because
    // ASSERT cannot be used in a function that returns a value.
    std::vector<StoredVoucherRow> StoredRows(int pzh) {
        std::vector<StoredVoucherRow> rows;
        QString error;
        EXPECT_TRUE(ReadVoucherRows(db_, 2024, 5, pzh, QStringLiteral("0"), &rows, &error));
        return rows;
    }
    // Entries look like "3:房租" and keep the order in which ReadVoucherTemplates delivers them.
    QStringList Numbers() {
        std::vector<VoucherTemplateHeader> list;
        QString error;
        EXPECT_TRUE(ReadVoucherTemplates(db_, &list, &error));
        QStringList out;
        for (const auto& h : list) {
            out << QString::number(h.bh) + u':' + h.mc;
        }
        return out;
    }
    // Reads the line table with plain SQL, independent of ReadTemplateLines. Ordering by id makes
    // the result follow the order of insertion.
    QStringList TemplateRows() {
        DbQuery q;
        QStringList out;
        EXPECT_TRUE(q.Open(db_, QStringLiteral("SELECT bh, zy, kjdm, jfJE, dfJE FROM pzmodelDyGL "
                                               "ORDER BY id")));
        for (q.First(); !q.Eof(); q.Next()) {
            // All five values go into one arg call, which fills the places in a single pass; a
            // summary that itself contained "%2" would stay as it is.
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.AsString(QStringLiteral("bh")), q.AsString(QStringLiteral("zy")),
                            q.AsString(QStringLiteral("kjdm")), q.AsString(QStringLiteral("jfJE")),
                            q.AsString(QStringLiteral("dfJE")));
        }
        return out;
    }
};

TEST_F(VoucherTemplateTest, SmallestFreeNumberAndReuseAfterDelete) {
    InsertVoucherRows(db_, 2024, 5, 1, 3);
    AddHeader(1, QStringLiteral("甲"));
    AddHeader(2, QStringLiteral("乙"));
    AddHeader(4, QStringLiteral("丁"));
    int bh = 0;
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("  房租  "), StoredRows(1), &bh),
              TemplateSaveResult::Saved);
    // 1, 2 and 4 are taken, so the gap at 3 is used before 5.
    EXPECT_EQ(bh, 3);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("增加成功！"));
    // The lines are the stored voucher's, in its line order, under the new number.
    EXPECT_EQ(TemplateRows(),
              (QStringList{QStringLiteral("3|凭证1|1001|20|0"), QStringLiteral("3|凭证1|4001|0|10"),
                           QStringLiteral("3|凭证1|4001|0|10")}));
    QString error;
    ASSERT_EQ(DeleteVoucherTemplate(db_, 1, QStringLiteral("甲"), &error),
              TemplateDeleteResult::Deleted)
        << error.toStdString();
    // Deleting 甲 leaves 2, 3 and 4, so the next save takes 1 again.
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("房租"), StoredRows(1), &bh),
              TemplateSaveResult::Saved);
    EXPECT_EQ(bh, 1);
    // Names need not be unique; the list is in name order.
    EXPECT_EQ(Numbers().size(), 4);  // 1 (new), 2, 3, 4
    // The filter matches part of an entry, so it finds the name behind any number.
    EXPECT_EQ(Numbers().filter(QStringLiteral("房租")).size(), 2);

    EXPECT_EQ(SmallestFreeTemplateNumber({}), 1);
    std::vector<int> all;
    for (int i = 1; i <= 255; ++i) {
        all.push_back(i);
    }
    // 0 is never a template number, since counting starts at 1, so it can mean that 1 to 255 are
    // all taken.
    EXPECT_EQ(SmallestFreeTemplateNumber(all), 0);
}

TEST_F(VoucherTemplateTest, The255thIsSavedThe256thRefused) {
    InsertVoucherRows(db_, 2024, 5, 1, 2);
    // Headers alone are enough to use up the numbers; these 254 templates have no lines.
    for (int bh = 1; bh <= 254; ++bh) {
        AddHeader(bh, QStringLiteral("模板"));
    }
    int bh = 0;
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("最后一个"), StoredRows(1), &bh),
              TemplateSaveResult::Saved);
    EXPECT_EQ(bh, 255);
    // Taken after the 255th save, so it holds that template's two lines, and the refused save must
    // add none.
    const QStringList before = TemplateRows();
    messages_.Clear();
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("多一个"), StoredRows(1), &bh),
              TemplateSaveResult::Full);
    EXPECT_EQ(messages_.Texts(),
              QStringList{QStringLiteral("现有模板已经达到 255 个了！无法再增加了！")});
    EXPECT_EQ(TemplateRows(), before);
    EXPECT_EQ(Numbers().size(), 255);
}

TEST_F(VoucherTemplateTest, RefusalsAndNothingHalfWritten) {
    InsertVoucherRows(db_, 2024, 5, 1, 4);
    // An empty voucher is refused through the result alone, without a message, whereas an empty
    // name also tells the user.
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("x"), {}), TemplateSaveResult::NothingToSave);
    EXPECT_EQ(messages_.Count(), 0);
    // The name is a full-width space followed by an ordinary one; both count as blank.
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("　 "), StoredRows(1)),
              TemplateSaveResult::EmptyName);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("模板名称不能为空！"));

    // The third line cannot be written: neither the header nor any line stays.
    ASSERT_TRUE(
        ExecSql(db_, QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON pzmodelDyGL "
                                    "WHEN (SELECT count(*) FROM pzmodelDyGL) = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    messages_.Clear();
    // The voucher has four lines. The trigger counts the rows already there: the first two inserts
    // see 0 and 1 and pass, the third sees 2 and aborts. Two lines had therefore been written, and
    // the empty tables below show that they were rolled back.
    EXPECT_EQ(SaveVoucherTemplate(db_, QStringLiteral("工资"), StoredRows(1)),
              TemplateSaveResult::Failed);
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("模板没有保存！")));
    EXPECT_TRUE(Numbers().isEmpty());
    EXPECT_TRUE(TemplateRows().isEmpty());

    // A failed delete keeps the template whole.
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("DROP TRIGGER refuse_line")));
    // This save succeeds only with the line trigger gone, since its third line would meet the same
    // count of 2. The tables are empty, so the template gets number 1, which the delete below
    // relies on.
    ASSERT_EQ(SaveVoucherTemplate(db_, QStringLiteral("工资"), StoredRows(1)),
              TemplateSaveResult::Saved);
    ASSERT_TRUE(
        ExecSql(db_, QStringLiteral("CREATE TRIGGER refuse_head BEFORE DELETE ON pzmodelMcGL "
                                    "BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    QString error;
    // Only deleting the header is blocked; the lines could be deleted. That all four are still
    // there afterwards shows that both deletions stand or fall together.
    EXPECT_EQ(DeleteVoucherTemplate(db_, 1, QStringLiteral("工资"), &error),
              TemplateDeleteResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TemplateRows().size(), 4);
    EXPECT_EQ(Numbers().size(), 1);
}

TEST_F(VoucherTemplateTest, DeletingATemplateAnotherCopyReplacedDeletesNothing) {
    // The list showed 1 甲; meanwhile another program copy deleted it and saved 乙, which took
    // the freed number 1.
    InsertVoucherRows(db_, 2024, 5, 1, 2);
    AddHeader(1, QStringLiteral("乙"));
    // 乙 holds 1, so 丙 is saved as 2 and its two lines are the only ones in the table.
    ASSERT_EQ(SaveVoucherTemplate(db_, QStringLiteral("丙"), StoredRows(1)),
              TemplateSaveResult::Saved);
    const QStringList before = TemplateRows();
    const struct {
        int bh;
        const char* name;
        TemplateDeleteResult result;
    } cases[] = {
        {1, "甲", TemplateDeleteResult::Changed},  // the number now holds another template
        {3, "丙", TemplateDeleteResult::Changed},  // the number holds none
        {2, "丙", TemplateDeleteResult::Deleted},
    };
    // The successful delete has to stay last, because the cases before it compare the lines with
    // the state saved in before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Number and name must both match the stored header. For 1 甲 the number exists but its
        // name is 乙, so the result is Changed and 乙 survives.
        EXPECT_EQ(DeleteVoucherTemplate(db_, c.bh, QString::fromUtf8(c.name), &error), c.result)
            << error.toStdString();
        if (c.result == TemplateDeleteResult::Changed) {
            EXPECT_EQ(TemplateRows(), before);
        }
    }
    EXPECT_EQ(Numbers().size(), 1);
    EXPECT_TRUE(TemplateRows().isEmpty());  // 乙 was added without lines; 丙's went with it
}

TEST_F(VoucherTemplateTest, ListItemCarriesTheNumberOutOfSight) {
    const QString item = TemplateListItem({17, QStringLiteral("月租")});
    // The name has 2 characters and the remaining 100 are the blanks and the number, which pushes
    // the number far to the right of the name.
    EXPECT_EQ(item.size(), 2 + 100);
    EXPECT_TRUE(item.startsWith(QStringLiteral("月租 ")));
    EXPECT_EQ(TemplateNumberOfItem(item), 17);
    EXPECT_EQ(TemplateNumberOfItem(TemplateListItem({255, QStringLiteral("x")})), 255);
    EXPECT_EQ(TemplateNameOfItem(item), QStringLiteral("月租"));
    // Blanks at the ends of a name are kept, so the name cannot be recovered by trimming the item.
    EXPECT_EQ(TemplateNameOfItem(TemplateListItem({3, QStringLiteral(" 带空格 ")})),
              QStringLiteral(" 带空格 "));
}

TEST_F(VoucherTemplateTest, PreviewLinesFromTheLookups) {
    // Three lines are put under number 7 with no header row; reading the lines does not need one.
    // The first has an item and quantity, the second a text in qtxx1, and the third an account and
    // item missing from the lookups.
    ASSERT_TRUE(ExecSql(
        db_, QStringLiteral(
                 "INSERT INTO pzmodelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, jfDJ, jfJE, dfSL, "
                 "dfDJ, dfJE) VALUES (7, '进货', '1403001', 5, '', 2, 100.5, 201, 0, 0, 0), "
                 "(7, '欠款', '2202', 3, '支票', 0, 0, 0, 0, 0, 201), "
                 "(7, '已删科目', '9999', 99, '', 0, 0, 0, 0, 0, 0)")));
    std::vector<VoucherLine> lines;
    QString error;
    ASSERT_TRUE(ReadTemplateLines(db_, 7, doc_.Lookups(), &lines, &error));
    ASSERT_EQ(lines.size(), 3u);
    const VoucherLine& a = lines[0];
    EXPECT_EQ(a[kColLineNo], QStringLiteral("1"));
    // The expected name is taken from the same lookups the function receives, so the test does not
    // depend on the wording of the account list.
    EXPECT_EQ(a[kColKmName], doc_.Lookups().accounts.value(QStringLiteral("1403001")).mc);
    // The INSERT does not set this property: it comes from the account lookup and fills both the
    // current and the stored column.
    EXPECT_EQ(a[kColKjSx], QStringLiteral("4"));
    EXPECT_EQ(a[kColStoredKjSx], QStringLiteral("4"));
    EXPECT_EQ(a[kColFzName], QStringLiteral("螺纹钢"));
    EXPECT_EQ(a[kColFzdm1], QStringLiteral("5"));
    EXPECT_EQ(a[kColJfJE], QStringLiteral("201"));
    EXPECT_EQ(a[kColJfSL], QStringLiteral("2"));
    // Quantity, price and amount agree, 2 x 100.5 = 201, and each is shown without trailing zeros.
    EXPECT_EQ(a[kColJfDJ], QStringLiteral("100.5"));
    EXPECT_EQ(a[kColMark], QStringLiteral("*"));
    // A template line is not a row of a stored voucher, so it must not carry a row ID into the
    // voucher it is loaded into.
    EXPECT_TRUE(a[kColRowId].isEmpty());
    EXPECT_TRUE(a[kColFzdm2].isEmpty());
    EXPECT_EQ(lines[1][kColQtxx1], QStringLiteral("支票"));
    EXPECT_EQ(lines[1][kColKmFx], QStringLiteral("1"));
    // An account or item that no longer exists: shown without names, still loadable.
    EXPECT_EQ(lines[2][kColKjdm], QStringLiteral("9999"));
    EXPECT_TRUE(lines[2][kColKmName].isEmpty());
    EXPECT_TRUE(lines[2][kColKjSx].isEmpty());
    EXPECT_TRUE(lines[2][kColFzName].isEmpty());
}

TEST_F(VoucherTemplateTest, LoadingReplacesTheStartingLineOrAppends) {
    std::vector<VoucherLine> three(3);
    for (int i = 0; i < 3; ++i) {
        three[static_cast<size_t>(i)][kColZy] = QStringLiteral("模板%1").arg(i + 1);
        three[static_cast<size_t>(i)][kColKjdm] = QStringLiteral("1001");
    }
    struct Case {
        const char* label;
        int existing;  // lines in the voucher before loading
        int expected;
    };
    // A voucher with one line has it replaced, giving 3 lines, even though its summary was filled
    // in. With two lines the template is appended: 2 + 3 = 5.
    for (const Case& c : {Case{"single starting line", 1, 3}, Case{"two lines", 2, 5}}) {
        SCOPED_TRACE(c.label);
        StartVoucher(QStringLiteral("2024"), QStringLiteral("5"), QStringLiteral("1"),
                     QStringLiteral("1"));
        doc_.EditCell(kColZy, 1, QStringLiteral("已有"));
        // Adds lines until the case has its starting count; the single-line case needs none.
        while (doc_.LineCount() < c.existing) {
            doc_.AppendLine();
        }
        // The edits above belong to the setup. Clearing the flag here makes the later check of
        // Modified prove that loading itself sets it.
        doc_.SetModified(false);
        doc_.SetCell(kColMark, 1, QString());
        LoadTemplateLines(doc_, three);
        ASSERT_EQ(doc_.LineCount(), c.expected);
        // The row where the template begins: 1 when the starting line was replaced, or 3 after two
        // existing lines.
        const int first = c.existing == 1 ? 1 : c.existing + 1;
        for (int row = 1; row <= c.expected; ++row) {
            // Line numbers run through the whole voucher; appended lines continue at 3 and do not
            // start again at 1.
            EXPECT_EQ(doc_.Cell(kColLineNo, row), QString::number(row));
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(doc_.Cell(kColZy, first + i), QStringLiteral("模板%1").arg(i + 1));
            EXPECT_EQ(doc_.Cell(kColMark, first + i), QStringLiteral("*"));
        }
        if (c.existing > 1) {
            EXPECT_EQ(doc_.Cell(kColZy, 1), QStringLiteral("已有"));
        }
        EXPECT_TRUE(doc_.Modified());
        // Empties the document so that the next case does not start with these lines.
        doc_.ClearVoucher();
    }
}

}  // namespace
}  // namespace VoucherTest
