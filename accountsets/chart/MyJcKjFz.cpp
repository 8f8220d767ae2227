/*
 * Shows an account set's accounts and auxiliary items side by side, with filters and with commands
 * to add, change, delete, import and export them. Choosing a set fixes dbFile_ and kjgs_ for the
 * queries and dialogs that follow; an empty dbFile_ means no usable set. Rows run from the
 * database into kjkm_ and fzkm_ and from there into the two grids, which are display only: edits
 * happen in separate dialogs, after which the query is read again. A reload opens the query,
 * clears the grid, sets its columns and then fills it, in that order.
 */
#include "accountsets/chart/MyJcKjFz.h"

#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "accountsets/chart/JcKjFzCore.h"
#include "accountsets/chart/KjkmDelete.h"
#include "accountsets/chart/MyJcKjFzFilt.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/FileDialogs.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/ChartWindowLink.h"
#include "core/dialogs/MyHelp.h"
#include "core/workbook/GridExportWindow.h"

using namespace AccountSetWidgets;

namespace {

// The account commands and the 其他快捷 menu warn with this text; the filters, the item commands and
// the imports use the next one.
const QString kChooseZt = QStringLiteral("请先选择一个账套！");
const QString kChooseValidZt = QStringLiteral("请先选择一个有效账套！");

// The leading line break pushes the top-aligned caption one line down inside its box. A label does
// not paint its Window colour by itself, hence the auto-fill. The hand cursor marks it as
// clickable; the click itself is caught in eventFilter.
QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& caption,
                       const QColor& colour, const QRect& rect) {
    QLabel* text = MakeLabel(parent, name, QStringLiteral("\n") + caption, rect);
    text->setAutoFillBackground(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Window, colour);
    text->setPalette(palette);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setCursor(Qt::PointingHandCursor);
    return text;
}

// A negative width hides its column, so a width list also decides which columns are seen. The else
// case is covered too: a column hidden for one kind of items reappears when the next width list
// gives it 0 or more.
void SetupGrid(StringGrid* grid, const QStringList& titles, const std::vector<int>& widths) {
    grid->SetColCount(static_cast<int>(titles.size()));
    // The grid keeps at least one row under the title row, blank if there is no data.
    if (grid->RowCount() < 2) {
        grid->SetRowCount(2);
    }
    grid->SetFixedRows(1);
    grid->SetRows(0, titles);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        grid->SetColWidths(c, widths[c]);
        grid->setColumnHidden(c, widths[c] < 0);
    }
    grid->SetDefaultRowHeight(30);
}

// Leaves the title row and one blank data row. Row 1 is blanked by hand because reducing the row
// count to 2 removes only the rows after it.
void ClearGrid(StringGrid* grid) {
    grid->SetRowCount(2);
    for (int c = 0; c < grid->ColCount(); ++c) {
        grid->SetCells(c, 1, QString());
    }
}

// ClearGridSelection: no current cell.
void ClearGridSelection(StringGrid* grid) {
    grid->clearSelection();
    // Clearing the selection alone would leave the current cell where it was, and the handlers act
    // on the current row.
    grid->setCurrentCell(-1, -1);
}

// Writes the rows of `query` (as filtered) into `grid` from row 1; the row count follows.
template <typename RowOf>
void FillGrid(StringGrid* grid, DbQuery& query, RowOf rowOf) {
    // Painting is held back until the last row is written, so a long list is drawn once.
    grid->setUpdatesEnabled(false);
    grid->SetRowCount(2);
    for (int c = 0; c < grid->ColCount(); ++c) {
        grid->SetCells(c, 1, QString());
    }
    const int rows = query.RecordCount();
    // Row 0 holds the titles and records count from 1, so record n lands in row n. No records give
    // max(2, 1) = 2 rows with row 1 blank; 5 records give 6 rows.
    grid->SetRowCount(std::max(2, rows + 1));
    for (int n = 1; n <= rows; ++n) {
        // The position n is handed to rowOf as well, so a filtered list is numbered by what it
        // shows, not by the place in the full table.
        grid->SetRows(n, rowOf(query.RecordAt(n), n));
    }
    grid->setUpdatesEnabled(true);
}

}  // namespace

// Makes the window reachable in two ways: through the command registry, which creates it from a
// request, and through the chart window opener, which runs it directly.
void RegisterChartWindow() {
    RegisterCommandWindow(
        ChartWindows::kJcKjFz,
        {
            .create =
                [](const std::any& request) {
                    // The pointer form of any_cast yields null for an empty or different request
                    // instead of throwing, so the window then opens with no set named in advance.
                    const auto* given = std::any_cast<JcKjFzRequest>(&request);
                    return std::unique_ptr<QDialog>(
                        std::make_unique<TfrmJcKjFz>(given ? *given : JcKjFzRequest{}));
                },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmJcKjFz&>(window).ZtCount(); },
            .prepare = {},
            .result = {},
        });
    SetChartWindowOpener([](const QString& initialZtName) {
        TfrmJcKjFz window(JcKjFzRequest{initialZtName});
        // The constructor has already filled the chooser, so an empty list is known here and can
        // be reported to the caller without showing the window.
        if (window.cmbZT->count() == 0) {
            return ChartWindowResult::NoAccountSet;
        }
        window.exec();
        return ChartWindowResult::Shown;
    });
}

// ---------------------------------------------------------------------------------------------

TfrmJcKjFz::TfrmJcKjFz(const JcKjFzRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    // The widgets must exist before the steps below, which hide, fill and connect them. Both grids
    // get their titles here, before a set is chosen.
    BuildForm();
    // FormCreate.
    lblArrow->setVisible(false);
    lblCanUse->setVisible(false);
    lblLoading->setVisible(false);
    // Held as a replaceable function, which ImportXlsToZt calls for its file; an empty path, or no
    // function at all, ends the import there.
    chooseImportFile = [](QWidget* parent) {
        return ChooseOpenFile(parent, QStringLiteral("选择要导入的 Excel 文件"), QString(),
                              QStringLiteral("Excel 文件 (*.xls *.xlsx *.XLS *.XLSX)"));
    };
    SetupKjkmGrid();
    SetupFzkmGrid();
    // ztList_ stays open with the window because cmbZTSelect later looks up the chosen name in it
    // to get the database file and the coding rule.
    FillZtComboBox(ztList_, cmbZT, false);

    WireForm();
}

// Layout: the title, the chooser, the two grids with their hint lines and filters, the kinds.
void TfrmJcKjFz::BuildForm() {
    setObjectName(QStringLiteral("frmJcKjFz"));
    setWindowTitle(QStringLiteral("会计科目与辅助科目设置"));
    resize(1360, 720);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("会计科目与辅助科目设置"),
                         QRect(20, 6, 1320, 34));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(22);
    font.setBold(true);
    lblTitle->setFont(font);

    cmbZT = new QComboBox(this);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    cmbZT->setGeometry(20, 44, 300, 28);
    QPalette face = cmbZT->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    cmbZT->setPalette(face);
    lblKjgs = MakeLabel(this, "lblKjgs", QString(), QRect(330, 44, 220, 28));

    lblKj1 = MakeLabel(this, "lblKj1", QString(), QRect(20, 78, 715, 20));
    lblKj2 = MakeLabel(this, "lblKj2", QString(), QRect(20, 98, 715, 20));
    lblFz1 = MakeLabel(this, "lblFz1", QString(), QRect(800, 78, 540, 20));
    lblFz2 = MakeLabel(this, "lblFz2", QString(), QRect(800, 98, 540, 20));

    // This strip and pnl_fz3 are labels that carry the filter controls as children. The label's
    // own text shows beside them: pnl_fz3 uses it for the number of records.
    pnl_kj3 = MakeLabel(this, "pnl_kj3", QString(), QRect(20, 122, 715, 30));
    edtFilter_kj = new QLineEdit(pnl_kj3);
    edtFilter_kj->setObjectName(QStringLiteral("edtFilter_kj"));
    edtFilter_kj->setGeometry(455, 2, 180, 26);
    btnFilter_kj =
        MakeButton(pnl_kj3, "btnFilter_kj", QStringLiteral("过滤"), QRect(641, 2, 70, 26));
    pnl_fz3 = MakeLabel(this, "pnl_fz3", QString(), QRect(800, 122, 540, 30));
    edtFilter_fz = new QLineEdit(pnl_fz3);
    edtFilter_fz->setObjectName(QStringLiteral("edtFilter_fz"));
    edtFilter_fz->setGeometry(280, 2, 180, 26);
    btnFilter_fz =
        MakeButton(pnl_fz3, "btnFilter_fz", QStringLiteral("过滤"), QRect(466, 2, 70, 26));
    lblLoading = MakeLabel(pnl_fz3, "lblLoading", QString(), QRect(150, 2, 100, 26));

    StrGrd_kj = new StringGrid(this);
    StrGrd_kj->setObjectName(QStringLiteral("StrGrd_kj"));
    StrGrd_kj->setGeometry(20, 156, 715, 440);
    StrGrd_fz = new StringGrid(this);
    StrGrd_fz->setObjectName(QStringLiteral("StrGrd_fz"));
    // Shorter than the account grid to leave room for the kinds: this grid ends at 156 + 400 =
    // 556, and the radio group runs from 560 to 596, level with the account grid's end at 156 +
    // 440.
    StrGrd_fz->setGeometry(800, 156, 540, 400);
    for (StringGrid* grid : {StrGrd_kj, StrGrd_fz}) {
        grid->SetEditing(false);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // The current cell is drawn in the button-face colour with the window-text colour.
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Highlight, palette.color(QPalette::Button));
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::WindowText));
        grid->setPalette(palette);
    }

    lblArrow = MakeLabel(this, "lblArrow", QStringLiteral("＝＝>"), QRect(744, 300, 50, 24));
    lblCanUse = MakeLabel(this, "lblCanUse", QStringLiteral("可用"), QRect(750, 324, 40, 24));
    QPalette green = lblCanUse->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    lblArrow->setPalette(green);
    lblCanUse->setPalette(green);

    rdoGrpFzLb = new RadioGroupWidget(this);
    rdoGrpFzLb->setObjectName(QStringLiteral("rdoGrpFzLb"));
    rdoGrpFzLb->SetItems(FzLbCaptions(), 6);
    rdoGrpFzLb->setGeometry(800, 560, 540, 36);
    BuildBottomPanel();
}

// The buttons of both grids and the three explanation links below them.
void TfrmJcKjFz::BuildBottomPanel() {
    // Positions of the buttons on this panel count from the panel's corner, not the window's;
    // btnOtherClick adds the panel's offset back.
    pnl_bottom = new QFrame(this);
    pnl_bottom->setObjectName(QStringLiteral("pnl_bottom"));
    pnl_bottom->setGeometry(0, 600, 1360, 120);
    btnAdd_kj = MakeButton(pnl_bottom, "btnAdd_kj", QStringLiteral("增加"), QRect(20, 6, 80, 30));
    btnDel_kj = MakeButton(pnl_bottom, "btnDel_kj", QStringLiteral("删除"), QRect(106, 6, 80, 30));
    btnModi_kj = MakeButton(pnl_bottom, "btnModi_kj", QStringLiteral("修改科目或设置属性"),
                            QRect(192, 6, 160, 30));
    btnOther =
        MakeButton(pnl_bottom, "btnOther", QStringLiteral("其他快捷"), QRect(635, 6, 100, 30));
    btnAdd_fz = MakeButton(pnl_bottom, "btnAdd_fz", QStringLiteral("增加"), QRect(800, 6, 80, 30));
    btnDel_fz = MakeButton(pnl_bottom, "btnDel_fz", QStringLiteral("删除"), QRect(886, 6, 80, 30));
    btnModi_fz =
        MakeButton(pnl_bottom, "btnModi_fz", QStringLiteral("修改"), QRect(972, 6, 80, 30));
    btnClose = MakeButton(pnl_bottom, "btnClose", QStringLiteral("退出"), QRect(1260, 6, 80, 30));
    sTxtMemo = MakeStaticText(pnl_bottom, "sTxtMemo", QStringLiteral("增加明细科目的方法"),
                              QColor(255, 255, 0), QRect(20, 46, 180, 56));
    sTxtMemo2 = MakeStaticText(pnl_bottom, "sTxtMemo2", QStringLiteral("典型的设置例子"),
                               QColor(192, 220, 192), QRect(210, 46, 180, 56));
    sTxtMemo3 = MakeStaticText(pnl_bottom, "sTxtMemo3", QStringLiteral("如何启用固定资产功能？"),
                               QColor(166, 202, 240), QRect(400, 46, 180, 56));
}

// Wiring: the keys of the filters and grids, the links and the handlers.
void TfrmJcKjFz::WireForm() {
    // Labels have no click signal and the grids need a reaction to receiving the focus, so these
    // are served in eventFilter.
    for (QObject* o : {static_cast<QObject*>(edtFilter_kj), static_cast<QObject*>(edtFilter_fz),
                       static_cast<QObject*>(sTxtMemo), static_cast<QObject*>(sTxtMemo2),
                       static_cast<QObject*>(sTxtMemo3), static_cast<QObject*>(StrGrd_kj),
                       static_cast<QObject*>(StrGrd_fz)}) {
        o->installEventFilter(this);
    }
    // Enter released in a filter text filters by what was typed before its press: the keys a fast
    // hand types before the release come after the filtering.
    KeyMoves::OnRelease(edtFilter_kj, KeyMoves::Keys::Enter,
                        [this](int) { btnFilter_kj->click(); });
    KeyMoves::OnRelease(edtFilter_fz, KeyMoves::Keys::Enter,
                        [this](int) { btnFilter_fz->click(); });
    // activated fires only when the user picks an entry. Code that sets the index, as showEvent
    // does, has to call cmbZTSelect itself.
    connect(cmbZT, &QComboBox::activated, this, [this](int) { cmbZTSelect(); });
    connect(rdoGrpFzLb, &RadioGroupWidget::clicked, this, &TfrmJcKjFz::rdoGrpFzLbClick);
    // A single click matters only in the account grid, where it decides which items appear on the
    // right. A double click in either grid goes through the 修改 button, so both routes run the same
    // checks.
    connect(StrGrd_kj, &QTableWidget::cellClicked, this, [this](int, int) { StrGrd_kjClick(); });
    connect(StrGrd_kj, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { btnModi_kj->click(); });
    connect(StrGrd_fz, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { btnModi_fz->click(); });
    connect(btnFilter_kj, &QPushButton::clicked, this, &TfrmJcKjFz::btnFilter_kjClick);
    connect(btnFilter_fz, &QPushButton::clicked, this, &TfrmJcKjFz::btnFilter_fzClick);
    connect(btnAdd_kj, &QPushButton::clicked, this, &TfrmJcKjFz::btnAdd_kjClick);
    connect(btnDel_kj, &QPushButton::clicked, this, &TfrmJcKjFz::btnDel_kjClick);
    connect(btnModi_kj, &QPushButton::clicked, this, &TfrmJcKjFz::btnModi_kjClick);
    connect(btnAdd_fz, &QPushButton::clicked, this, &TfrmJcKjFz::btnAdd_fzClick);
    connect(btnDel_fz, &QPushButton::clicked, this, &TfrmJcKjFz::btnDel_fzClick);
    connect(btnModi_fz, &QPushButton::clicked, this, &TfrmJcKjFz::btnModi_fzClick);
    connect(btnOther, &QPushButton::clicked, this, &TfrmJcKjFz::btnOtherClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmJcKjFz::~TfrmJcKjFz() {
    // FormClose: the lists go with the window.
    CloseQuery(ztList_);
    CloseQuery(kjkm_);
    CloseQuery(fzkm_);
}

// Gives 0 when the list of sets has not been opened, so a caller needs no separate test for that.
int TfrmJcKjFz::ZtCount() const {
    return ztList_ ? ztList_->RecordCount() : 0;
}

void TfrmJcKjFz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (cmbZT->count() == 0) {
        return;
    }
    // The set the opener named applies at the first showing only.
    if (!request_.initialZtName.isEmpty()) {
        // The name must match an entry in full. If it is not in the list, nothing is selected and
        // the chooser stays usable.
        const int index = cmbZT->findText(request_.initialZtName, Qt::MatchExactly);
        if (index >= 0) {
            cmbZT->setCurrentIndex(index);
            cmbZTSelect();
            // A window opened for a given set stays on it: the chooser is locked once that set has
            // been loaded.
            cmbZT->setEnabled(false);
        }
    }
    request_.initialZtName.clear();
}

// Reacts to events of the watched widgets without consuming them: the base class result is
// returned at the end, so the widget still gets its own event.
bool TfrmJcKjFz::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == sTxtMemo) {
            sTxtMemoClick();
        } else if (watched == sTxtMemo2 || watched == sTxtMemo3) {
            // Help topic 201 (examples of attribute settings) or 2 (the fixed-asset function).
            ShowHelp(watched == sTxtMemo2 ? 201 : 2);
        }
    } else if (event->type() == QEvent::FocusIn && (watched == StrGrd_kj || watched == StrGrd_fz)) {
        auto* grid = static_cast<StringGrid*>(watched);
        // A grid entered with no current data row gets its cursor on the first one, in column 1
        // because column 0 only holds the row number. The keys then have a cell to start from.
        if (grid->Row() <= 0 && grid->RowCount() > 1) {
            grid->setCurrentCell(1, 1);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A double click that reaches the dialog itself, such as one on its free area, opens the card
// grid. The request is empty, so the chosen set is not passed on.
void TfrmJcKjFz::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    RunCommandWindow(ChartWindows::kCardGrid, {}, QStringLiteral("批量录入固定资产的信息"));
}

// ---- grids ----

void TfrmJcKjFz::SetupKjkmGrid() {
    SetupGrid(StrGrd_kj, KjkmGridTitles(), KjkmGridWidths());
    // The row number, the attribute, category, side and the two flags are centred.
    for (int col : {0, 3, 4, 5, 6, 7}) {
        StrGrd_kj->SetColAlignment(col, Qt::AlignCenter);
    }
}

void TfrmJcKjFz::SetupFzkmGrid() {
    // With no kind checked the index is -1: the titles are asked for with -1, while the widths
    // fall back to those of kind 3. Titles and widths depend on the kind, so a change of kind has
    // to run this again before filling.
    const int kind = rdoGrpFzLb ? rdoGrpFzLb->ItemIndex() : -1;
    SetupGrid(StrGrd_fz, FzkmGridTitles(kind), FzkmGridWidths(kind < 0 ? 3 : kind));
    StrGrd_fz->SetColAlignment(0, Qt::AlignCenter);
}

void TfrmJcKjFz::OpenKjkmQuery() {
    // With no usable set the old query is closed, so the fill that follows finds nothing open and
    // the grid stays blank instead of showing the previous set.
    if (dbFile_.isEmpty()) {
        CloseQuery(kjkm_);
        return;
    }
    if (!OpenQuery(kjkm_, dbFile_, QStringLiteral("select * from kjkmGL order by dm "))) {
        ShowError(DbFailureText(QStringLiteral("无法读取会计科目！"), kjkm_->ErrorText()));
    }
}

void TfrmJcKjFz::OpenFzkmQuery() {
    if (dbFile_.isEmpty()) {
        CloseQuery(fzkm_);
        return;
    }
    // The kind condition is one of the constant texts of FzLbFilter.
    if (!OpenQuery(fzkm_, dbFile_,
                   QStringLiteral("select * from fzkmGL where ") +
                       FzLbFilter(rdoGrpFzLb->ItemIndex()) +
                       QStringLiteral(" order by mc collate GBK"))) {
        ShowError(DbFailureText(QStringLiteral("无法读取辅助科目！"), fzkm_->ErrorText()));
    }
}

// Does nothing while the query is not open, and does not blank the grid in that case; a reload
// therefore clears the grid beforehand.
void TfrmJcKjFz::FillKjkmGrid() {
    if (!kjkm_ || !kjkm_->IsOpen()) {
        return;
    }
    FillGrid(StrGrd_kj, *kjkm_, [](const DbRecord& r, int n) { return KjkmGridRow(r, n); });
}

void TfrmJcKjFz::FillFzkmGrid() {
    if (!fzkm_ || !fzkm_->IsOpen()) {
        return;
    }
    const int kind = rdoGrpFzLb->ItemIndex();
    FillGrid(StrGrd_fz, *fzkm_,
             [kind](const DbRecord& r, int n) { return FzkmGridRow(r, kind, n); });
    // The count is that of the rows just shown, so it follows a filter: 12 matches read 共 12 条记录.
    // Callers that want an empty strip blank it after this call, since each successful fill writes
    // it again.
    pnl_fz3->setText(QStringLiteral(" 共 ") + QString::number(fzkm_->RecordCount()) +
                     QStringLiteral(" 条记录"));
}

// Clearing comes before filling so that a failed read leaves an empty grid, not accounts from the
// earlier read. A filtered view becomes the full chart again, as no filter is set on the new read.
void TfrmJcKjFz::RefillKjkmGrid() {
    OpenKjkmQuery();
    ClearGrid(StrGrd_kj);
    SetupKjkmGrid();
    FillKjkmGrid();
}

void TfrmJcKjFz::DefaultFzHints() {
    lblFz1->setText(kFz1Default);
    lblFz2->setText(kFz2Default);
}

// Both tests are needed: a set can be selected in the chooser while dbFile_ is empty, because
// cmbZTSelect empties it when the set's database does not exist. Shows `message` and returns false
// in either case.
bool TfrmJcKjFz::HaveZt(const QString& message) {
    if (cmbZT->currentIndex() < 0 || dbFile_.isEmpty()) {
        ShowWarning(message);
        return false;
    }
    return true;
}

// ---- choosing a set, a kind, an account ----

void TfrmJcKjFz::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !ztList_) {
        return;
    }
    const QString name = cmbZT->currentText().trimmed();
    // The lookup also moves ztList_ to the found record, from which the values below are read. An
    // unknown name leaves the window on its former set.
    if (!LocateSetByName(*ztList_, name)) {
        return;
    }
    dbFile_ = ztList_->AsString(QStringLiteral("dbname")).trimmed();
    const QString kjgs = ztList_->AsString(QStringLiteral("kjgs"));
    lblKjgs->setText(QStringLiteral("( 编码规则：") + kjgs + QStringLiteral(" )"));
    kjgs_ = kjgs.trimmed();
    if (!ZtDbExists(dbFile_, true)) {
        // The empty name is the signal for the rest of the window: the open methods close their
        // queries, and HaveZt turns the commands away.
        dbFile_.clear();
    }
    lblArrow->setVisible(false);
    lblCanUse->setVisible(false);
    lblKjgs->setVisible(true);
    pnl_kj3->setText(QString());
    pnl_fz3->setText(QString());
    lblKj1->setText(QStringLiteral("△将一个或多个会计科目的属性设置为【单位】，"));
    lblKj2->setText(
        QStringLiteral("　则这个或这些科目即可使用右侧【单位】下的所有名称；依此类推。"));
    DefaultFzHints();
    // A new set starts with no kind checked and no account chosen, so the kinds may be picked
    // freely until an account is clicked.
    curFzLb_ = -1;
    rdoGrpFzLb->SetItemIndex(-1);
    rdoGrpFzLb->setEnabled(true);
    RefillKjkmGrid();
    OpenFzkmQuery();
    ClearGrid(StrGrd_fz);
    SetupFzkmGrid();
    FillFzkmGrid();
    if (dbFile_.isEmpty()) {
        pnl_fz3->setText(QString());
    }
    ClearGridSelection(StrGrd_kj);
    ClearGridSelection(StrGrd_fz);
}

// The checked kind is read by the query, the column setup and the fill alike, so it must be set
// before this runs.
void TfrmJcKjFz::rdoGrpFzLbClick() {
    OpenFzkmQuery();
    ClearGrid(StrGrd_fz);
    SetupFzkmGrid();
    FillFzkmGrid();
}

// Checks a kind and loads its items. A negative kind only unchecks the group and leaves the old
// rows standing, so a caller that wants them gone clears the grid itself.
void TfrmJcKjFz::SetFzLb(int kind) {
    rdoGrpFzLb->SetItemIndex(kind);
    if (kind >= 0) {
        rdoGrpFzLbClick();
    }
}

void TfrmJcKjFz::StrGrd_kjClick() {
    // While an account is chosen its attribute dictates the kind, so the radio group is locked.
    // Choosing a set, changing items or ResetKindList unlocks it.
    rdoGrpFzLb->setEnabled(false);
    // The title row is no account.
    const int row = StrGrd_kj->Row() >= 1 ? StrGrd_kj->Row() : -1;
    const QString code = StrGrd_kj->Cells(1, row).trimmed();
    const QString name = StrGrd_kj->Cells(2, row).trimmed();
    const QString attribute = StrGrd_kj->Cells(3, row).trimmed();
    const int kind = FzLbOfKjsxName(attribute);
    // Going from one account to another with the same kind skips the reload and keeps the item
    // rows and cursor. With curFzLb_ at 2, an account of kind 2 changes only the hints, while one
    // of kind 4 reads the items anew.
    if (kind != curFzLb_) {
        // Blanked first because loading a kind writes a new record count; for an account without a
        // kind the strip then stays empty.
        pnl_fz3->setText(QString());
        SetFzLb(kind);
        curFzLb_ = kind;
        if (kind == -1) {
            // SetFzLb(-1) keeps the rows of the previous kind, which this account cannot use, so
            // they are removed here.
            ClearGrid(StrGrd_fz);
        }
    }
    const ClickedAccountHint hint = HintForClickedAccount(code, name, attribute, kind);
    lblArrow->setVisible(hint.canUse);
    lblCanUse->setVisible(hint.canUse);
    lblFz1->setText(hint.fz1);
    lblFz2->setText(hint.fz2);
}

// ---- filters: predicates over the loaded rows ----

void TfrmJcKjFz::btnFilter_kjClick() {
    if (!HaveZt(kChooseValidZt) || !kjkm_ || !kjkm_->IsOpen()) {
        return;
    }
    const SearchFilter filter =
        BuildSearchFilter(QStringLiteral("dm"), QStringLiteral("py"), QStringLiteral("wb"),
                          QStringLiteral("mc"), edtFilter_kj->text());
    if (!filter.IsEmpty()) {
        kjkm_->SetFilter([&](const DbRecord& r) {
            return filter.Matches([&](const QString& field) { return r.Value(field); });
        });
    }
    FillKjkmGrid();
    // The predicate refers to the local `filter`, so it must be gone before this method returns.
    // Clearing it also makes the query whole again for lookups and dialogs, while the grid keeps
    // showing the matches.
    kjkm_->ClearFilter();
}

void TfrmJcKjFz::btnFilter_fzClick() {
    if (!HaveZt(kChooseValidZt) || !fzkm_ || !fzkm_->IsOpen()) {
        return;
    }
    const SearchFilter filter =
        BuildSearchFilter(QString(), QStringLiteral("py"), QStringLiteral("wb"),
                          QStringLiteral("mc"), edtFilter_fz->text());
    if (!filter.IsEmpty()) {
        fzkm_->SetFilter([&](const DbRecord& r) {
            return filter.Matches([&](const QString& field) { return r.Value(field); });
        });
    }
    FillFzkmGrid();
    fzkm_->ClearFilter();
}

// ---- accounts ----

void TfrmJcKjFz::btnAdd_kjClick() {
    if (!HasRight(30, 32) || !HaveZt(kChooseZt)) {
        return;
    }
    JcKm2SRequest request;
    // Mode 0 adds and mode 2 changes, for accounts and for items alike.
    request.mode = 0;
    request.dbFile = dbFile_;
    request.kjgs = kjgs_;
    request.ztName = cmbZT->currentText();
    // The dialog borrows the loaded chart; this window keeps ownership and reads it again only
    // after the dialog has returned.
    request.chart = kjkm_.get();
    const std::optional<JcKm2SResult> result = RunCommandWindowFor<JcKm2SResult>(
        ChartWindows::kJcKm2S, request, QStringLiteral("增加会计科目"));
    if (result && result->saved) {
        StrGrd_kj->setVisible(false);
        RefillKjkmGrid();
        StrGrd_kj->setVisible(true);
        // The cursor goes to the row with the new account's code, wherever the order by code has
        // put it, or to row 1 if the code is not found.
        int row = 1;
        for (int r = 1; r < StrGrd_kj->RowCount(); ++r) {
            if (StrGrd_kj->Cells(1, r) == result->kjdm) {
                row = r;
            }
        }
        StrGrd_kj->setCurrentCell(row, 1);
        StrGrd_kj->scrollToItem(StrGrd_kj->item(row, 1));
    }
}

void TfrmJcKjFz::btnModi_kjClick() {
    if (!HasRight(30, 34) || !HaveZt(kChooseZt)) {
        return;
    }
    const int row = StrGrd_kj->Row();
    const QString code = StrGrd_kj->Cells(1, row).trimmed();
    if (row <= 0 || code.isEmpty() || !kjkm_) {
        return;
    }
    // The grid row cannot serve as the record number, because the grid may still show a filtered
    // list. If a filter leaves only the chart's eighth account, it stands in row 1, so the record
    // is found by its code.
    if (!kjkm_->Locate([&](const DbRecord& r) {
            return r.AsString(QStringLiteral("dm")).trimmed() == code;
        })) {
        return;
    }
    JcKm2SRequest request;
    request.mode = 2;
    request.dbFile = dbFile_;
    request.kjgs = kjgs_;
    request.ztName = cmbZT->currentText();
    request.chart = kjkm_.get();
    // The old values come from the record and not from the grid, which shows the attribute as a
    // name where the dialog needs its number.
    request.old.dm = kjkm_->AsString(QStringLiteral("dm")).trimmed();
    request.old.mc = kjkm_->AsString(QStringLiteral("mc"));
    request.old.bz = kjkm_->AsString(QStringLiteral("bz"));
    request.old.lb = kjkm_->AsInt(QStringLiteral("lb"));
    request.old.fx = kjkm_->AsInt(QStringLiteral("fx"));
    request.old.sx = kjkm_->AsInt(QStringLiteral("sx"));
    request.old.mj = kjkm_->AsBool(QStringLiteral("mj"));
    request.old.hb = kjkm_->AsBool(QStringLiteral("hb"));
    const std::optional<JcKm2SResult> result = RunCommandWindowFor<JcKm2SResult>(
        ChartWindows::kJcKm2S, request, QStringLiteral("修改会计科目"));
    if (result && result->saved) {
        StrGrd_kj->setVisible(false);
        RefillKjkmGrid();
        StrGrd_kj->setVisible(true);
        StrGrd_kj->setCurrentCell(std::min(row, StrGrd_kj->RowCount() - 1), 1);
    }
}

void TfrmJcKjFz::btnDel_kjClick() {
    if (!HasRight(30, 33) || !HaveZt(kChooseZt)) {
        return;
    }
    const int row = StrGrd_kj->Row();
    const QString code = StrGrd_kj->Cells(1, row).trimmed();
    if (row <= 0 || code.isEmpty()) {
        return;
    }
    const QString name = StrGrd_kj->Cells(2, row).trimmed();
    // A non-empty text in column 7 marks the account as a leaf.
    const bool leaf = !StrGrd_kj->Cells(7, row).isEmpty();
    if (!DeleteKjkm(dbFile_, ParseKjgs(kjgs_), code, name, leaf)) {
        return;
    }
    StrGrd_kj->setVisible(false);
    RefillKjkmGrid();
    StrGrd_kj->setVisible(true);
    // Deleting the last of 10 accounts (row 10) leaves 9 records and 10 rows, so the cursor moves
    // to min(10, 9) = 9. Deleting the only account puts it on the blank row 1.
    StrGrd_kj->setCurrentCell(std::min(row, StrGrd_kj->RowCount() - 1), 1);
    ShowInformation(QStringLiteral("删除成功！"));
}

// ---- items ----

void TfrmJcKjFz::btnAdd_fzClick() {
    if (!HasRight(30, 35) || !HaveZt(kChooseValidZt)) {
        return;
    }
    JcFz2SRequest request;
    request.mode = 0;
    request.dbFile = dbFile_;
    request.ztName = cmbZT->currentText();
    const std::optional<JcFz2SResult> result = RunCommandWindowFor<JcFz2SResult>(
        ChartWindows::kJcFz2S, request, QStringLiteral("增加辅助科目"));
    if (result && result->saved) {
        // The account selection is dropped and the list switches to the new item's kind, so that
        // the item is on view whichever kind was shown before.
        ClearGridSelection(StrGrd_kj);
        lblArrow->setVisible(false);
        lblCanUse->setVisible(false);
        // Set to kNoKind and not to the new item's kind, so the next click on an account of that
        // kind loads the items again.
        curFzLb_ = kNoKind;
        rdoGrpFzLb->SetItemIndex(-1);
        SetFzLb(result->kind);
        int row = 1;
        for (int r = 1; r < StrGrd_fz->RowCount(); ++r) {
            // The search runs through to the end, so among equal names the last row wins; with no
            // match the cursor stays on row 1.
            if (StrGrd_fz->Cells(1, r).trimmed() == result->mc) {
                row = r;
            }
        }
        StrGrd_fz->setCurrentCell(std::min(row, StrGrd_fz->RowCount() - 1), 1);
        rdoGrpFzLb->setEnabled(true);
        pnl_fz3->setText(QString());
        DefaultFzHints();
    }
}

void TfrmJcKjFz::btnModi_fzClick() {
    if (!HasRight(30, 37) || !HaveZt(kChooseValidZt)) {
        return;
    }
    const int row = StrGrd_fz->Row();
    // Column 13 carries the item's ID, which identifies the record even where names repeat or a
    // filter has changed the row numbers.
    const QString id = StrGrd_fz->Cells(13, row).trimmed();
    if (row <= 0 || id.isEmpty() || !fzkm_) {
        return;
    }
    if (!fzkm_->Locate([&](const DbRecord& r) { return r.AsString(QStringLiteral("ID")) == id; })) {
        return;
    }
    JcFz2SRequest request;
    request.mode = 2;
    request.dbFile = dbFile_;
    request.ztName = cmbZT->currentText();
    request.oldId = fzkm_->AsString(QStringLiteral("ID"));
    request.oldMc = fzkm_->AsString(QStringLiteral("mc")).trimmed();
    // The old field values are taken back from the grid row, but the kind that tells how to read
    // them comes from the record's bh.
    request.old =
        FzkmFieldsOfGridRow(StrGrd_fz->Rows(row), FzLbOfBh(fzkm_->AsInt(QStringLiteral("bh"))));
    const std::optional<JcFz2SResult> result = RunCommandWindowFor<JcFz2SResult>(
        ChartWindows::kJcFz2S, request, QStringLiteral("修改辅助科目"));
    if (result && result->saved) {
        ShowItemsAfterChange(row);
    }
}

void TfrmJcKjFz::btnDel_fzClick() {
    if (!HasRight(30, 36) || !HaveZt(kChooseValidZt)) {
        return;
    }
    const int row = StrGrd_fz->Row();
    const QString id = StrGrd_fz->Cells(13, row).trimmed();
    if (row <= 0 || id.isEmpty()) {
        return;
    }
    if (!DeleteFzkm(dbFile_, id.toLongLong(), StrGrd_fz->Cells(1, row).trimmed())) {
        return;
    }
    // The list is refreshed before the message appears, so the deleted item is already gone behind
    // it.
    ShowItemsAfterChange(row);
    ShowInformation(QStringLiteral("删除成功！"));
}

// The items grid read again from the set (hidden while it fills).
void TfrmJcKjFz::RefillFzkmGrid() {
    StrGrd_fz->setVisible(false);
    OpenFzkmQuery();
    ClearGrid(StrGrd_fz);
    SetupFzkmGrid();
    FillFzkmGrid();
    StrGrd_fz->setVisible(true);
}

// After an item was changed or deleted: the items grid read again, no account chosen, every
// kind selectable again and the cursor near `row`.
void TfrmJcKjFz::ShowItemsAfterChange(int row) {
    RefillFzkmGrid();
    ClearGridSelection(StrGrd_kj);
    curFzLb_ = kNoKind;
    lblArrow->setVisible(false);
    lblCanUse->setVisible(false);
    // The grid has at least 2 rows after a refill, so the upper bound is never below 1, as clamp
    // requires. After deleting row 7 of 7 there are 6 records and 7 rows, which gives row 6.
    StrGrd_fz->setCurrentCell(std::clamp(row, 1, StrGrd_fz->RowCount() - 1), 1);
    rdoGrpFzLb->setEnabled(true);
    pnl_fz3->setText(QString());
    DefaultFzHints();
}

// ---- the menu 其他快捷 ----

QMenu* TfrmJcKjFz::BuildOtherMenu() {
    // The menu is built afresh at each opening, so its enabled entries match the grid of that
    // moment. On the first call the pointer is null, which delete accepts.
    delete menuOther;
    menuOther = new QMenu(this);
    menuOther->setObjectName(QStringLiteral("JcKjFzOtherMenu"));
    // An entry's place in this list is its case number in JcKjFzMenuClick, and separators count
    // too: they hold 2, 8 and 10. Adding or moving an entry means renumbering the cases there. The
    // place is what tells entries 5 and 7 apart, since their captions are the same.
    const QStringList captions = {
        QStringLiteral("将会计科目导出到外部 Excel 文件"),
        QStringLiteral("将辅助科目导出到外部 Excel 文件"),
        QStringLiteral("-"),
        QStringLiteral("从其他账套导入辅助科目"),
        QStringLiteral("从外部 Excel 文件导入辅助科目"),
        QStringLiteral(".............................的格式说明"),
        QStringLiteral("从外部 Excel 文件导入固定资产"),
        QStringLiteral(".............................的格式说明"),
        QStringLiteral("-"),
        QStringLiteral("批量录入固定资产的信息"),
        QStringLiteral("-"),
        QStringLiteral("设置、或解除某些辅助科目只能被一个会计科目专用"),
    };
    for (int i = 0; i < captions.size(); ++i) {
        // A caption "-" is a separator line: it carries no text (a separator with a text shows
        // the text beside its line) and is never chosen.
        QAction* action = captions.at(i) == QStringLiteral("-")
                              ? menuOther->addSeparator()
                              : menuOther->addAction(captions.at(i));
        action->setData(i);
        connect(action, &QAction::triggered, this, [this, i] { JcKjFzMenuClick(i); });
    }
    menuOther->actions().at(0)->setEnabled(StrGrd_kj->RowCount() > 2);
    return menuOther;
}

void TfrmJcKjFz::btnOtherClick() {
    if (!HaveZt(kChooseZt)) {
        return;
    }
    QMenu* menu = BuildOtherMenu();
    // popup returns at once, so the menu has to outlive this call and is kept in menuOther. The
    // point lies 3 pixels right of the button: x = 635 + 100 + 3 = 738, y = 600 + 33 = 633 in
    // window coordinates.
    menu->popup(mapToGlobal(QPoint(btnOther->x() + btnOther->width() + 3, pnl_bottom->y() + 33)));
}

// Entries that only export or explain return directly. Those that can change items break out of
// the switch and reach ResetKindList at the end; the separators' numbers fall into the default.
void TfrmJcKjFz::JcKjFzMenuClick(int index) {
    if (cmbZT->currentIndex() < 0 || dbFile_.isEmpty()) {
        return;
    }
    const QString setName = cmbZT->currentText();
    switch (index) {
        case 0:
            StringGridToXls(*StrGrd_kj, setName + QStringLiteral("_会计科目.xls"),
                            QStringLiteral("会计科目表"));
            return;
        case 1:
            StringGridToXls(*StrGrd_fz, setName + QStringLiteral("_辅助科目.xls"),
                            QStringLiteral("辅助科目表"));
            return;
        case 3:
            CopyFzkmFromOtherZt();
            break;
        case 4:
            ImportXlsToZt(ChartWindows::kImportFzkmXls);
            break;
        case 5:
            RunCommandWindow(ChartWindows::kFzkmXlsSample, {},
                             QStringLiteral("辅助科目导入的格式说明"));
            return;
        case 6:
            ImportXlsToZt(ChartWindows::kImportGdzcXls);
            break;
        case 7:
            RunCommandWindow(ChartWindows::kGdzcXlsSample, {},
                             QStringLiteral("固定资产导入的格式说明"));
            return;
        case 9:
            RunCommandWindow(ChartWindows::kCardGrid, {}, QStringLiteral("批量录入固定资产的信息"));
            break;
        case 11:
            ShowReservedFzkm();
            break;
        default:
            return;
    }
    // The two fixed-asset entries, 6 and 9, end on kind 5 and the others on kind 4. This happens
    // even if the user cancelled the dialog.
    ResetKindList(index == 9 || index == 6 ? 5 : 4);
}

// Drops the chosen account, unlocks the kinds and loads `kind`. Recording it in curFzLb_ lets a
// click on an account of that kind, coming next, keep the rows just read.
void TfrmJcKjFz::ResetKindList(int kind) {
    ClearGridSelection(StrGrd_kj);
    rdoGrpFzLb->setEnabled(true);
    rdoGrpFzLb->SetItemIndex(-1);
    SetFzLb(kind);
    curFzLb_ = kind;
    lblArrow->setVisible(false);
    lblCanUse->setVisible(false);
    pnl_fz3->setText(QString());
    DefaultFzHints();
}

void TfrmJcKjFz::ImportXlsToZt(const QString& windowClass) {
    if (!HasRight(30, 35) || !HaveZt(kChooseValidZt)) {
        return;
    }
    const QString xlsFile = chooseImportFile ? chooseImportFile(this) : QString();
    if (xlsFile.isEmpty()) {
        return;
    }
    pnl_fz3->setText(QString());
    lblLoading->setText(QStringLiteral("正在导入……"));
    lblLoading->setVisible(true);
    // Painted at once, because the import starts in the next statement and an ordinary update
    // would wait for the event loop.
    lblLoading->repaint();
    RunCommandWindow(windowClass, FzkmXlsImportRequest{dbFile_, cmbZT->currentText(), xlsFile},
                     windowClass == ChartWindows::kImportGdzcXls
                         ? QStringLiteral("从外部 Excel 文件导入固定资产")
                         : QStringLiteral("从外部 Excel 文件导入辅助科目"));
    lblLoading->setVisible(false);
    // The import window's result is not looked at, so the items are read again whether or not it
    // added some.
    RefillFzkmGrid();
}

void TfrmJcKjFz::CopyFzkmFromOtherZt() {
    if (!HasRight(30, 35) || !HaveZt(kChooseValidZt)) {
        return;
    }
    const std::optional<JcFz2FrmQtZTResult> result = RunCommandWindowFor<JcFz2FrmQtZTResult>(
        ChartWindows::kJcFz2FrmQtZT, JcFz2FrmQtZTRequest{dbFile_, cmbZT->currentText()},
        QStringLiteral("从其他账套导入辅助科目"));
    // Closing the window without an import leaves the items as they were.
    if (result && result->imported) {
        RefillFzkmGrid();
    }
}

// Collects one line for each account that carries an attribute (sx above 0). The lines come from
// the loaded query, not the grid, so accounts hidden by a filter are included.
void TfrmJcKjFz::ShowReservedFzkm() {
    JcKjFzFiltRequest request;
    request.dbFile = dbFile_;
    if (kjkm_) {
        for (int n = 1; n <= kjkm_->RecordCount(); ++n) {
            const DbRecord r = kjkm_->RecordAt(n);
            const int sx = r.AsInt(QStringLiteral("sx"));
            if (sx > 0) {
                request.accountLines << ReservedKjkmLine(r.AsString(QStringLiteral("dm")),
                                                         r.AsString(QStringLiteral("mc")), sx);
            }
        }
    }
    const std::optional<JcKjFzFiltResult> result = RunCommandWindowFor<JcKjFzFiltResult>(
        ChartWindows::kJcKjFzFilt, request,
        QStringLiteral("设置、或解除某些辅助科目只能被一个会计科目专用"));
    if (result && result->changedKind >= 0) {
        SetFzLb(result->changedKind);
    }
}

void TfrmJcKjFz::sTxtMemoClick() {
    TfrmJcKjFzHow how(this);
    // Lines the window up with this one's lower left corner. With this window at y = 100 and 720
    // high, an explanation 300 high goes to 100 + 720 - 300 = 520.
    how.move(x(), y() + height() - how.height());
    KeyWindow::Run(how);
}
