/*
 * Lists the workbooks of OtherDir in a dialog and lets the operator see their worksheets, open
 * one, add one or delete one. The constructor fills the list once; after that the add and delete
 * handlers change the rows themselves, so the list must be kept in step with the folder there. The
 * handlers that work on one workbook take its name from Chosen(). They share the session
 * QtXlsExcelApp, which is quit before a file is deleted and when the window is destroyed.
 */
#include "reports/output/MyQtXls.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/app/CommandRegistry.h"
#include "core/base/FileDialogs.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "reports/output/OutputUi.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/QtXlsCore.h"
#include "reports/output/WorkbookFolder.h"

using namespace OutputUi;

// The entry holds a factory, so no window exists until it is called, and each call builds a new
// one.
void RegisterQtXlsWindow() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmQtXls>()); };
    RegisterCommandWindow(QStringLiteral("TfrmQtXls"), std::move(entry));
}

TfrmQtXls::TfrmQtXls(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQtXls"));
    setWindowTitle(QStringLiteral("实用财务小助手"));
    setFixedSize(720, 480);

    lblTitle = MakeTitle(this, QStringLiteral("实用财务小助手"), QRect(8, 6, 704, 32));
    Panel1 = MakePanel(this, "Panel1", QStringLiteral("表格列表"), QRect(8, 44, 300, 24));
    lstXls = Named(new QListWidget(this), QStringLiteral("lstXls"));
    lstXls->setGeometry(8, 68, 300, 320);
    Panel2 = MakePanel(this, "Panel2", QStringLiteral("说明"), QRect(316, 44, 396, 24));
    Memo1 = MakeMemo(this, "Memo1", QRect(316, 68, 396, 320));
    // Without focus the memo is passed over by Tab and by clicks, so the keyboard stays with the
    // list and the buttons.
    Memo1->setFocusPolicy(Qt::NoFocus);
    chkDspSht = Named(new QCheckBox(kQtXlsShowSheets, this), QStringLiteral("chkDspSht"));
    chkDspSht->setGeometry(8, 394, 704, 24);
    btnAdd = MakeButton(this, "btnAdd", QStringLiteral("从外部加入表"), QRect(8, 430, 130, 40));
    btnDel = MakeButton(this, "btnDel", QStringLiteral("删除所选表"), QRect(146, 430, 130, 40));
    btnOpen = MakeButton(this, "btnOpen", QStringLiteral("打开所选表"), QRect(284, 430, 130, 40));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(602, 430, 110, 40));

    setTabOrder(lstXls, chkDspSht);
    setTabOrder(chkDspSht, btnAdd);
    setTabOrder(btnAdd, btnDel);
    setTabOrder(btnDel, btnOpen);
    setTabOrder(btnOpen, btnClose);

    // FormCreate.
    lstXls->addItems(QtXlsNames(OtherDir));
    Panel1->setText(QtXlsCountText(lstXls->count(), false));
    Memo1->setPlainText(QtXlsMemoLines().join(u'\n'));

    OpenDialog1 = [this] {
        return ChooseOpenFile(this, QStringLiteral("打开"), QString(),
                              QStringLiteral("Excel 文件(*.xlsx *.XLSX)"));
    };
    // A workbook is chosen once its row is selected: a mouse press makes the row current before
    // it selects it, the arrow keys do both at once.
    connect(lstXls, &QListWidget::itemSelectionChanged, this, &TfrmQtXls::lstXlsClick);
    // A click on the workbook already chosen chooses it again.
    OnClickOfTheChosenEntry(lstXls, [this] { lstXlsClick(); });
    connect(lstXls, &QListWidget::itemDoubleClicked, this, &TfrmQtXls::lstXlsDblClick);
    // Enter on the entry the list frames (from the keyboard it frames one without choosing it)
    // chooses that entry, as the double click does.
    connect(lstXls, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Chosen() ignores a row that is only framed, so the row must be selected before the open
        // handler asks for it. If it was not selected yet, this also runs lstXlsClick first.
        item->setSelected(true);
        lstXlsDblClick();
    });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmQtXls::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmQtXls::btnDelClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmQtXls::btnOpenClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmQtXls::btnCloseClick);
    lstXls->setFocus();
}

// The close button only calls reject(), so a session still running lasts until the window object
// is destroyed.
TfrmQtXls::~TfrmQtXls() {
    // FormClose.
    QuitExcelApp(QtXlsExcelApp);
}

// A row counts as chosen only when it is both current and selected. With three rows and the first
// merely framed by the focus, the result is empty, as it is for an empty list.
QString TfrmQtXls::Chosen() const {
    QListWidgetItem* item = lstXls->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Runs on every change of the selection, also when it becomes empty, hence the early return.
void TfrmQtXls::lstXlsClick() {
    const QString name = Chosen();
    if (name.isEmpty()) {
        return;
    }
    Panel2->setText(name);
    // The tick is tested first, so no session is started while the box is off; the memo then keeps
    // the text it had.
    if (!chkDspSht->isChecked() || !CreateExcelApp(QtXlsExcelApp, true, true)) {
        return;
    }
    const QString path = QDir(OtherDir).filePath(name);
    // The outcome of the opening is not examined here: the sheet lines are fetched by path, not
    // through the session.
    QString why;
    (void)QtXlsExcelApp.OpenWorkbook(path, &why);
    Memo1->setPlainText(QtXlsSheetLines(path).join(u'\n'));
}

// The session becomes visible to the operator only after the workbook has opened; each earlier
// failure returns before that.
void TfrmQtXls::btnOpenClick() {
    const QString name = Chosen();
    if (name.isEmpty()) {
        ShowInformation(kQtXlsNoneMsg);
        return;
    }
    if (!CreateExcelApp(QtXlsExcelApp, true, true)) {
        return;
    }
    QString why;
    if (QtXlsExcelApp.OpenWorkbook(QDir(OtherDir).filePath(name), &why) == nullptr) {
        ShowError(why);
        return;
    }
    QtXlsExcelApp.ShowToOperator(true);
}

void TfrmQtXls::lstXlsDblClick() {
    btnOpenClick();
}

void TfrmQtXls::btnAddClick() {
    const QString chosen = OpenDialog1 ? OpenDialog1() : QString();
    if (chosen.isEmpty()) {
        return;
    }
    // An empty name means nothing was added, so the list and the count stay as they are.
    const QString name = QtXlsAddFile(chosen, OtherDir);
    if (name.isEmpty()) {
        return;
    }
    // The texts are gathered in row order, so the place found among them can be used directly as a
    // row number.
    QStringList listed;
    for (int i = 0; i < lstXls->count(); ++i) {
        listed << lstXls->item(i)->text();
    }
    const int place = SortedPlace(listed, name);
    lstXls->insertItem(place, name);
    Panel1->setText(QtXlsCountText(lstXls->count(), true));
    ShowInformation(kAddDoneMsg);
}

// The file goes before the row: if deleting it fails, the row stays and still stands for an
// existing workbook.
void TfrmQtXls::btnDelClick() {
    const QString name = Chosen();
    if (name.isEmpty()) {
        ShowInformation(kQtXlsDelNoneMsg);
        return;
    }
    if (!AskYesNo(kQtXlsDelAskMsg, MsgAnswer::No)) {
        return;
    }
    // The session holding the workbook lets go of it first.
    QuitExcelApp(QtXlsExcelApp);
    if (!QtXlsDeleteFile(OtherDir, name)) {
        return;
    }
    {
        // Taking the chosen row away can move the selection to a neighbour. Unblocked, that would
        // run lstXlsClick and, with the box ticked, open the neighbouring workbook. Only the
        // widget's own signals are held back, and only to the end of this block.
        const QSignalBlocker quiet(lstXls);
        // takeItem hands the item over to the caller, who has to free it.
        delete lstXls->takeItem(lstXls->currentRow());
    }
    Memo1->clear();
    Panel1->setText(QtXlsCountText(lstXls->count(), true));
    ShowInformation(kDelDoneMsg);
}

void TfrmQtXls::btnCloseClick() {
    reject();
}
