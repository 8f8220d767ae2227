#include "vouchers/entry/MyPzSr_hdsy.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/text/Rounding.h"

namespace {

int& KeptStep() {
    static int step = -1;  // no step chosen at first; kept between openings
    return step;
}

constexpr int kRateMark = 1;
constexpr int kRateName = 2;
constexpr int kRateFirst = 3;

const QString kNoCurrency = QStringLiteral("没有外币，请点击[说明]查看");

// Rate cells: the number filter (4 decimals) while typing, "%12.4n" when shown.
class RateDelegate : public QStyledItemDelegate {
public:
    RateDelegate(QObject* keys, QObject* parent) : QStyledItemDelegate(parent), keys_(keys) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            if (index.column() >= kRateFirst) {
                KeyFilter::InstallNumber(edit, kNumDecimal, 4);
            }
            edit->installEventFilter(keys_);
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() == 0 || index.column() <= kRateName) {
            option->displayAlignment = Qt::AlignCenter;
            return;
        }
        bool ok = false;
        const double v = option->text.trimmed().toDouble(&ok);
        if (ok) {
            option->text = FormatNumber(v, 12, 4).trimmed();
        }
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }

private:
    QObject* keys_;
};

QPlainTextEdit* Memo(QWidget* parent, const char* name, const QStringList& lines) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setPlainText(lines.join(u'\n'));
    return memo;
}

}  // namespace

TfrmPzSr_hdsy::TfrmPzSr_hdsy(const GeneratedVoucherRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    BuildForm();
    connect(rdoGrp_step, &QButtonGroup::idClicked, this, [this](int id) { rdoGrp_stepClick(id); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->row() > 0 && item->column() >= kRateName) {
            filling_ = true;
            StringGrid1->SetCells(kRateMark, item->row(), QStringLiteral("*"));
            filling_ = false;
        }
    });
    InitRateGrid();
    FormShow();
}

void TfrmPzSr_hdsy::BuildForm() {
    setObjectName(QStringLiteral("frmPzSr_hdsy"));
    setWindowTitle(QStringLiteral("输入期末汇率、生成汇兑损益凭证"));
    resize(1000, 640);
    lblTitle = new QLabel(QStringLiteral("输入期末汇率、生成汇兑损益凭证"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(10, 6, 980, 32);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    lblTitle->setFont(font);
    lblZT = new QLabel(this);
    lblZT->setObjectName(QStringLiteral("lblZT"));
    lblZT->setGeometry(20, 42, 400, 24);
    lblYM = new QLabel(this);
    lblYM->setObjectName(QStringLiteral("lblYM"));
    lblYM->setGeometry(440, 42, 300, 24);

    rdoGrp_step = new QButtonGroup(this);
    auto* steps = new QWidget(this);
    steps->setObjectName(QStringLiteral("rdoGrp_step"));
    steps->setGeometry(20, 70, 960, 32);
    auto* stepLayout = new QHBoxLayout(steps);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    const QStringList captions{QStringLiteral("操作说明"), QStringLiteral("第一步：设置科目"),
                               QStringLiteral("第二步：输入期末汇率"),
                               QStringLiteral("第三步：生成汇兑损益凭证")};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(captions[i], steps);
        radio->setObjectName(QStringLiteral("rdoStep%1").arg(i));
        rdoGrp_step->addButton(radio, i);
        stepLayout->addWidget(radio);
    }
    for (int i = 0; i < 4; ++i) {
        pnl[i] = new QWidget(this);
        pnl[i]->setObjectName(QStringLiteral("pnl_%1").arg(i));
        pnl[i]->setGeometry(20, 108, 960, 470);
        pnl[i]->hide();
    }
    mem[0] = Memo(
        pnl[0], "mem_0",
        {QString(),
         QStringLiteral("△关于自动计算汇兑损益的说明："),
         QString(),
         QStringLiteral(
             "　1)需要外币核算的，首先应该在【基础设置－－会计科目设置】中对某个会计科目设置属性，"),
         QStringLiteral("　　如：对[银行存款]设置[户头]属性，"),
         QStringLiteral("　　　　对[应收账款]设置[单位]属性，"),
         QStringLiteral("　　　　对[应付账款]设置[单位]属性，"),
         QStringLiteral("　　　　......"),
         QString(),
         QStringLiteral("　2)其次，在【基础设置－－辅助科目设置】中，增加具体的辅助科目，"),
         QStringLiteral("　　　　　增加时，可以对该辅助科目再次选择[外币]、输入外币名称，"),
         QStringLiteral("　　如：在[户头]类别中增加：中行户１，外币名称为：美元"),
         QStringLiteral("　　　　　　　　　　　　　　中行户２，外币名称为：欧元"),
         QStringLiteral("　　　　　　　　　　　　　　工行户　，不设外币"),
         QStringLiteral("　　　　......"),
         QStringLiteral("　　　　在[单位]类别中增加：甲公司　，外币名称为：美元"),
         QStringLiteral("　　　　　　　　　　　　　　乙公司　，外币名称为：欧元"),
         QStringLiteral("　　　　　　　　　　　　　　丙公司　，不设外币"),
         QStringLiteral("　　　　......"),
         QString(),
         QStringLiteral("　3)平时正常输入凭证"),
         QString(),
         QStringLiteral("　4)月末，在此处即可自动生成计算汇兑损益的凭证了。"),
         QStringLiteral("　　具体见右侧的三个步骤。"),
         QString()});
    mem[0]->setGeometry(0, 0, 960, 470);

    auto* label = new QLabel(QStringLiteral("选择 [汇兑损益] 科目："), pnl[1]);
    label->setGeometry(0, 0, 200, 24);
    cmb_1_hdsy = new QComboBox(pnl[1]);
    cmb_1_hdsy->setObjectName(QStringLiteral("cmb_1_hdsy"));
    cmb_1_hdsy->setGeometry(0, 26, 460, 28);
    lbl_1_hdsy_sm = new QLabel(
        QStringLiteral("一般是：汇兑损益、或　财务费用－汇兑损益、或　财务费用－汇兑净损失..."),
        pnl[1]);
    lbl_1_hdsy_sm->setObjectName(QStringLiteral("lbl_1_hdsy_sm"));
    lbl_1_hdsy_sm->setGeometry(0, 58, 560, 24);
    label = new QLabel(QStringLiteral("勾选需要结转汇兑损益的科目："), pnl[1]);
    label->setGeometry(0, 90, 260, 24);
    chkLst_1_wbkm = new QListWidget(pnl[1]);
    chkLst_1_wbkm->setObjectName(QStringLiteral("chkLst_1_wbkm"));
    chkLst_1_wbkm->setGeometry(0, 116, 460, 350);
    mem[1] = Memo(
        pnl[1], "mem_1",
        {QStringLiteral("△说明："),
         QStringLiteral("　1)若此处列表为空，则标明你的设置不符合自动计算汇兑损益的要求，"),
         QStringLiteral("　　请点击本界面的 [操作说明] 查看。"),
         QStringLiteral("　2)一个科目，如：应收账款　设置了[单位]，其中有很多具体的单位，"),
         QStringLiteral(
             "　　在这里勾选了　应收账款，系统生成汇兑损益时，只会对其中的外币单位进行处理。")});
    mem[1]->setGeometry(480, 116, 480, 350);

    StringGrid1 = new StringGrid(pnl[2]);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(0, 0, 960, 280);
    StringGrid1->setItemDelegate(new RateDelegate(this, StringGrid1));
    StringGrid1->installEventFilter(this);
    mem[2] = Memo(
        pnl[2], "mem_2",
        {QStringLiteral("△汇率说明："),
         QStringLiteral("　1)在本处应输入月末的汇率，即：人民币：外币　的汇率；"), QString(),
         QStringLiteral("　2)如果本表为空，则表明在【基础设置－－辅助科目设置】中，"),
         QStringLiteral(
             "　　没有对设置外币、或虽然设置了，但相应的辅助科目没有输入外币名称，应去那里补充输入；"),
         QString(), QStringLiteral("　3)没有输入外币名称的辅助科目，不会被自动计算汇兑损益；"),
         QString(),
         QStringLiteral("　4)同一个外币，名称应该一致，如：美元、美圆　将被作为两种外币。"),
         QString(),
         QStringLiteral(
             "　5)可以通过 Ctrl + Delete 删除一行，如果不小心删除为空表，则须退出再进入才可恢复外币名称。")});
    mem[2]->setGeometry(0, 290, 960, 180);
    mem[3] = Memo(pnl[3], "mem_3",
                  {QString(), QStringLiteral("△说明："), QString(),
                   QStringLiteral("　点击 [确定]，如果条件满足，就会生成汇兑损益凭证，"), QString(),
                   QStringLiteral("　生成后，还可以自己修改。")});
    mem[3]->setGeometry(0, 0, 960, 470);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(760, 594, 100, 32);
    btnSave->hide();
    btnCancel = new QPushButton(QStringLiteral("退出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(880, 594, 100, 32);
    btnSave->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
}

void TfrmPzSr_hdsy::InitRateGrid() {
    filling_ = true;
    StringGrid1->SetColCount(15);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(3);
    QStringList titles{QStringLiteral("行号"), QStringLiteral("修改标记"),
                       QStringLiteral("外币名称")};
    const QStringList months{
        QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
        QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
        QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
        QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    titles << months;
    StringGrid1->SetRows(0, titles);
    StringGrid1->SetColWidths(0, 35);
    StringGrid1->setColumnHidden(kRateMark, true);
    for (int c = kRateName; c < 15; ++c) {
        StringGrid1->SetColWidths(c, 100);
    }
    StringGrid1->SetDefaultRowHeight(30);
    StringGrid1->SetEditing(true);
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    filling_ = false;
}

void TfrmPzSr_hdsy::FormShow() {
    lblZT->setText(QStringLiteral("账套名称：") + request_.ztName);
    lblYM->setText(QStringLiteral("生成月份：") + request_.year + QStringLiteral("年") +
                   request_.month + QStringLiteral("月"));
    LoadHdsyAccounts();
    LoadRateGrid();
    RestoreHdsyChoices();
    if (KeptStep() >= 0) {
        rdoGrp_step->button(KeptStep())->setChecked(true);
        rdoGrp_stepClick(KeptStep());
    }
}

void TfrmPzSr_hdsy::rdoGrp_stepClick(int step) {
    KeptStep() = step;
    for (int i = 0; i < 4; ++i) {
        pnl[i]->setVisible(i == step);
    }
    btnSave->setVisible(step >= 1);
    btnSave->setText(step == 3 ? QStringLiteral("确定") : QStringLiteral("保存"));
}

void TfrmPzSr_hdsy::LoadHdsyAccounts() {
    cmb_1_hdsy->clear();
    chkLst_1_wbkm->clear();
    HdsyAccounts accounts;
    QString error;
    if (!::LoadHdsyAccounts(request_.dbFile, &accounts, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
        return;
    }
    cmb_1_hdsy->addItems(accounts.gainEntries);
    cmb_1_hdsy->setCurrentIndex(-1);
    for (const QString& entry : accounts.revalueEntries) {
        auto* item = new QListWidgetItem(entry, chkLst_1_wbkm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmPzSr_hdsy::RestoreHdsyChoices() {
    HdsyAccounts accounts;
    QString error;
    if (!::LoadHdsyAccounts(request_.dbFile, &accounts, &error)) {
        return;
    }
    for (int i = 0; i < cmb_1_hdsy->count(); ++i) {
        if (HdsyEntryCode(cmb_1_hdsy->itemText(i)) == accounts.gainCode) {
            cmb_1_hdsy->setCurrentIndex(i);
        }
    }
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < chkLst_1_wbkm->count(); ++i) {
        QListWidgetItem* item = chkLst_1_wbkm->item(i);
        if (accounts.tickedCodes.contains(HdsyEntryCode(item->text()))) {
            item->setCheckState(Qt::Checked);
            if (!first) {
                first = item;
            }
        }
    }
    if (first) {
        chkLst_1_wbkm->scrollToItem(first, QAbstractItemView::PositionAtTop);
    }
}

QString TfrmPzSr_hdsy::GainCode() const {
    return cmb_1_hdsy->currentIndex() < 0 ? QString() : HdsyEntryCode(cmb_1_hdsy->currentText());
}

QStringList TfrmPzSr_hdsy::TickedCodes() const {
    QStringList codes;
    for (int i = 0; i < chkLst_1_wbkm->count(); ++i) {
        if (chkLst_1_wbkm->item(i)->checkState() == Qt::Checked) {
            codes << HdsyEntryCode(chkLst_1_wbkm->item(i)->text());
        }
    }
    return codes;
}

void TfrmPzSr_hdsy::SaveHdsyChoices() {
    QString error;
    if (!::SaveHdsyChoices(request_.dbFile, GainCode(), TickedCodes(), &error)) {
        ShowError(DbFailureText(QStringLiteral("保存失败！"), error));
        return;
    }
    ShowInformation(QStringLiteral("保存完毕"));
}

void TfrmPzSr_hdsy::LoadRateGrid() {
    std::vector<RateRow> rows;
    QString error;
    if (!LoadRateRows(request_.sysDb, request_.dbFile, &rows, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
    }
    filling_ = true;
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < 15; ++c) {
        StringGrid1->SetCells(c, 1, QString());
    }
    StringGrid1->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i + 1);
        StringGrid1->SetCells(0, r, QString::number(r));
        StringGrid1->SetCells(kRateName, r, rows[i].mc);
        for (int m = 0; m < 12; ++m) {
            StringGrid1->SetCells(kRateFirst + m, r,
                                  RateCellText(rows[i].m[static_cast<size_t>(m)]));
        }
    }
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
    filling_ = false;
}

void TfrmPzSr_hdsy::SaveRates() {
    std::vector<RateEdit> edits;
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        if (StringGrid1->Cells(kRateMark, r).trimmed() != QStringLiteral("*")) {
            continue;
        }
        RateEdit edit;
        edit.mc = StringGrid1->Cells(kRateName, r);
        for (int m = 0; m < 12; ++m) {
            edit.cells[static_cast<size_t>(m)] = StringGrid1->Cells(kRateFirst + m, r);
        }
        edits.push_back(edit);
    }
    QString error;
    if (!::SaveRates(request_.sysDb, edits, &error)) {
        ShowError(error);
        return;
    }
    ShowInformation(QStringLiteral("保存完毕"));
}

bool TfrmPzSr_hdsy::CheckHdsySteps(int step) {
    if (step == 0 || step == 1) {
        if (TickedCodes().isEmpty() || GainCode().isEmpty()) {
            ShowInformation(QStringLiteral("第一步不符合要求，请看其说明！"));
            return false;
        }
    }
    if (step == 0 || step == 2) {
        if (StringGrid1->Cells(kRateName, 1).isEmpty()) {
            ShowInformation(QStringLiteral("第二步不符合要求，请看其说明！"));
            return false;
        }
    }
    return true;
}

void TfrmPzSr_hdsy::btnSaveClick() {
    const int step = rdoGrp_step->checkedId();
    if (step <= 0) {
        ShowInformation(QStringLiteral("请选择一个步骤！"));
        return;
    }
    if (step == 1) {
        if (CheckHdsySteps(1)) {
            SaveHdsyChoices();
        }
    } else if (step == 2) {
        if (CheckHdsySteps(2)) {
            SaveRates();
        }
    } else if (step == 3) {
        if (CheckHdsySteps(0)) {
            GenerateHdsyVoucher();
            accept();
        }
    }
}

void TfrmPzSr_hdsy::GenerateHdsyVoucher() {
    const HdsyResult result = GenerateExchangeLines(request_.dbFile, request_.sysDb, request_.year,
                                                    request_.month, GainCode(), TickedCodes());
    if (!result.ok) {
        ShowError(result.error);
        return;
    }
    if (!result.currenciesWithoutRate.isEmpty()) {
        ShowWarning(HdsyNoRateText(result.currenciesWithoutRate, request_.month));
    }
    if (result.lines.empty()) {
        ShowInformation(kHdsyNoDifference);
        return;
    }
    result_.lines = result.lines;
}

void TfrmPzSr_hdsy::DeleteCurrentCurrency() {
    const int row = StringGrid1->Row();
    if (row < 1) {
        return;
    }
    QString error;
    if (!DeleteRateCurrency(request_.sysDb, StringGrid1->Cells(kRateName, row), &error)) {
        ShowError(DbFailureText(QStringLiteral("删除失败！"), error));
        return;
    }
    filling_ = true;
    for (int c = 1; c < 15; ++c) {
        StringGrid1->SetCells(c, row, QString());
    }
    if (StringGrid1->RowCount() > 2) {
        StringGrid1->removeRow(row);
        const int current = std::min(row, StringGrid1->RowCount() - 1);
        for (int r = 1; r < StringGrid1->RowCount(); ++r) {
            StringGrid1->SetCells(0, r, QString::number(r));
        }
        StringGrid1->SetRow(current);
        StringGrid1->SetCells(kRateMark, current, QStringLiteral("*"));
    }
    filling_ = false;
    StringGrid1->setFocus();
}

bool TfrmPzSr_hdsy::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            DeleteCurrentCurrency();
            return true;
        }
        if (key->key() == Qt::Key_Delete && StringGrid1->Row() > 0) {
            filling_ = true;
            StringGrid1->SetCells(kRateMark, StringGrid1->Row(), QStringLiteral("*"));
            filling_ = false;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && StringGrid1->Cells(kRateName, 1).isEmpty()) {
            ShowInformation(kNoCurrency);
            return true;
        }
    }
    (void)watched;
    return QDialog::eventFilter(watched, event);
}
