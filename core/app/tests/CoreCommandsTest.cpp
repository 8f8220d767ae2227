// The core's command windows as the launcher finds them: 运行参数设置 (command 2 of 其他功能) and
// 环境检测 (command 6), both opened without an account set.

#include "core/app/CoreCommands.h"

#include <QDialog>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/app/LauncherCore.h"
#include "core/dialogs/MyParams.h"
#include "core/dialogs/MyQtChk.h"
#include "tests/support/QtTestRegistry.h"

class CoreCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherFunctionsOpenTheCoreWindows() {
        RegisterCoreCommands();
        const struct {
            int icon;
            const char* caption;
            const char* windowClass;
        } commands[] = {
            {2, "运行参数设置", "TfrmParams"},
            {6, "环境检测", "TfrmQtChk"},
        };
        for (const auto& c : commands) {
            const LauncherCommand* command = FindLauncherCommand(6, c.icon);
            QVERIFY(command);
            QCOMPARE(command->caption, QString::fromUtf8(c.caption));
            QCOMPARE(command->windowClass, QString::fromLatin1(c.windowClass));
            QVERIFY(!command->chooserTest);
            const CommandWindowEntry* entry = FindCommandWindow(command->windowClass);
            QVERIFY(entry);
            QVERIFY(!entry->chooserRows);
            const std::unique_ptr<QDialog> window = entry->create();
            QCOMPARE(window->metaObject()->className(), c.windowClass);
        }
        UnregisterCommandWindow(QStringLiteral("TfrmParams"));
        UnregisterCommandWindow(QStringLiteral("TfrmQtChk"));
    }
};

TAVRIX_QTEST(CoreCommandsTest)
#include "CoreCommandsTest.moc"
