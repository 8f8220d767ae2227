#include "core/app/ProgramStartUi.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include "core/app/StartUp.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/dialogs/MyCalc.h"
#include "core/dialogs/MyProgress.h"
#include "core/dialogs/MySelect2.h"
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
        // The window rules the start-up installs go too, so the other tests of this program see
        // the windows as they are.
        delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly);
    }

    // Qt's own texts are Chinese from the start-up on: the context menu of a text field.
    void qtOwnTextsAreChineseAfterTheStartUp() {
        TestSupport::ScratchDir dir;
        SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
        TestSupport::BoxAnswerer answerer;
        RunProgram(*qApp, ProgramServices{});  // ends at once: no cw.ini
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                texts << action->text();
            }
        }
        // Remove the translations again, so the other tests of this program see Qt as it is.
        for (QTranslator* translator :
             qApp->findChildren<QTranslator*>(QStringLiteral("QtChineseTexts"))) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QCOMPARE(texts.size(), 7);
        for (const QString& text : texts) {
            QVERIFY2(!text.contains(QStringLiteral("Undo")) &&
                         !text.contains(QStringLiteral("Redo")) &&
                         !text.contains(QStringLiteral("Cut")) &&
                         !text.contains(QStringLiteral("Copy")) &&
                         !text.contains(QStringLiteral("Paste")) &&
                         !text.contains(QStringLiteral("Delete")) &&
                         !text.contains(QStringLiteral("Select All")),
                     qPrintable(texts.join(u' ')));
        }
        QVERIFY2(texts.join(u' ').contains(QStringLiteral("复制")), qPrintable(texts.join(u' ')));
        QVERIFY2(texts.join(u' ').contains(QStringLiteral("粘贴")), qPrintable(texts.join(u' ')));
    }

    // From the start-up on no window shows an empty title (which the desktop fills with the
    // program's file name, "Tavrix"): the windows whose design leaves the title bar empty (the
    // generic picker, the calculator, the progress window) show a blank one.
    void noWindowShowsAnEmptyTitleAfterTheStartUp() {
        TestSupport::ScratchDir dir;
        SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
        {
            TestSupport::BoxAnswerer answerer;
            RunProgram(*qApp, ProgramServices{});  // ends at once: no cw.ini
        }
        MessageRecorder recorder;  // the picker says it has no list to show
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<TfrmSelect2>());
        windows.push_back(std::make_unique<TfrmCalc>());
        windows.push_back(std::make_unique<TfrmProgress>());
        QStringList titles;
        for (const auto& window : windows) {
            window->show();
            titles << window->objectName() + QStringLiteral(": \"") + window->windowTitle() +
                          QStringLiteral("\"");
            QVERIFY2(!window->windowTitle().isEmpty() && !window->windowTitle().contains(latin),
                     qPrintable(titles.last()));
            window->hide();
        }
        windows.clear();
        for (QTranslator* translator :
             qApp->findChildren<QTranslator*>(QStringLiteral("QtChineseTexts"))) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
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
