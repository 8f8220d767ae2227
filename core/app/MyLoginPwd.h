#pragma once
// The password dialog "修改密码" of the login window: the new password typed twice.  Its result
// is whether it was saved and the normalised new password; the login window stores the hash.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLoginPwd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoginPwd(QWidget* parent = nullptr);
    ~TfrmLoginPwd() override;

    // The question above the entries, set by the opener.
    void SetQuestion(const QString& question);
    bool Saved() const { return saved_; }
    // The normalised first entry (only after "保存").
    const QString& NewPassword() const { return newPassword_; }

public Q_SLOTS:
    void btnSaveClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* Label1 = nullptr;
    QLineEdit* edtMM1 = nullptr;
    QLineEdit* edtMM2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    bool saved_ = false;
    QString newPassword_;
};
