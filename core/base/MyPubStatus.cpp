#include "core/base/MyPubStatus.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/base/MessageService.h"

QString AppDir;
QString DataRootDir;
QString SysDataDir;
QString ReportDir;
QString QuickReportDir;
QString OtherDir;

QString CurUserMc;
QString CurUserBh;
bool CurUserIsAdmin = false;
QString CurUserQx;

namespace {
QString& ProgramPathOverride() {
    static QString path;
    return path;
}
}  // namespace

QString ProgramFilePath() {
    if (!ProgramPathOverride().isEmpty()) {
        return ProgramPathOverride();
    }
    return QCoreApplication::applicationFilePath();
}

QString ProgramDir() {
    return WithTrailingSlash(QFileInfo(ProgramFilePath()).absolutePath());
}

void SetProgramFilePath(const QString& path) {
    ProgramPathOverride() = path;
}

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/')) {
        return folder;
    }
    return folder + u'/';
}

void ResetProcessState() {
    AppDir.clear();
    DataRootDir.clear();
    SysDataDir.clear();
    ReportDir.clear();
    QuickReportDir.clear();
    OtherDir.clear();
    CurUserMc.clear();
    CurUserBh.clear();
    CurUserIsAdmin = false;
    CurUserQx.clear();
}

// ---------------------------------------------------------------------------------------------
// Rights table and right test

std::array<int, QxCount + 1> QxCodes{};
std::array<QString, QxCount + 1> QxCaptions{};

namespace {

struct QxEntry {
    int code;
    const char16_t* caption;
};

// The table in position order (position = index + 1).
constexpr QxEntry kQxTable[QxCount] = {
    {10, u"账套管理"},
    {11, u"　创建新账套"},
    {12, u"　复制与接收账套"},
    {13, u"　　复制账套"},
    {14, u"　　接收账套"},
    {15, u"　删除或暂停账套"},
    {16, u"　　删除账套"},
    {17, u"　　暂停账套"},
    {18, u"　　隐藏账套"},
    {19, u"　修改账套启用年月"},
    {20, u"　修改账套信息"},
    {30, u"基础设置"},
    {31, u"　会计科目与辅助科目设置"},
    {32, u"　　增加会计科目"},
    {33, u"　　删除会计科目"},
    {34, u"　　修改会计科目"},
    {35, u"　　增加辅助科目"},
    {36, u"　　删除辅助科目"},
    {37, u"　　修改辅助科目"},
    {38, u"　初始余额录入"},
    {39, u"　　输入及修改初始余额"},
    {40, u"　期末自动生成凭证的设置"},
    {41, u"　　增加及修改"},
    {42, u"　　删除"},
    {43, u"　报表设计"},
    {50, u"日常业务"},
    {51, u"　凭证输入"},
    {52, u"　　输入凭证"},
    {53, u"　　删除自己输入的凭证"},
    {54, u"　　删除别人输入的凭证"},
    {55, u"　　修改自己输入的凭证"},
    {56, u"　　修改别人输入的凭证"},
    {57, u"　凭证检查"},
    {58, u"　期末处理"},
    {70, u"输出：基本"},
    {71, u"　凭证一览表"},
    {72, u"　凭证相关信息"},
    {73, u"　科目汇总表"},
    {74, u"　科目借贷余一览表"},
    {75, u"　总账"},
    {76, u"　明细账(三栏)"},
    {77, u"　明细账(多栏)"},
    {78, u"　日记账"},
    {79, u"　固定资产盘存表"},
    {80, u"　固定资产明细账"},
    {81, u"　会计报表"},
    {82, u"　导出全套凭证账簿报表"},
    {90, u"输出：增强"},
    {91, u"　科目12个月数据表"},
    {92, u"　科目借贷余交叉表"},
    {93, u"　万能汇总统计"},
    {94, u"　库存表、进销存表"},
    {95, u"　快捷会计报表"},
    {100, u"其他功能"},
    {101, u"　账套信息"},
    {102, u"　运行参数设置"},
    {103, u"　数据备份与恢复"},
    {104, u"　两类科目联动查询"},
    {105, u"　实用财务小助手"},
    {106, u"　环境检测"},
    {107, u"　数据清理"},
    {108, u"　摘要维护"},
};

QString QxCaptionAt(int pos) {
    return QString::fromUtf16(kQxTable[pos - 1].caption);
}

// A caption as the refusal names it: without its full-width indent spaces.
QString QxBareCaption(int pos) {
    QString caption = QxCaptionAt(pos);
    caption.remove(QChar(0x3000));
    return caption;
}

}  // namespace

void InitQxTable() {
    QxCodes[0] = 0;
    QxCaptions[0].clear();
    for (int pos = 1; pos <= QxCount; ++pos) {
        QxCodes[pos] = kQxTable[pos - 1].code;
        QxCaptions[pos] = QxCaptionAt(pos);
    }
}

int QxPosition(int code) {
    for (int pos = 1; pos <= QxCount; ++pos) {
        if (kQxTable[pos - 1].code == code) {
            return pos;
        }
    }
    return 0;
}

bool QxGrants(const QString& qx, int pos) {
    return pos < 1 || pos > qx.size() || qx.at(pos - 1) != u'0';
}

QString QxRefusalText(const QString& qx, int catCode, int cmdCode) {
    const int catPos = QxPosition(catCode);
    const int cmdPos = QxPosition(cmdCode);
    QString refused;
    if (catPos > 0 && !QxGrants(qx, catPos)) {
        refused = QStringLiteral("【") + QxBareCaption(catPos) + QStringLiteral("】");
    }
    if (cmdPos > 0 && !QxGrants(qx, cmdPos)) {
        const QString enclosing = catPos > 0 ? QxBareCaption(catPos) : QString();
        refused = QStringLiteral("【") + enclosing + QStringLiteral("--") + QxBareCaption(cmdPos) +
                  QStringLiteral("】");
    }
    if (refused.isEmpty()) {
        return {};
    }
    return QStringLiteral("对不起！你没有") + refused + QStringLiteral("的权限！");
}

bool HasRight(int catCode, int cmdCode) {
    const QString refusal = QxRefusalText(CurUserQx, catCode, cmdCode);
    if (refusal.isEmpty()) {
        return true;
    }
    ShowInformation(refusal);
    return false;
}
