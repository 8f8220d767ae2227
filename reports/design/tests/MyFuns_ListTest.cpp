// The formula catalogue by its components: the rows, sorting by a heading click (the scrolled
// grid included), the copy of the current cell on a right click, the grid that only grows, and
// the heading texts.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "core/base/GridSort.h"
#include "core/base/MessageRecorder.h"
#include "core/base/StringGrid.h"
#include "reports/design/MyFuns_List.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"

namespace {

QTableView* Headings(StringGrid* grid) {
    return grid->findChild<QTableView*>(QStringLiteral("frozenRows"));
}

// Releases `button` over the heading of column `col` as the operator sees it.
void ClickHeading(StringGrid* grid, int col, Qt::MouseButton button = Qt::LeftButton) {
    QTableView* view = Headings(grid);
    const QPoint at = view->visualRect(view->model()->index(0, col)).center();
    QTest::mouseClick(view->viewport(), button, {}, at);
}

QStringList Column(StringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) {
        texts << grid->Cells(col, r);
    }
    return texts;
}

// The row numbers in the order a text sort by column `col` gives the grid as it is now.
QStringList NumbersSortedBy(StringGrid* grid, int col) {
    GridData snapshot = grid->Snapshot();
    SortGridRows(snapshot, col, kSortText);
    QStringList numbers;
    for (int r = 1; r < snapshot.RowCount(); ++r) {
        numbers << snapshot.Cell(0, r);
    }
    return numbers;
}

}  // namespace

class MyFuns_ListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheHeadingsAndTheRows() {
        TfrmFuns_List w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        StringGrid* g = w.StringGrid1;
        QCOMPARE(g->RowCount(), 127);
        QCOMPARE(g->ColCount(), 6);
        QCOMPARE(g->Rows(0), QStringList({QStringLiteral("行号"), QStringLiteral("公式名称"),
                                          QStringLiteral("提取时间"), QStringLiteral("提取内容"),
                                          QStringLiteral("常用"), QStringLiteral("备注")}));
        QCOMPARE(g->Cells(0, 1), QStringLiteral("001"));
        QCOMPARE(g->Cells(0, 126), QStringLiteral("126"));
        QCOMPARE(g->Cells(1, 1), QStringLiteral("? cw(会计科目代码,  1)"));
        QCOMPARE(g->RowHeights(5), 30);
        QCOMPARE(g->ColWidths(1), 350);
        QVERIFY(g->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(w.lblSort->text(), QStringLiteral("（可点击各列列头排序）"));
        QCOMPARE(w.toXLS->text(), QStringLiteral("导出到 Excel"));
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmFuns_List"));
    }

    void headingClickSortsAndColumnZeroRestores() {
        MessageRecorder messages;
        TfrmFuns_List w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        StringGrid* g = w.StringGrid1;
        const QStringList original = Column(g, 1);
        for (int col : {1, 3, 5, 2}) {
            const QStringList expected = NumbersSortedBy(g, col);
            ClickHeading(g, col);
            QCOMPARE(Column(g, 0), expected);
        }
        QVERIFY(Column(g, 1) != original);
        ClickHeading(g, 0);
        QCOMPARE(Column(g, 1), original);
        QCOMPARE(messages.Count(), 0);  // the left button copies nothing
    }

    // With the grid scrolled sideways, the column sorted is the one under the click.
    void scrolledGridSortsTheClickedColumn() {
        TfrmFuns_List w;
        w.showNormal();
        w.resize(600, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        StringGrid* g = w.StringGrid1;
        g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(g->horizontalScrollBar()->value() > 0);
        const QStringList expected = NumbersSortedBy(g, 5);
        ClickHeading(g, 5);
        QCOMPARE(Column(g, 0), expected);
        QStringList remarks = Column(g, 5);
        QVERIFY(remarks.first().isEmpty());
    }

    // A right click on a heading sorts by it, then copies the current cell, not the heading.
    void rightClickOnHeadingSortsThenCopiesTheCurrentCell() {
        MessageRecorder messages;
        TfrmFuns_List w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        StringGrid* g = w.StringGrid1;
        g->SetCol(1);
        g->SetRow(40);
        QApplication::clipboard()->clear();
        const QStringList expected = NumbersSortedBy(g, 2);
        ClickHeading(g, 2, Qt::RightButton);
        QCOMPARE(Column(g, 0), expected);
        const QString current = g->Cells(g->Col(), g->Row());
        QVERIFY(!current.trimmed().isEmpty());
        QVERIFY(current != QStringLiteral("提取时间"));
        QCOMPARE(QApplication::clipboard()->text(), current.trimmed());
        QCOMPARE(messages.Count(), 1);
    }

    void shrinkingLeavesTheGrid() {
        TfrmFuns_List w;
        w.setWindowState(Qt::WindowNoState);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.resize(1100, 800);
        QCoreApplication::processEvents();
        const QSize grown = w.StringGrid1->size();
        QCOMPARE(grown, QSize(1085, 737));
        w.resize(500, 300);
        QCoreApplication::processEvents();
        QCOMPARE(w.StringGrid1->size(), grown);
    }
};

TAVRIX_QTEST(MyFuns_ListTest)
#include "MyFuns_ListTest.moc"
