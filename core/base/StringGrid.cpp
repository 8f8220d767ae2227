#include "core/base/StringGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {
constexpr int kDefaultRowHeight = 24;
constexpr int kDefaultColWidth = 64;
}  // namespace

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    frozen_ = new QTableView(this);
    frozen_->setObjectName(QStringLiteral("frozenRows"));
    frozen_->setModel(model());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->horizontalHeader()->hide();
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setMinimumSectionSize(0);
    frozen_->verticalHeader()->setMinimumSectionSize(0);
    frozen_->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    frozen_->horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setSelectionMode(QAbstractItemView::NoSelection);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setWordWrap(false);
    viewport()->stackUnder(frozen_);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozen_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int width) { frozen_->setColumnWidth(col, width); });

    SetColCount(5);
    SetRowCount(5);
    SetFixedCols(1);
}

void StringGrid::SetColCount(int count) {
    const int old = columnCount();
    setColumnCount(count);
    alignments_.resize(static_cast<size_t>(count), Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = old; c < count; ++c) {
        frozen_->setColumnWidth(c, columnWidth(c));
    }
    RestyleAll();
    UpdateFrozenRows();
}

void StringGrid::SetRowCount(int count) {
    const int old = rowCount();
    setRowCount(count);
    if (count > old) {
        for (int r = old; r < count; ++r) {
            for (int c = 0; c < columnCount(); ++c) {
                if (QTableWidgetItem* it = item(r, c)) {
                    StyleCell(it, c, r);
                }
            }
        }
    }
    UpdateFrozenRows();
}

void StringGrid::SetFixedRows(int count) {
    fixedRows_ = std::max(0, count);
    RestyleAll();
    UpdateFrozenRows();
}

void StringGrid::SetFixedCols(int count) {
    fixedCols_ = std::max(0, count);
    RestyleAll();
}

QString StringGrid::Cells(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

QTableWidgetItem* StringGrid::ItemAt(int col, int row) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) {
        return nullptr;
    }
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        StyleCell(it, col, row);
        setItem(row, col, it);
    }
    return it;
}

void StringGrid::SetCells(int col, int row, const QString& text) {
    if (QTableWidgetItem* it = ItemAt(col, row)) {
        it->setText(text);
    }
}

QStringList StringGrid::Rows(int row) const {
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c) {
        texts << Cells(c, row);
    }
    return texts;
}

void StringGrid::SetRows(int row, const QStringList& texts) {
    for (int c = 0; c < columnCount(); ++c) {
        const QString text = c < texts.size() ? texts.at(c) : QString();
        if (text.isEmpty() && !item(row, c)) {
            continue;
        }
        SetCells(c, row, text);
    }
}

void StringGrid::ClearCells() {
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (QTableWidgetItem* it = item(r, c)) {
                it->setText(QString());
            }
        }
    }
}

void StringGrid::SetColWidths(int col, int width) {
    setColumnWidth(col, std::max(0, width));
    frozen_->setColumnWidth(col, std::max(0, width));
}

void StringGrid::SetRowHeights(int row, int height) {
    setRowHeight(row, std::max(0, height));
    if (row < fixedRows_) {
        frozen_->setRowHeight(row, std::max(0, height));
        updateGeometries();  // the header rows' room changes; no row changes between the parts
    }
}

int StringGrid::DefaultRowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void StringGrid::SetDefaultRowHeight(int height) {
    if (height == DefaultRowHeight()) {
        return;
    }
    verticalHeader()->setDefaultSectionSize(height);
    frozen_->verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, height);
        frozen_->setRowHeight(r, height);
    }
    UpdateFrozenRows();
}

void StringGrid::SetCol(int col) {
    setCurrentCell(std::max(currentRow(), fixedRows_), col);
}

void StringGrid::SetRow(int row) {
    setCurrentCell(row, std::max(currentColumn(), fixedCols_));
}

void StringGrid::SetRowSelect(bool rowSelect) {
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void StringGrid::SetEditing(bool editing) {
    editing_ = editing;
    setEditTriggers(editing ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed)
                            : QAbstractItemView::NoEditTriggers);
    RestyleAll();
}

void StringGrid::SetColAlignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= columnCount()) {
        return;
    }
    alignments_[static_cast<size_t>(col)] = alignment | Qt::AlignVCenter;
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, col)) {
            it->setTextAlignment(alignments_[static_cast<size_t>(col)]);
        }
    }
}

GridData StringGrid::Snapshot() const {
    GridData data;
    data.fixedRows = fixedRows_;
    data.fixedCols = fixedCols_;
    for (int c = 0; c < columnCount(); ++c) {
        data.colWidths.push_back(columnWidth(c));
    }
    data.rows.reserve(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r) {
        data.rows.push_back(Rows(r));
    }
    return data;
}

void StringGrid::StyleCell(QTableWidgetItem* it, int col, int row) const {
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!fixed) {
        flags |= Qt::ItemIsSelectable;
        if (editing_) {
            flags |= Qt::ItemIsEditable;
        }
    }
    it->setFlags(flags);
    it->setBackground(fixed ? palette().button() : QBrush());
    if (col < static_cast<int>(alignments_.size())) {
        it->setTextAlignment(alignments_[static_cast<size_t>(col)]);
    }
}

void StringGrid::RestyleAll() {
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            QTableWidgetItem* it = item(r, c);
            if (!it && fixed) {
                it = const_cast<StringGrid*>(this)->ItemAt(c, r);  // header cells are painted
            }
            if (it) {
                StyleCell(it, c, r);
            }
        }
    }
}

int StringGrid::FixedHeight() const {
    int height = 0;
    for (int r = 0; r < std::min(fixedRows_, frozen_->model()->rowCount()); ++r) {
        height += frozen_->rowHeight(r);  // the rows are hidden in the scrolling part
    }
    return height;
}

void StringGrid::UpdateFrozenRows() {
    // The header rows are hidden in the scrolling part (the frozen view shows them).  Only the
    // rows at the border can change: the header rows, which are few, and the rows that were
    // header rows before and are data rows now.  Rows added later come in shown, and removed
    // rows take their state with them.
    const int headers = std::min(fixedRows_, rowCount());
    for (int r = headers; r < std::min(hiddenRows_, rowCount()); ++r) {
        setRowHidden(r, false);
    }
    for (int r = 0; r < headers; ++r) {
        setRowHidden(r, true);
    }
    hiddenRows_ = headers;
    updateGeometries();
}

void StringGrid::updateGeometries() {
    if (frozen_ && !inGeometryUpdate_) {
        // The table keeps room above its viewport only for its own column header, and sets that
        // room again on every layout pass (a scroll bar appearing while rows are added starts
        // one); so the column header, never seen, is given the height of the header rows, and
        // the header rows are laid over it.
        const int fixedHeight = FixedHeight();
        QHeaderView* header = horizontalHeader();
        if (header->minimumHeight() != fixedHeight || header->maximumHeight() != fixedHeight) {
            header->setFixedHeight(fixedHeight);
        }
        header->setVisible(fixedHeight > 0);
    }
    QTableWidget::updateGeometries();
    if (!frozen_ || inGeometryUpdate_) {
        return;
    }
    inGeometryUpdate_ = true;
    const int fixedHeight = FixedHeight();
    const QRect area = viewport()->geometry();
    frozen_->setGeometry(area.x(), area.y() - fixedHeight, area.width(), fixedHeight);
    frozen_->setVisible(fixedHeight > 0);
    frozen_->raise();
    frozen_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    inGeometryUpdate_ = false;
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    updateGeometries();
}
