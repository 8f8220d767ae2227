/*
 * Turns the ledger data of one account set into workbooks and copies its report files.
 * ReadExpItems gathers the used combinations into an ExpItemList, and ExportZz, ExportMx and
 * ExportRjz take such a list and its counts from the BookContext. They load the accounts and items
 * they may need, ask the list which of them are used, and have a LedgerBook write a sheet for each
 * match. A LedgerBook is opened once, written sheet by sheet and then finished, which adds the
 * index and saves; a failed read or a cancellation returns before that last step. ExportBb stands
 * apart and works on files alone.
 */
#include "exchange/fullexport/FullExportBooks.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "core/base/FileWrites.h"
#include "core/db/DbRowReader.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/sheets/KmListSheet.h"
#include "exchange/sheets/LedgerSheetRows.h"
#include "exchange/sheets/LedgerSheets.h"

namespace FullExport {

using namespace ExpSheets;

namespace {

struct Account {
    QString dm;
    QString mc;
    // Decides the kind of ledger: 0 is an account written as a whole in modes 3 and 4, and the
    // other values go into MxSLKind and RjzKind.
    int sx = 0;
    int fx = 0;
};

// One row of fzkmGL, or the added item 0. The exports hold these in a map by id and hand out
// pointers into it.
struct Item {
    qint64 id = 0;
    int bh = 0;
    QString mc;
    int sx = 0;
    QString dwmc;
    // The sort key of an account's item sheets.
    QString py;
};

// Columns are taken by position, so `sql` must select dm, mc, sx and fx in that order. Rows are
// appended to `*out` in the order of the query, which becomes the order of the sheets.
bool ReadAccounts(const QString& dbFile, const QString& sql, std::vector<Account>* out,
                  QString* error) {
    return ReadRows(
        dbFile, sql, {}, [](const DbRow&) {},
        [&](const DbRow& r) {
            out->push_back(
                {r.Text(0), r.Text(1), static_cast<int>(r.Int(2)), static_cast<int>(r.Int(3))});
        },
        error);
}

// The items of a condition, with the item 0 (lines without an item) beside fzkmGL's.
bool ReadItems(const QString& dbFile, const QString& where, std::unordered_map<qint64, Item>* out,
               QString* error) {
    // The union sits in a subselect so that `where` applies to the added item 0 too: " WHERE (bh
    // <= 2) " keeps it because its bh is 0, and " WHERE false " drops it with the rest. NOT EXISTS
    // holds the row back when the table has an id 0 of its own.
    const QString sql =
        QStringLiteral(
            "SELECT id, bh, mc, sx, dwmc, py FROM (SELECT id, bh, mc, sx, dwmc, py FROM fzkmGL "
            "UNION ALL SELECT 0, 0, '', 0, '', '' WHERE NOT EXISTS "
            "(SELECT 1 FROM fzkmGL WHERE id = 0)) ") +
        where;
    return ReadRows(
        dbFile, sql, {}, [](const DbRow&) {},
        [&](const DbRow& r) {
            Item item{r.Int(0),  static_cast<int>(r.Int(1)),
                      r.Text(2), static_cast<int>(r.Int(3)),
                      r.Text(4), r.Text(5)};
            (*out)[item.id] = std::move(item);
        },
        error);
}

// What one detail ledger selects, worked out once by PlanOf and then followed by ExportMx for
// every account.
struct MxPlan {
    // Both the test for having anything to export and the maximum of the progress display.
    int count = 0;
    // An empty condition, here or in itemWhere, takes all rows.
    QString accountWhere;
    QString itemWhere;
    bool accountsWhole = false;  // every account as a whole (ledger 1 of modes 1 and 2)
    bool itemsOfEvery = false;   // items of every account (mode 1 ledger 2, mode 2 ledgers 2, 3)
    // Passes over the items with sx other than 1 of the accounts with sx 3.
    bool attribute3Rule = false;
    bool valid = false;
};

// The counts of the two halves of a split ledger add up to the undivided one. With c.fz = 10 and
// c.slwb = 3, mode 2 expects 7 combinations in ledger 2 and 3 in ledger 3; mode 4 splits c.item in
// the same way.
MxPlan PlanOf(int mode, int ledger, const ExpItemCounts& c) {
    MxPlan p;
    p.valid = true;
    const QString none = QStringLiteral(" WHERE false ");
    const QString foreignOrGoods = QStringLiteral(" WHERE (sx = 1) or (bh = 3) or (bh = 4) ");
    if ((mode == 1 || mode == 2) && ledger == 1) {
        p.count = c.km;
        // Whole accounts need no items, so none are loaded; ExportMx therefore must not take an
        // empty item map as a reason to stop.
        p.itemWhere = none;
        p.accountsWhole = true;
    } else if (mode == 1 && ledger == 2) {
        p.count = c.fz;
        p.accountWhere = QStringLiteral(" WHERE (sx <> 0) ");
        p.itemsOfEvery = true;
    } else if (mode == 2 && ledger == 2) {
        p.count = c.fz - c.slwb;
        p.accountWhere = QStringLiteral(" WHERE (sx > 0) and (sx <> 4) ");
        p.itemWhere = QStringLiteral(" WHERE (sx <>1) ");
        p.itemsOfEvery = true;
    } else if (mode == 2 && ledger == 3) {
        p.count = c.slwb;
        p.accountWhere = QStringLiteral(" WHERE (sx > 0) ");
        // Wider than the count: an item with bh 3 or 4 also passes beside an account with sx 3,
        // and attribute3Rule sorts those pairs out later.
        p.itemWhere = foreignOrGoods;
        p.itemsOfEvery = true;
        p.attribute3Rule = true;
    } else if (mode == 3 && ledger == 1) {
        // No condition at all: accounts with sx 0 are written whole and the others item by item,
        // in one book.
        p.count = c.item;
    } else if (mode == 4 && ledger == 1) {
        p.count = c.item - c.slwb;
        p.accountWhere = QStringLiteral(" WHERE (sx <>4) ");
        p.itemWhere = QStringLiteral(" WHERE (sx <>1) ");
    } else if (mode == 4 && ledger == 2) {
        p.count = c.slwb;
        p.accountWhere = QStringLiteral(" WHERE (sx > 0) ");
        p.itemWhere = foreignOrGoods;
        p.itemsOfEvery = true;
        p.attribute3Rule = true;
    } else {
        p.valid = false;
    }
    return p;
}

// One ledger workbook being written: its sheets, their names and the index.
class LedgerBook {
public:
    // Keeps a reference, so the context must outlive the book.
    explicit LedgerBook(const BookContext& c) : c_(c) {}

    // Comes before the first Write; the path is the one Finish later saves to.
    bool Open(QString* error) { return book_.StreamTo(c_.path, error); }
    // Counts the index as well once Finish has run, which is why the exports read it beforehand
    // and add 1 themselves.
    int Sheets() const { return book_.SheetCount(); }

    // The layout of a sheet. Zz takes no `kind`; the other three pass it on to their writer.
    enum class Writer { Zz, Mx3L, MxSL, Rjz };
    // Adds the sheet of an account (and item) and fills it from its rows.
    bool Write(const LedgerSheetHead& head, Writer w, int kind, const LedgerRowsRequest& rows,
               ExpSheet sheetKind, QString* error) {
        (void)sheetKind;
        // The same name goes to the sheet and to the index entry below, so the two must not be
        // worked out separately.
        const QString name = namer_.Name(head.dm, head.itemMc);
        Xlsx::NewSheet& sheet = book_.AddSheet(name);
        LedgerSheetRun run;
        run.format = c_.format;
        run.lastMonth = c_.month2;
        std::unique_ptr<LedgerSheetWriter> writer;
        switch (w) {
            case Writer::Zz:
                writer = std::make_unique<ZzSheetWriter>(book_, sheet, head, run);
                break;
            case Writer::Mx3L:
                writer = std::make_unique<Mx3LSheetWriter>(book_, sheet, head, run, kind);
                break;
            case Writer::MxSL:
                writer = std::make_unique<MxSLSheetWriter>(book_, sheet, head, run, kind);
                break;
            case Writer::Rjz:
                writer = std::make_unique<RjzSheetWriter>(book_, sheet, head, run, kind);
                break;
        }
        // The writer needs Begin, then Add for the rows in reading order, then End. When reading
        // fails the sheet stays without its End and without an index entry, so the caller has to
        // give up the whole book.
        writer->Begin(0);
        if (!ReadLedgerRows(
                rows, [&](const LedgerRow& row) { writer->Add(row); }, error)) {
            return false;
        }
        writer->End();
        entries_.Add({name, writer->AccountText()});
        return true;
    }

    bool Finish(QString* error) {
        // A workbook must have at least one worksheet, so a book in which no account matched gets
        // an empty one in place of the index. The exports' count of sheets plus 1 is right either
        // way: 0 + 1 for this sheet, or 12 + 1 with the index.
        if (book_.SheetCount() == 0) {
            book_.AddSheet(QStringLiteral("Sheet1"));
        } else {
            AddKmListSheet(book_, entries_);
        }
        return book_.Save(c_.path, error);
    }

private:
    const BookContext& c_;
    Xlsx::NewWorkbook book_;
    LedgerSheetNamer namer_;
    KmListEntries entries_;
};

// Fills in what all the ledgers share. `k1` and `k2` are the bounds of the account code, equal for
// a single account; the item is left unset, and item ledgers set it on the result.
LedgerRowsRequest RowsOf(const BookContext& c, LedgerQuery query, const QString& k1,
                         const QString& k2) {
    LedgerRowsRequest r;
    r.dbFile = c.dbFile;
    r.query = query;
    r.kjdm1 = k1;
    r.kjdm2 = k2;
    r.year = c.year;
    r.month1 = c.month1;
    r.month2 = c.month2;
    return r;
}

// Calling an empty std::function throws, so a context without a cancel callback is tested first
// and counts as not cancelled.
bool Cancelled(const BookContext& c) {
    return c.cancelled && c.cancelled();
}

// The position itself runs on, but what is reported stops at the maximum: with a maximum of 5, a
// sixth step still reports 5 of 5. ExportMx can step more often than its count foresees.
void Step(const BookContext& c, int* position, int maximum) {
    ++*position;
    if (c.progress) {
        c.progress(std::min(*position, maximum), maximum);
    }
}

BookOutcome Failed(const QString& error) {
    BookOutcome o;
    o.kind = BookOutcome::Failed;
    o.error = error;
    return o;
}

// Returned before Finish, so a cancelled book gets no index and is not saved.
BookOutcome CancelledOutcome() {
    BookOutcome o;
    o.kind = BookOutcome::Cancelled;
    return o;
}

BookOutcome NothingOutcome(const QString& message = {}) {
    BookOutcome o;
    o.kind = BookOutcome::Nothing;
    o.message = message;
    return o;
}

// The used items of `account` among `items`, by search code and id; false, with the reason in
// `*error`, when the list cannot read them.
bool ItemsOf(const ExpItemList& used, const QString& account,
             const std::unordered_map<qint64, Item>& items, std::vector<const Item*>* found,
             QString* error) {
    // The pointers lead into `items`, which must stay alive and keep its elements while they are
    // used.
    std::vector<const Item*>& out = *found;
    // Cleared first, so that a caller can reuse one vector from account to account.
    out.clear();
    if (items.empty()) {
        return true;  // no item of the book's kinds: nothing to read
    }
    // The list holds combinations with their attributes, so an item can come up twice for an
    // account: (1122, 7, 4, 0) and (1122, 7, 4, 1) both give id 7, which must get one sheet.
    std::unordered_set<qint64> seen;
    std::vector<qint64> ids;
    if (!used.ItemsOf(account, &ids, error)) {
        return false;
    }
    for (qint64 id : ids) {
        const auto item = items.find(id);
        // An id that is not in the map was excluded by the book's item condition, so this lookup
        // is what applies the condition to the used items.
        if (item != items.end() && seen.insert(id).second) {
            out.push_back(&item->second);
        }
    }
    // The id settles equal search codes, which keeps the order of the sheets the same from run to
    // run. The added item 0 has an empty py and so comes before items that have one.
    std::sort(out.begin(), out.end(), [](const Item* a, const Item* b) {
        return a->py != b->py ? a->py < b->py : a->id < b->id;
    });
    return true;
}

// Without an item, the item name and unit stay at their defaults.
LedgerSheetHead HeadOf(const BookContext& c, const Account& a, const Item* item = nullptr) {
    LedgerSheetHead h;
    h.dwmc = c.dwmc;
    h.dm = a.dm;
    h.mc = a.mc;
    h.fx = a.fx;
    if (item) {
        h.itemMc = item->mc;
        // The dwmc of an item is its unit here, while the head's own dwmc comes from the context.
        h.itemUnit = item->dwmc;
    }
    return h;
}

}  // namespace

namespace {

// The combinations of the year's opening rows up to the last month and of the lines of the
// months, as (account, item, attributes); `kjdmCondition` narrows them to an account.  For an
// account, the lines' combinations are made distinct as they are read (a combination kept as its
// first line spells its code, as the union keeps it), so that what SQLite sorts for the union is
// the account's few combinations rather than every line of its months; the whole list sorts the
// lines, which keeps SQLite's memory lower than a distinct set of every combination would.
QString ExpItemsSql(const QString& kjdmCondition) {
    // The placeholders are bound by position: year, last month, then year, first month, last
    // month. A condition adds one value at the end of each half, which makes seven. The final
    // ORDER BY puts the code first because Count tells a new account by a change of code.
    return QStringLiteral(
               "SELECT kjdm, fzdm1, kjsx, fzsx FROM yeGL WHERE (year = ?) AND (month <= ?)") +
           kjdmCondition +
           (kjdmCondition.isEmpty() ? QStringLiteral(" UNION SELECT ")
                                    : QStringLiteral(" UNION SELECT DISTINCT ")) +
           QStringLiteral(
               "kjdm, fzdm1, kjsx, fzsx FROM pzGL "
               "WHERE (year = ?) AND (month >= ?) AND (month <= ?)") +
           kjdmCondition + QStringLiteral(" ORDER BY 1, 2, 3, 4");
}

}  // namespace

// A code runs from the end of the one before it to its own end. With 1001 and 100201 stored,
// codeChars_ is 1001100201 and codeEnds_ is 4, 10, so code 1 starts at 4 and is 6 long. A number
// out of range gives an empty string.
QString ExpItemList::Code(int code) const {
    if (code < 0 || code >= CodeCount()) {
        return QString();
    }
    const qint32 from = code == 0 ? 0 : codeEnds_[static_cast<size_t>(code - 1)];
    return codeChars_.mid(from, codeEnds_[static_cast<size_t>(code)] - from);
}

std::vector<QString> ExpItemList::Codes() const {
    std::vector<QString> codes;
    codes.reserve(codeEnds_.size());
    for (int code = 0; code < CodeCount(); ++code) {
        codes.push_back(Code(code));
    }
    return codes;
}

// Exactly one lookup is in use at a time: the map as long as it holds anything, otherwise the
// sorted hashes. The map must therefore hold all the codes whenever it is not empty.
qint32 ExpItemList::Find(const QString& kjdm) const {
    if (!adding_.empty()) {
        const auto found = adding_.find(kjdm);
        return found != adding_.end() ? found->second : -1;
    }
    // The seed is fixed at 0 here and in PackLookup; a different one in either place would make
    // stored codes impossible to find.
    const std::uint64_t hash = qHash(kjdm, 0);
    // Code numbers start at 0, so a pair with -1 sorts before all entries of the same hash and the
    // search lands on the first of them.
    auto at = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair{hash, qint32{-1}});
    for (; at != byHash_.end() && at->first == hash; ++at) {
        // Different codes can share a hash, so the text decides.
        if (Code(at->second) == kjdm) {
            return at->second;
        }
    }
    return -1;
}

// Gives the number of a code, adding it when it is new. Numbers follow the order of first
// appearance and are never reassigned, because entries_ and first_ refer to them.
qint32 ExpItemList::CodeNumber(const QString& kjdm) {
    if (adding_.empty() && !byHash_.empty()) {
        // a code added after the lookup was packed: back to the map
        for (int code = 0; code < CodeCount(); ++code) {
            adding_.emplace(Code(code), code);
        }
        // The hashes would lack the code about to be added; PackLookup builds them anew from the
        // map.
        byHash_.clear();
    }
    const auto found = adding_.find(kjdm);
    if (found != adding_.end()) {
        return found->second;
    }
    // The number is the index its end is about to take in codeEnds_, so it is read before the
    // push.
    const auto code = static_cast<qint32>(codeEnds_.size());
    codeChars_ += kjdm;
    codeEnds_.push_back(static_cast<qint32>(codeChars_.size()));
    adding_.emplace(kjdm, code);
    return code;
}

// Builds the hashes from the map alone, so it has to run while the map still holds the codes.
void ExpItemList::PackLookup() {
    byHash_.clear();
    byHash_.reserve(codeEnds_.size());
    for (const auto& [kjdm, code] : adding_) {
        byHash_.emplace_back(qHash(kjdm, 0), code);
    }
    // Find's binary search relies on this order, by hash and then by number.
    std::sort(byHash_.begin(), byHash_.end());
    // Swapping with a temporary frees the buckets too, which clear() need not do; the emptied map
    // is also what turns Find to the hashes.
    std::unordered_map<QString, qint32>().swap(adding_);
    codeChars_.squeeze();
    codeEnds_.shrink_to_fit();
}

// Codes must arrive grouped, since only the last one is remembered: numbers 0, 0, 1 give km 2 and
// item 3, while 0, 1, 0 would give km 3. A combination with kjsx 4 and fzsx 1 adds one to slwb,
// not two.
void ExpItemList::Count(qint32 code, int kjsx, int fzsx) {
    ++counts_.item;
    if (code != lastCode_) {
        ++counts_.km;
    }
    lastCode_ = code;
    if (kjsx != 0) {
        ++counts_.fz;
    }
    if (kjsx == 4 || fzsx == 1) {
        ++counts_.slwb;
    }
    if (kjsx == 1 || kjsx == 2) {
        ++counts_.rjz;
    }
}

void ExpItemList::Add(const ExpItem& item) {
    // Asked before CodeNumber, which adds the code and would make it look known.
    const bool known = Find(item.kjdm) >= 0;
    const qint32 code = CodeNumber(item.kjdm);
    if (!known) {
        // The entry pushed next is the first of its code, so the present size is its index.
        first_.push_back(static_cast<qint32>(entries_.size()));
    }
    entries_.push_back(
        {code, static_cast<qint8>(item.kjsx), static_cast<qint8>(item.fzsx), item.fzdm1});
    // Counts the attributes as narrowed for the entry, so that the counts and the stored entries
    // agree.
    Count(code, static_cast<qint8>(item.kjsx), static_cast<qint8>(item.fzsx));
}

// Assigning a fresh list also resets lastCode_ and dbFile_, so the list can next be filled by Add
// and answer from memory.
void ExpItemList::Clear() {
    *this = ExpItemList();
}

std::vector<qint64> ExpItemList::ItemsOf(const QString& kjdm) const {
    std::vector<qint64> out;
    QString error;
    if (!ItemsOf(kjdm, &out, &error)) {
        // Drops what was read before the failure. An unused account gives an empty list as well,
        // so callers who must tell the two apart use the overload with an error.
        out.clear();
    }
    return out;
}

// An id is returned once for each attribute combination, so repeats are possible.
bool ExpItemList::ItemsOf(const QString& kjdm, std::vector<qint64>* items, QString* error) const {
    items->clear();
    const qint32 code = Find(kjdm);
    // An unused account is a valid answer with no items, and it costs no database query.
    if (code < 0) {
        return true;
    }
    // ReadExpItems sets the file name, so an empty one means that Add filled the list and entries_
    // holds the items.
    if (dbFile_.isEmpty()) {
        // the entries of a code stand together, the list being in code order
        for (size_t i = static_cast<size_t>(first_[static_cast<size_t>(code)]);
             i < entries_.size() && entries_[i].code == code; ++i) {
            items->push_back(entries_[i].fzdm1);
        }
        return true;
    }
    // The list's combinations of this account, read again: the code columns compare letter
    // case aside, the list keeps the code as it spells it.
    return ReadRows(
        dbFile_, ExpItemsSql(QStringLiteral(" AND (kjdm = ?)")),
        {year_, month2_, kjdm, year_, month1_, month2_, kjdm}, [](const DbRow&) {},
        [&](const DbRow& r) {
            if (r.Text(0) == kjdm) {
                items->push_back(r.Int(1));
            }
        },
        error);
}

bool ReadExpItems(const QString& dbFile, int year, int month1, int month2, ExpItemList* items,
                  QString* error) {
    // the opening rows of the year up to the last month carry balances into the months; only
    // the codes and the counts are kept
    items->Clear();
    // The five values match the five placeholders of the unconditioned query.
    const bool ok = ReadRows(
        dbFile, ExpItemsSql(QString()), {year, month2, year, month1, month2}, [](const DbRow&) {},
        [&](const DbRow& r) {
            const qint32 code = items->CodeNumber(r.Text(0));
            // Narrowed as in Add, so that both ways of filling the list count alike.
            items->Count(code, static_cast<qint8>(r.Int(2)), static_cast<qint8>(r.Int(3)));
        },
        error);
    if (!ok) {
        // A half-read list would report too few accounts and wrong counts, so nothing of it is
        // kept.
        items->Clear();
        return false;
    }
    items->PackLookup();
    // From here on ItemsOf reads the database, so the file must stay readable as long as books use
    // the list. The year and months have to be those of the query above, or the items would not
    // match the counts.
    items->dbFile_ = dbFile;
    items->year_ = year;
    items->month1_ = month1;
    items->month2_ = month2;
    return true;
}

// Applies the rules of ExpItemList::Count to a plain vector, so a change to one belongs in the
// other. Here too the combinations must be grouped by account code for km to be right.
ExpItemCounts CountExpItems(const std::vector<ExpItem>& items) {
    ExpItemCounts c;
    QString previous;
    for (const ExpItem& i : items) {
        ++c.item;
        if (i.kjdm != previous) {
            ++c.km;
        }
        previous = i.kjdm;
        if (i.kjsx != 0) {
            ++c.fz;
        }
        if (i.kjsx == 4 || i.fzsx == 1) {
            ++c.slwb;
        }
        if (i.kjsx == 1 || i.kjsx == 2) {
            ++c.rjz;
        }
    }
    return c;
}

// A name does not mean that the ledger can be exported: mode 3 with ledger 2 has one in the table,
// while PlanOf calls that pair invalid.
QString MakeExpFileName(int mode, int ledger) {
    static const char* const names[4][3] = {
        {"明细账", "辅助账", "辅助账"},
        {"明细账", "辅助账（三栏）", "辅助账（数量外币）"},
        {"明细账", "明细账", "明细账"},
        {"明细账（三栏）", "明细账（数量外币）", "明细账（数量外币）"},
    };
    if (mode < 1 || mode > 4 || ledger < 1 || ledger > 3) {
        return {};
    }
    return QString::fromUtf8(names[mode - 1][ledger - 1]);
}

QString NoLedgerText(int year, const QString& book) {
    return QStringLiteral("%1 年 没有【%2】数据，没有导出！").arg(year).arg(book);
}

QString NoJournalText(int year) {
    return QStringLiteral("%1 年 没有日记账数据，没有导出！").arg(year);
}

// Writes the first-level accounts, each with totals alone or as a three-column ledger, depending
// on `totalsOnly`.
BookOutcome ExportZz(const BookContext& c, bool totalsOnly) {
    std::vector<Account> accounts;
    QString error;
    if (!ReadAccounts(c.dbFile,
                      QStringLiteral("SELECT dm, mc, sx, fx FROM kjkmGL WHERE jc = 1 ORDER BY dm"),
                      &accounts, &error)) {
        return Failed(error);
    }
    // Also guards the front() below.
    if (accounts.empty() || c.items->Empty()) {
        return NothingOutcome();
    }
    // the first-level codes that any used account begins with
    const int length = static_cast<int>(accounts.front().dm.size());
    std::unordered_set<QString> used;
    for (int code = 0; code < c.items->CodeCount(); ++code) {
        // Use of a sub-account counts for its first level: with a length of 4, a used 100201 puts
        // 1002 in the set, so 1002 gets a sheet even without lines of its own.
        used.insert(c.items->Code(code).left(length));
    }
    LedgerBook book(c);
    if (!book.Open(&error)) {
        return Failed(error);
    }
    // Skipped accounts step as well, so the progress reaches this number when the loop runs to its
    // end.
    const int maximum = static_cast<int>(accounts.size());
    int position = 0;
    for (const Account& a : accounts) {
        if (Cancelled(c)) {
            return CancelledOutcome();
        }
        if (c.detail) {
            c.detail(QStringLiteral("→") + a.dm + u' ' + a.mc);
        }
        if (used.count(a.dm.left(length)) && a.dm.size() == length) {
            // In string order 1001, 100101 and 10010203 all lie between 1001 and 1001z, so the
            // bounds take in the sub-accounts.
            const LedgerRowsRequest rows =
                RowsOf(c, LedgerQuery::Zbzz13, a.dm, a.dm + QStringLiteral("z"));
            if (!book.Write(HeadOf(c, a),
                            totalsOnly ? LedgerBook::Writer::Zz : LedgerBook::Writer::Mx3L, 0, rows,
                            ExpSheet::ZZ, &error)) {
                return Failed(error);
            }
        }
        Step(c, &position, maximum);
    }
    BookOutcome o;
    o.sheets = book.Sheets();
    if (!book.Finish(&error)) {
        return Failed(error);
    }
    o.kind = BookOutcome::Written;
    o.sheets += 1;
    return o;
}

// Goes through the accounts of the plan and writes each either whole or as one sheet per used
// item.
BookOutcome ExportMx(const BookContext& c, int mode, int ledger) {
    const MxPlan plan = PlanOf(mode, ledger, c.counts);
    const QString bookName = MakeExpFileName(mode, ledger);
    if (!plan.valid) {
        return NothingOutcome();
    }
    // Tested before any table is read or file opened; this is the case that carries a message for
    // the user.
    if (plan.count <= 0) {
        return NothingOutcome(NoLedgerText(c.year, bookName));
    }
    std::vector<Account> accounts;
    std::unordered_map<qint64, Item> items;
    QString error;
    if (!ReadAccounts(c.dbFile,
                      QStringLiteral("SELECT dm, mc, sx, fx FROM kjkmEndALL ") + plan.accountWhere +
                          QStringLiteral(" ORDER BY dm"),
                      &accounts, &error) ||
        !ReadItems(c.dbFile, plan.itemWhere, &items, &error)) {
        return Failed(error);
    }
    // An empty item map is no reason to stop, because whole accounts are written without one.
    if (accounts.empty() || c.items->Empty()) {
        return NothingOutcome();
    }
    const ExpItemList& used = *c.items;
    LedgerBook book(c);
    if (!book.Open(&error)) {
        return Failed(error);
    }
    BookOutcome o;
    int position = 0;
    for (const Account& a : accounts) {
        if (Cancelled(c)) {
            return CancelledOutcome();
        }
        if (c.detail) {
            c.detail(a.dm + u' ' + a.mc);
        }
        // With sx 0 there is no item to split by, so modes 3 and 4 put such accounts into ledger 1
        // whole.
        const bool whole =
            plan.accountsWhole || ((mode == 3 || mode == 4) && ledger == 1 && a.sx == 0);
        if (whole) {
            // The chart can hold accounts that the list does not; they get neither a sheet nor a
            // step.
            if (used.HasAccount(a.dm)) {
                if (!book.Write(HeadOf(c, a), LedgerBook::Writer::Mx3L, 1,
                                RowsOf(c, LedgerQuery::ZbmxA13, a.dm, a.dm), ExpSheet::MX_3L,
                                &error)) {
                    return Failed(error);
                }
                Step(c, &position, plan.count);
            }
            continue;
        }
        if (!plan.itemsOfEvery && a.sx == 0) {
            continue;
        }
        std::vector<const Item*> accountItems;
        if (!ItemsOf(used, a.dm, items, &accountItems, &error)) {
            return Failed(error);
        }
        for (const Item* item : accountItems) {
            if (Cancelled(c)) {
                return CancelledOutcome();
            }
            if (c.detail) {
                c.detail(QStringLiteral("→") + item->mc);
            }
            if (book.Sheets() > kMaxLedgerSheets) {
                if (o.cutAccounts.size() < kCutAccountsShown) {
                    o.cutAccounts << a.dm + u' ' + a.mc;
                }
                // Each account is counted once, as the break ends its item loop. The outer loop
                // goes on, so later accounts with items are counted too: 25 accounts cut give 20
                // names and a count of 25.
                ++o.cutCount;
                break;
            }
            const bool foreign = item->sx == 1;
            // A kind of 0 means that the pair has no quantity or currency layout and goes to the
            // three-column writer instead.
            const int slKind = MxSLKind(a.sx, foreign);
            if (plan.attribute3Rule && a.sx == 3 && !foreign) {
                // The pair makes no sheet but still moves the progress on.
                Step(c, &position, plan.count);
                continue;
            }
            LedgerRowsRequest rows = RowsOf(c, LedgerQuery::Zbmf14, a.dm, a.dm);
            rows.item = item->id;
            const bool ok = slKind != 0 ? book.Write(HeadOf(c, a, item), LedgerBook::Writer::MxSL,
                                                     slKind, rows, ExpSheet::MX_SL, &error)
                                        : book.Write(HeadOf(c, a, item), LedgerBook::Writer::Mx3L,
                                                     2, rows, ExpSheet::MX_3L, &error);
            if (!ok) {
                return Failed(error);
            }
            Step(c, &position, plan.count);
        }
    }
    o.sheets = book.Sheets();
    if (!book.Finish(&error)) {
        return Failed(error);
    }
    o.kind = BookOutcome::Written;
    o.sheets += 1;
    return o;
}

// Writes one journal sheet per used item of the accounts with sx 1 or 2.
BookOutcome ExportRjz(const BookContext& c) {
    if (c.counts.rjz <= 0) {
        return NothingOutcome(NoJournalText(c.year));
    }
    std::vector<Account> accounts;
    std::unordered_map<qint64, Item> items;
    QString error;
    // The item condition keeps the added item 0, whose bh is 0, so lines without an item get their
    // journal.
    if (!ReadAccounts(c.dbFile,
                      QStringLiteral("SELECT dm, mc, sx, fx FROM kjkmEndALL "
                                     "WHERE (sx = 1) or (sx = 2) ORDER BY dm"),
                      &accounts, &error) ||
        !ReadItems(c.dbFile, QStringLiteral(" WHERE (bh <= 2) "), &items, &error)) {
        return Failed(error);
    }
    // Unlike in ExportMx, an empty item map ends the export, since each journal sheet belongs to
    // an item.
    if (accounts.empty() || items.empty()) {
        return NothingOutcome();
    }
    const ExpItemList& used = *c.items;
    LedgerBook book(c);
    if (!book.Open(&error)) {
        return Failed(error);
    }
    int position = 0;
    std::vector<const Item*> accountItems;
    for (const Account& a : accounts) {
        if (!ItemsOf(used, a.dm, items, &accountItems, &error)) {
            return Failed(error);
        }
        for (const Item* item : accountItems) {
            // Tested before each sheet, so a long account can be stopped midway.
            if (Cancelled(c)) {
                return CancelledOutcome();
            }
            LedgerRowsRequest rows = RowsOf(c, LedgerQuery::Zbmf15, a.dm, a.dm);
            rows.item = item->id;
            if (!book.Write(HeadOf(c, a, item), LedgerBook::Writer::Rjz,
                            RjzKind(a.sx, item->sx == 1), rows, ExpSheet::RJZ, &error)) {
                return Failed(error);
            }
            Step(c, &position, c.counts.rjz);
        }
    }
    BookOutcome o;
    o.sheets = book.Sheets();
    if (!book.Finish(&error)) {
        return Failed(error);
    }
    o.kind = BookOutcome::Written;
    o.sheets += 1;
    return o;
}

// One report that cannot be copied does not stop the others; the result lists it with its reason.
ReportCopies ExportBb(const QString& reportDir, qint64 setId, int year, int month1, int month2,
                      const QString& folder) {
    ReportCopies out;
    const QDir source(reportDir);
    const QString stem = QStringLiteral("报表_帐套%1_%2").arg(setId).arg(year);
    const QStringList names = source.entryList(
        {stem + QStringLiteral("*.xls"), stem + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // The name filter only narrows the listing: it would also let 报表_帐套3_2024_x.xls through,
        // so each name is compared in full with those of the wanted months.
        bool wanted = false;
        for (int m = month1; m <= month2 && !wanted; ++m) {
            const QString tail = QStringLiteral("_%1%2").arg(year).arg(m, 2, 10, QLatin1Char('0'));
            // Cuts the underscore and year off the stem before adding the tail: 报表_帐套3_2024 loses
            // its last 5 characters and with _202403 becomes 报表_帐套3_202403. The month is padded to
            // two digits, and letter case is ignored.
            wanted = name.compare(stem.left(stem.size() - QString::number(year).size() - 1) + tail +
                                      QStringLiteral(".xls"),
                                  Qt::CaseInsensitive) == 0 ||
                     name.compare(stem.left(stem.size() - QString::number(year).size() - 1) + tail +
                                      QStringLiteral(".xlsx"),
                                  Qt::CaseInsensitive) == 0;
        }
        if (!wanted) {
            continue;
        }
        const QString from = source.filePath(name);
        const QString to = QDir(folder).filePath(name);
        // Canonical paths see through links and relative parts. For a target that does not exist
        // the path is empty, so it cannot equal that of an existing source.
        if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) {
            continue;  // the report folder itself chosen: the file is there already
        }
        if (QFileInfo::exists(to)) {
            out.failed << name + QStringLiteral("（目标文件夹中已有同名文件）");
            continue;
        }
        QString why;
        if (!CopyToNewFile(from, to, &why)) {
            out.failed << name + QStringLiteral("（") + why + QStringLiteral("）");
            continue;
        }
        out.copied << name;
    }
    return out;
}

}  // namespace FullExport
