#pragma once
// The login window: the operator gives code or name and password; a successful login sets the
// operator fields of the process state (CurUserMc and the others).

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

public Q_SLOTS:
    void btnCancelClick();

private:
    QLabel* lblInfo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
