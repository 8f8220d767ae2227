#include "vouchers/print/MyPrintPZ2.h"

#include <cmath>
#include <memory>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/print/PrintSheet.h"

namespace {

// The range of a voucher query: year, month and the two numbers, bound in that order.
const QString kVoucherRange =
    QStringLiteral("WHERE year = ? AND month = ? AND (pzh >= ? AND pzh <= ?) ");

QString VoucherSql(bool merge) {
    if (!merge) {
        return QStringLiteral(
                   "SELECT year, month, pzh, count(pzh) AS pzRows, sum(jfje) AS jfHJ, "
                   "sum(dfje) AS dfHJ FROM pzGL ") +
               kVoucherRange +
               QStringLiteral("GROUP BY year, month, pzh ORDER BY year, month, pzh");
    }
    return QStringLiteral(
               "SELECT a.year, a.month, a.pzh, count(a.pzh) AS pzRows, sum(a.jfje1) AS jfHJ, "
               "sum(a.dfje1) AS dfHJ FROM (SELECT year, month, pzh, zy, kjdm, "
               "sum(jfje) AS jfje1, sum(dfje) AS dfje1 FROM pzGL ") +
           kVoucherRange +
           QStringLiteral(
               "GROUP BY year, month, pzh, zy, kjdm) AS a GROUP BY a.year, a.month, a.pzh "
               "ORDER BY a.year, a.month, a.pzh");
}

// The line query reads A4 of one year (its parameters: the code range "0" to "z" and the year),
// then the month and the two numbers.
QString LineSql(bool merge, const QString& pzOrder) {
    const QString range = QStringLiteral("FROM A4 WHERE month = ? AND (pzh >= ? AND pzh <= ?) ");
    if (!merge) {
        return QStringLiteral(
                   "SELECT year AS year1, month AS month1, day AS day1, pzh AS pzh1, fjs AS fjs1, "
                   "zgRen AS zgRen1, jzRen AS jzRen1, shRen AS shRen1, zdRen AS zdRen1, "
                   "zy AS zy1, kjdm AS kjdm1, kjkmmc AS kjkmmc1, fzkmmc1 AS fzkmmc11, "
                   "jfsl AS jfsl1, dfsl AS dfsl1, jfje AS jfje1, dfje AS dfje1 ") +
               range +
               (pzOrder == QLatin1String("0") ? QStringLiteral("ORDER BY pzh, XhInPzh, id")
                                              : QStringLiteral("ORDER BY pzh, dfje, jfje, id"));
    }
    // One line per (voucher, summary, account); the header fields are the voucher's, which
    // its lines share (MIN picks one where they differ, so a line is never split off).
    return QStringLiteral(
               "SELECT year AS year1, month AS month1, min(day) AS day1, pzh AS pzh1, "
               "min(fjs) AS fjs1, min(zgRen) AS zgRen1, min(jzRen) AS jzRen1, "
               "min(shRen) AS shRen1, min(zdRen) AS zdRen1, zy AS zy1, kjdm AS kjdm1, "
               "min(kjkmmc) AS kjkmmc1, '' AS fzkmmc11, 0 AS jfsl1, 0 AS dfsl1, "
               "sum(jfje) AS jfje1, sum(dfje) AS dfje1 ") +
           range +
           QStringLiteral(
               "GROUP BY year, month, pzh, zy, kjdm "
               "ORDER BY pzh, sum(dfje), sum(jfje), min(XhInPzh)");
}

}  // namespace

int PzFontSizeOfZoom(int zoomPercent) {
    return static_cast<int>(std::nearbyint(zoomPercent / 10.0)) - 1;
}

bool ReadPzPrintVouchers(const PzPrintSettings& s, std::vector<PzPrintVoucher>* vouchers,
                         QString* error) {
    vouchers->clear();
    std::unique_ptr<DbQuery> qry;
    if (!OpenQuery(qry, s.dbName, VoucherSql(s.merge), {s.year, s.month, s.pzh1, s.pzh2})) {
        *error = qry ? qry->ErrorText() : QString();
        CloseQuery(qry);
        return false;
    }
    for (qry->First(); !qry->Eof(); qry->Next()) {
        PzPrintVoucher v;
        v.year = qry->AsInt(QStringLiteral("year"));
        v.month = qry->AsInt(QStringLiteral("month"));
        v.pzh = qry->AsInt(QStringLiteral("pzh"));
        v.rows = qry->AsInt(QStringLiteral("pzRows"));
        v.jfHJ = qry->AsDouble(QStringLiteral("jfHJ"));
        v.dfHJ = qry->AsDouble(QStringLiteral("dfHJ"));
        vouchers->push_back(v);
    }
    CloseQuery(qry);
    return true;
}

bool ReadPzPrintLines(const PzPrintSettings& s, std::vector<PzPrintLine>* lines, QString* error) {
    lines->clear();
    std::unique_ptr<DbQuery> qry;
    if (!OpenQuery(qry, s.dbName, LineSql(s.merge, s.pzOrder),
                   {QStringLiteral("0"), QStringLiteral("z"), s.year, s.month, s.pzh1, s.pzh2})) {
        *error = qry ? qry->ErrorText() : QString();
        CloseQuery(qry);
        return false;
    }
    for (qry->First(); !qry->Eof(); qry->Next()) {
        PzPrintLine l;
        l.year = qry->AsInt(QStringLiteral("year1"));
        l.month = qry->AsInt(QStringLiteral("month1"));
        l.day = qry->AsInt(QStringLiteral("day1"));
        l.pzh = qry->AsInt(QStringLiteral("pzh1"));
        l.fjs = qry->AsInt(QStringLiteral("fjs1"));
        l.zgRen = qry->AsString(QStringLiteral("zgRen1"));
        l.jzRen = qry->AsString(QStringLiteral("jzRen1"));
        l.shRen = qry->AsString(QStringLiteral("shRen1"));
        l.zdRen = qry->AsString(QStringLiteral("zdRen1"));
        l.zy = qry->AsString(QStringLiteral("zy1"));
        l.kjdm = qry->AsString(QStringLiteral("kjdm1"));
        l.kjkmmc = qry->AsString(QStringLiteral("kjkmmc1"));
        l.fzkmmc = qry->AsString(QStringLiteral("fzkmmc11"));
        l.jfsl = qry->AsDouble(QStringLiteral("jfsl1"));
        l.dfsl = qry->AsDouble(QStringLiteral("dfsl1"));
        l.jfje = qry->AsDouble(QStringLiteral("jfje1"));
        l.dfje = qry->AsDouble(QStringLiteral("dfje1"));
        lines->push_back(std::move(l));
    }
    CloseQuery(qry);
    return true;
}

void PzPrintJob::Apply(const PzPrintSettings& settings) {
    settings_ = settings;
    ClosePzPrintQueries();
    target_ = 0;
}

bool PzPrintJob::Prepare() {
    if (open_) {
        return pageCount_ > 0;
    }
    data_ = PzPrintData();
    pageCount_ = 0;
    QString error;
    if (!ReadPzPrintVouchers(settings_, &data_.vouchers, &error) ||
        !ReadPzPrintLines(settings_, &data_.lines, &error)) {
        data_ = PzPrintData();
        ShowError(DbFailureText(QStringLiteral("读取要打印的凭证失败！"), error));
        return false;
    }
    if (data_.vouchers.empty() || data_.lines.empty()) {
        data_ = PzPrintData();
        return false;  // no voucher in the range: nothing to draw, nothing said
    }
    columns_ = LayoutPzColumns(settings_.kjdm, settings_.fzkm, settings_.slwb);
    pageCount_ =
        CountPzSheets(CountPzForms(data_.vouchers, settings_.lnsPerSht), settings_.shtsPerPg);
    open_ = true;
    return pageCount_ > 0;
}

PzPrintOptions PzPrintJob::Options() const {
    PzPrintOptions o;
    o.dwmc = settings_.dwmc;
    o.fontSize = settings_.fontSize;
    o.leftMm = settings_.leftMm;
    o.topMm = settings_.topMm;
    o.centerW = settings_.centerW;
    o.centerH = settings_.centerH;
    o.formsPerSheet = settings_.shtsPerPg;
    o.linesPerForm = settings_.lnsPerSht;
    o.kjdm = settings_.kjdm;
    o.fzkm = settings_.fzkm;
    o.slwb = settings_.slwb;
    return o;
}

PzTargetMeasures PzPrintJob::PrinterMeasures(const SheetOutput& out) const {
    PzTargetMeasures m;
    m.target = PzTarget::Printer;
    m.metrics = &out.Metrics();
    m.pageWidth = out.PageSize().width();
    m.pageHeight = out.PageSize().height();
    m.ppiX = out.PixelsPerInch(false);
    m.ppiY = out.PixelsPerInch(true);
    return m;
}

PrintSheet PzPrintJob::PreviewPage(const PzTargetMeasures& target, int page) {
    if (!Prepare()) {
        return {};
    }
    target_ = 1;
    return DrawPzSheet(data_, columns_, Options(), target, page);
}

SheetRunResult PzPrintJob::PrintPzPages(SheetOutput& out) {
    if (!Prepare()) {
        return SheetRunResult::Nothing;
    }
    target_ = 2;
    const PzTargetMeasures measures = PrinterMeasures(out);
    const PzPrintOptions options = Options();
    return PrintSheets(out, pageCount_, settings_.pause, [&](int page) {
        return DrawPzSheet(data_, columns_, options, measures, page);
    });
}

SheetRunResult PzPrintJob::PrintPzPage(SheetOutput& out, int page) {
    if (!Prepare() || page < 1 || page > pageCount_) {
        return SheetRunResult::Nothing;
    }
    target_ = 2;
    const PzTargetMeasures measures = PrinterMeasures(out);
    return PrintSheets(out, 1, false, [&](int) {
        return DrawPzSheet(data_, columns_, Options(), measures, page);
    });
}

void PzPrintJob::ClosePzPrintQueries() {
    data_ = PzPrintData();
    open_ = false;
    pageCount_ = 0;
}
