#pragma once
// The account-set status view "账套状态与信息" (TfrmScZt): lists the account sets that are not
// hidden, paused ones included, and shows everything stored about the chosen one, whether its
// database file and its report-definition workbook exist, and its data level.  It changes
// nothing.

#include <memory>

#include <QDialog>

class DbQuery;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TfrmScZt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScZt(QWidget* parent = nullptr);
    ~TfrmScZt() override;

    QLabel* pnlZT = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Panel2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void ListBox1Click();
    void btnCloseClick();

    // The account-set list the view opened; closed and released with the view.
    const DbQuery* ZtList() const { return ztList_.get(); }

private:
    std::unique_ptr<DbQuery> ztList_;
};
