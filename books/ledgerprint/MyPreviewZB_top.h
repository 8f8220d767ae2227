#pragma once
// The bar of the ledger print preview (TfrmPreviewZB_top): a small tool window that stays on top,
// at a third of the screen's height on its right edge, with the account label lblKmNO
// ("科目：第1个，共3个") and its buttons 首个, 上个, 下个, 末个, the page label lblPgNO
// ("当前科目的页码：1/3") and its buttons 首页, 上页, 下页, 末页, and the print buttons
// 打印当前科目当前页, 打印当前科目全部页 and 打印全部科目全部页.  The buttons act as
// ZbPreviewCore.h says and draw on the page window; printing leaves the page shown and the
// counters as they are.  A child window of the print settings window; closing it (FormClose)
// tells that window, which frees the page window and releases the rows.

#include <QDialog>
#include <QPointer>

#include "books/ledgerprint/ZbPreviewCore.h"

class QLabel;
class QPushButton;
class TfrmPreviewZB_body;
class ZbPrintJob;

class TfrmPreviewZB_top : public QDialog {
    Q_OBJECT
public:
    TfrmPreviewZB_top(ZbPrintJob& job, TfrmPreviewZB_body* body, QWidget* parent);

    // The start of a preview: account 1 page 1 drawn, the counters of the run and its first
    // account shown.
    void Start();
    const ZbPreviewPosition& Position() const { return position_; }

    QLabel* lblKmNO = nullptr;
    QLabel* lblPgNO = nullptr;
    QPushButton* btnFirstKm = nullptr;
    QPushButton* btnPreKm = nullptr;
    QPushButton* btnNextKm = nullptr;
    QPushButton* btnLastKm = nullptr;
    QPushButton* btnFirstPg = nullptr;
    QPushButton* btnPrePg = nullptr;
    QPushButton* btnNextPg = nullptr;
    QPushButton* btnLastPg = nullptr;
    QPushButton* btnPrn_1Km1Pg = nullptr;
    QPushButton* btnPrn_1KmPgs = nullptr;
    QPushButton* btnPrn_Kms = nullptr;

Q_SIGNALS:
    // The bar was closed.
    void Closed();

public Q_SLOTS:
    void FormShow();
    void ShowPreviewZBKmNo();
    void ShowPreviewZBPageNo();
    void btnFirstKmClick();
    void btnPreKmClick();
    void btnNextKmClick();
    void btnLastKmClick();
    void btnFirstPgClick();
    void btnPrePgClick();
    void btnNextPgClick();
    void btnLastPgClick();
    void btnPrn_1Km1PgClick();
    void btnPrn_1KmPgsClick();
    void btnPrn_KmsClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void MoveAccount(ZbPreviewStep step);
    void MovePage(ZbPreviewStep step);
    // The page `pgNo` of account `kmNo` on the page window (when it still exists).
    void Draw(int kmNo, int pgNo);
    // True when a printer is installed; else its message.
    bool CanPrint() const;
    QString JobTitle() const;

    ZbPrintJob& job_;
    QPointer<TfrmPreviewZB_body> body_;
    ZbPreviewPosition position_;
};
