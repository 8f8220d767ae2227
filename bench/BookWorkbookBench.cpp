// Writing the three formatted book workbooks from large grids, as their windows hand them over:
// a multi-column ledger of a busy account (50,000 rows, 30 analysis sub-accounts: 70 columns), a
// balance table at the item level in 格式九 (20,000 rows, 28 columns with unit-price formulas),
// and an account summary of a year by month and item (50,000 rows).  Each is laid out and saved
// through a temporary file as an export is; prints the time of laying out and of saving, the
// cells per second and the peak memory of the process.
//
//   bench_book_workbooks <output folder>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QString>

#include "books/bookworkbooks/JdWorkbook.h"
#include "books/bookworkbooks/JdyWorkbook.h"
#include "books/bookworkbooks/Mx3Workbook.h"
#include "books/toolkit/BookRowSource.h"
#include "core/workbook/NewWorkbook.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ledger rows made on demand, as a ledger's query gives them.
class LedgerRows final : public BookRowSource {
public:
    // n must be above zero, because Cell takes a remainder by 2 * n. RowCount and Cell between
    // them describe 10 + 2 * n columns.
    LedgerRows(int rows, int n) : rows_(rows), n_(n) {}
    int RowCount() const override { return rows_; }
    // Each text is computed from r and c alone and nothing is stored, so repeated calls agree and
    // the grid takes no memory. The cost of making a text falls wherever the cell is read, which
    // is inside the timed part when the writer asks for it.
    QString Cell(int r, int c) const override {
        switch (c) {
            case 0:
                return QString::number(r + 1);
            case 1:
                return QStringLiteral("2024");
            case 2:
                return QString::number(r % 12 + 1);
            case 3:
                return QString::number(r % 28 + 1);
            case 4:
                return QStringLiteral("记-%1").arg(r % 900 + 1);
            case 5:
                return QString::number(r % 4);
            case 6:
                // Every fortieth row, starting with r = 39, carries the month-total wording
                // instead of a payment text.
                return r % 40 == 39 ? QStringLiteral("月    计")
                                    : QStringLiteral("支付第%1笔货款").arg(r);
            default:
                break;
        }
        // Besides columns 7 and 9, each row fills just one analysis column, moving one to the
        // right per row and wrapping: with n = 30, r = 61 gives 61 % 60 = 1, so column 11. Column
        // 8 and the other analysis columns stay empty.
        if (c - 10 == r % (2 * n_) || c == 7 || c == 9) {
            // The remainder is taken on integers before the division, so amounts stay below
            // 100000.00: r = 0, c = 7 gives 733103, printed as 7331.03. With 50,000 rows and 70
            // columns the int sum stays near 403 million, but far more rows would overflow it.
            return QString::number((r * 7919 + c * 104729) % 10000000 / 100.0, 'f', 2);
        }
        return {};
    }

private:
    int rows_;
    int n_;
};

// Linux reports ru_maxrss in KiB. It is the highest value since the process started and never
// falls, so a later workbook's line also reflects the peaks of those before it.
double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Times write and Save separately on a new workbook. A failed save prints its reason instead of
// the figures and returns false.
template <class Write>
bool Run(const char* label, const QString& path, long long cells, Write write) {
    const Clock::time_point start = Clock::now();
    Xlsx::NewWorkbook book;
    write(book);
    const Clock::time_point laid = Clock::now();
    QString error;
    if (!book.Save(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", label, error.toLocal8Bit().constData());
        return false;
    }
    const Clock::time_point saved = Clock::now();
    const double layout = std::chrono::duration<double>(laid - start).count();
    const double total = std::chrono::duration<double>(saved - start).count();
    // The save time is the total minus the layout, so the two parts add up; the rate is taken over
    // the total.
    std::printf(
        "%-22s %9lld cells  layout %6.2f s  save %6.2f s  total %6.2f s  %9.0f cells/s  "
        "peak %6.0f MB\n",
        label, cells, layout, total - layout, total, cells / total, PeakMb());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_book_workbooks <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
    bool ok = true;

    {
        const int rows = 50000;
        const int n = 30;
        Mx3WorkbookRequest request;
        request.ztName = QStringLiteral("华东公司");
        request.title = QStringLiteral("多栏明细账");
        request.kmEntry = QStringLiteral("6602          管理费用");
        request.colCount = n;
        request.direction = 2;
        // These ten heads must keep the order of columns 0 to 9 in LedgerRows::Cell.
        request.heads = QStringList{"行号",   "年",   "月",   "日",   "凭证号",
                                    "附件数", "摘要", "借方", "贷方", "余额"};
        // The names run through 1 to n twice, so k = 0 and k = 30 both give 明细1_j, for 70 heads in
        // all.
        for (int k = 0; k < 2 * n; ++k) {
            request.heads << QStringLiteral("明细%1_j").arg(k % n + 1);
        }
        request.rows = std::make_shared<LedgerRows>(rows, n);
        // Run stands to the left of && so that it is called even when an earlier workbook failed.
        ok =
            Run("multi-column ledger", folder + QStringLiteral("mx3.xlsx"),
                static_cast<long long>(rows) * (10 + 2 * n),
                [&request](Xlsx::NewWorkbook& book) { Mx3Workbook::WriteMx3Xls(request, book); }) &&
            ok;
    }
    {
        const int rows = 20000;
        JdyWorkbookRequest request;
        request.ztName = QStringLiteral("华东公司");
        request.year = QStringLiteral("2024");
        request.month = QStringLiteral("12");
        request.isFz = true;
        request.showSlWb = true;
        request.format.ok = true;
        request.format.format = 9;
        request.format.title = QStringLiteral("借贷余一览表");
        request.format.zeroEmpty = true;
        for (int i = 0; i < rows; ++i) {
            // Five leading fields and the twelve of the loop below make 17 per row. The codes
            // repeat every 100 rows: i = 7 and i = 107 both give 140307.
            QStringList row{QString::number(i + 1),
                            QStringLiteral("1403%1").arg(i % 100, 2, 10, QChar(u'0')),
                            QStringLiteral("原材料"), QStringLiteral("材料%1").arg(i),
                            i % 3 ? QStringLiteral("借") : QStringLiteral("贷")};
            for (int k = 5; k <= 16; ++k) {
                // Two or three of the twelve amounts are left empty in each row: for i = 0 those
                // at k = 5, 10 and 15, while k = 6 gives 58.62.
                row << ((i + k) % 5 ? QString::number((i * 31 + k * 977) % 100000 / 100.0, 'f', 2)
                                    : QString());
            }
            request.rows << row;
        }
        ok =
            Run("balance table 格式九", folder + QStringLiteral("jdy.xlsx"),
                static_cast<long long>(rows) * 27,
                [&request](Xlsx::NewWorkbook& book) { JdyWorkbook::WriteJdyXls(request, book); }) &&
            ok;
    }
    {
        const int rows = 50000;
        JdWorkbookRequest request;
        request.setChosen = true;
        request.ztEntry = QStringLiteral("华东公司");
        request.year = QStringLiteral("2024");
        request.month1 = QStringLiteral("1");
        request.month2 = QStringLiteral("12");
        request.level = JdSummary::Level::Item;
        request.showQuantities = true;
        request.grid.colWidths = std::vector<int>(10, 80);
        // The heads go in as the grid's first row, ahead of the data, and are not part of the cell
        // count given to Run.
        request.grid.rows.push_back(JdSummary::Heads());
        for (int i = 0; i < rows; ++i) {
            // Twelve successive rows share one customer and run through months 1 to 12. The ten
            // fields match the ten column widths; the eighth is filled on odd rows only and the
            // last two stay empty.
            request.grid.rows.push_back(
                {QString::number(i + 1), QStringLiteral("2024"), QString::number(i % 12 + 1),
                 QStringLiteral("1122%1").arg(i % 100), QStringLiteral("应收账款"),
                 QStringLiteral("客户%1").arg(i / 12), QString::number(i * 1.25, 'f', 2),
                 i % 2 ? QString::number(i * 0.5, 'f', 2) : QString(), QString(), QString()});
        }
        ok = Run("account summary", folder + QStringLiteral("jd.xlsx"),
                 static_cast<long long>(rows) * 10,
                 [&request](Xlsx::NewWorkbook& book) { JdWorkbook::WriteJdXls(request, book); }) &&
             ok;
    }
    // One failed save is enough for exit code 1, though the other workbooks are still attempted; 2
    // is kept for wrong usage.
    return ok ? 0 : 1;
}
