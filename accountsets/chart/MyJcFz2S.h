#pragma once
// The auxiliary-item editor TfrmJcFz2S ("增加辅助科目" / "修改辅助科目") with the fields of the
// chosen kind, and TfrmJcFz2DspKj, the table of the accounts with an attribute that F6 shows.
// In add mode the window stays open: 保存 locks the fields, 继续增加 opens the next entry, 退出
// closes.  The chart-of-accounts window and the demonstration set the unit variables, show the
// editor and read Fz2SSaved.  The rules are in FzkmEditCore.

#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/FzkmEditCore.h"

class DbQuery;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;
class StringGrid;

extern int Fz2SMode;        // 0 add, 2 modify
extern QString Fz2SDbName;  // the set's database file
extern QString Fz2SOldId;   // modify: the item's ID as text
extern QString Fz2SOldMc;   // modify: its trimmed name
extern int Fz2SSaved;       // 1 after a successful save

class TfrmJcFz2S;
class TfrmJcFz2DspKj;
extern TfrmJcFz2S* frmJcFz2S;
extern TfrmJcFz2DspKj* frmJcFz2DspKj;
extern QString DspKjDbName;

class TfrmJcFz2S : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcFz2S(QWidget* parent = nullptr);
    ~TfrmJcFz2S() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblLB = nullptr;
    RadioGroup* rdoGrpLB = nullptr;
    QLabel* lblMC = nullptr;
    QLineEdit* edtMC = nullptr;
    QLabel* lblDwmc = nullptr;
    QLineEdit* edtDwmc = nullptr;
    QLabel* lblAddress = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLabel* lblBankDetail = nullptr;
    QLineEdit* edtBankDetail = nullptr;
    QLabel* lblBankNO = nullptr;
    QLineEdit* edtBankNO = nullptr;
    QLabel* lblRen = nullptr;
    QLineEdit* edtRen = nullptr;
    QLabel* lblTel = nullptr;
    QLineEdit* edtTel = nullptr;
    QLabel* lblFax = nullptr;
    QLineEdit* edtFax = nullptr;
    QLabel* lblEMail = nullptr;
    QLineEdit* edtEMail = nullptr;
    QLabel* lblWB = nullptr;
    RadioGroup* rdoGrpWB = nullptr;
    QLabel* lblWB2 = nullptr;
    QLineEdit* edtWB2 = nullptr;
    QLabel* lblMemo = nullptr;
    QLineEdit* edtMemo = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* mem_gdzc = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAddMore = nullptr;
    QPushButton* btnAddExit = nullptr;

    FzkmFields ReadFzkmFields() const;
    void LayoutFzkmFields();
    void SetFzkmEditEnabled();

    void btnSaveClick();
    void btnCancelClick();
    void btnAddMoreClick();
    void btnAddExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rdoGrpLBClick();
    void rdoGrpWBClick();
    void ClearFzkmFields();

    bool editing_ = true;
    QString imeChn_;
};

class TfrmJcFz2DspKj : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcFz2DspKj(QWidget* parent = nullptr);
    ~TfrmJcFz2DspKj() override;

    RadioGroup* rdoGrpOrder = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;

    void Fill();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<DbQuery> qryDspKj_;
};
