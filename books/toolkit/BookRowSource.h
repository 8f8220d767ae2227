#pragma once
// Data rows of a book grid read on demand (a ledger's rows kept in its query): the grid asks for
// the text of a cell only when it draws or reads it, so a large ledger is shown without a pass
// over its rows.

#include <QString>

class BookRowSource {
public:
    virtual ~BookRowSource() = default;
    virtual int RowCount() const = 0;
    // The text of a data row (0-based) and column; empty outside the rows.
    virtual QString Cell(int dataRow, int col) const = 0;
};
