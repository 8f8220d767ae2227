#pragma once
// Reserving auxiliary items to one ledger account (TfrmJcKjFzFilt): the operator chooses an
// account with an attribute, ticks the items of its kind that only it may use (fzkmGL.flMC :=
// its code) and saves; unticked items reserved to it become free.  TfrmJcKjFzHow explains the two
// ways of adding detail to an account with a picture the program draws.  The chart-of-accounts
// window opens both: the reservations through the command registry with a JcKjFzFiltRequest
// (ChartRequests.h), the explanation directly.

#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/ChartRequests.h"

class DbQuery;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// Registers the reservations under "TfrmJcKjFzFilt".
void RegisterJcKjFzFiltWindow();

class TfrmJcKjFzFilt : public QDialog {
    Q_OBJECT
public:
    using Request = JcKjFzFiltRequest;
    using Result = JcKjFzFiltResult;
    // The accounts of the request are listed in cmbKjkm, none chosen.
    explicit TfrmJcKjFzFilt(const JcKjFzFiltRequest& request, QWidget* parent = nullptr);
    ~TfrmJcKjFzFilt() override;

    JcKjFzFiltResult TakeResult() const { return result_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbKjkm = nullptr;
    QLabel* lblFzLB = nullptr;
    QListWidget* chkLstFzkm = nullptr;
    QPushButton* btnALLYes = nullptr;
    QPushButton* btnALLNo = nullptr;
    QPushButton* btnReverse = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    void cmbKjkmSelect();
    void btnYESClick();
    void btnNOClick();

private:
    void SetAll(int how);  // 1 tick, 0 untick, -1 invert

    QString dbFile_;
    std::unique_ptr<DbQuery> items_;  // the items of the chosen account's kind, by name
    QString kjdm_;                    // the chosen account
    int kjsx_ = 0;                    // its attribute
    JcKjFzFiltResult result_;
};

class TfrmJcKjFzHow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcKjFzHow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
