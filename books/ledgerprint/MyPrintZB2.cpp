/*
 * Turns an applied run into printed or previewed pages, holding the rows of one account or item at
 * a time. Each page request passes Prepare, which checks the number and, when the account changes,
 * has PrepareZbAccount read its rows and count its pages. Page then lays out one sheet for the
 * given target from those rows. Because only the measures differ between preview and printer, both
 * share the open rows. Apply or CloseZbQueries drops them, and the next request reads again.
 */
#include "books/ledgerprint/MyPrintZB2.h"

#include <cmath>

#include "books/ledgers/LedgerRows.h"
#include "core/base/Codes.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

// Decides what kmNo counts: items under the single account at index 0, or the accounts themselves.
// The lookups below choose their list index by it.
bool ItemKind(LedgerPrintKind kind) {
    return kind == LedgerPrintKind::ItemLedger || kind == LedgerPrintKind::Journal;
}

// An item id as the number it is (the column holds numbers); a text that is none stays text and
// matches no item.
QVariant ItemId(const QString& id) {
    // " 15 " is bound as the number 15, "15a" as the text it is.
    bool ok = false;
    const qlonglong number = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(id);
}

}  // namespace

// The cut makes zooms within one ten share a size: 75 gives 7.5, cut to 7, less 1 is 6, the same
// as 70.
int ZbFontSizeOfZoom(int zoomPercent) {
    return static_cast<int>(std::trunc(zoomPercent / 10.0)) - 1;
}

int CountZbAccounts(const LedgerPrintRequest& lists) {
    return static_cast<int>(ItemKind(lists.kind) ? lists.fzDm.size() : lists.kmDm.size());
}

QString ZbAccountTitle(const LedgerPrintRequest& lists, int kmNo) {
    const bool items = ItemKind(lists.kind);
    // Numbers start at 1 and lists at 0, so account 3 is at index 2. value() yields an empty text
    // past the end, so a short list leaves a gap in the title and does not crash.
    const int km = items ? 0 : kmNo - 1;
    QString title = QStringLiteral("科目：") + lists.kmDm.value(km) + QStringLiteral("   ") +
                    lists.kmMc.value(km);
    if (items) {
        title += QStringLiteral("   ") + lists.fzMc.value(kmNo - 1);
    }
    return title;
}

bool OpenZbRows(std::unique_ptr<DbQuery>& qry, const ZbPrintSettings& s,
                const LedgerPrintRequest& lists, int kmNo) {
    const bool items = ItemKind(s.kind);
    const QString code = lists.kmDm.value(items ? 0 : kmNo - 1);
    QString sql;
    QVariantList params;
    switch (s.kind) {
        case LedgerPrintKind::GeneralLedger:
            sql = LedgerRows::LedgerMonthRangeSql(QStringLiteral("Zbzz13"));
            // The code and the code with "z" are the two ends of a range: for 1001, "1001" to
            // "1001z", with 100101 in between because digits sort before letters.
            params = {code, QString(code + QLatin1Char('z')), s.year, s.month1, s.month2};
            break;
        case LedgerPrintKind::DetailLedger:
            sql = LedgerRows::LedgerMonthRangeSql(QStringLiteral("ZbmxA13"));
            params = {code, code, s.year, s.month1, s.month2};
            break;
        case LedgerPrintKind::ItemLedger:
        case LedgerPrintKind::Journal: {
            const QString query = s.kind == LedgerPrintKind::ItemLedger ? QStringLiteral("Zbmf14")
                                                                        : QStringLiteral("Zbmf15");
            sql = QStringLiteral(
                      "select * from %1 where (fzdm1 = ?) and (month >= ?) and "
                      "(month <= ?) order by %2")
                      .arg(query, LedgerRows::OrderBy(query));
            // The order matters. The last three values fill the three marks in the text above; the
            // code, given twice, and the year belong to the saved query it selects from.
            params = {code, code, s.year, ItemId(lists.fzDm.value(kmNo - 1)), s.month1, s.month2};
            break;
        }
    }
    return OpenQuery(qry, s.dbName, sql, params);
}

// The fields of the ledger rows, by index (-1 where the query has none).
struct ZbPrintJob::Columns {
    int flag, month, day, pzh, zy, kjfx, jfje, dfje, yeje;
    int jfsl, jfdj, dfsl, dfdj, yesl, yedj, fzkmmc2, qtxx1, qtxx2;

    // Looks the names up once per opened query, so that reading a row needs no search by name. The
    // indexes fit that query alone and are rebuilt with each one.
    explicit Columns(const DbQuery& q) {
        const auto at = [&](const char* name) { return q.FieldIndex(QLatin1String(name)); };
        flag = at("flag");
        month = at("month");
        day = at("day");
        pzh = at("pzh");
        zy = at("zy");
        kjfx = at("kjfx");
        jfje = at("jfje");
        dfje = at("dfje");
        yeje = at("yeje");
        jfsl = at("jfsl");
        jfdj = at("jfdj");
        dfsl = at("dfsl");
        dfdj = at("dfdj");
        yesl = at("yesl");
        yedj = at("yedj");
        fzkmmc2 = at("fzkmmc2");
        qtxx1 = at("qtxx1");
        qtxx2 = at("qtxx2");
    }
};

// Defined here, with the destructor, because the header only declares DbQuery and Columns, and
// unique_ptr needs the complete types to delete them.
ZbPrintJob::ZbPrintJob() = default;
ZbPrintJob::~ZbPrintJob() = default;

void ZbPrintJob::Apply(const ZbPrintSettings& settings, const LedgerPrintRequest& lists) {
    CloseZbQueries();
    settings_ = settings;
    lists_ = lists;
    // A target of 0 makes Prepare count the accounts again; until then AccountCount() still tells
    // the previous run's number.
    target_ = 0;
}

bool ZbPrintJob::HasRows() const {
    return qry_ != nullptr;
}

void ZbPrintJob::CloseZbQueries() {
    CloseQuery(qry_, true);
    cols_.reset();
    // No account has the number -1, so the next Prepare is bound to read. The settings, lists and
    // target_ stay, which lets the same run go on after its rows were released.
    curKm_ = -1;
    readFailed_ = false;
    account_ = ZbAccount();
}

// A number outside the run is refused before the open account is touched: with 3 accounts, 4
// returns false and account 3 stays open. True does not mean that rows were read; a failed read is
// kept in readFailed_.
bool ZbPrintJob::Prepare(ZbTarget target, int kmNo) {
    if (target_ <= 0) {
        accountCount_ = CountZbAccounts(lists_);
        curKm_ = -1;
    }
    if (kmNo < 1 || kmNo > accountCount_) {
        return false;
    }
    if (kmNo != curKm_) {
        PrepareZbAccount(kmNo);
    }
    target_ = static_cast<int>(target);
    // Set after PrepareZbAccount, whose CloseZbQueries puts it back to -1. It is set after a
    // failed read too, so paging on neither reads nor reports again.
    curKm_ = kmNo;
    return true;
}

// Needs an open query with its columns. Rows count from 1 and follow the filter, if one is set; a
// column the query lacks gives 0 or an empty text.
ZbRow ZbPrintJob::RowAt(int n) const {
    ZbRow r;
    const DbQuery& q = *qry_;
    const Columns& c = *cols_;
    const auto number = [&](int col) { return col < 0 ? 0.0 : q.ValueAt(n, col).toDouble(); };
    const auto whole = [&](int col) { return col < 0 ? 0 : q.ValueAt(n, col).toInt(); };
    const auto text = [&](int col) { return col < 0 ? QString() : q.ValueAt(n, col).toString(); };
    r.flag = whole(c.flag);
    r.month = whole(c.month);
    r.day = whole(c.day);
    r.pzh = whole(c.pzh);
    r.zy = text(c.zy);
    r.kjfx = whole(c.kjfx);
    r.jfje = number(c.jfje);
    r.dfje = number(c.dfje);
    r.yeje = number(c.yeje);
    if (ZbHasFigures(form_)) {
        r.jfsl = number(c.jfsl);
        r.jfdj = number(c.jfdj);
        r.dfsl = number(c.dfsl);
        r.dfdj = number(c.dfdj);
        r.yesl = number(c.yesl);
        r.yedj = number(c.yedj);
    }
    if (form_ == 8) {
        r.fzkmmc2 = text(c.fzkmmc2);
        r.qtxx1 = text(c.qtxx1);
        r.qtxx2 = text(c.qtxx2);
    }
    return r;
}

// The order is fixed: form, title, rows, values over all rows, filter, page count. The form comes
// early because RowAt and the unit depend on it.
void ZbPrintJob::PrepareZbAccount(int kmNo) {
    CloseZbQueries();
    const bool items = ItemKind(settings_.kind);
    form_ = ZbFormOf(settings_.kind, lists_.kmSx.value(items ? 0 : kmNo - 1),
                     items ? lists_.fzSx.value(kmNo - 1) : 0);
    account_.title = ZbAccountTitle(lists_, kmNo);
    account_.unit = ZbHasFigures(form_) ? lists_.fzDwmc.value(kmNo - 1) : QString();
    ++reads_;
    if (!OpenZbRows(qry_, settings_, lists_, kmNo)) {
        // The reason is held by the query, so it is copied before the query is closed.
        const QString reason = qry_ ? qry_->ErrorText() : QString();
        CloseQuery(qry_, true);
        readFailed_ = true;
        // Told once: the account stays open without rows until another one is drawn.
        ShowError(DbFailureText(QStringLiteral("【") + account_.title +
                                    QStringLiteral("】的账簿数据读取失败，不能打印！"),
                                reason));
        return;
    }
    cols_ = std::make_unique<Columns>(*qry_);
    // The fill-up values and the month-end balances read the rows before the filter.
    const int all = qry_->RecordCount();
    const ZbRowAt everyRow = [this](int n) { return RowAt(n); };
    account_.fillUp = ZbFillUpValues(all, everyRow, form_);
    const Columns& c = *cols_;
    if (form_ == 1 && settings_.zzHz) {  // only the totals-only general ledger shows them
        account_.monthBal = ZbMonthBalances(all, [&](int n) {
            ZbRow r;  // only what the balances read
            r.flag = c.flag < 0 ? 0 : qry_->ValueAt(n, c.flag).toInt();
            r.month = c.month < 0 ? 0 : qry_->ValueAt(n, c.month).toInt();
            r.yeje = c.yeje < 0 ? 0.0 : qry_->ValueAt(n, c.yeje).toDouble();
            return r;
        });
    }
    // Without a flag column the voucher rows cannot be told apart, and all rows stay.
    if (settings_.kind == LedgerPrintKind::GeneralLedger && settings_.zzHz && c.flag >= 0) {
        // The filter keeps its own copy of the index, so it does not lean on cols_.
        const int flagCol = c.flag;
        qry_->SetFilter([flagCol](const DbRecord& rec) {
            return rec.Value(flagCol).toInt() != ToCode(LedgerFlag::Voucher);
        });
    }
    // Counted again after the filter: of 40 rows with 30 vouchers, 10 are left to spread over
    // pages, and the last month is taken from row 10.
    const int shown = qry_->RecordCount();
    const int lastMonth = shown > 0 && c.month >= 0 ? qry_->ValueAt(shown, c.month).toInt() : 0;
    CountZbRows(&account_, shown, lastMonth, settings_);
}

ZbTargetMeasures ZbPrintJob::PrinterMeasures(const SheetOutput& out) const {
    ZbTargetMeasures m;
    m.target = ZbTarget::Printer;
    // Points into `out`, so the measures must not outlive it.
    m.metrics = &out.Metrics();
    m.pageWidth = out.PageSize().width();
    m.pageHeight = out.PageSize().height();
    m.ppiX = out.PixelsPerInch(false);
    m.ppiY = out.PixelsPerInch(true);
    return m;
}

PrintSheet ZbPrintJob::Page(const ZbTargetMeasures& target, int pgNo) const {
    if (readFailed_) {
        return {};  // not even the no-data line: the rows are unknown
    }
    // Worked out anew for every page, since preview and printer pages can alternate on the same
    // rows.
    const ZbGeometry geometry = ComputeZbGeometry(form_, settings_, target);
    return DrawZbPage(
        settings_, form_, account_, geometry, target, [this](int n) { return RowAt(n); }, pgNo);
}

PrintSheet ZbPrintJob::PreviewPage(const ZbTargetMeasures& preview, int kmNo, int pgNo) {
    // The page count is not tested here, so that an account without rows still reaches the drawing
    // of its no-data line.
    if (kmNo < 1 || pgNo < 1 || !Prepare(ZbTarget::Preview, kmNo)) {
        return {};
    }
    return Page(preview, pgNo);
}

SheetRunResult ZbPrintJob::PrintPage(SheetOutput& out, int kmNo, int pgNo) {
    // Prepare has to come before the page test, because account_.pageCount belongs to the
    // requested account only afterwards.
    if (kmNo < 1 || pgNo < 1 || !Prepare(ZbTarget::Printer, kmNo) || pgNo > account_.pageCount) {
        return SheetRunResult::Nothing;
    }
    const ZbTargetMeasures measures = PrinterMeasures(out);
    return PrintSheets(out, 1, false, [&](int) { return Page(measures, pgNo); });
}

SheetRunResult ZbPrintJob::PrintZbPages(SheetOutput& out, int kmNo) {
    if (!Prepare(ZbTarget::Printer, kmNo)) {
        return SheetRunResult::Nothing;
    }
    const ZbTargetMeasures measures = PrinterMeasures(out);
    return PrintSheets(out, account_.pageCount, settings_.pause,
                       [&](int page) { return Page(measures, page); });
}

SheetRunResult ZbPrintJob::PrintZbPage(SheetOutput& out) {
    // With a target of 0 or less Prepare does the counting itself, so the number is fresh either
    // way.
    if (target_ > 0) {
        accountCount_ = CountZbAccounts(lists_);
    }
    const ZbTargetMeasures measures = PrinterMeasures(out);
    bool sent = false;
    // Prepare ends the loop by refusing the number after the last account. An account that cannot
    // be read is reported there, prints nothing, and the run goes on.
    for (int km = 1; Prepare(ZbTarget::Printer, km); ++km) {
        for (int page = 1; page <= account_.pageCount; ++page) {
            if (!out.SendSheet(Page(measures, page))) {
                return SheetRunResult::Failed;
            }
            sent = true;
            // Accounts of 2 pages and 1 page give two pauses: after the first page here, and after
            // the first account below. None follows the last sheet.
            if (settings_.pause && page < account_.pageCount) {
                ShowInformation(kPageBreakPauseMsg);
            }
        }
        if (settings_.pause && km < accountCount_) {
            ShowInformation(kPageBreakPauseMsg);
        }
    }
    if (!sent) {
        return SheetRunResult::Nothing;
    }
    // Finished once, after the last account, so all sheets belong to one job.
    return out.Finish() ? SheetRunResult::Printed : SheetRunResult::Failed;
}
