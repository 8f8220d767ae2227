/*
 * Runs the modal dialog in which the operator enters the auxiliary data of one voucher line:
 * quantity, price and amount, and for journal lines the counterparty, bill type and bill number.
 * The constructor builds the widgets and key filters once; each show then loads params_ into them
 * and stacks the panels the line needs. Leaving a number field recalculates the three amounts, and
 * Enter walks from field to field down to the save button. Saving hands params_, last_ and the
 * field texts to PzSr2SaveFields. The calculator and the picker are shared helper windows that are
 * freed when the dialog ends.
 */
#include "vouchers/entry/MyPzSr2.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/Codes.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace {

constexpr int kWidth = 470;
constexpr int kPanel1Height = 184;
constexpr int kPanel2Height = 128;
constexpr int kPanel3Height = 50;
constexpr int kBottomMargin = 10;

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both must move the
// focus.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 22) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, 24);
    return edit;
}

// Panels start at the top left corner; FormShow moves them to their real place once it knows which
// ones the line needs.
QFrame* MakePanel(QWidget* parent, const char* name, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, 0, kWidth, height);
    return panel;
}

}  // namespace

// The widgets are created with their parents, which own and delete them. The captions set here are
// defaults that FormShow may replace to suit the line.
TfrmPzSr2::TfrmPzSr2(const PzSr2Request& request, QWidget* owner)
    : QDialog(owner), request_(request), params_(request.params), last_(request.last) {
    setObjectName(QStringLiteral("frmPzSr2"));
    setWindowTitle(QStringLiteral("输入凭证的辅助信息"));
    setModal(true);

    Panel1 = MakePanel(this, "Panel1", kPanel1Height);
    lblJDInfo = MakeLabel(Panel1, "lblJDInfo", QStringLiteral("辅助信息："), 10, 6, 120);
    lblSL = MakeLabel(Panel1, "lblSL", QStringLiteral("借方数量"), 24, 34, 70);
    edtSL = MakeEdit(Panel1, "edtSL", 100, 33, 140);
    lblDJ = MakeLabel(Panel1, "lblDJ", QStringLiteral("借方单价"), 24, 66, 70);
    edtDJ = MakeEdit(Panel1, "edtDJ", 100, 65, 140);
    lblJE = MakeLabel(Panel1, "lblJE", QStringLiteral("借方金额"), 24, 98, 70);
    edtJE = MakeEdit(Panel1, "edtJE", 100, 97, 140);
    for (QLineEdit* edit : {edtSL, edtDJ, edtJE}) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lblDJSM = MakeLabel(Panel1, "lblDJSM", QString(), 256, 30, 206, 92);
    lblDJSM->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDJSM->setStyleSheet(QStringLiteral("color: #0000a0;"));
    lblBYSLYE = MakeLabel(Panel1, "lblBYSLYE", QString(), 24, 128, 430);
    chkQmth = new QCheckBox(Panel1);
    chkQmth->setObjectName(QStringLiteral("chkQmth"));
    chkQmth->setGeometry(24, 154, 430, 22);
    // The tab order of the amount panel: quantity first.
    setTabOrder(edtSL, edtDJ);
    setTabOrder(edtDJ, edtJE);
    setTabOrder(edtJE, chkQmth);

    Panel2 = MakePanel(this, "Panel2", kPanel2Height);
    lblRjzInfo = MakeLabel(Panel2, "lblRjzInfo", QStringLiteral("日记账信息："), 10, 6, 120);
    lblFzmc2 = MakeLabel(Panel2, "lblFzmc2", QStringLiteral("对方单位："), 24, 34, 74);
    edtFzmc2 = MakeEdit(Panel2, "edtFzmc2", 100, 33, 200);
    lblF5 = MakeLabel(Panel2, "lblF5", QStringLiteral("( F5选择 )"), 308, 34, 150);
    lblQtxx1 = MakeLabel(Panel2, "lblQtxx1", QStringLiteral("票据类型："), 24, 66, 74);
    cmbQtxx1 = new QComboBox(Panel2);
    cmbQtxx1->setObjectName(QStringLiteral("cmbQtxx1"));
    cmbQtxx1->setEditable(true);
    // A typed bill type that is not in the list stays in the edit line and is not added as a new
    // entry.
    cmbQtxx1->setInsertPolicy(QComboBox::NoInsert);
    cmbQtxx1->setGeometry(100, 65, 200, 24);
    lblQtxx1SM =
        MakeLabel(Panel2, "lblQtxx1SM", QStringLiteral("( 直接输入或上下箭头选择 )"), 308, 66, 160);
    lblQtxx2 = MakeLabel(Panel2, "lblQtxx2", QStringLiteral("票据号码："), 24, 98, 74);
    edtQtxx2 = MakeEdit(Panel2, "edtQtxx2", 100, 97, 200);
    // Qt applies this limit to setText as well as to typing, so the text FormShow loads is held to
    // 8 characters too.
    edtQtxx2->setMaxLength(8);
    for (QLabel* hint : {lblF5, lblQtxx1SM}) {
        hint->setStyleSheet(QStringLiteral("color: #0000a0;"));
    }

    Panel3 = MakePanel(this, "Panel3", kPanel3Height);
    Panel3->setFrameShape(QFrame::NoFrame);
    btnSave = new QPushButton(QStringLiteral("保  存"), Panel3);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(120, 10, 96, 30);
    btnCancel = new QPushButton(QStringLiteral("放  弃"), Panel3);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(254, 10, 96, 30);
    // Enter in a field moves on; it never presses a button by itself.
    for (QPushButton* button : {btnSave, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(btnSave, &QPushButton::clicked, this, &TfrmPzSr2::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPzSr2::btnCancelClick);

    // Amount and price have fixed decimals. The quantity field is left out here because its
    // decimals depend on the line; InstallQuantityFilter sets them at each show.
    KeyFilter::InstallNumber(edtJE, kNumDecimal, 2);
    KeyFilter::InstallNumber(edtDJ, kNumDecimal, 4);
    // Installed after the number filters, so that this dialog sees a key before them ("=").
    for (QWidget* w :
         {static_cast<QWidget*>(edtSL), static_cast<QWidget*>(edtDJ), static_cast<QWidget*>(edtJE),
          static_cast<QWidget*>(edtFzmc2), static_cast<QWidget*>(cmbQtxx1),
          static_cast<QWidget*>(cmbQtxx1->lineEdit()), static_cast<QWidget*>(edtQtxx2)}) {
        // Qt asks the filter installed last first. The editable combo box is listed together with
        // its inner line edit because the typed keys arrive at the line edit.
        w->installEventFilter(this);
    }
    // F5 in 往来单位 opens its picker at the release: the letters a fast hand presses before it
    // is released go to the picker's search, not into the field.
    KeyMoves::OnRelease(edtFzmc2, KeyMoves::Keys::F5, [this](int) { PickCounterParty(); });
    FormCreate();
}

// done() normally frees the picker already; this covers a dialog destroyed without it. The parent
// test leaves alone a picker that belongs to another window.
TfrmPzSr2::~TfrmPzSr2() {
    // A picker still open under this dialog goes with it.
    if (KeptSelect2() != nullptr && KeptSelect2()->parent() == this) {
        FreeSelect2();
    }
}

// Sets the key help and fills the bill types from billGL. If the query fails or has no rows the
// list stays empty, and a type can still be typed in by hand.
void TfrmPzSr2::FormCreate() {
    lblDJSM->setText(PzSr2KeyHelp());
    std::unique_ptr<DbQuery> qryBill;
    if (OpenQuery(qryBill, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from billGL")) &&
        !qryBill->IsEmpty()) {
        cmbQtxx1->clear();
        for (qryBill->First(); !qryBill->Eof(); qryBill->Next()) {
            cmbQtxx1->addItem(qryBill->AsString(QStringLiteral("mc")));
        }
    }
    CloseQuery(qryBill);
}

// Runs at each show, so the previous filter is deleted first; otherwise filters with different
// decimals would pile up on the field.
void TfrmPzSr2::InstallQuantityFilter() {
    delete slFilter_;
    // Quantities take 4 decimals, foreign amounts 2.
    slFilter_ = KeyFilter::InstallNumber(edtSL, kNumDecimal, PzSr2IsQuantityLine(params_) ? 4 : 2);
    // The dialog's own filter must stay in front of the number filter.
    edtSL->removeEventFilter(this);
    edtSL->installEventFilter(this);
}

void TfrmPzSr2::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Loads the whole dialog from params_, so texts typed before an earlier hide are replaced. Showing
// the panels comes before setting the focus, because the field to be focused sits on one of them.
void TfrmPzSr2::FormShow() {
    const PzSr2Params& p = params_;
    const bool quantity = PzSr2IsQuantityLine(p);
    const bool foreign = PzSr2IsForeignLine(p);
    InstallQuantityFilter();

    // The hint and the adjustment box.
    lblBYSLYE->clear();
    lblBYSLYE->setStyleSheet(QStringLiteral("color: black;"));
    const PzSr2Captions captions = PzSr2CaptionsFor(p);
    // An empty caption leaves the text as it was, here and for the three amount labels below.
    if (!captions.qmth.isEmpty()) {
        chkQmth->setText(captions.qmth);
    }
    // On a line that is neither foreign nor quantity the box is hidden and also cleared, so
    // RecalcAuxAmount and saving see it unchecked even if p.Qmth is set.
    chkQmth->setChecked((foreign || quantity) && p.Qmth);
    chkQmth->setVisible(foreign || quantity);

    // The fields.
    edtJE->setText(PzSr2NumberText(p.JE));
    edtSL->setText(PzSr2NumberText(p.SL));
    edtDJ->setText(PzSr2NumberText(p.DJ));
    edtFzmc2->setText(p.Fzmc2);
    // Sets the edit line and not the list selection, so a stored type missing from billGL is still
    // shown.
    cmbQtxx1->setEditText(p.Qtxx1);
    edtQtxx2->setText(p.Qtxx2);

    // The captions by side.
    if (!captions.je.isEmpty()) {
        lblJE->setText(captions.je);
        lblSL->setText(captions.sl);
        lblDJ->setText(captions.dj);
    }

    // The panels, the buttons under them, the window 10 pixels below the buttons.
    const bool amountPanel = PzSr2ShowsAmountPanel(p);
    const bool journalPanel = PzSr2ShowsJournalPanel(p);
    // Both panels are hidden first because a panel may be left over from an earlier show. KeyDown
    // also asks whether Panel2 is visible to decide where Enter goes after the amount.
    Panel1->hide();
    Panel2->hide();
    int top = 0;
    if (amountPanel) {
        Panel1->move(0, top);
        Panel1->show();
        top += Panel1->height();
    }
    if (journalPanel) {
        Panel2->move(0, top);
        Panel2->show();
        top += Panel2->height();
    }
    Panel3->move(0, top);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With both panels top is
    // 184 + 128 = 312, the buttons end at 361, and the height is 361 + 1 + 10 = 372; with the
    // journal panel alone it is 188.
    setFixedSize(kWidth, Panel3->geometry().bottom() + 1 + kBottomMargin);

    // The first field.
    if (journalPanel) {
        edtFzmc2->setFocus();
    }
    // Comes after the journal panel's test so that the quantity gets the focus when both panels
    // are shown.
    if (amountPanel) {
        edtSL->setFocus();
        edtSL->selectAll();
    }
}

PzSr2Fields TfrmPzSr2::Fields() const {
    return {edtJE->text(), edtSL->text(), edtDJ->text()};
}

// Setting the texts starts no further recalculation, since that hangs on the loss of focus and not
// on text changes.
void TfrmPzSr2::SetFields(const PzSr2Fields& fields) {
    edtJE->setText(fields.je);
    edtSL->setText(fields.sl);
    edtDJ->setText(fields.dj);
}

// Reads the three texts, lets the free function of the same name adjust them according to which
// one changed, and writes them back. The leading :: is needed there, as the plain name would find
// this method. A refusal is reported after the fields are updated, so the operator sees the result
// behind the message.
void TfrmPzSr2::RecalcAuxAmount(PzSr2Changed changed) {
    PzSr2Fields fields = Fields();
    QString refused;
    ::RecalcAuxAmount(changed, fields, chkQmth->isChecked(), PzSr2IsQuantityLine(params_),
                      PzSr2IsForeignLine(params_), &refused);
    SetFields(fields);
    if (!refused.isEmpty()) {
        ShowWarning(refused);
    }
}

// Rebuilds the balance line under the amounts. It is cleared first, so each early return leaves it
// empty instead of showing the figure of an earlier quantity.
void TfrmPzSr2::ShowBalanceHint() {
    lblBYSLYE->clear();
    if (PzSr2IsJournalLine(params_) && TextIsCode(params_.Fzsx, FzSx::None)) {
        return;
    }
    const std::optional<double> balance = PzSr2ReadBalance(params_);
    if (!balance) {
        return;  // the hint stays empty when the balance cannot be read
    }
    // Empty or unreadable text counts as 0. The value is rounded to 4 decimals, so 12.34567
    // becomes 12.3457.
    const double quantity = RoundTo(TextToFloat(edtSL->text().trimmed()).value_or(0.0), 4);
    // The hint is made from params_, so the new quantity goes in there now, before the operator
    // saves.
    params_.SL = quantity;
    const PzSr2BalanceHint hint = PzSr2MakeBalanceHint(params_, *balance, quantity);
    lblBYSLYE->setText(hint.text);
    lblBYSLYE->setStyleSheet(hint.red ? QStringLiteral("color: red;")
                                      : QStringLiteral("color: black;"));
}

// Key 7 takes the price from last_; 5 and 6 look it up and leave the field untouched when no price
// is found. The other amounts follow when the price field is left.
void TfrmPzSr2::FetchPrice(int fkey) {
    if (fkey == 7) {
        edtDJ->setText(PzSr2NumberText(PzSr2LastPrice(params_, last_)));
        return;
    }
    if (const std::optional<double> price = PzSr2FetchPrice(params_, fkey)) {
        edtDJ->setText(PzSr2NumberText(*price));
    }
}

// Lets the operator choose the counterparty from fzkmGL. A confirmed choice puts id and name into
// params_ at once and the name into the field; a cancelled one changes nothing. The focus returns
// to the field either way.
void TfrmPzSr2::PickCounterParty() {
    Select2Request request;
    request.Key = QStringLiteral("pzsr_rjz");
    request.DbFile = params_.DbName;
    request.Sql = QStringLiteral(" select py,wb,mc,id,sx from fzkmGL where bh = 7 ");
    request.SxField.clear();
    request.KindField.clear();
    const Select2Result chosen = RunSelect2(request, this);
    if (chosen.confirmed) {
        params_.Fzdm2 = static_cast<int>(chosen.Number(QStringLiteral("id")));
        params_.Fzmc2 = chosen.Text(QStringLiteral("mc"));
        edtFzmc2->setText(params_.Fzmc2);
    }
    edtFzmc2->setFocus();
}

void TfrmPzSr2::OpenCalculator() {
    KeyWindow::Run(*PrepareCalc(this, 1, request_.pzh, request_.gridRow, this));
    edtSL->setFocus();
}

// Replaces the quantity text alone; price and amount are brought into line when the field loses
// the focus.
void TfrmPzSr2::ReceiveCalcValue(const QString& text) {
    edtSL->setText(text);
}

// Takes the fields as they stand and does not recalculate; that is the work of the focus handling
// in eventFilter.
void TfrmPzSr2::btnSaveClick() {
    PzSr2SaveFields(params_, last_, chkQmth->isChecked(), Fields(), edtFzmc2->text(),
                    cmbQtxx1->currentText(), edtQtxx2->text());
    accept();
}

void TfrmPzSr2::btnCancelClick() {
    reject();
}

// accept(), reject(), Escape and closing the window all end here, so the helper windows are freed
// in one place.
void TfrmPzSr2::done(int result) {
    // The picker and the calculator are built afresh at their next use.
    FreeSelect2();
    FreeCalc();
    QDialog::done(result);
}

// Returns true when the key is used up. Enter goes from quantity to price, amount, counterparty,
// bill type, bill number and the save button; in the amount fields Down does the same and Up goes
// back. Each move takes the focus away, which is what triggers the recalculation.
bool TfrmPzSr2::KeyDown(QObject* watched, int key) {
    const bool enter = IsEnter(key);
    if (watched == edtSL) {
        if (enter || key == Qt::Key_Down) {
            edtDJ->setFocus();
            return true;
        }
    } else if (watched == edtDJ) {
        if (enter || key == Qt::Key_Down) {
            edtJE->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            edtSL->setFocus();
            return true;
        }
        if (key == Qt::Key_F5 || key == Qt::Key_F6 || key == Qt::Key_F7) {
            FetchPrice(key == Qt::Key_F5 ? 5 : key == Qt::Key_F6 ? 6 : 7);
            return true;
        }
    } else if (watched == edtJE) {
        if (key == Qt::Key_Up) {
            edtDJ->setFocus();
            return true;
        }
        if (enter || key == Qt::Key_Down) {
            // Without the journal panel its fields are hidden and cannot take the focus, so the
            // amount is the last field.
            if (Panel2->isVisible()) {
                edtFzmc2->setFocus();
            } else {
                btnSave->setFocus();
            }
            return true;
        }
    } else if (watched == edtFzmc2) {
        if (enter) {
            cmbQtxx1->setFocus();
            return true;
        }
    } else if (watched == cmbQtxx1 || watched == cmbQtxx1->lineEdit()) {
        // Arrow keys are not handled here, so they stay free for choosing an entry of the list.
        if (enter) {
            edtQtxx2->setFocus();
            return true;
        }
    } else if (watched == edtQtxx2) {
        if (enter) {
            btnSave->setFocus();  // the focus only; nothing is pressed
            return true;
        }
    }
    return enter;  // Enter never reaches the dialog's default handling
}

bool TfrmPzSr2::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Tested before KeyDown and ahead of the number filter. It compares the typed text,
            // not the key code, so it works wherever the keyboard layout puts the sign.
            if (watched == edtSL && key->text() == QStringLiteral("=")) {
                OpenCalculator();
                return true;
            }
            if (KeyDown(watched, key->key())) {
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // Leaving a field; a switch to another window (the calculator, a message) is not.
            if (!LeavesField(event) || !isVisible()) {
                break;
            }
            if (watched == edtJE) {
                RecalcAuxAmount(PzSr2Changed::Amount);
            } else if (watched == edtSL) {
                // The recalculation may rewrite the quantity text, and the hint reads that text,
                // so the hint comes second.
                RecalcAuxAmount(PzSr2Changed::Quantity);
                ShowBalanceHint();
            } else if (watched == edtDJ) {
                RecalcAuxAmount(PzSr2Changed::Price);
            }
            // The event is not used up: the field must still get its own focus-out handling.
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}
