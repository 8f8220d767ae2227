// The rules every window keeps: a window larger than the screen's available area is fitted to
// it with its contents in a scroll area (placed as designed, or laid out by the window's own
// layout), a window that fits is only moved onto the area, and no window is shown with an empty
// title.

#include "core/base/WindowRules.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

const QMargins kFrame(4, 30, 4, 4);

// A window placed by its own pixel positions, 1180 x 790 as the definition editor: a field at
// its top, 保存 at its lower right, and a resize handler that would move 保存 by the size.
class DesignedWindow : public QDialog {
public:
    DesignedWindow() {
        resize(1180, 790);
        edtTop = new QLineEdit(this);
        edtTop->setObjectName(QStringLiteral("edtTop"));
        edtTop->setGeometry(10, 10, 200, 26);
        btnSave = new QPushButton(QStringLiteral("保存"), this);
        btnSave->setObjectName(QStringLiteral("btnSave"));
        btnSave->setGeometry(1060, 740, 100, 30);
        hiddenLabel = new QLabel(QStringLiteral("隐藏"), this);
        hiddenLabel->hide();
    }
    QLineEdit* edtTop = nullptr;
    QPushButton* btnSave = nullptr;
    QLabel* hiddenLabel = nullptr;
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        ++resizes;
        btnSave->move(width() - 120, height() - 50);
    }
};

// The client rectangle of `window` on the screen, with `frame` around it.
QRect Framed(const QWidget& window, const QMargins& frame) {
    return QRect(window.pos(), window.size().grownBy(frame));
}

}  // namespace

class WindowRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 1180 x 790 on a 1366 x 768 screen: the window fits the area, is as wide as designed
    // plus a scroll bar, scrolls up and down only, keeps every part where it was designed and
    // brings 保存 into view when it takes the focus.
    void aWindowTallerThanTheAreaScrollsInsideIt() {
        DesignedWindow window;
        const QRect area(0, 0, 1366, 768);
        QVERIFY(FitWindowToArea(&window, area, kFrame));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        QVERIFY(area.contains(Framed(window, kFrame)));
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
        QVERIFY(scroll != nullptr);
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("btnSave")), window.btnSave);
        QCOMPARE(window.btnSave->geometry(), QRect(1060, 740, 100, 30));
        QCOMPARE(window.btnSave->parentWidget(), scroll->widget());
        QVERIFY(scroll->widget()->width() >= 1180 && scroll->widget()->height() >= 790);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(window.hiddenLabel->isHidden());
        QVERIFY(window.btnSave->isVisible());

        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        window.btnSave->setFocus();
        const QRect save(window.btnSave->mapTo(scroll->viewport(), QPoint(0, 0)),
                         window.btnSave->size());
        QVERIFY(scroll->viewport()->rect().contains(save));
        window.edtTop->setFocus();
        QCOMPARE(window.edtTop->mapTo(scroll->viewport(), QPoint(0, 0)).y(), 10);
        // The window's own resize handling no longer moves its parts.
        const int resizes = window.resizes;
        window.resize(window.width() - 20, window.height() - 20);
        QCoreApplication::processEvents();
        QCOMPARE(window.resizes, resizes);
        QCOMPARE(window.btnSave->geometry(), QRect(1060, 740, 100, 30));
    }

    // A window laid out by a box layout keeps that layout inside the scroll area, with the
    // window's least size as the contents' least size.
    void aLaidOutWindowKeepsItsLayoutInsideTheArea() {
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        auto* title = new QLabel(QStringLiteral("日记账"));
        title->setObjectName(QStringLiteral("lblTitle"));
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("body"));
        body->setMinimumSize(960, 600);
        layout->addWidget(title);
        layout->addWidget(body, 1);
        window.setMinimumSize(980, 700);
        window.resize(980, 700);
        const QRect area(0, 0, 1024, 600);
        QVERIFY(FitWindowToArea(&window, area, kFrame));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        QVERIFY(area.contains(Framed(window, kFrame)));
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
        QVERIFY(scroll != nullptr);
        QWidget* content = scroll->widget();
        QVERIFY(content->layout() != nullptr);
        QCOMPARE(content->layout()->indexOf(title), 0);
        QCOMPARE(content->layout()->indexOf(body), 1);
        QVERIFY(content->height() >= 700);
        QVERIFY(body->height() >= 600);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
    }

    // A window that fits keeps its contents and size and is only moved onto the area.
    void aWindowThatFitsIsOnlyMovedOntoTheArea() {
        QDialog window;
        window.resize(400, 300);
        window.move(-200, 900);
        const QRect area(0, 0, 1366, 768);
        QVERIFY(!FitWindowToArea(&window, area, kFrame));
        QCOMPARE(window.size(), QSize(400, 300));
        QVERIFY(area.contains(Framed(window, kFrame)));
        QVERIFY(window.findChild<QScrollArea*>() == nullptr);
    }

    // Installed, the rules act on every window as it is shown: an empty title becomes a blank
    // one (also when a window empties its title later), and a window larger than the screen is
    // fitted to it.
    void installedTheRulesActOnEveryWindowShown() {
        InstallWindowRules(*qApp);
        InstallWindowRules(*qApp);  // once only
        QCOMPARE(
            qApp->findChildren<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly)
                .size(),
            1);
        {
            QDialog untitled;
            untitled.show();
            QCOMPARE(untitled.windowTitle(), QStringLiteral(" "));
            untitled.setWindowTitle(QStringLiteral("科目选择"));
            untitled.setWindowTitle(QString());
            QCOMPARE(untitled.windowTitle(), QStringLiteral(" "));

            DesignedWindow large;
            const QSize screen = large.screen()->availableGeometry().size();
            large.resize(screen + QSize(200, 200));
            large.show();
            QVERIFY(large.findChild<QScrollArea*>(QStringLiteral("screenFitArea")) != nullptr);
            QVERIFY(large.width() <= screen.width() && large.height() <= screen.height());
        }
        delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly);
        QDialog after;
        after.show();
        QCOMPARE(after.windowTitle(), QString());  // the rules are gone with their object
    }
};

TAVRIX_QTEST(WindowRulesTest)
#include "WindowRulesTest.moc"
