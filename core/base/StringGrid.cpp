#include "core/base/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTableView>

namespace {
constexpr int kDefaultRowHeight = 24;
constexpr int kDefaultColWidth = 64;
constexpr int kSmallestHeaderPixels = 8;
// The room a fixed cell's text has: the cell less its grid line and a pixel on either side.
constexpr int kFixedCellPadding = 3;

// The style of the parts that draw fixed cells: their text one pixel from the cell's edges (the
// usual margin is three pixels on either side, which elides a two-character header in a column
// of 28 or 30 pixels).
class FixedCellStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin) {
            return 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* SharedFixedCellStyle() {
    static QPointer<QStyle> style;
    if (style == nullptr) {
        style = new FixedCellStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);  // outlives every grid
    }
    return style;
}

// A part of the grid that stays in place while the rest scrolls: the header rows, the fixed
// columns, or the corner where they meet.  It draws the grid's cells with the grid's own cell
// painter (a window may set one after the grid is made) and takes no focus.
class GridPart final : public QTableView {
public:
    GridPart(QTableView* grid, const char* name) : QTableView(grid), grid_(grid) {
        setObjectName(QString::fromLatin1(name));
        setModel(grid->model());
        setFocusPolicy(Qt::NoFocus);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        horizontalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
        horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        setWordWrap(false);
        setStyle(SharedFixedCellStyle());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (itemDelegate() != grid_->itemDelegate()) {
            setItemDelegate(grid_->itemDelegate());
        }
        if (itemDelegate() != painterOnly_) {
            // Only painting: the grid's editors are the grid's, so their commits and closings
            // are not for this part.
            painterOnly_ = itemDelegate();
            disconnect(painterOnly_, nullptr, this, nullptr);
        }
        QTableView::paintEvent(event);
    }

private:
    QTableView* grid_;
    QPointer<QAbstractItemDelegate> painterOnly_;
};

int PixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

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

    frozen_ = new GridPart(this, "frozenRows");
    frozenCols_ = new GridPart(this, "frozenColumns");
    corner_ = new GridPart(this, "frozenCorner");
    frozenCols_->hide();  // until there are fixed columns
    corner_->hide();
    viewport()->stackUnder(frozen_);
    // Presses, clicks and the wheel on the fixed columns act on the grid, as they did on the
    // same cells before anything scrolled.
    frozenCols_->viewport()->installEventFilter(this);
    corner_->viewport()->installEventFilter(this);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozen_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = frozenCols_->verticalScrollBar();
        if (bar->maximum() < value) {
            bar->setRange(0, verticalScrollBar()->maximum());  // its own layout may lag behind
        }
        bar->setValue(value);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int width) {
                for (QTableView* part : {frozen_, frozenCols_, corner_}) {
                    part->setColumnWidth(col, width);
                }
                FitHeaderFont(col);
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        // Header rows are hidden here (which reports them 0 high); the parts keep
        // their heights, given by SetRowHeights and SetDefaultRowHeight.
        if (row >= fixedRows_) {
            frozenCols_->setRowHeight(row, height);
        }
    });

    SetColCount(5);
    SetRowCount(5);
    SetFixedCols(1);
}

void StringGrid::SetColCount(int count) {
    const int old = columnCount();
    setColumnCount(count);
    alignments_.resize(static_cast<size_t>(count), Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = old; c < count; ++c) {
        for (QTableView* part : {frozen_, frozenCols_, corner_}) {
            part->setColumnWidth(c, columnWidth(c));
        }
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
    FitHeaderFonts();
}

void StringGrid::SetFixedCols(int count) {
    fixedCols_ = std::max(0, count);
    RestyleAll();
    updateGeometries();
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
        if (row < fixedRows_) {
            FitHeaderFont(col);
        }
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
    for (QTableView* part : {frozen_, frozenCols_, corner_}) {
        part->setColumnWidth(col, std::max(0, width));
    }
    FitHeaderFont(col);
}

void StringGrid::SetRowHeights(int row, int height) {
    setRowHeight(row, std::max(0, height));
    frozenCols_->setRowHeight(row, std::max(0, height));
    if (row < fixedRows_) {
        frozen_->setRowHeight(row, std::max(0, height));
        corner_->setRowHeight(row, std::max(0, height));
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
    for (QTableView* part : {frozen_, frozenCols_, corner_}) {
        part->verticalHeader()->setDefaultSectionSize(height);
    }
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, height);
        frozen_->setRowHeight(r, height);
        corner_->setRowHeight(r, height);
        frozenCols_->setRowHeight(r, height);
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
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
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

int StringGrid::FixedWidth() const {
    int width = 0;
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c) {
        if (!isColumnHidden(c)) {
            width += columnWidth(c);
        }
    }
    return width;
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
        frozenCols_->setRowHidden(r, false);
    }
    for (int r = 0; r < headers; ++r) {
        setRowHidden(r, true);
        frozenCols_->setRowHidden(r, true);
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
    UpdateFrozenCols();
    inGeometryUpdate_ = false;
}

void StringGrid::UpdateFrozenCols() {
    // The fixed columns are laid over the left of the scrolling part (which keeps them too, so
    // that its columns keep their numbers), their header cells over the left of the header rows.
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c) {
        for (QTableView* part : {frozenCols_, corner_}) {
            part->setColumnHidden(c, isColumnHidden(c));
            part->setColumnWidth(c, columnWidth(c));
        }
    }
    const QRect area = viewport()->geometry();
    const int fixedWidth = std::min(FixedWidth(), area.width());
    const int fixedHeight = FixedHeight();
    if (fixedWidth <= 0) {
        frozenCols_->hide();
        corner_->hide();
        return;
    }
    frozenCols_->setGeometry(area.x(), area.y(), fixedWidth, area.height());
    frozenCols_->show();
    frozenCols_->raise();
    QScrollBar* bar = frozenCols_->verticalScrollBar();
    if (bar->maximum() < verticalScrollBar()->value()) {
        bar->setRange(0, verticalScrollBar()->maximum());
    }
    bar->setValue(verticalScrollBar()->value());
    corner_->setGeometry(area.x(), area.y() - fixedHeight, fixedWidth, fixedHeight);
    corner_->setVisible(fixedHeight > 0);
    corner_->raise();
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    // A cell of a scrolling column must not end up under the fixed columns.
    if (!index.isValid() || index.column() < fixedCols_ || !frozenCols_->isVisible()) {
        return;
    }
    const int left = visualRect(index).left();
    const int fixedWidth = frozenCols_->width();
    if (left < fixedWidth) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (fixedWidth - left));
    }
}

void StringGrid::FitHeaderFont(int col) {
    if (col < 0 || col >= columnCount()) {
        return;
    }
    const int room = columnWidth(col) - kFixedCellPadding;
    for (int r = 0; r < std::min(fixedRows_, rowCount()); ++r) {
        QTableWidgetItem* it = item(r, col);
        if (it == nullptr) {
            continue;
        }
        const QString text = it->text().trimmed();
        QFont fitted = font();
        if (room > 0 && !text.isEmpty()) {
            int pixels = PixelSizeOf(fitted);
            while (pixels > kSmallestHeaderPixels &&
                   QFontMetrics(fitted).horizontalAdvance(text) > room) {
                fitted.setPixelSize(--pixels);
            }
        }
        if (fitted == font()) {
            if (it->data(Qt::FontRole).isValid()) {
                it->setData(Qt::FontRole, QVariant());
            }
        } else if (it->font() != fitted) {
            it->setFont(fitted);
        }
    }
}

void StringGrid::FitHeaderFonts() {
    for (int c = 0; c < columnCount(); ++c) {
        FitHeaderFont(c);
    }
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Pasting into a cell no editor is open on opens one and pastes there, as typing does (the
    // opened editor holds the cell's text selected, so the pasted text replaces it).
    if (editing_ && state() != EditingState && event->matches(QKeySequence::Paste)) {
        const QModelIndex index = currentIndex();
        if (index.isValid() && (index.flags() & Qt::ItemIsEditable) &&
            edit(index, AnyKeyPressed, event)) {
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void StringGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitHeaderFonts();
    }
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    const bool fromCols = watched == frozenCols_->viewport();
    const bool fromCorner = watched == corner_->viewport();
    if (!fromCols && !fromCorner) {
        return QTableWidget::eventFilter(watched, event);
    }
    // The fixed parts are never scrolled sideways; the part they cover is scrolled by the
    // grid's offset, so a point moves left by that offset on its way there.
    QWidget* target = fromCols ? viewport() : frozen_->viewport();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF local = mouse->position() - QPointF(horizontalOffset(), 0);
            const QPointF scene = target->mapTo(target->window(), local);
            QMouseEvent forwarded(mouse->type(), local, scene, mouse->globalPosition(),
                                  mouse->button(), mouse->buttons(), mouse->modifiers(),
                                  mouse->pointingDevice());
            QCoreApplication::sendEvent(target, &forwarded);
            return true;
        }
        case QEvent::Wheel:
            QCoreApplication::sendEvent(viewport(), event);
            return true;
        default:
            return QTableWidget::eventFilter(watched, event);
    }
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    updateGeometries();
}
