#pragma once
// The rules of the opening balances (yeGL) without widgets: the eight figures of one account and
// item at the set's start month, their classification and balance relation (YeEntryData modes
// 0 and 1), the validity codes 非法(01)..(09) with the explanations the entry window TfrmJcYe2
// shows (ValidateYeEntry), the save of one combination (YeEntryData mode 2) and the full check
// of all stored rows (全面检测) with its report.
//
// Balances are signed on the account's normal side fx (0 debit, 1 credit):
//   debit side   JE = ncJE + jfjeLJ - dfjeLJ
//   credit side  JE = ncJE - jfjeLJ + dfjeLJ
// amounts compared in cents, quantities (or foreign amounts) to 4 decimals.  A set that starts in
// January has no movements before its start: its JE is ncJE and its SL is ncSL.
//
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/base/Codes.h"

class DbConnection;

// The item kind (bh of fzkmGL) whose items serve an account of attribute `kjsx` in the entry
// window's item list; -1 for (无) and values outside the list.
int YeItemBhOfAttribute(int kjsx);

// The eight figures as read from the edits: amounts nc, jf, df, yc and quantities nc2 .. yc2.
struct YeFigures {
    double nc = 0, jf = 0, df = 0, yc = 0;
    double nc2 = 0, jf2 = 0, df2 = 0, yc2 = 0;
};

// The edits' texts in the order edtNC1, edtJF1, edtDF1, edtYC1, edtNC2, edtJF2, edtDF2, edtYC2.
// An empty or non-numeric text counts as 0; amounts are rounded to 2 decimals, quantities to 4.
YeFigures YeFiguresOfTexts(const QStringList& texts);

// The first edit text that is not a number (refused with its message from the input checks),
// as its index 0..7, or -1 when every non-empty text is a number with at most 2 (amounts) or 4
// (quantities) decimals.  `captions` name the eight edits in the messages.
int CheckYeTexts(const QStringList& texts, const QStringList& captions);

// Which figures of a combination are not zero (YeEntryData mode 0, whose numbers these are).
enum class YeFigureClass : int {
    AllZero = 0,
    QuantitiesOnly = 1,
    AmountsOnly = 2,
    Both = 3,
};
YeFigureClass YeClassify(const YeFigures& f);

// Which of the two balance relations (amounts, quantities) the figures keep (YeEntryData mode 1,
// whose numbers these are).
enum class YeRelation : int {
    Neither = 0,
    QuantitiesOnly = 1,
    AmountsOnly = 2,
    Both = 3,
};
// Always Both for a set that starts in January.  `side` is the account's fx.
YeRelation YeBalanceRelation(const YeFigures& f, Fx side, bool januaryStart);

// What ValidateYeEntry knows of the selected combination.
struct YeSelection {
    bool accountSelected = false;
    bool accountIllegal = false;  // a code with stored rows that is no leaf account
    int attribute = 0;            // A: sx of the account
    bool itemTreeHasNodes = false;
    bool itemSelected = false;
    bool itemIllegal = false;  // an item of another kind with a stored row for the account
    int currentFlag = 0;       // F: the item's sx now
    int storedFlag = 0;        // S: fzsx of its stored row (else F)
    YeFigureClass classification = YeFigureClass::AllZero;  // YeClassify
    YeRelation relation = YeRelation::Both;                 // YeBalanceRelation
};

// The first validity code that applies (1..9), or 0 when the combination is valid.  An
// unselected account gives -1 (nothing to explain).
int YeValidityCode(const YeSelection& s);

// The block of lines Memo1 shows for `code`: mode 0 while browsing, mode 1 before saving (06, 07
// and 08 shortened).  `itemSelected` picks the wording of 08.
QStringList YeValidityBlock(int code, int mode, bool itemSelected);

// The row written by a save.
struct YeRowKey {
    int year = 0;
    int month = 0;
    QString kjdm;
    qint64 fzdm1 = 0;  // 0 without item
    int kjsx = 0;
    int fzsx = 0;
};

// YeEntryData mode 2 on the set's database, in one transaction: all-zero figures delete the
// combination's rows of the start year; otherwise its row is updated (or appended) with the
// rounded figures (JE := ncJE and SL := ncSL for a January start), and further rows of the same
// year, account and item — which would count the balance twice — are removed.  False, with the
// reason, when anything failed; nothing is then changed.
bool SaveYeEntry(const QString& dbFile, const YeRowKey& key, const YeFigures& f, bool januaryStart,
                 QString* error);

// Appends the row of one combination on the caller's connection (inside its transaction): the
// figures rounded (amounts to 2 decimals, quantities to 4), JE := ncJE and SL := ncSL and no
// movements for a January start, as SaveYeEntry stores them.  The workbook import of opening
// balances writes through it.  False, with the reason, when the database refuses the row.
bool AppendYeRow(DbConnection& conn, const YeRowKey& key, const YeFigures& f, bool januaryStart,
                 QString* error);

// ---- the full check (全面检测) ----

struct YeCheckRow {
    qint64 id = 0;
    QString kjdm;
    qint64 fzdm1 = 0;
    int kjsx = 0;
    int fzsx = 0;
    YeFigures f;  // as stored, not rounded
};
struct YeCheckAccount {
    QString dm;
    QString mc;
    int fx = 0;
    int sx = 0;
};
struct YeCheckItem {
    qint64 id = 0;
    QString mc;
    int sx = 0;
};

struct YeCheckOutcome {
    bool faulty = false;  // stopped at a row; `message` names it
    QString message;      // the fault or the report
    // Rows whose stored attribute is to become the account's current one (pairs 1/2, 3/4, 13/14),
    // found before the check stopped: (yeGL ID, new kjsx).
    std::vector<std::pair<qint64, int>> repairs;
};

// Checks the rows in order (stopping at the first faulty one) and writes the report.
YeCheckOutcome CheckYeRows(const std::vector<YeCheckRow>& rows,
                           const std::vector<YeCheckAccount>& accounts,
                           const std::vector<YeCheckItem>& items);

// The message when the start year has no rows.
QString YeEmptyText();

// Reads the start year's rows, the leaf accounts (kjkmEndALL) and the items of the set's database
// and checks them; the silent attribute repairs are written in one transaction.  False, with the
// reason, when reading or the repair failed (the repair then changed nothing).  An empty year
// gives `*outcome` with YeEmptyText().
bool RunYeCheck(const QString& dbFile, int year, YeCheckOutcome* outcome, QString* error);
