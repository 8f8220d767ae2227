#pragma once
// The operator management "操作员管理", opened only from the login window: operators are added,
// changed and deleted here (each change written at once), and the rights editor TfrmUserQX is
// opened from it.  The first operator is always an administrator, the last administrator stays
// one and cannot be deleted, and deleting asks first (rules in LoginAdmCore).

#include <memory>

#include <QDialog>

#include "core/app/LoginAdmCore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class OperatorTable;

class TfrmLoginAdm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoginAdm(QWidget* parent = nullptr);
    ~TfrmLoginAdm() override;

    AdmMode Mode() const { return mode_; }
    void SetAdmEditMode(AdmMode mode);
    void FillOperatorList();
    // The checks of "保  存" for `mode`, each with its message; false when one failed.
    bool ValidateOperatorInput(AdmMode mode);

public Q_SLOTS:
    void lstUsersClick();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnQXClick();
    void btnCloseClick();

private:
    // Reads the operators again; false (after the error message) when the table cannot be read.
    bool ReadOperators();
    // Row of the operator selected in the list, -1 when none is.
    int SelectedRow() const;
    OperatorInput TypedInput() const;

    QLabel* lblTitle = nullptr;
    QLabel* Panel1 = nullptr;
    QListWidget* lstUsers = nullptr;
    QLabel* Panel2 = nullptr;
    QWidget* pnlDetail = nullptr;
    QLabel* lblMM1 = nullptr;
    QLabel* lblMM2 = nullptr;
    QLineEdit* edtBH = nullptr;
    QLineEdit* edtMC = nullptr;
    QLineEdit* edtMM1 = nullptr;
    QLineEdit* edtMM2 = nullptr;
    QCheckBox* chkIsAdm = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblMemo = nullptr;
    QLabel* Panel4 = nullptr;
    QPushButton* btnQX = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnModi = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<OperatorTable> operators_;
    AdmMode mode_ = AdmMode::Browse;
    int current_ = -1;  // the operator the last click in the list selected
};
