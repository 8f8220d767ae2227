#pragma once
// The dialog "从 Excel 文件导入凭证" that voucher entry opens from 其他快捷: the workbook, the
// year and months to import, and the import itself (ImportPzFromXls, PzXlsImport.h) with its two
// progress bars.  Voucher entry hands it a PzXlsRequest (VoucherEntryRequests.h) before each
// showing and reads its PzXlsResult when it has closed.

#include <QDialog>

#include "exchange/voucherimport/MyXlsImportFrame.h"
#include "exchange/voucherimport/XlsImportContext.h"
#include "vouchers/entry/VoucherEntryRequests.h"

class QLabel;
class QLineEdit;

class TfrmPzSr_FrmXLS : public QDialog, public PzXlsDialog, public XlsImportFrame {
    Q_OBJECT
public:
    using Request = PzXlsRequest;
    using Result = PzXlsResult;
    explicit TfrmPzSr_FrmXLS(const PzXlsRequest& request, QWidget* parent = nullptr);
    ~TfrmPzSr_FrmXLS() override;
    void TakeRequest(const PzXlsRequest& request) override { request_ = request; }
    PzXlsResult TakeResult() const;
    // The import context as the last showing filled it and the last import left it.
    const XlsImportContext& Context() const { return context_; }

    // The widgets of XlsImportFrame, and the year and months between the workbook and the note.
    QLabel* Label2 = nullptr;
    QLineEdit* edtY = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QLabel* Label6 = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnExcelClick();
    void btnYESClick();
    void btnNOClick();
    void btnFrmGSClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    bool CheckField(QLineEdit* edit);

    PzXlsRequest request_;
    XlsImportContext context_;
    bool imported_ = false;    // PzXlsImported
    bool refocusing_ = false;  // a failed field takes the focus back
};
