#pragma once
// The login window "操作员登录", the gate of the program: the operator types a code and a
// password; the window finds the operator in urGL of cwSys.mdb, checks the password and, on
// success, sets the logged-in operator of the process state (CurUserMc and the others).  It also
// lets an operator change the own password (TfrmLoginPwd) and opens the operator management
// (TfrmLoginAdm) under the access rule of LoginCore.  It fills the rights table when created.
//
// When the start-up sees CurUserMc still empty after the window closed, nobody logged in.

#include <memory>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class OperatorTable;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // The checks of one login attempt, each with its message; false when one failed.
    bool CheckLogin();
    // Looks up the typed code; the operator found is remembered (index into the rows).
    void FindOperator();

public Q_SLOTS:
    void FormCreate();
    void edtBHExit();
    void btnOKClick();
    void btnPwdClick();
    void btnUsersClick();
    void btnCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadOperators();

    QLabel* Panel1 = nullptr;
    QLineEdit* edtBH = nullptr;
    QLineEdit* edtMC = nullptr;
    QLineEdit* edtMM = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnPwd = nullptr;
    QPushButton* btnUsers = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* Panel4 = nullptr;

    std::unique_ptr<OperatorTable> operators_;
    bool tableReadable_ = false;
    int found_ = -1;  // row of the operator found by the last lookup
};
