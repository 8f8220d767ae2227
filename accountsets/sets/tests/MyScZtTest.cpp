#include "accountsets/sets/MyScZt.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "accountsets/sets/ZtCreate.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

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

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

qint64 Create(const QString& name, const ZdTemplate* system, const QString& entry) {
    ZtAddInput input;
    input.name = name;
    input.beginYear = QStringLiteral("2024");
    input.beginMonth = QStringLiteral("7");
    input.dwmc = name + QStringLiteral("有限公司");
    input.dwsh = QStringLiteral("王五");
    input.kjgs = QStringLiteral("433333");
    input.zdEntry = entry;
    input.zdChosen = true;
    ZtCreateResult result;
    if (!CreateZt(input, system, {}, &result)) {
        qFatal("creation failed: %s", qPrintable(result.message));
    }
    return result.id;
}

}  // namespace

// The status view over a data folder with account sets made by the creation.
class MyScZtTest : public QObject {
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

    void showsEverythingStoredAboutTheChosenSet() {
        std::vector<ZdTemplate> systems;
        QVERIFY(ReadZdTemplates(&systems));
        const ZdTemplate& small = systems.front();
        QVERIFY(QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + small.bbXls));
        const qint64 first =
            Create(QStringLiteral("甲公司"), &small, QStringLiteral("51    ") + small.mc);
        const qint64 second = Create(QStringLiteral("乙公司"), nullptr, ZdNoneEntry);
        Create(QStringLiteral("丙公司"), nullptr, ZdNoneEntry);
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("UPDATE ztGL SET pause = 1 WHERE mc = '乙公司'")));
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("UPDATE ztGL SET IsSelect = 1 WHERE mc = '丙公司'")));

        MessageRecorder recorder;
        TfrmScZt window;
        QCOMPARE(WindowNamed(QStringLiteral("frmScZt")), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        auto* list = Child<QListWidget>(window, "ListBox1");
        QCOMPARE(list->count(), 2);  // the hidden set is not listed, the paused one is
        QCOMPARE(list->item(0)->text(), QStringLiteral("甲公司"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("乙公司"));
        QCOMPARE(Child<QLabel>(window, "pnlZT")->text(), QStringLiteral("现有账套( 共 2 个)"));
        auto* memo = Child<QPlainTextEdit>(window, "Memo1");
        QVERIFY(memo->toPlainText().isEmpty());

        list->setCurrentRow(0);
        QStringList lines = memo->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 26);
        QCOMPARE(lines.at(0), QStringLiteral("账套名称：甲公司"));
        QCOMPARE(lines.at(2), QStringLiteral("启用年月：2024年7月"));
        QCOMPARE(lines.at(4), QStringLiteral("所用制度：【51    小企业会计准则(小规模纳税人)】"));
        QCOMPARE(lines.at(5),
                 QStringLiteral("数据库名：") + SysDataDir + QStringLiteral("cw%1.mdb").arg(first));
        QCOMPARE(lines.at(6), QStringLiteral("         ( 该文件存在 )"));
        QCOMPARE(lines.at(7), QStringLiteral("         ( ver：bbMode=82 )"));
        QCOMPARE(lines.at(8), QStringLiteral("账套状态：有效"));
        QCOMPARE(lines.at(12), QStringLiteral("审核  人：王五"));
        QCOMPARE(lines.at(15), QStringLiteral("单位名称：甲公司有限公司"));
        QCOMPARE(lines.at(24), QStringLiteral("报表定义：") + SysDataDir +
                                   QStringLiteral("报表定义_帐套%1.xlsx").arg(first));
        QCOMPARE(lines.at(25), QStringLiteral("          ( 该文件存在 )"));
        const QString shot = qEnvironmentVariable("TAVRIX_SHOTS");
        if (!shot.isEmpty()) {
            window.grab().save(shot + QStringLiteral("/sc-zt.png"));
        }

        // A paused set whose database file has gone.
        QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cw%1.mdb").arg(second)));
        list->setCurrentRow(1);
        lines = memo->toPlainText().split(u'\n');
        QCOMPARE(lines.at(4), QStringLiteral("所用制度：【( 不选择 )】"));
        QCOMPARE(lines.at(6), QStringLiteral("         ( 该文件不存在 )"));
        QCOMPARE(lines.at(8), QStringLiteral("账套状态：暂停"));
        QCOMPARE(lines.at(25), QStringLiteral("          ( 该文件不存在 )"));
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("账套所对应的数据库不存在!")});
        QVERIFY(memo->isVisible());

        Child<QPushButton>(window, "btnClose")->click();
        QVERIFY(!window.isVisible());
    }

    void withoutAnySetSaysSo() {
        MessageRecorder recorder;
        {
            TfrmScZt window;
            QCOMPARE(Child<QListWidget>(window, "ListBox1")->count(), 0);
            QCOMPARE(Child<QLabel>(window, "pnlZT")->text(), QStringLiteral("现有账套( 共 0 个)"));
            QVERIFY(window.ZtList() != nullptr && window.ZtList()->IsOpen());
        }
        QCOMPARE(
            recorder.Texts(),
            QStringList{QStringLiteral("系统中没有帐套！\n\n请在[帐套管理]-[创建帐套]中增加！")});
        QVERIFY(WindowNamed(QStringLiteral("frmScZt")) == nullptr);
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MyScZtTest)
#include "MyScZtTest.moc"
