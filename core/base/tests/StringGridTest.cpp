#include "core/base/StringGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "tests/support/GridChecks.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"

namespace {

// A shown grid of `cols` columns of 100 pixels, 30 rows, headers in row 0 and row numbers in
// column 0, narrower than its columns so that it scrolls sideways.
void FillWideGrid(StringGrid& grid, int cols) {
    grid.resize(360, 240);
    grid.SetColCount(cols);
    grid.SetRowCount(31);
    grid.SetFixedRows(1);
    for (int c = 0; c < cols; ++c) {
        grid.SetColWidths(c, 100);
        grid.SetCells(c, 0, QStringLiteral("列%1").arg(c));
    }
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = 0; c < cols; ++c) {
            grid.SetCells(c, r, QStringLiteral("%1-%2").arg(c).arg(r));
        }
    }
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, TestSupport::kHangMs));
}

}  // namespace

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
        QVERIFY(QTest::qWaitForWindowExposed(&grid, TestSupport::kHangMs));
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
        QVERIFY(QTest::qWaitForWindowExposed(&grid, TestSupport::kHangMs));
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

    // The fixed columns, header cells included, look the same however far the others scroll,
    // and a cell reached by the keyboard is never left under them.
    void fixedColumnsStayInPlaceWhileTheOthersScroll() {
        StringGrid grid;
        FillWideGrid(grid, 8);
        grid.SetFixedCols(2);
        QCoreApplication::processEvents();
        const QImage before = TestSupport::LeftStrip(grid, 200);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        grid.verticalScrollBar()->setValue(10);
        QCoreApplication::processEvents();
        QVERIFY(grid.horizontalScrollBar()->value() > 0);
        const auto* cols = grid.findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QVERIFY(cols && cols->isVisible());
        QCOMPARE(cols->width(), 200);
        QCOMPARE(cols->indexAt(QPoint(150, 5)), grid.model()->index(grid.rowAt(5), 1));
        grid.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QCOMPARE(TestSupport::LeftStrip(grid, 200), before);

        grid.setCurrentCell(5, 2);
        QVERIFY(grid.visualItemRect(grid.item(5, 2)).left() >= 200);

        grid.SetFixedCols(1);  // one fixed column: the second scrolls again
        QCoreApplication::processEvents();
        QCOMPARE(cols->width(), 100);
        grid.SetFixedCols(0);
        QCoreApplication::processEvents();
        QVERIFY(!cols->isVisible());
    }

    // A press on a fixed cell reaches the grid as a press on that cell (row dragging and clicks
    // on the row numbers watch the grid), also while the other columns are scrolled.
    void pressesOnTheFixedColumnsReachTheGrid() {
        StringGrid grid;
        FillWideGrid(grid, 6);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        auto* cols = grid.findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QSignalSpy pressed(&grid, &QTableWidget::cellPressed);
        const int y = grid.rowViewportPosition(3) + 5;
        QTest::mousePress(cols->viewport(), Qt::LeftButton, {}, QPoint(10, y));
        QTest::mouseRelease(cols->viewport(), Qt::LeftButton, {}, QPoint(10, y));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).toInt(), 3);
        QCOMPARE(pressed.at(0).at(1).toInt(), 0);
    }

    // A two-character header shows whole in the narrow columns designed for it; a header too
    // wide even so takes a smaller font; one that fits keeps the grid's font.
    void headerTextsShowWholeInTheirColumns() {
        struct Case {
            const char* label;
            int width;
            QString text;
            bool ownFont;
        };
        const Case cases[] = {
            {"row numbers, 28 pixels", 28, QStringLiteral("行号"), false},
            {"row numbers, 30 pixels", 30, QStringLiteral("行号"), false},
            {"long header, fitting", 140, QStringLiteral("每计量单位每月折旧额"), false},
            {"long header, narrow", 110, QStringLiteral("折旧费计入的会计科目"), true},
        };
        for (const Case& c : cases) {
            StringGrid grid;
            FillWideGrid(grid, 3);
            for (int col : {0, 1}) {
                grid.SetColWidths(col, c.width);
                grid.SetCells(col, 0, c.text);
            }
            QCoreApplication::processEvents();
            for (int col : {0, 1}) {  // a fixed column's header and a scrolling one's
                QString shown;
                QVERIFY2(TestSupport::HeaderShowsWhole(grid, col, 0, &shown),
                         qPrintable(QStringLiteral("%1, column %2: %3")
                                        .arg(QString::fromLatin1(c.label))
                                        .arg(col)
                                        .arg(shown)));
                QVERIFY2(grid.item(0, col)->data(Qt::FontRole).isValid() == c.ownFont, c.label);
            }
        }
    }

    // Ctrl+V in an editable cell pastes as typing does: the cell's text is replaced.  Without
    // editing, or in a header cell, nothing changes.
    void pasteInAnEditableCellReplacesItsText() {
        QGuiApplication::clipboard()->setText(QStringLiteral("?cw(5001,3)*0.03"));
        StringGrid grid;
        FillWideGrid(grid, 3);
        grid.setFocus();
        grid.setCurrentCell(2, 1);
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Cells(1, 2), QStringLiteral("1-2"));  // not editable yet

        grid.SetEditing(true);
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("?cw(5001,3)*0.03"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(grid.Cells(1, 2), QStringLiteral("?cw(5001,3)*0.03"),
                                  TestSupport::kHangMs);

        grid.setCurrentCell(2, 0);  // a row number
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Cells(0, 2), QStringLiteral("0-2"));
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
