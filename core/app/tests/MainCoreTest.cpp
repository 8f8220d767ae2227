#include "core/app/MainCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"
#include "core/platform/InternetState.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

TEST(MainCoreTest, TickerTypesOneMoreCharacterEachTickAndFlashesBoldAt25) {
    Ticker ticker(QStringLiteral("http://www.vantrel.example").leftJustified(kTickerCycle, u' '));
    for (int tick = 1; tick <= 54; ++tick) {
        const TickerTick t = ticker.Step();
        EXPECT_EQ(t.caption.size(), tick) << tick;
        EXPECT_EQ(t.recolour, tick == 1) << tick;
        EXPECT_EQ(t.bold, tick == 25 ? 1 : tick == 26 ? 0 : -1) << tick;
    }
    EXPECT_EQ(ticker.Pos(), 55);
    const TickerTick again = ticker.Step();  // position 55 starts the next cycle
    EXPECT_EQ(again.caption, QStringLiteral("h"));
    EXPECT_TRUE(again.recolour);
    EXPECT_EQ(ticker.Pos(), 2);
}

TEST(MainCoreTest, TickerShowsWholeCharactersAndShortTextsWhole) {
    Ticker ticker(QStringLiteral("使用者：宏达𠀀会计"));  // one character outside the BMP
    QStringList captions;
    for (int tick = 1; tick <= 12; ++tick) {
        captions << ticker.Step().caption;
    }
    EXPECT_EQ(captions.at(0), QStringLiteral("使"));
    EXPECT_EQ(captions.at(6), QStringLiteral("使用者：宏达𠀀"));
    EXPECT_EQ(captions.at(7), QStringLiteral("使用者：宏达𠀀会"));
    EXPECT_EQ(captions.at(11), QStringLiteral("使用者：宏达𠀀会计"));
    for (const QString& caption : captions) {
        EXPECT_FALSE(caption.back().isHighSurrogate()) << caption.toStdString();
    }
}

TEST(MainCoreTest, DefaultTickerTextIsTheWebAddressPadded) {
    EXPECT_EQ(DefaultTickerText().size(), kTickerCycle);
    EXPECT_TRUE(DefaultTickerText().startsWith(MakerWebAddress()));
    EXPECT_FALSE(MakerWebAddress().isEmpty());
}

TEST(MainCoreTest, AgentSectionDecidesHeaderAndTicker) {
    const QString maker =
        QStringLiteral("\n(QQ)") + MakerContactNumber() + u'\n' + MakerWebAddress();
    const struct {
        const char* label;
        QByteArray ini;
        bool agent;
        QString header3;
        QString ticker;  // empty: the default ticker text
        bool blocks;
    } cases[] = {
        {"no Agent section", "[general]\nver=84\n", false, maker, {}, false},
        {"empty Agent section", "[Agent]\n", false, maker, {}, false},
        {"ag1 present but empty", "[Agent]\nag0=宏达代理记账\nag1=\n", true, QString(),
         QStringLiteral("使用者：宏达代理记账"), false},
        {"ag1 without ag0", "[Agent]\nag1=\n", true, QString(), QStringLiteral("使用者："), false},
        {"user information", "[Agent]\nag0=甲\nag1=电话 123\nag3=地址\n", true,
         QStringLiteral("使用者信息\n电话 123\n\n地址"), QStringLiteral("使用者：甲"), false},
        {"a1 alone stops the links", "[Agent]\na1=\n", false, maker, {}, true},
        {"a1 with reseller texts", "[Agent]\nag1=x\na1=1\n", true,
         QStringLiteral("使用者信息\nx\n\n"), QStringLiteral("使用者："), true},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const QString ini = dir.WriteFile(QStringLiteral("cw.ini"), c.ini);
        const HeaderTexts texts = ReadHeaderTexts(ini);
        EXPECT_EQ(texts.agent, c.agent) << c.label;
        EXPECT_EQ(texts.header3, c.header3) << c.label;
        EXPECT_EQ(texts.tickerText, c.ticker.isEmpty() ? DefaultTickerText() : c.ticker) << c.label;
        EXPECT_EQ(AgentBlocksHeaderLinks(ini), c.blocks) << c.label;
    }
    // A missing cw.ini is the maker's header.
    ScratchDir dir;
    EXPECT_EQ(ReadHeaderTexts(dir.Path(QStringLiteral("cw.ini"))).header3, maker);
}

TEST(MainCoreTest, InternetCheckSaysSoOnlyWhenAsked) {
    FakeInternetState internet(false);
    MessageRecorder recorder;
    EXPECT_FALSE(CheckInternetConnected(false));
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_FALSE(CheckInternetConnected(true));
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("你的电脑未连上 Internet ！")});
    internet.online = true;
    EXPECT_TRUE(CheckInternetConnected(true));
    EXPECT_EQ(recorder.Count(), 1);
}

TEST(MainCoreTest, TextsOfTheWindow) {
    EXPECT_EQ(OverviewLines().size(), 17);
    EXPECT_EQ(OverviewLines().first(), QStringLiteral("●本系统的总体操作流程为："));
    EXPECT_TRUE(MemoNeedsScrollBar(OverviewLines()));
    EXPECT_FALSE(MemoNeedsScrollBar(ManualLinkLines()));
    EXPECT_EQ(MessageLinkLines().last(), QString());
    const QString missing = ManualMissingText(QStringLiteral("/data/其他/"));
    EXPECT_TRUE(missing.startsWith(QStringLiteral("帮助文件不存在！\r\r可到Vantrel网址 ") +
                                   MakerWebAddress()));
    EXPECT_TRUE(missing.contains(kManualFileName));
    EXPECT_TRUE(missing.endsWith(QStringLiteral("然后拷贝到  /data/其他/ 中即可。")));
    EXPECT_EQ(StatusLineText(QStringLiteral("管理员"), QStringLiteral("/srv/books/")),
              QStringLiteral("操作员：管理员；财务数据所在文件夹：/srv/books/"));
    EXPECT_EQ(UsbUseText(),
              QStringLiteral("本软件可直接在 U盘中使用，\n\n具体方法请见软件主界面的：\n\n"
                             "【其他功能－数据备份与恢复】，有详细说明。"));
}

}  // namespace
