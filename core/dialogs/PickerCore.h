#pragma once
// The rules the two pickers share (the account picker TfrmSelectKm2 and the generic picker
// TfrmSelect2, windows in which the operator finds one record of a list by typing part of its
// code, pinyin code, wubi code or name): which records a typed text keeps, the texts of the grid
// rows, the remembered grid position, positioning the list on the confirmed row, the first-use
// explanation's key in cw.ini and the message when a list cannot be opened.
//
// The search is a predicate over the records already read (DbQuery::SetFilter); the typed text is
// never made into SQL or filter-expression text, so a quote, "%" or "_" is just a character.
// Letters compare without regard to case: the stored search codes are lower case, and the hint
// of the windows spells them in capitals ("BJ").

#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "core/db/DbQuery.h"

// What a text that is empty or holds only blanks and control characters keeps.
enum class BlankSearch {
    // The account picker: the records with a searched value that begins with the text as typed;
    // the empty text keeps every record.
    Prefix,
    // The generic picker: every record.
    Everything,
};

// True when `text` is empty or holds only blanks and control characters.
bool IsBlankSearch(const QString& text);

// The search of a picker over the fields `fields` of `qry` (names in any case; blank names and
// names the list lacks are left out) for the text as the operator typed it (not trimmed).  A text
// that is not blank keeps the records with a searched value that contains it.
class PickerSearch {
public:
    PickerSearch(const DbQuery& qry, const QStringList& fields, const QString& text,
                 BlankSearch blank);

    // True when the search keeps every record (no filter is needed).
    bool KeepsAll() const { return keepsAll_; }
    bool Matches(const DbRecord& record) const;
    // The filter for DbQuery::SetFilter; empty when every record is kept.
    DbQuery::RowPredicate Predicate() const;

private:
    std::vector<QString> fields_;
    QString text_;
    bool prefixOnly_ = false;
    bool keepsAll_ = false;
};

// The grid rows of the shown records of `qry`, in list order: for each record the texts of
// `fields` (an empty name, or a field the list lacks, gives an empty text).  Empty for no query.
std::vector<QStringList> PickerRows(const DbQuery* qry, const QStringList& fields);

// The grid row to restore: `remembered` when the grid has that many data rows, else 1.
int RestoredRow(int remembered, int dataRows);

// Makes the record shown in data row `row` (1-based, in list order) the current record of `qry`,
// so that the caller reads exactly the record the operator chose.  False, cursor unchanged, when
// there is no query, the list is closed, or it has no such record.
bool PositionOnRow(DbQuery* qry, int row);

// The text of `field` in the current record of `qry`; empty for no record or no such field.
QString CurrentText(const DbQuery* qry, const QString& field);

// What a picker hands back to its opener when it has closed (TakeResult of either window): whether
// the operator confirmed a record, and that record's values, read as the list gave them.  A copy:
// it stays valid whatever happens to the picker's list afterwards.
struct PickerResult {
    bool confirmed = false;
    QHash<QString, QString> texts;   // field (lower case) -> the value as text (DbQuery::AsString)
    QHash<QString, qint64> numbers;  // field (lower case) -> the value as a whole number (AsInt64)

    // The value of `field` (any case) as text, or as a whole number; empty or 0 when the list
    // has no such field or nothing was confirmed.
    QString Text(const QString& field) const { return texts.value(field.toLower()); }
    qint64 Number(const QString& field) const { return numbers.value(field.toLower()); }
};

// The result for the current record of `qry` when `confirmed` (and there is a current record);
// otherwise nothing confirmed.
PickerResult PickerResultOf(const DbQuery* qry, bool confirmed);

// The first-use explanation: each picker shows it until its key (First_select_kj, ...) is in
// section [First] of cw.ini beside the program.  True when the key is there.
bool FirstUseTipSeen(const QString& key);
// Writes the key ("1") unless cw.ini has it already.  A failed write is not reported: the
// explanation then shows again next time.
void WriteFirstUseTip(const QString& key);

// Reported when a picker's list cannot be opened: "无法打开<list>！", a line break, the reason.
QString PickerOpenFailedText(const QString& list, const QString& reason);
