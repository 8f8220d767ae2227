// Gathering the keyboard layouts and switching the entry fields between them.

#include "core/platform/MyIme.h"

#include <QObject>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/platform/KeyboardLayout.h"
#include "core/text/GbkText.h"

namespace {

class MyImeTest : public ::testing::Test {
protected:
    void TearDown() override { ClearImeList(); }
};

TEST_F(MyImeTest, ListsAtMostTenLayoutsEachWithItsOwnDescription) {
    QStringList layouts;
    for (int i = 1; i <= 11; ++i) {
        layouts << (i % 2 == 0 ? QString() : QStringLiteral("中文输入法%1").arg(i));
    }
    FakeKeyboardLayout keyboard(layouts);
    FillImeList();
    ASSERT_EQ(ImeList().size(), 10);
    EXPECT_EQ(ImeList().at(0), QStringLiteral("中文输入法1"));
    // A plain keyboard after an input method is not described as that input method.
    EXPECT_EQ(ImeList().at(1), QStringLiteral("英语(美国)"));
    EXPECT_EQ(ImeList().at(8), QStringLiteral("中文输入法9"));

    ActivateChnIme(11);  // the eleventh layout cannot be chosen
    EXPECT_TRUE(keyboard.activated.empty());
}

TEST_F(MyImeTest, LongDescriptionIsCutWithoutSplittingACharacter) {
    FakeKeyboardLayout keyboard({QStringLiteral("A微软拼音输入法简体中文二〇二四版"),
                                 QStringLiteral("Pinyin ABCDEFGHIJKLMNOPQRSTUVWXYZ")});
    FillImeList();
    ASSERT_EQ(ImeList().size(), 2);
    EXPECT_LE(Gbk::ByteLength(ImeList().at(0)), kMaxImeDescriptionBytes);
    // 27 bytes: the next character would end at byte 29.
    EXPECT_EQ(ImeList().at(0), QStringLiteral("A微软拼音输入法简体中文二〇"));
    EXPECT_EQ(ImeList().at(1), QStringLiteral("Pinyin ABCDEFGHIJKLMNOPQRSTU"));
}

TEST_F(MyImeTest, FieldsSwitchToTheChosenOrTheFirstLayout) {
    FakeKeyboardLayout keyboard({QString(), QStringLiteral("中文(fcitx)")});
    FillImeList();
    QObject nameField;
    QObject codeField;
    const struct {
        const char* label;
        int imeIndex;                // IME_chn + 1
        std::vector<int> activated;  // by ActivateChnIme then ActivateEngLayout
    } cases[] = {
        {"IME_chn 1: the input method", 2, {1, 0}},
        {"IME_chn 0: the same layout as the code fields", 1, {0, 0}},
        {"IME_chn -1: nothing for the name field", 0, {0}},
        {"beyond the list: nothing for the name field", 3, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        keyboard.activated.clear();
        keyboard.fields.clear();
        ActivateChnIme(c.imeIndex, &nameField);
        ActivateEngLayout(&codeField);
        EXPECT_EQ(keyboard.activated, c.activated);
        ASSERT_FALSE(keyboard.fields.empty());
        EXPECT_EQ(keyboard.fields.back(), &codeField);
    }
}

TEST_F(MyImeTest, WithoutLayoutsNothingIsSwitched) {
    FakeKeyboardLayout keyboard(QStringList{});
    FillImeList();
    EXPECT_TRUE(ImeList().isEmpty());
    ActivateChnIme(1);
    ActivateEngLayout();
    EXPECT_TRUE(keyboard.activated.empty());
}

}  // namespace
