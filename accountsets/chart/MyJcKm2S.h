#pragma once
// The account editor TfrmJcKm2S ("增加会计科目" / "修改会计科目"): the modal window in which the
// operator adds one ledger account to the chart of an account set or changes one, with the
// windows it opens on the way: TfrmJcKm2S_addNextKjdm, which asks before a new child takes over
// the vouchers and balances of a used account, and TfrmJcKm2S_sel1FzID, which chooses the item
// that the old rows of an account get when it receives an attribute.  The windows only wire
// widgets; the rules are in KjkmEditCore, KjkmSxChange and KjkmDelete.  The chart-of-accounts
// window and the demonstration set the unit variables below, show the editor and read Km2SSaved.

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/KjkmEditCore.h"

class DbQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;

// ---- unit variables (set by the opener before it shows the editor) ----
extern int Km2SMode;        // 0 add, 2 modify
extern QString Km2SDbName;  // the set's database file
extern QString Km2SKjgs;    // the set's code rule
extern QString Km2SOldDm;   // modify: the account's row before the change (dm trimmed)
extern QString Km2SOldMc;
extern QString Km2SOldBz;
extern bool Km2SOldMj;
extern bool Km2SOldHb;
extern int Km2SOldLb;
extern int Km2SOldFx;
extern int Km2SOldSx;
// The opener's open chart list (qryJcKjFzKjkm, "select * from kjkmGL order by dm"), searched by
// the checks and reopened after a save; when empty the editor opens a list of its own.
extern DbQuery* Km2SChart;
// 1 after every press of 保存, 0 after 放弃: the opener reloads its grids when it is not 0.
extern int Km2SSaved;

class TfrmJcKm2S;
class TfrmJcKm2S_addNextKjdm;
class TfrmJcKm2S_sel1FzID;
extern TfrmJcKm2S* frmJcKm2S;
extern TfrmJcKm2S_addNextKjdm* frmJcKm2S_addNextKjdm;
extern TfrmJcKm2S_sel1FzID* frmJcKm2S_sel1FzID;
// The result of the move window: 0 cancelled, 1 failed, 2 moved.
extern int AddNextKjdmResult;
// The item chosen in the item chooser, "0" for none.
extern QString Sel1FzId;

class TfrmJcKm2S : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcKm2S(QWidget* parent = nullptr);
    ~TfrmJcKm2S() override;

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
    RadioGroup* rdoGrpLB = nullptr;
    RadioGroup* rdoGrpFX = nullptr;
    RadioGroup* rdoGrpHB = nullptr;
    RadioGroup* rdoGrpSX = nullptr;
    RadioGroup* rdoGrpSX2 = nullptr;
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
    void ShowFieldMemo(const QString& text);
    void rdoGrpSXClick();
    int RunMoveWindow(const std::function<bool()>& move);
    qint64 RunItemChooser();

    bool shown_ = false;
    std::unique_ptr<DbQuery> ownChart_;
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
    void btnYESClick();
    void btnNOClick();

private:
    std::function<bool()> move_;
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

    void btnYESClick();
    void btnNOClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dbFile_;
    int sx_;
    std::unique_ptr<DbQuery> items_;
};
