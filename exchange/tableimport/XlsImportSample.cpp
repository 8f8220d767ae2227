#include "exchange/tableimport/XlsImportSample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"

namespace {

constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr int kLastCol = 20;  // T
constexpr int kLastRow = 15;

// The preparer of the voucher sample's two lines.
const QString kSamplePreparer = QStringLiteral("张三");

// Rows 1, 2, 3 and 5 of a kind, column by column from A.
struct SampleRows {
    QStringList r1, r2, r3, r5;
};

SampleRows RowsOf(int kind, const QDate& today) {
    SampleRows s;
    const QString y = QString::number(today.year());
    const QString m = QString::number(today.month());
    const QString y10 = QString::number(today.year() + 10);
    switch (kind) {
        case 11:
            s.r1 = QStringList{
                QStringLiteral("类别"),     QStringLiteral("名称"),   QStringLiteral("核算属性"),
                QStringLiteral("计量单位"), QStringLiteral("地址"),   QStringLiteral("开户行"),
                QStringLiteral("账号"),     QStringLiteral("联系人"), QStringLiteral("电话"),
                QStringLiteral("传真"),     QStringLiteral("EMail"),  QStringLiteral("备注")};
            s.r2 = QStringList{QStringLiteral("单位"), QStringLiteral("甲公司")};
            s.r2 << QString() << QString() << QString() << QString() << QString() << QString()
                 << QString() << QString() << QString() << QStringLiteral("客户");
            s.r3 = QStringList{QStringLiteral("实物"), QStringLiteral("电视机"), QString(),
                               QStringLiteral("台")};
            s.r5 =
                QStringList{QStringLiteral("只要：类别、名称　这两列就行，其他的列可要可不要！")};
            break;
        case 12:
            s.r1 = QStringList{QStringLiteral("类别"),       QStringLiteral("名称"),
                               QStringLiteral("计量单位"),   QStringLiteral("开始折旧年"),
                               QStringLiteral("开始折旧月"), QStringLiteral("最后折旧年"),
                               QStringLiteral("最后折旧月"), QStringLiteral("月折旧额"),
                               QStringLiteral("资产编号"),   QStringLiteral("资产类别"),
                               QStringLiteral("生产厂家"),   QStringLiteral("购买年"),
                               QStringLiteral("购买月"),     QStringLiteral("预计使用年限"),
                               QStringLiteral("预计残值"),   QStringLiteral("备注")};
            s.r2 = QStringList{QStringLiteral("固定资产"),
                               QStringLiteral("机床一型"),
                               QStringLiteral("台"),
                               y,
                               m,
                               y10,
                               m,
                               QStringLiteral("5000")};
            s.r3 = QStringList{QStringLiteral("固定资产"),
                               QStringLiteral("机床二型"),
                               QStringLiteral("台"),
                               y,
                               m,
                               y10,
                               m,
                               QStringLiteral("8000")};
            s.r5 = QStringList{
                QString(), QString(), QString(),
                QString(), QString(), QString(),
                QString(), QString(), QStringLiteral("本列及右侧的列都可以不必存在或不必输入！")};
            break;
        case 21:
        case 22:
            s.r1 = QStringList{QStringLiteral("会计科目代码"), QStringLiteral("会计科目名称"),
                               QStringLiteral("辅助科目名称"), QStringLiteral("年初余额"),
                               QStringLiteral("年初数量余额")};
            s.r2 = QStringList{QStringLiteral("1001"), QStringLiteral("现金"), QString(),
                               QStringLiteral("5000"), QString()};
            s.r3 = QStringList{
                QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("流动户"),
                kind == 21 ? QStringLiteral("56000.58") : QStringLiteral("850000"), QString()};
            s.r5 = QStringList{QString(), QStringLiteral("↑ 这一列有或没有都可以！")};
            if (kind == 22) {
                s.r1 << QStringLiteral("月初借方累计") << QStringLiteral("月初贷方累计")
                     << QStringLiteral("月初余额") << QStringLiteral("月初借方数量累计")
                     << QStringLiteral("月初贷方数量累计") << QStringLiteral("月初数量余额");
                s.r2 << QStringLiteral("300") << QStringLiteral("100") << QStringLiteral("5200");
                s.r3 << QStringLiteral("60000") << QStringLiteral("20000")
                     << QStringLiteral("890000");
            }
            break;
        case 31:
            s.r1 = QStringList{QStringLiteral("年"),           QStringLiteral("月"),
                               QStringLiteral("日"),           QStringLiteral("凭证号"),
                               QStringLiteral("附件数"),       QStringLiteral("摘要"),
                               QStringLiteral("会计科目代码"), QStringLiteral("会计科目名称"),
                               QStringLiteral("辅助科目名称"), QStringLiteral("借方数量"),
                               QStringLiteral("借方单价"),     QStringLiteral("借方金额"),
                               QStringLiteral("贷方数量"),     QStringLiteral("贷方单价"),
                               QStringLiteral("贷方金额"),     QStringLiteral("制单人")};
            s.r2 = QStringList{QStringLiteral("2014"),
                               QStringLiteral("5"),
                               QStringLiteral("27"),
                               QStringLiteral("19"),
                               QStringLiteral("1"),
                               QStringLiteral("提现"),
                               QStringLiteral("1001"),
                               QStringLiteral("现金"),
                               QString(),
                               QString(),
                               QString(),
                               QStringLiteral("50.00"),
                               QString(),
                               QString(),
                               QString(),
                               kSamplePreparer};
            s.r3 = QStringList{QStringLiteral("2014"),
                               QStringLiteral("5"),
                               QStringLiteral("27"),
                               QStringLiteral("19"),
                               QStringLiteral("1"),
                               QStringLiteral("提现"),
                               QStringLiteral("1002"),
                               QStringLiteral("银行存款"),
                               QStringLiteral("流动户"),
                               QString(),
                               QString(),
                               QString(),
                               QString(),
                               QString(),
                               QStringLiteral("50.00"),
                               kSamplePreparer};
            break;
        default:
            break;
    }
    return s;
}

// Rows 1 to 15 of A to T emptied and the kind's content written, coloured and sized.
bool Patch(Xlsx::XlsxFile& book, int kind, const QDate& today, QString* error) {
    const auto failed = [&book, error]() {
        *error = book.LastError().isEmpty() ? QStringLiteral("工作表无法写入") : book.LastError();
        return false;
    };
    for (int col = 1; col <= kLastCol; ++col) {
        for (int row = 1; row <= kLastRow; ++row) {
            if (!book.SetCellText(0, row, col, QString())) {
                return failed();
            }
        }
    }
    const SampleRows rows = RowsOf(kind, today);
    for (int col = 1; col <= std::min<int>(static_cast<int>(rows.r1.size()), kLastCol); ++col) {
        const auto at = [col](const QStringList& list) {
            return col <= list.size() ? list.at(col - 1) : QString();
        };
        const std::pair<int, QString> cells[] = {
            {1, at(rows.r1)}, {2, at(rows.r2)}, {3, at(rows.r3)}, {5, at(rows.r5)}};
        for (const auto& [row, text] : cells) {
            if (!book.SetCellText(0, row, col, text)) {
                return failed();
            }
        }
    }
    std::vector<std::pair<int, QString>> notes{
        {7, QStringLiteral("可以随意选择一个 Excel文件导入，软件会自动判断，没有错误才会真正导入")},
        {11, QStringLiteral("可以利用 Excel 菜单上的“另存为...”把本表存到外部去，以便随时查看")},
        {13, QStringLiteral("实际导入的时候，要记得把这些说明性的行都删除！")}};
    if (kind == 11) {
        notes.emplace_back(
            9, QStringLiteral(
                   "可以多次重复导入一个 Excel文件，软件会自动判断内容，不会真正导入重复的内容"));
    }
    for (const auto& [row, text] : notes) {
        if (!book.SetCellText(0, row, 2, text)) {
            return failed();
        }
    }
    const std::pair<int, std::uint32_t> colours[] = {{1, kBlue}, {5, kRed},   {7, kBlue},
                                                     {9, kBlue}, {11, kBlue}, {13, kRed}};
    for (const auto& [row, rgb] : colours) {
        if (!book.SetRowFontColor(0, row, rgb)) {
            return failed();
        }
    }
    for (int col = 1; col <= kLastCol; ++col) {
        if (!book.SetColumnWidth(0, col, kind == 31 && col <= 5 ? 5 : 15)) {
            return failed();
        }
    }
    return true;
}

}  // namespace

QString XlsImportSampleFileName(int kind) {
    switch (kind) {
        case 11:
            return QStringLiteral("导入格式（辅助科目）.xlsx");
        case 12:
            return QStringLiteral("导入格式（固定资产）.xlsx");
        case 21:
            return QStringLiteral("导入格式（初始余额，启用月是1月份）.xlsx");
        case 22:
            return QStringLiteral("导入格式（初始余额，启用月不是1月份）.xlsx");
        case 31:
            return QStringLiteral("导入格式（凭证）.xlsx");
        default:
            return QString();
    }
}

QString WriteXlsImportSample(int kind, const QString& folder, const QDate& today, QString* error) {
    const QString name = XlsImportSampleFileName(kind);
    if (name.isEmpty()) {
        *error = QStringLiteral("没有这种导入格式：%1").arg(kind);
        return QString();
    }
    const QString path = folder + name;
    const QFileInfo info(path);
    Xlsx::XlsxFile book;
    if (info.exists()) {
        // the file's own mode bits (the user's access would let a privileged user through)
        constexpr QFile::Permissions kWrite =
            QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (!info.isFile() || (info.permissions() & kWrite) == 0) {
            *error = QStringLiteral("文件“%1”是只读的，无法改写").arg(path);
            return QString();
        }
        if (!book.Open(path, error) || !Patch(book, kind, today, error) || !book.Save(error)) {
            return QString();
        }
        return path;
    }
    // A new workbook: made in a scratch file beside the target, patched like an old one and
    // saved under the name only when complete.
    QTemporaryFile scratch(folder + QStringLiteral(".sample-XXXXXX.xlsx"));
    if (!scratch.open()) {
        *error = QStringLiteral("无法在“%1”中写入：%2").arg(folder, scratch.errorString());
        return QString();
    }
    scratch.close();
    Xlsx::NewWorkbook fresh;
    fresh.AddSheet(QStringLiteral("Sheet1"));
    if (!fresh.Save(scratch.fileName(), error) || !book.Open(scratch.fileName(), error) ||
        !Patch(book, kind, today, error) || !book.SaveAs(path, error)) {
        return QString();
    }
    return path;
}

void MakeXlsImportSample(int kind) {
    QString error;
    const QString path = WriteXlsImportSample(kind, ReportDir, QDate::currentDate(), &error);
    if (path.isEmpty()) {
        ShowError(kSampleFailedText + QStringLiteral("\r\r") + error);
        return;
    }
    ExcelApp app;
    (void)CreateExcelApp(app, true, true);
    if (!app.OpenWorkbook(path, &error)) {
        ShowError(kSampleFailedText + QStringLiteral("\r\r") + error);
        return;
    }
    app.ShowToOperator(true);
}
