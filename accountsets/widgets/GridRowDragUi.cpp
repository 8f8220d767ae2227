#include "accountsets/widgets/GridRowDragUi.h"

#include <QMouseEvent>

#include "core/base/StringGrid.h"

GridRowDragUi::GridRowDragUi(StringGrid* grid, int firstCol, std::function<void()> moved)
    : QObject(grid), grid_(grid), firstCol_(firstCol), moved_(std::move(moved)) {
    grid_->viewport()->installEventFilter(this);
}

void GridRowDragUi::MoveRow(int from, int to) {
    const int fixed = grid_->FixedRows();
    if (from == to || from < fixed || to < fixed || from >= grid_->RowCount() ||
        to >= grid_->RowCount()) {
        return;
    }
    auto cells = [this](int row) {
        QStringList texts;
        for (int c = firstCol_; c < grid_->ColCount(); ++c) {
            texts << grid_->Cells(c, row);
        }
        return texts;
    };
    auto put = [this](int row, const QStringList& texts) {
        for (int c = firstCol_; c < grid_->ColCount(); ++c) {
            grid_->SetCells(c, row, texts.value(c - firstCol_));
        }
    };
    const QStringList moving = cells(from);
    const int step = from < to ? 1 : -1;
    for (int r = from; r != to; r += step) {
        put(r, cells(r + step));
    }
    put(to, moving);
    grid_->setCurrentCell(to, std::max(grid_->currentColumn(), 0));
    if (moved_) {
        moved_();
    }
}

bool GridRowDragUi::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressedRow_ =
            mouse->button() == Qt::LeftButton ? grid_->rowAt(mouse->position().toPoint().y()) : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && pressedRow_ >= 0) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int releasedRow = grid_->rowAt(mouse->position().toPoint().y());
        const int from = pressedRow_;
        pressedRow_ = -1;
        if (releasedRow >= 0 && releasedRow != from) {
            MoveRow(from, releasedRow);
        }
    }
    return QObject::eventFilter(watched, event);
}
