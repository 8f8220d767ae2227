// A window's read on a thread of its own (core/base/WindowReadUi.h), by real clicks and keys with
// the event loops running: the read ends through its continuation, never through a loop on the
// caller's stack; the inputs and the cursor come back at its end whatever window is open then; a
// window closed or destroyed meanwhile takes nothing; a read that the system cannot serve, or
// whose work throws, is a failed read and the program goes on.

#include "core/base/WindowReadUi.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/ChildTest.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "tests/support/WorkThrows.h"

namespace {

// What a read that ran out of memory, or found no thread to run on, tells the operator.
const QString kNoMemory = QStringLiteral("内存不足，读取没有完成。请关闭其他窗口或程序后再试。");
const QString kNoThread = QStringLiteral(
    "系统无法再启动一个线程来读取（线程或内存已到系统的限度）。"
    "请关闭其他窗口或程序后再试。");

// A window that reads on a click of 读取: an input, the button itself and a button disabled
// before are held; each end of a read that reached the window is told in `ends` ("done" or the
// failure).
class ReadWindow : public QDialog {
public:
    explicit ReadWindow(QWidget* parent = nullptr) : QDialog(parent) {
        setWindowTitle(QStringLiteral("读取"));
        edit = new QLineEdit(this);
        readButton = new QPushButton(QStringLiteral("读取"), this);
        offBefore = new QPushButton(QStringLiteral("停用"), this);
        offBefore->setEnabled(false);
        closeButton = new QPushButton(QStringLiteral("退出"), this);
        auto* row = new QHBoxLayout(this);
        for (QWidget* w :
             std::initializer_list<QWidget*>{edit, readButton, offBefore, closeButton}) {
            row->addWidget(w);
        }
        read = new WindowRead(this, {edit, readButton, offBefore});
        connect(readButton, &QPushButton::clicked, this, [this] {
            const std::shared_ptr<QStringList> told = ends;
            (void)read->Start(work, [told](const QString& failure) {
                *told << (failure.isEmpty() ? QStringLiteral("done") : failure);
            });
        });
        connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    }

    QLineEdit* edit = nullptr;
    QPushButton* readButton = nullptr;
    QPushButton* offBefore = nullptr;
    QPushButton* closeButton = nullptr;
    WindowRead* read = nullptr;
    std::function<void()> work = [] {};
    std::shared_ptr<QStringList> ends = std::make_shared<QStringList>();

    bool Held() const {
        return !edit->isEnabled() && !readButton->isEnabled() && !offBefore->isEnabled();
    }
    // The inputs as they were before the read: the disabled one stays so.
    bool GivenBack() const {
        return edit->isEnabled() && readButton->isEnabled() && !offBefore->isEnabled();
    }
};

bool Busy() {
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

bool Show(QWidget& w) {
    w.show();
    return TestSupport::WaitActive(&w);
}

// Clicks 读取 and waits for the end of the read.
bool ReadToTheEnd(ReadWindow& w) {
    QTest::mouseClick(w.readButton, Qt::LeftButton);
    return TestSupport::WaitReadsEnded();
}

}  // namespace

class WindowReadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QCOMPARE(QApplication::overrideCursor(), nullptr); }
    void cleanup() {
        QVERIFY(TestSupport::WaitReadsEnded());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The click returns with the read running, the inputs held and the cursor busy; a second
    // read is refused meanwhile; the end calls the continuation once and gives back the inputs as
    // they were and the cursor.
    void theReadEndsThroughItsContinuation() {
        ReadWindow w;
        QVERIFY(Show(w));
        const auto gate = std::make_shared<TestSupport::Gate>();
        w.work = [gate] { gate->Wait(); };
        QTest::mouseClick(w.readButton, Qt::LeftButton);
        QVERIFY(w.read->Running());
        QVERIFY(w.Held());
        QVERIFY(Busy());
        bool secondRan = false, secondEnded = false;
        QVERIFY(!w.read->Start([&secondRan] { secondRan = true; },
                               [&secondEnded](const QString&) { secondEnded = true; }));
        QTest::mouseClick(w.readButton, Qt::LeftButton);  // held: starts nothing either
        gate->Open();
        QVERIFY(TestSupport::WaitReadsEnded());
        QCOMPARE(*w.ends, QStringList{"done"});
        QVERIFY(!secondRan && !secondEnded);
        QVERIFY(w.GivenBack());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The next read runs.
        QVERIFY(ReadToTheEnd(w));
        QCOMPARE(*w.ends, (QStringList{"done", "done"}));
    }

    // A window closed during its read shows nothing of it; its inputs and the cursor come back
    // at the read's end, and the window reads again when shown again.
    void aWindowClosedDuringItsReadTakesNothing() {
        const struct {
            const char* how;
            std::function<void(ReadWindow&)> close;
        } cases[] = {
            {"Escape", [](ReadWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
            {"退出", [](ReadWindow& w) { QTest::mouseClick(w.closeButton, Qt::LeftButton); }},
        };
        for (const auto& c : cases) {
            ReadWindow w;
            QVERIFY2(Show(w), c.how);
            const auto gate = std::make_shared<TestSupport::Gate>();
            w.work = [gate] { gate->Wait(); };
            QTest::mouseClick(w.readButton, Qt::LeftButton);
            c.close(w);
            QVERIFY2(!w.isVisible(), c.how);
            gate->Open();
            QVERIFY2(TestSupport::WaitReadsEnded(), c.how);
            QVERIFY2(w.ends->isEmpty(), qPrintable(w.ends->join(u'|')));
            QVERIFY2(w.GivenBack(), c.how);
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            QVERIFY2(Show(w), c.how);
            QVERIFY2(ReadToTheEnd(w), c.how);
            QCOMPARE(*w.ends, QStringList{"done"});
        }
    }

    // A window destroyed during its read: the cursor comes back with it, the thread reads on to
    // its end and lets go of what the work held, and nothing is told to the window gone.
    void aWindowDestroyedDuringItsReadLeavesNothingBehind() {
        auto* w = new ReadWindow;
        QVERIFY(Show(*w));
        const auto gate = std::make_shared<TestSupport::Gate>();
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> heldByTheWork = held;
        w->work = [gate, held] { gate->Wait(); };
        held.reset();
        const std::shared_ptr<QStringList> ends = w->ends;
        QTest::mouseClick(w->readButton, Qt::LeftButton);
        QVERIFY(Busy());
        w->work = nullptr;
        delete w;
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(WindowRead::ThreadsRunning(), 1);
        gate->Open();
        QVERIFY(TestSupport::WaitReadsEnded());
        QCoreApplication::sendPostedEvents();
        QVERIFY(heldByTheWork.expired());
        QVERIFY(ends->isEmpty());
    }

    // Whatever the work throws ends the read as a failed one with its reason; the program goes on
    // and reads again.  In a child process: a throw that escaped would end it.
    void anExceptionOfTheWorkIsAFailedRead() {
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        ReadWindow w;
        QVERIFY(Show(w));
        for (const TestSupport::WorkThrow& c :
             TestSupport::WorkThrows(QStringLiteral("读取"), kNoMemory, kNoThread)) {
            w.ends->clear();
            w.work = c.work;
            QVERIFY2(ReadToTheEnd(w), c.label);
            QCOMPARE(*w.ends, QStringList{c.told});
            QVERIFY2(w.GivenBack(), c.label);
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }
        w.ends->clear();
        w.work = [] {};
        QVERIFY(ReadToTheEnd(w));
        QCOMPARE(*w.ends, QStringList{"done"});
    }

    // A work that allocates past the process's address-space limit: a failed read for want of
    // memory.  In a child process, whose limit is lowered.
    void aReadPastTheMemoryLimitIsAFailedRead() {
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        ReadWindow w;
        QVERIFY(Show(w));
        w.work = TestSupport::AllocateAGibibyte;
        {
            const TestSupport::AddressSpaceLimit limit(256 << 20);
            QVERIFY(limit.Ok());
            QVERIFY(ReadToTheEnd(w));
        }
        QCOMPARE(*w.ends, QStringList{kNoMemory});
        QVERIFY(w.GivenBack());
        w.work = [] {};
        QVERIFY(ReadToTheEnd(w));
        QCOMPARE(*w.ends, (QStringList{kNoMemory, "done"}));
    }

    // No room for another thread's stack: the thread cannot start, and the read fails with that
    // reason, through its continuation as any other.  In a child process, where no thread's stack
    // fits under the address-space limit.
    void aReadWithoutAThreadIsAFailedRead() {
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        ReadWindow w;
        QVERIFY(Show(w));
        bool ran = false;
        w.work = [&ran] { ran = true; };
        {
            const TestSupport::NoRoomForAThread limit;
            QVERIFY(limit.Ok());
            QTest::mouseClick(w.readButton, Qt::LeftButton);
            QVERIFY(w.ends->isEmpty());  // told from the event loop, not within the click
            QVERIFY(TestSupport::WaitReadsEnded());
        }
        QVERIFY(!ran);
        QCOMPARE(*w.ends, QStringList{kNoThread});
        QVERIFY(w.GivenBack());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(ReadToTheEnd(w));
        QVERIFY(ran);
        QCOMPARE(*w.ends, (QStringList{kNoThread, "done"}));
    }

    // A launcher opens the window modally; Escape closes it during its read: the window's loop
    // returns at once, before the read ends (the launcher then lets the window go), and the next
    // click on the launcher is delivered.
    void escapeDuringAReadLetsTheLoopThatShowedTheWindowReturn() {
        QWidget launcher;
        auto* open = new QPushButton(QStringLiteral("凭证一览表"), &launcher);
        auto* other = new QPushButton(QStringLiteral("输出：增强"), &launcher);
        auto* row = new QHBoxLayout(&launcher);
        row->addWidget(open);
        row->addWidget(other);
        int otherClicks = 0;
        connect(other, &QPushButton::clicked, &launcher, [&otherClicks] { ++otherClicks; });
        const auto gate = std::make_shared<TestSupport::Gate>();
        std::shared_ptr<QStringList> ends;
        bool returned = false, returnedFirst = false, looked = false;
        connect(open, &QPushButton::clicked, &launcher, [&] {
            ReadWindow w(&launcher);
            ends = w.ends;
            w.work = [gate] { gate->Wait(); };
            QTimer::singleShot(0, &w, [&] {
                // Escape once the read runs; then a look from the next turn of whatever loop
                // runs: the launcher's, if the window's has returned.
                QTimer::singleShot(0, &w, [&] {
                    QTest::keyClick(&w, Qt::Key_Escape);
                    QMetaObject::invokeMethod(
                        &launcher,
                        [&] {
                            looked = true;
                            returnedFirst = returned;
                            gate->Open();
                        },
                        Qt::QueuedConnection);
                });
                QTest::mouseClick(w.readButton, Qt::LeftButton);
            });
            w.exec();
            returned = true;
        });
        QVERIFY(Show(launcher));
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(returned);
        QVERIFY(QTest::qWaitFor([&looked] { return looked; }, TestSupport::kHangMs));
        QVERIFY2(returnedFirst, "the window's loop waited for the read");
        const QPoint at = other->rect().center();
        QTest::mousePress(other, Qt::LeftButton, {}, at);
        QTest::mouseRelease(other, Qt::LeftButton, {}, at);
        QCOMPARE(otherClicks, 1);
        QVERIFY(TestSupport::WaitReadsEnded());
        QVERIFY(ends->isEmpty());
    }

    // A modal window opened during the read (from the launcher, over the reading window or
    // after it was closed) and kept open while the read ends: the cursor and the reading
    // window's inputs come back before it closes, and a window still open gets what was read.
    void aModalWindowOpenedDuringTheReadSeesItEnd() {
        const struct {
            const char* what;
            bool closeFirst;
            QStringList told;
        } cases[] = {
            {"the reading window open", false, {"done"}},
            {"the reading window closed with Escape", true, {}},
        };
        for (const auto& c : cases) {
            ReadWindow w;
            QVERIFY2(Show(w), c.what);
            QDialog other;
            other.setWindowTitle(QStringLiteral("另一个窗口"));
            const auto gate = std::make_shared<TestSupport::Gate>();
            w.work = [gate] { gate->Wait(); };
            bool busy = false, held = false, cursorBack = false, inputsBack = false,
                 otherOpen = false, closed = false;
            QStringList told;
            QTimer::singleShot(0, &w, [&] {
                if (c.closeFirst) {
                    QTest::keyClick(&w, Qt::Key_Escape);
                }
                QTimer::singleShot(0, &other, [&] {
                    // In the other window's loop: the read ends (its thread ends and what it
                    // posted is delivered) while the window stays open.
                    busy = Busy();
                    held = w.Held();
                    gate->Open();
                    (void)TestSupport::WaitUntil([] { return WindowRead::ThreadsRunning() == 0; });
                    QCoreApplication::sendPostedEvents();
                    cursorBack = QApplication::overrideCursor() == nullptr;
                    inputsBack = w.GivenBack();
                    otherOpen = other.isVisible();
                    told = *w.ends;
                    other.accept();
                });
                other.exec();
                closed = true;
            });
            QTest::mouseClick(w.readButton, Qt::LeftButton);
            QVERIFY2(QTest::qWaitFor([&closed] { return closed; }, TestSupport::kHangMs), c.what);
            QVERIFY2(busy && held, c.what);
            QVERIFY2(otherOpen, c.what);
            QVERIFY2(cursorBack, c.what);
            QVERIFY2(inputsBack, c.what);
            QCOMPARE(told, c.told);
            QVERIFY2(TestSupport::WaitReadsEnded(), c.what);
            QCOMPARE(*w.ends, c.told);
        }
    }
};

TAVRIX_QTEST(WindowReadTest)
#include "WindowReadTest.moc"
