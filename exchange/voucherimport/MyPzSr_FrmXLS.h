#pragma once
// The dialog "从 Excel 文件导入凭证" that voucher entry opens from 其他快捷: the workbook, the
// year and months to import, and the import itself (ImportPzFromXls, PzXlsImport.h) with its two
// progress bars.  Voucher entry hands it a PzXlsRequest (VoucherEntryRequests.h) before each
// showing and reads its PzXlsResult when it has closed.

#include <QDialog>

#include "exchange/voucherimport/XlsImportContext.h"
#include "vouchers/entry/VoucherEntryRequests.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmPzSr_FrmXLS : public QDialog, public PzXlsDialog {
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

    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblToZtMC = nullptr;
    QLabel* lblYM = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* btnExcel = nullptr;
    QLabel* lblXlsFile = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtY = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QPushButton* btnFrmGS = nullptr;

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
