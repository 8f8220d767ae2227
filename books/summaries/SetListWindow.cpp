/*
 * Builds the widgets of a window in which a user picks an account set and a period, and turns what
 * happens in them into two calls that the derived window implements, lstZTClick and PeriodChanged.
 * The derived window runs MakeSetList, MakePeriodRow and MakeGrid first, because WireSetListWindow
 * connects the widgets they create. The texts in last_ are the shared state of the period inputs:
 * RememberPeriod stores them and PeriodLeft compares against them to tell a real change from a
 * mere visit to a field.
 */
#include "books/summaries/SetListWindow.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "books/ledgers/BookWindowCommon.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/ListEnterClicks.h"
#include "core/app/ZtChooser.h"
#include "core/base/ListClicks.h"
#include "core/dialogs/CellClipboard.h"

SetListWindow::SetListWindow(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setFont(BookFont(13));
}

SetListWindow::~SetListWindow() = default;

// Gives 0 as long as qryZtList has not been created.
int SetListWindow::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

void SetListWindow::MakeSetList(int width, const QString& caption) {
    pnlZT = Named(new QLabel(this), "pnlZT");
    pnlZT->setFrameShape(QFrame::StyledPanel);
    pnlZT->setAlignment(Qt::AlignCenter);
    pnlZT->setFixedWidth(width);
    pnlZT->setMinimumHeight(28);
    lstZT = Named(new QListWidget(this), "lstZT");
    lstZT->setFixedWidth(width);
    Panel3 = Named(new QLabel(caption, this), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
}

QHBoxLayout* SetListWindow::MakePeriodRow(QWidget* panel) {
    edtY1 = Named(new QLineEdit(panel), "edtY1");
    edtM1 = Named(new QLineEdit(panel), "edtM1");
    edtM2 = Named(new QLineEdit(panel), "edtM2");
    edtY1->setFixedWidth(44);
    edtM1->setFixedWidth(26);
    edtM2->setFixedWidth(26);
    UpDownY1 = Named(new BookUpDown(edtY1, 1972, 3000, panel), "UpDownY1");
    UpDownM1 = Named(new BookUpDown(edtM1, 1, 12, panel), "UpDownM1");
    UpDownM2 = Named(new BookUpDown(edtM2, 1, 12, panel), "UpDownM2");
    edtY1->setText(QString::number(QDate::currentDate().year()));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    // The row has no parent yet, so the caller has to add it to a layout or set it on a widget;
    // the labels and edits already belong to the panel.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("时间区段："), panel));
    row->addWidget(edtY1);
    row->addWidget(UpDownY1);
    row->addWidget(new QLabel(QStringLiteral("年"), panel));
    row->addWidget(edtM1);
    row->addWidget(UpDownM1);
    row->addWidget(new QLabel(QStringLiteral("月至"), panel));
    row->addWidget(edtM2);
    row->addWidget(UpDownM2);
    row->addWidget(new QLabel(QStringLiteral("月"), panel));
    return row;
}

void SetListWindow::MakeGrid() {
    StringGrid1 = Named(new BookGridWidget(this), "StringGrid1");
}

void SetListWindow::WireSetListWindow() {
    // A click chooses the set, also the one already chosen (after a period change); the arrow
    // keys choose the set they select.  A press that selects an entry is left to the click that
    // follows it; the list taking the focus selects nothing.
    OnEveryListClick(lstZT, [this] { lstZTClick(); });
    connect(lstZT, &QListWidget::itemSelectionChanged, this, [this] {
        QListWidgetItem* item = lstZT->currentItem();
        // Clearing the selection also emits this signal and can leave a current item behind, so
        // the item must be selected as well.
        if (item != nullptr && item->isSelected() && QApplication::mouseButtons() == Qt::NoButton) {
            lstZTClick();
        }
    });
    new ListEnterClicks(lstZT, [this] { lstZTClick(); });

    period_ = new BookPeriodUi(edtY1, edtM1, edtM2, this);
    period_->left = [this](BookPeriodUi::Field f) { PeriodLeft(f, true); };
    period_->failed = [this](BookPeriodUi::Field f) { PeriodLeft(f, false); };
    // The year's arrows empty the grid before they change the year; releasing an arrow counts as
    // leaving its field.
    connect(UpDownY1, &BookUpDown::Changing, this, [this] { PeriodChanged(BookPeriodUi::Year); });
    const std::pair<BookUpDown*, BookPeriodUi::Field> arrows[] = {{UpDownY1, BookPeriodUi::Year},
                                                                  {UpDownM1, BookPeriodUi::Month1},
                                                                  {UpDownM2, BookPeriodUi::Month2}};
    for (const auto& [arrow, field] : arrows) {
        // The init-capture copies the field into the lambda; before C++20 a name from a structured
        // binding cannot be captured directly.
        connect(arrow, &BookUpDown::MouseUp, this, [this, field = field] {
            const bool passed = period_->Check(field);
            // The focus goes to the field that Refocus names, while PeriodLeft still reports the
            // one whose arrow was released.
            if (!passed) {
                Edit(period_->Refocus(field))->setFocus();
            }
            PeriodLeft(field, passed);
        });
    }
    connect(StringGrid1, &BookGridWidget::RightButtonReleased, this, [this] {
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    });
}

void SetListWindow::FillSetList() {
    {
        // Filling the list can change its selection, which would run lstZTClick before the user
        // has chosen anything.
        const QSignalBlocker quiet(lstZT);
        FillZtListBox(qryZtList, lstZT, true);
    }
    pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(lstZT->count()));
}

bool SetListWindow::TakeChosenSet() {
    QListWidgetItem* item = lstZT->currentItem();
    if (item == nullptr || !qryZtList || !qryZtList->IsOpen()) {
        return false;
    }
    ZtName = item->text().trimmed();
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, ZtName);
    // ZtName already holds the entry's name here; only the row is reset, so no values of an
    // earlier set remain in SetInfo.
    if (!chosen) {
        SetInfo = BookSetInfo{};
        return false;
    }
    SetInfo = *chosen;
    // A missing database still ends in true: callers must test dbFile for empty before they open
    // it.
    if (!ZtDbExists(SetInfo.dbFile, true)) {
        SetInfo.dbFile.clear();
    }
    return true;
}

int SetListWindow::Year() const {
    return edtY1->text().trimmed().toInt();
}

int SetListWindow::Month1() const {
    return edtM1->text().trimmed().toInt();
}

int SetListWindow::Month2() const {
    return edtM2->text().trimmed().toInt();
}

// Stores the raw texts, not the numbers, so "01" after "1" counts as a change. Before this has
// run, last_ is empty and leaving a field at its initial text already runs PeriodChanged.
void SetListWindow::RememberPeriod() {
    for (BookPeriodUi::Field f : {BookPeriodUi::Year, BookPeriodUi::Month1, BookPeriodUi::Month2}) {
        last_[f] = Edit(f)->text();
    }
}

QLineEdit* SetListWindow::Edit(BookPeriodUi::Field field) const {
    switch (field) {
        case BookPeriodUi::Year:
            return edtY1;
        case BookPeriodUi::Month1:
            return edtM1;
        // Month2 leaves the switch for the return below it, which gives the function a result on
        // every path.
        case BookPeriodUi::Month2:
            break;
    }
    return edtM2;
}

void SetListWindow::PeriodLeft(BookPeriodUi::Field field, bool passed) {
    const QString text = Edit(field)->text();
    // A failed check is reported even when the text is unchanged. With "6" remembered, leaving at
    // a valid "6" stops here, while leaving at "7" stores it and runs PeriodChanged once.
    if (passed && text == last_[field]) {
        return;
    }
    // Stored before the call, so that leaving the field again from within PeriodChanged finds
    // nothing new.
    last_[field] = text;
    PeriodChanged(field);
}
