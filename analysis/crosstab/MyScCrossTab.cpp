/*
 * Runs the window that shows one month of a chosen account set as a table of accounts against
 * auxiliary items. A click on a set reads the balance rows into CrossRows, derives the name lists
 * in CrossNames, builds CrossGrid from both and copies it into the visible StringGrid1. CrossGrid
 * is the model: handlers change it first and call ShowGrid last, and the export copies it, not the
 * widget. The choices of kind, content and orientation rework the rows in memory, while a change
 * of period discards them until a set is clicked again. Cell descriptions, group menu and export
 * all require load state 4.
 */
#include "analysis/crosstab/MyScCrossTab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/bookworkbooks/BookWorkbookFlow.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/ZtChooser.h"
#include "core/base/FileDialogs.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"

using namespace Cross;

namespace {

// Hands back the same pointer with its own type, so a widget can be created, named and assigned to
// its typed member in one expression.
template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = Named(new QLabel(text, parent), QLatin1String(name));
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::NoFrame);
    return label;
}

// Held in a function-local static, so the preview folder and the last export folder outlive a
// single window and are shared by every later opening in the same process.
struct RunState {
    BookWorkbook::PreviewFolder previews;
    QString lastFolder;
};
RunState& Run() {
    static RunState state;
    return state;
}

const QString kGrey = QStringLiteral("background: rgb(211, 211, 211);");

}  // namespace

// The order matters: BuildForm creates the radio groups that CurrentView reads and the widgets
// that WireForm connects. Default choices are set before any signal is wired, so setting them
// cannot start a handler on a half-built form.
TfrmScCrossTab::TfrmScCrossTab(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScCrossTab"));
    setWindowTitle(kTitle);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    BuildForm();
    WireForm();
    CrossNames = Names{};
    ClearGrid(CrossGrid);
    // CrossNames is in state 0 here, so this adds no headings and only applies the amount form to
    // the cleared grid.
    SetHeads(CrossGrid, CrossNames, CurrentView());
    ShowGrid();
    // Hidden explicitly, because child widgets would otherwise appear together with the window.
    lblMemo->hide();
    lblLoading->hide();
    FillZtListBox(qryZtList, lstZT, true);
    lstZT->setFocus();
}

TfrmScCrossTab::~TfrmScCrossTab() = default;

// Reads the radio groups afresh on each call, so no second copy of the choices can go stale. The
// indexes depend on the caption order in BuildForm: 0 in rdoGrpJE_SL is 金额式, and 1 in rdoGrpKJ_FZ
// is 会计科目作为列名. Reordering those captions means changing the comparisons here.
Cross::View TfrmScCrossTab::CurrentView() const {
    View v;
    v.kind = rdoGrpSX->ItemIndex();
    v.content = rdoGrpNR->ItemIndex();
    v.amountOnly = rdoGrpJE_SL->ItemIndex() == 0;
    v.accountsAsCols = rdoGrpKJ_FZ->ItemIndex() == 1;
    return v;
}

void TfrmScCrossTab::BuildForm() {
    Panel1 = PanelLabel(this, "Panel1", kTitle);
    Panel1->setStyleSheet(kGrey);
    QFont big = Panel1->font();
    big.setPixelSize(20);
    big.setBold(true);
    Panel1->setFont(big);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFixedHeight(40);
    Panel2 = PanelLabel(this, "Panel2", QStringLiteral("选择账套"));
    Panel3 = PanelLabel(this, "Panel3", QStringLiteral("当前帐套"));
    Panel2->setFixedWidth(200);
    lstZT = Named(new QListWidget(this), QStringLiteral("lstZT"));
    lstZT->setFixedWidth(200);
    edtY1 = Named(new QLineEdit(this), QStringLiteral("edtY1"));
    edtM1 = Named(new QLineEdit(this), QStringLiteral("edtM1"));
    edtY1->setFixedWidth(48);
    edtM1->setFixedWidth(30);
    // The up-down controls take the fields as their partners, so the edits must exist first. The
    // ranges are 1972 to 3000 for the year and 1 to 12 for the month.
    UpDownY1 = Named(new BookUpDown(edtY1, 1972, 3000, this), QStringLiteral("UpDownY1"));
    UpDownM1 = Named(new BookUpDown(edtM1, 1, 12, this), QStringLiteral("UpDownM1"));
    // Starts at the current month. WireForm has not yet connected Changing, so this cannot reach
    // PeriodChanged while StringGrid1 is still missing.
    UpDownY1->SetPosition(QDate::currentDate().year());
    UpDownM1->SetPosition(QDate::currentDate().month());
    auto* period = new BookPeriodUi(edtY1, edtM1, QStringLiteral("月"), this);
    // Leaving a field empties the table, whether its check passed or failed.
    period->left = [this](BookPeriodUi::Field) { PeriodChanged(); };
    period->failed = [this](BookPeriodUi::Field) { PeriodChanged(); };

    rdoGrpSX = Named(new BookRadioGroup(KindNames(), 5, this), QStringLiteral("rdoGrpSX"));
    rdoGrpSX->SetItemIndex(kDefaultKind);
    rdoGrpNR = Named(new BookRadioGroup(ContentNames(), 6, this), QStringLiteral("rdoGrpNR"));
    rdoGrpNR->SetItemIndex(kDefaultContent);
    rdoGrpJE_SL =
        Named(new BookRadioGroup({QStringLiteral("金额式"), QStringLiteral("数量金额式")}, 2, this),
              QStringLiteral("rdoGrpJE_SL"));
    // Index 1 (数量金额式) and index 0 of rdoGrpKJ_FZ below match the defaults of Cross::View:
    // amountOnly and accountsAsCols both false.
    rdoGrpJE_SL->SetItemIndex(1);
    rdoGrpKJ_FZ = Named(
        new BookRadioGroup({QStringLiteral("辅助科目作为列名"), QStringLiteral("会计科目作为列名")},
                           2, this),
        QStringLiteral("rdoGrpKJ_FZ"));
    rdoGrpKJ_FZ->SetItemIndex(0);

    StringGrid1 = Named(new BookGridWidget(this), QStringLiteral("StringGrid1"));
    StringGrid1->SetDefaultRowHeight(30);
    // Formatting happens only while drawing. The cells keep their plain text, which is what
    // Describe and the export work from.
    StringGrid1->cellText = [](int col, int row, const QString& text) {
        return DrawnText(col, row, text);
    };
    // Rows 0 to 2 are headings and take the button colour. Data rows get an invalid QColor, so no
    // colour is requested for them.
    StringGrid1->cellFill = [this](int, int row) -> QColor {
        return row < 3 ? palette().color(QPalette::Button) : QColor();
    };
    Panel4 = PanelLabel(this, "Panel4", QString());
    Panel4->setStyleSheet(kGrey);
    Panel4->setFixedHeight(24);
    lblMemo = Named(new QLabel(kMemo, this), QStringLiteral("lblMemo"));
    lblLoading = Named(new QLabel(kLoading, this), QStringLiteral("lblLoading"));
    for (QLabel* l : {lblMemo, lblLoading}) {
        l->setStyleSheet(QStringLiteral("color: #ff0000;"));
    }
    Panel5 = Named(new QFrame(this), QStringLiteral("Panel5"));
    lblPanel5Note = Named(new QLabel(kPanel5Note, Panel5), QStringLiteral("lblPanel5Note"));
    btnPrint =
        Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), QStringLiteral("btnPrint"));
    btnToXLS =
        Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), QStringLiteral("btnToXLS"));
    btnHelp = Named(new QPushButton(QStringLiteral("操作说明"), Panel5), QStringLiteral("btnHelp"));
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout(Panel5);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(lblPanel5Note, 1);
    for (QPushButton* b : {btnPrint, btnToXLS, btnHelp, btnClose}) {
        // An auto-default button can be pressed by Enter while the focus is in another field,
        // which is why eventFilter swallows Enter in the year, the month and the set list.
        b->setAutoDefault(true);
        b->setMinimumWidth(100);
        bottom->addWidget(b);
    }

    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(QStringLiteral("年月："), this));
    periodRow->addWidget(edtY1);
    periodRow->addWidget(UpDownY1);
    periodRow->addWidget(new QLabel(QStringLiteral("年"), this));
    periodRow->addWidget(edtM1);
    periodRow->addWidget(UpDownM1);
    periodRow->addWidget(new QLabel(QStringLiteral("月"), this));
    periodRow->addSpacing(20);
    periodRow->addWidget(rdoGrpJE_SL);
    periodRow->addWidget(rdoGrpKJ_FZ);
    periodRow->addStretch();
    auto* choices = new QHBoxLayout;
    choices->addWidget(rdoGrpSX);
    choices->addWidget(rdoGrpNR, 1);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    grid->addWidget(Panel2, 0, 0);
    grid->addWidget(Panel3, 0, 1);
    grid->addWidget(lstZT, 1, 0);
    grid->addWidget(StringGrid1, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    auto* notes = new QHBoxLayout;
    notes->addWidget(lblMemo);
    notes->addWidget(lblLoading);
    notes->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 18);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    layout->addLayout(periodRow);
    layout->addLayout(choices);
    layout->addLayout(grid, 1);
    layout->addLayout(notes);
    layout->addWidget(Panel4);
    layout->addWidget(Panel5);
    resize(1000, 680);
    setMinimumSize(1000, 680);
}

void TfrmScCrossTab::WireForm() {
    // After a change of period the same set has to be clicked again, so a click on the row that is
    // already current must count too. A signal for a changed current row would miss it.
    OnEveryListClick(lstZT, [this] { lstZTClick(); });
    connect(UpDownY1, &BookUpDown::Changing, this, &TfrmScCrossTab::PeriodChanged);
    connect(UpDownM1, &BookUpDown::Changing, this, &TfrmScCrossTab::PeriodChanged);
    connect(rdoGrpSX, &BookRadioGroup::Clicked, this, &TfrmScCrossTab::rdoGrpSXClick);
    connect(rdoGrpNR, &BookRadioGroup::Clicked, this, &TfrmScCrossTab::rdoGrpNRClick);
    connect(rdoGrpJE_SL, &BookRadioGroup::Clicked, this, &TfrmScCrossTab::rdoGrpJE_SLClick);
    connect(rdoGrpKJ_FZ, &BookRadioGroup::Clicked, this, &TfrmScCrossTab::rdoGrpKJ_FZClick);
    connect(StringGrid1, &BookGridWidget::CurrentCellChanged, this, [this] { StringGrid1Click(); });
    // Grid row 0 is the table's horizontal header, which lies outside the viewport, so its presses
    // need this separate route to the group menu. sectionViewportPosition takes scrolling into
    // account, which puts the menu right under the pressed section.
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        const QHeaderView* h = StringGrid1->horizontalHeader();
        OpenGroupMenu(col, 0, h->mapToGlobal(QPoint(h->sectionViewportPosition(col), h->height())));
    });
    // Both objects need the filter: mouse presses arrive at the viewport, key presses at the table
    // itself.
    StringGrid1->viewport()->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    lstZT->installEventFilter(this);
    edtY1->installEventFilter(this);
    edtM1->installEventFilter(this);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmScCrossTab::btnPrintClick);
    connect(btnToXLS, &QPushButton::clicked, this, &TfrmScCrossTab::btnToXLSClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmScCrossTab::btnHelpClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// Returning true ends the event here. A press on a group heading therefore opens the menu without
// also moving the current cell, and a handled key does not reach the dialog's default button.
bool TfrmScCrossTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex at = StringGrid1->indexAt(press->position().toPoint());
        // Model row 0 is grid row 1, because grid row 0 is the header. Model rows 0 and 1 are thus
        // the heading rows 1 and 2 and pass, while model row 2 is grid row 3, the first data row,
        // and does not. Columns 0 and 1 belong to no group.
        if (at.isValid() && at.row() + 1 <= 2 && at.column() >= 2) {
            OpenGroupMenu(at.column(), at.row() + 1,
                          StringGrid1->viewport()->mapToGlobal(press->position().toPoint()));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The menu key opens the group menu of the current heading cell.
        if (watched == StringGrid1 && key->key() == Qt::Key_Menu) {
            const QRect cell = StringGrid1->visualRect(StringGrid1->currentIndex());
            // OpenGroupMenu does the checking: with the current cell in a data row or in the first
            // two columns, the key is consumed but no menu opens.
            OpenGroupMenu(StringGrid1->Col(), StringGrid1->Row(),
                          StringGrid1->viewport()->mapToGlobal(cell.bottomLeft()));
            return true;
        }
        // Enter in the year or the month presses no button (the year moves on to the month).
        if ((watched == edtY1 || watched == edtM1) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            return true;
        }
        // Enter on a set loads it.
        if (watched == lstZT && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            lstZTClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScCrossTab::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    CrossRows.clear();
    FreeHelp();  // the next opener makes the help window anew
    QDialog::closeEvent(event);
}

// Loads the current set for the period in the fields and rebuilds everything shown. Without a
// current item, an open set query or a matching set it returns early and leaves the previous table
// standing. If the data cannot be loaded, the later steps still run, so the old figures are
// cleared and the memo appears.
void TfrmScCrossTab::lstZTClick() {
    QListWidgetItem* item = lstZT->currentItem();
    if (!item || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, item->text());
    if (!chosen) {
        return;
    }
    CrossZtName = item->text().trimmed();
    CrossDbName = chosen->dbFile;
    CrossBeginYear = chosen->beginYear;
    CrossBeginMonth = chosen->beginMonth;
    CrossJzYear = chosen->jzYear;
    CrossJzMonth = chosen->jzMonth;
    if (!ZtDbExists(CrossDbName, true)) {
        // An empty file name makes LoadCrossData return with state 0 and no rows, so the figures
        // of the previous set do not stay under the new set's name.
        CrossDbName.clear();
    }
    // The arg calls bind to the literal before the + joins the name, so a "%1" inside a set's name
    // is not replaced.
    Panel3->setText(CrossZtName + QStringLiteral("(启用年月:%1.%2; 记账年月:%3.%4)")
                                      .arg(CrossBeginYear)
                                      .arg(CrossBeginMonth)
                                      .arg(CrossJzYear)
                                      .arg(CrossJzMonth));
    LoadCrossData(true);
    SetHeads(CrossGrid, CrossNames, CurrentView());
    FillGrid(CrossGrid, CrossRows, CrossNames, CurrentView());
    ShowGrid();
    lblMemo->setVisible(CrossLoadState() != 4);  // no data shown (one data row is data)
}

// Rebuilds CrossNames, and with reopen also CrossRows from the database. With reopen false the
// rows in memory are kept and only the names are derived again, which is enough for a change of
// kind. It does not touch CrossGrid, so the caller must follow with SetHeads, FillGrid and
// ShowGrid, and decide whether lblMemo returns.
void TfrmScCrossTab::LoadCrossData(bool reopen) {
    // Reset before anything can fail, so each early return below leaves state 0 and empty name
    // lists.
    CrossNames = Names{};
    if (CrossZtName.isEmpty() || CrossDbName.isEmpty()) {
        if (reopen) {
            CrossRows.clear();
        }
        return;
    }
    Panel4->clear();
    lblMemo->hide();
    lblLoading->show();
    // The read below blocks the event loop, so the label has to be painted at once to be seen at
    // all.
    lblLoading->repaint();
    if (reopen) {
        CrossRows.clear();
        // The year and month as the fields hold them, bound as numbers.
        const int year = edtY1->text().trimmed().toInt();
        // toInt gives 0 for an empty or non-numeric field, and that 0 is passed to the query as it
        // stands.
        const int month = edtM1->text().trimmed().toInt();
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = ReadRows(CrossDbName, year, month, &CrossRows, &error);
        // Restored before the result is examined, so the error message does not appear under a
        // wait cursor.
        QApplication::restoreOverrideCursor();
        if (!ok) {
            lblLoading->hide();
            // Drops whatever was read before the failure. CrossNames is still in state 0, so names
            // and rows stay in step.
            CrossRows.clear();
            ShowError(DbFailureText(QStringLiteral("科目交叉查询表的数据无法读取！"), error));
            return;
        }
    }
    CrossNames = LoadNames(CrossRows, rdoGrpSX->ItemIndex());
    lblLoading->hide();
}

// Copies CrossGrid into the widget: row 0 goes to the header, rows 1 onwards are passed as one
// flat list, row by row. Column widths are widened in a local copy only. CrossGrid.colWidths keeps
// the table's own widths, so repeated calls do not let columns grow further.
void TfrmScCrossTab::ShowGrid() {
    const int cols = CrossGrid.ColCount();
    StringGrid1->hide();
    StringGrid1->SetColCount(cols);
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < cols; ++c) {
        StringGrid1->SetCells(c, 0, CrossGrid.Cell(c, 0));
    }
    std::vector<QString> cells;
    cells.reserve(static_cast<size_t>(CrossGrid.RowCount() * cols));
    for (int r = 1; r < CrossGrid.RowCount(); ++r) {
        for (int c = 0; c < cols; ++c) {
            cells.push_back(CrossGrid.Cell(c, r));
        }
    }
    StringGrid1->SetDataRows(std::move(cells));
    // The widths of the table, widened where a name would be cut: the row names' column to the
    // widest name, a group's shown columns to its name.
    std::vector<int> widths = CrossGrid.colWidths;
    const QFontMetrics metrics(StringGrid1->font());
    const auto needed = [&metrics](const QString& text) {
        return metrics.horizontalAdvance(text) + 12;
    };
    // Data starts at row 3, so headings do not influence the width of the name column. The check
    // on cols protects widths[1] in a grid without a second column.
    for (int r = 3; r < CrossGrid.RowCount() && cols > 1; ++r) {
        widths[1] = std::max(widths[1], needed(CrossGrid.Cell(1, r)));
    }
    // c is the middle column of a group of three, the first being columns 2, 3 and 4, and the name
    // is asked for by the group's last column. Columns of width 0 are hidden by the amount form;
    // they neither count nor grow.
    for (int c = 3; c + 1 < cols; c += 3) {
        const QString name = GroupName(CrossGrid, c + 1);
        int shown = 0;
        int count = 0;
        for (int k = c - 1; k <= c + 1; ++k) {
            if (widths[static_cast<size_t>(k)] > 0) {
                shown += widths[static_cast<size_t>(k)];
                ++count;
            }
        }
        // The shortfall is shared among the shown columns and rounded up, so the name fits. Three
        // columns of 80 show 240; a name needing 250 lacks 10, each column gains (10 + 2) / 3 = 4,
        // and the group becomes 252 wide. With one column shown, it gains the full 10. A name that
        // already fits gives zero or less and changes nothing.
        const int extra = needed(name) - shown;
        for (int k = c - 1; k <= c + 1 && extra > 0 && count > 0; ++k) {
            if (widths[static_cast<size_t>(k)] > 0) {
                widths[static_cast<size_t>(k)] += (extra + count - 1) / count;
            }
        }
    }
    for (int c = 0; c < cols; ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
    // Keeps the first two columns in place while the groups scroll sideways.
    StringGrid1->SetFixedCols(2);
    StringGrid1->show();
}

// Discards names and rows as well as the grid, since they belong to the former period. With the
// state back at 0, the menu, the description and the export refuse to work until a set is loaded
// again. Nothing is read here.
void TfrmScCrossTab::PeriodChanged() {
    ClearGrid(CrossGrid);
    CrossNames = Names{};
    CrossRows.clear();
    ShowQuantityCols(CrossGrid, CurrentView().amountOnly);
    ShowGrid();
}

void TfrmScCrossTab::rdoGrpSXClick() {
    // Above 1 means there are balance rows, perhaps none of the current kind. State 2 has to pass,
    // because another kind may have data; in states 0 and 1 no kind could show anything.
    if (CrossLoadState() > 1) {
        LoadCrossData(false);
        SetHeads(CrossGrid, CrossNames, CurrentView());
        FillGrid(CrossGrid, CrossRows, CrossNames, CurrentView());
        ShowGrid();
        lblMemo->setVisible(CrossLoadState() != 4);  // no data shown (one data row is data)
    }
}

void TfrmScCrossTab::rdoGrpNRClick() {
    if (CrossLoadState() == 4) {
        // The captions and FillGrid cover every group, so a group that was switched on its own
        // through the menu returns to the common content.
        SetContentCaptions(CrossGrid, rdoGrpNR->ItemIndex());
        FillGrid(CrossGrid, CrossRows, CrossNames, CurrentView());
        ShowGrid();
    }
}

// Needs no load state, since only widths and heading copies change and no figures are
// recalculated. It works on an empty grid as well.
void TfrmScCrossTab::rdoGrpJE_SLClick() {
    ShowQuantityCols(CrossGrid, CurrentView().amountOnly);
    ShowGrid();
}

void TfrmScCrossTab::rdoGrpKJ_FZClick() {
    if (CrossLoadState() == 4) {
        // CrossNames holds both lists regardless of orientation, so swapping rows and columns
        // needs new headings and a refill but no new LoadNames.
        SetHeads(CrossGrid, CrossNames, CurrentView());
        FillGrid(CrossGrid, CrossRows, CrossNames, CurrentView());
        ShowGrid();
    }
}

void TfrmScCrossTab::StringGrid1Click() {
    Panel4->clear();
    if (CrossLoadState() != 4) {
        return;
    }
    lblMemo->hide();
    Panel4->setText(Describe(CrossGrid, CurrentView(), StringGrid1->Col(), StringGrid1->Row()));
}

// Builds a menu for the group that col lies in and returns it, or null when there is no data or
// the cell is not a group heading. With a null point, which for QPoint means (0, 0), the menu is
// built and returned but not shown.
QMenu* TfrmScCrossTab::OpenGroupMenu(int col, int row, const QPoint& at) {
    if (CrossLoadState() != 4 || row > 2 || col < 2) {
        return nullptr;
    }
    CrossGroupMenu = new QMenu(this);  // owned by the window
    CrossGroupMenu->setObjectName(QStringLiteral("CrossGroupMenu"));
    CrossGroupMenu->setProperty("Tag", col);
    const QStringList items = ContentMenuItems();
    for (int i = 0; i < items.size(); ++i) {
        QAction* action = CrossGroupMenu->addAction(items[i]);
        // col and i are captured by value, because the action fires after this loop and this
        // method have ended.
        connect(action, &QAction::triggered, this, [this, col, i] { CrossGroupMenuClick(col, i); });
    }
    if (!at.isNull()) {
        CrossGroupMenu->popup(at);
    }
    return CrossGroupMenu;
}

void TfrmScCrossTab::CrossGroupMenuClick(int col, int content) {
    // popup returns at once, so the choice arrives later, when the data may already have been
    // discarded. The state is therefore checked again.
    if (CrossLoadState() != 4) {
        return;
    }
    // Only the pressed group changes. The radio group keeps its index, so CurrentView still
    // reports the common content.
    SwitchGroup(CrossGrid, CrossRows, CrossNames, CurrentView(), col, content);
    ShowGrid();
}

void TfrmScCrossTab::btnPrintClick() {
    ExportCrossTab(false);
}

void TfrmScCrossTab::btnToXLSClick() {
    // The limit applies to the file export and not to the preview: 250 columns pass, 251 are
    // refused.
    if (CrossGrid.ColCount() > kMaxExportCols) {
        ShowInformation(kTooManyColsMsg);
        return;
    }
    ExportCrossTab(true);
}

void TfrmScCrossTab::btnHelpClick() {
    ShowHelp(kHelpTopic);
}

// Serves both the preview and the export, which differ only in the mode handed to
// BookWorkbook::Run. Rows 0 to 2 are headings, so a grid of 3 rows or fewer has no content to
// write.
void TfrmScCrossTab::ExportCrossTab(bool toFile) {
    if (CrossZtName.isEmpty() || CrossLoadState() != 4 || CrossGrid.RowCount() <= 3) {
        ShowInformation(kNoContentMsg);
        return;
    }
    SheetRequest request;
    request.grid = CrossGrid;
    request.setName = CrossZtName;
    // The period is read from the fields, not stored with the data. It names the right month only
    // because PeriodChanged empties the table when a period field is left or stepped, so that link
    // must be kept.
    request.year = edtY1->text().trimmed();
    request.month = edtM1->text().trimmed();
    request.amountOnly = CurrentView().amountOnly;
    Panel4->clear();
    BookWorkbook::Site site;
    site.chooseFolder = [this](const QString& caption, const QString& start) {
        return ChooseExistingFolder(this, caption, start);
    };
    // These point into the static RunState, so what the run records there is still available to
    // the next export, even from a new window.
    site.previews = &Run().previews;
    site.lastFolder = &Run().lastFolder;
    site.offerLastFolder = true;
    site.showLoading = [this](bool on) {
        lblLoading->setVisible(on);
        if (on) {
            // Painted immediately, because writing the sheet keeps the event loop from doing it.
            lblLoading->repaint();
        }
    };
    // The writer holds request by reference, so it may be called only while this method is still
    // running. Deferring the writing would require a captured copy.
    BookWorkbook::Run(
        toFile ? BookWorkbook::Mode::Export : BookWorkbook::Mode::Preview,
        FileName(CrossZtName, request.year, request.month),
        [&request](Xlsx::NewWorkbook& book) { WriteSheet(request, book); }, site);
}
