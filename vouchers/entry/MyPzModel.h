#pragma once
// The dialog "凭证模板" of voucher entry's 其他快捷 menu: saves the shown voucher as a template
// (mode 0), loads a template's lines into the voucher being entered (mode 1), deletes templates
// (both modes).  Voucher entry hands it a PzModelRequest (VoucherEntryRequests.h) and, after
// 调出, loads the result's lines into its voucher (LoadTemplateLines, VoucherTemplates.h).

#include <vector>

#include <QDialog>

#include "vouchers/document/VoucherLine.h"
#include "vouchers/document/VoucherTemplates.h"
#include "vouchers/entry/VoucherEntryRequests.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class StringGrid;

class TfrmPzModel : public QDialog {
    Q_OBJECT
public:
    using Request = PzModelRequest;
    using Result = PzModelResult;
    explicit TfrmPzModel(const PzModelRequest& request, QWidget* parent = nullptr);
    PzModelResult TakeResult() const { return result_; }

    QWidget* Panel0 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtMC = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnCancel0 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstMC = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnCancel1 = nullptr;

    // The number of the selected template, 0 when none is selected.
    int SelectedNumber() const;

public Q_SLOTS:
    void FormShow();
    void lstMCClick();
    void btnAddClick();
    void btnGetClick();
    void btnDelClick();
    void btnCancel0Click();
    void btnCancel1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitModelGrid();
    void LoadModelList();
    void ShowModelLines();

    PzModelRequest request_;
    PzModelResult result_;
    VoucherLookups lookups_;
    std::vector<VoucherLine> previewLines_;  // the selected template's lines as loaded
};
