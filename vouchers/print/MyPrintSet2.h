#pragma once
// The voucher print settings "凭证打印设置" (TfrmPrintSet2): between a window that prints
// vouchers and the print job (MyPrintPZ2.h).  The caller hands it the account set and the range
// (VoucherPrintRequest, core/print/VoucherPrintRequest.h); the operator sets the paper, margins,
// forms a sheet, lines a form, zoom, centring, the optional columns and merging; 打印 hands the
// job back to the caller (result 2), 打印预览 opens the preview beside the dialog (result 1):
// the maximised page window TfrmPreview_body and its always-on-top toolbar TfrmPreview_top,
// both children of this dialog, so that they take input while it is modal and close with it.
// The rules are in PrintSet2Core.h; the settings live in cw.ini [PrintPZ].

#include <QDialog>
#include <QPointer>

#include "core/print/VoucherPrintRequest.h"
#include "vouchers/print/MyPrintPZ2.h"
#include "vouchers/print/PrintSet2Core.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TfrmPreview_body;
class TfrmPreview_top;

class TfrmPrintSet2 : public QDialog, public VoucherPrintDialog {
    Q_OBJECT
public:
    using Request = VoucherPrintRequest;
    using Result = VoucherPrintResult;
    explicit TfrmPrintSet2(const VoucherPrintRequest& request, QWidget* parent = nullptr);
    ~TfrmPrintSet2() override;

    // The range and set of the next showing (a kept dialog).
    void TakeRequest(const VoucherPrintRequest& request) override;
    // How the dialog ended, with the print step for result 2.
    VoucherPrintResult TakeResult();
    int PrintSet2Result() const { return result_; }

    PzPrintJob& Job() { return job_; }
    TfrmPreview_body* frmPreview_body() const;
    TfrmPreview_top* frmPreview_top() const;
    int PreviewPageNo() const { return previewPageNo_; }
    int PreviewPageCount() const { return previewPageCount_; }

    // The preview's pages (the toolbar's buttons): page 1, one back, one on, the last; each
    // shows its number and draws the page.
    void PreviewFirst();
    void PreviewPrior();
    void PreviewNext();
    void PreviewLast();
    // DrawPreviewPage: Print false draws `page` on the preview; Print true sends it to the
    // printer.
    void DrawPreviewPage(bool print, int page);
    // The print step of the toolbar's 打印全部页 and of the caller: every sheet on the printer.
    bool PrintAllPages();
    void ShowPreviewPageNo();
    // The toolbar closed: the page window goes, and the job's rows.
    void PreviewClosed();

    // ---- components ----
    QWidget* Panel1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* edtY = nullptr;
    QLineEdit* edtM = nullptr;
    QLineEdit* edtPzh1 = nullptr;
    QLineEdit* edtPzh2 = nullptr;
    QLineEdit* edtPaper = nullptr;
    QLineEdit* edtHeight = nullptr;
    QLineEdit* edtWidth = nullptr;
    QLineEdit* edtOrient = nullptr;
    QPushButton* btnPrnAttr = nullptr;
    QLineEdit* edtLeft = nullptr;
    QLineEdit* edtTop = nullptr;
    QLineEdit* edtShtsPerPg = nullptr;
    QLineEdit* edtLnsPerSht = nullptr;
    QComboBox* cmbZoom = nullptr;
    QCheckBox* chkPause = nullptr;
    QCheckBox* chkKjdm = nullptr;
    QCheckBox* chkFzkm = nullptr;
    QCheckBox* chkSLWB = nullptr;
    QCheckBox* chkMerge = nullptr;
    QCheckBox* chkCenter_W = nullptr;
    QCheckBox* chkCenter_H = nullptr;
    QLabel* lblCheckMemo = nullptr;
    QLabel* lblMemo = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnNO = nullptr;
    QPushButton* btnSavePara = nullptr;
    QPushButton* btnDefault = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnPrnAttrClick();
    void chkFzkmClick();
    void chkMergeClick();
    void chkCenter_WClick();
    void chkCenter_HClick();
    void btnPrintClick();
    void btnPreviewClick();
    void btnNOClick();
    void btnSaveParaClick();
    void btnDefaultClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    PrintSet2Fields CollectFields() const;
    void ShowFields(const PrintSet2Fields& fields);
    // Every field's check and the range; false after the first failure's message (the focus is
    // on that field).
    bool CheckAll(PrintRange* range);
    bool CheckField(QLineEdit* edit);
    // ApplyPrintSettings: the job from the fields; with `preview` the preview windows are made
    // anew and shown.
    void ApplyPrintSettings(const PrintRange& range, bool preview);
    void FreePreview();

    VoucherPrintRequest request_;
    PzPrintJob job_;
    int result_ = kPrintSet2Cancelled;
    PrintSet2Fields kept_;  // the boxes that survive a showing
    QPointer<TfrmPreview_body> body_;
    QPointer<TfrmPreview_top> top_;
    int previewPageNo_ = 1;
    int previewPageCount_ = 0;
};
