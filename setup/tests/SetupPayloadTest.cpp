#include "setup/SetupPayload.h"

#include <algorithm>
#include <cstring>

#include <elf.h>

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

// The section names of a 64-bit ELF file (bytes after the ELF part, such as an appended payload,
// are not looked at); empty when it is none.
QStringList ElfSections(const QByteArray& elf) {
    Elf64_Ehdr header{};
    if (elf.size() < static_cast<qsizetype>(sizeof header) ||
        !elf.startsWith("\x7f"
                        "ELF") ||
        elf.at(EI_CLASS) != ELFCLASS64) {
        return {};
    }
    std::memcpy(&header, elf.constData(), sizeof header);
    const auto section = [&](unsigned index, Elf64_Shdr* out) {
        const quint64 at = header.e_shoff + quint64(index) * header.e_shentsize;
        if (header.e_shentsize < sizeof *out || at + sizeof *out > quint64(elf.size())) {
            return false;
        }
        const QByteArrayView bytes = QByteArrayView(elf).sliced(qsizetype(at), sizeof *out);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(out));
        return true;
    };
    Elf64_Shdr names{};
    if (!section(header.e_shstrndx, &names)) {
        return {};
    }
    QStringList found;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr sh{};
        if (!section(i, &sh) || names.sh_offset + sh.sh_name >= quint64(elf.size())) {
            return {};
        }
        found << QString::fromLatin1(elf.constData() + names.sh_offset + sh.sh_name);
    }
    return found;
}

// The item `name` as CopyTo writes it to a file.
bool CopyItem(const SetupPayload& payload, const QString& name, QByteArray* bytes, QString* error,
              const SetupPayload::Progress& progress = {}) {
    const ScratchDir dir;
    QFile out(dir.Path(QStringLiteral("item")));
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    const bool copied = payload.CopyTo(name, &out, error, progress);
    out.close();
    *bytes = TestSupport::ReadFile(out.fileName());
    return copied;
}

// A program file with a payload of three items appended, as the build makes it.
QString MakeProgram(const ScratchDir& dir) {
    const QString program = dir.WriteFile(QStringLiteral("setup"), QByteArray(5000, 'P'));
    const std::vector<PayloadSource> items = {
        {QStringLiteral("Tavrix"), dir.WriteFile(QStringLiteral("a"), QByteArray(3 << 20, 'T'))},
        {QStringLiteral("空.txt"), dir.WriteFile(QStringLiteral("b"), QByteArray())},
        {QStringLiteral("cw.ini"), dir.WriteFile(QStringLiteral("c"), QByteArray("[general]\n"))},
    };
    QString error;
    EXPECT_TRUE(WritePayload(items, dir.Path(QStringLiteral("payload.bin")), &error))
        << error.toStdString();
    EXPECT_TRUE(AppendPayload(program, dir.Path(QStringLiteral("payload.bin")), &error))
        << error.toStdString();
    return program;
}

TEST(SetupPayloadTest, ItemsComeBackWholeAndInOrder) {
    ScratchDir dir;
    const QString program = MakeProgram(dir);
    SetupPayload payload;
    QString error;
    ASSERT_TRUE(payload.Open(program, &error)) << error.toStdString();
    EXPECT_EQ(payload.Names(), (QStringList{QStringLiteral("Tavrix"), QStringLiteral("空.txt"),
                                            QStringLiteral("cw.ini")}));
    EXPECT_EQ(payload.Size(QStringLiteral("Tavrix")), 3 << 20);
    EXPECT_EQ(payload.Size(QStringLiteral("nothing")), -1);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"Tavrix", QByteArray(3 << 20, 'T')}, {"空.txt", QByteArray()}, {"cw.ini", "[general]\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        int pieces = 0;
        ASSERT_TRUE(CopyItem(payload, QString::fromUtf8(c.name), &bytes, &error, [&](qint64) {
            ++pieces;
        })) << error.toStdString();
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(pieces, c.bytes.isEmpty() ? 0 : (c.bytes.size() + (1 << 20) - 1) >> 20);
    }
}

TEST(SetupPayloadTest, ADamagedSetupFileIsRefusedAndNeverHandsOutDamagedBytes) {
    const struct {
        const char* label;
        std::function<void(QByteArray&)> damage;
        bool opens;  // the index is intact, an item is not
    } cases[] = {
        {"no payload at all", [](QByteArray& b) { b = QByteArray(4000, 'P'); }, false},
        {"cut short", [](QByteArray& b) { b.chop(100); }, false},
        {"cut inside the items", [](QByteArray& b) { b.remove(6000, 100000); }, false},
        {"magic changed", [](QByteArray& b) { b[b.size() - 1] = 'X'; }, false},
        {"index changed", [](QByteArray& b) { b[b.size() - 40] = char(b[b.size() - 40] ^ 1); },
         false},
        {"payload larger than the file", [](QByteArray& b) { b[b.size() - 32 + 7] = char(0x7f); },
         false},
        {"a byte of the program changed", [](QByteArray& b) { b[5000 + 1000] = 'x'; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        const QString program = MakeProgram(dir);
        QByteArray bytes = TestSupport::ReadFile(program);
        c.damage(bytes);
        const QString damaged = dir.WriteFile(QStringLiteral("damaged"), bytes);
        SetupPayload payload;
        QString error;
        ASSERT_EQ(payload.Open(damaged, &error), c.opens) << error.toStdString();
        if (!c.opens) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("安装程序不完整或已损坏")))
                << error.toStdString();
            EXPECT_TRUE(payload.Names().isEmpty());
            continue;
        }
        QByteArray copied;
        EXPECT_FALSE(CopyItem(payload, QStringLiteral("Tavrix"), &copied, &error));
        EXPECT_EQ(error, QStringLiteral("安装程序中的 Tavrix 已损坏"));
    }
}

// What a user installs carries no debug information: neither the built setup program nor the
// Tavrix in its payload, each naming its debug file, which stays in the build folder, in a debug
// link; the setup program stays small.
TEST(SetupPayloadTest, TheBuiltSetupProgramAndItsTavrixCarryNoDebugInformation) {
    const QString folder = TestSupport::BinaryDir() + QStringLiteral("/setup/");
    const QString program = folder + QStringLiteral("setup");
    EXPECT_LT(QFileInfo(program).size(), 40 << 20);
    SetupPayload payload;
    QString error;
    ASSERT_TRUE(payload.Open(program, &error)) << error.toStdString();
    QByteArray tavrix;
    ASSERT_TRUE(CopyItem(payload, QStringLiteral("Tavrix"), &tavrix, &error))
        << error.toStdString();
    const QByteArray built =
        TestSupport::ReadFile(TestSupport::BinaryDir() + QStringLiteral("/Tavrix"));
    const struct {
        const char* label;
        QByteArray shipped;
        QString debugFile;
    } cases[] = {
        {"setup", TestSupport::ReadFile(program), folder + QStringLiteral("setup.debug")},
        {"Tavrix", tavrix, folder + QStringLiteral("Tavrix.debug")},
    };
    for (const auto& c : cases) {
        const QStringList sections = ElfSections(c.shipped);
        ASSERT_TRUE(sections.contains(QStringLiteral(".text"))) << c.label;
        for (const QString& name : sections) {
            EXPECT_FALSE(name.startsWith(QStringLiteral(".debug")) ||
                         name.startsWith(QStringLiteral(".zdebug")))
                << c.label << ' ' << name.toStdString();
        }
        EXPECT_TRUE(sections.contains(QStringLiteral(".gnu_debuglink"))) << c.label;
        EXPECT_TRUE(c.shipped.contains(QFileInfo(c.debugFile).fileName().toUtf8())) << c.label;
        // the debug file holds what was taken out (when the build made any)
        if (ElfSections(built).contains(QStringLiteral(".debug_info"))) {
            EXPECT_TRUE(ElfSections(TestSupport::ReadFile(c.debugFile))
                            .contains(QStringLiteral(".debug_info")))
                << c.label;
        }
    }
    if (ElfSections(built).contains(QStringLiteral(".debug_info"))) {
        EXPECT_LT(tavrix.size(), built.size());
    }
}

}  // namespace
