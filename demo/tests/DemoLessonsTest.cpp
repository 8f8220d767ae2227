#include "demo/DemoLessons.h"

#include <set>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

// A scripted world: grid rows by code, radio item indexes, enabled buttons, items and accounts
// the set holds.
class FakeWorld final : public DemoWorld {
public:
    std::map<QString, int> rows;  // code -> grid row
    int gridRows = 100;
    int treeRows = 3;
    int itemIndex = 0;
    bool addMoreEnabled = false;
    bool ycVisible = false;
    std::set<QString> items;     // names the set holds
    std::set<QString> accounts;  // codes with an attribute
    bool has3001 = true;
    DemoZt zt{true, QStringLiteral("cw1.mdb"), QStringLiteral("示例"), 2024, 1, 1};

    int GridRowOf(const QString&, const QString&, int, const QString& text) override {
        const auto found = rows.find(text);
        return found == rows.end() ? -1 : found->second;
    }
    int RowCount(const QString&, const QString& control) override {
        return control == QStringLiteral("TreeView2") ? treeRows : gridRows;
    }
    int ItemIndex(const QString&, const QString&) override { return itemIndex; }
    int itemCount = 8;
    int ItemCount(const QString&, const QString&) override { return itemCount; }
    int filtRow = 3;
    int ListRowOf(const QString&, const QString&, int, const QString&) override { return filtRow; }
    bool Enabled(const QString&, const QString&) override { return addMoreEnabled; }
    bool Visible(const QString&, const QString&) override { return ycVisible; }
    DemoZt FindZt() override { return zt; }
    bool ZtHasFz(const DemoZt&, const QString& name, int) override { return items.count(name); }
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
    for (int i = 0; i < limit && engine.State().running; ++i) {
        ticks.push_back(engine.Tick(world));
    }
    return ticks;
}

std::vector<DemoAction> Flat(const std::vector<DemoActions>& ticks) {
    std::vector<DemoAction> all;
    for (const DemoActions& tick : ticks) {
        all.insert(all.end(), tick.begin(), tick.end());
    }
    return all;
}

int Count(const std::vector<DemoAction>& all, DemoActionKind kind, const QString& control = {}) {
    int n = 0;
    for (const DemoAction& a : all) {
        if (a.kind == kind && (control.isEmpty() || a.control == control)) {
            ++n;
        }
    }
    return n;
}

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
    engine.RepeatStep();
    engine.Tick(world);
    engine.Tick(world);
    EXPECT_EQ(performed, (std::vector<int>{1, 2, 3, 3, 11}));
}

TEST(DemoLessons, PointerTourMovesThirteenTimesAndEndsAtFifteen) {
    DemoEngine engine;
    FakeWorld world;
    engine.Start(1, {}, false, true);
    const auto ticks = RunLesson(engine, world);
    ASSERT_EQ(ticks.size(), 15u);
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
        DemoZt zt;
        if (exists) {
            zt = world.zt;
        }
        engine.Start(11, zt, false, true);
        const auto ticks = RunLesson(engine, world);
        ASSERT_EQ(ticks.size(), 21u) << exists;
        const auto all = Flat(ticks);
        EXPECT_EQ(ticks[0][0], (DemoAction{DemoActionKind::PointerTo, QStringLiteral("frmMain"),
                                           QStringLiteral("LabelA"), QString()}));
        EXPECT_EQ(ticks[2][0], (DemoAction{DemoActionKind::Click, QStringLiteral("frmMain"),
                                           QStringLiteral("Image1"), QString()}));
        EXPECT_EQ(ticks[3][0].text, DemoZtName);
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
        if (km.code != QStringLiteral("1221")) {  // the chart lacks 1221
            world.rows[km.code] = row++;
        }
    }
    world.itemIndex = 7;                       // 1122, 2202, 2241 are right already
    world.items = {QStringLiteral("甲公司")};  // one item is there already
    engine.Start(12, world.zt, false, true);
    const auto all = Flat(RunLesson(engine, world));
    EXPECT_FALSE(engine.State().running);
    EXPECT_EQ(Count(all, DemoActionKind::SetCurrentCell, QStringLiteral("StrGrd_kj")), 7 + 3);
    EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnModi_kj")), 7);
    EXPECT_EQ(Count(all, DemoActionKind::SetItemIndex, QStringLiteral("rdoGrpSX")), 4);
    // Four saves confirmed for the accounts, nine for the items.
    EXPECT_EQ(Count(all, DemoActionKind::Confirm), 4 + 9);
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
    world.itemIndex = -1;
    engine.Start(12, world.zt, false, true);
    const auto first = Flat(RunLesson(engine, world));
    EXPECT_EQ(Count(first, DemoActionKind::Confirm), 8 + 10);

    // Second run: every attribute right (the scripted index follows each account) and every
    // item there.
    for (const DemoFz& fz : DemoFzItems()) {
        world.items.insert(fz.name);
    }
    DemoEngine again;
    again.Start(12, world.zt, false, true);
    int confirms = 0;
    while (again.State().running) {
        const int item = again.State().itemNo;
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
        world.accounts = {QStringLiteral("1002")};
        world.ycVisible = true;  // a set starting after January gets the month's balance too
        engine.Start(13, world.zt, false, true);
        const auto ticks = RunLesson(engine, world);
        ASSERT_EQ(ticks.size(), 26u);
        const auto all = Flat(ticks);
        EXPECT_EQ(Count(all, DemoActionKind::SetText, QStringLiteral("edtNC1")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::SetText, QStringLiteral("edtYC1")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnSave")), 2);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnCheck")), 1);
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
        world.zt.beginYear = 2026;
        world.zt.beginMonth = 12;
        engine.Start(lesson, world.zt, false, true);
        const auto ticks = RunLesson(engine, world);
        ASSERT_EQ(ticks.size(), lesson == 15 ? 17u : 15u);
        const auto all = Flat(ticks);
        EXPECT_EQ(Count(all, DemoActionKind::CheckText, QStringLiteral("chkLst")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnStart")), 1);
        EXPECT_EQ(Count(all, DemoActionKind::Confirm), 1);
        for (const DemoAction& a : all) {
            if (a.kind == DemoActionKind::SetText) {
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
        world.gridRows = c.gridRows;
        world.filtRow = c.filtRow;
        engine.Start(34, world.zt, true, true);
        const auto all = Flat(RunLesson(engine, world));
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnFilt")), c.filters)
            << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::SetItemIndex, QStringLiteral("rdoGrpGS")), c.formats)
            << c.label;
        if (!c.filterButton.isEmpty()) {
            EXPECT_EQ(Count(all, DemoActionKind::Click, c.filterButton), 1) << c.label;
        }
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("btnClose")), 1) << c.label;
        EXPECT_EQ(Count(all, DemoActionKind::Click, QStringLiteral("lstZT")), 3) << c.label;
        EXPECT_EQ(all.back().kind, DemoActionKind::EndLesson) << c.label;
    }
}

TEST(DemoLessons, WholeProcessRunsItsFirstFourSubSteps) {
    DemoEngine engine;
    FakeWorld world;
    int row = 1;
    for (const DemoKm& km : DemoKmCodes()) {
        world.rows[km.code] = row++;
    }
    world.accounts = {QStringLiteral("1002")};
    engine.Start(2, {}, false, true);
    std::vector<int> subSteps;
    while (engine.State().running) {
        if (subSteps.empty() || subSteps.back() != engine.State().subStep) {
            subSteps.push_back(engine.State().subStep);
        }
        engine.Tick(world);
    }
    EXPECT_EQ(subSteps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(engine.State().zt.db, QStringLiteral("cw1.mdb"));  // looked up after creation
}

}  // namespace
