// The voucher statistics window on the shared test account set, by its components.

#include "books/summaries/MyScPz4.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "books/summaries/tests/SetListWindowTest.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbConnectionPool.h"
#include "core/workbook/MyToXls.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"

using SetListTest::ClickSet;
using SetListTest::Leave;

namespace {

// Columns 1 to 5 of the grid's data rows joined by "|", the amounts as drawn.
QStringList Shown(const BookGridWidget* g) {
    QStringList rows;
    for (int r = 1; r < g->RowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < g->ColCount(); ++c) {
            cells << g->cellText(c, r, g->Cells(c, r)).trimmed();
        }
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace

class MyScPz4Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void choosingTheSetShowsTheChosenStatistic() {
        TfrmScPz4 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("凭证相关信息"));
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 1 个)"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("当前帐套"));
        QVERIFY(w.rdoXM1->isChecked());
        QCOMPARE(w.PzStatsQueryName, QStringLiteral("Pzh_YMPzhSum"));
        QCOMPARE(w.edtM2->text(), QStringLiteral("12"));
        QCOMPARE(w.StringGrid1->Rows(0).mid(0, 5).join(u','),
                 QStringLiteral("行号,年,月,最大凭证号,凭证总张数"));
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套(启用年月：2023.4；记账年月：2024.3)"));
        QCOMPARE(Shown(w.StringGrid1), (QStringList{"2023|4|5|5|", "2023|6|5|5|", "2023|7|1|1|",
                                                    "2023|9|1|1|", "2023|12|3|3|"}));
        QCOMPARE(w.StringGrid1->Cells(0, 5), QStringLiteral("5"));
        // The totals are drawn as amounts; the voucher numbers are not.
        w.edtM1->setText(QStringLiteral("12"));
        w.rdoXM6->click();
        QCOMPARE(w.PzStatsQueryName, QStringLiteral("JD_YM_Pzh"));
        QCOMPARE(Shown(w.StringGrid1),
                 (QStringList{"2023|12|1|5,000.00|5,000.00", "2023|12|2|15,000.00|15,000.00",
                              "2023|12|3|1,234.56|1,234.56"}));
        QVERIFY(w.Panel4->text().isEmpty());
    }

    void switchingStatisticsLaysOutTheirColumns() {
        TfrmScPz4 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        BookGridWidget* g = w.StringGrid1;
        struct Case {
            QRadioButton* button;
            const char* heads;  // columns 3 to 5
            const char* shown;  // which of them are shown
        };
        const Case cases[] = {
            {w.rdoXM6, "凭证号|借方总计|贷方总计", "111"},
            {w.rdoXM1, "最大凭证号|凭证总张数|", "110"},
            {w.rdoXM3, "凭证号||", "100"},
            {w.rdoXM7, "凭证号|借方总计|贷方总计", "111"},
            {w.rdoXM4, "借方总计|贷方总计|", "110"},
            {w.rdoXM2, "凭证号|分录行数|", "110"},
        };
        for (const Case& c : cases) {
            c.button->click();
            QCOMPARE(g->Rows(0).mid(3).join(u'|'), QString::fromUtf8(c.heads));
            QString shown;
            for (int col = 3; col <= 5; ++col) {
                shown += g->isColumnHidden(col) ? u'0' : u'1';
            }
            QCOMPARE(shown, QString::fromLatin1(c.shown));
        }
        QCOMPARE(g->columnWidth(1), 60);
    }

    void noRecordShowsTheNoticeAndOneEmptyRow() {
        TfrmScPz4 w;
        w.edtY1->setText(QStringLiteral("2022"));
        ClickSet(w);
        QCOMPARE(w.Panel4->text(), QStringLiteral("没有满足条件的记录！"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Rows(1).join(u'|'), QStringLiteral("1|||||"));
        // The next statistic with rows clears the notice.
        w.edtY1->setText(QStringLiteral("2023"));
        w.rdoXM2->click();
        QVERIFY(w.Panel4->text().isEmpty());
        QVERIFY(w.StringGrid1->RowCount() > 2);
    }

    void aPeriodChangeEmptiesTheGrid() {
        TfrmScPz4 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        MessageRecorder recorder;
        struct Case {
            QLineEdit* edit;
            const char* text;
            QString message;  // empty: passes
        };
        const Case cases[] = {
            {w.edtY1, "2024", QString()},
            {w.edtM1, "2", QString()},
            {w.edtY1, "99", QStringLiteral("年太短,请检查!")},
            {w.edtM1, "13", QStringLiteral("[起始月]越界，应在：[1]与[12]之间！")},
            // The focus stays in the last month.
            {w.edtM2, "0", QStringLiteral("[终止月]越界，应在：[1]与[12]之间！")},
        };
        for (const Case& c : cases) {
            w.edtY1->setText(QStringLiteral("2023"));
            w.edtM1->setText(QStringLiteral("1"));
            w.edtM2->setText(QStringLiteral("12"));
            ClickSet(w);
            QVERIFY(w.StringGrid1->RowCount() > 2);
            recorder.Clear();
            w.btnClose->setFocus();
            c.edit->setText(QString::fromLatin1(c.text));
            Leave(c.edit);
            QCOMPARE(recorder.LastText(), c.message);
            QCOMPARE(w.StringGrid1->RowCount(), 2);
            QCOMPARE(w.StringGrid1->Cells(1, 1), QString());
            if (!c.message.isEmpty()) {
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), c.edit,
                                          TestSupport::kHangMs);
            }
        }
        // A statistic button shows the figures again, for the period as it stands.
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("6"));
        w.edtM2->setText(QStringLiteral("7"));
        w.rdoXM1->click();
        QCOMPARE(Shown(w.StringGrid1), (QStringList{"2023|6|5|5|", "2023|7|1|1|"}));
    }

    void aMissingDatabaseLeavesNoRowsOfTheEarlierSet() {
        TfrmScPz4 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        DbDetail::DropIdle();
        QVERIFY(QFile::rename(folder_->Db(), folder_->Db() + QStringLiteral(".away")));
        MessageRecorder recorder;
        ClickSet(w);
        QCOMPARE(recorder.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Cells(1, 1), QString());
        w.rdoXM4->click();
        QCOMPARE(w.StringGrid1->Cells(1, 1), QString());
        QVERIFY(QFile::rename(folder_->Db() + QStringLiteral(".away"), folder_->Db()));
    }

    void aStatisticThatCannotOpenShowsTheEmptyGrid() {
        folder_->Exec(QStringLiteral("DROP VIEW JD_YM_Pzh_Not"));
        folder_->Exec(QStringLiteral("DROP VIEW JD_YM_Pzh"));
        TfrmScPz4 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        w.rdoXM6->click();
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Rows(1).join(u'|'), QStringLiteral("1|||||"));
        QCOMPARE(w.StringGrid1->Cells(5, 0), QStringLiteral("贷方总计"));
    }

    void aStatisticOfOneRowIsNotExported() {
        TfrmScPz4 w;
        MessageRecorder recorder;
        w.btnToXLSClick();  // no set: nothing
        QCOMPARE(recorder.Count(), 0);
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("7"));
        w.edtM2->setText(QStringLiteral("7"));
        ClickSet(w);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Cells(1, 1), QStringLiteral("2023"));
        w.btnToXLS->click();
        QCOMPARE(recorder.LastText(), kTooFewRowsMsg);
    }

    void screenshot() {
        TfrmScPz4 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        TestSupport::SaveScreenshot(&w, QStringLiteral("voucher-statistics"));
        w.rdoXM6->click();
        TestSupport::SaveScreenshot(&w, QStringLiteral("voucher-statistics-per-voucher"));
    }
};

TAVRIX_QTEST(MyScPz4Test)
#include "MyScPz4Test.moc"
