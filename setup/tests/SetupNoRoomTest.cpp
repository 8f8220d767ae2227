// What the setup program's writers do with no room left: each says why (a full disk in the
// program's words, a file size limit by the system's reason, never Qt's "Unknown error" of a
// write the system cut short), leaves the file it writes as it was, and leaves no temporary file.

#include <functional>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "setup/MySetupUtils.h"
#include "setup/SetupPayload.h"
#include "tests/support/ChildGTest.h"
#include "tests/support/NoRoomLeft.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

// The payload the rows install from, made outside the folder with no room.
class Source {
public:
    Source() {
        const std::vector<PayloadSource> items = {
            {QStringLiteral("Tavrix"), dir_.WriteFile(QStringLiteral("a"), Tavrix())},
        };
        QString error;
        EXPECT_TRUE(WritePayload(items, PayloadFile(), &error)) << error.toStdString();
        const QString program = dir_.WriteFile(QStringLiteral("setup"), "P");
        EXPECT_TRUE(AppendPayload(program, PayloadFile(), &error)) << error.toStdString();
        EXPECT_TRUE(payload_.Open(program, &error)) << error.toStdString();
    }
    static QByteArray Tavrix() { return QByteArray(1 << 20, 'T'); }
    QString PayloadFile() const { return dir_.Path(QStringLiteral("payload.bin")); }
    QString Item() const { return dir_.Path(QStringLiteral("a")); }
    const SetupPayload& Payload() const { return payload_; }

private:
    ScratchDir dir_;
    SetupPayload payload_;
};

struct Row {
    const char* label;
    QString name;    // the file written, in the folder with no room
    QByteArray old;  // what it holds before; null: it does not exist
    qint64 room;     // on a full disk: the bytes left before the write (-1: the disk not filled)
    int files;       // on a full disk: the files it can hold (0: as many as its size allows)
    rlim_t limit;    // under a file size limit: the limit (0: not tried so)
    std::function<bool(const QString& path, QString* error)> write;
};

std::vector<Row> Rows(const Source& source) {
    const DesktopEntry entry{QStringLiteral("Vantrel财务"), QStringLiteral("/opt/v/Tavrix"),
                             QStringLiteral("/opt/v/"), false};
    const auto extract = [&source](bool replace) {
        return [&source, replace](const QString& path, QString* error) {
            ExtractOptions options;
            options.replace = replace;
            return ExtractResource(source.Payload(), QStringLiteral("Tavrix"), path, error,
                                   options);
        };
    };
    return {
        // its few bytes go in one write, which QFile holds until the file is closed
        {"a desktop entry", QStringLiteral("Vantrel财务.desktop"), "[Desktop Entry]\nold\n", 0, 0,
         64,
         [entry](const QString& path, QString* error) {
             return CreateShortcut(entry, path, error);
         }},
        {"a desktop entry where no file can be made", QStringLiteral("Vantrel财务.desktop"),
         "[Desktop Entry]\nold\n", -1, 2, 0,
         [entry](const QString& path, QString* error) {
             return CreateShortcut(entry, path, error);
         }},
        {"a payload item replacing a file", QStringLiteral("Tavrix"), "old program", 64 << 10, 0,
         256 << 10, extract(true)},
        {"a payload item as a new file", QStringLiteral("Tavrix"), QByteArray(), 64 << 10, 0,
         256 << 10, extract(false)},
        {"the payload written", QStringLiteral("payload.bin"), "old payload", 64 << 10, 0,
         256 << 10,
         [&source](const QString& path, QString* error) {
             return WritePayload({{QStringLiteral("Tavrix"), source.Item()}}, path, error);
         }},
        {"the payload appended to the program", QStringLiteral("setup"), QByteArray(5000, 'P'),
         64 << 10, 0, 256 << 10,
         [&source](const QString& path, QString* error) {
             return AppendPayload(path, source.PayloadFile(), error);
         }},
    };
}

// The row's outcome: false with `reason` said, the file as it was, nothing else left but the
// disk's filler.
void Check(const Row& row, const QString& folder, bool written, const QString& error,
           const QString& reason) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(reason)) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
    const QString path = QDir(folder).filePath(row.name);
    EXPECT_EQ(QFileInfo::exists(path), !row.old.isNull());
    EXPECT_EQ(TestSupport::ReadFile(path), row.old);
    QStringList expected;
    if (!row.old.isNull()) {
        expected << row.name;
    }
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left, expected) << left.join(u' ').toStdString();
}

TEST(SetupNoRoomTest, BeyondAFileSizeLimitEachWriterSaysWhyAndLeavesTheFileAsItWas) {
    const Source source;
    for (const Row& row : Rows(source)) {
        if (row.limit == 0) {
            continue;
        }
        ScratchDir dir;
        const QString folder = dir.MakeDir(QStringLiteral("target"));
        if (!row.old.isNull()) {
            dir.WriteFile(QStringLiteral("target/") + row.name, row.old);
        }
        QString error;
        bool written = false;
        {
            TestSupport::FileSizeLimit limit(row.limit);
            ASSERT_TRUE(limit.Ok());
            written = row.write(QDir(folder).filePath(row.name), &error);
        }
        Check(row, folder, written, error, TestSupport::FileTooLargeText());
    }
}

TEST(SetupNoRoomTest, OnAFullDiskEachWriterSaysSoAndLeavesTheFileAsItWas) {
    if (!TestSupport::InChildTest()) {
        QByteArray said;
        EXPECT_TRUE(TestSupport::RunOnFullDisks(&said)) << said.constData();
        return;
    }
    const Source source;
    for (const Row& row : Rows(source)) {
        ScratchDir dir;
        const QString folder = dir.MakeDir(QStringLiteral("disk"));
        TestSupport::SmallDisk disk(folder, 256, row.files);
        ASSERT_TRUE(disk.Ok());
        if (!row.old.isNull()) {
            dir.WriteFile(QStringLiteral("disk/") + row.name, row.old);
        }
        if (row.room >= 0) {
            ASSERT_TRUE(TestSupport::FillDisk(folder, row.room)) << row.label;
        }
        QString error;
        const bool written = row.write(QDir(folder).filePath(row.name), &error);
        Check(row, folder, written, error, TestSupport::DiskFullText());
    }
}

}  // namespace
