#include "demo/DemoCore.h"

#include <cmath>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace {

const QString kNoZt12 = QStringLiteral(
    "系统中没有演示账套，请先演示：\r\r1) 演示账套的创建 \r\r这样才会有演示账套，也才能演示本步！");
const QString kNoZt13 = QStringLiteral(
    "系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建 \r"
    "2) 演示如何设置科目\r\r这样才会有演示账套、和完整的科目，也才能演示本步！");
const QString kNoZt15 = QStringLiteral(
    "系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建\r2) 演示如何设置科目\r"
    "4) 演示凭证的输入\r\r这样才会有演示账套、和凭证等数据，也才能演示本步！");
const QString kNoPz = QStringLiteral(
    "演示账套中没有凭证，请先去演示：\r\r4) 演示凭证的输入\r\r这样才会有凭证数据，也才能演示本步！");

}  // namespace

const std::vector<DemoLessonInfo>& DemoLessons() {
    static const std::vector<DemoLessonInfo> lessons = {
        {QStringLiteral("sTxtTotal1"), QStringLiteral("演示总体操作流程(仅用鼠标指示)"), 1,
         QStringLiteral("lblTotal1"), 15},
        {QStringLiteral("sTxtTotal2"), QStringLiteral("演示总体操作流程(真正操作全过程)"), 2,
         QStringLiteral("lblTotal2"), 732},
        {QStringLiteral("sTxtZTAdd"), QStringLiteral("    1) 演示账套的创建"), 11,
         QStringLiteral("lblZTAdd"), 22},
        {QStringLiteral("sTxtJc2Kms"), QStringLiteral("    2) 演示如何设置科目"), 12,
         QStringLiteral("lblJc2Kms"), 162},
        {QStringLiteral("sTxtJcYE"), QStringLiteral("    3) 演示初始余额录入"), 13,
         QStringLiteral("lblJcYe"), 26},
        {QStringLiteral("sTxtPzSr"), QStringLiteral("    4) 演示凭证的输入"), 14,
         QStringLiteral("lblPzSr"), 342},
        {QStringLiteral("sTxtPzJc"), QStringLiteral("    5) 演示凭证的检查"), 15,
         QStringLiteral("lblPzJc"), 19},
        {QStringLiteral("sTxtPzQM"), QStringLiteral("    6) 演示期末处理(结账)"), 16,
         QStringLiteral("lblPzQm"), 18},
        {QStringLiteral("sTxtScTotal"), QStringLiteral("    7) 演示凭证、账簿、报表的查询、打印"),
         17, QStringLiteral("lblScTotal"), 166},
        {QStringLiteral("sTxtPzModi"), QStringLiteral("演示凭证的修改与再结账"), 31,
         QStringLiteral("lblPzModi"), 60},
        {QStringLiteral("sTxtQtExp"), QStringLiteral("演示导出全套证、账、表"), 32,
         QStringLiteral("lblQtExp"), 78},
        {QStringLiteral("sTxtBB"), QStringLiteral("演示报表的设计"), 33, QStringLiteral("lblBB"),
         219},
        {QStringLiteral("sTxtJdy2"), QStringLiteral("演示借贷余一览表的使用"), 34,
         QStringLiteral("lblJdy2"), 35},
        {QStringLiteral("sTxtOther"), QStringLiteral("演示一些容易忽略的地方"), 39,
         QStringLiteral("lblOther"), 41},
    };
    return lessons;
}

const DemoLessonInfo* FindDemoLesson(int code) {
    for (const DemoLessonInfo& lesson : DemoLessons()) {
        if (lesson.code == code) {
            return &lesson;
        }
    }
    return nullptr;
}

QStringList DemoHeaders() {
    return {QStringLiteral("以下两步是总体流程："), QStringLiteral("以下几步是总流程中的各分步："),
            QStringLiteral("以下是专题演示：")};
}

QStringList DemoNotes() {
    return {
        QStringLiteral("●注意：演示过程中，眼观手不动！乱动将中断！"),
        QStringLiteral("●演示过程中将真正产生一个名为[") + DemoZtName + QStringLiteral("]的账套。"),
        QStringLiteral("●该演示账套既可以保留，也可到[账套管理]中删除它。"),
        QStringLiteral("●后面依赖前面，例：没演示凭证输入，则无法演示凭证的修改。"),
        QStringLiteral("●每一步都可以多次重复演示。"),
        QStringLiteral("●若演示经常有错，可以先去删除演示账套后再演示。"),
        QStringLiteral("●演示后，可以到[数据输出]那里，看生成的各种凭证、账簿等。"),
        QStringLiteral("●这些演示只是一些基本的功能，还有一些需要你去探索！"),
        QStringLiteral("●本软件不限制账套数量，故可以自己随意创建账套进行练习。"),
    };
}

int DemoIntervalMs(int position) {
    return position * 200;
}

bool DemoSpeedTooFast(int position) {
    return position <= 2;
}

QString LessonTimeText(int seconds) {
    return QStringLiteral("%1 秒").arg(seconds, 4);
}

QString ScaleLessonTime(const QString& label, int newSpeed, int oldSpeed) {
    bool ok = false;
    const int seconds = label.left(5).trimmed().toInt(&ok);
    if (!ok || oldSpeed <= 0) {
        return label;
    }
    // std::nearbyint rounds halves to even in the default rounding mode.
    const double scaled =
        std::nearbyint(static_cast<double>(seconds) * newSpeed / static_cast<double>(oldSpeed));
    return LessonTimeText(static_cast<int>(scaled));
}

bool DemoLessonNeedsPz(int lesson) {
    return lesson == 17 || lesson == 31 || lesson == 32 || lesson == 33 || lesson == 34;
}

bool DemoLessonDeletesPz(int lesson) {
    return lesson == 2 || lesson == 14;
}

bool DemoLessonNeedsXls(int lesson) {
    return lesson == 2 || lesson == 16 || lesson == 17 || lesson == 31 || lesson == 32 ||
           lesson == 33;
}

QString DemoStartRefusal(int lesson, bool ztFound, bool hasPz) {
    if (lesson == 1 || lesson == 2 || lesson == 11) {
        return {};
    }
    if (!ztFound) {
        switch (lesson) {
            case 12:
            case 39:
                return kNoZt12;
            case 13:
            case 14:
                return kNoZt13;
            default:
                return kNoZt15;
        }
    }
    if (DemoLessonNeedsPz(lesson) && !hasPz) {
        return kNoPz;
    }
    return {};
}

std::vector<std::pair<int, int>> DemoLessonCommands(int lesson) {
    switch (lesson) {
        case 2:
            return {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}, {4, 1},
                    {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 8}, {4, 11}};
        case 11:
            return {{1, 1}};
        case 12:
            return {{2, 1}};
        case 13:
            return {{2, 2}};
        case 14:
            return {{3, 1}};
        case 15:
            return {{3, 2}};
        case 16:
            return {{3, 3}};
        case 17:
            return {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 8}, {4, 11}};
        case 31:
            return {{3, 1}, {3, 2}, {3, 3}};
        case 32:
            return {{4, 12}};
        case 33:
            return {{5, 6}};
        case 34:
            return {{4, 4}};
        case 39:
            return {{3, 1}, {2, 1}, {6, 2}, {6, 5}};
        default:
            return {};
    }
}

const std::vector<DemoKm>& DemoKmCodes() {
    static const std::vector<DemoKm> codes = {
        {QStringLiteral("1001"), 1}, {QStringLiteral("1002"), 1}, {QStringLiteral("1122"), 7},
        {QStringLiteral("1221"), 7}, {QStringLiteral("2202"), 7}, {QStringLiteral("2241"), 7},
        {QStringLiteral("1405"), 4}, {QStringLiteral("5001"), 4},
    };
    return codes;
}

const std::vector<DemoFz>& DemoFzItems() {
    static const std::vector<DemoFz> items = {
        {QStringLiteral("现金库"), 0},   {QStringLiteral("孙浩"), 4},
        {QStringLiteral("办公桌"), 1},   {QStringLiteral("城东支行"), 0},
        {QStringLiteral("打印纸"), 1},   {QStringLiteral("甲公司"), 4},
        {QStringLiteral("文件柜"), 1},   {QStringLiteral("乙公司"), 4},
        {QStringLiteral("城西支行"), 0}, {QStringLiteral("丙公司"), 4},
    };
    return items;
}

QString DemoSampleDwmc() {
    return QStringLiteral("青禾示例商贸有限公司");
}

QStringList DemoSampleSigners() {
    return {QStringLiteral("陈立"), QStringLiteral("杨敏"), QStringLiteral("何平"),
            QStringLiteral("许静")};
}

const std::vector<DemoPzLine>& DemoPzLines() {
    const QString tx = QStringLiteral("提现");
    const QString gr = QStringLiteral("购入");
    const QString xs = QStringLiteral("销售");
    const QString bg = QStringLiteral("办公费用");
    const QString cash = QStringLiteral("现金库");
    const QString bankB = DemoFzItems()[8].name;   // 城西支行
    const QString goodsA = DemoFzItems()[2].name;  // 办公桌
    const QString goodsB = DemoFzItems()[6].name;  // 文件柜
    static const std::vector<DemoPzLine> lines = {
        {1,
         1,
         tx,
         QStringLiteral("1001"),
         QStringLiteral("kcxj"),
         cash,
         0,
         {},
         QStringLiteral("30000")},
        {1,
         2,
         tx,
         QStringLiteral("1002"),
         QStringLiteral("1002"),
         bankB,
         1,
         {},
         QStringLiteral("30000")},
        {2, 1, gr, QStringLiteral("1405"), QStringLiteral("kcsp"), goodsA, 0,
         QStringLiteral("1000"), QStringLiteral("550000")},
        {2, 2, gr, QStringLiteral("1405"), QStringLiteral("kcsp"), goodsB, 0,
         QStringLiteral("2000"), QStringLiteral("700000")},
        {2,
         3,
         gr,
         QStringLiteral("2202"),
         QStringLiteral("yfzk"),
         QStringLiteral("甲公司"),
         1,
         {},
         QStringLiteral("250000")},
        {2,
         4,
         gr,
         QStringLiteral("1002"),
         QStringLiteral("1002"),
         bankB,
         1,
         {},
         QStringLiteral("1000000")},
        {3,
         1,
         xs,
         QStringLiteral("1122"),
         QStringLiteral("yszk"),
         QStringLiteral("乙公司"),
         0,
         {},
         QStringLiteral("1000000")},
        {3,
         2,
         xs,
         QStringLiteral("1122"),
         QStringLiteral("yszk"),
         QStringLiteral("丙公司"),
         0,
         {},
         QStringLiteral("1008500")},
        {3, 3, xs, QStringLiteral("5001"), QStringLiteral("zyyws"), goodsA, 1,
         QStringLiteral("800"), QStringLiteral("1000000")},
        {3, 4, xs, QStringLiteral("5001"), QStringLiteral("zyyws"), goodsB, 1,
         QStringLiteral("1000"), QStringLiteral("950000")},
        {3,
         5,
         xs,
         QStringLiteral("2221001"),
         QStringLiteral("yjsfy"),
         {},
         1,
         {},
         QStringLiteral("58500")},
        {4,
         1,
         bg,
         QStringLiteral("5602006"),
         QStringLiteral("glfybg"),
         {},
         0,
         {},
         QStringLiteral("5600")},
        {4,
         2,
         bg,
         QStringLiteral("1001"),
         QStringLiteral("kcxj"),
         cash,
         1,
         {},
         QStringLiteral("5600")},
    };
    return lines;
}

bool DemoPzLineEndsVoucher(int index) {
    const auto& lines = DemoPzLines();
    const size_t i = static_cast<size_t>(index);
    return i + 1 >= lines.size() || lines[i + 1].pz != lines[i].pz;
}

int DemoCharToVKey(QChar ch) {
    return ch.toUpper().unicode();
}

std::vector<int> DemoFzKindBh(int kindIndex) {
    switch (kindIndex) {
        case 0:
            return {1, 2};
        case 1:
            return {3, 4};
        case 2:
            return {5};
        case 3:
            return {6};
        case 4:
            return {7};
        default:
            return {};
    }
}

DemoZt FindDemoZt(const QString& name) {
    if (CwIniExists(false)) {
        const QString ini = GetCwIniName();
        if (IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"),
                          QStringLiteral("0")) == QStringLiteral("0")) {
            (void)IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"),
                                 QStringLiteral("1"));
        }
    }
    DemoZt zt;
    std::unique_ptr<DbQuery> qry;
    if (OpenQuery(
            qry, QStringLiteral("cwSys.mdb"),
            QStringLiteral("select ID, dbname, dwmc, beginYear, beginMonth, jzMonth from ztGL "
                           "where ifnull(pause, 0) = 0 and mc = ?"),
            {name}) &&
        !qry->IsEmpty()) {
        qry->First();
        zt.found = true;
        zt.db = qry->AsString(QStringLiteral("dbname")).trimmed();
        zt.dwmc = qry->AsString(QStringLiteral("dwmc"));
        zt.beginYear = qry->AsInt(QStringLiteral("beginYear"));
        zt.beginMonth = qry->AsInt(QStringLiteral("beginMonth"));
        zt.jzMonth = qry->AsInt(QStringLiteral("jzMonth"));
        zt.id = qry->AsInt(QStringLiteral("ID"));
    }
    CloseQuery(qry);
    return zt;
}

bool DemoZtHasPz(const DemoZt& zt) {
    if (!zt.found) {
        return false;
    }
    return GetSqlRecordCount(
               zt.db, QStringLiteral("select id from pzGL where year = ? and month = ? limit 1"),
               {zt.beginYear, zt.beginMonth}) > 0;
}

bool DeleteDemoPz(const DemoZt& zt, QString* error) {
    if (!zt.found) {
        return false;
    }
    return ExecSqlsInTrans(zt.db, std::vector<SqlCommand>{{QStringLiteral("delete from pzGL"), {}}},
                           QString(), QString(), error);
}

bool DemoZtHasFz(const DemoZt& zt, const QString& name, int kindIndex) {
    if (!zt.found) {
        return false;
    }
    const std::vector<int> kinds = DemoFzKindBh(kindIndex);
    if (kinds.empty()) {
        return false;
    }
    QString sql = QStringLiteral("select id from fzkmGL where trim(mc) = ? and bh in (");
    QVariantList params{name.trimmed()};
    for (size_t i = 0; i < kinds.size(); ++i) {
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        params << kinds[i];
    }
    sql += u')';
    return GetSqlRecordCount(zt.db, sql, params) > 0;
}

bool DemoZtHasKm(const DemoZt& zt, const QString& code, bool withAttribute) {
    if (!zt.found) {
        return false;
    }
    const QString sql = withAttribute
                            ? QStringLiteral("select dm from kjkmEndALL where dm = ? and sx <> 0")
                            : QStringLiteral("select dm from kjkmEndALL where dm = ?");
    return GetSqlRecordCount(zt.db, sql, {code}) > 0;
}

const std::vector<DemoQtBBItem>& DemoQtBBItems() {
    static const std::vector<DemoQtBBItem> items = {
        {2, 2, QStringLiteral("取年月："), QStringLiteral("?年月()"),
         QStringLiteral("←这个年月就是上一个界面选择的年、月")},
        {3, 2, QStringLiteral("取银行存款余额："), QStringLiteral("?cw(1002,6)"),
         QStringLiteral("←1002：表示银行存款，6：表示余额；请见[财务公式一览表]")},
        {4, 2, QStringLiteral("取银行存款本月贷方："), QStringLiteral("?cw(1002,3)"),
         QStringLiteral("←3：表示取贷方发生额")},
        {5, 2, QStringLiteral("取现金、银行存款余额："), QStringLiteral("?cw(1001,6)+cw(1002,6)"),
         QStringLiteral("←公式可以加减")},
        {6, 2, QStringLiteral("取现金、银行存款余额："), QStringLiteral("?cw(100,6)"),
         QStringLiteral("←100 表示以 100 开头的所有会计科目")},
        {7, 2, QStringLiteral("取单位名称："), QStringLiteral("?辅助科目名称序列(单位)"),
         QStringLiteral("←取出类别为[单位]的辅助科目名称，会有多行")},
        // C7 keeps the name series of item 6; the amount series goes over its note.
        {7, 3, QString(), QStringLiteral("?辅助科目金额序列(1122,6)"),
         QStringLiteral("←取出会计代码为 1122 下的辅助科目的余额，会有多行")},
        {12, 2, QStringLiteral("客户名称"), QStringLiteral("应收账款"), QStringLiteral("应付账款")},
        {13, 2, QStringLiteral("?辅助科目名称序列(单位)"),
         QStringLiteral("?辅助科目金额序列(1122,6)"), QStringLiteral("?辅助科目金额序列(2202,6)")},
    };
    return items;
}

const std::vector<std::pair<int, QString>>& DemoQtBBIntroTexts() {
    static const std::vector<std::pair<int, QString>> texts = {
        {2, QStringLiteral("做报表有两种方法：")},
        {3,
         QStringLiteral(
             "一种是在[基础设置－报表设计]中设计，在[日常业务－期末处理]里生成，在[数据输出－会计报表]里查看")},
        {4, QStringLiteral("另一种就是这里：可以边设计，边马上查看结果")},
        {6, QStringLiteral("这两种方法产生结果是一样的，区别在于：")},
        {7, QStringLiteral("前者在生成时会先进行结转、结账等，而后者没有；这里比较灵活！")},
        {9, QStringLiteral("下面将真正开始演示！")},
    };
    return texts;
}

bool MakeDemoQuickReport(QString* error) {
    const QDir folder(QuickReportDir);
    const QString target = folder.filePath(DemoQtBBFile);
    if (QFileInfo::exists(target)) {
        return true;
    }
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (QuickReportDir.isEmpty() || !folder.exists()) {
        return fail(QStringLiteral("没有快捷报表文件夹：") + QuickReportDir);
    }
    // Written beside the target and moved to its name, which never replaces a file.
    QTemporaryFile temp(folder.filePath(QStringLiteral(".tavrix-demo-XXXXXX.xlsx")));
    if (!temp.open()) {
        return fail(temp.errorString());
    }
    temp.close();
    Xlsx::NewWorkbook book;
    book.AddSheet(QStringLiteral("Sheet1"));
    QString why;
    if (!book.Save(temp.fileName(), &why)) {
        return fail(why);
    }
    if (!QFile::rename(temp.fileName(), target)) {
        // Made meanwhile by someone else: that one stays.
        return QFileInfo::exists(target) || fail(QStringLiteral("无法写入：") + target);
    }
    temp.setAutoRemove(false);
    return true;
}

QString DemoExportDir() {
    QString dir = QDir(OtherDir).filePath(QStringLiteral("演示导出"));
    if (!dir.endsWith(u'/')) {
        dir += u'/';
    }
    return dir;
}

QStringList DemoExportNames(const DemoZt& zt, int year, int month) {
    // The books of the export (the names of the detail ledgers depend on the export's mode, so
    // every mode's are listed), named "<set>_<year>_<book>.xlsx" as the export names them.
    static const QStringList books = {
        QStringLiteral("凭证"),           QStringLiteral("总账"),
        QStringLiteral("明细账"),         QStringLiteral("辅助账"),
        QStringLiteral("辅助账（三栏）"), QStringLiteral("辅助账（数量外币）"),
        QStringLiteral("明细账（三栏）"), QStringLiteral("明细账（数量外币）"),
        QStringLiteral("日记账"),
    };
    QStringList names;
    for (const QString& book : books) {
        names << ExportFileName(DemoZtName + u'_' + QString::number(year) + u'_' + book);
    }
    // The copies of the set's month report.
    const QString report =
        QStringLiteral("报表_帐套%1_%2%3").arg(zt.id).arg(year).arg(month, 2, 10, QLatin1Char('0'));
    names << report + QStringLiteral(".xlsx") << report + QStringLiteral(".xls");
    return names;
}

bool RemoveDemoExports(const DemoZt& zt, int year, int month, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const QString folder = DemoExportDir();
    if (OtherDir.isEmpty() || !QDir().mkpath(folder)) {
        return fail(QStringLiteral("无法建立文件夹：") + folder);
    }
    // Never the folders of the books and reports themselves, whatever links lead there.
    const QString here = QFileInfo(folder).canonicalFilePath();
    for (const QString& kept : {SysDataDir, ReportDir, QuickReportDir, DataRootDir}) {
        if (!kept.isEmpty() && QFileInfo(kept).canonicalFilePath() == here) {
            return fail(QStringLiteral("演示导出的文件夹不能是系统的文件夹：") + folder);
        }
    }
    const QDir dir(folder);
    for (const QString& name : DemoExportNames(zt, year, month)) {
        const QFileInfo file(dir.filePath(name));
        if (!file.exists() && !file.isSymLink()) {
            continue;
        }
        if (file.isDir() || !QFile::remove(file.filePath())) {
            return fail(QStringLiteral("无法删除：") + file.filePath());
        }
    }
    return true;
}

QString DemoExportDoneText(const QString& folder) {
    return QStringLiteral("已经导出到了 ") + folder + QStringLiteral(" ，可以去查看！");
}

QString DemoFailedText() {
    return QStringLiteral(
        "演示过程中出现意外！\r\r提示：在演示过程中：\r\r1)请不要随意移动鼠标、敲打键盘；\r"
        "2)任何时候均可重复、多次观看演示；\r3)如果仍经常出现意外，可在[账套管理－暂停或删除账套]中，\r　删除演示账套后，再看演示。");
}
