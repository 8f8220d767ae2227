#pragma once
// The auxiliary-item editor TfrmJcFz2S ("增加辅助科目" / "修改辅助科目") with the fields of the
// chosen kind, and TfrmJcFz2DspKj, the table of the accounts with an attribute that F6 shows.
// In add mode the window stays open: 保存 locks the fields, 继续增加 opens the next entry, 退出
// closes.  The chart-of-accounts window and the demonstration open it through the command
// registry with a JcFz2SRequest and read its JcFz2SResult (ChartRequests.h).  The rules are in
// FzkmEditCore.

#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/ChartRequests.h"

class DbQuery;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroupWidget;
class StringGrid;

// Registers the editor under "TfrmJcFz2S".
void RegisterJcFz2SWindow();

class TfrmJcFz2S : public QDialog {
    Q_OBJECT
public:
    using Request = JcFz2SRequest;
    using Result = JcFz2SResult;
    explicit TfrmJcFz2S(const JcFz2SRequest& request, QWidget* parent = nullptr);
    ~TfrmJcFz2S() override;

    JcFz2SResult TakeResult() const;

    QLabel* lblTitle = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblLB = nullptr;
    RadioGroupWidget* rdoGrpLB = nullptr;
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
    RadioGroupWidget* rdoGrpWB = nullptr;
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
    void BuildForm();
    void WireForm();
    void rdoGrpLBClick();
    void rdoGrpWBClick();
    void ClearFzkmFields();
    void ShowFzkmFields(const FzkmFields& f);

    JcFz2SRequest request_;
    bool saved_ = false;
    bool editing_ = true;
    QString imeChn_;
};

class TfrmJcFz2DspKj : public QDialog {
    Q_OBJECT
public:
    // The accounts of the set's database `dbFile`.
    explicit TfrmJcFz2DspKj(const QString& dbFile, QWidget* parent = nullptr);
    ~TfrmJcFz2DspKj() override;

    RadioGroupWidget* rdoGrpOrder = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;

    void Fill();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString dbFile_;
    std::unique_ptr<DbQuery> qryDspKj_;
};
