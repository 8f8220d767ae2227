#include "core/app/ProgramStart.h"

#include <QApplication>
#include <QTest>

#include "core/base/MyPubStatus.h"
#include "core/base/MessageService.h"
#include "core/app/StartUp.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"

// The program as a whole, started from a scratch program folder with real message boxes.
class ProgramStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        SetProgramFilePath(QString());
        ResetProcessState();
    }

    void withoutCwIniShowsTheMessageAndFails() {
        TestSupport::ScratchDir dir;
        SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
        TestSupport::BoxAnswerer answerer;
        const int status = RunProgram(*qApp, ProgramServices{});
        QCOMPARE(status, kStartUpFailed);
        QCOMPARE(answerer.Texts(), QStringList{DisplayText(StartUpMsgCwIniMissing())});
        QCOMPARE(answerer.Captions(), QStringList{AppTitle});
    }

    void withoutSystemDatabasesFailsAfterTheMigration() {
        TestSupport::ScratchDir dir;
        dir.WriteFile(QStringLiteral("cw.ini"), QByteArray("[general]\nver=84\n"));
        dir.MakeDir(QStringLiteral("sysdata"));
        SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
        bool moved = false;
        ProgramServices services;
        services.moveOldFilesToSubDirs = [&moved] { moved = true; };
        TestSupport::BoxAnswerer answerer;
        QCOMPARE(RunProgram(*qApp, services), kStartUpFailed);
        QVERIFY(moved);
        QCOMPARE(answerer.Texts().size(), 1);
        QVERIFY(answerer.Texts().first().contains(dir.Path(QStringLiteral("sysdata/"))));
    }
};

TAVRIX_QTEST(ProgramStartTest)
#include "ProgramStartTest.moc"
