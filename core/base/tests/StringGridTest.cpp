#include "core/base/StringGrid.h"

#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "tests/support/QtTestRegistry.h"

class StringGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsAreAddressedByColumnAndRow() {
        StringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(4);
        grid.SetCells(2, 3, QStringLiteral("借方"));
        QCOMPARE(grid.Cells(2, 3), QStringLiteral("借方"));
        QCOMPARE(grid.Cells(0, 3), QString());
        grid.SetCells(3, 0, QStringLiteral("outside"));  // ignored
        grid.SetCells(0, 4, QStringLiteral("outside"));
        QCOMPARE(grid.Cells(3, 0), QString());
        grid.SetRows(1, {QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(grid.Rows(1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
        grid.SetRows(1, {QStringLiteral("x")});
        QCOMPARE(grid.Rows(1), (QStringList{QStringLiteral("x"), QString(), QString()}));
    }

    void headerCellsAreNeitherSelectableNorEditable() {
        StringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(4);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        grid.SetEditing(true);
        grid.SetCells(1, 0, QStringLiteral("摘要"));
        grid.SetCells(1, 2, QStringLiteral("data"));
        QVERIFY(!(grid.item(0, 1)->flags() & Qt::ItemIsSelectable));
        QVERIFY(!(grid.item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(grid.item(2, 1)->flags() & Qt::ItemIsEditable);
        grid.SetEditing(false);
        QVERIFY(!(grid.item(2, 1)->flags() & Qt::ItemIsEditable));
    }

    void headerRowsStayInPlaceWhileDataScrolls() {
        StringGrid grid;
        grid.resize(300, 200);
        grid.SetColCount(2);
        grid.SetRowCount(200);
        grid.SetFixedRows(2);
        grid.SetDefaultRowHeight(20);
        grid.SetCells(0, 0, QStringLiteral("head"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto* frozen = grid.findChild<QTableView*>(QStringLiteral("frozenRows"));
        QVERIFY(frozen);
        QCOMPARE(frozen->height(), 40);
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QCOMPARE(frozen->indexAt(QPoint(1, 1)).row(), 0);
        QCOMPARE(frozen->indexAt(QPoint(1, 21)).row(), 1);
        QVERIFY(grid.isRowHidden(0));
        QVERIFY(!grid.isRowHidden(2));
        QCOMPARE(grid.viewport()->geometry().top() - frozen->geometry().bottom(), 1);
    }

    // Rows added to a shown grid make its scroll bars appear, which lays the grid out again; the
    // header rows keep their room above the first data row.
    void headerRowsKeepTheirRoomWhenRowsAreAdded() {
        StringGrid grid;
        grid.resize(300, 200);
        grid.SetColCount(2);
        grid.SetRowCount(2);
        grid.SetCells(0, 0, QStringLiteral("head"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.SetRowCount(200);
        grid.SetColWidths(1, 400);
        QCoreApplication::processEvents();
        auto* frozen = grid.findChild<QTableView*>(QStringLiteral("frozenRows"));
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->geometry().top(), grid.contentsRect().top());
        QCOMPARE(grid.viewport()->geometry().top() - frozen->geometry().bottom(), 1);
        QCOMPARE(grid.rowAt(1), 1);
    }

    // Only header rows are hidden in the scrolling part, whatever the order in which the
    // number of header rows and of rows change.
    void headerRowsFollowTheFixedRowsAndTheRowCount() {
        StringGrid grid;
        grid.SetColCount(2);
        const auto hiddenRows = [&grid] {
            QList<int> rows;
            for (int r = 0; r < grid.RowCount(); ++r) {
                if (grid.isRowHidden(r)) {
                    rows << r;
                }
            }
            return rows;
        };
        grid.SetRowCount(6);
        QCOMPARE(hiddenRows(), QList<int>{0});
        grid.SetFixedRows(3);
        QCOMPARE(hiddenRows(), (QList<int>{0, 1, 2}));
        grid.SetRowCount(2);
        QCOMPARE(hiddenRows(), (QList<int>{0, 1}));
        grid.SetRowCount(6);
        QCOMPARE(hiddenRows(), (QList<int>{0, 1, 2}));
        grid.SetRowCount(2);
        grid.SetFixedRows(1);
        QCOMPARE(hiddenRows(), QList<int>{0});
        grid.SetRowCount(6);
        QCOMPARE(hiddenRows(), QList<int>{0});
        grid.SetFixedRows(0);
        QCOMPARE(hiddenRows(), QList<int>{});
        grid.SetRowCount(0);
        grid.SetFixedRows(2);
        grid.SetRowCount(4);
        QCOMPARE(hiddenRows(), (QList<int>{0, 1}));
    }

    void defaultRowHeightResetsTheRowsOnlyWhenItChanges() {
        StringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(4);
        grid.SetDefaultRowHeight(30);
        grid.SetRowHeights(2, 20);  // a row of its own height
        QCOMPARE(grid.RowHeights(3), 30);
        grid.SetDefaultRowHeight(30);
        QCOMPARE(grid.RowHeights(2), 20);
        grid.SetRowCount(6);
        QCOMPARE(grid.RowHeights(5), 30);  // rows added later get the default
        grid.SetDefaultRowHeight(22);
        QCOMPARE(grid.RowHeights(2), 22);
        QCOMPARE(grid.RowHeights(5), 22);
    }

    void snapshotHoldsEveryRowAndWidth() {
        StringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.SetFixedCols(0);
        grid.SetColWidths(0, 0);
        grid.SetColWidths(1, 120);
        grid.SetCells(0, 0, QStringLiteral("代码"));
        grid.SetCells(1, 2, QStringLiteral("100.00"));
        const GridData data = grid.Snapshot();
        QCOMPARE(data.fixedRows, 1);
        QCOMPARE(data.colWidths, (std::vector<int>{0, 120}));
        QCOMPARE(data.RowCount(), 3);
        QCOMPARE(data.Cell(0, 0), QStringLiteral("代码"));
        QCOMPARE(data.Cell(1, 2), QStringLiteral("100.00"));
        QCOMPARE(data.Cell(5, 5), QString());
    }
};

TAVRIX_QTEST(StringGridTest)
#include "StringGridTest.moc"
