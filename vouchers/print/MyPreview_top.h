#pragma once
// The toolbar of the voucher print preview (TfrmPreview_top): a small tool window that stays on
// top, at a third of the screen's height on its right edge, with the page label lblPgNO
// ("第1页，共3页"), 首页, 上页, 下页, 末页, 打印当前页 and 打印全部页.  A child window of the print
// settings dialog, whose preview state it moves (MyPrintSet2.h); closing it closes the page
// window and releases the job's rows.

#include <QDialog>

class QLabel;
class QPushButton;
class TfrmPrintSet2;

class TfrmPreview_top : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview_top(TfrmPrintSet2* owner);

    QLabel* lblPgNO = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPre = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QPushButton* btnPrn_Cur = nullptr;
    QPushButton* btnPrn_ALL = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnFirstClick();
    void btnPreClick();
    void btnNextClick();
    void btnLastClick();
    void btnPrn_CurClick();
    void btnPrn_ALLClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing (the close box, Escape) is FormClose: the page window and the job's rows go.
    void done(int result) override;

private:
    TfrmPrintSet2* owner_;
};
