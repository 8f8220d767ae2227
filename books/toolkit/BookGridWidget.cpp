/*
 * Shows a book as a table view over a model of texts, with three more views laid on top for the
 * frozen columns, the fixed rows and their corner. Grid rows count the head as row 0, while Qt's
 * indexes start below it, so row numbers shift by one between the two. A change of shape clears
 * the spans and resets the model, then the overlays are brought up to date by UpdateFrozen.
 * Designed widths are kept apart from the fitted ones that FitColumns gives the header. Scroll
 * bars and headers keep the views in step, and the delegate paints through the grid's callbacks.
 */
#include "books/toolkit/BookGridWidget.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "books/toolkit/BookColumns.h"

// ---- model ----

int BookGridModel::rowCount(const QModelIndex& parent) const {
    // `rows` counts the head row, which Qt gets through headerData instead. Reset never leaves
    // fewer than 1, so this does not go below 0.
    return parent.isValid() ? 0 : rows - 1;
}

int BookGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols;
}

QVariant BookGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) {
        return {};
    }
    return Text(index.column(), index.row() + 1);
}

QString BookGridModel::Text(int col, int row) const {
    // The head row always lies in `cells`, as do all rows when there is no source. The indexes are
    // not checked here: Cells and SetCells do that before they call.
    if (row == 0 || !source) {
        return cells[static_cast<size_t>(row) * cols + col];
    }
    // A text set by hand wins over the source's own. The source counts its rows without the head,
    // so grid row 3 is its row 2; with 5 columns, row 3 and column 2 have the key 3 * 5 + 2 = 17.
    // The key depends on `cols`, so overrides must be cleared when the column count changes.
    const auto found = overrides.constFind(static_cast<qint64>(row) * cols + col);
    return found != overrides.cend() ? *found : source->Cell(row - 1, col);
}

void BookGridModel::SetText(int col, int row, const QString& text) {
    if (row == 0 || !source) {
        cells[static_cast<size_t>(row) * cols + col] = text;
    } else {
        // The source is read only, so the new text is kept beside it and lasts until the source is
        // replaced or Reset turns the rows into plain texts.
        overrides.insert(static_cast<qint64>(row) * cols + col, text);
    }
}

QVariant BookGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < cols) {
        // The head is the first row of `cells`, so the section number is already the index.
        return cells[static_cast<size_t>(section)];
    }
    if (orientation == Qt::Horizontal && role == Qt::BackgroundRole && headFill && section >= 0 &&
        section < cols) {
        const QColor fill = headFill(section);
        // An invalid colour means no fill of its own: the empty answer below leaves the header its
        // usual background.
        if (fill.isValid()) {
            return QBrush(fill);
        }
    }
    return {};
}

// Changes the shape and keeps the texts that fit both the old and the new one; new cells are
// empty. There is always a head row, even when fewer rows are asked for. The new counts are stored
// last, because the copying still finds the old texts by the old `cols`. Callers wrap this in
// Begin and End.
void BookGridModel::Reset(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 1);
    if (source) {
        // The rows that still fit become plain texts.
        std::vector<QString> fresh(static_cast<size_t>(rowCount) * colCount);
        for (int r = 0; r < std::min(rows, rowCount); ++r) {
            for (int c = 0; c < std::min(cols, colCount); ++c) {
                fresh[static_cast<size_t>(r) * colCount + c] = Text(c, r);
            }
        }
        // The source and the overrides can go only now, as Text read from both of them in the loop
        // above.
        source.reset();
        overrides.clear();
        cells = std::move(fresh);
    } else if (colCount == cols) {
        // Texts lie row by row, so with the same column count each keeps its place and only the
        // end grows or is cut.
        cells.resize(static_cast<size_t>(rowCount) * colCount);
    } else {
        // Another column count moves the texts: row 2, column 1 lies at 7 with 3 columns but at 9
        // with 4.
        std::vector<QString> fresh(static_cast<size_t>(rowCount) * colCount);
        for (int r = 0; r < std::min(rows, rowCount); ++r) {
            for (int c = 0; c < std::min(cols, colCount); ++c) {
                fresh[static_cast<size_t>(r) * colCount + c] =
                    std::move(cells[static_cast<size_t>(r) * cols + c]);
            }
        }
        cells = std::move(fresh);
    }
    cols = colCount;
    rows = rowCount;
}

void BookGridModel::Changed(int col, int row) {
    // The head is no row to Qt, so a change in it is told as header data; an index for it would
    // have row -1.
    if (row == 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
    } else {
        const QModelIndex i = index(row - 1, col);
        Q_EMIT dataChanged(i, i);
    }
}

// ---- delegate ----

void BookGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int col = index.column();
    const int row = index.row() + 1;
    const QString raw = index.data().toString();
    const QString text = grid_->cellText ? grid_->cellText(col, row, raw) : raw;
    // The overlays show the same model as the grid, so this comparison also finds the current cell
    // when an overlay is painting it.
    const bool current = grid_->currentIndex() == index;
    const QPalette& pal = option.palette;
    QColor fill =
        col < grid_->FixedCols() ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
    QColor pen = pal.color(QPalette::Text);
    // The first case that fits decides the colours: the current cell with a colour of its own,
    // then the current or selected cell in the highlight colours, then the caller's fill. Frozen
    // columns never ask cellFill and keep the button colour.
    if (current && grid_->currentCellColor.isValid()) {
        fill = grid_->currentCellColor;
        pen = pal.color(QPalette::WindowText);
    } else if (current || (option.state & QStyle::State_Selected)) {
        fill = pal.color(QPalette::Highlight);
        pen = pal.color(QPalette::HighlightedText);
    } else if (col >= grid_->FixedCols() && grid_->cellFill) {
        const QColor own = grid_->cellFill(col, row);
        if (own.isValid()) {
            fill = own;
        }
    }
    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setPen(pal.color(QPalette::Mid));
    // Only the right and bottom edges are drawn, so neighbouring cells share one line. They come
    // after the fill, which would cover them.
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->setPen(pen);
    painter->setFont(option.font);
    if (current && grid_->currentCellTopLeft) {
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    } else {
        const Qt::Alignment align =
            grid_->cellAlignment ? grid_->cellAlignment(col, row) : Qt::AlignCenter;
        painter->drawText(option.rect.adjusted(2, 0, -2, 0),
                          static_cast<int>(align) | Qt::TextSingleLine, text);
    }
    painter->restore();
}

// ---- grid ----

QTableView* BookGridWidget::MakeOverlay(const char* name, bool shareSelection) {
    auto* view = new QTableView(this);
    view->setObjectName(QLatin1String(name));
    view->setModel(model_);
    if (shareSelection) {
        // A view takes only a selection model made for its own model, so this has to follow
        // setModel. Sharing it gives the overlay the grid's current cell.
        view->setSelectionModel(selectionModel());
    }
    view->setItemDelegate(new BookGridDelegate(this));
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The keyboard stays with the grid, whose moveCursor and scrollTo know about the overlays.
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bars are out of sight but still work: the handlers in the constructor and UpdateFrozen
    // scroll the overlay through them.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setFrameShape(QFrame::NoFrame);
    view->setWordWrap(false);
    view->hide();
    return view;
}

BookGridWidget::BookGridWidget(QWidget* parent)
    : QTableView(parent), model_(new BookGridModel(this)) {
    setModel(model_);
    setItemDelegate(new BookGridDelegate(this));
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The overlays take over the grid's model and selection model, so they can be made only after
    // setModel above.
    frozen_ = MakeOverlay("frozenColumns", true);
    fixedBand_ = MakeOverlay("fixedRows", true);
    fixedBand_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    corner_ = MakeOverlay("fixedCorner", true);
    for (QTableView* band : {fixedBand_, corner_}) {
        band->horizontalHeader()->hide();
        band->setAutoScroll(false);  // the current cell never scrolls the fixed rows
        band->viewport()->installEventFilter(this);
    }
    // From the bottom: the rows, the frozen columns, the fixed rows, their corner.
    viewport()->stackUnder(frozen_);
    frozen_->stackUnder(fixedBand_);
    fixedBand_->stackUnder(corner_);

    // The frozen columns follow the rows even before their own layout has caught up.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!SharesRows(frozen_)) {
            return;
        }
        QScrollBar* bar = frozen_->verticalScrollBar();
        // A bar cuts a value down to its maximum. While the overlay's range is still too short, it
        // is widened first, or the frozen columns would stop at a row above the grid's.
        if (bar->maximum() < value) {
            bar->setRange(0, verticalScrollBar()->maximum());
        }
        bar->setValue(value);
    });
    // The other way round, for scrolling that starts in the frozen columns, such as the wheel over
    // them. The two handlers do not chase each other, because a bar set to the value it already
    // has sends no signal.
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (SharesRows(frozen_)) {
            verticalScrollBar()->setValue(value);
        }
    });
    // The fixed rows follow the columns sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (fixedBand_->isVisible()) {
            QScrollBar* bar = fixedBand_->horizontalScrollBar();
            if (bar->maximum() < value) {
                bar->setRange(0, horizontalScrollBar()->maximum());
            }
            bar->setValue(value);
        }
    });
    // Covers both the operator dragging a column edge and the widths set by code. The designed
    // width in widths_ is not touched, so a dragged width lasts only until the next fit.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (fixedBand_->isVisible()) {
            fixedBand_->setColumnWidth(col, size);
        }
        if (col < fixedCols_) {
            frozen_->setColumnWidth(col, size);
            UpdateFrozen();
        }
    });
    // Both views are repainted whole, since the cell that was current loses its colours as the new
    // one gains them. Listeners get the grid row, one above Qt's.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                viewport()->update();
                frozen_->viewport()->update();
                if (now.isValid()) {
                    Q_EMIT CurrentCellChanged(now.column(), now.row() + 1);
                }
            });
    auto doubled = [this](const QModelIndex& i) {
        if (i.isValid()) {
            Q_EMIT CellDoubleClicked(i.column(), i.row() + 1);
        }
    };
    connect(this, &QTableView::doubleClicked, this, doubled);
    for (QTableView* overlay : {frozen_, fixedBand_, corner_}) {
        connect(overlay, &QTableView::doubleClicked, this, doubled);
    }
    // The grid starts with one column and one empty row under the head.
    SetColCount(1);
    SetRowCount(2);
}

// Existing columns keep their width, role and decimals; new ones start 64 wide, Fixed and with 2
// decimals. The widths are then placed again so that the header agrees with widths_, and that call
// also updates the overlays. It gets a copy because it writes to widths_ while reading its
// argument.
void BookGridWidget::SetColCount(int count) {
    ClearSpans();
    model_->Begin();
    model_->Reset(count, model_->rows);
    model_->End();
    widths_.resize(static_cast<size_t>(std::max(count, 0)), 64);
    roles_.resize(widths_.size(), BookColumnRole::Fixed);
    decimals_.resize(widths_.size(), 2);
    SetColWidths(std::vector<int>(widths_));
}

// `count` includes the head row, so 2 means one row of data. Spans are dropped first, as they
// refer to the old rows.
void BookGridWidget::SetRowCount(int count) {
    ClearSpans();
    model_->Begin();
    model_->Reset(model_->cols, count);
    model_->End();
    UpdateFrozen();
}

void BookGridWidget::SetFixedCols(int count) {
    fixedCols_ = std::max(count, 0);
    viewport()->update();
    UpdateFrozen();
}

void BookGridWidget::SetFixedRows(int count) {
    fixedRows_ = std::max(count, 0);
    UpdateFrozen();
}

void BookGridWidget::SetHeadShown(bool shown) {
    horizontalHeader()->setVisible(shown);
    frozen_->horizontalHeader()->setVisible(shown);
    // The head takes its height from the rows, so the viewport has to be laid out again before
    // UpdateFrozen measures it.
    updateGeometries();
    UpdateFrozen();
}

// Takes a grid row, so the head cannot be part of a span. A span running past the last row or
// column is cut there: 4 columns from column 3 of a 5-column grid become 2.
void BookGridWidget::SetSpan(int col, int row, int colSpan, int rowSpan) {
    if (row < 1 || col < 0 || row >= model_->rows || col >= model_->cols || colSpan < 1 ||
        rowSpan < 1) {
        return;
    }
    colSpan = std::min(colSpan, model_->cols - col);
    rowSpan = std::min(rowSpan, model_->rows - row);
    // Remembered as model rows, so that ShareRows can give the spans to an overlay that gets its
    // model later.
    spans_.push_back({row - 1, col, rowSpan, colSpan});
    for (QTableView* view : {static_cast<QTableView*>(this), frozen_, fixedBand_, corner_}) {
        view->setSpan(row - 1, col, rowSpan, colSpan);
    }
}

// Gives an overlay the grid's model or takes it away. With a new model the view knows neither the
// spans nor the hidden rows, so both are handed over again here; column widths and hidden columns
// are left to UpdateFrozen and UpdateFixedRows, which call this first.
void BookGridWidget::ShareRows(QTableView* overlay, bool share) {
    if (SharesRows(overlay) == share) {
        return;
    }
    QItemSelectionModel* before = overlay->selectionModel();
    overlay->setModel(share ? model_ : nullptr);
    QItemSelectionModel* made = overlay->selectionModel();  // made for it by setModel
    if (share) {
        overlay->setSelectionModel(selectionModel());
        overlay->clearSpans();
        for (const Span& span : spans_) {
            overlay->setSpan(span.row, span.col, span.rowSpan, span.colSpan);
        }
        if (verticalHeader()->hiddenSectionCount() > 0) {
            for (int r = 0; r < model_->rows; ++r) {
                if (isRowHidden(r)) {
                    overlay->setRowHidden(r, true);
                }
            }
        }
    }
    // The selection models made for it alone go; the grid's own stays.
    for (QItemSelectionModel* own : {before, made}) {
        // setModel makes a selection model with the view as parent and does not delete the one
        // before. On sharing, both the overlay's earlier one and the one just made are out of use
        // and go; on ending it, `before` is the grid's and `made` is in use, so both stay.
        if (own != nullptr && own != selectionModel() && own != overlay->selectionModel() &&
            own->parent() == overlay) {
            own->deleteLater();
        }
    }
}

void BookGridWidget::ClearSpans() {
    spans_.clear();
    for (QTableView* view : {static_cast<QTableView*>(this), frozen_, fixedBand_, corner_}) {
        if (view != nullptr) {
            view->clearSpans();
        }
    }
}

QString BookGridWidget::Cells(int col, int row) const {
    if (col < 0 || row < 0 || col >= model_->cols || row >= model_->rows) {
        return {};
    }
    return model_->Text(col, row);
}

void BookGridWidget::SetCells(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= model_->cols || row >= model_->rows) {
        return;
    }
    model_->SetText(col, row, text);
    model_->Changed(col, row);
}

QStringList BookGridWidget::Rows(int row) const {
    QStringList texts;
    for (int c = 0; c < model_->cols; ++c) {
        texts << Cells(c, row);
    }
    return texts;
}

// Empties the cells but keeps the head row and column 0. A source is first turned into plain texts
// by Reset, since `cells` holds only the head while there is one.
void BookGridWidget::ClearData() {
    model_->Begin();
    if (model_->source) {
        model_->Reset(model_->cols, model_->rows);
    }
    for (int r = 1; r < model_->rows; ++r) {
        for (int c = 1; c < model_->cols; ++c) {
            model_->cells[static_cast<size_t>(r) * model_->cols + c].clear();
        }
    }
    model_->End();
}

// Takes over the texts of whole rows, laid row by row without the head, and puts them under the
// present head. A last row that is not full is dropped: 7 texts in 3 columns make 2 rows. The
// column count must therefore be set before this call.
void BookGridWidget::SetDataRows(std::vector<QString>&& cells) {
    const int cols = model_->cols;
    if (cols <= 0) {
        return;
    }
    const size_t dataRows = cells.size() / static_cast<size_t>(cols);
    ClearSpans();
    model_->Begin();
    model_->source.reset();
    model_->overrides.clear();
    std::vector<QString> all;
    all.reserve((std::max<size_t>(dataRows, 1) + 1) * static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        all.push_back(model_->cells[static_cast<size_t>(c)]);
    }
    if (dataRows == 0) {
        // Without data one empty row stays under the head.
        all.resize(static_cast<size_t>(cols) * 2);
    } else {
        std::move(cells.begin(), cells.begin() + static_cast<qsizetype>(dataRows * cols),
                  std::back_inserter(all));
    }
    model_->cells = std::move(all);
    model_->rows = static_cast<int>(model_->cells.size() / static_cast<size_t>(cols));
    model_->End();
    UpdateFrozen();
}

// Shows the rows of `source` on demand, without copying their texts; only the head stays in
// `cells`. A null source leaves one empty row of plain texts.
void BookGridWidget::SetDataSource(std::shared_ptr<const BookRowSource> source) {
    const int cols = model_->cols;
    ClearSpans();
    model_->Begin();
    model_->cells.resize(static_cast<size_t>(cols));  // the head row
    model_->overrides.clear();
    // Counted before the pointer is moved away on the next line.
    const int count = source ? source->RowCount() : 0;
    model_->source = std::move(source);
    if (!model_->source) {
        model_->cells.resize(static_cast<size_t>(cols) * 2);
    }
    // At least one row is shown, so a source with a RowCount of 0 is still asked for the texts of
    // its row 0.
    model_->rows = 1 + std::max(count, 1);
    model_->End();
    UpdateFrozen();
}

int BookGridWidget::ColWidths(int col) const {
    return col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(col)]
                                                              : 0;
}

void BookGridWidget::SetColWidths(int col, int width) {
    if (col < 0 || col >= static_cast<int>(widths_.size())) {
        return;
    }
    PlaceColWidth(col, width);
    FitColumns(true);
    UpdateFrozen();
}

// Sets the designed widths of the first columns; a shorter list leaves the others alone. The fit
// and the overlays follow once, after all are placed, as the fit weighs the columns against each
// other.
void BookGridWidget::SetColWidths(const std::vector<int>& widths) {
    const size_t count = std::min(widths.size(), widths_.size());
    if (count == 0) {
        return;
    }
    for (size_t c = 0; c < count; ++c) {
        PlaceColWidth(static_cast<int>(c), widths[c]);
    }
    FitColumns(true);
    UpdateFrozen();
}

// Keeps the designed width, which the fit starts from, and puts it on the header. A width of 0 or
// less hides the column. Callers check `col` and must fit the columns afterwards.
void BookGridWidget::PlaceColWidth(int col, int width) {
    widths_[static_cast<size_t>(col)] = width;
    const bool hidden = width <= 0;
    setColumnHidden(col, hidden);
    if (!hidden) {
        setColumnWidth(col, width);
    }
}

// The role decides whether the column may shrink or must show its widest figure, and `decimals`
// how long that figure is, so a change of either calls for a new fit at the same room.
void BookGridWidget::SetColRole(int col, BookColumnRole role, int decimals) {
    if (col < 0 || col >= static_cast<int>(roles_.size())) {
        return;
    }
    roles_[static_cast<size_t>(col)] = role;
    decimals_[static_cast<size_t>(col)] = decimals;
    FitColumns(true);
    UpdateFrozen();
}

// Fills the places from the left, so a later move never disturbs those already settled. With
// columns 0, 1, 2, 3 and the list {2, 0} the order becomes 2, 0, 1, 3: columns not listed follow
// in their old order. Only the places change; cells are still addressed by the same column
// numbers.
void BookGridWidget::SetShownOrder(const std::vector<int>& cols) {
    QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < static_cast<int>(cols.size()); ++visual) {
        const int col = cols[static_cast<size_t>(visual)];
        if (col >= 0 && col < header->count() && header->visualIndex(col) != visual) {
            header->moveSection(header->visualIndex(col), visual);
        }
    }
    FitColumns(true);
}

// Fits the columns to the viewport, starting from the designed widths and not from the present
// ones, so columns that gave way grow back when the window does. Unless `always` is set, nothing
// happens while the room is the same.
void BookGridWidget::FitColumns(bool always) {
    const int room = viewport()->width();
    // Setting a width below can lead back here through updateGeometries; fitting_ stops that inner
    // call while the loop is still at work.
    if (fitting_ || (!always && room == fittedRoom_)) {
        return;
    }
    fittedRoom_ = room;
    const QFontMetrics metrics(font());
    // A figure's digits drawn in the widest digit of the font; 2 pixels of margin each side of
    // the text and the grid line.
    QChar widestDigit = u'9';
    // In many fonts the digits differ in width, so the nines of the widest figure are replaced by
    // whichever digit takes most room.
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1)) {
        if (metrics.horizontalAdvance(d) > metrics.horizontalAdvance(widestDigit)) {
            widestDigit = d;
        }
    }
    constexpr int kPadding = 6;
    // Measured on a full-width Chinese character: at 14 pixels each, 6 of them and the padding
    // make 90.
    const int leastText =
        BookColumns::kTextLeastChars * metrics.horizontalAdvance(QChar(0x4E2D)) + kPadding;
    QHeaderView* header = horizontalHeader();
    std::vector<BookColumns::Column> columns;
    std::vector<int> order;
    // Goes through the columns as shown, because Fit counts the room from the left; `order`
    // remembers which column each result belongs to.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        if (col < 0 || col >= static_cast<int>(widths_.size())) {
            continue;
        }
        const auto i = static_cast<size_t>(col);
        BookColumns::Column c;
        c.width = widths_[i];
        switch (roles_[i]) {
            case BookColumnRole::Fixed:
                break;
            case BookColumnRole::Text:
                c.givesWay = true;
                // A column designed narrower than the least text width keeps its own width and
                // gives nothing.
                c.least = std::min(c.width, leastText);
                break;
            case BookColumnRole::Figure:
            case BookColumnRole::Amount: {
                QString widest = BookColumns::WidestFigure(decimals_[i]);
                widest.replace(u'9', widestDigit);
                c.least = metrics.horizontalAdvance(widest) + kPadding;
                // Both kinds are widened to their widest figure, but only an amount makes the text
                // columns give way.
                c.keepInView = roles_[i] == BookColumnRole::Amount;
                break;
            }
        }
        columns.push_back(c);
        order.push_back(col);
    }
    const std::vector<int> fitted = BookColumns::Fit(columns, room);
    fitting_ = true;
    for (size_t k = 0; k < order.size(); ++k) {
        // Hidden columns come back as 0 or less and are passed over; a width that is already right
        // is not set again, which saves a round of resize signals.
        if (fitted[k] > 0 && columnWidth(order[k]) != fitted[k]) {
            setColumnWidth(order[k], fitted[k]);
        }
    }
    fitting_ = false;
}

void BookGridWidget::SetDefaultRowHeight(int height) {
    // The views must agree on row heights, or the rows of the overlays would not line up with
    // those beneath.
    for (QTableView* view : {static_cast<QTableView*>(this), frozen_, fixedBand_, corner_}) {
        view->verticalHeader()->setDefaultSectionSize(height);
    }
    UpdateFrozen();
}

void BookGridWidget::SetRowHidden(int row, bool hidden) {
    if (row < 1) {
        return;
    }
    for (QTableView* view : {static_cast<QTableView*>(this), frozen_, fixedBand_, corner_}) {
        view->setRowHidden(row - 1, hidden);
    }
    if (row <= fixedRows_) {
        UpdateFrozen();  // the band of fixed rows changes its height
    }
}

// Gives 0 both for column 0 and for no current cell. Row tells them apart, as its 0 can only mean
// that there is none.
int BookGridWidget::Col() const {
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

int BookGridWidget::Row() const {
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

void BookGridWidget::SetCurrentCell(int col, int row) {
    // The head and anything outside the grid are ignored, and the current cell stays where it was.
    if (row >= 1 && row < model_->rows && col >= 0 && col < model_->cols) {
        setCurrentIndex(model_->index(row - 1, col));
    }
}

void BookGridWidget::SetCol(int col) {
    // Without a current cell Row gives 0, which would be the head, so the first data row is taken.
    SetCurrentCell(col, std::max(Row(), 1));
}

void BookGridWidget::SetRow(int row) {
    SetCurrentCell(Col(), row);
}

int BookGridWidget::TopRow() const {
    // The grid scrolls by whole rows, so the bar's value is taken as a model row and the grid row
    // is one more.
    return verticalScrollBar()->value() + 1;
}

void BookGridWidget::SetTopRow(int row) {
    verticalScrollBar()->setValue(row - 1);
}

void BookGridWidget::SetHeadFill(std::function<QColor(int col)> fill) {
    model_->headFill = std::move(fill);
    horizontalHeader()->viewport()->update();
}

// Copies the grid for export with the head as its first row, so 2 fixed rows are given as 3.
// Widths are the designed ones, not those fitted to the window, with 0 for a hidden column.
// Columns stay in the order of their numbers, whatever order is shown.
GridData BookGridWidget::Snapshot() const {
    GridData data;
    data.fixedRows = 1 + fixedRows_;
    data.fixedCols = fixedCols_;
    for (int w : widths_) {
        data.colWidths.push_back(std::max(w, 0));
    }
    data.rows.reserve(static_cast<size_t>(model_->rows));
    // The texts as shown, so that the workbook shows what the screen shows.
    for (int r = 0; r < model_->rows; ++r) {
        QStringList texts = Rows(r);
        // The head row does not pass through cellText, just as the delegate never paints it.
        if (r >= 1 && cellText) {
            for (int c = 0; c < texts.size(); ++c) {
                texts[c] = cellText(c, r, texts[c]);
            }
        }
        data.rows.push_back(texts);
    }
    return data;
}

void BookGridWidget::mousePressEvent(QMouseEvent* event) {
    // The right button copies the current cell: it never moves it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void BookGridWidget::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        // Sent after the base class has handled the release; as the press moved nothing, the
        // listener still finds the cell that was current before it.
        Q_EMIT RightButtonReleased();
    }
}

void BookGridWidget::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns(false);
    UpdateFrozen();
}

void BookGridWidget::updateGeometries() {
    QTableView::updateGeometries();
    FitColumns(false);  // the room changes when a scroll bar comes or goes
    UpdateFrozen();
}

// Moving left, the base class counts a cell as in view even when the frozen columns cover it. The
// grid is then scrolled back until the cell starts at their right edge: with the cell at 30,
// frozen columns 80 wide and the bar at 200, the new value is 150.
QModelIndex BookGridWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    if (fixedCols_ > 0 && frozen_->isVisible() && action == MoveLeft &&
        current.column() >= fixedCols_) {
        const int left = visualRect(current).topLeft().x();
        if (left < frozen_->width()) {
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left -
                                            frozen_->width());
        }
    }
    return current;
}

// The base class does the scrolling but does not know that the fixed rows cover the top of the
// viewport, so its result is corrected here.
void BookGridWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int before = verticalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (fixedRows_ == 0 || !index.isValid()) {
        return;
    }
    if (index.row() < fixedRows_) {
        // Only the vertical position is put back; a move sideways to reach the column is kept.
        verticalScrollBar()->setValue(before);  // a fixed row is always in view
        return;
    }
    // A row under the fixed rows comes down to just below them.
    const int band = FixedRowsHeight();
    if (rowViewportPosition(index.row()) < band) {
        // Walks up from the row until the rows passed are as high as the band, and puts the last
        // of them on top. With two fixed rows of 25 and model row 7, it passes 6 and 5, so row 5
        // goes to the top and row 7 starts at 50, just below the band.
        int top = index.row();
        int above = 0;
        while (top > 0 && above < band) {
            --top;
            above += rowHeight(top);
        }
        verticalScrollBar()->setValue(top);
    }
}

bool BookGridWidget::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the fixed rows scrolls the rows under them.
    if (event->type() == QEvent::Wheel &&
        (watched == fixedBand_->viewport() || watched == corner_->viewport())) {
        QCoreApplication::sendEvent(viewport(), event);
        // The event ends here, or the band would scroll its own rows as well.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

int BookGridWidget::FixedRowsHeight() const {
    int height = 0;
    // More fixed rows than the grid has are counted only up to the last one.
    for (int r = 0; r < std::min(fixedRows_, model_->rows - 1); ++r) {
        height += rowHeight(r);  // 0 when hidden
    }
    return height;
}

// Lays the band and the corner over the top of the viewport, or puts both away when the fixed rows
// have no height. UpdateFrozen calls it with the width of the frozen columns, where 0 means that
// no corner is needed.
void BookGridWidget::UpdateFixedRows(int frozenWidth) {
    const int band = FixedRowsHeight();
    if (band == 0) {
        fixedBand_->hide();
        corner_->hide();
        ShareRows(fixedBand_, false);
        ShareRows(corner_, false);
        return;
    }
    // The model comes first: without it the overlays have no columns to order, hide or size.
    ShareRows(fixedBand_, true);
    ShareRows(corner_, frozenWidth > 0);
    // The band's columns as the grid's: order, widths and the hidden ones.
    QHeaderView* header = horizontalHeader();
    QHeaderView* bandHeader = fixedBand_->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        if (bandHeader->visualIndex(col) != visual) {
            bandHeader->moveSection(bandHeader->visualIndex(col), visual);
        }
    }
    for (int c = 0; c < model_->cols; ++c) {
        const bool hidden = isColumnHidden(c);
        fixedBand_->setColumnHidden(c, hidden);
        if (!hidden) {
            fixedBand_->setColumnWidth(c, columnWidth(c));
        }
        // The corner shows only the frozen columns, so it covers the part of the band that scrolls
        // sideways.
        const bool inCorner = c < fixedCols_ && !hidden;
        corner_->setColumnHidden(c, !inCorner);
        if (inCorner) {
            corner_->setColumnWidth(c, columnWidth(c));
        }
    }
    const QRect room = viewport()->geometry();
    // The band starts at the top of the viewport and is never higher than it. With the grid
    // scrolled to the top it lies exactly on its own rows beneath.
    fixedBand_->setGeometry(room.left(), room.top(), room.width(), std::min(band, room.height()));
    fixedBand_->verticalScrollBar()->setValue(0);
    QScrollBar* bar = fixedBand_->horizontalScrollBar();
    if (bar->maximum() < horizontalScrollBar()->value()) {
        bar->setRange(0, horizontalScrollBar()->maximum());
    }
    bar->setValue(horizontalScrollBar()->value());
    fixedBand_->show();
    if (frozenWidth > 0) {
        corner_->setGeometry(room.left(), room.top(), frozenWidth, std::min(band, room.height()));
        corner_->verticalScrollBar()->setValue(0);
        corner_->show();
    } else {
        corner_->hide();
    }
}

// Brings the overlays in line with the grid's present columns, heights and scroll position. It may
// be called at any time and as often as needed, so the setters that change one of these end with
// it.
void BookGridWidget::UpdateFrozen() {
    // Layout calls can arrive while the constructor is still making the overlays. The corner is
    // made last, so once it is there the others are too.
    if (frozen_ == nullptr || corner_ == nullptr) {
        return;
    }
    int width = 0;
    for (int c = 0; c < std::min(fixedCols_, model_->cols); ++c) {
        width += isColumnHidden(c) ? 0 : columnWidth(c);
    }
    // Width 0 means no frozen column is visible, either because none is set or because all are
    // hidden; the overlay then gives up its model.
    ShareRows(frozen_, width > 0);
    if (width > 0) {
        for (int c = 0; c < model_->cols; ++c) {
            const bool shown = c < fixedCols_ && !isColumnHidden(c);
            frozen_->setColumnHidden(c, !shown);
            if (shown) {
                frozen_->setColumnWidth(c, columnWidth(c));
            }
        }
    }
    // Done before the return below, as the fixed rows are needed without frozen columns too.
    UpdateFixedRows(width);
    if (width == 0) {
        frozen_->hide();
        return;
    }
    const int head = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    frozen_->horizontalHeader()->setFixedHeight(head);
    // The overlay covers the head as well as the rows, starting just inside the frame. Its own
    // head was given the height of the grid's, so the rows below start level in both.
    frozen_->setGeometry(frameWidth(), frameWidth(), width, viewport()->height() + head);
    QScrollBar* bar = frozen_->verticalScrollBar();
    // The range is widened as in the scroll handler, so that the value is not cut down.
    if (bar->maximum() < verticalScrollBar()->value()) {
        bar->setRange(0, verticalScrollBar()->maximum());
    }
    bar->setValue(verticalScrollBar()->value());
    frozen_->show();
}
