// Lesson 17: the eight output screens of the launcher's category 输出：基本, one sub-step each
// (also sub-steps 8 to 15 of lesson 2), as step functions of the engine (DemoLessons.h).  Every
// screen is opened from the launcher, works on the demo set's start year (and start month where
// one is asked for) and is closed again; the three ledgers open their print settings and preview
// and close both without printing.

#include "demo/DemoActionBuilders.h"
#include "demo/DemoLessons.h"

namespace {

using namespace DemoActionBuilders;

const QString kMain = QStringLiteral("frmMain");
const QString kScPz1 = QStringLiteral("frmScPz1");
const QString kScPz4 = QStringLiteral("frmScPz4");
const QString kScJd2 = QStringLiteral("frmScJd2");
const QString kScJdy2 = QStringLiteral("frmScJdy2");
const QString kScZz2 = QStringLiteral("frmScZz2");
const QString kScMxAndFz = QStringLiteral("frmScMxAndFz");
const QString kScRjz2 = QStringLiteral("frmScRjz2");
const QString kScBb = QStringLiteral("frmScBb");
const QString kPrintZBSet = QStringLiteral("frmPrintZBSet");
const QString kPreviewZB = QStringLiteral("frmPreviewZB_top");

const QString kLstZT = QStringLiteral("lstZT");
const QString kCmbZT = QStringLiteral("cmbZT");
const QString kEdtY1 = QStringLiteral("edtY1");
const QString kKjdmList = QStringLiteral("chkLstKjdm");
const QString kFzdmList = QStringLiteral("chkLstFzdm");
const QString kGrid = QStringLiteral("StringGrid1");

// The item of the use group that lists the accounts used this year (本年用过).
constexpr int kUsedThisYear = 2;

// Ticks 1 to 3 of every screen: pointer to the category 输出：基本, to the icon, click it.
bool OpenOutput(int tick, const QString& icon, DemoActions& out) {
    switch (tick) {
        case 1:
            out.push_back(PointerTo(kMain, QStringLiteral("LabelD")));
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

// The year field set to the demo set's start year: the pointer at `pointerTick`, the text at the
// tick after it.
bool StartYear(const DemoState& s, const QString& window, int pointerTick, DemoActions& out) {
    if (s.tick == pointerTick) {
        out.push_back(PointerTo(window, kEdtY1));
        return true;
    }
    if (s.tick == pointerTick + 1) {
        out.push_back(
            Act(DemoActionKind::SetText, window, kEdtY1, QString::number(s.zt.beginYear)));
        return true;
    }
    return false;
}

// The demo set chosen in the set list and the list clicked.
void ChooseZtInList(const QString& window, DemoActions& out) {
    out.push_back(Act(DemoActionKind::SelectText, window, kLstZT));
    out.push_back(Click(window, kLstZT));
}

// The demo set chosen in the set chooser and its select handler run.
void ChooseZtInCombo(const QString& window, DemoActions& out) {
    out.push_back(Act(DemoActionKind::SelectText, window, kCmbZT));
    out.push_back(Act(DemoActionKind::SelectHandler, window, kCmbZT));
}

// Pointer to and click of the window's 关闭 at ticks `first` and `first` + 1.
bool CloseButton(int tick, const QString& window, int first, DemoActions& out) {
    if (tick == first) {
        out.push_back(PointerTo(window, QStringLiteral("btnClose")));
        return true;
    }
    if (tick == first + 1) {
        out.push_back(Click(window, QStringLiteral("btnClose")));
        return true;
    }
    return false;
}

// Tick 9 of the ledgers: the accounts used this year from the second to the last, one a tick
// (the counter the item shown).  Fewer than two accounts: on to the closing steps.
void WalkAccounts(DemoState& s, DemoWorld& w, const QString& window, DemoActions& out) {
    ++s.counter;
    const int count = w.RowCount(window, kKjdmList);
    if (count < s.counter + 1) {
        s.tick = 19;
        return;
    }
    out.push_back(SelectRow(window, kKjdmList, s.counter));
    out.push_back(Click(window, kKjdmList));
    if (s.counter + 1 < count) {
        s.tick -= 1;
    }
}

// Ticks 13 to 19 of the ledgers: 预览及打印, the print settings' 预览及打印 (the preview opens),
// a pause, and the preview and the print settings closed again.
void PrintAndPreview(const DemoState& s, const QString& window, DemoActions& out) {
    switch (s.tick) {
        case 13:
            out.push_back(PointerTo(window, QStringLiteral("btnPrint")));
            break;
        case 14:
            out.push_back(Click(window, QStringLiteral("btnPrint")));
            break;
        case 15:
            out.push_back(PointerTo(kPrintZBSet, QStringLiteral("btnOK")));
            break;
        case 16:
            out.push_back(Click(kPrintZBSet, QStringLiteral("btnOK")));
            break;
        case 18:
            out.push_back(Act(DemoActionKind::CloseWindow, kPreviewZB));
            break;
        case 19:
            out.push_back(Act(DemoActionKind::CloseWindow, kPrintZBSet));
            break;
        default:
            break;  // 17: a pause
    }
}

// Tick 4 (maximised), 5 (the demo set), 6 and 7 (the start year) and 8 (the accounts used this
// year) of the general and the detail ledger.
bool LedgerOpening(DemoState& s, const QString& window, DemoActions& out) {
    switch (s.tick) {
        case 4:
            out.push_back(Act(DemoActionKind::Maximize, window));
            return true;
        case 5:
            ChooseZtInCombo(window, out);
            return true;
        case 8:
            s.counter = 0;
            out.push_back(PointerTo(window, QStringLiteral("rdoGrpKjkmUse")));
            out.push_back(Act(DemoActionKind::SetItemIndex, window, QStringLiteral("rdoGrpKjkmUse"),
                              QString(), kUsedThisYear));
            return true;
        default:
            return StartYear(s, window, 6, out);
    }
}

}  // namespace

void DemoLessonOutputs(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (!DemoShowOutputScreen(s.subStep, s, w, out)) {
        out.push_back(Act(DemoActionKind::EndLesson, QString()));
    }
}

bool DemoShowOutputScreen(int screen, DemoState& s, DemoWorld& w, DemoActions& out) {
    switch (screen) {
        case 1:
            DemoShowScPz1(s, w, out);
            return true;
        case 2:
            DemoShowScPz4(s, w, out);
            return true;
        case 3:
            DemoShowScJd2(s, w, out);
            return true;
        case 4:
            DemoShowScJdy2(s, w, out);
            return true;
        case 5:
            DemoShowScZz2(s, w, out);
            return true;
        case 6:
            DemoShowScMxAndFz(s, w, out);
            return true;
        case 7:
            DemoShowScRjz2(s, w, out);
            return true;
        case 8:
            DemoShowScBb(s, w, out);
            return true;
        default:
            return false;
    }
}

void DemoShowScPz1(DemoState& s, DemoWorld&, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image1"), out) || StartYear(s, kScPz1, 6, out)) {
        return;
    }
    switch (s.tick) {
        case 4:
            out.push_back(PointerTo(kScPz1, kCmbZT));
            break;
        case 5:
            out.push_back(Act(DemoActionKind::SelectText, kScPz1, kCmbZT));
            out.push_back(
                Act(DemoActionKind::CallHandler, kScPz1, QString(), QStringLiteral("cmbZTSelect")));
            break;
        case 8:
            out.push_back(PointerTo(kScPz1, QStringLiteral("btnQuery")));
            break;
        case 9:
            out.push_back(Click(kScPz1, QStringLiteral("btnQuery")));
            break;
        case 12:
            out.push_back(Act(DemoActionKind::CloseWindow, kScPz1));
            break;
        case 13:
            EndDemoStep(s, true, out);
            break;
        default:
            break;  // 10, 11: a pause
    }
}

void DemoShowScPz4(DemoState& s, DemoWorld&, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image2"), out) || StartYear(s, kScPz4, 4, out) ||
        CloseButton(s.tick, kScPz4, 14, out)) {
        return;
    }
    switch (s.tick) {
        case 6:
            out.push_back(PointerTo(kScPz4, kLstZT));
            break;
        case 7:
            ChooseZtInList(kScPz4, out);
            break;
        case 8:
            out.push_back(PointerTo(kScPz4, QStringLiteral("GroupBox1")));
            break;
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
            // 各月凭证号序列, 各月非法凭证号, 各月借贷方总计, the unbalanced ones, each voucher's.
            out.push_back(Click(kScPz4, QStringLiteral("rdoXM%1").arg(s.tick - 7)));
            break;
        case 16:
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}

void DemoShowScJd2(DemoState& s, DemoWorld&, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image3"), out) || StartYear(s, kScJd2, 4, out) ||
        CloseButton(s.tick, kScJd2, 12, out)) {
        return;
    }
    switch (s.tick) {
        case 6:
        case 8:
        case 10: {
            const QString radio = s.tick == 6   ? QStringLiteral("rdoFZ")
                                  : s.tick == 8 ? QStringLiteral("rdoMX")
                                                : QStringLiteral("rdoZZ");
            out.push_back(PointerTo(kScJd2, radio));
            out.push_back(Click(kScJd2, radio));
            break;
        }
        case 7:
        case 9:
        case 11:
            ChooseZtInList(kScJd2, out);
            break;
        case 14:
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}

void DemoShowScJdy2(DemoState& s, DemoWorld&, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image4"), out) || StartYear(s, kScJdy2, 5, out) ||
        CloseButton(s.tick, kScJdy2, 15, out)) {
        return;
    }
    switch (s.tick) {
        case 4:
            out.push_back(Act(DemoActionKind::Maximize, kScJdy2));
            break;
        case 7:
            out.push_back(PointerTo(kScJdy2, QStringLiteral("edtM1")));
            break;
        case 8:
            out.push_back(Act(DemoActionKind::SetText, kScJdy2, QStringLiteral("edtM1"),
                              QString::number(s.zt.beginMonth)));
            break;
        case 9:
        case 11:
        case 13: {
            const QString radio = s.tick == 9    ? QStringLiteral("rdoFZ")
                                  : s.tick == 11 ? QStringLiteral("rdoMX")
                                                 : QStringLiteral("rdoZZ");
            out.push_back(PointerTo(kScJdy2, radio));
            out.push_back(Click(kScJdy2, radio));
            break;
        }
        case 10:
        case 12:
        case 14:
            ChooseZtInList(kScJdy2, out);
            break;
        case 17:
            EndDemoStep(s, true, out);
            break;
        default:
            break;
    }
}

void DemoShowScZz2(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image5"), out) || LedgerOpening(s, kScZz2, out) ||
        CloseButton(s.tick, kScZz2, 20, out)) {
        return;
    }
    switch (s.tick) {
        case 9:
            WalkAccounts(s, w, kScZz2, out);
            break;
        case 10:
            out.push_back(PointerTo(kScZz2, QStringLiteral("chkDspYJLJ")));
            break;
        case 11:
            out.push_back(
                Act(DemoActionKind::SetChecked, kScZz2, QStringLiteral("chkDspYJLJ"), {}, 1));
            break;
        case 12: {
            out.push_back(PointerTo(kScZz2, kKjdmList));
            out.push_back(CheckRow(kScZz2, kKjdmList, w.RowCount(kScZz2, kKjdmList) - 1));
            break;
        }
        case 22:
            EndDemoStep(s, true, out);
            break;
        default:
            PrintAndPreview(s, kScZz2, out);
            break;
    }
}

void DemoShowScMxAndFz(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image6"), out) || LedgerOpening(s, kScMxAndFz, out) ||
        CloseButton(s.tick, kScMxAndFz, 20, out)) {
        return;
    }
    switch (s.tick) {
        case 9:
            WalkAccounts(s, w, kScMxAndFz, out);
            break;
        case 10: {
            // The goods account's ledger, when the set has it.
            // The list pads its codes to the set's longest code and two spaces, so the code and
            // the space after it name 1405 itself (not one of its sub-accounts).
            s.flag = false;
            const QString goods = QStringLiteral("1405");
            const int row = w.ListRowOf(kScMxAndFz, kKjdmList, goods.size() + 1, goods);
            if (row >= 0) {
                out.push_back(SelectRow(kScMxAndFz, kKjdmList, row));
                out.push_back(Click(kScMxAndFz, kKjdmList));
                s.flag = true;
            }
            break;
        }
        case 11:
            // Its first goods item; an account without items has nothing to print either.
            if (!s.flag || w.RowCount(kScMxAndFz, kFzdmList) < 1) {
                s.flag = false;
                s.tick = 19;
                break;
            }
            out.push_back(PointerTo(kScMxAndFz, kFzdmList));
            out.push_back(SelectRow(kScMxAndFz, kFzdmList, 0));
            out.push_back(Click(kScMxAndFz, kFzdmList));
            break;
        case 12:
            out.push_back(CheckRow(kScMxAndFz, kFzdmList, 0));
            break;
        case 22:
            EndDemoStep(s, true, out);
            break;
        default:
            PrintAndPreview(s, kScMxAndFz, out);
            break;
    }
}

void DemoShowScRjz2(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (OpenOutput(s.tick, QStringLiteral("Image8"), out) ||
        CloseButton(s.tick, kScRjz2, 20, out)) {
        return;
    }
    const QString accounts = QStringLiteral("lstKjdm");
    switch (s.tick) {
        case 4:
            out.push_back(Act(DemoActionKind::Maximize, kScRjz2));
            break;
        case 5:
            ChooseZtInCombo(kScRjz2, out);
            break;
        case 6:
        case 7:
            StartYear(s, kScRjz2, 6, out);
            break;
        case 8:
            s.counter = -1;
            s.itemNo = -1;
            if (w.RowCount(kScRjz2, accounts) < 1) {
                s.tick = 19;
                break;
            }
            out.push_back(SelectRow(kScRjz2, accounts, 0));
            out.push_back(Click(kScRjz2, accounts));
            break;
        case 9: {
            // The journal of the item clicked at the previous tick is on the grid now: more than
            // three rows make it the item to print.
            if (s.counter >= 0 && w.RowCount(kScRjz2, kGrid) > 3) {
                s.itemNo = s.counter;
            }
            ++s.counter;
            const int count = w.RowCount(kScRjz2, kFzdmList);
            if (s.counter >= count) {
                if (s.counter == 0) {
                    s.tick = 19;  // the account has no cash or bank item
                }
                break;  // every item looked at
            }
            out.push_back(SelectRow(kScRjz2, kFzdmList, s.counter));
            out.push_back(Click(kScRjz2, kFzdmList));
            s.tick -= 1;
            break;
        }
        case 10:
            if (s.itemNo < 0) {
                s.tick = 19;
                break;
            }
            out.push_back(PointerTo(kScRjz2, kFzdmList));
            out.push_back(SelectRow(kScRjz2, kFzdmList, s.itemNo));
            out.push_back(Click(kScRjz2, kFzdmList));
            break;
        case 12:
            out.push_back(CheckRow(kScRjz2, kFzdmList, s.itemNo));
            break;
        case 22:
            EndDemoStep(s, true, out);
            break;
        default:
            PrintAndPreview(s, kScRjz2, out);  // 11: a pause
            break;
    }
}

void DemoShowScBb(DemoState& s, DemoWorld& w, DemoActions& out) {
    if (s.tick == 1) {
        s.flag = false;
    }
    if (OpenOutput(s.tick, QStringLiteral("Image11"), out)) {
        return;
    }
    const QString books = QStringLiteral("ListBox1");
    switch (s.tick) {
        case 4:
            out.push_back(Act(DemoActionKind::Focus, kScBb));
            if (!s.xlsOk) {
                // No workbook opener: the message, closed at the repeated tick, and the step
                // ends with the window left open.
                if (!s.flag) {
                    s.flag = true;
                    s.tick -= 1;
                    out.push_back(
                        Act(DemoActionKind::ShowMessage, QString(), QString(), DemoNoXlsText()));
                } else {
                    out.push_back(Act(DemoActionKind::Confirm, QString()));
                    s.tick = 9;
                }
                break;
            }
            ChooseZtInList(kScBb, out);
            break;
        case 5:
            if (w.RowCount(kScBb, books) > 0) {
                out.push_back(SelectRow(kScBb, books, 0));
            }
            break;
        case 6:
            if (w.RowCount(kScBb, books) > 0) {
                out.push_back(Click(kScBb, QStringLiteral("btnQuery")));
            }
            break;
        case 9:
            out.push_back(Click(kScBb, QStringLiteral("btnClose")));
            break;
        case 10:
            EndDemoStep(s, true, out);
            break;
        default:
            break;  // 7, 8: a pause
    }
}
