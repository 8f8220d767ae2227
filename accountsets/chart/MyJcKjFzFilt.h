#pragma once
// Reserving auxiliary items to one ledger account (TfrmJcKjFzFilt): the operator chooses an
// account with an attribute, ticks the items of its kind that only it may use (fzkmGL.flMC :=
// its code) and saves; unticked items reserved to it become free.  TfrmJcKjFzHow explains the two
// ways of adding detail to an account with a picture the program draws.  The chart-of-accounts
// window opens both.

#include <memory>

#include <QDialog>
#include <QString>

class DbQuery;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class TfrmJcKjFzFilt;
class TfrmJcKjFzHow;
extern TfrmJcKjFzFilt* frmJcKjFzFilt;
extern TfrmJcKjFzHow* frmJcKjFzHow;
extern std::unique_ptr<DbQuery> qryJcKjFzFilt;
extern QString JcKjFzFiltKjdm;
extern int JcKjFzFiltKjsx;
extern int JcKjFzFiltSaved;

class TfrmJcKjFzFilt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcKjFzFilt(QWidget* parent = nullptr);
    ~TfrmJcKjFzFilt() override;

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
};

class TfrmJcKjFzHow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcKjFzHow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
