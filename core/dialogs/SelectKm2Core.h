#pragma once
// The account picker's rules and its state for the run (unit MySelectKm2, window TfrmSelectKm2
// "科目选择"): the operator finds one leaf ledger account (kjkm) of an account set by typing part
// of its account code (dm), pinyin code (py), wubi code (wb) or full name (mc), and confirms it.
// The list is the saved query kjkmEndALL_sx of the account-set database: one record per leaf
// account, ordered by dm, with dm, py, wb, mc (names of every level joined by two blanks), sx1 (the
// name of the attribute), jc (level), lb (category), fx (balance side) and sx (attribute).
//
// Calling protocol: raise Requery in SelectKm2State() whenever the account set may differ from the
// one last listed; run the picker for a SelectKm2Request (the set's database and name;
// RunSelectKm2, MySelectKm2.h); the SelectKm2Result it hands back holds dm, mc, sx, lb, fx of the
// chosen account when the operator confirmed one.  After the set-up button's chart window was shown
// the picker raises the chart-changed notice (ChartChange::Accounts, ChartNotice.h), which voucher
// entry hands to its voucher document.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/DbQuery.h"
#include "core/dialogs/PickerCore.h"

// What an opener asks the account picker for.
struct SelectKm2Request {
    QString DbFile;  // SelectKm2DbFile: the account set's database (bare name: sysdata)
    QString ZtName;  // SelectKm2ZtName: the set's name, for the set-up button
};

// What the picker hands back: the chosen account's values when the operator confirmed one.
using SelectKm2Result = PickerResult;

// The account picker's state: the request it runs for, its confirmation and what it keeps
// between uses.
struct SelectKm2Vars : SelectKm2Request {
    bool Requery = true;     // SelectKm2Requery: reopen the list at the next showing
    int MaxLevel = 4;        // SelectKm2MaxLevel: 5 or more gives 30-pixel, wrapped rows
    int Ok = 0;              // SelectKm2Ok: 1 after confirmation, else 0
    bool IsDemo = false;     // the demonstration switch of the unit
    bool KeyUpArmed = true;  // SelectKm2KeyUpArmed: false ignores the next key release
    int TopRow = 1;          // SelectKm2TopRow: first visible grid row at the last confirmation
    int Row = 1;             // SelectKm2Row: current grid row at the last confirmation
    QString FilterText;      // the text the list is filtered by (empty: every account)
    bool TipSeen = false;    // SelectKm2TipSeen: cw.ini [First] First_select_kj existed
    std::unique_ptr<DbQuery> qry;  // qrySelectKm2: the list; after confirmation, the chosen record
};
// The account picker's state for the program's run, held by this unit: every opener of the
// picker shares it, and it outlives the window (the list, the search text, the grid position).
SelectKm2Vars& SelectKm2State();

// The list's statement.
inline const QString kSelectKm2Sql = QStringLiteral("SELECT * FROM kjkmEndALL_sx");
// The fields of grid columns 1 to 5 (代码, 拼音, 五笔, 名称, 属性).
inline const QStringList kSelectKm2Fields{QStringLiteral("dm"), QStringLiteral("py"),
                                          QStringLiteral("wb"), QStringLiteral("mc"),
                                          QStringLiteral("sx1")};
// The fields the typed text searches.
inline const QStringList kSelectKm2SearchFields{QStringLiteral("dm"), QStringLiteral("py"),
                                                QStringLiteral("wb"), QStringLiteral("mc")};
// cw.ini [First] key of the first-use explanation.
inline const QString kSelectKm2TipKey = QStringLiteral("First_select_kj");

// Reported when the list cannot be opened; %1 is the reason.
QString SelectKm2OpenFailedText(const QString& reason);

// Resets every variable to its initial value and releases the list (tests).
void ResetSelectKm2();

// Before the picker is shown: takes the opener's request and clears the confirmation.
void SelectKm2TakeRequest(const SelectKm2Request& request);
// After it has closed: what it hands back to the opener.
SelectKm2Result SelectKm2TakeResult();

// At the window's creation: keeps whether the first-use key is in cw.ini.
void SelectKm2ReadTipSeen();

enum class ListOpen {
    Kept,    // no reopening was asked for: the list stays as it was
    Opened,  // the list was read anew; Requery is cleared
    Failed,  // the list could not be read: it is released (nothing can be confirmed) and Requery
             // stays raised so that the next showing tries again; `*error` holds the reason
};

// On showing, first: reopens the list from DbFile when Requery is raised or `force` is set; a list
// read anew is unfiltered.
ListOpen SelectKm2OpenList(bool force, QString* error);

// Filters the list by the text as typed (an empty text lists every account; a text of blanks
// keeps the accounts with a value beginning with those blanks).  False, and nothing done, when
// the list is filtered by that text already or there is no list: the grid needs no rebuilding.
bool SelectKm2Filter(const QString& text);

// The grid rows of the filtered list (columns 1 to 5).
std::vector<QStringList> SelectKm2Rows();

// The row (1-based) of the filtered list whose account code is `text` exactly, as typed: the row
// a code typed whole makes current, though accounts whose codes hold it come before it in code
// order ("4001" is 4001 实收资本, not 1504001 其他权益工具投资 成本).  0 when no account listed has
// that code.
int SelectKm2CodeRow(const QString& text);

// Data-row height of the grid: 20, or 30 when MaxLevel is 5 or more.
int SelectKm2RowHeight();

// Confirmation of grid row `row` (1-based) showing the code `code`, with `topRow` the first
// visible row: positions the list on that account and sets Ok to 1, TopRow and Row.  False, with
// Ok 0 and nothing remembered, when there is no list or the row shows no account of it (an empty
// list, an unmatched code): the window stays open.
bool SelectKm2Confirm(int row, int topRow, const QString& code);

// Showing: true when the first-use explanation is due (not during the demonstration, and the
// key was missing when the window was created).
bool SelectKm2TipDue();
// Writes the first-use key ("1") unless cw.ini already has it.  A failed write is not reported:
// the explanation then shows again next time.
void SelectKm2WriteTipKey();

// A key release in the search field: false when it is to be ignored (and the next one is not).
bool SelectKm2TakeKeyUp();
