/*
 * Builds and runs a dialog for editing the zyGL descriptions, registered under a name so that it
 * is created on demand. The constructor lays out the widgets, opens the query, hands it to the
 * table model and only then connects the handlers. Edits gather in the model's single pending row;
 * the buttons and the cursor handler post, cancel or delete through the model and show its error
 * text on failure. The window owns the query while the model only borrows it, so teardown detaches
 * before closing.
 */
#include "accountsets/descriptions/MyQtZy.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "accountsets/descriptions/QtZyCore.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

using namespace AccountSetWidgets;

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");

}  // namespace

void RegisterQtZyWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmQtZy"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmQtZy>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}

TfrmQtZy::TfrmQtZy(QWidget* parent) : QDialog(parent) {
    BuildForm();
    // FormCreate.
    if (!OpenQuery(zy_, kSysDb, kZySql)) {
        // A failed open is reported but the window still comes up: rowCount() gives 0 for a query
        // that is not open, and btnAddClick and btnDelClick then return early.
        ShowError(DbFailureText(QStringLiteral("无法读取摘要库！"), zy_->ErrorText()));
    }
    DataSource1->SetQuery(zy_.get());
    DBGrid1->setModel(DataSource1);
    SetZyButtons(true);
    SetZyGridColumns();

    // Must follow setModel(), which gives the grid the selection model that WireForm connects to.
    WireForm();
}

// Layout: the title, the grid over its model and the buttons.
void TfrmQtZy::BuildForm() {
    setObjectName(QStringLiteral("frmQtZy"));
    setWindowTitle(QStringLiteral("摘要维护"));
    resize(420, 560);

    Panel1 = new QLabel(QStringLiteral("摘要维护"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 420, 44);
    Panel1->setAlignment(Qt::AlignCenter);
    QFont font = Panel1->font();
    font.setPixelSize(20);
    font.setBold(true);
    Panel1->setFont(font);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(10, 48, 400, 430);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DataSource1 = new ZyTableModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 484, 420, 76);
    btnAdd = MakeButton(Panel2, "btnAdd", QStringLiteral("增加"), QRect(10, 4, 60, 30));
    btnDel = MakeButton(Panel2, "btnDel", QStringLiteral("删除"), QRect(76, 4, 60, 30));
    btnPyWb =
        MakeButton(Panel2, "btnPyWb", QStringLiteral("更新拼音码/五笔码"), QRect(142, 4, 140, 30));
    btnPyWb->setToolTip(QStringLiteral("只有拼音码或五笔码为空的行才会被更新"));
    btnSave = MakeButton(Panel2, "btnSave", QStringLiteral("保存"), QRect(10, 40, 60, 30));
    btnCancel = MakeButton(Panel2, "btnCancel", QStringLiteral("放弃"), QRect(76, 40, 60, 30));
}

// Wiring: the grid and the handlers.
void TfrmQtZy::WireForm() {
    // The grid writes a changed row when the cursor leaves it.
    connect(
        DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex& previous) {
            // PostPending() stands last in the condition so that it runs only when the cursor has
            // left the pending row. A refused write keeps the row pending, so the buttons stay as
            // they are.
            if (DataSource1->HasPending() && previous.isValid() &&
                previous.row() == DataSource1->PendingRow() && current.row() != previous.row() &&
                !DataSource1->PostPending()) {
                ShowError(DbFailureText(QStringLiteral("保存失败！"), DataSource1->ErrorText()));
            }
            if (!DataSource1->HasPending()) {
                SetZyButtons(true);
            }
        });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmQtZy::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmQtZy::btnDelClick);
    connect(btnPyWb, &QPushButton::clicked, this, &TfrmQtZy::btnPyWbClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmQtZy::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmQtZy::btnCancelClick);
}

TfrmQtZy::~TfrmQtZy() {
    // FormClose: the query goes with the window.
    if (DBGrid1) {
        // The model is a child object of the window and outlives this body, so it must let go of
        // the raw query pointer before CloseQuery. SetQuery(nullptr) also discards a pending row
        // without writing it.
        DBGrid1->setModel(nullptr);
    }
    DataSource1->SetQuery(nullptr);
    CloseQuery(zy_);
}

void TfrmQtZy::SetZyButtons(bool browsing) {
    btnAdd->setEnabled(browsing);
    btnDel->setEnabled(browsing);
    btnPyWb->setEnabled(browsing);
    btnSave->setEnabled(!browsing);
    btnCancel->setEnabled(!browsing);
}

void TfrmQtZy::SetZyGridColumns() {
    // Hidden, not left out, so that column numbers keep matching the query's field positions.
    DBGrid1->setColumnHidden(ZyTableModel::kId, true);
    DBGrid1->setColumnWidth(ZyTableModel::kMc, 200);
    DBGrid1->setColumnWidth(ZyTableModel::kPy, 55);
    DBGrid1->setColumnWidth(ZyTableModel::kWb, 55);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->horizontalHeader()->setFixedHeight(30);
    DBGrid1->verticalHeader()->setDefaultSectionSize(30);
}

void TfrmQtZy::btnAddClick() {
    if (!zy_ || !zy_->IsOpen()) {
        return;
    }
    // With no current cell row() is -1, which becomes 0: the new row then goes to the top.
    const int row = std::max(0, DBGrid1->currentIndex().row());
    if (!DataSource1->InsertPending(row)) {
        ShowError(DbFailureText(QStringLiteral("增加失败！"), DataSource1->ErrorText()));
        return;
    }
    // Inserting at the cursor pushes the old current row down: with the cursor on 2, the new row
    // is 2 and the previous one 3. The cursor handler thus sees that 3 is not the pending row and
    // does not post the empty row.
    DBGrid1->setCurrentIndex(DataSource1->index(DataSource1->PendingRow(), ZyTableModel::kMc));
    SetZyButtons(false);
}

void TfrmQtZy::btnSaveClick() {
    SetZyButtons(true);
    if (!DataSource1->PostPending()) {
        ShowError(DbFailureText(QStringLiteral("保存失败！"), DataSource1->ErrorText()));
        // The refused row is still pending, so saving and cancelling must stay possible.
        SetZyButtons(false);
    }
}

void TfrmQtZy::btnCancelClick() {
    DataSource1->CancelPending();
    SetZyButtons(true);
}

void TfrmQtZy::btnDelClick() {
    if (!zy_ || !zy_->IsOpen()) {
        return;
    }
    const int row = DBGrid1->currentIndex().row();
    if (row < 0) {
        return;
    }
    // An empty error text means there was nothing to delete, such as a row out of range, and is
    // passed over silently.
    if (!DataSource1->DeleteRow(row) && !DataSource1->ErrorText().isEmpty()) {
        ShowError(DbFailureText(QStringLiteral("删除失败！"), DataSource1->ErrorText()));
    }
}

void TfrmQtZy::btnPyWbClick() {
    // Written first because the fill works on the database over its own connection, and Reload()
    // below drops pending values.
    if (!DataSource1->PostPending()) {
        ShowError(DbFailureText(QStringLiteral("保存失败！"), DataSource1->ErrorText()));
        return;
    }
    QString error;
    if (!FillMissingZyCodes(kSysDb, nullptr, &error)) {
        ShowError(DbFailureText(QStringLiteral("拼音码/五笔码没有更新！"), error));
    }
    if (!DataSource1->Reload()) {
        ShowError(DbFailureText(QStringLiteral("无法读取摘要库！"), DataSource1->ErrorText()));
    }
    // The reset in Reload() clears the current cell; column kMc is used because kId is hidden.
    if (DataSource1->rowCount() > 0) {
        DBGrid1->setCurrentIndex(DataSource1->index(0, ZyTableModel::kMc));
    }
}
