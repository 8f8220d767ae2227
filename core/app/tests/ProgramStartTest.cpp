#include "core/app/ProgramStartUi.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>

#include "core/app/StartUp.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/base/WindowReadUi.h"
#include "core/dialogs/MyCalc.h"
#include "core/dialogs/MyProgress.h"
#include "core/dialogs/MySelect2.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/ChildTest.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// The threads of Qt's global pool that live now (Qt names each "Thread (pooled)").
int PoolThreadsLiving() {
    int living = 0;
    const QString tasks = QStringLiteral("/proc/self/task/");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + task + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)") {
            ++living;
        }
    }
    return living;
}

// Paints `image` as a book's grid paints a large window: a thousand lines of a translucent pen
// and a translucent fill, which Qt's raster engine cuts into parts for the threads of its pool
// and waits for.  Whether it was painted.
bool PaintLarge(QImage* image) {
    image->fill(Qt::white);
    QPainter painter(image);
    painter.setPen(QColor(0, 0, 0, 128));
    QVector<QLine> lines;
    for (int y = 0; y < image->height(); y += 2) {
        lines << QLine(0, y, image->width() - 1, y);
    }
    painter.drawLines(lines);
    painter.fillRect(image->rect(), QColor(0, 0, 255, 64));
    return painter.end() && image->pixelColor(1, 1) != QColor(Qt::white);
}

}  // namespace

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

    // After an idle longer than Qt's pool keeps its threads waiting, with the system out of
    // threads, a large paint finishes and a read is a failed read, and the program goes on, as
    // the start-up leaves the program.  In a child process, whose limits are lowered and whose
    // pool is first made as Qt makes it (no thread, Qt's own expiry and maximum), so that what
    // is seen is the start-up's doing, not the test program's.
    void aLargePaintAndAReadWithoutAThreadAfterAnIdle() {
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->waitForDone();
        pool->setExpiryTimeout(30000);
        pool->setMaxThreadCount(QThread::idealThreadCount());
        TestSupport::ScratchDir dir;
        SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
        {
            TestSupport::BoxAnswerer answerer;
            RunProgram(*qApp, ProgramServices{});  // ends at once: no cw.ini
        }
        // Idle past the pool's expiry as the start-up left it: threads that expire have ended.
        // Qt's 30 s are shortened to wait less, the threads each taking a task to wait anew.
        if (pool->expiryTimeout() >= 0) {
            pool->setExpiryTimeout(1);
            for (int i = 0; i < pool->maxThreadCount(); ++i) {
                pool->start([] {});
            }
            QVERIFY(TestSupport::WaitUntil([] { return PoolThreadsLiving() == 0; }));
        }
        QImage image(1500, 1500, QImage::Format_ARGB32_Premultiplied);
        QWidget window;
        WindowRead read(&window, {});
        QStringList ends;
        const auto readOnce = [&] {
            return read.Start([] {},
                              [&ends](const QString& failure) {
                                  ends << (failure.isEmpty() ? QStringLiteral("done") : failure);
                              }) &&
                   TestSupport::WaitReadsEnded();
        };
        {
            const TestSupport::NoRoomForAThread limit;
            QVERIFY(limit.Ok());
            QVERIFY(PaintLarge(&image));  // a paint waiting for ever fails by the child's deadline
            QVERIFY(readOnce());
        }
        QVERIFY(PaintLarge(&image));
        QVERIFY(readOnce());
        QCOMPARE(
            ends,
            (QStringList{QStringLiteral("系统无法再启动一个线程来读取（线程或内存已到系统的限度）。"
                                        "请关闭其他窗口或程序后再试。"),
                         QStringLiteral("done")}));
        SetProgramFilePath(QString());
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
