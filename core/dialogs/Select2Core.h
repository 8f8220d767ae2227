#pragma once
// The generic picker's rules and its state for the run (unit MySelect2, window TfrmSelect2): the
// operator picks one record of a list that the caller names by a database file and a statement
// (the voucher-line descriptions zyGL of cwSys.mdb, the auxiliary items fz of one kind that may go
// with an account, all auxiliary items of an account set, the counter-party units of a journal
// line), by typing part of its code, pinyin code (py), wubi code (wb) or name (mc).  The caller
// names the fields of the columns 代码, 拼音, 五笔, 名称, 属性 and 类别 (kind, bh1); an empty name
// hides the column.  The picker remembers, per database and calling context (Key), the last
// confirmed search text and grid position.
//
// Calling protocol: the opener fills a Select2Request (the list, its columns and the set of the
// 增加 button) and runs the picker for it (RunSelect2, MySelect2.h); the Select2Result it gets
// back holds the chosen record's values when the operator confirmed one.  After the 增加 button's
// chart window was shown the picker raises the chart-changed notice (ChartChange::Items,
// ChartNotice.h).

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/DbQuery.h"
#include "core/dialogs/PickerCore.h"

// What an opener asks the generic picker for.
struct Select2Request {
    QString Key;     // Select2Key: "pzsr_zy", "pzsr_fz", "pzsr_rjz", ...
    QString DbFile;  // Select2DbFile (bare name: sysdata)
    QString Sql;     // Select2Sql: the statement listed
    QString Param1;  // Select2Param1, Select2Param2: its parameter values
    QString Param2;
    QString CodeField;                          // Select2CodeField: column 代码; empty: hidden
    QString PyField = QStringLiteral("py");     // Select2PyField: column 拼音
    QString WbField = QStringLiteral("wb");     // Select2WbField: column 五笔
    QString NameField = QStringLiteral("mc");   // Select2NameField: column 名称
    QString SxField = QStringLiteral("sx1");    // Select2SxField: column 属性; empty: hidden
    QString KindField = QStringLiteral("bh1");  // Select2KindField: column 类别; empty: hidden
    QString ZtName;  // Select2ZtName: the set for the 增加 button; empty: the one named last
};

// What the picker hands back: the chosen record's values when the operator confirmed one.
using Select2Result = PickerResult;

// The generic picker's state: the request it runs for, its confirmation and what it remembers
// between uses.
struct Select2Vars : Select2Request {
    int Ok = 0;           // Select2Ok: 1 after confirmation, else 0
    bool IsDemo = false;  // the demonstration switch of the unit
    QString LastDbFile;   // Select2LastDbFile: DbFile at the last confirmation
    QString LastKey;      // Select2LastKey: Key at the last confirmation
    QString LastKind;     // Select2LastKind: kind of the confirmed record
    QString LastSearch;   // Select2LastSearch: search text at the confirmation
    int TopRow = 1;       // Select2TopRow, Select2Row: grid position then
    int Row = 1;
    bool TipSeen = false;          // Select2TipSeen: cw.ini [First] First_select_fz existed
    std::unique_ptr<DbQuery> qry;  // qrySelect2: the list; after confirmation, the choice
};
// The generic picker's state for the program's run, held by this unit: every opener of the
// picker shares it, and it outlives the window (the remembered search and position, the list).
Select2Vars& Select2State();

// Before the picker is shown: takes the opener's request (an empty ZtName keeps the set named
// last) and clears the confirmation.
void Select2TakeRequest(const Select2Request& request);
// After it has closed: what it hands back to the opener.
Select2Result Select2TakeResult();

// The list the picker holds between uses: whether there is one, the database of the request it
// ran for last, and releasing the list (the next showing reads it anew).
bool Select2HoldsList();
QString Select2ListDbFile();
void Select2ReleaseList();

// cw.ini [First] key of the first-use explanation.
inline const QString kSelect2TipKey = QStringLiteral("First_select_fz");

// Reported when the list cannot be opened; %1 is the reason.
QString Select2OpenFailedText(const QString& reason);

// Resets every variable to its initial value and releases the list (tests).
void ResetSelect2();

// At the window's creation: keeps whether the first-use key is in cw.ini.
void Select2ReadTipSeen();

// The fields of grid columns 1 to 6 (代码, 拼音, 五笔, 名称, 属性, 类别).
QStringList Select2Fields();
// Column 1 to 6 is shown: the pinyin, wubi and name columns always, the others when named.
bool Select2ColumnShown(int col);
// The 增加 button is offered for lists of auxiliary items: the statement names fzkmGL.
bool Select2OffersSetButton();

// On showing, first: reads the list anew (the statement with Param1 and Param2).  False when it
// cannot be read: the list is released (nothing can be confirmed), with the reason in `*error`.
bool Select2OpenList(QString* error);

// On showing, after the list was read: forgets the remembered search and position when the
// database or the key differs from those of the last confirmation, and for "pzsr_fz" when the
// kind of the listed items differs from the kind confirmed last.
void Select2ApplyForgetting();

// Filters the list by the text as typed: a blank text lists every record, any other keeps the
// records whose code, pinyin, wubi or name field contains it.
void Select2Filter(const QString& text);

// The grid rows of the filtered list (columns 1 to 6; a hidden column's text is empty).
std::vector<QStringList> Select2Rows();

// The first shown data column of the grid: 1 (代码) when a code field is named, else 2 (拼音).
// Left on it takes the focus back to the search field.
int Select2FirstColumn();

// Confirmation of grid row `row` (1-based), with `topRow` the first visible row and `search` the
// text of the search field: positions the list on the record of that row (not on the first
// record that shares its name) and remembers the database, key, kind, search and position; Ok
// 1.  False, Ok 0 and nothing remembered, when there is no list, DbFile is empty, or the list has
// no such record: the window stays open.
bool Select2Confirm(int row, int topRow, const QString& search);

// As for the account picker.
bool Select2TipDue();
void Select2WriteTipKey();
