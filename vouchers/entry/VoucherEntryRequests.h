#pragma once
// What voucher entry hands its dialogs and what they hand back, as plain data: each dialog takes
// its request in its constructor and gives its result once it has closed.  The entry window
// opens the dialogs of its 其他快捷 menu through the launcher's command registry under their
// window classes (TfrmPzModel, TfrmPzSr_FrmOther, TfrmPzSr_SortPzh, TfrmPzSr_zj, TfrmPzSr_hdsy;
// CommandRegistry.h), where a dialog opened as a command, without a request, starts from the
// defaults below; its signer dialog and its batch delete it opens itself.  The line dialog and
// the balance pop-up take the structs of their rules units (PzSr2Core.h, DspYECore.h).

#include <vector>

#include <QString>

#include "vouchers/document/VoucherLine.h"
#include "vouchers/document/VoucherStore.h"

// ---- 凭证模板 (TfrmPzModel) ----
struct PzModelRequest {
    QString dbName;        // the set's database file
    int mode = 0;          // 0 save the shown voucher as a template, 1 load a template
    QString proposedName;  // save: the first line's summary (edtMC)
    std::vector<StoredVoucherRow> shownRows;  // save: the shown voucher's stored rows
};
struct PzModelResult {
    bool loaded = false;             // true when 调出 succeeded
    std::vector<VoucherLine> lines;  // the lines to load (LoadTemplateLines, VoucherTemplates.h)
};

// ---- 复制、移动凭证 (TfrmPzSr_FrmOther) ----
struct CopyVouchersRequest {
    int mode = 3;          // 1 another installation, 2 another set here, 3 this set
    QString dstDbName;     // the current set's database file
    QString dstZtName;     // its trimmed name (lblZtmc_to)
    QString dstKjgs;       // its code rule
    int dstBeginYear = 0;  // its start month
    int dstBeginMonth = 0;
};
// `done` once a run has completed; the target year and month and the first source number as the
// dialog's fields held them when it closed (entry moves there afterwards, also after 退出, when
// all three hold whole numbers).
struct CopyVouchersResult {
    bool done = false;
    QString toYear;
    QString toMonth;
    QString firstPzh;
};

// ---- 按凭证日期重排凭证号 (TfrmPzSr_SortPzh) ----
struct SortPzhRequest {
    QString dbName;  // the set's database file
    QString ztName;  // lblZtmc: the set's trimmed name
    QString ymText;  // lblYM: "[启用年月:y.m 记账年月:y.m]"
    QString year;    // edtY, edtM: the entry window's year and month
    QString month;
};
struct SortPzhResult {
    bool done = false;  // true after 确认 renumbered the month, false after 取消
};

// ---- 生成折旧凭证 (TfrmPzSr_zj), 输入期末汇率、生成汇兑损益凭证 (TfrmPzSr_hdsy) ----
// Both work on the entry window's account set and the voucher being added.
struct GeneratedVoucherRequest {
    QString dbFile;  // PzSrDbFile: the set's database
    QString ztName;  // the text of the entry window's cmbZT
    QString year;    // the texts of edtY and edtM
    QString month;
    QString sysDb = QStringLiteral("cwSys.mdb");  // the system database holding the rates wbGL2
};
// The generated lines for the voucher being added (PutGeneratedLines, GeneratedVouchers.h);
// none when nothing was generated.
struct GeneratedVoucherResult {
    std::vector<VoucherLine> lines;
};

// ---- 修改凭证制单人等信息 (TfrmPzSr_modiZD) ----
struct SignerRequest {
    QString zg, jz, sh;  // the set's supervisor, book-keeper and auditor
    QString user;        // the current operator
    // The boxes as the operator left them at the last opening in this entry window.
    bool rewriteSigners = true;   // chk1
    bool rewritePreparer = true;  // chk2
};
struct SignerResult {
    bool confirmed = false;       // 确定 (else 取消 or the window frame)
    bool rewriteSigners = true;   // chk1 as the dialog closed
    bool rewritePreparer = true;  // chk2 as the dialog closed
};

// ---- 批量删除凭证 (TfrmPzSr_DelSome) ----
struct DeleteRangeRequest {
    QString ztName;  // lblZtmc
    QString ymText;  // lblYM
    QString year;    // edtY, edtM: the entry window's year and month
    QString month;
};
// `confirmed` after the operator checked the fields and said Yes; the fields as typed.
struct DeleteRangeResult {
    bool confirmed = false;
    QString year, month, fromPzh, toPzh;
};

// ---- 从 Excel 文件导入凭证 (TfrmPzSr_FrmXLS, registered by the exchange subsystem) ----
// Voucher entry keeps the dialog from its first use until an import has run to its end or the
// entry window closes, and hands it a fresh request before each showing.
inline const QString kPzSrFrmXlsClass = QStringLiteral("TfrmPzSr_FrmXLS");
struct PzXlsRequest {
    QString ztName;     // lblToZtMC: the set's trimmed name
    QString ymText;     // lblYM: "[启用年月:y.m 记账年月:y.m]"
    QString dbFile;     // PzXlsDbFile: the set's database file
    QString kjgs;       // PzXlsKjgs: its code rule, trimmed
    int beginYear = 0;  // PzXlsBeginYear, PzXlsBeginMonth: its start month
    int beginMonth = 0;
};
struct PzXlsResult {
    bool imported = false;  // PzXlsImported: the last import ran to its end
    QString year;           // edtY and edtM2 as the dialog closed: entry shows that month's
    QString month2;         // voucher 1 after an import
};
// Implemented by the dialog registered as kPzSrFrmXlsClass: a kept dialog takes the request of
// the next showing.
class PzXlsDialog {
public:
    virtual ~PzXlsDialog() = default;
    virtual void TakeRequest(const PzXlsRequest& request) = 0;
};
// Its sample workbook "导入格式（凭证）.xls" (查看导入格式), written by the import samples.
inline const QString kPzXlsSampleClass = QStringLiteral("TfrmPzXlsSample");
struct PzXlsSampleRequest {
    int kind = 31;
};
