/*
 * Runs the template dialog over one account database: a list of templates, a preview grid and
 * buttons whose visibility depends on the request's mode. Each showing resets the result, reads
 * the name lookups and rebuilds grid and list. Choosing an item reads that template's lines into
 * previewLines_ and the grid, and loading copies those lines into the result before the dialog is
 * accepted. Deleting rereads the list and empties the preview. The caller takes the result after
 * closing; it stays empty unless a template was loaded.
 */
#include "vouchers/entry/MyPzModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidgetItem>

#include "core/base/MessageService.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/text/Rounding.h"

namespace {

constexpr int kPanel0Height = 60;
constexpr int kPanel1Height = 340;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    return button;
}

}  // namespace

TfrmPzModel::TfrmPzModel(const PzModelRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPzModel"));
    setWindowTitle(QStringLiteral("凭证模板"));
    setFixedWidth(880);

    Panel0 = new QWidget(this);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    Panel0->setGeometry(0, 0, 880, kPanel0Height);
    Label1 = new QLabel(QStringLiteral("新模板的名称："), Panel0);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 18, 110, 24);
    edtMC = new QLineEdit(Panel0);
    edtMC->setObjectName(QStringLiteral("edtMC"));
    // The same limit of 20 characters to which FormShow cuts the proposed name.
    edtMC->setMaxLength(20);
    edtMC->setGeometry(122, 16, 300, 26);
    btnAdd = MakeButton(Panel0, "btnAdd", QStringLiteral("保存"), {440, 14, 90, 30});
    btnCancel0 = MakeButton(Panel0, "btnCancel0", QStringLiteral("放弃"), {545, 14, 90, 30});

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kPanel0Height, 880, kPanel1Height);
    Label2 = new QLabel(QStringLiteral("目前已有模板："), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(12, 6, 150, 22);
    lstMC = new QListWidget(Panel1);
    lstMC->setObjectName(QStringLiteral("lstMC"));
    lstMC->setGeometry(12, 30, 150, 260);
    // The number stands far right in each item, beyond the visible width.
    lstMC->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstMC->setTextElideMode(Qt::ElideNone);
    StringGrid1 = new StringGrid(Panel1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(170, 30, 700, 260);
    StringGrid1->setTabKeyNavigation(false);  // a preview: Tab goes on to the buttons
    btnGet = MakeButton(Panel1, "btnGet", QStringLiteral("调出"), {300, 300, 90, 30});
    btnDel = MakeButton(Panel1, "btnDel", QStringLiteral("删除"), {410, 300, 90, 30});
    btnCancel1 = MakeButton(Panel1, "btnCancel1", QStringLiteral("放弃"), {520, 300, 90, 30});

    // A click on the item that is already current changes no row, so this signal alone refreshes
    // the preview then.
    connect(lstMC, &QListWidget::itemClicked, this, &TfrmPzModel::lstMCClick);
    // The item the keyboard stands on is the chosen one, as after a click: also the first item
    // when the keyboard arrives at the list, and the only one, which no arrow key could reach.
    connect(lstMC, &QListWidget::currentRowChanged, this, [this](int row) {
        // A current item need not be selected, and SelectedNumber answers 0 for an unselected one,
        // so the selection is made before the preview is read. When the list loses its current
        // item the row is -1 and item() gives null.
        if (QListWidgetItem* item = lstMC->item(row); item && !item->isSelected()) {
            item->setSelected(true);
        }
        lstMCClick();
    });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmPzModel::btnAddClick);
    connect(btnGet, &QPushButton::clicked, this, &TfrmPzModel::btnGetClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmPzModel::btnDelClick);
    connect(btnCancel0, &QPushButton::clicked, this, &TfrmPzModel::btnCancel0Click);
    connect(btnCancel1, &QPushButton::clicked, this, &TfrmPzModel::btnCancel1Click);
}

void TfrmPzModel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance a restore after
    // minimising. Rebuilding on those would throw away the typed name and the chosen template.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Mode 0 shows the naming panel with the list below it; any other mode hides that panel, moves the
// list to the top and shows the load button and the second cancel button. The height is 60 + 340 +
// 1 = 401 in mode 0 and 0 + 340 + 1 = 341 otherwise.
void TfrmPzModel::FormShow() {
    result_ = PzModelResult();
    QString error;
    if (!ReadVoucherLookups(request_.dbName, &lookups_, &error)) {
        lookups_ = {};  // the lines then show without names
    }
    InitModelGrid();
    LoadModelList();
    const bool save = request_.mode == 0;
    Panel0->setVisible(save);
    btnGet->setVisible(!save);
    btnCancel1->setVisible(!save);
    if (save) {
        edtMC->setText(request_.proposedName.left(20));
    }
    Panel1->move(0, save ? kPanel0Height : 0);
    setFixedHeight(Panel1->y() + kPanel1Height + 1);
}

void TfrmPzModel::InitModelGrid() {
    StringGrid1->SetColCount(kVoucherColCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetEditing(false);
    StringGrid1->SetDefaultRowHeight(30);
    const QStringList captions{QStringLiteral("行号"),     QStringLiteral("摘要"),
                               QStringLiteral("会计科目"), QStringLiteral("辅助科目"),
                               QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
    const int widths[] = {28, 167, 170, 120, 90, 90};
    StringGrid1->ClearCells();
    for (int col = 0; col < kVoucherColCount; ++col) {
        // The first six columns get a caption and a width of their own. The others go without a
        // caption but still receive their cell texts in ShowModelLines.
        StringGrid1->SetColWidths(col, col < 6 ? widths[col] : -1);
        StringGrid1->SetCells(col, 0, col < 6 ? captions[col] : QString());
    }
    StringGrid1->SetColAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    StringGrid1->SetColAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    // "行号" whole in its 28 pixels: a smaller type in that cell, and no cell cut to "…" (a
    // text wider than its column is clipped, as the other grids of the voucher windows do).
    if (QTableWidgetItem* head = StringGrid1->item(0, 0)) {
        QFont small = StringGrid1->font();
        small.setPixelSize(11);
        head->setFont(small);
    }
    StringGrid1->setTextElideMode(Qt::ElideNone);
    // The child view named frozenRows has an elide setting of its own, so the grid's setting above
    // does not reach it.
    if (auto* heads = StringGrid1->findChild<QAbstractItemView*>(QStringLiteral("frozenRows"))) {
        heads->setTextElideMode(Qt::ElideNone);
    }
    previewLines_.clear();
}

void TfrmPzModel::LoadModelList() {
    // Clearing and filling can change the current row, and the handler for that would read a
    // preview while the list is half built. The signals must be on again before returning, or
    // later choices would go unnoticed.
    lstMC->blockSignals(true);
    lstMC->clear();
    std::vector<VoucherTemplateHeader> list;
    QString error;
    if (!ReadVoucherTemplates(request_.dbName, &list, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取凭证模板！"), error));
    }
    for (const VoucherTemplateHeader& header : list) {
        lstMC->addItem(TemplateListItem(header));
    }
    // No template starts out chosen, so loading and deleting first ask for a choice.
    lstMC->setCurrentRow(-1);
    lstMC->blockSignals(false);
}

// The number is parsed back out of the item's text, so the texts must keep the form
// TemplateListItem gives them. 0 stands for "none" here, in the preview and in both commands.
int TfrmPzModel::SelectedNumber() const {
    const QListWidgetItem* item = lstMC->currentItem();
    return item && item->isSelected() ? TemplateNumberOfItem(item->text()) : 0;
}

void TfrmPzModel::lstMCClick() {
    // Blanks the old cells before the grid shrinks to two rows, so row 1 cannot keep texts of the
    // template shown before. Column 0 is left alone, which keeps the line number in row 1 while
    // nothing is chosen.
    for (int row = 1; row < StringGrid1->RowCount(); ++row) {
        for (int col = 1; col < kVoucherColCount; ++col) {
            StringGrid1->SetCells(col, row, QString());
        }
    }
    StringGrid1->SetRowCount(2);
    ShowModelLines();
}

void TfrmPzModel::ShowModelLines() {
    // Emptied first, so after any early return below previewLines_ holds no lines of another
    // template, and btnGetClick can take an empty list as nothing to load.
    previewLines_.clear();
    const int bh = SelectedNumber();
    if (bh == 0) {
        return;
    }
    QString error;
    if (!ReadTemplateLines(request_.dbName, bh, lookups_, &previewLines_, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取凭证模板！"), error));
        return;
    }
    // One header row plus one row per line, but at least two rows: three lines give max(2, 4) = 4,
    // and no lines still give 2.
    StringGrid1->SetRowCount(std::max<int>(2, static_cast<int>(previewLines_.size()) + 1));
    for (size_t i = 0; i < previewLines_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const VoucherLine& line = previewLines_[i];
        for (int col = 0; col < kVoucherColCount; ++col) {
            QString text = line[col];
            // Formatting touches only the text for the grid; previewLines_ keeps the amounts as
            // loaded, and those are what btnGetClick hands over. An empty amount is skipped so
            // that it stays empty instead of being converted to a number.
            if ((col == kColJfJE || col == kColDfJE) && !text.trimmed().isEmpty()) {
                text = FormatAmount(CellNumber(text)).trimmed();
            }
            StringGrid1->SetCells(col, row, text);
        }
    }
}

void TfrmPzModel::btnAddClick() {
    int bh = 0;
    // What gets stored is request_.shownRows, the rows handed over with the request, not the lines
    // in the preview. Only a completed save closes the dialog.
    switch (SaveVoucherTemplate(request_.dbName, edtMC->text(), request_.shownRows, &bh)) {
        case TemplateSaveResult::Saved:
            accept();
            break;
        case TemplateSaveResult::EmptyName:
            edtMC->setFocus();
            break;
        default:
            break;  // nothing to save, full, or failed (told): the dialog stays
    }
}

void TfrmPzModel::btnGetClick() {
    if (SelectedNumber() == 0) {
        ShowInformation(QStringLiteral("请在列表中选择一个模板"));
        return;
    }
    // The lines of the template chosen now, whatever the preview last showed (the list's first
    // entry can be current without its preview having been read).
    ShowModelLines();
    if (previewLines_.empty()) {
        return;  // unreadable (told) or without lines: nothing to hand over
    }
    // The result is complete before accept(), because that ends the modal loop and the caller may
    // then take it.
    result_.lines = previewLines_;
    result_.loaded = true;
    ShowInformation(QStringLiteral("调出成功！"));
    accept();
}

void TfrmPzModel::btnDelClick() {
    const int bh = SelectedNumber();
    if (bh == 0) {
        ShowInformation(QStringLiteral("请在列表中选择一个模板"));
        return;
    }
    if (!AskYesNo(QStringLiteral("确实要删除所选模板吗？"))) {
        return;
    }
    QString error;
    // The name goes along with the number, so a template that no longer matches the list as read
    // can be answered with Changed. currentItem() is not null here, since SelectedNumber gave a
    // number.
    switch (DeleteVoucherTemplate(request_.dbName, bh,
                                  TemplateNameOfItem(lstMC->currentItem()->text()), &error)) {
        case TemplateDeleteResult::Failed:
            ShowError(DbFailureText(QStringLiteral("删除失败！模板保持原样。"), error));
            // A failed deletion leaves list, selection and preview as they are. Changed and
            // Deleted both go on to the reload below, because in either case the list on screen is
            // out of date.
            return;
        case TemplateDeleteResult::Changed:
            ShowWarning(QStringLiteral(
                "该模板已被其他操作员删除或更换，没有删除。\r请在重新读取的模板列表中再选择。"));
            break;
        case TemplateDeleteResult::Deleted:
            break;
    }
    LoadModelList();
    StringGrid1->ClearCells();
    StringGrid1->SetRowCount(2);
    previewLines_.clear();
}

void TfrmPzModel::btnCancel0Click() {
    reject();
}

void TfrmPzModel::btnCancel1Click() {
    reject();
}
