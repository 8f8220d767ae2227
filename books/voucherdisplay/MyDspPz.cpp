/*
 * Shows one stored voucher in a read-only dialog: header labels, a grid of lines, two totals lined
 * up with the grid's amount columns, and a panel of details for the current line. The constructor
 * builds the widgets, wires them and draws an empty grid; the first show loads the voucher. The
 * grid then holds the data for everything after it: the totals are added up from its cells and the
 * details are read from its current row, so filling must come before both. Reading, summing and
 * detail rules come from the DspPz functions.
 */
#include "books/voucherdisplay/MyDspPz.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookText.h"
#include "books/voucherdisplay/DspPzCore.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MyIniFile.h"

namespace {

const QColor kPanelGrey(211, 211, 211);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The palette colour shows only because the panel fills its own background; a plain child widget
// would let the dialog's colour through.
QWidget* GreyPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, kPanelGrey);
    panel->setPalette(pal);
    return panel;
}

}  // namespace

// The request is copied, so the caller's object need not outlive the window. BuildForm must run
// first, because the later steps use the widget pointers it sets.
TfrmDspPz::TfrmDspPz(const DspPzRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmDspPz"));
    setWindowTitle(QStringLiteral("记账凭证"));
    resize(786, 463);
    // Read once per window: a changed PZOrder takes effect in the next window opened. A missing
    // entry counts as "0", entry order.
    DspPzOrderBy = DspPz::OrderBy(IniReadString(GetCwIniName(), QStringLiteral("RunParams"),
                                                QStringLiteral("PZOrder"), QStringLiteral("0")));
    BuildForm();
    WireForm();
    lblZtmc->setText(QStringLiteral("账套名称：") + request_.ztName);
    InitDspPzGrid();
    HideLineInfo();
}

void TfrmDspPz::BuildForm() {
    auto* title = MakeLabel(this, "lblTitle", QStringLiteral("记  账  凭  证"));
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    // Created before the totals strip, since PlaceTotals, run when that strip is resized, asks the
    // grid for its column positions.
    StringGrid1 = new BookGridWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(BuildHead());
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(BuildTotals());
    layout->addWidget(BuildLineInfo());
}

QWidget* TfrmDspPz::BuildHead() {
    QWidget* head = GreyPanel(this, "Panel1");
    lblZtmc = MakeLabel(head, "lblZtmc");
    lblY = MakeLabel(head, "lblY");
    lblM = MakeLabel(head, "lblM");
    lblD = MakeLabel(head, "lblD");
    lblPzh = MakeLabel(head, "lblPzh");
    lblFjs = MakeLabel(head, "lblFjs");
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(8, 4, 8, 4);
    headLayout->addWidget(lblZtmc);
    headLayout->addStretch();
    headLayout->addWidget(lblY);
    headLayout->addWidget(lblM);
    headLayout->addWidget(lblD);
    headLayout->addStretch();
    headLayout->addWidget(lblPzh);
    headLayout->addSpacing(16);
    headLayout->addWidget(lblFjs);
    return head;
}

QWidget* TfrmDspPz::BuildTotals() {
    // Placed by PlaceTotals under the grid's amount columns.
    totals_ = new QWidget(this);
    Panel2 = MakeLabel(totals_, "Panel2", QStringLiteral("合                计"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel3 = MakeLabel(totals_, "Panel3");
    Panel4 = MakeLabel(totals_, "Panel4");
    for (QLabel* p : {Panel3, Panel4}) {
        p->setFrameShape(QFrame::StyledPanel);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Without a layout the strip has no size hint to offer, so its height is fixed here.
    totals_->setFixedHeight(26);
    totals_->installEventFilter(this);
    return totals_;
}

// Positions go through the dialog because it is the common ancestor of grid and strip. With the
// grid's edge at 0, column 4 at 500 and column 5 at 630, the caption is 500 wide and the debit
// total runs 130 from 500. If scrolling puts column 4 at -30, debitLeft becomes 1, so the caption
// keeps a width of one pixel.
void TfrmDspPz::PlaceTotals() {
    // The two totals as wide as the amount columns above them, wherever the grid's fitting and
    // scrolling put those; the caption fills the room to their left.
    const auto left = [this](QWidget* widget, int x) {
        return totals_->mapFrom(this, widget->mapTo(this, QPoint(x, 0))).x();
    };
    const int gridLeft = left(StringGrid1, 0);
    const int debitLeft = std::max(
        left(StringGrid1->viewport(), StringGrid1->columnViewportPosition(4)), gridLeft + 1);
    const int creditLeft = left(StringGrid1->viewport(), StringGrid1->columnViewportPosition(5));
    const int height = totals_->height();
    Panel2->setGeometry(gridLeft, 0, debitLeft - gridLeft, height);
    Panel3->setGeometry(debitLeft, 0, creditLeft - debitLeft, height);
    Panel4->setGeometry(creditLeft, 0, StringGrid1->columnWidth(5), height);
}

// Only watches the strip: the event still goes on to the base class, so the strip gets its resize
// as usual.
bool TfrmDspPz::eventFilter(QObject* watched, QEvent* event) {
    if (watched == totals_ && event->type() == QEvent::Resize) {
        PlaceTotals();
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* TfrmDspPz::BuildLineInfo() {
    QWidget* details = GreyPanel(this, "Panel5");
    lblCurLn = MakeLabel(details, "lblCurLn", QStringLiteral("当前行附加信息："));
    lblKjdm = MakeLabel(details, "lblKjdm");
    lblKjsx = MakeLabel(details, "lblKjsx");
    lblJfsl = MakeLabel(details, "lblJfsl");
    lblJfdj = MakeLabel(details, "lblJfdj");
    lblDfsl = MakeLabel(details, "lblDfsl");
    lblDfdj = MakeLabel(details, "lblDfdj");
    lblRjz0 = MakeLabel(details, "lblRjz0", QStringLiteral("日记账信息："));
    lblRjz1 = MakeLabel(details, "lblRjz1");
    lblRjz2 = MakeLabel(details, "lblRjz2");
    lblRjz3 = MakeLabel(details, "lblRjz3");
    auto* grid = new QGridLayout(details);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->addWidget(lblCurLn, 0, 0);
    grid->addWidget(lblKjdm, 0, 1);
    grid->addWidget(lblKjsx, 0, 2);
    grid->addWidget(lblJfsl, 1, 1);
    grid->addWidget(lblJfdj, 1, 2);
    grid->addWidget(lblDfsl, 2, 1);
    grid->addWidget(lblDfdj, 2, 2);
    grid->addWidget(lblRjz0, 0, 3);
    grid->addWidget(lblRjz1, 0, 4);
    grid->addWidget(lblRjz2, 1, 4);
    grid->addWidget(lblRjz3, 2, 4);
    grid->setColumnStretch(4, 1);
    return details;
}

void TfrmDspPz::WireForm() {
    // Formats for display only. The cell keeps its stored text, such as "11300" shown as
    // "11,300.00", so SumDspPzTotals reads plain numbers without separators.
    StringGrid1->cellText = [](int col, int row, const QString& text) {
        if (row >= 1 && (col == 4 || col == 5)) {
            return BookText::CellFigure(text, 12, 2);
        }
        return text;
    };
    StringGrid1->cellAlignment = [](int col, int row) -> Qt::Alignment {
        if (row >= 1 && (col == 4 || col == 5)) {
            return Qt::AlignRight | Qt::AlignVCenter;
        }
        if (col >= 1 && col <= 3) {
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
        return Qt::AlignCenter;
    };
    // A changed column width or a horizontal scroll moves the amount columns without resizing the
    // strip, so the event filter alone would miss both.
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { PlaceTotals(); });
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PlaceTotals(); });
    // A click and a move of the current cell by keyboard alike.
    connect(StringGrid1, &BookGridWidget::CurrentCellChanged, this,
            [this] { ShowDspPzLineInfo(); });
}

void TfrmDspPz::HideLineInfo() {
    for (QLabel* l : {lblCurLn, lblKjdm, lblKjsx, lblJfsl, lblJfdj, lblDfsl, lblDfdj, lblRjz0,
                      lblRjz1, lblRjz2, lblRjz3}) {
        l->hide();
    }
}

// Qt sends a show event each time the window is shown again. The flag keeps later ones from
// reloading the voucher and moving the current cell back to the first line.
void TfrmDspPz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) {
        return;
    }
    shown_ = true;
    InitDspPzGrid();
    FillDspPzGrid();
    SumDspPzTotals();
    ShowDspPzLineInfo();
}

// Leaves the heads and one blank line, which is also what stays on screen when no voucher is
// loaded.
void TfrmDspPz::InitDspPzGrid() {
    StringGrid1->SetColCount(DspPz::kColCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetDefaultRowHeight(30);
    const QStringList heads = DspPz::Heads();
    const std::vector<int> widths = DspPz::Widths();
    for (int c = 0; c < DspPz::kColCount; ++c) {
        StringGrid1->SetCells(c, 0, c < heads.size() ? heads[c] : QString());
        // Widths covers columns 0 to 5; columns 6 to 22 get -1 and stay hidden, yet their cells
        // still feed the line details.
        StringGrid1->SetColWidths(
            c, c < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(c)] : -1);
    }
    for (int c = 1; c <= 3; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Text);
    }
    StringGrid1->SetColRole(4, BookColumnRole::Amount);
    StringGrid1->SetColRole(5, BookColumnRole::Amount);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

// Both early returns leave the grid as InitDspPzGrid set it and the date, number and attachment
// labels blank.
void TfrmDspPz::FillDspPzGrid() {
    if (request_.dbName.isEmpty()) {
        return;
    }
    const DspPz::Voucher v =
        DspPz::Load(request_.dbName, request_.year, request_.month, request_.pzh, DspPzOrderBy);
    if (!v.found) {
        return;
    }
    lblY->setText(v.year + QStringLiteral("年"));
    lblM->setText(v.month + QStringLiteral("月"));
    lblD->setText(v.day + QStringLiteral("日"));
    lblPzh->setText(QStringLiteral("凭证号：") + v.pzh);
    lblFjs->setText(QStringLiteral("附件数：") + v.fjs);
    // One flat list, line after line: column c of line n (from 0) sits at n * 23 + c, so the debit
    // of the second line is at 27. Each line must bring exactly kColCount texts, or the cells
    // after it shift.
    std::vector<QString> cells;
    cells.reserve(v.lines.size() * DspPz::kColCount);
    for (const QStringList& line : v.lines) {
        for (const QString& text : line) {
            cells.push_back(text);
        }
    }
    StringGrid1->SetDataRows(std::move(cells));
    // showEvent calls ShowDspPzLineInfo itself later, so the details appear whether or not this
    // move counts as a change of cell.
    StringGrid1->SetCurrentCell(1, 1);
}

// No database gives blank totals, while a voucher that was not found gives 0.00, because the one
// blank line is summed with its empty texts counting 0.
void TfrmDspPz::SumDspPzTotals() {
    if (request_.dbName.isEmpty()) {
        Panel3->clear();
        Panel4->clear();
        return;
    }
    std::vector<QStringList> rows;
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        rows.push_back(StringGrid1->Rows(r));
    }
    const DspPz::Totals t = DspPz::Sum(rows);
    Panel3->setText(BookText::FormatN(t.debit, 12, 2));
    Panel4->setText(BookText::FormatN(t.credit, 12, 2));
}

void TfrmDspPz::ShowDspPzLineInfo() {
    HideLineInfo();
    const int row = StringGrid1->Row();
    if (row < 1 || row >= StringGrid1->RowCount() || request_.dbName.isEmpty()) {
        return;
    }
    // A copy, because Details fills empty cells with "0" in the row it is given.
    QStringList cells = StringGrid1->Rows(row);
    const DspPz::LineInfo info = DspPz::Details(cells);
    if (!info.shown) {
        return;
    }
    // Puts those zeros into the grid, touching only cells that differ. The totals stay right, as
    // an empty amount and "0" both count 0.
    for (int c = 0; c < DspPz::kColCount; ++c) {
        if (StringGrid1->Cells(c, row) != cells[c]) {
            StringGrid1->SetCells(c, row, cells[c]);
        }
    }
    lblCurLn->show();
    lblKjdm->setText(info.kjdm);
    lblKjsx->setText(info.kjsx);
    lblKjdm->show();
    lblKjsx->show();
    lblJfsl->setText(info.jfsl);
    lblJfdj->setText(info.jfdj);
    lblDfsl->setText(info.dfsl);
    lblDfdj->setText(info.dfdj);
    lblRjz1->setText(info.rjz1);
    lblRjz2->setText(info.rjz2);
    lblRjz3->setText(info.rjz3);
    // The two groups switch independently: a quantity line shows these four labels and no journal
    // labels, a journal line the reverse, and other lines may show neither.
    for (QLabel* l : {lblJfsl, lblJfdj, lblDfsl, lblDfdj}) {
        l->setVisible(info.figures);
    }
    for (QLabel* l : {lblRjz0, lblRjz1, lblRjz2, lblRjz3}) {
        l->setVisible(info.journal);
    }
}

// The display is a local object, so the window lives only as long as the Run call.
void ShowVoucher(QWidget* parent, const DspPzRequest& request) {
    TfrmDspPz display(request, parent);
    KeyWindow::Run(display);
}
