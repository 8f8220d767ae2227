/*
 * Shows the report workbooks that ReportDir holds for a chosen account set, and opens or deletes
 * one. Choosing a set in lstZT looks up its ID in qryZtList, which therefore stays open as long as
 * the window. The names found go into the hidden ListBox2, and FillShown copies them into the
 * visible ListBox1 in the order chkOrder asks for. Opening and deleting work on the selected row
 * of ListBox1 and share the session ScBbExcelApp.
 */
#include "reports/output/MyScBb.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "books/toolkit/ListEnterClicks.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"
#include "reports/output/OutputUi.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/ScBbCore.h"

using namespace OutputUi;

void RegisterScBbWindow() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScBb>()); };
    // The cast is unchecked: it holds because the dialog passed in is one made by this same
    // entry's create.
    entry.chooserRows = [](QDialog& window) {
        return static_cast<TfrmScBb&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmScBb"), std::move(entry));
}

TfrmScBb::TfrmScBb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScBb"));
    setWindowTitle(QStringLiteral("报表输出"));
    setFixedSize(640, 470);

    lblTitle = MakeTitle(this, QStringLiteral("报表输出"), QRect(8, 6, 624, 32));
    pnlZT = MakePanel(this, "pnlZT", QStringLiteral("选择账套"), QRect(8, 44, 240, 24));
    lstZT = Named(new QListWidget(this), QStringLiteral("lstZT"));
    lstZT->setGeometry(8, 68, 240, 340);
    Panel2 = MakePanel(this, "Panel2", QStringLiteral("现有报表"), QRect(256, 44, 376, 24));
    ListBox1 = Named(new QListWidget(this), QStringLiteral("ListBox1"));
    ListBox1->setGeometry(256, 68, 376, 310);
    ListBox1->setToolTip(kScBbListHint);
    ListBox2 = Named(new QListWidget(this), QStringLiteral("ListBox2"));
    ListBox2->setGeometry(256, 68, 376, 310);
    // This list is never shown; it keeps the names as they were read, so that ListBox1 can be
    // rebuilt in either order.
    ListBox2->hide();
    chkOrder = Named(new QCheckBox(QStringLiteral("倒序排序"), this), QStringLiteral("chkOrder"));
    chkOrder->setGeometry(260, 384, 200, 24);
    // setChecked does not raise clicked, so the starting state only takes effect when a set is
    // chosen and FillShown reads it.
    chkOrder->setChecked(true);
    btnQuery = MakeButton(this, "btnQuery", QStringLiteral("确定"), QRect(8, 420, 100, 40));
    btnDel = MakeButton(this, "btnDel", QStringLiteral("删除选中的报表"), QRect(116, 420, 150, 40));
    btnHelp = MakeButton(this, "btnHelp", QStringLiteral("报表不平、不对怎么办？"),
                         QRect(274, 420, 220, 40));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(532, 420, 100, 40));

    setTabOrder(lstZT, ListBox1);
    setTabOrder(ListBox1, chkOrder);
    setTabOrder(chkOrder, btnQuery);
    setTabOrder(btnQuery, btnDel);
    setTabOrder(btnDel, btnHelp);
    setTabOrder(btnHelp, btnClose);

    // FormCreate.
    FillZtListBox(qryZtList, lstZT, true);
    // The count comes from qryZtList, so the query has to be open by now; otherwise the caption
    // would say 0.
    pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(ChooserRows()));

    // A set is chosen once its row is selected: a mouse press makes the row current before it
    // selects it, the arrow keys do both at once, and the list taking the focus makes its first
    // row current without choosing it.
    connect(lstZT, &QListWidget::itemSelectionChanged, this, &TfrmScBb::lstZTClick);
    // A click on the set already chosen chooses it again (its reports listed anew).
    OnClickOfTheChosenEntry(lstZT, [this] { lstZTClick(); });
    // Enter chooses the set the list frames and moves on to its reports.
    new ListEnterClicks(lstZT, [this] {
        // Selecting the row runs lstZTClick at once, so the reports are already listed when the
        // focus moves to ListBox1 below. If the row was selected before, nothing is listed anew
        // and only the focus moves.
        if (QListWidgetItem* item = lstZT->currentItem()) {
            item->setSelected(true);
        }
        ListBox1->setFocus(Qt::TabFocusReason);
    });
    connect(chkOrder, &QCheckBox::clicked, this, &TfrmScBb::chkOrderClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmScBb::btnQueryClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TfrmScBb::ListBox1DblClick);
    // Enter on the entry the list frames (from the keyboard it frames one without choosing it)
    // chooses that entry, as the double click does.
    connect(ListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // btnQueryClick accepts only a selected row, so a merely framed one is selected first.
        item->setSelected(true);
        ListBox1DblClick();
    });
    connect(btnDel, &QPushButton::clicked, this, &TfrmScBb::btnDelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmScBb::btnHelpClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmScBb::btnCloseClick);
    lstZT->setFocus();
}

// The close button only rejects the dialog; the query stays open until here, and so does a session
// still running.
TfrmScBb::~TfrmScBb() {
    // FormClose.
    CloseQuery(qryZtList);
    QuitExcelApp(ScBbExcelApp);
}

// A query that is missing or not open counts as 0 rows, the same as one without records.
int TfrmScBb::ChooserRows() const {
    return qryZtList && qryZtList->IsOpen() ? qryZtList->RecordCount() : 0;
}

// Does nothing without a selected row, so clearing the selection leaves the reports of the last
// set on view.
void TfrmScBb::lstZTClick() {
    QListWidgetItem* item = lstZT->currentItem();
    if (!item || !item->isSelected() || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const QString chosen = item->text().trimmed();
    // The list row carries only the name, so the ID is found by walking the query to the first
    // match. Both sides are trimmed, so blanks around mc do not prevent it.
    for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
        if (qryZtList->AsString(QStringLiteral("mc")).trimmed() == chosen) {
            ScBbZtId = qryZtList->AsInt(QStringLiteral("ID"));
            break;
        }
    }
    const QStringList names = ScBbReportNames(ReportDir, ScBbZtId);
    ListBox2->clear();
    ListBox2->addItems(names);
    FillShown();
    Panel2->setText(ScBbCountText(static_cast<int>(names.size())));
}

// Rebuilds ListBox1 from ListBox2 without reading the folder again. Clearing the list also drops
// its selection, so a report has to be chosen anew after the order changes.
void TfrmScBb::FillShown() {
    QStringList ascending;
    for (int i = 0; i < ListBox2->count(); ++i) {
        ascending << ListBox2->item(i)->text();
    }
    ListBox1->clear();
    ListBox1->addItems(ScBbShownOrder(ascending, chkOrder->isChecked()));
}

void TfrmScBb::chkOrderClick() {
    FillShown();
}

// Being current is not enough: a list that takes the focus can frame a row nobody chose, and that
// row must not be opened.
void TfrmScBb::btnQueryClick() {
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected()) {
        ShowInformation(kScBbNoneMsg);
        return;
    }
    if (!CreateExcelApp(ScBbExcelApp, true, true)) {
        return;
    }
    QString why;
    if (ScBbExcelApp.OpenWorkbook(QDir(ReportDir).filePath(item->text()), &why) == nullptr) {
        ShowError(why);
        return;
    }
    ScBbExcelApp.ShowToOperator(true);
}

void TfrmScBb::ListBox1DblClick() {
    btnQueryClick();
}

// The order matters: confirm, let go of the file, delete it, then remove the rows. A failed
// deletion leaves both lists untouched.
void TfrmScBb::btnDelClick() {
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected()) {
        ShowInformation(kScBbNoneMsg);
        return;
    }
    if (!AskYesNo(kScBbDelAskMsg, MsgAnswer::No)) {
        return;
    }
    // Copied because the item is freed below while the name is still needed to search ListBox2.
    const QString name = item->text();
    const QString path = QDir(ReportDir).filePath(name);
    // The session is quit only when it holds this very report; another report on show stays open.
    // The comparison relies on btnQueryClick building its path in the same way.
    if (ScBbExcelApp.FileName() == path) {
        QuitExcelApp(ScBbExcelApp);
    }
    if (!ScBbDeleteReport(ReportDir, name)) {
        return;
    }
    delete ListBox1->takeItem(ListBox1->row(item));
    // The name must leave the hidden list too, or the next click on chkOrder would bring the
    // deleted report back through FillShown.
    const auto hidden = ListBox2->findItems(name, Qt::MatchExactly);
    for (QListWidgetItem* h : hidden) {
        delete ListBox2->takeItem(ListBox2->row(h));
    }
    ShowInformation(kDelDoneMsg);
}

void TfrmScBb::btnHelpClick() {
    ShowHelp(kScBbHelpTopic);
}

void TfrmScBb::btnCloseClick() {
    reject();
}
