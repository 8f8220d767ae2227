/*
 * Builds the dialog that ties auxiliary items to one account, and a second dialog that only paints
 * an explanatory picture. Choosing an account splits its combo line into a code and an attribute,
 * reopens items_ for that attribute and refills the tick list from the rows. The tick buttons
 * change the list on screen only; saving compares the list with the rows held in items_ and writes
 * the differences. So items_, the list, kjdm_ and kjsx_ have to describe the same account between
 * the choice and the save. The outcome is left in result_ for the caller.
 */
#include "accountsets/chart/MyJcKjFzFilt.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "accountsets/chart/JcKjFzCore.h"
#include "core/app/CommandRegistry.h"
#include "core/base/ComboListWidth.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& r) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(r);
    // QDialog lets Enter press an auto-default button, so this is switched off to keep a stray
    // Enter from saving or closing.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& r) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(r);
    return label;
}

}  // namespace

void RegisterJcKjFzFiltWindow() {
    RegisterCommandWindow(ChartWindows::kJcKjFzFilt, DialogWindowEntry<TfrmJcKjFzFilt>());
}

TfrmJcKjFzFilt::TfrmJcKjFzFilt(const JcKjFzFiltRequest& request, QWidget* parent)
    : QDialog(parent), dbFile_(request.dbFile) {
    setObjectName(QStringLiteral("frmJcKjFzFilt"));
    setWindowTitle(QStringLiteral("辅助科目专用设置"));
    setFixedSize(520, 520);
    Label1 = MakeLabel(this, "Label1",
                       QStringLiteral("选择一个会计科目，然后勾选需要被其专用的辅助科目，"),
                       QRect(20, 10, 480, 22));
    Label2 = MakeLabel(this, "Label2",
                       QStringLiteral("保存后即可被其专用；不勾选，并保存，即解除专用。"),
                       QRect(20, 32, 480, 22));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("科目："), QRect(20, 66, 50, 26));
    cmbKjkm = new QComboBox(this);
    cmbKjkm->setObjectName(QStringLiteral("cmbKjkm"));
    cmbKjkm->setGeometry(70, 66, 300, 26);
    KeepComboListWidth(cmbKjkm);  // the attribute numbers at the ends of the lines stay hidden
    lblFzLB = MakeLabel(this, "lblFzLB", QString(), QRect(380, 66, 120, 26));
    chkLstFzkm = new QListWidget(this);
    chkLstFzkm->setObjectName(QStringLiteral("chkLstFzkm"));
    chkLstFzkm->setGeometry(20, 100, 370, 400);
    btnALLYes = MakeButton(this, "btnALLYes", QStringLiteral("全选"), QRect(400, 100, 100, 30));
    btnALLNo = MakeButton(this, "btnALLNo", QStringLiteral("全不选"), QRect(400, 136, 100, 30));
    btnReverse = MakeButton(this, "btnReverse", QStringLiteral("反选"), QRect(400, 172, 100, 30));
    btnYES = MakeButton(this, "btnYES", QStringLiteral("保存"), QRect(400, 430, 100, 30));
    btnNO = MakeButton(this, "btnNO", QStringLiteral("放弃"), QRect(400, 468, 100, 30));
    // activated comes only from a choice made by the user, so filling the box and setting its
    // index below do not load items. Code that sets the index itself must call cmbKjkmSelect
    // afterwards.
    connect(cmbKjkm, &QComboBox::activated, this, [this](int) { cmbKjkmSelect(); });
    connect(btnALLYes, &QPushButton::clicked, this, [this] { SetAll(1); });
    connect(btnALLNo, &QPushButton::clicked, this, [this] { SetAll(0); });
    connect(btnReverse, &QPushButton::clicked, this, [this] { SetAll(-1); });
    connect(btnYES, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnNOClick);

    cmbKjkm->addItems(request.accountLines);
    // QComboBox selects the first line added to an empty box; -1 undoes that, and both
    // cmbKjkmSelect and btnYESClick return while nothing is chosen.
    cmbKjkm->setCurrentIndex(-1);
}

// Defined here because the header only forward-declares DbQuery, and destroying the unique_ptr
// needs the complete type.
TfrmJcKjFzFilt::~TfrmJcKjFzFilt() {
    CloseQuery(items_);
}

void TfrmJcKjFzFilt::cmbKjkmSelect() {
    if (cmbKjkm->currentIndex() < 0) {
        return;
    }
    // The displayed line is the only source of the code and the attribute, so the lines in the
    // request must keep the format this parser reads.
    ParseReservedKjkmLine(cmbKjkm->currentText(), &kjdm_, &kjsx_);
    lblFzLB->setText(GetKjsxName(kjsx_, true));
    // Emptied before the query, so that a failed open does not leave the previous account's items
    // under the new account.
    chkLstFzkm->clear();
    // The kind condition comes from GetFzBhFilter (constants only).
    if (dbFile_.isEmpty() ||
        !OpenQuery(items_, dbFile_,
                   QStringLiteral("select * from fzkmGL where ") + GetFzBhFilter(kjsx_) +
                       QStringLiteral(" order by mc collate GBK"))) {
        return;
    }
    // The list follows the query order: list row i stands for record i + 1 of items_.
    for (items_->First(); !items_->Eof(); items_->Next()) {
        auto* item = new QListWidgetItem(items_->AsString(QStringLiteral("mc")), chkLstFzkm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only an item reserved to this very account starts ticked. With kjdm_ "1122", a flMC of
        // "1122 " is ticked, while an empty one and "2202" both show unticked, so a free item and
        // one reserved elsewhere look alike.
        item->setCheckState(items_->AsString(QStringLiteral("flMC")).trimmed() == kjdm_
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
}

void TfrmJcKjFzFilt::SetAll(int how) {
    for (int i = 0; i < chkLstFzkm->count(); ++i) {
        QListWidgetItem* item = chkLstFzkm->item(i);
        // Inverting works from each row's own state: ticked, unticked, ticked becomes unticked,
        // ticked, unticked.
        const bool on = how < 0 ? item->checkState() != Qt::Checked : how == 1;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmJcKjFzFilt::btnYESClick() {
    // Without a chosen account, its code and an open item query there is nothing to compare; the
    // dialog stays open.
    if (cmbKjkm->currentIndex() < 0 || kjdm_.isEmpty() || !items_ || !items_->IsOpen()) {
        return;
    }
    std::vector<ReservableItem> items;
    // RecordAt counts from 1, hence the inclusive upper bound. The flMC values are those of the
    // query opened when the account was chosen; nothing is queried again here.
    for (int n = 1; n <= items_->RecordCount(); ++n) {
        const DbRecord r = items_->RecordAt(n);
        items.push_back({r.AsInt64(QStringLiteral("ID")), r.AsString(QStringLiteral("mc")),
                         r.AsString(QStringLiteral("flMC"))});
    }
    QStringList lines;
    std::vector<bool> ticked;
    // lines and ticked grow in the same pass, so one index means the same list row in both.
    for (int i = 0; i < chkLstFzkm->count(); ++i) {
        lines << chkLstFzkm->item(i)->text();
        ticked.push_back(chkLstFzkm->item(i)->checkState() == Qt::Checked);
    }
    const auto changes = ReservedChanges(items, lines, ticked, kjdm_);
    QString error;
    if (!WriteReservedChanges(dbFile_, changes, &error)) {
        const QString head = QStringLiteral("更新失败！原因如下：");
        // After a failed write the dialog stays open with its ticks, so the operator can try again
        // or give up.
        ShowError(head + QStringLiteral("\n\n") + DbFailureReasonText(head, error));
        return;
    }
    // The chart window shows the changed kind's items again.
    result_.changedKind = changes.empty() ? -1 : FzLbOfKjsx(kjsx_);
    // A save without differences also counts as saved and closes the dialog; only changedKind is
    // -1 then.
    result_.saved = true;
    accept();
}

void TfrmJcKjFzFilt::btnNOClick() {
    result_.saved = false;
    reject();
}

// ---------------------------------------------------------------------------------------------

TfrmJcKjFzHow::TfrmJcKjFzHow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmJcKjFzHow"));
    setWindowTitle(QStringLiteral("增加明细科目的方法"));
    // paintEvent uses absolute coordinates that rely on this size: the boxes reach x = 740 and y =
    // 460, which leaves a margin of 20.
    setFixedSize(760, 480);
}

void TfrmJcKjFzHow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto box = [&](const QRect& r, const QColor& fill, const QString& text) {
        // Pen and brush are set on each call because arrow leaves its blue ones in the painter.
        p.setPen(Qt::black);
        p.setBrush(fill);
        p.drawRoundedRect(r, 6, 6);
        p.drawText(r.adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   text);
    };
    auto arrow = [&](QPoint from, QPoint to) {
        p.setPen(QPen(Qt::darkBlue, 2));
        p.drawLine(from, to);
        // d is the unit vector from tail to tip; the lower bound of 1.0 avoids a division by zero
        // when both points coincide. From (70,132) to (118,165) the length is about 58.2 and d
        // about (0.82, 0.57).
        const QPointF d =
            QPointF(to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
        // n is d turned by a quarter, so the head is a triangle with its tip at `to`, 10 pixels
        // long and 10 wide at the base.
        const QPointF n(-d.y(), d.x());
        QPolygonF head;
        head << to << QPointF(to) - 10 * d + 5 * n << QPointF(to) - 10 * d - 5 * n;
        p.setBrush(Qt::darkBlue);
        p.drawPolygon(head);
    };
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(16);
    p.setFont(title);
    p.drawText(QRect(0, 8, width(), 28), Qt::AlignCenter,
               QStringLiteral("增加明细科目的两种方法（以应收账款为例）"));
    p.setFont(font());

    // Method 1: sub-accounts under the account, with 增加 on the left.
    box(QRect(20, 50, 340, 36), QColor(255, 255, 160),
        QStringLiteral("方法一：在左侧点击【增加】，增加下级科目"));
    box(QRect(40, 100, 200, 32), QColor(230, 230, 230), QStringLiteral("1122  应收账款"));
    box(QRect(120, 150, 220, 30), Qt::white, QStringLiteral("1122 001  甲公司"));
    box(QRect(120, 190, 220, 30), Qt::white, QStringLiteral("1122 002  乙公司"));
    box(QRect(120, 230, 220, 30), Qt::white, QStringLiteral("1122 003  ……"));
    // Each y is the middle of a sub-account box, such as 150 + 30 / 2 = 165, and x = 118 stops two
    // pixels before the boxes' left edge at 120. Moving a box means changing these numbers too.
    for (int y : {165, 205, 245}) {
        arrow(QPoint(70, 132), QPoint(118, y));
    }
    box(QRect(20, 280, 340, 60), QColor(255, 255, 220),
        QStringLiteral("适用于固定的分类，例如按业务类别、按地区划分的明细。"));

    // Method 2: the attribute 单位 and the items of kind 单位, with 增加 on the right.
    box(QRect(400, 50, 340, 36), QColor(192, 220, 192),
        QStringLiteral("方法二：设置属性为【单位】，在右侧【增加】辅助科目"));
    box(QRect(400, 100, 200, 32), QColor(230, 230, 230), QStringLiteral("1122  应收账款  [单位]"));
    box(QRect(520, 150, 200, 30), Qt::white, QStringLiteral("单位：甲公司"));
    box(QRect(520, 190, 200, 30), Qt::white, QStringLiteral("单位：乙公司"));
    box(QRect(520, 230, 200, 30), Qt::white, QStringLiteral("单位：……"));
    for (int y : {165, 205, 245}) {
        arrow(QPoint(440, 132), QPoint(518, y));
    }
    box(QRect(400, 280, 340, 60), QColor(220, 240, 220),
        QStringLiteral("适用于数量多、会不断增加的名称，如客户、供应商、个人；推荐使用。"));

    box(QRect(20, 360, 720, 100), QColor(166, 202, 240),
        QStringLiteral(
            "可设置的属性：户头、日记账、实物、实物加数量、项目、部门、单位。\n"
            "先用【修改科目或设置属性】给会计科目设置属性，再在右侧的对应类别里增加辅助科目；"
            "输入凭证时即可为该科目选择具体的辅助科目。"));
}
