// The sample workbooks of the imports: made when missing, rows 1 to 15 of A to T rewritten at
// every call with everything else kept, the content, colours, widths and dates of each kind,
// failures that keep the old file, each sample importing into a set made to fit it, and
// LibreOffice opening each one (colours and widths seen in the PDF it prints).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "exchange/tableimport/FzkmXlsImport.h"
#include "exchange/tableimport/XlsImportSample.h"
#include "exchange/tableimport/YeXlsImport.h"
#include "exchange/tableimport/tests/TableImportTestHelpers.h"
#include "exchange/voucherimport/PzXlsImport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

using TableImportTest::Dump;
using TestSupport::ScratchDir;

constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0xFF0000;
const int kKinds[] = {11, 12, 21, 22, 31};

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class XlsImportSampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        folder_ = dir_.MakeDir(QStringLiteral("报表"));
    }
    QString Write(int kind) {
        QString error;
        const QString path = WriteXlsImportSample(kind, folder_, march_, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        return path;
    }

    ScratchDir dir_;
    QString folder_;
    const QDate march_{2026, 3, 14};
};

TEST_F(XlsImportSampleTest, FirstCallCreatesAndTheNextRewritesKeepingWhatTheOperatorAdded) {
    const QString path = Write(11);
    EXPECT_EQ(path, folder_ + QStringLiteral("导入格式（辅助科目）.xlsx"));
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    const struct {
        int row;
        int col;
        const char* text;
    } cells[] = {
        {1, 1, "类别"},
        {1, 2, "名称"},
        {1, 7, "账号"},
        {1, 11, "EMail"},
        {1, 12, "备注"},
        {2, 1, "单位"},
        {2, 2, "甲公司"},
        {2, 12, "客户"},
        {3, 1, "实物"},
        {3, 2, "电视机"},
        {3, 4, "台"},
        {4, 1, ""},
        {5, 1, "只要：类别、名称　这两列就行，其他的列可要可不要！"},
        {7, 2, "可以随意选择一个 Excel文件导入，软件会自动判断，没有错误才会真正导入"},
        {9, 2, "可以多次重复导入一个 Excel文件，软件会自动判断内容，不会真正导入重复的内容"},
        {11, 2, "可以利用 Excel 菜单上的“另存为...”把本表存到外部去，以便随时查看"},
        {13, 2, "实际导入的时候，要记得把这些说明性的行都删除！"},
        {1, 13, ""},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(book.CellText(0, c.row, c.col), QString::fromUtf8(c.text))
            << c.row << ',' << c.col;
    }
    const struct {
        int row;
        std::uint32_t colour;
    } colours[] = {{1, kBlue}, {2, 0}, {5, kRed}, {7, kBlue}, {9, kBlue}, {11, kBlue}, {13, kRed}};
    for (const auto& c : colours) {
        EXPECT_EQ(book.CellStyleAt(0, c.row, 1).fontColor, c.colour) << c.row;
        EXPECT_EQ(book.CellStyleAt(0, c.row, 2).fontColor, c.colour) << c.row;
    }
    for (int col = 1; col <= 20; ++col) {
        EXPECT_EQ(book.ColumnWidth(0, col), 15) << col;
    }

    // The operator types into the block, below it and beside it.
    ASSERT_TRUE(book.SetCellText(0, 1, 1, QStringLiteral("乱写的")));
    ASSERT_TRUE(book.SetCellText(0, 14, 20, QStringLiteral("块内")));
    ASSERT_TRUE(book.SetCellText(0, 20, 1, QStringLiteral("我加的第20行")));
    ASSERT_TRUE(book.SetCellText(0, 3, 21, QStringLiteral("U列")));
    ASSERT_TRUE(book.Save(&error));
    EXPECT_EQ(Write(11), path);
    Xlsx::XlsxFile again;
    ASSERT_TRUE(again.Open(path, &error));
    EXPECT_EQ(again.CellText(0, 1, 1), QStringLiteral("类别"));
    EXPECT_EQ(again.CellText(0, 14, 20), QString());
    EXPECT_EQ(again.CellText(0, 20, 1), QStringLiteral("我加的第20行"));
    EXPECT_EQ(again.CellText(0, 3, 21), QStringLiteral("U列"));
    EXPECT_EQ(again.CellStyleAt(0, 1, 1).fontColor, kBlue);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("导入格式（辅助科目）.xlsx")});
}

TEST_F(XlsImportSampleTest, TheKindsTheirDatesWidthsAndSeparateFiles) {
    const QString assets = Write(12);
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(assets, &error));
    EXPECT_EQ(book.CellText(0, 1, 16), QStringLiteral("备注"));
    for (int row : {2, 3}) {
        EXPECT_EQ(book.CellText(0, row, 4), QStringLiteral("2026"));
        EXPECT_EQ(book.CellText(0, row, 5), QStringLiteral("3"));
        EXPECT_EQ(book.CellText(0, row, 6), QStringLiteral("2036"));
        EXPECT_EQ(book.CellText(0, row, 7), QStringLiteral("3"));
    }
    EXPECT_EQ(book.CellText(0, 3, 8), QStringLiteral("8000"));
    EXPECT_EQ(book.CellText(0, 5, 9), QStringLiteral("本列及右侧的列都可以不必存在或不必输入！"));
    EXPECT_EQ(book.CellText(0, 9, 2), QString());  // the row-9 text is the item sample's only
    EXPECT_EQ(book.CellStyleAt(0, 9, 2).fontColor, kBlue);

    const QString january = Write(21);
    EXPECT_EQ(january, folder_ + QStringLiteral("导入格式（初始余额，启用月是1月份）.xlsx"));
    const QByteArray januaryBytes = Bytes(january);
    const QString march = Write(22);
    EXPECT_EQ(march, folder_ + QStringLiteral("导入格式（初始余额，启用月不是1月份）.xlsx"));
    EXPECT_EQ(Bytes(january), januaryBytes);
    Xlsx::XlsxFile j;
    Xlsx::XlsxFile m;
    ASSERT_TRUE(j.Open(january, &error));
    ASSERT_TRUE(m.Open(march, &error));
    EXPECT_EQ(j.CellText(0, 3, 4), QStringLiteral("56000.58"));
    EXPECT_EQ(j.CellText(0, 1, 6), QString());
    EXPECT_EQ(m.CellText(0, 3, 4), QStringLiteral("850000"));
    EXPECT_EQ(m.CellText(0, 1, 11), QStringLiteral("月初数量余额"));
    EXPECT_EQ(m.CellText(0, 3, 8), QStringLiteral("890000"));
    EXPECT_EQ(m.CellText(0, 5, 2), QStringLiteral("↑ 这一列有或没有都可以！"));

    const QString vouchers = Write(31);
    Xlsx::XlsxFile v;
    ASSERT_TRUE(v.Open(vouchers, &error));
    for (int col = 1; col <= 20; ++col) {
        EXPECT_EQ(v.ColumnWidth(0, col), col <= 5 ? 5 : 15) << col;
    }
    EXPECT_EQ(v.CellText(0, 2, 16), v.CellText(0, 3, 16));
    EXPECT_FALSE(v.CellText(0, 2, 16).isEmpty());
    EXPECT_EQ(v.CellText(0, 3, 15), QStringLiteral("50"));
    EXPECT_EQ(v.CellText(0, 5, 1), QString());
}

// A file the operator made read-only, one that is no workbook, a missing folder: the reason, and
// the old file as it was.
TEST_F(XlsImportSampleTest, AFailedWriteKeepsTheOldFile) {
    const QString path = Write(21);
    const QByteArray before = Bytes(path);
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString error;
    EXPECT_TRUE(WriteXlsImportSample(21, folder_, march_, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("只读"))) << error.toStdString();
    EXPECT_EQ(Bytes(path), before);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    const QString damaged = folder_ + XlsImportSampleFileName(31);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    error.clear();
    EXPECT_TRUE(WriteXlsImportSample(31, folder_, march_, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Bytes(damaged), QByteArray("not a workbook"));

    error.clear();
    EXPECT_TRUE(WriteXlsImportSample(11, dir_.Path(QStringLiteral("无此文件夹/")), march_, &error)
                    .isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(WriteXlsImportSample(13, folder_, march_, &error).isEmpty());
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Rows 1 to 3 of a sample (its explanation rows deleted) as the operator would keep them.
QString RowsOneToThree(const QString& sample, const QString& out) {
    QString error;
    const std::unique_ptr<Xlsx::WorkbookReader> reader = Xlsx::OpenWorkbookReader(sample, &error);
    EXPECT_TRUE(reader) << error.toStdString();
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 20; ++col) {
            const QString text = reader ? reader->CellText(0, row, col) : QString();
            if (!text.isEmpty()) {
                sheet.SetValue(row, col, text);
            }
        }
    }
    EXPECT_TRUE(book.Save(out, &error)) << error.toStdString();
    return out;
}

// A blank set with the chart the balance and voucher samples name: 1001 without attribute,
// 1002 a journal account.
QString FittedSet(const QString& path) {
    QString error;
    EXPECT_TRUE(QFile::copy(TestSupport::ShippedAccountSetTemplate(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(
        ExecSql(path,
                QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, "
                               "dj) VALUES ('1001', '现金', 'xj', 'gq', 1, 1, 0, 0, 0, 1, "
                               "0), ('1002', '银行存款', 'yhck', 'qtdf', 1, 1, 0, 0, 2, 1, "
                               "0)"),
                {}, &error))
        << error.toStdString();
    return path;
}

TEST_F(XlsImportSampleTest, EachSampleImportsIntoASetMadeToFitIt) {
    QString error;
    // 11 and 12: the shared test set
    const QString shared = dir_.Path(QStringLiteral("cw1.mdb"));
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(shared, &error)) << error.toStdString();
    TableXlsOutcome out =
        RunFzkmXlsImport(RowsOneToThree(Write(11), dir_.Path(QStringLiteral("11.xlsx"))), shared,
                         FzkmXlsKind::Items);
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(Dump(shared, QStringLiteral("SELECT bh, mc, dwmc, bz FROM fzkmGL WHERE mc IN "
                                          "('甲公司', '电视机') ORDER BY ID")),
              (QStringList{"qlonglong:7|QString:甲公司|NULL|QString:客户",
                           "qlonglong:3|QString:电视机|QString:台|QString:"}));
    out = RunFzkmXlsImport(RowsOneToThree(Write(12), dir_.Path(QStringLiteral("12.xlsx"))), shared,
                           FzkmXlsKind::FixedAssets);
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(Dump(shared, QStringLiteral("SELECT f_y1, f_m1, f_y2, f_m2, f_per_per FROM fzkmGL "
                                          "WHERE bh = 13 AND mc = '机床二型'")),
              QStringList{"qlonglong:2026|qlonglong:3|qlonglong:2036|qlonglong:3|double:8000"});

    // 21 and 22: a set starting in January and one starting in March
    for (int kind : {21, 22}) {
        const QString db = FittedSet(dir_.Path(QStringLiteral("ye%1.mdb").arg(kind)));
        XlsImportContext context;
        context.kjdmLen = KjdmLenOfRule(QStringLiteral("4222"));
        context.beginYear = 2025;
        context.beginMonth = kind == 21 ? 1 : 3;
        out = RunYeXlsImport(
            RowsOneToThree(Write(kind), dir_.Path(QStringLiteral("%1.xlsx").arg(kind))), db,
            context);
        ASSERT_TRUE(out.imported) << kind << out.message.toStdString();
        EXPECT_EQ(out.records, 2);
        EXPECT_EQ(Dump(db, QStringLiteral("SELECT kjdm, ncJE, JE FROM yeGL ORDER BY ID")),
                  (kind == 21 ? QStringList{"QString:1001|double:5000|double:5000",
                                            "QString:1002|double:56000.58|double:56000.58"}
                              : QStringList{"QString:1001|double:5000|double:5200",
                                            "QString:1002|double:850000|double:890000"}));
        EXPECT_EQ(Dump(db, QStringLiteral("SELECT bh, mc FROM fzkmGL")),
                  QStringList{"qlonglong:1|QString:流动户"});
    }

    // 31: through the voucher import
    const QString db = FittedSet(dir_.Path(QStringLiteral("pz.mdb")));
    XlsImportContext context;
    context.kjdmLen = KjdmLenOfRule(QStringLiteral("4222"));
    context.beginYear = 2014;
    context.beginMonth = 1;
    context.year = 2014;
    context.month1 = 5;
    context.month2 = 5;
    const PzXlsOutcome vouchers = RunPzXlsImport(
        RowsOneToThree(Write(31), dir_.Path(QStringLiteral("31.xlsx"))), db, context);
    ASSERT_TRUE(vouchers.imported) << vouchers.message.toStdString();
    EXPECT_EQ(vouchers.vouchers, 1);
    EXPECT_EQ(vouchers.lines, 2);
}

// ---- LibreOffice

// The words of the first page of a PDF with their boxes (points), as pdftotext -bbox gives them.
struct PdfWord {
    QString text;
    double x0, y0, x1, y1;
};
std::vector<PdfWord> PdfWords(const QString& pdftotext, const QString& pdf, const QString& html) {
    TestSupport::ProgramOutput(pdftotext,
                               {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                QStringLiteral("-l"), QStringLiteral("1"), pdf, html});
    QFile f(html);
    std::vector<PdfWord> words;
    if (!f.open(QIODevice::ReadOnly)) {
        return words;
    }
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QString text = QString::fromUtf8(f.readAll());
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// A binary PPM (P6) as pdftoppm writes it.
struct Ppm {
    int width = 0, height = 0;
    QByteArray rgb;
    bool Load(const QString& path) {
        const QByteArray bytes = Bytes(path);
        QList<QByteArray> fields;
        qsizetype i = 0;
        while (fields.size() < 4 && i < bytes.size()) {
            while (i < bytes.size() && QChar::isSpace(bytes[i])) {
                ++i;
            }
            const qsizetype start = i;
            while (i < bytes.size() && !QChar::isSpace(bytes[i])) {
                ++i;
            }
            fields << bytes.mid(start, i - start);
        }
        if (fields.size() < 4 || fields[0] != "P6") {
            return false;
        }
        width = fields[1].toInt();
        height = fields[2].toInt();
        rgb = bytes.mid(i + 1);
        return rgb.size() >= qsizetype(width) * height * 3;
    }
    // How many pixels of the box (in pixels) are strongly blue, and strongly red.
    std::pair<int, int> BlueAndRed(int x0, int y0, int x1, int y1) const {
        int blue = 0, red = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) +
                                (qsizetype(y) * width + x) * 3;
                blue += (p[2] > 150 && p[0] < 100 && p[1] < 100) ? 1 : 0;
                red += (p[0] > 150 && p[1] < 100 && p[2] < 100) ? 1 : 0;
            }
        }
        return {blue, red};
    }
};

TEST_F(XlsImportSampleTest, LibreOfficeOpensEverySampleWithItsColoursAndWidths) {
    const QString soffice = TestSupport::FindSoffice();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (soffice.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty()) {
        GTEST_SKIP() << "soffice or poppler-utils is not installed (scripts/install-deps.sh)";
    }
    QStringList files;
    for (int kind : kKinds) {
        files << Write(kind);
    }
    const QString out = dir_.MakeDir(QStringLiteral("pdf"));
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(soffice, dir_.MakeDir(QStringLiteral("profile")),
                                                QStringLiteral("pdf"), files, out));
    std::map<int, std::vector<PdfWord>> words;
    for (int kind : kKinds) {
        const QString base = QFileInfo(XlsImportSampleFileName(kind)).completeBaseName();
        const QString pdf = out + base + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
        words[kind] = PdfWords(pdftotext, pdf, out + QStringLiteral("%1.html").arg(kind));
        ASSERT_FALSE(words[kind].empty()) << kind;
    }
    const auto find = [&words](int kind, const QString& begins) -> const PdfWord* {
        for (const PdfWord& w : words[kind]) {
            if (w.text.startsWith(begins)) {
                return &w;
            }
        }
        return nullptr;
    };
    // The item sample's page rendered at 144 dpi: its words in their rows' colours.
    const QString pdf11 =
        out + QFileInfo(XlsImportSampleFileName(11)).completeBaseName() + QStringLiteral(".pdf");
    TestSupport::ProgramOutput(
        pdftoppm, {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                   QStringLiteral("-singlefile"), pdf11, out + QStringLiteral("page11")});
    Ppm page;
    ASSERT_TRUE(page.Load(out + QStringLiteral("page11.ppm")));
    // What LibreOffice printed, to be looked at (TAVRIX_SCREENSHOT_DIR, as the window tests).
    if (const QString shots = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        for (const QString& name : QDir(out).entryList({QStringLiteral("*.pdf")})) {
            QFile::remove(QDir(shots).filePath(name));
            QFile::copy(out + name, QDir(shots).filePath(name));
        }
        QFile::remove(QDir(shots).filePath(QStringLiteral("sample11_page1.ppm")));
        QFile::copy(out + QStringLiteral("page11.ppm"),
                    QDir(shots).filePath(QStringLiteral("sample11_page1.ppm")));
    }
    const struct {
        const char* begins;
        bool blue;
        bool red;
    } looks[] = {{"类别", true, false},     {"甲公司", false, false},  {"只要", false, true},
                 {"可以随意", true, false}, {"可以多次", true, false}, {"实际导入", false, true}};
    for (const auto& l : looks) {
        const PdfWord* w = find(11, QString::fromUtf8(l.begins));
        ASSERT_TRUE(w) << l.begins;
        const auto [blue, red] =
            page.BlueAndRed(int(w->x0 * 2), int(w->y0 * 2), int(w->x1 * 2) + 1, int(w->y1 * 2) + 1);
        EXPECT_EQ(blue > 10, l.blue) << l.begins << " blue " << blue;
        EXPECT_EQ(red > 10, l.red) << l.begins << " red " << red;
    }
    // Widths: columns of 5 in the voucher sample, of 15 elsewhere.
    const PdfWord* year = find(31, QStringLiteral("年"));
    const PdfWord* month = find(31, QStringLiteral("月"));
    const PdfWord* code = find(21, QStringLiteral("会计科目代码"));
    const PdfWord* name = find(21, QStringLiteral("会计科目名称"));
    ASSERT_TRUE(year && month && code && name);
    EXPECT_LT(month->x0 - year->x0, 45);
    EXPECT_GT(month->x0 - year->x0, 20);
    EXPECT_GT(name->x0 - code->x0, 65);
    EXPECT_TRUE(find(22, QStringLiteral("月初借方累计")) ||
                find(22, QStringLiteral("会计科目代码")));
    EXPECT_TRUE(find(12, QStringLiteral("机床一型")));
}

}  // namespace
