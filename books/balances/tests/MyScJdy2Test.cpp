// The balance table window on the shared test account set, by its components.

#include "books/balances/MyScJdy2.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "books/BookCommands.h"
#include "books/balances/JdyWorkbookRequest.h"
#include "books/balances/MyKjkmFilt.h"
#include "books/balances/MyScJdy2Set.h"
#include "books/ledgers/MyDspMxAndFz.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/WindowRules.h"
#include "core/db/DbConnectionPool.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

using BookUiTest::Column;

namespace {

const QString kOpeningTotals = QStringLiteral("本列借方合计=448000\n本列贷方合计=448000");
// The item rows of June 2023.
constexpr int kItemRows = 18;

// Shows the test set at the period typed.
void ShowSet(TfrmScJdy2& w, const char* year, const char* month) {
    w.edtY1->setText(QString::fromLatin1(year));
    w.edtM1->setText(QString::fromLatin1(month));
    w.lstZT->setCurrentRow(0);
    w.lstZTClick();
}

// Clicks the set's entry with the mouse: press and release on the list's viewport.
void ClickSet(TfrmScJdy2& w, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at = w.lstZT->visualItemRect(w.lstZT->item(0)).center();
    QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, modifiers, at);
    QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, modifiers, at);
}

// Types `text` over the field's text after a click into it, as the operator does.
void TypeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks a cell of the grid, as the operator does.
QString SumOfColumn(TfrmScJdy2& w, int col) {
    w.StringGrid1->SetCurrentCell(col, 1);
    w.StringGrid1->SetCurrentCell(col, 2);
    return w.lblSum->text();
}

// Confirms the account filter with the accounts `codes` ticked; the list it offered comes back.
QStringList Filter(TfrmScJdy2& w, const QStringList& codes) {
    auto offered = std::make_shared<QStringList>();
    UiTest::WhenModal<TfrmKjkmFilt>([codes, offered](TfrmKjkmFilt* d) {
        for (int i = 0; i < d->ChkLstKjkm->count(); ++i) {
            QListWidgetItem* item = d->ChkLstKjkm->item(i);
            *offered << item->text();
            if (codes.contains(item->text().section(u' ', 0, 0))) {
                item->setCheckState(Qt::Checked);
            }
        }
        d->btnYesClick();
    });
    w.btnFiltClick();
    return *offered;
}

// Stands in for the workbook writer of one class while it lives.
class WorkbookStandIn {
public:
    explicit WorkbookStandIn(const QString& windowClass) : class_(windowClass) {
        CommandWindowEntry entry;
        entry.create = [this](const std::any& request) -> std::unique_ptr<QDialog> {
            if (const auto* given = std::any_cast<JdyWorkbookRequest>(&request)) {
                taken = *given;
            }
            return nullptr;
        };
        RegisterCommandWindow(class_, std::move(entry));
    }
    ~WorkbookStandIn() { UnregisterCommandWindow(class_); }
    WorkbookStandIn(const WorkbookStandIn&) = delete;
    WorkbookStandIn& operator=(const WorkbookStandIn&) = delete;

    std::optional<JdyWorkbookRequest> taken;

private:
    QString class_;
};

}  // namespace

class MyScJdy2Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    // What the pop-up shows for a double click on the cell: its caption, rows and first row.
    QString LedgerOf(TfrmScJdy2& w, int col, int row) {
        QString seen = QStringLiteral("nothing");
        UiTest::WhenModal<TfrmDspMxAndFz>([&seen](TfrmDspMxAndFz* d) {
            seen = d->lblKjFzmc->text() + u'|' + QString::number(d->StringGrid1->RowCount() - 1) +
                   u'|' + d->StringGrid1->Cells(6, 1) + u'|' + d->StringGrid1->Cells(9, 1);
            d->reject();
        });
        w.StringGrid1->SetCurrentCell(col, row);
        w.StringGrid1DblClick();
        return seen;
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void nothingIsShownUntilTheSetIsClicked() {
        TfrmScJdy2 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("科目借贷余一览表"));
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 1 个)"));
        QCOMPARE(w.lstZT->currentRow(), -1);
        QCOMPARE(w.edtY1->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM1->text(), QString::number(QDate::currentDate().month()));
        QVERIFY(w.rdoFZ->isChecked());
        QVERIFY(w.chkDspALL->isChecked());
        QVERIFY(!w.lblNOData->isVisibleTo(&w));
        QCOMPARE(w.StringGrid1->ColCount(), 17);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(
            w.StringGrid1->Rows(0),
            (QStringList{"行号", "科目代码", "科目名称", "辅助科目", "方向", "年初余额", "借方月计",
                         "贷方月计", "借方累计", "贷方累计", "月末余额", "☆ 年初余额", "☆ 借方月计",
                         "☆ 贷方月计", "☆ 借方累计", "☆ 贷方累计", "☆ 月末余额"}));
        // Without a set nothing answers.
        MessageRecorder recorder;
        w.StringGrid1Click();
        QVERIFY(w.lblSum->text().isEmpty());
        w.btnFiltClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("没有数据或数据太少！"));
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("没有内容、或者内容太少，都不予预览或导出。"));
    }

    void levelsShowTheirRowsAndColumns() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ShowSet(w, "2023", "6");
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套(启用年月：2023.4；记账年月：2024.3)"));
        const struct {
            QRadioButton* level;
            bool figures;  // chkDspALL
            int rows;
            bool itemColumn, figureColumns, switches;
            int locked;
            const char* row3;  // columns 1 to 4 of row 3
        } cases[] = {
            {w.rdoZZ, true, 13, false, false, false, 3, "1122|应收账款||借"},
            {w.rdoMX, true, 15, false, false, false, 3,
             "1002002001|银行存款  外币存款  中国银行美元户||借"},
            {w.rdoFZ, false, kItemRows, true, false, true, 4,
             "1002002001|银行存款  外币存款  中国银行美元户|中行美元账户|借"},
            {w.rdoFZ, true, kItemRows, true, true, true, 4,
             "1002002001|银行存款  外币存款  中国银行美元户|中行美元账户|借"},
        };
        for (const auto& c : cases) {
            QVERIFY(w.StringGrid1->RowCount() > 2);
            c.level->click();
            // A new level shows nothing until the set is clicked.
            QCOMPARE(w.StringGrid1->RowCount(), 2);
            QCOMPARE(w.chkDspALL->isVisibleTo(&w), c.switches);
            QCOMPARE(w.chkSort->isVisibleTo(&w), c.switches);
            if (w.chkDspALL->isChecked() != c.figures) {
                w.chkDspALL->click();
            }
            w.lstZTClick();
            QCOMPARE(w.StringGrid1->RowCount(), 1 + c.rows);
            QCOMPARE(Column(w.StringGrid1, 0).last(), QString::number(c.rows));
            QCOMPARE(w.StringGrid1->isColumnHidden(3), !c.itemColumn);
            for (int col = 11; col <= 16; ++col) {
                QCOMPARE(w.StringGrid1->isColumnHidden(col), !c.figureColumns);
            }
            QCOMPARE(w.StringGrid1->FixedCols(), c.locked);
            QCOMPARE(w.StringGrid1->Rows(3).mid(1, 4).join(u'|'), QString::fromUtf8(c.row3));
        }
        // The ☆ columns follow the switch at once; the dollars of 1002002001 are there.
        QCOMPARE(w.StringGrid1->Cells(16, 3), QStringLiteral("11900"));
        w.chkDspALL->click();
        QVERIFY(w.StringGrid1->isColumnHidden(16));
        QCOMPARE(w.StringGrid1->RowCount(), 1 + kItemRows);
        w.chkDspALL->click();
        QVERIFY(!w.StringGrid1->isColumnHidden(16));
        // Unlocked, only the row number stays in view.
        w.chkLockKM->click();
        QCOMPARE(w.StringGrid1->FixedCols(), 1);
        w.chkLockKM->click();
        QCOMPARE(w.StringGrid1->FixedCols(), 4);
        // Figures drawn with their separators, names to the left.
        QCOMPARE(w.StringGrid1->cellText(5, 3, w.StringGrid1->Cells(5, 3)),
                 QStringLiteral("   68,000.00"));
        QCOMPARE(w.StringGrid1->cellText(11, 3, w.StringGrid1->Cells(11, 3)),
                 QStringLiteral("   10,000.0000"));
        // A figure that rounds to nothing is held as "0" and drawn "0.00"; an empty cell stays
        // empty.
        QCOMPARE(w.StringGrid1->cellText(5, 1, QStringLiteral("0")).trimmed(),
                 QStringLiteral("0.00"));
        QCOMPARE(w.StringGrid1->cellText(12, 1, QStringLiteral("0")).trimmed(),
                 QStringLiteral("0.0000"));
        QCOMPARE(w.StringGrid1->cellText(6, 1, QString()), QString());
        QCOMPARE(w.StringGrid1->cellAlignment(2, 3), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(w.StringGrid1->cellAlignment(4, 3), Qt::Alignment(Qt::AlignCenter));
        TestSupport::SaveScreenshot(&w, QStringLiteral("balance-table-items"));
    }

    void rowsOrderedByItemWhenAsked() {
        TfrmScJdy2 w;
        w.chkSort->click();
        ShowSet(w, "2023", "6");
        // The seven rows without an item first, then the items by pinyin; one name under two
        // accounts by code.
        QCOMPARE(Column(w.StringGrid1, 3).mid(6, 4),
                 (QStringList{"", "办公楼", "办公楼", "北方钢铁厂"}));
        QCOMPARE(Column(w.StringGrid1, 1).mid(7, 2), (QStringList{"1601", "1602"}));
    }

    void aColumnClickShowsItsTotals() {
        TfrmScJdy2 w;
        w.rdoMX->click();
        ShowSet(w, "2023", "6");
        const struct {
            int col;
            QString text;
        } cases[] = {
            {5, kOpeningTotals},
            {6, QStringLiteral("本列合计=12600")},
            {7, QStringLiteral("本列合计=12600")},
            {8, QStringLiteral("本列合计=1124166")},
            {9, QStringLiteral("本列合计=1124166")},
            {10, QStringLiteral("本列借方合计=1498666\n本列贷方合计=1498666")},
            {2, QString()},
            {4, QString()},
        };
        for (const auto& c : cases) {
            QCOMPARE(SumOfColumn(w, c.col), c.text);
        }
        // The same totals at the other levels.
        for (QRadioButton* level : {w.rdoZZ, w.rdoFZ}) {
            level->click();
            w.lstZTClick();
            QCOMPARE(SumOfColumn(w, 5), kOpeningTotals);
        }
    }

    void aPeriodChangeEmptiesTheGrid() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        MessageRecorder recorder;
        auto leave = [](QWidget* edit) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        };
        const struct {
            const char* label;
            std::function<void()> change;
            QString message;
        } cases[] = {
            {"year typed", [&w] { w.edtY1->setText(QStringLiteral("2024")); }, {}},
            {"year's arrow", [&w] { w.UpDownY1->Step(-1); }, {}},
            {"month's arrow", [&w] { w.UpDownM1->Step(1); }, {}},
            {"year too short",
             [&] {
                 w.edtY1->setFocus();
                 w.edtY1->setText(QStringLiteral("202"));
                 leave(w.edtY1);
             },
             QStringLiteral("年太短,请检查!")},
            {"month too large",
             [&] {
                 w.edtM1->setFocus();
                 w.edtM1->setText(QStringLiteral("13"));
                 leave(w.edtM1);
             },
             QStringLiteral("[月]越界，应在：[1]与[12]之间！")},
            {"month empty",
             [&] {
                 w.edtM1->setFocus();
                 w.edtM1->clear();
                 leave(w.edtM1);
             },
             QStringLiteral("月为非法数值,请检查!")},
        };
        for (const auto& c : cases) {
            ShowSet(w, "2023", "6");
            QVERIFY2(w.StringGrid1->RowCount() == 1 + kItemRows, c.label);
            QVERIFY(!w.lblNOData->isVisibleTo(&w));
            recorder.Clear();
            c.change();
            QVERIFY2(w.StringGrid1->RowCount() == 2, c.label);
            QVERIFY2(w.StringGrid1->Cells(5, 1).isEmpty(), c.label);
            QVERIFY2(w.lblNOData->isVisibleTo(&w), c.label);
            QCOMPARE(recorder.LastText(), c.message);
            // No totals of the rows that went.
            QCOMPARE(SumOfColumn(w, 5), QStringLiteral("本列借方合计=0\n本列贷方合计=0"));
            if (!c.message.isEmpty()) {
                // The focus goes back to the edit that failed its check.
                QWidget* failed = QApplication::focusWidget();
                w.lstZT->setFocus();
                QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == failed,
                                         TestSupport::kHangMs);
                // Clicking the set with the period wrong shows nothing.
                w.lstZTClick();
                QCOMPARE(w.StringGrid1->RowCount(), 2);
                QVERIFY(w.lblNOData->isVisibleTo(&w));
            }
        }
        // Typing back the period shown brings nothing back: the set must be clicked again.
        ShowSet(w, "2023", "6");
        w.edtM1->setText(QStringLiteral("7"));
        w.edtM1->setText(QStringLiteral("6"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
    }

    // From the keyboard: the month typed over with the month shown, or a field left unchanged,
    // empties the grid as any other change of the period does.
    void thePeriodTypedBackOrLeftEmptiesTheGrid() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        const struct {
            const char* label;
            std::function<void()> keys;
        } cases[] = {
            {"month typed over with itself",
             [&w] {
                 w.edtM1->setFocus();
                 w.edtM1->selectAll();
                 QTest::keyClick(w.edtM1, Qt::Key_6);
             }},
            {"year left unchanged",
             [&w] {
                 w.edtY1->setFocus();
                 QTest::keyClick(w.edtY1, Qt::Key_Tab);
             }},
            {"month left by Enter",
             [&w] {
                 w.edtM1->setFocus();
                 QTest::keyClick(w.edtM1, Qt::Key_Return);
             }},
        };
        for (const auto& c : cases) {
            w.lstZT->setFocus();
            ShowSet(w, "2023", "6");
            QVERIFY2(w.StringGrid1->RowCount() == 1 + kItemRows, c.label);
            c.keys();
            QTRY_VERIFY2_WITH_TIMEOUT(w.StringGrid1->RowCount() == 2, c.label,
                                      TestSupport::kHangMs);
            QVERIFY2(w.lblNOData->isVisibleTo(&w), c.label);
            QCOMPARE(w.edtM1->text(), QStringLiteral("6"));
            QCOMPARE(w.edtY1->text(), QStringLiteral("2023"));
        }
    }

    void aSetWithoutItsDatabaseShowsNothing() {
        TfrmScJdy2 w;
        ShowSet(w, "2023", "6");
        QVERIFY(SumOfColumn(w, 5) == kOpeningTotals);
        DbDetail::DropIdle();
        QVERIFY(QFile::remove(folder_->Db()));
        MessageRecorder recorder;
        w.lstZTClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("账套所对应的数据库不存在!")});
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QVERIFY(w.StringGrid1->Cells(1, 1).isEmpty());
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        QVERIFY(w.JdyDbName.isEmpty());
        QCOMPARE(Jdy::ColumnSumText(5, w.JdyTotals),
                 QStringLiteral("本列借方合计=0\n本列贷方合计=0"));
        QVERIFY(SumOfColumn(w, 5).isEmpty());
        w.StringGrid1DblClick();  // nothing to open
    }

    void aQueryThatCannotOpenShowsNoData() {
        folder_->Exec(QStringLiteral("DROP VIEW JDY_YM_Kmfz6"));
        TfrmScJdy2 w;
        MessageRecorder recorder;
        ShowSet(w, "2023", "6");
        QCOMPARE(recorder.Count(), 1);
        QVERIFY(recorder.LastText().startsWith(QStringLiteral("读取余额失败！")));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        QCOMPARE(SumOfColumn(w, 6), QStringLiteral("本列合计=0"));
        // The other levels read their own queries.
        w.rdoMX->click();
        w.lstZTClick();
        QCOMPARE(w.StringGrid1->RowCount(), 16);
    }

    void theFilterShowsTheTickedAccounts() {
        TfrmScJdy2 w;
        w.rdoMX->click();
        ShowSet(w, "2023", "6");
        MessageRecorder recorder;
        QStringList offered = Filter(w, {"1001", "1122", "6001"});
        QCOMPARE(offered.size(), 15);
        QCOMPARE(offered.first(), QStringLiteral("1001                库存现金"));
        QCOMPARE(Column(w.StringGrid1, 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(w.StringGrid1, 1), (QStringList{"1001", "1122", "6001"}));
        QCOMPARE(SumOfColumn(w, 7), QStringLiteral("本列合计=7800"));
        QCOMPARE(SumOfColumn(w, 10), QStringLiteral("本列借方合计=45600\n本列贷方合计=17100"));
        // With a filter in force the list offers its accounts; three rows still open it.
        offered = Filter(w, {"1001", "6001"});
        QCOMPARE(offered.size(), 3);
        QCOMPARE(Column(w.StringGrid1, 1), (QStringList{"1001", "6001"}));
        // Two rows are too few.
        w.btnFiltClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("没有数据或数据太少！"));
        // Clicking the set removes the filter.
        w.lstZTClick();
        QCOMPARE(w.StringGrid1->RowCount(), 16);
        // None ticked brings every row back.
        Filter(w, {"1001", "1122", "6001"});
        Filter(w, {});
        QCOMPARE(w.StringGrid1->RowCount(), 16);
        QCOMPARE(SumOfColumn(w, 5), kOpeningTotals);
        // 放弃 leaves the filter as it was.
        Filter(w, {"1001", "1122", "6001"});
        UiTest::WhenModal<TfrmKjkmFilt>([](TfrmKjkmFilt* d) {
            d->ChkLstKjkm->item(0)->setCheckState(Qt::Checked);
            d->btnNoClick();
        });
        w.btnFiltClick();
        QCOMPARE(w.StringGrid1->RowCount(), 4);
        // At the item level each account is offered once.
        w.rdoFZ->click();
        w.lstZTClick();
        offered = Filter(w, {"1122"});
        QCOMPARE(offered.size(), 15);
        QCOMPARE(Column(w.StringGrid1, 3), (QStringList{"华东公司", "华南公司"}));
    }

    // Escape in the filter's list closes it as 放弃 does; Tab leaves the list for the buttons.
    void escapeClosesTheFilter() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        w.rdoMX->click();
        ShowSet(w, "2023", "6");
        for (const bool tabFirst : {false, true}) {
            QString focusedAfterTab;
            bool closed = false;
            UiTest::WhenModal<TfrmKjkmFilt>([&](TfrmKjkmFilt* d) {
                QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == d->ChkLstKjkm,
                                         TestSupport::kHangMs);
                d->ChkLstKjkm->item(0)->setCheckState(Qt::Checked);
                if (tabFirst) {
                    QTest::keyClick(d->ChkLstKjkm, Qt::Key_Tab);
                    focusedAfterTab = QApplication::focusWidget()->objectName();
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                closed = !d->isVisible();
                if (!closed) {
                    d->btnNoClick();
                }
            });
            w.btnFiltClick();
            QVERIFY(closed);
            QCOMPARE(w.frmKjkmFilt->KjkmFiltOK, 0);
            QCOMPARE(w.StringGrid1->RowCount(), 16);
            if (tabFirst) {
                QCOMPARE(focusedAfterTab, QStringLiteral("btnYes"));
            }
        }
    }

    void tooManyTicksKeepTheFilterInForce() {
        // 45 more leaves with an opening balance: their codes make a filter text of 800
        // characters or more.
        folder_->Exec(
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                           "VALUES ('1231', '坏账准备', 'hzzb', 'x', 1, 0, 0, 1, 0)"));
        for (int i = 1; i <= 45; ++i) {
            const QString code = QStringLiteral("1231%1").arg(i, 3, 10, QLatin1Char('0'));
            folder_->Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                                         "VALUES ('%1', '客户%2', 'kh', 'x', 2, 1, 0, 1, 0)")
                              .arg(code)
                              .arg(i));
            folder_->Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                                         "ncJE, JE) VALUES (2023, 4, '%1', 0, 0, 0, %2, %2)")
                              .arg(code)
                              .arg(i));
        }
        TfrmScJdy2 w;
        w.rdoMX->click();
        ShowSet(w, "2023", "6");
        QCOMPARE(w.StringGrid1->RowCount(), 61);
        MessageRecorder recorder;
        auto tickAll = [] {
            UiTest::WhenModal<TfrmKjkmFilt>([](TfrmKjkmFilt* d) {
                for (int i = 0; i < d->ChkLstKjkm->count(); ++i) {
                    d->ChkLstKjkm->item(i)->setCheckState(Qt::Checked);
                }
                d->btnYesClick();
            });
        };
        // Every account ticked: refused, the rows stay.
        tickAll();
        w.btnFiltClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("勾选了太多的科目，无法过滤！"));
        QCOMPARE(w.StringGrid1->RowCount(), 61);
        QCOMPARE(SumOfColumn(w, 5), QStringLiteral("本列借方合计=448000\n本列贷方合计=449035"));
        // 36 accounts of 7 characters stay below the limit (788 characters) ...
        QStringList codes;
        for (int i = 1; i <= 36; ++i) {
            codes << QStringLiteral("1231%1").arg(i, 3, 10, QLatin1Char('0'));
        }
        recorder.Clear();
        Filter(w, codes);
        QCOMPARE(recorder.Count(), 0);
        QCOMPARE(w.StringGrid1->RowCount(), 37);
        // ... and 37 reach it.
        w.lstZTClick();
        Filter(w, codes << QStringLiteral("1231037"));
        QCOMPARE(recorder.LastText(), QStringLiteral("勾选了太多的科目，无法过滤！"));
        QCOMPARE(w.StringGrid1->RowCount(), 61);
    }

    void aDoubleClickOpensTheLedgerOfTheRowOrItsItem() {
        folder_->Exec(
            QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                           "ncJE, JE) VALUES (2023, 4, '1122', 99, 1, 0, 100, 100)"));
        RegisterBookCommands();
        TfrmScJdy2 w;
        ShowSet(w, "2023", "6");
        // Row 4: 1122 华东公司 (item 1).  In the item column its own ledger; elsewhere the
        // account's.
        QCOMPARE(w.StringGrid1->Cells(3, 4), QStringLiteral("华东公司"));
        QCOMPARE(LedgerOf(w, 3, 4), QStringLiteral("科目：:应收账款－－华东公司|8|上月结转|18000"));
        QCOMPARE(LedgerOf(w, 1, 4), QStringLiteral("科目：应收账款|9|上月结转|33100"));
        QCOMPARE(LedgerOf(w, 10, 4), QStringLiteral("科目：应收账款|9|上月结转|33100"));
        // At the first level: the general ledger of 1002 over its sub-accounts.
        w.rdoZZ->click();
        w.lstZTClick();
        QCOMPARE(w.StringGrid1->Cells(1, 2), QStringLiteral("1002"));
        const QString first = LedgerOf(w, 3, 2);
        QVERIFY2(first.startsWith(QStringLiteral("科目：银行存款|")), qPrintable(first));
        QVERIFY2(first.section(u'|', 1, 1).toInt() > 2, qPrintable(first));
        QCOMPARE(first.section(u'|', 2), QStringLiteral("上月结转|195000"));
        // An item row without an item name (item 99 is missing from the items) opens the
        // account's ledger.
        w.rdoFZ->click();
        w.lstZTClick();
        QCOMPARE(w.StringGrid1->Rows(6).mid(1, 4).join(u'|'), QStringLiteral("1122|应收账款||借"));
        QCOMPARE(LedgerOf(w, 3, 6), QStringLiteral("科目：应收账款|9|上月结转|33100"));
        BookUiTest::UnregisterBookCommands();
        // After a change of period the blank row opens nothing; a month typed "06" is June.
        int opened = 0;
        DspMxRequest taken;
        CommandWindowEntry counter;
        counter.create = [&](const std::any& request) -> std::unique_ptr<QDialog> {
            ++opened;
            taken = std::any_cast<DspMxRequest>(request);
            return nullptr;
        };
        RegisterCommandWindow(kDspMxAndFzClass, std::move(counter));
        w.edtY1->setText(QStringLiteral("2024"));
        w.StringGrid1->SetCurrentCell(3, 1);
        w.StringGrid1DblClick();
        QCOMPARE(opened, 0);
        ShowSet(w, "2023", "06");
        w.StringGrid1->SetCurrentCell(3, 1);
        w.StringGrid1DblClick();
        UnregisterCommandWindow(kDspMxAndFzClass);
        QCOMPARE(opened, 1);
        QCOMPARE(taken.year + u'.' + taken.month, QStringLiteral("2023.6"));
    }

    // A double click at the item level switches the account filter off: the grid and the totals
    // keep the filtered rows, and the filter then offers every account again.  At the leaf level
    // the filter stays.
    // The windows its buttons and a double click open (the account filter, the format settings,
    // a ledger) are panels of the window, and Esc closes each.
    void itsWindowsArePanelsOfIt() {
        RegisterBookCommands();
        TfrmScJdy2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        ShowSet(w, "2023", "6");
        BookGridWidget* g = w.StringGrid1;
        const QPoint cell = g->visualRect(g->model()->index(4 - 1, 3)).center();
        const struct {
            std::function<void()> open;
            QString window;
        } cases[] = {
            {[&w] { QTest::mouseClick(w.btnFilt, Qt::LeftButton); }, QStringLiteral("frmKjkmFilt")},
            {[&w] { QTest::mouseClick(w.btnPrint, Qt::LeftButton); },
             QStringLiteral("frmScJdy2Set")},
            {[g, cell] {
                 QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell);
                 QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell);
             },
             QStringLiteral("frmDspMxAndFz")},
        };
        for (const auto& c : cases) {
            w.activateWindow();
            QVERIFY(TestSupport::WaitActive(&w));
            QCOMPARE(TestSupport::OpenInTurn(w, c.open, {{c.window}}),
                     QStringList{c.window + QStringLiteral(" 面板")});
        }
        BookUiTest::UnregisterBookCommands();
    }

    void aDoubleClickAtTheItemLevelSwitchesTheFilterOff() {
        RegisterBookCommands();
        TfrmScJdy2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        QString seen;
        // A double click on the cell as the platform delivers it: press, release, double click.
        const auto doubleClick = [&w, &seen](int col, int row) {
            seen.clear();
            UiTest::WhenModal<TfrmDspMxAndFz>([&seen](TfrmDspMxAndFz* d) {
                seen = d->lblKjFzmc->text();
                d->reject();
            });
            BookGridWidget* g = w.StringGrid1;
            const QModelIndex cell = g->model()->index(row - 1, col);
            static_cast<QAbstractItemView*>(g)->scrollTo(cell);
            const QPoint at = g->visualRect(cell).center();
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        };
        ShowSet(w, "2023", "6");
        Filter(w, {"1122", "1601", "2202"});
        QCOMPARE(w.StringGrid1->RowCount(), 6);
        const QString balances = SumOfColumn(w, 10);
        doubleClick(10, 1);
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringLiteral("科目：应收账款"), 300000);
        QCOMPARE(w.StringGrid1->RowCount(), 6);
        QCOMPARE(Column(w.StringGrid1, 1).first(), QStringLiteral("1122"));
        QCOMPARE(SumOfColumn(w, 10), balances);
        QCOMPARE(Filter(w, {"1122", "1601"}).size(), 15);
        QCOMPARE(w.StringGrid1->RowCount(), 5);

        w.rdoMX->click();
        w.lstZTClick();
        Filter(w, {"1122", "1601", "2202"});
        QCOMPARE(w.StringGrid1->RowCount(), 4);
        doubleClick(10, 1);
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringLiteral("科目：应收账款"), 300000);
        QCOMPARE(Filter(w, {"1122", "1601"}).size(), 3);
        QCOMPARE(w.StringGrid1->RowCount(), 3);
        BookUiTest::UnregisterBookCommands();
    }

    void printAndExportWriteTheWorkbookWhenRegistered() {
        TfrmScJdy2 w;
        ShowSet(w, "2023", "6");
        BookUiTest::WorkbookDesk desk;
        MessageRecorder recorder;
        const auto confirm = [] {
            UiTest::WhenModal<TfrmScJdy2Set>([](TfrmScJdy2Set* d) {
                d->ClickFormat(1);
                d->btnYesClick();
            });
        };
        confirm();
        w.btnPrintClick();
        QCOMPARE(desk.shell.opened.size(), qsizetype{1});
        const QString preview = desk.shell.opened[0];
        QVERIFY(preview.endsWith(QStringLiteral("/测试账套_借贷余一览表.xlsx")));
        TestSupport::ScratchDir out;
        confirm();
        BookUiTest::WorkbookDesk::AnswerFolder(out.Path());
        w.btnToXLSClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("导出完毕！")});
        QVERIFY(!w.lblLoading->isVisibleTo(&w));
        for (const QString& path :
             {preview, out.Path(QStringLiteral("测试账套_借贷余一览表.xlsx"))}) {
            Xlsx::XlsxFile book;
            QString error;
            QVERIFY2(book.Open(path, &error), qPrintable(error));
            QCOMPARE(book.CellText(0, 4, 8), QStringLiteral("年初余额"));
            QCOMPARE(book.CellText(0, 6, 4), w.StringGrid1->Cells(1, 1));    // the code
            QCOMPARE(book.CellText(0, 6, 11), w.StringGrid1->Cells(10, 1));  // month-end
        }
    }

    void printAndExportHandTheRowsToTheWorkbook() {
        TfrmScJdy2 w;
        ShowSet(w, "2023", "6");
        MessageRecorder recorder;
        {
            WorkbookStandIn exportWriter(kJdyExportClass);
            UiTest::WhenModal<TfrmScJdy2Set>([](TfrmScJdy2Set* d) {
                d->edtTitle->setText(QStringLiteral("六月借贷余"));
                d->ClickFormat(8);
                d->btnYesClick();
            });
            w.btnToXLSClick();
            QVERIFY(exportWriter.taken);
            const JdyWorkbookRequest& r = *exportWriter.taken;
            QCOMPARE(r.ztName, QStringLiteral("测试账套"));
            QCOMPARE(r.dwmc, QStringLiteral("华夏机械有限公司"));
            QCOMPARE(r.year + u'.' + r.month, QStringLiteral("2023.6"));
            QVERIFY(r.isFz && r.showSlWb && !r.sortFz);
            QVERIFY(r.format.ok);
            QCOMPARE(r.format.format, 8);
            QCOMPARE(r.format.title, QStringLiteral("六月借贷余"));
            QCOMPARE(r.rows.size(), kItemRows);
            QCOMPARE(r.rows[2].join(u'|'),
                     QStringLiteral("3|1002002001|银行存款  外币存款  中国银行美元户|中行美元账户|"
                                    "借|68000|7100|700|14100|700|81400|10000|1000|100|2000|100|"
                                    "11900"));
            // 取消 hands nothing over.
            exportWriter.taken.reset();
            UiTest::WhenModal<TfrmScJdy2Set>([](TfrmScJdy2Set* d) { d->btnNOClick(); });
            w.btnToXLSClick();
            QVERIFY(!exportWriter.taken);
        }
        // The settings kept while the window is open; the writer not registered yet: the notice.
        QString title, notice;
        UiTest::WhenModal<TfrmScJdy2Set>([&title](TfrmScJdy2Set* d) {
            title = d->edtTitle->text() + u'|' + QString::number(d->Format());
            d->btnYesClick();
        });
        UiTest::WhenModal<CommandPlaceholder>([&notice](CommandPlaceholder* p) {
            notice = p->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            p->accept();
        });
        w.btnPrintClick();
        QCOMPARE(title, QStringLiteral("六月借贷余|9"));
        QCOMPARE(notice, CommandPlaceholder::Text(QStringLiteral("预览及打印")));
        // One data row is too little.
        w.rdoMX->click();
        w.lstZTClick();
        Filter(w, {"1001"});
        recorder.Clear();
        w.btnPrintClick();
        w.btnToXLSClick();
        QCOMPARE(recorder.Texts(),
                 QStringList(2, QStringLiteral("没有内容、或者内容太少，都不予预览或导出。")));
    }

    void helpOpensTopicEight() {
        int topic = 0;
        HelpOpener previous = SetBookHelpOpener([&topic](int t) { topic = t; });
        TfrmScJdy2 w;
        w.btnHelp->click();
        SetBookHelpOpener(previous);
        QCOMPARE(topic, 8);
    }

    void usedFromTheKeyboard() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.edtY1->setFocus();
        w.edtY1->selectAll();
        QTest::keyClicks(w.edtY1, QStringLiteral("2023"));
        QTest::keyClick(w.edtY1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtM1);
        w.edtM1->selectAll();
        QTest::keyClicks(w.edtM1, QStringLiteral("6"));
        QTest::keyClick(w.edtM1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.lstZT);
        QTest::keyClick(w.lstZT, Qt::Key_Down);
        QCOMPARE(w.StringGrid1->RowCount(), 2);  // choosing is not showing
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        QCOMPARE(w.StringGrid1->RowCount(), 1 + kItemRows);
        QTest::keyClick(w.edtM1, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.edtY1);
    }

    // A click on the set, the one already chosen included, shows the period and level typed,
    // whatever was done before it: the period typed and left by the click itself, a level
    // clicked, the focus anywhere.
    void aClickOnTheSetAlwaysShowsThePeriodAndLevelTyped() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        const struct {
            const char* label;
            std::function<void()> before;
            int rows;
        } cases[] = {
            {"level clicked, then year and month typed",
             [&w] {
                 QTest::mouseClick(w.rdoZZ, Qt::LeftButton);
                 TypeInto(w.edtY1, QStringLiteral("2023"));
                 QTest::keyClick(w.edtY1, Qt::Key_Return);
                 w.edtM1->selectAll();
                 QTest::keyClicks(w.edtM1, QStringLiteral("6"));
             },
             13},
            {"month typed, then level clicked",
             [&w] {
                 TypeInto(w.edtM1, QStringLiteral("6"));
                 QTest::mouseClick(w.rdoMX, Qt::LeftButton);
             },
             15},
            {"level clicked, then the month clicked into",
             [&w] {
                 QTest::mouseClick(w.rdoFZ, Qt::LeftButton);
                 QTest::mouseClick(w.edtM1, Qt::LeftButton);
             },
             kItemRows},
            {"nothing changed", [] {}, kItemRows},
            {"the month typed, then the set clicked with Ctrl",
             [&w] {
                 TypeInto(w.edtM1, QStringLiteral("6"));
                 const QPoint at = w.lstZT->visualItemRect(w.lstZT->item(0)).center();
                 QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
                 QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
                 QCOMPARE(w.StringGrid1->RowCount(), 1 + kItemRows);
                 TypeInto(w.edtM1, QStringLiteral("6"));
             },
             kItemRows},
        };
        TypeInto(w.edtY1, QStringLiteral("2023"));
        TypeInto(w.edtM1, QStringLiteral("5"));
        ClickSet(w);
        QVERIFY(w.StringGrid1->RowCount() > 2);
        for (const auto& c : cases) {
            c.before();
            ClickSet(w);
            QVERIFY2(w.lstZT->item(0)->isSelected(), c.label);
            QVERIFY2(w.StringGrid1->RowCount() == 1 + c.rows,
                     qPrintable(QStringLiteral("%1: %2 rows")
                                    .arg(QLatin1String(c.label))
                                    .arg(w.StringGrid1->RowCount() - 1)));
            QVERIFY2(!w.lblNOData->isVisibleTo(&w), c.label);
            QCOMPARE(w.ShownPeriod.month, 6);
        }
        // Both clicks of a double click on the set act: the second comes as a double click, and
        // the period typed between them shows.
        const QPoint at = w.lstZT->visualItemRect(w.lstZT->item(0)).center();
        QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, {}, at);
        w.UpDownM1->Step(-1);  // as the month's arrow (the grid is emptied)
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QTest::mouseDClick(w.lstZT->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.ShownPeriod.month, 5);
        QVERIFY(w.StringGrid1->RowCount() > 2);
    }

    // A change of level moves nothing the operator clicks next: the month's field and the set
    // stay where they were shown, so a click aimed at them lands on them (the item level's
    // switches, hidden at the other levels, keep their room).
    void aChangeOfLevelMovesNeitherThePeriodNorTheSet() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        TypeInto(w.edtY1, QStringLiteral("2023"));
        TypeInto(w.edtM1, QStringLiteral("6"));
        ClickSet(w);
        const auto global = [](QWidget* widget, QPoint at) { return widget->mapToGlobal(at); };
        const QPoint month = global(w.edtM1, w.edtM1->rect().center());
        const QRect entry = w.lstZT->visualItemRect(w.lstZT->item(0));
        // The entry's lowest row of pixels, where a click still chooses it.
        const QPoint lowest =
            global(w.lstZT->viewport(), QPoint(entry.center().x(), entry.bottom()));
        const struct {
            QRadioButton* level;
            int rows;
        } cases[] = {{w.rdoZZ, 13}, {w.rdoMX, 15}, {w.rdoFZ, kItemRows}, {w.rdoMX, 15}};
        for (const auto& c : cases) {
            QTest::mouseClick(c.level, Qt::LeftButton);
            QVERIFY(c.level->isChecked());
            // The window laid out anew, as before the operator's next click.
            for (int pass = 0; pass < 3; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            QCOMPARE(global(w.edtM1, w.edtM1->rect().center()), month);
            // Where the month was shown: the month's field takes the click.
            QWidget* at = w.childAt(w.mapFromGlobal(month));
            QVERIFY2(at == w.edtM1, at ? qPrintable(at->objectName()) : "nothing");
            QTest::mouseClick(w.edtM1, Qt::LeftButton, {}, w.edtM1->mapFromGlobal(month));
            QCOMPARE(QApplication::focusWidget(), w.edtM1);
            w.edtM1->selectAll();
            QTest::keyClicks(w.edtM1, QStringLiteral("6"));
            // Where the set was shown: the set takes the click and shows the level.
            const QPoint onList = w.lstZT->viewport()->mapFromGlobal(lowest);
            QCOMPARE(w.lstZT->indexAt(onList).row(), 0);
            QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, {}, onList);
            QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, {}, onList);
            QCOMPARE(w.StringGrid1->RowCount(), 1 + c.rows);
        }
    }

    // On a screen smaller than the window, the window opens fitted to it, its contents in a
    // scroll area: the click on the set that takes the focus from the month's field shows the
    // set, the contents staying where they are between the press and the release.
    void aClickOnTheSetShowsItInAWindowFittedToTheScreen() {
        InstallWindowRules(*qApp);
        const auto rules = qScopeGuard([] {
            delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"),
                                             Qt::FindDirectChildrenOnly);
        });
        TfrmScJdy2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        auto* area = w.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
        QVERIFY2(area != nullptr, "the window fits the screen");
        // A screen lower than the set list.
        w.resize(760, 360);
        QTRY_COMPARE_WITH_TIMEOUT(w.height(), 360, TestSupport::kHangMs);
        for (const char* month : {"6", "5"}) {
            TypeInto(w.edtY1, QStringLiteral("2023"));
            QTest::keyClick(w.edtY1, Qt::Key_Return);
            w.edtM1->selectAll();
            QTest::keyClicks(w.edtM1, QString::fromLatin1(month));
            // The month's field in view, the set's entry below it.
            area->ensureWidgetVisible(w.edtM1);
            QTest::mouseClick(w.rdoZZ, Qt::LeftButton);
            QTest::mouseClick(w.edtM1, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), w.edtM1);
            // The pointer stays where it was pressed: the release falls where the screen point
            // lies after the press.
            const QPoint at = w.lstZT->visualItemRect(w.lstZT->item(0)).center();
            const QPoint pointer = w.lstZT->viewport()->mapToGlobal(at);
            const int scrolled = area->verticalScrollBar()->value();
            QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, {},
                                w.lstZT->viewport()->mapFromGlobal(pointer));
            QCOMPARE(w.ShownPeriod.month, QString::fromLatin1(month).toInt());
            QVERIFY(w.ShownLevel == Jdy::Level::FirstLevel);
            QVERIFY(w.StringGrid1->RowCount() > 10);
            QCOMPARE(area->verticalScrollBar()->value(), scrolled);
            QVERIFY(!w.lblNOData->isVisibleTo(&w));
        }
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScJdy2"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmScJdy2*>(window.get()) != nullptr);
        QCOMPARE(entry->chooserRows(*window), 1);
        BookUiTest::UnregisterBookCommands();
    }

    void amountsAreSeenWholeAndTheGridScrollsSideways() {
        TfrmScJdy2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ShowSet(w, "2023", "6");
        const QString why = BookUiTest::NotShownWhole(*w.StringGrid1, 5);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const int amount = w.StringGrid1->columnWidth(5);
        for (int c = 6; c <= 10; ++c) {
            QCOMPARE(w.StringGrid1->columnWidth(c), amount);
        }
        QVERIFY(w.StringGrid1->horizontalScrollBar()->maximum() > 0);
        // The names keep their widths at every level, the grid scrolling sideways to the
        // amounts, also in the smallest window.
        for (QRadioButton* level : {w.rdoFZ, w.rdoMX, w.rdoZZ}) {
            level->click();
            w.lstZTClick();
            w.resize(w.minimumSize());
            QTRY_COMPARE_WITH_TIMEOUT(w.size(), w.minimumSize(), TestSupport::kHangMs);
            QCOMPARE(w.StringGrid1->columnWidth(2), 160);
            if (level == w.rdoFZ) {
                QCOMPARE(w.StringGrid1->columnWidth(3), 120);
            }
            QCOMPARE(w.StringGrid1->columnWidth(1), 80);
            QVERIFY(w.StringGrid1->horizontalScrollBar()->maximum() > 0);
        }
    }
};

TAVRIX_QTEST(MyScJdy2Test)
#include "MyScJdy2Test.moc"
