#pragma once
// The rights editor "操作员权限设置", reached only through the operator management: the
// operator is chosen in a list, the 62 rights of the rights table are ticked or not, and "保存"
// writes the operator's rights string (120 characters).  A change takes effect at that operator's
// next login.

#include <memory>

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class OperatorTable;

class TfrmUserQX : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserQX(QWidget* parent = nullptr);
    ~TfrmUserQX() override;

    void FillRightsCheckList();
    // Ticks the rights of `rights` (the 62 rights of the rights table, "0" withheld).
    void ShowUserRights(const QString& rights);

public Q_SLOTS:
    void lstUserClick();
    void chkLstQXClickCheck();
    void btnSaveClick();
    void btnCloseClick();

private:
    QListWidget* lstUser = nullptr;
    QLabel* lblQX = nullptr;
    QListWidget* chkLstQX = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<OperatorTable> operators_;
    int chosen_ = -1;       // row of the chosen operator
    bool filling_ = false;  // ticks being set by the window itself
};
