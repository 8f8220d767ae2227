#pragma once
// The dialog "从 Excel 文件导入初始余额" that the opening-balance window TfrmJcYe2 opens for one
// showing (从 Excel 导入): the workbook and the import itself (ImportYeFromXls, YeXlsImport.h)
// with its two progress bars, and the sample workbook of the import (查看导入格式).  It takes a
// JcYeFrmXlsRequest and hands back a JcYeFrmXlsResult (accountsets/balances/BalanceRequests.h).

#include <QDialog>

#include "accountsets/balances/BalanceRequests.h"
#include "exchange/voucherimport/MyXlsImportFrame.h"
#include "exchange/voucherimport/XlsImportContext.h"

class TfrmJcYE_FrmXLS : public QDialog, public XlsImportFrame {
    Q_OBJECT
public:
    using Request = JcYeFrmXlsRequest;
    using Result = JcYeFrmXlsResult;
    explicit TfrmJcYE_FrmXLS(const JcYeFrmXlsRequest& request, QWidget* parent = nullptr);
    ~TfrmJcYE_FrmXLS() override;
    JcYeFrmXlsResult TakeResult() const { return {imported_}; }
    // The import context as the showing filled it and the last import left it.
    const XlsImportContext& Context() const { return context_; }
    // The widgets are those of XlsImportFrame.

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
