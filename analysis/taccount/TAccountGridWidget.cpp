/*
 * Shows one T-account table as a frameless grid whose size follows its content. SetTable hands a
 * shared, read-only table to the model, and the delegate paints its cells, asking the search
 * callback for the marks as it goes. ApplyLayout has to run after SetTable, because the height
 * comes from the row count. The current cell ties the parts together: the delegate paints it
 * green, a double click or Enter reports it through CellDoubleClicked, and losing the focus clears
 * it.
 */
#include "analysis/taccount/TAccountGridWidget.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "books/toolkit/BookText.h"

class TAccountGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || !table ? 0 : static_cast<int>(table->size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Colours, alignment and number format are not offered here; the delegate decides them
        // while painting, so other roles get an empty value.
        if (role != Qt::DisplayRole || !table || index.row() >= static_cast<int>(table->size())) {
            return {};
        }
        return (*table)[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    }
    void Set(std::shared_ptr<const TAccount::Table> t) {
        // The pointer is swapped between the two reset calls, so the view drops its old indexes
        // and row count together with the old table.
        beginResetModel();
        table = std::move(t);
        endResetModel();
    }
    std::shared_ptr<const TAccount::Table> table;
};

namespace {

const QColor kTitleFill(192, 220, 192);

class TAccountDelegate : public QStyledItemDelegate {
public:
    explicit TAccountDelegate(TAccountGridWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        const int col = index.column();
        const QString text = index.data().toString().trimmed();
        QColor fill = row == 0 ? kTitleFill : QColor(Qt::white);
        QColor pen(Qt::black);
        if (row >= 1) {
            // The search is asked for anew for each cell below the title, so a repaint is enough
            // to show changed search values.
            const TAccount::Search s = grid_->search ? grid_->search() : TAccount::Search();
            switch (TAccount::CellMark(row, col, text, s)) {
                case TAccount::Mark::Voucher:
                    fill = QColor(255, 0, 0);
                    break;
                case TAccount::Mark::Amount:
                    fill = QColor(0, 0, 255);
                    pen = Qt::white;
                    break;
                case TAccount::Mark::None:
                    break;
            }
        }
        // This comes after the search marks on purpose: the current cell stays green even when it
        // matches a search.
        if (grid_->currentIndex() == index) {
            fill = QColor(0, 128, 0);
            pen = Qt::white;
        }
        painter->save();
        // The fill covers the whole cell, so the separator line and the text have to be drawn
        // after it.
        painter->fillRect(option.rect, fill);
        if (col < 3) {
            painter->setPen(QColor(160, 160, 160));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        }
        painter->setPen(pen);
        QString shown = text;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (row >= 1) {
            if ((col == 1 || col == 2) && !text.isEmpty()) {
                // Only the drawn text is formatted. The search above compares the stored text, and
                // Cells returns that as well.
                shown = BookText::CellFigure(text, 12, 2).trimmed();
            }
            if (col >= 1) {
                align = Qt::AlignRight | Qt::AlignVCenter;
            }
        }
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), align | Qt::TextSingleLine, shown);
        painter->restore();
    }

private:
    TAccountGridWidget* grid_;
};

}  // namespace

TAccountGridWidget::TAccountGridWidget(QWidget* parent)
    : QTableView(parent), model_(new TAccountGridModel(this)) {
    setModel(model_);
    setItemDelegate(new TAccountDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // At zoom 5 a row is 1 pixel high and the outer columns are 2 wide. A larger minimum in the
    // headers would keep the sections from shrinking to the layout's sizes.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view without selection still has a current cell, which is what the delegate and the key
    // handler use.
    setSelectionMode(QAbstractItemView::NoSelection);
    setToolTip(TAccount::kGridHint);
    setAutoScroll(false);
}

void TAccountGridWidget::SetTable(std::shared_ptr<const TAccount::Table> table) {
    model_->Set(std::move(table));
}

int TAccountGridWidget::RowCount() const {
    return model_->rowCount();
}

QString TAccountGridWidget::Cells(int col, int row) const {
    // The arguments come column first, while the model's index takes the row first.
    return model_->data(model_->index(row, col), Qt::DisplayRole).toString();
}

void TAccountGridWidget::ApplyLayout(const TAccount::Layout& layout) {
    QFont f = font();
    // QFont does not accept a point size of zero or less.
    f.setPointSize(std::max(layout.fontSize, 1));
    setFont(f);
    verticalHeader()->setDefaultSectionSize(layout.rowHeight);
    for (int c = 0; c < 4; ++c) {
        setColumnWidth(c, layout.colWidths[static_cast<size_t>(c)]);
    }
    // Five rows at zoom 100 give 283 by 100 pixels. With the scroll bars off, a size left over
    // from an earlier table would cut rows off.
    resize(layout.TableWidth(), layout.TableHeight(RowCount()));
}

void TAccountGridWidget::ClearSelection() {
    setCurrentIndex(QModelIndex());
    viewport()->update();
}

void TAccountGridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // The cell is made current before the signal goes out, so a receiver that reads the
        // current cell sees the one clicked.
        setCurrentIndex(index);
        Q_EMIT CellDoubleClicked(index.column(), index.row());
    }
}

void TAccountGridWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid()) {
            Q_EMIT CellDoubleClicked(currentIndex().column(), currentIndex().row());
        }
        // Enter stops here even without a current cell. Passed on to the base class, it could
        // travel to the window and press its default button.
        return;  // never a button's press
    }
    QTableView::keyPressEvent(event);
}

void TAccountGridWidget::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // With several grids in one window, this keeps a green cell from staying behind in a grid that
    // was left. A dialog that takes the focus clears it too.
    ClearSelection();
}
