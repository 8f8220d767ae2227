#include "vouchers/entry/MyPzSr.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>

#include "core/base/StringGrid.h"
#include "vouchers/entry/MyPzSrPrivate.h"

// The layout of the entry window: its components at their design places (972 x 666), the grid's
// columns and titles, and how the window's parts follow a change of its size.

using namespace PzSrWindow;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

QWidget* MakePanel(QWidget* parent, const char* name, QRect rect, const QColor* color = nullptr) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(rect);
    if (color) {
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, *color);
        panel->setPalette(pal);
    }
    return panel;
}

QLabel* MakeBox(QWidget* parent, const char* name, const QString& text, QRect rect,
                Qt::Alignment align) {
    QLabel* label = MakeLabel(parent, name, text, rect);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

}  // namespace

void TfrmPzSr::BuildForm() {
    setObjectName(QStringLiteral("frmPzSr"));
    setWindowTitle(QStringLiteral("记账凭证"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(13);
    setFont(font);
    resize(972, 666);

    const QColor grey(211, 211, 211);
    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("记  账  凭  证"), {300, 2, 372, 34});
    QFont titleFont = font;
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblIsAuto =
        MakeLabel(this, "lblIsAuto", QStringLiteral("【本笔由系统自动生成】"), {760, 10, 200, 20});
    QPalette green = lblIsAuto->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    lblIsAuto->setPalette(green);

    Panel1 = MakePanel(this, "Panel1", {8, 38, 956, 66}, &grey);
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("选择账套："), {8, 6, 72, 24});
    cmbZT = new QComboBox(Panel1);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    cmbZT->setGeometry(80, 6, 300, 24);
    lblJzYM = MakeLabel(Panel1, "lblJzYM", QString(), {392, 6, 320, 24});
    edtY = MakeEdit(Panel1, "edtY", {8, 36, 48, 24});
    UpDownY = new QSpinBox(Panel1);
    UpDownY->setObjectName(QStringLiteral("UpDownY"));
    UpDownY->setGeometry(56, 36, 18, 24);
    MakeLabel(Panel1, "lblY", QStringLiteral("年"), {78, 36, 16, 24});
    edtM = MakeEdit(Panel1, "edtM", {96, 36, 30, 24});
    UpDownM = new QSpinBox(Panel1);
    UpDownM->setObjectName(QStringLiteral("UpDownM"));
    UpDownM->setGeometry(126, 36, 18, 24);
    MakeLabel(Panel1, "lblM", QStringLiteral("月"), {148, 36, 16, 24});
    edtD = MakeEdit(Panel1, "edtD", {166, 36, 30, 24});
    MakeLabel(Panel1, "lblD", QStringLiteral("日"), {200, 36, 16, 24});
    MakeLabel(Panel1, "lblPzh", QStringLiteral("凭证 号："), {236, 36, 64, 24});
    edtPzh = MakeEdit(Panel1, "edtPzh", {300, 36, 56, 24});
    MakeLabel(Panel1, "lblFjs", QStringLiteral("附件 数："), {372, 36, 64, 24});
    edtFjs = MakeEdit(Panel1, "edtFjs", {436, 36, 40, 24});
    btnFirst = MakeButton(Panel1, "btnFirst", QStringLiteral("首笔"), {620, 34, 74, 28});
    btnPre = MakeButton(Panel1, "btnPre", QStringLiteral("上笔"), {700, 34, 74, 28});
    btnNext = MakeButton(Panel1, "btnNext", QStringLiteral("下笔"), {780, 34, 74, 28});
    btnLast = MakeButton(Panel1, "btnLast", QStringLiteral("末笔"), {860, 34, 74, 28});
    for (QSpinBox* spin : {UpDownY, UpDownM}) {
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        spin->setFocusPolicy(Qt::NoFocus);
    }

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 108, 956, 330);

    Panel2 = MakeBox(this, "Panel2", QStringLiteral("合                    计"), {8, 440, 713, 26},
                     Qt::AlignLeft);
    Panel2->setIndent(160);
    Panel9 = MakeLabel(this, "Panel9", QString(), {440, 443, 276, 20});
    Panel9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette red = Panel9->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Panel9->setPalette(red);
    Panel3 = MakeBox(this, "Panel3", QString(), {721, 440, 122, 26}, Qt::AlignRight);
    Panel4 = MakeBox(this, "Panel4", QString(), {843, 440, 121, 26}, Qt::AlignRight);

    Panel8 = MakePanel(this, "Panel8", {8, 468, 956, 24});
    lblZG = MakeLabel(Panel8, "lblZG", QString(), {8, 2, 170, 20});
    lblJZ = MakeLabel(Panel8, "lblJZ", QString(), {190, 2, 170, 20});
    lblSH = MakeLabel(Panel8, "lblSH", QString(), {372, 2, 170, 20});
    lblZD = MakeLabel(Panel8, "lblZD", QString(), {554, 2, 170, 20});
    lblModiZD = MakeLabel(Panel8, "lblModiZD", QStringLiteral("←修改本行"), {730, 2, 100, 20});
    QPalette greyText = lblModiZD->palette();
    greyText.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblModiZD->setPalette(greyText);
    lblModiZD->setCursor(Qt::PointingHandCursor);

    Panel5 = MakePanel(this, "Panel5", {8, 494, 956, 52}, &grey);
    lblCurLn = MakeLabel(Panel5, "lblCurLn", QStringLiteral("当前行附加信息："), {8, 4, 120, 20});
    lblKjdm = MakeLabel(Panel5, "lblKjdm", QString(), {130, 4, 190, 20});
    lblKjsx = MakeLabel(Panel5, "lblKjsx", QString(), {330, 4, 200, 20});
    lblJfsl = MakeLabel(Panel5, "lblJfsl", QString(), {130, 28, 190, 20});
    lblJfdj = MakeLabel(Panel5, "lblJfdj", QString(), {330, 28, 190, 20});
    lblDfsl = MakeLabel(Panel5, "lblDfsl", QString(), {530, 28, 190, 20});
    lblDfdj = MakeLabel(Panel5, "lblDfdj", QString(), {730, 28, 190, 20});
    lblRjz0 = MakeLabel(Panel5, "lblRjz0", QStringLiteral("日记账信息："), {540, 4, 90, 20});
    lblRjz1 = MakeLabel(Panel5, "lblRjz1", QString(), {630, 4, 320, 20});
    lblRjz2 = MakeLabel(Panel5, "lblRjz2", QString(), {530, 28, 200, 20});
    lblRjz3 = MakeLabel(Panel5, "lblRjz3", QString(), {730, 28, 220, 20});

    Panel6 = MakeBox(this, "Panel6", QString(), {8, 548, 956, 30}, Qt::AlignLeft);
    Panel6->setIndent(6);
    QPalette blue = Panel6->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Panel6->setPalette(blue);
    btnOther = MakeButton(Panel6, "btnOther", QStringLiteral("其他快捷&K"), {734, 2, 104, 26});
    btnPrint = MakeButton(Panel6, "btnPrint", QStringLiteral("打印凭证"), {844, 2, 104, 26});
    for (QPushButton* b : {btnOther, btnPrint}) {
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, Qt::black);
        b->setPalette(p);
    }

    Panel7 = MakePanel(this, "Panel7", {8, 582, 956, 76});
    const struct {
        QPushButton** button;
        const char* name;
        QString caption;
    } commands[] = {
        {&btnAdd1, "btnAdd1", QStringLiteral("新增一笔&A")},
        {&btnDel1, "btnDel1", QStringLiteral("删除本笔")},
        {&btnModi, "btnModi", QStringLiteral("修改本笔&M")},
        {&btnAdd2, "btnAdd2", QStringLiteral("新增一行&1")},
        {&btnDel2, "btnDel2", QStringLiteral("删当前行&X")},
        {&btnSave, "btnSave", QStringLiteral("保存&S")},
        {&btnCancel, "btnCancel", QStringLiteral("放弃&Q")},
        {&btnHelp, "btnHelp", QStringLiteral("操作说明")},
        {&btnClose, "btnClose", QStringLiteral("退出&Z")},
    };
    int x = 4;
    for (const auto& c : commands) {
        *c.button = MakeButton(Panel7, c.name, c.caption, {x, 14, 100, 44});
        x += 106;
    }
}

void TfrmPzSr::InitVoucherGrid() {
    StringGrid1->SetColCount(kGridCols);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetDefaultRowHeight(40);
    const int widths[] = {28, 225, 235, 185, 121, 121};
    for (int c = 0; c < kGridCols; ++c) {
        if (c < 6) {
            StringGrid1->SetColWidths(c, widths[c]);
        } else {
            StringGrid1->setColumnHidden(c, true);
        }
    }
    const QStringList titles{QStringLiteral("行号"),     QStringLiteral("摘要"),
                             QStringLiteral("会计科目"), QStringLiteral("辅助科目"),
                             QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
    for (int c = 0; c < titles.size(); ++c) {
        StringGrid1->SetCells(c, 0, titles.at(c));
    }
    delegate_ = new PzGridDelegate(this, this);
    StringGrid1->setItemDelegate(delegate_);
    if (auto* frozen = StringGrid1->findChild<QTableView*>(QStringLiteral("frozenRows"))) {
        frozen->setItemDelegate(delegate_);
    }
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, &TfrmPzSr::CurrentCellChanged);
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this] { StringGrid1Click(); });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { PlaceTotals(); });
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PlaceTotals(); });
    SyncGrid();
}

void TfrmPzSr::PlaceTotals() {
    // The totals stand under the grid's amount columns, as wide as they are, and the caption
    // fills the room to their left.
    const int y = StringGrid1->geometry().bottom() + 3;
    const auto columnLeft = [this](int col) {
        return StringGrid1->viewport()
            ->mapTo(this, QPoint(StringGrid1->columnViewportPosition(col), 0))
            .x();
    };
    const int debitLeft = std::max(columnLeft(kColJfJE), StringGrid1->x() + 1);
    const int creditLeft = columnLeft(kColDfJE);
    Panel2->setGeometry(StringGrid1->x(), y, debitLeft - StringGrid1->x(), 26);
    Panel9->setGeometry(debitLeft - 5 - 276, y + 3, 276, 20);
    Panel3->setGeometry(debitLeft, y, creditLeft - debitLeft, 26);
    Panel4->setGeometry(creditLeft, y, StringGrid1->columnWidth(kColDfJE), 26);
}

void TfrmPzSr::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The design's 972 x 666: the grid takes what the window gains or loses, the rows below it
    // keep their heights, the right-hand controls keep their distance from the right edge.
    const int dx = width() - 972;
    const int dy = height() - 666;
    lblTitle->move((width() - lblTitle->width()) / 2, lblTitle->y());
    lblIsAuto->move(760 + dx, 10);
    Panel1->resize(956 + dx, Panel1->height());
    const int navX = std::max(500, 620 + dx);
    btnFirst->move(navX, 34);
    btnPre->move(navX + 80, 34);
    btnNext->move(navX + 160, 34);
    btnLast->move(navX + 240, 34);
    StringGrid1->resize(956 + dx, 330 + dy);
    PlaceTotals();
    Panel8->setGeometry(8, 468 + dy, 956 + dx, 24);
    Panel5->setGeometry(8, 494 + dy, 956 + dx, 52);
    Panel6->setGeometry(8, 548 + dy, 956 + dx, 30);
    btnOther->move(734 + dx, 2);
    btnPrint->move(844 + dx, 2);
    Panel7->setGeometry(8, 582 + dy, 956 + dx, 76);
}
