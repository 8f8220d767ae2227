/*
 * Exercises the launcher's main window: its layout by category, its description box, the rights
 * check before a command, the window a command opens, the header links and the demonstration.
 * Commands are played by fake dialogs registered under the real window classes, which count how
 * often they are created, shown and destroyed. The desktop, the internet state and the program
 * folder are replaced for each test, and the ini file has to be written before a main window is
 * built, because the window takes its texts from it then. Many tests never show the window and
 * call its handlers directly; those about pointers, clicks or measured text show it first.
 */
#include "core/app/MyMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "core/app/CommandRegistry.h"
#include "core/app/LauncherCore.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/DesktopShell.h"
#include "core/platform/InternetState.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Counts what the launcher does with the windows of the registered fake commands.
struct Counters {
    // A window that is built but not shown raises only this one, which separates a refusal before
    // creation from one after it.
    int created = 0;
    int shown = 0;
    // Equal to created once the launcher is done, or a hidden window was left behind.
    int destroyed = 0;
    int released = 0;
};

// A command window that closes itself as soon as it is shown modally.
class FakeCommandWindow final : public QDialog {
public:
    // The title label is there for the launcher to find: it sets the text of lblTitle before a
    // window is shown. The counters are held by reference and must outlive the window.
    explicit FakeCommandWindow(Counters& counters) : counters_(counters) {
        ++counters_.created;
        auto* title = new QLabel(this);
        title->setObjectName(QStringLiteral("lblTitle"));
    }
    ~FakeCommandWindow() override { ++counters_.destroyed; }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        ++counters_.shown;
        // Deferred to the next turn of the event loop, so that the accept arrives while the modal
        // loop is running and ends it. Called here at once, it would come before that loop waits.
        // With the window as context the call lapses if the window is destroyed first.
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    Counters& counters_;
};

// Builds a rights string of '1's with '0' at the given positions. Positions count from 1, so
// Qx(62, {52}) clears index 51 and leaves 61 rights granted; each one must lie between 1 and
// length.
QString Qx(int length, std::initializer_list<int> withheld) {
    QString qx(length, u'1');
    for (int pos : withheld) {
        qx[pos - 1] = u'0';
    }
    return qx;
}

}  // namespace

class MyMainTest : public QObject {
    Q_OBJECT

private:
    // The three objects are made anew in init() and deleted in cleanup(), so no file, recorded
    // address or switched flag passes from one test to the next.
    TestSupport::ScratchDir* dir_ = nullptr;
    // Not handed to the window: constructing it is enough for the launcher's calls to reach it. It
    // records what was opened and can be told to fail.
    FakeDesktopShell* shell_ = nullptr;
    FakeInternetState* internet_ = nullptr;

    // The launcher looks for cw.ini in the folder of the program path set by init(). Rewriting it
    // affects main windows built afterwards.
    void WriteIni(const QByteArray& content) { dir_->WriteFile(QStringLiteral("cw.ini"), content); }

    // The factory keeps a reference to the caller's counters, so a test unregisters the class
    // before they go out of scope. chooserRows is copied into its lambda because it is a parameter
    // and is gone after this call; 0 rows stands for nothing to choose from.
    void Register(const QString& windowClass, Counters& counters, int chooserRows = 1) {
        RegisterCommandWindow(
            windowClass,
            {
                .create =
                    [&counters] {
                        return std::unique_ptr<QDialog>(new FakeCommandWindow(counters));
                    },
                .chooserRows = [chooserRows](QDialog&) { return chooserRows; },
                .prepare = {},
            });
    }

    // Gives null for an unknown name, and the callers use the result without asking.
    static QWidget* Child(QWidget& window, const char* name) {
        return window.findChild<QWidget*>(QString::fromLatin1(name));
    }

    // Points at category `c` (0 to 5, 账套管理 to 其他功能) as the mouse does, which lays out
    // its commands; the number of its commands, or 0 when its handler could not be called.
    static int PointAtCategory(TfrmMain& main, int c) {
        // The handler's name is put together from the index: c = 3 gives "LabelDMouseEnter". As it
        // is called by name, a missing handler shows only at run time, as false; the 0 returned
        // for it fails the callers' check that count is above 0.
        const QByteArray handler = QByteArray("Label") + "ABCDEF"[c] + "MouseEnter";
        if (!QMetaObject::invokeMethod(&main, handler.constData())) {
            return 0;
        }
        return LauncherCategories()[static_cast<size_t>(c)].count;
    }

private Q_SLOTS:
    void init() {
        // Order matters: the globals are cleared before the rights table is filled, and the
        // program path is set before any main window looks for its ini file.
        ResetProcessState();
        InitQxTable();
        dir_ = new TestSupport::ScratchDir;
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        WriteIni("[general]\nver=84\n");
        shell_ = new FakeDesktopShell;
        // Online unless a test says otherwise, so the header links work by default.
        internet_ = new FakeInternetState(true);
    }
    void cleanup() {
        delete internet_;
        delete shell_;
        SetProgramFilePath(QString());
        ResetProcessState();
        // The demonstration is process-wide too, and a test that stopped early may have left it
        // running.
        EndDemoSession();
        // The factory and the release hook capture locals of the test that set them, so they must
        // not be callable once it has returned.
        SetDemoWindowFactory({});
        SetPickerRelease({});
        delete dir_;
        dir_ = nullptr;
    }

    // The state before any category is pointed at: CurCategory() is 0, with 1 to 6 for the
    // categories, and the large picture stands where the icons will be.
    void windowHasItsDesignedSizeAndNoCategoryAtFirst() {
        TfrmMain main;
        QCOMPARE(main.size(), QSize(972, 656));
        QCOMPARE(main.windowTitle(), AppTitle);
        QCOMPARE(main.CurCategory(), 0);
        // isHidden() is asked here and in the layout tests because the main window is not shown:
        // isVisible() would be false for every child, while isHidden() tells which ones were
        // hidden on purpose.
        QVERIFY(!Child(main, "ImgMain")->isHidden());
        QVERIFY(Child(main, "Image1")->isHidden());
        auto* memo = main.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QCOMPARE(memo->toPlainText().split(u'\n').size(), 17);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void pointingAtCategoriesLaysOutTheirIcons() {
        TfrmMain main;
        main.LabelDMouseEnter();
        QCOMPARE(main.CurCategory(), 4);
        QVERIFY(Child(main, "ImgMain")->isHidden());
        for (int i = 1; i <= 12; ++i) {
            QWidget* icon = Child(main, qPrintable(QStringLiteral("Image%1").arg(i)));
            QVERIFY(!icon->isHidden());
            // Four columns 165 apart and rows 120 apart. Icon 7 is in column 2, row 1, both
            // counted from 0: x = 260 + 2 * 165 = 590, y = 133 + 120 = 253.
            QCOMPARE(icon->pos(), QPoint(260 + ((i - 1) % 4) * 165, 133 + ((i - 1) / 4) * 120));
            auto* caption = main.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
            QCOMPARE(caption->pos(), QPoint(icon->x(), icon->y() + 50));
        }
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("Label12"))->text(),
                 QStringLiteral("导出全套凭证账簿报表"));
        QVERIFY(Child(main, "ImgArrow1")->isHidden());

        // Moves from a category of twelve commands to one of three, so the nine icons and captions
        // left over must disappear.
        main.LabelCMouseEnter();
        QCOMPARE(main.CurCategory(), 3);
        for (int i = 4; i <= 12; ++i) {
            QVERIFY(Child(main, qPrintable(QStringLiteral("Image%1").arg(i)))->isHidden());
            QVERIFY(Child(main, qPrintable(QStringLiteral("Label%1").arg(i)))->isHidden());
        }
        const QStringList captions = {QStringLiteral("凭证输入"), QStringLiteral("凭证检查"),
                                      QStringLiteral("期末处理")};
        for (int i = 1; i <= 3; ++i) {
            QWidget* icon = Child(main, qPrintable(QStringLiteral("Image%1").arg(i)));
            // Three icons in a single row at x = 270, 500 and 730.
            QCOMPARE(icon->pos(), QPoint(270 + (i - 1) * 230, 228));
            QCOMPARE(main.findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text(),
                     captions.at(i - 1));
        }
        // The arrows fill the gaps between the icons: one between the first and the second, two
        // above each other between the second and the third.
        QCOMPARE(Child(main, "ImgArrow1")->pos(), QPoint(375, 248));
        QCOMPARE(Child(main, "ImgArrow2")->pos(), QPoint(605, 228));
        QCOMPARE(Child(main, "ImgArrow3")->pos(), QPoint(605, 263));
        for (const char* arrow : {"ImgArrow1", "ImgArrow2", "ImgArrow3"}) {
            QVERIFY(!Child(main, arrow)->isHidden());
        }
        // The arrows belong to the category just left and must go with it.
        main.LabelEMouseEnter();
        QVERIFY(Child(main, "ImgArrow1")->isHidden());
    }

    void resizingMovesOnlyTheHeader() {
        TfrmMain main;
        main.LabelDMouseEnter();
        main.resize(1200, 800);
        // A widget that is not shown gets its resize event only when it appears, so the handler is
        // called by hand.
        main.FormResize();
        QCOMPARE(Child(main, "ImgHeader")->width(), 1200);
        // Placed from the right edge: at a width of 1200 this gives x = 877.
        QCOMPARE(Child(main, "lblHeader3")->x(), 1200 - 313 - 10);
        // The same grid as at the designed size: the icons neither spread nor move to the new
        // centre.
        for (int i = 1; i <= 12; ++i) {
            QCOMPARE(Child(main, qPrintable(QStringLiteral("Image%1").arg(i)))->pos(),
                     QPoint(260 + ((i - 1) % 4) * 165, 133 + ((i - 1) / 4) * 120));
        }
    }

    void longDescriptionGetsAScrollBarUntilACategoryIsPointedAt() {
        TfrmMain main;
        auto* memo = main.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // The command handlers act on the category laid out last, so B has to come before Label1.
        main.LabelBMouseEnter();
        main.Label1MouseEnter();
        // These 21 lines are more than the box can show, so the bar is on. The policy follows the
        // text, and the category text that comes next switches it off again.
        QCOMPARE(memo->toPlainText().split(u'\n').size(), 21);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        main.LabelAMouseEnter();
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(memo->toPlainText().startsWith(QStringLiteral("●本部分可以创建账套")));
    }

    // Every line of every text of the description box is in sight, or the box shows a scroll
    // bar that reaches it: the categories, all 38 commands, the links and the header.
    void everyDescriptionLineIsVisibleOrReachedByTheScrollBar() {
        TfrmMain main;
        // The viewport height and the bar's visibility are only real once the window is shown.
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, TestSupport::kHangMs));
        auto* memo = main.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        int checked = 0;
        QStringList faults;
        // Measures whatever text the box holds at the moment. Faults are collected and not raised
        // at once, so one run names every text that does not fit.
        auto check = [&](const QString& what) {
            // Lets the pending layout and scroll bar changes happen before anything is measured.
            QCoreApplication::processEvents();
            QTextDocument* document = memo->document();
            double height = 2 * document->documentMargin();
            // Heights are added block by block because the layout of a plain text edit gives its
            // document size in lines, not in pixels. The margin counts twice, for top and bottom.
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                height += document->documentLayout()->blockBoundingRect(block).height();
            }
            QScrollBar* bar = memo->verticalScrollBar();
            const bool fits = height <= memo->viewport()->height();
            // A bar that is visible but has a maximum of 0 cannot move the text, so it does not
            // count as reaching the hidden lines.
            const bool scrolls = bar->isVisible() && bar->maximum() > 0;
            if (!fits && !scrolls) {
                faults << QStringLiteral("%1: text of %2 px in a box of %3 px without a scroll bar")
                              .arg(what)
                              .arg(height)
                              .arg(memo->viewport()->height());
            }
            ++checked;
        };
        int commands = 0;
        for (int c = 0; c < 6; ++c) {
            const int count = PointAtCategory(main, c);
            QVERIFY(count > 0);
            check(QStringLiteral("category %1").arg(c + 1));
            for (int i = 1; i <= count; ++i) {
                // Label1 to Label12 are shared by all categories: which command "Label3MouseEnter"
                // describes depends on the category pointed at just before.
                const QByteArray handler = "Label" + QByteArray::number(i) + "MouseEnter";
                QVERIFY(QMetaObject::invokeMethod(&main, handler.constData()));
                check(QStringLiteral("command %1/%2").arg(c + 1).arg(i));
                ++commands;
            }
        }
        // Guards the loops themselves: a category with too few commands would otherwise leave
        // texts unchecked without any failure.
        QCOMPARE(commands, 38);
        for (const char* handler : {"lblOnlineHelpMouseEnter", "lblOnlineMessageMouseEnter",
                                    "lblOnlinePurchaseMouseEnter", "lblDemoMouseEnter",
                                    "lblHeader1MouseEnter", "lblHeader3MouseEnter", "FormClick"}) {
            QVERIFY(QMetaObject::invokeMethod(&main, handler));
            check(QString::fromLatin1(handler));
        }
        // 51 texts in all; a handler added to the list above has to be counted here as well.
        QCOMPARE(checked, 6 + 38 + 7);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every command caption fits its box whole (65 x 35, taller where a caption needs a third
    // line), in the designed 12 pixels.
    void everyCommandCaptionFitsItsBox() {
        TfrmMain main;
        int captions = 0;
        QStringList faults;
        for (int c = 0; c < 6; ++c) {
            const int count = PointAtCategory(main, c);
            QVERIFY(count > 0);
            for (int i = 1; i <= count; ++i) {
                auto* caption = main.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
                // The width is fixed and only the height may grow, so a longer caption has to
                // wrap.
                QCOMPARE(caption->width(), 65);
                QVERIFY(caption->height() >= 35);
                // A caption taller than its box stays clear of the icons and captions around.
                for (int j = 1; j <= count; ++j) {
                    for (const QString& name :
                         {QStringLiteral("Image%1"), QStringLiteral("Label%1")}) {
                        auto* other = main.findChild<QLabel*>(name.arg(j));
                        // Compared with every icon and caption of the category except itself and
                        // its own icon.
                        if (other && other != caption &&
                            other != main.findChild<QLabel*>(QStringLiteral("Image%1").arg(i)) &&
                            other->geometry().intersects(caption->geometry())) {
                            faults << QStringLiteral("\"%1\" overlaps %2")
                                          .arg(caption->text(), other->objectName());
                        }
                    }
                }
                // Measured to the part of a pixel, rounded to whole pixels.
                const QRectF needed =
                    QFontMetricsF(caption->font())
                        .boundingRect(QRectF(caption->contentsRect()),
                                      Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                      caption->text());
                // Only the height is rounded: in a box of 35, a height of 35.4 passes as 35 and
                // 35.6 fails as 36.
                if (needed.width() > caption->contentsRect().width() ||
                    qRound(needed.height()) > caption->contentsRect().height()) {
                    faults << QStringLiteral("\"%1\" needs %2 x %3 px")
                                  .arg(caption->text())
                                  .arg(needed.width())
                                  .arg(needed.height());
                }
                if (caption->font().pixelSize() != 12) {
                    faults << QStringLiteral("\"%1\" in %2 px")
                                  .arg(caption->text())
                                  .arg(caption->font().pixelSize());
                }
                ++captions;
            }
        }
        QCOMPARE(captions, 38);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // A short caption keeps the designed size.
        main.LabelCMouseEnter();
        // Guards against a layout that changes the font for one category and keeps it for the
        // next.
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("Label1"))->font().pixelSize(), 12);
    }

    // Captions are shown in the designed 12 pixels, wrapped over the two lines of their box as
    // designed; one that needs a third line at that size takes the room below its box.
    void captionsKeepTheDesignedSizeWhereTwoLinesHoldThem() {
        TfrmMain main;
        // Each row names the handler that brings the caption up, since the same labels carry
        // different texts in different categories. Rows may come in any order, because each one
        // lays out its own category first.
        const struct {
            const char* category;
            const char* caption;
            int pixelSize;
        } cases[] = {
            {"LabelCMouseEnter", "凭证输入", 12},
            {"LabelDMouseEnter", "凭证相关信息", 12},
            {"LabelFMouseEnter", "运行参数设置", 12},
            {"LabelBMouseEnter", "初始余额输入", 12},
            {"LabelAMouseEnter", "复制与接收账套", 12},
            {"LabelDMouseEnter", "明细账(三栏、数量等)", 12},
            {"LabelBMouseEnter", "会计科目与辅助科目设置", 12},
        };
        QStringList faults;
        for (const auto& c : cases) {
            QVERIFY(QMetaObject::invokeMethod(&main, c.category));
            QLabel* shown = nullptr;
            for (int i = 1; i <= 12; ++i) {
                auto* caption = main.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
                // isVisibleTo() asks whether the label would show if the main window did, which
                // works although the window is never shown. It also skips labels that are hidden
                // but still hold a text of an earlier category.
                if (caption->isVisibleTo(&main) &&
                    caption->text() == QString::fromUtf8(c.caption)) {
                    shown = caption;
                }
            }
            // A caption that was renamed or moved to another category fails here with its text,
            // before the null pointer is used.
            QVERIFY2(shown != nullptr, c.caption);
            if (shown->font().pixelSize() != c.pixelSize) {
                faults << QStringLiteral("%1: %2 pixels")
                              .arg(QString::fromUtf8(c.caption))
                              .arg(shown->font().pixelSize());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A caption that takes more than one line shares its characters out over its lines: none
    // leaves a character alone on a line ("万能汇总统" over "计"), and none takes a line more
    // than at the full width of its box.
    void noCaptionLeavesACharacterAlone() {
        TfrmMain main;
        QStringList faults;
        QStringList seen;
        for (int c = 0; c < 6; ++c) {
            const int count = PointAtCategory(main, c);
            QVERIFY(count > 0);
            for (int i = 1; i <= count; ++i) {
                auto* caption = main.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
                // The lines as the label wraps them (the word wrap of a label's plain text).
                const auto lines = [&caption](qreal width) {
                    QTextLayout layout(caption->text(), caption->font());
                    QTextOption option(Qt::AlignHCenter);
                    option.setWrapMode(QTextOption::WordWrap);
                    layout.setTextOption(option);
                    QStringList texts;
                    layout.beginLayout();
                    // createLine() returns an invalid line once the text is used up. Each line
                    // must get its width before the next is created, because the width decides
                    // where the following one starts.
                    for (QTextLine line = layout.createLine(); line.isValid();
                         line = layout.createLine()) {
                        line.setLineWidth(width);
                        texts << caption->text().mid(line.textStart(), line.textLength());
                    }
                    layout.endLayout();
                    return texts;
                };
                // The content width is the label's width less its margins. Margins that narrow it
                // push characters to the next line: at full width "万能汇总统计" would break after the
                // fifth character, in the narrower content it breaks after the third.
                const QStringList shown = lines(caption->contentsRect().width());
                const QStringList full = lines(caption->width());
                for (const QString& line : shown) {
                    // Blanks at the ends do not count as company for a character. A caption of one
                    // line is left out, however short it is.
                    if (shown.size() > 1 && line.trimmed().size() < 2) {
                        faults << shown.join(u'/');
                    }
                }
                // The narrowing may move a break but must not cost a line, so the full width sets
                // the limit.
                if (shown.size() > full.size()) {
                    faults << QStringLiteral("%1 in %2 lines, not %3")
                                  .arg(shown.join(u'/'))
                                  .arg(shown.size())
                                  .arg(full.size());
                }
                seen << shown.join(u'/');
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The slash marks the line break, so these strings check the exact place of the break as
        // well as the text.
        for (const char* caption :
             {"万能汇/总统计", "快捷会/计报表", "实用财务/小助手", "凭证相/关信息"}) {
            QVERIFY2(seen.contains(QString::fromUtf8(caption)), qPrintable(seen.join(u' ')));
        }
    }

    void refusedRightOpensNothing() {
        Counters counters;
        Register(QStringLiteral("TfrmScJxc"), counters);
        TfrmMain main;
        main.LabelEMouseEnter();
        // Clears position 52 of 62 and leaves the category's own position granted.
        CurUserQx = Qx(62, {52});  // 库存表、进销存表 withheld
        MessageRecorder recorder;
        main.Image5Click();
        // Not even created: the rights are checked before the factory is called.
        QCOMPARE(counters.created, 0);
        QCOMPARE(
            recorder.Texts(),
            QStringList{QStringLiteral("对不起！你没有【输出：增强--库存表、进销存表】的权限！")});
        // 快捷会计报表 is governed by its own entry
        Counters quick;
        Register(QStringLiteral("TfrmQtBB"), quick);
        // Passes although position 52 is still withheld, so the refusal is for a single command
        // and not for its neighbours.
        main.Image6Click();
        QCOMPARE(quick.shown, 1);
        // a withheld category refuses each of its commands
        CurUserQx = Qx(62, {48});
        main.Image6Click();
        // Still the one window from the click that was allowed.
        QCOMPARE(quick.created, 1);
        QCOMPARE(recorder.LastText(), QStringLiteral("对不起！你没有【输出：增强】的权限！"));
        UnregisterCommandWindow(QStringLiteral("TfrmScJxc"));
        UnregisterCommandWindow(QStringLiteral("TfrmQtBB"));
    }

    // Both windows report 0 rows. For one class the launcher asks and gives up, for the other it
    // does not let the number decide, so the same answer leads to different results.
    void chooserTestDecidesWhetherTheWindowIsShown() {
        Counters empty;
        Counters crossTab;
        Register(QStringLiteral("TfrmSc12M"), empty, 0);          // chooser test: yes
        Register(QStringLiteral("TfrmScCrossTab"), crossTab, 0);  // chooser test: no
        TfrmMain main;
        main.LabelEMouseEnter();
        main.Image1Click();
        // The window has to exist before it can be asked for its rows, hence created without
        // shown.
        QCOMPARE(empty.created, 1);
        QCOMPARE(empty.shown, 0);
        QCOMPARE(empty.destroyed, 1);  // no hidden window remains
        main.Image2Click();
        QCOMPARE(crossTab.shown, 1);
        QCOMPARE(crossTab.destroyed, 1);
        UnregisterCommandWindow(QStringLiteral("TfrmSc12M"));
        UnregisterCommandWindow(QStringLiteral("TfrmScCrossTab"));
    }

    // Checks two things the launcher does around a command: it sets the window's title before
    // asking for the rows, and it calls the release hook after some commands but not after others.
    void generalLedgerGetsItsTitleAndPickersGoAfterTheFirstSixIcons() {
        Counters ledger;
        Counters journal;
        QString titleSeen;
        // Written out instead of using Register(), because here the rows callback has to read the
        // window. It runs before the window is shown, so the title it sees was set by then.
        RegisterCommandWindow(
            QStringLiteral("TfrmScZz2"),
            {
                .create =
                    [&ledger] { return std::unique_ptr<QDialog>(new FakeCommandWindow(ledger)); },
                .chooserRows =
                    [&titleSeen](QDialog& window) {
                        titleSeen = window.findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
                        return 1;
                    },
                .prepare = {},
            });
        Register(QStringLiteral("TfrmScRjz2"), journal);
        int released = 0;
        SetPickerRelease([&released] { ++released; });
        TfrmMain main;
        main.LabelDMouseEnter();
        main.Image5Click();
        QCOMPARE(titleSeen, QStringLiteral("总分类账"));
        QCOMPARE(ledger.shown, 1);
        // Icon 5 is one of the first six, so the hook ran once for it.
        QCOMPARE(released, 1);
        main.Image8Click();  // 日记账: icon 8 leaves the pickers alone
        QCOMPARE(journal.shown, 1);
        QCOMPARE(released, 1);
        UnregisterCommandWindow(QStringLiteral("TfrmScZz2"));
        UnregisterCommandWindow(QStringLiteral("TfrmScRjz2"));
    }

    void unregisteredCommandOpensTheNotAvailableWindow() {
        TfrmMain main;
        // Nothing is registered under the class of this category's eighth command, so the launcher
        // falls back to a substitute window.
        main.LabelFMouseEnter();
        QString seenTitle;
        QString seenText;
        // Queued before the click, because Image8Click() does not return while the substitute is
        // open; the callback runs inside its modal loop.
        QTimer::singleShot(0, [&] {
            if (auto* window = qobject_cast<QDialog*>(TestSupport::ModalInFront())) {
                seenTitle = window->windowTitle();
                seenText = window->findChild<QLabel*>(QStringLiteral("lblText"))->text();
                // Ends the modal loop. The texts were copied before it because the window may be
                // gone after the click; had no dialog come up, they would still be empty and the
                // checks below would fail.
                window->reject();
            }
        });
        main.Image8Click();
        QCOMPARE(seenTitle, QStringLiteral("摘要维护"));
        QVERIFY(seenText.contains(QStringLiteral("摘要维护")));
        QVERIFY(seenText.contains(QStringLiteral("暂不可用")));
    }

    // A click on a command's icon opens its window as a window of the desktop's own, modal, not
    // as a panel of the main window.
    void aCommandOpensAWindowOfItsOwn() {
        TfrmMain main;
        main.show();
        main.activateWindow();
        QVERIFY(TestSupport::WaitActive(&main));
        main.LabelFMouseEnter();
        QLabel* icon = main.findChild<QLabel*>(QStringLiteral("Image8"));
        QVERIFY(icon != nullptr);
        // The suffix 窗口 stands for a window of its own, where a panel would be reported with 面板.
        // The object name is built from the class of the command, which has nothing registered.
        QCOMPARE(TestSupport::OpenInTurn(main, [icon] { QTest::mouseClick(icon, Qt::LeftButton); },
                                         {{QStringLiteral("frmPlaceholder_TfrmQtZy")}}),
                 QStringList{QStringLiteral("frmPlaceholder_TfrmQtZy 窗口")});
    }

    // The pointer passing over 账套管理 while a box is shown in the window (系统中没有账套) lays
    // out nothing: its icons would be drawn over the box.  Once the box is answered, it does.
    void pointingBesideABoxLaysOutNothing() {
        KeyMoves::Install();
        // Real boxes are wanted here in place of a recorder, since the test is about a box
        // standing in the window.
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        // Puts the former handler back on every way out, including a failed check. Declared after
        // the box handler, it runs before that handler is destroyed.
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        TfrmMain main;
        main.show();
        main.activateWindow();
        QVERIFY(TestSupport::WaitActive(&main));
        QWidget* category = Child(main, "LabelA");
        const QPoint over = category->mapTo(&main, category->rect().center());
        // A value no category has: if the callback never gets to read the category, the later
        // comparison with 0 fails instead of passing by chance.
        int during = -1;
        // Queued first, as ShowInformation() blocks until the box is answered; everything in here
        // happens while the box is open.
        QTimer::singleShot(0, [&] {
            QWidget* box = KeyWindow::Front();
            if (box == nullptr || !KeyWindow::Is(box) || !TestSupport::WaitActive(box)) {
                QTest::qFail("no box", __FILE__, __LINE__);
                return;
            }
            // Two moves one pixel apart, so that the pointer really moves over the label.
            QTest::mouseMove(main.windowHandle(), over + QPoint(0, 1));
            QTest::mouseMove(main.windowHandle(), over);
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            during = main.CurCategory();
            // Sent to the main window because the box is drawn inside it. It answers the box and
            // lets ShowInformation() return.
            QTest::keyClick(main.windowHandle(), Qt::Key_Return);
        });
        ShowInformation(QStringLiteral("系统中没有账套，请先创建一个新账套！"));
        QCOMPARE(during, 0);
        // Away and back: pointed at, 账套管理 lays out its icons.
        QTest::mouseMove(main.windowHandle(), QPoint(2, main.height() - 2));
        QTest::mouseMove(main.windowHandle(), over);
        QTRY_COMPARE_WITH_TIMEOUT(main.CurCategory(), 1, TestSupport::kHangMs);
    }

    void pointingNeverOpensAWindow() {
        Counters counters;
        Register(QStringLiteral("TfrmZtAdd"), counters);
        TfrmMain main;
        // Category, command and category again: pointing lays out and describes, and only a click
        // may create the window.
        main.LabelAMouseEnter();
        main.Label1MouseEnter();
        main.LabelAMouseEnter();
        QCOMPARE(counters.created, 0);
        UnregisterCommandWindow(QStringLiteral("TfrmZtAdd"));
    }

    void agentTextsAndStatusLine() {
        // The two entries go to different places: ag0 becomes the user name in the ticker, ag1 the
        // second line of the header text.
        WriteIni("[Agent]\nag0=宏达代理记账\nag1=电话 010-1234\n");
        CurUserMc = QStringLiteral("管理员");
        DataRootDir = QStringLiteral("/srv/账务/");
        TfrmMain main;
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("lblHeader3"))->text(),
                 QStringLiteral("使用者信息\n电话 010-1234\n\n"));
        QCOMPARE(main.TickerState().Text(), QStringLiteral("使用者：宏达代理记账"));
        // The status line is filled by the show handler, called by hand as the window stays
        // hidden. The operator and the folder have to be set before it.
        main.FormShow();
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("lblDataRootDir"))->text(),
                 QStringLiteral("操作员：管理员；财务数据所在文件夹：/srv/账务/"));
    }

    void headerLinksOpenTheSiteOnlyOnlineAndNotWithA1() {
        {
            // This window lives in its own block, because the second half needs one built after
            // the ini file has changed.
            TfrmMain main;
            main.lblHeader3Click();
            main.lblHeader4Click();
            main.lblHeader1Click();
            QCOMPARE(shell_->webAddresses, QStringList(3, MakerWebAddress()));
            shell_->webAddresses.clear();
            // Switched under a living window: the state is asked at each click and not remembered
            // from the start.
            internet_->online = false;
            MessageRecorder recorder;
            main.lblHeader1Click();
            main.lblHeader3Click();
            QVERIFY(shell_->webAddresses.isEmpty());
            QCOMPARE(recorder.Count(), 0);
        }
        internet_->online = true;
        // The entry a1 takes the link away from lblHeader3 and lblHeader4, while lblHeader1 keeps
        // it.
        WriteIni("[Agent]\na1=\n");
        TfrmMain main;
        main.lblHeader3Click();
        main.lblHeader4Click();
        QVERIFY(shell_->webAddresses.isEmpty());
        main.lblHeader1Click();
        QCOMPARE(shell_->webAddresses, QStringList{MakerWebAddress()});
    }

    void manualLinkOpensTheManualOrSaysWhereItBelongs() {
        // The folder comes with its trailing separator, so file names can be appended to it
        // directly, as below.
        OtherDir = dir_->MakeDir(QStringLiteral("其他"));
        TfrmMain main;
        MessageRecorder recorder;
        main.lblOnlineHelpClick();
        QCOMPARE(recorder.Count(), 1);
        QVERIFY(recorder.LastText().endsWith(QStringLiteral("然后拷贝到  ") + OtherDir +
                                             QStringLiteral(" 中即可。")));
        // Created after the first click with the same window, so the launcher has to look for the
        // file at each click. The message count stays at 1.
        dir_->WriteFile(QStringLiteral("其他/kelvadrin.html"), QByteArray("<html></html>"));
        main.lblOnlineHelpClick();
        QCOMPARE(recorder.Count(), 1);
        QCOMPARE(shell_->opened, QStringList{OtherDir + QStringLiteral("kelvadrin.html")});
    }

    // With no program to open them, the manual and the maker's site say so instead of doing
    // nothing.
    void failedShellOpenIsReported() {
        OtherDir = dir_->MakeDir(QStringLiteral("其他"));
        const QString manual =
            dir_->WriteFile(QStringLiteral("其他/kelvadrin.html"), QByteArray("<html></html>"));
        // The file exists but nothing can open it, which must give a different message from a
        // missing file.
        shell_->canOpen = false;
        TfrmMain main;
        MessageRecorder recorder;
        main.lblOnlineHelpClick();
        QCOMPARE(recorder.Texts(),
                 QStringList{ManualOpenFailedText(OtherDir + QStringLiteral("kelvadrin.html"))});
        QVERIFY(recorder.LastText().contains(manual));
        main.lblHeader1Click();
        main.lblHeader3Click();
        main.lblHeader4Click();
        // One message for the manual and one for each of the three header clicks.
        QCOMPARE(recorder.Count(), 4);
        QCOMPARE(recorder.LastText(), WebAddressOpenFailedText(MakerWebAddress()));
        internet_->online = false;  // offline: nothing is tried, nothing is said
        main.lblHeader1Click();
        QCOMPARE(recorder.Count(), 4);
    }

    // An opener that starts and then reports that it found no program (xdg-open's "no method
    // available"): the click on the manual's link and on the maker's address say so when it
    // ends.
    void openerFailureReportedLaterIsTold() {
        OtherDir = dir_->MakeDir(QStringLiteral("其他"));
        dir_->WriteFile(QStringLiteral("其他/kelvadrin.html"), QByteArray("<html></html>"));
        // The opening first seems to succeed, so the click returns without a message and the
        // failure arrives later through the event loop.
        shell_->failsLater = true;
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, TestSupport::kHangMs));
        MessageRecorder recorder;
        auto* manual = main.findChild<QLabel*>(QStringLiteral("lblOnlineHelp"));
        QVERIFY(manual);
        QTest::mouseClick(manual, Qt::LeftButton);
        // Recorded at once, before the failure is known.
        QCOMPARE(shell_->opened, QStringList{OtherDir + QStringLiteral("kelvadrin.html")});
        // Waits by running the event loop, with a generous limit so that a slow machine does not
        // fail the test. A plain comparison right after the click would come too early.
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.Texts(),
            QStringList{ManualOpenFailedText(OtherDir + QStringLiteral("kelvadrin.html"))}, 120000);
        QTest::mouseClick(main.findChild<QLabel*>(QStringLiteral("lblHeader1")), Qt::LeftButton);
        // Waits for the number, because the first message is still in the recorder.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(), 2, 120000);
        QCOMPARE(recorder.LastText(), WebAddressOpenFailedText(MakerWebAddress()));
    }

    // The product name (with its shadow) ends before the slogan begins, and the ticker never
    // cuts its text at the left: neither the maker's address with its trailing blanks nor a
    // reseller's user name, in any tick of two cycles, regular or bold.
    void headerTextsShowWhole() {
        const struct {
            const char* label;
            QByteArray ini;
        } cases[] = {
            {"maker's address", "[general]\nver=84\n"},
            {"reseller's user", "[Agent]\nag0=宏达代理记账有限公司第一分公司财务部\nag1=\n"},
            {"long reseller's user",
             "[Agent]\nag0=北京市海淀区宏达代理记账有限公司第一分公司财务部会计核算中心"
             "代理记账服务窗口第三组\nag1=\n"},
        };
        for (const auto& c : cases) {
            // Written before the window of each row, which takes the ticker's text from it.
            WriteIni(c.ini);
            TfrmMain main;
            auto* name = main.findChild<QLabel*>(QStringLiteral("lblHeader1"));
            auto* slogan = main.findChild<QLabel*>(QStringLiteral("lblHeader2"));
            const QFontMetrics nameMetrics(name->font());
            // Takes the larger of the advance and the painted right edge, since a glyph can reach
            // past its advance. QRect::right() is the last pixel inside, hence the 1 added to it.
            const int nameRight = name->x() + 2 +
                                  std::max(nameMetrics.horizontalAdvance(name->text()),
                                           nameMetrics.boundingRect(name->text()).right() + 1);
            QVERIFY2(nameRight < slogan->x(),
                     qPrintable(QStringLiteral("name ends at %1, slogan at %2")
                                    .arg(nameRight)
                                    .arg(slogan->x())));
            auto* ticker = main.findChild<QLabel*>(QStringLiteral("lblHeader4"));
            QStringList cut;
            // The tick handler is called directly, so two full cycles pass without waiting for the
            // timer.
            for (int tick = 0; tick < 2 * kTickerCycle; ++tick) {
                main.Timer1Timer();
                // The font is read again at each tick because it can change between regular and
                // bold, and bold text is wider.
                const int needed = QFontMetrics(ticker->font()).horizontalAdvance(ticker->text());
                if (needed > ticker->contentsRect().width()) {
                    cut << QStringLiteral("%1 (%2 of %3 px)")
                               .arg(ticker->text().trimmed())
                               .arg(needed)
                               .arg(ticker->contentsRect().width());
                }
            }
            QVERIFY2(cut.isEmpty(), qPrintable(QString::fromLatin1(c.label) + QStringLiteral(": ") +
                                               cut.join(QStringLiteral("; "))));
            // The ticker must also end before the header text at its right.
            QVERIFY(ticker->x() + ticker->width() <
                    main.findChild<QLabel*>(QStringLiteral("lblHeader3"))->x());
        }
    }

    void tickerFreezesUnderThePointer() {
        TfrmMain main;
        auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer1"));
        QCOMPARE(timer->interval(), 500);
        // No event loop runs between these calls, so the timer cannot add a tick of its own and
        // the two counted here are exact.
        main.Timer1Timer();
        main.Timer1Timer();
        auto* ticker = main.findChild<QLabel*>(QStringLiteral("lblHeader4"));
        // One more character for each tick: after two, the first two of the address.
        QCOMPARE(ticker->text(), LeadingChars(MakerWebAddress(), 2));
        main.lblHeader4MouseEnter();
        QVERIFY(!timer->isActive());
        QCOMPARE(ticker->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        main.lblHeader4MouseLeave();
        QVERIFY(timer->isActive());
        // Two ticks have taken the position to 3. Entering and leaving neither advance it nor
        // start it over, so the text goes on where it stopped.
        QCOMPARE(main.TickerState().Pos(), 3);
    }

    void operatorsRightsHoldWhileTheDemonstrationRuns() {
        // The demonstration used to grant every right while its window was open, and the
        // operator's clicks were ignored meanwhile; now the operator's own rights hold for the
        // operator's clicks and for the demonstration's alike.
        Counters stock;
        Register(QStringLiteral("TfrmScJxc"), stock);
        QWidget* demo = nullptr;
        // Keeps the pointer so that the test can end the demonstration itself by deleting the
        // window.
        SetDemoWindowFactory([&](const QPoint&) {
            demo = new QWidget;
            return demo;
        });
        CurUserQx = Qx(62, {52});  // 库存表、进销存表 withheld
        TfrmMain main;
        main.show();
        main.LabelEMouseEnter();
        auto* icon = main.findChild<QLabel*>(QStringLiteral("Image5"));
        QWidget* otherCategory = Child(main, "LabelA");
        main.lblDemoClick();
        QVERIFY(DemoSessionRunning());

        MessageRecorder recorder;
        // The same command once by a real mouse click and once by calling the handler: both must
        // be refused with the same message, hence two equal texts.
        QTest::mouseClick(icon, Qt::LeftButton);
        QCOMPARE(stock.created, 0);
        main.Image5Click();
        QCOMPARE(stock.created, 0);
        QCOMPARE(recorder.Texts(),
                 QStringList(
                     2, QStringLiteral("对不起！你没有【输出：增强--库存表、进销存表】的权限！")));
        // The pointer entering a category lays it out (the demonstration's pointer does so too).
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(otherCategory, &enter);
        QCOMPARE(main.CurCategory(), 1);
        // Destroying the window is enough to end the demonstration.
        delete demo;
        QVERIFY(!DemoSessionRunning());
        UnregisterCommandWindow(QStringLiteral("TfrmScJxc"));
    }

    // Goes through both ways a demonstration can end, closing and destruction, with the rights
    // string compared after each.
    void oneDemonstrationAtATimeAndTheRightsStay() {
        int made = 0;
        QWidget* demo = nullptr;
        SetDemoWindowFactory([&](const QPoint&) {
            ++made;
            demo = new QWidget;
            // Closing then only hides the window, so the pointer stays valid and the end of the
            // demonstration must come from the close itself.
            demo->setAttribute(Qt::WA_DeleteOnClose, false);
            return demo;
        });
        CurUserQx = QStringLiteral("0001");
        TfrmMain main;
        main.lblDemoClick();
        QCOMPARE(made, 1);
        QVERIFY(DemoSessionRunning());
        QCOMPARE(CurUserQx, QStringLiteral("0001"));  // the operator's own rights
        MessageRecorder recorder;
        main.lblDemoClick();  // a second start is refused
        // The refusal comes before the factory is called, so no second window is made, and the
        // operator gets one message.
        QCOMPARE(made, 1);
        QCOMPARE(recorder.Count(), 1);
        demo->close();  // the demonstration window closes (it only hides)
        QVERIFY(!DemoSessionRunning());
        QCOMPARE(CurUserQx, QStringLiteral("0001"));
        main.lblDemoClick();  // a new demonstration starts afresh
        // The factory runs again, and from here the pointer means the second window.
        QCOMPARE(made, 2);
        QVERIFY(DemoSessionRunning());
        delete demo;  // gone without closing: the rights come back all the same
        QVERIFY(!DemoSessionRunning());
        QCOMPARE(CurUserQx, QStringLiteral("0001"));
    }
};

TAVRIX_QTEST(MyMainTest)
#include "MyMainTest.moc"
