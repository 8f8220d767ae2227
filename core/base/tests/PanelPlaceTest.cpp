// A panel's size and place inside its window (core/base/PanelPlaceUi.h), offscreen: the panel is
// sized as a window of its own would be (a message box as it is shown, a dialog by its layout as a
// section of it shows), the window lends it only the room it lacks and gets back only what the
// operator left as lent, and a panel larger than the room its window was given fits that room,
// every widget of it within reach.

#include "core/base/PanelPlaceUi.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QString SizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}
QString RectText(const QRect& rect) {
    return QStringLiteral("%1,%2 %3").arg(rect.x()).arg(rect.y()).arg(SizeText(rect.size()));
}

// The window the operator works in: a field, the keyboard in it.
struct Host {
    explicit Host(const QSize& size, bool fixed = false) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("记账凭证"));
        if (fixed) {
            window->setFixedSize(size);
        } else {
            window->resize(size);
        }
        field = new QLineEdit(window.get());
        field->setGeometry(10, 10, 120, 24);
        window->show();
        window->activateWindow();
        active = TestSupport::WaitActive(window.get());
        field->setFocus();
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    bool active = false;
};

using TestSupport::RunPanelWith;

// Runs `inside` once a box is in front, the box then shown by `show`.
void WithBox(const std::function<void()>& show, const std::function<void(QMessageBox*)>& inside) {
    QTimer::singleShot(0, [inside] {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor(
                [&box] {
                    box = qobject_cast<QMessageBox*>(KeyWindow::Front());
                    return box != nullptr && box->isVisible();
                },
                TestSupport::kHangMs)) {
            QTest::qFail("no box came", __FILE__, __LINE__);
            return;
        }
        inside(box);
        if (QTest::currentTestFailed() && box->isVisible()) {
            box->reject();
        }
    });
    show();
}

// A click where `widget` lies, as the window system delivers it: to its window at that place, so
// that only a widget the operator sees there takes it.
void ClickWhere(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

// The panel's frame in its window.
QRect FrameIn(const QDialog& dialog) {
    return dialog.parentWidget()->geometry();
}

// A picker laid out by its code at a fixed size, as the program's are: a search field at the top,
// its buttons along the bottom edge, each counting its clicks.
struct Picker {
    explicit Picker(const QSize& size) {
        dialog.setWindowTitle(QStringLiteral("科目选择"));
        dialog.setFixedSize(size);
        search = new QLineEdit(&dialog);
        search->setObjectName(QStringLiteral("search"));
        search->setGeometry(8, 8, 120, 22);
        widgets << search;
        const QStringList names = {QStringLiteral("增加"), QStringLiteral("设置"),
                                   QStringLiteral("确定")};
        for (int i = 0; i < names.size(); ++i) {
            auto* button = new QPushButton(names.at(i), &dialog);
            button->setObjectName(names.at(i));
            button->setAutoDefault(false);
            button->setGeometry(size.width() - 80, size.height() - 40 - 34 * (names.size() - 1 - i),
                                72, 28);
            QObject::connect(button, &QPushButton::clicked, [this, i] { ++clicks[i]; });
            buttons << button;
            widgets << button;
        }
        search->setFocus();
    }
    QDialog dialog;
    QLineEdit* search = nullptr;
    QList<QPushButton*> buttons;
    QList<QWidget*> widgets;
    int clicks[3] = {0, 0, 0};
};

// A dialog laid out by a grid, as Qt's file dialog is, whose layout's least size is `least`: a
// list above, its buttons at the bottom right.
struct GridDialog {
    explicit GridDialog(const QSize& least) {
        dialog.setWindowTitle(QStringLiteral("从 Excel 文件导入凭证"));
        auto* grid = new QGridLayout(&dialog);
        auto* list = new QLabel(QStringLiteral("文件"), &dialog);
        list->setObjectName(QStringLiteral("list"));
        list->setMinimumSize(least - QSize(40, 80));
        grid->addWidget(list, 0, 0, 1, 3);
        widgets << list;
        const QStringList names = {QStringLiteral("打开"), QStringLiteral("取消")};
        for (int i = 0; i < names.size(); ++i) {
            auto* button = new QPushButton(names.at(i), &dialog);
            button->setObjectName(names.at(i));
            button->setAutoDefault(false);
            QObject::connect(button, &QPushButton::clicked, [this, i] { ++clicks[i]; });
            grid->addWidget(button, 1, 1 + i);
            buttons << button;
            widgets << button;
        }
    }
    QDialog dialog;
    QList<QPushButton*> buttons;
    QList<QWidget*> widgets;
    int clicks[2] = {0, 0};
};

// The print dialog's button that shows and hides its options (选项 >> and <<).
QPushButton* OptionsButton(QPrintDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral(">>")) ||
            button->text().contains(QStringLiteral("<<"))) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace

class PanelPlaceTest : public QObject {
    Q_OBJECT

    MessageBoxHandler boxes_;
    MessageHandler* previous_ = nullptr;

private Q_SLOTS:
    void init() { previous_ = SetMessageHandler(&boxes_); }
    void cleanup() { SetMessageHandler(previous_); }

    // The print dialog's 选项 >> shows its options and 选项 << hides them again: as a panel it
    // takes the sizes it takes as a window of its own, never its options squeezed into the size
    // it had, and its frame follows.
    void aPanelFollowsItsContentsAsAWindowDoes() {
        QPrinter printer;
        QSize windowShown;
        QSize windowOpened;
        QSize windowClosed;
        {
            // As a window of its own.
            QPrintDialog dialog(&printer);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            windowShown = dialog.size();
            QPushButton* options = OptionsButton(dialog);
            QVERIFY(options != nullptr);
            ClickWhere(options);
            QVERIFY(options->text().contains(QStringLiteral("<<")));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            windowOpened = dialog.size();
            ClickWhere(options);
            QVERIFY(options->text().contains(QStringLiteral(">>")));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            windowClosed = dialog.size();
            dialog.reject();
        }
        Host host(QSize(300, 200));
        QVERIFY(host.active);
        QPrintDialog dialog(&printer);
        QSize shown;
        QSize opened;
        QSize least;
        QSize closed;
        QRect frameShown;
        QRect frameOpened;
        QRect hostOpened;
        RunPanelWith(dialog, [&] {
            shown = dialog.size();
            frameShown = FrameIn(dialog);
            QPushButton* options = OptionsButton(dialog);
            QVERIFY(options != nullptr);
            ClickWhere(options);
            QVERIFY(options->text().contains(QStringLiteral("<<")));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            opened = dialog.size();
            least = dialog.layout()->totalMinimumSize();
            frameOpened = FrameIn(dialog);
            hostOpened = host.window->rect();
            ClickWhere(options);
            QVERIFY(options->text().contains(QStringLiteral(">>")));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            closed = dialog.size();
            dialog.reject();
        });
        // A child's layout has a window's margins less (Qt's style), so the sizes are compared
        // by what each step changed.
        QVERIFY2(opened.height() >= least.height() && opened.width() >= least.width(),
                 qPrintable(SizeText(opened) + QStringLiteral(" < ") + SizeText(least)));
        QCOMPARE(opened - shown, windowOpened - windowShown);
        QCOMPARE(closed - shown, windowClosed - windowShown);
        QCOMPARE(frameOpened.size() - opened, frameShown.size() - shown);
        QVERIFY2(hostOpened.contains(frameOpened),
                 qPrintable(RectText(frameOpened) + QStringLiteral(" in ") + RectText(hostOpened)));
    }

    // A box is as large as it makes itself as it is shown, and the window under it keeps its size
    // and place where the box fits: a fixed-size window (the login window's 密码错误！) and a
    // resizable one (确实要放弃吗？ over 记账凭证).  The box lies whole in the window, its button
    // answering a click where it is seen.
    void aBoxIsAsLargeAsItMakesItselfAndGrowsNoWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("question");
        QTest::newRow("密码错误！ over a fixed-size window") << QSize(360, 300) << true << false;
        QTest::newRow("确实要放弃吗？ over a resizable window") << QSize(600, 400) << false << true;
    }
    void aBoxIsAsLargeAsItMakesItselfAndGrowsNoWindow() {
        QFETCH(QSize, size);
        QFETCH(bool, fixed);
        QFETCH(bool, question);
        Host host(size, fixed);
        QVERIFY(host.active);
        const QPoint place = host.window->pos();
        QSize during;
        QRect frame;
        QSize box;
        QSize boxHint;
        WithBox(
            [&] {
                if (question) {
                    AskYesNo(QStringLiteral("确实要放弃吗？"));
                } else {
                    ShowError(QStringLiteral("密码错误！"));
                }
            },
            [&](QMessageBox* shown) {
                QVERIFY(TestSupport::EventsOfTheMomentRun());
                during = host.window->size();
                frame = FrameIn(*shown);
                box = shown->size();
                boxHint = shown->sizeHint();
                ClickWhere(shown->buttons().last());
            });
        QVERIFY2(during == size, qPrintable(SizeText(during)));
        QVERIFY2(QRect(QPoint(), size).contains(frame), qPrintable(RectText(frame)));
        QVERIFY2(box.width() < size.width() && box.height() < size.height(),
                 qPrintable(SizeText(box) + QStringLiteral(" hint ") + SizeText(boxHint)));
        QVERIFY(TestSupport::EventsOfTheMomentRun());
        QCOMPARE(host.window->size(), size);
        QCOMPARE(host.window->pos(), place);
    }

    // A window too small for its panel is lent the room it lacks, and no more, moved to lie whole
    // on the screen; when the panel closes it gets its size and its place back, resizable or of
    // a fixed size.
    void aWindowGetsBackTheSizeAndPlaceLentIt_data() {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("a resizable window") << false;
        QTest::newRow("a fixed-size window") << true;
    }
    void aWindowGetsBackTheSizeAndPlaceLentIt() {
        QFETCH(bool, fixed);
        Host host(QSize(240, 300), fixed);
        QVERIFY(host.active);
        const QRect screen = host.window->screen()->availableGeometry();
        host.window->move(screen.right() + 1 - host.window->frameGeometry().width(),
                          screen.top() + 20);
        QVERIFY(TestSupport::EventsOfTheMomentRun());
        const QRect before = host.window->geometry();
        const QPoint place = host.window->pos();
        Picker picker(QSize(420, 200));
        QRect during;
        QRect frame;
        RunPanelWith(picker.dialog, [&] {
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            during = host.window->geometry();
            frame = FrameIn(picker.dialog);
            picker.dialog.reject();
        });
        // Grown in width alone, by what the panel lacks, and moved in.
        QCOMPARE(during.size(), QSize(frame.width(), 300));
        QVERIFY2(during.x() < before.x() && screen.contains(during), qPrintable(RectText(during)));
        QVERIFY(TestSupport::EventsOfTheMomentRun());
        QCOMPARE(host.window->size(), QSize(240, 300));
        QCOMPARE(host.window->pos(), place);
        QCOMPARE(host.window->minimumSize(), fixed ? QSize(240, 300) : QSize(0, 0));
        QCOMPARE(host.window->maximumSize(),
                 fixed ? QSize(240, 300) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // What the operator does to the window meanwhile stays when the panel closes: maximised, it
    // stays maximised; sized by the operator, it keeps that size.  Left as lent, it gets its own
    // size back.
    void whatTheOperatorDidMeanwhileStays_data() {
        QTest::addColumn<QString>("doing");
        QTest::newRow("maximised") << QStringLiteral("maximise");
        QTest::newRow("sized 700×560") << QStringLiteral("size");
        QTest::newRow("left as lent") << QString();
    }
    void whatTheOperatorDidMeanwhileStays() {
        QFETCH(QString, doing);
        Host host(QSize(500, 300));
        QVERIFY(host.active);
        QDialog help;
        help.setWindowTitle(QStringLiteral("帮助"));
        help.resize(460, 360);
        QSize lent;
        QSize changed;
        RunPanelWith(help, [&] {
            lent = host.window->size();
            if (doing == QStringLiteral("maximise")) {
                host.window->windowHandle()->showMaximized();  // as the desktop's title bar does
                QVERIFY(QTest::qWaitFor([&] { return host.window->isMaximized(); },
                                        TestSupport::kHangMs));
            } else if (doing == QStringLiteral("size")) {
                host.window->windowHandle()->resize(700, 560);
                QVERIFY(QTest::qWaitFor([&] { return host.window->size() == QSize(700, 560); },
                                        TestSupport::kHangMs));
            }
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            changed = host.window->size();
            help.reject();
        });
        QVERIFY2(lent.height() > 300, qPrintable(SizeText(lent)));
        QVERIFY(TestSupport::EventsOfTheMomentRun());
        QCOMPARE(host.window->isMaximized(), doing == QStringLiteral("maximise"));
        QCOMPARE(host.window->size(), doing.isEmpty() ? QSize(500, 300) : changed);
        QCOMPARE(host.window->minimumSize(), QSize(0, 0));
    }

    // The window system keeps the window smaller than its panel (a tiling desktop keeps it in its
    // tile): the panel fits what the window has, its contents in a scroll area, and each of its
    // buttons, given the keyboard by Tab, comes into view and answers a click where it is seen.
    // Given the room later, the panel takes its own size back.
    void aPanelFitsTheRoomItsWindowWasGiven_data() {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QSize>("tile");
        QTest::newRow("a picker laid out by its code") << false << QSize(400, 260);
        QTest::newRow("a dialog laid out by a grid") << true << QSize(420, 263);
    }
    void aPanelFitsTheRoomItsWindowWasGiven() {
        QFETCH(bool, grid);
        QFETCH(QSize, tile);
        Host host(tile);
        QVERIFY(host.active);
        Picker picker(QSize(300, 420));
        GridDialog gridDialog(QSize(360, 400));
        QDialog& dialog = grid ? gridDialog.dialog : picker.dialog;
        const QList<QPushButton*> buttons = grid ? gridDialog.buttons : picker.buttons;
        QSize own;
        QRect frame;
        QStringList unreached;
        QStringList squeezed;
        QSize regained;
        bool barsGone = false;
        RunPanelWith(dialog, [&] {
            own = dialog.size();
            // The window system refuses the room asked for: the window stays in its tile.
            host.window->windowHandle()->resize(tile);
            QVERIFY(
                QTest::qWaitFor([&] { return host.window->size() == tile; }, TestSupport::kHangMs));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            frame = FrameIn(dialog);
            // Each widget whole, at no less than its least size, none over another.
            const QList<QWidget*> widgets = grid ? gridDialog.widgets : picker.widgets;
            for (QWidget* widget : widgets) {
                const QRect at(widget->mapTo(&dialog, QPoint()), widget->size());
                bool overlaps = false;
                for (QWidget* other : widgets) {
                    overlaps =
                        overlaps ||
                        (other != widget &&
                         at.intersects(QRect(other->mapTo(&dialog, QPoint()), other->size())));
                }
                if (overlaps || widget->width() < widget->minimumWidth() ||
                    widget->height() < widget->minimumHeight()) {
                    squeezed << widget->objectName();
                }
            }
            for (QPushButton* button : buttons) {
                for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != button; ++tabs) {
                    QTest::keyClick(host.window->windowHandle(), Qt::Key_Tab);
                }
                QVERIFY(TestSupport::EventsOfTheMomentRun());
                ClickWhere(button);
            }
            for (int i = 0; i < buttons.size(); ++i) {
                if ((grid ? gridDialog.clicks[i] : picker.clicks[i]) != 1) {
                    unreached << buttons.at(i)->text();
                }
            }
            // The room given later.
            host.window->windowHandle()->resize(700, 560);
            QVERIFY(QTest::qWaitFor([&] { return host.window->size() == QSize(700, 560); },
                                    TestSupport::kHangMs));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            regained = dialog.size();
            barsGone = true;
            for (QScrollBar* bar : dialog.findChildren<QScrollBar*>()) {
                barsGone = barsGone && !bar->isVisible();
            }
            dialog.reject();
        });
        QVERIFY2(QRect(QPoint(), tile).contains(frame), qPrintable(RectText(frame)));
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u' ')));
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u' ')));
        QCOMPARE(regained, own);
        QVERIFY(barsGone);
        QCOMPARE(dialog.size(), own);
    }
};

TAVRIX_QTEST(PanelPlaceTest)
#include "PanelPlaceTest.moc"
