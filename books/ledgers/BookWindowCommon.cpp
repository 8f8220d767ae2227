/*
 * Builds the widgets of a book window and keeps the chosen set, the period and the displayed
 * ledger in step. A derived window makes its title, set panel, Panel3, grid column and buttons
 * first. LayOutBookWindow then creates the status labels, and only after that can WireBookWindow
 * and ResetBookInputs run, since both use the finished widgets. Choosing a set fills SetInfo,
 * which the voucher display and print requests read later. Period changes go through PeriodLeft,
 * which compares the text with the Last fields and empties the grid. The free functions set up
 * grids and tickable lists without needing the window class.
 */
#include "books/ledgers/BookWindowCommon.h"

#include <chrono>

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookText.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/ZtChooserCore.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageService.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"

namespace {

// Hands back the same pointer with its type kept, so a widget can be created, named and stored in
// one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Pixels added to the list's width for each entry. A list 300 wide gets entries 500 wide, which is
// what gives its horizontal scroll bar something to scroll.
constexpr int kSidewaysExtra = 200;

// Every entry as wide as the list plus the sideways extent.
class SidewaysEntries final : public QStyledItemDelegate {
public:
    // The list is also the QObject parent, so it deletes the delegate and list_ needs no ownership
    // here.
    SidewaysEntries(QListWidget* list, int height)
        : QStyledItemDelegate(list), list_(list), height_(height) {}
    // Measures from the list's present width, not from the text, so the hint goes stale whenever
    // the list is resized; eventFilter below has the items laid out again then.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {list_->width() + kSidewaysExtra, height_};
    }

protected:
    // ScrollListSideways installs this filter on the list itself, while Qt also uses it for the
    // delegate's editors, so the two kinds of watched object are told apart first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_) {
            if (event->type() == QEvent::Resize) {
                list_->doItemsLayout();  // the entries follow the list's new width
            }
            // The list is no editor of the delegate: the editor handling of the base class would
            // take its Escape and Tab and "close" it on every loss of the focus.
            return false;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
    int height_;
};

// The grey status panel "Panel4": lblLoading and lblNOData (in red) at the left; with lblFzkmNum
// (the detail ledger's count of items) that label first.
QFrame* MakeBookStatusPanel(QWidget* window, QLabel*& lblLoading, QLabel*& lblNOData,
                            QLabel** lblFzkmNum) {
    // The two labels are returned through references to the caller's pointers. They are not hidden
    // here; ResetBookInputs does that before the window starts work.
    auto* Panel4 = Named(new QFrame(window), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel4);
    if (lblFzkmNum != nullptr) {
        *lblFzkmNum = Named(new QLabel(Panel4), "lblFzkmNum");
    }
    lblLoading =
        Named(new QLabel(QStringLiteral("正在导入数据，请稍候......"), Panel4), "lblLoading");
    lblNOData = Named(
        new QLabel(
            QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击[ 不能勾选 ]科目！"),
            Panel4),
        "lblNOData");
    lblNOData->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(6, 2, 6, 2);
    if (lblFzkmNum != nullptr) {
        p4->addWidget(*lblFzkmNum);
        p4->addSpacing(12);
    }
    p4->addWidget(lblLoading);
    p4->addWidget(lblNOData);
    p4->addStretch();
    return Panel4;
}

}  // namespace

// ---- use filter ----

UseRadioGroup::UseRadioGroup(QWidget* parent)
    : BookRadioGroup(
          {QStringLiteral("全部"), QStringLiteral("曾经用过"), QStringLiteral("本年用过")}, 3,
          parent) {}

// ---- the book windows' base ----

BookWindowCommon::BookWindowCommon(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setFont(BookFont(13));
}

BookWindowCommon::~BookWindowCommon() = default;

// Gives 0 while no query has been set, so it can be called before the chooser is filled.
int BookWindowCommon::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

// The font comes by value: its family is kept, while the size and weight are overwritten on the
// copy.
void BookWindowCommon::MakeTitle(const QString& title, QFont font) {
    lblTitle = Named(new QLabel(title, this), "lblTitle");
    font.setPixelSize(22);
    font.setBold(true);
    lblTitle->setFont(font);
    lblTitle->setAlignment(Qt::AlignCenter);
}

// Creates the widgets without a layout, so they have no arrangement until LayOutSetPanel runs on
// the same panel. Each arrow pair is bound to its edit and its range: 1972 to 3000 for the year, 1
// to 12 for the months.
QFrame* BookWindowCommon::MakeSetPanel() {
    auto* Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel1);
    cmbZT = Named(new QComboBox(Panel1), "cmbZT");
    cmbZT->setMinimumWidth(180);
    lblBeginYM = Named(new QLabel(Panel1), "lblBeginYM");
    edtY1 = Named(new QLineEdit(Panel1), "edtY1");
    edtM1 = Named(new QLineEdit(Panel1), "edtM1");
    edtM2 = Named(new QLineEdit(Panel1), "edtM2");
    edtY1->setFixedWidth(44);
    edtM1->setFixedWidth(26);
    edtM2->setFixedWidth(26);
    UpDownY1 = Named(new BookUpDown(edtY1, 1972, 3000, Panel1), "UpDownY1");
    UpDownM1 = Named(new BookUpDown(edtM1, 1, 12, Panel1), "UpDownM1");
    UpDownM2 = Named(new BookUpDown(edtM2, 1, 12, Panel1), "UpDownM2");
    return Panel1;
}

void BookWindowCommon::LayOutSetPanel(QFrame* Panel1, const QString& setCaption,
                                      const QList<QWidget*>& switches, bool twoRows) {
    // Two rows keep a window with several switches at its designed width.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(setCaption, Panel1));
    top->addWidget(cmbZT);
    top->addWidget(lblBeginYM);
    // In the one-row form `period` stays the same layout as `top`, so the period widgets below
    // simply follow the chooser. With two rows it is replaced by a second, separate layout.
    auto* period = top;
    if (twoRows) {
        top->addStretch();
        period = new QHBoxLayout;
    } else {
        top->addSpacing(8);
    }
    period->addWidget(new QLabel(QStringLiteral("时间区段："), Panel1));
    period->addWidget(edtY1);
    period->addWidget(UpDownY1);
    period->addWidget(new QLabel(QStringLiteral("年"), Panel1));
    period->addWidget(edtM1);
    period->addWidget(UpDownM1);
    period->addWidget(new QLabel(QStringLiteral("月至"), Panel1));
    period->addWidget(edtM2);
    period->addWidget(UpDownM2);
    period->addWidget(new QLabel(QStringLiteral("月"), Panel1));
    period->addSpacing(twoRows ? 16 : 8);
    for (QWidget* w : switches) {
        period->addWidget(w);
    }
    period->addStretch();
    // With one row `top` becomes the panel's own layout. With two it must stay a nested layout,
    // because a widget can hold only one top-level layout.
    if (!twoRows) {
        top->setContentsMargins(6, 4, 6, 4);
        Panel1->setLayout(top);
        return;
    }
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(2);
    rows->addLayout(top);
    rows->addLayout(period);
}

void BookWindowCommon::MakeCurrentPanel() {
    Panel3 = Named(new QLabel(QStringLiteral("当前科目"), this), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
}

// Panel3 must already exist, so MakeCurrentPanel comes first. The grid has the stretch and takes
// all the spare height, leaving Panel3 at its own.
QVBoxLayout* BookWindowCommon::BuildGridColumn() {
    StringGrid1 = Named(new BookGridWidget(this), "StringGrid1");
    StringGrid1->setToolTip(
        QStringLiteral("双击显示相关凭证；\n\n右击某格子可将该格子内容复制到粘贴板"));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(Panel3);
    column->addWidget(StringGrid1, 1);
    return column;
}

// `help` serves both as a switch and as an output: null leaves the button out, otherwise the new
// button is stored through it and placed before the others.
QFrame* BookWindowCommon::BuildButtonPanel(const QString& caption, QPushButton** help) {
    auto* Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto* captionLabel = new QLabel(caption, Panel5);
    QList<QPushButton*> buttons;
    if (help != nullptr) {
        *help = Named(new QPushButton(QStringLiteral("操作说明"), Panel5), "btnHelp");
        buttons << *help;
    }
    btnPrint = Named(new QPushButton(QStringLiteral("预览及打印"), Panel5), "btnPrint");
    btnToXLS = Named(new QPushButton(QStringLiteral("导出到Excel"), Panel5), "btnToXLS");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), Panel5), "btnClose");
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(6, 4, 6, 4);
    p5->addWidget(captionLabel);
    p5->addStretch();
    buttons << btnPrint << btnToXLS << btnClose;
    for (QPushButton* b : buttons) {
        // Push buttons in a QDialog are auto-default, so without this Enter pressed in an input
        // field could trigger printing, export or closing.
        b->setAutoDefault(false);
        p5->addWidget(b);
    }
    return Panel5;
}

// Needs lblTitle and the finished panels and column. It also creates lblLoading and lblNOData, so
// nothing may touch those labels earlier. The middle part alone stretches vertically, and within
// it only the grid column widens, as the lists have a fixed width.
void BookWindowCommon::LayOutBookWindow(QFrame* setPanel, QWidget* lists, int listsWidth,
                                        QVBoxLayout* gridColumn, QFrame* buttons,
                                        QLabel** lblFzkmNum) {
    lists->setFixedWidth(listsWidth);
    auto* middle = new QHBoxLayout;
    middle->addWidget(lists);
    middle->addLayout(gridColumn, 1);
    QFrame* Panel4 = MakeBookStatusPanel(this, lblLoading, lblNOData, lblFzkmNum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 18);
    layout->setSpacing(4);
    layout->addWidget(lblTitle);
    layout->addWidget(setPanel);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel4);
    layout->addWidget(buttons);
    resize(980, 700);
}

// To be called once, after the layout: a second call would connect every signal twice and each
// click would act twice.
void BookWindowCommon::WireBookWindow() {
    period_ = new BookPeriodUi(edtY1, edtM1, edtM2, this);
    // The arrows below call this same callback, so typed and clicked changes both end in
    // PeriodLeft.
    period_->left = [this](BookPeriodUi::Field f) { PeriodLeft(f); };
    // Before an arrow changes the year the grid is emptied, the year remembered and lblNOData
    // shown again; an arrow released on a value that passes its check counts as leaving the
    // field.
    connect(UpDownY1, &BookUpDown::Changing, this, [this] {
        // With 2023 shown, an upward click stores "2023" here. On release PeriodLeft finds "2024"
        // differing from it, empties the grid again and stores "2024".
        ClearGrid();
        LastYear = edtY1->text();
        lblNOData->show();
    });
    const std::pair<BookUpDown*, BookPeriodUi::Field> arrows[] = {{UpDownY1, BookPeriodUi::Year},
                                                                  {UpDownM1, BookPeriodUi::Month1},
                                                                  {UpDownM2, BookPeriodUi::Month2}};
    for (const auto& [arrow, field] : arrows) {
        // `field` is captured by an initialiser because C++17 does not let a lambda capture a
        // structured binding directly.
        connect(arrow, &BookUpDown::MouseUp, this, [this, field = field] {
            if (period_->Check(field)) {
                period_->left(field);
            }
        });
    }
    // `activated` is sent only for a choice made by the user. Code that sets the index itself has
    // to call cmbZTSelect as well.
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(StringGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &BookGridWidget::RightButtonReleased, this, [this] {
        CopyCellToClipboard(StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()));
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// LastYear, LastMonth1 and LastMonth2 are left as they are, so they may differ from the texts
// written here until a field is left or the window stores them.
void BookWindowCommon::ResetBookInputs() {
    lblBeginYM->clear();
    lblLoading->hide();
    lblNOData->hide();
    Panel3->setText(QStringLiteral("当前科目"));
    edtY1->setText(QString::number(QDate::currentDate().year()));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
}

// Picks the edit and its remembered text as a pair, so one comparison serves the three fields. An
// unknown field number does nothing.
void BookWindowCommon::PeriodLeft(int field) {
    QLineEdit* edit = nullptr;
    QString* last = nullptr;
    switch (field) {
        case BookPeriodUi::Year:
            edit = edtY1;
            last = &LastYear;
            break;
        case BookPeriodUi::Month1:
            edit = edtM1;
            last = &LastMonth1;
            break;
        case BookPeriodUi::Month2:
            edit = edtM2;
            last = &LastMonth2;
            break;
        default:
            return;
    }
    // Merely passing through a field must not cost the operator the displayed ledger. The
    // comparison is by text, so "1" and "01" count as different.
    if (edit->text() == *last) {
        return;
    }
    ClearGrid();
    *last = edit->text();
    if (field == BookPeriodUi::Year) {
        lblNOData->show();
    }
}

// The database comes from SetInfo but the name from the chooser. With no usable database dbFile is
// empty and the call does nothing.
void BookWindowCommon::StringGrid1DblClick() {
    ShowVoucherOfGridRow(this, *StringGrid1, SetInfo.dbFile, cmbZT->currentText());
}

// Says nothing about the set's database, which RequireSet covers. It is the check to make before
// TakeChosenSet, which dereferences qryZtList without testing it.
bool BookWindowCommon::SetChosen() const {
    return cmbZT->currentIndex() >= 0 && qryZtList && qryZtList->IsOpen();
}

// When no row matches it returns before changing anything, so SetInfo still holds the previous
// set. A missing database still gives true; callers tell that case by the empty dbFile.
bool BookWindowCommon::TakeChosenSet() {
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, cmbZT->currentText());
    if (!chosen) {
        return false;
    }
    SetInfo = *chosen;
    edtY1->setText(QString::number(SetInfo.jzYear));
    // Clearing dbFile is how the rest of the class learns that the set cannot be used: RequireSet
    // refuses it and a double click opens no voucher. The name and months stay for display.
    if (!ZtDbExists(SetInfo.dbFile, true)) {
        SetInfo.dbFile.clear();
    }
    lblBeginYM->setText(BookSetMonthsText(SetInfo));
    return true;
}

// Both tests are needed: a set can be selected in the chooser while its database is missing.
bool BookWindowCommon::RequireSet() const {
    if (cmbZT->currentIndex() < 0 || SetInfo.dbFile.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个账套!"));
        return false;
    }
    return true;
}

// Cuts the grid to two rows before clearing, and writes the row number last so that the clearing
// cannot remove it.
void BookWindowCommon::ClearGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

// The order matters: the grid draws straight from the query's rows, so it must let go of them
// before the query is closed.
void BookWindowCommon::CloseLedger(std::unique_ptr<DbQuery>& qry) {
    StringGrid1->SetRowCount(2);  // the grid reads the rows being freed
    CloseQuery(qry, true);
}

// The duration is stored whether or not the read succeeded. The steady clock is used because a
// change of the system time cannot distort it.
bool BookWindowCommon::TimedLedgerRead(const std::function<bool()>& read) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = read();
    LedgerReadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return done;
}

void BookWindowCommon::ShowLoading(bool on) {
    lblLoading->setVisible(on);
    if (on) {
        // A read that follows at once keeps the event loop from running, so an ordinary update
        // would not be painted until the read had ended.
        lblLoading->repaint();
    }
}

// A null query counts as an empty ledger, so a failed opening also brings up the no-data label.
void BookWindowCommon::ShowLoaded(const std::unique_ptr<DbQuery>& qry) {
    ShowLoading(false);
    lblNOData->setVisible(!qry || qry->IsEmpty());
}

// Takes the period from the inputs as they stand, not from the Last fields, and checks nothing.
// RequireSet belongs before it, since dbName may be empty.
LedgerPrintRequest BookWindowCommon::StartPrintRequest(LedgerPrintKind kind) const {
    LedgerPrintRequest print;
    print.dbName = SetInfo.dbFile;
    print.ztName = SetInfo.ztName;
    print.dwmc = SetInfo.dwmc;
    print.kind = kind;
    print.year = edtY1->text();
    print.month1 = edtM1->text();
    print.month2 = edtM2->text();
    return print;
}

// ---- pieces the pop-up shares ----

void GreyBookPanel(QWidget* panel) {
    // A plain child widget does not paint its palette's window colour by itself; without auto-fill
    // the grey would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(211, 211, 211));
    panel->setPalette(pal);
}

QFont BookFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(pixelSize);
    return font;
}

QFont BookTitleFont(int pixelSize) {
    QFont font(QStringLiteral("AR PL UKai CN"));
    font.setPixelSize(pixelSize);
    return font;
}

QFont BookListFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

// `heads` decides the number of columns and `widths` may be shorter. With 16 heads and 10 widths,
// columns 10 to 15 get -1 and are hidden.
void InitLedgerGrid(BookGridWidget* grid, const QStringList& heads, const std::vector<int>& widths,
                    int rowHeight) {
    const int cols = static_cast<int>(heads.size());
    grid->SetColCount(cols);
    grid->SetRowCount(2);
    for (int c = 0; c < cols; ++c) {
        grid->SetCells(c, 0, heads[c]);
        grid->SetColWidths(
            c, c < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(c)] : -1);
    }
    grid->SetDefaultRowHeight(rowHeight);
    grid->SetFixedCols(1);
    grid->SetCells(0, 1, QStringLiteral("1"));
}

// The column numbers are fixed here, so a ledger that moves its amounts or figures has to change
// them along with the ranges it gives DrawLedgerCells.
void SetLedgerColumnRoles(BookGridWidget* grid) {
    grid->SetColRole(6, BookColumnRole::Text);
    for (int c = 7; c <= 9; ++c) {
        grid->SetColRole(c, BookColumnRole::Amount);
    }
    for (int c = 10; c <= 15; ++c) {
        grid->SetColRole(c, BookColumnRole::Figure, 4);
    }
}

void LockLedgerToSummary(BookGridWidget* grid, bool locked) {
    // Columns up to 6 are addressed below, so at least seven must exist.
    if (grid->ColCount() < 7) {
        return;
    }
    // Seven fixed columns are numbers 0 to 6. Hiding two of them leaves more room for the columns
    // that still scroll.
    grid->SetFixedCols(locked ? 7 : 1);
    grid->SetColWidths(3, locked ? 0 : 30);
    grid->SetColWidths(5, locked ? 0 : 40);
}

void DrawLedgerCells(BookGridWidget* grid, std::pair<int, int> amounts,
                     std::pair<int, int> figures) {
    // The grid keeps this function and calls it later, so the ranges are captured by value. Row 0
    // is excluded to leave the heads as text. The default range -1 to -1 matches no column, since
    // columns count from 0.
    grid->cellText = [amounts, figures](int col, int row, const QString& text) {
        if (row >= 1 && col >= amounts.first && col <= amounts.second) {
            return BookText::CellFigure(text, 12, 2);
        }
        if (row >= 1 && col >= figures.first && col <= figures.second) {
            return BookText::CellFigure(text, 14, 4);
        }
        return text.trimmed();
    };
    grid->cellAlignment = [](int col, int row) -> Qt::Alignment {
        return row >= 1 && col == 6 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    };
}

// Because reading is deferred, the query behind `source` has to stay open while the grid shows it;
// CloseLedger is the counterpart that detaches it.
void ShowLedgerRows(BookGridWidget* grid, std::shared_ptr<const BookRowSource> source) {
    // The rows are read from the query as the grid draws them.
    grid->SetDataSource(std::move(source));
    if (grid->Cells(0, 1).isEmpty()) {
        grid->SetCells(0, 1, QStringLiteral("1"));
    }
}

// The delegate needs both roles: as item delegate it supplies the wide size, and as event filter
// it notices the list's resizing. Scrolling per pixel keeps the sideways movement smooth.
void ScrollListSideways(QListWidget* list, int itemHeight) {
    auto* entries = new SidewaysEntries(list, itemHeight);
    list->setItemDelegate(entries);
    list->installEventFilter(entries);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Creating the item with the list as parent already appends it. The check state must be set
// explicitly, as Qt draws no tick box for an item without one, even if it is checkable.
QListWidgetItem* AddTickableEntry(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// Goes by the list's current item, so it can also return an entry reached with the keyboard.
QListWidgetItem* ClickedUntickedEntry(QListWidget* list) {
    QListWidgetItem* item = list->currentItem();
    return item == nullptr || item->checkState() == Qt::Checked ? nullptr : item;
}

QList<QListWidgetItem*> TickedEntries(QListWidget* list) {
    QList<QListWidgetItem*> ticked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            ticked << list->item(i);
        }
    }
    return ticked;
}

// The use filter spans both columns of the first row, with the text and its button side by side
// below it.
FilterPanel MakeFilterPanel(QWidget* parent, const QString& caption,
                            const FilterPanelNames& names) {
    FilterPanel f;
    f.panel = Named(new QGroupBox(caption, parent), names.panel);
    f.use = Named(new UseRadioGroup(f.panel), names.use);
    f.text = Named(new QLineEdit(f.panel), names.text);
    f.button = Named(new QPushButton(QStringLiteral("过滤"), f.panel), names.button);
    auto* grid = new QGridLayout(f.panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(f.use, 0, 0, 1, 2);
    grid->addWidget(f.text, 1, 0);
    grid->addWidget(f.button, 1, 1);
    // Enter released in the filter text moves the focus to its button.
    QPushButton* button = f.button;
    // The button pointer is copied into the lambda because `f` is a local that ends with this
    // function.
    KeyMoves::OnRelease(f.text, KeyMoves::Keys::Enter, [button](int) { button->setFocus(); });
    return f;
}

AccountListColumn MakeAccountListColumn(QWidget* parent, const QString& caption) {
    AccountListColumn a;
    a.filters = MakeFilterPanel(parent, caption,
                                {"Panel2", "rdoGrpKjkmUse", "edtFilter_Kjkm", "btnFilter_Kjkm"});
    a.list = Named(new QListWidget(parent), "chkLstKjdm");
    a.list->setFont(BookListFont());
    a.list->setToolTip(QStringLiteral("点击[不能打勾]，才会显示账簿内容。"));
    a.list->setUniformItemSizes(true);
    ScrollListSideways(a.list, 18);
    auto* layout = new QVBoxLayout;
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(a.filters.panel);
    layout->addWidget(a.list, 1);
    a.column = new QWidget(parent);
    // Installing the layout moves the filter panel and the list from `parent` into `column`, so
    // the caller has just this one widget to place.
    a.column->setLayout(layout);
    return a;
}

// The blank row of an empty grid has only its row number, so its year is empty and the double
// click ends here. An empty ztName does not stop the display.
void ShowVoucherOfGridRow(QWidget* parent, const BookGridWidget& grid, const QString& dbFile,
                          const QString& ztName) {
    const int row = grid.Row();
    const QString year = grid.Cells(1, row).trimmed();
    const QString month = grid.Cells(2, row).trimmed();
    const QString pzh = grid.Cells(4, row).trimmed();
    if (dbFile.isEmpty() || year.isEmpty() || month.isEmpty() || pzh.isEmpty()) {
        return;
    }
    ShowVoucher(parent, DspPzRequest{dbFile, year, month, pzh, ztName});
}
