// The book grid's fixed heading rows and spans, with its frozen columns, on a grid of plain
// texts shown in a small window.

#include "books/toolkit/BookGridWidget.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"

namespace {

constexpr int kRowHeight = 30;

// A grid of `rows` data rows and `cols` columns, cell (c, r) holding "r.c", shown 420 × 330.
std::unique_ptr<BookGridWidget> ShownGrid(int cols, int rows) {
    auto grid = std::make_unique<BookGridWidget>();
    grid->SetColCount(cols);
    std::vector<QString> cells;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            cells.push_back(QStringLiteral("%1.%2").arg(r).arg(c));
        }
    }
    grid->SetDataRows(std::move(cells));
    grid->SetDefaultRowHeight(kRowHeight);
    for (int c = 0; c < cols; ++c) {
        grid->SetColWidths(c, 80);
    }
    grid->resize(420, 330);
    grid->show();
    return grid;
}

QTableView* Band(BookGridWidget& grid) {
    return grid.findChild<QTableView*>(QStringLiteral("fixedRows"));
}

// The grid row drawn at `y` of the grid's rows (below the fixed ones when they cover it).
int RowShownAt(BookGridWidget& grid, int y) {
    QTableView* band = Band(grid);
    if (band->isVisible() && y < band->height()) {
        return band->indexAt(QPoint(100, y)).row() + 1;
    }
    return grid.indexAt(QPoint(100, y)).row() + 1;
}

}  // namespace

class BookGridWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutFixedRowsEveryRowScrolls() {
        auto grid = ShownGrid(4, 60);
        QVERIFY(QTest::qWaitForWindowExposed(grid.get(), TestSupport::kHangMs));
        QVERIFY(!Band(*grid)->isVisible());
        grid->SetTopRow(11);
        QCOMPARE(RowShownAt(*grid, 2), 11);
        QCOMPARE(grid->Snapshot().fixedRows, 1);
    }

    void fixedRowsStayWhileTheRowsScroll() {
        auto grid = ShownGrid(4, 60);
        grid->SetFixedRows(3);
        QVERIFY(QTest::qWaitForWindowExposed(grid.get(), TestSupport::kHangMs));
        QTableView* band = Band(*grid);
        QVERIFY(band->isVisible());
        QCOMPARE(band->height(), 3 * kRowHeight);
        QCOMPARE(RowShownAt(*grid, 3 * kRowHeight + 2), 4);
        // Scrolled by ten rows: rows 1 to 3 stay, row 14 comes right below them, rows 4 to 13
        // have gone up under them.
        grid->verticalScrollBar()->setValue(10);
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(RowShownAt(*grid, (r - 1) * kRowHeight + 2), r);
        }
        QCOMPARE(RowShownAt(*grid, 3 * kRowHeight + 2), 14);
        QCOMPARE(grid->Snapshot().fixedRows, 4);
        // A hidden fixed row leaves the band.
        grid->SetRowHidden(3, true);
        QCOMPARE(band->height(), 2 * kRowHeight);
        grid->SetFixedRows(0);
        QVERIFY(!band->isVisible());
    }

    void theKeyboardKeepsTheCurrentRowInView() {
        auto grid = ShownGrid(4, 60);
        grid->SetFixedRows(3);
        QVERIFY(QTest::qWaitForWindowExposed(grid.get(), TestSupport::kHangMs));
        grid->setFocus();
        grid->SetCurrentCell(1, 4);
        const int band = Band(*grid)->height();
        // Down to the last row, then up to the first: the current row is never under the
        // fixed rows nor below the bottom.
        for (int r = 5; r <= 60; ++r) {
            QTest::keyClick(grid.get(), Qt::Key_Down);
            QCOMPARE(grid->Row(), r);
            const int top = grid->rowViewportPosition(r - 1);
            QVERIFY2(top >= band && top + kRowHeight <= grid->viewport()->height(),
                     qPrintable(QStringLiteral("row %1 at %2").arg(r).arg(top)));
        }
        for (int r = 59; r >= 4; --r) {
            QTest::keyClick(grid.get(), Qt::Key_Up);
            QCOMPARE(grid->Row(), r);
            QVERIFY2(grid->rowViewportPosition(r - 1) >= band,
                     qPrintable(QStringLiteral("row %1 under the fixed rows").arg(r)));
            QCOMPARE(RowShownAt(*grid, grid->rowViewportPosition(r - 1) + 2), r);
        }
        // Up into the fixed rows: they are in view already, nothing scrolls.
        grid->verticalScrollBar()->setValue(0);
        QTest::keyClick(grid.get(), Qt::Key_Up);
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        // The wheel over the fixed rows scrolls the rows under them.
        QWheelEvent wheel(QPointF(50, 10), Band(*grid)->viewport()->mapToGlobal(QPointF(50, 10)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Band(*grid)->viewport(), &wheel);
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QCOMPARE(Band(*grid)->verticalScrollBar()->value(), 0);
    }

    // Widths set at once leave the grid as set one by one: the columns shown, their widths as
    // fitted to the room (text columns giving way so that the amounts stay in view), and those
    // of the frozen columns, the fixed rows and their corner; columns past the list keep theirs.
    void widthsSetAtOnceAsOneByOne() {
        const std::vector<int> widths = {35, 90, 200, -1, 260, 120, 0, 120, 110};
        auto make = [](bool atOnce, const std::vector<int>& w) {
            auto grid = ShownGrid(10, 30);
            grid->SetFixedRows(2);
            grid->SetFixedCols(3);
            grid->SetColRole(2, BookColumnRole::Text);
            grid->SetColRole(4, BookColumnRole::Text);
            grid->SetColRole(5, BookColumnRole::Figure);
            grid->SetColRole(7, BookColumnRole::Amount);
            if (atOnce) {
                grid->SetColWidths(w);
            } else {
                for (size_t c = 0; c < w.size(); ++c) {
                    grid->SetColWidths(static_cast<int>(c), w[c]);
                }
            }
            return grid;
        };
        auto layout = [](BookGridWidget& grid) {
            QStringList views;
            for (QTableView* view : {static_cast<QTableView*>(&grid),
                                     grid.findChild<QTableView*>(QStringLiteral("frozenColumns")),
                                     grid.findChild<QTableView*>(QStringLiteral("fixedRows")),
                                     grid.findChild<QTableView*>(QStringLiteral("fixedCorner"))}) {
                QStringList cols;
                for (int c = 0; c < 10; ++c) {
                    cols << (view->isColumnHidden(c) ? QStringLiteral("-")
                                                     : QString::number(view->columnWidth(c)));
                }
                views << (view->isVisible() ? QString() : QStringLiteral("(hidden) ")) +
                             cols.join(u' ');
            }
            return views;
        };
        // Right after the widths are set, and once the grids are shown.
        auto oneByOne = make(false, widths);
        auto atOnce = make(true, widths);
        QCOMPARE(layout(*atOnce), layout(*oneByOne));
        QVERIFY(QTest::qWaitForWindowExposed(atOnce.get(), TestSupport::kHangMs));
        QVERIFY(QTest::qWaitForWindowExposed(oneByOne.get(), TestSupport::kHangMs));
        QCOMPARE(layout(*atOnce), layout(*oneByOne));
        QCOMPARE(atOnce->ColWidths(9), 80);  // past the list
        QVERIFY(atOnce->isColumnHidden(3));
        QVERIFY(atOnce->columnWidth(4) < 260);  // gave way to keep the amount in view
    }

    void fixedRowsFollowTheColumnsAndMeetTheFrozenOnes() {
        auto grid = ShownGrid(20, 60);
        grid->SetFixedRows(2);
        grid->SetFixedCols(2);
        QVERIFY(QTest::qWaitForWindowExposed(grid.get(), TestSupport::kHangMs));
        auto* corner = grid->findChild<QTableView*>(QStringLiteral("fixedCorner"));
        QVERIFY(corner->isVisible());
        QCOMPARE(corner->width(), 160);
        QCOMPARE(corner->height(), 2 * kRowHeight);
        grid->horizontalScrollBar()->setValue(400);
        QCOMPARE(Band(*grid)->horizontalScrollBar()->value(), 400);
        // A column made wider or hidden is so in the band too.
        grid->SetColWidths(7, 150);
        QCOMPARE(Band(*grid)->columnWidth(7), 150);
        grid->SetColWidths(8, -1);
        QVERIFY(Band(*grid)->isColumnHidden(8));
        grid->SetFixedCols(0);
        QVERIFY(!corner->isVisible());
    }

    // The frozen columns, the fixed rows and their corner hold the grid's rows only while they
    // show: a row hidden and a span set meanwhile are theirs once they show, and the frozen
    // columns follow the rows the keyboard scrolls.
    void overlaysHoldTheRowsOnlyWhileTheyShow() {
        auto grid = ShownGrid(6, 200);
        QVERIFY(QTest::qWaitForWindowExposed(grid.get(), TestSupport::kHangMs));
        auto* frozen = grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
        auto* corner = grid->findChild<QTableView*>(QStringLiteral("fixedCorner"));
        const auto rowsHeld = [&] {
            return QList<int>{frozen->verticalHeader()->count(),
                              Band(*grid)->verticalHeader()->count(),
                              corner->verticalHeader()->count()};
        };
        QCOMPARE(rowsHeld(), (QList<int>{0, 0, 0}));
        grid->SetRowHidden(5, true);
        grid->SetSpan(0, 8, 1, 3);
        grid->SetFixedCols(1);
        QCOMPARE(rowsHeld(), (QList<int>{200, 0, 0}));
        QVERIFY(frozen->isRowHidden(4));
        QCOMPARE(frozen->rowSpan(7, 0), 3);
        grid->SetFixedRows(2);
        QCOMPARE(rowsHeld(), (QList<int>{200, 200, 200}));
        QCOMPARE(corner->rowSpan(7, 0), 3);
        QVERIFY(Band(*grid)->isRowHidden(4));
        const QModelIndex cell = grid->model()->index(3, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(grid->Row(), 4);
        QTest::keyClick(grid.get(), Qt::Key_PageDown);
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QCOMPARE(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
        grid->SetFixedRows(0);
        grid->SetFixedCols(0);
        QCOMPARE(rowsHeld(), (QList<int>{0, 0, 0}));
        // The rows keep their place without the frozen columns, and scroll on.
        const int scrolled = grid->verticalScrollBar()->value();
        QCoreApplication::processEvents();
        QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
        QTest::keyClick(grid.get(), Qt::Key_PageDown);
        QVERIFY(grid->verticalScrollBar()->value() > scrolled);
    }

    void spansDrawCellsAsOneUntilTheLayoutChanges() {
        auto grid = ShownGrid(10, 20);
        grid->SetFixedRows(2);
        grid->SetSpan(1, 1, 1, 2);
        grid->SetSpan(4, 2, 3, 1);
        grid->SetSpan(8, 19, 5, 5);  // cut at the grid's edge
        QCOMPARE(grid->rowSpan(0, 1), 2);
        QCOMPARE(Band(*grid)->rowSpan(0, 1), 2);
        QCOMPARE(Band(*grid)->columnSpan(1, 4), 3);
        QCOMPARE(grid->columnSpan(18, 8), 2);
        QCOMPARE(grid->rowSpan(18, 8), 2);
        grid->SetColCount(10);
        QCOMPARE(Band(*grid)->columnSpan(1, 4), 1);
        QCOMPARE(grid->rowSpan(0, 1), 1);
    }
};

TAVRIX_QTEST(BookGridWidgetTest)
#include "BookGridWidgetTest.moc"
