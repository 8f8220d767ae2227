// The ledger sheets of the full-set export on the skewed books of the ledger benchmarks
// (SkewedBooks.h, written by "bench_detail_ledger setup"): a whole year's detail-ledger
// workbook, every used leaf as a three-column sheet and every used account-and-item pair by its
// kind (quantity or foreign-currency sheet, else three-column), with the index sheet first,
// written through the workbook layer's streaming path, against a bare libxlsxwriter loop
// (constant-memory mode) writing the same cells with the same formats.
//
// Three steps, each a process of its own so that each peak memory is its own:
//   dump    reads the rows of every sheet from the ledger saved queries (ZbmxA13, Zbmf14) into a
//           rows file in the output folder: the database work, timed apart, the same for both
//   ours    writes the workbook from the rows file with the exchange's sheet writers and the
//           index (NewWorkbook::StreamTo)
//   bare    writes the same cells and formats from the rows file with libxlsxwriter directly
//   count   counts the cells the two write, writing nothing
// "ours" and "bare" print the sheets, the cells, the seconds, cells per second, the file's size
// and the peak resident memory (VmHWM).
//
// Usage:
//   bench_detail_ledger setup <books folder> <blank cwWrk.mdb> <lines>
//   bench_exchange_sheets dump <books folder> <out folder>
//   bench_exchange_sheets ours|bare|count <out folder> [sheets]    (the first sheets of the rows
//   file
//                                                            only: libxlsxwriter's constant-memory
//                                                            mode keeps a temporary file open
//                                                            and some 120 KB per sheet, so the
//                                                            bare loop cannot write tens of
//                                                            thousands of sheets)

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/sheets/KmListSheet.h"
#include "exchange/sheets/LedgerSheetRows.h"
#include "exchange/sheets/LedgerSheets.h"

using namespace ExpSheets;

namespace {

// The single year the dump covers: it fills both placeholders of each query and the year of every
// rows request. The other steps take the year from the stored rows, so books without entries or
// balances in this year give a rows file with no sheets.
constexpr int kYear = 2024;

// Ends the process with status 1 from any depth. std::exit does not unwind the stack, so the
// caller's local objects, such as an open file or workbook, are not destroyed on this path.
[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Scans the process status file for the line that starts with the key and converts its figure from
// kB to MiB. The key must include the colon, because std::stod parses whatever follows it: "VmHWM:
// 204800 kB" gives 200.0. The result is 0 when the file cannot be read or has no such line.
double StatusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(std::string(key).size())) / 1024.0;
        }
    }
    return 0;
}

// Uses the steady clock, so a change of the system time during a run cannot distort the result.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One sheet of the rows file.
struct SheetInfo {
    qint32 writer = 0;  // 0 three-column, 1 quantity or foreign currency
    // For the three-column writer, 1 is an account alone and 2 an account with an item. For the
    // other writer it is the nonzero result of MxSLKind.
    qint32 kind = 1;
    QString code;
    QString name;
    // The balance side of the account: 0 is shown as debit, any other value as credit.
    qint32 fx = 0;
    QString itemMc;
    QString itemUnit;
    // How many LedgerRow records follow this header in the file. There is no other separator, so a
    // reader must consume exactly this many to land on the next sheet's marker.
    qint32 rows = 0;
};

// The order of the fields here is the file layout and must match operator>> below. The file
// carries no layout stamp, so after a change here or in the row operators the dump has to be run
// again.
QDataStream& operator<<(QDataStream& s, const SheetInfo& i) {
    return s << i.writer << i.kind << i.code << i.name << i.fx << i.itemMc << i.itemUnit << i.rows;
}
QDataStream& operator>>(QDataStream& s, SheetInfo& i) {
    return s >> i.writer >> i.kind >> i.code >> i.name >> i.fx >> i.itemMc >> i.itemUnit >> i.rows;
}
// The casts fix the stored width of the four leading numbers at 32 bits, whatever integer type the
// row itself uses.
QDataStream& operator<<(QDataStream& s, const LedgerRow& r) {
    return s << qint32(r.flag) << qint32(r.year) << qint32(r.month) << qint32(r.day) << r.pzh
             << r.fjs << r.zy << r.jfsl << r.jfdj << r.jfje << r.dfsl << r.dfdj << r.dfje << r.yesl
             << r.yedj << r.yeje;
}
QDataStream& operator>>(QDataStream& s, LedgerRow& r) {
    // These locals mirror the casts made on writing; the values are then assigned to the row's own
    // member types.
    qint32 flag, year, month, day;
    s >> flag >> year >> month >> day >> r.pzh >> r.fjs >> r.zy >> r.jfsl >> r.jfdj >> r.jfje >>
        r.dfsl >> r.dfdj >> r.dfje >> r.yesl >> r.yedj >> r.yeje;
    r.flag = flag;
    r.year = year;
    r.month = month;
    r.day = day;
    return s;
}

// ---------------------------------------------------------------------------------------------
// dump

int Dump(const QString& books, const QString& out) {
    // Set before the first query, because the queries name the database by its file name alone.
    SysDataDir = QDir(books).absolutePath() + u'/';
    const QString db = QStringLiteral("cw1.mdb");
    const auto start = std::chrono::steady_clock::now();
    // the used leaves and the used pairs of a leaf and an item, in code order
    std::unique_ptr<DbQuery> leaves;
    // The year is bound twice, once for each table: a leaf counts as used if it occurs in either
    // pzGL or yeGL for that year.
    if (!OpenQuery(leaves, db,
                   QStringLiteral(
                       "select dm, mc, fx, sx from kjkmGL where mj = 1 and (dm in (select kjdm "
                       "from pzGL where year = ?) or dm in (select kjdm from yeGL where year = ?)) "
                       "order by dm"),
                   {kYear, kYear})) {
        Fail(leaves->ErrorText());
    }
    std::unique_ptr<DbQuery> pairs;
    // The union drops duplicates, so a pair found in both tables gives one sheet. Pairs without an
    // item (fzdm1 = 0) are left out, and the join leaves out those whose item has no row in
    // fzkmGL.
    if (!OpenQuery(pairs, db,
                   QStringLiteral(
                       "select p.kjdm, p.fzdm1, f.mc, f.sx, f.dwmc from (select kjdm, fzdm1 from "
                       "pzGL where year = ? and fzdm1 <> 0 union select kjdm, fzdm1 from yeGL "
                       "where year = ? and fzdm1 <> 0) p join fzkmGL f on f.ID = p.fzdm1 "
                       "order by p.kjdm, p.fzdm1"),
                   {kYear, kYear})) {
        Fail(pairs->ErrorText());
    }
    // Maps an account code to the positions of its pairs, so that each leaf finds its items
    // without scanning the whole result. A multimap keeps equal keys in the order they were
    // inserted, so the items stay in the query's fzdm1 order.
    std::multimap<QString, int> pairRows;
    for (int i = 0; i < pairs->RecordCount(); ++i) {
        // Record positions are one-based in MoveTo, while the stored index i is zero-based; the
        // lookup further down adds the one again.
        pairs->MoveTo(i + 1);
        pairRows.emplace(pairs->AsString(QStringLiteral("kjdm")), i);
    }
    QFile file(QDir(out).filePath(QStringLiteral("rows.bin")));
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(file.fileName());
    }
    QDataStream s(&file);
    qint64 rowCount = 0;
    int sheets = 0;
    // Writes one sheet as marker, header and rows. The rows are collected in memory first because
    // the header, which precedes them in the file, must already hold their number.
    auto write = [&](const SheetInfo& head, const LedgerRowsRequest& request) {
        std::vector<LedgerRow> rows;
        QString error;
        if (!ReadLedgerRows(
                request, [&](const LedgerRow& r) { rows.push_back(r); }, &error)) {
            Fail(error);
        }
        SheetInfo info = head;
        info.rows = static_cast<qint32>(rows.size());
        // A true marker announces another sheet; the false after the last one ends the file. The
        // readers test it before every header.
        s << true << info;
        for (const LedgerRow& r : rows) {
            s << r;
        }
        rowCount += info.rows;
        ++sheets;
    };
    // Each leaf is written first as a sheet of its own, followed directly by the sheets of its
    // items. This order becomes the sheet order of both workbooks.
    for (int i = 0; i < leaves->RecordCount(); ++i) {
        leaves->MoveTo(i + 1);
        const QString code = leaves->AsString(QStringLiteral("dm"));
        SheetInfo leaf;
        leaf.code = code;
        leaf.name = leaves->AsString(QStringLiteral("mc"));
        leaf.fx = leaves->AsInt(QStringLiteral("fx"));
        LedgerRowsRequest request;
        request.dbFile = db;
        request.query = LedgerQuery::ZbmxA13;
        // Both ends of the code range are the same, which limits the request to this one account.
        request.kjdm1 = request.kjdm2 = code;
        request.year = kYear;
        write(leaf, request);
        const int accountSx = leaves->AsInt(QStringLiteral("sx"));
        const auto [from, to] = pairRows.equal_range(code);
        for (auto it = from; it != to; ++it) {
            pairs->MoveTo(it->second + 1);
            // Starts from the leaf's header so that the code, name and balance side carry over;
            // only the writer, the kind and the item's texts are replaced.
            SheetInfo pair = leaf;
            // The account's sx and whether the item's sx is 1 decide the layout together. A result
            // of 0 means a plain three-column sheet, stored as writer 0 with kind 2; any other
            // result is stored as the kind for writer 1.
            const int slKind = MxSLKind(accountSx, pairs->AsInt(QStringLiteral("sx")) == 1);
            pair.writer = slKind == 0 ? 0 : 1;
            pair.kind = slKind == 0 ? 2 : slKind;
            pair.itemMc = pairs->AsString(QStringLiteral("mc"));
            pair.itemUnit = pairs->AsString(QStringLiteral("dwmc"));
            request.query = LedgerQuery::Zbmf14;
            request.item = pairs->AsInt(QStringLiteral("fzdm1"));
            write(pair, request);
            request.item.reset();
        }
    }
    s << false;
    // Closed before the size is taken below, so that bytes still in the buffer are counted.
    file.close();
    std::printf("dump: %d sheets, %lld rows read in %.1f s, rows file %.1f MiB\n", sheets,
                static_cast<long long>(rowCount), Seconds(start),
                static_cast<double>(QFileInfo(file.fileName()).size()) / (1 << 20));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// ours

int Ours(const QString& out, int maxSheets) {
    // The clock covers reading the rows file as well as writing and saving the workbook. Bare
    // starts its clock at the same point, so the two times include the same reading work.
    const auto start = std::chrono::steady_clock::now();
    QFile file(QDir(out).filePath(QStringLiteral("rows.bin")));
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(file.fileName());
    }
    QDataStream s(&file);
    const QString path = QDir(out).filePath(QStringLiteral("ours.xlsx"));
    Xlsx::NewWorkbook book;
    QString error;
    // Streaming is switched on before the first sheet is added, with the same path that Save is
    // given at the end.
    if (!book.StreamTo(path, &error)) {
        Fail(error);
    }
    LedgerSheetRun run;
    run.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    // One namer serves the whole run and is asked once per sheet in file order. Bare does the
    // same, so the two workbooks get matching sheet names.
    LedgerSheetNamer names;
    KmListEntries index;
    qint64 rows = 0;
    // The comma expression reads the marker first and then tests it, and only after that is the
    // limit checked. When the limit stops the loop, one marker has been consumed but not its
    // header, which does no harm as nothing more is read.
    for (bool more; (s >> more, more) && index.Count() < maxSheets;) {
        SheetInfo info;
        s >> info;
        const QString name = names.Name(info.code, info.itemMc);
        Xlsx::NewSheet& sheet = book.AddSheet(name);
        LedgerSheetHead head;
        head.dwmc = QStringLiteral("基准测试有限公司");
        head.dm = info.code;
        head.mc = info.name;
        head.fx = info.fx;
        head.itemMc = info.itemMc;
        head.itemUnit = info.itemUnit;
        std::unique_ptr<LedgerSheetWriter> writer;
        if (info.writer == 1) {
            writer = std::make_unique<MxSLSheetWriter>(book, sheet, head, run, info.kind);
        } else {
            writer = std::make_unique<Mx3LSheetWriter>(book, sheet, head, run, info.kind);
        }
        // The writer is told the number of rows before it receives any; then come exactly that
        // many Add calls and one End. The account text for the index is taken after that.
        writer->Begin(info.rows);
        LedgerRow row;
        for (int i = 0; i < info.rows; ++i) {
            s >> row;
            writer->Add(row);
        }
        writer->End();
        rows += info.rows;
        index.Add({name, writer->AccountText()});
    }
    // Added after the loop because it needs the name and account text of every ledger sheet.
    AddKmListSheet(book, index);
    if (!book.Save(path, &error)) {
        Fail(error);
    }
    const double seconds = Seconds(start);
    std::printf(
        "ours: %d ledger sheets and the index, %lld rows in %.2f s, file %.1f MiB, "
        "peak %.1f MiB\n",
        index.Count(), static_cast<long long>(rows), seconds,
        static_cast<double>(QFileInfo(path).size()) / (1 << 20), StatusMiB("VmHWM:"));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// bare: the same cells and formats straight through libxlsxwriter

struct BareFormats {
    lxw_workbook* book;
    // The formats belong to the workbook, which frees them on closing, so these pointers must not
    // be used after workbook_close.
    std::map<std::string, lxw_format*> made;

    // font "" = the default; h 0 general 1 centre 2 right; fmt "" none
    lxw_format* Get(const char* font, double size, bool bold, int h, bool vcenter, bool wrap,
                    bool box, const char* fmt) {
        if (!book) {
            return nullptr;  // counting only
        }
        // The key spells out every property, so a new parameter of Get must be added here too, or
        // two different formats would share one entry. Font 宋体, size 9, centred both ways and
        // boxed gives "宋体|9.000000|1vx|".
        const std::string key = std::string(font) + '|' + std::to_string(size) + '|' +
                                (bold ? "b" : "") + std::to_string(h) + (vcenter ? "v" : "") +
                                (wrap ? "w" : "") + (box ? "x" : "") + '|' + fmt;
        auto it = made.find(key);
        if (it != made.end()) {
            return it->second;
        }
        lxw_format* f = workbook_add_format(book);
        if (*font) {
            format_set_font_name(f, font);
        }
        if (size > 0) {
            format_set_font_size(f, size);
        }
        if (bold) {
            format_set_bold(f);
        }
        if (h == 1) {
            format_set_align(f, LXW_ALIGN_CENTER);
        } else if (h == 2) {
            format_set_align(f, LXW_ALIGN_RIGHT);
        }
        // The library keeps horizontal and vertical alignment apart, so this second call does not
        // undo the one above.
        if (vcenter) {
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (wrap) {
            format_set_text_wrap(f);
        }
        if (box) {
            format_set_border(f, LXW_BORDER_THIN);
        }
        if (*fmt) {
            format_set_num_format(f, fmt);
        }
        made.emplace(key, f);
        return f;
    }
};

// With dry set, the workbook, the sheets and the formats are all null and each library call is
// skipped, while the cell counter still runs. The count therefore follows the same branches as the
// real writing.
int Bare(const QString& out, int maxSheets, bool dry) {
    const auto start = std::chrono::steady_clock::now();
    QFile file(QDir(out).filePath(QStringLiteral("rows.bin")));
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(file.fileName());
    }
    QDataStream s(&file);
    const QByteArray path = QFile::encodeName(QDir(out).filePath(QStringLiteral("bare.xlsx")));
    lxw_workbook_options options{};
    // In this mode the library holds only the current row of a sheet and moves it to a temporary
    // file once a later row is started. Cells therefore have to be written row by row from the
    // top.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = dry ? nullptr : workbook_new_opt(path.constData(), &options);
    BareFormats fm{book, {}};
    const char* font = "宋体";
    const double size = 9;
    const char* amount = "#,##0.00";
    const char* fourDp = "#,##0.0000";
    // Created first so that it is the first tab, but filled after the loop, when the list is
    // known. That works because each sheet has its own current row and temporary file.
    lxw_worksheet* index = dry ? nullptr : workbook_add_worksheet(book, "科目清单");
    LedgerSheetNamer names;
    // The sheet name and the account line of each finished sheet, kept for the index. Its size
    // also serves as the sheet count for the limit.
    std::vector<std::pair<std::string, std::string>> listed;
    qint64 cells = 0;
    qint64 rows = 0;
    // This and the next two helpers take one-based rows and columns and subtract one for the
    // library. Direct worksheet calls elsewhere use zero-based positions. The counter goes up even
    // without a sheet.
    auto str = [&](lxw_worksheet* ws, int r, int c, const QByteArray& text, lxw_format* f) {
        if (ws)
            worksheet_write_string(ws, static_cast<lxw_row_t>(r - 1), static_cast<lxw_col_t>(c - 1),
                                   text.constData(), f);
        ++cells;
    };
    auto num = [&](lxw_worksheet* ws, int r, int c, double v, lxw_format* f) {
        if (ws)
            worksheet_write_number(ws, static_cast<lxw_row_t>(r - 1), static_cast<lxw_col_t>(c - 1),
                                   v, f);
        ++cells;
    };
    // A blank cell is written with its format so that the box around it is still drawn; it counts
    // as a cell like the others.
    auto blank = [&](lxw_worksheet* ws, int r, int c, lxw_format* f) {
        if (ws)
            worksheet_write_blank(ws, static_cast<lxw_row_t>(r - 1), static_cast<lxw_col_t>(c - 1),
                                  f);
        ++cells;
    };
    for (bool more; (s >> more, more) && static_cast<int>(listed.size()) < maxSheets;) {
        SheetInfo info;
        s >> info;
        const QByteArray name = names.Name(info.code, info.itemMc).toUtf8();
        lxw_worksheet* ws = dry ? nullptr : workbook_add_worksheet(book, name.constData());
        const bool sl = info.writer == 1;
        // Columns 2 to 7 are common to both layouts. Three amount columns then end at 10, and
        // three groups of three end at 16.
        const int lastCol = sl ? 16 : 10;
        lxw_format* head = fm.Get(font, size, false, 1, sl || true, false, true, "");
        lxw_format* plain = fm.Get(font, size, false, 0, false, false, false, "");
        lxw_format* centred = fm.Get(font, size, false, 1, true, false, true, "");
        lxw_format* wrapped = fm.Get(font, size, false, 0, true, true, true, "");
        lxw_format* wrappedC = fm.Get(font, size, false, 1, true, true, true, "");
        lxw_format* money = fm.Get(font, size, false, 0, true, false, true, amount);
        lxw_format* qty = fm.Get(font, size, false, 0, true, false, true, fourDp);
        // head block
        QByteArray b3 = ("会计科目：" + info.code + u' ' + info.name).toUtf8();
        // The item is appended for every sheet of a pair: kind 2 in the three-column layout, or
        // any sheet of the other layout. The finished text goes into the sheet and later into the
        // index.
        if (info.kind == 2 || sl) {
            b3 += ("－－" + info.itemMc).toUtf8();
        }
        str(ws, 1, sl ? 10 : 7, sl ? "数量明细账" : "明细分类账",
            fm.Get(sl ? "" : font, size + 7, true, sl ? 0 : 1, false, false, false, ""));
        str(ws, 2, 2, "单位名称：基准测试有限公司", plain);
        str(ws, 3, 2, b3, plain);
        if (sl && !info.itemUnit.trimmed().isEmpty()) {
            str(ws, 3, 10, ("计量单位：" + info.itemUnit).toUtf8(), plain);
        }
        str(ws, 3, lastCol, info.fx == 0 ? "余额方向：借方" : "余额方向：贷方",
            fm.Get(font, size, false, 2, false, false, false, ""));
        for (int r = 2; r <= (sl ? 5 : 4); ++r) {
            if (ws)
                worksheet_set_row(ws, static_cast<lxw_row_t>(r - 1), 22.5, nullptr);
        }
        const char* heads[] = {"年", "月", "日", "凭证号", "附件", "摘要", "借方", "贷方", "余额"};
        if (sl) {
            for (int c = 2; c <= 16; ++c) {
                if (c <= 7) {
                    str(ws, 4, c, heads[c - 2], head);
                } else if (c == 8 || c == 11 || c == 14) {
                    // Picks the group title over the first of its three columns: column 11 gives 6
                    // + (11 - 8) / 3 = 7, the credit title. The other two columns of the group get
                    // blanks.
                    str(ws, 4, c, heads[6 + (c - 8) / 3], head);
                } else {
                    blank(ws, 4, c, head);
                }
            }
            // The range is zero-based, so this covers H4 to J4. The library writes the merged
            // cells itself; they are not counted again, because the loop above has already counted
            // them.
            if (ws)
                worksheet_merge_range(ws, 3, 7, 3, 9, "借方", head);
            if (ws)
                worksheet_merge_range(ws, 3, 10, 3, 12, "贷方", head);
            if (ws)
                worksheet_merge_range(ws, 3, 13, 3, 15, "余额", head);
            const char* sub[] = {"数量", "单价", "金额"};
            for (int c = 2; c <= 16; ++c) {
                if (c <= 7) {
                    blank(ws, 5, c, head);
                } else {
                    // The three sub-titles repeat in each group: column 12 gives (12 - 8) % 3 = 1,
                    // the unit price.
                    str(ws, 5, c, sub[(c - 8) % 3], head);
                }
            }
        } else {
            for (int c = 2; c <= 10; ++c) {
                str(ws, 4, c, heads[c - 2], head);
            }
        }
        int r = sl ? 6 : 5;
        LedgerRow row;
        LedgerRow last;
        double keptSl = 0, keptDj = 0, keptJe = 0;
        for (int i = 0; i < info.rows; ++i, ++r) {
            s >> row;
            // Remembers the balance of the latest row with a flag up to 3. Total rows leave their
            // balance cells blank, so the rows added for the remaining months take it from here.
            // It stays 0 if there is no such row.
            if (row.flag <= 3) {
                keptSl = row.yesl;
                keptDj = row.yedj;
                keptJe = row.yeje;
            }
            const bool total = row.flag >= 8;
            if (ws)
                worksheet_set_row(ws, static_cast<lxw_row_t>(r - 1), 22.5, nullptr);
            num(ws, r, 2, row.year, centred);
            num(ws, r, 3, row.month, centred);
            if (total) {
                blank(ws, r, 4, centred);
                blank(ws, r, 5, centred);
                blank(ws, r, 6, centred);
            } else {
                num(ws, r, 4, row.day, centred);
                num(ws, r, 5, static_cast<double>(row.pzh), centred);
                num(ws, r, 6, static_cast<double>(row.fjs), centred);
            }
            str(ws, r, 7, row.zy, total ? wrappedC : wrapped);
            if (sl) {
                const double v[] = {row.jfsl, row.jfdj, row.jfje, row.dfsl, row.dfdj,
                                    row.dfje, row.yesl, row.yedj, row.yeje};
                for (int k = 0; k < 9; ++k) {
                    // The third column of each group is an amount with two decimals; the quantity
                    // and the price before it have four.
                    lxw_format* f = k % 3 == 2 ? money : qty;
                    // A whole group is left blank when its amount is zero, even if its quantity is
                    // not, and total rows leave the balance group blank. A total row with jfje 0
                    // and dfje 500 gets blanks in columns 8 to 10, numbers in 11 to 13 and blanks
                    // in 14 to 16.
                    const bool empty = (k < 3 && row.jfje == 0) ||
                                       (k >= 3 && k < 6 && row.dfje == 0) || (k >= 6 && total);
                    empty ? blank(ws, r, 8 + k, f) : num(ws, r, 8 + k, v[k], f);
                }
            } else {
                row.jfje != 0 ? num(ws, r, 8, row.jfje, money) : blank(ws, r, 8, money);
                row.dfje != 0 ? num(ws, r, 9, row.dfje, money) : blank(ws, r, 9, money);
                total ? blank(ws, r, 10, money) : num(ws, r, 10, row.yeje, money);
            }
            last = row;
        }
        // Continues the year after the last stored row: if that is in September, rows for months
        // 10, 11 and 12 follow, and none if it is in December. Each repeats the last row's debit
        // and credit figures with the remembered balance, and here zeros are written as numbers. A
        // sheet without rows gets none, as there is no last month to start from.
        for (int month = last.month + 1; info.rows > 0 && month <= 12; ++month, ++r) {
            if (ws)
                worksheet_set_row(ws, static_cast<lxw_row_t>(r - 1), 22.5, nullptr);
            num(ws, r, 2, last.year, centred);
            num(ws, r, 3, month, centred);
            blank(ws, r, 4, centred);
            blank(ws, r, 5, centred);
            blank(ws, r, 6, centred);
            str(ws, r, 7, "累    计", centred);
            if (sl) {
                const double v[] = {last.jfsl, last.jfdj, last.jfje, last.dfsl, last.dfdj,
                                    last.dfje, keptSl,    keptDj,    keptJe};
                for (int k = 0; k < 9; ++k) {
                    num(ws, r, 8 + k, v[k], k % 3 == 2 ? money : qty);
                }
            } else {
                num(ws, r, 8, last.jfje, money);
                num(ws, r, 9, last.dfje, money);
                num(ws, r, 10, keptJe, money);
            }
        }
        // At this point r is one past the last row written, so the empty row below the table gets
        // the same height.
        if (ws)
            worksheet_set_row(ws, static_cast<lxw_row_t>(r - 1), 22.5, nullptr);
        // Widths of columns A to G. Column F, the attachments, has width 0: its cells are written
        // but take up no room.
        const double widths[] = {1, 3.5, 2.75, 2.75, 4.5, 0, 22.5};
        for (int c = 0; c < 7; ++c) {
            if (ws)
                worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     widths[c], nullptr);
        }
        if (ws)
            worksheet_set_column(ws, 7, static_cast<lxw_col_t>(lastCol - 1), 11.25, nullptr);
        // Repeats the title and the column heads on each printed page: rows 1 to 4, or 1 to 5
        // where the heads take two rows.
        if (ws)
            worksheet_repeat_rows(ws, 0, sl ? 4 : 3);
        if (ws)
            worksheet_set_paper(ws, 9);
        if (sl) {
            if (ws)
                worksheet_set_landscape(ws);
        }
        rows += info.rows;
        listed.emplace_back(name.toStdString(), b3.toStdString());
    }
    // the index, first in the workbook, written last
    lxw_format* table = fm.Get("", 9, false, 0, false, false, true, "");
    lxw_format* tableB = fm.Get("", 9, false, 1, false, false, true, "");
    str(index, 2, 3, "本表导出的科目清单", fm.Get("", 16, false, 0, false, false, false, ""));
    str(index, 4, 2, "序号", tableB);
    str(index, 4, 3, "科目名称", table);
    str(index, 4, 4, "对应sheet", table);
    for (size_t k = 0; k < listed.size(); ++k) {
        // The list starts in row 5, just below its heads, so entry 0 is numbered 1 and stands in
        // row 5.
        const int row = static_cast<int>(k) + 5;
        if (index)
            worksheet_set_row(index, static_cast<lxw_row_t>(row - 1), 18, nullptr);
        num(index, row, 2, static_cast<double>(k + 1), tableB);
        str(index, row, 3, KmListAccountText(QString::fromStdString(listed[k].second)).toUtf8(),
            table);
        str(index, row, 4, QByteArray::fromStdString(listed[k].first), table);
    }
    if (index)
        worksheet_repeat_rows(index, 0, 3);
    // Returns before the closing below, since there is no workbook to close. The printed cells
    // include those of the index.
    if (dry) {
        std::printf("count: %zu ledger sheets and the index, %lld rows, %lld cells\n",
                    listed.size(), static_cast<long long>(rows), static_cast<long long>(cells));
        return 0;
    }
    // Closing builds the xlsx file from the temporary files and frees the workbook. It has to come
    // before the clock is read and the file size taken, as much of the work happens here.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        Fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    const double seconds = Seconds(start);
    std::printf(
        "bare: %zu ledger sheets and the index, %lld rows, %lld cells in %.2f s "
        "(%.0f cells/s), file %.1f MiB, peak %.1f MiB\n",
        listed.size(), static_cast<long long>(rows), static_cast<long long>(cells), seconds,
        static_cast<double>(cells) / seconds,
        static_cast<double>(QFileInfo(QFile::decodeName(path)).size()) / (1 << 20),
        StatusMiB("VmHWM:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("dump")) {
        // Only the dump creates the output folder, with any missing parents; the other steps need
        // the rows file to be in it already.
        QDir().mkpath(args[3]);
        return Dump(args[2], args[3]);
    }
    // Without a limit every sheet is taken. Text that is not a number converts to 0, which yields
    // a workbook with the index alone.
    const int maxSheets = args.size() >= 4 ? args[3].toInt() : INT_MAX;
    if (args.size() >= 3 && args[1] == QLatin1String("ours")) {
        return Ours(args[2], maxSheets);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("bare")) {
        return Bare(args[2], maxSheets, false);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("count")) {
        return Bare(args[2], maxSheets, true);
    }
    std::fprintf(stderr,
                 "usage: bench_exchange_sheets dump <books folder> <out folder>\n"
                 "       bench_exchange_sheets ours|bare <out folder> [first sheets only]\n");
    // Status 2 marks a wrong call, as distinct from the 1 that Fail returns for a run that broke
    // off.
    return 2;
}
