#include "core/text/GbkText.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(GbkText, ByteLengthCountsChineseAsTwo) {
    const struct {
        const char* text;
        int bytes;
    } cases[] = {
        {"", 0},
        {"现金", 4},
        {"ABC公司", 7},
        {"A-1 仓库", 8},
        {"１号仓库", 8},          // a full-width digit is a double-byte character
        {"\xF0\x9F\x98\x80", 2},  // an emoji has no GBK code and still counts 2
        {"中国工商银行北京分行", 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gbk::ByteLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
    }
}

TEST(GbkText, CodesOfSingleCharacters) {
    const struct {
        char32_t codePoint;
        int code;
    } cases[] = {
        {0, 0},           {U'a', 0x61},    {0x7F, 0x7F},
        {0x20AC, 0x80},  // the euro sign, GBK's one-byte code above ASCII
        {U'现', 0xCFD6},  {U'啊', 0xB0A1}, {0x00E9, 0xA8A6},  // é of the pinyin letters
        {0xFF11, 0xA3B1},                                     // full-width 1
        {0x0080, -1},     {0xD800, -1},                       // a lone surrogate is no character
        {0xFFFF, -1},     {0x1F600, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gbk::Code(c.codePoint), c.code) << std::hex << static_cast<unsigned>(c.codePoint);
        const QByteArray bytes = Gbk::EncodeChar(c.codePoint);
        EXPECT_EQ(bytes.size(), c.code < 0       ? 0
                                : c.code < 0x100 ? 1
                                                 : 2)
            << std::hex << static_cast<unsigned>(c.codePoint);
    }
    // a lone surrogate counts and encodes as a character GBK has no code for
    const QString lone(QChar(0xDC00));
    EXPECT_EQ(Gbk::ByteLength(lone + u'a'), 3);
    bool complete = true;
    EXPECT_EQ(Gbk::Encode(lone, &complete), QByteArray("?"));
    EXPECT_FALSE(complete);
}

TEST(GbkText, CutsNeverSplitACharacter) {
    const struct {
        const char* text;
        int maxBytes;
        const char* cut;
    } cases[] = {
        {"现金ab", 3, "现"},
        {"现金ab", 4, "现金"},
        {"a现金", 2, "a"},
        {"a现金", 3, "a现"},
        {"现金", 0, ""},
        {"现金", -1, ""},
        {"abc", 10, "abc"},
        {"a\xF0\x9F\x98\x80"
         "b",
         2, "a"},
        {"a\xF0\x9F\x98\x80"
         "b",
         3, "a\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gbk::CutToBytes(QString::fromUtf8(c.text), c.maxBytes), QString::fromUtf8(c.cut))
            << c.text << " / " << c.maxBytes;
    }
}

TEST(GbkText, WalksCharactersWithTheirCodes) {
    const std::vector<Gbk::Char> chars = Gbk::Chars(QString::fromUtf8("a现\xF0\x9F\x98\x80"));
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].gbk, QByteArray("a"));
    EXPECT_EQ(chars[1].gbk, QByteArray("\xCF\xD6"));
    EXPECT_EQ(chars[1].Bytes(), 2);
    EXPECT_EQ(chars[2].codePoint, char32_t(0x1F600));
    EXPECT_TRUE(chars[2].gbk.isEmpty());
    EXPECT_EQ(chars[2].Bytes(), 2);
    EXPECT_EQ(chars[2].text.size(), 2);  // both halves of the surrogate pair
}

TEST(GbkText, EncodesAndDecodes) {
    EXPECT_EQ(Gbk::Decode(QByteArray("\xD6\xD0\xCE\xC4"
                                     "ab")),
              QString::fromUtf8("中文ab"));
    EXPECT_EQ(Gbk::Decode(QByteArray("a\xFF"
                                     "b")),
              QString::fromUtf8("a\xEF\xBF\xBD"
                                "b"));
    bool complete = false;
    EXPECT_EQ(Gbk::Encode(QString::fromUtf8("中文"), &complete), QByteArray("\xD6\xD0\xCE\xC4"));
    EXPECT_TRUE(complete);
    EXPECT_EQ(Gbk::Encode(QString::fromUtf8("a\xF0\x9F\x98\x80"), &complete), QByteArray("a?"));
    EXPECT_FALSE(complete);
}

TEST(GbkText, RecognisesUtf8) {
    EXPECT_TRUE(Gbk::IsValidUtf8(QByteArray("")));
    EXPECT_TRUE(Gbk::IsValidUtf8(QByteArray("plain")));
    EXPECT_TRUE(Gbk::IsValidUtf8(QString::fromUtf8("中文\xF0\x9F\x98\x80").toUtf8()));
    EXPECT_FALSE(Gbk::IsValidUtf8(QByteArray("\xD6\xD0\xCE\xC4")));  // GBK text
    EXPECT_FALSE(Gbk::IsValidUtf8(QByteArray("\xE4\xB8")));          // cut off
    EXPECT_FALSE(Gbk::IsValidUtf8(QByteArray("\xC0\xAF")));          // overlong
    EXPECT_FALSE(Gbk::IsValidUtf8(QByteArray("\xED\xA0\x80")));      // surrogate
}

}  // namespace
