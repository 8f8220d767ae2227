#pragma once
// The voucher list 凭证一览表 without widgets: the voucher lines (pzGL) of one account set and one
// year that meet the operator's conditions, read from the saved query A4 (each line with its
// account's full name kjkmMc, its item's name fzkmmc1 and its counter-party's name fzkmmc2),
// with their count and their debit and credit totals; the grid's 30 columns with the texts,
// colours and titles they show; the order of the title clicks; the journal details of a line;
// the workbook export and the hand-over to the voucher print settings.  Nothing is written.
// The window holds the list as a LineList: the lines' numbers only, packed, read in the list's
// order while their totals are summed by a statement of their own beside, the shown lines'
// fields read a block at a time off the window's thread.
//
// Grid columns (the A4 fields, title row 0): 0 年, 1 月, 2 日, 3 凭证号, 4 附件数, 5 摘要,
// 6 会计科目代码, 7 会计科目名称, 8 辅助科目名称, 9 借方金额, 10 贷方金额, 11 制单人, 12 审核人,
// 13-16 the quantities and prices (shown on request), 17-29 never shown.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "books/toolkit/BookRowSource.h"
#include "books/voucherlist/LineBlocks.h"
#include "books/voucherlist/LineNumbers.h"
#include "books/voucherlist/ListMemory.h"
#include "core/db/DbQuery.h"
#include "core/print/VoucherPrintRequest.h"
#include "core/workbook/MyToXls.h"

struct BookSetInfo;

namespace ScPz1 {

inline const QString kTitle = QStringLiteral("凭证一览表");
inline constexpr int kColCount = 30;
inline constexpr int kRowHeight = 30;
inline constexpr int kColPzh = 3;
inline constexpr int kColJfje = 9;
inline constexpr int kColDfje = 10;
inline constexpr int kColFirstFigure = 13;  // 借方数量
inline constexpr int kColLastFigure = 16;   // 贷方单价

enum class Shown {
    Always,
    WithFigures,  // while 显示数量或外币数据 is ticked
    Never,
};

struct Column {
    QString field;  // of A4, compared without regard to letter case
    QString title;
    int width = 0;  // 0: the grid's default width
    Shown shown = Shown::Always;
};

// The 30 columns, in grid order.
const std::vector<Column>& Columns();
// The titles of columns 13 to 16: the quantities and prices, or for a line of an item kept in a
// foreign currency its foreign amounts and rates.
QStringList FigureTitles(bool foreign);

// The conditions of the query as the operator typed them.
struct Conditions {
    QString year;
    QString month1, month2;  // always applied
    QString pzh1, pzh2;      // the voucher number bounds; blank: none
    QString zy;              // text the summary contains; blank: none
    QString km;              // text the account's full name contains
    QString fz;              // text the item's name contains
    QString jf1, jf2;        // the debit amount's bounds
    QString df1, df2;        // the credit amount's bounds
};

// The statement of the list and its values: every column of A4 for the whole chart ("0" to "z")
// and the year, restricted by the conditions in their order (months, numbers and amounts bound
// as numbers, each text as the pattern "%" + text + "%", in which a typed "%" or "_" stands for
// any run of characters or any one character), ordered by year, month, voucher number, then the
// lines of a voucher as cw.ini [RunParams] PZOrder says.
struct ListQuery {
    QString where;  // the condition (PzListWhere), "?" for each value
    QString sql;
    QVariantList params;  // "0", "z", the year, then the values of the condition
    // The same lines read from pzGL itself (p) with the account's full name (b) and the item's
    // name (f1) joined when the condition reads them; the same values (LineList).
    QString lineWhere;  // " where ..."
    bool lineNames = false, lineItems = false;
    QString lineOrder;    // " order by p.year, ..."
    bool byEntry = true;  // the lines of a voucher by XhInPzh (PZOrder "0"), else by amounts
    bool byText = false;  // a text condition (like) narrows the lines
};
// The conditions read as numbers.
enum class Bound { Month1, Month2, Pzh1, Pzh2, Jf1, Jf2, Df1, Df2 };
// Nothing when a month, a voucher number or an amount is no number (a lone sign or point, a blank
// month), with `*noNumber` the first such: no list can be read from such conditions.
std::optional<ListQuery> BuildListQuery(const Conditions& conditions, const QString& pzOrder,
                                        Bound* noNumber = nullptr);

// The lines of a voucher: " XhInPzh,id " for PZOrder "0" (entry order), " dfje,jfje,id " for any
// other value (debit lines first, then credit lines, each by amount).
QString LineOrder(const QString& pzOrder);

// The count and the totals of the lines found, summed in whole cents so that a total is exact
// whatever the number of lines.
struct Totals {
    int count = 0;
    qint64 debitCents = 0;
    qint64 creditCents = 0;
    bool operator==(const Totals&) const = default;
};
Totals Sum(const DbQuery& list);
// The count and totals of the lines of `query`, summed by one statement (cents_sum of
// DbFunctions.h) that reads the lines as the list does: the table in its own order when they make
// up a good part of it, else through the months' index.  False, with the reason, when the
// database cannot be read.
bool ReadTotals(const QString& dbFile, const ListQuery& query, Totals* totals, QString* error);
// A sum of cents as the shortest decimal text: "1234.5", "-0.06", "0".
QString CentsText(qint64 cents);
// The totals line: "●记 录 数：" + count + four blanks + "●借方合计：" + debit + five blanks +
// "●贷方合计：" + credit.
QString TotalsText(const Totals& totals);

// The lines of a list held as their numbers, in the list's order and in the order shown; a line's
// fields (those of A4, each as A4 gives it) are read with those of its neighbours, a block of
// them at a time as work of its own (BlockRead), never while they are asked for; a few blocks are
// kept (LineBlocks.h).  The numbers are packed (LineNumbers): a year's lines entered voucher after
// voucher take next to nothing, any other at most 4 bytes a line (twice
// that once sorted) while neighbouring lines' numbers lie within 2^31 of one another.
class LineList {
public:
    LineList();
    ~LineList();
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    // Reads the numbers of the lines of `query` in its order, and beside them, on a thread of
    // its own, their count and totals (ReadTotals), both at one moment of the database
    // (DbReadSnapshot.h): a line saved or deleted by another copy meanwhile is in neither.  Where
    // that moment cannot be shared at once (a write-ahead log, a copy about to commit), the
    // totals are read after the numbers on the same connection.  A list narrowed by a text has
    // its totals summed in the same pass: both statements would test every line of the months
    // against the text, for a few lines found.  Should the two counts still differ (a damaged
    // index), the numbers and totals are read again in one pass.  False, with the reason, when
    // the database cannot be read or the system gives too little memory for the list (then with
    // NoMemoryText); a totals' thread that cannot start leaves the totals to this thread.
    bool Open(const QString& dbFile, const ListQuery& query, QString* error);

    int RecordCount() const { return static_cast<int>(listed_->Size()); }
    bool IsEmpty() const { return listed_->Empty(); }
    // The number (pzGL id) of the shown line `recNo` (1-based), as the list was read.
    qint64 NumberAt(int recNo) const { return Shown().At(static_cast<size_t>(recNo - 1)); }
    // The memory the numbers take, in bytes.
    size_t NumberBytes() const { return listed_->Bytes() + shown_.Bytes(); }
    const Totals& ListTotals() const { return totals_; }
    // The set's database and the statement the list was read with.
    const QString& DbFile() const { return db_; }
    const ListQuery& Query() const { return query_; }
    // The fields of A4, in its order; -1 for a name that is none (letter case aside).
    static const QStringList& FieldNames();
    int FieldIndex(const QString& name) const;
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    // The value of a field of the shown line `recNo` (1-based), or an invalid value: a line whose
    // block is not held reads so too.  Nothing is read here (BlockRead reads a block).
    QVariant ValueAt(int recNo, int field) const;
    // The shown line `recNo` (1-based), invalid while its block is not held; valid until the next
    // line is asked for.
    DbRecord RecordAt(int recNo) const;
    // Whether the block of the shown line `recNo` is held (read and kept), or failed to be read:
    // a failed block is read again only by BlockWorkAgain, when the set can be read at once.
    bool Held(int recNo) const;
    bool Failed(int recNo) const;
    // Whether the shown line `recNo` is held as a line that is no more: another copy deleted it.
    // The list's count and totals hold no such line (see BlockRead).
    bool Gone(int recNo) const;

    // The fields of a block of the lines shown, read as work of its own, which a window does on a
    // thread while it goes on painting (WindowReadUi.h): made from the list (BlockWork), done on
    // any thread (BlockRead::Do), then given to the list on the list's own thread (TakeBlock).
    // The work holds what it reads (the set, the numbers of the block's lines and of the lines
    // listed, the accounts' full names once read) and touches nothing of the list, which may even
    // go meanwhile.
    struct BlockRead {
        // Reads the block (LineBlocks::Read).  When it holds a line that is no more and that the
        // list still counts, the count and totals of the lines listed as they are now are read
        // too, with the numbers of those that are no more (CountListed): the list then counts
        // none of them, and its blocks held that show one of them as a line still there are read
        // again.  Fails as the block's read does, or when that count cannot be read.
        void Do();

        LineBlocks::Read block;
        std::shared_ptr<const LineNumbers> listed;        // the lines listed, in the list's order
        std::shared_ptr<const std::vector<qint64>> gone;  // of those, the ones the list counts
                                                          // no more, in ascending order
        // What it found when its block holds a line the list still counts.
        std::optional<Totals> totals;
        std::shared_ptr<const std::vector<qint64>> nowGone;
    };
    // The read of the block of the shown line `recNo`; nothing when it is held or failed, or
    // `recNo` is no line shown.
    std::optional<BlockRead> BlockWork(int recNo) const;
    // The read again of the failed block of the shown line `recNo` (reading nothing while the set
    // cannot be read at once: LineBlocks::Read::locked); nothing when that block did not fail.
    std::optional<BlockRead> BlockWorkAgain(int recNo) const;
    // Keeps the block the work read (a few are kept, those used longest ago going first), and the
    // count and totals it read with it.  Stale when the list was read or sorted again since the
    // work was made (the lines are others); Failed, with the reason, when the work did not read
    // the block: its lines then read as failed.
    using Taken = LineBlocks::Taken;
    Taken TakeBlock(BlockRead block, QString* error);
    // The block of `recNo` read on this thread (BlockWork, Do, TakeBlock) unless held: whether it
    // is held.
    bool ReadBlock(int recNo, QString* error = nullptr);

    // What the parts of the last Open or sort taken took, in milliseconds (for the benchmark).
    struct Spans {
        double whole = 0;    // the call
        double numbers = 0;  // Open: the numbers read; a sort: the numbers in their new order
        double waited = 0;   // Open: the wait for the totals' thread once the numbers were read
        double beside = 0;   // Open: the totals on their own thread, beside the numbers
        double keys = 0;     // a sort: the field of every line read
        double sorted = 0;   // a sort: the lines put in order
        bool totalsBeside = false;  // Open: the totals were read on their own thread, at the
                                    // lines' moment (not after the lines on their connection)
        bool tableOrder = false;    // Open: the lines were read in the table's own order (they
                                    // make up much of it), not through the months' index
        bool amountsRead = false;   // a sort: the amounts of every line were read (something was
                                    // written since the list was read, or that is not known)
    };
    const Spans& LastSpans() const { return spans_; }

    // A title click's sort as work of its own, which a window does on a thread while it goes on
    // showing the list (WindowReadUi.h): made from the list (SortWork), done on any thread
    // (Sorting::Do), then given to the list on the list's own thread (TakeSort).  The work holds
    // what it reads (the set, the statement, the numbers of the lines listed, shared with the
    // list) and touches nothing else of the list, which may even go meanwhile.
    struct Sorting {
        // Orders the lines by the field (a stable sort of the list's order, as a query of the
        // whole list would sort them: nulls first, numbers by value, then texts in GBK order,
        // then blobs).  Only the field of each line is read, at one moment of the database, in
        // the table's own order where the list makes up a good part of it, and sorted with the
        // line's place in the list in memory given back at once.  When that moment tells that
        // something was written since the list was read (its change counter, DbReadSnapshot.h,
        // or where it cannot tell), the amounts are summed in the same pass, so that an amount
        // another copy changed on a line listed gives the totals the lines hold now.  Lines
        // changed since the list was read (another copy saved, changed or deleted one) are read
        // again as they are now, with their count and totals, and sorted, both at one moment.  A
        // field that memory cannot order exactly (a blob, a whole number beyond 2^53) is sorted
        // through the whole list's statement, as the lines are now.  Fails, with the reason,
        // when the database cannot be read or the system gives too little memory (NoMemoryText).
        void Do();

        // What the sort works with, taken when made.
        QString db;
        ListQuery query;
        std::shared_ptr<const LineNumbers> listed;
        Totals listedTotals;              // their count and totals as the list holds them
        std::optional<quint32> listedAt;  // the change counter of the moment they were read at
        bool tableOrder = false;          // the list was read in the table's order
        int field = -1;
        bool descending = false;
        // What it found.
        bool sorted = false;
        QString error;                               // why not sorted
        LineNumbers shown;                           // the lines in the new order
        std::shared_ptr<const LineNumbers> renewed;  // the lines as they are now, in the list's
                                                     // order, when they changed since the list
        Totals totals;                               // with `renewed`: their count and totals
        bool renewedTableOrder = false;
        std::optional<quint32> seenAt;  // the change counter of the moment the lines and totals
                                        // the list then holds were read at, when one tells
        Spans spans;                    // what its parts took
        // The line (1-based, in the new order) whose block is read with the sort, so that the
        // lines first shown come with it; when read, that block.
        int firstShown = 1;
        std::optional<BlockRead> block;
    };
    // The work of a title click on `field` (one of FieldNames, letter case aside); nothing is read
    // yet.  Its field is -1 for a name that is none (the work then sorts nothing).
    Sorting SortWork(const QString& field, bool descending) const;
    // Shows the lines in the order the work found: when they changed since the list was read,
    // the lines as they are now, with their count and totals.  False, with the work's reason and
    // the order shown unchanged, when it sorted nothing, or when the list was read again since
    // the work was made from it (the order is of other lines; no reason).
    bool TakeSort(Sorting sorting, QString* error);
    // A title click's sort done on this thread: SortWork, Do, TakeSort.
    bool SortBy(const QString& field, bool descending, QString* error);

private:
    std::optional<BlockRead> ListBlockRead(std::optional<LineBlocks::Read> block) const;
    bool OpenAtOneMoment(const QString& dbFile, const ListQuery& query, LineNumbers* listed,
                         QString* error);

    QString db_;
    ListQuery query_;
    // The lines in the list's order, never null: shared with a sort's work while it runs.
    std::shared_ptr<const LineNumbers> listed_ = std::make_shared<const LineNumbers>();
    LineNumbers shown_;  // in the order shown once sorted; empty: the list's order
    const LineNumbers& Shown() const { return shown_.Empty() ? *listed_ : shown_; }
    Totals totals_;
    LineBlocks blocks_;  // the fields of the lines shown, a block at a time
    // Of the lines listed, those the count and totals hold no more (another copy deleted them),
    // in ascending order; null for none.
    std::shared_ptr<const std::vector<qint64>> gone_;
    bool scanned_ = false;  // the list was read in the table's order (it makes up much of it)
    // The change counter of the moment the lines and totals held were read at, when one tells.
    std::optional<quint32> seenAt_;
    Spans spans_;
};
Totals Sum(const LineList& list);
// Called by LineList::Open when set, once the totals are read and before the lines are (for
// tests: a line written by another connection at that very point).
std::function<void()>& BetweenTotalsAndLines();
// The grid's rows of the list: the fields of a line held, else for each cell of a line not yet
// read kLineBeingRead, of a line whose block failed kLineNotRead (and for both `wanted` called
// with its number, when given: the line is to be read, or read again once the set can be read),
// of a line that is no more kLineGone.
std::shared_ptr<const BookRowSource> RowSource(const LineList& list,
                                               std::function<void(int recNo)> wanted = {});
inline const QString kLineBeingRead = QStringLiteral("正在读取…");
inline const QString kLineNotRead = QStringLiteral("未能读出");
inline const QString kLineGone = QStringLiteral("已被删除");

// A value as its field gives it: a whole number plainly, a fraction in the general form (up to 15
// significant digits, no separators), a text as stored, null as nothing.
QString FieldText(const QVariant& value);

// The grid's data rows read from the open list on demand, in its present order (the list must
// stay open while the grid shows them).
std::shared_ptr<const BookRowSource> RowSource(const DbQuery& list);

// The background of a line: by the voucher (an automatic one when IsAuto1 is "是") and by its
// number being even or odd, so that the lines of one voucher share a colour and neighbouring
// vouchers alternate.
struct Rgb {
    int r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};
Rgb LineColour(const QString& isAuto1, qint64 pzh);

// What the journal label shows for a line of the list: its counter-party and bill when the
// line's account is a journal (kjsx 2), else nothing.
QString JournalText(const DbRecord& line);
// Whether the titles of columns 13 to 16 read as foreign amounts and rates for a line of the
// list: it has a quantity or price and its item is kept in a foreign currency (fzsx 1).
bool ShowsForeignFigures(const DbRecord& line);

// The sort of the list by title clicks.
struct Sort {
    QString field;  // empty: the order of the query
    bool descending = false;
};
// A click on the title of `field`: ascending, unless the list is sorted ascending on that very
// field, then descending.
Sort NextSort(const Sort& now, const QString& field);

// The workbook the list is exported to: the set's name + "_凭证一览表.xls".
QString ExportName(const QString& ztName);
// The grid as the export writes it: every column in its place with its title (columns 13 to 16
// visible as `figuresShown`, 17 to 29 hidden), one record per line in the list's order.
DbGridData ExportData(const DbQuery& list, bool figuresShown, const QStringList& figureTitles);
// The whole list of `query` read again from the set `dbFile` as A4 gives it, in the order of
// `sort` (the order shown), as the export writes it (ExportData).  It reads nothing of a window
// or a list, so that a window reads it on a thread of its own.  False, with the reason, when the
// database cannot be read.
bool ReadExport(const QString& dbFile, const ListQuery& query, const Sort& sort, bool figuresShown,
                const QStringList& figureTitles, DbGridData* data, QString* error);

// The hand-over to the voucher print settings: the set chosen, the year, the first month and the
// voucher number bounds as typed.
VoucherPrintRequest PrintRequest(const BookSetInfo& set, const Conditions& conditions);

}  // namespace ScPz1
