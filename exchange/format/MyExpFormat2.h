#pragma once
// The format window 导出格式设置 (TfrmExpFormat2) of the full-set export: paper, orientation,
// centring, font, font size and row height for each of the five kinds of sheet, and the
// voucher and ledger switches, as cw.ini [ExpALL] keeps them.  保存设置 writes them (when cw.ini
// exists), 恢复默认 shows the defaults without writing, 确定 hands them to the export after
// every numeric field passed its check, 退出 hands nothing.  The settings are read from cw.ini
// once, when the window is first shown, so a message box over it never throws away what was
// typed.  The rules without widgets: ExpFormat.h.

#include <map>

#include <QDialog>

#include "exchange/format/ExpFormatRequest.h"

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmExpFormat2 : public QDialog {
    Q_OBJECT
public:
    using Request = ExpFormatRequest;
    using Result = ExpFormatResult;
    explicit TfrmExpFormat2(const ExpFormatRequest& request = {}, QWidget* parent = nullptr);
    ExpFormatResult TakeResult() const { return result_; }

    QLabel* lblMergeMemo = nullptr;
    QCheckBox* chkAddTo12LJ = nullptr;
    QCheckBox* chkNO_Fjs = nullptr;
    QPushButton* btnSavePara = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    // The texts the controls hold, by key (ExpFormatTexts), and putting texts into them.
    ExpFormatTexts Texts() const;
    void SetTexts(const ExpFormatTexts& texts);

    void SetExpFormatDefaults();
    void LoadExpFormatToForm();
    void SaveExpFormatFromForm();
    void btnYESClick();
    void btnNOClick();
    void UpdateMergeMemo();
    // Leaving a numeric field: its range check; on a failure the message is shown and the
    // focus goes back into the field.  False on a failure.
    bool CheckField(QLineEdit* edit);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    int BuildPageRows(QGridLayout* grid, int row);
    void BuildVoucherRows(QGridLayout* grid, int row);
    QCheckBox* AddCheck(QGridLayout* grid, int row, const QString& key, int col);
    QLineEdit* AddEdit(QGridLayout* grid, int row, const QString& key, int col);
    void WireForm();

    QString iniName_;
    bool loaded_ = false;
    ExpFormatResult result_;
    // the controls by key
    std::map<QString, QComboBox*> combos_;
    std::map<QString, QCheckBox*> checks_;
    std::map<QString, QLineEdit*> edits_;
    std::map<QLineEdit*, ExpFieldCheck> fieldChecks_;
};
