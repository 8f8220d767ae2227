/*
 * Shows the report formulas in a grid that the operator can sort, copy from and export. The
 * constructor builds the widgets, notes the window's size and then runs InitFunsListGrid,
 * ClearFunsListGrid and FillFunsListGrid in that order. Mouse releases arrive through event
 * filters on the grid's viewports; eventFilter turns each into a column number, or -1, for
 * StringGrid1MouseUp. Later size changes go through resizeEvent, which measures them against the
 * noted size.
 */
#include "reports/design/MyFuns_List.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/base/GridSort.h"
#include "core/base/MyStringGrid.h"
#include "core/base/StringGrid.h"
#include "core/dialogs/CellClipboard.h"
#include "core/workbook/GridExportWindow.h"
#include "reports/design/FunsListCore.h"

namespace {

// The first of `families` the system has, else the first one (fontconfig then falls back).
QString FirstFamily(const QStringList& families) {
    // The order of `families` is the order of preference; the list must not be empty, because
    // first() needs an element.
    const QStringList known = QFontDatabase::families();
    for (const QString& family : families) {
        if (known.contains(family)) {
            return family;
        }
    }
    return families.first();
}

// One cell on one line, vertically centred: centred in the heading row and in column 0,
// left-aligned elsewhere; the text trimmed.
class FunsCellPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes only the option used for painting. The text in the grid stays as it was stored, so
    // copying a cell can yield spaces that are not seen on screen.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = option->text.trimmed();
        const bool centred = index.row() == 0 || index.column() == 0;
        option->displayAlignment = Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft);
        // Without this flag a long text stays on its one line instead of growing into several
        // within the row.
        option->features &= ~QStyleOptionViewItem::WrapText;
    }
};

}  // namespace

TfrmFuns_List::TfrmFuns_List(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFuns_List"));
    setWindowTitle(QStringLiteral("财务公式一览表"));
    QFont font(
        FirstFamily({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}));
    font.setPixelSize(13);
    setFont(font);
    resize(817, 537);

    const QString kai =
        FirstFamily({QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")});
    lblTitle = new QLabel(QStringLiteral("财务公式一览表"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(kai);
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(288, 8, 265, 30);

    lblSort = new QLabel(QStringLiteral("（可点击各列列头排序）"), this);
    lblSort->setObjectName(QStringLiteral("lblSort"));
    QFont sortFont(kai);
    sortFont.setPixelSize(13);
    sortFont.setBold(true);
    lblSort->setFont(sortFont);
    QPalette red = lblSort->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblSort->setPalette(red);
    lblSort->setGeometry(560, 20, 177, 16);

    toXLS = new QPushButton(QStringLiteral("导出到 Excel"), this);
    toXLS->setObjectName(QStringLiteral("toXLS"));
    toXLS->setGeometry(8, 16, 121, 25);
    // Otherwise the dialog could make this its default button, and Enter would start an export.
    toXLS->setAutoDefault(false);

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 48, 801, 481);
    // setItemDelegate does not take ownership, so one painter, owned by the grid, can serve all
    // the views below.
    auto* painter = new FunsCellPainter(StringGrid1);
    StringGrid1->setItemDelegate(painter);
    // The heading row is painted by a view of its own, which needs the painter and the event
    // filter separately; without the filter a heading click would not sort.
    if (auto* frozen = StringGrid1->findChild<QTableView*>(QStringLiteral("frozenRows"))) {
        frozen->setItemDelegate(painter);
        frozen->viewport()->installEventFilter(this);
    }
    for (const char* part : {"frozenColumns", "frozenCorner"}) {
        if (auto* view = StringGrid1->findChild<QTableView*>(QLatin1String(part))) {
            view->setItemDelegate(painter);
        }
    }
    StringGrid1->viewport()->installEventFilter(this);

    connect(toXLS, &QPushButton::clicked, this, &TfrmFuns_List::toXLSClick);

    // Taken before the window is maximised, so the reference stays 817 by 537 and not the size of
    // the screen.
    created_ = size();
    InitFunsListGrid();
    ClearFunsListGrid();
    FillFunsListGrid();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmFuns_List::InitFunsListGrid() {
    StringGrid1->SetColCount(6);
    // Provisional: the heading and one body row, until FillFunsListGrid sets the real count.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetEditing(false);
    const QStringList headings = FunsListHeadings();
    const std::vector<int> widths = FunsListWidths();
    // Both lists must hold at least six entries, one for each column set above.
    for (int c = 0; c < 6; ++c) {
        StringGrid1->SetCells(c, 0, headings[c]);
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
    StringGrid1->SetDefaultRowHeight(30);
    StringGrid1->SetRowHeights(0, 30);
}

void TfrmFuns_List::ClearFunsListGrid() {
    // Row 1 survives the shrinking to two rows, so its texts have to be blanked here. Column 0 is
    // left alone; the filling overwrites it.
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        for (int c = 1; c < StringGrid1->ColCount(); ++c) {
            StringGrid1->SetCells(c, r, QString());
        }
    }
    StringGrid1->SetRowCount(2);
}

void TfrmFuns_List::FillFunsListGrid() {
    // Hidden while the rows go in, so that the grid is not repainted for each of them.
    StringGrid1->hide();
    const GridData filled = FunsListGrid();
    StringGrid1->SetRowCount(filled.RowCount());
    // Starts at 1 because InitFunsListGrid has already written the heading row.
    for (int r = 1; r < filled.RowCount(); ++r) {
        StringGrid1->SetRows(r, filled.rows[static_cast<size_t>(r)]);
    }
    StringGrid1->show();
}

void TfrmFuns_List::StringGrid1MouseUp(Qt::MouseButton button, int col) {
    // A `col` of -1 means the release was not over a heading; the order of the rows then stays,
    // but a right click still copies.
    if (col >= 0 && col < StringGrid1->ColCount()) {
        SortStringGrid(*StringGrid1, col, kSortText);
    }
    if (button == Qt::RightButton) {
        // Read after the sort, so the copied text is the one that the current cell holds in the
        // new order.
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    }
}

void TfrmFuns_List::toXLSClick() {
    StringGridToXls(*StringGrid1, QStringLiteral("财务公式一览表.xls"),
                    QStringLiteral("财务公式一览表"));
}

void TfrmFuns_List::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // `created_` is an invalid size until the constructor sets it, so an earlier resize event
    // leaves the grid alone.
    if (StringGrid1 == nullptr || !created_.isValid()) {
        return;
    }
    StringGrid1->resize(
        FunsListGridSize(created_, size(), StringGrid1->size(), StringGrid1->geometry().top()));
}

bool TfrmFuns_List::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The grid's own viewport shows the body, so a release there carries no heading column.
        if (watched == StringGrid1->viewport()) {
            StringGrid1MouseUp(mouse->button(), -1);
        } else if (auto* view = qobject_cast<QTableView*>(watched->parent())) {
            // A heading: the column under the click, the sideways scroll included.
            const QModelIndex index = view->indexAt(mouse->position().toPoint());
            // indexAt gives an invalid index beyond the last column, and that also becomes -1.
            const int col =
                index.isValid() && index.row() < StringGrid1->FixedRows() ? index.column() : -1;
            StringGrid1MouseUp(mouse->button(), col);
        }
    }
    // The event is passed on, so the view still handles the release itself, after the sort or copy
    // has run.
    return QDialog::eventFilter(watched, event);
}
