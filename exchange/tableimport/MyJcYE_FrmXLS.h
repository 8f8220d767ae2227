#pragma once
// The dialog "从 Excel 文件导入初始余额" that the opening-balance window TfrmJcYe2 opens for one
// showing (从 Excel 导入): the workbook and the import itself (ImportYeFromXls, YeXlsImport.h)
// with its two progress bars, and the sample workbook of the import (查看导入格式).  It takes a
// JcYeFrmXlsRequest and hands back a JcYeFrmXlsResult (accountsets/balances/BalanceRequests.h).

#include <QDialog>

#include "accountsets/balances/BalanceRequests.h"
#include "exchange/voucherimport/XlsImportContext.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmJcYE_FrmXLS : public QDialog {
    Q_OBJECT
public:
    using Request = JcYeFrmXlsRequest;
    using Result = JcYeFrmXlsResult;
    explicit TfrmJcYE_FrmXLS(const JcYeFrmXlsRequest& request, QWidget* parent = nullptr);
    ~TfrmJcYE_FrmXLS() override;
    JcYeFrmXlsResult TakeResult() const { return {imported_}; }
    // The import context as the showing filled it and the last import left it.
    const XlsImportContext& Context() const { return context_; }

    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblToZtMC = nullptr;
    QLabel* lblYM = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* btnExcel = nullptr;
    QLabel* lblXlsFile = nullptr;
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

private:
    void FormCreate();

    JcYeFrmXlsRequest request_;
    XlsImportContext context_;
    bool imported_ = false;  // YeXlsImported
};
