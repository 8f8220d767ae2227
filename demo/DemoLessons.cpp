/*
 * Turns a tick counter into the demonstration's pointer moves, clicks and typed texts, one small
 * script per lesson. DemoEngine holds the single DemoState: Start resets it, and Tick raises the
 * counter and then calls the running lesson, so a lesson that stores N in s.tick continues at N +
 * 1, and one that lowers the tick by 1 repeats it. Lessons query the windows through DemoWorld and
 * push actions for the caller to carry out. Composite lessons chain scripts by subStep;
 * EndDemoStep clears the working fields between them, while zt, lineNo and pzNo carry over.
 */
#include "demo/DemoLessons.h"
#include "demo/DemoActionBuilders.h"

namespace {

using namespace DemoActionBuilders;

// Actions and queries address a window by these component names. They are plain strings, so the
// compiler does not notice when one no longer matches its window.
const QString kMain = QStringLiteral("frmMain");
const QString kZtAdd = QStringLiteral("frmZtAdd");
const QString kKjFz = QStringLiteral("frmJcKjFz");
const QString kKm2S = QStringLiteral("frmJcKm2S");
const QString kFz2S = QStringLiteral("frmJcFz2S");
const QString kYe2 = QStringLiteral("frmJcYe2");
const QString kPzJc = QStringLiteral("frmPzJc");
const QString kPzQm = QStringLiteral("frmPzQm");
const QString kJdy2 = QStringLiteral("frmScJdy2");
const QString kKmFilt = QStringLiteral("frmKjkmFilt");
const QString kJdy2Set = QStringLiteral("frmScJdy2Set");

// Opening a launcher command: pointer to the category label, to the icon, click the icon.  True
// when `tick` is one of the three.
bool OpenCommand(int tick, const QString& category, const QString& icon, DemoActions& out) {
    // Callers return when this is true, so their own switches begin at tick 4. The icon name alone
    // does not tell the commands apart: Image1 is used under LabelA, LabelB and LabelC, which is
    // why the category is pointed at first.
    switch (tick) {
        case 1:
            out.push_back(PointerTo(kMain, category));
            return true;
        case 2:
            out.push_back(PointerTo(kMain, icon));
            return true;
        case 3:
            out.push_back(Click(kMain, icon));
            return true;
        default:
            return false;
    }
}

// Ticks 1 to 6 of the chart lessons: open the chart window and choose the demo set.
bool OpenChartWithZt(int tick, DemoActions& out) {
    // Ticks 1 to 3 are handled by OpenCommand and 4 to 6 below, so the three chart scripts that
    // call this begin their own work at tick 7.
    if (OpenCommand(tick, QStringLiteral("LabelB"), QStringLiteral("Image1"), out)) {
        return true;
    }
    switch (tick) {
        case 4:
            out.push_back(PointerTo(kKjFz, QStringLiteral("cmbZT")));
            return true;
        case 5:
            out.push_back(Act(DemoActionKind::SelectText, kKjFz, QStringLiteral("cmbZT")));
            return true;
        case 6:
            out.push_back(Act(DemoActionKind::SelectHandler, kKjFz, QStringLiteral("cmbZT")));
            return true;
        default:
            return false;
    }
}

// The opening balance of the account selected in the tree (and the month's when it is shown).
void SetOpeningBalance(DemoWorld& w, DemoActions& out) {
    out.push_back(SetText(kYe2, QStringLiteral("edtNC1"), DemoOpeningBalance));
    // The visibility is asked at the moment of typing, so the month's field is left alone for a
    // set whose balance window does not show it.
    if (w.Visible(kYe2, QStringLiteral("edtYC1"))) {
        out.push_back(SetText(kYe2, QStringLiteral("edtYC1"), DemoOpeningBalance));
    }
}

}  // namespace

// DemoLessonYe shows this at its tick 6 when 1002 is not among the leaf accounts or still has
// attribute 0. The \r separates the two sentences of the box.
QString DemoNoKmAttributeText() {
    return QStringLiteral(
        "会计科目不全，或没有设置完整，无法继续演示！\r请先演示上一步：演示如何设置科目");
}

// Shown at tick 8 of DemoLessonYe, when TreeView2 has no rows after 1002 was selected.
QString DemoNoFzText() {
    return QStringLiteral("没有辅助科目资料，无法继续演示！\r请先演示上一步：如何设置科目");
}

// Shown by DemoLessonPzQm at tick 4 when the engine was started with xlsOk false.
QString DemoNoXlsText() {
    return QStringLiteral("电脑中没有Excel或Wps，无法演示！");
}

// Shown at tick 14 of DemoLessonYe. Unlike 1002, account 3001 only has to exist; its attribute is
// not asked about.
QString DemoNo3001Text() {
    return QStringLiteral("会计科目不全[3001 代码不存在]，无法继续演示！");
}

// Scripts that also serve as sub-steps of a longer lesson take an asSubStep argument. The table
// binds it to false, so that a script started on its own ends the lesson; with true it would raise
// subStep and, as these scripts do not look at subStep, begin again from tick 1.
DemoEngine::DemoEngine() {
    lessons_[1] = DemoLessonPointerTour;
    lessons_[2] = DemoLessonWholeProcess;
    lessons_[11] = [](DemoState& s, DemoWorld& w, DemoActions& out) {
        DemoLessonZtAdd(s, w, out, false);
    };
    lessons_[12] = DemoLessonKjkm;
    lessons_[13] = [](DemoState& s, DemoWorld& w, DemoActions& out) {
        DemoLessonYe(s, w, out, false);
    };
    lessons_[15] = [](DemoState& s, DemoWorld& w, DemoActions& out) {
        DemoLessonPzJc(s, w, out, false);
    };
    lessons_[16] = [](DemoState& s, DemoWorld& w, DemoActions& out) {
        DemoLessonPzQm(s, w, out, false);
    };
    lessons_[17] = DemoLessonOutputs;
    lessons_[34] = DemoLessonJdy2;
    lessons_[14] = [](DemoState& s, DemoWorld& w, DemoActions& out) {
        DemoLessonPzSr(s, w, out, false);
    };
    lessons_[31] = DemoLessonPzModi;
    lessons_[32] = DemoLessonQtExp;
    lessons_[33] = DemoLessonQtBB;
    lessons_[39] = DemoLessonOther;
}

// Discards whatever an earlier run left, even an unfinished one. The tick starts at 0 because Tick
// raises it first, which makes 1 the first value a lesson sees. ztExistedAtStart is kept apart
// from zt, since lesson 2 looks the set up again later and the answer from the start must survive
// that.
void DemoEngine::Start(int lesson, const DemoZt& zt, bool hasPz, bool xlsOk) {
    state_ = DemoState{};
    state_.lesson = lesson;
    state_.subStep = 1;
    state_.tick = 0;
    state_.zt = zt;
    state_.ztExistedAtStart = zt.found;
    state_.hasPz = hasPz;
    state_.xlsOk = xlsOk;
    state_.running = true;
    dispatchedTick_ = 0;
}

// Returns the actions of one tick, or none when no lesson is running. A lesson code that is not in
// the table yields no actions but leaves the engine running, with the counter still rising.
DemoActions DemoEngine::Tick(DemoWorld& world) {
    DemoActions out;
    if (!state_.running) {
        return out;
    }
    ++state_.tick;
    // Kept separately because the lesson may rewrite state_.tick to jump or repeat; this field
    // still holds the tick that was really dispatched.
    dispatchedTick_ = state_.tick;
    const auto lesson = lessons_.find(state_.lesson);
    if (lesson == lessons_.end()) {
        return out;
    }
    lesson->second(state_, world, out);
    // The lesson stops through its own EndLesson action. The actions of this tick are still
    // returned in full, and later calls return an empty list until the next Start.
    for (const DemoAction& action : out) {
        if (action.kind == DemoActionKind::EndLesson) {
            state_.running = false;
        }
    }
    return out;
}

// The common end of a script. Alone, it asks for the end of the lesson and leaves the state as it
// is. As a sub-step, it sets the tick to 0, so the next sub-step begins at tick 1, and clears the
// shared working fields. Without that, itemNo would still be 8 after the eight accounts of
// DemoKjkmSetAttributes, and DemoKjkmAddFzkm would start numbering its items at 9.
void EndDemoStep(DemoState& s, bool asSubStep, DemoActions& out) {
    if (!asSubStep) {
        out.push_back(Act(DemoActionKind::EndLesson, QString()));
        return;
    }
    s.tick = 0;
    ++s.subStep;
    s.counter = 0;
    s.itemNo = 0;
    s.counterRow = 0;
    s.flag = false;
}

// Thirteen labels are pointed at in ticks 1 to 13, tick t taking entry t - 1. Tick 14 matches
// neither branch and is a pause on LabelD; tick 15 ends the lesson.
void DemoLessonPointerTour(DemoState& s, DemoWorld&, DemoActions& out) {
    static const QStringList kTour = {
        QStringLiteral("LabelA"), QStringLiteral("Label1"), QStringLiteral("LabelB"),
        QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("LabelC"),
        QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3"),
        QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3"),
        QStringLiteral("LabelD")};
    if (s.tick >= 1 && s.tick <= kTour.size()) {
        out.push_back(PointerTo(kMain, kTour[s.tick - 1]));
    } else if (s.tick >= 15) {
        EndDemoStep(s, false, out);
    }
}

// Runs the single lessons one after another. Each is called with asSubStep true, or always ends
// that way, so its last tick raises subStep and the next call here reaches the following case. The
// order matters: accounts need the set, balances need accounts with attributes, and vouchers need
// both accounts and items.
void DemoLessonWholeProcess(DemoState& s, DemoWorld& w, DemoActions& out) {
    switch (s.subStep) {
        case 1:
            DemoLessonZtAdd(s, w, out, true);
            break;
        case 2:
            // Repeated at every tick of this sub-step; the last result stays in s.zt, from which
            // sub-steps 3 to 7 take the item and account checks and the start year and month. The
            // zt given to Start may have been empty, if the set did not exist then.
            s.zt = w.FindZt();  // the set made by sub-step 1
            DemoKjkmSetAttributes(s, w, out);
            break;
        case 3:
            DemoKjkmAddFzkm(s, w, out);
            break;
        case 4:
            DemoLessonYe(s, w, out, true);
            break;
        case 5:
            DemoLessonPzSr(s, w, out, true);
            break;
        case 6:
            DemoLessonPzJc(s, w, out, true);
            break;
        case 7:
            DemoLessonPzQm(s, w, out, true);
            break;
        // The screen number is the sub-step less 7, so sub-step 8 shows screen 1 and sub-step 15
        // screen 8. A false result means there is no such screen, and that is what ends the
        // lesson.
        default:
            // Sub-steps 8 to 15: the output screens of lesson 17; then the lesson ends.
            if (!DemoShowOutputScreen(s.subStep - 7, s, w, out)) {
                out.push_back(Act(DemoActionKind::EndLesson, QString()));
            }
            break;
    }
}

// Walks through the creation window page by page: name, company and signers, list, final button. A
// demo set that exists already goes the same way, and differs in the company name typed, in the
// final button and in whether a box is confirmed afterwards.
void DemoLessonZtAdd(DemoState& s, DemoWorld&, DemoActions& out, bool asSubStep) {
    if (OpenCommand(s.tick, QStringLiteral("LabelA"), QStringLiteral("Image1"), out)) {
        return;
    }
    const QStringList signers = DemoSampleSigners();
    switch (s.tick) {
        case 4:
            out.push_back(SetText(kZtAdd, QStringLiteral("EditA1"), DemoZtName));
            break;
        case 5:
            out.push_back(PointerTo(kZtAdd, QStringLiteral("ButtonA1")));
            break;
        case 6:
            out.push_back(Click(kZtAdd, QStringLiteral("ButtonA1")));
            break;
        case 7:
            out.push_back(PointerTo(kZtAdd, QStringLiteral("EditB1")));
            // A set that exists keeps the company name it already has. The sample name is typed
            // for a new set, or for one whose dwmc is empty.
            out.push_back(
                SetText(kZtAdd, QStringLiteral("EditB1"),
                        s.ztExistedAtStart && !s.zt.dwmc.isEmpty() ? s.zt.dwmc : DemoSampleDwmc()));
            break;
        case 8:
        case 9:
        case 10:
        case 11: {
            // Tick 8 fills EditB2 with signer 0 and tick 11 fills EditB5 with signer 3. The two
            // offsets, 6 and 8, belong together, because EditB1 was taken by the company name at
            // tick 7.
            const QString edit = QStringLiteral("EditB%1").arg(s.tick - 6);
            out.push_back(PointerTo(kZtAdd, edit));
            out.push_back(SetText(kZtAdd, edit, signers.value(s.tick - 8)));
            break;
        }
        case 12:
            out.push_back(PointerTo(kZtAdd, QStringLiteral("ButtonB2")));
            break;
        case 13:
            out.push_back(Click(kZtAdd, QStringLiteral("ButtonB2")));
            break;
        case 14:
            out.push_back(PointerTo(kZtAdd, QStringLiteral("lstZD")));
            // The row is selected first and the click handler called after it as an action of its
            // own, so that the handler finds the new row selected.
            out.push_back(Act(DemoActionKind::SelectRow, kZtAdd, QStringLiteral("lstZD"), {}, 1));
            out.push_back(
                Act(DemoActionKind::CallHandler, kZtAdd, QString(), QStringLiteral("lstZDClick")));
            break;
        case 15:
            out.push_back(PointerTo(kZtAdd, QStringLiteral("ButtonC2")));
            break;
        case 16:
            out.push_back(Click(kZtAdd, QStringLiteral("ButtonC2")));
            break;
        case 17:
            // Ticks 17, 18 and 20 test the same ztExistedAtStart, so pointer, click and
            // confirmation agree: ButtonD2 with a box for a new set, ButtonD3 without one for an
            // existing set.
            out.push_back(PointerTo(kZtAdd, s.ztExistedAtStart ? QStringLiteral("ButtonD3")
                                                               : QStringLiteral("ButtonD2")));
            break;
        case 18:
            out.push_back(Click(kZtAdd, s.ztExistedAtStart ? QStringLiteral("ButtonD3")
                                                           : QStringLiteral("ButtonD2")));
            break;
        case 20:
            if (!s.ztExistedAtStart) {
                out.push_back(Confirm());
            }
            break;
        case 21:
            EndDemoStep(s, asSubStep, out);
            break;
        default:
            break;  // 19: a pause
    }
}

// Three scripts in a row, each ending as a sub-step. The last one leaves subStep at 4, so the
// default case ends the lesson one tick later.
void DemoLessonKjkm(DemoState& s, DemoWorld& w, DemoActions& out) {
    switch (s.subStep) {
        case 1:
            DemoKjkmSetAttributes(s, w, out);
            break;
        case 2:
            DemoKjkmAddFzkm(s, w, out);
            break;
        case 3:
            DemoKjkmBrowse(s, w, out);
            break;
        default:
            out.push_back(Act(DemoActionKind::EndLesson, QString()));
            break;
    }
}

// Ticks 9 to 16 form a loop that runs once per sample account, with itemNo counting the accounts
// from 1. An account is opened, its attribute compared with the wanted one, and the dialog saved
// or cancelled. Ticks 17 to 19 then close the chart and hand over to the next sub-step.
void DemoKjkmSetAttributes(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenChartWithZt(s.tick, out)) {
        return;
    }
    const auto& codes = DemoKmCodes();
    const int count = static_cast<int>(codes.size());
    // Null until tick 9 has raised itemNo for the first time; the range test also keeps the index
    // within the table.
    const DemoKm* km = s.itemNo >= 1 && s.itemNo <= count ? &codes[s.itemNo - 1] : nullptr;
    switch (s.tick) {
        case 7:
            out.push_back(PointerTo(kKjFz, QStringLiteral("StrGrd_kj")));
            break;
        case 8:
            out.push_back(Act(DemoActionKind::KeyLButton, kKjFz, QStringLiteral("StrGrd_kj")));
            break;
        case 9: {
            // The pointer taken above still belongs to the previous account, so it is set again
            // after the step. The index stays in range because ticks 9 and 16 return here only
            // while itemNo is below count.
            ++s.itemNo;
            km = &codes[s.itemNo - 1];
            const int row = w.GridRowOf(kKjFz, QStringLiteral("StrGrd_kj"), 1, km->code);
            // Storing 8 leads to tick 9 and the next account; after the last account, 16 leads to
            // tick 17 and the close button. Tick 16 itself is bypassed on purpose: flag still
            // describes an earlier account there, and could confirm a box that was never opened.
            if (row < 0) {
                // An account the chart does not hold is skipped.
                s.tick = s.itemNo < count ? 8 : 16;
                break;
            }
            out.push_back(
                Act(DemoActionKind::SetCurrentCell, kKjFz, QStringLiteral("StrGrd_kj"), {}, row));
            break;
        }
        case 10:
            out.push_back(PointerTo(kKjFz, QStringLiteral("btnModi_kj")));
            break;
        case 11:
            out.push_back(Click(kKjFz, QStringLiteral("btnModi_kj")));
            break;
        case 12:
            out.push_back(PointerTo(kKm2S, QStringLiteral("rdoGrpSX")));
            break;
        case 13:
            // Flag means that the attribute has to change. It decides three later steps: btnSave
            // or btnCancel at ticks 14 and 15, and the confirmation at 16. An account that already
            // has its attribute, as after an earlier run, is cancelled and not saved again.
            s.counter = w.ItemIndex(kKm2S, QStringLiteral("rdoGrpSX"));
            s.flag = km && s.counter != km->sx;
            if (s.flag) {
                out.push_back(SetItemIndex(kKm2S, QStringLiteral("rdoGrpSX"), km->sx));
            }
            break;
        case 14:
            out.push_back(
                PointerTo(kKm2S, s.flag ? QStringLiteral("btnSave") : QStringLiteral("btnCancel")));
            break;
        case 15:
            out.push_back(
                Click(kKm2S, s.flag ? QStringLiteral("btnSave") : QStringLiteral("btnCancel")));
            break;
        case 16:
            if (s.flag) {
                out.push_back(Confirm());
            }
            // Back to tick 9 while accounts remain; after the last one the counter runs on to 17.
            if (s.itemNo < count) {
                s.tick = 8;
            }
            break;
        case 17:
            out.push_back(PointerTo(kKjFz, QStringLiteral("btnClose")));
            break;
        case 18:
            out.push_back(Click(kKjFz, QStringLiteral("btnClose")));
            break;
        case 19:
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}

// Ticks 13 to 18 form the loop over the sample items, with itemNo counting from 1 as in the
// account script. Items the set already holds are typed but cancelled, so the lesson can be
// repeated without adding them twice. This relies on s.zt naming the existing demo set.
void DemoKjkmAddFzkm(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenChartWithZt(s.tick, out)) {
        return;
    }
    const auto& items = DemoFzItems();
    const int count = static_cast<int>(items.size());
    const DemoFz* fz = s.itemNo >= 1 && s.itemNo <= count ? &items[s.itemNo - 1] : nullptr;
    switch (s.tick) {
        case 7:
            out.push_back(PointerTo(kKjFz, QStringLiteral("rdoGrpFzLb")));
            break;
        case 8:
            // Ticks 8 to 10 merely step the chart's own radio group through 0, 1 and 4. The kind
            // an item is saved with is chosen separately at tick 15, in the item window.
            out.push_back(SetItemIndex(kKjFz, QStringLiteral("rdoGrpFzLb"), 0));
            break;
        case 9:
            out.push_back(SetItemIndex(kKjFz, QStringLiteral("rdoGrpFzLb"), 1));
            break;
        case 10:
            out.push_back(SetItemIndex(kKjFz, QStringLiteral("rdoGrpFzLb"), 4));
            break;
        case 11:
            out.push_back(PointerTo(kKjFz, QStringLiteral("btnAdd_fz")));
            break;
        case 12:
            out.push_back(Click(kKjFz, QStringLiteral("btnAdd_fz")));
            break;
        case 13:
            ++s.itemNo;
            // The button is clicked only when it is enabled, as the window may already be ready
            // for a new item.
            if (w.Enabled(kFz2S, QStringLiteral("btnAddMore"))) {
                out.push_back(Click(kFz2S, QStringLiteral("btnAddMore")));
            }
            break;
        case 14:
            out.push_back(PointerTo(kFz2S, QStringLiteral("rdoGrpLB")));
            break;
        case 15:
            if (fz) {
                out.push_back(SetItemIndex(kFz2S, QStringLiteral("rdoGrpLB"), fz->kindIndex));
            }
            break;
        case 16:
            if (fz) {
                out.push_back(SetText(kFz2S, QStringLiteral("edtMC"), fz->name));
            }
            break;
        case 17:
            // Asked just before the button is chosen, for the name within the kind's own group.
            // Flag true means the item is there, so btnCancel is clicked and tick 18 has no box to
            // confirm.
            s.flag = fz && w.ZtHasFz(s.zt, fz->name, fz->kindIndex);
            out.push_back(
                Click(kFz2S, s.flag ? QStringLiteral("btnCancel") : QStringLiteral("btnSave")));
            break;
        case 18:
            if (!s.flag) {
                out.push_back(Confirm());
            }
            // Storing 12 brings tick 13, which raises itemNo and prepares the next item. After the
            // last item the counter goes on to 19 and the windows are closed.
            if (s.itemNo < count) {
                s.tick = 12;
            }
            break;
        case 19:
            out.push_back(PointerTo(kFz2S, QStringLiteral("btnAddExit")));
            break;
        case 20:
            out.push_back(Act(DemoActionKind::CloseWindow, kFz2S));
            break;
        case 21:
            out.push_back(PointerTo(kKjFz, QStringLiteral("btnClose")));
            break;
        case 22:
            out.push_back(Click(kKjFz, QStringLiteral("btnClose")));
            break;
        case 23:
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}

// Shows rows 1 to 3 of the account grid without changing anything, then closes the chart.
void DemoKjkmBrowse(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenChartWithZt(s.tick, out)) {
        return;
    }
    switch (s.tick) {
        case 7:
            out.push_back(PointerTo(kKjFz, QStringLiteral("StrGrd_kj")));
            break;
        case 8:
            out.push_back(Act(DemoActionKind::KeyLButton, kKjFz, QStringLiteral("StrGrd_kj")));
            break;
        case 9:
        case 10:
        case 11: {
            // Tick 9 selects row 1 and tick 11 row 3. A row beyond the end of a short grid is
            // skipped, though its tick still passes.
            const int row = s.tick - 8;
            if (w.RowCount(kKjFz, QStringLiteral("StrGrd_kj")) > row) {
                out.push_back(Act(DemoActionKind::SetCurrentCell, kKjFz,
                                  QStringLiteral("StrGrd_kj"), {}, row));
            }
            break;
        }
        case 12:
            out.push_back(PointerTo(kKjFz, QStringLiteral("btnClose")));
            break;
        case 13:
            out.push_back(Click(kKjFz, QStringLiteral("btnClose")));
            break;
        case 14:
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}

// Types the opening balance for 1002 and then for 3001, and runs the window's check. Three
// conditions are tested on the way, each over two ticks: the first stores the answer in flag and
// shows a message if it is negative, the second closes that message and jumps to tick 24, where
// the window is closed. The jump avoids tick 23, whose confirmation belongs to the check button.
void DemoLessonYe(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep) {
    if (OpenCommand(s.tick, QStringLiteral("LabelB"), QStringLiteral("Image2"), out)) {
        return;
    }
    switch (s.tick) {
        case 4:
            out.push_back(PointerTo(kYe2, QStringLiteral("cmbZT")));
            break;
        case 5:
            out.push_back(Act(DemoActionKind::SelectText, kYe2, QStringLiteral("cmbZT")));
            out.push_back(Act(DemoActionKind::SelectHandler, kYe2, QStringLiteral("cmbZT")));
            break;
        case 6:
            // Account 1002 must exist and carry an attribute other than 0. The result is read at
            // tick 7, so flag must not be changed in between.
            s.flag = w.ZtHasKm(s.zt, QStringLiteral("1002"), true);
            if (!s.flag) {
                out.push_back(Act(DemoActionKind::ShowMessage, QString(), QString(),
                                  DemoNoKmAttributeText()));
            }
            break;
        case 7:
            if (!s.flag) {
                out.push_back(Confirm());
                s.tick = 23;
            } else {
                out.push_back(Act(DemoActionKind::SelectTreePrefix, kYe2,
                                  QStringLiteral("TreeView1"), QStringLiteral("1002")));
            }
            break;
        case 8:
            // Depends on the selection of 1002 at tick 7: the rows counted are the auxiliary items
            // listed for that account.
            s.flag = w.RowCount(kYe2, QStringLiteral("TreeView2")) > 0;
            if (!s.flag) {
                out.push_back(
                    Act(DemoActionKind::ShowMessage, QString(), QString(), DemoNoFzText()));
            } else {
                out.push_back(
                    Act(DemoActionKind::SelectTreeFirst, kYe2, QStringLiteral("TreeView2")));
            }
            break;
        case 9:
            if (!s.flag) {
                out.push_back(Confirm());
                s.tick = 23;
            } else {
                out.push_back(PointerTo(kYe2, QStringLiteral("edtNC1")));
            }
            break;
        case 10:
            SetOpeningBalance(w, out);
            break;
        case 11:
        case 18:
            out.push_back(PointerTo(kYe2, QStringLiteral("btnSave")));
            break;
        case 12:
        case 19:
            out.push_back(Click(kYe2, QStringLiteral("btnSave")));
            break;
        // One confirmation for each of three clicks: the two saves at ticks 12 and 19, and the
        // check at tick 22.
        case 13:
        case 20:
        case 23:
            out.push_back(Confirm());
            break;
        case 14:
            // The second account is tested only now, after the balance of 1002 has been saved; if
            // 3001 is missing, that first balance stays.
            s.flag = w.ZtHasKm(s.zt, QStringLiteral("3001"), false);
            if (!s.flag) {
                out.push_back(
                    Act(DemoActionKind::ShowMessage, QString(), QString(), DemoNo3001Text()));
            }
            break;
        case 15:
            if (!s.flag) {
                out.push_back(Confirm());
                s.tick = 23;
            } else {
                out.push_back(Act(DemoActionKind::SelectTreePrefix, kYe2,
                                  QStringLiteral("TreeView1"), QStringLiteral("3001")));
            }
            break;
        case 16:
            out.push_back(PointerTo(kYe2, QStringLiteral("edtNC1")));
            break;
        case 17:
            SetOpeningBalance(w, out);
            break;
        case 21:
            out.push_back(PointerTo(kYe2, QStringLiteral("btnCheck")));
            break;
        case 22:
            out.push_back(Click(kYe2, QStringLiteral("btnCheck")));
            break;
        case 24:
            out.push_back(PointerTo(kYe2, QStringLiteral("btnClose")));
            break;
        case 25:
            out.push_back(Click(kYe2, QStringLiteral("btnClose")));
            break;
        case 26:
            EndDemoStep(s, asSubStep, out);
            break;
        default:
            break;
    }
}

void DemoLessonPzJc(DemoState& s, DemoWorld&, DemoActions& out, bool asSubStep) {
    if (OpenCommand(s.tick, QStringLiteral("LabelC"), QStringLiteral("Image2"), out)) {
        return;
    }
    switch (s.tick) {
        case 4:
            out.push_back(PointerTo(kPzJc, QStringLiteral("chkLst")));
            break;
        case 5:
            out.push_back(Act(DemoActionKind::CheckText, kPzJc, QStringLiteral("chkLst")));
            break;
        case 6:
            out.push_back(PointerTo(kPzJc, QStringLiteral("edtY")));
            break;
        case 7:
            out.push_back(SetText(kPzJc, QStringLiteral("edtY"), QString::number(s.zt.beginYear)));
            break;
        case 8:
            out.push_back(PointerTo(kPzJc, QStringLiteral("edtM1")));
            break;
        case 9:
            out.push_back(SetText(kPzJc, QStringLiteral("edtM1"), QStringLiteral("1")));
            break;
        case 10:
            out.push_back(PointerTo(kPzJc, QStringLiteral("edtM2")));
            break;
        case 11:
            out.push_back(
                SetText(kPzJc, QStringLiteral("edtM2"), QString::number(s.zt.beginMonth)));
            break;
        case 12:
            out.push_back(PointerTo(kPzJc, QStringLiteral("btnStart")));
            break;
        case 13:
            out.push_back(Click(kPzJc, QStringLiteral("btnStart")));
            break;
        case 14:
            out.push_back(Confirm());
            break;
        case 15:
            out.push_back(PointerTo(kPzJc, QStringLiteral("btnClose")));
            break;
        case 16:
            out.push_back(Click(kPzJc, QStringLiteral("btnClose")));
            break;
        case 17:
            EndDemoStep(s, asSubStep, out);
            break;
        default:
            break;
    }
}

// Works like DemoLessonPzJc, but for the single start month and only with a spreadsheet program
// present.
void DemoLessonPzQm(DemoState& s, DemoWorld&, DemoActions& out, bool asSubStep) {
    // Tick 4 reads flag as "the message is already up". A value left from another step would make
    // it confirm a box that was never shown, so flag is cleared at the first tick.
    if (s.tick == 1) {
        s.flag = false;
    }
    if (OpenCommand(s.tick, QStringLiteral("LabelC"), QStringLiteral("Image3"), out)) {
        return;
    }
    switch (s.tick) {
        case 4:
            out.push_back(Act(DemoActionKind::Focus, kPzQm, QStringLiteral("btnClose")));
            if (!s.xlsOk) {
                // No spreadsheet program: the message, closed at the repeated tick, and the
                // lesson ends with the window left open.
                if (!s.flag) {
                    s.flag = true;
                    // The counter goes back to 3, so the next tick is 4 again and takes the else
                    // branch. That branch stores 14, which leads straight to tick 15 and passes
                    // over the close button.
                    s.tick -= 1;
                    out.push_back(
                        Act(DemoActionKind::ShowMessage, QString(), QString(), DemoNoXlsText()));
                } else {
                    out.push_back(Confirm());
                    s.tick = 14;
                }
                break;
            }
            out.push_back(PointerTo(kPzQm, QStringLiteral("chkLst")));
            break;
        case 5:
            out.push_back(Act(DemoActionKind::CheckText, kPzQm, QStringLiteral("chkLst")));
            break;
        case 6:
            out.push_back(PointerTo(kPzQm, QStringLiteral("edtY")));
            break;
        case 7:
            out.push_back(SetText(kPzQm, QStringLiteral("edtY"), QString::number(s.zt.beginYear)));
            break;
        case 8:
            out.push_back(PointerTo(kPzQm, QStringLiteral("edtM")));
            break;
        case 9:
            out.push_back(SetText(kPzQm, QStringLiteral("edtM"), QString::number(s.zt.beginMonth)));
            break;
        case 10:
            out.push_back(PointerTo(kPzQm, QStringLiteral("btnStart")));
            break;
        case 11:
            out.push_back(Click(kPzQm, QStringLiteral("btnStart")));
            break;
        case 12:
            out.push_back(Confirm());
            break;
        case 13:
            out.push_back(PointerTo(kPzQm, QStringLiteral("btnClose")));
            break;
        case 14:
            out.push_back(Click(kPzQm, QStringLiteral("btnClose")));
            break;
        case 15:
            EndDemoStep(s, asSubStep, out);
            break;
        default:
            break;
    }
}

// Shows the start month at three levels, filters the accounts, then steps through the print
// formats. Two row counts guard the way: when the grid holds too little, the counter jumps to 24
// so that tick 25 closes the window without opening the filter or the print settings. The filter
// and print dialogs are addressed by window names of their own.
void DemoLessonJdy2(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenCommand(s.tick, QStringLiteral("LabelD"), QStringLiteral("Image4"), out)) {
        return;
    }
    const QString grid = QStringLiteral("StringGrid1");
    // Ticks 9 to 14: a level, then the demo set chosen in the list and clicked.
    auto level = [&](const QString& radio) {
        // Relies on the first tick of each pair being odd: 9, 11 and 13 choose the level, 10, 12
        // and 14 the set. Moving these cases by one tick would swap the two halves.
        if (s.tick % 2 == 1) {
            out.push_back(PointerTo(kJdy2, radio));
            out.push_back(Click(kJdy2, radio));
        } else {
            out.push_back(Act(DemoActionKind::SelectText, kJdy2, QStringLiteral("lstZT")));
            out.push_back(Click(kJdy2, QStringLiteral("lstZT")));
        }
    };
    switch (s.tick) {
        case 4:
            out.push_back(Act(DemoActionKind::Maximize, kJdy2));
            break;
        case 5:
            out.push_back(PointerTo(kJdy2, QStringLiteral("edtY1")));
            break;
        case 6:
            out.push_back(SetText(kJdy2, QStringLiteral("edtY1"), QString::number(s.zt.beginYear)));
            break;
        case 7:
            out.push_back(PointerTo(kJdy2, QStringLiteral("edtM1")));
            break;
        case 8:
            out.push_back(
                SetText(kJdy2, QStringLiteral("edtM1"), QString::number(s.zt.beginMonth)));
            break;
        case 9:
        case 10:
            level(QStringLiteral("rdoZZ"));
            break;
        case 11:
        case 12:
            level(QStringLiteral("rdoMX"));
            break;
        case 13:
        case 14:
            level(QStringLiteral("rdoFZ"));
            break;
        case 15:
            if (w.RowCount(kJdy2, grid) <= 3) {
                s.tick = 24;
            }
            break;
        case 16:
            out.push_back(PointerTo(kJdy2, QStringLiteral("btnFilt")));
            break;
        case 17:
            out.push_back(Click(kJdy2, QStringLiteral("btnFilt")));
            break;
        case 18: {
            // Flag records whether 1122 was found in the list and ticked. Tick 19 then accepts the
            // filter with btnYes, or leaves it with btnNo when nothing was ticked.
            s.flag = false;
            const int row =
                w.ListRowOf(kKmFilt, QStringLiteral("ChkLstKjkm"), 15, QStringLiteral("1122"));
            if (row >= 0) {
                out.push_back(
                    Act(DemoActionKind::CheckRow, kKmFilt, QStringLiteral("ChkLstKjkm"), {}, row));
                s.flag = true;
            }
            break;
        }
        case 19: {
            const QString button = s.flag ? QStringLiteral("btnYes") : QStringLiteral("btnNo");
            out.push_back(PointerTo(kKmFilt, button));
            out.push_back(Click(kKmFilt, button));
            break;
        }
        case 20:
            // Counted again because the filter may have shortened the grid since tick 15. The
            // limit is 2 rows here, against 3 before the filter.
            if (w.RowCount(kJdy2, grid) <= 2) {
                s.tick = 24;
                break;
            }
            out.push_back(PointerTo(kJdy2, QStringLiteral("btnPrint")));
            s.counter = 1;
            break;
        case 21:
            out.push_back(Click(kJdy2, QStringLiteral("btnPrint")));
            break;
        case 22:
            // Every format from the second to the last, one a tick.
            out.push_back(SetItemIndex(kJdy2Set, QStringLiteral("rdoGrpGS"), s.counter));
            // With four formats, tick 22 runs three times and sets 1, 2 and 3. After the third,
            // the counter is 4, no longer below the item count, and tick 23 follows. The start
            // value 1 was set at tick 20.
            ++s.counter;
            if (s.counter < w.ItemCount(kJdy2Set, QStringLiteral("rdoGrpGS"))) {
                s.tick -= 1;
            }
            break;
        case 23:
            out.push_back(PointerTo(kJdy2Set, QStringLiteral("btnNO")));
            break;
        case 24:
            out.push_back(Click(kJdy2Set, QStringLiteral("btnNO")));
            break;
        case 25:
            out.push_back(PointerTo(kJdy2, QStringLiteral("btnClose")));
            break;
        case 26:
            out.push_back(Click(kJdy2, QStringLiteral("btnClose")));
            break;
        case 27:
            EndDemoStep(s, false, out);
            break;
        default:
            break;
    }
}

// ---- the voucher lessons ----

namespace {

const QString kPzSr = QStringLiteral("frmPzSr");
const QString kSelKm = QStringLiteral("frmSelectKm2");
const QString kSel2 = QStringLiteral("frmSelect2");
const QString kPzSr2 = QStringLiteral("frmPzSr2");
// The voucher window, the account picker and the item picker each have a grid of this name, so it
// identifies a grid only together with its window.
const QString kGrid = QStringLiteral("StringGrid1");

// The most ticks a step waits for its window to become the active one.
constexpr int kMostActiveWaitTicks = 100;

// Whether the step waits (repeated at the next tick) for `window` to become the active window.
// The quantity dialog works out a value as the cursor leaves a field, and the cursor moves
// between fields (focus events reach them) only in the active window; a dialog just opened
// becomes it when the window system says so, on a busy machine some ticks later.  After
// kMostActiveWaitTicks the step goes on regardless.
bool WaitUntilActive(DemoState& s, DemoWorld& w, const QString& window) {
    // Lowering the tick undoes the step Tick made, so the same case runs again; a caller must
    // leave at once on true, before pushing actions. The count is cleared on success and on giving
    // up, so the next dialog gets the full wait. At slider position 5 a tick lasts 1000 ms, and
    // 100 ticks are about 100 seconds; at position 1 they are about 20.
    if (w.Active(window) || s.waited >= kMostActiveWaitTicks) {
        s.waited = 0;
        return false;
    }
    ++s.waited;
    s.tick -= 1;
    return true;
}

// The virtual key travels in the same numeric argument of Act that the grid actions use for the
// row.
DemoAction PostKeyUp(const QString& window, const QString& control, int key) {
    return Act(DemoActionKind::PostKeyUp, window, control, QString(), key);
}
DemoAction PostKey(const QString& window, const QString& control, int key) {
    return Act(DemoActionKind::PostKey, window, control, QString(), key);
}
DemoAction GridCurrentCell(const QString& window, int col, int row) {
    // Act takes the row as its last argument and has none for the column, so the column is filled
    // in afterwards. Note the order of this helper's parameters: column first, then row.
    DemoAction a = Act(DemoActionKind::GridCurrentCell, window, kGrid, QString(), row);
    a.col = col;
    return a;
}
DemoAction GridSetCell(const QString& window, int col, int row, const QString& text) {
    DemoAction a = Act(DemoActionKind::GridSetCell, window, kGrid, text, row);
    a.col = col;
    return a;
}

// Ticks 4 to 9 of the voucher entry lessons: the demo set chosen, its start month shown.
bool ShowStartMonth(const DemoState& s, DemoActions& out) {
    // Shared by voucher entry and voucher change, whose own ticks therefore begin at 10. The year
    // and month have to be in their fields before the Return key is posted at tick 9.
    switch (s.tick) {
        case 4:
            out.push_back(PointerTo(kPzSr, QStringLiteral("cmbZT")));
            return true;
        case 5:
            out.push_back(Act(DemoActionKind::SelectText, kPzSr, QStringLiteral("cmbZT")));
            return true;
        case 6:
            out.push_back(Act(DemoActionKind::SelectHandler, kPzSr, QStringLiteral("cmbZT")));
            return true;
        case 7:
            out.push_back(PointerTo(kPzSr, QStringLiteral("edtY")));
            out.push_back(SetText(kPzSr, QStringLiteral("edtY"), QString::number(s.zt.beginYear)));
            return true;
        case 8:
            out.push_back(PointerTo(kPzSr, QStringLiteral("edtM")));
            out.push_back(SetText(kPzSr, QStringLiteral("edtM"), QString::number(s.zt.beginMonth)));
            return true;
        case 9:
            out.push_back(PostKey(kPzSr, QStringLiteral("edtM"), Qt::Key_Return));
            return true;
        default:
            return false;
    }
}

// The sample line being entered (DemoLineNo counts from 1), or nullptr.
const DemoPzLine* CurrentPzLine(const DemoState& s) {
    const auto& lines = DemoPzLines();
    // Line number 0 is normal: the header ticks of the first voucher run before a line has been
    // started. Callers must be ready for nullptr.
    if (s.lineNo < 1 || s.lineNo > static_cast<int>(lines.size())) {
        return nullptr;
    }
    return &lines[static_cast<size_t>(s.lineNo - 1)];
}

// The amount typed on its side: the debit cell, or the cursor to the credit cell and the amount
// there, at two consecutive ticks (`first` the earlier).
void AmountOnItsSide(const DemoPzLine& line, bool first, DemoActions& out) {
    // Column 4 is debit and column 5 credit. A debit line types in 4 and then moves to 5; a credit
    // line moves to 5 and then types. Either way two ticks are used and the cursor ends in column
    // 5.
    const int row = line.lineInPz;
    if (line.side == 0) {
        out.push_back(first ? GridSetCell(kPzSr, 4, row, line.je) : GridCurrentCell(kPzSr, 5, row));
    } else {
        out.push_back(first ? GridCurrentCell(kPzSr, 5, row) : GridSetCell(kPzSr, 5, row, line.je));
    }
}

// After a line: to the save (tick 45) after the voucher's last line, else the pointer to
// 新增一行; `click` the tick after, which clicks it and starts the next line (tick 20).
void NextLineOrSave(DemoState& s, bool click, DemoActions& out) {
    // Called at two consecutive ticks, first without and then with `click`. After a voucher's last
    // line the first call stores 45, so tick 46 starts the save and the second call never comes.
    // Otherwise the click stores 19, and tick 20 begins the next line of the same voucher.
    if (click) {
        out.push_back(Click(kPzSr, QStringLiteral("btnAdd2")));
        s.tick = 19;
    } else if (DemoPzLineEndsVoucher(s.lineNo - 1)) {
        s.tick = 45;
    } else {
        out.push_back(PointerTo(kPzSr, QStringLiteral("btnAdd2")));
    }
}

// Ticks 39 to 45 of a line whose item was found, by the line's attribute and side.
void EnterFoundLine(DemoState& s, DemoWorld& w, const DemoPzLine& line, DemoActions& out) {
    const int row = line.lineInPz;
    // Attribute 4 marks a quantity account; the counter was read from column 7 of the voucher grid
    // at tick 34.
    const bool quantity = s.counter == 4;
    const int at = s.tick - 39;  // 0 from tick 39
    if (!quantity) {
        // Without a quantity the line is done in four ticks: amount at 39 and 40, then at 41 the
        // pointer to btnAdd2 or the jump to the save, and the click at 42.
        if (at <= 1) {
            AmountOnItsSide(line, at == 0, out);
        } else if (at <= 3) {
            NextLineOrSave(s, at == 3, out);
        }
        return;
    }
    // A quantity line: its amount, then the quantity dialog for it (the dialog derives the unit
    // price from amount and quantity when the cursor leaves the quantity).
    const int shift = line.side == 0 ? 0 : 1;  // the credit side needs a tick more
    // A debit line types its amount at 39, opens the dialog at 40, fills it at 41, saves it at 42
    // and goes on at 43 and 44. A credit line first moves the cursor, so all this comes a tick
    // later and ends at 45. That is the last free tick, since 46 belongs to the voucher's save;
    // another step here would collide with it.
    if (at <= shift) {
        AmountOnItsSide(line, at == 0, out);
    } else if (at == shift + 1) {
        out.push_back(PostKey(kPzSr, kGrid, Qt::Key_F5));
    } else if (at == shift + 2) {
        if (WaitUntilActive(s, w, kPzSr2)) {
            return;
        }
        out.push_back(SetText(kPzSr2, QStringLiteral("edtSL"), line.sl));
        out.push_back(PointerTo(kPzSr2, QStringLiteral("edtDJ")));
        out.push_back(Act(DemoActionKind::Focus, kPzSr2, QStringLiteral("edtDJ")));
    } else if (at == shift + 3) {
        out.push_back(Click(kPzSr2, QStringLiteral("btnSave")));
    } else if (at <= shift + 5) {
        NextLineOrSave(s, at == shift + 5, out);
    }
    (void)row;
}

}  // namespace

// After the month is shown, btnLast brings up its last voucher, and ticks 13 to 50 are then
// repeated by DemoEnterPzLine for the sample vouchers and their lines. A complete run closes the
// window at tick 50 and ends at 51. An abandoned voucher stores 52, which leads to 53 and ends the
// script with the window still open.
void DemoLessonPzSr(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep) {
    if (OpenCommand(s.tick, QStringLiteral("LabelC"), QStringLiteral("Image1"), out) ||
        ShowStartMonth(s, out)) {
        return;
    }
    switch (s.tick) {
        case 10:
            out.push_back(PointerTo(kPzSr, QStringLiteral("btnLast")));
            break;
        case 11:
            out.push_back(Click(kPzSr, QStringLiteral("btnLast")));
            break;
        case 12:
            // 末笔 says so when the month has no voucher, or when its last one is shown already.
            out.push_back(Act(DemoActionKind::ConfirmIfShown, QString()));
            break;
        case 51:
        case 53:  // after an abandoned voucher
            EndDemoStep(s, asSubStep, out);
            break;
        default:
            if (s.tick >= 13 && s.tick <= 50) {
                DemoEnterPzLine(s, w, out);
            }
            break;
    }
}

namespace {

// The voucher's header and save ticks (13 to 19 and 46 to 50); false for the line ticks.
bool PzHeaderAndSaveTicks(DemoState& s, bool lastLine, DemoActions& out) {
    // Tested before the line ticks, because 13 to 19 need no current line. Ticks 46 to 50 follow
    // the last line of each voucher, reached through the jump in NextLineOrSave.
    switch (s.tick) {
        case 13:
            ++s.pzNo;
            out.push_back(PointerTo(kPzSr, QStringLiteral("btnAdd1")));
            return true;
        case 14:
            out.push_back(Click(kPzSr, QStringLiteral("btnAdd1")));
            return true;
        case 15:
        case 16:
        case 17:
        case 18:
        case 19: {
            // The proposed date, number and attachments accepted as they are.
            static const QStringList header = {QStringLiteral("edtY"), QStringLiteral("edtM"),
                                               QStringLiteral("edtD"), QStringLiteral("edtPzh"),
                                               QStringLiteral("edtFjs")};
            // One field per tick, from edtY at 15 to edtFjs at 19; the list order is the order in
            // which the fields are confirmed.
            out.push_back(PostKey(kPzSr, header[s.tick - 15], Qt::Key_Return));
            return true;
        }
        case 46:
            out.push_back(PointerTo(kPzSr, QStringLiteral("btnSave")));
            return true;
        case 47:
            out.push_back(Click(kPzSr, QStringLiteral("btnSave")));
            return true;
        case 48:
            out.push_back(Confirm());  // the first box of the save
            return true;
        case 49:
            // A voucher outside the bookkeeping month is asked about before it is saved.
            if (s.zt.beginMonth != s.zt.jzMonth) {
                out.push_back(Confirm());
            }
            // Storing 12 leads to tick 13, which adds the next voucher. Only after the last sample
            // line does the counter run on to 50, where the window is closed.
            if (lastLine) {
                out.push_back(PointerTo(kPzSr, QStringLiteral("btnClose")));
            } else {
                s.tick = 12;
            }
            return true;
        case 50:
            if (lastLine) {
                out.push_back(Click(kPzSr, QStringLiteral("btnClose")));
            }
            return true;
        default:
            break;
    }
    return false;
}

// The account of a line (ticks 20 to 34): its summary, the account picker, the search code
// typed, the account chosen or the voucher abandoned; false for the later ticks.
bool PzAccountTicks(DemoState& s, DemoWorld& w, const DemoPzLine& line, int row, DemoActions& out) {
    // The result of the account search stays in flag from tick 30 to tick 33, which either moves
    // on to the next column or abandons the voucher. Ticks 20 and 21 fill the summary and place
    // the cursor on the account cell before the picker is opened.
    const auto& lines = DemoPzLines();
    switch (s.tick) {
        case 20:
            out.push_back(GridSetCell(kPzSr, 1, row, line.zy));
            return true;
        case 21:
            out.push_back(GridCurrentCell(kPzSr, 2, row));
            return true;
        case 22:
            out.push_back(PostKey(kPzSr, kGrid, Qt::Key_F5));
            // lineNo counts from 1, so lineNo - 2 is the index of the previous line; the test for
            // a line after the voucher's first keeps it from going below 0 and from comparing
            // across vouchers. The jump leads to tick 31, which expects flag to be set.
            if (line.lineInPz > 1 && lines[static_cast<size_t>(s.lineNo - 2)].kjdm == line.kjdm) {
                // The picker opens on the account just used: confirmed without a search.
                s.flag = true;
                s.tick = 30;
            }
            return true;
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29: {
            // Tick 24 types the first character, and at most six fit into ticks 24 to 29. A
            // four-character code is typed at 24 to 27; tick 28 finds nothing left and stores 29,
            // so the search result is read at the next tick.
            const int k = s.tick - 23;
            if (k > line.typed.size()) {
                s.tick = 29;
                return true;
            }
            out.push_back(PostKeyUp(kSelKm, QStringLiteral("txtInput"),
                                    DemoCharToVKey(line.typed.at(k - 1))));
            return true;
        }
        case 30: {
            s.flag = false;
            const int found = w.GridRowOf(kSelKm, kGrid, 1, line.kjdm);
            // A match in row 0 is treated as no match, like a negative result. On failure the
            // picker is cancelled here, and ticks 31 to 33 cancel the voucher itself.
            if (found > 0) {
                out.push_back(GridCurrentCell(kSelKm, 1, found));
                out.push_back(Act(DemoActionKind::KeyLButton, kSelKm, kGrid));
                s.flag = true;
            } else {
                out.push_back(Click(kSelKm, QStringLiteral("btnCancel")));
            }
            return true;
        }
        case 31:
            out.push_back(s.flag ? PointerTo(kSelKm, QStringLiteral("btnConfirm"))
                                 : PointerTo(kPzSr, QStringLiteral("btnCancel")));
            return true;
        case 32:
            out.push_back(s.flag ? Click(kSelKm, QStringLiteral("btnConfirm"))
                                 : Click(kPzSr, QStringLiteral("btnCancel")));
            return true;
        case 33:
            if (s.flag) {
                out.push_back(GridCurrentCell(kPzSr, 3, row));
            } else {
                // The voucher abandoned (确实要放弃吗？ answered), the window left open.
                out.push_back(Confirm());
                s.tick = 52;
            }
            return true;
        case 34: {
            bool ok = false;
            // Column 7 holds the attribute of the account just confirmed, so it can be read only
            // after tick 32. A text that is not a number counts as 0, meaning no auxiliary item.
            // The value selects the path of all later ticks of the line, so nothing may overwrite
            // the counter before the line ends.
            s.counter = w.CellText(kPzSr, kGrid, 7, row).trimmed().toInt(&ok);
            if (!ok) {
                s.counter = 0;
            }
            if (s.counter != 0) {
                out.push_back(PostKey(kPzSr, kGrid, Qt::Key_F5));  // the item picker
            } else {
                out.push_back(GridCurrentCell(kPzSr, 4, row));
            }
            return true;
        }
        default:
            break;
    }
    return false;
}

// The item and amounts of a line (ticks 35 on).
void PzItemTicks(DemoState& s, DemoWorld& w, const DemoPzLine& line, int row, DemoActions& out) {
    if (s.tick < 35) {
        return;  // 23: a pause; 24 to 29 done above
    }
    // These lines finish at tick 38, so the picker ticks below are never reached for them: amount
    // at 35 and 36, next line or save at 37 and 38.
    if (s.counter == 0) {
        // A line without an auxiliary item.
        if (s.tick == 35 || s.tick == 36) {
            AmountOnItsSide(line, s.tick == 35, out);
        } else if (s.tick == 37 || s.tick == 38) {
            NextLineOrSave(s, s.tick == 38, out);
        }
        return;
    }
    switch (s.tick) {
        case 35:
            break;  // the line's item search code: none for the sample lines
        case 36: {
            s.flag = false;
            out.push_back(Act(DemoActionKind::PostKeyDown, kSel2, QStringLiteral("txtInput"),
                              QString(), Qt::Key_Down));
            // A sample line without an item name, on an account that demands one, counts as not
            // found, and the voucher is abandoned as for a missing item.
            const int found = line.fz.isEmpty() ? -1 : w.GridRowOf(kSel2, kGrid, 4, line.fz);
            if (found > 0) {
                out.push_back(GridCurrentCell(kSel2, 1, found));
                out.push_back(Act(DemoActionKind::KeyLButton, kSel2, kGrid));
                s.flag = true;
            } else {
                out.push_back(PointerTo(kSel2, QStringLiteral("btnCancel")));
            }
            break;
        }
        case 37:
            // Flag keeps the result of tick 36 for the rest of the line. Without a match the
            // picker is cancelled first, then the voucher at ticks 38 and 39, and its question is
            // confirmed at 40.
            out.push_back(s.flag ? PointerTo(kSel2, QStringLiteral("btnConfirm"))
                                 : Click(kSel2, QStringLiteral("btnCancel")));
            break;
        case 38:
            if (s.flag) {
                out.push_back(Click(kSel2, QStringLiteral("btnConfirm")));
                // On a quantity line the cursor is put on the amount cell here, since F5 is posted
                // to the same grid soon after.
                if (s.counter == 4) {
                    out.push_back(GridCurrentCell(kPzSr, 4, row));
                }
            } else {
                out.push_back(PointerTo(kPzSr, QStringLiteral("btnCancel")));
            }
            break;
        default:
            if (s.flag) {
                EnterFoundLine(s, w, line, out);
            } else if (s.tick == 39) {
                out.push_back(Click(kPzSr, QStringLiteral("btnCancel")));
            } else if (s.tick == 40) {
                out.push_back(Confirm());
                s.tick = 52;
            }
            break;
    }
}

}  // namespace

// Handles one tick of entry by offering it to three groups in turn: header and save, account, item
// and amount. The first two return true for ticks they have dealt with, so the order of the calls
// decides who gets a tick.
void DemoEnterPzLine(DemoState& s, DemoWorld& w, DemoActions& out) {
    const auto& lines = DemoPzLines();
    // The line number has to move before anything below reads it, because the row and the
    // last-line test are taken from it. Tick 20 is reached after the header and after each click
    // on btnAdd2, so lines are counted on across vouchers. Flag and counter are cleared so that
    // nothing of the previous line decides this one.
    if (s.tick == 20) {
        ++s.lineNo;
        s.flag = false;
        s.counter = 0;
    }
    const DemoPzLine* line = CurrentPzLine(s);
    const int row = line ? line->lineInPz : 1;
    // Stays true from the start of the thirteenth line on, so the save ticks of the last voucher
    // close the window.
    const bool lastLine = s.lineNo >= static_cast<int>(lines.size());
    if (PzHeaderAndSaveTicks(s, lastLine, out) || !line) {
        return;
    }
    if (PzAccountTicks(s, w, *line, row, out)) {
        return;
    }
    PzItemTicks(s, w, *line, row, out);
}

namespace {

// A grid amount as a number: empty, "0" and "0.00" are zero; thousands separators are ignored.
double CellAmount(const QString& text) {
    // "30,000.00" gives 30000. A text that cannot be read as a number gives 0 too, so such a cell
    // counts as empty.
    QString plain = text.trimmed();
    plain.remove(u',');
    return plain.toDouble();
}

// An amount written back as the operator types it: "30111", "30111.5".
QString AmountText(double amount) {
    // Two decimals are written first, so only zeros after the point are dropped: 100 becomes
    // "100.00", then "100." and finally "100". The loop stops at the point and cannot reach the
    // zeros of the whole part.
    QString text = QString::number(amount, 'f', 2);
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

}  // namespace

// Changes a voucher and then runs DemoLessonPzJc and DemoLessonPzQm again as sub-steps, so that
// they work with the changed amounts.
void DemoLessonPzModi(DemoState& s, DemoWorld& w, DemoActions& out) {
    switch (s.subStep) {
        case 1:
            DemoModifyPz(s, w, out);
            break;
        case 2:
            DemoLessonPzJc(s, w, out, true);
            break;
        case 3:
            DemoLessonPzQm(s, w, out, true);
            break;
        default:
            out.push_back(Act(DemoActionKind::EndLesson, QString()));
            break;
    }
}

// Adds 111 to the first line and to one line on the other side, then saves. Counter is the row
// being changed, itemNo its amount column (4 or 5), and counterRow the row on the other side, or 0
// when there is none. Ticks 12 to 17 run once for each of the two rows.
void DemoModifyPz(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenCommand(s.tick, QStringLiteral("LabelC"), QStringLiteral("Image1"), out) ||
        ShowStartMonth(s, out)) {
        return;
    }
    // From the first line to the counter line, or on to the save after the counter line.
    auto nextLine = [&] {
        // Possible only once, because the counter then leaves row 1. Storing 11 leads to tick 12,
        // beyond the search at tick 11 that would reset the counter. Without a row on the other
        // side, or after it, 17 leads to the save at tick 18.
        if (s.counter == 1 && s.counterRow > 1) {
            s.itemNo = s.itemNo == 4 ? 5 : 4;
            s.counter = s.counterRow;
            s.tick = 11;
        } else {
            s.tick = 17;
        }
    };
    switch (s.tick) {
        case 10:
            // The jump leads to tick 22, so the window is closed without a save or a confirmation.
            if (w.RowCount(kPzSr, kGrid) <= 2) {
                s.tick = 21;  // no voucher shown: nothing to change
                break;
            }
            out.push_back(PointerTo(kPzSr, QStringLiteral("btnModi")));
            break;
        case 11: {
            // The first line's amount column, and the first later line on the other side.  The
            // changed lines are marked, and the voucher modified, by the typing itself.
            s.counter = 1;
            s.itemNo = CellAmount(w.CellText(kPzSr, kGrid, 4, 1)) == 0 ? 5 : 4;
            const int other = s.itemNo == 4 ? 5 : 4;
            s.counterRow = 0;
            // With a debit of 30,000.00 in row 1, column 5 is searched from row 2. If row 2 has no
            // credit and row 3 has one, counterRow becomes 3. The first match ends the search.
            for (int row = 2; row < w.RowCount(kPzSr, kGrid); ++row) {
                if (CellAmount(w.CellText(kPzSr, kGrid, other, row)) != 0) {
                    s.counterRow = row;
                    break;
                }
            }
            out.push_back(Click(kPzSr, QStringLiteral("btnModi")));
            break;
        }
        case 12:
            // Remembers whether this row belongs to a quantity account, before its amount is
            // changed. Tick 14 opens the quantity dialog if so, and otherwise skips ticks 15 to
            // 17.
            s.flag = w.CellText(kPzSr, kGrid, 7, s.counter).trimmed() == QStringLiteral("4");
            out.push_back(GridCurrentCell(kPzSr, s.itemNo, s.counter));
            out.push_back(Act(DemoActionKind::KeyLButton, kPzSr, kGrid));
            break;
        case 13: {
            // Both rows get the same increase, one on each side, so debit and credit totals stay
            // equal: "30,000.00" is written back as "30111" in either column. The cell is read at
            // this tick, after tick 12 has moved the cursor to it.
            const double amount = CellAmount(w.CellText(kPzSr, kGrid, s.itemNo, s.counter)) + 111;
            out.push_back(GridSetCell(kPzSr, s.itemNo, s.counter, AmountText(amount)));
            break;
        }
        case 14:
            if (s.flag) {
                out.push_back(PostKey(kPzSr, kGrid, Qt::Key_F5));  // the quantity dialog
            } else {
                nextLine();
            }
            break;
        case 15:
            // The dialog recomputes from the new amount as the cursor passes its fields.
            if (WaitUntilActive(s, w, kPzSr2)) {
                break;
            }
            for (const char* edit : {"edtSL", "edtDJ", "edtJE"}) {
                out.push_back(Act(DemoActionKind::Focus, kPzSr2, QString::fromLatin1(edit)));
            }
            break;
        case 16:
            out.push_back(PointerTo(kPzSr2, QStringLiteral("btnSave")));
            break;
        case 17:
            out.push_back(Click(kPzSr2, QStringLiteral("btnSave")));
            // Needed only to go back for the other row. When that row has been done, the counter
            // simply runs on from 17 to the save at 18.
            if (s.counter == 1 && s.counterRow > 1) {
                nextLine();
            }
            break;
        case 18:
            out.push_back(PointerTo(kPzSr, QStringLiteral("btnSave")));
            break;
        case 19:
            out.push_back(Click(kPzSr, QStringLiteral("btnSave")));
            break;
        case 20:
            out.push_back(Confirm());
            break;
        case 21:
            // The second box appears only when the start month differs from the bookkeeping month,
            // the same condition as at tick 49 of voucher entry.
            if (s.zt.beginMonth != s.zt.jzMonth) {
                out.push_back(Confirm());
            }
            break;
        case 22:
            out.push_back(PointerTo(kPzSr, QStringLiteral("btnClose")));
            break;
        case 23:
            out.push_back(Click(kPzSr, QStringLiteral("btnClose")));
            break;
        case 24:
            // Always ends as a sub-step. The counters used here are cleared, and DemoLessonPzModi
            // goes on with its second sub-step.
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}
