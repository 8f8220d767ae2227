#include "setup/MySetupUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "setup/SetupPayload.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::ScratchDir;

TEST(MySetupUtilsTest, GetFileVersionReadsTheMarkerWithoutRunningTheFile) {
    ScratchDir dir;
    const QByteArray prefix("TavrixFileVersion=");
    const struct {
        const char* label;
        QByteArray bytes;
        FileVersion expected;
    } cases[] = {
        {"a 3.84 program",
         QByteArray(100, '\0') + FileVersionMarker({3, 84, 2014, 2}) + QByteArray(9, 'x'),
         {3, 84, 2014, 2}},
        {"no marker",
         QByteArray("\x7f"
                    "ELF plain program"),
         {0, 0, 0, 0}},
        {"an empty file", QByteArray(), {0, 0, 0, 0}},
        {"the reader's own text first, then the marker",
         prefix + QByteArray(1, '\0') + prefix + "1.2;" + FileVersionMarker({3, 86, 1, 0}),
         {3, 86, 1, 0}},
        {"a number out of range is no marker", prefix + "70000.1.1.1;", {0, 0, 0, 0}},
        {"missing the closing mark", prefix + "3.85.1.1", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const FileVersion v = GetFileVersion(dir.WriteFile(QStringLiteral("Tavrix"), c.bytes));
        EXPECT_EQ(v.major, c.expected.major);
        EXPECT_EQ(v.minor, c.expected.minor);
        EXPECT_EQ(v.release, c.expected.release);
        EXPECT_EQ(v.build, c.expected.build);
    }
    EXPECT_EQ(GetFileVersion(dir.Path(QStringLiteral("missing"))).major, 0);
    // The built program carries its own version.
    const FileVersion built = GetFileVersion(TestSupport::BinaryDir() + QStringLiteral("/Tavrix"));
    EXPECT_EQ(built.major, 3);
    EXPECT_EQ(built.minor, 85);
    EXPECT_EQ(built.release, 2015);
    EXPECT_EQ(built.build, 7);
}

TEST(MySetupUtilsTest, DesktopEntriesAreValidForAwkwardFolders) {
    ScratchDir dir;
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QStringList folders = {
        QStringLiteral("/home/会计/Vantrel财务/"),
        QStringLiteral("/home/a b/My \"Books\" $HOME `x` 100%/"),
        QStringLiteral("/tmp/back\\slash;#&(x)/"),
    };
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        QString error;
        const QString program = dir.Path(QStringLiteral("Vantrel财务.desktop"));
        ASSERT_TRUE(CreateShortcut(
            {QStringLiteral("Vantrel财务"), folder + QStringLiteral("Tavrix"), folder, false},
            program, &error))
            << error.toStdString();
        const QString manual = dir.Path(QStringLiteral("Vantrel财务软件操作流程.desktop"));
        ASSERT_TRUE(CreateShortcut({QStringLiteral("Vantrel财务软件操作流程"),
                                    folder + QStringLiteral("其他/kelvadrin.html"),
                                    folder + QStringLiteral("其他/"), true},
                                   manual, &error))
            << error.toStdString();
        EXPECT_TRUE(QFileInfo(program).permissions() & QFile::ExeOwner);
        if (!validator.isEmpty()) {
            for (const QString& file : {program, manual}) {
                QProcess run;
                run.start(validator, {file});
                ASSERT_TRUE(run.waitForFinished(TestSupport::kHangMs));
                EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
            }
        }
    }
    // What the desktop runs: the program by its full path, quoted and escaped.
    EXPECT_TRUE(DesktopEntryText({QStringLiteral("V"), QStringLiteral("/a b/$x/Tavrix"),
                                  QStringLiteral("/a b/$x/"), false})
                    .contains(QStringLiteral("Exec=\"/a b/\\\\$x/Tavrix\"\n")));
    QString error;
    EXPECT_FALSE(CreateShortcut(
        {QStringLiteral("V"), QStringLiteral("/a\nb/Tavrix"), QStringLiteral("/a\nb/"), false},
        dir.Path(QStringLiteral("bad.desktop")), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("bad.desktop"))));
}

TEST(MySetupUtilsTest, ExtractResourceNeverLeavesAPartFileAndKeepsWhatMustNotBeReplaced) {
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(
        WritePayload({{QStringLiteral("cw.ini"), dir.WriteFile(QStringLiteral("src"), "new")}},
                     dir.Path(QStringLiteral("p.bin")), &error));
    const QString program = dir.WriteFile(QStringLiteral("setup"), "P");
    ASSERT_TRUE(AppendPayload(program, dir.Path(QStringLiteral("p.bin")), &error));
    SetupPayload payload;
    ASSERT_TRUE(payload.Open(program, &error));
    const QString kept = dir.WriteFile(QStringLiteral("i/cw.ini"), "operator's");
    bool existed = false;
    ExtractOptions keep;
    keep.replace = false;
    ASSERT_TRUE(ExtractResource(payload, QStringLiteral("cw.ini"), kept, &error, keep, &existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(TestSupport::ReadFile(kept), QByteArray("operator's"));
    ASSERT_TRUE(ExtractResource(payload, QStringLiteral("cw.ini"), kept, &error));
    EXPECT_EQ(TestSupport::ReadFile(kept), QByteArray("new"));
    // A missing item or folder: false, and nothing under the name.
    EXPECT_FALSE(ExtractResource(payload, QStringLiteral("Tavrix"),
                                 dir.Path(QStringLiteral("i/Tavrix")), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("i/Tavrix"))));
    EXPECT_FALSE(ExtractResource(payload, QStringLiteral("cw.ini"),
                                 dir.Path(QStringLiteral("no/cw.ini")), &error));
    EXPECT_EQ(QDir(dir.Path(QStringLiteral("i"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cw.ini")});
}

}  // namespace
