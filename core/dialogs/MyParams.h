#pragma once
// The run parameters window (运行参数设置, command 2 of 其他功能): shows the twelve keys of cw.ini
// [RunParams] (ParamsCore.h) and writes all of them on 确定; 取消 writes nothing.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TfrmParams : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParams(QWidget* parent = nullptr);

    void btnConfirmClick();
    void btnCancelClick();

    QRadioButton* rdoXLS = nullptr;
    QRadioButton* rdoWPS = nullptr;
    QCheckBox* chkPZOrder = nullptr;
    QLabel* lblPZOrder = nullptr;
    QComboBox* cmbIME = nullptr;
    QCheckBox* chkShowMultiJD = nullptr;
    QLabel* lblMultiJD = nullptr;
    QCheckBox* chkCheckKjkm_LbFx = nullptr;
    QCheckBox* chkCheckQmjz_kjkm = nullptr;
    QCheckBox* chkCheckQmjz_order = nullptr;
    QCheckBox* chkCheckMultiJD = nullptr;
    QCheckBox* chkCheckQmjz_zy = nullptr;
    QCheckBox* chkCheckSzkm_fx = nullptr;
    QCheckBox* chkCheckSzkm_jdph = nullptr;
    QCheckBox* chkCheckSzkm_ye0 = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // The check box of each switch, in the order of RunParamSwitchKeys.
    QList<QCheckBox*> Switches() const;
};
