#pragma once
// One T-account table of the dynamic T-account view (MyScT_show.h): four columns, the title in
// row 0, no scroll bars, no border, vertical lines only, every row shown (the window scrolls).
// It draws as the view wants: figures of rows from 1 as "%12.2n", the searched voucher number
// red, amounts in the searched range blue with white text, the current cell green with white
// text.

#include <functional>
#include <memory>

#include <QTableView>

#include "analysis/taccount/TAccountCore.h"

class TAccountGridModel;

class TAccountGridWidget : public QTableView {
    Q_OBJECT
public:
    explicit TAccountGridWidget(QWidget* parent = nullptr);

    // The table shown (kept by the window; the grid reads it when it draws).
    void SetTable(std::shared_ptr<const TAccount::Table> table);
    int RowCount() const;
    QString Cells(int col, int row) const;
    // Column widths, row height and font size of the layout; the size follows.
    void ApplyLayout(const TAccount::Layout& layout);
    // The search the cells are marked by.
    std::function<TAccount::Search()> search;
    // The selection becomes no cell.
    void ClearSelection();

Q_SIGNALS:
    void CellDoubleClicked(int col, int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Enter on a cell does what a double click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TAccountGridModel* model_;
};
