/*
 * Shows a checkable list of a grid's columns and writes the choice back to the grid as column
 * widths. Each showing rebuilds the list from the grid's current widths, so earlier ticks are not
 * kept, and the select buttons alter nothing but check states. Confirming reads the widths again,
 * passes them with the entry texts and ticks to GridColHide::Apply and sets the widths that
 * differ. The grid is held by a raw pointer and not owned, so it has to stay alive while the
 * dialog is in use.
 */
#include "analysis/summary/MyScGridColHide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/summary/GridColHideCore.h"
#include "books/toolkit/BookGridWidget.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

TfrmScGridColHide::TfrmScGridColHide(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScGridColHide"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("不导出某些列"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    Panel1 = Named(new QLabel(QStringLiteral("勾选不需要导出的列："), this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(26);
    chkLstColNO = Named(new QListWidget(this), "chkLstColNO");
    btnALLYes = Named(new QPushButton(QStringLiteral("全选"), this), "btnALLYes");
    btnALLNot = Named(new QPushButton(QStringLiteral("全不选"), this), "btnALLNot");
    btnALLReverse = Named(new QPushButton(QStringLiteral("反选"), this), "btnALLReverse");
    btnConfirm = Named(new QPushButton(QStringLiteral("确定"), this), "btnConfirm");
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    // Push buttons in a dialog are auto-default unless told otherwise; switching that off here
    // leaves Enter to btnConfirm.
    for (QPushButton* b : {btnALLYes, btnALLNot, btnALLReverse, btnCancel}) {
        b->setAutoDefault(false);
    }
    btnConfirm->setDefault(true);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(2);
    row1->addWidget(btnALLYes);
    row1->addWidget(btnALLNot);
    row1->addWidget(btnALLReverse);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(btnConfirm);
    row2->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    layout->addWidget(chkLstColNO, 1);
    layout->addLayout(row1);
    layout->addLayout(row2);
    resize(210, 466);
    connect(btnALLYes, &QPushButton::clicked, this, &TfrmScGridColHide::btnALLYesClick);
    connect(btnALLNot, &QPushButton::clicked, this, &TfrmScGridColHide::btnALLNotClick);
    connect(btnALLReverse, &QPushButton::clicked, this, &TfrmScGridColHide::btnALLReverseClick);
    connect(btnConfirm, &QPushButton::clicked, this, &TfrmScGridColHide::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmScGridColHide::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmScGridColHide::FormShow() {
    // Cleared before the null test, so that without a grid the list is empty and not left over
    // from the last showing.
    chkLstColNO->clear();
    if (ColHideGrid == nullptr) {
        return;
    }
    std::vector<int> widths;
    for (int c = 0; c < ColHideGrid->ColCount(); ++c) {
        widths.push_back(ColHideGrid->ColWidths(c));
    }
    for (const QString& entry : GridColHide::Entries(widths)) {
        // Passing the list as the parent appends the item and makes the list its owner; clear()
        // deletes it at the next showing.
        auto* item = new QListWidgetItem(entry, chkLstColNO);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so this line also makes
        // the box appear.
        item->setCheckState(Qt::Unchecked);
    }
    if (chkLstColNO->count() > 0) {
        chkLstColNO->setCurrentRow(0);
    }
    chkLstColNO->setFocus();
}

void TfrmScGridColHide::SetAll(int mode) {
    for (int i = 0; i < chkLstColNO->count(); ++i) {
        QListWidgetItem* item = chkLstColNO->item(i);
        const bool ticked = item->checkState() == Qt::Checked;
        const bool next = mode == 2 ? !ticked : mode == 1;
        item->setCheckState(next ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmScGridColHide::btnALLYesClick() {
    SetAll(1);
}

void TfrmScGridColHide::btnALLNotClick() {
    SetAll(0);
}

void TfrmScGridColHide::btnALLReverseClick() {
    SetAll(2);
}

void TfrmScGridColHide::btnConfirmClick() {
    if (ColHideGrid != nullptr) {
        std::vector<int> widths;
        for (int c = 0; c < ColHideGrid->ColCount(); ++c) {
            widths.push_back(ColHideGrid->ColWidths(c));
        }
        QStringList entries;
        std::vector<bool> ticked;
        for (int i = 0; i < chkLstColNO->count(); ++i) {
            // The texts go back as they were listed at the showing; the hidden marker in them, not
            // the width read above, tells Apply which columns were hidden.
            entries << chkLstColNO->item(i)->text();
            ticked.push_back(chkLstColNO->item(i)->checkState() == Qt::Checked);
        }
        const std::vector<int> next = GridColHide::Apply(widths, entries, ticked);
        for (size_t c = 1; c < next.size(); ++c) {
            // Apply returns as many widths as it gets, so both vectors share the index. A shown
            // column of 80 becomes 120; one already at 120 is left alone.
            if (next[c] != widths[c]) {
                ColHideGrid->SetColWidths(static_cast<int>(c), next[c]);
            }
        }
    }
    accept();
}
