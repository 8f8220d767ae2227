#include "accountsets/sets/MyZtAdd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "accountsets/AccountSetCommands.h"
#include "accountsets/autovouchers/AutoPzRequests.h"
#include "accountsets/balances/BalanceRequests.h"
#include "accountsets/chart/ChartRequests.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// The open window of that component name, as the demonstration finds it; null when none.
QWidget* WindowNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name) {
            return top;
        }
    }
    return nullptr;
}

const QString kDone = QStringLiteral("创建完成！请按照系统的说明进行后续的建账工作。");

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

int RowCount(const QString& db, const QString& sql) {
    QString error;
    const int rows = GetSqlRecordCount(db, sql, {}, &error);
    if (!error.isEmpty()) {
        qWarning("%s", qPrintable(error));
    }
    return rows;
}

// Saves a picture of the window when TAVRIX_SHOTS names a folder (for looking at the pages).
void Shot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("TAVRIX_SHOTS");
    if (!folder.isEmpty()) {
        QCoreApplication::processEvents();
        window.grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
}

}  // namespace

// The creation wizard driven by its component names, as the demonstration drives it, over a
// data folder holding the shipped databases.
class MyZtAddTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
    }
    void cleanup() {
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void createsASetFromSystem51EndToEnd() {
        MessageRecorder recorder;
        TfrmZtAdd window;
        QCOMPARE(WindowNamed(QStringLiteral("frmZtAdd")), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet1"));
        QCOMPARE(Child<QLineEdit>(window, "EditA2")->text(),
                 QString::number(QDate::currentDate().year()));

        Child<QLineEdit>(window, "EditA1")->setText(QStringLiteral("  演示公司 "));
        Child<QLineEdit>(window, "EditA2")->setText(QStringLiteral("2024"));
        Child<QLineEdit>(window, "EditA3")->setText(QStringLiteral("1"));
        Shot(window, QStringLiteral("zt-add-1"));
        Child<QPushButton>(window, "ButtonA1")->click();
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet2"));
        Child<QLineEdit>(window, "EditB1")->setText(QStringLiteral("演示贸易有限公司"));
        Child<QLineEdit>(window, "EditB2")->setText(QStringLiteral("张三"));
        Child<QLineEdit>(window, "EditB3")->setText(QStringLiteral("李四"));
        Child<QLineEdit>(window, "EditB4")->setText(QStringLiteral("王五"));
        Child<QLineEdit>(window, "EditB5")->setText(QStringLiteral("赵六"));
        Shot(window, QStringLiteral("zt-add-2"));
        Child<QPushButton>(window, "ButtonB2")->click();
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet3"));
        Shot(window, QStringLiteral("zt-add-3-start"));

        auto* list = Child<QListWidget>(window, "lstZD");
        QCOMPARE(list->count(), 21);  // "( 不选择 )" and the 20 systems in use
        QCOMPARE(list->currentRow(), -1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("     ( 不选择 )"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("51    小企业会计准则(小规模纳税人)"));
        list->setCurrentRow(1);
        auto* rule = Child<QLineEdit>(window, "EditC1");
        QCOMPARE(rule->text(), QStringLiteral("433333"));
        QVERIFY(!rule->isEnabled());
        QCOMPARE(Child<QLabel>(window, "lblC3Memo")->text(), list->item(1)->text());
        QVERIFY(Child<QPlainTextEdit>(window, "MemoC1")
                    ->toPlainText()
                    .contains(QStringLiteral("●本处显示的会计科目仅供查看！")));
        auto* preview = Child<StringGrid>(window, "StringGrid1");
        const int chartRows = RowCount(QStringLiteral("cwFrm.mdb"),
                                       QStringLiteral("select * from kjkmGL0 where zdbh = 51"));
        QCOMPARE(preview->RowCount(), chartRows + 1);
        QCOMPARE(preview->Rows(1), (QStringList{"1", "1001", QStringLiteral("库存现金")}));
        QCOMPARE(preview->Cells(1, 4), QStringLiteral("1012001"));
        QCOMPARE(preview->Cells(2, 4), QStringLiteral("    外埠存款"));
        Shot(window, QStringLiteral("zt-add-3-system"));

        Child<QPushButton>(window, "ButtonC2")->click();
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet4"));
        Shot(window, QStringLiteral("zt-add-4"));
        // The chosen system's report workbook goes with the new set.
        dir_->WriteFile(QStringLiteral("sysdata/bbdy_zd51.xlsx"), QByteArray("workbook of 51"));
        Child<QPushButton>(window, "ButtonD2")->click();

        QCOMPARE(recorder.Texts(), QStringList{kDone});
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(Child<QProgressBar>(window, "prgBar1")->value(), 100);
        std::unique_ptr<DbQuery> zt;
        QVERIFY(OpenQuery(zt, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")));
        QCOMPARE(zt->RecordCount(), 1);
        QCOMPARE(zt->AsString(QStringLiteral("mc")), QStringLiteral("演示公司"));
        QCOMPARE(zt->AsString(QStringLiteral("dwjz")), QStringLiteral("赵六"));
        QCOMPARE(zt->AsString(QStringLiteral("eMail")),
                 QStringLiteral("ZD=51    小企业会计准则(小规模纳税人)"));
        const QString db = zt->AsString(QStringLiteral("dbname"));
        QCOMPARE(RowCount(db, QStringLiteral("select * from kjkmGL")), chartRows);
        QCOMPARE(TestSupport::ReadFile(SysDataDir + zt->AsString(QStringLiteral("bbXls"))),
                 QByteArray("workbook of 51"));
    }

    // The hint boxes of the first two pages show their border on every side against the page.
    void theHintBoxesAreFramedOnEverySide() {
        TfrmZtAdd window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        for (const char* name : {"PanelA3", "PanelB5"}) {
            auto* hint = Child<QLabel>(window, name);
            pages->setCurrentWidget(hint->parentWidget());
            QTRY_VERIFY_WITH_TIMEOUT(hint->isVisible(), 120000);
            const QImage page =
                hint->parentWidget()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
            const QRect box = hint->geometry();
            // The page just outside the box, and each edge's middle half.
            const int background = qGray(page.pixel(box.right() + 3, box.center().y()));
            const auto edge = [&](QPoint from, QPoint step, int count) {
                int sum = 0;
                for (int i = 0; i < count; ++i) {
                    sum += qGray(page.pixel(from + step * i));
                }
                return sum / count;
            };
            const int w = box.width() / 2, h = box.height() / 2;
            const int sides[] = {
                edge({box.left(), box.top() + h / 2}, {0, 1}, h),
                edge({box.right(), box.top() + h / 2}, {0, 1}, h),
                edge({box.left() + w / 2, box.top()}, {1, 0}, w),
                edge({box.left() + w / 2, box.bottom()}, {1, 0}, w),
            };
            for (int side : sides) {
                QVERIFY2(side < background - 20, qPrintable(QStringLiteral("%1: edge %2 on %3")
                                                                .arg(QString::fromLatin1(name))
                                                                .arg(side)
                                                                .arg(background)));
            }
        }
    }

    void createsASetWithoutASystem() {
        MessageRecorder recorder;
        TfrmZtAdd window;
        window.show();
        Child<QLineEdit>(window, "EditA1")->setText(QStringLiteral("空白账套"));
        Child<QPushButton>(window, "ButtonA1")->click();
        Child<QLineEdit>(window, "EditB1")->setText(QStringLiteral("空白有限公司"));
        Child<QPushButton>(window, "ButtonB2")->click();
        auto* list = Child<QListWidget>(window, "lstZD");
        list->setCurrentRow(0);
        auto* rule = Child<QLineEdit>(window, "EditC1");
        QVERIFY(rule->isEnabled());
        QCOMPARE(rule->text(), QStringLiteral("4333"));
        QCOMPARE(Child<StringGrid>(window, "StringGrid1")->RowCount(), 2);
        QVERIFY(Child<QPlainTextEdit>(window, "MemoC1")
                    ->toPlainText()
                    .contains(QStringLiteral("●强烈建议你选择一个会计科目体系！")));
        rule->setText(QStringLiteral("4222"));
        Shot(window, QStringLiteral("zt-add-3-none"));
        Child<QPushButton>(window, "ButtonC2")->click();
        Child<QPushButton>(window, "ButtonD2")->click();

        QCOMPARE(recorder.Texts(), QStringList{kDone});
        std::unique_ptr<DbQuery> zt;
        QVERIFY(OpenQuery(zt, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")));
        QCOMPARE(zt->AsString(QStringLiteral("eMail")), QStringLiteral("ZD=( 不选择 )"));
        QCOMPARE(zt->AsString(QStringLiteral("kjgs")), QStringLiteral("4222"));
        QCOMPARE(RowCount(zt->AsString(QStringLiteral("dbname")),
                          QStringLiteral("select * from kjkmGL")),
                 0);
    }

    void failedChecksGoToTheirPageAndKeepTheEntries() {
        MessageRecorder recorder;
        TfrmZtAdd window;
        window.show();
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        Child<QLineEdit>(window, "EditA1")->setText(QStringLiteral("A"));
        Child<QLineEdit>(window, "EditB1")->setText(QStringLiteral("甲公司"));
        pages->setCurrentWidget(Child<QWidget>(window, "TabSheet4"));
        Child<QPushButton>(window, "ButtonD2")->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("账套名称太短,请检查!"));
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet1"));

        Child<QLineEdit>(window, "EditA1")->setText(QStringLiteral("甲"));
        Child<QPushButton>(window, "ButtonD2")->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("单位名称太短,请检查!"));
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet2"));

        Child<QLineEdit>(window, "EditB1")->setText(QStringLiteral("甲乙公司"));
        Child<QPushButton>(window, "ButtonD2")->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("请选择一个会计科目体系！"));
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet3"));

        // A rule that was never checked on leaving its field is checked at the end.
        Child<QListWidget>(window, "lstZD")->setCurrentRow(0);
        Child<QLineEdit>(window, "EditC1")->setText(QStringLiteral("4033"));
        recorder.Clear();
        Child<QPushButton>(window, "ButtonD2")->click();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("编码规则中不能包含 0")});
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(RowCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 0);
        QCOMPARE(QDir(SysDataDir).entryList({QStringLiteral("cw?*.mdb")}, QDir::Files).size(), 3);
    }

    void unreadableSystemDatabaseIsReported() {
        MessageRecorder recorder;
        TfrmZtAdd window;
        window.show();
        Child<QLineEdit>(window, "EditA1")->setText(QStringLiteral("甲公司"));
        Child<QLineEdit>(window, "EditB1")->setText(QStringLiteral("甲贸易有限公司"));
        Child<QListWidget>(window, "lstZD")->setCurrentRow(0);
        DbDetail::DropIdle();
        QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cwSys.mdb")));
        Child<QPushButton>(window, "ButtonD2")->click();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("无法创建！请检查。")});
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(SysDataDir + QStringLiteral("cwSys.mdb")));
        QCOMPARE(QDir(SysDataDir).entryList({QStringLiteral("cw?*.mdb")}, QDir::Files).size(), 2);
    }

    void leavingTheFieldsChecksThem() {
        MessageRecorder recorder;
        TfrmZtAdd window;
        auto* rule = Child<QLineEdit>(window, "EditC1");
        rule->setText(QStringLiteral(" 123456789 "));
        window.EditC1Exit();
        QCOMPARE(rule->text(), QStringLiteral("123456789"));
        QCOMPARE(recorder.Texts(), (QStringList{QStringLiteral("编码长度应为 2 至 8 位！"),
                                                QStringLiteral("编码中各位总和不能超过 20 ！")}));
        recorder.Clear();
        for (const char* sound : {"4333", "32222222", "42222222"}) {
            rule->setText(QString::fromLatin1(sound));
            window.EditC1Exit();
        }
        rule->setText(QStringLiteral("99999"));
        window.EditC1Exit();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("编码中各位总和不能超过 20 ！")});

        recorder.Clear();
        Child<QLineEdit>(window, "EditA3")->setText(QStringLiteral("13"));
        window.EditA3Exit();
        Child<QLineEdit>(window, "EditA2")->setText(QString());
        window.EditA2Exit();
        QCOMPARE(recorder.Texts(),
                 (QStringList{QStringLiteral("[启用月]越界，应在：[1]与[12]之间！"),
                              QStringLiteral("启用年为非法数值,请检查!")}));
    }

    void discontinuedSystemsOnlyWhenTicked() {
        TfrmZtAdd window;
        auto* list = Child<QListWidget>(window, "lstZD");
        auto* paused = Child<QCheckBox>(window, "chkPause_zd");
        list->setCurrentRow(2);
        paused->click();
        QCOMPARE(list->count(), 25);
        QCOMPARE(list->currentRow(), -1);
        QCOMPARE(list->item(24)->text(), QStringLiteral("8    中小学校（旧）"));
        paused->click();
        QCOMPARE(list->count(), 21);
    }

    // Ticking 显示已停用的会计制度 refills the list without a choice: the panel, the preview and
    // the code rule follow, so nothing shows a system that 确定 would not use.
    void tickingDiscontinuedSystemsLeavesNoSystemShown() {
        TfrmZtAdd window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        Child<QPushButton>(window, "ButtonA1")->click();
        Child<QPushButton>(window, "ButtonB2")->click();
        auto* list = Child<QListWidget>(window, "lstZD");
        auto* rule = Child<QLineEdit>(window, "EditC1");
        auto* caption = Child<QLabel>(window, "lblC3Memo");
        auto* preview = Child<StringGrid>(window, "StringGrid1");
        auto* memo = Child<QPlainTextEdit>(window, "MemoC1");
        const QString startMemo = memo->toPlainText();
        list->setCurrentRow(1);
        QCOMPARE(rule->text(), QStringLiteral("433333"));
        QVERIFY(preview->RowCount() > 2);
        for (int tick = 0; tick < 2; ++tick) {
            list->setCurrentRow(1 + tick);
            Child<QCheckBox>(window, "chkPause_zd")->click();
            QCOMPARE(list->currentRow(), -1);
            QCOMPARE(caption->text(), QStringLiteral("说明"));
            QCOMPARE(rule->text(), QStringLiteral("4333"));
            QVERIFY(rule->isEnabled());
            QCOMPARE(preview->RowCount(), 2);
            QCOMPARE(preview->Cells(1, 1), QString());
            QCOMPARE(memo->toPlainText(), startMemo);
        }
        // Choosing again shows the chosen system.
        list->setCurrentRow(1);
        QCOMPARE(caption->text(), list->item(1)->text());
        QCOMPARE(rule->text(), QStringLiteral("433333"));
    }

    // The windows the account-set windows open by class name are registered with the program's
    // commands; none of them says "not available yet" in the program.
    void theWindowsOpenedByClassNameAreRegistered() {
        RegisterAccountSetCommands();
        const QStringList opened = {
            ChartWindows::kJcKm2S,        ChartWindows::kJcFz2S,      ChartWindows::kJcFz2FrmQtZT,
            ChartWindows::kJcKjFzFilt,    ChartWindows::kCardGrid,    AutoPzWindows::kJcAutoPzSet,
            BalanceWindows::kScNcYe2,     ChartWindows::kJcKjFz,      AutoPzWindows::kJcAutoPz,
            QStringLiteral("TfrmJcYe2"),  QStringLiteral("TfrmQtZy"), QStringLiteral("TfrmBackUp"),
            QStringLiteral("TfrmQtClrDB")};
        QStringList missing;
        for (const QString& windowClass : opened) {
            if (FindCommandWindow(windowClass) == nullptr) {
                missing << windowClass;
            }
            UnregisterCommandWindow(windowClass);
        }
        QCOMPARE(missing, QStringList());
        UnregisterCommandWindow(QStringLiteral("TfrmZtAdd"));
        UnregisterCommandWindow(QStringLiteral("TfrmScZt"));
    }

    void theLauncherFindsBothWindows() {
        RegisterAccountSetCommands();
        const CommandWindowEntry* add = FindCommandWindow(QStringLiteral("TfrmZtAdd"));
        const CommandWindowEntry* status = FindCommandWindow(QStringLiteral("TfrmScZt"));
        QVERIFY(add != nullptr && status != nullptr);
        QVERIFY(!add->chooserRows && !status->chooserRows);
        std::unique_ptr<QDialog> wizard = add->create();
        QVERIFY(dynamic_cast<TfrmZtAdd*>(wizard.get()) != nullptr);
        QCOMPARE(WindowNamed(QStringLiteral("frmZtAdd")), wizard.get());
        QCOMPARE(wizard->windowTitle(), QStringLiteral("创建新账套"));
        wizard.reset();
        QVERIFY(WindowNamed(QStringLiteral("frmZtAdd")) == nullptr);
        UnregisterCommandWindow(QStringLiteral("TfrmZtAdd"));
        UnregisterCommandWindow(QStringLiteral("TfrmScZt"));
    }

    // From the keyboard the last page is reached with Enter on 下一步, and Enter there confirms:
    // the keyboard lands on 确定, not on 上一步.
    void theLastPageOffersConfirmToTheKeyboard() {
        TfrmZtAdd window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        pages->setCurrentWidget(Child<QWidget>(window, "TabSheet3"));
        auto* next = Child<QPushButton>(window, "ButtonC2");
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Return);
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet4"));
        QCOMPARE(QApplication::focusWidget(), Child<QPushButton>(window, "ButtonD2"));
        QTest::keyClick(Child<QPushButton>(window, "ButtonD1"), Qt::Key_Return);
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet3"));
    }

    void cancelClosesWithoutCreating() {
        TfrmZtAdd window;
        window.show();
        Child<QLineEdit>(window, "EditA1")->setText(QStringLiteral("放弃的账套"));
        Child<QPushButton>(window, "ButtonD3")->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
        QCOMPARE(RowCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 0);
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MyZtAddTest)
#include "MyZtAddTest.moc"
