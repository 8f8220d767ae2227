#pragma once
// The account editor TfrmJcKm2S ("增加会计科目" / "修改会计科目"): the modal window in which the
// operator adds one ledger account to the chart of an account set or changes one, with the
// windows it opens on the way: TfrmJcKm2S_addNextKjdm, which asks before a new child takes over
// the vouchers and balances of a used account, and TfrmJcKm2S_sel1FzID, which chooses the item
// that the old rows of an account get when it receives an attribute.  The windows only wire
// widgets; the rules are in KjkmEditCore, KjkmSxChange and KjkmDelete.  The chart-of-accounts
// window and the demonstration open the editor through the command registry with a JcKm2SRequest
// and read its JcKm2SResult (ChartRequests.h).

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/ChartRequests.h"

class DbQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroupWidget;

class TfrmJcKm2S_addNextKjdm;
class TfrmJcKm2S_sel1FzID;

// Registers the editor under "TfrmJcKm2S".
void RegisterJcKm2SWindow();

class TfrmJcKm2S : public QDialog {
    Q_OBJECT
public:
    using Request = JcKm2SRequest;
    using Result = JcKm2SResult;
    explicit TfrmJcKm2S(const JcKm2SRequest& request, QWidget* parent = nullptr);
    ~TfrmJcKm2S() override;

    JcKm2SResult TakeResult() const;

    QLabel* lblTitle = nullptr;
    QLabel* lblZtMc = nullptr;
    QLabel* lblKjgs = nullptr;
    QLabel* lblKjdm = nullptr;
    QLabel* lblKmmc = nullptr;
    QLabel* lblBZ = nullptr;
    QLabel* lblLB = nullptr;
    QLabel* lblFX = nullptr;
    QLabel* lblHB = nullptr;
    QLabel* lblSX = nullptr;
    QLabel* lblMemo = nullptr;
    QLineEdit* edtKjdm = nullptr;
    QLineEdit* edtKmmc = nullptr;
    QLineEdit* edtBZ = nullptr;
    RadioGroupWidget* rdoGrpLB = nullptr;
    RadioGroupWidget* rdoGrpFX = nullptr;
    RadioGroupWidget* rdoGrpHB = nullptr;
    RadioGroupWidget* rdoGrpSX = nullptr;
    RadioGroupWidget* rdoGrpSX2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // ReadKjkmControls: the fields as the rules take them.
    KjkmControls ReadKjkmControls() const;
    // ShowKjkmValues: the old row of a modify in the fields.
    void ShowKjkmValues();
    // ShowKjdmChangeHint: the advice after a code was added or changed, in Memo1.
    void ShowKjdmChangeHint();

    void btnSaveClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void ShowFieldMemo(const QString& text);
    void rdoGrpSXClick();
    int RunMoveWindow(const std::function<bool()>& move);
    qint64 RunItemChooser();

    JcKm2SRequest request_;
    bool saved_ = false;
    bool shown_ = false;
    std::unique_ptr<DbQuery> ownChart_;
    // The move window, kept after a move for the next one.
    TfrmJcKm2S_addNextKjdm* moveWindow_ = nullptr;
};

class TfrmJcKm2S_addNextKjdm : public QDialog {
    Q_OBJECT
public:
    // `move` does the move (and the add) when the operator confirms; true when it was written.
    TfrmJcKm2S_addNextKjdm(const QString& kjdm, const QString& kmmc, std::function<bool()> move,
                           QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblProcess = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    void SetMove(std::function<bool()> move) { move_ = std::move(move); }
    // How the last showing ended: 0 cancelled, 1 failed, 2 moved.
    int Outcome() const { return outcome_; }
    void btnYESClick();
    void btnNOClick();

private:
    std::function<bool()> move_;
    int outcome_ = 0;
};

class TfrmJcKm2S_sel1FzID : public QDialog {
    Q_OBJECT
public:
    // The items serving attribute `sx` of the set's database `dbFile` are listed when shown.
    TfrmJcKm2S_sel1FzID(const QString& dbFile, int sx, const QString& oldDm, const QString& oldMc,
                        QWidget* parent = nullptr);
    ~TfrmJcKm2S_sel1FzID() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblFzkm = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* cmbFzkm = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    // The id of the chosen item, 0 when none was chosen.
    qint64 ChosenId() const { return chosenId_; }
    void btnYESClick();
    void btnNOClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dbFile_;
    int sx_;
    std::unique_ptr<DbQuery> items_;
    qint64 chosenId_ = 0;
};
