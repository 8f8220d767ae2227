/*
 * Keeps the voucher document doc_ and the window's fields in step. A command first copies the
 * typed header into the document with PullHeader, lets the document do the work, and then has
 * ShowDocument write header, lines, signers, totals and control states back. During those writes
 * syncing_ is set, so the spinners' handlers do not take them for input by the operator. An
 * account set has to be chosen first; until one is open the entry and navigation controls stay
 * disabled. Leaving the set or the window with unsaved changes asks first.
 */
#include "vouchers/entry/MyPzSr.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

#include "core/app/FreePickers.h"
#include "core/app/ZtChooser.h"
#include "core/base/Codes.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "core/text/Rounding.h"
#include "vouchers/entry/MyPzSrPrivate.h"
#include "vouchers/entry/PzSrLinks.h"

// The wiring of the voucher entry window: its creation, the document shown on the screen, the
// account set, the header and the navigation, and the commands of its buttons.  The layout is
// in MyPzSrLayout.cpp, the grid's keys in MyPzSrGridKeys.cpp, the 其他快捷 menu in MyPzSrMenu.cpp.

bool& PzSrIsDemo = DemoSwitch();

using namespace PzSrWindow;

namespace {

const QString kYmHint =
    QStringLiteral("此处年、月的变化规律，请见 [基础设置－－期末处理] 界面上的说明");
constexpr int kHelpTopic = 5;

}  // namespace

// The widgets must exist before WireForm connects them and installs filters on them. The settings
// go into the document before the grid, the control states, the totals and the line info are set
// up from it at the end.
TfrmPzSr::TfrmPzSr(QWidget* parent) : QDialog(parent) {
    BuildForm();
    WireForm();
    // The timer is a member as well as a child. Members are destroyed before the QObject base
    // deletes its children, and the timer leaves the child list as it goes, so it is not deleted
    // twice.
    tipTimer_.setParent(this);  // found by name: the tip's rest is waited on, not timed
    tipTimer_.setObjectName(QStringLiteral("tipTimer"));
    tipTimer_.setSingleShot(true);
    tipTimer_.setInterval(kTipRestMs);
    connect(&tipTimer_, &QTimer::timeout, this, &TfrmPzSr::ShowPendingTips);
    // A picker that changed the chart or the items says so; the document reads them again.
    chartListening_ =
        ListenForChartChanges([this](ChartChange change) { doc_.ChartChanged(change); });
    // The window as it opens: the hints, the size on a small screen, the spinners on today's
    // month, an empty header, the account sets to choose from, the settings of cw.ini, the grid.
    edtY->setToolTip(kYmHint);
    edtM->setToolTip(kYmHint);
    lblIsAuto->hide();
    if (QScreen* screen = QApplication::primaryScreen();
        screen && screen->geometry().width() <= 800) {
        setWindowState(Qt::WindowMaximized);
    }
    UpDownY->setRange(1972, 3000);
    UpDownY->setValue(QDate::currentDate().year());
    UpDownM->setRange(1, 12);
    UpDownM->setValue(QDate::currentDate().month());
    // The spinners are already wired, so giving them range and value has written year and month
    // into the edits. Clearing must come after that for the header to open empty.
    for (QLineEdit* edit : {edtY, edtM, edtD, edtPzh, edtFjs}) {
        edit->clear();
    }
    for (QLabel* label : {lblZG, lblJZ, lblSH, lblZD}) {
        label->clear();
    }
    FillZtComboBox(qryZtList, cmbZT, false);
    // Filling the list must not leave a set preselected, since SetOpen goes by the chosen index.
    cmbZT->setCurrentIndex(-1);
    iniName_ = GetCwIniName();
    bool ok = false;
    imeChn_ = IniReadString(iniName_, QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                            QStringLiteral("0"))
                  .trimmed()
                  .toInt(&ok);
    if (!ok) {
        imeChn_ = 0;
    }
    doc_.SetSettings(ReadVoucherSettings(iniName_));
    InitVoucherGrid();
    SetPzEditMode();
    UpdatePzTotals();
    ShowLineInfo();
    ShowColumnHint();
}

TfrmPzSr::~TfrmPzSr() {
    FreeDialogs();
}

void TfrmPzSr::WireForm() {
    // activated reports choices made by the operator only, so setting the index in code does not
    // open a set.
    connect(cmbZT, &QComboBox::activated, this, [this](int) { cmbZTSelect(); });
    connect(btnFirst, &QPushButton::clicked, this, &TfrmPzSr::btnFirstClick);
    connect(btnPre, &QPushButton::clicked, this, &TfrmPzSr::btnPreClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmPzSr::btnNextClick);
    connect(btnLast, &QPushButton::clicked, this, &TfrmPzSr::btnLastClick);
    connect(btnAdd1, &QPushButton::clicked, this, &TfrmPzSr::btnAdd1Click);
    connect(btnDel1, &QPushButton::clicked, this, &TfrmPzSr::btnDel1Click);
    connect(btnModi, &QPushButton::clicked, this, &TfrmPzSr::btnModiClick);
    connect(btnAdd2, &QPushButton::clicked, this, &TfrmPzSr::btnAdd2Click);
    connect(btnDel2, &QPushButton::clicked, this, &TfrmPzSr::btnDel2Click);
    connect(btnSave, &QPushButton::clicked, this, &TfrmPzSr::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPzSr::btnCancelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmPzSr::btnHelpClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmPzSr::btnCloseClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPzSr::btnPrintClick);
    connect(btnOther, &QPushButton::clicked, this, &TfrmPzSr::btnOtherClick);
    connect(UpDownY, &QSpinBox::valueChanged, this, [this](int value) {
        // A change made by PushHeader stops here: the edit already holds its text, and going on
        // would open a voucher query in the middle of writing the header. Otherwise the edit is
        // set first, because PullHeader reads it and the query then goes by the document's header.
        if (syncing_) {
            return;
        }
        edtY->setText(QString::number(value));
        PullHeader();
        UpDownYMouseUp();
    });
    connect(UpDownM, &QSpinBox::valueChanged, this, [this](int value) {
        if (syncing_) {
            return;
        }
        edtM->setText(QString::number(value));
        PullHeader();
        UpDownMClick();
    });

    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallByKind(edtM, kCharDigits);
    KeyFilter::InstallByKind(edtD, kCharDigits);
    KeyFilter::InstallByKind(edtPzh, kCharDigits);
    KeyFilter::InstallByKind(edtFjs, kCharDigits);
    for (QLineEdit* edit : {edtY, edtM, edtD, edtPzh, edtFjs}) {
        edit->installEventFilter(this);
        // textEdited is sent for typing but not for setText, so header texts written from the
        // document are not read straight back.
        connect(edit, &QLineEdit::textEdited, this, [this] { PullHeader(); });
    }
    lblModiZD->installEventFilter(this);
    // Both are watched because key events reach the grid itself while mouse events reach its
    // viewport.
    StringGrid1->installEventFilter(this);
    StringGrid1->viewport()->installEventFilter(this);
    // Enter moves on at its release in the grid (and its editor); Enter, Down and Up in the
    // header fields.  The keys a fast hand types before that release go where it moves.
    KeyMoves::OnRelease(StringGrid1, KeyMoves::Keys::Enter,
                        [this](int key) { StringGrid1KeyUp(key); });
    for (QLineEdit* edit : {edtY, edtM, edtD, edtPzh, edtFjs}) {
        KeyMoves::OnRelease(edit, KeyMoves::Keys::EnterUpDown,
                            [this, edit](int key) { HeaderKeyUp(edit, key); });
    }
}

int TfrmPzSr::ZtListCount() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

// The index alone is not enough: when the chosen set's database is not found, the combo box still
// shows the set but the document is given an empty file name.
bool TfrmPzSr::SetOpen() const {
    return cmbZT->currentIndex() >= 0 && !doc_.SetInfo().dbFile.isEmpty();
}

// Holds the cursor row within the document's lines: row 7 of 5 lines gives 5, and the header row 0
// gives 1. With no lines it still answers 1, so a caller must compare with LineCount where that
// matters, as ShowLineInfo does.
int TfrmPzSr::GridRow() const {
    return std::clamp(StringGrid1->Row(), 1, std::max(1, doc_.LineCount()));
}

int TfrmPzSr::GridCol() const {
    return StringGrid1->Col();
}

// ---- the document on the screen ----

void TfrmPzSr::PullHeader() {
    // Takes the texts as typed, without checking that they are numbers. It has to run before a
    // command that ends in ShowDocument, which would otherwise overwrite fresh typing with the
    // document's older header.
    VoucherHeader& h = doc_.Header();
    h.year = edtY->text();
    h.month = edtM->text();
    h.day = edtD->text();
    h.pzh = edtPzh->text();
    h.fjs = edtFjs->text();
}

void TfrmPzSr::PushHeader() {
    const VoucherHeader& h = doc_.Header();
    const bool wasSyncing = std::exchange(syncing_, true);
    edtY->setText(h.year);
    edtM->setText(h.month);
    edtD->setText(h.day);
    edtPzh->setText(h.pzh);
    edtFjs->setText(h.fjs);
    bool ok = false;
    const int y = h.year.trimmed().toInt(&ok);
    // Text that is no number stays in the edit and leaves the spinner where it was. The spinner
    // also holds numbers to its range: year 1900 stays 1900 in the edit while the spinner goes to
    // 1972.
    if (ok) {
        UpDownY->setValue(y);
    }
    const int m = h.month.trimmed().toInt(&ok);
    if (ok) {
        UpDownM->setValue(m);
    }
    syncing_ = wasSyncing;
}

void TfrmPzSr::SyncRow(int row) {
    // Row 0 is the caption row, and rows that the document or the grid does not have are skipped.
    if (row < 1 || row > doc_.LineCount() || row >= StringGrid1->RowCount()) {
        return;
    }
    // SyncGrid calls this with syncing_ already true. Putting back the former value instead of
    // false keeps the flag up until the outer loop is done.
    const bool wasSyncing = std::exchange(syncing_, true);
    for (int c = 0; c < kGridCols; ++c) {
        // Comparing first spares the grid change notices and repainting for cells that already
        // match.
        if (StringGrid1->Cells(c, row) != doc_.Cell(c, row)) {
            StringGrid1->SetCells(c, row, doc_.Cell(c, row));
        }
    }
    syncing_ = wasSyncing;
}

void TfrmPzSr::SyncGrid() {
    const bool wasSyncing = std::exchange(syncing_, true);
    const int rows = doc_.LineCount() + 1;
    if (StringGrid1->RowCount() != rows) {
        // The editor is closed before its row disappears: going down to three lines gives rows =
        // 4, so an editor in row 4 is closed and one in row 3 stays.
        if (editorRow_ >= rows) {
            CloseEditor();
        }
        StringGrid1->SetRowCount(rows);
    }
    for (int row = 1; row < rows; ++row) {
        SyncRow(row);
    }
    syncing_ = wasSyncing;
}

void TfrmPzSr::ShowDocument() {
    PushHeader();
    SyncGrid();
    // As ClearVoucher does: the grid's hints return with the next click or key while editing,
    // the header's with the next header field entered.
    Panel6->clear();
    const bool adding = doc_.Mode() == VoucherMode::Add;
    // A voucher being added has no signers yet, so the names and the mark of the voucher shown
    // before must not stay on screen.
    const VoucherDocument::Signers s = adding ? VoucherDocument::Signers{} : doc_.ShownSigners();
    auto signer = [](const QString& head, const QString& name) {
        return name.isEmpty() ? QString() : head + name;
    };
    lblZG->setText(signer(QStringLiteral("主管："), s.zg));
    lblJZ->setText(signer(QStringLiteral("记账："), s.jz));
    lblSH->setText(signer(QStringLiteral("审核："), s.sh));
    lblZD->setText(signer(QStringLiteral("制单："), s.zd));
    lblIsAuto->setVisible(!adding && doc_.ShownIsAuto());
    UpdatePzTotals();
    // Comes after SyncGrid, because in an editing mode it opens the cell editor and the row for
    // that must already exist.
    SetPzEditMode();
    ShowLineInfo();
}

void TfrmPzSr::SetPzEditMode() {
    const bool noSet = !SetOpen();
    const VoucherMode mode = doc_.Mode();
    // browse and editing exclude each other, and both are false without an open set. The set
    // chooser is disabled during editing, so the set cannot change under an unfinished voucher,
    // while year, month and number remain open in either state.
    const bool browse = !noSet && mode == VoucherMode::Browse;
    const bool editing = !noSet && (mode == VoucherMode::Add || mode == VoucherMode::Modify);
    cmbZT->setEnabled(noSet || browse);
    for (QLineEdit* e : {edtY, edtM, edtPzh}) {
        e->setEnabled(!noSet);
    }
    UpDownY->setEnabled(!noSet);
    UpDownM->setEnabled(!noSet);
    edtD->setEnabled(editing);
    edtFjs->setEnabled(editing);
    for (QPushButton* b : {btnFirst, btnPre, btnNext, btnLast, btnAdd1, btnModi}) {
        b->setEnabled(browse);
    }
    btnDel1->setEnabled(!noSet);
    for (QPushButton* b : {btnAdd2, btnDel2, btnSave, btnCancel}) {
        b->setEnabled(editing);
    }
    StringGrid1->SetEditing(editing);
    if (editing) {
        OpenEditorAtCurrent();
    } else {
        CloseEditor();
    }
}

void TfrmPzSr::UpdatePzTotals() {
    if (!SetOpen()) {
        Panel3->clear();
        Panel4->clear();
        Panel9->clear();
        return;
    }
    double debit = 0;
    double credit = 0;
    for (int row = 1; row <= doc_.LineCount(); ++row) {
        // Rounding after each addition keeps binary errors from building up over many lines: 0.1 +
        // 0.2 is held as 0.3, not as 0.30000000000000004.
        debit = RoundTo(debit + CellNumber(doc_.Cell(kColJfJE, row).trimmed()), 2);
        credit = RoundTo(credit + CellNumber(doc_.Cell(kColDfJE, row).trimmed()), 2);
    }
    Panel3->setText(FormatAmount(debit));
    Panel4->setText(FormatAmount(credit));
    // The sides are compared to the cent, and a balanced voucher shows no text. Debit 100.00
    // against credit 80.50 shows a difference of 19.50; with the sides swapped it is negative.
    Panel9->setText(SameCents(debit, credit)
                        ? QString()
                        : QStringLiteral("借贷差＝") + FormatAmount(RoundTo(debit - credit, 2)));
}

void TfrmPzSr::ShowLineInfo() {
    // Everything is hidden first and shown again only as it applies, so the early returns below
    // leave nothing of the line shown before.
    for (QLabel* l : {lblCurLn, lblKjdm, lblKjsx, lblJfsl, lblJfdj, lblDfsl, lblDfdj, lblRjz0,
                      lblRjz1, lblRjz2, lblRjz3}) {
        l->hide();
    }
    if (!SetOpen()) {
        return;
    }
    const int row = GridRow();
    if (row > doc_.LineCount() || doc_.Cell(kColKjdm, row).trimmed().isEmpty()) {
        return;
    }
    // This can fill cells of the line in the document, so the grid row is brought in step before
    // the labels read the same cells.
    doc_.FillEmptyNumbers(row);
    SyncRow(row);
    lblKjdm->setText(QStringLiteral("会计代码：") + doc_.Cell(kColKjdm, row));
    lblKjsx->setText(QStringLiteral("科目属性：") +
                     GetKjsxName(doc_.Cell(kColKjSx, row).trimmed().toInt(), false));
    lblCurLn->show();
    lblKjdm->show();
    lblKjsx->show();
    const QString sx = doc_.Cell(kColKjSx, row);
    QStringList heads;
    // Quantity goes first: a line that has both a quantity and a foreign currency shows its
    // quantities and prices only.
    if (HasQuantity(sx)) {
        heads = {QStringLiteral("借方数量："), QStringLiteral("借方单价："),
                 QStringLiteral("贷方数量："), QStringLiteral("贷方单价：")};
    } else if (IsForeignCurrency(doc_.Cell(kColFzSx, row))) {
        heads = {QStringLiteral("借方外币："), QStringLiteral("借方汇率："),
                 QStringLiteral("贷方外币："), QStringLiteral("贷方汇率：")};
    }
    if (!heads.isEmpty()) {
        QLabel* labels[] = {lblJfsl, lblJfdj, lblDfsl, lblDfdj};
        for (int i = 0; i < 4; ++i) {
            // The loop relies on four neighbouring columns from kColJfSL on, in the order of the
            // captions: debit quantity, debit price, credit quantity, credit price. For a currency
            // line the same columns hold foreign amounts and rates.
            labels[i]->setText(heads.at(i) + doc_.Cell(kColJfSL + i, row));
            labels[i]->show();
        }
    }
    if (IsJournal(sx)) {
        lblRjz1->setText(QStringLiteral("对方单位：") + doc_.Cell(kColFzdm2Name, row));
        lblRjz2->setText(QStringLiteral("票据类型：") + doc_.Cell(kColQtxx1, row));
        lblRjz3->setText(QStringLiteral("票据号码：") + doc_.Cell(kColQtxx2, row));
        for (QLabel* l : {lblRjz0, lblRjz1, lblRjz2, lblRjz3}) {
            l->show();
        }
    }
}

void TfrmPzSr::ShowColumnHint() {
    const bool editing = doc_.Mode() == VoucherMode::Add || doc_.Mode() == VoucherMode::Modify;
    if (!SetOpen() || !editing) {
        Panel6->clear();
        return;
    }
    Panel6->setText(ColumnHintText(doc_, GridCol(), GridRow()));
}

// ---- lines ----

void TfrmPzSr::btnAdd2Click() {
    QString message;
    // A new line is refused while an earlier one lacks its code; the cursor goes to the first such
    // line instead.
    const int bad = FirstLineWithoutCode(doc_, &message);
    if (bad > 0) {
        ShowWarning(message);
        FocusGridCell(1, bad);
        return;
    }
    // Read before the new line exists; the new line then starts with the same text in this column
    // as the current one.
    const QString zy = doc_.Cell(kColZy, GridRow());
    const int row = doc_.AppendLine();
    doc_.EditCell(kColZy, row, zy);
    SyncGrid();
    FocusGridCell(1, row);
    ShowColumnHint();
}

void TfrmPzSr::btnDel2Click() {
    const int row = GridRow();
    if (doc_.LineCount() > 1) {
        CloseEditor();
        doc_.DeleteLine(row);
        SyncGrid();
        FocusGridCell(GridCol() < 1 ? 1 : GridCol(), std::min(row, doc_.LineCount()));
    } else {
        doc_.Line(1).Clear();
        // Line(1) hands out the line itself, so the voucher is marked as modified separately.
        doc_.SetModified(true);
        SyncGrid();
        FocusGridCell(1, 1);
    }
    UpdatePzTotals();
    ShowLineInfo();
}

void TfrmPzSr::FreeDialogs() {
    // Runs when the window closes and again in the destructor. Each pointer is left empty after
    // its dialog is freed, so the second call finds nothing to free twice.
    if (const PzSrCalcLink& calc = CurrentPzSrCalcLink(); calc.free) {
        calc.free();
    }
    signerBoxes_ = SignerBoxes();
    printDialog_.reset();
    xlsDialog_.reset();
    delete otherMenu_;
    otherMenu_ = nullptr;
    FreePickers();
}

// ---- the set, the header and navigation ----

void TfrmPzSr::cmbZTSelect() {
    if (AskSaveBeforeLeaving()) {
        // The operator saves first (or gave no answer): the chooser goes back to the set being
        // worked on.
        const QSignalBlocker block(cmbZT);
        cmbZT->setCurrentIndex(ztIndex_);
        return;
    }
    CloseEditor();
    // Either nothing was modified or the operator declined to save, so the changes count as given
    // up from here on. This also lets the reject() below pass through done() without a second
    // question.
    doc_.SetModified(false);
    const int index = cmbZT->currentIndex();
    if (index < 0 || !qryZtList) {
        return;
    }
    // The set is looked up by its name, trimmed on both sides, and the first match is taken.
    const QString wanted = cmbZT->currentText().trimmed();
    VoucherSetInfo info;
    bool found = false;
    for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
        if (qryZtList->AsString(QStringLiteral("mc")).trimmed() != wanted) {
            continue;
        }
        info.dbFile = qryZtList->AsString(QStringLiteral("dbname")).trimmed();
        info.zg = qryZtList->AsString(QStringLiteral("dwzg"));
        info.jz = qryZtList->AsString(QStringLiteral("dwjz"));
        info.sh = qryZtList->AsString(QStringLiteral("dwsh"));
        info.beginYear = qryZtList->AsInt(QStringLiteral("beginYear"));
        info.beginMonth = qryZtList->AsInt(QStringLiteral("beginMonth"));
        info.jzYear = qryZtList->AsInt(QStringLiteral("jzYear"));
        info.jzMonth = qryZtList->AsInt(QStringLiteral("jzMonth"));
        dwmc_ = qryZtList->AsString(QStringLiteral("dwmc"));
        kjgs_ = qryZtList->AsString(QStringLiteral("kjgs")).trimmed();
        found = true;
        break;
    }
    if (!found) {
        return;
    }
    // Remembered once the set's record is found; a later change that the operator calls off
    // returns the chooser to this index.
    ztIndex_ = index;
    if (!ZtDbExists(info.dbFile, true)) {
        doc_.SetAccountSet(VoucherSetInfo{});
        reject();
        return;
    }
    QString error;
    const bool lookupsRead = doc_.SetAccountSet(info, &error);
    lblJzYM->setText(JzYmLabelText(info));
    // The header starts at the month given by jzYear and jzMonth with voucher 1. The number is
    // replaced below by the month's highest one if there is any.
    VoucherHeader& h = doc_.Header();
    h.year = QString::number(info.jzYear);
    h.month = QString::number(info.jzMonth);
    h.day = QStringLiteral("1");
    h.pzh = QStringLiteral("1");
    // The account picker must read its list again from the new set's database.
    SelectKm2State().Requery = true;
    SelectKm2State().DbFile = info.dbFile;
    if (!lookupsRead) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
        ShowDocument();
        return;
    }
    int pzhMax = 0;
    if (!ReadMonthMaxPzh(info.dbFile, info.jzYear, info.jzMonth, &pzhMax, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
    }
    if (pzhMax > 0) {
        h.pzh = QString::number(pzhMax);
    }
    (void)doc_.OpenVoucherQuery(h.year, h.month, false, h.pzh);
    // A single account with jc of 5 or more gives the picker five levels. The result is either 4
    // or 5: a highest jc of 7 still gives 5, and one of 2 still gives 4.
    bool deep = false;
    for (const VoucherAccountRow& a : doc_.Lookups().accountRows) {
        deep = deep || a.jc >= 5;
    }
    SelectKm2State().MaxLevel = deep ? 5 : 4;
    // A list already held is opened again now that the set has changed. A failure here is passed
    // over and does not stop the set from opening.
    if (Select2HoldsList()) {
        QString ignored;
        (void)Select2OpenList(&ignored);
    }
    doc_.ShowVoucher();
    ShowDocument();
    StringGrid1->setCurrentCell(1, 1);
    edtY->setFocus();
}

void TfrmPzSr::OpenAndShow(bool force) {
    PullHeader();
    // A copy, so the arguments do not refer into the header that the document owns and may change
    // while it opens the query.
    const VoucherHeader h = doc_.Header();
    QString error;
    // A query that fails without an error text is passed over in silence. In either case the
    // document is shown again, so the screen matches what it holds.
    if (!doc_.OpenVoucherQuery(h.year, h.month, force, h.pzh, &error) && !error.isEmpty()) {
        ShowError(error);
    }
    doc_.ShowVoucher();
    ShowDocument();
}

void TfrmPzSr::btnFirstClick() {
    edtPzh->setText(QStringLiteral("1"));
    OpenAndShow(false);
    StringGrid1->setFocus();
    // The focus ends on the button, so the key that pressed it can press it again; the other three
    // navigation buttons do the same.
    btnFirst->setFocus();
}

void TfrmPzSr::btnPreClick() {
    const int pzh = HeaderInt(edtPzh->text());
    // Number 1 is where stepping back ends: from 5 it opens 4, from 1 it opens nothing.
    if (pzh != 1) {
        edtPzh->setText(QString::number(pzh - 1));
        OpenAndShow(false);
    }
    StringGrid1->setFocus();
    btnPre->setFocus();
}

void TfrmPzSr::btnNextClick() {
    if (!MoveToLaterVoucher(false)) {
        return;
    }
    StringGrid1->setFocus();
    btnNext->setFocus();
}

void TfrmPzSr::btnLastClick() {
    if (!MoveToLaterVoucher(true)) {
        return;
    }
    StringGrid1->setFocus();
    btnLast->setFocus();
}

// Returns false only when the month's highest number cannot be read; the callers then leave the
// focus alone. A message that there is nothing further still counts as true. With a highest number
// of 8, from 5 the next voucher is 6 and the last is 8, while at 8 only the message appears.
bool TfrmPzSr::MoveToLaterVoucher(bool toLast) {
    const QString y = edtY->text();
    const QString m = edtM->text();
    int pzhMax = 0;
    QString error;
    if (!ReadMonthMaxPzh(PzSrDbFile(), HeaderInt(y), HeaderInt(m), &pzhMax, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
        return false;
    }
    if (pzhMax == 0) {
        ShowInformation(y + QStringLiteral("年") + m + QStringLiteral("月没有凭证！"));
    } else if (edtPzh->text() == QString::number(pzhMax)) {
        ShowInformation(edtPzh->text() + QStringLiteral("# 已经是") + y + QStringLiteral("年") + m +
                        QStringLiteral("月的最大凭证号！"));
    } else {
        edtPzh->setText(QString::number(toLast ? pzhMax : HeaderInt(edtPzh->text()) + 1));
        OpenAndShow(false);
    }
    return true;
}

// Opens the voucher of the newly set year only while browsing. During adding or modifying, the
// year is part of the voucher in hand, and a query would replace that voucher on screen.
// UpDownMClick keeps the same rule for the month.
void TfrmPzSr::UpDownYMouseUp() {
    if (SetOpen() && doc_.Mode() == VoucherMode::Browse) {
        OpenAndShow(false);
    }
}

void TfrmPzSr::UpDownMClick() {
    if (SetOpen() && doc_.Mode() == VoucherMode::Browse) {
        OpenAndShow(false);
    }
}

// ---- the commands ----

void TfrmPzSr::btnAdd1Click() {
    PullHeader();
    doc_.BeginAdd();
    ShowDocument();
    // BeginAdd may leave the mode unchanged, so the mode tells whether the day field is open for
    // input.
    if (doc_.Mode() == VoucherMode::Add) {
        edtD->setFocus();
    }
}

void TfrmPzSr::btnDel1Click() {
    PullHeader();
    doc_.DeleteVoucher();
    ShowDocument();
}

void TfrmPzSr::btnModiClick() {
    PullHeader();
    doc_.BeginModify();
    ShowDocument();
    // The cursor goes to the first line only if the document really went into modifying; otherwise
    // the grid is not open for editing.
    if (doc_.Mode() == VoucherMode::Modify) {
        StringGrid1->setFocus();
        FocusGridCell(1, 1);
        ShowColumnHint();
    }
}

void TfrmPzSr::btnSaveClick() {
    PullHeader();
    const bool saved = doc_.Save();
    ShowDocument();
    // After a save that did not go through, typing goes on at the cell the document names as
    // current. Column 0 holds the line number, so the cursor goes no further left than column 1.
    if (!saved && (doc_.Mode() == VoucherMode::Add || doc_.Mode() == VoucherMode::Modify)) {
        StringGrid1->setFocus();
        FocusGridCell(std::max(1, doc_.CurrentCol()), doc_.CurrentRow());
        ShowColumnHint();
    }
}

void TfrmPzSr::btnCancelClick() {
    PullHeader();
    doc_.Cancel();
    ShowDocument();
}

void TfrmPzSr::btnHelpClick() {
    // Without an installed help function the button does nothing.
    if (const PzSrHelpLink& help = CurrentPzSrHelpLink(); help.show) {
        help.show(kHelpTopic);
    }
}

void TfrmPzSr::btnCloseClick() {
    close();
}

void TfrmPzSr::btnPrintClick() {
    if (!SetOpen()) {
        ShowInformation(kNoSet);
        return;
    }
    OpenPrintSettings();
}

// ---- the window ----

bool TfrmPzSr::AskSaveBeforeLeaving() {
    // Only 否 leaves the voucher unsaved; a box taken away unanswered keeps the window.
    return doc_.Modified() && AskQuestion(kSaveAsk) != MsgAnswer::No;
}

// Closing the visible window and reject() both end here, so this is the one place that asks about
// unsaved changes. closing_ keeps a nested call, made while the steps below run, from asking
// again.
void TfrmPzSr::done(int result) {
    if (!closing_ && AskSaveBeforeLeaving()) {
        return;  // Yes: the window stays open for 保存
    }
    closing_ = true;
    // The editor and the secondary dialogs go before QDialog::done hides the window. The signer
    // choice is reset and closing_ lowered again because the same window object can be shown
    // another time.
    CloseEditor();
    FreeDialogs();
    doc_.SetSignerChoice(false, false, false);
    QDialog::done(result);
    closing_ = false;
}

void TfrmPzSr::showEvent(QShowEvent* event) {
    // Read at each showing, so the flags follow what the settings file says by then.
    tips_ = ReadFirstUseTipFlags(iniName_);
    for (FirstUseTip tip : pendingTips_) {
        tips_.shown[static_cast<size_t>(tip)] = true;  // waiting to be shown, not due again
    }
    QDialog::showEvent(event);
}
