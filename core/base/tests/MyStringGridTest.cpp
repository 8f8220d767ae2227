#include "core/base/MyStringGrid.h"

#include <QTest>

#include "core/base/GridSort.h"
#include "core/base/StringGrid.h"
#include "tests/support/QtTestRegistry.h"

class MyStringGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsMoveWholeAndHeadersStay() {
        StringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(5);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        grid.SetRows(0, {QStringLiteral("序号"), QStringLiteral("函数"), QStringLiteral("说明")});
        grid.SetRows(1, {QStringLiteral("001"), QStringLiteral("je"), QStringLiteral("金额")});
        grid.SetRows(2, {QStringLiteral("002"), QStringLiteral("DF"), QStringLiteral("贷方")});
        grid.SetRows(3, {QStringLiteral("003"), QStringLiteral("jf"), QStringLiteral("借方")});
        grid.SetRows(4, {QStringLiteral("004"), QStringLiteral("dj"), QStringLiteral("单价")});
        grid.item(3, 2)->setData(Qt::UserRole, 42);  // data attached to a cell moves with it
        grid.SetCol(2);
        grid.SetRow(4);

        SortStringGrid(grid, 1, kSortText);
        QCOMPARE(grid.Rows(0), (QStringList{"序号", "函数", "说明"}));
        QCOMPARE(grid.Rows(1), (QStringList{"002", "DF", "贷方"}));
        QCOMPARE(grid.Rows(2), (QStringList{"004", "dj", "单价"}));
        QCOMPARE(grid.Rows(3), (QStringList{"001", "je", "金额"}));
        QCOMPARE(grid.Rows(4), (QStringList{"003", "jf", "借方"}));
        QCOMPARE(grid.item(4, 2)->data(Qt::UserRole).toInt(), 42);
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 2);
        QVERIFY(!QGuiApplication::overrideCursor());

        SortStringGrid(grid, 0, kSortText);  // the serial numbers bring back the first order
        QCOMPARE(grid.Cells(1, 1), QStringLiteral("je"));
        QCOMPARE(grid.Cells(1, 4), QStringLiteral("dj"));
    }

    void oneDataRowBecomesCurrent() {
        StringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(2);
        grid.SetFixedRows(1);
        grid.SetRows(1, {QStringLiteral("a"), QStringLiteral("b")});
        SortStringGrid(grid, 1, kSortInteger);
        QCOMPARE(grid.Rows(1), (QStringList{"a", "b"}));
        QCOMPARE(grid.Row(), 1);
    }
};

TAVRIX_QTEST(MyStringGridTest)
#include "MyStringGridTest.moc"
