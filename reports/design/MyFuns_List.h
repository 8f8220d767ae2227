#pragma once
// The formula catalogue TfrmFuns_List 财务公式一览表, opened without blocking from the report
// design window: the report formulas in a grid that sorts by a heading click (as text, without
// regard to case), copies the current cell on a right-button release and exports itself to a
// workbook.  The rows are the fixed texts of FunsListCore.h.

#include <QDialog>
#include <QSize>

class QLabel;
class QPushButton;
class StringGrid;

class TfrmFuns_List : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFuns_List(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblSort = nullptr;
    QPushButton* toXLS = nullptr;
    StringGrid* StringGrid1 = nullptr;

public Q_SLOTS:
    void InitFunsListGrid();
    void ClearFunsListGrid();
    void FillFunsListGrid();
    // A mouse button released over the grid: over a heading (`col` >= 0) the rows are sorted by
    // that column; with the right button the current cell is copied afterwards.
    void StringGrid1MouseUp(Qt::MouseButton button, int col);
    void toXLSClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize created_;
};
