#include "tools/ShippedWorkbooks.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/workbook/WorkbookReader.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

TEST(ShippedWorkbooksTest, TheQuickReportsCarryTheirFormulasAsText) {
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(
        ShippedWorkbooks::BuildAll(TestSupport::SourceDir() + QStringLiteral("/data/workbooks"),
                                   dir.Path(QStringLiteral("out")), &error))
        << error.toStdString();
    const struct {
        const char* file;
        const char* sheet;
        const char* cell;  // "row,col"
        const char* text;
    } cases[] = {
        {"快捷表_各账套通用测试表.xlsx", "测试表", "1,1", "各账套通用测试表"},
        {"快捷表_各账套通用测试表.xlsx", "测试表", "2,2", "?DWMC()"},
        {"快捷表_各账套通用测试表.xlsx", "测试表", "6,1", "?会计科目代码序列(取数级别=1)"},
        {"快捷表_各账套通用测试表.xlsx", "测试表", "6,7",
         "?会计科目金额序列(取数代号=6,取数级别=1)"},
        {"快捷表_各级会计科目数据表.xlsx", "科目数据表", "4,2", "?会计科目名称序列()"},
        {"快捷表_各级会计科目数据表.xlsx", "科目数据表", "4,9", "?会计科目金额序列(取数代号=6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.cell);
        auto reader = Xlsx::OpenWorkbookReader(
            dir.Path(QStringLiteral("out/")) + QString::fromUtf8(c.file), &error);
        ASSERT_TRUE(reader) << error.toStdString();
        ASSERT_EQ(reader->SheetNames().value(0), QString::fromUtf8(c.sheet));
        const QStringList rc = QString::fromLatin1(c.cell).split(u',');
        EXPECT_EQ(reader->CellText(0, rc.at(0).toInt(), rc.at(1).toInt()),
                  QString::fromUtf8(c.text));
    }
    // The demonstration's quick report is an empty workbook of one sheet.
    auto demo = Xlsx::OpenWorkbookReader(
        dir.Path(QStringLiteral("out/快捷表_Vantrel财务自演示报表.xlsx")), &error);
    ASSERT_TRUE(demo) << error.toStdString();
    EXPECT_EQ(demo->SheetNames(), QStringList{QStringLiteral("Sheet1")});
    EXPECT_TRUE(demo->UsedRange(0).IsEmpty());
}

TEST(ShippedWorkbooksTest, ABadSourceNamesItsLineAndWritesNothing) {
    ScratchDir dir;
    const struct {
        const char* label;
        const char* source;
        const char* reason;
    } cases[] = {
        {"unknown instruction", "sheet\tA\nfoo\tbar\n", ":2: unknown instruction foo"},
        {"bad style", "A1\tx\tbold\n", ":1: unknown style bold"},
        {"bad range", "merge\tA1-B2\n", ":1: merge needs a range"},
        {"bad width", "width\tA\twide\n", ":1: width needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString source = dir.WriteFile(QStringLiteral("bad.tsv"), QByteArray(c.source));
        const QString target = dir.Path(QStringLiteral("bad.xlsx"));
        QString error;
        EXPECT_FALSE(ShippedWorkbooks::BuildWorkbook(source, target, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

}  // namespace
