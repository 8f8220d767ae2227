#pragma once
// The replacement of a set's report definitions TfrmJcBBCopy 导入报表设计[定义]表, opened
// modally from the report design window: the source is the template of an accounting system
// (zdGL0 of cwFrm.mdb) or the definition workbook of another set; 确定 runs JcBbCopy
// (JcBBCopyCore.h), which holds the checks, the questions and the copy.

#include <memory>

#include <QDialog>

class DbQuery;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmJcBBCopy : public QDialog {
    Q_OBJECT
public:
    // What the report design window gives: the target set.
    struct Request {
        QString targetName;  // the caption of lblToZTMC
        QString targetFile;  // "报表定义_帐套<id>.xlsx"
        QString targetKjgs;
        QString kjzd;  // the caption of lblKjzd
    };

    explicit TfrmJcBBCopy(const Request& request, QWidget* parent = nullptr);
    ~TfrmJcBBCopy() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblToZT = nullptr;
    QLabel* lblToZTMC = nullptr;
    QLabel* lblKjzd = nullptr;
    QFrame* Bevel1 = nullptr;
    QRadioButton* rdoFrmZD = nullptr;
    QRadioButton* rdoFrmZT = nullptr;
    QComboBox* cmbFrmZD = nullptr;
    QComboBox* cmbFrmZT = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

public Q_SLOTS:
    void rdoFrmZDClick();
    void rdoFrmZTClick();
    void cmbFrmZDSelect();
    void cmbFrmZTSelect();
    void btnYESClick();
    void btnNOClick();

private:
    void ShowChoosers();

    Request request_;
    std::unique_ptr<DbQuery> qryZD_;
    std::unique_ptr<DbQuery> qryZtList_;
    QString zdKjgs_, zdFile_;
    bool zdMatched_ = false;
    QString ztKjgs_, ztFile_;
    bool ztMatched_ = false;
};

// Registers TfrmJcBBCopy with the command registry (opened with its Request).
void RegisterJcBBCopyWindow();
