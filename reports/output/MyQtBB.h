#pragma once
// The quick reports window TfrmQtBB 快捷会计报表 (launcher 输出：增强, rights 90/95, shown without
// the account-set test): the quick reports of QuickReportDir, made, added, deleted, renamed and
// designed here, and run for a chosen account set and month into a copy in ReportDir that is
// shown to the operator.  The window only wires its widgets; the rules are in QtBBCore.
//
// The demonstration drives it by its component names and writes cells of the workbook that
// 设计 opened through QtBBExcelApp (OpenedBook, then Save), which the window publishes as its
// property of that name.  While the demonstration switch is raised, 设计 and 生成并查看 leave
// the workbook in the session unshown: the demonstration shows the generated report itself,
// once, after its last item (a spreadsheet program showing a file neither closes on request nor
// reloads it).

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>

#include "core/workbook/MyToXls.h"
#include "reports/output/QtBBCore.h"

class BookPeriodUi;
class BookUpDown;
class DbQuery;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Registers the window with the launcher (快捷会计报表).
void RegisterQtBBWindow();

class TfrmQtBB : public QDialog {
    Q_OBJECT
    Q_PROPERTY(ExcelApp* QtBBExcelApp READ Session CONSTANT)
public:
    explicit TfrmQtBB(QWidget* parent = nullptr);
    ~TfrmQtBB() override;

    // OpenDialog1: the workbook chosen to add; empty when none.  Tests replace it.
    std::function<QString()> OpenDialog1;
    // The input box (caption, prompt, default); nothing when cancelled.  Tests replace it.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> InputBox;

    QLabel* lblTitle = nullptr;
    QLabel* pnlBB = nullptr;
    QListWidget* ListBox1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnAdd = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBeginYM = nullptr;
    QLabel* lblJzYM = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtY = nullptr;
    BookUpDown* UpDownY = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtM = nullptr;
    BookUpDown* UpDownM = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Panel3 = nullptr;
    QPlainTextEdit* memDesign = nullptr;
    QLabel* Panel4 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QLabel* lblPrgBar2 = nullptr;
    QPushButton* btnDesign = nullptr;
    QPushButton* btnRun = nullptr;
    QPushButton* btnClose = nullptr;

    // The window's one workbook session: the workbook made, designed or generated last.
    ExcelApp QtBBExcelApp;
    ExcelApp* Session() { return &QtBBExcelApp; }
    // The chosen quick report and its copy (set by the buttons that act on one).
    QString QtBBFile;
    QString QtBBReportFile;
    // The chosen account set (its database emptied when the file is missing).
    QtBBSet QtBBSetValues;

public Q_SLOTS:
    void FormShow();
    void btnCreateClick();
    void btnAddClick();
    void btnDelClick();
    void btnRenameClick();
    void btnDesignClick();
    void btnRunClick();
    void btnCloseClick();
    void cmbZTSelect();

private:
    // The chosen name of ListBox1, or empty.
    QString Chosen() const;
    QStringList Listed() const;
    void AddListed(const QString& name);
    void ShowCount(bool changed);
    void SetFiles(const QString& name);
    void SetRunning(bool running);

    std::unique_ptr<DbQuery> qryZtList;
    BookPeriodUi* period_ = nullptr;
    bool setChosen_ = false;
};
