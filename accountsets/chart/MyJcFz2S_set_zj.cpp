/*
 * Edits the fixed-asset rows of one account set in a grid and shows the figures of a single asset
 * in a small read-only dialog. Choosing a set in the combo box loads its rows, typing and the two
 * pickers change cells, and saving checks the whole grid before writing it. An empty SetZjDbName
 * means that no set is open, and the grid keys, saving and the export all stop on it. While
 * filling_ is true the window itself is writing cells, so the change handler doesn't mark the row
 * as typed. The window's event filter sees keys from both the grid and its cell editors.
 */
#include "accountsets/chart/MyJcFz2S_set_zj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "accountsets/chart/ChartRequests.h"
#include "accountsets/chart/ZjCardCore.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/app/ZtChooserCore.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/text/Rounding.h"
#include "core/workbook/GridExportWindow.h"

namespace {

// The cell editors: none in the account and item columns (they are picked, never typed), the
// number filter in the year, month and amount columns; the amounts shown as "%12.2n".
class ZjDelegate : public QStyledItemDelegate {
public:
    // `keys` is the object whose eventFilter receives the key events of every line editor opened
    // here; the grid window passes itself.
    ZjDelegate(QObject* keys, QObject* parent) : QStyledItemDelegate(parent), keys_(keys) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // A null editor keeps typing out of these two columns, so their text changes through
        // loading, PickAccount, PickItem or the Delete key.
        if (index.column() == kZjKmText || index.column() == kZjFzText) {
            return nullptr;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            int decimals = 0;
            const int kind = ZjNumberKind(index.column(), &decimals);
            // Columns for which ZjNumberKind gives no positive kind keep a plain editor that takes
            // free text.
            if (kind > 0) {
                KeyFilter::InstallNumber(edit, kind, decimals);
            }
            // Qt calls the filter installed last first, so the window sees a key before any filter
            // installed above.
            edit->installEventFilter(keys_);
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
        if ((index.column() == kZjPerPer || index.column() == kZjResiV) && index.row() > 0) {
            bool ok = false;
            const double v = option->text.trimmed().toDouble(&ok);
            if (ok) {
                option->text = FormatAmount(v).trimmed();
            }
        }
    }

private:
    // Not owned. The delegate is a child of the grid and the grid a child of this object, so the
    // pointer stays valid as long as the delegate lives.
    QObject* keys_;
};

const QStringList kMemo{
    QStringLiteral(
        "●若需要自动计提折旧，则：起止折旧年月、月折旧额、折旧费计入科目　这三类信息必须录入完整；　　◆◆◆◆◆其他的列都可以不填。"),
    QStringLiteral(
        "●自动折旧时，起、和止的这两个月份也都会被计提折旧；月折旧额表示：1个计量单位1个月的折旧额。"),
    QStringLiteral(
        "●如果不想让某个资产计提折旧，只要将月折旧额录入为 0 即可；资产的数量、单价、金额：在[初始余额录入]或平时的[凭证输入]中增、减。"),
    QStringLiteral("●对于已经计提折旧过的旧资产，起止折旧年月不要包含以前计提过折旧的年月。")};

}  // namespace

// ---- the F6 dialog ----

TfrmJcFz2S_dsp_gdzc::TfrmJcFz2S_dsp_gdzc(const QString& dbFile, const QString& year,
                                         const QString& month, const QString& mc, const QString& id,
                                         QWidget* parent)
    : QDialog(parent), dbFile_(dbFile), year_(year), month_(month), mc_(mc), id_(id) {
    // The constructor only builds the controls; the heading and the lines stay empty until
    // FormShow is called.
    setObjectName(QStringLiteral("frmJcFz2S_dsp_gdzc"));
    setWindowTitle(QStringLiteral("固定资产信息"));
    resize(460, 380);
    lblGdzc_mc_ym = new QLabel(this);
    lblGdzc_mc_ym->setObjectName(QStringLiteral("lblGdzc_mc_ym"));
    lblGdzc_mc_ym->setGeometry(16, 10, 430, 28);
    lblGdzc_mc_ym->setStyleSheet(QStringLiteral("color: green;"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(16, 44, 430, 290);
    lblESC = new QLabel(QStringLiteral("ESC 退出"), this);
    lblESC->setObjectName(QStringLiteral("lblESC"));
    lblESC->setGeometry(370, 344, 80, 24);
}

// An ordinary method, not a Qt event, so the caller must run it before showing the dialog. After a
// failed read the error is reported and the dialog still gets whatever lines were collected.
void TfrmJcFz2S_dsp_gdzc::FormShow() {
    lblGdzc_mc_ym->setText(DspGdzcHeading(year_, month_, mc_));
    QStringList lines;
    QString error;
    if (!DspGdzcLines(dbFile_, year_, month_, id_, &lines, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
    }
    Memo1->setPlainText(lines.join(u'\n'));
}

// ---- the card grid ----

TfrmJcFz2S_set_zj::TfrmJcFz2S_set_zj(QWidget* parent)
    : QDialog(parent), lists_(std::make_unique<ZjLists>()) {
    // The order matters: WireForm connects widgets that BuildForm creates, and FormShow fills a
    // grid whose change handler is already connected, which is why its writes run under filling_.
    BuildForm();
    WireForm();
    FormShow();
}

// Layout: the title, the chooser, the grid, the explanation and the buttons.
void TfrmJcFz2S_set_zj::BuildForm() {
    setObjectName(QStringLiteral("frmJcFz2S_set_zj"));
    setWindowTitle(QStringLiteral("录入固定资产信息"));
    // The child widgets don't exist yet, though resizeEvent uses them. Qt holds back the resize
    // event of a hidden window until it is shown, and by then they have been built.
    resize(1200, 700);

    lblTitle = new QLabel(QStringLiteral("录入固定资产信息"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(10, 6, 1180, 32);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    lblTitle->setFont(font);

    cmbZT = new QComboBox(this);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    cmbZT->setGeometry(10, 44, 300, 28);
    Label1 = new QLabel(QStringLiteral("▲先在[辅助科目设置]里增加资产名称，才会出现在本表"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(330, 44, 400, 28);
    chkLockToMC = new QCheckBox(QStringLiteral("锁定名称列不滚动"), this);
    chkLockToMC->setObjectName(QStringLiteral("chkLockToMC"));
    chkLockToMC->setGeometry(740, 44, 160, 28);
    lblF5 = new QLabel(QStringLiteral("按 F5 可以选择：折旧费计入的会计科目、辅助科目"), this);
    lblF5->setObjectName(QStringLiteral("lblF5"));
    lblF5->setGeometry(10, 76, 600, 24);
    lblF5->setStyleSheet(QStringLiteral("color: red;"));

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(10, 104, 1180, 430);
    StringGrid1->setToolTip(QStringLiteral("按 F6 可以显示当前行固定资产数量等信息"));
    StringGrid1->setItemDelegate(new ZjDelegate(this, StringGrid1));
    // The grid's own keys reach the same eventFilter as those of the cell editors; comparing
    // `watched` with StringGrid1 tells the two apart.
    StringGrid1->installEventFilter(this);
    // Enter moves on at its release in the grid or a cell's editor, the keys a fast hand types
    // before the release going to the cell moved to.
    KeyMoves::OnRelease(StringGrid1, KeyMoves::Keys::Enter, [this](int) { GridEnterReleased(); });

    pnl_memo = new QWidget(this);
    pnl_memo->setObjectName(QStringLiteral("pnl_memo"));
    pnl_memo->setGeometry(10, 540, 1180, 110);
    Memo1 = new QPlainTextEdit(pnl_memo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(0, 0, 1180, 110);
    Memo1->setStyleSheet(QStringLiteral("color: green;"));

    btnToXLS = new QPushButton(QStringLiteral("导出到 Excel"), this);
    btnToXLS->setObjectName(QStringLiteral("btnToXLS"));
    btnToXLS->setGeometry(10, 660, 120, 30);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(980, 660, 100, 30);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(1090, 660, 100, 30);
    // Push buttons in a QDialog are auto-default, so without this an Enter meant for the grid
    // could click one of them.
    for (QPushButton* b : {btnToXLS, btnSave, btnCancel}) {
        b->setAutoDefault(false);
    }
}

// Wiring: the handlers and the marking of typed rows.
void TfrmJcFz2S_set_zj::WireForm() {
    // `activated` fires only on a choice by the user, so the setCurrentIndex(-1) in FormShow
    // doesn't start a load.
    connect(cmbZT, &QComboBox::activated, this, [this](int) { cmbZTSelect(); });
    connect(chkLockToMC, &QCheckBox::clicked, this, [this] { chkLockToMCClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // A typed change marks its row (the hidden state columns are written by the window).
        if (!filling_ && item->row() > 0 && item->column() >= kZjMc) {
            MarkRow(item->row());
        }
    });
}

TfrmJcFz2S_set_zj::~TfrmJcFz2S_set_zj() {
    // FormClose: the lists and the pickers go with the window.
    CloseQuery(ztList_);
    FreeSelectKm2();
    FreeSelect2();
}

// Gives 0 while no list of sets is open; the command registry asks for this number through
// chooserRows.
int TfrmJcFz2S_set_zj::ZtCount() const {
    return ztList_ ? ztList_->RecordCount() : 0;
}

// FormResize: a window at least as large as its design stretches the grid and the
// explanations and keeps the buttons at the right and bottom; a smaller one keeps its layout.
void TfrmJcFz2S_set_zj::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    constexpr int kDesignWidth = 1200;
    constexpr int kDesignHeight = 700;
    // Width and height are handled separately, so a wide but low window still stretches sideways.
    // At width 1300 the grid becomes 1280 wide, 取消 moves to x 1190 and 保存 to 1080; at 1200 the
    // sums give the 1090 and 980 of BuildForm.
    if (width() >= kDesignWidth) {
        const int w = width() - 20;
        lblTitle->setGeometry(10, 6, w, 32);
        StringGrid1->resize(w, StringGrid1->height());
        pnl_memo->resize(w, pnl_memo->height());
        Memo1->resize(w, pnl_memo->height());
        btnCancel->move(width() - 10 - btnCancel->width(), btnCancel->y());
        btnSave->move(btnCancel->x() - 10 - btnSave->width(), btnSave->y());
    }
    if (height() >= kDesignHeight) {
        // Worked from the bottom up, since each position depends on the one below. At height 800
        // the buttons go to 760, the 110-high panel to 640, and the grid, starting at 104, becomes
        // 530 high. The panel must move before the grid's height is taken from it.
        const int buttonsY = height() - 40;
        for (QPushButton* b : {btnToXLS, btnSave, btnCancel}) {
            b->move(b->x(), buttonsY);
        }
        pnl_memo->move(pnl_memo->x(), buttonsY - 10 - pnl_memo->height());
        StringGrid1->resize(StringGrid1->width(), pnl_memo->y() - 6 - StringGrid1->y());
    }
}

void TfrmJcFz2S_set_zj::FormShow() {
    Memo1->setPlainText(kMemo.join(u'\n'));
    SetZjDbName.clear();
    FillZtComboBox(ztList_, cmbZT, true);
    // Nothing is preselected, so the user has to choose a set before any row is loaded.
    cmbZT->setCurrentIndex(-1);
    SetupZjGrid();
    ClearZjGrid();
    chkLockToMC->setChecked(true);
    // setChecked doesn't emit `clicked`, so the handler is called directly to apply the fixed
    // columns.
    chkLockToMCClick();
}

void TfrmJcFz2S_set_zj::SetupZjGrid() {
    filling_ = true;
    StringGrid1->SetColCount(kZjColCount);
    // One title row and one blank data row is the smallest grid this window uses; ClearZjGrid and
    // FillZjGrid keep to the same minimum.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetRows(0, ZjTitles());
    const std::vector<int> widths = ZjWidths();
    for (int c = 0; c < kZjColCount; ++c) {
        // A negative entry in ZjWidths marks a hidden column; its width is raised to 0 and the
        // column is hidden on the next line.
        StringGrid1->SetColWidths(c, std::max(0, widths[static_cast<size_t>(c)]));
        StringGrid1->setColumnHidden(c, widths[static_cast<size_t>(c)] < 0);
    }
    StringGrid1->SetDefaultRowHeight(30);
    StringGrid1->SetEditing(true);
    filling_ = false;
}

// Cutting the grid to two rows drops all the data rows but the first, which is then blanked cell
// by cell. The titles in row 0 stay.
void TfrmJcFz2S_set_zj::ClearZjGrid() {
    filling_ = true;
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < kZjColCount; ++c) {
        StringGrid1->SetCells(c, 1, QString());
    }
    filling_ = false;
}

void TfrmJcFz2S_set_zj::chkLockToMCClick() {
    // SetFixedCols takes a count, not an index, so kZjMc + 1 is what includes the name column
    // itself. Unlocked, only the first column stays fixed.
    StringGrid1->SetFixedCols(chkLockToMC->isChecked() ? kZjMc + 1 : 1);
}

void TfrmJcFz2S_set_zj::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !ztList_) {
        return;
    }
    // The set is found by its trimmed name, and the first match wins if two sets share one.
    // Records are counted from 1.
    const QString name = cmbZT->currentText().trimmed();
    SetZjDbName.clear();
    for (int n = 1; n <= ztList_->RecordCount(); ++n) {
        const DbRecord r = ztList_->RecordAt(n);
        if (r.AsString(QStringLiteral("mc")).trimmed() == name) {
            SetZjDbName = r.AsString(QStringLiteral("dbname")).trimmed();
            SetZjJzYear = r.AsString(QStringLiteral("jzYear"));
            SetZjJzMonth = r.AsString(QStringLiteral("jzMonth"));
            break;
        }
    }
    // A set whose database isn't found is treated as no set at all, so the grid stays blank and
    // its keys do nothing.
    if (!SetZjDbName.isEmpty() && !ZtDbExists(SetZjDbName, true)) {
        SetZjDbName.clear();
    }
    // Cleared before loading, so rows of the previous set can't remain under the new name when the
    // read fails or no set is open.
    ClearZjGrid();
    if (!SetZjDbName.isEmpty()) {
        FillZjGrid();
    }
    // The account picker keeps state between calls, so it is told to query again now that the
    // choice of set has changed.
    SelectKm2State().Requery = true;
}

void TfrmJcFz2S_set_zj::FillZjGrid() {
    std::vector<QStringList> rows;
    QString error;
    // The same call also fills lists_, which ValidateZjGrid later checks the rows against, so rows
    // and lists come from one set.
    if (!ReadZjRows(SetZjDbName, &rows, lists_.get(), &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
        return;
    }
    filling_ = true;
    StringGrid1->setUpdatesEnabled(false);
    // The title row adds one, so 5 records need 6 rows, while 0 records still leave the blank row.
    // rows[i] goes to grid row i + 1.
    StringGrid1->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        StringGrid1->SetRows(static_cast<int>(i + 1), rows[i]);
    }
    StringGrid1->setUpdatesEnabled(true);
    filling_ = false;
}

// Index 0 of the result is grid row 1, so callers use row - 1. Short rows are padded, which makes
// every column constant below kZjColCount a valid index.
std::vector<QStringList> TfrmJcFz2S_set_zj::GridRows() const {
    std::vector<QStringList> rows;
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        QStringList cells = StringGrid1->Rows(r);
        while (cells.size() < kZjColCount) {
            cells << QString();
        }
        rows.push_back(cells);
    }
    return rows;
}

// Writing under filling_ bypasses the change handler, so the row ends up with exactly the mark
// that `cells` carries.
void TfrmJcFz2S_set_zj::PutRow(int row, const QStringList& cells) {
    filling_ = true;
    StringGrid1->SetRows(row, cells);
    filling_ = false;
}

// Both the id and the name must be filled. The blank row of an empty grid fails this, so the
// pickers and the Delete handling in GridKey never run on it.
bool TfrmJcFz2S_set_zj::RowActive(int row) const {
    return row > 0 && !StringGrid1->Cells(kZjId, row).trimmed().isEmpty() &&
           !StringGrid1->Cells(kZjMc, row).trimmed().isEmpty();
}

void TfrmJcFz2S_set_zj::MarkRow(int row) {
    filling_ = true;
    StringGrid1->SetCells(kZjMark, row, QStringLiteral("*"));
    filling_ = false;
}

bool TfrmJcFz2S_set_zj::ValidateZjGrid() {
    if (SetZjDbName.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return false;
    }
    std::vector<QStringList> rows = GridRows();
    int failed = 0;
    // The check works on a copy and may change the kZjKjsx values in it. The loop below copies
    // those changes back to the grid, even when the check fails.
    const bool ok = ValidateZjRows(rows, *lists_, &failed);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (StringGrid1->Cells(kZjKjsx, static_cast<int>(i + 1)) != rows[i][kZjKjsx]) {
            filling_ = true;
            StringGrid1->SetCells(kZjKjsx, static_cast<int>(i + 1), rows[i][kZjKjsx]);
            filling_ = false;
        }
    }
    // `failed` is a grid row number, already counting the title row; 0 means there is no row to
    // point at. The cursor goes to the account column of that row.
    if (failed > 0) {
        StringGrid1->SetRow(failed);
        StringGrid1->SetCol(kZjKmText);
    }
    return ok;
}

void TfrmJcFz2S_set_zj::btnSaveClick() {
    if (!ValidateZjGrid()) {
        return;
    }
    int written = 0;
    QString error;
    // GridRows is read again here, after validation, so that the kZjKjsx values just put back into
    // the grid are the ones saved. A failed save leaves the grid as it is, and the user can try
    // again.
    if (!SaveZjRows(SetZjDbName, GridRows(), &written, &error)) {
        ShowError(DbFailureText(QStringLiteral("保存失败！固定资产信息没有写入账套。"), error));
        return;
    }
    ShowInformation(QStringLiteral("保存完毕！"));
}

void TfrmJcFz2S_set_zj::btnToXLSClick() {
    if (SetZjDbName.isEmpty()) {
        return;
    }
    (void)StringGridToXls(*StringGrid1,
                          cmbZT->currentText().trimmed() + QStringLiteral("_固定资产信息表.xls"),
                          QString());
}

// `row` must be a data row, as it indexes GridRows with row - 1; GridKey ensures this through
// RowActive. The grid changes only if the picker was confirmed and ZjTakeAccount accepts the
// account.
void TfrmJcFz2S_set_zj::PickAccount(int row) {
    const SelectKm2Result chosen = RunSelectKm2({SetZjDbName, cmbZT->currentText()});
    if (!chosen.confirmed) {
        return;
    }
    QStringList cells = GridRows()[static_cast<size_t>(row - 1)];
    if (ZjTakeAccount(cells, chosen.Text(QStringLiteral("dm")).trimmed(),
                      chosen.Text(QStringLiteral("mc")).trimmed(),
                      QString::number(static_cast<int>(chosen.Number(QStringLiteral("sx")))),
                      static_cast<int>(chosen.Number(QStringLiteral("lb"))))) {
        PutRow(row, cells);
    }
}

void TfrmJcFz2S_set_zj::PickItem(int row) {
    const QString sx = StringGrid1->Cells(kZjKjsx, row).trimmed();
    // The row's kZjKjsx decides whether an item can be chosen; when it is blank or "0" no picker
    // opens.
    if (sx.isEmpty() || sx == QStringLiteral("0")) {
        return;
    }
    if (Select2Running()) {
        return;  // the picker this window was opened from: it keeps its set and list
    }
    // A picker kept from another set would offer that set's items, so it has to be released first.
    // If it can't be, the pick is dropped and the row stays unchanged.
    if (KeptSelect2() && Select2ListDbFile() != SetZjDbName && !ReleaseSelect2()) {
        return;
    }
    Select2Request request;
    request.Key = QStringLiteral("fzkm_zj");
    request.ZtName = cmbZT->currentText();
    request.DbFile = SetZjDbName;
    request.Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
    request.Param1 = ZjItemKind(sx);
    request.Param2 = StringGrid1->Cells(kZjKjdm, row);
    request.SxField.clear();
    const Select2Result chosen = RunSelect2(request);
    if (!chosen.confirmed) {
        return;
    }
    QStringList cells = GridRows()[static_cast<size_t>(row - 1)];
    ZjTakeItem(cells, QString::number(chosen.Number(QStringLiteral("id"))),
               QString::number(static_cast<int>(chosen.Number(QStringLiteral("sx")))),
               chosen.Text(QStringLiteral("mc")));
    PutRow(row, cells);
}

// Returning true consumes the key; false lets the grid go on handling it. F6 is tested before
// RowActive because it needs only an id, not a name.
bool TfrmJcFz2S_set_zj::GridKey(int key) {
    if (SetZjDbName.isEmpty()) {
        return false;
    }
    const int row = StringGrid1->Row();
    const int col = StringGrid1->Col();
    if (key == Qt::Key_F6) {
        if (row > 0 && !StringGrid1->Cells(kZjId, row).trimmed().isEmpty()) {
            TfrmJcFz2S_dsp_gdzc figures(SetZjDbName, SetZjJzYear, SetZjJzMonth,
                                        StringGrid1->Cells(kZjMc, row),
                                        StringGrid1->Cells(kZjId, row));
            figures.FormShow();
            KeyWindow::Run(figures);
        }
        return true;
    }
    if (!RowActive(row)) {
        return false;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Delete) {
        QStringList cells = GridRows()[static_cast<size_t>(row - 1)];
        ZjDeleteKey(cells, col);
        PutRow(row, cells);
        // The two picked columns have no editor, so the key ends here; in other columns it also
        // goes on to the grid.
        return col == kZjKmText || col == kZjFzText;
    }
    // F5 opens the picker at any time, Enter only on an empty cell. On a filled cell Enter falls
    // through, and its release moves the cursor on.
    if (col == kZjKmText &&
        (key == Qt::Key_F5 || (enter && StringGrid1->Cells(kZjKmText, row).isEmpty()))) {
        PickAccount(row);
        return true;
    }
    if (col == kZjFzText &&
        (key == Qt::Key_F5 || (enter && StringGrid1->Cells(kZjFzText, row).isEmpty()))) {
        PickItem(row);
        return true;
    }
    return false;
}

// Enter goes down within the two picked columns, so one column can be filled row after row, and to
// the right elsewhere. From the last column it continues at kZjDwmc of the next row. On the last
// row there is nowhere further down, so the cursor stays.
void TfrmJcFz2S_set_zj::GridEnterReleased() {
    if (SetZjDbName.isEmpty()) {
        return;
    }
    const int row = StringGrid1->Row();
    const int col = StringGrid1->Col();
    const int last = kZjColCount - 1;
    if (col < last) {
        if (col == kZjKmText || col == kZjFzText) {
            if (row + 1 < StringGrid1->RowCount()) {
                StringGrid1->SetRow(row + 1);
            }
        } else {
            StringGrid1->SetCol(col + 1);
        }
    } else if (row + 1 < StringGrid1->RowCount()) {
        StringGrid1->SetRow(row + 1);
        StringGrid1->SetCol(kZjDwmc);
    }
}

bool TfrmJcFz2S_set_zj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        // Only keys from a cell editor count here. Enter is left out because it doesn't edit, and
        // keys that yield no text, such as the arrows, don't mark the row.
        if (watched != StringGrid1 && k != Qt::Key_Return && k != Qt::Key_Enter &&
            !SetZjDbName.isEmpty() && StringGrid1->Row() > 0 && !key->text().isEmpty()) {
            MarkRow(StringGrid1->Row());  // a key typed into a cell marks its row
        }
        if (k == Qt::Key_F5 || k == Qt::Key_F6 || k == Qt::Key_Delete || k == Qt::Key_Return ||
            k == Qt::Key_Enter) {
            const bool inEditor = watched != StringGrid1;
            if (k == Qt::Key_Delete && inEditor) {
                // The cell editor deletes its text; the row is marked by the change.
                return false;
            }
            if (GridKey(k)) {
                return true;
            }
        }
    }
    // Keys that GridKey didn't consume and all other events take the normal path, so editing and
    // navigation keep working.
    return QDialog::eventFilter(watched, event);
}

// The window takes no request and returns no result, hence the empty prepare and result. The cast
// in chooserRows relies on being given a window made by the create function beside it.
void RegisterCardGridWindow() {
    RegisterCommandWindow(
        ChartWindows::kCardGrid,
        {
            .create =
                [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmJcFz2S_set_zj>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmJcFz2S_set_zj&>(window).ZtCount(); },
            .prepare = {},
            .result = {},
        });
}
