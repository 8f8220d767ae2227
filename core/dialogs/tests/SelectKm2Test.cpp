// The account picker window on the small account set of PickerFixture, driven by synthetic keys
// on the offscreen platform.

#include "core/dialogs/MySelectKm2.h"

#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/app/FreePickers.h"
#include "core/base/ChartNotice.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/dialogs/ChartWindowLink.h"
#include "core/dialogs/tests/PickerFixture.h"
#include "core/dialogs/tests/PickerTestKeys.h"
#include "core/platform/KeyboardLayout.h"
#include "core/platform/MyIme.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

using PickerTestKeys::Key;
using PickerTestKeys::Type;
using PickerTestKeys::WindowKey;
using PickerTestKeys::WindowType;

namespace {

// The codes in column 1 of the data rows.
QStringList GridCodes(const StringGrid& grid) {
    QStringList codes;
    for (int row = 1; row < grid.RowCount(); ++row) {
        codes << grid.Cells(1, row);
    }
    return codes;
}

// The title row is drawn by the grid's fixed part, which keeps its height.
int TitleRowHeight(const StringGrid& grid) {
    const auto* fixed = grid.findChild<QTableView*>(QStringLiteral("frozenRows"));
    return fixed ? fixed->rowHeight(0) : -1;
}

// The title row sits above the first data row, not over it.
void TitlesAboveTheData(const StringGrid& grid) {
    const auto* titles = grid.findChild<QTableView*>(QStringLiteral("frozenRows"));
    QVERIFY(titles && titles->isVisible());
    QCOMPARE(titles->geometry().top(), grid.frameWidth());
    QCOMPARE(grid.viewport()->geometry().top(), titles->geometry().bottom() + 1);
}

// Where the client area ends with the explanation shown: at the lower edge of its six lines (the
// design's 337 for a font with less room between lines).
int ExplanationBottom(const TfrmSelectKm2& w) {
    return w.lblMemo->geometry().bottom() + 1;
}

}  // namespace

class SelectKm2Test : public QObject {
    Q_OBJECT

    static constexpr int kAll = PickerFixture::kLeafAccounts;

    std::unique_ptr<PickerFixture> fixture_;

    // The caller's side of the protocol: create when empty, set the set, Ok 0, show.
    TfrmSelectKm2* Open(bool requery = true) {
        TfrmSelectKm2* picker = PrepareSelectKm2();
        SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
        SelectKm2State().ZtName = QStringLiteral("测试账套");
        if (requery) {
            SelectKm2State().Requery = true;
        }
        SelectKm2State().Ok = 0;
        picker->show();
        if (!QTest::qWaitForWindowExposed(picker, TestSupport::kHangMs)) {
            QTest::qFail("the window was not exposed", __FILE__, __LINE__);
        }
        return picker;
    }

private Q_SLOTS:
    void init() {
        fixture_ = std::make_unique<PickerFixture>();
        QVERIFY2(fixture_->Ok(), qPrintable(fixture_->Error()));
        ResetSelectKm2();
        SelectKm2State().IsDemo = true;  // no first-use explanation unless a test asks for it
    }
    void cleanup() {
        FreePickers();
        ResetSelectKm2();
        fixture_.reset();
    }

    void emptyTextListsEveryLeafAccount() {
        TfrmSelectKm2* w = Open();
        const StringGrid& grid = *w->StringGrid1;
        QCOMPARE(w->windowTitle(), QStringLiteral("科目选择"));
        QCOMPARE(grid.RowCount(), 1 + kAll);
        QCOMPARE(grid.Rows(0), (QStringList{QStringLiteral("行号"), QStringLiteral("代码"),
                                            QStringLiteral("拼音"), QStringLiteral("五笔"),
                                            QStringLiteral("名称"), QStringLiteral("属性")}));
        QCOMPARE(grid.Rows(1),
                 (QStringList{QStringLiteral("1"), QStringLiteral("1001"), QStringLiteral("kcxj"),
                              QStringLiteral("ydgq"), QStringLiteral("库存现金"), QString()}));
        QCOMPARE(grid.Rows(2),
                 (QStringList{QStringLiteral("2"), QStringLiteral("1002001"),
                              QStringLiteral("yhckgsyh"), QStringLiteral("qtdfauqt"),
                              QStringLiteral("银行存款  工商银行"), QStringLiteral("日记账")}));
        QCOMPARE(grid.Cells(0, kAll), QString::number(kAll));
        const int widths[] = {30, 60, 60, 60, 360, 80};
        for (int col = 0; col < 6; ++col) {
            QCOMPARE(grid.ColWidths(col), widths[col]);
        }
        QCOMPARE(TitleRowHeight(grid), 20);
        QCOMPARE(grid.RowHeights(1), 20);
        TitlesAboveTheData(grid);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtInput));
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 1);
        QCOMPARE(w->height(), 249);  // explanation cut off
        QVERIFY(!SelectKm2State().Requery);
    }

    void typedTextFilters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("code") << QStringLiteral("1001")
                              << QStringList{QStringLiteral("1001"), QStringLiteral("2221001001"),
                                             QStringLiteral("2221001002"),
                                             QStringLiteral("5001001"), QStringLiteral("6601001")};
        QTest::newRow("pinyin") << QStringLiteral("gsyh") << QStringList{QStringLiteral("1002001")};
        QTest::newRow("pinyin in capitals")
            << QStringLiteral("GSYH") << QStringList{QStringLiteral("1002001")};
        QTest::newRow("wubi") << QStringLiteral("dsoqs") << QStringList{QStringLiteral("1403001")};
        QTest::newRow("name") << QStringLiteral("银行")
                              << QStringList{QStringLiteral("1002001"),
                                             QStringLiteral("1002002001")};
        QTest::newRow("quote taken literally")
            << QStringLiteral("O'N") << QStringList{QStringLiteral("6601012")};
        QTest::newRow("no match: one blank row")
            << QStringLiteral("qqqq") << QStringList{QString()};
    }
    void typedTextFilters() {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TfrmSelectKm2* w = Open();
        Type(w, text);
        QCOMPARE(w->txtInput->text(), text);
        QCOMPARE(GridCodes(*w->StringGrid1), codes);
        QCOMPARE(w->StringGrid1->Row(), 1);
        TitlesAboveTheData(*w->StringGrid1);
    }

    void firstKeyReleaseAfterShowingIsIgnored() {
        TfrmSelectKm2* w = Open();
        Type(w, QStringLiteral("6"));
        QCOMPARE(w->StringGrid1->RowCount(), 1 + kAll);  // the list does not follow yet
        Type(w, QStringLiteral("6"));
        QCOMPARE(GridCodes(*w->StringGrid1).size(), 14);  // "66": 6601001-012, 6602001-002

        // Up on the grid's first row brings the focus back; its release is ignored too.
        Key(w, Qt::Key_Down);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->StringGrid1));
        QCOMPARE(w->StringGrid1->Col(), 1);
        Key(w, Qt::Key_Up);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtInput));
        w->txtInput->end(false);
        Type(w, QStringLiteral("02"));  // "6602": only the release of "2" filters
        QCOMPARE(GridCodes(*w->StringGrid1),
                 (QStringList{QStringLiteral("6602001"), QStringLiteral("6602002")}));

        // Left on column 1 does the same.
        Key(w, Qt::Key_Right);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->StringGrid1));
        Key(w, Qt::Key_Left);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtInput));
        QVERIFY(SelectKm2State().KeyUpArmed);  // re-armed by the ignored release
    }

    // A key that leaves the text as it is does not rebuild the grid: the row stays.
    void keyThatKeepsTheTextKeepsTheGrid() {
        TfrmSelectKm2* w = Open();
        Type(w, QStringLiteral("66"));
        QCOMPARE(GridCodes(*w->StringGrid1).size(), 14);
        w->StringGrid1->setCurrentCell(5, 1);  // a row chosen with the pointer
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtInput));
        Key(w, Qt::Key_Home);
        Key(w, Qt::Key_Shift);
        Key(w, Qt::Key_End);
        QCOMPARE(w->StringGrid1->Row(), 5);
        QCOMPARE(GridCodes(*w->StringGrid1).size(), 14);
        Key(w, Qt::Key_Backspace);  // "6": the list follows again
        QCOMPARE(w->StringGrid1->Row(), 1);
        QVERIFY(GridCodes(*w->StringGrid1).size() > 14);
    }

    void enterConfirmsTheFirstRowAfterFiltering() {
        TfrmSelectKm2* w = Open();
        Type(w, QStringLiteral("6601"));
        QCOMPARE(GridCodes(*w->StringGrid1).size(), 12);
        Key(w, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(SelectKm2State().Ok, 1);
        QCOMPARE(SelectKm2State().qry->AsString(QStringLiteral("dm")), QStringLiteral("6601001"));
        QCOMPARE(SelectKm2State().qry->AsString(QStringLiteral("mc")),
                 QStringLiteral("销售费用  广告费"));
        QCOMPARE(SelectKm2State().qry->AsInt(QStringLiteral("lb")), 5);
    }

    void confirmedRowIsRememberedForTheNextShowing() {
        TfrmSelectKm2* w = Open();
        Key(w, Qt::Key_Down);  // to the grid
        for (int i = 0; i < 13; ++i) {
            Key(w, Qt::Key_Down);
        }
        QCOMPARE(w->StringGrid1->Row(), 14);
        const int top = w->TopRow();
        QVERIFY(top > 1);
        Key(w, Qt::Key_Return);  // released in the grid
        QCOMPARE(SelectKm2State().Ok, 1);
        QCOMPARE(SelectKm2State().Row, 14);
        QCOMPARE(SelectKm2State().TopRow, top);
        const QString chosen = SelectKm2State().qry->AsString(QStringLiteral("dm"));
        QCOMPARE(chosen, w->StringGrid1->Cells(1, 14));

        Open(false);
        QCOMPARE(w->StringGrid1->Row(), 14);
        QCOMPARE(w->TopRow(), top);
        QCOMPARE(w->StringGrid1->Col(), 1);

        // The filter stays between showings; a remembered row beyond the list leaves row 1.
        Type(w, QStringLiteral("6602"));  // the release of "6" is not a search
        QCOMPARE(GridCodes(*w->StringGrid1).size(), 2);
        w->hide();
        Open(false);
        QCOMPARE(w->txtInput->text(), QStringLiteral("6602"));
        QCOMPARE(GridCodes(*w->StringGrid1).size(), 2);
        QCOMPARE(w->StringGrid1->Row(), 1);
        QCOMPARE(w->TopRow(), 1);

        // Reopening the list empties the search.
        w->hide();
        Open(true);
        QCOMPARE(w->txtInput->text(), QString());
        QCOMPARE(w->StringGrid1->RowCount(), 1 + kAll);
    }

    void tallRowsFromLevelFive() {
        SelectKm2State().MaxLevel = 5;
        TfrmSelectKm2* w = Open();
        QCOMPARE(TitleRowHeight(*w->StringGrid1), 20);
        QCOMPARE(w->StringGrid1->RowHeights(1), 30);
        QCOMPARE(w->StringGrid1->RowHeights(kAll), 30);
        Type(w, QStringLiteral("6601"));
        QCOMPARE(w->StringGrid1->RowHeights(1), 30);
        w->hide();
        SelectKm2State().MaxLevel = 4;
        Open();
        QCOMPARE(w->StringGrid1->RowHeights(1), 20);
    }

    void firstUseExplanationIsWrittenOnceAndNotInTheDemonstration() {
        const QString ini = fixture_->IniPath();
        // During the demonstration: neither shown nor written.
        TfrmSelectKm2* w = Open();
        QCOMPARE(w->height(), 249);
        QVERIFY(!IniValueExists(ini, QStringLiteral("First"), kSelectKm2TipKey));
        FreePickers();

        SelectKm2State().IsDemo = false;
        w = Open();
        QCOMPARE(w->height(), ExplanationBottom(*w));
        QVERIFY(w->ExplanationShown());
        QCOMPARE(w->lblMemo->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(IniReadString(ini, QStringLiteral("First"), kSelectKm2TipKey, QString()),
                 QStringLiteral("1"));
        // The same window shows it at every showing; the help button cuts it off.
        w->btnHelpClick();
        QCOMPARE(w->height(), 249);
        w->hide();
        Open(false);
        QCOMPARE(w->height(), ExplanationBottom(*w));
        FreePickers();

        // A window created later finds the key.
        w = Open();
        QCOMPARE(w->height(), 249);
        w->btnHelp->click();
        QCOMPARE(w->height(), ExplanationBottom(*w));
        QCOMPARE(w->lblMemo->palette().color(QPalette::WindowText),
                 w->palette().color(QPalette::WindowText));
    }

    // The red first-use explanation shows its six lines one under the other, each a full line
    // of the font high, down to the last, "回车即确认，Esc即取消。"; and the search codes in the
    // 60 pixels of 拼音 and 五笔 neither run into the next column nor are cut by it: the last
    // pixel of each such cell is its background.
    void explanationAndSearchCodesShowWhole() {
        SelectKm2State().IsDemo = false;
        TfrmSelectKm2* w = Open();
        QVERIFY(w->ExplanationShown());
        const QStringList lines = w->lblMemo->text().split(u'\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.last(), QStringLiteral(" ● 回车即确认，Esc即取消。"));
        QVERIFY(w->lblMemo->height() >=
                lines.size() * QFontMetricsF(w->lblMemo->font()).lineSpacing());
        QVERIFY(w->height() >= w->lblMemo->geometry().bottom() + 1);
        TestSupport::SaveScreenshot(w, QStringLiteral("SelectKm2_first_use"));

        StringGrid& grid = *w->StringGrid1;
        const QImage shown = grid.viewport()->grab().toImage();
        QStringList touching;
        for (int row = 1; row < grid.RowCount() && grid.rowViewportPosition(row) >= 0 &&
                          grid.rowViewportPosition(row) + grid.rowHeight(row) <= shown.height();
             ++row) {
            for (int col : {2, 3}) {
                const QRect cell = grid.visualRect(grid.model()->index(row, col));
                const QRgb background = shown.pixel(cell.right(), cell.top());
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    if (shown.pixel(cell.right(), y) != background) {
                        touching << grid.Cells(col, row);
                        break;
                    }
                }
            }
        }
        QCOMPARE(touching, QStringList());
    }

    void titleBarCloseIsCancel() {
        TfrmSelectKm2* w = Open();
        Key(w, Qt::Key_Return);
        QCOMPARE(SelectKm2State().Ok, 1);
        w->hide();

        SelectKm2State().Ok = 0;
        SelectKm2State().Requery = false;
        QTimer::singleShot(0, w, [w] {
            QVERIFY(w->isVisible());
            w->close();
        });
        w->exec();
        QCOMPARE(SelectKm2State().Ok, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(KeptSelectKm2(), w);  // hidden, not freed
        QVERIFY(SelectKm2State().qry && SelectKm2State().qry->IsOpen());

        QTimer::singleShot(0, w, [w] { Key(w, Qt::Key_Escape); });
        w->exec();
        QCOMPARE(SelectKm2State().Ok, 0);
        QCOMPARE(SelectKm2State().Row, 1);
    }

    void enterOnAnEmptyListKeepsTheWindowOpen() {
        TfrmSelectKm2* w = Open();
        Type(w, QStringLiteral("qqqq"));
        Key(w, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QCOMPARE(SelectKm2State().Ok, 0);
        w->btnConfirm->click();
        QVERIFY(w->isVisible());
        QCOMPARE(SelectKm2State().Ok, 0);
    }

    // After Enter on a search without a match, the search field still takes every key: Backspace
    // mends the text and the list follows, and Enter then confirms.  Keys through the window,
    // the picker's own loop running.
    void searchFieldKeepsTheKeyboardAfterASearchWithoutMatch() {
        TfrmSelectKm2* w = Open();
        w->hide();
        SelectKm2State().Requery = false;
        QStringList seen;  // what the operator sees after each key
        QTimer::singleShot(0, w, [w, &seen] {
            const auto look = [w, &seen](const QString& after) {
                const QStringList codes = GridCodes(*w->StringGrid1);
                seen << after + QStringLiteral(": ") + w->txtInput->text() + u' ' +
                            (codes.size() > 2 ? QString::number(codes.size()) : codes.join(u',')) +
                            (w->focusWidget() == w->txtInput ? QStringLiteral(" field")
                                                             : QStringLiteral(" elsewhere"));
            };
            WindowType(w, QStringLiteral("hxq"));
            look(QStringLiteral("hxq"));
            WindowKey(w, Qt::Key_Return);
            look(QStringLiteral("Enter"));
            WindowKey(w, Qt::Key_Backspace);
            look(QStringLiteral("Backspace"));
            WindowKey(w, Qt::Key_Backspace);
            WindowKey(w, Qt::Key_Backspace);
            look(QStringLiteral("Backspace"));
            WindowType(w, QStringLiteral("6601"));
            look(QStringLiteral("6601"));
            WindowKey(w, Qt::Key_Return);
            if (w->isVisible()) {
                w->reject();
            }
        });
        w->exec();
        QCOMPARE(seen, (QStringList{QStringLiteral("hxq: hxq  field"),
                                    QStringLiteral("Enter: hxq  field"),
                                    QStringLiteral("Backspace: hx 6602001 field"),
                                    QStringLiteral("Backspace:  27 field"),
                                    QStringLiteral("6601: 6601 12 field")}));
        QCOMPARE(SelectKm2State().Ok, 1);
        QCOMPARE(SelectKm2State().qry->AsString(QStringLiteral("dm")), QStringLiteral("6601001"));
    }

    // A fast hand presses Enter before the last letter is released: the account confirmed is
    // the first of the text in the field, not of the list the text had before that letter
    // ("660" lists 6601001 first).  Keys through the window, the picker's own loop running.
    void enterBeforeTheLastLetterIsReleasedConfirmsTheTextTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("6602") << QStringLiteral("660") << int(Qt::Key_2)
                              << QStringLiteral("6602001");
        QTest::newRow("660101") << QStringLiteral("66010") << int(Qt::Key_1)
                                << QStringLiteral("6601010");
    }
    void enterBeforeTheLastLetterIsReleasedConfirmsTheTextTyped() {
        QFETCH(QString, typed);
        QFETCH(int, last);
        QFETCH(QString, chosen);
        TfrmSelectKm2* w = Open();
        w->hide();
        SelectKm2State().Requery = false;
        QTimer::singleShot(0, w, [w, typed, last] {
            WindowType(w, typed);
            QTest::keyPress(w->windowHandle(), static_cast<Qt::Key>(last));
            QTest::keyPress(w->windowHandle(), Qt::Key_Return);
            QTest::keyRelease(w->windowHandle(), static_cast<Qt::Key>(last));
            QTest::keyRelease(w->windowHandle(), Qt::Key_Return);
            if (w->isVisible()) {
                w->reject();
            }
        });
        w->exec();
        QCOMPARE(SelectKm2State().Ok, 1);
        QCOMPARE(SelectKm2State().qry->AsString(QStringLiteral("dm")), chosen);
    }

    // An Enter released in the list confirms the row it was pressed on, whatever a fast hand
    // pressed before its release (the first digit of the amount the voucher cell takes next):
    // the digit does not move the list to a code it begins.
    void enterInTheListConfirmsItsRowWhateverIsPressedBeforeItsRelease() {
        TfrmSelectKm2* w = Open();
        w->hide();
        SelectKm2State().Requery = false;
        QString pressedOn;
        QTimer::singleShot(0, w, [w, &pressedOn] {
            WindowKey(w, Qt::Key_Down);  // to the list
            for (int i = 0; i < 13; ++i) {
                WindowKey(w, Qt::Key_Down);
            }
            pressedOn = w->StringGrid1->Cells(1, w->StringGrid1->Row());
            QTest::keyPress(w->windowHandle(), Qt::Key_Return);
            QTest::keyPress(w->windowHandle(), Qt::Key_1);
            QTest::keyRelease(w->windowHandle(), Qt::Key_Return);
            QTest::keyRelease(w->windowHandle(), Qt::Key_1);
            if (w->isVisible()) {
                w->reject();
            }
        });
        w->exec();
        QCOMPARE(SelectKm2State().Ok, 1);
        QCOMPARE(SelectKm2State().qry->AsString(QStringLiteral("dm")), pressedOn);
    }

    void listThatCannotBeOpenedIsClearedAndReported() {
        TfrmSelectKm2* w = Open();
        QCOMPARE(w->StringGrid1->RowCount(), 1 + kAll);
        w->hide();

        MessageRecorder messages;
        SelectKm2State().DbFile = QStringLiteral("cw9.mdb");
        SelectKm2State().Requery = true;
        SelectKm2State().Ok = 0;
        w->show();
        QCOMPARE(messages.Count(), 1);
        QVERIFY(messages.LastText().startsWith(QStringLiteral("无法打开科目列表！\n\n")));
        // The missing file is named as the cause; the layer's own text stays in the log.
        QVERIFY(messages.LastText().contains(DbFailureCauseText(DbFailureCause::Missing)));
        QVERIFY(!messages.LastText().contains(QStringLiteral("cw9.mdb")));
        QCOMPARE(messages.Messages().front().kind, MsgKind::Error);
        // No account of the other set stays on screen, and nothing can be confirmed.
        QCOMPARE(GridCodes(*w->StringGrid1), QStringList{QString()});
        QCOMPARE(w->StringGrid1->Cells(0, 1), QStringLiteral("1"));
        Key(w, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QCOMPARE(SelectKm2State().Ok, 0);
        QVERIFY(SelectKm2State().Requery);
        Type(w, QStringLiteral("10"));
        QCOMPARE(GridCodes(*w->StringGrid1), QStringList{QString()});
        Key(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());

        // The next showing tries again.
        SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
        w->show();
        QCOMPARE(w->StringGrid1->RowCount(), 1 + kAll);
        QCOMPARE(messages.Count(), 1);
    }

    void setButtonOpensTheChartWindowOrSaysItIsNotThere() {
        TfrmSelectKm2* w = Open();
        MessageRecorder messages;
        std::vector<ChartChange> notices;
        const ChartChangeListening listening =
            ListenForChartChanges([&notices](ChartChange change) { notices.push_back(change); });
        w->btnSet->click();
        QCOMPARE(messages.Texts(), QStringList{kChartWindowNotAvailable});
        QVERIFY(notices.empty() && !SelectKm2State().Requery);
        QVERIFY(w->isVisible());

        QString initialZt;
        const ChartWindowOpener previous = SetChartWindowOpener([&initialZt](const QString& zt) {
            initialZt = zt;
            return ChartWindowResult::Shown;
        });
        Type(w, QStringLiteral("1001"));
        w->btnSet->click();
        SetChartWindowOpener(previous);
        QCOMPARE(initialZt, QStringLiteral("测试账套"));
        QVERIFY(notices == std::vector<ChartChange>{ChartChange::Accounts});
        QVERIFY(!SelectKm2State().Requery);  // the list was read anew
        QCOMPARE(w->txtInput->text(), QString());
        QCOMPARE(w->StringGrid1->RowCount(), 1 + kAll);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtInput));
    }

    // A double-click on a row of the list chooses that row, whatever the grid's current row was.
    void aDoubleClickOnARowChoosesIt() {
        QWidget host;
        host.resize(760, 400);
        host.show();
        QVERIFY(TestSupport::WaitActive(&host));
        QTimer::singleShot(0, [] {
            TfrmSelectKm2* w = KeptSelectKm2();
            if (w == nullptr || !TestSupport::WaitActive(w)) {
                return;
            }
            StringGrid* grid = w->StringGrid1;
            const QPoint third = grid->visualRect(grid->model()->index(3, 4)).center();
            // Pressed, released, pressed and released at one moment, as the window system sends
            // a double-click to the window the panel lies in.
            QTest::mouseDClick(grid->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               grid->viewport()->mapTo(grid->window(), third));
        });
        const SelectKm2Result chosen =
            RunSelectKm2({QStringLiteral("cw1.mdb"), QStringLiteral("测试账套")});
        QVERIFY(chosen.confirmed);
        QCOMPARE(chosen.Text(QStringLiteral("dm")), QStringLiteral("1002002001"));
    }

    // The picker asked for again while it runs (from a window opened over it, the chart's card
    // grid, for another set) is refused before it takes anything: the inner pick confirms nothing,
    // the running picker keeps its set and list and is not freed, and confirms from them.
    void aPickerAskedForAgainWhileItRunsIsRefused() {
        QWidget host;
        host.resize(760, 400);
        host.show();
        QVERIFY(TestSupport::WaitActive(&host));
        SelectKm2Result inner;
        inner.confirmed = true;
        bool kept = false;
        QTimer::singleShot(0, [&] {
            TfrmSelectKm2* w = KeptSelectKm2();
            if (w == nullptr || !TestSupport::WaitActive(w)) {
                return;
            }
            inner = RunSelectKm2({QStringLiteral("cw9.mdb"), QStringLiteral("其他账套")});
            FreeSelectKm2();
            FreePickers();
            kept = KeptSelectKm2() == w && w->isVisible() &&
                   SelectKm2State().DbFile == QStringLiteral("cw1.mdb") &&
                   SelectKm2State().ZtName == QStringLiteral("测试账套");
            Type(w, QStringLiteral("1001"));
            Key(w, Qt::Key_Return);
        });
        const SelectKm2Result chosen =
            RunSelectKm2({QStringLiteral("cw1.mdb"), QStringLiteral("测试账套")});
        QVERIFY(!inner.confirmed);
        QVERIFY(kept);
        QVERIFY(chosen.confirmed);
        QCOMPARE(chosen.Text(QStringLiteral("dm")), QStringLiteral("1001"));
    }

    void searchFieldAsksForLatinInput() {
        FakeKeyboardLayout keyboard({QString(), QStringLiteral("中文(fcitx)")});
        FillImeList();
        TfrmSelectKm2* w = Open();
        QVERIFY(TestSupport::WaitActive(w, TestSupport::kHangMs));
        QVERIFY(!keyboard.activated.empty());
        QCOMPARE(keyboard.activated.back(), 0);
        QCOMPARE(keyboard.fields.back().data(), static_cast<QObject*>(w->txtInput));
        ClearImeList();
    }

    // With TAVRIX_SCREENSHOT_DIR set, leaves a picture of the filled window there.
    void picture() {
        TfrmSelectKm2* w = Open();
        QVERIFY(QTest::qWaitForWindowExposed(w, TestSupport::kHangMs));
        const QString dir = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            Type(w, QStringLiteral("66"));
            Key(w, Qt::Key_Down);
            Key(w, Qt::Key_Down);
            QVERIFY(w->grab().save(dir + QStringLiteral("/SelectKm2.png")));
            w->btnHelpClick();
            SelectKm2State().MaxLevel = 5;
            w->hide();
            Open();
            QVERIFY(w->grab().save(dir + QStringLiteral("/SelectKm2_level5.png")));
        }
    }
};

TAVRIX_QTEST(SelectKm2Test)
#include "SelectKm2Test.moc"
