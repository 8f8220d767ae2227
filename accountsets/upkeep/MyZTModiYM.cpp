/*
 * Builds a dialog in code and drives one change of an account set's start year and month. Choosing
 * a set copies its row from qryZtList_ into set_ and opens the two new-value edits; leaving one of
 * those edits checks it; the confirm button hands set_ and both texts to RunStartMonthChange, with
 * callbacks that lock the controls and ask for the password. The called functions judge the
 * values, while this class moves data, focus and notes. The confirm button goes ahead only with
 * chosen_ set and set_.dbname not empty.
 */
#include "accountsets/upkeep/MyZTModiYM.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/PasswordPrompt.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

using namespace AccountSetWidgets;

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

}  // namespace

void RegisterZTModiYMWindow() {
    // The cast in chooserRows relies on create in the same entry having made the window, so both
    // must name the same class.
    RegisterCommandWindow(
        QStringLiteral("TfrmZTModiYM"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmZTModiYM>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmZTModiYM&>(window).ChooserRows(); },
            .prepare = {},
            .result = {},
        });
}

TfrmZTModiYM::TfrmZTModiYM(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZTModiYM"));
    setWindowTitle(QStringLiteral("修改账套启用年月"));
    setFixedSize(500, 470);

    lblTitle =
        MakeLabel(this, "lblTitle", QStringLiteral("修改账套启用年月"), QRect(20, 10, 400, 30));
    QFont title = lblTitle->font();
    title.setPixelSize(18);
    title.setBold(true);
    lblTitle->setFont(title);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("选择账套："), QRect(20, 54, 96, 26));
    cmbZT = new QComboBox(this);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    cmbZT->setGeometry(120, 54, 260, 26);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("原启用年月："), QRect(20, 94, 96, 26));
    edtOldY = MakeEdit(this, "edtOldY", QRect(120, 94, 64, 26));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("年"), QRect(188, 94, 20, 26));
    edtOldM = MakeEdit(this, "edtOldM", QRect(210, 94, 40, 26));
    Label5 = MakeLabel(this, "Label5", QStringLiteral("月"), QRect(254, 94, 20, 26));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("→改为："), QRect(20, 130, 96, 26));
    edtNewY = MakeEdit(this, "edtNewY", QRect(120, 130, 64, 26));
    Label6 = MakeLabel(this, "Label6", QStringLiteral("年"), QRect(188, 130, 20, 26));
    edtNewM = MakeEdit(this, "edtNewM", QRect(210, 130, 40, 26));
    Label7 = MakeLabel(this, "Label7", QStringLiteral("月"), QRect(254, 130, 20, 26));
    btnYES = MakeButton(this, "btnYES", QStringLiteral("确定"), QRect(300, 128, 84, 30));
    btnNO = MakeButton(this, "btnNO", QStringLiteral("退出"), QRect(396, 128, 84, 30));
    btnYES->setAutoDefault(true);
    btnNO->setAutoDefault(true);
    Label9 = MakeLabel(this, "Label9", QStringLiteral("说明："), QRect(20, 172, 60, 22));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(20, 196, 460, 256);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* edit : {edtOldY, edtOldM}) {
        edit->setEnabled(false);  // always: the old month is only shown
    }
    KeyFilter::InstallByKind(edtNewY, kCharDigits);
    KeyFilter::InstallNumber(edtNewM, kNumPositiveInteger, 0);
    // These three go through eventFilter, which treats anything other than cmbZT as a QLineEdit.
    // Another kind of control added here needs its own branch there.
    for (QWidget* control : std::initializer_list<QWidget*>{cmbZT, edtNewY, edtNewM}) {
        control->installEventFilter(this);
    }
    setTabOrder(cmbZT, edtNewY);
    setTabOrder(edtNewY, edtNewM);
    setTabOrder(edtNewM, btnYES);
    setTabOrder(btnYES, btnNO);

    // FormCreate.
    ShowStartMonthNotes(10);
    // The new-value edits stay closed until cmbZTSelect has found a set and its database.
    for (QLineEdit* edit : {edtOldY, edtOldM, edtNewY, edtNewM}) {
        edit->setEnabled(false);
    }
    FillZtComboBox(qryZtList_, cmbZT, true);

    // QComboBox::activated comes only from the user's choice, also when the same entry is picked
    // again, so filling the box does not start cmbZTSelect.
    connect(cmbZT, &QComboBox::activated, this, &TfrmZTModiYM::cmbZTSelect);
    connect(btnYES, &QPushButton::clicked, this, &TfrmZTModiYM::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmZTModiYM::btnNOClick);
    cmbZT->setFocus();
}

// Defined here because DbQuery is only forward-declared in the header, and the unique_ptr needs
// the full type to delete it.
TfrmZTModiYM::~TfrmZTModiYM() {
    // FormClose.
    CloseQuery(qryZtList_);
}

// A missing or closed query counts as 0 rows, so the caller need not tell a failed load from an
// empty list.
int TfrmZTModiYM::ChooserRows() const {
    return qryZtList_ && qryZtList_->IsOpen() ? qryZtList_->RecordCount() : 0;
}

void TfrmZTModiYM::cmbZTSelect() {
    // Asked for before the lookup, so mode 10 is requested again even when no set is found below.
    ShowStartMonthNotes(10);
    if (cmbZT->currentIndex() < 0 || !qryZtList_ || !qryZtList_->IsOpen() ||
        !LocateSetByName(*qryZtList_, cmbZT->currentText().trimmed())) {
        return;
    }
    chosen_ = true;
    set_.id = qryZtList_->AsInt64(QStringLiteral("ID"));
    set_.dbname = qryZtList_->AsString(QStringLiteral("dbname")).trimmed();
    set_.beginYear = qryZtList_->AsInt(QStringLiteral("beginYear"));
    set_.beginMonth = qryZtList_->AsInt(QStringLiteral("beginMonth"));
    set_.jzYear = qryZtList_->AsInt(QStringLiteral("jzYear"));
    set_.jzMonth = qryZtList_->AsInt(QStringLiteral("jzMonth"));
    // An emptied dbname marks the choice as unusable: btnYESClick then answers as if no set had
    // been chosen.
    if (!ZtDbExists(set_.dbname, true)) {
        set_.dbname.clear();
        return;
    }
    edtOldY->setText(QString::number(set_.beginYear));
    edtOldM->setText(QString::number(set_.beginMonth));
    // The new values start out equal to the old ones: a set that began in month 4 of 2023 shows
    // 2023 and 4 in both rows.
    edtNewY->setText(QString::number(set_.beginYear));
    edtNewM->setText(QString::number(set_.beginMonth));
    edtNewY->setEnabled(true);
    edtNewM->setEnabled(true);
}

// Reached through eventFilter when the focus leaves the year edit. A refused value brings the
// focus back; an accepted one refreshes the notes, which are built from the edits' current text.
void TfrmZTModiYM::edtNewYExit() {
    if (!CheckNewStartYear(edtNewY->text())) {
        edtNewY->setFocus();
        return;
    }
    ShowStartMonthNotes(11);
}

void TfrmZTModiYM::edtNewMExit() {
    if (!CheckNewStartMonth(edtNewM->text())) {
        edtNewM->setFocus();
        return;
    }
    ShowStartMonthNotes(11);
}

void TfrmZTModiYM::btnYESClick() {
    if (!chosen_ || set_.dbname.isEmpty()) {
        ShowInformation(ZtModiYMText::kChooseSet);
        return;
    }
    ShowStartMonthNotes(11);
    // Passed on as a callback, so RunStartMonthChange decides when the window is locked. The focus
    // goes to btnNO because a disabled control cannot hold it.
    const auto disable = [this] {
        for (QWidget* control : std::initializer_list<QWidget*>{cmbZT, edtNewY, edtNewM, btnYES}) {
            control->setEnabled(false);
        }
        btnNO->setFocus();
    };
    const auto ask = [](const QString& prompt) {
        return AskPassword(ZtDelText::kPasswordTitle, prompt);
    };
    // A refusal puts the focus on the edit at fault so that the user can correct it. Results not
    // named here change nothing more in the window.
    switch (RunStartMonthChange(set_, edtNewY->text(), edtNewM->text(), disable, ask, options_)) {
        case StartMonthAttempt::YearRefused:
            edtNewY->setFocus();
            break;
        case StartMonthAttempt::MonthRefused:
            edtNewM->setFocus();
            break;
        case StartMonthAttempt::Changed:
            ShowStartMonthNotes(21);
            break;
        default:
            break;
    }
}

void TfrmZTModiYM::btnNOClick() {
    reject();
}

// Modes used in this class are 10 for opening and choosing, 11 for entered values and 21 after a
// change. When StartMonthNotes returns no value, the memo keeps its present text.
void TfrmZTModiYM::ShowStartMonthNotes(int mode) {
    const std::optional<QStringList> lines =
        StartMonthNotes(mode, set_, edtNewY->text(), edtNewM->text());
    if (lines) {
        Memo1->setPlainText(lines->join(u'\n'));
    }
}

bool TfrmZTModiYM::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbZT) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                edtNewY->isEnabled()) {
                // Only an enabled year edit can take the focus, so before a set is chosen Enter
                // gets the normal handling.
                edtNewY->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    if (LeavesField(event)) {
        // Leaving a field for another control of the window checks it; a message box or another
        // window taking the focus does not, nor does a field that was disabled meanwhile.
        auto* edit = static_cast<QLineEdit*>(watched);
        // Both conditions matter: the lock callback disables edits that may have the focus, and
        // closing the window takes it away too. Without them, such a loss of focus would start a
        // check.
        if (edit->isEnabled() && isVisible()) {
            if (watched == edtNewY) {
                edtNewYExit();
            } else if (watched == edtNewM) {
                edtNewMExit();
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter goes from year to month and from month to btnYES. Returning true keeps the key
        // from the dialog, which would otherwise press its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (watched == edtNewY ? static_cast<QWidget*>(edtNewM) : btnYES)
                ->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
