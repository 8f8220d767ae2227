#pragma once
// The ledger print settings "账簿打印设置" (TfrmPrintZBSet): between a ledger window that prints
// (the general ledger, the detail and item ledgers, the journal) and the ledger print run
// (MyPrintZB2.h).  The caller hands it the set, the book kind, its period and the ticked accounts
// or items (LedgerPrintRequest, books/ledgers/LedgerPrintRequest.h, through the command
// registry); the operator sets the paper (through the printer's own setup dialog), the period,
// rows a page, margins, zoom, centring, the pause and the two book options.  预览及打印 applies the
// run and opens the preview: the maximised page window TfrmPreviewZB_body and the always-on-top
// bar TfrmPreviewZB_top, from which the operator pages and prints; both are children of this
// window, so that they take input while it is modal, and close with it (the run's rows are
// released then, and no page could be drawn from them).  The rules are in PrintZBSetCore.h; the
// settings live in cw.ini [PrintZB].

#include <QDialog>
#include <QPointer>

#include "books/ledgerprint/MyPrintZB2.h"
#include "books/ledgerprint/PrintZBSetCore.h"
#include "books/ledgers/LedgerPrintRequest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TfrmPreviewZB_body;
class TfrmPreviewZB_top;

// What the window gives back: nothing (it prints from its preview).
struct PrintZBSetResult {};

class TfrmPrintZBSet : public QDialog {
    Q_OBJECT
public:
    using Request = LedgerPrintRequest;
    using Result = PrintZBSetResult;
    explicit TfrmPrintZBSet(const LedgerPrintRequest& request, QWidget* parent = nullptr);
    ~TfrmPrintZBSet() override;
    PrintZBSetResult TakeResult() const { return {}; }

    ZbPrintJob& Job() { return job_; }
    TfrmPreviewZB_body* frmPreviewZB_body() const;
    TfrmPreviewZB_top* frmPreviewZB_top() const;

    // ---- components ----
    QWidget* Panel1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* edtPaper = nullptr;
    QLineEdit* edtHeight = nullptr;
    QLineEdit* edtWidth = nullptr;
    QLineEdit* edtOrient = nullptr;
    QPushButton* btnPrnAttr = nullptr;
    QLabel* lblPrnAttr = nullptr;
    QLineEdit* edtY = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QLineEdit* edtLnsPerPg = nullptr;
    QLineEdit* edtLeft = nullptr;
    QLineEdit* edtTop = nullptr;
    QLineEdit* edtStartPg = nullptr;
    QLineEdit* edtEndPg = nullptr;
    QLineEdit* edtStartLn = nullptr;
    QCheckBox* chkCenter_W = nullptr;
    QCheckBox* chkCenter_H = nullptr;
    QComboBox* cmbZoom = nullptr;
    QCheckBox* chkPause = nullptr;
    QCheckBox* chkZZHz = nullptr;
    QCheckBox* chkAddTo12LJ = nullptr;
    QLabel* lblMemo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnSavePara = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnPrnAttrClick();
    void chkCenter_WClick();
    void chkCenter_HClick();
    void btnOKClick();
    void btnSaveParaClick();
    void btnDefaultClick();
    void btnCloseClick();
    // The preview's bar was closed: the page window goes, and the run's rows.
    void PreviewClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    PrintZBSetFields CollectFields() const;
    void ShowFields(const PrintZBSetFields& fields);
    // The check of a field left (or checked before the preview); true for a field without one.
    bool CheckField(QLineEdit* edit) const;
    // The range and every enabled field's check; false after the first failure's message, the
    // focus put on that field.
    bool CheckAll();
    // ApplyPrintZBSettings: the run from the window, the preview windows made anew and shown.
    void ApplyPrintZBSettings();
    void FreePreview();

    LedgerPrintRequest request_;
    ZbPrintJob job_;
    QPointer<TfrmPreviewZB_body> body_;
    QPointer<TfrmPreviewZB_top> top_;
};
