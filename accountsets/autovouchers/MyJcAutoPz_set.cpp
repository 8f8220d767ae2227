/*
 * Builds the editor for one period-end voucher definition and passes the result to SaveAutoPzDef.
 * The constructor creates the widgets, loads the lookups and, for a modify, shows the stored class
 * and header; the first showEvent then loads the details of that class. The class index lb_ steers
 * the rest: it decides which panel is visible, which lists are filled, and which fields
 * btnSaveClick gathers and checks. Lists hold entries made of a code and a name, so a choice is
 * turned back into a code with the width the entry was built with. The lookups must be loaded
 * before a class is shown, because the lists are filled from them.
 */
#include "accountsets/autovouchers/MyJcAutoPz_set.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accountsets/widgets/GridRowDragUi.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"

using namespace AccountSetWidgets;

namespace {

// Entries are both built and taken apart with this width, by AutoPzAccountEntry and
// AutoPzEntryCode. The two sides must agree or the code read back from an entry is wrong. The
// custom panel uses request_.kjdmWidth instead, so the entries of the two kinds are not
// interchangeable.
constexpr int kEntryWidth = 20;  // code part of the cost-of-sales and carry-over entries

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& rect) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(rect);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QRect& rect) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(rect);
    memo->setReadOnly(true);
    return memo;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QRect& rect) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(rect);
    return list;
}

// The items go in before the index, since the index refers to them. An index of -1 starts the
// group with nothing chosen, which the handlers here test for as a missing answer.
RadioGroupWidget* MakeGroup(QWidget* parent, const char* name, const QString& title,
                            const QStringList& items, int columns, int index, const QRect& rect) {
    auto* group = new RadioGroupWidget(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setTitle(title);
    group->setGeometry(rect);
    group->SetItems(items, columns);
    group->SetItemIndex(index);
    return group;
}

// Joins with a newline between the strings and none at the end; an empty string becomes a blank
// line. For example {"a", "", "b"} gives "a", an empty line, then "b".
QString Lines(std::initializer_list<QString> lines) {
    return QStringList(lines).join(QLatin1Char('\n'));
}

// The case numbers are the item positions of rdoGrpLB, so reordering its items means reordering
// these cases and the panel list in rdoGrpLBClick. Any other index, such as -1 for no class, gives
// an empty text.
QString ClassMemo(int lb) {
    switch (lb) {
        case 0:
            return Lines(
                {QStringLiteral("△该类别可用于自动生成各种灵活的凭证，如："), QString(),
                 QStringLiteral("　　自动计算营业税、所得税、城建税、教育费附加、......等等；"),
                 QStringLiteral("　　在下面凭证格式的借贷方中需要填写本系统提供的财务公式，"),
                 QStringLiteral("　　以便系统取数时使用；具体使用方法请点击右侧　→")});
        case 1:
            return Lines(
                {QStringLiteral("△该类别专门用于自动生成结转商品销售成本的凭证，类似这样："),
                 QString(), QStringLiteral("　　借：主营业务成本　　65"),
                 QStringLiteral("　　　贷：库存商品－－A商品　10*2=20"),
                 QStringLiteral("　　　　　　　　　－－B商品　15*3=45")});
        case 2:
            return Lines({QStringLiteral("△该类别可用于自动生成各种结转的凭证，如："), QString(),
                          QStringLiteral("　　收支转本年利润、"),
                          QStringLiteral("　　本年利润转利润分配、"),
                          QStringLiteral("　　......等等；")});
        case 3:
            return Lines({QStringLiteral("△该类别可用于自动计提固定资产折旧，前提是："), QString(),
                          QStringLiteral("　　在基础设置－－会计科目设置中对："),
                          QStringLiteral("　　累计折旧、固定资产科目都设置了[固定资产]属性")});
        default:
            return QString();
    }
}

}  // namespace

void RegisterJcAutoPzSetWindow() {
    RegisterCommandWindow(AutoPzWindows::kJcAutoPzSet, DialogWindowEntry<TfrmJcAutoPz_set>());
}

// For an add, bh_ is -1 whatever number the request carries; otherwise it is the number of the
// definition to edit, by which CurrentRec finds the record.
TfrmJcAutoPz_set::TfrmJcAutoPz_set(const JcAutoPzSetRequest& request, QWidget* parent)
    : QDialog(parent), request_(request), bh_(request.mode == 0 ? -1 : request.bh) {
    BuildForm();
    // ---- creation ----
    chkZjMode->setVisible(false);
    btnStudyGS->setVisible(false);
    memLB->setVisible(false);
    cmbKjkm->setVisible(false);
    cmbFzkm->setVisible(false);
    mem_1_sm->setPlainText(Lines(
        {QStringLiteral("△说明："), QString(),
         QStringLiteral("　1)按照左侧的要求，选择三个科目，系统即可自动完成结转成本的凭证；"),
         QString(), QStringLiteral("　2)左侧三个科目的名称不一定非得是："),
         QStringLiteral("　　库存商品、主营业务收入、主营业务成本，"), QString(),
         QStringLiteral("　　只要分别具备记录库存、记录销售收入、记录成本的功能即可；"), QString(),
         QStringLiteral("　3)如果三个科目的属性设置不符合要求，则无法选择。"), QString(),
         QStringLiteral("　　记录库　　存的科目，其属性必须是：实物加数量"),
         QStringLiteral("　　记录销售收入的科目，其属性必须是：实物加数量"),
         QStringLiteral("　　记录成　　本的科目，其属性必须是：无、实物、实物加数量　三者之一"),
         QString()}));
    chkZjMode->setChecked(true);
    mem_3_sm->setPlainText(
        Lines({QString(), QStringLiteral("△说明："), QString(),
               QStringLiteral("　对于计提折旧类的设置，只要直接保存即可、不需要其他的设置了。"),
               QString(),
               QStringLiteral("　设置后，如果数据完备，系统就会在[期末处理]时自动生成折旧凭证。"),
               QString()}));
    // No class is chosen yet, so the header and the four class panels stay hidden until
    // rdoGrpLBClick shows the header and the panel that fits.
    for (QWidget* panel : {pnl_mc, pnl_0, pnl_1, pnl_2, pnl_3}) {
        panel->setVisible(false);
    }
    // The grid is set up before WireForm connects its signals, so resizing and filling it cannot
    // reach StrGrd_dySelectCell.
    InitAutoPzLineGrid();
    QString error;
    // A failed load is reported but the dialog still opens. The load has to precede ShowStoredDef,
    // which fills the lists of the stored class from lookups_.accounts.
    if (!lookups_.Load(request_.dbFile, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
    }
    // lb_ is still -1 here, so none of the three fill methods adds anything; the real filling
    // happens when a class is chosen.
    FillLists();

    WireForm();

    lblTitle->setText(request_.mode == 0 ? QStringLiteral("期末自动生成凭证的设置【增加】")
                                         : QStringLiteral("期末自动生成凭证的设置【修改】"));
    lblZT->setText(QStringLiteral("账套名称：") + request_.ztName);
    // Runs last because it goes through rdoGrpLBClick, which needs the widgets, the lookups and
    // the hidden starting state to be in place.
    if (request_.mode != 0) {
        ShowStoredDef();
    }
}

// Layout: the title, the class and the header, then the class panels with the buttons.
void TfrmJcAutoPz_set::BuildForm() {
    setObjectName(QStringLiteral("frmJcAutoPz_set"));
    setWindowTitle(QStringLiteral("期末自动生成凭证的设置"));
    resize(1180, 790);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("期末自动生成凭证的设置"),
                         QRect(20, 6, 1140, 34));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(22);
    font.setBold(true);
    lblTitle->setFont(font);
    lblZT = MakeLabel(this, "lblZT", QString(), QRect(20, 42, 600, 24));

    // ---- the class ----
    pnl_LB = MakePanel(this, "pnl_LB", QRect(20, 70, 1140, 136));
    // Starts at -1 so that the operator has to pick a class; btnSaveClick refuses to go on while
    // none is chosen.
    rdoGrpLB = MakeGroup(pnl_LB, "rdoGrpLB", QString(),
                         {QStringLiteral("自定义类"), QStringLiteral("销售成本结转类"),
                          QStringLiteral("通用结转类"), QStringLiteral("计提折旧类")},
                         1, -1, QRect(6, 4, 190, 128));
    lblLBHint =
        MakeLabel(pnl_LB, "lblLBHint", QStringLiteral("←请点击左侧的类别，以查看各类具体的说明"),
                  QRect(210, 50, 600, 30));
    memLB = MakeMemo(pnl_LB, "memLB", QRect(206, 4, 720, 128));
    QPalette olive = memLB->palette();
    olive.setColor(QPalette::Text, QColor(128, 128, 0));
    memLB->setPalette(olive);
    btnStudyGS = MakeButton(pnl_LB, "btnStudyGS", QStringLiteral("三分钟学会公式的使用"),
                            QRect(940, 46, 190, 40));

    // ---- the header ----
    pnl_mc = MakePanel(this, "pnl_mc", QRect(20, 212, 1140, 52));
    MakeLabel(pnl_mc, "lblZY0", QStringLiteral("凭证摘要："), QRect(8, 14, 80, 24));
    edtZY0 = new QLineEdit(pnl_mc);
    edtZY0->setObjectName(QStringLiteral("edtZY0"));
    edtZY0->setGeometry(88, 12, 320, 28);
    edtZY0->setMaxLength(40);
    MakeLabel(pnl_mc, "lblFjs", QStringLiteral("附件数："), QRect(424, 14, 64, 24));
    edtFjs = new QLineEdit(QStringLiteral("0"), pnl_mc);
    edtFjs->setObjectName(QStringLiteral("edtFjs"));
    edtFjs->setGeometry(488, 12, 70, 28);
    KeyFilter::InstallNumber(edtFjs, 1, 0);
    // The item position is stored as iWhen by btnSaveClick and put back by ShowStoredDef, so the
    // order of these items is part of the saved data. A new definition starts at 0, 每月.
    rdoGrpWhen = MakeGroup(pnl_mc, "rdoGrpWhen", QStringLiteral("何时生成："),
                           {QStringLiteral("每月"), QStringLiteral("每季度末"),
                            QStringLiteral("年末"), QStringLiteral("暂停")},
                           4, 0, QRect(580, 0, 554, 50));
    BuildClassPanels();
}

// The panels of the four classes, of which the chosen class's is shown, and the buttons below.
void TfrmJcAutoPz_set::BuildClassPanels() {
    // The four panels share one rectangle, so switching class does not move anything. It ends at
    // 270 + 456 = 726, which leaves 14 pixels above the buttons at 740.
    const QRect panelRect(20, 270, 1140, 456);
    // ---- class 0: the voucher lines ----
    pnl_0 = MakePanel(this, "pnl_0", panelRect);
    StrGrd_dy = new StringGrid(pnl_0);
    StrGrd_dy->setObjectName(QStringLiteral("StrGrd_dy"));
    StrGrd_dy->setGeometry(4, 4, 1132, 448);
    // These two lists are cell editors laid over the grid. They are siblings of the grid inside
    // pnl_0, so their positions are in panel coordinates, and StrGrd_dySelectCell moves and widens
    // them to the cell. Their height of 28 fits the row height of 30.
    cmbKjkm = MakeList(pnl_0, "cmbKjkm", QRect(0, 0, 280, 28));
    cmbFzkm = MakeList(pnl_0, "cmbFzkm", QRect(0, 0, 180, 28));
    new GridRowDragUi(StrGrd_dy, 1, {});

    // ---- class 1: cost of goods sold ----
    pnl_1 = MakePanel(this, "pnl_1", panelRect);
    MakeLabel(pnl_1, "lblKm_sp", QStringLiteral("记录商品库存的科目："), QRect(10, 20, 170, 28));
    cmbKm_sp = MakeList(pnl_1, "cmbKm_sp", QRect(180, 20, 340, 28));
    lblKm_sp_sx = MakeLabel(pnl_1, "lblKm_sp_sx", QString(), QRect(180, 50, 340, 24));
    MakeLabel(pnl_1, "lblKm_sr", QStringLiteral("记录销售收入的科目："), QRect(10, 90, 170, 28));
    cmbKm_sr = MakeList(pnl_1, "cmbKm_sr", QRect(180, 90, 340, 28));
    lblKm_sr_sx = MakeLabel(pnl_1, "lblKm_sr_sx", QString(), QRect(180, 120, 340, 24));
    MakeLabel(pnl_1, "lblKm_cb", QStringLiteral("记录销售成本的科目："), QRect(10, 160, 170, 28));
    cmbKm_cb = MakeList(pnl_1, "cmbKm_cb", QRect(180, 160, 340, 28));
    lblKm_cb_sx = MakeLabel(pnl_1, "lblKm_cb_sx", QString(), QRect(180, 190, 340, 24));
    rdoGrpKm_dj = MakeGroup(pnl_1, "rdoGrpKm_dj", QStringLiteral("结转成本的单价："),
                            {QStringLiteral("移动加权平均单价"), QStringLiteral("上月末单价")}, 2,
                            0, QRect(10, 230, 510, 56));
    mem_1_sm = MakeMemo(pnl_1, "mem_1_sm", QRect(540, 10, 590, 436));

    // ---- class 2: carry-over ----
    pnl_2 = MakePanel(this, "pnl_2", panelRect);
    MakeLabel(pnl_2, "lblOUT", QStringLiteral("转出方："), QRect(10, 4, 200, 24));
    chkLstOUT = new QListWidget(pnl_2);
    chkLstOUT->setObjectName(QStringLiteral("chkLstOUT"));
    chkLstOUT->setGeometry(10, 30, 520, 420);
    MakeLabel(pnl_2, "lblIN", QStringLiteral("转入方："), QRect(550, 4, 200, 24));
    cmbIN = MakeList(pnl_2, "cmbIN", QRect(550, 30, 400, 28));
    lblToDm_sx = MakeLabel(pnl_2, "lblToDm_sx", QString(), QRect(960, 30, 170, 28));
    // The direction starts unset. ShowCarryOverEntry waits for a choice, and btnSaveClick passes
    // the -1 on to CheckCarryOverDef if none was made.
    rdoGrpFX2 =
        MakeGroup(pnl_2, "rdoGrpFX2", QStringLiteral("转入方向："),
                  {QStringLiteral("借方"), QStringLiteral("贷方")}, 2, -1, QRect(550, 70, 280, 56));
    rdoGrpToUseYe = MakeGroup(pnl_2, "rdoGrpToUseYe", QStringLiteral("转出数额："),
                              {QStringLiteral("有余额即转出"), QStringLiteral("发生额转出"),
                               QStringLiteral("只转出上月余额")},
                              3, 0, QRect(550, 136, 580, 56));
    mem_2_DspPZ = MakeMemo(pnl_2, "mem_2_DspPZ", QRect(550, 204, 580, 246));

    // ---- class 3: depreciation ----
    pnl_3 = MakePanel(this, "pnl_3", panelRect);
    mem_3_sm = MakeMemo(pnl_3, "mem_3_sm", QRect(10, 10, 1120, 300));
    chkZjMode = new QCheckBox(
        QStringLiteral(
            "本月增加的资产不提折旧、本月减少的资产照提折旧（不勾选则本月增减的资产将计算折旧）"),
        pnl_3);
    chkZjMode->setObjectName(QStringLiteral("chkZjMode"));
    chkZjMode->setGeometry(10, 320, 1000, 28);

    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存"), QRect(860, 740, 130, 36));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("取消"), QRect(1010, 740, 130, 36));
}

// Wiring: the lists' keys and the handlers.
void TfrmJcAutoPz_set::WireForm() {
    // eventFilter treats every watched object other than edtFjs as a combo box and casts it
    // without a check. Installing the filter on another kind of widget needs a branch for it there
    // first.
    cmbKjkm->installEventFilter(this);
    cmbFzkm->installEventFilter(this);
    edtFjs->installEventFilter(this);
    connect(rdoGrpLB, &RadioGroupWidget::clicked, this, &TfrmJcAutoPz_set::rdoGrpLBClick);
    connect(btnStudyGS, &QPushButton::clicked, this, &TfrmJcAutoPz_set::btnStudyGSClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmJcAutoPz_set::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmJcAutoPz_set::btnCancelClick);
    // Enter checks 附件数 as leaving it does (eventFilter).
    connect(edtFjs, &QLineEdit::returnPressed, this, [this] {
        if (!closing_) {
            edtFjsExit();
        }
    });
    // Two signals open the cell lists: cellClicked also comes for a click on the cell that is
    // already current, while currentCellChanged also comes for moves by keyboard. Qt gives the row
    // first and the handler takes the column first, hence the swapped arguments.
    connect(StrGrd_dy, &QTableWidget::cellClicked, this,
            [this](int row, int col) { StrGrd_dySelectCell(col, row); });
    connect(StrGrd_dy, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { StrGrd_dySelectCell(col, row); });
    // QComboBox::activated comes from a choice by the user, not from clear or setCurrentIndex.
    // Filling and loading the lists therefore does not write into the grid, and the load methods
    // have to refresh the labels and the sample entry themselves.
    connect(cmbKjkm, &QComboBox::activated, this, [this](int) { cmbKjkmExit(); });
    connect(cmbFzkm, &QComboBox::activated, this, [this](int) { cmbFzkmExit(); });
    connect(cmbKm_sp, &QComboBox::activated, this,
            [this](int) { ShowCostAccountAttr(cmbKm_sp, lblKm_sp_sx); });
    connect(cmbKm_sr, &QComboBox::activated, this,
            [this](int) { ShowCostAccountAttr(cmbKm_sr, lblKm_sr_sx); });
    connect(cmbKm_cb, &QComboBox::activated, this,
            [this](int) { ShowCostAccountAttr(cmbKm_cb, lblKm_cb_sx); });
    connect(cmbIN, &QComboBox::activated, this, [this](int) { cmbINSelect(); });
    connect(rdoGrpFX2, &RadioGroupWidget::clicked, this, &TfrmJcAutoPz_set::ShowCarryOverEntry);
}

// A modify: the stored class (fixed) and header; the class's panel loads its lines when shown.
void TfrmJcAutoPz_set::ShowStoredDef() {
    const AutoPzRec rec = CurrentRec();
    lb_ = AutoPzClass(rec);
    rdoGrpLB->SetItemIndex(lb_);
    rdoGrpLBClick();
    edtZY0->setText(rec.zy0);
    edtFjs->setText(QString::number(rec.fjs));
    rdoGrpWhen->SetItemIndex(rec.iWhen);
    rdoGrpLB->setEnabled(false);
    // A stored bz of "1" clears the box; any other value, an empty one included, ticks it.
    chkZjMode->setChecked(rec.bz != QLatin1String("1"));
}

TfrmJcAutoPz_set::~TfrmJcAutoPz_set() = default;

// Handles closing through the window itself. closing_ is raised before the base class hides the
// dialog, so focus leaving 附件数 on the way out does not start its check. Clearing the three fill
// flags makes the next fill of each list start afresh.
void TfrmJcAutoPz_set::closeEvent(QCloseEvent* event) {
    closing_ = true;
    customFilled_ = costFilled_ = carryFilled_ = false;
    QDialog::closeEvent(event);
}

// Row 0 holds the headings and column 0 the line numbers, so grid row r is voucher line r and
// matches lines[r] in LineCells. The widths add up to 35 + 170 + 280 + 3 * 180 = 1025, inside the
// grid's 1132 pixels.
void TfrmJcAutoPz_set::InitAutoPzLineGrid() {
    StrGrd_dy->SetColCount(6);
    StrGrd_dy->SetRowCount(kAutoPzLineRows + 1);
    StrGrd_dy->SetFixedRows(1);
    StrGrd_dy->SetFixedCols(1);
    StrGrd_dy->SetRows(
        0, {QStringLiteral("行号"), QStringLiteral("摘要"), QStringLiteral("会计科目"),
            QStringLiteral("辅助科目"), QStringLiteral("借方公式"), QStringLiteral("贷方公式")});
    const int widths[] = {35, 170, 280, 180, 180, 180};
    for (int c = 0; c < 6; ++c) {
        StrGrd_dy->SetColWidths(c, widths[c]);
        StrGrd_dy->SetColAlignment(c, c == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    StrGrd_dy->SetDefaultRowHeight(30);
    for (int r = 1; r <= kAutoPzLineRows; ++r) {
        StrGrd_dy->SetCells(0, r, QString::number(r));
    }
    StrGrd_dy->SetEditing(true);
    StrGrd_dy->setTabKeyNavigation(true);
}

// Safe to call at any class change: each method returns at once unless lb_ is its own class and
// its list has not been filled. Going to another class and back thus keeps the choices already
// made.
void TfrmJcAutoPz_set::FillLists() {
    FillCustomAccountList();
    FillCostOfSalesLists();
    FillCarryOverLists();
}

void TfrmJcAutoPz_set::FillCustomAccountList() {
    if (lb_ != ToCode(AutoPzLb::Custom) || customFilled_) {
        return;
    }
    cmbKjkm->clear();
    // The blank first entry lets the operator empty an account cell: choosing it writes an empty
    // text, and cmbKjkmExit then offers a blank auxiliary item too.
    cmbKjkm->addItem(QString());
    for (const AutoPzAccount& a : lookups_.accounts) {
        cmbKjkm->addItem(AutoPzAccountEntry(a.dm, a.mc, request_.kjdmWidth));
    }
    customFilled_ = true;
}

// Offers each account in the lists whose test it passes; the three tests are independent, so one
// account can appear in several lists or in none.
void TfrmJcAutoPz_set::FillCostOfSalesLists() {
    if (lb_ != ToCode(AutoPzLb::CostOfSales) || costFilled_) {
        return;
    }
    cmbKm_sp->clear();
    cmbKm_sr->clear();
    cmbKm_cb->clear();
    for (const AutoPzAccount& a : lookups_.accounts) {
        const QString entry = AutoPzAccountEntry(a.dm, a.mc, kEntryWidth);
        if (IsCostOfSalesStock(a)) {
            cmbKm_sp->addItem(entry);
        }
        if (IsCostOfSalesIncome(a)) {
            cmbKm_sr->addItem(entry);
        }
        if (IsCostOfSalesCost(a)) {
            cmbKm_cb->addItem(entry);
        }
    }
    // Adding the first item to an empty combo box makes Qt select it. Without the reset the first
    // account would look chosen and be saved though nobody picked it.
    for (QComboBox* list : {cmbKm_sp, cmbKm_sr, cmbKm_cb}) {
        list->setCurrentIndex(-1);
    }
    costFilled_ = true;
}

// Puts each account both in the source list, with an unticked box, and in the target list. Ticks
// set by LoadCarryOverDef or the operator last because carryFilled_ stops a second fill.
void TfrmJcAutoPz_set::FillCarryOverLists() {
    if (lb_ != ToCode(AutoPzLb::CarryOver) || carryFilled_) {
        return;
    }
    chkLstOUT->clear();
    cmbIN->clear();
    for (const AutoPzAccount& a : lookups_.accounts) {
        const QString entry = AutoPzAccountEntry(a.dm, a.mc, kEntryWidth);
        auto* item = new QListWidgetItem(entry, chkLstOUT);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        cmbIN->addItem(entry);
    }
    // Undoes Qt's selection of the first item added, so that an untouched target counts as
    // missing.
    cmbIN->setCurrentIndex(-1);
    carryFilled_ = true;
}

// Makes the window follow the chosen class. It is the click handler and is also called directly by
// ShowStoredDef. lb_ is set first because the panels, the default text, FillLists and the memo
// depend on it.
void TfrmJcAutoPz_set::rdoGrpLBClick() {
    lb_ = rdoGrpLB->ItemIndex();
    lblLBHint->setText(QString());
    lblLBHint->setVisible(false);
    pnl_mc->setVisible(true);
    const QList<QFrame*> panels = {pnl_0, pnl_1, pnl_2, pnl_3};
    for (int i = 0; i < panels.size(); ++i) {
        panels[i]->setVisible(lb_ == i);
    }
    // Each call drops the 摘要 typed so far. Cost of sales and depreciation get a default text; the
    // custom and carry-over classes start empty.
    edtZY0->clear();
    if (lb_ == ToCode(AutoPzLb::CostOfSales)) {
        edtZY0->setText(QStringLiteral("期末自动结转销售成本"));
    } else if (lb_ == ToCode(AutoPzLb::Depreciation)) {
        edtZY0->setText(QStringLiteral("期末自动计提固定资产折旧"));
    }
    FillLists();
    btnStudyGS->setVisible(lb_ == ToCode(AutoPzLb::Custom));
    memLB->setPlainText(ClassMemo(lb_));
    memLB->setVisible(true);
}

void TfrmJcAutoPz_set::btnStudyGSClick() {
    ShowHelp(203);
}

// Takes a text of 1 to 4 characters. On a refusal the focus goes back to the field. closing_ is
// not looked at here; the callers test it before calling.
bool TfrmJcAutoPz_set::edtFjsExit() {
    if (!CheckStrLenRange(QStringLiteral("附件数"), edtFjs->text(), 1, 4, QStringLiteral("0"),
                          kSilentCaption)) {
        edtFjs->setFocus();
        return false;
    }
    return true;
}

// ---- the custom panel ----

void TfrmJcAutoPz_set::StrGrd_dySelectCell(int col, int row) {
    if (row < 1 || (col != 2 && col != 3)) {
        return;
    }
    QComboBox* list = col == 2 ? cmbKjkm : cmbFzkm;
    // visualRect is relative to the grid's viewport while the list belongs to pnl_0, so the corner
    // is mapped from one to the other. Without this the list would be off by the headings and
    // frame.
    const QRect cell = StrGrd_dy->visualRect(StrGrd_dy->model()->index(row, col));
    const QPoint topLeft = StrGrd_dy->viewport()->mapTo(pnl_0, cell.topLeft());
    list->setGeometry(topLeft.x(), topLeft.y(), cell.width(), list->height());
    // A text that is not in the list gives index -1. The exit handlers write nothing for -1, so
    // leaving the list without a choice keeps the cell as it was.
    list->setCurrentIndex(list->findText(StrGrd_dy->Cells(col, row)));
    list->setVisible(true);
    list->raise();
    // The focus and the popup are left out while the dialog is not on screen.
    if (isVisible()) {
        list->setFocus();
        list->showPopup();
    }
}

// Ends the account choice, either on activated or when eventFilter sees the list left. It writes
// the entry into the current grid row and rebuilds cmbFzkm from the sx attribute of that account,
// so the auxiliary list follows the last account taken. The list is hidden even when there was
// nothing to write.
void TfrmJcAutoPz_set::cmbKjkmExit() {
    const int row = StrGrd_dy->Row();
    if (cmbKjkm->currentIndex() >= 0 && row >= 1) {
        const QString text = cmbKjkm->currentText();
        StrGrd_dy->SetCells(2, row, text);
        cmbFzkm->clear();
        if (!text.isEmpty()) {
            const int sx = lookups_
                               .LeafAccountField(AutoPzEntryCode(text, request_.kjdmWidth),
                                                 QStringLiteral("sx"))
                               .toInt();
            // An attribute of 0, which is also what a missing or non-numeric value converts to,
            // leaves the auxiliary list empty.
            if (sx > 0) {
                cmbFzkm->addItems(lookups_.ItemNamesFor(sx));
            }
        } else {
            cmbFzkm->addItem(QString());
        }
    }
    cmbKjkm->setVisible(false);
}

// Counterpart of cmbKjkmExit for column 3. An empty list has index -1, so the cell keeps its text
// in that case.
void TfrmJcAutoPz_set::cmbFzkmExit() {
    const int row = StrGrd_dy->Row();
    if (cmbFzkm->currentIndex() >= 0 && row >= 1) {
        StrGrd_dy->SetCells(3, row, cmbFzkm->currentText());
    }
    cmbFzkm->setVisible(false);
}

bool TfrmJcAutoPz_set::eventFilter(QObject* watched, QEvent* event) {
    // Every leaving of 附件数 checks it (Qt's editingFinished would come only after a change, so
    // a refused value left a second time would stand).
    if (watched == edtFjs) {
        if (LeavesField(event) && !closing_) {
            edtFjsExit();
        }
    } else if (LeavesField(event)) {
        auto* list = static_cast<QComboBox*>(watched);
        // Opening the popup itself takes the focus from the combo box. Without the test on the
        // view the list would be closed at the moment it drops down. The visibility test skips a
        // list that has already been put away.
        if (list->isVisible() && !list->view()->isVisible()) {
            if (watched == cmbKjkm) {
                cmbKjkmExit();
            } else if (watched == cmbFzkm) {
                cmbFzkmExit();
            }
        }
    }
    // The event is always passed on, so the checks above do not stop the focus change itself.
    return QDialog::eventFilter(watched, event);
}

// Copies the grid into an array indexed by line and then column, the reverse of the grid's
// Cells(column, row). Row 0 stays as EmptyAutoPzLines made it, so the headings never reach the
// checks, and indexes stay equal to grid rows.
AutoPzLines TfrmJcAutoPz_set::LineCells() const {
    AutoPzLines lines = EmptyAutoPzLines();
    for (int r = 1; r <= kAutoPzLineRows && r < StrGrd_dy->RowCount(); ++r) {
        for (int c = 0; c < 6; ++c) {
            lines[r][c] = StrGrd_dy->Cells(c, r);
        }
    }
    return lines;
}

// Shows the stored lines of a custom voucher, one record per grid row in the order of zdy_XhInBH
// and then id. Codes are stored, so account and auxiliary names are looked up again for display.
void TfrmJcAutoPz_set::LoadCustomLines() {
    std::unique_ptr<DbQuery> qry;
    if (!OpenQuery(qry, request_.dbFile,
                   QStringLiteral("select * from pzAutoDyGL2 where bh = ? order by zdy_XhInBH, id"),
                   {bh_})) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), qry->ErrorText()));
        return;
    }
    // Repainting is held back until the rows are filled. The failure return above comes before
    // this, so it cannot leave the grid with updates switched off.
    StrGrd_dy->setUpdatesEnabled(false);
    for (int c = 1; c < 6; ++c) {
        StrGrd_dy->SetCells(c, 1, QString());
    }
    // Records are counted from 1 like the voucher lines, so record n goes to grid row n. Three
    // records fill rows 1 to 3; the loop stops at the last record or the last grid line, whichever
    // comes first.
    for (int n = 1; n <= qry->RecordCount() && n <= kAutoPzLineRows; ++n) {
        const DbRecord r = qry->RecordAt(n);
        const QString code = r.AsString(QStringLiteral("zdy_Kjdm")).trimmed();
        const qint64 item = r.AsInt64(QStringLiteral("zdy_Fzdm1"));
        StrGrd_dy->SetCells(1, n, r.AsString(QStringLiteral("zdy_zy1")));
        StrGrd_dy->SetCells(
            2, n,
            AutoPzAccountEntry(code, lookups_.LeafAccountField(code, QStringLiteral("mc")),
                               request_.kjdmWidth));
        // An item number of 0 means that the line has no auxiliary account, and the cell stays
        // blank.
        StrGrd_dy->SetCells(3, n,
                            item == 0 ? QString() : lookups_.AuxItem(QString::number(item), 0));
        StrGrd_dy->SetCells(4, n, r.AsString(QStringLiteral("zdy_jfje")));
        StrGrd_dy->SetCells(5, n, r.AsString(QStringLiteral("zdy_dfje")));
    }
    StrGrd_dy->setUpdatesEnabled(true);
}

// ---- the cost-of-sales panel ----

void TfrmJcAutoPz_set::ShowCostAccountAttr(QComboBox* list, QLabel* label) {
    label->clear();
    int sx = 0;
    if (list->currentIndex() >= 0) {
        sx = lookups_
                 .LeafAccountField(AutoPzEntryCode(list->currentText(), kEntryWidth),
                                   QStringLiteral("sx"))
                 .toInt();
    }
    label->setText(QStringLiteral("科目属性：") + GetKjsxName(sx, false));
}

// Compares codes rather than whole entries, so a renamed account is still found. width must be the
// one the list was filled with. When no entry matches, the selection is left alone and false is
// returned.
bool TfrmJcAutoPz_set::SelectEntryByCode(QComboBox* list, const QString& code, int width) {
    for (int i = 0; i < list->count(); ++i) {
        if (AutoPzEntryCode(list->itemText(i), width) == code.trimmed()) {
            list->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Relies on FillCostOfSalesLists having run, which left the lists at -1. A stored account that no
// longer passes the test of its list therefore stays unselected. The labels are refreshed by hand
// since setting an index does not send activated.
void TfrmJcAutoPz_set::LoadCostOfSalesDef() {
    const AutoPzRec rec = CurrentRec();
    SelectEntryByCode(cmbKm_sp, rec.km_sp, kEntryWidth);
    SelectEntryByCode(cmbKm_sr, rec.km_sr, kEntryWidth);
    SelectEntryByCode(cmbKm_cb, rec.km_cb, kEntryWidth);
    rdoGrpKm_dj->SetItemIndex(rec.km_dj);
    ShowCostAccountAttr(cmbKm_sp, lblKm_sp_sx);
    ShowCostAccountAttr(cmbKm_sr, lblKm_sr_sx);
    ShowCostAccountAttr(cmbKm_cb, lblKm_cb_sx);
}

// ---- the carry-over panel ----

void TfrmJcAutoPz_set::ShowInAccountAttr() {
    const int sx = cmbIN->currentIndex() < 0
                       ? 0
                       : lookups_
                             .LeafAccountField(AutoPzEntryCode(cmbIN->currentText(), kEntryWidth),
                                               QStringLiteral("sx"))
                             .toInt();
    lblToDm_sx->setText(QStringLiteral("科目属性：") + GetKjsxName(sx, false));
}

void TfrmJcAutoPz_set::cmbINSelect() {
    ShowInAccountAttr();
    ShowCarryOverEntry();
}

// Writes the sample entry once both the target and its direction are known; until then the memo is
// left as it is. The target goes on the chosen side and the ticked sources on the other: direction
// 1 (贷方) puts the target on the 贷 line, 0 puts it on the 借 line.
void TfrmJcAutoPz_set::ShowCarryOverEntry() {
    if (cmbIN->currentIndex() < 0 || rdoGrpFX2->ItemIndex() < 0) {
        return;
    }
    // Cuts the entry to 50 characters for display; the code that is saved is read from the uncut
    // text.
    const QString target = cmbIN->currentText().left(50);
    QStringList lines = {QStringLiteral("该项结转将自动生成如下分录："), QString(), QString()};
    if (rdoGrpFX2->ItemIndex() == 1) {
        lines << QStringLiteral("　借：(左侧打勾的转出方科目)") << QString()
              << QStringLiteral("　　贷：") + target;
    } else {
        lines << QStringLiteral("　借：") + target << QString()
              << QStringLiteral("　　贷：(左侧打勾的转出方科目)");
    }
    mem_2_DspPZ->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TfrmJcAutoPz_set::TickedSources() const {
    QStringList codes;
    for (int i = 0; i < chkLstOUT->count(); ++i) {
        if (chkLstOUT->item(i)->checkState() == Qt::Checked) {
            codes << AutoPzEntryCode(chkLstOUT->item(i)->text(), kEntryWidth);
        }
    }
    return codes;
}

// The sources are stored one per row in pzAutoDyGL2, while target, direction and amount rule come
// from the record in the request. If the query fails the method returns before setting any of
// them.
void TfrmJcAutoPz_set::LoadCarryOverDef() {
    std::unique_ptr<DbQuery> qry;
    if (!OpenQuery(qry, request_.dbFile,
                   QStringLiteral("select fromKjdm from pzAutoDyGL2 where bh = ?"), {bh_})) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), qry->ErrorText()));
        return;
    }
    QStringList codes;
    for (int n = 1; n <= qry->RecordCount(); ++n) {
        codes << qry->RecordAt(n).AsString(QStringLiteral("fromKjdm")).trimmed();
    }
    // Remembers the topmost ticked entry so the list can be scrolled to it; a ticked account far
    // down would otherwise be out of sight. It stays -1 when nothing matched.
    int first = -1;
    for (int i = 0; i < chkLstOUT->count(); ++i) {
        QListWidgetItem* item = chkLstOUT->item(i);
        if (codes.contains(AutoPzEntryCode(item->text(), kEntryWidth))) {
            item->setCheckState(Qt::Checked);
            if (first < 0) {
                first = i;
            }
        }
    }
    if (first >= 0) {
        chkLstOUT->scrollToItem(chkLstOUT->item(first), QAbstractItemView::PositionAtTop);
    }
    const AutoPzRec rec = CurrentRec();
    SelectEntryByCode(cmbIN, rec.toKjdm, kEntryWidth);
    ShowInAccountAttr();
    rdoGrpFX2->SetItemIndex(rec.toKjfx);
    ShowCarryOverEntry();
    rdoGrpToUseYe->SetItemIndex(rec.toUseYe);
}

// ---- showing and saving ----

void TfrmJcAutoPz_set::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (request_.mode != 2) {
        return;
    }
    if (lb_ == ToCode(AutoPzLb::Custom)) {
        LoadCustomLines();
    } else if (lb_ == ToCode(AutoPzLb::CostOfSales)) {
        LoadCostOfSalesDef();
    } else if (lb_ == ToCode(AutoPzLb::CarryOver)) {
        LoadCarryOverDef();
    }
}

// The definitions come from the request and are not read again from the database, so both the
// header check and CurrentRec see the state at the time the editor was opened.
std::vector<AutoPzRec> TfrmJcAutoPz_set::CurrentDefs() const {
    return request_.defs;
}

// Returns a copy, because the loop runs over a temporary vector that is gone afterwards. An
// unknown number gives a default record instead of an error.
AutoPzRec TfrmJcAutoPz_set::CurrentRec() const {
    for (const AutoPzRec& rec : CurrentDefs()) {
        if (rec.bh == bh_) {
            return rec;
        }
    }
    return AutoPzRec();
}

// Works in stages: class, header, details of the class, then writing. The first objection is shown
// and ends the attempt with the dialog still open, so nothing is written until all checks have
// passed.
void TfrmJcAutoPz_set::btnSaveClick() {
    if (lb_ < ToCode(AutoPzLb::Custom) || lb_ > ToCode(AutoPzLb::Depreciation)) {
        ShowInformation(QStringLiteral("请选择一个类别！"));
        return;
    }
    const QString header = CheckAutoPzHeader(edtZY0->text(), bh_, CurrentDefs());
    if (!header.isEmpty()) {
        ShowInformation(header);
        edtZY0->setFocus();
        return;
    }
    // The common header fields are set for all classes; below, only the fields of the chosen class
    // are added and the rest keep their defaults.
    AutoPzDef def;
    def.lb = lb_;
    def.zy0 = edtZY0->text().trimmed();
    def.fjs = edtFjs->text();
    def.iWhen = rdoGrpWhen->ItemIndex();
    QString failure;
    if (lb_ == ToCode(AutoPzLb::Custom)) {
        AutoPzLines lines = LineCells();
        failure = CheckCustomLines(lines, lookups_, request_.kjdmWidth);
        // The array goes back into the grid before the result of the check is looked at, so any
        // change CheckCustomLines makes to the lines is visible to the operator even when it
        // reports a failure. Column 0 keeps its line numbers.
        for (int r = 1; r <= kAutoPzLineRows; ++r) {
            for (int c = 1; c <= 5; ++c) {
                StrGrd_dy->SetCells(c, r, lines[r][c]);
            }
        }
        // Built even after a failed check, but then dropped by the return below.
        def.lines = CustomLinesToWrite(lines, def.zy0, lookups_, request_.kjdmWidth);
    } else if (lb_ == ToCode(AutoPzLb::CostOfSales)) {
        // Gives an empty code for a list with no selection, leaving it to CheckCostOfSalesDef to
        // judge the missing account.
        auto code = [](QComboBox* list) {
            return list->currentIndex() < 0 ? QString()
                                            : AutoPzEntryCode(list->currentText(), kEntryWidth);
        };
        def.km_sp = code(cmbKm_sp);
        def.km_sr = code(cmbKm_sr);
        def.km_cb = code(cmbKm_cb);
        def.km_dj = rdoGrpKm_dj->ItemIndex();
        failure = CheckCostOfSalesDef(def.km_sp, def.km_sr, def.km_cb, lookups_);
    } else if (lb_ == ToCode(AutoPzLb::CarryOver)) {
        // The check receives the whole entry text of the target, whereas the definition stores its
        // code.
        const QString target = cmbIN->currentIndex() < 0 ? QString() : cmbIN->currentText();
        def.sources = TickedSources();
        def.toKjdm = AutoPzEntryCode(target, kEntryWidth);
        def.toKjfx = rdoGrpFX2->ItemIndex();
        def.toUseYe = rdoGrpToUseYe->ItemIndex();
        failure = CheckCarryOverDef(def.toKjfx, target, def.toUseYe, def.sources, lookups_);
    } else {
        // The range test at the top leaves depreciation as the one class that gets here. It has
        // nothing to check, so failure stays empty.
        def.zjMode = chkZjMode->isChecked();
    }
    if (!failure.isEmpty()) {
        ShowInformation(failure);
        return;
    }
    // The save works on a local copy of the number, and bh_ takes it over only on success. After
    // an add, TakeResult thus hands the caller the number that came back from the save.
    int bh = bh_;
    QString error;
    switch (SaveAutoPzDef(request_.dbFile, def, request_.mode == 0 ? 0 : 2, &bh, &error)) {
        case AutoPzSaveResult::Saved:
            bh_ = bh;
            ShowInformation(QStringLiteral("保存成功！"));
            break;
        case AutoPzSaveResult::SecondDepreciation:
            ShowInformation(kSecondDepreciation);
            break;
        case AutoPzSaveResult::Failed:
            ShowError(QStringLiteral("保存失败！"));
            break;
    }
    saved_ = true;
    closing_ = true;
    accept();
}

// closing_ is raised before reject() so that the focus change while the dialog hides does not
// start the 附件数 check and pull the focus back.
void TfrmJcAutoPz_set::btnCancelClick() {
    saved_ = false;
    closing_ = true;
    reject();
}
