#pragma once
// The lessons of the demonstration as functions from a tick to the actions of that tick, and the
// engine that counts the ticks and keeps the step protocol (pauses, jumps, repeats, sub-steps).
// Nothing here touches a widget: each tick gives a list of actions on controls named by their
// window and component names, which the window side (DemoActions) performs on the real windows;
// what a step must know of the windows first (a grid row, an item index, whether a button is
// enabled) it asks through DemoWorld.  A lesson can so be run against a scripted world in tests.

#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "demo/DemoCore.h"

enum class DemoActionKind {
    PointerTo,         // the mouse pointer onto the control's centre
    Click,             // the control's click (a button's click, a label's click handler)
    CallHandler,       // the window's handler named `text`
    SelectHandler,     // a combo box's select handler (its activated signal)
    SetText,           // an edit's text := `text`
    SelectText,        // the first item equal to `text` (empty: the demo set) becomes current
    CheckText,         // in a check list, the first item equal to `text` (empty: the demo set) is
                       // made current and ticked
    Focus,             // the control gets the focus
    CheckRow,          // row `value` of a check list made current and ticked
    Maximize,          // the window maximised
    SelectRow,         // row `value` of a list becomes current
    SetItemIndex,      // a radio group's item `value` is chosen (its click handler runs)
    KeyLButton,        // focus and the left button at the control's current cell
    SetCurrentCell,    // a grid's current cell := row `value`, column 1
    SelectTreePrefix,  // every node whose text begins with `text` selected in turn; focus
    SelectTreeFirst,   // the first node selected; focus
    PostKeyUp,         // a key-up of key `value` posted to the control
    PostKeyDown,       // a key-down of key `value` posted to the control
    PostKey,           // a key-down and then a key-up of key `value` posted to the control
    GridCurrentCell,   // a grid's current cell := (column `col`, row `value`)
    GridSetCell,       // a grid's cell (column `col`, row `value`) := `text`, as typed into it
    ConfirmIfShown,    // the message box that is up, if one is, closed with its default answer
    Confirm,           // the message box that is up closed with its default answer
    CloseWindow,       // the window closed directly
    ShowMessage,       // `text` shown as a warning through the message service
    EndLesson,         // the lesson is over
    SetChecked,        // a check box made checked (`value` 1) or unchecked (0), through its
                       // click when it changes
    ConfirmIfUp,       // the message box that is up closed with its default answer; nothing
                       // when none is up
    // The quick report of lesson 33: the sample workbook made in the quick-report folder when
    // missing (`text` its name).
    MakeQuickReport,
    // The workbook session a window publishes under the name `control` (the quick reports'
    // QtBBExcelApp): cells of the first sheet's rows 1 to `value`, columns 1 to `col` emptied;
    // the cell (`value`, `col`) := `text`; column `value`'s width, row `value`'s height :=
    // `text`; saved over its file; shown to the operator; quit.
    SessionClear,
    SessionSetCell,
    SessionColumnWidth,
    SessionRowHeight,
    SessionSave,
    SessionShow,
    SessionQuit,
    // Lesson 32: the earlier run's export workbooks of the demo set removed from the
    // demonstration's export folder (the year in `value`, the month in `col`).
    RemoveDemoExports,
};

struct DemoAction {
    DemoActionKind kind = DemoActionKind::PointerTo;
    QString window;   // object name of the top-level window ("frmMain", "frmZtAdd" ..)
    QString control;  // component name inside it; empty: the window itself
    QString text;
    int value = 0;
    int col = 0;  // the column of a session's cell or range, or of a grid's cell

    bool operator==(const DemoAction&) const = default;
};
using DemoActions = std::vector<DemoAction>;

// What a step asks of the windows before it acts.
class DemoWorld {
public:
    virtual ~DemoWorld() = default;
    // The first row from 1 whose column `col` holds `text` in a grid; -1 when none.
    virtual int GridRowOf(const QString& window, const QString& control, int col,
                          const QString& text) = 0;
    // The number of rows of a grid (title row included) or of top-level nodes of a tree.
    virtual int RowCount(const QString& window, const QString& control) = 0;
    // The chosen item of a radio group (-1 for none), and the number of its items (or of a
    // combo box's).
    virtual int ItemIndex(const QString& window, const QString& control) = 0;
    virtual int ItemCount(const QString& window, const QString& control) = 0;
    // The first row of a list whose first `chars` characters, trimmed, equal `text`; -1 when
    // none.
    virtual int ListRowOf(const QString& window, const QString& control, int chars,
                          const QString& text) = 0;
    virtual bool Enabled(const QString& window, const QString& control) = 0;
    virtual bool Visible(const QString& window, const QString& control) = 0;
    // Whether `window` is the active window, the one whose fields the cursor moves between (a
    // window just opened becomes it a moment later, when the window system says so).
    virtual bool Active(const QString& window) = 0;
    // The demo set looked up again, and what it holds.
    virtual DemoZt FindZt() = 0;
    virtual bool ZtHasFz(const DemoZt& zt, const QString& name, int kindIndex) = 0;
    virtual bool ZtHasKm(const DemoZt& zt, const QString& code, bool withAttribute) = 0;
    // The text of a grid cell (column `col`, row `row`); empty when there is none.
    virtual QString CellText(const QString& window, const QString& control, int col, int row) {
        (void)window, (void)control, (void)col, (void)row;
        return {};
    }
    // Whether a message box of the system is up (one that a Confirm would close).
    virtual bool BoxUp() = 0;
};

// The engine state of one demonstration.
struct DemoState {
    int lesson = 0;
    int subStep = 1;
    int tick = 1;  // 1 before any lesson, 0 at a lesson start, raised before every dispatch
    int counter = 0;
    int itemNo = 0;
    int counterRow = 0;
    bool flag = false;
    int pzNo = 0;
    int lineNo = 0;
    bool ztExistedAtStart = false;  // lesson 11: the set was there when the lesson started
    int waited = 0;                 // ticks the current step has waited for its window
    DemoZt zt;
    bool hasPz = false;
    bool xlsOk = true;
    bool running = false;
};

// A step function: performs the action numbered state.tick into `out`.
using DemoStep = std::function<void(DemoState&, DemoWorld&, DemoActions&)>;

class DemoEngine {
public:
    DemoEngine();

    // Resets the state for `lesson`, with the demo set as looked up.
    void Start(int lesson, const DemoZt& zt, bool hasPz, bool xlsOk);
    // Raises the tick and runs the lesson's step; the actions to perform.  An unknown lesson
    // does nothing.
    DemoActions Tick(DemoWorld& world);
    // The step is repeated at the next tick (a box to confirm is not up yet), whatever jump it
    // had made.
    void RepeatStep() { state_.tick = dispatchedTick_ - 1; }
    void Stop() { state_.running = false; }

    DemoState& State() { return state_; }
    const DemoState& State() const { return state_; }

    // Whether the lesson has its step function.
    bool HasLesson(int code) const { return lessons_.count(code) > 0; }
    // Replaces or adds a lesson's step function (tests script lessons with it).
    void SetLesson(int code, DemoStep step) { lessons_[code] = std::move(step); }

private:
    DemoState state_;
    int dispatchedTick_ = 0;  // the tick the last dispatch performed
    std::map<int, DemoStep> lessons_;
};

// The step protocol: the step function whose end tick is reached ends the lesson (stand-alone)
// or passes to the parent's next sub-step.
void EndDemoStep(DemoState& s, bool asSubStep, DemoActions& out);

// The lesson step functions of the set-up lessons.
void DemoLessonPointerTour(DemoState& s, DemoWorld& w, DemoActions& out);            // lesson 1
void DemoLessonWholeProcess(DemoState& s, DemoWorld& w, DemoActions& out);           // lesson 2
void DemoLessonZtAdd(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep);  // 11
void DemoLessonKjkm(DemoState& s, DemoWorld& w, DemoActions& out);                   // 12
void DemoKjkmSetAttributes(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoKjkmAddFzkm(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoKjkmBrowse(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoLessonYe(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep);    // 13
void DemoLessonPzJc(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep);  // 15
void DemoLessonPzQm(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep);  // 16
void DemoLessonJdy2(DemoState& s, DemoWorld& w, DemoActions& out);                  // 34
void DemoLessonQtExp(DemoState& s, DemoWorld& w, DemoActions& out);                 // 32
void DemoLessonQtBB(DemoState& s, DemoWorld& w, DemoActions& out);                  // 33
void DemoPutQtBBCell(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoLessonOther(DemoState& s, DemoWorld& w, DemoActions& out);  // 39

// The voucher lessons: entering the sample vouchers (14, with one line a call of
// DemoEnterPzLine), and changing voucher 1 and closing the month again (31).
void DemoLessonPzSr(DemoState& s, DemoWorld& w, DemoActions& out, bool asSubStep);  // 14
void DemoEnterPzLine(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoLessonPzModi(DemoState& s, DemoWorld& w, DemoActions& out);  // 31
void DemoModifyPz(DemoState& s, DemoWorld& w, DemoActions& out);

// Lesson 17: the eight output screens, one sub-step each (sub-steps 8 to 15 of lesson 2).
void DemoLessonOutputs(DemoState& s, DemoWorld& w, DemoActions& out);  // 17
// Screen `screen` (1 to 8) of lesson 17 at the state's tick; false for no such screen.
bool DemoShowOutputScreen(int screen, DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScPz1(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScPz4(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScJd2(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScJdy2(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScZz2(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScMxAndFz(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScRjz2(DemoState& s, DemoWorld& w, DemoActions& out);
void DemoShowScBb(DemoState& s, DemoWorld& w, DemoActions& out);

// The messages of lesson 13.
QString DemoNoKmAttributeText();
QString DemoNoFzText();
QString DemoNo3001Text();
// The message of lesson 16 when no spreadsheet program can be started.
QString DemoNoXlsText();
