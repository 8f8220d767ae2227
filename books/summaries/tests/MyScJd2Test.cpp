// The account summary window on the shared test account set, by its components.

#include "books/summaries/MyScJd2.h"

#include <any>
#include <vector>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "books/BookCommands.h"
#include "books/ledgers/MyDspMxAndFz.h"
#include "books/summaries/tests/SetListWindowTest.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbConnectionPool.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

using BookUiTest::Column;
using SetListTest::ClickSet;
using SetListTest::Leave;

namespace {

// Stands in for a window opened through the registry while it lives: keeps the requests of
// type `Request` it is handed and shows nothing.
template <class Request>
class StandIn {
public:
    explicit StandIn(const QString& windowClass) : class_(windowClass) {
        CommandWindowEntry entry;
        entry.create = [this](const std::any& request) -> std::unique_ptr<QDialog> {
            if (const auto* given = std::any_cast<Request>(&request)) {
                taken.push_back(*given);
            }
            return nullptr;
        };
        RegisterCommandWindow(class_, std::move(entry));
    }
    ~StandIn() { UnregisterCommandWindow(class_); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::vector<Request> taken;

private:
    QString class_;
};

// The first data row whose code (column 3), month (2) and item (5) are these; -1 when none.
int FindRow(const BookGridWidget* g, const QString& code, const QString& month,
            const QString& item = QString()) {
    for (int r = 1; r < g->RowCount(); ++r) {
        if (g->Cells(3, r) == code && g->Cells(2, r) == month && g->Cells(5, r) == item) {
            return r;
        }
    }
    return -1;
}

}  // namespace

class MyScJd2Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void choosingTheSetShowsTheSummaryWithItsCounts() {
        TfrmScJd2 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("科目汇总表"));
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 1 个)"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("当前账套"));
        QCOMPARE(w.edtY1->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM1->text() + w.edtM2->text(), QStringLiteral("112"));
        QVERIFY(w.rdoFZ->isChecked());
        QVERIFY(w.chkDspALL->isChecked() && w.chkDspALL->isVisibleTo(&w));
        QVERIFY(!w.lblNOData->isVisibleTo(&w) && !w.lblLoading->isVisibleTo(&w));
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        // 2023: five vouchers in April, five in June, one in July and September, three in
        // December; their attachments 5, 7, 1, 1 and 2.
        QCOMPARE(
            w.Panel3->text(),
            QStringLiteral("测试账套(启用年月：2023.4；记账年月：2024.3；凭证数：15；附件数：16)"));
        BookGridWidget* g = w.StringGrid1;
        const int row =
            FindRow(g, QStringLiteral("1403001"), QStringLiteral("6"), QStringLiteral("螺纹钢"));
        QVERIFY(row > 0);
        QCOMPARE(g->Rows(row).mid(4), (QStringList{"原材料  钢材", "螺纹钢", "", "4100", "", "1"}));
        QCOMPARE(g->cellText(7, row, g->Cells(7, row)), QStringLiteral("    4,100.00"));
        QCOMPARE(g->cellText(9, row, g->Cells(9, row)), QStringLiteral("        1.0000"));
        QVERIFY(!w.lblNOData->isVisibleTo(&w));
        // A year without vouchers: one empty row, the notice, and a set line without counts.
        w.edtY1->setText(QStringLiteral("2022"));
        ClickSet(w);
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->Rows(1).join(u'|'), QStringLiteral("1|||||||||"));
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套(启用年月：2023.4；记账年月：2024.3)"));
    }

    void levelsShowAndHideTheirColumns() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        BookGridWidget* g = w.StringGrid1;
        QVERIFY(!g->isColumnHidden(5) && !g->isColumnHidden(8) && !g->isColumnHidden(9));
        w.chkDspALL->click();
        QVERIFY(g->isColumnHidden(8) && g->isColumnHidden(9));
        w.chkDspALL->click();
        QVERIFY(!g->isColumnHidden(8));
        // 总帐科目: the level empties the grid until the set is clicked; no items, no ☆.
        w.rdoZZ->click();
        QVERIFY(!w.chkDspALL->isVisibleTo(&w));
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(w.JdQueryName, QStringLiteral("JD_YM_kmzz"));
        ClickSet(w);
        QVERIFY(g->isColumnHidden(5) && g->isColumnHidden(8) && g->isColumnHidden(9));
        QCOMPARE(Column(g, 3).mid(0, 3), (QStringList{"1001", "1001", "1002"}));
        w.chkDspALL->click();  // kept hidden at this level
        QVERIFY(g->isColumnHidden(8));
        w.rdoMX->click();
        ClickSet(w);
        QVERIFY(Column(g, 3).contains(QStringLiteral("1002002001")));
        w.rdoFZ->click();
        QVERIFY(w.chkDspALL->isVisibleTo(&w));
    }

    void aPeriodChangeEmptiesTheGridUntilTheSetIsClicked() {
        TfrmScJd2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        BookGridWidget* g = w.StringGrid1;
        const int rows = g->RowCount();
        QVERIFY(rows > 10);
        // Leaving a field without changing it keeps the summary.
        Leave(w.edtM1);
        QCOMPARE(g->RowCount(), rows);
        struct Case {
            const char* what;
            std::function<void()> change;
            bool notice;  // lblNOData shown
        };
        const Case cases[] = {
            {"year typed",
             [&w] {
                 w.edtY1->setText(QStringLiteral("2024"));
                 Leave(w.edtY1);
             },
             true},
            {"first month typed",
             [&w] {
                 w.edtM1->setText(QStringLiteral("4"));
                 Leave(w.edtM1);
             },
             false},
            {"last month typed",
             [&w] {
                 w.edtM2->setText(QStringLiteral("6"));
                 Leave(w.edtM2);
             },
             false},
            {"year arrow", [&w] { w.UpDownY1->Step(-1); }, true},
            {"month arrow",
             [&w] {
                 w.UpDownM1->Step(1);
                 Q_EMIT w.UpDownM1->MouseUp();
             },
             false},
            {"level", [&w] { w.rdoMX->click(); }, false},
        };
        for (const Case& c : cases) {
            w.edtY1->setText(QStringLiteral("2023"));
            ClickSet(w);
            QVERIFY2(g->RowCount() > 2, c.what);
            w.lblNOData->hide();
            c.change();
            QVERIFY2(g->RowCount() == 2 && g->Cells(3, 1).isEmpty(), c.what);
            QVERIFY2(w.lblNOData->isVisibleTo(&w) == c.notice, c.what);
        }
        // The next click shows the summary of the period as it stands.
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("6"));
        w.edtM2->setText(QStringLiteral("6"));
        ClickSet(w);
        const QStringList months = Column(g, 2);
        QCOMPARE(QSet<QString>(months.begin(), months.end()), QSet<QString>{QStringLiteral("6")});
    }

    // Every click on the set shows the period typed, the chosen set included, also the second
    // click of a double click (which Qt gives as a double click, not a click).
    void everyClickOnTheSetShowsThePeriodTyped() {
        TfrmScJd2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.edtY1->setFocus();
        w.edtY1->selectAll();
        QTest::keyClicks(w.edtY1, QStringLiteral("2023"));
        SetListTest::PressSet(w);
        BookGridWidget* g = w.StringGrid1;
        QVERIFY(g->RowCount() > 10);
        for (const bool secondOfDouble : {false, true}) {
            for (QLineEdit* month : {w.edtM1, w.edtM2}) {
                QTest::mouseClick(month, Qt::LeftButton);
                month->selectAll();
                QTest::keyClicks(month, secondOfDouble ? QStringLiteral("7") : QStringLiteral("6"));
            }
            QCOMPARE(g->RowCount(), 2);
            SetListTest::PressSet(w, secondOfDouble);
            const QStringList months = Column(g, 2);
            QCOMPARE(QSet<QString>(months.begin(), months.end()),
                     QSet<QString>{secondOfDouble ? QStringLiteral("7") : QStringLiteral("6")});
        }
    }

    void badPeriodInputIsRefusedAndEmptiesTheGrid() {
        TfrmScJd2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        MessageRecorder recorder;
        struct Case {
            QLineEdit* edit;
            const char* m1;  // the first month before the case
            const char* text;
            QString message;
            QLineEdit* focus;  // where the focus goes back
        };
        const Case cases[] = {
            {w.edtY1, "1", "202", QStringLiteral("年太短,请检查!"), w.edtY1},
            {w.edtY1, "1", "20233", QStringLiteral("年太长,请检查!"), w.edtY1},
            {w.edtM1, "1", "13", QStringLiteral("[起始月]越界，应在：[1]与[12]之间！"), w.edtM1},
            {w.edtM1, "1", "0", QStringLiteral("[起始月]越界，应在：[1]与[12]之间！"), w.edtM1},
            // A last month below the first puts the focus in the first month.
            {w.edtM2, "3", "2", QStringLiteral("[终止月]越界，应在：[3]与[12]之间！"), w.edtM1},
        };
        for (const Case& c : cases) {
            w.edtY1->setText(QStringLiteral("2023"));
            w.edtM1->setText(QString::fromLatin1(c.m1));
            w.edtM2->setText(QStringLiteral("12"));
            ClickSet(w);
            QVERIFY(w.StringGrid1->RowCount() > 2);
            recorder.Clear();
            w.btnClose->setFocus();
            c.edit->setText(QString::fromLatin1(c.text));
            Leave(c.edit);
            QCOMPARE(recorder.LastText(), c.message);
            QCOMPARE(w.StringGrid1->RowCount(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), c.focus, TestSupport::kHangMs);
        }
        // Enter or Down in the year moves to the first month, Up back; on to the last month.
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("1"));
        w.edtM2->setText(QStringLiteral("12"));
        w.edtY1->setFocus();
        QTest::keyClick(w.edtY1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtM1);
        QTest::keyClick(w.edtM1, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.edtY1);
        QTest::keyClick(w.edtY1, Qt::Key_Down);
        QTest::keyClick(w.edtM1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtM2);
        QTest::keyClick(w.edtM2, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.edtM1);
    }

    void columnSumsShowOnlyForTheAmountColumns() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        // The lines of 2023 add up to 105500.56 on each side.
        const struct {
            int col;
            const char* label;
        } cases[] = {
            {6, "本列合计=105500.56"}, {7, "本列合计=105500.56"}, {4, ""}, {8, ""}, {0, ""}};
        for (const auto& c : cases) {
            w.StringGrid1->SetCurrentCell(c.col == 0 ? 1 : c.col, 2);
            w.StringGrid1->SetCurrentCell(c.col, 3);
            QCOMPARE(w.lblSum->text(), QString::fromUtf8(c.label));
        }
        // An emptied grid has no column sums.
        w.StringGrid1->SetCurrentCell(6, 1);
        QVERIFY(!w.lblSum->text().isEmpty());
        w.rdoMX->click();
        QCOMPARE(w.lblSum->text(), QString());
        w.StringGrid1->SetCurrentCell(7, 1);
        QCOMPARE(w.lblSum->text(), QString());
    }

    void doubleClickOpensTheItemOrTheAccount() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        StandIn<DspMxRequest> popup(kDspMxAndFzClass);
        // The empty row of a window without a set opens nothing.
        w.StringGrid1->SetCurrentCell(3, 1);
        w.StringGrid1DblClick();
        QVERIFY(popup.taken.empty());
        ClickSet(w);
        const int row = FindRow(w.StringGrid1, QStringLiteral("1122"), QStringLiteral("12"),
                                QStringLiteral("华南公司"));
        QVERIFY(row > 0);
        struct Case {
            int col;
            bool isFz;
            const char* fzdm1;
            const char* caption;
        };
        const Case cases[] = {{5, true, "2", "科目：:应收账款－－华南公司"},
                              {4, false, "", "科目：应收账款"},
                              {7, false, "", "科目：应收账款"}};
        for (const Case& c : cases) {
            popup.taken.clear();
            w.StringGrid1->SetCurrentCell(c.col, row);
            w.StringGrid1DblClick();
            QCOMPARE(popup.taken.size(), size_t{1});
            const DspMxRequest& r = popup.taken.front();
            QCOMPARE(r.isFz, c.isFz);
            QCOMPARE(r.fzdm1, QString::fromLatin1(c.fzdm1));
            QCOMPARE(r.kjFzCaption, QString::fromUtf8(c.caption));
            QCOMPARE(r.ztCaption, QStringLiteral("账套：测试账套"));
            QCOMPARE((QStringList{r.dbName, r.year, r.month, r.kjdm}).join(u'|'),
                     QStringLiteral("cw1.mdb|2023|12|1122"));
        }
        // After a period change the emptied grid opens nothing.
        popup.taken.clear();
        w.edtM1->setText(QStringLiteral("2"));
        Leave(w.edtM1);
        w.StringGrid1->SetCurrentCell(5, 1);
        w.StringGrid1DblClick();
        QVERIFY(popup.taken.empty());
    }

    void aFirstLevelRowOpensTheGeneralLedgerOfItsAccount() {
        RegisterBookCommands();
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        w.rdoZZ->click();
        ClickSet(w);
        const int row = FindRow(w.StringGrid1, QStringLiteral("1002"), QStringLiteral("6"));
        QVERIFY(row > 0);
        QStringList seen;
        UiTest::WhenModal<TfrmDspMxAndFz>([&seen](TfrmDspMxAndFz* d) {
            seen << d->lblKjFzmc->text() << d->StringGrid1->Cells(2, d->StringGrid1->Row())
                 << QString::number(d->StringGrid1->RowCount() - 1);
            d->reject();
        });
        w.StringGrid1->SetCurrentCell(4, row);
        w.StringGrid1DblClick();
        // The bank's two leaves over the year: placed on June.
        QCOMPARE(seen.mid(0, 2), (QStringList{"科目：银行存款", "6"}));
        QVERIFY(seen.value(2).toInt() > 10);
        BookUiTest::UnregisterBookCommands();
    }

    void aMissingDatabaseLeavesNoRowsOfTheEarlierSet() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        DbDetail::DropIdle();
        QVERIFY(QFile::rename(folder_->Db(), folder_->Db() + QStringLiteral(".away")));
        MessageRecorder recorder;
        ClickSet(w);
        QCOMPARE(recorder.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Cells(3, 1), QString());
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套(启用年月：2023.4；记账年月：2024.3)"));
        // Nothing of the earlier set is summed, counted or opened.
        w.StringGrid1->SetCurrentCell(6, 1);
        QCOMPARE(w.lblSum->text(), QString());
        const JdWorkbookRequest r = w.WorkbookRequest(JdWorkbookMode::Export);
        QCOMPARE(r.pzCount + r.fjsCount, QStringLiteral("00"));
        QCOMPARE(r.grid.RowCount(), 2);
        QVERIFY(QFile::rename(folder_->Db() + QStringLiteral(".away"), folder_->Db()));
    }

    void aSummaryThatCannotOpenShowsTheEmptyGrid() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        folder_->Exec(QStringLiteral("DROP VIEW JD_YM_Kmfz1"));
        w.lblNOData->hide();
        ClickSet(w);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Cells(3, 1), QString());
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        w.StringGrid1->SetCurrentCell(6, 1);
        QCOMPARE(w.lblSum->text(), QString());
        // The other levels still open.
        w.rdoMX->click();
        ClickSet(w);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        QVERIFY(!w.lblNOData->isVisibleTo(&w));
    }

    void workbookButtonsHandTheGridToTheWorkbook() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("4"));
        w.edtM2->setText(QStringLiteral("4"));
        ClickSet(w);
        // Until the workbook is registered, the notice.
        for (QPushButton* b : {w.btnPrint, w.btnToXLS}) {
            QString notice;
            UiTest::WhenModal<CommandPlaceholder>([&notice](CommandPlaceholder* p) {
                notice = p->findChild<QLabel*>(QStringLiteral("lblText"))->text();
                p->accept();
            });
            b->click();
            QCOMPARE(notice, CommandPlaceholder::Text(b->text()));
        }
        StandIn<JdWorkbookRequest> workbook(kJdWorkbookClass);
        w.chkDspALL->click();  // the ☆ columns hidden
        w.btnPrint->click();
        w.btnToXLS->click();
        QCOMPARE(workbook.taken.size(), size_t{2});
        QCOMPARE(workbook.taken[0].mode, JdWorkbookMode::Preview);
        const JdWorkbookRequest& r = workbook.taken[1];
        QCOMPARE(r.mode, JdWorkbookMode::Export);
        QVERIFY(r.setChosen);
        QCOMPARE((QStringList{r.ztEntry, r.dwmc, r.year, r.month1, r.month2, r.pzCount, r.fjsCount})
                     .join(u'|'),
                 QStringLiteral("测试账套|华夏机械有限公司|2023|4|4|5|5"));
        QCOMPARE(r.level, JdSummary::Level::Item);
        QVERIFY(!r.showQuantities);
        // The cells as held (plain numbers), the hidden columns at width 0.
        QCOMPARE(r.grid.RowCount(), w.StringGrid1->RowCount());
        QCOMPARE(r.grid.rows[0], JdSummary::Heads());
        for (int row = 1; row < w.StringGrid1->RowCount(); ++row) {
            QCOMPARE(r.grid.rows[static_cast<size_t>(row)], w.StringGrid1->Rows(row));
        }
        QVERIFY(r.grid.rows[1].contains(QStringLiteral("1000")));  // 1001 debited 1000 in April
        QCOMPARE(r.grid.colWidths, (std::vector<int>{28, 40, 30, 80, 180, 120, 100, 100, 0, 0}));
        // The workbook shows and hides the window's notice.
        r.showLoading(true);
        QVERIFY(w.lblLoading->isVisibleTo(&w));
        r.showLoading(false);
        QVERIFY(!w.lblLoading->isVisibleTo(&w));
    }

    void workbookButtonsPreviewAndExportWhenRegistered() {
        TfrmScJd2 w;
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("4"));
        w.edtM2->setText(QStringLiteral("4"));
        ClickSet(w);
        BookUiTest::WorkbookDesk desk;
        MessageRecorder recorder;
        w.btnPrint->click();
        QCOMPARE(desk.shell.opened.size(), qsizetype{1});
        const QString preview = desk.shell.opened[0];
        QVERIFY(preview.endsWith(QStringLiteral("/测试账套_科目汇总表.xlsx")));
        TestSupport::ScratchDir out;
        BookUiTest::WorkbookDesk::AnswerFolder(out.Path());
        w.btnToXLS->click();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("导出完毕！")});
        QVERIFY(!w.lblLoading->isVisibleTo(&w));
        for (const QString& path :
             {preview, out.Path(QStringLiteral("测试账套_科目汇总表.xlsx"))}) {
            Xlsx::XlsxFile book;
            QString error;
            QVERIFY2(book.Open(path, &error), qPrintable(error));
            QCOMPARE(book.CellText(0, 1, 7), QStringLiteral("科目汇总表"));  // items, quantities
            QCOMPARE(book.CellText(0, 5, 5), w.StringGrid1->Cells(3, 1));
            QCOMPARE(book.CellText(0, 5, 8), w.StringGrid1->Cells(6, 1));
        }
    }

    void theKeyboardChoosesTheSet() {
        // A second set, whose database is missing, after the test set.
        QString error;
        QVERIFY2(
            ExecSql(SysDataDir + QStringLiteral("cwSys.mdb"),
                    QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                   "beginMonth, jzYear, jzMonth, bbMode) VALUES (2, '另一账套', "
                                   "'002', 'cw2.mdb', '4333', 2024, 1, 2024, 2, 84)"),
                    {}, &error),
            qPrintable(error));
        TfrmScJd2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 2 个)"));
        w.edtY1->setText(QStringLiteral("2023"));
        w.lstZT->setFocus();
        QCOMPARE(w.StringGrid1->RowCount(), 2);  // taking the focus chooses nothing
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        // The arrows choose the set they move to.
        MessageRecorder recorder;
        QTest::keyClick(w.lstZT, Qt::Key_Down);
        QCOMPARE(recorder.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("另一账套(启用年月：2024.1；记账年月：2024.2)"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QTest::keyClick(w.lstZT, Qt::Key_Up);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        // Enter computes the set again after a change.
        w.rdoZZ->click();
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        QCOMPARE(w.StringGrid1->Cells(3, 1), QStringLiteral("1001"));
    }

    void theAmountsAreSeenWholeAtTheDesignedSize() {
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, "
            "dfJE, dfSL) VALUES (2023, 11, 5, 9, 1, 0, '大额', '1122', 1, 1, 99999999999.99, 0, 0),"
            "(2023, 11, 5, 9, 2, 0, '大额', '1403001', 4, 5, 0, 99999999999.99, 9999999.9999)"));
        TfrmScJd2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.size(), QSize(980, 700));
        w.edtY1->setText(QStringLiteral("2023"));
        ClickSet(w);
        for (int c : {6, 7}) {
            // the layout after the rows came, as soon as it has come
            QTRY_VERIFY2_WITH_TIMEOUT(BookUiTest::NotShownWhole(*w.StringGrid1, c).isEmpty(),
                                      qPrintable(BookUiTest::NotShownWhole(*w.StringGrid1, c)),
                                      TestSupport::kHangMs);
        }
        const int row = FindRow(w.StringGrid1, QStringLiteral("1122"), QStringLiteral("11"),
                                QStringLiteral("华东公司"));
        QCOMPARE(w.StringGrid1->cellText(6, row, w.StringGrid1->Cells(6, row)).trimmed(),
                 QStringLiteral("99,999,999,999.99"));
        TestSupport::SaveScreenshot(&w, QStringLiteral("account-summary"));
        w.rdoZZ->click();
        ClickSet(w);
        TestSupport::SaveScreenshot(&w, QStringLiteral("account-summary-first-level"));
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        for (const char* windowClass : {"TfrmScJd2", "TfrmScPz4"}) {
            const CommandWindowEntry* entry = FindCommandWindow(QLatin1String(windowClass));
            QVERIFY2(entry != nullptr, windowClass);
            std::unique_ptr<QDialog> window = entry->create();
            QVERIFY(window != nullptr);
            QCOMPARE(entry->chooserRows(*window), 1);
        }
        BookUiTest::UnregisterBookCommands();
    }
};

TAVRIX_QTEST(MyScJd2Test)
#include "MyScJd2Test.moc"
