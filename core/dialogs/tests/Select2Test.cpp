// The generic picker window on the small account set of PickerFixture (summary phrases of
// cwSys.mdb, auxiliary items of cw1.mdb), driven by synthetic keys on the offscreen platform.

#include "core/dialogs/MySelect2.h"

#include <algorithm>
#include <memory>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/app/FreePickers.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/StringGrid.h"
#include "core/dialogs/tests/PickerFixture.h"
#include "core/dialogs/tests/PickerTestKeys.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

using PickerTestKeys::Key;
using PickerTestKeys::Type;
using PickerTestKeys::WindowKey;
using PickerTestKeys::WindowType;

namespace {

// The names in column 4 of the data rows.
QStringList GridNames(const StringGrid& grid) {
    QStringList names;
    // Row 0 holds the titles. A list without records still has one blank data row, so the result
    // is then one empty string and not an empty list; the tests compare with
    // QStringList{QString()} for that reason.
    for (int row = 1; row < grid.RowCount(); ++row) {
        names << grid.Cells(4, row);
    }
    return names;
}

// Describes the summary-phrase list in the shared request state, as a caller does before showing
// the picker. Fields this use does not need are cleared explicitly, because the state is shared
// between uses and values of an earlier one would otherwise stay.
void SetSummaryUse() {
    Select2State().Key = QStringLiteral("pzsr_zy");
    Select2State().DbFile = QStringLiteral("cwSys.mdb");
    Select2State().Sql = QStringLiteral("select py,wb,mc from zyGL order by py");
    Select2State().Param1.clear();
    Select2State().Param2.clear();
    // An empty field name means the list has no such column: with the code, attribute and kind
    // fields empty, columns 1, 5 and 6 are hidden.
    Select2State().CodeField.clear();
    Select2State().PyField = QStringLiteral("py");
    Select2State().WbField = QStringLiteral("wb");
    Select2State().NameField = QStringLiteral("mc");
    Select2State().SxField.clear();
    Select2State().KindField.clear();
}

// Voucher entry's auxiliary-item column: items of the account's kind for the account.
void SetItemUse(int kind, const QString& account) {
    // Starts from the summary use to get the py, wb and mc field names and the cleared fields,
    // then overrides what differs. Calling it last would wipe the item settings.
    SetSummaryUse();
    Select2State().Key = QStringLiteral("pzsr_fz");
    Select2State().DbFile = QStringLiteral("cw1.mdb");
    Select2State().Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
    // The query takes the kind as its first parameter and the account as its second, both as text.
    Select2State().Param1 = QString::number(kind);
    Select2State().Param2 = account;
    Select2State().KindField = QStringLiteral("bh1");
    Select2State().ZtName = QStringLiteral("测试账套");
}

}  // namespace

// Each test plays the caller: it fills Select2State, opens the window, sends keys and then reads
// Ok and the query's current record. The window is kept and reused between openings within a test,
// so a second Open shows what is remembered and what is forgotten.
class Select2Test : public QObject {
    Q_OBJECT

    std::unique_ptr<PickerFixture> fixture_;

    // Ok is set to 0 before each showing, so a later 1 can only come from a confirmation in this
    // showing. While a picker is kept, the same window comes back, which is why tests go on using
    // their first pointer after calling Open again. A window that is not exposed is recorded as a
    // failure, but the pointer is still returned.
    TfrmSelect2* Open() {
        TfrmSelect2* picker = PrepareSelect2();
        Select2State().Ok = 0;
        picker->show();
        if (!QTest::qWaitForWindowExposed(picker, TestSupport::kHangMs)) {
            QTest::qFail("the window was not exposed", __FILE__, __LINE__);
        }
        return picker;
    }

private Q_SLOTS:
    void init() {
        // The fixture comes first, since the databases must be in place before a picker opens
        // them.
        fixture_ = std::make_unique<PickerFixture>();
        QVERIFY2(fixture_->Ok(), qPrintable(fixture_->Error()));
        ResetSelect2();
        // Keeps the first-use explanation out, which would make the window 353 high instead of
        // 233; the test of that explanation turns this off.
        Select2State().IsDemo = true;
    }
    // The windows and the shared state, which holds the open query, go before the fixture that
    // owns the databases.
    void cleanup() {
        FreePickers();
        ResetSelect2();
        fixture_.reset();
    }

    void summaryListShowsNoCodeAttributeKindOrAddButton() {
        SetSummaryUse();
        TfrmSelect2* w = Open();
        const StringGrid& grid = *w->StringGrid1;
        QCOMPARE(grid.ColCount(), 7);
        // One title row and the seven summary phrases.
        QCOMPARE(grid.RowCount(), 1 + 7);
        // A column that is not used must be hidden and also have no width.
        for (int col : {1, 5, 6}) {
            QVERIFY2(grid.isColumnHidden(col), qPrintable(QString::number(col)));
            QCOMPARE(grid.ColWidths(col), 0);
        }
        QCOMPARE(grid.ColWidths(4), 280);
        QVERIFY(w->btnSet->isHidden());
        // Column 1 is hidden, so the cursor starts in column 2, the first one shown.
        QCOMPARE(grid.Col(), 2);
        QCOMPARE(grid.Cells(4, 1), QStringLiteral("北京出差"));  // ordered by py: bjcc
        QCOMPARE(w->size(), QSize(594, 233));
        QCOMPARE(w->windowTitle(), QString());

        // An auxiliary-item list shows the kind column and the 增加 button.
        w->hide();
        SetItemUse(1, QStringLiteral("1122"));
        // Open shows the kept window again, so w and grid still refer to the right objects.
        Open();
        QVERIFY(!grid.isColumnHidden(6));
        QCOMPARE(grid.ColWidths(6), 95);
        QCOMPARE(grid.Cells(6, 1), QStringLiteral("户头[或日记账]"));
        QVERIFY(grid.isColumnHidden(1));
        QVERIFY(!w->btnSet->isHidden());
        QCOMPARE(w->btnSet->text(), QStringLiteral("增加"));
        // Two different items share the name 华东公司, and both must be listed.
        QCOMPARE(GridNames(grid),
                 (QStringList{QStringLiteral("华东公司"), QStringLiteral("华东公司"),
                              QStringLiteral("华南公司"), QStringLiteral("零星客户")}));
    }

    // The search comes back selected (the program's window rules select a field the window enters
    // when it first gets the keyboard), so that typing replaces it.
    void confirmedSearchAndRowComeBackForTheSameUse() {
        TestSupport::ProgramWindowRules rules;
        SetSummaryUse();
        TfrmSelect2* w = Open();
        Type(w, QStringLiteral("bj"));  // every change filters, the first one too
        QCOMPARE(GridNames(*w->StringGrid1),
                 (QStringList{QStringLiteral("北京出差"), QStringLiteral("北京会议")}));
        // The first Down only moves the keyboard into the list, at row 1; the second one moves to
        // row 2, which is 北京会议.
        Key(w, Qt::Key_Down);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->StringGrid1));
        QCOMPARE(w->StringGrid1->Col(), 2);
        Key(w, Qt::Key_Down);
        Key(w, Qt::Key_Return);
        QCOMPARE(Select2State().Ok, 1);
        // On confirmation the query stands on the chosen record, and the caller reads the fields
        // from there.
        QCOMPARE(Select2State().qry->AsString(QStringLiteral("mc")), QStringLiteral("北京会议"));
        QVERIFY(!w->isVisible());

        Open();
        QCOMPARE(w->txtInput->text(), QStringLiteral("bj"));
        QCOMPARE(w->txtInput->selectedText(), QStringLiteral("bj"));
        QCOMPARE(GridNames(*w->StringGrid1).size(), 2);
        QCOMPARE(w->StringGrid1->Row(), 2);
        // Escape leaves Ok at the 0 that Open set, although the showing before it ended with 1.
        Key(w, Qt::Key_Escape);
        QCOMPARE(Select2State().Ok, 0);

        // Another use forgets it.
        SetItemUse(1, QStringLiteral("1122"));
        Open();
        // The search, the row and the filter must all go together: with "bj" still applied, the
        // four items would not be listed.
        QCOMPARE(w->txtInput->text(), QString());
        QCOMPARE(w->StringGrid1->Row(), 1);
        QCOMPARE(GridNames(*w->StringGrid1).size(), 4);
    }

    void itemsOfAnotherKindForgetTheSearch() {
        SetItemUse(1, QStringLiteral("1122"));
        TfrmSelect2* w = Open();
        Type(w, QStringLiteral("hd"));
        Key(w, Qt::Key_Return);
        QCOMPARE(Select2State().Ok, 1);
        // The kind is remembered as the text of the kind column, and a change of it is what makes
        // the picker forget the search.
        QCOMPARE(Select2State().LastKind, QStringLiteral("户头[或日记账]"));

        // The same kind for another account keeps the search.
        SetItemUse(1, QStringLiteral("2202"));
        // Only the account differs here, 2202 instead of 1122, so "hd" stays.
        Open();
        QCOMPARE(w->txtInput->text(), QStringLiteral("hd"));
        Key(w, Qt::Key_Escape);

        // Another kind starts afresh.
        SetItemUse(3, QStringLiteral("1403001"));
        Open();
        QCOMPARE(w->txtInput->text(), QString());
        QCOMPARE(GridNames(*w->StringGrid1),
                 (QStringList{QStringLiteral("钢板"), QStringLiteral("钢管"),
                              QStringLiteral("螺纹钢")}));
        QCOMPARE(w->StringGrid1->Row(), 1);
    }

    void twoItemsWithOneNameGiveTheChosenRowsItem() {
        SetItemUse(1, QStringLiteral("1122"));
        TfrmSelect2* w = Open();
        Type(w, QStringLiteral("华东"));
        QCOMPARE(GridNames(*w->StringGrid1),
                 (QStringList{QStringLiteral("华东公司"), QStringLiteral("华东公司")}));
        // One Down enters the list at row 1 and the next goes to row 2, the second of the two
        // equal names.
        Key(w, Qt::Key_Down);
        Key(w, Qt::Key_Down);
        QCOMPARE(w->StringGrid1->Row(), 2);
        Key(w, Qt::Key_Return);
        QCOMPARE(Select2State().Ok, 1);
        const int second = Select2State().qry->AsInt(QStringLiteral("id"));

        Open();  // the same search at row 2 again; Up goes to row 1
        // Down enters the list at the remembered row 2 without moving it, so one Up is enough to
        // reach row 1.
        Key(w, Qt::Key_Down);
        Key(w, Qt::Key_Up);
        QCOMPARE(w->StringGrid1->Row(), 1);
        Key(w, Qt::Key_Return);
        QCOMPARE(Select2State().Ok, 1);
        const int first = Select2State().qry->AsInt(QStringLiteral("id"));
        // Compared as an unordered pair, because the order of two records with equal names is not
        // fixed. Choosing by name would give the same id twice and fail here.
        QCOMPARE(std::minmax(first, second),
                 std::minmax(PickerFixture::kHuadongId, PickerFixture::kSecondHuadongId));
        QCOMPARE(Select2State().qry->AsInt(QStringLiteral("bh")), 1);
    }

    void enterOnAnEmptyListKeepsTheWindowOpen() {
        SetSummaryUse();
        TfrmSelect2* w = Open();
        Type(w, QStringLiteral("qqqq"));
        // The one blank row is not a record, so Enter must not confirm it.
        QCOMPARE(GridNames(*w->StringGrid1), QStringList{QString()});
        Key(w, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QCOMPARE(Select2State().Ok, 0);
        // The search is remembered only when a row is confirmed.
        QVERIFY(Select2State().LastSearch.isEmpty());
    }

    // After Enter on a search without a match, the search field still takes every key: Backspace
    // mends the text and the list follows, and Enter then confirms.  Keys through the window,
    // the picker's own loop running.
    void searchFieldKeepsTheKeyboardAfterASearchWithoutMatch() {
        SetSummaryUse();
        TfrmSelect2* w = Open();
        // exec shows the window itself, so the one shown by Open is hidden first.
        w->hide();
        QStringList seen;  // what the operator sees after each key
        // Queued before exec and run inside its loop, so the keys meet the picker as it runs for
        // an operator.
        QTimer::singleShot(0, w, [w, &seen] {
            // Notes the text, the listed names and the place of the focus as one string. A list
            // without a match adds an empty name, hence the two spaces in "hx: hx  field".
            const auto look = [w, &seen](const QString& after) {
                seen << after + QStringLiteral(": ") + w->txtInput->text() + u' ' +
                            GridNames(*w->StringGrid1).join(u',') +
                            (w->focusWidget() == w->txtInput ? QStringLiteral(" field")
                                                             : QStringLiteral(" elsewhere"));
            };
            WindowType(w, QStringLiteral("hx"));
            look(QStringLiteral("hx"));
            WindowKey(w, Qt::Key_Return);
            look(QStringLiteral("Enter"));
            WindowKey(w, Qt::Key_Backspace);
            WindowKey(w, Qt::Key_Backspace);
            WindowType(w, QStringLiteral("bj"));
            look(QStringLiteral("bj"));
            WindowKey(w, Qt::Key_Return);
            // If Enter did not close the picker, reject ends the loop; Ok is then 0 and the checks
            // below fail instead of the test hanging.
            if (w->isVisible()) {
                w->reject();
            }
        });
        w->exec();
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("hx: hx  field"), QStringLiteral("Enter: hx  field"),
                              QStringLiteral("bj: bj 北京出差,北京会议 field")}));
        QCOMPARE(Select2State().Ok, 1);
        // Enter in the search field takes the first row of the list, and "bj" lists 北京出差 first.
        QCOMPARE(Select2State().qry->AsString(QStringLiteral("mc")), QStringLiteral("北京出差"));
    }

    // Esc held in the list cancels at the key's first release, which X makes as the first
    // repeat's, whether Qt marks it or not: the press and that release, the key still held.
    void escHeldInTheListCancelsAtItsFirstRepeat_data() {
        QTest::addColumn<int>("pattern");  // a TestSupport::Repeat
        QTest::newRow("marked") << int(TestSupport::Repeat::Marked);
        QTest::newRow("unmarked") << int(TestSupport::Repeat::Unmarked);
    }
    void escHeldInTheListCancelsAtItsFirstRepeat() {
        QFETCH(int, pattern);
        SetSummaryUse();
        TfrmSelect2* w = Open();
        w->hide();
        // The results are carried out of the lambda and checked after exec, because a failing
        // QVERIFY returns only from the function it stands in. The starting values are the failing
        // ones, so a lambda that never ran cannot pass.
        bool inList = false;
        bool sent = false;
        bool open = true;
        QTimer::singleShot(0, w, [&] {
            WindowKey(w, Qt::Key_Down);
            inList = w->focusWidget() == w->StringGrid1;
            const QList<TestSupport::TimedKey> keys =
                TestSupport::HeldDown(static_cast<TestSupport::Repeat>(pattern));
            // Only the first two events of the held key are sent, the press and the first release,
            // so the picker has to close without waiting for the rest.
            sent = TestSupport::SendTimed(w->windowHandle(), Qt::Key_Escape, QString(),
                                          Qt::NoModifier, keys.mid(0, 2));
            // Read before accept below closes a window that stayed open, so that closing cannot
            // hide the failure.
            open = w->isVisible();
            if (open) {
                w->accept();
            }
        });
        w->exec();
        QVERIFY(inList);
        QVERIFY(sent);
        QVERIFY(!open);
        QCOMPARE(Select2State().Ok, 0);
    }

    void blanksListEveryRecord() {
        SetSummaryUse();
        TfrmSelect2* w = Open();
        // Text of blanks only counts as no search, so all seven phrases are listed.
        Type(w, QStringLiteral("  "));
        QCOMPARE(GridNames(*w->StringGrid1).size(), 7);
        // Typing adds to the field, giving "  x". The blanks are not trimmed off once other text
        // follows, so nothing matches.
        Type(w, QStringLiteral("x"));  // "  x": taken as typed
        QCOMPARE(GridNames(*w->StringGrid1), QStringList{QString()});
    }

    void leftReturnsToTheSearchFromTheFirstShownColumn() {
        SetSummaryUse();
        TfrmSelect2* w = Open();
        // The first Right enters the list at column 2 and the second moves to column 3.
        Key(w, Qt::Key_Right);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->StringGrid1));
        Key(w, Qt::Key_Right);
        QCOMPARE(w->StringGrid1->Col(), 3);
        // This Left only goes from column 3 back to 2; the next one, pressed in the first shown
        // column, leaves the list.
        Key(w, Qt::Key_Left);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->StringGrid1));
        Key(w, Qt::Key_Left);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtInput));
    }

    void listThatCannotBeOpenedIsClearedAndReported() {
        SetItemUse(1, QStringLiteral("1122"));
        TfrmSelect2* w = Open();
        QCOMPARE(GridNames(*w->StringGrid1).size(), 4);
        w->hide();

        // Created before the failing opening, so that its message is recorded here and can be
        // counted.
        MessageRecorder messages;
        // Only the file changes; the rest of the request stays valid, so the failure comes from
        // opening cw9.mdb.
        Select2State().DbFile = QStringLiteral("cw9.mdb");
        Open();
        QCOMPARE(messages.Count(), 1);
        QVERIFY(messages.LastText().startsWith(QStringLiteral("无法打开选择列表！\n\n")));
        // The four items of the earlier list must not stay on screen, or an item of the wrong set
        // could be chosen.
        QCOMPARE(GridNames(*w->StringGrid1), QStringList{QString()});
        Key(w, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QCOMPARE(Select2State().Ok, 0);
        // Filtering after a failed opening must not bring the old records back.
        Type(w, QStringLiteral("bj"));
        QCOMPARE(GridNames(*w->StringGrid1), QStringList{QString()});
    }

    void firstUseExplanationOfTheGenericPicker() {
        Select2State().IsDemo = false;
        SetSummaryUse();
        TfrmSelect2* w = Open();
        QCOMPARE(w->height(), 353);
        // Showing the explanation also writes the key to the ini file, which is how a later window
        // knows it was seen.
        QCOMPARE(
            IniReadString(fixture_->IniPath(), QStringLiteral("First"), kSelect2TipKey, QString()),
            QStringLiteral("1"));
        // The kept window has to go first, since the key is meant to affect a window created
        // afterwards.
        FreePickers();
        w = Open();
        QCOMPARE(w->height(), 233);
    }

    // A picker opened under a dialog goes when the dialog goes (the line dialog's counter-party
    // picker): the kept window is then none, and the next opening builds a new one.
    void pickerDeletedWithItsOwnerIsNotKept() {
        // The owner is held by a unique_ptr so that the test can destroy it midway; Qt then
        // deletes its child, the picker, and the QPointer turns null.
        auto owner = std::make_unique<QWidget>();
        QPointer<TfrmSelect2> first = PrepareSelect2(owner.get());
        QCOMPARE(KeptSelect2(), first.data());
        QCOMPARE(PrepareSelect2(), first.data());  // reused while it lives
        owner.reset();
        QVERIFY(first.isNull());
        QCOMPARE(KeptSelect2(), static_cast<TfrmSelect2*>(nullptr));
        TfrmSelect2* second = PrepareSelect2();
        QVERIFY(second != nullptr);
        // Without an owner the new picker has no parent, so no dialog can take it along.
        QCOMPARE(second->parent(), static_cast<QObject*>(nullptr));
    }

    // Asked for again or freed while it runs (a window opened over it, as 增加's, frees the
    // pickers as it closes): the running picker takes nothing of the second request, is neither
    // freed nor released, and confirms from its own list.
    void aRunningPickerIsNeitherAskedForAgainNorFreed() {
        QWidget host;
        host.resize(760, 400);
        host.show();
        QVERIFY(TestSupport::WaitActive(&host));
        const Select2Request items = KindOneItemsRequest();
        const Select2Request summaries = SummaryPhrasesRequest();
        Select2Result inner;
        // inner and released start with the wrong answers and kept with false, so the test fails
        // if the lambda returns early without trying anything.
        inner.confirmed = true;
        bool released = true;
        bool kept = false;
        QString shown;
        // Fires inside the loop of the RunSelect2 call further down, when the picker for the items
        // is already showing.
        QTimer::singleShot(0, [&] {
            // A QPointer, so that a picker wrongly freed by the calls below is seen as null and
            // not used after its deletion.
            QPointer<TfrmSelect2> w = KeptSelect2();
            if (w == nullptr || !TestSupport::WaitActive(w)) {
                return;
            }
            inner = RunSelect2(summaries);
            FreeSelect2();
            FreePickers();
            released = ReleaseSelect2();
            // The state must still carry the item request and the grid the item list; a refused
            // request that had written its key first would fail here.
            kept = w && KeptSelect2() == w && w->isVisible() &&
                   Select2State().Key == QStringLiteral("pzsr_fz") &&
                   GridNames(*w->StringGrid1).contains(QStringLiteral("华南公司"));
            if (w) {
                // The name is read before Enter closes the picker and is compared afterwards with
                // the record RunSelect2 returns.
                shown = w->StringGrid1->Cells(4, w->StringGrid1->Row());
                Key(w, Qt::Key_Return);
            }
        });
        const Select2Result chosen = RunSelect2(items);
        QVERIFY(!inner.confirmed);
        QVERIFY(!released);
        QVERIFY(kept);
        QVERIFY(chosen.confirmed);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(chosen.Text(QStringLiteral("mc")), shown);
    }

    // With TAVRIX_SCREENSHOT_DIR set, leaves a picture of the filled window there.
    void picture() {
        SetItemUse(1, QStringLiteral("1122"));
        // A key and a query of its own, so the picture shows this list as a separate use.
        Select2State().Key = QStringLiteral("other");
        Select2State().Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_all");
        TfrmSelect2* w = Open();
        QVERIFY(QTest::qWaitForWindowExposed(w, TestSupport::kHangMs));
        const QString dir = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        // Without the variable the test only checks that the window opens, and no files are
        // written.
        if (!dir.isEmpty()) {
            Key(w, Qt::Key_Down);
            Key(w, Qt::Key_Down);
            w->btnHelpClick();
            QVERIFY(w->grab().save(dir + QStringLiteral("/Select2.png")));
            w->hide();
            SetSummaryUse();
            Open();
            Type(w, QStringLiteral("bj"));
            QVERIFY(w->grab().save(dir + QStringLiteral("/Select2_zy.png")));
        }
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp file and not
// in a header.
TAVRIX_QTEST(Select2Test)
#include "Select2Test.moc"
