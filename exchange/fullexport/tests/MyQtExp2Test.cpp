// The full-set export's window: its components as it opens, the mode table, the year of a ticked
// set, the folder picker's refusal of the system folder, the keys of the period fields, and a run
// from 开始 with the window's state during and after it.

#include "exchange/fullexport/MyQtExp2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

}  // namespace

class MyQtExp2Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata")) + u'/';
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeRegisteredFixtureAccountSet(&error), qPrintable(error));
        QVERIFY(QFile::copy(SysDataDir + QStringLiteral("cw1.mdb"),
                            SysDataDir + QStringLiteral("cw2.mdb")));
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                       "beginMonth, jzYear, jzMonth, dwmc, pause) VALUES (2, "
                                       "'第二账套', '002', 'cw2.mdb', '4333', 2008, 1, 2009, 3, "
                                       "'第二公司', 1)")));
        QtExp2IsDemo = false;
    }
    void cleanup() {
        window_.reset();
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }

    void theWindowAsItOpens() {
        MessageRecorder messages;
        Open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("导出全套证账表到 Excel"));
        QCOMPARE(Child<QLabel>(*window_, "lblTitle")->text(),
                 QStringLiteral("导出全套证账表到 Excel"));
        // paused sets are listed too
        QCOMPARE(Child<QLabel>(*window_, "pnlZT")->text(), QStringLiteral("选择账套( 共 2 个)"));
        QCOMPARE(Child<QListWidget>(*window_, "lstYM1")->item(1)->text(), QStringLiteral("2009.3"));
        QVERIFY(Child<QRadioButton>(*window_, "rdoMode4")->isChecked());
        QVERIFY(Child<QCheckBox>(*window_, "chkZZ_YN")->isChecked());
        for (const char* name : {"chkPZ", "chkZZ", "chkMX1", "chkMx2", "chkRjz", "chkBB"}) {
            QVERIFY2(!Child<QCheckBox>(*window_, name)->isChecked(), name);
        }
        QCOMPARE(Child<QCheckBox>(*window_, "chkMX1")->text(),
                 QStringLiteral("明细账（三栏）--->会计及辅助科目、三栏"));
        QCOMPARE(Child<QCheckBox>(*window_, "chkMx2")->text(),
                 QStringLiteral("明细账（数外）--->　　　辅助科目、数量外币"));
        QVERIFY(!Child<QCheckBox>(*window_, "chkMx3")->isVisible());
        for (const char* name :
             {"lblPrg1", "lblPrg2", "lblPrg3", "prgBar1", "prgBar2", "prgBar3"}) {
            QVERIFY2(!Child<QWidget>(*window_, name)->isVisible(), name);
        }
        QCOMPARE(Child<QLineEdit>(*window_, "edtM1")->text(), QStringLiteral("1"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtM2")->text(), QStringLiteral("12"));
        QCOMPARE(Child<QLabel>(*window_, "lblDir")->text(), QString());
        QCOMPARE(Child<QPushButton>(*window_, "btnMemo")->text(), QStringLiteral("←使用说明"));
        QCOMPARE(Child<QPushButton>(*window_, "btnSetFormat")->text(),
                 QStringLiteral("设置导出格式"));
        QVERIFY(messages.Texts().isEmpty());
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("QtExp2_open"));
    }

    void theModesHideAndClearTheirBoxes() {
        Open();
        auto* mx2 = Child<QCheckBox>(*window_, "chkMx2");
        auto* mx3 = Child<QCheckBox>(*window_, "chkMx3");
        window_->SetMode(2);
        QVERIFY(mx2->isVisible() && mx3->isVisible());
        mx2->setChecked(true);
        mx3->setChecked(true);
        QTest::mouseClick(Child<QRadioButton>(*window_, "rdoMode3"), Qt::LeftButton);
        QCOMPARE(window_->Mode(), 3);
        QVERIFY(!mx2->isVisible() && !mx3->isVisible());
        QCOMPARE(Child<QCheckBox>(*window_, "chkMX1")->text(),
                 QStringLiteral("明细账----------->会计及辅助科目、三栏、数量外币"));
        window_->SetMode(2);
        QVERIFY(mx2->isVisible() && !mx2->isChecked() && !mx3->isChecked());
        QCOMPARE(mx3->text(), QStringLiteral("辅助账（数外）--->辅助科目、数量外币"));
    }

    void aTickedSetGivesItsYear() {
        Open();
        auto* sets = Child<QListWidget>(*window_, "chkLst");
        sets->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2009"));
        QCOMPARE(Child<QListWidget>(*window_, "lstYM1")->currentRow(), 1);
        sets->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2009"));
    }

    void theSystemFolderIsRefused() {
        MessageRecorder messages;
        Open();
        window_->chooseFolder = [] { return SysDataDir; };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnDir"), Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("请不要将数据导出到系统文件夹！")});
        QCOMPARE(Child<QLabel>(*window_, "lblDir")->text(), QString());
        const QString out = dir_->MakeDir(QStringLiteral("out"));
        window_->chooseFolder = [out] { return out; };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnDir"), Qt::LeftButton);
        QCOMPARE(Child<QLabel>(*window_, "lblDir")->text(), out.endsWith(u'/') ? out : out + u'/');
    }

    void enterMovesThroughThePeriod() {
        Open();
        auto* year = Child<QLineEdit>(*window_, "edtY");
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        year->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(year->hasFocus(), TestSupport::kHangMs);
        QTest::keyClick(year, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Child<QLineEdit>(*window_, "edtM1")->hasFocus(),
                                 TestSupport::kHangMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Child<QLineEdit>(*window_, "edtM2")->hasFocus(),
                                 TestSupport::kHangMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Child<QCheckBox>(*window_, "chkPZ")->hasFocus(),
                                 TestSupport::kHangMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(Child<QCheckBox>(*window_, "chkPZ")->isChecked());
    }

    void leavingAShortYearShowsItsMessage() {
        MessageRecorder messages;
        Open();
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        auto* year = Child<QLineEdit>(*window_, "edtY");
        year->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(year->hasFocus(), TestSupport::kHangMs);
        year->setText(QStringLiteral("20"));
        QTest::keyClick(year, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(messages.LastText(), QStringLiteral("年太短,请检查!"),
                                  TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(year->hasFocus(), TestSupport::kHangMs);
    }

    void theVoucherExportNamesItsVouchers() {
        MessageRecorder messages;
        Open();
        const QString out = dir_->MakeDir(QStringLiteral("out"));
        window_->chooseFolder = [out] { return out; };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnDir"), Qt::LeftButton);
        Child<QListWidget>(*window_, "chkLst")->item(0)->setCheckState(Qt::Checked);
        Child<QLineEdit>(*window_, "edtY")->setText(QStringLiteral("2024"));
        Child<QCheckBox>(*window_, "chkPZ")->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        QCOMPARE(messages.LastText(), QStringLiteral("导出完毕！"));
        // The last voucher written stays named; the third bar stands full at its lines (two at
        // least: a voucher balances), not at the book's end as the second bar does.
        const QString last = Child<QLabel>(*window_, "lblPrg3")->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^→2024\\.\\d+#\\d+$")).match(last).hasMatch(),
                 qPrintable(last));
        auto* bar3 = Child<QProgressBar>(*window_, "prgBar3");
        QVERIFY(bar3->maximum() >= 2);
        QCOMPARE(bar3->value(), bar3->maximum());
        QCOMPARE(Child<QProgressBar>(*window_, "prgBar2")->maximum(), 1);
    }

    void aRunFromStart() {
        MessageRecorder messages;
        Open();
        const QString out = dir_->MakeDir(QStringLiteral("out"));
        window_->chooseFolder = [out] { return out; };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnDir"), Qt::LeftButton);
        Child<QListWidget>(*window_, "chkLst")->item(0)->setCheckState(Qt::Checked);
        Child<QLineEdit>(*window_, "edtY")->setText(QStringLiteral("2024"));
        Child<QCheckBox>(*window_, "chkPZ")->setChecked(true);
        Child<QCheckBox>(*window_, "chkZZ")->setChecked(true);
        Child<QCheckBox>(*window_, "chkMX1")->setChecked(true);
        Child<QCheckBox>(*window_, "chkRjz")->setChecked(true);
        bool seen = false;
        window_->onYield = [this, &seen] {
            if (seen || Child<QLabel>(*window_, "lblPrg2")->text() != QStringLiteral("总账进程")) {
                return;
            }
            seen = true;
            QVERIFY(Child<QProgressBar>(*window_, "prgBar1")->isVisible());
            QVERIFY(!Child<QPushButton>(*window_, "btnStart")->isEnabled());
            QVERIFY(Child<QPushButton>(*window_, "btnClose")->isEnabled());
            TestSupport::SaveScreenshot(window_.get(), QStringLiteral("QtExp2_running"));
        };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        QVERIFY2(seen, qPrintable(messages.Texts().join(u'|')));
        QVERIFY(!window_->Running());
        QCOMPARE(messages.LastText(), QStringLiteral("导出完毕！"));
        QVERIFY(Child<QLabel>(*window_, "lblPanel3")
                    ->text()
                    .startsWith(QStringLiteral("---------- 本次导出共耗时：")));
        QVERIFY(!Child<QProgressBar>(*window_, "prgBar1")->isVisible());
        QVERIFY(Child<QPushButton>(*window_, "btnStart")->isEnabled());
        const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("测试账套_2024_凭证.xlsx"),
                                     QStringLiteral("测试账套_2024_总账.xlsx"),
                                     QStringLiteral("测试账套_2024_日记账.xlsx"),
                                     QStringLiteral("测试账套_2024_明细账（三栏）.xlsx")}));
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("QtExp2_after"));
    }

    void closingDuringARunCancelsIt() {
        MessageRecorder messages;
        Open();
        const QString out = dir_->MakeDir(QStringLiteral("out"));
        window_->chooseFolder = [out] { return out; };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnDir"), Qt::LeftButton);
        Child<QListWidget>(*window_, "chkLst")->item(0)->setCheckState(Qt::Checked);
        Child<QLineEdit>(*window_, "edtY")->setText(QStringLiteral("2024"));
        Child<QCheckBox>(*window_, "chkPZ")->setChecked(true);
        Child<QCheckBox>(*window_, "chkRjz")->setChecked(true);
        window_->onYield = [this] {
            if (Child<QLabel>(*window_, "lblPrg2")->text() == QStringLiteral("日记账进程")) {
                window_->close();
            }
        };
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 QStringList{QStringLiteral("测试账套_2024_凭证.xlsx")});
        QVERIFY(messages.LastText().contains(QStringLiteral("日记账：已取消")));
    }

private:
    void Open() {
        window_ = std::make_unique<TfrmQtExp2>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get(), TestSupport::kHangMs));
    }

    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<TfrmQtExp2> window_;
};

TAVRIX_QTEST(MyQtExp2Test)
#include "MyQtExp2Test.moc"
