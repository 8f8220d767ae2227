#pragma once
// The format settings 格式设置 (TfrmScJdy2Set) shown before every preview and export of the
// balance table: the report title, one of the header formats 格式一 to 格式九 with a box-drawing
// sample of its head, and, when quantities or foreign amounts are shown, 数量 or 外币 and the
// decimals of quantities and unit prices; a check box leaves zero cells empty.  The balance
// table keeps one dialog while it is open, so the title, the decimals, 数量/外币 and the zero
// option stay as the operator left them; the formats are offered anew at each showing.  The rules
// without widgets: JdySetCore.h.

#include <QDialog>

#include "books/balances/JdySetCore.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmScJdy2Set : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScJdy2Set(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edtTitle = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* rdoGrpGS = nullptr;  // the formats, in 3 columns
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* rdoGrpSW = nullptr;  // 数量, 外币
    QLabel* Label2 = nullptr;
    QLineEdit* edtDot_SL = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* edtDot_DJ = nullptr;
    QCheckBox* chkZero = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNO = nullptr;

    // 1 when 确定 closed the dialog at its last showing, else 0.
    int JdySetOK = 0;

    // The flags of the table as it is shown, set before each showing.
    void SetRequest(const JdySetRequest& request);
    // The answers; `ok` is JdySetOK.
    JdySetResult TakeResult() const;

    // The format chosen (1 to 9; 0 for none) and choosing one as the operator does.
    int Format() const;
    void ClickFormat(int format);
    // 数量 (0) or 外币 (1), and choosing one as the operator does.
    int QtyOrForeign() const;
    void ClickQtyOrForeign(int index);

    void FormShow();
    void rdoGrpGSClick();
    void rdoGrpSWClick();
    void ShowJdyFormatSample();
    // Leaving a decimals edit: its text must be a number from 2 to 4 ("小数位数"); on a failure
    // the message is shown and the focus returns to the edit.  False on a failure.
    bool CheckDecimals(QLineEdit* edit);
    void btnYesClick();
    void btnNOClick();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();  // the layout
    void WireForm();   // the handlers

    JdySetRequest request_;
    QButtonGroup* formats_ = nullptr;
    QButtonGroup* qtyOrForeign_ = nullptr;
};
