// Copying a file into a new one through the one piece that says why a write failed: what the
// full export, the data folder's migration and the setup program's moves across file systems use.

#include "core/base/FileWrites.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/NoRoomLeft.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ReadFile;
using TestSupport::ScratchDir;

TEST(FileWritesTest, ACopyToANewFileIsWholeOrNothingAndSaysWhy) {
    // Two and a half copy pieces of a MiB: a limit can fall in the first, a middle or the last,
    // where a short last write taken for the whole file would pass unseen.
    const QByteArray bytes = QByteArray("workbook").repeated(5 << 16);  // 2.5 MiB
    const struct {
        const char* label;
        bool targetExists;
        bool sourceExists;
        rlim_t limit;  // 0: none
        bool copied;
        bool readFailed;
        QString reason;  // what the reason holds
    } cases[] = {
        {"copied", false, true, 0, true, false, QString()},
        {"the target exists", true, true, 0, false, false,
         QString::fromLocal8Bit(std::strerror(EEXIST))},
        {"no source", false, false, 0, false, true, QString()},
        {"cut short in the first piece by a file size limit", false, true, 256 << 10, false, false,
         TestSupport::FileTooLargeText()},
        {"cut short in a middle piece", false, true, 3 << 19, false, false,
         TestSupport::FileTooLargeText()},
        {"cut short in the last piece", false, true, 9 << 18, false, false,
         TestSupport::FileTooLargeText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        const QString source = dir.Path(QStringLiteral("from.xlsx"));
        if (c.sourceExists) {
            dir.WriteFile(QStringLiteral("from.xlsx"), bytes);
            QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        const QString target = dir.Path(QStringLiteral("to.xlsx"));
        if (c.targetExists) {
            dir.WriteFile(QStringLiteral("to.xlsx"), "old");
        }
        QString why;
        bool readFailed = !c.readFailed;
        bool copied = false;
        {
            TestSupport::FileSizeLimit limit(c.limit != 0 ? c.limit : RLIM_INFINITY);
            copied = CopyToNewFile(source, target, &why, &readFailed);
        }
        EXPECT_EQ(copied, c.copied) << why.toStdString();
        if (c.copied) {
            EXPECT_EQ(ReadFile(target), bytes);
            EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());
            continue;
        }
        EXPECT_EQ(readFailed, c.readFailed);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(ReadFile(target), QByteArray("old"));
        }
    }
}

}  // namespace
