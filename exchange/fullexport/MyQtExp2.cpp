/*
 * Runs the export window: it builds the widgets in code, keeps the lists, fields and spin boxes in
 * step, and turns the operator's choices into a request for RunFullExport. The run takes place
 * inside btnStartClick on the GUI thread, and WindowSink carries its progress back to the labels
 * and bars. Because the sink's Yield processes events, other handlers can run in the middle of an
 * export. running_ tells them so, cancel_ passes a stop request to the run, and closeAfterRun_
 * postpones closing until btnStartClick has control again.
 */
#include "exchange/fullexport/MyQtExp2.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/FileDialogs.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/DesignedWidgets.h"
#include "core/dialogs/MyHelp.h"
#include "core/workbook/MyToXls.h"
#include "exchange/format/ExpFormatRequest.h"
#include "exchange/fullexport/FullExportBooks.h"

// A reference to the switch that DemoSwitch returns, not a copy, so WindowSink::Yield sees its
// current state on each call.
bool& QtExp2IsDemo = DemoSwitch();

namespace {

using namespace DesignedWidgets;
const QColor& kGrey = kHeadingGrey;
constexpr int kModesHelpTopic = 52;

// Ties a spin box and its text field in both directions. The field is the value btnStartClick
// reads; the spin box only follows it and steps it.
void TieUpDown(QSpinBox* spin, QLineEdit* edit) {
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
        const QString text = QString::number(value);
        // Text that already matches is left alone, which keeps the cursor and selection of the
        // field as they are.
        if (edit->text() != text) {
            edit->setText(text);
        }
    });
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // Half-typed or out-of-range text leaves the spin box at its last value: while "2024" is
        // being typed, "202" is below the minimum year of 1972 and is ignored.
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            // Without the blocker the spin box would write its number back while the operator
            // types, turning "03" into "3".
            const QSignalBlocker blocker(spin);
            spin->setValue(value);
        }
    });
}

// The window's side of a run: its labels and bars, its repaint and its cancel.
class WindowSink : public FullExport::FullExportSink {
public:
    explicit WindowSink(TfrmQtExp2& w, const bool& cancel) : w_(w), cancel_(cancel) {}
    void Label(int which, const QString& text) override {
        // Numbers other than 1 and 2 fall to the third label, and in Bar to the third bar.
        QLabel* label = which == 1 ? w_.lblPrg1 : which == 2 ? w_.lblPrg2 : w_.lblPrg3;
        label->setText(text);
    }
    void Bar(int which, int position, int maximum) override {
        QProgressBar* bar = which == 1 ? w_.prgBar1 : which == 2 ? w_.prgBar2 : w_.prgBar3;
        if (bar->maximum() != maximum) {
            // A range of 0 to 0 would turn QProgressBar into a busy indicator, so the maximum is
            // at least 1.
            bar->setRange(0, std::max(maximum, 1));
        }
        // QProgressBar ignores a value above its maximum, so a position past the end is cut to it:
        // position 12 of 10 shows a full bar.
        bar->setValue(std::min(position, std::max(maximum, 1)));
    }
    void Yield() override {
        if (w_.onYield) {
            w_.onYield();
        }
        if (!QtExp2IsDemo) {
            // Clicks on 退出, Esc and the close button of the window are handled here, in the middle
            // of the run. They may set flags but must not close the window, because RunFullExport
            // is still using it.
            QCoreApplication::processEvents();
        }
    }
    bool Cancelled() override { return cancel_; }

private:
    TfrmQtExp2& w_;
    // A reference to the window's own flag, so a click handled during Yield is seen by the next
    // call of Cancelled.
    const bool& cancel_;
};

}  // namespace

// The order matters: WireForm connects widgets that BuildForm creates, and FormCreate sets values
// whose signals must already be connected.
TfrmQtExp2::TfrmQtExp2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQtExp2"));
    BuildForm();
    WireForm();
    FormCreate();
}

TfrmQtExp2::~TfrmQtExp2() {
    CloseQuery(qryZtList);
}

void TfrmQtExp2::BuildForm() {
    setWindowTitle(QStringLiteral("导出全套证账表到 Excel"));
    setFixedSize(860, 640);
    lblTitle =
        MakeLabel(this, "lblTitle", QStringLiteral("导出全套证账表到 Excel"), {12, 8, 836, 32});
    QFont big = lblTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setAlignment(Qt::AlignCenter);

    pnlZT = MakeHeading(this, "pnlZT", QStringLiteral("选择账套( 共 0 个)"), {12, 48, 240, 26});
    chkLst = MakeList(this, "chkLst", {12, 74, 240, 300});
    Panel1 =
        MakeHeading(this, "Panel1", QStringLiteral("　启用年月　　　记账年月"), {252, 48, 200, 26});
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lstYM0 = MakeList(this, "lstYM0", {252, 74, 100, 300});
    lstYM1 = MakeList(this, "lstYM1", {352, 74, 100, 300});
    for (QListWidget* list : {lstYM0, lstYM1}) {
        // These two lists have no scroll bars and take no focus, because they scroll along with
        // chkLst and show its current row.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFocusPolicy(Qt::NoFocus);
    }
    btnALLYes = MakeButton(this, "btnALLYes", QStringLiteral("全选"), {12, 382, 96, 30});
    btnALLNot = MakeButton(this, "btnALLNot", QStringLiteral("全不选"), {116, 382, 96, 30});

    Panel5 = MakeHeading(this, "Panel5", QStringLiteral("输入条件"), {464, 48, 384, 26});
    MakeLabel(this, "lblTime", QStringLiteral("所属时间："), {470, 84, 80, 26});
    edtY = MakeEdit(this, "edtY", {550, 84, 52, 26});
    UpDownY = MakeUpDown(this, "UpDownY", {602, 84, 18, 26});
    MakeLabel(this, "lblY", QStringLiteral("年"), {624, 84, 20, 26});
    edtM1 = MakeEdit(this, "edtM1", {648, 84, 34, 26});
    UpDownM1 = MakeUpDown(this, "UpDownM1", {682, 84, 18, 26});
    MakeLabel(this, "lblM1", QStringLiteral("月至"), {704, 84, 40, 26});
    edtM2 = MakeEdit(this, "edtM2", {744, 84, 34, 26});
    UpDownM2 = MakeUpDown(this, "UpDownM2", {778, 84, 18, 26});
    MakeLabel(this, "lblM2", QStringLiteral("月"), {800, 84, 20, 26});

    MakeLabel(this, "lblPZ", QStringLiteral("○ 凭证："), {470, 118, 70, 24});
    chkPZ = MakeCheck(this, "chkPZ", QStringLiteral("凭证"), {548, 118, 100, 24});
    MakeLabel(this, "lblZB", QStringLiteral("○ 账簿："), {470, 146, 70, 24});
    rdoGrpMode = new QButtonGroup(this);
    rdoGrpMode->setObjectName(QStringLiteral("rdoGrpMode"));
    for (int i = 0; i < 4; ++i) {
        rdoMode[i] = new QRadioButton(QStringLiteral("模式%1").arg(i + 1), this);
        rdoMode[i]->setObjectName(QStringLiteral("rdoMode%1").arg(i + 1));
        rdoMode[i]->setGeometry(548 + i * 64, 146, 62, 24);
        // The button ids run from 0 to 3, one less than the mode; Mode() adds the 1 back.
        rdoGrpMode->addButton(rdoMode[i], i);
    }
    btnMemo = MakeButton(this, "btnMemo", QStringLiteral("←使用说明"), {552, 174, 100, 26});
    chkZZ = MakeCheck(this, "chkZZ", QStringLiteral("总账------------->"), {470, 206, 150, 24});
    chkZZ_YN = MakeCheck(this, "chkZZ_YN", QStringLiteral("只导出月计累计数，不导出明细数据"),
                         {620, 206, 236, 24});
    // The three ledger boxes start without text; rdoGrpModeClick gives them the captions of the
    // chosen mode.
    chkMX1 = MakeCheck(this, "chkMX1", QString(), {470, 232, 380, 24});
    chkMx2 = MakeCheck(this, "chkMx2", QString(), {470, 258, 380, 24});
    chkMx3 = MakeCheck(this, "chkMx3", QString(), {470, 284, 380, 24});
    chkRjz = MakeCheck(this, "chkRjz", QStringLiteral("日记账"), {470, 310, 120, 24});
    Label6 = MakeLabel(
        this, "Label6",
        QStringLiteral("注：多栏明细账请在【数据输出－明细账(多栏)】中导出，可选多种格式。"),
        {470, 336, 380, 40});
    Label6->setWordWrap(true);
    MakeLabel(this, "lblBB", QStringLiteral("○ 报表："), {470, 382, 70, 24});
    chkBB = MakeCheck(this, "chkBB", QStringLiteral("报表"), {548, 382, 100, 24});
    MakeLabel(this, "lblDirCaption", QStringLiteral("导出  到："), {470, 414, 70, 26});
    btnDir = MakeButton(this, "btnDir", QStringLiteral("..."), {548, 414, 36, 26});
    lblDir = MakeLabel(this, "lblDir", QString(), {590, 414, 258, 26});
    btnSetFormat =
        MakeButton(this, "btnSetFormat", QStringLiteral("设置导出格式"), {470, 450, 120, 30});

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(12, 490, 836, 100);
    Panel3->setAutoFillBackground(true);
    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::Window, kGrey);
    Panel3->setPalette(pal);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    // Shares the panel with the progress widgets, so ShowProgress shows either this label or the
    // bars, not both.
    lblPanel3 = MakeLabel(Panel3, "lblPanel3", QString(), {10, 36, 816, 26});
    lblPanel3->setAlignment(Qt::AlignCenter);
    lblPrg1 = MakeLabel(Panel3, "lblPrg1", QStringLiteral("总进程"), {10, 6, 200, 24});
    lblPrg2 = MakeLabel(Panel3, "lblPrg2", QStringLiteral("分项进程"), {10, 36, 200, 24});
    lblPrg3 = MakeLabel(Panel3, "lblPrg3", QStringLiteral("细项进程"), {10, 66, 200, 24});
    // Pointers to the members, so that the loop can create the three bars and store them in the
    // window.
    QProgressBar** bars[] = {&prgBar1, &prgBar2, &prgBar3};
    for (int i = 0; i < 3; ++i) {
        *bars[i] = new QProgressBar(Panel3);
        (*bars[i])->setObjectName(QStringLiteral("prgBar%1").arg(i + 1));
        (*bars[i])->setGeometry(220, 8 + 30 * i, 600, 20);
        (*bars[i])->setRange(0, 100);
        (*bars[i])->setTextVisible(false);
    }

    btnStart = MakeButton(this, "btnStart", QStringLiteral("开始"), {600, 598, 110, 34});
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), {730, 598, 110, 34});

    setTabOrder(chkLst, btnALLYes);
    setTabOrder(btnALLYes, btnALLNot);
    setTabOrder(btnALLNot, edtY);
    setTabOrder(edtY, edtM1);
    setTabOrder(edtM1, edtM2);
    setTabOrder(edtM2, chkPZ);
    setTabOrder(chkPZ, rdoMode[0]);
    setTabOrder(rdoMode[0], btnMemo);
    setTabOrder(btnMemo, chkZZ);
    setTabOrder(chkZZ, chkZZ_YN);
    setTabOrder(chkZZ_YN, chkMX1);
    setTabOrder(chkMX1, chkMx2);
    setTabOrder(chkMx2, chkMx3);
    setTabOrder(chkMx3, chkRjz);
    setTabOrder(chkRjz, chkBB);
    setTabOrder(chkBB, btnDir);
    setTabOrder(btnDir, btnSetFormat);
    setTabOrder(btnSetFormat, btnStart);
    setTabOrder(btnStart, btnClose);
}

void TfrmQtExp2::WireForm() {
    connect(chkLst, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            SelectRow(row);
        }
    });
    connect(lstYM0, &QListWidget::itemClicked, this, [this] { SelectRow(lstYM0->currentRow()); });
    connect(lstYM1, &QListWidget::itemClicked, this, [this] { SelectRow(lstYM1->currentRow()); });
    // Only chkLst has a scroll bar to drag; its position is copied so that the year and month
    // columns stay level with the set names.
    connect(chkLst->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        lstYM0->verticalScrollBar()->setValue(value);
        lstYM1->verticalScrollBar()->setValue(value);
    });
    connect(chkLst, &QListWidget::itemChanged, this, &TfrmQtExp2::chkLstClickCheck);
    connect(rdoGrpMode, &QButtonGroup::idClicked, this, [this] { rdoGrpModeClick(); });
    connect(btnALLYes, &QPushButton::clicked, this, &TfrmQtExp2::btnALLYesClick);
    connect(btnALLNot, &QPushButton::clicked, this, &TfrmQtExp2::btnALLNotClick);
    connect(btnDir, &QPushButton::clicked, this, &TfrmQtExp2::btnDirClick);
    connect(btnSetFormat, &QPushButton::clicked, this, &TfrmQtExp2::btnSetFormatClick);
    connect(btnMemo, &QPushButton::clicked, this, &TfrmQtExp2::btnMemoClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmQtExp2::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmQtExp2::btnCloseClick);
    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallNumber(edtM1, kNumPositiveInteger, 0);
    KeyFilter::InstallNumber(edtM2, kNumPositiveInteger, 0);
    for (QLineEdit* edit : {edtY, edtM1, edtM2}) {
        // Sends the events of the three fields through eventFilter, which checks a field on
        // leaving it and moves on with Enter.
        edit->installEventFilter(this);
    }
    TieUpDown(UpDownY, edtY);
    TieUpDown(UpDownM1, edtM1);
    TieUpDown(UpDownM2, edtM2);
}

void TfrmQtExp2::FormCreate() {
    format = LoadExpFormat(GetCwIniName());
    ShowProgress(false);
    const int year = QDate::currentDate().year();
    // The range comes before the value, because a spin box forces a value into the range it has at
    // that moment.
    UpDownY->setRange(1972, 3000);
    UpDownY->setValue(year);
    UpDownM1->setRange(1, 12);
    UpDownM1->setValue(1);
    UpDownM2->setRange(1, 12);
    UpDownM2->setValue(12);
    // TieUpDown writes a field only when the spin box changes, so the texts are also set directly
    // in case a spin box already held its value.
    edtY->setText(QString::number(year));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    chkZZ_YN->setChecked(true);
    SetMode(4);
    FillZtCheckListBox(qryZtList, chkLst, true);
    pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(chkLst->count()));
    lstYM0->clear();
    lstYM1->clear();
    if (qryZtList && qryZtList->IsOpen()) {
        // One row is added per record of the query behind chkLst. chkLstClickCheck uses a row of
        // chkLst as an index into lstYM1, so the lists must keep the same order.
        for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
            lstYM0->addItem(QStringLiteral("%1.%2")
                                .arg(qryZtList->AsInt(QStringLiteral("beginYear")))
                                .arg(qryZtList->AsInt(QStringLiteral("beginMonth"))));
            lstYM1->addItem(QStringLiteral("%1.%2")
                                .arg(qryZtList->AsInt(QStringLiteral("jzYear")))
                                .arg(qryZtList->AsInt(QStringLiteral("jzMonth"))));
        }
    }
    if (chkLst->count() > 0) {
        SelectRow(0);
    }
    chkLst->setFocus();
}

int TfrmQtExp2::Mode() const {
    const int id = rdoGrpMode->checkedId();
    // checkedId() is -1 when no button is checked; that counts as mode 4, the one FormCreate
    // selects.
    return id < 0 ? 4 : id + 1;
}

void TfrmQtExp2::SetMode(int mode) {
    // A mode outside 1 to 4 is moved to the nearest end, so 7 selects the fourth button, at index
    // 3.
    rdoMode[std::clamp(mode, 1, 4) - 1]->setChecked(true);
    // Called directly, because idClicked reports clicks by the user and not a button checked from
    // code.
    rdoGrpModeClick();
}

void TfrmQtExp2::rdoGrpModeClick() {
    // One row per mode and one column per ledger box; nullptr means the mode has no such ledger.
    static const char* const captions[4][3] = {
        {"明细账----------->会计科目、三栏", "辅助账----------->辅助科目、三栏、数量外币", nullptr},
        {"明细账----------->会计科目、三栏", "辅助账（三栏）--->辅助科目、三栏",
         "辅助账（数外）--->辅助科目、数量外币"},
        {"明细账----------->会计及辅助科目、三栏、数量外币", nullptr, nullptr},
        {"明细账（三栏）--->会计及辅助科目、三栏", "明细账（数外）--->　　　辅助科目、数量外币",
         nullptr},
    };
    const int mode = Mode();
    QCheckBox* boxes[3] = {chkMX1, chkMx2, chkMx3};
    for (int i = 0; i < 3; ++i) {
        const char* caption = captions[mode - 1][i];
        boxes[i]->setVisible(caption != nullptr);
        if (caption == nullptr) {
            // A hidden box must not stay ticked, since btnStartClick reads all three whatever the
            // mode. Going from mode 2 to mode 3 therefore clears the second and third.
            boxes[i]->setChecked(false);
        } else {
            boxes[i]->setText(QString::fromUtf8(caption));
        }
    }
}

void TfrmQtExp2::SelectRow(int row) {
    for (QListWidget* list : {chkLst, lstYM0, lstYM1}) {
        // The row is tested against each list on its own, because the year and month columns stay
        // empty when the query is not open.
        if (row < list->count() && list->currentRow() != row) {
            // Keeps currentRowChanged from calling SelectRow again while the lists are being
            // brought into line.
            const QSignalBlocker blocker(list);
            list->setCurrentRow(row);
        }
    }
}

void TfrmQtExp2::chkLstClickCheck(QListWidgetItem* item) {
    // Only a tick made on a single row goes on from here. During 全选 the year would otherwise jump
    // from set to set and end at that of the last one.
    if (item == nullptr || tickingAll_ || item->checkState() != Qt::Checked) {
        return;
    }
    const int row = chkLst->row(item);
    SelectRow(row);
    if (row >= 0 && row < lstYM1->count()) {
        const QString ym = lstYM1->item(row)->text();
        // Takes the year of the set's 记账年月: "2024.3" puts "2024" into the field, and TieUpDown
        // moves the spin box after it.
        edtY->setText(ym.left(ym.indexOf(u'.')));
    }
}

void TfrmQtExp2::btnALLYesClick() {
    tickingAll_ = true;
    for (int i = 0; i < chkLst->count(); ++i) {
        chkLst->item(i)->setCheckState(Qt::Checked);
    }
    tickingAll_ = false;
}

void TfrmQtExp2::btnALLNotClick() {
    tickingAll_ = true;
    for (int i = 0; i < chkLst->count(); ++i) {
        chkLst->item(i)->setCheckState(Qt::Unchecked);
    }
    tickingAll_ = false;
}

void TfrmQtExp2::btnDirClick() {
    // A chooseFolder function, when set, takes the place of the dialog. Either way an empty answer
    // means nothing was chosen and the old folder stays.
    QString folder = chooseFolder ? chooseFolder()
                                  : ChooseExistingFolder(this, QStringLiteral("请选择一个文件夹"),
                                                         lblDir->text());
    if (folder.isEmpty()) {
        return;
    }
    // The slash is added before the test and the label, so both get the folder in the same form.
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    if (IsSystemDataFolder(folder)) {
        ShowWarning(QStringLiteral("请不要将数据导出到系统文件夹！"));
        return;
    }
    lblDir->setText(folder);
}

void TfrmQtExp2::btnSetFormatClick() {
    // The format changes only when the dialog returned a result marked ok; otherwise the one in
    // use stays. It applies to the next run, since btnStartClick copies it into the request.
    if (std::optional<ExpFormatResult> result = RunCommandWindowFor<ExpFormatResult>(
            QStringLiteral("TfrmExpFormat2"), ExpFormatRequest{}, QStringLiteral("导出格式设置"))) {
        if (result->ok) {
            format = result->format;
        }
    }
}

void TfrmQtExp2::btnMemoClick() {
    ShowHelp(kModesHelpTopic);
}

void TfrmQtExp2::ShowProgress(bool shown) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblPrg1, lblPrg2, lblPrg3, prgBar1, prgBar2, prgBar3}) {
        w->setVisible(shown);
    }
    lblPanel3->setVisible(!shown);
}

void TfrmQtExp2::SetInputEnabled(bool enabled) {
    // btnClose is not in this list: it has to stay usable during a run, when it serves to stop it.
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkLst,  btnALLYes, btnALLNot,    edtY,       UpDownY,    edtM1,      UpDownM1,
             edtM2,   UpDownM2,  chkPZ,        rdoMode[0], rdoMode[1], rdoMode[2], rdoMode[3],
             btnMemo, chkZZ,     chkZZ_YN,     chkMX1,     chkMx2,     chkMx3,     chkRjz,
             chkBB,   btnDir,    btnSetFormat, btnStart}) {
        w->setEnabled(enabled);
    }
}

void TfrmQtExp2::btnStartClick() {
    // Yield handles events during a run, so a second start could arrive while the first is still
    // on the stack.
    if (running_) {
        return;
    }
    // the fields as whole numbers; a field that still holds something else stops here
    if (!FieldPasses(edtY) || !FieldPasses(edtM1) || !FieldPasses(edtM2)) {
        return;
    }
    bool yearOk = false;
    const int year = edtY->text().toInt(&yearOk);
    if (!yearOk) {
        ShowWarning(QStringLiteral("年太短,请检查!"));
        return;
    }
    FullExport::FullExportRequest request;
    for (int i = 0; i < chkLst->count(); ++i) {
        const QListWidgetItem* item = chkLst->item(i);
        if (item->checkState() != Qt::Checked || !qryZtList || !qryZtList->IsOpen()) {
            continue;
        }
        for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
            // A list row carries only the name, so the record is looked up by it. Adding the sets
            // in the loop over the rows gives the request the order of the list.
            if (qryZtList->AsString(QStringLiteral("mc")) != item->text()) {
                continue;
            }
            FullExport::ExpSet set;
            set.id = qryZtList->AsInt(QStringLiteral("ID"));
            set.name = qryZtList->AsString(QStringLiteral("mc"));
            set.dbName = qryZtList->AsString(QStringLiteral("dbname"));
            set.dwmc = qryZtList->AsString(QStringLiteral("dwmc"));
            request.sets.push_back(set);
            break;
        }
    }
    request.year = year;
    request.month1 = edtM1->text().toInt();
    request.month2 = edtM2->text().toInt();
    request.pz = chkPZ->isChecked();
    request.zz = chkZZ->isChecked();
    request.mx1 = chkMX1->isChecked();
    request.mx2 = chkMx2->isChecked();
    request.mx3 = chkMx3->isChecked();
    request.rjz = chkRjz->isChecked();
    request.bb = chkBB->isChecked();
    request.mode = Mode();
    request.zzTotalsOnly = chkZZ_YN->isChecked();
    request.folder = lblDir->text();
    request.format = format;
    // Read at each start, so a changed setting counts without reopening the window.
    request.pzOrder = IniReadString(GetCwIniName(), QStringLiteral("RunParams"),
                                    QStringLiteral("PZOrder"), QStringLiteral("0"));
    request.reportDir = ReportDir;

    lblPanel3->clear();
    // Set before the fields are disabled: a field that loses the focus by that is then not checked
    // by eventFilter.
    running_ = true;
    cancel_ = false;
    SetInputEnabled(false);
    for (QProgressBar* bar : {prgBar1, prgBar2, prgBar3}) {
        bar->setValue(0);
    }
    ShowProgress(true);
    WindowSink sink(*this, cancel_);
    lastResult_ = FullExport::RunFullExport(request, sink);
    running_ = false;
    SetInputEnabled(true);
    ShowProgress(false);
    // `ran` is false when a check refused the request; the duration line then stays empty.
    if (lastResult_.ran) {
        lblPanel3->setText(FullExport::DurationText(lastResult_.milliseconds));
    }
    // Closing waits until here because the sink and the run used the window's widgets up to this
    // point.
    if (closeAfterRun_) {
        done(QDialog::Rejected);
    }
}

void TfrmQtExp2::btnCloseClick() {
    if (running_) {
        // During a run this only leaves the request: the sink reports the stop at its next poll,
        // and btnStartClick closes the window afterwards.
        cancel_ = true;
        closeAfterRun_ = true;
        return;
    }
    done(QDialog::Rejected);
}

// Esc in a QDialog ends up here, so it takes the same path as 退出 and cannot close the window
// during a run.
void TfrmQtExp2::reject() {
    btnCloseClick();
}

void TfrmQtExp2::closeEvent(QCloseEvent* event) {
    if (running_) {
        cancel_ = true;
        closeAfterRun_ = true;
        // Ignoring the event keeps the window open until the run has returned.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmQtExp2::FieldPasses(QLineEdit* edit) const {
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    if (edit == edtM1) {
        return CheckNumRange(QStringLiteral("起始月"), edtM1->text(), 1, 12);
    }
    // The first month is the lower limit of the last one: with 5 in edtM1, edtM2 accepts 5 to 12.
    return CheckNumRange(QStringLiteral("终止月"), edtM2->text(), edtM1->text().trimmed().toInt(),
                         12);
}

bool TfrmQtExp2::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a field checks it; on a failure its message, and the focus goes back into it.
    // Another window coming to the front (a message box among them) is no leaving, nor is 退出.
    if (LeavesField(event)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit != nullptr && isVisible() && !running_ &&
            QApplication::focusWidget() != btnClose && !FieldPasses(edit)) {
            // The focus is still moving while this event is handled, so setting it back waits for
            // the next pass of the event loop. With `edit` as context the call is dropped if the
            // field is gone by then.
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        }
    }
    // Enter in a field moves on to the next (from the last to the voucher box)
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtY) {
                edtM1->setFocus();
                // Returning true consumes the key; passed on, Enter could press the dialog's
                // default button.
                return true;
            }
            if (watched == edtM1) {
                edtM2->setFocus();
                return true;
            }
            if (watched == edtM2) {
                chkPZ->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
