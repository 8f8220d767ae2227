/*
 * Reads voucher lines from the database in blocks and serves single fields from the blocks kept. A
 * Read is filled with line numbers, order and account names by Work or WorkAgain, runs its queries
 * in Do without touching the cache, and is moved into blocks_ by Take if its order still matches.
 * Lookups go through BlockOf, which reorders blocks_ even from const methods, so calls on the
 * cache itself must not overlap between threads.
 */
#include "books/voucherlist/LineBlocks.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>
#include <utility>

#include "books/voucherlist/ListMemory.h"
#include "core/db/DbConnection.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"

namespace ScPz1 {

namespace {

// The fields of A4 read from the line (p), its account's full name (b), its item (f1) and its
// counter-party (f2).
const std::pair<const char*, const char*> kLineFields[] = {
    {"id", "p.id"},
    {"year", "p.year"},
    {"month", "p.month"},
    {"day", "p.day"},
    {"pzh", "p.pzh"},
    {"XhinPzh", "p.XhinPzh"},
    {"fjs", "p.fjs"},
    {"zy", "p.zy"},
    {"kjdm", "p.kjdm"},
    {"kjsx", "p.kjsx"},
    {"fzdm1", "p.fzdm1"},
    {"fzdm2", "p.fzdm2"},
    {"fzsx", "p.fzsx"},
    {"qtxx1", "p.qtxx1"},
    {"qtxx2", "p.qtxx2"},
    {"jfSL", "p.jfSL"},
    {"jfDJ", "p.jfDJ"},
    {"jfJE", "p.jfJE"},
    {"dfSL", "p.dfSL"},
    {"dfDJ", "p.dfDJ"},
    {"dfJE", "p.dfJE"},
    {"IsAuto1", "iif(p.IsAuto, '是', '否')"},
    {"IsCheck1", "iif(p.IsCheck, '是', '否')"},
    {"IsJZ1", "iif(p.IsJZ, '是', '否')"},
    {"zdRen", "p.zdRen"},
    {"shRen", "p.shRen"},
    {"jzRen", "p.jzRen"},
    {"zgRen", "p.zgRen"},
    {"bz", "p.bz"},
    {"kjkmMc", "b.mc"},
    {"fzkmmc1", "f1.mc"},
    {"fzkmFLMC", "f1.flMC"},
    {"fzkmmc2", "f2.mc"},
};

// Letters A to Z as a to z, as SQLite's NOCASE compares them.
QString AsciiLower(QString text) {
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return text;
}

// A number that no two orders of the lines shown, of any list, share.
quint64 NewOrder() {
    // The first order given is 1, so a Read straight from ReadOf, whose order is 0, is stale for
    // every cache until an order is set in it.
    static std::atomic<quint64> last{0};
    return ++last;
}

// Whether the set can be read at once, without waiting for another connection's lock: a block that
// failed under a lock is read again only then, so that no read waits for a lock still held.
bool ReadableAtOnce(const QString& db) {
    // The count makes SQLite really read the database; opening alone can succeed while another
    // connection holds its lock.
    DbConnection probe;
    return probe.OpenWaiting(GetDbFullName(db), 0) &&
           probe.Exec(QStringLiteral("select count(*) from sqlite_master"));
}

// The first index of the block holding the line `index`.
int FirstOf(int index) {
    // With 128 lines a block, index 300 gives 256.
    return index - index % LineBlocks::kLines;
}

}  // namespace

// Built once, in the order of kLineFields. Do selects its columns in that same order, so a field's
// index is also its column in a block's query.
const QStringList& LineBlocks::FieldNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const auto& f : kLineFields) {
            n << QString::fromLatin1(f.first);
        }
        return n;
    }();
    return names;
}

int LineBlocks::FieldIndex(const QString& name) {
    const QStringList& names = FieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// The index is not checked: the -1 FieldIndex gives for an unknown name must be caught before.
// Read as UTF-8 because some sources hold Chinese text.
QString LineBlocks::FieldSource(int field) {
    return QString::fromUtf8(kLineFields[field].second);
}

QString LineBlocks::FieldExpr(int field) {
    return FieldSource(field) + QStringLiteral(" as ") +
           QString::fromLatin1(kLineFields[field].first);
}

// A block owns its query result. numbers[i] and recNo[i] both belong to the shown line first + i.
struct LineBlocks::Block {
    int first = 0;                // the index among the shown lines of its first line
    std::vector<qint64> numbers;  // of its lines
    std::unique_ptr<DbQuery> lines;
    std::vector<int> recNo;  // of each of its lines in `lines`, 0 for a line that is no more
};

LineBlocks::LineBlocks() : order_(NewOrder()) {}
LineBlocks::~LineBlocks() = default;

void LineBlocks::Renew(bool names) {
    blocks_.clear();
    failed_.clear();
    // Reads still under way carry the old order, so Take turns them away when they come back.
    order_ = NewOrder();
    if (names) {
        // Only this share is let go; a Read under way keeps its own share of the names.
        names_.reset();
    }
}

LineBlocks::Read LineBlocks::ReadOf(const QString& db, const LineNumbers& shown, int index) {
    Read work;
    work.db = db;
    work.first = FirstOf(index);
    // The last block may be shorter: of 300 lines, the block from 256 on has 44. An index past the
    // end can make the count negative, hence the max with 0 below.
    const int count = std::min(kLines, static_cast<int>(shown.Size()) - work.first);
    work.numbers.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        work.numbers.push_back(shown.At(static_cast<size_t>(work.first + i)));
    }
    return work;
}

std::optional<LineBlocks::Read> LineBlocks::Work(const QString& db, const LineNumbers& shown,
                                                 int index) const {
    // Held also marks the block as the one used last, so asking for work on a held block delays
    // its being dropped.
    if (index < 0 || static_cast<size_t>(index) >= shown.Size() || Held(index) || Failed(index)) {
        return std::nullopt;
    }
    Read work = ReadOf(db, shown, index);
    work.order = order_;
    work.names = names_;
    return work;
}

std::optional<LineBlocks::Read> LineBlocks::WorkAgain(const QString& db, const LineNumbers& shown,
                                                      int index) const {
    if (index < 0 || static_cast<size_t>(index) >= shown.Size() || !Failed(index)) {
        return std::nullopt;
    }
    Read work = ReadOf(db, shown, index);
    work.order = order_;
    work.names = names_;
    // Makes Do probe for a lock first. The block stays marked as failed until Take receives a
    // successful read of it.
    work.again = true;
    return work;
}

std::vector<qint64> LineBlocks::Read::Gone() const {
    std::vector<qint64> gone;
    // Without a successful read the list is empty, so an empty result alone does not prove that
    // all lines are still there.
    for (size_t i = 0; read && i < recNo.size() && i < numbers.size(); ++i) {
        if (recNo[i] == 0) {
            gone.push_back(numbers[i]);
        }
    }
    return gone;
}

// Clears the results of an earlier run first, but leaves names as given, so that accounts already
// read are not read again.
void LineBlocks::Read::Do() {
    read = false;
    locked = false;
    error.clear();
    lines.reset();
    recNo.clear();
    if (again && !ReadableAtOnce(db)) {
        locked = true;
        error = QStringLiteral("账套的数据库正被另一处使用，暂时不能读取");
        return;
    }
    try {
        QStringList select, marks;
        for (int f = 0; f < static_cast<int>(std::size(kLineFields)); ++f) {
            select << FieldExpr(f);
        }
        QVariantList ids;
        for (const qint64 number : numbers) {
            marks << QStringLiteral("?");
            ids << number;
        }
        const QString inBlock = QStringLiteral(" where p.id in (") + marks.join(u',') + u')';
        // The accounts' full names are read once for the list; a block joins those of its codes,
        // given as values (compared as the lines' codes compare, letter case aside).
        if (!names) {
            // Filled apart and moved to names only when complete: after a failure names stays
            // null, and a later run reads the accounts again rather than using half of them.
            auto all = std::make_shared<QHash<QString, QString>>();
            if (!ReadRows(
                    db, QStringLiteral("select dm, mc from kjkmEndALL"), {}, nullptr,
                    [&all](const DbRow& row) {
                        // A null code is passed over, as it would otherwise be filed under the
                        // empty text. Of codes that differ only in letter case, the last one read
                        // wins.
                        if (!row.IsNull(0)) {
                            all->insert(AsciiLower(row.Text(0)),
                                        row.IsNull(1) ? QString() : row.Text(1));
                        }
                    },
                    &error)) {
                return;
            }
            names = std::move(all);
        }
        QStringList codes;
        QVariantList codeNames;
        if (!ReadRows(
                db, QStringLiteral("select distinct p.kjdm from pzGL p") + inBlock, ids, nullptr,
                [&](const DbRow& row) {
                    const auto found = names->constFind(AsciiLower(row.Text(0)));
                    if (!row.IsNull(0) && found != names->cend()) {
                        // In a union the first select names the columns, so two codes give "select
                        // ? as dm, ? as mc union all select ?, ?".
                        codes << (codes.isEmpty() ? QStringLiteral("select ? as dm, ? as mc")
                                                  : QStringLiteral("select ?, ?"));
                        // The code is bound as the line spells it, not in lower case, so the join
                        // on p.kjdm matches however the account table writes it.
                        codeNames << row.Text(0) << *found;
                    }
                },
                &error)) {
            return;
        }
        // When no code has a name, a table of the same two columns without rows keeps the
        // statement valid; b.mc then reads as null.
        const QString joined = codes.isEmpty()
                                   ? QStringLiteral("select null as dm, null as mc where 0")
                                   : codes.join(QStringLiteral(" union all "));
        // The values are bound by position: the joined names stand before the where clause, so
        // codeNames must come before ids.
        if (!OpenQuery(lines, db,
                       QStringLiteral("select ") + select.join(u',') +
                           QStringLiteral(" from pzGL p left join (") + joined +
                           QStringLiteral(") b on p.kjdm = b.dm left join fzkmGL f1 on p.fzdm1 = "
                                          "f1.id left join fzkmGL f2 on p.fzdm2 = f2.id") +
                           inBlock,
                       codeNames + ids)) {
            // The query may be null here, and the reason is then left empty.
            error = lines ? lines->ErrorText() : QString();
            lines.reset();
            return;
        }
        // The statement has no order by, so rows are matched by id, the first field. Records count
        // from 1, which leaves 0 for a line not found: numbers 7, 5, 9 with rows 5, 9 give recNo
        // 0, 1, 2.
        QHash<qint64, int> at;
        for (int r = 1; r <= lines->RecordCount(); ++r) {
            at.insert(lines->ValueAt(r, 0).toLongLong(), r);
        }
        recNo.reserve(numbers.size());
        for (const qint64 number : numbers) {
            recNo.push_back(at.value(number, 0));
        }
        read = true;
    } catch (const std::bad_alloc&) {
        // Half-built results are dropped; read is still false, as it is set only after everything
        // else succeeded. Names already complete stay and can still be taken over.
        lines.reset();
        recNo.clear();
        error = NoMemoryText(false);
    }
}

LineBlocks::Taken LineBlocks::Take(Read block, size_t shown, QString* error) {
    if (block.order != order_ || block.first < 0 || static_cast<size_t>(block.first) >= shown) {
        return Taken::Stale;  // the lines shown are others since: the block is of other lines
    }
    // Done before looking at block.read: a read that failed after the accounts were loaded still
    // spares the next block that query.
    if (!names_ && block.names) {
        names_ = block.names;
    }
    if (Held(block.first)) {
        return Taken::Kept;  // read meanwhile
    }
    if (!block.read) {
        // Each failed block is listed once, however often its read fails.
        if (!Failed(block.first)) {
            failed_.push_back(block.first);
        }
        if (error != nullptr) {
            *error = block.error;
        }
        return Taken::Failed;
    }
    failed_.erase(std::remove(failed_.begin(), failed_.end(), block.first), failed_.end());
    auto kept = std::make_unique<Block>();
    kept->first = block.first;
    kept->numbers = std::move(block.numbers);
    kept->lines = std::move(block.lines);
    kept->recNo = std::move(block.recNo);
    // The front is the block used longest ago, since BlockOf moves each block it finds to the
    // back.
    if (blocks_.size() >= kKept) {
        blocks_.erase(blocks_.begin());
    }
    blocks_.push_back(std::move(kept));
    return Taken::Kept;
}

// Sets *row only when it returns a block, so callers start it at 0. The pointer holds until that
// block is dropped by Take, Forget or Renew.
const LineBlocks::Block* LineBlocks::BlockOf(int index, int* row) const {
    if (index < 0) {
        return nullptr;
    }
    const int first = FirstOf(index);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i]->first == first) {
            const auto at = static_cast<size_t>(index - first);
            if (at >= blocks_[i]->recNo.size()) {
                return nullptr;  // past the list's last line
            }
            if (i + 1 != blocks_.size()) {
                // Moves the found block to the back and keeps the others in order: A B C D with B
                // found becomes A C D B. From here on it is blocks_.back(), no longer blocks_[i].
                std::rotate(blocks_.begin() + static_cast<std::ptrdiff_t>(i),
                            blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, blocks_.end());
            }
            *row = blocks_.back()->recNo[at];
            return blocks_.back().get();
        }
    }
    return nullptr;
}

bool LineBlocks::Held(int index) const {
    int row = 0;
    return BlockOf(index, &row) != nullptr;
}

bool LineBlocks::Failed(int index) const {
    return index >= 0 && std::find(failed_.begin(), failed_.end(), FirstOf(index)) != failed_.end();
}

bool LineBlocks::Gone(int index) const {
    int row = 0;
    // Row 0 alone proves nothing, as it also stays 0 when no block is held; both conditions are
    // needed.
    return BlockOf(index, &row) != nullptr && row == 0;
}

void LineBlocks::Forget(const std::vector<qint64>& gone) {
    const auto showsGone = [&gone](const std::unique_ptr<Block>& block) {
        for (size_t i = 0; i < block->numbers.size() && i < block->recNo.size(); ++i) {
            // A line already read as gone does not count, so a block read again after the deletion
            // is not dropped a second time for the same numbers.
            if (block->recNo[i] != 0 &&
                std::binary_search(gone.begin(), gone.end(), block->numbers[i])) {
                return true;
            }
        }
        return false;
    };
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), showsGone), blocks_.end());
}

// An unheld, failed or deleted line gives the same invalid value; Held, Failed and Gone tell these
// cases apart.
QVariant LineBlocks::ValueAt(int index, int field) const {
    int row = 0;
    const Block* block = BlockOf(index, &row);
    return block != nullptr && row > 0 ? block->lines->ValueAt(row, field) : QVariant();
}

DbRecord LineBlocks::RecordAt(int index) const {
    int row = 0;
    const Block* block = BlockOf(index, &row);
    return block != nullptr && row > 0 ? block->lines->RecordAt(row) : DbRecord();
}

}  // namespace ScPz1
