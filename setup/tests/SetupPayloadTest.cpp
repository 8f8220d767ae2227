#include "setup/SetupPayload.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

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
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        int pieces = 0;
        ASSERT_TRUE(payload.CopyTo(QString::fromUtf8(c.name), &out, &error, [&](qint64) {
            ++pieces;
        })) << error.toStdString();
        EXPECT_EQ(out.data(), c.bytes);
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
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_FALSE(payload.CopyTo(QStringLiteral("Tavrix"), &out, &error));
        EXPECT_EQ(error, QStringLiteral("安装程序中的 Tavrix 已损坏"));
    }
}

}  // namespace
