// Every click on an entry of a list reaches the window (core/base/ListClicks.h), the entry
// already chosen included, by real presses and releases on the list's viewport.

#include "core/base/ListClicks.h"

#include <QListWidget>
#include <QTest>

#include "tests/support/QtTestRegistry.h"

class ListClicksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyClickOnAnEntryActs() {
        QListWidget list;
        list.addItems({QStringLiteral("测试账套"), QStringLiteral("第二账套")});
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QStringList heard;
        OnEveryListClick(&list, [&list, &heard] {
            heard << (list.currentItem() ? list.currentItem()->text() : QStringLiteral("none"));
        });
        QWidget* view = list.viewport();
        const auto at = [&list](int row) { return list.visualItemRect(list.item(row)).center(); };
        const QPoint empty(at(1).x(), list.visualItemRect(list.item(1)).bottom() + 30);
        const struct {
            const char* label;
            std::function<void()> act;
            QStringList heard;
        } cases[] = {
            {"a click on an entry",
             [&] {
                 QTest::mousePress(view, Qt::LeftButton, {}, at(0));
                 QTest::mouseRelease(view, Qt::LeftButton, {}, at(0));
             },
             {"测试账套"}},
            {"a click on the entry already chosen",
             [&] {
                 QTest::mousePress(view, Qt::LeftButton, {}, at(0));
                 QTest::mouseRelease(view, Qt::LeftButton, {}, at(0));
             },
             {"测试账套"}},
            {"a double click: two clicks",
             [&] {
                 QTest::mousePress(view, Qt::LeftButton, {}, at(1));
                 QTest::mouseRelease(view, Qt::LeftButton, {}, at(1));
                 QTest::mouseDClick(view, Qt::LeftButton, {}, at(1));
                 QTest::mouseRelease(view, Qt::LeftButton, {}, at(1));
             },
             {"第二账套", "第二账套"}},
            {"a click with Ctrl on the entry chosen",
             [&] {
                 QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, at(1));
                 QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, at(1));
             },
             {"第二账套"}},
            {"the right button", [&] { QTest::mouseClick(view, Qt::RightButton, {}, at(0)); }, {}},
            {"pressed on one entry, released on the other",
             [&] {
                 QTest::mousePress(view, Qt::LeftButton, {}, at(0));
                 QTest::mouseMove(view, at(1));
                 QTest::mouseRelease(view, Qt::LeftButton, {}, at(1));
             },
             {}},
            {"a click below the entries",
             [&] {
                 QTest::mousePress(view, Qt::LeftButton, {}, empty);
                 QTest::mouseRelease(view, Qt::LeftButton, {}, empty);
             },
             {}},
        };
        for (const auto& c : cases) {
            heard.clear();
            c.act();
            QVERIFY2(
                heard == c.heard,
                qPrintable(
                    QStringLiteral("%1: %2").arg(QLatin1String(c.label)).arg(heard.join(u','))));
        }
    }

    // A list that acts on a change of its selection hears, besides, a click on the entry that
    // was chosen already, and only that.
    void aClickOnTheChosenEntryOnly() {
        QListWidget list;
        list.addItems({QStringLiteral("甲公司"), QStringLiteral("乙公司")});
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        int clicks = 0;
        OnClickOfTheChosenEntry(&list, [&clicks] { ++clicks; });
        const auto click = [&list](int row, Qt::KeyboardModifiers modifiers = {}) {
            const QPoint at = list.visualItemRect(list.item(row)).center();
            QTest::mousePress(list.viewport(), Qt::LeftButton, modifiers, at);
            QTest::mouseRelease(list.viewport(), Qt::LeftButton, modifiers, at);
        };
        click(0);  // a change of the selection: the list's own signal
        QCOMPARE(clicks, 0);
        click(0);
        QCOMPARE(clicks, 1);
        click(1);
        QCOMPARE(clicks, 1);
        click(1);
        QCOMPARE(clicks, 2);
        // Framed by the keys but not selected: a click selects it, which is a change.
        list.clearSelection();
        click(1);
        QCOMPARE(clicks, 2);
    }
};

TAVRIX_QTEST(ListClicksTest)
#include "ListClicksTest.moc"
