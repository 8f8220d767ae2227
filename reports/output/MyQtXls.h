#pragma once
// The operator's workbooks window TfrmQtXls 实用财务小助手 (launcher 其他功能, rights 100/105,
// shown without the account-set test): the operator's own workbooks of OtherDir (never those of
// the system's workbook families), the worksheets of a clicked one when 显示 is ticked, opening
// one with the desktop's spreadsheet program, adding and deleting.  The window only wires its
// widgets; the rules are in QtXlsCore.

#include <functional>

#include <QDialog>

#include "core/workbook/MyToXls.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Registers the window with the launcher (实用财务小助手).
void RegisterQtXlsWindow();

class TfrmQtXls : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQtXls(QWidget* parent = nullptr);
    ~TfrmQtXls() override;

    // OpenDialog1: the workbook chosen to add; empty when none.  Tests replace it.
    std::function<QString()> OpenDialog1;

    QLabel* lblTitle = nullptr;
    QLabel* Panel1 = nullptr;
    QListWidget* lstXls = nullptr;
    QLabel* Panel2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* chkDspSht = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnClose = nullptr;

    // The session that lists the worksheets of a workbook and opens one.
    ExcelApp QtXlsExcelApp;

public Q_SLOTS:
    void lstXlsClick();
    void lstXlsDblClick();
    void btnAddClick();
    void btnDelClick();
    void btnOpenClick();
    void btnCloseClick();

private:
    QString Chosen() const;
};
