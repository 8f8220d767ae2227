#include "core/workbook/FormulaShift.h"

#include "core/workbook/CellRef.h"
#include "core/workbook/CellStyle.h"

namespace Xlsx {

namespace {

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A character of a name or a function name.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'?';
}

struct Column {
    bool absolute = false;
    int number = 0;
};
struct Row {
    bool absolute = false;
    int number = 0;
};

// "$AB" or "AB" at `*i`; the column must lie within the sheet.
bool ReadColumn(const QString& f, qsizetype* i, Column* out) {
    qsizetype k = *i;
    out->absolute = k < f.size() && f[k] == u'$';
    k += out->absolute;
    const qsizetype start = k;
    while (k < f.size() && IsAsciiLetter(f[k]) && k - start < 3) {
        ++k;
    }
    if (k == start || (k < f.size() && IsAsciiLetter(f[k]))) {
        return false;
    }
    out->number = ColumnNumber(QStringView(f).mid(start, k - start));
    if (out->number == 0) {
        return false;
    }
    *i = k;
    return true;
}

// "$12" or "12" at `*i`; the row must lie within the sheet.
bool ReadRow(const QString& f, qsizetype* i, Row* out) {
    qsizetype k = *i;
    out->absolute = k < f.size() && f[k] == u'$';
    k += out->absolute;
    const qsizetype start = k;
    long long n = 0;
    while (k < f.size() && IsDigit(f[k])) {
        n = n * 10 + (f[k].unicode() - u'0');
        if (n > kMaxRows) {
            return false;
        }
        ++k;
    }
    if (k == start || n < 1) {
        return false;
    }
    out->number = static_cast<int>(n);
    *i = k;
    return true;
}

// Whether a reference may end at `i`: not inside a longer name, not a function, not a sheet.
bool EndsHere(const QString& f, qsizetype i) {
    return i >= f.size() || (!IsNameChar(f[i]) && f[i] != u'(' && f[i] != u'!' && f[i] != u'$');
}

class Shifter {
public:
    Shifter(int rows, int cols) : rows_(rows), cols_(cols) {}

    // The text of a moved column or row, or false when it leaves the sheet.
    bool Move(const Column& c, QString* out) const {
        const long long n = c.absolute ? c.number : static_cast<long long>(c.number) + cols_;
        if (n < 1 || n > kMaxCols) {
            return false;
        }
        *out += (c.absolute ? QStringLiteral("$") : QString()) + ColumnLetters(static_cast<int>(n));
        return true;
    }
    bool Move(const Row& r, QString* out) const {
        const long long n = r.absolute ? r.number : static_cast<long long>(r.number) + rows_;
        if (n < 1 || n > kMaxRows) {
            return false;
        }
        *out += (r.absolute ? QStringLiteral("$") : QString()) + QString::number(n);
        return true;
    }

    // A reference at `*i` (a cell, a range of cells, of columns or of rows) moved into `*out`;
    // false, with nothing read, when there is none there.
    bool Reference(const QString& f, qsizetype* i, QString* out) const {
        qsizetype k = *i;
        Column c1, c2;
        Row r1, r2;
        QString moved;
        bool inside = true;
        // a cell, and a range of cells
        if (ReadColumn(f, &k, &c1) && ReadRow(f, &k, &r1)) {
            inside = Move(c1, &moved) && Move(r1, &moved);
            qsizetype m = k;
            if (m < f.size() && f[m] == u':' && (++m, ReadColumn(f, &m, &c2)) &&
                ReadRow(f, &m, &r2) && EndsHere(f, m)) {
                moved += u':';
                inside = inside && Move(c2, &moved) && Move(r2, &moved);
                k = m;
            } else if (!EndsHere(f, k)) {
                return false;
            }
            return Done(inside, moved, k, i, out);
        }
        // a range of whole columns, "A:C"
        k = *i;
        if (ReadColumn(f, &k, &c1) && k < f.size() && f[k] == u':') {
            ++k;
            if (ReadColumn(f, &k, &c2) && EndsHere(f, k)) {
                inside = Move(c1, &moved);
                moved += u':';
                inside = inside && Move(c2, &moved);
                return Done(inside, moved, k, i, out);
            }
        }
        // a range of whole rows, "1:3"
        k = *i;
        if (ReadRow(f, &k, &r1) && k < f.size() && f[k] == u':') {
            ++k;
            if (ReadRow(f, &k, &r2) && EndsHere(f, k)) {
                inside = Move(r1, &moved);
                moved += u':';
                inside = inside && Move(r2, &moved);
                return Done(inside, moved, k, i, out);
            }
        }
        return false;
    }

private:
    static bool Done(bool inside, const QString& moved, qsizetype end, qsizetype* i, QString* out) {
        *out += inside ? moved : QStringLiteral("#REF!");
        *i = end;
        return true;
    }

    int rows_;
    int cols_;
};

// Copies from `*i` up to and with the closing `quote` (a doubled quote stays inside).
void CopyQuoted(const QString& f, qsizetype* i, QChar quote, QString* out) {
    qsizetype k = *i + 1;
    while (k < f.size()) {
        if (f[k] == quote) {
            if (k + 1 < f.size() && f[k + 1] == quote) {
                k += 2;
                continue;
            }
            ++k;
            break;
        }
        ++k;
    }
    *out += f.mid(*i, k - *i);
    *i = k;
}

}  // namespace

QString ShiftFormula(const QString& f, int rows, int cols) {
    const Shifter shifter(rows, cols);
    QString out;
    out.reserve(f.size() + 8);
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            CopyQuoted(f, &i, c, &out);
        } else if (c == u'[') {
            // a structured reference or a workbook number: kept, brackets inside it included
            qsizetype k = i;
            int depth = 0;
            do {
                depth += f[k] == u'[' ? 1 : f[k] == u']' ? -1 : 0;
                ++k;
            } while (k < f.size() && depth > 0);
            out += f.mid(i, k - i);
            i = k;
        } else if (c == u'#') {
            // an error value: "#REF!", "#N/A", "#DIV/0!"
            qsizetype k = i + 1;
            while (k < f.size() && (IsAsciiLetter(f[k]) || IsDigit(f[k]) || f[k] == u'/')) {
                ++k;
            }
            if (k < f.size() && (f[k] == u'!' || f[k] == u'?')) {
                ++k;
            }
            out += f.mid(i, k - i);
            i = k;
        } else if ((c == u'$' || IsNameChar(c)) && shifter.Reference(f, &i, &out)) {
            continue;
        } else if (IsDigit(c) || (c == u'.' && i + 1 < f.size() && IsDigit(f[i + 1]))) {
            // a number, its exponent included
            qsizetype k = i;
            while (k < f.size() && (IsDigit(f[k]) || f[k] == u'.')) {
                ++k;
            }
            if (k < f.size() && (f[k] == u'E' || f[k] == u'e')) {
                qsizetype e = k + 1;
                if (e < f.size() && (f[e] == u'+' || f[e] == u'-')) {
                    ++e;
                }
                if (e < f.size() && IsDigit(f[e])) {
                    while (e < f.size() && IsDigit(f[e])) {
                        ++e;
                    }
                    k = e;
                }
            }
            out += f.mid(i, k - i);
            i = k;
        } else if (IsNameChar(c)) {
            // a name, a function, a sheet name: kept whole
            qsizetype k = i;
            while (k < f.size() && IsNameChar(f[k])) {
                ++k;
            }
            out += f.mid(i, k - i);
            i = k;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace Xlsx
