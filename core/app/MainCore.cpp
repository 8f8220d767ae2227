#include "core/app/MainCore.h"

#include "core/app/LauncherCore.h"
#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/InternetState.h"

#ifndef TAVRIX_MAKER_WEB_ADDRESS
#define TAVRIX_MAKER_WEB_ADDRESS "http://www.vantrel.example"
#endif
#ifndef TAVRIX_MAKER_CONTACT_NUMBER
#define TAVRIX_MAKER_CONTACT_NUMBER "00000000"
#endif

namespace {

const QString kAgent = QStringLiteral("Agent");

QStringList Points(std::initializer_list<QString> points) {
    return WithBlankLines(QStringList(points));
}

}  // namespace

QString MakerWebAddress() {
    return QStringLiteral(TAVRIX_MAKER_WEB_ADDRESS);
}

QString MakerContactNumber() {
    return QStringLiteral(TAVRIX_MAKER_CONTACT_NUMBER);
}

QString DefaultTickerText() {
    return MakerWebAddress().leftJustified(kTickerCycle, u' ');
}

HeaderTexts ReadHeaderTexts(const QString& iniPath) {
    HeaderTexts texts;
    texts.tickerText = DefaultTickerText();
    if (!IniValueExists(iniPath, kAgent, QStringLiteral("ag1"))) {
        texts.header3 = QStringLiteral("\n(QQ)") + MakerContactNumber() + u'\n' + MakerWebAddress();
        return texts;
    }
    texts.agent = true;
    auto read = [&iniPath](const char* key) {
        return IniReadString(iniPath, kAgent, QString::fromLatin1(key), QString());
    };
    const QString ag0 = read("ag0");
    const QString ag1 = read("ag1");
    const QString ag2 = read("ag2");
    const QString ag3 = read("ag3");
    if (!ag1.isEmpty() || !ag2.isEmpty() || !ag3.isEmpty()) {
        texts.header3 = QStringLiteral("使用者信息\n") + ag1 + u'\n' + ag2 + u'\n' + ag3;
    }
    texts.tickerText = QStringLiteral("使用者：") + ag0;
    return texts;
}

bool AgentBlocksHeaderLinks(const QString& iniPath) {
    return IniValueExists(iniPath, kAgent, QStringLiteral("a1"));
}

QString LeadingChars(const QString& text, int count) {
    qsizetype end = 0;
    for (int shown = 0; shown < count && end < text.size(); ++shown) {
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    }
    return text.left(end);
}

TickerTick Ticker::Step() {
    if (pos_ >= kTickerCycle) {
        pos_ = 1;
    }
    TickerTick tick;
    tick.recolour = pos_ == 1;
    if (pos_ == 25) {
        tick.bold = 1;
    } else if (pos_ == 26) {
        tick.bold = 0;
    }
    tick.caption = LeadingChars(text_, pos_);
    ++pos_;
    return tick;
}

bool CheckInternetConnected(bool showMsg) {
    if (CurrentInternetState().Connected()) {
        return true;
    }
    if (showMsg) {
        ShowInformation(QStringLiteral("你的电脑未连上 Internet ！"));
    }
    return false;
}

QStringList OverviewLines() {
    return Points({
        QStringLiteral("●本系统的总体操作流程为："),
        QStringLiteral("  1)先创建一个账套，具体包括以下步骤："),
        QStringLiteral("    在【账套管理】中〖创建账套〗→在【基础设置】中进行〖会计科目设置〗→"),
        QStringLiteral("    〖辅助科目设置〗→〖初始余额输入〗→〖期末凭证设置〗→〖报表设计〗。"),
        QStringLiteral("  2)接着，就可以正式登记凭证，在【日常业务】中进入每月的业务循环，即："),
        QStringLiteral("    〖凭证输入〗→〖凭证检查〗→〖期末处理〗。"),
        QStringLiteral("  3)在【数据输出】中，可对各种账簿、报表进行查询、打印、导出到 Excel；"),
        QStringLiteral("    在【其他功能】中，可按格式将全套凭证、账簿、报表数据导出到 Excel。"),
        QStringLiteral("●你可以增加任意多个账套，步骤同上述；多个账套之间数据独立，互不影响。"),
    });
}

QStringList ProductLines() {
    return Points({
        QStringLiteral("●这是一款适用于个人兼职会计、代理记账公司、或中小单位的财务软件。"),
        QStringLiteral("●适用于各种行业、各种会计制度或会计准则。"),
        QStringLiteral("●系统自动提供常用的报表格式。"),
        QStringLiteral("●绝大多数功能可多账套同时运行，而不必频繁地在不同账套间切换。"),
        QStringLiteral(
            "●可一次性将所有账套的所有凭证、账簿、报表导出到 Excel，以实现异地打印、脱离本系统环境打印。"),
        QStringLiteral("●简明易懂，在所有需要的地方，界面上都有说明，不需要额外的操作手册。"),
        QStringLiteral(
            "●本软件为绿色软件，全部数据均存放在安装目录中；此外没有对你的机器做任何改变。"),
        QStringLiteral("●最新版本可在网站 ") + MakerWebAddress() +
            QStringLiteral(" 上获得；重新安装或升级都不会覆盖已有的账套。"),
    });
}

QStringList ContactLines() {
    return Points({
        QStringLiteral("●点击该处可以访问我们的网站：") + MakerWebAddress(),
        QStringLiteral("●在网站上可以随时下载本软件的最新版本；"),
        QStringLiteral("●重新安装不会覆盖你已经输入的数据。"),
        QStringLiteral("●你还可通过QQ或电子邮件等方式联系我们。"),
    });
}

QStringList ManualLinkLines() {
    return Points({
        QStringLiteral("●点击该处可以查看操作手册。"),
        QStringLiteral("●在本软件中，也有各种适时帮助，请注意各处界面上的说明，如[操作说明]等。"),
    });
}

QStringList UsbLinkLines(const QString& programFolder) {
    return Points({
        QStringLiteral("●Ｕ盘使用的说明："),
        QStringLiteral(
            "●软件 [包括程序、所有的数据] 都在所安装的某个文件夹里面；本机的安装文件夹是 ") +
            programFolder + u' ',
        QStringLiteral("●可以将该文件夹拷贝到Ｕ盘中，然后插入到任何电脑使用 [ 双击里面的 ") +
            ProgramFileName + QStringLiteral(" 即可运行软件 ]。"),
        QStringLiteral("●可以先安装在电脑中使用一段时间，然后拷贝到Ｕ盘中使用；也可以反过来。"),
    });
}

QStringList MessageLinkLines() {
    return Points({
               QStringLiteral(
                   "●你在软件使用中的疑问、建议等，均可在网站上留言。我们尽量及时答复你。"),
               QStringLiteral("●你的意见对我们很重要，我们将根据客户的意见对软件进行完善。"),
               QStringLiteral("  但我们无法保证所有的意见都反应到我们的软件中。"),
               QStringLiteral("●你还可以到我们官方网站在线观看Vantrel财务软件的视频教程！"),
           })
           << QString();
}

QStringList DemoLinkLines() {
    return Points({
        QStringLiteral("●点击该处让系统自我演示。"),
        QStringLiteral(
            "●该演示真实模仿了手工操作过程中从建账、设置、输入凭证、产生账簿、报表的全部过程，。"),
    });
}

QString ManualMissingText(const QString& otherDir) {
    return QStringLiteral("帮助文件不存在！\r\r可到Vantrel网址 ") + MakerWebAddress() +
           QStringLiteral(" 上下载，\r下载后保存为 ") + kManualFileName +
           QStringLiteral("，\r然后拷贝到  ") + otherDir + QStringLiteral(" 中即可。");
}

QString ManualOpenFailedText(const QString& manualPath) {
    return QStringLiteral("无法打开帮助文件：\r\r") + manualPath +
           QStringLiteral(
               "\r\r电脑上没有能打开它的程序(如网页浏览器)。\r"
               "请安装后再试，也可以直接用网页浏览器打开该文件。");
}

QString WebAddressOpenFailedText(const QString& address) {
    return QStringLiteral("无法打开网址：\r\r") + address +
           QStringLiteral(
               "\r\r电脑上没有能打开它的程序(网页浏览器)。\r"
               "请安装后再试，也可以直接在网页浏览器中输入该网址。");
}

QString UsbUseText() {
    return QStringLiteral(
        "本软件可直接在 U盘中使用，\n\n具体方法请见软件主界面的：\n\n"
        "【其他功能－数据备份与恢复】，有详细说明。");
}

QString MessageToMakerText() {
    return QStringLiteral("您有任何的意见与建议，可上Vantrel财务官网：\n\n") + MakerWebAddress() +
           QStringLiteral("\n\nVantrel财务感谢您的信任！");
}

QString DemoAlreadyRunningText() {
    return QStringLiteral("演示正在进行中，请先关闭正在运行的演示窗口。");
}

QString StatusLineText(const QString& userName, const QString& dataRootDir) {
    return QStringLiteral("操作员：") + userName + QStringLiteral("；财务数据所在文件夹：") +
           dataRootDir;
}
