/*
 * Runs the dialog that builds a twelve-month table for one account set, shows it in a grid and
 * exports it. Choosing a set loads its chart of accounts and fills the list of accounts to tick;
 * 确定 gathers the inputs into Conditions, checks them and has BuildTable fill a new table from
 * months read through a cache. The grid's row source shares that table with the dialog, so the
 * column filters can rewrite its headings in place and need only a repaint. After a run ShowTable
 * must come before Apply12MColumnFilters, because it resets the column widths that the filters
 * set.
 */
#include "analysis/twelvemonths/MySc12M.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analysis/shared/AnalysisWindowParts.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookRadioGroup.h"
#include "books/toolkit/BookRowSource.h"
#include "core/app/ZtChooser.h"
#include "core/app/ZtChooserCore.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"
#include "core/workbook/MyToXls.h"

using namespace Sc12M;
using AnalysisParts::Named;

namespace {

// The rows of the table from row 1, read by the grid when it draws them.
class TableRows final : public BookRowSource {
public:
    // Shares ownership, so the table lives as long as the grid reads from it. The view is const
    // here, but the dialog can still change the headings through its own pointer.
    explicit TableRows(std::shared_ptr<const Table> table) : table_(std::move(table)) {}
    int RowCount() const override { return table_->rows - 1; }
    // Table row 0 is not served, so data row 0 is table row 1. With 10 table rows RowCount is 9,
    // data row 8 reads table row 9, and data row 9 gives an empty text instead of reading past the
    // end.
    QString Cell(int dataRow, int col) const override {
        return dataRow + 1 < table_->rows ? table_->At(col, dataRow + 1) : QString();
    }

private:
    std::shared_ptr<const Table> table_;
};

// Starts ticked, so the filters hide nothing until the user clears a box.
QCheckBox* Box(QWidget* parent, const QString& text, const char* name) {
    auto* box = Named(new QCheckBox(text, parent), QLatin1String(name));
    box->setChecked(true);
    return box;
}

}  // namespace

TfrmSc12M::TfrmSc12M(QWidget* parent) : QDialog(parent) {
    AnalysisParts::SetUpWindow(this, "frmSc12M", kTitle, 13);
    BuildForm();
    WireForm();
    // Creation: the choosers of the row kinds hidden until a kind is chosen, the current year
    // and month, every set that is not hidden (paused ones too), none chosen.
    Sc12MYear = QDate::currentDate().year();
    Sc12MMonth = QDate::currentDate().month();
    // Setting the text runs edtYChange, which reads the same number back into Sc12MYear; the
    // handlers are already connected at this point.
    edtY->setText(QString::number(Sc12MYear));
    edtM->setText(QString::number(Sc12MMonth));
    FillZtComboBox(qryZtList, cmbZT, true);
    PageControl1->setCurrentIndex(0);
    cmbZT->setFocus();
}

TfrmSc12M::~TfrmSc12M() = default;

// Gives 0 while no list of sets has been opened.
int TfrmSc12M::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

// ---- layout ----

void TfrmSc12M::BuildForm() {
    lblTitle = Named(new QLabel(kTitle, this), QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("楷体_GB2312"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    PageControl1 = Named(new QTabWidget(this), QStringLiteral("PageControl1"));
    TabSheet1 = Named(new QWidget, QStringLiteral("TabSheet1"));
    TabSheet2 = Named(new QWidget, QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("输入条件"));
    PageControl1->addTab(TabSheet2, QStringLiteral("输出结果"));

    // The order matters: BuildSetPanel creates Panel1, Panel3 and Panel4, and the next two calls
    // put their controls into Panel3 and Panel4. The page layout below needs all three panels to
    // exist.
    BuildSetPanel();
    BuildChoicePanel();
    BuildRunPanel();
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(6, 6, 6, 6);
    page1->addWidget(Panel1);
    page1->addWidget(Panel3, 1);
    page1->addWidget(Panel4);
    BuildResultPage();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(lblTitle);
    layout->addWidget(PageControl1, 1);
    // The designed client area; the window may grow, never shrink below it.
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);

    // An empty grid with its layout.
    StringGrid1->SetColCount(kColCount);
    StringGrid1->SetRowCount(kHeadRows + 1);
    // No table exists yet, so this call makes one with headings only. It reads chkLockLeft and the
    // grid, so BuildResultPage has to run first.
    ShowTable();
}

// Panel1: the set and the month.
void TfrmSc12M::BuildSetPanel() {
    // Panel3 and Panel4 are created here as well, for the two builders that follow.
    Panel1 = AnalysisParts::FlatPanel(TabSheet1, "Panel1");
    Panel3 = AnalysisParts::FlatPanel(TabSheet1, "Panel3");
    Panel4 = AnalysisParts::FlatPanel(TabSheet1, "Panel4");
    for (QFrame* p : {Panel1, Panel3}) {
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, QColor(211, 211, 211));
        p->setPalette(pal);
    }
    AnalysisParts::SetPeriodNames names;
    names.yearWidth = 52;
    names.monthWidth = 32;
    const AnalysisParts::SetPeriodInputs in = AnalysisParts::BuildSetPeriod(Panel1, this, names);
    // The inputs are built by a shared helper; the members keep pointers to them so that the
    // handlers can read and set them. period_ is kept for the checks in btnYesClick.
    cmbZT = in.cmbZT;
    lblBegin_JzYM = in.monthsLabel;
    edtY = in.edtY;
    UpDownY = in.upDownY;
    edtM = in.edtM1;
    UpDownM = in.upDownM1;
    period_ = in.period;
    // Reserves room for the text with two-digit months, so that the row does not shift when a set
    // is chosen and the label is filled. The 8 is a margin.
    lblBegin_JzYM->setMinimumWidth(lblBegin_JzYM->fontMetrics().horizontalAdvance(
                                       QStringLiteral("[启用年月:2000.12;记账年月:2000.12]")) +
                                   8);
    auto* p1 = new QGridLayout(Panel1);
    p1->setContentsMargins(12, 8, 12, 8);
    p1->addWidget(new QLabel(QStringLiteral("选择账套："), Panel1), 0, 0);
    p1->addLayout(in.setRow, 0, 1);
    p1->addWidget(new QLabel(QStringLiteral("输入年月："), Panel1), 1, 0);
    p1->addLayout(in.periodRow, 1, 1);
}

// Panel3: the table's choices.
void TfrmSc12M::BuildChoicePanel() {
    rdoGrp12LX =
        Named(new BookRadioGroup(PeriodTypeItems(), 2, Panel3), QStringLiteral("rdoGrp12LX"));
    rdoGrp12LX->SetItemIndex(0);
    rdoGrpY_M = Named(new BookRadioGroup(TableTypeItems(), 2, Panel3), QStringLiteral("rdoGrpY_M"));
    rdoGrpY_M->SetItemIndex(0);
    // Unlike the two groups above, this one gets no preselected item; the user's click runs
    // rdoGrpKj_FzClick, which shows the chooser that fits.
    rdoGrpKj_Fz =
        Named(new BookRadioGroup(RowKindItems(), 3, Panel3), QStringLiteral("rdoGrpKj_Fz"));
    rdoGrpKj_Fz0 =
        Named(new BookRadioGroup(LevelItems0(), 1, Panel3), QStringLiteral("rdoGrpKj_Fz0"));
    // The index counts from 0 and Conditions adds 1, so the last item preselects level kMaxLevel.
    rdoGrpKj_Fz0->SetItemIndex(kMaxLevel - 1);
    rdoGrpKj_Fz2 =
        Named(new BookRadioGroup(LevelItems2(), 1, Panel3), QStringLiteral("rdoGrpKj_Fz2"));
    rdoGrpKj_Fz2->SetItemIndex(kMaxLevel - 1);
    chkLstKjkm1 = Named(new QListWidget(Panel3), QStringLiteral("chkLstKjkm1"));
    memKj_Fz = Named(new QPlainTextEdit(Panel3), QStringLiteral("memKj_Fz"));
    // Without frame, focus, editing or background the text box looks like a label but can still
    // wrap and scroll longer notes.
    memKj_Fz->setFrameShape(QFrame::NoFrame);
    memKj_Fz->setReadOnly(true);
    memKj_Fz->setFocusPolicy(Qt::NoFocus);
    memKj_Fz->setStyleSheet(QStringLiteral("background: transparent;"));
    lstKj_Fz = Named(new QListWidget(Panel3), QStringLiteral("lstKj_Fz"));
    // The casts give the braced list one common element type; pointers to different widget classes
    // would not compile in it.
    for (QWidget* w : {static_cast<QWidget*>(lstKj_Fz), static_cast<QWidget*>(rdoGrpKj_Fz0),
                       static_cast<QWidget*>(chkLstKjkm1), static_cast<QWidget*>(rdoGrpKj_Fz2),
                       static_cast<QWidget*>(memKj_Fz)}) {
        w->hide();
    }
    auto* p3 = new QGridLayout(Panel3);
    p3->setContentsMargins(12, 8, 12, 8);
    p3->setVerticalSpacing(8);
    p3->addWidget(new QLabel(QStringLiteral("12个月的类型："), Panel3), 0, 0);
    auto* periodType = new QHBoxLayout;
    periodType->addWidget(rdoGrp12LX);
    periodType->addStretch();
    p3->addLayout(periodType, 0, 1);
    p3->addWidget(new QLabel(QStringLiteral("报表类型："), Panel3), 1, 0);
    auto* ymType = new QHBoxLayout;
    ymType->addWidget(rdoGrpY_M);
    ymType->addWidget(new QLabel(kTableTypeNote, Panel3));
    ymType->addStretch();
    p3->addLayout(ymType, 1, 1);
    p3->addWidget(new QLabel(QStringLiteral("会计科目、辅助科目："), Panel3), 2, 0);
    auto* rowKind = new QHBoxLayout;
    rowKind->addWidget(rdoGrpKj_Fz);
    rowKind->addStretch();
    p3->addLayout(rowKind, 2, 1);
    // A box layout gives no room to hidden widgets, so the three choosers share one place: the one
    // that is visible moves up beside the note.
    auto* choosers = new QHBoxLayout;
    choosers->addWidget(rdoGrpKj_Fz0, 0, Qt::AlignTop);
    choosers->addWidget(chkLstKjkm1, 2);
    choosers->addWidget(rdoGrpKj_Fz2, 0, Qt::AlignTop);
    choosers->addWidget(memKj_Fz, 1);
    p3->addLayout(choosers, 3, 1);
    p3->setRowStretch(3, 1);
    p3->setColumnStretch(1, 1);
}

// Panel4: progress and buttons.
void TfrmSc12M::BuildRunPanel() {
    prgBar1 = Named(new QProgressBar(Panel4), QStringLiteral("prgBar1"));
    prgBar2 = Named(new QProgressBar(Panel4), QStringLiteral("prgBar2"));
    // The range of prgBar1 stays at kRunSteps, while prgBar2 gets a new one for each pass and each
    // month read.
    for (QProgressBar* bar : {prgBar1, prgBar2}) {
        bar->setRange(0, kRunSteps);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(12);
    }
    btnYes = Named(new QPushButton(QStringLiteral("确定"), Panel4), QStringLiteral("btnYes"));
    btnNO = Named(new QPushButton(QStringLiteral("退出"), Panel4), QStringLiteral("btnNO"));
    auto* p4 = new QGridLayout(Panel4);
    p4->setContentsMargins(12, 4, 12, 8);
    p4->addWidget(prgBar1, 0, 0);
    p4->addWidget(prgBar2, 1, 0);
    p4->addWidget(btnYes, 0, 1, 2, 1);
    p4->addWidget(btnNO, 0, 2, 2, 1);
    p4->setColumnStretch(0, 1);
    for (QPushButton* b : {btnYes, btnNO}) {
        // Lets Enter press the button that has the focus. The buttons are left out of the event
        // filter in WireForm, which would otherwise take the key and move on.
        b->setAutoDefault(true);
        b->setMinimumSize(90, 30);
    }
}

// The result page: the filters, the grid and the export.
void TfrmSc12M::BuildResultPage() {
    Panel5 = AnalysisParts::FlatPanel(TabSheet2, "Panel5");
    Panel6 = AnalysisParts::FlatPanel(TabSheet2, "Panel6");
    Panel7 = AnalysisParts::FlatPanel(TabSheet2, "Panel7");
    chkLockLeft =
        Named(new QCheckBox(QStringLiteral("锁定左侧列"), Panel5), QStringLiteral("chkLockLeft"));
    chkQcYe = Box(Panel5, QStringLiteral("期初余额列"), "chkQcYe");
    chkJF = Box(Panel5, QStringLiteral("借方列"), "chkJF");
    chkDF = Box(Panel5, QStringLiteral("贷方列"), "chkDF");
    chkQmYe = Box(Panel5, QStringLiteral("期末余额列"), "chkQmYe");
    chkSL = Box(Panel6, QStringLiteral("数量列"), "chkSL");
    chkDJ = Box(Panel6, QStringLiteral("单价列"), "chkDJ");
    chkJE = Box(Panel6, QStringLiteral("金额列"), "chkJE");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(4, 2, 4, 2);
    p5->setSpacing(4);
    p5->addWidget(chkLockLeft);
    p5->addSpacing(12);
    p5->addWidget(new QLabel(QStringLiteral("对第二行的列进行筛选："), Panel5));
    for (QCheckBox* b : {chkQcYe, chkJF, chkDF, chkQmYe}) {
        p5->addWidget(b);
    }
    auto* p6 = new QHBoxLayout(Panel6);
    p6->setContentsMargins(4, 2, 4, 2);
    p6->setSpacing(4);
    p6->addWidget(new QLabel(QStringLiteral("对第三行的列进行筛选："), Panel6));
    for (QCheckBox* b : {chkSL, chkDJ, chkJE}) {
        p6->addWidget(b);
    }
    p6->addStretch();
    auto* filters = new QHBoxLayout;
    filters->setSpacing(0);
    filters->addWidget(Panel5);
    filters->addWidget(Panel6, 1);

    StringGrid1 = Named(new BookGridWidget(TabSheet2), QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Row 0 holds the table's column numbers, its own bookkeeping: the grid begins with the
    // heading rows.
    StringGrid1->SetHeadShown(false);
    StringGrid1->SetDefaultRowHeight(kRowHeight);
    // Works on the text at drawing time and leaves the table alone. Column 0 is renumbered because
    // row 3 can be hidden and the numbers after it must close up; blank cells there keep their
    // blank text. Heading rows below kHeadRows take the text that HeadSpanText finds for a merged
    // cell.
    StringGrid1->cellText = [this](int col, int row, const QString& text) {
        if (col == 0 && row > 0 && !text.trimmed().isEmpty()) {
            return QString::number(ShownRowNumber(row, !StringGrid1->IsRowHidden(3)));
        }
        if (row > 0 && row < kHeadRows && Sc12MTable) {
            return CellText(col, row, HeadSpanText(*Sc12MTable, col, row));
        }
        return CellText(col, row, text);
    };
    // Names are read from the left, so the name column is left-aligned from the first body row on;
    // its heading stays centred like the rest.
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        const bool left = col == kNameCol && row >= kHeadRows;
        return (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    };
    // The heading rows in the colours of their month groups.
    StringGrid1->cellFill = [](int col, int row) -> QColor {
        // Only the first heading row carries the group colours, and only over the figure columns.
        // Its other cells and the remaining heading rows fall through to grey, and body rows
        // return an invalid colour, which means no fill of their own.
        if (row == 1 && col >= kFirstFigureCol) {
            return QColor::fromRgb(HeadingColor(col));
        }
        if (row < kHeadRows) {
            return QColor(236, 236, 236);
        }
        return {};
    };
    btnToXls =
        Named(new QPushButton(QStringLiteral("导出到 Excel"), Panel7), QStringLiteral("btnToXls"));
    btnToXls->setAutoDefault(true);
    btnToXls->setMinimumSize(110, 30);
    auto* p7 = new QHBoxLayout(Panel7);
    p7->setContentsMargins(4, 2, 4, 2);
    p7->addStretch();
    p7->addWidget(btnToXls);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(4, 4, 4, 4);
    page2->setSpacing(4);
    page2->addLayout(filters);
    page2->addWidget(StringGrid1, 1);
    page2->addWidget(Panel7);
}

void TfrmSc12M::WireForm() {
    // The activated signal comes from a choice by the user, not from filling the box in code, so
    // the constructor does not load a chart.
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(rdoGrpKj_Fz, &BookRadioGroup::Clicked, this, &TfrmSc12M::rdoGrpKj_FzClick);
    connect(edtY, &QLineEdit::textChanged, this, &TfrmSc12M::edtYChange);
    connect(edtM, &QLineEdit::textChanged, this, &TfrmSc12M::edtMChange);
    connect(btnYes, &QPushButton::clicked, this, &TfrmSc12M::btnYesClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::close);
    // The clicked signal is used because Apply12MColumnFilters sets boxes itself: setChecked does
    // not emit clicked, whereas toggled would call the handler again from within.
    for (QCheckBox* box : {chkQcYe, chkJF, chkDF, chkQmYe, chkSL, chkDJ, chkJE}) {
        connect(box, &QCheckBox::clicked, this, &TfrmSc12M::Apply12MColumnFilters);
    }
    connect(chkLockLeft, &QCheckBox::clicked, this, &TfrmSc12M::chkLockLeftClick);
    connect(btnToXls, &QPushButton::clicked, this, &TfrmSc12M::btnToXlsClick);
    // Enter moves on from the set, the month, the choices and the boxes (the year moves on by its
    // period input).
    QList<QWidget*> movesOn{cmbZT,       edtY,         edtM,         rdoGrp12LX,  rdoGrpY_M,
                            rdoGrpKj_Fz, rdoGrpKj_Fz0, rdoGrpKj_Fz2, chkLstKjkm1, chkLockLeft,
                            chkQcYe,     chkJF,        chkDF,        chkQmYe,     chkSL,
                            chkDJ,       chkJE};
    // The keyboard focus sits on the radio buttons, not on the group around them, so the filter
    // has to be installed on the child widgets too.
    for (BookRadioGroup* g : {rdoGrp12LX, rdoGrpY_M, rdoGrpKj_Fz, rdoGrpKj_Fz0, rdoGrpKj_Fz2}) {
        for (QObject* child : g->children()) {
            if (child->isWidgetType()) {
                movesOn << static_cast<QWidget*>(child);
            }
        }
    }
    for (QWidget* widget : movesOn) {
        widget->installEventFilter(this);
    }
}

bool TfrmSc12M::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Must stand before the general Enter branch: without it the focus would move here on the
        // press and once more on the release, skipping a field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == edtY) {
            return true;  // the period input moves on when the key is released
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A radio button chosen by Enter is clicked as a space would, then the focus moves.
            if (auto* button = qobject_cast<QAbstractButton*>(watched);
                button && button->isCheckable() && !button->isChecked() &&
                qobject_cast<BookRadioGroup*>(button->parentWidget())) {
                button->click();
            }
            focusNextChild();
            return true;
        }
        // Space ticks the current account of the list.
        if (watched == chkLstKjkm1 && key->key() == Qt::Key_Space) {
            // Returning true keeps the list's own handling from toggling the same box back. With
            // no current item the key goes on to the base class.
            if (QListWidgetItem* item = chkLstKjkm1->currentItem()) {
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked
                                                                      : Qt::Checked);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// btnNO is wired to close, so the button and the window frame both come through here and the list
// of sets is closed before the window goes.
void TfrmSc12M::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    QDialog::closeEvent(event);
}

// ---- handlers ----

void TfrmSc12M::cmbZTSelect() {
    // If no set results, the handler returns before changing anything, so the earlier set and its
    // accounts stay in force.
    const std::optional<BookSetInfo> chosen =
        AnalysisParts::ChosenSet(qryZtList, cmbZT->currentIndex() >= 0, cmbZT->currentText());
    if (!chosen) {
        return;
    }
    Sc12MDbName = chosen->dbFile;
    Sc12MBeginYear = chosen->beginYear;
    Sc12MBeginMonth = chosen->beginMonth;
    Sc12MJzYear = chosen->jzYear;
    Sc12MJzMonth = chosen->jzMonth;
    // Proposes the bookkeeping month as the month to report. The text change also updates
    // Sc12MYear and Sc12MMonth through their handlers.
    edtY->setText(QString::number(Sc12MJzYear));
    edtM->setText(QString::number(Sc12MJzMonth));
    lblBegin_JzYM->setText(BookSetMonthsText(*chosen));
    // The list and the chart are emptied before the new set is opened, so a failure below cannot
    // leave accounts of the previous set beside the new name.
    chkLstKjkm1->clear();
    Sc12MChart = Chart();
    // An empty Sc12MDbName is the sign that no usable set is chosen; btnYesClick tests it. Both
    // failure paths clear it, though the box still shows the set's name.
    if (!ZtDbExists(Sc12MDbName, true)) {
        Sc12MDbName.clear();
        return;
    }
    QString error;
    if (!LoadChart(Sc12MDbName, &Sc12MChart, &error)) {
        ShowError(DbFailureText(QStringLiteral("账套的会计科目无法读取！"), error));
        Sc12MDbName.clear();
        return;
    }
    for (const Account& a : Sc12MChart.accounts) {
        if (a.sx > 0) {
            // Conditions gets the code back from this text with CodeOfListEntry, so the two
            // functions must agree on the format of an entry.
            auto* item = new QListWidgetItem(AccountListEntry(a.code, a.sx, a.name), chkLstKjkm1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box only once it has a check state; the flag alone is not
            // enough.
            item->setCheckState(Qt::Unchecked);
        }
    }
}

// At most one of the three choosers is visible for a kind, and the note is shown for whichever
// kind was clicked.
void TfrmSc12M::rdoGrpKj_FzClick() {
    const int kind = rdoGrpKj_Fz->ItemIndex();
    rdoGrpKj_Fz0->setVisible(kind == kAccounts);
    chkLstKjkm1->setVisible(kind == kItems);
    rdoGrpKj_Fz2->setVisible(kind == kPairs);
    memKj_Fz->setVisible(true);
    memKj_Fz->setPlainText(MemoLines(kind).join(u'\n'));
}

// Text that is not a number leaves the last good year in place. While 2024 is typed the member
// passes through 2, 20 and 202, so it is not fit for a query before the check in btnYesClick.
void TfrmSc12M::edtYChange() {
    bool ok = false;
    const int v = edtY->text().trimmed().toInt(&ok);
    if (ok) {
        Sc12MYear = v;
    }
}

// Works as the year does: an emptied field keeps the previous month in the member.
void TfrmSc12M::edtMChange() {
    bool ok = false;
    const int v = edtM->text().trimmed().toInt(&ok);
    if (ok) {
        Sc12MMonth = v;
    }
}

// Takes the year and month from the members, not from the fields, so btnYesClick must refresh them
// before calling this.
Sc12M::Conditions TfrmSc12M::Conditions() const {
    Sc12M::Conditions c;
    c.rowKind = rdoGrpKj_Fz->ItemIndex();
    // The group's index starts at 0 and levels at 1: the third item gives level 3. For the other
    // kinds the level keeps the default of the struct.
    if (c.rowKind == kAccounts) {
        c.level = rdoGrpKj_Fz0->ItemIndex() + 1;
    } else if (c.rowKind == kPairs) {
        c.level = rdoGrpKj_Fz2->ItemIndex() + 1;
    }
    c.periodType = rdoGrp12LX->ItemIndex();
    c.monthly = rdoGrpY_M->ItemIndex() == 1;
    c.year = Sc12MYear;
    c.month = Sc12MMonth;
    c.start = {Sc12MBeginYear, Sc12MBeginMonth};
    // Ticks are collected whatever the row kind is, since the list keeps them while it is hidden.
    for (int i = 0; i < chkLstKjkm1->count(); ++i) {
        if (chkLstKjkm1->item(i)->checkState() == Qt::Checked) {
            c.tickedCodes << CodeOfListEntry(chkLstKjkm1->item(i)->text());
        }
    }
    return c;
}

// The checks run from cheap to costly: a set, valid period fields, then the rules of CheckRun.
// Only after these are months read, and the shown table is replaced only once a new one is
// complete.
void TfrmSc12M::btnYesClick() {
    if (Sc12MDbName.isEmpty() || cmbZT->currentIndex() < 0) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return;
    }
    // The year and the month as their own checks take them (a pasted text never reaches a
    // query unchecked).
    for (BookPeriodUi::Field f : {BookPeriodUi::Year, BookPeriodUi::Month1}) {
        // The first field that fails stops the run. The first page is brought forward before the
        // focus is set, as a field on a hidden page could not take it.
        if (!period_->Check(f)) {
            PageControl1->setCurrentIndex(0);
            (f == BookPeriodUi::Year ? edtY : edtM)->setFocus();
            return;
        }
    }
    // The fields are read again because the members may still hold an older number, for instance
    // when the text was not a number at the last change. After the checks the conversion needs no
    // test of its own.
    Sc12MYear = edtY->text().trimmed().toInt();
    Sc12MMonth = edtM->text().trimmed().toInt();
    const Sc12M::Conditions c = Conditions();
    // CheckRun returns the text of its refusal, or nothing when the conditions can be run.
    if (const std::optional<QString> refused = CheckRun(c)) {
        ShowInformation(*refused);
        return;
    }
    prgBar1->setRange(0, kRunSteps);
    prgBar1->setValue(0);
    Progress progress;
    // The clamp matters if more steps are reported than planned: QProgressBar ignores a value
    // outside its range.
    progress.stepRun = [this] { prgBar1->setValue(std::min(prgBar1->value() + 1, kRunSteps)); };
    progress.pass = [this](int pos, int max) {
        if (prgBar2->maximum() != max) {
            prgBar2->setRange(0, max);
        }
        // Moving the bar for each row would cost more than it shows, so it moves at every 256th
        // position and at the end: for 1000 rows at 0, 256, 512, 768 and 1000.
        if (pos == max || pos % 256 == 0) {
            prgBar2->setValue(pos);
        }
    };
    // prgBar2 follows each month's read by its rows, against the rows of the month read before
    // it (a month holds about as many as the one before; the bar widens when it holds more).
    const QString db = Sc12MDbName;
    // The loader below holds a reference to this variable. It is declared before the cache, so it
    // outlives it.
    int lastRows = 0;
    MonthCache months(
        [this, db, &lastRows](Source source, int year, int month, MonthData* data, QString* error) {
            // The first month has no earlier count and uses kLoadStep. A range of 0 to 0 would
            // turn the bar into a busy indicator.
            prgBar2->setRange(0, std::max(lastRows, kLoadStep));
            prgBar2->setValue(0);
            return LoadMonth(db, source, year, month, data, error, [this, &lastRows](int rows) {
                // Leaves a quarter of headroom so that the range is not changed at each report:
                // 5000 rows over a maximum of 4000 set it to 6250.
                if (rows > prgBar2->maximum()) {
                    prgBar2->setMaximum(rows + rows / 4);
                }
                prgBar2->setValue(rows);
                lastRows = rows;
            });
        });
    // Filled apart from the table on show, so a run that fails halfway leaves the grid with
    // complete data.
    auto table = std::make_shared<Table>();
    QString error;
    bool built = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        built = BuildTable(c, Sc12MChart, months, TitleKind(chkDJ->isChecked(), chkJE->isChecked()),
                           progress, table.get(), &error);
        // The cursor is restored before any message box opens, so the user does not answer it
        // under a wait cursor.
        QApplication::restoreOverrideCursor();
    }
    if (!built) {
        // The table shown stays.
        ShowError(DbFailureText(QStringLiteral("12个月科目数据表的查询无法打开！"), error));
        return;
    }
    Sc12MTable = std::move(table);
    // Has to be set before Apply12MColumnFilters runs, which uses it to correct the filters and to
    // show or hide Panel6.
    Sc12MShownKind = c.rowKind;
    ShowTable();
    Apply12MColumnFilters();
    // Fills the bar however many steps were reported.
    prgBar1->setValue(kRunSteps);
    PageControl1->setCurrentIndex(1);
}

void TfrmSc12M::ShowTable() {
    StringGrid1->hide();  // painted once, when filled
    // The table shown before is let go first: setting the columns over it would copy its texts.
    StringGrid1->SetDataSource(nullptr);
    StringGrid1->SetColCount(kColCount);
    // Happens on the call from BuildForm. Afterwards Sc12MTable is set, so later calls show what
    // the last good run built.
    if (!Sc12MTable) {
        auto empty = std::make_shared<Table>();
        WriteHeads(empty.get(), Slots{}, false, kPrice);
        Sc12MTable = empty;
    }
    StringGrid1->SetDataSource(std::make_shared<TableRows>(Sc12MTable));
    for (int c = 0; c < kColCount; ++c) {
        // Row 0 is not part of the row source, so its texts are put into the grid's own cells.
        StringGrid1->SetCells(c, 0, Sc12MTable->At(c, 0));
        int width = kFigureWidth;
        if (c == 0) {
            width = 35;
        } else if (c == kNameCol) {
            width = NameColWidth();
        } else if (c == 2 || c == kUnitCol || c >= kCodeCol) {
            // These columns get -1 instead of a width in pixels; ExportData turns negative widths
            // into 0.
            width = -1;
        }
        StringGrid1->SetColWidths(c, width);
    }
    // The heading rows 1 to 3 stay while the rows scroll.
    StringGrid1->SetFixedRows(kHeadRows - 1);
    // The merged heading cells are set again each time, after the columns and rows they cover
    // exist.
    for (const HeadSpan& s : HeadSpans()) {
        StringGrid1->SetSpan(s.col, s.row, s.colSpan, s.rowSpan);
    }
    StringGrid1->SetFixedCols(chkLockLeft->isChecked() ? 4 : 1);
    StringGrid1->show();
}

// Needs Sc12MTable to be set. With 12 for padding, a widest name of 150 gives 200, one of 300
// gives 312 and one of 600 is held at 480; a table of headings only gives 200.
int TfrmSc12M::NameColWidth() const {
    // The designed 200, wider where a name would be cut (up to a limit).
    const QFontMetrics metrics(StringGrid1->font());
    int widest = 0;
    for (int r = kHeadRows; r < Sc12MTable->rows; ++r) {
        widest = std::max(widest, metrics.horizontalAdvance(Sc12MTable->At(kNameCol, r)));
    }
    return std::clamp(widest + 12, 200, 480);
}

Sc12M::Filters TfrmSc12M::CurrentFilters() const {
    Sc12M::Filters f;
    f.opening = chkQcYe->isChecked();
    f.debit = chkJF->isChecked();
    f.credit = chkDF->isChecked();
    f.closing = chkQmYe->isChecked();
    f.quantity = chkSL->isChecked();
    f.price = chkDJ->isChecked();
    f.amount = chkJE->isChecked();
    return f;
}

// Brings widths, row 3 and headings in line with the boxes. It runs after each click on a filter
// box and after each run, as ShowTable has reset the widths by then.
void TfrmSc12M::Apply12MColumnFilters() {
    Sc12M::Filters f = CurrentFilters();
    // FixFilters changes f where a choice does not suit the shown row kind and returns a message
    // for the user. The boxes are then set from f, so they agree with what the grid shows.
    for (const QString& message : FixFilters(&f, Sc12MShownKind)) {
        ShowInformation(message);
    }
    chkQmYe->setChecked(f.closing);
    chkSL->setChecked(f.quantity);
    chkDJ->setChecked(f.price);
    chkJE->setChecked(f.amount);
    // Quantity, price and amount do not apply to a table of accounts, so their boxes are hidden
    // for that kind.
    Panel6->setVisible(Sc12MShownKind != kAccounts);
    for (int c = kFirstFigureCol; c <= kLastFigureCol; ++c) {
        StringGrid1->SetColWidths(c, FilterWidth(f, c));
    }
    // Row 3 (the kinds) is the grid's third data row.
    StringGrid1->SetRowHidden(3, !KindRowShown(f));
    // The figure-group titles move into a shown column.
    if (Sc12MTable) {
        // Rewrites the headings in the shared table with its own periods and type, not those now
        // chosen on the first page, which may have changed since the run.
        WriteHeads(Sc12MTable.get(), Sc12MTable->periods, Sc12MTable->monthly,
                   TitleKind(f.price, f.amount));
        // The grid reads cells only when it draws them and is not told of the change, so it must
        // be repainted.
        StringGrid1->viewport()->update();
    }
}

void TfrmSc12M::chkLockLeftClick() {
    // Uses the same two counts as ShowTable; both places must be changed together, or a new run
    // would undo the lock.
    StringGrid1->SetFixedCols(chkLockLeft->isChecked() ? 4 : 1);
}

// Copies the texts straight from the table, so the numbering and merged texts that cellText makes
// for the screen are not in the export.
GridData TfrmSc12M::ExportData() const {
    GridData data;
    // One more than the grid's own count of fixed rows, because the copy below begins with row 0.
    data.fixedRows = kHeadRows;
    data.fixedCols = StringGrid1->FixedCols();
    data.colWidths.resize(kColCount);
    for (int c = 0; c < kColCount; ++c) {
        // A column without a visible width is passed on as 0, so the export follows the filters
        // the user has set.
        data.colWidths[static_cast<size_t>(c)] = std::max(StringGrid1->ColWidths(c), 0);
    }
    for (int r = 0; r < Sc12MTable->rows; ++r) {
        QStringList row;
        row.reserve(kColCount);
        for (int c = 0; c < kColCount; ++c) {
            row << Sc12MTable->At(c, r);
        }
        data.rows.push_back(std::move(row));
    }
    return data;
}

void TfrmSc12M::btnToXlsClick() {
    // The table made at the start has headings only, so its mere existence does not mean there is
    // anything to export.
    if (!Sc12MTable || Sc12MTable->KeyRows() <= 0) {
        ShowInformation(kTooFewRowsMsg);
        return;
    }
    ExportStringGrid(ExportData(), ExportName(cmbZT->currentText().trimmed()), QString());
}
