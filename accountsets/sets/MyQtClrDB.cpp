/*
 * Lists the account sets with tick boxes and compacts the databases of the ticked ones, then
 * reports the outcome. The constructor fills the list from a query it keeps open in ztList_;
 * btnStartClick collects each ticked name with its database name from that query and hands the
 * batch to CompactAccountSets, whose callback moves the bar. The destructor closes the query.
 */
#include "accountsets/sets/MyQtClrDB.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "accountsets/sets/QtClrDbCore.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

using namespace AccountSetWidgets;

void RegisterQtClrDbWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmQtClrDB"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmQtClrDB>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}

TfrmQtClrDB::TfrmQtClrDB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQtClrDB"));
    setWindowTitle(QStringLiteral("清理数据"));
    setFixedSize(380, 420);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("系统中现有账套："), QRect(16, 12, 230, 20));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(16, 36, 230, 330);
    btnALLYes = MakeButton(this, "btnALLYes", QStringLiteral("全选"), QRect(262, 36, 100, 32));
    btnALLNot = MakeButton(this, "btnALLNot", QStringLiteral("全不选"), QRect(262, 76, 100, 32));
    btnStart = MakeButton(this, "btnStart", QStringLiteral("开始清理"), QRect(262, 294, 100, 32));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(262, 334, 100, 32));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 378, 346, 20);
    ProgressBar1->setTextVisible(false);
    // Enter presses the button that has the focus; Space ticks the set under the cursor.
    for (QPushButton* button : {btnALLYes, btnALLNot, btnStart, btnClose}) {
        button->setAutoDefault(true);
    }
    setTabOrder(CheckListBox1, btnALLYes);
    setTabOrder(btnALLYes, btnALLNot);
    setTabOrder(btnALLNot, btnStart);
    setTabOrder(btnStart, btnClose);

    // FormCreate.
    FillZtCheckListBox(ztList_, CheckListBox1, true);
    ProgressBar1->hide();
    // With a current row set, Space works as soon as the list gets the focus below; an empty list
    // has no row to select.
    if (CheckListBox1->count() > 0) {
        CheckListBox1->setCurrentRow(0);
    }

    connect(btnALLYes, &QPushButton::clicked, this, &TfrmQtClrDB::btnALLYesClick);
    connect(btnALLNot, &QPushButton::clicked, this, &TfrmQtClrDB::btnALLNotClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmQtClrDB::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmQtClrDB::btnCloseClick);
    CheckListBox1->setFocus();
}

TfrmQtClrDB::~TfrmQtClrDB() {
    // FormClose.
    CloseQuery(ztList_);
}

void TfrmQtClrDB::btnALLYesClick() {
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
}

void TfrmQtClrDB::btnALLNotClick() {
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    }
}

void TfrmQtClrDB::btnStartClick() {
    // The ticks are copied before the work starts, so the batch stays fixed while events are
    // processed.
    std::vector<ClrDbSet> ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        if (item->checkState() != Qt::Checked) {
            continue;
        }
        ClrDbSet set{item->text(), QString()};
        // Locating a name moves the query to that set's row, which is why dbname is read right
        // after. If the query is closed or no row matches, the set stays in the batch with an
        // empty dbname.
        if (ztList_ && ztList_->IsOpen() && LocateSetByName(*ztList_, item->text().trimmed())) {
            set.dbname = ztList_->AsString(QStringLiteral("dbname"));
        }
        ticked.push_back(set);
    }
    // With nothing ticked the click does nothing, and no message appears.
    if (ticked.empty()) {
        return;
    }
    ProgressBar1->setRange(0, static_cast<int>(ticked.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Disables the whole window, list included, because the callback below processes events while
    // sets are being compacted.
    setEnabled(false);
    const ClrDbOutcome outcome = CompactAccountSets(ticked, [this] {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // Lets the bar repaint between steps; user input stays out.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    setEnabled(true);
    ShowInformation(ClrDbMsgDone(outcome));
    ProgressBar1->hide();
}

void TfrmQtClrDB::btnCloseClick() {
    reject();
}
