/*
 * Runs the demo lessons against a scripted world and checks the actions they ask for, without
 * opening a window. A test sets the answers of FakeWorld, starts a lesson on a DemoEngine and
 * ticks it; each Tick reads the world and returns the actions of that tick, which are recorded
 * instead of performed. The world therefore stays as scripted unless the test's own loop changes
 * it between ticks, as the long runs, the late dialog and the journal do. Most tests flatten the
 * ticks into one list and check counts and order in it, while a few check tick numbers. Lambdas
 * put into the world capture locals of the test by reference, so those locals must outlive the
 * run.
 */
#include "demo/DemoLessons.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

// A scripted world: grid rows by code, radio item indexes, enabled buttons, items and accounts
// the set holds.
class FakeWorld final : public DemoWorld {
public:
    // Read by GridRowOf for any window, control and column, so this one map serves the chart's
    // grid and both pickers. A code left out of it is reported as row -1, which is how a test
    // makes an account or an item missing.
    std::map<QString, int> rows;  // code -> grid row
    // The answer of RowCount for every control but TreeView2, unless rowsOf gives one.
    int gridRows = 100;
    int treeRows = 3;
    int itemIndex = 0;
    // The answer of Enabled for every control but the two buttons that start a run.
    bool addMoreEnabled = false;
    // The answer of Visible for every window and control alike.
    bool ycVisible = false;
    std::set<QString> items;     // names the set holds
    std::set<QString> accounts;  // codes with an attribute
    // Kept apart from `accounts` because ZtHasKm answers for 3001 from this flag alone, whether or
    // not an attribute is asked for.
    bool has3001 = true;
    // The demo set: FindZt returns it, and most tests also hand it to Start. Tests that compare
    // typed years with 2024 rely on these values, so a change here has to be carried over to them.
    DemoZt zt{true, QStringLiteral("cw1.mdb"), QStringLiteral("示例"), 2024, 1, 1};

    // Matches by text alone. The -1 for an unknown text is the "not found" the lessons branch on,
    // so scripted rows must not be negative.
    int GridRowOf(const QString&, const QString&, int, const QString& text) override {
        const auto found = rows.find(text);
        return found == rows.end() ? -1 : found->second;
    }
    std::function<int(const QString& window, const QString& control)> rowsOf;  // when set, -1:
                                                                               // the defaults
    int RowCount(const QString& window, const QString& control) override {
        if (rowsOf) {
            // Zero counts as an answer of its own, so a list scripted as empty stays empty instead
            // of falling back to 100 rows. Only a negative result goes on to the defaults, which
            // lets a test script one control and return -1 for the rest.
            if (const int n = rowsOf(window, control); n >= 0) {
                return n;
            }
        }
        return control == QStringLiteral("TreeView2") ? treeRows : gridRows;
    }
    int ItemIndex(const QString&, const QString&) override { return itemIndex; }
    // One count for every list. The last entry is at count - 1, so with 3 entries a lesson that
    // picks the last one sends index 2.
    int itemCount = 8;
    int ItemCount(const QString&, const QString&) override { return itemCount; }
    // The row for any text that listRows does not name; -1 makes all those texts absent at once.
    int filtRow = 3;
    std::map<QString, int> listRows;  // entries of other lists, by text
    // An entry in listRows wins even when it is -1, so one text can be absent while the others are
    // still found at filtRow. With the entry -1 and filtRow 3 the answer is -1, not 3.
    int ListRowOf(const QString&, const QString&, int, const QString& text) override {
        const auto found = listRows.find(text);
        return found == listRows.end() ? filtRow : found->second;
    }
    int boxesUp = 0;  // boxes the export still shows, one confirmed a tick
    // A true answer uses up one box, so the count follows the queries and not the confirmations:
    // with 2 boxes the answers are true, true, false. The left side of && keeps the count from
    // going below zero.
    bool BoxUp() override { return boxesUp > 0 && boxesUp--; }
    std::function<QString(int col, int row)> cell;  // grid cells, when a lesson reads them
    QString CellText(const QString&, const QString&, int col, int row) override {
        return cell ? cell(col, row) : QString();
    }
    // Whether the run a button started goes on (its button disabled meanwhile); when unset,
    // no run goes on.
    std::function<bool(const QString& button)> runGoesOn;
    // A run in progress shows only as its start button being disabled. With runGoesOn unset both
    // buttons read as enabled, so a lesson that waits for the end of a run goes on at once.
    bool Enabled(const QString&, const QString& control) override {
        if (control == QStringLiteral("btnRun") || control == QStringLiteral("btnStart")) {
            return !(runGoesOn && runGoesOn(control));
        }
        return addMoreEnabled;
    }
    bool Visible(const QString&, const QString&) override { return ycVisible; }
    std::function<bool(const QString& window)> active;  // when unset, every window is active
    // Tested for being set first, because calling an empty std::function throws.
    bool Active(const QString& window) override { return !active || active(window); }
    // Returns the set whatever was passed to Start, so a lesson started without a set can find one
    // here later.
    DemoZt FindZt() override { return zt; }
    bool ZtHasFz(const DemoZt&, const QString& name, int) override { return items.count(name); }
    // Without the attribute question every code but 3001 exists; with it only the codes in
    // `accounts` pass. With that set empty, 1002 therefore exists but has no attribute, which is
    // the case one of the opening balance messages needs.
    bool ZtHasKm(const DemoZt&, const QString& code, bool withAttribute) override {
        if (code == QStringLiteral("3001")) {
            return has3001;
        }
        return !withAttribute || accounts.count(code);
    }
};

// Runs the lesson to its end (at most `limit` ticks) confirming every box at once; the actions
// of every tick, in order.
std::vector<DemoActions> RunLesson(DemoEngine& engine, FakeWorld& world, int limit = 2000) {
    std::vector<DemoActions> ticks;
    // The engine must have been started, otherwise the result is empty. State().running is read
    // before each tick, so the last entry is the tick that ended the lesson; the limit stops a
    // lesson that never ends, and the checks on its last action then fail.
    for (int i = 0; i < limit && engine.State().running; ++i) {
        ticks.push_back(engine.Tick(world));
    }
    return ticks;
}

// Keeps the order of the actions but drops the tick boundaries, and with them the empty ticks. Two
// runs that differ only in how long they waited therefore compare equal after this.
std::vector<DemoAction> Flat(const std::vector<DemoActions>& ticks) {
    std::vector<DemoAction> all;
    for (const DemoActions& tick : ticks) {
        all.insert(all.end(), tick.begin(), tick.end());
    }
    return all;
}

// An empty control matches any control, and the window is not looked at, so clicks on btnClose in
// different windows add up. CountIn is the one to use where windows share a control name.
int Count(const std::vector<DemoAction>& all, DemoActionKind kind, const QString& control = {}) {
    int n = 0;
    for (const DemoAction& a : all) {
        if (a.kind == kind && (control.isEmpty() || a.control == control)) {
            ++n;
        }
    }
    return n;
}

// Pins down the stepping that the lessons build on: the tick number goes up before the lesson
// function is called, so the first call sees 1 and a lesson jumps by leaving the number of the
// step before its target. Here step 2 leaves 5 and step 6 comes next, is repeated once, and step 7
// ends the lesson.
TEST(DemoEngine, StepProtocolJumpsRepeatsAndEnds) {
    DemoEngine engine;
    std::vector<int> performed;
    engine.SetLesson(99, [&](DemoState& s, DemoWorld&, DemoActions& out) {
        performed.push_back(s.tick);
        if (s.tick == 2) {
            s.tick = 5;  // jump to 5: the next tick performs 6
        } else if (s.tick == 7) {
            EndDemoStep(s, false, out);
        }
    });
    FakeWorld world;
    engine.Start(99, world.zt, false, true);
    EXPECT_EQ(engine.State().tick, 0);
    engine.Tick(world);
    engine.Tick(world);
    engine.Tick(world);
    engine.RepeatStep();  // action 6 again, at the next tick
    engine.Tick(world);
    // The fifth call of Tick performs step 7, whose EndDemoStep puts the EndLesson action into
    // this tick's list and stops the engine.
    const DemoActions last = engine.Tick(world);
    EXPECT_EQ(performed, (std::vector<int>{1, 2, 6, 6, 7}));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].kind, DemoActionKind::EndLesson);
    EXPECT_FALSE(engine.State().running);
    EXPECT_TRUE(engine.Tick(world).empty());  // nothing after the end
}

TEST(DemoEngine, ARepeatUndoesTheJumpOfItsTick) {
    // A confirmation that found no box repeats its step even when the step had jumped.
    DemoEngine engine;
    // Records the step numbers as the lesson function sees them, before its own jump changes them.
    std::vector<int> performed;
    engine.SetLesson(98, [&](DemoState& s, DemoWorld&, DemoActions&) {
        performed.push_back(s.tick);
        if (s.tick == 3) {
            s.tick = 10;
        }
    });
    FakeWorld world;
    engine.Start(98, world.zt, false, true);
    engine.Tick(world);
    engine.Tick(world);
    engine.Tick(world);
    // Takes back the whole third tick, including its jump to 10, so the next call performs 3 again
    // and not 11. That second pass jumps as well and is not taken back, hence 11 at the end.
    engine.RepeatStep();
    engine.Tick(world);
    engine.Tick(world);
    EXPECT_EQ(performed, (std::vector<int>{1, 2, 3, 3, 11}));
}

TEST(DemoLessons, PointerTourMovesThirteenTimesAndEndsAtFifteen) {
    DemoEngine engine;
    FakeWorld world;
    // The set is a default DemoZt here, since the tour only moves the pointer.
    engine.Start(1, {}, false, true);
    const auto ticks = RunLesson(engine, world);
    ASSERT_EQ(ticks.size(), 15u);
    // ticks[i] holds the actions of tick i + 1, so ticks[0] is the first move and ticks[12] the
    // thirteenth and last.
    EXPECT_EQ(ticks[0][0].control, QStringLiteral("LabelA"));
    EXPECT_EQ(ticks[12][0].control, QStringLiteral("LabelD"));
    EXPECT_TRUE(ticks[13].empty());  // tick 14: a pause
    EXPECT_EQ(ticks[14][0].kind, DemoActionKind::EndLesson);
    EXPECT_EQ(Count(Flat(ticks), DemoActionKind::PointerTo), 13);
}

TEST(DemoLessons, ZtAddCreatesOnlyWhenTheSetIsMissing) {
    for (const bool exists : {false, true}) {
        DemoEngine engine;
        FakeWorld world;
        // A default DemoZt tells the lesson that there is no demo set yet; the other pass hands
        // over the existing one.
        DemoZt zt;
        if (exists) {
            zt = world.zt;
        }
        engine.Start(11, zt, false, true);
        const auto ticks = RunLesson(engine, world);
        // Both branches take the same number of ticks. The check is fatal because the lines below
        // index up to ticks[17].
        ASSERT_EQ(ticks.size(), 21u) << exists;
        const auto all = Flat(ticks);
        EXPECT_EQ(ticks[0][0], (DemoAction{DemoActionKind::PointerTo, QStringLiteral("frmMain"),
                                           QStringLiteral("LabelA"), QString()}));
        EXPECT_EQ(ticks[2][0], (DemoAction{DemoActionKind::Click, QStringLiteral("frmMain"),
                                           QStringLiteral("Image1"), QString()}));
        EXPECT_EQ(ticks[3][0].text, DemoZtName);
        // Tick 18 is where the branches part: with the set there already the lesson presses
        // ButtonD3, otherwise ButtonD2. Only the second brings up a box, so the count of
        // confirmations below is 0 or 1.
        EXPECT_EQ(ticks[17][0].control,
                  exists ? QStringLiteral("ButtonD3") : QStringLiteral("ButtonD2"));
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), exists ? 0 : 1);
        EXPECT_EQ(Count(all, DemoActionKind::SelectRow, QStringLiteral("lstZD")), 1);
        EXPECT_EQ(ticks[13][1].value, 1);  // the first accounting system of the list
    }
}

TEST(DemoLessons, KjkmSkipsMissingAccountsAndCancelsWhatIsRight) {
    DemoEngine engine;
    FakeWorld world;
    int row = 1;
    for (const DemoKm& km : DemoKmCodes()) {
        // Leaving the code out of `rows` makes GridRowOf answer -1, so seven of the eight sample
        // accounts can be reached.
        if (km.code != QStringLiteral("1221")) {  // the chart lacks 1221
            world.rows[km.code] = row++;
        }
    }
    // The fake shows the same attribute index for every account. Seven accounts are opened, three
    // of them want index 7 and are cancelled, and the other four are set and saved.
    world.itemIndex = 7;                       // 1122, 2202, 2241 are right already
    world.items = {QStringLiteral("甲公司")};  // one item is there already
    engine.Start(12, world.zt, false, true);
    const auto all = Flat(RunLesson(engine, world));
    EXPECT_FALSE(engine.State().running);
    // One move to the row for each of the seven accounts found, and three more on the same grid in
    // the rest of the lesson.
    EXPECT_EQ(Count(all, DemoActionKind::SetCurrentCell, QStringLiteral("StrGrd_kj")), 7 + 3);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnModi_kj")), 7);
    EXPECT_EQ(Count(all, DemoActionKind::SetItemIndex, QStringLiteral("rdoGrpSX")), 4);
    // Four saves confirmed for the accounts, nine for the items.
    EXPECT_EQ(Count(all, DemoActionKind::Confirm), 4 + 9);
    // The name is typed for all ten items, also for the one that turns out to be there already;
    // that one is left without a save, which gives nine item confirmations.
    EXPECT_EQ(Count(all, DemoActionKind::SetText, QStringLiteral("edtMC")), 10);
    EXPECT_EQ(Count(all, DemoActionKind::CloseWindow), 1);
    // The chart window opened three times (attributes, items, browsing) and closed as often.
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("Image1")), 3);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 3);
    EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
}

TEST(DemoLessons, KjkmRunTwiceCancelsEverything) {
    DemoEngine engine;
    FakeWorld world;
    int row = 1;
    for (const DemoKm& km : DemoKmCodes()) {
        world.rows[km.code] = row++;
    }
    // Matches no account's attribute, so all eight accounts are changed and saved. With none of
    // the ten items in the set either, the first run confirms 8 + 10 boxes.
    world.itemIndex = -1;
    engine.Start(12, world.zt, false, true);
    const auto first = Flat(RunLesson(engine, world));
    EXPECT_EQ(Count(first, DemoActionKind::Confirm), 8 + 10);

    // Second run: every attribute right (the scripted index follows each account) and every
    // item there.
    for (const DemoFz& fz : DemoFzItems()) {
        world.items.insert(fz.name);
    }
    // A fresh engine carries nothing over from the first run. The actions of that run never
    // reached the world, so its outcome has to be scripted by hand: the items above, the
    // attributes in the loop below.
    DemoEngine again;
    again.Start(12, world.zt, false, true);
    int confirms = 0;
    while (again.State().running) {
        // Read before the tick, because the lesson asks for the item index inside Tick and must
        // find the value of the account it is on.
        const int item = again.State().itemNo;
        // itemNo counts from 1, so account 1 is entry 0 of DemoKmCodes(). At 0 the subtraction
        // would give -1 and, cast to size_t, an index far past the end; above 8 there is no
        // account left to follow.
        if (item >= 1 && item <= 8) {
            world.itemIndex = DemoKmCodes()[static_cast<size_t>(item - 1)].sx;
        }
        confirms += Count(again.Tick(world), DemoActionKind::Confirm);
    }
    EXPECT_EQ(confirms, 0);
}

TEST(DemoLessons, OpeningBalancesAndTheirMessages) {
    {
        DemoEngine engine;
        FakeWorld world;
        // ZtHasKm confirms the attribute of 1002 only when the code is in this set; the lesson
        // stops with a message without it.
        world.accounts = {QStringLiteral("1002")};
        world.ycVisible = true;  // a set starting after January gets the month's balance too
        engine.Start(13, world.zt, false, true);
        const auto ticks = RunLesson(engine, world);
        ASSERT_EQ(ticks.size(), 26u);
        const auto all = Flat(ticks);
        // Two balances are entered. The year field is filled for both, and because ycVisible is
        // true the second field is filled for both too.
        EXPECT_EQ(Count(all, DemoActionKind::SetText, QStringLiteral("edtNC1")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::SetText, QStringLiteral("edtYC1")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnSave")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnCheck")), 1);
        // One box for each of the two saves and one for the check.
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), 3);
        EXPECT_EQ(Count(all, DemoActionKind::ShowMessage), 0);
    }
    struct Case {
        const char* label;
        bool attribute;
        int treeRows;
        bool has3001;
        QString message;
        int saves;
    };
    // Each row breaks one condition and leaves the others met, so the message shown can come from
    // that condition alone. The first two stop the lesson before anything is saved; a missing 3001
    // is noticed after the balance of 1002 has been saved, hence one save.
    const Case cases[] = {
        {"1002 without attribute", false, 3, true, DemoNoKmAttributeText(), 0},
        {"no items", true, 0, true, DemoNoFzText(), 0},
        {"no 3001", true, 3, false, DemoNo3001Text(), 1},
    };
    for (const Case& c : cases) {
        DemoEngine engine;
        FakeWorld world;
        if (c.attribute) {
            world.accounts = {QStringLiteral("1002")};
        }
        world.treeRows = c.treeRows;
        world.has3001 = c.has3001;
        engine.Start(13, world.zt, false, true);
        const auto all = Flat(RunLesson(engine, world));
        // Exactly one message, so the loop that follows compares exactly one text and cannot pass
        // by finding none.
        ASSERT_EQ(Count(all, DemoActionKind::ShowMessage), 1) << c.label;
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::ShowMessage) {
                EXPECT_EQ(a.text, c.message) << c.label;
            }
        }
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnSave")), c.saves) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnCheck")), 0) << c.label;
        // The message closed, the window closed, the lesson ended.
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson) << c.label;
    }
}

TEST(DemoLessons, CheckAndPeriodEndWorkInTheStartMonth) {
    for (const int lesson : {15, 16}) {
        DemoEngine engine;
        FakeWorld world;
        // Year and month differ from the defaults 2024 and 1, so the typed values can only match
        // if they were taken from the set.
        world.zt.beginYear = 2026;
        world.zt.beginMonth = 12;
        engine.Start(lesson, world.zt, false, true);
        const auto ticks = RunLesson(engine, world);
        // The two lessons have the same shape but differ by two ticks: 17 for lesson 15 and 15 for
        // lesson 16.
        ASSERT_EQ(ticks.size(), lesson == 15 ? 17u : 15u);
        const auto all = Flat(ticks);
        EXPECT_EQ(Count(all, DemoActionKind::CheckText, QStringLiteral("chkLst")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnStart")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), 1);
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::SetText) {
                // edtY takes the start year and edtM1 the fixed first month 1; any other text
                // field the lesson fills must hold the start month 12. For a set that starts in
                // December the range is thus 1 to 12.
                const bool year = a.control == QStringLiteral("edtY");
                const bool from = a.control == QStringLiteral("edtM1");
                EXPECT_EQ(a.text, year   ? QStringLiteral("2026")
                                  : from ? QStringLiteral("1")
                                         : QStringLiteral("12"))
                    << a.control.toStdString();
            }
        }
    }
}

TEST(DemoLessons, PeriodEndWithoutASpreadsheetProgramLeavesItsWindowOpen) {
    DemoEngine engine;
    FakeWorld world;
    // The last argument says that no program for workbooks is available. The lesson then shows its
    // message, confirms it and ends without pressing btnStart or btnClose.
    engine.Start(16, world.zt, false, false);
    const auto ticks = RunLesson(engine, world);
    const auto all = Flat(ticks);
    ASSERT_EQ(Count(all, DemoActionKind::ShowMessage), 1);
    EXPECT_EQ(Count(all, DemoActionKind::Confirm), 1);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnStart")), 0);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 0);
    EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
}

TEST(DemoLessons, BalanceTableWalksFilterAndEveryFormat) {
    struct Case {
        const char* label;
        int gridRows;
        int filtRow;
        int filters;  // the filter opened
        int formats;  // formats shown
        // The button that leaves the filter: btnYes when 1122 was found in the list, btnNo when it
        // was not. Empty means that no filter is opened.
        QString filterButton;
    };
    const Case cases[] = {
        {"full", 20, 3, 1, 7, QStringLiteral("btnYes")},
        {"no 1122 in the filter", 20, -1, 1, 7, QStringLiteral("btnNo")},
        {"3 rows: no filter", 3, 3, 0, 0, QString()},
    };
    for (const Case& c : cases) {
        DemoEngine engine;
        FakeWorld world;
        // Reaches the lesson through RowCount, since rowsOf is not set. With 20 rows the lesson
        // opens the filter once and shows seven formats; with 3 rows it does neither.
        world.gridRows = c.gridRows;
        world.filtRow = c.filtRow;
        engine.Start(34, world.zt, true, true);
        const auto all = Flat(RunLesson(engine, world));
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnFilt")), c.filters)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::SetItemIndex, QStringLiteral("rdoGrpGS")), c.formats)
            << c.label;
        // The guard is needed because Count takes an empty control as "any control" and would
        // count every click of the lesson.
        if (!c.filterButton.isEmpty()) {
            EXPECT_EQ(Count(all, DemoActionKind::Click, c.filterButton), 1) << c.label;
        }
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("lstZT")), 3) << c.label;
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson) << c.label;
    }
}

TEST(DemoLessons, WholeProcessRunsItsFifteenSubSteps) {
    DemoEngine engine;
    FakeWorld world;
    int row = 1;
    for (const DemoKm& km : DemoKmCodes()) {
        world.rows[km.code] = row++;
    }
    world.accounts = {QStringLiteral("1002")};
    // Started without a set, as the process creates it on the way. The name checked at the end can
    // therefore only have come from FindZt.
    engine.Start(2, {}, false, true);
    std::vector<int> subSteps;
    while (engine.State().running) {
        // Taken before each tick and only when it changes, so a sub-step that lasts many ticks
        // gives one entry. 16 appears because the engine is still running when the fifteenth
        // sub-step has passed on; the lesson ends from there.
        if (subSteps.empty() || subSteps.back() != engine.State().subStep) {
            subSteps.push_back(engine.State().subStep);
        }
        engine.Tick(world);
    }
    EXPECT_EQ(subSteps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(engine.State().zt.db, QStringLiteral("cw1.mdb"));  // looked up after creation
}

// ---- the topic lessons ----

// The index of the first action of that kind and control, or -1.
int IndexOf(const std::vector<DemoAction>& all, DemoActionKind kind, const QString& control = {}) {
    // Positions refer to the flattened list, so comparing two results compares the order of two
    // actions. As in Count, an empty control matches any and the window is ignored.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == kind && (control.isEmpty() || all[i].control == control)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
// The same search from the end. The condition tests i before lowering it, so the body sees size -
// 1 down to 0, and an empty list gives -1 without entering the loop although i is unsigned.
int LastIndexOf(const std::vector<DemoAction>& all, DemoActionKind kind,
                const QString& control = {}) {
    for (size_t i = all.size(); i-- > 0;) {
        if (all[i].kind == kind && (control.isEmpty() || all[i].control == control)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(DemoLessons, QuickReportWritesTheNineItemsAndShowsTheResultOnceAtTheEnd) {
    for (const bool listed : {true, false}) {
        DemoEngine engine;
        FakeWorld world;
        // Row 0 means that the report file is in the list, -1 that it is not. In the second case
        // the lesson has to make it, which shows as one MakeQuickReport action; everything after
        // that is the same.
        world.listRows[DemoQtBBFile] = listed ? 0 : -1;
        engine.Start(33, world.zt, true, true);
        const auto ticks = RunLesson(engine, world);
        // 27 ticks of preparation, 21 for each of the nine items, the closing three.
        EXPECT_EQ(ticks.size(), 219u) << listed;
        const auto all = Flat(ticks);
        EXPECT_EQ(Count(all, DemoActionKind::MakeQuickReport), listed ? 0 : 1) << listed;
        EXPECT_EQ(Count(all, DemoActionKind::SelectText, QStringLiteral("ListBox1")), 1) << listed;
        // Ten openings and ten saves for nine items: the introduction in the preparation takes one
        // of each, and each item one more. Only the items are generated, so btnRun is pressed nine
        // times.
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnDesign")), 10);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnRun")), 9);
        EXPECT_EQ(Count(all, DemoActionKind::SessionSave), 10);
        // Shown once, after the last generation, before the window closes.
        ASSERT_EQ(Count(all, DemoActionKind::SessionShow), 1);
        const int shown = IndexOf(all, DemoActionKind::SessionShow);
        EXPECT_GT(shown, LastIndexOf(all, DemoActionKind::Click, QStringLiteral("btnRun")));
        EXPECT_LT(shown, IndexOf(all, DemoActionKind::Click, QStringLiteral("btnClose")));
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);

        // The workbook as the cell writes leave it after the emptying before item 1.
        std::map<std::pair<int, int>, QString> cells;
        int clears = 0;
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::SessionClear) {
                EXPECT_EQ(a.control, QStringLiteral("QtBBExcelApp"));
                // Drops everything written so far, so the introduction does not count among the
                // cells checked below.
                cells.clear();
                ++clears;
            } else if (a.kind == DemoActionKind::SessionSetCell) {
                // For a cell write, value is the row and col the column, both from 1: {7, 5} is
                // the cell E7.
                cells[{a.value, a.col}] = a.text;
            }
        }
        EXPECT_EQ(clears, 2);
        EXPECT_EQ(cells.size(), 25u);  // 26 writes, E7 written twice
        EXPECT_EQ((cells[{3, 3}]), QStringLiteral("?cw(1002,6)"));
        // Row 7: label, name series, amount series (over item 6's note), note.
        EXPECT_EQ((cells[{7, 3}]), QStringLiteral("?辅助科目名称序列(单位)"));
        EXPECT_EQ((cells[{7, 4}]), QStringLiteral("?辅助科目金额序列(1122,6)"));
        EXPECT_EQ((cells[{7, 5}]),
                  QStringLiteral("←取出会计代码为 1122 下的辅助科目的余额，会有多行"));
        EXPECT_EQ((cells[{13, 4}]), QStringLiteral("?辅助科目金额序列(2202,6)"));
    }
}

TEST(DemoLessons, QuickReportWritesTheIntroductionBeforeTheItems) {
    DemoEngine engine;
    FakeWorld world;
    world.listRows[DemoQtBBFile] = 0;
    engine.Start(33, world.zt, true, true);
    std::vector<DemoActions> ticks;
    // Stops after the preparation, while the lesson is still running, so that the list holds the
    // introduction and nothing of the nine items.
    for (int i = 0; i < 27; ++i) {
        ticks.push_back(engine.Tick(world));
    }
    const auto all = Flat(ticks);
    QStringList intro;
    for (const DemoAction& a : all) {
        if (a.kind == DemoActionKind::SessionSetCell) {
            // The introduction stands in column B throughout; a line in another column would be a
            // misplaced write.
            EXPECT_EQ(a.col, 2);
            intro << a.text;
        }
    }
    // Fatal, because first() and last() below need a list that is not empty.
    ASSERT_EQ(intro.size(), 6);
    EXPECT_EQ(intro.first(), QStringLiteral("做报表有两种方法："));
    EXPECT_EQ(intro.last(), QStringLiteral("下面将真正开始演示！"));
    EXPECT_EQ(Count(all, DemoActionKind::SessionColumnWidth), 5);
    EXPECT_EQ(Count(all, DemoActionKind::SessionRowHeight), 17);
    EXPECT_EQ(all.back().kind, DemoActionKind::SessionQuit);  // tick 27
    EXPECT_EQ(ticks[7][0].text, QString());                   // the demo set in cmbZT
    EXPECT_EQ(ticks[8][1].text, QStringLiteral("2024"));
}

TEST(DemoLessons, ExportAndQuickReportWithoutAProgramLeaveTheirWindowsOpen) {
    for (const int lesson : {32, 33}) {
        DemoEngine engine;
        FakeWorld world;
        // The last two arguments of Start are what the test is about: the fourth, false, says that
        // there is no program for workbooks, so the lesson stops at the message.
        engine.Start(lesson, world.zt, true, false);
        const auto all = Flat(RunLesson(engine, world));
        ASSERT_EQ(Count(all, DemoActionKind::ShowMessage), 1) << lesson;
        // Indexing is in range here since the fatal check above has made sure that the message
        // exists; IndexOf would otherwise give -1.
        EXPECT_EQ(all[IndexOf(all, DemoActionKind::ShowMessage)].text, DemoNoXlsText());
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), 1) << lesson;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 0) << lesson;
        EXPECT_EQ(Count(all, DemoActionKind::MakeQuickReport), 0) << lesson;
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson) << lesson;
    }
}

TEST(DemoLessons, ExportTicksTheBooksIntoItsOwnFolderAndConfirmsUpToThreeBoxes) {
    struct Case {
        const char* label;
        int boxes;
        int confirmed;
    };
    const Case cases[] = {{"none", 0, 0}, {"two", 2, 2}, {"five: three confirmed", 5, 3}};
    for (const Case& c : cases) {
        DemoEngine engine;
        FakeWorld world;
        world.boxesUp = c.boxes;
        engine.Start(32, world.zt, true, true);
        const auto ticks = RunLesson(engine, world);
        // Each confirmed box takes one tick more. With five boxes up the lesson confirms three and
        // goes on, which makes 29 + 3 = 32 ticks.
        EXPECT_EQ(ticks.size(), static_cast<size_t>(29 + c.confirmed)) << c.label;
        const auto all = Flat(ticks);
        EXPECT_EQ(Count(all, DemoActionKind::ConfirmIfUp), c.confirmed) << c.label;
        // A set, so the order in which the boxes are ticked does not matter and a repeated one
        // would count once.
        std::set<QString> checked;
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::SetChecked) {
                EXPECT_EQ(a.value, 1);
                checked.insert(a.control);
            }
            if (a.kind == DemoActionKind::SetText && a.control == QStringLiteral("lblDir")) {
                EXPECT_EQ(a.text, DemoExportDir());
            }
        }
        EXPECT_EQ(checked,
                  (std::set<QString>{"chkPZ", "chkZZ", "chkMX1", "chkMx2", "chkRjz", "chkBB"}))
            << c.label;
        // The earlier workbooks go while the format dialog is open, before the export starts.
        const int removed = IndexOf(all, DemoActionKind::RemoveDemoExports);
        // Fatal, because -1 would index before the start of the list. The action reuses its number
        // fields: value carries the year 2024 and col the 1 of the demo set.
        ASSERT_GE(removed, 0);
        EXPECT_EQ(all[removed].value, 2024);
        EXPECT_EQ(all[removed].col, 1);
        EXPECT_GT(removed, IndexOf(all, DemoActionKind::Click, QStringLiteral("btnSetFormat")));
        EXPECT_LT(removed, IndexOf(all, DemoActionKind::Click, QStringLiteral("btnNO")));
        EXPECT_LT(removed, IndexOf(all, DemoActionKind::Click, QStringLiteral("btnStart")));
        const int message = IndexOf(all, DemoActionKind::ShowMessage);
        ASSERT_GE(message, 0);
        EXPECT_EQ(all[message].text, DemoExportDoneText(DemoExportDir()));
        // The confirmation must be the very next action, so nothing is done in the export window
        // while the message is up.
        EXPECT_EQ(all[message + 1].kind, DemoActionKind::Confirm);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
    }
}

// Runs the lesson as RunLesson does, each run that a click on `button` starts going on for
// `runTicks` ticks after the click (the window's events, and so the ticks, run meanwhile); the
// actions of every tick, the number of runs, and the actions performed while a run went on.
struct LongRuns {
    std::vector<DemoActions> ticks;
    int runs = 0;
    std::vector<DemoAction> during;
};
LongRuns RunLessonWithLongRuns(int lesson, const QString& button, int runTicks, int boxes) {
    DemoEngine engine;
    FakeWorld world;
    world.listRows[DemoQtBBFile] = 0;
    world.boxesUp = boxes;
    int left = 0;  // the ticks the current run still goes on for
    // Captures `left` by reference, so the answer follows the countdown below. With runTicks 0 it
    // is never true, and the button reads as enabled right after the click.
    world.runGoesOn = [&](const QString& b) { return b == button && left > 0; };
    engine.Start(lesson, world.zt, true, true);
    LongRuns result;
    for (int i = 0; i < 4000 && engine.State().running; ++i) {
        // Sampled before the tick, so the tick with the click itself does not count as part of the
        // run. After a click with runTicks 12 the next twelve ticks find the button disabled, and
        // the thirteenth finds it enabled.
        const bool during = left > 0;
        result.ticks.push_back(engine.Tick(world));
        // The countdown comes before the search for clicks. In the other order, a click in this
        // very tick would start a run already one tick shorter.
        if (during) {
            --left;
            result.during.insert(result.during.end(), result.ticks.back().begin(),
                                 result.ticks.back().end());
        }
        for (const DemoAction& a : result.ticks.back()) {
            if (a.kind == DemoActionKind::Click && a.control == button) {
                left = runTicks;
                ++result.runs;
            }
        }
    }
    return result;
}

// The export (lesson 32) and the quick report's generation (33) let the window's events run
// while they write, and with them the lesson's ticks: however many ticks a run lasts, the lesson
// does nothing during it but confirm the export's boxes, and then goes on as after a run that
// ended at once.
TEST(DemoLessons, ExportAndQuickReportWaitForTheirRunsToEnd) {
    struct Case {
        const char* label;
        int lesson;
        QString button;
        int runs;   // the runs the lesson starts
        int boxes;  // boxes of the export, up during its run
    };
    const Case cases[] = {
        {"export", 32, QStringLiteral("btnStart"), 1, 0},
        {"export with two boxes", 32, QStringLiteral("btnStart"), 1, 2},
        {"quick report", 33, QStringLiteral("btnRun"), 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The baseline: the same lesson with runs that end at once, against which the one with
        // twelve-tick runs is compared.
        const LongRuns quick = RunLessonWithLongRuns(c.lesson, c.button, 0, c.boxes);
        const LongRuns slow = RunLessonWithLongRuns(c.lesson, c.button, 12, c.boxes);
        EXPECT_EQ(quick.runs, c.runs);
        EXPECT_EQ(slow.runs, c.runs);
        for (const DemoAction& a : slow.during) {
            // Focus is allowed besides the box confirmations because it changes nothing in the
            // window; any other action here would mean that the lesson did not wait.
            EXPECT_TRUE(a.kind == DemoActionKind::ConfirmIfUp || a.kind == DemoActionKind::Focus)
                << "acts while the run goes on: " << static_cast<int>(a.kind) << ' '
                << a.control.toStdString();
        }
        EXPECT_GT(slow.ticks.size(), quick.ticks.size());
        const auto all = Flat(slow.ticks);
        // Waiting adds only ticks without actions, and flattening removes these, so both runs must
        // give the same list although the slow one took more ticks.
        EXPECT_EQ(all, Flat(quick.ticks));
        EXPECT_EQ(Count(all, DemoActionKind::ConfirmIfUp), c.boxes);
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
    }
}

TEST(DemoLessons, OtherPlacesCloseBothMenusAndChooseTheLastInputMethod) {
    struct Case {
        const char* label;
        int imeCount;
        int bookRow;  // the depreciation workbook in lstXls, -1 when absent
    };
    const Case cases[] = {
        {"three input methods, the workbook there", 3, 2},
        {"no input method, no workbook", 0, -1},
    };
    for (const Case& c : cases) {
        DemoEngine engine;
        FakeWorld world;
        world.itemCount = c.imeCount;
        // Set explicitly to -1 in the second case, as an unnamed text would be found at the
        // default row 3.
        world.listRows[QStringLiteral("通用固定资产折旧计算表.xlsx")] = c.bookRow;
        engine.Start(39, world.zt, false, true);
        const auto ticks = RunLesson(engine, world);
        EXPECT_EQ(ticks.size(), 40u) << c.label;
        const auto all = Flat(ticks);
        // A vector and not a set: the voucher window's menu has to close before the other one.
        std::vector<QString> closed;
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::CloseWindow) {
                closed.push_back(a.window);
            }
        }
        EXPECT_EQ(closed, (std::vector<QString>{"PzSrOtherMenu", "JcKjFzOtherMenu"})) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnOther")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::SelectHandler, QStringLiteral("cmbZT")), 2);
        const int ime = IndexOf(all, DemoActionKind::SetItemIndex, QStringLiteral("cmbIME"));
        // With three input methods the last has index 2. With none there is no valid index, so the
        // lesson must leave the list alone instead of sending -1.
        if (c.imeCount > 0) {
            ASSERT_GE(ime, 0);
            EXPECT_EQ(all[ime].value, c.imeCount - 1);
        } else {
            EXPECT_EQ(ime, -1);
        }
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnConfirm")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("Image5")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("lstXls")),
                  c.bookRow >= 0 ? 1 : 0)
            << c.label;
        // Voucher entry, the chart and the workbooks window closed by their 退出.
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 3);
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
    }
}

// ---- lesson 14 ----

// A world in which the pickers list every sample account and item, and the voucher grid shows
// the attribute of the account of the line being entered (`attrs`, by account code; "0" where
// missing).
struct PzSrWorld {
    // World and engine live together because the grid's answers depend on how far the engine has
    // got.
    FakeWorld world;
    DemoEngine engine;
    std::map<QString, QString> attrs = {
        {QStringLiteral("1001"), QStringLiteral("1")},
        {QStringLiteral("1002"), QStringLiteral("1")},
        {QStringLiteral("1122"), QStringLiteral("7")},
        {QStringLiteral("2202"), QStringLiteral("7")},
        {QStringLiteral("1405"), QStringLiteral("4")},
        {QStringLiteral("5001"), QStringLiteral("4")},
    };
    PzSrWorld() {
        int row = 1;
        for (const DemoPzLine& line : DemoPzLines()) {
            // Codes and items recur in the sample lines, and emplace keeps the row of the first
            // one. The counter moves on all the same, which leaves gaps but gives no two texts the
            // same row.
            world.rows.emplace(line.kjdm, row++);
            if (!line.fz.isEmpty()) {
                world.rows.emplace(line.fz, row++);
            }
        }
        // The lambda holds `this`, so the object has to stay where it was built; a copy would
        // still read the engine and the attributes of the original. That is why the tests pass it
        // by reference.
        world.cell = [this](int col, int) {
            const DemoPzLine& line = DemoPzLines()[static_cast<size_t>(engine.State().lineNo - 1)];
            const auto found = attrs.find(line.kjdm);
            // Column 7 carries the attribute. Every other column reads "0", as does column 7 for
            // an account without an entry in `attrs`.
            return col == 7 && found != attrs.end() ? found->second : QStringLiteral("0");
        };
    }
    // The month has to be set before Start, which is handed the set. With 1, the default, it
    // equals the start month and each save needs one confirmation.
    std::vector<DemoAction> Run(int jzMonth = 1) {
        world.zt.jzMonth = jzMonth;
        engine.Start(14, world.zt, false, true);
        return Flat(RunLesson(engine, world));
    }
};

// Unlike Count it also compares the window, and an empty control here matches only an action
// without a control. Each comparison adds 0 or 1.
int CountIn(const std::vector<DemoAction>& all, DemoActionKind kind, const QString& window,
            const QString& control) {
    int n = 0;
    for (const DemoAction& a : all) {
        n += a.kind == kind && a.window == window && a.control == control;
    }
    return n;
}

// Voucher window, account picker, item picker and quantity dialog. Names such as btnSave,
// btnConfirm and btnCancel occur in more than one of them, so the tests below count by window.
const QString kPzSrW = QStringLiteral("frmPzSr");
const QString kKmW = QStringLiteral("frmSelectKm2");
const QString kFzW = QStringLiteral("frmSelect2");
const QString kSlW = QStringLiteral("frmPzSr2");

TEST(DemoLessons, SampleVouchersBalance) {
    std::map<int, std::pair<qint64, qint64>> totals;
    for (const DemoPzLine& line : DemoPzLines()) {
        // Indexing a new voucher number creates a pair of zeros, and the references add straight
        // into it. The amounts must be whole numbers, since toLongLong turns any other text into
        // 0.
        auto& [debit, credit] = totals[line.pz];
        (line.side == 0 ? debit : credit) += line.je.toLongLong();
        // Holds in both directions: a line on 1405 or 5001 has a quantity, and no other line does.
        // The quantity dialog counts in the tests below depend on it.
        EXPECT_EQ(!line.sl.isEmpty(),
                  line.kjdm == QStringLiteral("1405") || line.kjdm == QStringLiteral("5001"));
    }
    EXPECT_EQ(DemoPzLines().size(), 13u);
    const std::map<int, std::pair<qint64, qint64>> expected = {
        {1, {30000, 30000}}, {2, {1250000, 1250000}}, {3, {2008500, 2008500}}, {4, {5600, 5600}}};
    EXPECT_EQ(totals, expected);
    // Letters map to the key of their capital, since a key code knows no case; digits map to
    // themselves.
    EXPECT_EQ(DemoCharToVKey(u'k'), 'K');
    EXPECT_EQ(DemoCharToVKey(u'7'), '7');
}

TEST(DemoLessons, VoucherEntryEntersTheFourVouchersLineByLine) {
    PzSrWorld pz;
    const auto all = pz.Run();
    EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
    EXPECT_EQ(pz.engine.State().pzNo, 4);
    EXPECT_EQ(pz.engine.State().lineNo, 13);
    // btnAdd1 starts a voucher with its first line and btnAdd2 adds each further one, so 4 + 9
    // clicks make the 13 sample lines.
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnAdd1")), 4);
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnAdd2")), 9);
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnSave")), 4);
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnClose")), 1);
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnCancel")), 0);
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kKmW, QStringLiteral("btnConfirm")), 13);
    // Items on every line but 2221001 and 5602006; the quantity dialog on the four goods lines.
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kFzW, QStringLiteral("btnConfirm")), 11);
    EXPECT_EQ(CountIn(all, DemoActionKind::Click, kSlW, QStringLiteral("btnSave")), 4);
    EXPECT_EQ(Count(all, DemoActionKind::Confirm), 4);  // one box a save
    // The header accepted by Enter pressed and released, five a voucher.
    int enters = 0;
    for (const DemoAction& a : all) {
        enters +=
            a.kind == DemoActionKind::PostKey && a.window == kPzSrW && a.value == Qt::Key_Return;
    }
    // One Enter in the voucher window outside the vouchers, then five for each of the four, 21 in
    // all.
    EXPECT_EQ(enters, 1 + 4 * 5);
    // Every amount in its side's column, the quantities in the dialog.
    std::vector<std::pair<int, QString>> amounts;
    QStringList quantities;
    for (const DemoAction& a : all) {
        // Columns 4 and 5 are debit and credit. Cells further left hold other parts of the line
        // and must not be taken for amounts.
        if (a.kind == DemoActionKind::GridSetCell && a.col >= 4) {
            amounts.emplace_back(a.col, a.text);
        } else if (a.kind == DemoActionKind::SetText && a.control == QStringLiteral("edtSL")) {
            quantities << a.text;
        }
    }
    ASSERT_EQ(amounts.size(), 13u);
    for (size_t i = 0; i < amounts.size(); ++i) {
        const DemoPzLine& line = DemoPzLines()[i];
        // Side 0 is debit and goes to column 4, the other side to column 5. The comparison by
        // index also proves that the lines are entered in the order of the sample.
        EXPECT_EQ(amounts[i], std::make_pair(line.side == 0 ? 4 : 5, line.je)) << i;
    }
    EXPECT_EQ(quantities, (QStringList{QStringLiteral("1000"), QStringLiteral("2000"),
                                       QStringLiteral("800"), QStringLiteral("1000")}));
}

TEST(DemoLessons, VoucherEntryTypesCodesButNotForTheSameAccountAgain) {
    PzSrWorld pz;
    // Starts and runs the lesson by hand instead of through Run, because the search below goes
    // tick by tick.
    const auto ticks = [&] {
        pz.engine.Start(14, pz.world.zt, false, true);
        return RunLesson(pz.engine, pz.world);
    }();
    // The typed code's key-ups between each account picker's opening and its confirmation.
    QStringList typed;
    QString current;
    bool inPicker = false;
    for (const DemoActions& tick : ticks) {
        for (const DemoAction& a : tick) {
            if (a.kind == DemoActionKind::PostKey && a.window == kPzSrW && a.value == Qt::Key_F5 &&
                !inPicker && typed.size() < 13 && current.isEmpty()) {
                inPicker = true;
            } else if (a.kind == DemoActionKind::PostKeyUp && a.window == kKmW) {
                // Collects key-ups and not key-downs, so a character counts once. QChar turns the
                // key code back into its letter or digit.
                current += QChar(a.value);
            } else if (a.kind == DemoActionKind::Click && a.window == kKmW) {
                // The click that confirms the picker closes one code. When the line has the same
                // account as the line before, nothing was typed and an empty string is recorded,
                // as for the fourth line, the second one in a row on KCSP.
                typed << current;
                current.clear();
                inPicker = false;
            }
        }
    }
    EXPECT_EQ(typed, (QStringList{QStringLiteral("KCXJ"), QStringLiteral("1002"),
                                  QStringLiteral("KCSP"), QString(), QStringLiteral("YFZK"),
                                  QStringLiteral("1002"), QStringLiteral("YSZK"), QString(),
                                  QStringLiteral("ZYYWS"), QString(), QStringLiteral("YJSFY"),
                                  QStringLiteral("GLFYBG"), QStringLiteral("KCXJ")}));
}

TEST(DemoLessons, VoucherEntryBranches) {
    struct Case {
        const char* label;
        // The month given to the set before the start; its start month stays 1, so 1 means equal
        // and 3 means different.
        int jzMonth;
        std::function<void(PzSrWorld&)> setUp;
        // Expected clicks on btnSave of the voucher window, confirmed boxes, saves of the quantity
        // dialog, and clicks on btnCancel of the voucher window. An abandoned voucher adds one
        // box: with 1405 missing, one save and the abandonment give 2.
        int saves, confirms, quantityDialogs, cancels;
    };
    const std::vector<Case> cases = {
        // The start month is not the bookkeeping month: each save gets its second Enter.
        {"other bookkeeping month", 3, [](PzSrWorld&) {}, 4, 8, 4, 0},
        // 1405 without its attribute: the two lines take the branch without an item, no dialog.
        {"1405 without attribute", 1, [](PzSrWorld& pz) { pz.attrs.erase(QStringLiteral("1405")); },
         4, 4, 2, 0},
        // 1405 not in the picker: voucher 1 saved, voucher 2 abandoned, the lesson ends.
        {"account missing", 1, [](PzSrWorld& pz) { pz.world.rows.erase(QStringLiteral("1405")); },
         1, 2, 0, 1},
        // The bank item missing from the item picker: abandoned on voucher 1's second line.
        {"item missing", 1, [](PzSrWorld& pz) { pz.world.rows.erase(QStringLiteral("城西支行")); },
         0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        PzSrWorld pz;
        // Has to come before Run, since the lesson reads rows and attributes as it goes. Without
        // the attribute of 1405 only the two lines on 5001 still open the quantity dialog.
        c.setUp(pz);
        const auto all = pz.Run(c.jzMonth);
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson) << c.label;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnSave")), c.saves)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), c.confirms) << c.label;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kSlW, QStringLiteral("btnSave")),
                  c.quantityDialogs)
            << c.label;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnCancel")),
                  c.cancels)
            << c.label;
        // Either picker may be the one that was left, so the two counts are added and must give
        // one.
        if (c.cancels > 0) {
            // The picker is left with its cancel, the voucher window stays open.
            EXPECT_EQ(CountIn(all, DemoActionKind::Click, kKmW, QStringLiteral("btnCancel")) +
                          CountIn(all, DemoActionKind::Click, kFzW, QStringLiteral("btnCancel")),
                      1)
                << c.label;
            EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnClose")), 0)
                << c.label;
        }
    }
}

TEST(DemoLessons, VoucherEntryAsSubStepPassesOn) {
    PzSrWorld pz;
    // Makes the lesson give up on its second voucher, at the first line that needs 1405.
    pz.world.rows.erase(QStringLiteral("1405"));
    // Runs the voucher lesson as sub-step 1 of a small lesson of its own; the last argument tells
    // it that it is part of a larger one. The second branch puts the sub-step it was reached with
    // into the action's value, where the check can read it.
    pz.engine.SetLesson(97, [](DemoState& s, DemoWorld& w, DemoActions& out) {
        if (s.subStep == 1) {
            DemoLessonPzSr(s, w, out, true);
        } else {
            out.push_back({DemoActionKind::EndLesson, {}, {}, {}, s.subStep});
        }
    });
    pz.engine.Start(97, pz.world.zt, false, true);
    const auto all = Flat(RunLesson(pz.engine, pz.world));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().value, 2);  // the abandoned voucher leads on to the next sub-step
}

// ---- lesson 31 ----

TEST(DemoLessons, ModifyRaisesTheFirstLineAndItsCounterLineThenChecksAndClosesAgain) {
    struct Case {
        const char* label;
        int gridRows;
        std::map<std::pair<int, int>, QString> cells;  // (col, row) -> text
        // Compared with the start month 1: with 2 the save takes two confirmations, with 1 it
        // takes one.
        int jzMonth;
        std::vector<std::tuple<int, int, QString>> typed;  // (col, row, amount)
        int quantityDialogs;
        int confirms;
    };
    // The first line with an amount goes up by 111, and the counter line gets the same new amount:
    // 30000 becomes 30111, and 1,000.5, read with its comma, becomes 1111.5. The confirmations are
    // those of the save, then one for the check and one for the period end, so 2 + 1 + 1 for the
    // first voucher.
    const std::vector<Case> cases = {
        {"voucher 1",
         3,
         {{{4, 1}, QStringLiteral("30000")},
          {{5, 1}, QStringLiteral("0")},
          {{4, 2}, QStringLiteral("0.00")},
          {{5, 2}, QStringLiteral("30000")}},
         2,
         {{4, 1, QStringLiteral("30111")}, {5, 2, QStringLiteral("30111")}},
         0,
         2 + 1 + 1},
        // Credit first; the counter line is the first later debit line; a quantity line gets
        // its dialog; the start month is the bookkeeping month (one Enter).
        {"credit first, quantity",
         4,
         {{{4, 1}, QString()},
          {{5, 1}, QStringLiteral("1,000.5")},
          {{7, 1}, QStringLiteral("4")},
          {{4, 2}, QString()},
          {{4, 3}, QStringLiteral("1000.5")}},
         1,
         {{5, 1, QStringLiteral("1111.5")}, {4, 3, QStringLiteral("1111.5")}},
         1,
         1 + 1 + 1},
        // No voucher in the month: nothing changed or saved, the check and period end follow.
        {"no voucher", 2, {}, 2, {}, 0, 1 + 1},
    };
    for (const Case& c : cases) {
        DemoEngine engine;
        FakeWorld world;
        world.gridRows = c.gridRows;
        // A cell that is not listed reads "0", while some listed ones are empty or "0.00". The
        // lesson has to take all three as "no amount" to find the right line.
        world.cell = [&](int col, int row) {
            const auto found = c.cells.find({col, row});
            return found == c.cells.end() ? QStringLiteral("0") : found->second;
        };
        world.zt.jzMonth = c.jzMonth;
        engine.Start(31, world.zt, true, true);
        std::vector<int> subSteps;
        std::vector<DemoAction> all;
        while (engine.State().running) {
            if (subSteps.empty() || subSteps.back() != engine.State().subStep) {
                subSteps.push_back(engine.State().subStep);
            }
            const DemoActions tick = engine.Tick(world);
            all.insert(all.end(), tick.begin(), tick.end());
        }
        // All four sub-steps are passed even when there is no voucher to change, so the check and
        // the period end still run.
        EXPECT_EQ(subSteps, (std::vector<int>{1, 2, 3, 4})) << c.label;
        std::vector<std::tuple<int, int, QString>> typed;
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::GridSetCell) {
                // For a grid write, value is the row, which gives the same column, row, text order
                // as the table above.
                typed.emplace_back(a.col, a.value, a.text);
            }
        }
        EXPECT_EQ(typed, c.typed) << c.label;
        // One changed voucher is saved once, however many of its lines were typed; without a
        // voucher neither btnModi nor btnSave is pressed.
        const int saves = c.typed.empty() ? 0 : 1;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnModi")), saves)
            << c.label;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnSave")), saves)
            << c.label;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kSlW, QStringLiteral("btnSave")),
                  c.quantityDialogs)
            << c.label;
        EXPECT_EQ(CountIn(all, DemoActionKind::Click, kPzSrW, QStringLiteral("btnClose")), 1)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), c.confirms) << c.label;
        // One start for the check and one for the period end.
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnStart")), 2) << c.label;
    }
}

// The quantity dialog works out the unit price as the cursor leaves the quantity, which happens
// only in the active window, and a dialog becomes active when the window system says so: on a
// busy machine some ticks after it opened.  Lessons 14 and 31 type into it only once it is
// active, and then do what they do when it is active at once.  A dialog that never becomes
// active delays them by a bounded number of ticks.
TEST(DemoLessons, TheQuantityDialogIsWorkedInOnlyOnceItIsActive) {
    struct Case {
        const char* label;
        int lateBy;  // the Active queries of each opened dialog answered "not yet"
    };
    // 100000 is far more than the 4000 ticks of the loop use up, so that dialog never becomes
    // active. In this case the lesson has to give up waiting and still finish.
    const Case cases[] = {{"active at once", 0}, {"active 7 ticks late", 7}, {"never", 100000}};
    auto run = [](int lesson, int lateBy, std::vector<DemoAction>* whileInactive) {
        PzSrWorld pz;
        pz.world.zt.jzMonth = 2;
        if (lesson == 31) {
            pz.world.gridRows = 4;
            pz.world.cell = [](int col, int row) {
                if (col == 7 && row == 1) {
                    return QStringLiteral("4");
                }
                return col == 5 && row == 1 ? QStringLiteral("1000") : QStringLiteral("0");
            };
        }
        int notYet = 0;  // "not yet" answers left for the dialog open now
        bool dialogOpen = false;
        pz.world.active = [&](const QString& window) {
            if (window != kSlW) {
                return true;
            }
            // Each query uses up one "not yet": with 7 left, seven queries get false and the
            // eighth true. After that the count drops below zero, which does no harm, as the next
            // F5 sets it anew. Other windows are active at all times.
            return notYet-- <= 0;
        };
        pz.engine.Start(lesson, pz.world.zt, true, true);
        std::vector<DemoActions> ticks;
        for (int i = 0; i < 4000 && pz.engine.State().running; ++i) {
            // Noted before the tick, because the query inside it lowers the count. While the count
            // is above zero the dialog will answer "not yet" in this tick, so any action on it
            // would come too early.
            const bool inactive = dialogOpen && notYet > 0;
            ticks.push_back(pz.engine.Tick(pz.world));
            for (const DemoAction& a : ticks.back()) {
                if (inactive && a.window == kSlW) {
                    whileInactive->push_back(a);
                }
                // The same key opens the item picker and the quantity dialog, so the wait is armed
                // at both. The second F5 sets it again, which gives the dialog its full delay.
                if (a.kind == DemoActionKind::PostKey && a.value == Qt::Key_F5 &&
                    a.window == kPzSrW) {
                    dialogOpen = true;  // the item picker or the quantity dialog
                    notYet = lateBy;
                } else if (a.kind == DemoActionKind::Click && a.window == kSlW) {
                    dialogOpen = false;
                }
            }
        }
        return ticks;
    };
    for (int lesson : {14, 31}) {
        std::vector<DemoAction> ignored;
        // The run to compare with. Nothing is collected in `ignored`, because with no delay the
        // dialog is never seen as inactive.
        const auto atOnce = run(lesson, 0, &ignored);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "lesson " << lesson << ", " << c.label);
            std::vector<DemoAction> whileInactive;
            const auto ticks = run(lesson, c.lateBy, &whileInactive);
            const auto all = Flat(ticks);
            ASSERT_FALSE(all.empty());
            EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
            // The delay may cost ticks but must not change, add or drop an action, even for a
            // dialog that never becomes active.
            EXPECT_EQ(all, Flat(atOnce));
            // Makes sure that the dialog was really worked in; without it the checks on early
            // actions would pass for a run that never opened one.
            EXPECT_GE(CountIn(all, DemoActionKind::Click, kSlW, QStringLiteral("btnSave")), 1);
            // Leaves out the dialog that never becomes active: there the lesson goes on after its
            // limited wait and so does act in an inactive dialog.
            if (c.lateBy > 0 && c.lateBy < 100) {
                EXPECT_TRUE(whileInactive.empty())
                    << static_cast<int>(whileInactive.front().kind) << ' '
                    << whileInactive.front().control.toStdString();
                EXPECT_GT(ticks.size(), atOnce.size());
            }
        }
    }
}

// ---- lesson 17, the output screens ----

// The actions of one screen of lesson 17 run alone (as the lesson's sub-step `screen`).
std::vector<DemoAction> RunScreen(int screen, FakeWorld& world, bool xlsOk = true) {
    DemoEngine engine;
    engine.Start(17, world.zt, true, xlsOk);
    // Set after Start, so that the lesson begins at the wanted screen instead of the first.
    engine.State().subStep = screen;
    std::vector<DemoAction> all;
    // Leaves as soon as the screen passes on, before the next one can add its actions. The limit
    // of 500 ticks ends a screen that never does, and the check below then fails.
    for (int i = 0; i < 500 && engine.State().running && engine.State().subStep == screen; ++i) {
        const DemoActions tick = engine.Tick(world);
        all.insert(all.end(), tick.begin(), tick.end());
    }
    EXPECT_EQ(engine.State().subStep, screen + 1) << screen;
    return all;
}

TEST(DemoOutputLessons, TheEightScreensOpenInTurnAndCloseAgain) {
    DemoEngine engine;
    FakeWorld world;
    engine.Start(17, world.zt, true, true);
    const auto all = Flat(RunLesson(engine, world));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson);
    EXPECT_FALSE(engine.State().running);
    QStringList icons;
    QStringList closed;
    for (const DemoAction& a : all) {
        if (a.kind == DemoActionKind::Click && a.window == QStringLiteral("frmMain")) {
            icons << a.control;
        }
        // Some screens close by their button and some by CloseWindow. The prefix keeps out the
        // preview and print settings windows, which are closed by CloseWindow as well but belong
        // to a screen.
        if ((a.kind == DemoActionKind::Click && a.control == QStringLiteral("btnClose")) ||
            (a.kind == DemoActionKind::CloseWindow &&
             a.window.startsWith(QStringLiteral("frmSc")))) {
            closed << a.window;
        }
    }
    EXPECT_EQ(icons, (QStringList{"Image1", "Image2", "Image3", "Image4", "Image5", "Image6",
                                  "Image8", "Image11"}));
    EXPECT_EQ(closed, (QStringList{"frmScPz1", "frmScPz4", "frmScJd2", "frmScJdy2", "frmScZz2",
                                   "frmScMxAndFz", "frmScRjz2", "frmScBb"}));
    // Every screen on the demo set's start year.
    for (const DemoAction& a : all) {
        if (a.kind == DemoActionKind::SetText && a.control == QStringLiteral("edtY1")) {
            EXPECT_EQ(a.text, QStringLiteral("2024")) << a.window.toStdString();
        }
    }
    // The voucher statistics show their five lists in order.
    QStringList stats;
    for (const DemoAction& a : all) {
        if (a.kind == DemoActionKind::Click && a.window == QStringLiteral("frmScPz4") &&
            a.control.startsWith(QStringLiteral("rdoXM"))) {
            stats << a.control;
        }
    }
    EXPECT_EQ(stats, (QStringList{"rdoXM2", "rdoXM3", "rdoXM4", "rdoXM5", "rdoXM6"}));
}

TEST(DemoOutputLessons, GeneralLedgerWalksTheUsedAccountsAndPreviewsTheLast) {
    struct Case {
        const char* label;
        int accounts;  // used this year
        // The walk selects rows 1 up to the last and leaves out row 0: four accounts give rows 1,
        // 2 and 3, a single account gives none and no preview either.
        int walked;    // accounts shown by the walk
        int previews;
    };
    const Case cases[] = {
        {"four accounts", 4, 3, 1},
        {"two accounts", 2, 1, 1},
        {"one account: no preview", 1, 0, 0},
        {"none", 0, 0, 0},
    };
    const QString zz = QStringLiteral("frmScZz2");
    for (const Case& c : cases) {
        FakeWorld world;
        // Only the list of accounts is scripted; -1 leaves every other control with its default
        // count.
        world.rowsOf = [&](const QString&, const QString& control) {
            return control == QStringLiteral("chkLstKjdm") ? c.accounts : -1;
        };
        const auto all = RunScreen(5, world);
        std::vector<int> walked;
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::SelectRow && a.control == QStringLiteral("chkLstKjdm")) {
                walked.push_back(a.value);
            }
        }
        std::vector<int> expected;
        for (int i = 1; i <= c.walked; ++i) {
            expected.push_back(i);
        }
        EXPECT_EQ(walked, expected) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnOK")), c.previews)
            << c.label;
        // Each preview leaves two windows to close, the preview itself and its print settings.
        EXPECT_EQ(Count(all, DemoActionKind::CloseWindow), 2 * c.previews) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
        if (c.previews > 0) {
            const int ticked = IndexOf(all, DemoActionKind::CheckRow, QStringLiteral("chkLstKjdm"));
            ASSERT_GE(ticked, 0) << c.label;
            EXPECT_EQ(all[ticked].value, c.accounts - 1) << c.label;  // the last account
            // The preview closed before the print settings, both before the window.
            const int preview = IndexOf(all, DemoActionKind::CloseWindow);
            EXPECT_EQ(all[preview].window, QStringLiteral("frmPreviewZB_top")) << c.label;
            EXPECT_EQ(all[preview + 1].window, QStringLiteral("frmPrintZBSet")) << c.label;
            EXPECT_LT(preview, IndexOf(all, DemoActionKind::Click, QStringLiteral("btnClose")));
            EXPECT_EQ(Count(all, DemoActionKind::SetChecked, QStringLiteral("chkDspYJLJ")), 1);
        }
        // Accounts used this year.
        const int use = IndexOf(all, DemoActionKind::SetItemIndex, QStringLiteral("rdoGrpKjkmUse"));
        ASSERT_GE(use, 0) << c.label;
        EXPECT_EQ(all[use].value, 2) << c.label;
        EXPECT_EQ(all[use].window, zz) << c.label;
    }
}

TEST(DemoOutputLessons, DetailLedgerPreviewsTheFirstGoodsItemOf1405) {
    struct Case {
        const char* label;
        int row1405;  // -1: the set has no 1405
        int items;    // goods items of 1405
        int previews;
    };
    const Case cases[] = {
        {"1405 with items", 2, 3, 1},
        {"no 1405", -1, 3, 0},
        {"1405 without items", 2, 0, 0},
    };
    for (const Case& c : cases) {
        FakeWorld world;
        // Every text but 1405 is absent, so a row above zero can only come from the entry set on
        // the next line.
        world.filtRow = -1;
        world.listRows[QStringLiteral("1405")] = c.row1405;
        world.rowsOf = [&](const QString&, const QString& control) {
            if (control == QStringLiteral("chkLstKjdm")) {
                return 5;
            }
            return control == QStringLiteral("chkLstFzdm") ? c.items : -1;
        };
        const auto all = RunScreen(6, world);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnOK")), c.previews)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::CheckRow, QStringLiteral("chkLstFzdm")), c.previews)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
        const int last = LastIndexOf(all, DemoActionKind::SelectRow, QStringLiteral("chkLstKjdm"));
        ASSERT_GE(last, 0) << c.label;
        // The walk through the five accounts ends on row 4 when 1405 is not there. When it is, the
        // lesson goes on to its row, even if the account then has no items to preview.
        EXPECT_EQ(all[last].value, c.row1405 >= 0 ? c.row1405 : 4) << c.label;
    }
}

TEST(DemoOutputLessons, JournalPreviewsTheLastItemWithMoreThanThreeRows) {
    struct Case {
        const char* label;
        // Only a journal with more than three rows qualifies: of {2, 6, 3} that is item 1. In {5,
        // 2, 9} items 0 and 2 do, and the later one is taken.
        std::vector<int> gridRows;  // the journal's rows for each cash or bank item
        int printed;                // the item ticked and previewed; -1: none
    };
    const Case cases[] = {
        {"second of three", {2, 6, 3}, 1},
        {"the last one found wins", {5, 2, 9}, 2},
        {"none long enough", {3, 2}, -1},
        {"no items", {}, -1},
    };
    for (const Case& c : cases) {
        FakeWorld world;
        // Gives the fake a memory: the grid's row count follows the item selected last. Before the
        // first selection the grid has 1 row, too few to qualify.
        int shown = -1;  // the item whose journal is on the grid
        world.rowsOf = [&](const QString&, const QString& control) {
            if (control == QStringLiteral("lstKjdm")) {
                return 2;
            }
            if (control == QStringLiteral("chkLstFzdm")) {
                return static_cast<int>(c.gridRows.size());
            }
            if (control == QStringLiteral("StringGrid1")) {
                return shown >= 0 ? c.gridRows[shown] : 1;
            }
            return -1;
        };
        // Does not use RunScreen, because the world has to react to the selections between the
        // ticks.
        DemoEngine engine;
        engine.Start(17, world.zt, true, true);
        engine.State().subStep = 7;
        std::vector<DemoAction> all;
        for (int i = 0; i < 500 && engine.State().subStep == 7; ++i) {
            // A selection changes `shown` only after Tick has returned, so the lesson sees the new
            // row count from its next tick on, as it would once the window had redrawn.
            for (const DemoAction& a : engine.Tick(world)) {
                if (a.kind == DemoActionKind::SelectRow &&
                    a.control == QStringLiteral("chkLstFzdm")) {
                    shown = a.value;
                }
                all.push_back(a);
            }
        }
        EXPECT_EQ(engine.State().subStep, 8) << c.label;
        const int ticked = IndexOf(all, DemoActionKind::CheckRow, QStringLiteral("chkLstFzdm"));
        EXPECT_EQ(ticked >= 0 ? all[ticked].value : -1, c.printed) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnOK")),
                  c.printed >= 0 ? 1 : 0)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
    }
}

TEST(DemoOutputLessons, ReportScreenOpensTheFirstWorkbookWhenThereIsOne) {
    for (const int books : {0, 2}) {
        FakeWorld world;
        world.rowsOf = [&](const QString&, const QString& control) {
            return control == QStringLiteral("ListBox1") ? books : -1;
        };
        const auto all = RunScreen(8, world);
        // An empty list offers no workbook to open, so the query button is left alone; the set is
        // still chosen and the window still closed.
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnQuery")), books > 0 ? 1 : 0);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("lstZT")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1);
    }
    // Without a workbook opener: the message, confirmed, and the window left open.
    FakeWorld world;
    // RunScreen also checks that the screen passes on to sub-step 9, so the missing program ends
    // this screen and not the lesson's sequence.
    const auto all = RunScreen(8, world, false);
    EXPECT_EQ(Count(all, DemoActionKind::ShowMessage), 1);
    EXPECT_EQ(Count(all, DemoActionKind::Confirm), 1);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 0);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("lstZT")), 0);
}

}  // namespace
