#include "core/base/MyIniFile.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/text/GbkText.h"
#include "tests/support/NoRoomLeft.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

using TestSupport::ReadFile;
using TestSupport::ScratchDir;

const QString kShipped = QStringLiteral(
    "[general]\r\nver=84\r\n;upgrade=9\r\n\r\n[baseParameters]\r\n\r\n[Agent]\r\n\r\n"
    "[RunParams]\r\nShowMultiJD=1\r\nCheckMultiJD=1\r\n\r\n[Temp]\r\n");

struct ReadCase {
    const char* label;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;  // with default "<default>"
    bool exists;
};

TEST(IniFile, ReadsKeysAsConfigured) {
    const ReadCase cases[] = {
        {"key in other case", "[ExpALL]\nPaPER_PZ=A4\n", "ExpALL", "Paper_PZ", "A4", true},
        {"section in other case", "[runparams]\nXLS_WPS=1\n", "RunParams", "XLS_WPS", "1", true},
        {"commented key is no key", "[general]\nver=84\n;upgrade=9\n", "general", "upgrade",
         "<default>", false},
        {"indented comment", "[general]\n  ; upgrade=9\n", "general", "upgrade", "<default>",
         false},
        {"blanks around the value", "[general]\nver=  84  \n", "general", "ver", "84", true},
        {"blanks around the key", "[general]\n  ver  =84\n", "general", "ver", "84", true},
        {"empty value is not the default", "[DATA]\nDataRootDir=\n", "DATA", "DataRootDir", "",
         true},
        {"missing key", "[DATA]\nother=1\n", "DATA", "DataRootDir", "<default>", false},
        {"missing section", "[general]\nver=84\n", "DATA", "DataRootDir", "<default>", false},
        {"key of another section", "[a]\nk=1\n[b]\nj=2\n", "b", "k", "<default>", false},
        {"key before any section", "k=1\n[a]\n", "a", "k", "<default>", false},
        {"section name with blanks", "[ DATA ]\nDataRootDir=/x\n", "DATA", "DataRootDir", "/x",
         true},
        {"value holding =", "[a]\nk=x=y\n", "a", "k", "x=y", true},
        {"first occurrence wins", "[a]\nk=1\nk=2\n", "a", "k", "1", true},
        {"line without = is no key", "[a]\nk\n", "a", "k", "<default>", false},
        {"CRLF lines", "[a]\r\nk=v\r\n", "a", "k", "v", true},
        {"Chinese value", "[Agent]\nag0=某某会计服务公司\n", "Agent", "ag0", "某某会计服务公司",
         true},
        {"no final newline", "[a]\nk=v", "a", "k", "v", true},
    };
    ScratchDir dir;
    for (const ReadCase& c : cases) {
        const QString file = dir.WriteFile(QStringLiteral("cw.ini"), QByteArray(c.content));
        EXPECT_EQ(IniReadString(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.label;
        EXPECT_EQ(IniValueExists(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  c.exists)
            << c.label;
    }
}

TEST(IniFile, ShippedFileHasNoUpgradeKey) {
    ScratchDir dir;
    const QString file = dir.WriteFile(QStringLiteral("cw.ini"), kShipped.toUtf8());
    EXPECT_EQ(IniReadString(file, QStringLiteral("general"), QStringLiteral("ver"), QString()),
              QStringLiteral("84"));
    EXPECT_FALSE(IniValueExists(file, QStringLiteral("general"), QStringLiteral("upgrade")));
    EXPECT_EQ(IniReadString(file, QStringLiteral("general"), QStringLiteral("upgrade"),
                            QStringLiteral("0")),
              QStringLiteral("0"));
}

TEST(IniFile, MissingFileReadsDefaultsAndIsNeverCreatedByReading) {
    ScratchDir dir;
    const QString file = dir.Path(QStringLiteral("cw.ini"));
    EXPECT_EQ(IniReadString(file, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(IniValueExists(file, QStringLiteral("a"), QStringLiteral("k")));
    EXPECT_TRUE(IniDeleteKey(file, QStringLiteral("a"), QStringLiteral("k")));
    EXPECT_FALSE(QFileInfo::exists(file));

    ASSERT_TRUE(IniWriteString(file, QStringLiteral("First"), QStringLiteral("First_select_kj"),
                               QStringLiteral("1")));
    EXPECT_EQ(ReadFile(file), QByteArray("[First]\nFirst_select_kj=1\n"));
}

TEST(IniFile, WritesChangeOnlyTheirLine) {
    const struct {
        const char* label;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"replace, keeping comments and CRLF",
         "; settings\r\n[general]\r\nver=83\r\n;upgrade=9\r\n\r\n[RunParams]\r\nShowMultiJD=1\r\n",
         "general", "VER", "84",
         "; settings\r\n[general]\r\nver=84\r\n;upgrade=9\r\n\r\n[RunParams]\r\nShowMultiJD=1\r\n"},
        {"new key after the last line of its section", "[a]\nx=1\n\n[b]\ny=2\n", "A", "z", "3",
         "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        {"new key in an empty section", "[Agent]\n\n[Temp]\n", "Agent", "ag0", "某公司",
         "[Agent]\nag0=某公司\n\n[Temp]\n"},
        {"new section at the end", "[a]\nx=1", "Dir", "BackUpDir", "/backup",
         "[a]\nx=1\n[Dir]\nBackUpDir=/backup\n"},
        {"line breaks in a value become blanks", "[a]\n", "a", "k", "1\n[DATA]\r\nDataRootDir=/x",
         "[a]\nk=1 [DATA] DataRootDir=/x\n"},
        {"empty value", "[a]\nk=1\n", "a", "k", "", "[a]\nk=\n"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const QString file = dir.WriteFile(QStringLiteral("cw.ini"), QByteArray(c.before));
        ASSERT_TRUE(IniWriteString(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QString::fromUtf8(c.value)))
            << c.label;
        EXPECT_EQ(QString::fromUtf8(ReadFile(file)), QString::fromUtf8(c.after)) << c.label;
    }
}

TEST(IniFile, DeletesOnlyTheKey) {
    ScratchDir dir;
    const QString file = dir.WriteFile(QStringLiteral("cw.ini"),
                                       QByteArray("[general]\nver=84\nupgrade=9\n;upgrade=9\n"));
    ASSERT_TRUE(IniDeleteKey(file, QStringLiteral("GENERAL"), QStringLiteral("Upgrade")));
    EXPECT_EQ(ReadFile(file), QByteArray("[general]\nver=84\n;upgrade=9\n"));
    ASSERT_TRUE(IniDeleteKey(file, QStringLiteral("general"), QStringLiteral("missing")));
    EXPECT_EQ(ReadFile(file), QByteArray("[general]\nver=84\n;upgrade=9\n"));
}

TEST(IniFile, GbkFilesAreReadAndStayGbk) {
    ScratchDir dir;
    const QString file = dir.WriteFile(
        QStringLiteral("cw.ini"), Gbk::Encode(QString::fromUtf8("[Agent]\r\nag0=某某公司\r\n")));
    EXPECT_EQ(IniReadString(file, QStringLiteral("Agent"), QStringLiteral("ag0"), QString()),
              QString::fromUtf8("某某公司"));
    ASSERT_TRUE(IniWriteString(file, QStringLiteral("Agent"), QStringLiteral("ag1"),
                               QString::fromUtf8("代理")));
    EXPECT_EQ(ReadFile(file),
              Gbk::Encode(QString::fromUtf8("[Agent]\r\nag0=某某公司\r\nag1=代理\r\n")));
}

// 值 in GBK (D6 B5) is also valid UTF-8: when a write removes the only bytes that made the file
// invalid UTF-8, the file must not be left in GBK, or 值 would read as another character.
TEST(IniFile, WriteToAGbkFileNeverChangesWhatOtherKeysRead) {
    const QString original =
        QString::fromUtf8("[Agent]\r\nag0=某某公司\r\nag2=值\r\n[RunParams]\r\nXLS_WPS=0\r\n");
    struct Step {
        const char* label;
        std::function<bool(const QString&)> write;
    };
    const Step steps[] = {
        {"write",
         [](const QString& f) {
             return IniWriteString(f, QStringLiteral("Agent"), QStringLiteral("ag0"),
                                   QStringLiteral("ABC"));
         }},
        {"delete",
         [](const QString& f) {
             return IniDeleteKey(f, QStringLiteral("Agent"), QStringLiteral("ag0"));
         }},
        {"new key",
         [](const QString& f) {
             return IniWriteString(f, QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"),
                                   QStringLiteral("1"));
         }},
    };
    for (const Step& step : steps) {
        ScratchDir dir;
        const QByteArray gbk = Gbk::Encode(original);
        ASSERT_FALSE(Gbk::IsValidUtf8(gbk));
        const QString file = dir.WriteFile(QStringLiteral("cw.ini"), gbk);
        ASSERT_EQ(IniReadString(file, QStringLiteral("Agent"), QStringLiteral("ag2"), QString()),
                  QString::fromUtf8("值"));
        ASSERT_TRUE(step.write(file)) << step.label;
        EXPECT_EQ(IniReadString(file, QStringLiteral("Agent"), QStringLiteral("ag2"), QString()),
                  QString::fromUtf8("值"))
            << step.label;
        // The whole file is in one encoding: UTF-8, or GBK that is still not valid UTF-8.
        const QByteArray bytes = ReadFile(file);
        const QString ag2 = QString::fromUtf8("ag2=值");
        EXPECT_TRUE(bytes.contains(ag2.toUtf8()) ||
                    (bytes.contains(Gbk::Encode(ag2)) && !Gbk::IsValidUtf8(bytes)))
            << step.label;
        // And a second write changes nothing either.
        ASSERT_TRUE(
            IniWriteString(file, QStringLiteral("Temp"), QStringLiteral("x"), QStringLiteral("1")));
        EXPECT_EQ(IniReadString(file, QStringLiteral("Agent"), QStringLiteral("ag2"), QString()),
                  QString::fromUtf8("值"))
            << step.label;
    }
}

TEST(IniFile, LongValuesAreCutToTheReadLimit) {
    ScratchDir dir;
    const QString ascii(3000, u'x');
    const QString chinese(1100, QChar(0x4E2D));
    const QString file = dir.WriteFile(
        QStringLiteral("cw.ini"),
        (QStringLiteral("[a]\nascii=") + ascii + QStringLiteral("\nchinese=") + chinese + u'\n')
            .toUtf8());
    EXPECT_EQ(IniReadString(file, QStringLiteral("a"), QStringLiteral("ascii"), QString()).size(),
              2047);
    EXPECT_EQ(IniReadString(file, QStringLiteral("a"), QStringLiteral("chinese"), QString()).size(),
              1023);
}

TEST(IniFile, RefusedWritesLeaveTheFileAsItWas) {
    ScratchDir dir;
    QString error;
    // A folder that does not exist.
    EXPECT_FALSE(IniWriteString(dir.Path(QStringLiteral("missing/cw.ini")), QStringLiteral("a"),
                                QStringLiteral("k"), QStringLiteral("v"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing/cw.ini"))) << error.toStdString();

    // Unusable names.
    const QString file = dir.WriteFile(QStringLiteral("cw.ini"), QByteArray("[a]\nk=1\n"));
    const struct {
        const char* section;
        const char* key;
    } bad[] = {{"a", ""}, {"", "k"}, {"a", "k=x"}, {"a]", "k"}, {"a", "k\nx"}, {"a", ";k"}};
    for (const auto& b : bad) {
        EXPECT_FALSE(IniWriteString(file, QString::fromUtf8(b.section), QString::fromUtf8(b.key),
                                    QStringLiteral("v")))
            << b.section << "/" << b.key;
    }
    EXPECT_EQ(ReadFile(file), QByteArray("[a]\nk=1\n"));
}

TEST(IniFile, ReadOnlyFolderGivesAFailureAndNoTemporaryFile) {
    ScratchDir dir;
    const QString sub = dir.MakeDir(QStringLiteral("ro"));
    const QString file = dir.WriteFile(QStringLiteral("ro/cw.ini"), QByteArray("[a]\nk=1\n"));
    QString error;
    {
        TestSupport::ReadOnlyFolder readOnly(sub);
        EXPECT_FALSE(IniWriteString(file, QStringLiteral("a"), QStringLiteral("k"),
                                    QStringLiteral("2"), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(ReadFile(file), QByteArray("[a]\nk=1\n"));
}

// A write the system cuts short (here by a file size limit, as a full disk cuts it) says why,
// never Qt's "Unknown error", and leaves the file as it was.
TEST(IniFile, AWriteCutShortSaysWhyAndLeavesTheFileAsItWas) {
    ScratchDir dir;
    const QByteArray old = "[a]\nk=1\n" + QByteArray("; a note of the operator's\n").repeated(4096);
    const QString file = dir.WriteFile(QStringLiteral("cw.ini"), old);
    QString error;
    {
        TestSupport::FileSizeLimit limit(16 << 10);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(IniWriteString(file, QStringLiteral("a"), QStringLiteral("k"),
                                    QStringLiteral("2"), &error));
    }
    EXPECT_EQ(error,
              QStringLiteral("无法写入配置文件 %1：%2").arg(file, TestSupport::FileTooLargeText()));
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cw.ini")});
}

TEST(IniFile, FailedRenameLeavesNoTemporaryFile) {
    ScratchDir dir;
    const QString folder = dir.MakeDir(QStringLiteral("w"));
    dir.MakeDir(QStringLiteral("w/cw.ini"));  // a folder where the file should be
    QString error;
    EXPECT_FALSE(IniWriteString(folder + QStringLiteral("cw.ini"), QStringLiteral("a"),
                                QStringLiteral("k"), QStringLiteral("v"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST(IniFile, BinaryAndHugeFilesAreReadAsFarAsSane) {
    ScratchDir dir;
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 37) & 0xFF);
    }
    const QString bin = dir.WriteFile(QStringLiteral("bin.ini"), binary);
    EXPECT_EQ(IniReadString(bin, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));

    QByteArray huge("[a]\nk=first\n");
    huge += QByteArray(5 * 1024 * 1024, ';');
    huge += "\n[b]\nj=late\n";
    const QString big = dir.WriteFile(QStringLiteral("big.ini"), huge);
    EXPECT_EQ(IniReadString(big, QStringLiteral("a"), QStringLiteral("k"), QString()),
              QStringLiteral("first"));
    QString error;
    EXPECT_FALSE(
        IniWriteString(big, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("x"), &error));
    EXPECT_FALSE(IniDeleteKey(big, QStringLiteral("a"), QStringLiteral("k"), &error));
    EXPECT_EQ(QFileInfo(big).size(), huge.size());
}

TEST(IniFile, CwIniNameFollowsTheProgramFolder) {
    ScratchDir dir;
    const QString folder = dir.MakeDir(QStringLiteral("Mixed Case"));
    SetProgramFilePath(folder + QStringLiteral("Tavrix"));
    EXPECT_EQ(GetCwIniName(), folder + QStringLiteral("cw.ini"));
    EXPECT_FALSE(CwIniExists(false));
    {
        MessageRecorder recorder;
        EXPECT_FALSE(CwIniExists(true));
        EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("配置文件") + folder +
                                                QStringLiteral("cw.ini 文件不存在！")});
    }
    dir.WriteFile(QStringLiteral("Mixed Case/cw.ini"), kShipped.toUtf8());
    EXPECT_TRUE(CwIniExists(false));
    SetProgramFilePath(QString());
}

}  // namespace
