#pragma once
// The report output window TfrmScBb 报表输出 (launcher 输出：基本, rights 70/81): the month
// reports of a chosen account set (paused sets too) in ReportDir, newest first while 倒序排序 is
// ticked, opened (button or double-click) by the desktop's spreadsheet program and deleted.  The
// window only wires its widgets; the rules are in ScBbCore.

#include <memory>

#include <QDialog>

#include "core/workbook/MyToXls.h"

class DbQuery;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// Registers the window with the launcher (会计报表).
void RegisterScBbWindow();

class TfrmScBb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScBb(QWidget* parent = nullptr);
    ~TfrmScBb() override;

    // The rows of qryZtList (the launcher shows the window only with one at least).
    int ChooserRows() const;

    QLabel* lblTitle = nullptr;
    QLabel* pnlZT = nullptr;
    QListWidget* lstZT = nullptr;
    QLabel* Panel2 = nullptr;
    QCheckBox* chkOrder = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

    // ID of the chosen set (0: none).
    int ScBbZtId = 0;
    // The session that shows a report.
    ExcelApp ScBbExcelApp;

public Q_SLOTS:
    void lstZTClick();
    void chkOrderClick();
    void btnQueryClick();
    void ListBox1DblClick();
    void btnDelClick();
    void btnHelpClick();
    void btnCloseClick();

private:
    void FillShown();

    std::unique_ptr<DbQuery> qryZtList;
};
