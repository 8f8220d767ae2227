/*
 * Stores reusable sets of voucher lines in the account-set database and turns them back into lines
 * of an open voucher. Listing and reading use a query that opens the database itself; saving and
 * deleting hold a VoucherToolConnection and run their statements in one transaction. A list item
 * carries the template's number behind its name, so the item alone yields the number to read by
 * and the name DeleteVoucherTemplate compares before deleting. ReadTemplateLines completes the
 * stored columns from the lookups, and LoadTemplateLines copies the result into the document
 * without touching the database.
 */
#include "vouchers/document/VoucherTemplates.h"

#include <algorithm>
#include <set>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherDocument.h"
#include "vouchers/document/VoucherToolWrite.h"

namespace {

constexpr int kNameLength = 20;  // pzmodelMcGL.mc is Text(20)

void SetError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

}  // namespace

bool ReadVoucherTemplates(const QString& dbFile, std::vector<VoucherTemplateHeader>* list,
                          QString* error) {
    list->clear();
    DbQuery q;
    // Saving does not look for a name already in use, so id settles the order of templates that
    // share one.
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT bh, mc FROM pzmodelMcGL ORDER BY mc COLLATE GBK, id"))) {
        SetError(error, q.ErrorText());
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        list->push_back({q.AsInt(QStringLiteral("bh")), q.AsString(QStringLiteral("mc"))});
    }
    return true;
}

QString TemplateListItem(const VoucherTemplateHeader& header) {
    // The number is formatted on its own before it is joined, so a "%1" inside a name stays plain
    // text. Number 7 becomes 99 spaces and "7".
    return header.mc + QStringLiteral("%1").arg(header.bh, 100);
}

int TemplateNumberOfItem(const QString& item) {
    // For number 7 the last five characters are four spaces and "7", which trim to 7; text that is
    // not a number gives 0.
    return item.right(5).trimmed().toInt();
}

QString TemplateNameOfItem(const QString& item) {
    // Cuts exactly the 100 characters TemplateListItem appends, so both widths must change
    // together. An item shorter than that gives an empty name.
    return item.left(std::max<qsizetype>(0, item.size() - 100));
}

int SmallestFreeTemplateNumber(const std::vector<int>& used) {
    // The set drops duplicates and makes each lookup cheap. With 1, 2 and 4 used the result is 3;
    // numbers outside the range block nothing.
    const std::set<int> taken(used.begin(), used.end());
    for (int bh = 1; bh <= kMaxVoucherTemplates; ++bh) {
        if (!taken.count(bh)) {
            return bh;
        }
    }
    return 0;
}

TemplateSaveResult SaveVoucherTemplate(const QString& dbFile, const QString& name,
                                       const std::vector<StoredVoucherRow>& storedRows, int* bh,
                                       const VoucherStoreOptions& options) {
    if (storedRows.empty()) {
        return TemplateSaveResult::NothingToSave;
    }
    // Trimmed before the cut, so leading blanks do not use up the 20 characters, and a name of
    // blanks only is refused below as empty.
    const QString mc = name.trimmed().left(kNameLength);
    if (mc.isEmpty()) {
        ShowInformation(QStringLiteral("模板名称不能为空！"));
        return TemplateSaveResult::EmptyName;
    }
    auto fail = [](const QString& reason) {
        ShowError(DbFailureText(QStringLiteral("模板没有保存！"), reason));
        return TemplateSaveResult::Failed;
    };
    QString error;
    // Declared before the transaction and therefore destroyed after it: the transaction refers to
    // this connection, and the lock wait is put back only once the transaction object is gone.
    VoucherToolConnection held;
    if (!held.Open(dbFile, options, &error)) {
        return fail(error);
    }
    DbConnection& conn = held.Conn();
    // The number is chosen under the write lock: two program copies never take the same one.
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return fail(tx.ErrorText());
    }
    std::vector<int> used;
    {
        DbQuery q;
        if (!q.Open(conn, QStringLiteral("SELECT bh FROM pzmodelMcGL"))) {
            return fail(q.ErrorText());
        }
        for (q.First(); !q.Eof(); q.Next()) {
            used.push_back(q.AsInt(QStringLiteral("bh")));
        }
    }
    const int number = static_cast<int>(used.size()) >= kMaxVoucherTemplates
                           ? 0
                           : SmallestFreeTemplateNumber(used);
    if (number == 0) {
        // Nothing has been written yet; the transaction ends before the message so that the write
        // lock is not held while it is shown.
        tx.Rollback();
        ShowInformation(QStringLiteral("现有模板已经达到 255 个了！无法再增加了！"));
        return TemplateSaveResult::Full;
    }
    if (!conn.Exec(QStringLiteral("INSERT INTO pzmodelMcGL (bh, mc) VALUES (?, ?)"), {number, mc},
                   &error)) {
        return fail(error);
    }
    for (const StoredVoucherRow& row : storedRows) {
        QVariantList values{number};
        // These names must keep the order of the columns after bh in the INSERT below, because the
        // values are bound by position.
        for (const char* column :
             {"zy", "kjdm", "fzdm1", "qtxx1", "jfSL", "jfDJ", "jfJE", "dfSL", "dfDJ", "dfJE"}) {
            values << row.Value(QString::fromLatin1(column));
        }
        if (!conn.Exec(QStringLiteral("INSERT INTO pzmodelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, "
                                      "jfDJ, jfJE, dfSL, dfDJ, dfJE) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values, &error)) {
            return fail(error);
        }
    }
    if (!tx.Commit()) {
        return fail(tx.ErrorText());
    }
    // Set only after the commit, so a caller never receives the number of a template that was not
    // stored.
    if (bh) {
        *bh = number;
    }
    ShowInformation(QStringLiteral("增加成功！"));
    return TemplateSaveResult::Saved;
}

bool ReadTemplateLines(const QString& dbFile, int bh, const VoucherLookups& lookups,
                       std::vector<VoucherLine>* lines, QString* error) {
    lines->clear();
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT * FROM pzmodelDyGL WHERE bh = ? ORDER BY id"), {bh})) {
        SetError(error, q.ErrorText());
        return false;
    }
    // Turns a stored value into cell text: null becomes an empty cell, and a floating-point value
    // goes through NumberCellText, the form the voucher checks also write.
    auto text = [&q](const char* column) {
        const QVariant v = q.Value(QString::fromLatin1(column));
        if (v.isNull()) {
            return QString();
        }
        return v.typeId() == QMetaType::Double ? NumberCellText(v.toDouble()) : v.toString();
    };
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        VoucherLine line;
        line[kColLineNo] = QString::number(++n);
        line[kColZy] = text("zy");
        line[kColKjdm] = text("kjdm");
        const auto account = lookups.accounts.constFind(line[kColKjdm]);
        if (account != lookups.accounts.constEnd()) {
            line[kColKmName] = account->mc;
            line[kColKjSx] = account->sx;
            // The stored attribute is set equal to the current one, so a line just read shows no
            // difference to the attribute comparison in CheckEachLine.
            line[kColStoredKjSx] = account->sx;
            line[kColKmLb] = account->lb;
            line[kColKmFx] = account->fx;
        }
        line[kColFzdm1] = text("fzdm1");
        const auto item = lookups.items.constFind(q.AsInt64(QStringLiteral("fzdm1")));
        if (item != lookups.items.constEnd()) {
            line[kColFzName] = item->mc;
            line[kColFzSx] = item->sx;
            line[kColStoredFzSx] = item->sx;
        }
        line[kColJfJE] = text("jfJE");
        line[kColDfJE] = text("dfJE");
        line[kColQtxx1] = text("qtxx1");
        line[kColJfSL] = text("jfSL");
        line[kColJfDJ] = text("jfDJ");
        line[kColDfSL] = text("dfSL");
        line[kColDfDJ] = text("dfDJ");
        line[kColMark] = QStringLiteral("*");
        lines->push_back(line);
    }
    return true;
}

void LoadTemplateLines(VoucherDocument& doc, const std::vector<VoucherLine>& lines) {
    if (lines.empty()) {
        return;
    }
    size_t next = 0;
    int row = 0;
    // A template of three lines loaded into a one-line voucher overwrites row 1 and appends two; a
    // voucher with more lines gets all three appended.
    if (doc.LineCount() == 1) {
        row = 1;  // the starting line is replaced, whatever it holds
    } else {
        row = doc.AppendLine();
    }
    for (;;) {
        for (int col = 1; col < kVoucherColCount; ++col) {
            doc.SetCell(col, row, lines[next][col]);
        }
        doc.SetCell(kColMark, row, QStringLiteral("*"));
        // Tested before appending, so no empty line is left after the last template line.
        if (++next == lines.size()) {
            break;
        }
        row = doc.AppendLine();
    }
    doc.SetModified(true);
}

TemplateDeleteResult DeleteVoucherTemplate(const QString& dbFile, int bh, const QString& name,
                                           QString* error, const VoucherStoreOptions& options) {
    VoucherToolConnection held;
    if (!held.Open(dbFile, options, error)) {
        return TemplateDeleteResult::Failed;
    }
    DbConnection& conn = held.Conn();
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        SetError(error, tx.ErrorText());
        return TemplateDeleteResult::Failed;
    }
    DbQuery header;
    if (!header.Open(conn, QStringLiteral("SELECT mc FROM pzmodelMcGL WHERE bh = ?"), {bh})) {
        SetError(error, header.ErrorText());
        return TemplateDeleteResult::Failed;
    }
    // Read in the same transaction as the deletes, so the name checked is that of the row deleted.
    // Changed leaves `*error` unset, since nothing failed.
    if (header.RecordCount() != 1 || header.AsString(QStringLiteral("mc")) != name) {
        return TemplateDeleteResult::Changed;
    }
    // If deleting the lines fails, the header delete is not attempted and the commit is not
    // reached.
    if (!conn.Exec(QStringLiteral("DELETE FROM pzmodelDyGL WHERE bh = ?"), {bh}, error) ||
        !conn.Exec(QStringLiteral("DELETE FROM pzmodelMcGL WHERE bh = ?"), {bh}, error)) {
        return TemplateDeleteResult::Failed;
    }
    if (!tx.Commit()) {
        SetError(error, tx.ErrorText());
        return TemplateDeleteResult::Failed;
    }
    return TemplateDeleteResult::Deleted;
}
