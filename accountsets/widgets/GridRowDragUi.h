#pragma once
// Moving a data row of a string grid by dragging it with the mouse: pressed on one data row and
// released on another, the row takes the place of the one released on and the rows between
// close up.  Columns before `firstCol` stay where they are (a line-number column).  `moved`
// runs after every move.

#include <functional>

#include <QObject>

class StringGrid;

class GridRowDragUi : public QObject {
    Q_OBJECT
public:
    GridRowDragUi(StringGrid* grid, int firstCol, std::function<void()> moved);

    // Moves row `from` to the place of row `to` (both data rows), as a drag does.
    void MoveRow(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StringGrid* grid_;
    int firstCol_;
    std::function<void()> moved_;
    int pressedRow_ = -1;
};
