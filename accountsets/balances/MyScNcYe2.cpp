/*
 * Shows the opening balances of one account set at the level picked by the radio buttons. Only
 * lstZTClick loads data: it finds the set in ztList_, takes its database file, has OpenNcYeQuery
 * fill result_ and totals_, and then rebuilds the grid. Leaving the year field or picking another
 * level just empties the grid until the next click in lstZT. Row texts, column widths and totals
 * come from the functions of ScNcYe2Core.h, and the delegate formats the figures while they are
 * drawn.
 */
#include "accountsets/balances/MyScNcYe2.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/ListClicks.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"
#include "core/workbook/GridExportWindow.h"

using namespace AccountSetWidgets;

namespace {

// StringGrid1DrawCell: the figures with thousands separators and fixed decimals, on one line,
// centred from column 5 on and in column 0 and the header; left in columns 1 to 4.
class NcYeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Changes only the text being drawn; the item keeps its plain figure. The titles are an
    // ordinary row 0 of the grid, so the row test keeps them out of the number formatting.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int col = index.column();
        if (index.row() >= 1) {
            option->text = NcYeCellDisplay(col, option->text);
            option->displayAlignment =
                (col == 0 || col >= 5) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            option->displayAlignment = Qt::AlignCenter;
        }
        option->features &= ~QStyleOptionViewItem::WrapText;
    }
};

}  // namespace

void RegisterScNcYe2Window() {
    RegisterCommandWindow(BalanceWindows::kScNcYe2,
                          {
                              .create =
                                  [](const std::any& request) {
                                      // The pointer form of any_cast gives null for an empty or
                                      // different request instead of throwing, so the window then
                                      // opens with a default ScNcYe2Request.
                                      const auto* given = std::any_cast<ScNcYe2Request>(&request);
                                      return std::unique_ptr<QDialog>(std::make_unique<TfrmScNcYe2>(
                                          given ? *given : ScNcYe2Request{}));
                                  },
                              .chooserRows = {},
                              .prepare = {},
                              .result = {},
                          });
}

// Needs BuildForm first, since everything after it uses the widgets. No balances are loaded here:
// even when the request narrows the list to one set, the rows come with a click on it.
TfrmScNcYe2::TfrmScNcYe2(const ScNcYe2Request& request, QWidget* parent) : QDialog(parent) {
    BuildForm();
    // FormCreate.
    StringGrid1->setToolTip(NcYeGridHint());
    // Taken after BuildForm has set 1100 by 660; resizeEvent uses it as the smallest layout size.
    createdSize_ = size();
    for (QLabel* panel : {Panel1, Panel4}) {
        // A child label does not paint its Window colour by itself, so the grey shows only with
        // the background fill switched on.
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, QColor(211, 211, 211));
        panel->setPalette(p);
    }
    InitNcYeGrid();
    chkDspALL->setVisible(false);
    dbFile_.clear();
    ztName_.clear();
    FillZtListBox(ztList_, lstZT, true);
    edtY1->setText(QString::number(QDate::currentDate().year()));
    result_.reset();
    // Year 0 means no year was asked for: the current year stays and the field remains editable.
    // Any other year replaces it and locks the field.
    if (request.year != 0) {
        edtY1->setText(QString::number(request.year));
        edtY1->setEnabled(false);
    }
    if (!request.ztName.isEmpty()) {
        // Runs from the end because takeItem shifts the later entries down; going upward would
        // skip the entry after each removed one. takeItem also hands over ownership, hence the
        // delete.
        for (int i = lstZT->count() - 1; i >= 0; --i) {
            if (lstZT->item(i)->text().trimmed() != request.ztName.trimmed()) {
                delete lstZT->takeItem(i);
            }
        }
    }

    // Wired last, so that filling the list and setting the year above run none of the handlers.
    WireForm();
}

// Layout: the title, the set list, the year, the levels, the grid and the bottom panel.
void TfrmScNcYe2::BuildForm() {
    setObjectName(QStringLiteral("frmScNcYe2"));
    setWindowTitle(QStringLiteral("初始余额表"));
    resize(1100, 660);

    Panel1 = MakeLabel(this, "Panel1", QString(), QRect(0, 0, 1100, 44));
    lblTitle = MakeLabel(Panel1, "lblTitle", QStringLiteral("初始余额表"), QRect(0, 4, 1100, 36));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(22);
    font.setBold(true);
    lblTitle->setFont(font);

    MakeLabel(this, "lblZT", QStringLiteral("选择账套"), QRect(10, 50, 200, 22));
    lstZT = new QListWidget(this);
    lstZT->setObjectName(QStringLiteral("lstZT"));
    lstZT->setGeometry(10, 74, 200, 200);
    MakeLabel(this, "lblY1", QStringLiteral("年"), QRect(10, 284, 30, 26));
    edtY1 = new QLineEdit(this);
    edtY1->setObjectName(QStringLiteral("edtY1"));
    edtY1->setGeometry(40, 284, 80, 26);
    KeyFilter::InstallByKind(edtY1, kCharDigits);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(10, 318, 200, 110);
    rdoZZ = new QRadioButton(QStringLiteral("总帐科目"), GroupBox1);
    rdoZZ->setObjectName(QStringLiteral("rdoZZ"));
    rdoZZ->setGeometry(10, 8, 180, 28);
    rdoMX = new QRadioButton(QStringLiteral("明细科目"), GroupBox1);
    rdoMX->setObjectName(QStringLiteral("rdoMX"));
    rdoMX->setGeometry(10, 40, 180, 28);
    rdoFZ = new QRadioButton(QStringLiteral("辅助科目"), GroupBox1);
    rdoFZ->setObjectName(QStringLiteral("rdoFZ"));
    rdoFZ->setGeometry(10, 72, 180, 28);
    // The initial level; InitNcYeGrid already reads it through Level() in the constructor.
    rdoFZ->setChecked(true);

    chkDspALL = new QCheckBox(QStringLiteral("显示账套启用月月初数据"), this);
    chkDspALL->setObjectName(QStringLiteral("chkDspALL"));
    chkDspALL->setGeometry(10, 436, 200, 26);
    lblNote =
        MakeLabel(this, "lblNote", QStringLiteral("  注：更改时间/科目类别后，须点击帐套才生效"),
                  QRect(10, 468, 200, 60));
    lblNote->setWordWrap(true);

    Panel3 = MakeLabel(this, "Panel3", QStringLiteral("当前帐套"), QRect(220, 50, 870, 26));
    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(220, 80, 870, 510);
    StringGrid1->SetEditing(false);
    // setItemDelegate does not take ownership, so the grid is made the delegate's parent and
    // deletes it.
    StringGrid1->setItemDelegate(new NcYeDelegate(StringGrid1));
    StringGrid1->horizontalHeader();

    Panel4 = MakeLabel(this, "Panel4", QString(), QRect(0, 596, 1100, 64));
    lblSum = MakeLabel(Panel4, "lblSum", QString(), QRect(220, 4, 500, 56));
    lblSlWb = MakeLabel(Panel4, "lblSlWb", QStringLiteral("( ☆ 列表示数量或外币 )"),
                        QRect(730, 4, 160, 26));
    btnToXLS =
        MakeButton(Panel4, "btnToXLS", QStringLiteral("导出到Excel"), QRect(900, 16, 100, 32));
    btnClose = MakeButton(Panel4, "btnClose", QStringLiteral("退出"), QRect(1006, 16, 84, 32));
}

// Wiring: the year field, the grid's right button and the handlers.
void TfrmScNcYe2::WireForm() {
    edtY1->installEventFilter(this);
    // Mouse events over the cells arrive at the viewport, not at the table itself, so the filter
    // has to sit there.
    StringGrid1->viewport()->installEventFilter(this);
    OnEveryListClick(lstZT, [this] { lstZTClick(); });
    for (QRadioButton* r : {rdoZZ, rdoMX, rdoFZ}) {
        // Uses clicked rather than toggled: a change of level toggles two buttons but clicks one,
        // so rdoClick runs once, and setChecked from code does not run it.
        connect(r, &QRadioButton::clicked, this, &TfrmScNcYe2::rdoClick);
    }
    connect(chkDspALL, &QCheckBox::clicked, this, &TfrmScNcYe2::chkDspALLClick);
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int, int) { StringGrid1Click(); });
    connect(btnToXLS, &QPushButton::clicked, this, &TfrmScNcYe2::btnToXLSClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmScNcYe2::~TfrmScNcYe2() {
    CloseQuery(ztList_);
    result_.reset();
}

// The buttons share one group box and exclude each other, so one that is neither rdoZZ nor rdoMX
// leaves the auxiliary level.
NcYeLevel TfrmScNcYe2::Level() const {
    if (rdoZZ->isChecked()) {
        return NcYeLevel::Zz;
    }
    return rdoMX->isChecked() ? NcYeLevel::Mx : NcYeLevel::Fz;
}

bool TfrmScNcYe2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtY1 && LeavesField(event)) {
        edtY1Exit();
    } else if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Copies the grid's current cell, not one worked out from the mouse position. Neither
        // branch swallows the event; it goes on to QDialog.
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScNcYe2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // FormResize: the grid and the panels follow the window, never below its first size.
    const int w = std::max(width(), createdSize_.width());
    // The offsets below repeat the geometry of BuildForm: at 1100 by 660 the grid gets 870 by 510,
    // Panel4 starts at 596 and btnToXLS at 900. A position changed in one place must be changed in
    // the other.
    const int h = std::max(height(), createdSize_.height());
    Panel1->setGeometry(0, 0, w, 44);
    lblTitle->setGeometry(0, 4, w, 36);
    Panel3->setGeometry(220, 50, w - 230, 26);
    StringGrid1->setGeometry(220, 80, w - 230, h - 150);
    Panel4->setGeometry(0, h - 64, w, 64);
    btnToXLS->move(w - 200, 16);
    btnClose->move(w - 94, 16);
}

// ---- the grid ----

void TfrmScNcYe2::InitNcYeGrid() {
    // The 14 columns must agree with NcYeTitles, NcYeWidths and NcYeRow, which all use the same
    // column positions.
    StringGrid1->SetColCount(14);
    if (StringGrid1->RowCount() < 2) {
        StringGrid1->SetRowCount(2);
    }
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetRows(0, NcYeTitles());
    StringGrid1->SetDefaultRowHeight(30);
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        StringGrid1->SetCells(0, r, QString::number(r));
    }
    SetNcYeColumns();
    lblSlWb->setVisible(false);
}

// A negative width marks a hidden column. Its width is left alone, and the column gets a real one
// when it is shown again.
void TfrmScNcYe2::SetNcYeColumns() {
    const std::vector<int> widths = NcYeWidths(Level(), chkDspALL->isChecked());
    for (int c = 0; c < 14; ++c) {
        const int w = widths[static_cast<size_t>(c)];
        StringGrid1->setColumnHidden(c, w < 0);
        if (w >= 0) {
            StringGrid1->SetColWidths(c, w);
        }
    }
}

// Keeps the title row and one blank row, as the grid never goes below two rows here. Column 0 is
// skipped, so the remaining row keeps its number.
void TfrmScNcYe2::ClearNcYeGrid() {
    StringGrid1->SetRowCount(2);
    for (int c = 1; c < StringGrid1->ColCount(); ++c) {
        StringGrid1->SetCells(c, 1, QString());
    }
}

void TfrmScNcYe2::OpenNcYeQuery() {
    // Reset before any early return, so that without a set, or when the query fails, a click on a
    // column shows zero totals rather than those of the previous load.
    totals_ = NcYeTotals();
    if (ztName_.isEmpty() || dbFile_.isEmpty()) {
        return;
    }
    queryName_ = NcYeQueryName(Level());
    result_.reset();
    // The view name is one of the three constants of NcYeQueryName.
    if (!OpenQuery(result_, dbFile_, QStringLiteral("select * from ") + queryName_,
                   {QStringLiteral("0"), QStringLiteral("z"), edtY1->text().trimmed()})) {
        return;
    }
    // Summed once from the records, so StringGrid1Click can answer from totals_ without reading
    // the query again.
    totals_ = SumNcYe(*result_, Level());
}

void TfrmScNcYe2::FillNcYeGrid() {
    if (!result_ || !result_->IsOpen()) {
        return;
    }
    // Holds back repainting while the rows are written one by one.
    StringGrid1->setUpdatesEnabled(false);
    const int rows = result_->RecordCount();
    // One row more than the records for the titles: 3 records need 4 rows. With no records the
    // grid still has 2 rows, the second one blank.
    StringGrid1->SetRowCount(std::max(2, rows + 1));
    for (int n = 1; n <= rows; ++n) {
        // Records count from 1 and the titles take row 0, so record n belongs in grid row n.
        StringGrid1->SetRows(n, NcYeRow(result_->RecordAt(n), Level(), n));
    }
    StringGrid1->setUpdatesEnabled(true);
}

// ---- handlers ----

void TfrmScNcYe2::lstZTClick() {
    QListWidgetItem* entry = lstZT->currentItem();
    if (!entry || !ztList_) {
        return;
    }
    ztName_ = entry->text().trimmed();
    // Moves ztList_ to the record of the set; the AsString calls below read from that current
    // record.
    if (!LocateSetByName(*ztList_, ztName_)) {
        return;
    }
    dbFile_ = ztList_->AsString(QStringLiteral("dbname")).trimmed();
    beginYear_ = ztList_->AsString(QStringLiteral("beginYear")).trimmed();
    beginMonth_ = ztList_->AsString(QStringLiteral("beginMonth")).trimmed();
    jzYear_ = ztList_->AsString(QStringLiteral("jzYear")).trimmed();
    jzMonth_ = ztList_->AsString(QStringLiteral("jzMonth")).trimmed();
    dwmc_ = ztList_->AsString(QStringLiteral("dwmc")).trimmed();
    // An empty dbFile_ stands for no usable database: OpenNcYeQuery and StringGrid1Click both
    // return on it.
    if (!ZtDbExists(dbFile_, true)) {
        dbFile_.clear();
    }
    Panel3->setText(ztName_ + QStringLiteral("(启用年月：") + beginYear_ + QStringLiteral(".") +
                    beginMonth_ + QStringLiteral("；") + QStringLiteral("记账年月：") + jzYear_ +
                    QStringLiteral(".") + jzMonth_ + QStringLiteral(")"));
    // The month-start option is offered just for the set's start year. Both sides are trimmed
    // text, so "2024" matches "2024" without a number conversion.
    chkDspALL->setVisible(edtY1->text().trimmed() == beginYear_);
    OpenNcYeQuery();
    ClearNcYeGrid();
    // Reads the level and chkDspALL again, so a level picked since the last load changes the
    // columns here. FillNcYeGrid must come after ClearNcYeGrid, which cuts the grid back to two
    // rows.
    InitNcYeGrid();
    FillNcYeGrid();
}

// Runs on each leaving of the field, whether or not the year changed. A text that is not 4
// characters long sends the focus back and leaves the grid as it was; otherwise the rows go, and
// the new year is used at the next click in lstZT.
void TfrmScNcYe2::edtY1Exit() {
    if (!CheckStrLenRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"),
                          QStringLiteral("-1"))) {
        edtY1->setFocus();
        return;
    }
    ClearNcYeGrid();
    chkDspALL->setVisible(!beginYear_.isEmpty() && edtY1->text().trimmed() == beginYear_);
}

// Keeps QueryName() in step with the buttons but runs no query. The rows of the former level are
// removed because their columns no longer fit it.
void TfrmScNcYe2::rdoClick() {
    queryName_ = NcYeQueryName(Level());
    ClearNcYeGrid();
}

// Needs no new query: NcYeRow fills the month-start columns whether they are shown or not, so only
// their visibility changes.
void TfrmScNcYe2::chkDspALLClick() {
    SetNcYeColumns();
}

void TfrmScNcYe2::StringGrid1Click() {
    if (ztName_.isEmpty() || dbFile_.isEmpty()) {
        return;
    }
    // Columns without a total give an empty text, which clears the label.
    lblSum->setText(NcYeColumnTotal(totals_, StringGrid1->Col()));
}

// The selected set supplies the file name, so without one nothing is exported and the result is
// false. The caller decides the folder through chooseFolder.
bool TfrmScNcYe2::ExportToXls(const FolderChooser& chooseFolder) {
    QListWidgetItem* entry = lstZT->currentItem();
    if (!entry) {
        return false;
    }
    return StringGridToXls(StringGrid1->Snapshot(),
                           entry->text() + QStringLiteral("_初始余额表.xls"), QString(),
                           chooseFolder);
}

void TfrmScNcYe2::btnToXLSClick() {
    QListWidgetItem* entry = lstZT->currentItem();
    if (!entry) {
        return;
    }
    ::StringGridToXls(*StringGrid1, entry->text() + QStringLiteral("_初始余额表.xls"), QString());
}
