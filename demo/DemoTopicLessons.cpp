// The topic lessons 32 (the full-set export), 33 (a quick report designed and generated item by
// item) and 39 (places easily overlooked), as step functions of the engine (DemoLessons.h).

#include "demo/DemoActionBuilders.h"
#include "demo/DemoLessons.h"

namespace {

using namespace DemoActionBuilders;

const QString kMain = QStringLiteral("frmMain");
const QString kQtExp2 = QStringLiteral("frmQtExp2");
const QString kExpFormat2 = QStringLiteral("frmExpFormat2");
const QString kQtBB = QStringLiteral("frmQtBB");
const QString kQtBBSession = QStringLiteral("QtBBExcelApp");
const QString kPzSr = QStringLiteral("frmPzSr");
const QString kKjFz = QStringLiteral("frmJcKjFz");
const QString kParams = QStringLiteral("frmParams");
const QString kQtXls = QStringLiteral("frmQtXls");

// The operator's workbook lesson 39 selects when it is there.
const QString kDepreciationBook = QStringLiteral("通用固定资产折旧计算表.xlsx");

// Whole list entries are compared (ListRowOf compares the first `chars` characters).
constexpr int kWholeText = 1000;

DemoAction Session(DemoActionKind kind, const QString& text = QString(), int value = 0,
                   int col = 0) {
    return Act(kind, kQtBB, kQtBBSession, text, value, col);
}

// Opening a launcher command: pointer to the category label, to the icon, click the icon, at
// the ticks `first` to `first` + 2.  True when `tick` is one of the three.
bool OpenCommand(int tick, int first, const QString& category, const QString& icon,
                 DemoActions& out) {
    if (tick == first) {
        out.push_back(PointerTo(kMain, category));
    } else if (tick == first + 1) {
        out.push_back(PointerTo(kMain, icon));
    } else if (tick == first + 2) {
        out.push_back(Click(kMain, icon));
    } else {
        return false;
    }
    return true;
}

// Tick 4 of lessons 32 and 33 when no spreadsheet program can show workbooks: the message the
// first time (the tick repeats), closed the second time, and a jump to `endTick` - 1 so that
// the lesson ends at the next tick with its window left open.  True when it acted.
bool NoSpreadsheetProgram(DemoState& s, int endTick, DemoActions& out) {
    if (s.xlsOk) {
        return false;
    }
    if (!s.flag) {
        s.flag = true;
        s.tick -= 1;
        out.push_back(Act(DemoActionKind::ShowMessage, QString(), QString(), DemoNoXlsText()));
    } else {
        out.push_back(Confirm());
        s.tick = endTick - 1;
    }
    return true;
}

}  // namespace

// ---- lesson 32: the full-set export ----

void DemoLessonQtExp(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (s.tick == 1) {
        s.flag = false;
    }
    if (OpenCommand(s.tick, 1, QStringLiteral("LabelD"), QStringLiteral("Image12"), out)) {
        return;
    }
    const QString year = QString::number(s.zt.beginYear);
    const QString month = QString::number(s.zt.beginMonth);
    auto check = [&](const QString& box) {
        out.push_back(PointerTo(kQtExp2, box));
        out.push_back(Act(DemoActionKind::SetChecked, kQtExp2, box, QString(), 1));
    };
    switch (s.tick) {
        case 4:
            out.push_back(Focus(kQtExp2, QStringLiteral("btnClose")));
            if (NoSpreadsheetProgram(s, 29, out)) {
                break;
            }
            out.push_back(PointerTo(kQtExp2, QStringLiteral("chkLst")));
            break;
        case 5:
            out.push_back(Act(DemoActionKind::CheckText, kQtExp2, QStringLiteral("chkLst")));
            break;
        case 6:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("edtY")));
            break;
        case 7:
            out.push_back(SetText(kQtExp2, QStringLiteral("edtY"), year));
            break;
        case 8:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("chkPZ")));
            break;
        case 9:
            out.push_back(
                Act(DemoActionKind::SetChecked, kQtExp2, QStringLiteral("chkPZ"), QString(), 1));
            break;
        case 10:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("edtM1")));
            out.push_back(SetText(kQtExp2, QStringLiteral("edtM1"), month));
            out.push_back(SetText(kQtExp2, QStringLiteral("edtM2"), month));
            break;
        case 11:
            check(QStringLiteral("chkZZ"));
            break;
        case 12:
            check(QStringLiteral("chkMX1"));
            break;
        case 13:
            check(QStringLiteral("chkMx2"));
            break;
        case 14:
            check(QStringLiteral("chkRjz"));
            break;
        case 15:
            check(QStringLiteral("chkBB"));
            break;
        case 16:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("btnDir")));
            break;
        case 17:
            out.push_back(SetText(kQtExp2, QStringLiteral("lblDir"), DemoExportDir()));
            break;
        case 18:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("btnSetFormat")));
            break;
        case 19:
            out.push_back(Click(kQtExp2, QStringLiteral("btnSetFormat")));
            break;
        case 20:
            // The export never writes over a workbook of the same name: the earlier run's go.
            out.push_back(Act(DemoActionKind::RemoveDemoExports, kQtExp2, QString(), QString(),
                              s.zt.beginYear, s.zt.beginMonth));
            break;
        case 21:
            out.push_back(Click(kExpFormat2, QStringLiteral("btnNO")));
            break;
        case 22:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("btnStart")));
            break;
        case 23:
            out.push_back(Focus(kQtExp2, QStringLiteral("edtY")));
            out.push_back(Click(kQtExp2, QStringLiteral("btnStart")));
            out.push_back(Focus(kQtExp2, QStringLiteral("edtY")));
            s.counter = 0;
            break;
        case 24:
            // Up to three boxes of the export, one a tick.  The export lets the window's events
            // (and so the ticks) run while it writes: the step is repeated until it has ended
            // (its start button enabled again), however long the machine takes.
            if (w.BoxUp() && ++s.counter <= 3) {
                out.push_back(Act(DemoActionKind::ConfirmIfUp, QString()));
                out.push_back(Focus(kQtExp2, QStringLiteral("edtY")));
                s.tick -= 1;
            } else if (s.counter <= 3 && !w.Enabled(kQtExp2, QStringLiteral("btnStart"))) {
                s.tick -= 1;
            }
            break;
        case 25:
            out.push_back(Act(DemoActionKind::ShowMessage, QString(), QString(),
                              DemoExportDoneText(DemoExportDir())));
            break;
        case 26:
            out.push_back(Confirm());
            break;
        case 27:
            out.push_back(PointerTo(kQtExp2, QStringLiteral("btnClose")));
            break;
        case 28:
            out.push_back(Click(kQtExp2, QStringLiteral("btnClose")));
            break;
        case 29:
            EndDemoStep(s, false, out);
            break;
        default:
            break;
    }
}

// ---- lesson 33: the quick report ----

void DemoLessonQtBB(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (s.tick == 1) {
        s.flag = false;
    }
    if (OpenCommand(s.tick, 1, QStringLiteral("LabelE"), QStringLiteral("Image6"), out)) {
        return;
    }
    if (s.tick >= 28 && s.tick <= 48) {
        DemoPutQtBBCell(s, w, out);
        return;
    }
    const QString list = QStringLiteral("ListBox1");
    switch (s.tick) {
        case 4:
            out.push_back(Focus(kQtBB, QStringLiteral("btnClose")));
            if (NoSpreadsheetProgram(s, 51, out)) {
                break;
            }
            s.flag = w.ListRowOf(kQtBB, list, kWholeText, DemoQtBBFile) >= 0;
            if (!s.flag) {
                // Made empty in the quick-report folder, then listed by the window.
                out.push_back(Act(DemoActionKind::MakeQuickReport, kQtBB, list, DemoQtBBFile));
                out.push_back(
                    Act(DemoActionKind::CallHandler, kQtBB, QString(), QStringLiteral("FormShow")));
            } else {
                out.push_back(PointerTo(kQtBB, list));
            }
            break;
        case 5:
        case 6:
            // Tick 5 when it was listed before, tick 6 when it was just made.
            if (s.flag == (s.tick == 5)) {
                out.push_back(Act(DemoActionKind::SelectText, kQtBB, list, DemoQtBBFile));
            }
            break;
        case 7:
            out.push_back(PointerTo(kQtBB, QStringLiteral("cmbZT")));
            break;
        case 8:
            out.push_back(Act(DemoActionKind::SelectText, kQtBB, QStringLiteral("cmbZT")));
            out.push_back(Act(DemoActionKind::SelectHandler, kQtBB, QStringLiteral("cmbZT")));
            break;
        case 9:
            out.push_back(PointerTo(kQtBB, QStringLiteral("edtY")));
            out.push_back(SetText(kQtBB, QStringLiteral("edtY"), QString::number(s.zt.beginYear)));
            break;
        case 10:
            out.push_back(PointerTo(kQtBB, QStringLiteral("edtM")));
            out.push_back(SetText(kQtBB, QStringLiteral("edtM"), QString::number(s.zt.beginMonth)));
            break;
        case 11:
            out.push_back(PointerTo(kQtBB, QStringLiteral("btnDesign")));
            break;
        case 12:
            out.push_back(Click(kQtBB, QStringLiteral("btnDesign")));
            break;
        case 13:
            out.push_back(Session(DemoActionKind::SessionClear, QString(), 20, 18));
            out.push_back(Session(DemoActionKind::SessionColumnWidth, QStringLiteral("2"), 1));
            for (int col = 2; col <= 5; ++col) {
                out.push_back(
                    Session(DemoActionKind::SessionColumnWidth, QStringLiteral("25"), col));
            }
            for (int row = 2; row <= 18; ++row) {
                out.push_back(Session(DemoActionKind::SessionRowHeight, QStringLiteral("18"), row));
            }
            break;
        case 14:
        case 16:
        case 18:
        case 20:
        case 22:
        case 24: {
            const auto& [row, text] = DemoQtBBIntroTexts().at((s.tick - 14) / 2);
            out.push_back(Session(DemoActionKind::SessionSetCell, text, row, 2));
            break;
        }
        case 26:
            out.push_back(Session(DemoActionKind::SessionSave));
            break;
        case 27:
            out.push_back(Session(DemoActionKind::SessionQuit));
            s.counter = 0;
            break;
        case 49:
            out.push_back(PointerTo(kQtBB, QStringLiteral("btnClose")));
            break;
        case 50:
            out.push_back(Click(kQtBB, QStringLiteral("btnClose")));
            break;
        case 51:
            EndDemoStep(s, false, out);
            break;
        default:
            break;  // 15 .. 25 odd: pauses
    }
}

void DemoPutQtBBCell(DemoState& s, DemoWorld& w, DemoActions& out) {
    const auto& items = DemoQtBBItems();
    const int count = static_cast<int>(items.size());
    if (s.tick == 28) {
        ++s.counter;
    }
    const DemoQtBBItem* item =
        s.counter >= 1 && s.counter <= count ? &items[static_cast<size_t>(s.counter - 1)] : nullptr;
    switch (s.tick) {
        case 28:
            out.push_back(PointerTo(kQtBB, QStringLiteral("btnDesign")));
            break;
        case 29:
            out.push_back(Click(kQtBB, QStringLiteral("btnDesign")));
            break;
        case 30:
            if (s.counter == 1) {
                out.push_back(Session(DemoActionKind::SessionClear, QString(), 18, 18));
            }
            break;
        case 31:
            if (item && !item->label.isEmpty()) {
                out.push_back(
                    Session(DemoActionKind::SessionSetCell, item->label, item->row, item->col));
            }
            break;
        case 32:
            if (item) {
                out.push_back(Session(DemoActionKind::SessionSetCell, item->formula, item->row,
                                      item->col + 1));
            }
            break;
        case 33:
            if (item) {
                out.push_back(
                    Session(DemoActionKind::SessionSetCell, item->note, item->row, item->col + 2));
            }
            break;
        case 37:
            out.push_back(Session(DemoActionKind::SessionSave));
            break;
        case 38:
            out.push_back(Session(DemoActionKind::SessionQuit));
            break;
        case 40:
            out.push_back(PointerTo(kQtBB, QStringLiteral("btnRun")));
            break;
        case 41:
            out.push_back(Click(kQtBB, QStringLiteral("btnRun")));
            break;
        case 46:
            // The generation lets the window's events (and so the ticks) run while it writes:
            // the step is repeated until it has ended (its button enabled again), however long
            // the machine takes, and only then is its workbook shown or let go.
            if (!w.Enabled(kQtBB, QStringLiteral("btnRun"))) {
                s.tick -= 1;
                break;
            }
            // The generated report is shown once, after the last item: a spreadsheet program
            // showing it could neither be closed by a step nor reload it for the next item.
            if (s.counter >= count) {
                out.push_back(Session(DemoActionKind::SessionShow));
            }
            out.push_back(Session(DemoActionKind::SessionQuit));
            break;
        case 48:
            if (s.counter < count) {
                s.tick = 27;
            }
            break;
        default:
            break;  // 34 .. 36, 39, 42 .. 45, 47: pauses
    }
}

// ---- lesson 39: places easily overlooked ----

void DemoLessonOther(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenCommand(s.tick, 1, QStringLiteral("LabelC"), QStringLiteral("Image1"), out) ||
        OpenCommand(s.tick, 13, QStringLiteral("LabelB"), QStringLiteral("Image1"), out) ||
        OpenCommand(s.tick, 25, QStringLiteral("LabelF"), QStringLiteral("Image2"), out)) {
        return;
    }
    // The set chosen in a window's chooser, its menu 其他快捷 shown and closed, the window closed.
    auto otherMenu = [&](int first, const QString& window, const QString& menu) {
        switch (s.tick - first) {
            case 0:
                out.push_back(PointerTo(window, QStringLiteral("cmbZT")));
                break;
            case 1:
                out.push_back(Act(DemoActionKind::SelectText, window, QStringLiteral("cmbZT")));
                break;
            case 2:
                out.push_back(Act(DemoActionKind::SelectHandler, window, QStringLiteral("cmbZT")));
                break;
            case 3:
                out.push_back(PointerTo(window, QStringLiteral("btnOther")));
                break;
            case 4:
                out.push_back(Click(window, QStringLiteral("btnOther")));
                break;
            case 6:
                out.push_back(Act(DemoActionKind::CloseWindow, menu));
                break;
            case 7:
                out.push_back(PointerTo(window, QStringLiteral("btnClose")));
                break;
            case 8:
                out.push_back(Click(window, QStringLiteral("btnClose")));
                break;
            default:
                break;  // 5: a pause
        }
    };
    if (s.tick >= 4 && s.tick <= 12) {
        otherMenu(4, kPzSr, QStringLiteral("PzSrOtherMenu"));
        return;
    }
    if (s.tick >= 16 && s.tick <= 24) {
        otherMenu(16, kKjFz, QStringLiteral("JcKjFzOtherMenu"));
        return;
    }
    switch (s.tick) {
        case 28:
            out.push_back(PointerTo(kParams, QStringLiteral("cmbIME")));
            break;
        case 29: {
            const int count = w.ItemCount(kParams, QStringLiteral("cmbIME"));
            if (count > 0) {
                out.push_back(Act(DemoActionKind::SetItemIndex, kParams, QStringLiteral("cmbIME"),
                                  QString(), count - 1));
            }
            break;
        }
        case 30:
            out.push_back(PointerTo(kParams, QStringLiteral("btnConfirm")));
            break;
        case 31:
            out.push_back(Click(kParams, QStringLiteral("btnConfirm")));
            break;
        case 32:
            out.push_back(PointerTo(kMain, QStringLiteral("LabelF")));
            break;
        case 33:
            out.push_back(PointerTo(kMain, QStringLiteral("Image5")));
            break;
        case 35:
            out.push_back(Click(kMain, QStringLiteral("Image5")));
            break;
        case 36:
            out.push_back(PointerTo(kQtXls, QStringLiteral("lstXls")));
            break;
        case 37:
            // Selected and clicked only when it is there: a click on no choice shows nothing.
            if (w.ListRowOf(kQtXls, QStringLiteral("lstXls"), kWholeText, kDepreciationBook) >= 0) {
                out.push_back(Act(DemoActionKind::SelectText, kQtXls, QStringLiteral("lstXls"),
                                  kDepreciationBook));
                out.push_back(Click(kQtXls, QStringLiteral("lstXls")));
            }
            break;
        case 38:
            out.push_back(PointerTo(kQtXls, QStringLiteral("btnClose")));
            break;
        case 39:
            out.push_back(Click(kQtXls, QStringLiteral("btnClose")));
            break;
        case 40:
            EndDemoStep(s, false, out);
            break;
        default:
            break;  // 34: a pause
    }
}
