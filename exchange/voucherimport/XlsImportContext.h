#pragma once
// What the workbook imports share: the import context the import dialogs fill when they are shown
// and hand to the import they run (the receiving set's code rule as cumulative level lengths, its
// start month, the year and months to import, whether the last import ran to its end), the test
// of a code's length against the rule, and the reading convention of import workbooks: column
// names found in row 1 with blanks at both ends and every ideographic space removed (the
// rightmost of equal names counts), whole numbers from a text's leading sign and digits, decimal
// numbers from the whole text.

#include <array>
#include <memory>
#include <optional>

#include <QHash>
#include <QString>

namespace Xlsx {
class WorkbookReader;
}

struct XlsImportContext {
    std::array<int, 8> kjdmLen{};  // XlsKjdmLen: level i's code length, summed; 0 past the rule
    int beginYear = 0;             // XlsBeginYear, XlsBeginMonth: the set's start month
    int beginMonth = 0;
    int year = 0;  // XlsYear, XlsMonth1, XlsMonth2: what the voucher import writes
    int month1 = 0;
    int month2 = 0;
    bool imported = false;  // XlsImported: the last import ran to its end
};

// Opens the workbook `path` an import reads (kept as given).  Null, with the message to show in
// `*message`, when its name does not end in .xls or .xlsx (case ignored: "不是 Excel 文件"),
// it does not exist ("不存在"), or the reader refuses it: "无法读取该 Excel 文件：<path>", the
// reader's reason without the file (WorkbookError::Detail: a folder of that name "是文件夹，不是
// 文件"), then `nothingDone`.
std::unique_ptr<Xlsx::WorkbookReader> OpenImportWorkbook(const QString& path,
                                                         const QString& nothingDone,
                                                         QString* message);

// The cumulative level lengths of the code rule `kjgs` ("4333" gives 4, 7, 10, 13, then 0); a
// character that is not a digit counts 0, and only the first eight count.
std::array<int, 8> KjdmLenOfRule(const QString& kjgs);

// KjdmLenFitsRule: the length of `kjdm` in characters equals one level's cumulative length.
bool KjdmLenFitsRule(const XlsImportContext& context, const QString& kjdm);

// A column name as it is compared: blanks at both ends and every U+3000 removed.
QString NormalizedColumnName(const QString& text);

// Finds the columns of `names` in row 1 of sheet 0, scanning columns 1 to `lastCol`: the column
// of each name found (the rightmost of equal names), 0 for a name not found.
QHash<QString, int> FindColumns(const Xlsx::WorkbookReader& reader, int lastCol,
                                const QStringList& names);

// A whole number read from the start of the trimmed text: an optional sign, then ASCII digits up
// to the first other character; `fallback` when no digit follows.  Values beyond the range of
// int are held at its ends (the caller's range check refuses them).
int ReadWholeNumber(const QString& text, int fallback);

// A decimal number of the whole trimmed text (optional sign, ASCII digits with "." before the
// decimals, optional exponent), rounded to `decimals` with halves to the even neighbour; 0 for
// an empty text; nullopt for any other text ("1,000.00", full-width digits, words).
std::optional<double> ReadDecimalNumber(const QString& text, int decimals);
