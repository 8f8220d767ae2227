/*
 * Writes the details and the order of account sets to ztGL in cwSys.mdb. The field table drives
 * the reading of a stored row, the field checks and the final UPDATE, so the edits, the stored
 * values and the table share one order. SaveZtModi compares the edits with the stored row, decides
 * what to write, checks it, and then writes order and details in one transaction. It learns of a
 * drag only from the run-wide marks, read at its start and cleared after the commit. SaveZtOrder
 * and ReorderZt just build pairs of ID and key and hand them to a common writer.
 */
#include "accountsets/upkeep/ZtModiCore.h"

#include "accountsets/sets/NameCodes.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"

namespace {

// Always returns false, so a caller can store the reason and leave in one expression; a null
// `error` drops the reason.
bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// A timeout of 0 or more opens with that wait for another copy's lock; a negative one, the default
// of the public functions, uses the plain Open.
bool OpenSys(DbConnection& conn, int busyTimeoutMs, QString* error) {
    const QString full = GetDbFullName(QStringLiteral("cwSys.mdb"));
    const bool open = busyTimeoutMs >= 0 ? conn.OpenWaiting(full, busyTimeoutMs) : conn.Open(full);
    return open || Fail(error, conn.ErrorText());
}

// Writes xh of each (ID, key) in one transaction.
bool WriteOrderKeys(const std::vector<std::pair<qint64, QString>>& keys, QString* error,
                    int busyTimeoutMs) {
    DbConnection sys;
    if (!OpenSys(sys, busyTimeoutMs, error)) {
        return false;
    }
    DbTransaction tx(sys);
    if (!tx.IsActive()) {
        return Fail(error, tx.ErrorText());
    }
    for (const auto& [id, key] : keys) {
        // The values are bound in the order of the question marks, key before ID. Leaving here
        // skips Commit, so keys written earlier in the loop are not kept on their own.
        if (!sys.Exec(QStringLiteral("UPDATE ztGL SET xh = ? WHERE ID = ?"), {key, id}, error)) {
            return false;
        }
    }
    return tx.Commit() || Fail(error, tx.ErrorText());
}

// Turns the displayed order into keys by looking up each name. An item without a matching row is
// skipped but still uses up its position: for A, X, B with X unknown, A gets "00000000" and B
// "00000002". The gap does no harm, since only the order of the keys counts.
std::vector<std::pair<qint64, QString>> OrderKeysOfList(const QStringList& items,
                                                        const std::vector<ZtListRow>& rows) {
    std::vector<std::pair<qint64, QString>> keys;
    for (int i = 0; i < items.size(); ++i) {
        for (const ZtListRow& row : rows) {
            if (row.mc == items.at(i)) {
                keys.emplace_back(row.id, ZtOrderKey(i));
                break;
            }
        }
    }
    return keys;
}

}  // namespace

// The table is built on the first call and lives to the end of the run, so the reference stays
// valid. SaveZtModi relies on the name being at index 0 and the company at index 1. Beyond Edit9
// the index and the edit number part ways: Edit11 is at index 10. The column names are pasted into
// SQL text, so they must stay plain column names of ztGL.
const std::vector<ZtDetailField>& ZtDetailFields() {
    static const QString kSigner =
        QStringLiteral("不能超过四个汉字；在制作报表时，你可能需要该信息；本项可以不填");
    static const std::vector<ZtDetailField> fields{
        {"Edit0", "Label0", QStringLiteral("账套名称"), "mc", 20,
         QStringLiteral("账套名称不能与其他账套的名称重复；不能超过10个汉字；本项必须填写")},
        {"Edit1", "Label1", QStringLiteral("单位名称"), "dwmc", 50,
         QStringLiteral(
             "单位名称将被用于凭证/账簿/报表的某些地方；不能超过25个汉字；本项必须填写")},
        {"Edit2", "Label2", QStringLiteral("单位主管"), "dwzg", 8, kSigner},
        {"Edit3", "Label3", QStringLiteral("会计主管"), "dwkj", 8, kSigner},
        {"Edit4", "Label4", QStringLiteral("审核人"), "dwsh", 8,
         QStringLiteral(
             "[ 审核人 ] 将被作为凭证的审核人自动写入凭证；不能超过四个汉字；本项可以不填")},
        {"Edit5", "Label5", QStringLiteral("记帐人"), "dwjz", 8,
         QStringLiteral("不能超过四个汉字；本项可以不填")},
        {"Edit6", "Label6", QStringLiteral("单位地址"), "address", 50,
         QStringLiteral("不能超过25个汉字；本项可以不填")},
        {"Edit7", "Label7", QStringLiteral("邮编"), "post", 6,
         QStringLiteral("不能超过 6个数字；本项可以不填")},
        {"Edit8", "Label8", QStringLiteral("电话"), "tel", 20,
         QStringLiteral("不能超过20个数字或符号；本项可以不填")},
        {"Edit9", "Label9", QStringLiteral("传真"), "fax", 20,
         QStringLiteral("不能超过20个数字或符号；本项可以不填")},
        {"Edit11", "Label11", QStringLiteral("开户行"), "bankDetail", 30,
         QStringLiteral("不能超过15个汉字；本项可以不填")},
        {"Edit12", "Label12", QStringLiteral("银行账号"), "bankNumber", 30,
         QStringLiteral("不能超过30个数字或符号；本项可以不填")},
        {"Edit13", "Label13", QStringLiteral("备注"), "bz", 20,
         QStringLiteral("不能超过10个汉字；本项可以不填")},
    };
    return fields;
}

// The result lines up index by index with the edits, which lets SaveZtModi compare the two lists
// as a whole.
QStringList ZtDetailValues(const DbRecord& row) {
    QStringList values;
    for (const ZtDetailField& field : ZtDetailFields()) {
        values << row.AsString(QString::fromLatin1(field.column));
    }
    return values;
}

// Hands out a reference to the single shared object, so a change made through it is seen by every
// later caller.
ZtOrderMarks& ZtRunOrderMarks() {
    static ZtOrderMarks marks;
    return marks;
}

// The fixed width makes text comparison agree with number order: position 2 gives "00000002",
// which sorts before "00000010", while a bare "2" would sort after "10".
QString ZtOrderKey(int position) {
    return QStringLiteral("%1").arg(position, 8, 10, QLatin1Char('0'));
}

// Subtracting turns the direction round without a second sort: ID 12 gives "00000012" ascending
// and "00999987" descending, where ID 13 gives the smaller "00999986" and so comes first.
QString ZtCreationOrderKey(qint64 id, bool ascending) {
    return QStringLiteral("%1").arg(ascending ? id : 999999 - id, 8, 10, QLatin1Char('0'));
}

// Eight zeros are added before the cut, so even an empty code yields a full key; a code "ABC"
// becomes "ABC00000".
QString ZtPinyinOrderKey(const QString& mc) {
    const QString code = GetPyCode(mc, 1, 8) + QStringLiteral("00000000");
    return code.left(8);
}

bool SaveZtOrder(const QStringList& items, const std::vector<ZtListRow>& rows, QString* error,
                 int busyTimeoutMs) {
    return WriteOrderKeys(OrderKeysOfList(items, rows), error, busyTimeoutMs);
}

// Any mode other than 1 takes the pinyin key. Neither mark of ZtRunOrderMarks is read or changed
// here; the direction comes in as a parameter.
bool ReorderZt(int mode, bool idAscending, const std::vector<ZtListRow>& rows, QString* error,
               int busyTimeoutMs) {
    std::vector<std::pair<qint64, QString>> keys;
    for (const ZtListRow& row : rows) {
        keys.emplace_back(
            row.id, mode == 1 ? ZtCreationOrderKey(row.id, idAscending) : ZtPinyinOrderKey(row.mc));
    }
    return WriteOrderKeys(keys, error, busyTimeoutMs);
}

ZtModiSaveResult SaveZtModi(const ZtModiSaveInput& input, int busyTimeoutMs) {
    using Kind = ZtModiSaveResult::Kind;
    ZtModiSaveResult result;
    result.edits = input.edits;
    if (!input.selected || input.dbname.isEmpty()) {
        ShowInformation(ZtModiText::kChooseSet);
        return result;
    }
    const auto& fields = ZtDetailFields();
    // Taken once, so that the whole save works from one answer even though the mark is cleared
    // near the end.
    const bool orderChanged = ZtRunOrderMarks().orderChanged;
    // Shows the message, marks the result as failed and returns a copy of it, so every error path
    // can be a single return. The edits in that copy are the ones `result` holds at that moment.
    auto failed = [&](const QString& why) {
        ShowError(DbFailureText(ZtModiText::kSaveFailed, why));
        result.kind = Kind::Failed;
        return result;
    };

    DbConnection sys;
    QString why;
    if (!OpenSys(sys, busyTimeoutMs, &why)) {
        return failed(why);
    }
    std::unique_ptr<DbQuery> stored;
    if (!OpenQueryInConn(stored, sys, QStringLiteral("select * from ztGL where ID = ?"),
                         {input.id})) {
        return failed(stored->ErrorText());
    }
    if (stored->RecordCount() == 0) {
        return failed(QStringLiteral("该账套已不存在"));
    }
    QStringList edits = input.edits;
    // Pads a short list with empty texts, so the fixed indexes below exist and the comparison with
    // the stored row covers all the fields.
    while (edits.size() < static_cast<qsizetype>(fields.size())) {
        edits << QString();
    }
    // Only the name and the company are trimmed, and before the comparison: blanks typed around an
    // unchanged name do not count as a change, but blanks in the stored name do.
    edits[0] = edits[0].trimmed();
    edits[1] = edits[1].trimmed();
    // After a drag the details are saved too only when they were changed.
    const bool saveDetails = !orderChanged || edits != ZtDetailValues(stored->Record());
    // When only the order is saved, this block is skipped: no field can refuse the save, and the
    // caller gets its edits back untouched.
    if (saveDetails) {
        result.edits = edits;
        if (!CheckStrInput(fields[0].caption, edits[0], kCharAny, 4, -1, QStringLiteral("-1"),
                           QStringLiteral("-1"))) {
            result.kind = Kind::Refused;
            result.focusField = 0;
            return result;
        }
        if (!CheckStrInput(fields[1].caption, edits[1], kCharAny, 8, -1, QStringLiteral("-1"),
                           QStringLiteral("-1"))) {
            result.kind = Kind::Refused;
            result.focusField = 1;
            return result;
        }
    }

    // Begun only after the field checks, so that a refused name or company never takes the lock.
    DbTransaction tx(sys);
    if (!tx.IsActive()) {
        return failed(tx.ErrorText());
    }
    if (saveDetails) {
        // Under the write lock: no copy can take the name between the test and the save.
        std::unique_ptr<DbQuery> all;
        if (!OpenQueryInConn(all, sys, QStringLiteral("select ID, mc from ztGL"))) {
            return failed(all->ErrorText());
        }
        for (all->First(); !all->Eof(); all->Next()) {
            // The set's own row is left out, otherwise saving without renaming would be refused.
            // Both sides are trimmed, so a stored "A " blocks a new "A".
            if (all->AsInt64(QStringLiteral("ID")) != input.id &&
                all->AsString(QStringLiteral("mc")).trimmed() == edits[0]) {
                ShowInformation(ZtModiText::kSameName);
                result.kind = Kind::Refused;
                result.focusField = 0;
                return result;
            }
        }
    }
    // Written in the same transaction as the details: a later failure in the details also takes
    // back the new order, and the mark stays set for the next attempt.
    if (orderChanged) {
        for (const auto& [id, key] : OrderKeysOfList(input.items, input.rows)) {
            if (!sys.Exec(QStringLiteral("UPDATE ztGL SET xh = ? WHERE ID = ?"), {key, id}, &why)) {
                return failed(why);
            }
        }
    }
    if (saveDetails) {
        // The lists grow in step, since values are bound by position: py, wb, the thirteen columns
        // and last the ID, sixteen in all. A column added to one list must be added to the other
        // at the same place.
        QStringList sets{QStringLiteral("py = ?"), QStringLiteral("wb = ?")};
        QVariantList values{ZtPyCode(edits[0]), ZtWbCode(edits[0])};
        for (size_t i = 0; i < fields.size(); ++i) {
            sets << QString::fromLatin1(fields[i].column) + QStringLiteral(" = ?");
            values << edits[static_cast<qsizetype>(i)];
        }
        values << input.id;
        if (!sys.Exec(QStringLiteral("UPDATE ztGL SET ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE ID = ?"),
                      values, &why)) {
            return failed(why);
        }
        // An UPDATE that matches no row is not an SQL error, so the count is what reveals a set
        // deleted since its row was read above.
        if (sys.ChangedRows() != 1) {
            return failed(QStringLiteral("该账套已不存在"));
        }
    }
    if (!tx.Commit()) {
        return failed(tx.ErrorText());
    }
    result.kind = Kind::Saved;
    result.orderSaved = orderChanged;
    result.detailsSaved = saveDetails;
    if (orderChanged) {
        // Cleared only after the commit; clearing it earlier would lose the pending order when the
        // save fails.
        ZtRunOrderMarks().orderChanged = false;
        ShowInformation(ZtModiText::kOrderSaved);
    }
    if (saveDetails) {
        ShowInformation(ZtModiText::kSaved);
    }
    return result;
}
