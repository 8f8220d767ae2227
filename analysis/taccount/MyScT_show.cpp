/*
 * Runs a window that loads one month of an account set and shows it as a sheet of table widgets
 * under a settings panel. Choosing a set fills the TShow fields; the OK button then reads the
 * month into TData, builds TTables from it, and creates one grid per table. Later changes redo as
 * little as they can: content switches rebuild from TData without a new read, layout changes
 * resize and move the existing grids, and search changes just repaint. TTables, TGrids and TPlaces
 * are parallel lists matched by index, so they are filled and cleared together. TLoading, TFreeing
 * and TClosing keep resize events from laying out half-built lists.
 */
#include "analysis/taccount/MyScT_show.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/taccount/TAccountGridWidget.h"
#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"
#include "core/workbook/MyToXls.h"

using namespace TAccount;

namespace {

// Up-down arrows bound to a line edit of whole numbers, stepping by `step` within a range.
class StepUpDown : public QWidget {
public:
    // Two small arrow buttons that write into `edit`, which stays the sole holder of the value.
    // They take no focus, so pressing one does not pull the focus out of a field. With auto-repeat
    // on, `pressed` fires again while the button is held, so holding keeps stepping.
    StepUpDown(QLineEdit* edit, int min, int max, int step, QWidget* parent)
        : QWidget(parent), edit_(edit), min_(min), max_(max), step_(step) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int delta : {1, -1}) {
            auto* button = new QToolButton(this);
            button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            button->setAutoRepeat(true);
            button->setFixedSize(16, 11);
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QToolButton::pressed, this, [this, delta] { Step(delta); });
            layout->addWidget(button);
        }
        setFixedSize(16, 22);
    }
    // Goes through setText, so a changed value fires the edit's textChanged and runs the same
    // handlers as typing does.
    void SetPosition(int value) { edit_->setText(QString::number(std::clamp(value, min_, max_))); }
    void Step(int delta) {
        bool ok = false;
        const int now = edit_->text().trimmed().toInt(&ok);
        // The present text is brought into range before the step, and SetPosition clamps the
        // result again. With range 10 to 300 and step 10, a typed 5 counts as 10, so up gives 20
        // and down gives 0, which is clamped back to 10. Text that is not a whole number counts as
        // the minimum.
        SetPosition((ok ? std::clamp(now, min_, max_) : min_) + delta * step_);
    }

private:
    QLineEdit* edit_;
    int min_, max_, step_;
};

// Returns the pointer it was given, so a widget can be created, named and assigned in one
// expression. Writing Named<QWidget> stores a derived widget through its base type.
template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The number a field holds when it is a whole number in [lo, hi] (the check silent).
std::optional<int> ValidNumber(const QLineEdit* edit, int lo, int hi) {
    // Meant for use while the user is still typing: a refused text yields nullopt, and the caller
    // either does nothing or falls back to an earlier value.
    const QString text = edit->text().trimmed();
    if (!CheckNumInput(kSilentCaption, text, kNumDecimal, 0, lo, hi)) {
        return std::nullopt;
    }
    return static_cast<int>(text.toDouble());
}

}  // namespace

// The order matters. BuildForm creates the widgets and sets their starting texts before WireForm
// connects them, so those texts trigger no handler. BaseLayout needs the finished panel's height,
// and it gives TLayout the zoom and per-row values that ComputeTLayout falls back on. The handler
// on cmbZT listens to `activated`, which user choices emit, so filling the list selects no set.
TfrmScT_show::TfrmScT_show(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScT_show"));
    setWindowTitle(kTitle);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    BuildForm();
    WireForm();
    FillZtComboBox(qryZtList, cmbZT, true);
    TLayout = BaseLayout(PanelHeight() + 10);
    FormShow();
    cmbZT->setFocus();
}

TfrmScT_show::~TfrmScT_show() = default;

// Zero while the chooser's query does not exist.
int TfrmScT_show::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

// ---- layout ----

void TfrmScT_show::BuildForm() {
    scrArea = Named(new QScrollArea(this), QStringLiteral("scrArea"));
    scrArea->setFrameShape(QFrame::NoFrame);
    // The sheet is not stretched to the viewport; its size is set by hand in resizeEvent and
    // PlaceTGrids, and the scroll range follows from it.
    scrArea->setWidgetResizable(false);
    // The bar stays, so the width the tables are fitted to does not change with their height.
    scrArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnlSheet = Named(new QWidget, QStringLiteral("pnlSheet"));
    pnlSheet->setAutoFillBackground(true);
    scrArea->setWidget(pnlSheet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrArea);

    pnl_set = Named(new QFrame(pnlSheet), QStringLiteral("pnl_set"));
    pnl_set->setFrameShape(QFrame::StyledPanel);
    auto* groups = new QHBoxLayout(pnl_set);
    groups->setContentsMargins(4, 2, 4, 4);
    groups->setSpacing(6);

    // BuildStartGroup has to come before BuildExportGroup, because the latter also sets properties
    // on btnOK, which the former creates.
    BuildStartGroup();
    BuildContentGroup();
    BuildLayoutGroup();
    BuildFindGroup();
    BuildExportGroup();

    groups->addWidget(grpStart);
    groups->addWidget(grpContent);
    groups->addWidget(grpLayout);
    groups->addWidget(grpFind);
    groups->addWidget(grpExport);
    groups->addStretch();

    // A child of the dialog rather than of pnlSheet, so it keeps its place in the window however
    // far the sheet is scrolled.
    lblLoading = Named(new QLabel(QStringLiteral("正在导出数据，请稍候......"), this),
                       QStringLiteral("lblLoading"));
    lblLoading->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
    QFont big = lblLoading->font();
    big.setPixelSize(20);
    lblLoading->setFont(big);
    lblLoading->adjustSize();
    lblLoading->hide();

    resize(1000, 680);
    pnl_set->adjustSize();
    pnl_set->move(0, 0);
    // At least 997 wide, or wider when the groups need it. The height is fixed here from the size
    // hint; later resizes change the width and keep this height, which PanelHeight hands to the
    // layout.
    pnl_set->resize(std::max(pnl_set->sizeHint().width(), 997), pnl_set->sizeHint().height());
    pnlSheet->resize(pnl_set->width(), pnl_set->height() + 10);
}

// The set and the month: ●开始
void TfrmScT_show::BuildStartGroup() {
    grpStart = Named(new QGroupBox(QStringLiteral("●开始"), pnl_set), QStringLiteral("grpStart"));
    cmbZT = Named(new QComboBox(grpStart), QStringLiteral("cmbZT"));
    cmbZT->setMinimumWidth(170);
    lblYM = Named(new QLabel(grpStart), QStringLiteral("lblYM"));
    lblYM->setStyleSheet(QStringLiteral("color: #808080;"));
    edtY = Named(new QLineEdit(grpStart), QStringLiteral("edtY"));
    edtM = Named(new QLineEdit(grpStart), QStringLiteral("edtM"));
    edtY->setFixedWidth(48);
    edtM->setFixedWidth(30);
    auto* upY = new StepUpDown(edtY, 1972, 9999, 1, grpStart);
    auto* upM = new StepUpDown(edtM, 1, 12, 1, grpStart);
    UpDownY = Named<QWidget>(upY, QStringLiteral("UpDownY"));
    UpDownM = Named<QWidget>(upM, QStringLiteral("UpDownM"));
    // The current month is just a first proposal: choosing a set overwrites both fields in
    // cmbZTSelect.
    upY->SetPosition(QDate::currentDate().year());
    upM->SetPosition(QDate::currentDate().month());
    period_ = new BookPeriodUi(edtY, edtM, QStringLiteral("月"), this);
    btnOK = Named(new QPushButton(QStringLiteral("确定"), grpStart), QStringLiteral("btnOK"));
    auto* start = new QGridLayout(grpStart);
    start->setContentsMargins(6, 4, 6, 4);
    start->addWidget(new QLabel(QStringLiteral("账套："), grpStart), 0, 0);
    start->addWidget(cmbZT, 0, 1, 1, 6);
    start->addWidget(lblYM, 1, 0, 1, 7);
    start->addWidget(new QLabel(QStringLiteral("年月："), grpStart), 2, 0);
    start->addWidget(edtY, 2, 1);
    start->addWidget(UpDownY, 2, 2);
    start->addWidget(edtM, 2, 3);
    start->addWidget(UpDownM, 2, 4);
    start->addWidget(btnOK, 2, 6);
    start->setColumnStretch(5, 1);
}

// What the tables show: [内容]
void TfrmScT_show::BuildContentGroup() {
    grpContent =
        Named(new QGroupBox(QStringLiteral("[内容]"), pnl_set), QStringLiteral("grpContent"));
    chkNC = Named(new QCheckBox(QStringLiteral("年初"), grpContent), QStringLiteral("chkNC"));
    chkYC = Named(new QCheckBox(QStringLiteral("月初"), grpContent), QStringLiteral("chkYC"));
    chkYM = Named(new QCheckBox(QStringLiteral("月末"), grpContent), QStringLiteral("chkYM"));
    chkYJ = Named(new QCheckBox(QStringLiteral("月计"), grpContent), QStringLiteral("chkYJ"));
    chkLJ = Named(new QCheckBox(QStringLiteral("累计"), grpContent), QStringLiteral("chkLJ"));
    chkPZ = Named(new QCheckBox(QStringLiteral("凭证"), grpContent), QStringLiteral("chkPZ"));
    for (QCheckBox* box : {chkYC, chkYM, chkYJ, chkPZ}) {
        box->setChecked(true);
    }
    auto* content = new QGridLayout(grpContent);
    content->setContentsMargins(6, 4, 6, 4);
    content->addWidget(chkNC, 0, 0);
    content->addWidget(chkYC, 0, 1);
    content->addWidget(chkYM, 1, 0);
    content->addWidget(chkYJ, 1, 1);
    content->addWidget(chkLJ, 2, 0);
    content->addWidget(chkPZ, 2, 1);
}

// How they are laid out: [布局]
void TfrmScT_show::BuildLayoutGroup() {
    grpLayout =
        Named(new QGroupBox(QStringLiteral("[布局]"), pnl_set), QStringLiteral("grpLayout"));
    edtZoom = Named(new QLineEdit(QStringLiteral("100"), grpLayout), QStringLiteral("edtZoom"));
    edtKMs = Named(new QLineEdit(QStringLiteral("4"), grpLayout), QStringLiteral("edtKMs"));
    edtZoom->setFixedWidth(40);
    edtKMs->setFixedWidth(40);
    // The arrows cover 10 to 300 in steps of 10, while a typed zoom is accepted from 5 upwards.
    UpDownZoom = Named<QWidget>(new StepUpDown(edtZoom, 10, 300, 10, grpLayout),
                                QStringLiteral("UpDownZoom"));
    UpDownKMs =
        Named<QWidget>(new StepUpDown(edtKMs, 1, 100, 1, grpLayout), QStringLiteral("UpDownKMs"));
    chkKms2Scr = Named(new QCheckBox(QStringLiteral("横向科目数量自动适应屏幕"), grpLayout),
                       QStringLiteral("chkKms2Scr"));
    // Starts checked, so the per-row field begins disabled once FormShow has run.
    chkKms2Scr->setChecked(true);
    chkKmHSame = Named(new QCheckBox(QStringLiteral("同一行表格的高度对齐"), grpLayout),
                       QStringLiteral("chkKmHSame"));
    auto* lay = new QGridLayout(grpLayout);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->addWidget(new QLabel(QStringLiteral("整体布局缩放百分比"), grpLayout), 0, 0);
    lay->addWidget(edtZoom, 0, 1);
    lay->addWidget(UpDownZoom, 0, 2);
    lay->addWidget(new QLabel(QStringLiteral("横向放置科目的数量"), grpLayout), 1, 0);
    lay->addWidget(edtKMs, 1, 1);
    lay->addWidget(UpDownKMs, 1, 2);
    lay->addWidget(chkKms2Scr, 2, 0, 1, 3);
    lay->addWidget(chkKmHSame, 3, 0, 1, 3);
}

// What is looked for: [查找]
void TfrmScT_show::BuildFindGroup() {
    grpFind = Named(new QGroupBox(QStringLiteral("[查找]"), pnl_set), QStringLiteral("grpFind"));
    edtPzh = Named(new QLineEdit(QStringLiteral("0"), grpFind), QStringLiteral("edtPzh"));
    edtJE1 = Named(new QLineEdit(QStringLiteral("1"), grpFind), QStringLiteral("edtJE1"));
    edtJE2 = Named(new QLineEdit(QStringLiteral("0"), grpFind), QStringLiteral("edtJE2"));
    edtPzh->setFixedWidth(50);
    edtJE1->setFixedWidth(70);
    edtJE2->setFixedWidth(70);
    UpDownPzh =
        Named<QWidget>(new StepUpDown(edtPzh, 0, 9999, 1, grpFind), QStringLiteral("UpDownPzh"));
    UpDownJe1 = Named<QWidget>(new StepUpDown(edtJE1, -32768, 32767, 100, grpFind),
                               QStringLiteral("UpDownJe1"));
    UpDownJe2 = Named<QWidget>(new StepUpDown(edtJE2, -32768, 32767, 100, grpFind),
                               QStringLiteral("UpDownJe2"));
    auto* find = new QGridLayout(grpFind);
    find->setContentsMargins(6, 4, 6, 4);
    find->addWidget(new QLabel(QStringLiteral("凭证号"), grpFind), 0, 0);
    find->addWidget(edtPzh, 0, 1);
    find->addWidget(UpDownPzh, 0, 2);
    // The amount range over two rows, so that the panel keeps to the window's 1000 pixels.
    find->addWidget(new QLabel(QStringLiteral("金　额"), grpFind), 1, 0);
    find->addWidget(edtJE1, 1, 1);
    find->addWidget(UpDownJe1, 1, 2);
    find->addWidget(new QLabel(QStringLiteral("～"), grpFind), 2, 0, Qt::AlignRight);
    find->addWidget(edtJE2, 2, 1);
    find->addWidget(UpDownJe2, 2, 2);
    find->setRowStretch(3, 1);
}

// The export: [导出]
void TfrmScT_show::BuildExportGroup() {
    grpExport =
        Named(new QGroupBox(QStringLiteral("[导出]"), pnl_set), QStringLiteral("grpExport"));
    btnToXLS =
        Named(new QPushButton(QStringLiteral("到 Excel"), grpExport), QStringLiteral("btnToXLS"));
    auto* exp = new QVBoxLayout(grpExport);
    exp->setContentsMargins(6, 4, 6, 4);
    exp->addWidget(btnToXLS);
    exp->addStretch();
    // Both buttons get the same treatment here, which relies on btnOK already existing.
    for (QPushButton* b : {btnOK, btnToXLS}) {
        b->setAutoDefault(true);
        b->setMinimumWidth(70);
    }
}

// Buttons and check boxes are connected through `clicked`, so setting a box from code rebuilds
// nothing. The line edits use `textChanged`, which also fires for text set from code, as the
// arrows do.
void TfrmScT_show::WireForm() {
    // `activated` fires even when the user picks the entry already shown, so choosing the same set
    // again resets the year and month fields.
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmScT_show::btnOKClick);
    for (QCheckBox* box : {chkNC, chkYC, chkYM, chkYJ, chkLJ, chkPZ}) {
        connect(box, &QCheckBox::clicked, this, &TfrmScT_show::RebuildTAccounts);
    }
    connect(edtZoom, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The silent check lets half-typed numbers pass without a message. Typing 150 into an
        // empty field does nothing at "1" (below 5), lays out at 15 for "15", and then at 150.
        if (!text.isEmpty() && text != QLatin1String("0") && ValidNumber(edtZoom, 5, 300)) {
            RelayoutTAccounts();
        }
    });
    connect(edtKMs, &QLineEdit::textChanged, this, [this](const QString& text) {
        // While the count is fitted to the window, the per-row number has no say, so a change to
        // it starts no new layout.
        if (!text.isEmpty() && text != QLatin1String("0") && !chkKms2Scr->isChecked() &&
            ValidNumber(edtKMs, 1, 100)) {
            RelayoutTAccounts();
        }
    });
    connect(chkKms2Scr, &QCheckBox::clicked, this, &TfrmScT_show::chkKms2ScrClick);
    connect(chkKmHSame, &QCheckBox::clicked, this, &TfrmScT_show::RelayoutTAccounts);
    connect(edtPzh, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty()) {
            RefreshTGrids();
        }
    });
    for (QLineEdit* edit : {edtJE1, edtJE2}) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            // A lone "-" or "." is the start of a number still being typed, so the repaint waits
            // for the next character.
            if (!text.isEmpty() && text != QLatin1String("-") && text != QLatin1String(".")) {
                RefreshTGrids();
            }
        });
        KeyFilter::InstallNumber(edit, kNumDecimal, 2);
    }
    for (QLineEdit* edit : {edtZoom, edtKMs, edtPzh}) {
        KeyFilter::InstallNumber(edit, kNumPositiveInteger, 0);
    }
    connect(btnToXLS, &QPushButton::clicked, this, &TfrmScT_show::btnToXLSClick);
    // Enter moves on from the fields and boxes (the year moves on by its period input); leaving
    // a layout or search field checks it.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             cmbZT, edtM, chkNC, chkYC, chkYM, chkYJ, chkLJ, chkPZ, edtZoom, edtKMs, chkKms2Scr,
             chkKmHSame, edtPzh, edtJE1, edtJE2}) {
        widget->installEventFilter(this);
    }
    // The sheet is watched for mouse presses that land beside the tables.
    pnlSheet->installEventFilter(this);
}

int TfrmScT_show::PanelHeight() const {
    return pnl_set->height();
}

// Handles three things: Enter as a move to the next field, a click on the bare sheet, and the
// check when a field is left. Apart from Enter, which is consumed, events still go on to their
// widget after the handling here.
bool TfrmScT_show::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true stops the key here, so Enter in a field does not also press one of the
        // dialog's buttons.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType()) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == pnlSheet) {
        // A click beside the tables takes the highlight off a table's cell.
        btnOK->setFocus();
    } else if (LeavesField(event)) {
        // Null for the combo box and the check boxes, which therefore skip the checks below.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit == edtJE1 || edit == edtJE2) {
            if (edit->text().isEmpty()) {
                // No explicit repaint is needed in this branch: setText fires textChanged, whose
                // handler calls RefreshTGrids.
                edit->setText(QStringLiteral("-1"));
            } else {
                RefreshTGrids();
            }
        } else if (edit != nullptr && edit != edtM && !CheckField(edit)) {
            // The focus change is still under way at this point, so taking the focus back waits
            // until control returns to the event loop. Passing `edit` as the context drops the
            // call if the field is destroyed first. The month field is exempt because btnOKClick
            // checks it through period_.
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The check made on leaving a field, with a caption in place of the silent one. The ranges for
// zoom (5 to 300) and tables per row (1 to 100) repeat those in WireForm and ComputeTLayout and
// must change together with them. Fields without a rule here pass.
bool TfrmScT_show::CheckField(QLineEdit* edit) const {
    const QString text = edit->text();
    if (edit == edtZoom) {
        return CheckNumInput(QStringLiteral("缩放百分比"), text, kNumDecimal, 0, 5, 300);
    }
    if (edit == edtKMs) {
        return CheckNumInput(QStringLiteral("横向放置的科目个数"), text, kNumDecimal, 0, 1, 100);
    }
    if (edit == edtPzh) {
        return CheckNumInput(QStringLiteral("凭证号"), text, kNumDecimal, 0, 0, 9999);
    }
    return true;
}

void TfrmScT_show::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // While tables are being freed or built the parallel lists may not match, and the code that is
    // building them does its own placing at the end. The null test covers a resize that arrives
    // before the panel exists.
    if (TLoading || TClosing || TFreeing || pnl_set == nullptr) {
        return;
    }
    // The panel follows the window but never gets narrower than its groups need; below that width
    // the sheet scrolls sideways. A viewport of 1200 gives 1197 when the hint is smaller.
    pnl_set->resize(std::max(scrArea->viewport()->width() - 3, pnl_set->sizeHint().width()),
                    pnl_set->height());
    // Without tables there is nothing to lay out, and RelayoutTAccounts would return at once, so
    // the sheet is fitted to the panel here.
    if (TGrids.empty()) {
        pnlSheet->resize(pnl_set->width(), pnl_set->height() + 10);
        return;
    }
    RelayoutTAccounts();
}

// TClosing is set first and stays set, so resize events during and after the teardown do no layout
// work. The grids go before the chooser's query is closed.
void TfrmScT_show::closeEvent(QCloseEvent* event) {
    TClosing = true;
    FreeTGrids();
    CloseQuery(qryZtList, true);
    QDialog::closeEvent(event);
}

// ---- handlers ----

void TfrmScT_show::FormShow() {
    edtKMs->setEnabled(!chkKms2Scr->isChecked());
    UpDownKMs->setEnabled(!chkKms2Scr->isChecked());
}

TAccount::Contents TfrmScT_show::ContentSwitches() const {
    Contents c;
    c.nc = chkNC->isChecked();
    c.yc = chkYC->isChecked();
    c.ym = chkYM->isChecked();
    c.yj = chkYJ->isChecked();
    c.lj = chkLJ->isChecked();
    c.pz = chkPZ->isChecked();
    return c;
}

// Passes the field texts on unparsed. Grids reach this through the callback set in MakeTGrids, so
// they see the current fields whenever they ask.
TAccount::Search TfrmScT_show::CurrentSearch() const {
    return Search{edtPzh->text(), edtJE1->text(), edtJE2->text()};
}

// Takes over the chosen set's data and proposes its TShowJzYear and TShowJzMonth as the month to
// show. It loads nothing; that waits for btnOKClick.
void TfrmScT_show::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, cmbZT->currentText());
    if (!chosen) {
        return;
    }
    TShowDbName = chosen->dbFile;
    TShowSetName = chosen->ztName;
    TShowBeginYear = chosen->beginYear;
    TShowBeginMonth = chosen->beginMonth;
    TShowJzYear = chosen->jzYear;
    TShowJzMonth = chosen->jzMonth;
    edtY->setText(QString::number(TShowJzYear));
    edtM->setText(QString::number(TShowJzMonth));
    // An empty TShowDbName is the mark for "no usable set": loading, rebuilding, relayout, the
    // voucher display and the export all test it and stop.
    if (!ZtDbExists(TShowDbName, true)) {
        TShowDbName.clear();
    }
    lblYM->setText(QStringLiteral("启用年月:%1.%2;记账年月:%3.%4")
                       .arg(TShowBeginYear)
                       .arg(TShowBeginMonth)
                       .arg(TShowJzYear)
                       .arg(TShowJzMonth));
}

// Checks the input, drops the old tables, reads the month, then builds tables and grids. The old
// tables go before the read, so a failed or empty read leaves the sheet without any. From
// FreeTGrids on, each way out has to clear both TLoading and TFreeing, or resizeEvent would stay
// switched off.
void TfrmScT_show::btnOKClick() {
    if (TShowDbName.isEmpty()) {
        return;
    }
    // The year and month as their checks take them (a pasted text never reaches the query).
    if (!period_->Check(BookPeriodUi::Year)) {
        edtY->setFocus();
        return;
    }
    if (!period_->Check(BookPeriodUi::Month1)) {
        edtM->setFocus();
        return;
    }
    TLoading = true;
    FreeTGrids();
    MonthData data;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded =
        LoadMonth(TShowDbName, edtY->text().trimmed().toInt(), edtM->text().trimmed().toInt(),
                  TShowBeginYear, TShowBeginMonth, &data, &error);
    // Restored before any message appears, so a message box does not show the wait cursor.
    QApplication::restoreOverrideCursor();
    // TData still holds the previous month here, but with TGrids empty RebuildTAccounts returns
    // before using it.
    if (!loaded) {
        TLoading = false;
        TFreeing = false;
        ShowError(DbFailureText(QStringLiteral("丁字账的数据无法读取！"), error));
        return;
    }
    if (data.accounts.empty()) {
        TLoading = false;
        TFreeing = false;
        ShowInformation(NoDataText(TShowSetName));
        return;
    }
    // Kept as a member so that a change of the content switches can build new tables without
    // reading the database again.
    TData = std::move(data);
    // Taken from the loaded data, not from the fields, which the user may edit afterwards. The
    // voucher display and the export name rely on these two.
    TShowYear = TData.year;
    TShowMonth = TData.month;
    const std::vector<Table> tables =
        BuildTables(TData, ContentSwitches(), TShowBeginYear, TShowBeginMonth);
    for (const Table& t : tables) {
        TTables.push_back(std::make_shared<const Table>(t));
    }
    MakeTGrids();
    TLoading = false;
    TFreeing = false;
}

// Makes new tables from the month already in TData. The number of rows in a table depends on the
// switches, so the grids are replaced rather than adjusted.
void TfrmScT_show::RebuildTAccounts() {
    if (TShowDbName.isEmpty() || TGrids.empty()) {
        return;
    }
    FreeTGrids();
    for (const Table& t : BuildTables(TData, ContentSwitches(), TShowBeginYear, TShowBeginMonth)) {
        TTables.push_back(std::make_shared<const Table>(t));
    }
    MakeTGrids();
    // FreeTGrids leaves this flag on; clearing it lets resizeEvent lay out again.
    TFreeing = false;
}

// Keeps the grids and their contents and changes just size and position. ApplyLayout has to run on
// the grids before PlaceTGrids, which reads their widths and heights to size the sheet.
void TfrmScT_show::RelayoutTAccounts() {
    if (TShowDbName.isEmpty() || TGrids.empty()) {
        return;
    }
    ComputeTLayout();
    for (TAccountGridWidget* grid : TGrids) {
        grid->ApplyLayout(TLayout);
    }
    PlaceTGrids();
}

void TfrmScT_show::RefreshTGrids() {
    for (TAccountGridWidget* grid : TGrids) {
        // An item view paints its cells on its viewport, so that is the widget to repaint.
        grid->viewport()->update();
    }
}

void TfrmScT_show::chkKms2ScrClick() {
    FormShow();
    RelayoutTAccounts();
}

// Empties the three parallel lists together and leaves TFreeing set. A caller that goes on using
// the window must clear the flag once the new grids stand.
void TfrmScT_show::FreeTGrids() {
    TFreeing = true;
    for (TAccountGridWidget* grid : TGrids) {
        delete grid;
    }
    TGrids.clear();
    TTables.clear();
    TPlaces.clear();
}

void TfrmScT_show::ComputeTLayout() {
    // A text that is not valid at the moment keeps the value last used. If the zoom field is
    // emptied while the layout stands at 120 and another layout switch is clicked, the zoom stays
    // 120.
    const int zoom = ValidNumber(edtZoom, 5, 300).value_or(TLayout.zoom);
    const int perRow = ValidNumber(edtKMs, 1, 100).value_or(TLayout.perRow);
    // The tables start 10 pixels below the panel: with the panel at y 0 and 110 high, that is 120.
    // TTables must already be filled, because its size goes into the layout.
    TLayout =
        ComputeLayout(pnl_set->y() + PanelHeight() + 10, zoom, static_cast<int>(TTables.size()),
                      chkKms2Scr->isChecked(), perRow, scrArea->viewport()->width());
}

// Expects TTables to be filled and TGrids to be empty.
void TfrmScT_show::MakeTGrids() {
    ComputeTLayout();
    TGrids.reserve(TTables.size());
    for (size_t i = 0; i < TTables.size(); ++i) {
        auto* grid = new TAccountGridWidget(pnlSheet);
        // Hidden until PlaceTGrids has moved it; otherwise the grids would first appear on top of
        // each other in the sheet's corner.
        grid->hide();
        grid->setObjectName(QStringLiteral("gaStrGrd%1").arg(i));
        // A callback rather than a copy of the search, so the grid gets the present field values
        // and a repaint is enough to apply a new search.
        grid->search = [this] { return CurrentSearch(); };
        grid->SetTable(TTables[i]);
        grid->ApplyLayout(TLayout);
        // Capturing `grid` is sound because Qt drops the connection when the grid, as sender, is
        // deleted.
        connect(grid, &TAccountGridWidget::CellDoubleClicked, this,
                [this, grid] { TGridDblClick(grid); });
        TGrids.push_back(grid);
    }
    PlaceTGrids();
    for (TAccountGridWidget* grid : TGrids) {
        grid->show();
    }
}

// Works out a place for each table from its row count, moves the grids there, and then sizes the
// sheet to enclose them. It is the last step of both building and relayout.
void TfrmScT_show::PlaceTGrids() {
    std::vector<int> rows;
    rows.reserve(TTables.size());
    for (const auto& t : TTables) {
        rows.push_back(static_cast<int>(t->size()));
    }
    // The last argument is the reverse of the check box: ticked means aligned rows, unticked means
    // packed columns.
    TPlaces = PlaceTables(TLayout, rows, !chkKmHSame->isChecked());
    pnl_set->resize(std::max(scrArea->viewport()->width() - 3, pnl_set->sizeHint().width()),
                    pnl_set->height());
    // The sheet starts at the panel's size and grows to hold the outermost grid and its margin.
    // With a panel 997 wide, a grid at left 900, 300 wide, with a margin of 20 pushes the right
    // edge to 1220.
    int right = pnl_set->width();
    int bottom = pnl_set->height() + 10;
    for (size_t i = 0; i < TGrids.size() && i < TPlaces.size(); ++i) {
        TGrids[i]->move(TPlaces[i].left, TPlaces[i].top);
        right = std::max(right, TPlaces[i].left + TGrids[i]->width() + TLayout.leftMargin);
        bottom = std::max(bottom, TPlaces[i].top + TGrids[i]->height() + TLayout.gapY);
    }
    pnlSheet->resize(right, bottom);
}

// Works from the grid's current cell. Cells takes the column first and then the row.
void TfrmScT_show::TGridDblClick(TAccountGridWidget* grid) {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const QString pzh = VoucherOfCell(grid->Cells(current.column(), current.row()));
    // A cell without a voucher number yields an empty text, and the double click then does
    // nothing.
    if (TShowDbName.isEmpty() || pzh.isEmpty() || TShowYear == 0) {
        return;
    }
    // The voucher of the month shown, whatever the fields hold now.
    ShowVoucher(this, DspPzRequest{TShowDbName, QString::number(TShowYear),
                                   QString::number(TShowMonth), pzh, cmbZT->currentText()});
}

void TfrmScT_show::btnToXLSClick() {
    // Tested before the folder is asked for, so the user does not pick one in vain.
    // ExportTAccountsTo repeats the test because it can also be called directly.
    if (TShowDbName.isEmpty() || TGrids.empty()) {
        ShowInformation(kNoExportMsg);
        return;
    }
    const QString folder = ChooseExportFolder(TAccount::kChooseFolderCaption, this);
    if (folder.isEmpty()) {
        return;
    }
    ExportTAccountsTo(folder);
}

// Writes the tables as they are now built and placed, without reading the database. Each refusal
// or failure shows its own message and returns false.
bool TfrmScT_show::ExportTAccountsTo(const QString& folder) {
    if (TShowDbName.isEmpty() || TGrids.empty()) {
        ShowInformation(kNoExportMsg);
        return false;
    }
    if (IsSystemDataFolder(folder)) {
        ShowWarning(TAccount::kSystemFolderMsg);
        return false;
    }
    QString dir = QDir::fromNativeSeparators(folder);
    if (!dir.endsWith(u'/')) {
        dir += u'/';
    }
    const QString path = dir + ExportName(cmbZT->currentText(), QString::number(TShowYear),
                                          QString::number(TShowMonth));
    lblLoading->move((width() - lblLoading->width()) / 2, height() / 2);
    lblLoading->raise();
    lblLoading->show();
    // Saving blocks the event loop, so pending events are handled now to let the label paint. User
    // input is left out, so that no click can rebuild or free the tables just before they are
    // copied.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Copied in TTables order, which is also the order of TPlaces, so table i and place i belong
    // together in the workbook.
    std::vector<Table> tables;
    tables.reserve(TTables.size());
    for (const auto& t : TTables) {
        tables.push_back(*t);
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveWorkbook(path, tables, TPlaces, TLayout, PanelHeight(), &error);
    // The cursor is restored and the label hidden on success and failure alike, before either
    // message is shown.
    QApplication::restoreOverrideCursor();
    lblLoading->hide();
    if (!saved) {
        ShowError(TAccount::kFailedMsg + QStringLiteral("\n") + error);
        return false;
    }
    ShowInformation(TAccount::kDoneMsg);
    return true;
}
