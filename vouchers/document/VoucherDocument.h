#pragma once
// The voucher being shown, entered or modified in voucher entry, without any widget: the header
// texts (year, month, day, number, attachments), the lines of the grid (VoucherLine), the mode,
// and the operations on them: loading a voucher from pzGL, starting a new one (with the offer to
// insert it before later numbers), deleting one (with the offer to close the gap), starting a
// modification, validating, saving and abandoning, and moving the month's numbers.  The entry
// window is a thin view over it; templates, imports, copies and generated vouchers fill its
// lines and save through the same Save().
//
// Messages and questions go through the message service (MessageService.h); rights through
// HasRight (MyPubStatus.h), which shows its own refusal.  Every write is one transaction
// (VoucherStore.h): a save that fails leaves the stored voucher as it was, keeps the lines and
// the mode as typed and says that saving failed.

#include <functional>
#include <vector>

#include <QString>

#include "core/base/ChartNotice.h"
#include "vouchers/document/VoucherLine.h"
#include "vouchers/document/VoucherStore.h"

struct VoucherFinding;

enum class VoucherMode { Browse = 0, Add = 1, Modify = 3 };

// The account set the vouchers belong to (its ztGL row).
struct VoucherSetInfo {
    QString dbFile;                     // PzSrDbFile: bare name under sysdata, or a full path
    QString zg, jz, sh;                 // supervisor dwzg, book-keeper dwjz, auditor dwsh
    int beginYear = 0, beginMonth = 0;  // the set's start month
    int jzYear = 0, jzMonth = 0;        // the bookkeeping month
};

// The cw.ini settings voucher entry reads (section RunParams).
struct VoucherSettings {
    QString pzOrder = QStringLiteral("0");      // PZOrder: "0" entry order, else debits first
    QString showMultiJD = QStringLiteral("0");  // ShowMultiJD: "0" shows the several-debits hint
};
// Reads PZOrder and ShowMultiJD from the cw.ini `iniName` (defaults when absent).
VoucherSettings ReadVoucherSettings(const QString& iniName);

// The header edits, as texts.
struct VoucherHeader {
    QString year, month, day, pzh, fjs;
};

// The message that tells the operator a save did not reach the books because the database could
// not be read or written; `reason` is the database layer's (see DbFailure.h).
QString SaveFailedText(const QString& reason);

class VoucherDocument {
public:
    VoucherDocument();

    // ---- the account set ----
    // Chooses the set: reads the lookups (accounts, items), clears the grid, browse mode.
    // False, with the reason, when the lookups cannot be read; the set stays chosen and lines
    // then show without names.
    bool SetAccountSet(const VoucherSetInfo& info, QString* error = nullptr);
    bool IsSetOpen() const { return !set_.dbFile.isEmpty(); }
    const VoucherSetInfo& SetInfo() const { return set_; }
    void SetSettings(const VoucherSettings& settings) { settings_ = settings; }
    const VoucherSettings& Settings() const { return settings_; }
    void SetStoreOptions(const VoucherStoreOptions& options) { storeOptions_ = options; }
    // Called when a save's write has committed, before the saved voucher is read back (tests let
    // another program copy act there).
    void SetAfterSaveWrite(std::function<void()> call) { afterSaveWrite_ = std::move(call); }
    // Reads the lookups again (after the chart or the items changed).
    bool ReloadLookups(QString* error = nullptr);
    // The notice that another window changed the set's chart of accounts or its items (the
    // entry window hands it on from ChartNotice.h): the names are read again when the next save
    // shows the saved voucher; after a change of the accounts the loaded voucher's stored rows
    // are read again at once (ReopenLoadedVoucher), since the change may have rewritten them.
    void ChartChanged(ChartChange change);
    // True from such a notice until the lookups are read again.
    bool LookupsStale() const { return lookupsStale_; }
    const VoucherLookups& Lookups() const { return lookups_; }

    // ---- header and mode ----
    VoucherHeader& Header() { return header_; }
    const VoucherHeader& Header() const { return header_; }
    VoucherMode Mode() const { return mode_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    const QString& ShownYear() const { return shownYear_; }
    const QString& ShownMonth() const { return shownMonth_; }
    const QString& ShownPzh() const { return shownPzh_; }
    // True when a voucher query is open (a voucher was looked up, even an empty number).
    bool HasLoadedQuery() const { return queryOpen_; }
    const std::vector<StoredVoucherRow>& StoredRows() const { return stored_; }
    // The shown voucher's signers and its period-end mark, from its first stored row (empty and
    // false when none is shown).
    struct Signers {
        QString zg, jz, sh, zd;
    };
    Signers ShownSigners() const;
    bool ShownIsAuto() const { return !stored_.empty() && stored_.front().IsAuto(); }

    // ---- the grid (rows are 1-based, as the grid numbers its lines) ----
    int LineCount() const { return static_cast<int>(lines_.size()); }
    VoucherLine& Line(int row) { return lines_.at(static_cast<size_t>(row - 1)); }
    const VoucherLine& Line(int row) const { return lines_.at(static_cast<size_t>(row - 1)); }
    QString Cell(int col, int row) const { return Line(row)[col]; }
    // Writes a cell as it is; no change mark.
    void SetCell(int col, int row, const QString& text) { Line(row)[col] = text; }
    // An edit of a line: writes the cell, marks the line "*" and the voucher modified.
    void EditCell(int col, int row, const QString& text);
    // A new empty line at the end (marked, as every new line); its row.
    int AppendLine();
    // Inserts an empty marked line before `row`.
    void InsertLine(int row);
    // Removes a line (its stored row is deleted by the next save); the line moving into its
    // place is marked.  The grid keeps one empty line.
    void DeleteLine(int row);
    // Drags line `from` to the place of line `to`: every line is marked, since every line's
    // position (XhinPzh) changes with it.
    void MoveLine(int from, int to);
    // Empties every line and goes back to one empty line.
    void ClearVoucher();
    // The cell that messages point the operator to.
    int CurrentRow() const { return curRow_; }
    int CurrentCol() const { return curCol_; }
    void SetCurrentCell(int col, int row) {
        curCol_ = col;
        curRow_ = row;
    }
    // Debit and credit totals of the lines (PzDebitTotal, PzCreditTotal).
    double DebitTotal() const;
    double CreditTotal() const;

    // ---- the line rules ----
    // Blank cells among columns 4, 5, 7-10, 13-16 of `row` become "0"; other rows are ignored.
    void FillEmptyNumbers(int row);
    // True when the line needs quantities, foreign amounts or journal data: its attribute is
    // "14", "4" or "2", or its item is in a foreign currency.
    bool LineNeedsAuxData(int row);
    // True when cell (col, row) is complete (columns 1-5; any other column false).
    bool CheckLineAuxData(int col, int row);

    // ---- validation ----
    // The checks of the whole voucher before it is written, in order (CheckVoucherLines,
    // VoucherValidation.h): shows what they found and asks their questions; the first stop
    // points the current cell at its line and returns false.  The lines the checks read are
    // taken as they read them: numbers filled, amounts rounded, the quantity and price of a side
    // without amount zeroed.
    bool ValidateVoucher();

    // ---- the record ----
    // Opens the rows of (year, month, pzh) unless they are already the loaded voucher (`force`
    // reads them again).  False, with the message to show, when they cannot be read: the voucher
    // then shows as empty.
    bool OpenVoucherQuery(const QString& year, const QString& month, bool force, const QString& pzh,
                          QString* error = nullptr);
    // Reads the rows of the loaded voucher again, by the key it was loaded with (not the header
    // as typed since: while a voucher is being modified, its stored rows must stay the ones the
    // save compares the grid with).  While a voucher is modified, the rows read are taken over
    // only when they differ from those loaded in the columns a change of the chart rewrites
    // (accounts, items, quantities): a voucher that another program copy changed otherwise stays
    // loaded as it was, and its save is refused.  Nothing is read while no voucher is loaded.
    bool ReopenLoadedVoucher(QString* error = nullptr);
    // Shows the opened rows: browse mode, the header from the first row, the lines.
    void ShowVoucher();
    // The header's year, month and number := the texts, then opens (forced) and shows.
    bool LoadVoucher(const QString& year, const QString& month, const QString& pzh,
                     QString* error = nullptr);

    // 新增一笔: needs right 52.  Offers to insert the new voucher before the later numbers.
    void BeginAdd();
    // 删除本笔: rights 53/54 by the preparer of the loaded voucher.  The voucher is deleted only
    // while it is stored as it was loaded: when another program copy changed, moved or deleted
    // it since, nothing is deleted and the operator is told to read it again.
    void DeleteVoucher();
    // 修改本笔: rights 55/56; a voucher made by the period end is refused.
    void BeginModify();
    // The signer dialog of a modification: confirmed (with its two boxes) or cancelled.  A
    // confirmation marks every line.
    void SetSignerChoice(bool confirmed, bool rewriteSigners, bool rewritePreparer);
    int SignerChoice() const { return modiZDResult_; }
    // 保存: the save sequence.  True when the voucher was written and is shown again.  False
    // when a check stopped it or the write failed (mode, header and lines as they were, the
    // amounts perhaps rounded by validation), and for a one-line voucher without an account,
    // which is discarded (in a modification its stored rows deleted).  A modification writes
    // only while the voucher is stored as it was loaded: when another program copy changed,
    // moved or deleted it since, nothing is written, the grid stays as typed and the operator
    // is told to read the voucher again.
    bool Save();
    // 放弃: asks, then clears; a modification reads the stored voucher again and shows it.
    void Cancel();
    // Moves the numbers of the header's month from `fromPzh` on: direction 0 up (insert),
    // 1 down (close a gap), and tells the operator the outcome.
    void ShiftVoucherNumbers(int fromPzh, int direction);

    // The values WriteVoucherRow writes for grid row `row` (header texts converted).  False,
    // with the reason, when a number does not convert.
    bool RowValues(int row, VoucherRowValues* values, QString* error) const;

private:
    // The key and the date a save writes, from the header as typed.
    struct SaveKey {
        int year = 0, month = 0, day = 0, pzh = 0;
        bool keyChanged = false;  // a modification moves the voucher to another key
    };

    // The loaded voucher: the key it was loaded by and its stored rows.
    LoadedVoucher Loaded() const;
    // The save's checks of the header: dates, the month against the set's months (asked), the
    // number and whether another voucher holds it; each failure is told and gives false.
    bool CheckHeaderForSave(bool modify, SaveKey* key);
    // Discards a voucher of one line without an account (deleting a modified one's stored
    // rows); always false, the save not being done.
    bool DiscardVoucherWithoutAccount(bool modify);
    // The rows the save writes; false (told) when a cell is no number.
    bool BuildVoucherWrite(bool modify, const SaveKey& key, VoucherWrite* write);
    // After a write: browse mode, the names read again after a chart-changed notice, the saved
    // voucher (the one holding row `savedRowId`, under its number now) shown and "保存成功！".
    void ShowSavedVoucher(qint64 savedRowId);
    // The document's lines as the checks read them up to `stop` (all of them without a stop).
    void TakeCheckedLines(const VoucherFinding* stop);
    void ResetLines();
    void Renumber();
    void FillLineFromStored(VoucherLine& line, const StoredVoucherRow& row) const;
    bool HasOwnOrOtherRight(int ownRight, int otherRight) const;
    void EndInBrowse();

    VoucherSetInfo set_;
    VoucherSettings settings_;
    VoucherStoreOptions storeOptions_;
    std::function<void()> afterSaveWrite_;
    VoucherLookups lookups_;
    bool lookupsStale_ = false;

    VoucherHeader header_;
    std::vector<VoucherLine> lines_;
    int curRow_ = 1;
    int curCol_ = 1;

    VoucherMode mode_ = VoucherMode::Browse;
    bool modified_ = false;
    QString shownYear_, shownMonth_, shownPzh_, origDay_, origFjs_;

    // The loaded voucher (qryPzLines): its key and stored rows.
    bool queryOpen_ = false;
    QString queryYear_, queryMonth_, queryPzh_;
    std::vector<StoredVoucherRow> stored_;

    int modiZDResult_ = 0;
    bool modiZDSigners_ = false;
    bool modiZDPreparer_ = false;
};
