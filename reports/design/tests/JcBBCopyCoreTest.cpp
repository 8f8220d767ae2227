#include "reports/design/JcBBCopyCore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

// A one-sheet definition workbook whose A1 says `mark`.
void WriteBook(const QString& path, const QString& mark) {
    Xlsx::NewWorkbook book;
    book.AddSheet(QStringLiteral("资产负债表")).SetText(1, 1, mark);
    QString error;
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
}

QString Mark(const QString& path) {
    Xlsx::XlsxFile book;
    QString error;
    if (!book.Open(path, &error)) {
        return QStringLiteral("<unreadable>");
    }
    return book.CellText(0, 1, 1);
}

class JcBBCopyCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBook(folder_.Path(QStringLiteral("报表定义_帐套2.xlsx")),
                  QStringLiteral("own design"));
        WriteBook(folder_.Path(QStringLiteral("bbdy_zd1.xlsx")), QStringLiteral("template 1"));
        WriteBook(folder_.Path(QStringLiteral("报表定义_帐套3.xlsx")), QStringLiteral("set 3"));
    }

    JcBbCopyRequest FromSystem() const {
        JcBbCopyRequest r;
        r.fromSystem = true;
        r.entry = QStringLiteral("1 企业会计准则(小规模纳税人)");
        r.sourceMatched = true;
        r.sourceFile = QStringLiteral("bbdy_zd1.xlsx");
        r.sourceKjgs = QStringLiteral("433333");
        r.targetName = QStringLiteral("甲公司");
        r.targetFile = QStringLiteral("报表定义_帐套2.xlsx");
        r.targetKjgs = QStringLiteral("433333");
        return r;
    }

    bool Run(const JcBbCopyRequest& r, const QString& typed = QStringLiteral("pw")) {
        return JcBbCopy(
            r, [&] { return std::optional<QString>(typed); },
            [](const QString& t) { return t == QStringLiteral("pw"); });
    }

    QString Target() const { return Mark(folder_.Path(QStringLiteral("报表定义_帐套2.xlsx"))); }

    DbTest::DataFolder folder_;
    MessageRecorder messages_;
};

TEST(JcBBCopyCoreText, NamesAndLabels) {
    EXPECT_EQ(JcBbWorkbookName(QStringLiteral(" 7 ")), QStringLiteral("报表定义_帐套7.xlsx"));
    EXPECT_EQ(JcBbKjzdText(QStringLiteral("ZD=企业会计准则")),
              QStringLiteral("【原来所用制度：企业会计准则】"));
    EXPECT_EQ(JcBbKjzdText(QStringLiteral("someone@example.com")),
              QStringLiteral("【原来所用制度：未知】"));
    EXPECT_EQ(JcBbKjzdText(QString()), QStringLiteral("【原来所用制度：未知】"));
    const QString longName(60, u'制');
    EXPECT_EQ(JcBbKjzdText(QStringLiteral("ZD=") + longName),
              QStringLiteral("【原来所用制度：") + QString(50, u'制') + QStringLiteral("】"));
    EXPECT_EQ(JcBbSystemEntry(QStringLiteral("51"), QStringLiteral("小企业会计准则")),
              QStringLiteral("51 小企业会计准则"));
}

TEST_F(JcBBCopyCoreTest, RefusalsComeInTheirOrderBeforeAnyQuestion) {
    struct Case {
        const char* label;
        std::function<void(JcBbCopyRequest&)> change;
        QString message;
    } cases[] = {
        {"no system",
         [](JcBbCopyRequest& r) {
             r.entry.clear();
             r.sourceMatched = false;
         },
         kJcBbChooseSystem},
        {"no set",
         [](JcBbCopyRequest& r) {
             r.fromSystem = false;
             r.entry.clear();
             r.sourceMatched = false;
         },
         kJcBbChooseSet},
        {"the set itself",
         [](JcBbCopyRequest& r) {
             r.fromSystem = false;
             r.entry = QStringLiteral("甲公司");
             r.sourceFile = QStringLiteral("报表定义_帐套2.xlsx");
         },
         kJcBbNotItself},
        {"template missing",
         [](JcBbCopyRequest& r) { r.sourceFile = QStringLiteral("bbdy_zd9.xlsx"); },
         JcBbMissingSystemBookText(QStringLiteral("1 企业会计准则(小规模纳税人)"))},
        {"set book missing",
         [](JcBbCopyRequest& r) {
             r.fromSystem = false;
             r.entry = QStringLiteral("乙公司");
             r.sourceFile = QStringLiteral("报表定义_帐套4.xlsx");
         },
         QStringLiteral("账套【乙公司】所对应的报表定义表不存在！\n无法导入！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        JcBbCopyRequest r = FromSystem();
        c.change(r);
        EXPECT_FALSE(Run(r));  // a question would fail the test: none is queued
        ASSERT_EQ(messages_.Count(), 1);
        EXPECT_EQ(messages_.LastText(), c.message);
        EXPECT_EQ(Target(), QStringLiteral("own design"));
    }
    EXPECT_TRUE(
        JcBbMissingSystemBookText(QStringLiteral("x"))
            .contains(QStringLiteral(
                "\n无法导入！\n\n处理方法：\n重新用最新版本的Vantrel财务安装及升级软件，升级一下，\n"
                "即可恢复该文件，而后，再运行此处！")));
}

TEST_F(JcBBCopyCoreTest, AnswersAndCodeRuleDecide) {
    // No: nothing asked further, nothing copied.
    messages_.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(Run(FromSystem()));
    EXPECT_EQ(messages_.Count(), 1);
    EXPECT_EQ(messages_.LastText(), kJcBbConfirm);

    // A wrong password.
    messages_.Clear();
    messages_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(Run(FromSystem(), QStringLiteral("px")));
    EXPECT_EQ(messages_.LastText(), kJcBbPasswordWrong);

    // Cancelled password box: silent.
    messages_.Clear();
    messages_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(JcBbCopy(
        FromSystem(), [] { return std::optional<QString>(); },
        [](const QString&) { return true; }));
    EXPECT_EQ(messages_.Count(), 1);

    // Another code rule: refused, target unchanged.
    messages_.Clear();
    messages_.QueueAnswer(MsgAnswer::Yes);
    JcBbCopyRequest other = FromSystem();
    other.sourceKjgs = QStringLiteral("42222222");
    EXPECT_FALSE(Run(other));
    EXPECT_EQ(messages_.LastText(),
              QStringLiteral("要导入的报表定义表　与　\n账套【甲公司】\n\n的科目规则完全不同，"
                             "以后据之生成的报表将无法准确。\n\n所以没有导入！"));
    EXPECT_EQ(Target(), QStringLiteral("own design"));

    // Trimmed code rules compare equal; the copy replaces the design, and a second import
    // from a set replaces it again.
    messages_.Clear();
    messages_.QueueAnswer(MsgAnswer::Yes);
    JcBbCopyRequest padded = FromSystem();
    padded.sourceKjgs = QStringLiteral(" 433333 ");
    EXPECT_TRUE(Run(padded));
    EXPECT_EQ(messages_.LastText(), kJcBbDone);
    EXPECT_EQ(Target(), QStringLiteral("template 1"));

    messages_.QueueAnswer(MsgAnswer::Yes);
    JcBbCopyRequest fromSet = FromSystem();
    fromSet.fromSystem = false;
    fromSet.entry = QStringLiteral("丙公司");
    fromSet.sourceFile = QStringLiteral("报表定义_帐套3.xlsx");
    EXPECT_TRUE(Run(fromSet));
    EXPECT_EQ(Target(), QStringLiteral("set 3"));
}

TEST_F(JcBBCopyCoreTest, AFailedCopyKeepsTheOperatorsDesignAndSaysWhy) {
    const QString target = folder_.Path(QStringLiteral("报表定义_帐套2.xlsx"));
    const QString source = folder_.Path(QStringLiteral("bbdy_zd1.xlsx"));
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    struct Case {
        const char* label;
        std::function<void()> prepare;
        std::function<void()> undo;
        QString why;  // below "导入失败！"
    } cases[] = {
        {"damaged source",
         [&] {
             QFile f(source);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("PK\x03\x04 not really a workbook");
         },
         [&] { WriteBook(source, QStringLiteral("template 1")); },
         QStringLiteral("“%1”：不是 Excel 工作簿（.xlsx）").arg(source)},
        {"a source whose sheet is damaged",
         [&] {
             QByteArray bytes = TestSupport::ReadFile(source);
             TestSupport::SetEntryField(&bytes, sheet.toUtf8(), 14, 0x12345678);
             QFile f(source);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(bytes);
         },
         [&] { WriteBook(source, QStringLiteral("template 1")); },
         QStringLiteral("无法写入工作簿“%1”：工作表“资产负债表”无法读取：工作簿已损坏：部件“%2”"
                        "的数据与其校验值（CRC-32）不符")
             .arg(target, sheet)},
        {"target held open in LibreOffice",
         [&] {
             QFile f(folder_.Path(QStringLiteral(".~lock.报表定义_帐套2.xlsx#")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(",someone,host,01.01.2026 10:00,");
         },
         [&] { QFile::remove(folder_.Path(QStringLiteral(".~lock.报表定义_帐套2.xlsx#"))); },
         QStringLiteral("工作簿“%1”正在电子表格程序中打开，请先关闭它。").arg(target)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        messages_.Clear();
        messages_.QueueAnswer(MsgAnswer::Yes);
        EXPECT_FALSE(Run(FromSystem()));
        EXPECT_EQ(messages_.LastText(), kJcBbFailed + QStringLiteral("\n\n") + c.why);
        EXPECT_EQ(Mark(target), QStringLiteral("own design"));
        c.undo();
    }
    // a folder that cannot be written: the reason comes from the file system
    {
        TestSupport::ReadOnlyFolder readOnly(SysDataDir);
        messages_.Clear();
        messages_.QueueAnswer(MsgAnswer::Yes);
        EXPECT_FALSE(Run(FromSystem()));
        EXPECT_TRUE(messages_.LastText().startsWith(
            kJcBbFailed +
            QStringLiteral("\n\n无法在文件夹“%1”中写文件：").arg(QFileInfo(target).absolutePath())))
            << messages_.LastText().toStdString();
    }
    EXPECT_EQ(Mark(target), QStringLiteral("own design"));
    // No temporary file is left behind.
    const QStringList left =
        QDir(SysDataDir)
            .entryList(QStringList() << QStringLiteral("*.tmp"), QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u',').toStdString();
}

// The copy is the source byte for byte, and the target keeps the permissions it had.
TEST_F(JcBBCopyCoreTest, TheCopyIsTheSourceAsItWasWithTheTargetsPermissions) {
    const QString target = folder_.Path(QStringLiteral("报表定义_帐套2.xlsx"));
    const QFileDevice::Permissions before =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, before));
    messages_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(Run(FromSystem()));
    EXPECT_EQ(TestSupport::ReadFile(target),
              TestSupport::ReadFile(folder_.Path(QStringLiteral("bbdy_zd1.xlsx"))));
    // owner, group and others, not the bits Qt gives the user running the test
    const int mask = 0x7077;
    EXPECT_EQ(QFile::permissions(target) & mask, before & mask);
}

}  // namespace
