#include "vouchers/entry/MyPzSr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/app/FreePickers.h"
#include "core/app/ZtChooser.h"
#include "core/base/Codes.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/platform/MyIme.h"
#include "core/text/Rounding.h"
#include "vouchers/entry/MyPzSr_DelSome.h"
#include "vouchers/entry/MyPzSr_modiZD.h"
#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/PzSrLinks.h"
#include "vouchers/document/VoucherTemplates.h"
#include "vouchers/entry/VoucherToolLinks.h"
#include "core/db/DbFailure.h"

QPointer<TfrmPzSr> frmPzSr;
bool PzSrIsDemo = false;

namespace {

const QString kNoSet = QStringLiteral("请先选择一个账套！");
const QString kBrowseHint = QStringLiteral(
    "若要输入新的　凭证，需要先点击【新增一笔】按钮。\n\n若要修改、删除凭证，需要先输入：年、月、"
    "凭证号，\n　　　　　　　　　　再点击【修改本笔】或【删除本笔】按钮。");
const QString kDragReminder = QStringLiteral(
    "全部拖动排序后，须再点击【修改本笔】及【保存】按钮才能生效！\r\r或者采用另一种排序法：\r\r先点"
    "击"
    "【修改本笔】、再全部拖动排序后、最后再点击【保存】，\r\r采用后者方法就不会每次拖动都进行提示"
    "。");
const QString kHeaderHint = QStringLiteral("回车移动到下一编辑框");
const QString kYmHint =
    QStringLiteral("此处年、月的变化规律，请见 [基础设置－－期末处理] 界面上的说明");
const QString kSaveAsk = QStringLiteral("你可能修改了数据,要保存吗?");
const QString kSignerOnlyModify =
    QStringLiteral("先点击『修改本笔』，再点击『←修改本行』，才能修改制单人等信息！");

constexpr int kGridCols = 25;
constexpr int kHelpTopic = 5;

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

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

int HeaderInt(const QString& text) {
    return text.trimmed().toInt();
}

// The caret stands before the cell's text: at its start without a selection, or with the whole
// text selected (as when the cell was entered).
bool AtStartOfCell(const QLineEdit& editor) {
    if (!editor.hasSelectedText()) {
        return editor.cursorPosition() == 0;
    }
    return editor.selectionStart() == 0 && editor.selectedText().size() == editor.text().size();
}

}  // namespace

// The grid's cells: amounts drawn "%12.2n", titles and line numbers centred; the editor that is
// always open on the current cell while editing hands every key to the window first.
class PzGridDelegate final : public QStyledItemDelegate {
public:
    PzGridDelegate(TfrmPzSr* window, QObject* parent)
        : QStyledItemDelegate(parent), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("gridEditor"));
        editor->setFrame(false);
        const int col = index.column();
        const int row = index.row();
        if (col == kColJfJE || col == kColDfJE) {
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        TfrmPzSr* window = window_;
        QObject::connect(editor, &QLineEdit::textEdited, window,
                         [window, col, row](const QString& text) {
                             window->StringGrid1SetEditText(col, row, text);
                         });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (edit->text() != text) {
            edit->setText(text);
        }
    }

    // The document is written as the text changes (StringGrid1SetEditText).
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int col = index.column();
        const int row = index.row();
        option->text = option->text.trimmed();
        option->textElideMode = Qt::ElideNone;
        if (row == 0 && col == 0) {
            option->font.setPixelSize(12);  // "行号" in its 28 pixels
            option->displayAlignment = Qt::AlignCenter;
        } else if (row == 0 || col == 0) {
            option->displayAlignment = Qt::AlignCenter;
        } else if (col == kColJfJE || col == kColDfJE) {
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            if (!option->text.isEmpty()) {
                option->text = FormatAmount(CellNumber(option->text)).trimmed();
            }
        } else {
            option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(watched);
        if (!editor) {
            return QStyledItemDelegate::eventFilter(watched, event);
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            QPointer<QLineEdit> alive(editor);
            if (window_->StringGrid1KeyDown(key->key(), key->modifiers())) {
                return true;
            }
            if (key->key() == Qt::Key_Backtab) {
                // Shift+Tab goes back one cell, from the first cell out of the grid.
                if (!window_->MoveToPreviousCell()) {
                    window_->LeaveGridBackwards();
                }
                return true;
            }
            if (key->key() == Qt::Key_Tab) {
                // Tab leaves the grid for the next control, the editor staying open.
                window_->focusNextPrevChild(true);
                return true;
            }
            if (key->key() == Qt::Key_Left && !(key->modifiers() & ~Qt::KeypadModifier) &&
                AtStartOfCell(*editor)) {
                (void)window_->MoveToPreviousCell();
                return true;
            }
            if (!alive || IsEnter(key->key()) || key->key() == Qt::Key_Escape) {
                return true;
            }
            const QString text = key->text();
            if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QChar typed = text.at(0);
                const bool dropped = window_->StringGrid1KeyPress(typed);
                if (dropped || typed.isNull() || !alive) {
                    return true;
                }
            }
            return false;  // the editor types it, or the grid moves (Up, Down)
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() || IsEnter(key->key())) {
                window_->StringGrid1KeyUp(key->key());
            }
            return IsEnter(key->key());
        }
        if (event->type() == QEvent::FocusOut) {
            return false;  // the editor stays open: it is the current cell's
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TfrmPzSr* window_;
};

TfrmPzSr::TfrmPzSr(QWidget* parent) : QDialog(parent) {
    frmPzSr = this;
    BuildForm();
    tipTimer_.setSingleShot(true);
    tipTimer_.setInterval(kTipRestMs);
    connect(&tipTimer_, &QTimer::timeout, this, &TfrmPzSr::ShowPendingTips);
    // A picker that changed the chart or the items says so; the document reads them again.
    chartListening_ =
        ListenForChartChanges([this](ChartChange change) { doc_.ChartChanged(change); });
    // FormCreate.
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
    for (QLineEdit* edit : {edtY, edtM, edtD, edtPzh, edtFjs}) {
        edit->clear();
    }
    for (QLabel* label : {lblZG, lblJZ, lblSH, lblZD}) {
        label->clear();
    }
    FillZtComboBox(qryZtList, cmbZT, false);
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
    // The depreciation and exchange dialogs of 其他快捷 generate into the voucher being added.
    SetGeneratedVoucherSource([this] {
        PullHeader();
        return GeneratedVoucherTarget{PzSrDbFile(), cmbZT->currentText(), edtY->text(),
                                      edtM->text(), &doc_};
    });
}

TfrmPzSr::~TfrmPzSr() {
    SetGeneratedVoucherSource({});
    FreeDialogs();
    if (frmPzSr == this) {
        frmPzSr = nullptr;
    }
}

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
        connect(edit, &QLineEdit::textEdited, this, [this] { PullHeader(); });
    }
    lblModiZD->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    StringGrid1->viewport()->installEventFilter(this);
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
    SyncGrid();
}

int TfrmPzSr::ZtListCount() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

bool TfrmPzSr::SetOpen() const {
    return cmbZT->currentIndex() >= 0 && !doc_.SetInfo().dbFile.isEmpty();
}

int TfrmPzSr::GridRow() const {
    return std::clamp(StringGrid1->Row(), 1, std::max(1, doc_.LineCount()));
}

int TfrmPzSr::GridCol() const {
    return StringGrid1->Col();
}

// ---- the document on the screen ----

void TfrmPzSr::PullHeader() {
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
    if (row < 1 || row > doc_.LineCount() || row >= StringGrid1->RowCount()) {
        return;
    }
    const bool wasSyncing = std::exchange(syncing_, true);
    for (int c = 0; c < kGridCols; ++c) {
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
    SetPzEditMode();
    ShowLineInfo();
}

void TfrmPzSr::SetPzEditMode() {
    const bool noSet = !SetOpen();
    const VoucherMode mode = doc_.Mode();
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
        debit = RoundTo(debit + CellNumber(doc_.Cell(kColJfJE, row).trimmed()), 2);
        credit = RoundTo(credit + CellNumber(doc_.Cell(kColDfJE, row).trimmed()), 2);
    }
    Panel3->setText(FormatAmount(debit));
    Panel4->setText(FormatAmount(credit));
    Panel9->setText(SameCents(debit, credit)
                        ? QString()
                        : QStringLiteral("借贷差＝") + FormatAmount(RoundTo(debit - credit, 2)));
}

void TfrmPzSr::ShowLineInfo() {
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

// ---- the grid's editor ----

QLineEdit* TfrmPzSr::CurrentEditor() const {
    return editor_.data();
}

void TfrmPzSr::CloseEditor() {
    if (EditorHasFocus()) {
        // A focused editor that hides hands the focus on like Tab and moves the cursor: the
        // grid takes the focus first.
        const bool was = std::exchange(movingFocus_, true);
        StringGrid1->setFocus(Qt::OtherFocusReason);
        movingFocus_ = was;
    }
    if (editorRow_ >= 0 && editorCol_ >= 0) {
        if (QTableWidgetItem* item = StringGrid1->item(editorRow_, editorCol_)) {
            StringGrid1->closePersistentEditor(item);
        }
    }
    editor_ = nullptr;
    editorRow_ = -1;
    editorCol_ = -1;
}

void TfrmPzSr::OpenEditorAtCurrent() {
    const bool editing =
        SetOpen() && (doc_.Mode() == VoucherMode::Add || doc_.Mode() == VoucherMode::Modify);
    if (!editing) {
        CloseEditor();
        return;
    }
    int row = StringGrid1->Row();
    int col = StringGrid1->Col();
    if (row < 1 || col < 1 || col > 5) {
        row = std::clamp(row, 1, doc_.LineCount());
        col = std::clamp(col, 1, 5);
        const bool wasSyncing = std::exchange(syncing_, true);
        StringGrid1->setCurrentCell(row, col);
        syncing_ = wasSyncing;
    }
    if (editor_ && editorRow_ == row && editorCol_ == col) {
        return;
    }
    const bool hadFocus = EditorHasFocus();
    CloseEditor();
    QTableWidgetItem* item = StringGrid1->item(row, col);
    if (!item) {
        StringGrid1->SetCells(col, row, doc_.Cell(col, row));
        item = StringGrid1->item(row, col);
    }
    if (!item) {
        return;
    }
    StringGrid1->openPersistentEditor(item);
    editor_ =
        qobject_cast<QLineEdit*>(StringGrid1->indexWidget(StringGrid1->model()->index(row, col)));
    editorRow_ = row;
    editorCol_ = col;
    // The window's own focus widget: a box in front of the window leaves it in the grid.
    QWidget* focus = focusWidget();
    if (editor_ && (hadFocus || focus == StringGrid1 || StringGrid1->isAncestorOf(focus))) {
        editor_->setFocus();
    }
}

void TfrmPzSr::SetCurrentCell(int col, int row) {
    row = std::clamp(row, 1, std::max(1, doc_.LineCount()));
    col = std::clamp(col, 1, 5);
    StringGrid1->setCurrentCell(row, col);
    OpenEditorAtCurrent();
}

bool TfrmPzSr::MoveToPreviousCell() {
    int col = GridCol();
    int row = GridRow();
    if (col > 1) {
        --col;
    } else if (row > 1) {
        col = 5;
        --row;
    } else {
        return false;
    }
    FocusGridCell(col, row);
    ShowColumnHint();
    ShowLineInfo();
    return true;
}

void TfrmPzSr::LeaveGridBackwards() {
    // From the grid itself, which does not hand the focus straight back to its editor.
    const bool was = std::exchange(movingFocus_, true);
    StringGrid1->setFocus(Qt::BacktabFocusReason);
    movingFocus_ = was;
    focusNextPrevChild(false);
}

void TfrmPzSr::FocusGridCell(int col, int row) {
    SetCurrentCell(col, row);
    if (editor_) {
        editor_->setFocus();
        StringGrid1SelectCell(col);
    } else {
        StringGrid1->setFocus();
    }
}

void TfrmPzSr::CurrentCellChanged(int row, int col, int, int) {
    if (row >= 1 && col >= 1) {
        doc_.SetCurrentCell(col, row);
    }
    if (syncing_) {
        return;
    }
    OpenEditorAtCurrent();
    StringGrid1SelectCell(col);
}

void TfrmPzSr::StringGrid1SelectCell(int col) {
    QObject* field = editor_ ? static_cast<QObject*>(editor_.data()) : StringGrid1;
    if (col == 1) {
        ImeIndex = imeChn_ + 1;
        ActivateChnIme(field);
    } else {
        ActivateEngLayout(field);
    }
}

void TfrmPzSr::StringGrid1SetEditText(int col, int row, const QString& text) {
    if (syncing_ || row < 1 || row > doc_.LineCount()) {
        return;
    }
    doc_.EditCell(col, row, text);
    SyncRow(row);
    if (col == kColJfJE || col == kColDfJE) {
        UpdatePzTotals();
    }
}

// ---- the grid's keyboard ----

bool TfrmPzSr::StringGrid1KeyDown(int key, Qt::KeyboardModifiers) {
    if (!SetOpen()) {
        ShowInformation(kNoSet);
        return true;
    }
    const VoucherMode mode = doc_.Mode();
    if (mode == VoucherMode::Browse && doc_.LineCount() <= 1) {
        ShowInformation(kBrowseHint);
        return true;
    }
    ShowFirstUseTip();
    const int row = GridRow();
    const int col = GridCol();
    if (key == Qt::Key_F6 && !doc_.Cell(kColKjdm, row).isEmpty()) {
        if (const PzSrBalanceLink& link = CurrentPzSrBalanceLink(); link.show) {
            link.show({this, edtY->text(), edtM->text(), HeaderInt(edtPzh->text())}, doc_, row);
        }
    }
    const bool editing = mode == VoucherMode::Add || mode == VoucherMode::Modify;
    if (!editing) {
        return false;
    }
    if (key == Qt::Key_Space && (col == kColJfJE || col == kColDfJE)) {
        const int newCol = ApplySpaceKey(doc_, col, row);
        SyncRow(row);
        UpdatePzTotals();
        if (newCol != col) {
            FocusGridCell(newCol, row);
        }
        return false;  // the space itself is then refused by the amount filter
    }
    if (key == Qt::Key_Delete) {
        if (col == kColFzName) {
            return true;
        }
        doc_.EditCell(kColMark, row, QStringLiteral("*"));
        return false;
    }
    const bool enter = IsEnter(key);
    const bool f5 = key == Qt::Key_F5;
    if (!enter && !f5 && key != Qt::Key_F6) {
        return false;
    }
    switch (col) {
        case kColZy:
            if (f5) {
                OpenSummaryPicker(row);
            }
            break;
        case kColKmName: {
            if (enter) {
                const QString typed = doc_.Cell(kColKmName, row);
                if (!typed.isEmpty() && IsTypedAccountCode(typed)) {
                    if (const auto account = MatchTypedAccount(doc_.Lookups(), typed)) {
                        PickAccount(doc_, row, *account);
                        SyncRow(row);
                        ShowLineInfo();
                        return true;
                    }
                    doc_.EditCell(kColKmName, row, QString());
                    SyncRow(row);
                }
            }
            if (f5 || (enter && !doc_.CheckLineAuxData(kColKmName, row))) {
                OpenAccountPicker(row);
            }
            break;
        }
        case kColFzName:
            if ((f5 || enter) && ItemLostAccounting(doc_, row)) {
                ResetItemData(doc_, row);
                SyncRow(row);
            }
            if ((f5 && HasItems(doc_.Cell(kColKjSx, row))) ||
                (enter && !doc_.CheckLineAuxData(kColFzName, row))) {
                OpenItemPicker(row);
            }
            break;
        case kColJfJE:
        case kColDfJE:
            if ((f5 && doc_.LineNeedsAuxData(row)) || (enter && !doc_.CheckLineAuxData(col, row))) {
                // The line dialog (quantities, foreign amounts, journal data) completes the
                // line's numbers itself and always writes the line back.
                if (const PzSrLineDialogLink& link = CurrentPzSrLineDialogLink(); link.open) {
                    link.open({this, edtY->text(), edtM->text(), HeaderInt(edtPzh->text())}, doc_,
                              col, row);
                } else {
                    doc_.FillEmptyNumbers(row);
                }
                SyncRow(row);
                UpdatePzTotals();
            }
            break;
        default:
            break;
    }
    return true;
}

bool TfrmPzSr::StringGrid1KeyPress(QChar& key) {
    const VoucherMode mode = doc_.Mode();
    if (mode != VoucherMode::Add && mode != VoucherMode::Modify) {
        return false;
    }
    if (cmbZT->currentIndex() < 0) {
        key = QChar();
        ShowInformation(QStringLiteral("请选择账套"));
        return true;
    }
    const int row = GridRow();
    const int col = GridCol();
    if (key != QChar(u'\r')) {
        doc_.EditCell(kColMark, row, QStringLiteral("*"));
    }
    if (col == kColFzName) {
        key = QChar();
        return true;
    }
    if (col == kColJfJE || col == kColDfJE) {
        if (key == QChar(u'=')) {
            OpenCalculator(row);
        }
        QLineEdit* editor = editor_.data();
        const QString text = editor ? editor->text() : doc_.Cell(col, row);
        int selStart = editor ? editor->cursorPosition() : static_cast<int>(text.size());
        int selLength = 0;
        if (editor && editor->hasSelectedText()) {
            selStart = editor->selectionStart();
            selLength = static_cast<int>(editor->selectedText().size());
        }
        FilterAmountKey(text, selStart, selLength, key);
        return key.isNull();
    }
    return false;
}

void TfrmPzSr::StringGrid1KeyUp(int key) {
    if (!IsEnter(key) || !SetOpen()) {
        return;
    }
    const VoucherMode mode = doc_.Mode();
    if (mode != VoucherMode::Add && mode != VoucherMode::Modify) {
        return;
    }
    const int row = GridRow();
    const int col = GridCol();
    if (!doc_.CheckLineAuxData(col, row)) {
        SyncRow(row);
        return;
    }
    SyncRow(row);
    if (col >= 1 && col <= 4) {
        FocusGridCell(col + 1, row);
    } else if (col == 5 && row < doc_.LineCount()) {
        if (doc_.Cell(kColZy, row + 1).trimmed().isEmpty()) {
            doc_.EditCell(kColZy, row + 1, doc_.Cell(kColZy, row));
            SyncRow(row + 1);
        }
        FocusGridCell(1, row + 1);
    } else if (col == 5 && !SameCents(doc_.DebitTotal(), doc_.CreditTotal())) {
        btnAdd2Click();
    }
    ShowColumnHint();
    ShowLineInfo();
}

void TfrmPzSr::ShowFirstUseTip() {
    if (PzSrIsDemo) {
        return;
    }
    const int row = GridRow();
    const auto tip = DueFirstUseTip(tips_, doc_.Mode(), GridCol(), doc_.Cell(kColKjSx, row),
                                    doc_.Cell(kColFzSx, row));
    if (tip) {
        // Chosen now, for the cell the key or click is in; shown once the operator pauses, so
        // that keys typed ahead go to the grid and not to the tip's box.
        tips_.shown[static_cast<size_t>(*tip)] = true;
        pendingTips_.push_back(*tip);
    }
    if (!pendingTips_.empty()) {
        tipTimer_.start();  // every key or click in the grid postpones it
    }
}

void TfrmPzSr::ShowPendingTips() {
    if (pendingTips_.empty() || !isVisible()) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal && modal != this) || QApplication::activePopupWidget()) {
        tipTimer_.start();  // after the picker, dialog or menu in front of the window
        return;
    }
    const FirstUseTip tip = pendingTips_.front();
    pendingTips_.erase(pendingTips_.begin());
    QPointer<QWidget> focus = focusWidget();
    ShowInformation(FirstUseTipText(tip));
    // A failed write only brings the tip back next time.
    (void)IniWriteString(iniName_, FirstUseTipSection(tip), FirstUseTipKey(tip),
                         FirstUseTipValue(tip));
    if (focus && isVisible()) {
        activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!pendingTips_.empty()) {
        tipTimer_.start();
    }
}

bool TfrmPzSr::EditorHasFocus() const {
    return editor_ && (editor_->hasFocus() || focusWidget() == editor_);
}

void TfrmPzSr::StringGrid1MouseDown() {
    if (!SetOpen()) {
        ShowInformation(kNoSet);
        return;
    }
    if (doc_.Mode() == VoucherMode::Browse && StringGrid1->RowCount() <= 2) {
        ShowInformation(kBrowseHint);
        return;
    }
    ShowFirstUseTip();
}

void TfrmPzSr::StringGrid1Click() {
    ShowColumnHint();
    ShowLineInfo();
}

void TfrmPzSr::StringGrid1RowMoved(int fromRow, int toRow) {
    const bool browse = doc_.Mode() == VoucherMode::Browse;
    const bool wasModified = doc_.Modified();
    doc_.MoveLine(fromRow, toRow);
    if (browse) {
        // The order reaches the books only through 修改本笔 and 保存.
        doc_.SetModified(wasModified);
    }
    CloseEditor();
    SyncGrid();
    OpenEditorAtCurrent();
    if (browse) {
        ShowInformation(kDragReminder);
    }
}

// ---- lines ----

void TfrmPzSr::btnAdd2Click() {
    QString message;
    const int bad = FirstLineWithoutCode(doc_, &message);
    if (bad > 0) {
        ShowWarning(message);
        FocusGridCell(1, bad);
        return;
    }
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
        doc_.SetModified(true);
        SyncGrid();
        FocusGridCell(1, 1);
    }
    UpdatePzTotals();
    ShowLineInfo();
}

// ---- pickers and linked windows ----

void TfrmPzSr::OpenSummaryPicker(int row) {
    delete frmSelect2;
    frmSelect2 = nullptr;
    Select2.qry.reset();
    frmSelect2 = new TfrmSelect2(nullptr);
    Select2.Key = QStringLiteral("pzsr_zy");
    Select2.DbFile = QStringLiteral("cwSys.mdb");
    Select2.Sql = QStringLiteral("select py,wb,mc from zyGL order by py");
    Select2.Param1.clear();
    Select2.Param2.clear();
    Select2.CodeField.clear();
    Select2.PyField = QStringLiteral("py");
    Select2.WbField = QStringLiteral("wb");
    Select2.NameField = QStringLiteral("mc");
    Select2.SxField.clear();
    Select2.KindField.clear();
    Select2.Ok = 0;
    frmSelect2->exec();
    if (Select2.Ok == 1 && Select2.qry) {
        doc_.EditCell(kColZy, row, Select2.qry->AsString(QStringLiteral("mc")));
        SyncRow(row);
        if (editor_) {
            editor_->setFocus();
        }
    }
}

void TfrmPzSr::OpenAccountPicker(int row) {
    if (!frmSelectKm2) {
        frmSelectKm2 = new TfrmSelectKm2(nullptr);
    }
    SelectKm2.DbFile = PzSrDbFile();
    SelectKm2.Ok = 0;
    SelectKm2.ZtName = cmbZT->currentText();
    frmSelectKm2->exec();
    if (SelectKm2.Ok == 1 && SelectKm2.qry) {
        const DbQuery& q = *SelectKm2.qry;
        VoucherAccountRow account;
        account.dm = q.AsString(QStringLiteral("dm"));
        account.mc = q.AsString(QStringLiteral("mc"));
        account.sx = q.AsString(QStringLiteral("sx"));
        account.lb = q.AsString(QStringLiteral("lb"));
        account.fx = q.AsString(QStringLiteral("fx"));
        PickAccount(doc_, row, account);
        SyncRow(row);
        ShowLineInfo();
    }
    if (editor_) {
        editor_->setFocus();
    }
}

void TfrmPzSr::OpenItemPicker(int row) {
    delete frmSelect2;
    frmSelect2 = nullptr;
    Select2.qry.reset();
    frmSelect2 = new TfrmSelect2(nullptr);
    Select2.Key = QStringLiteral("pzsr_fz");
    Select2.ZtName = cmbZT->currentText();
    Select2.DbFile = PzSrDbFile();
    Select2.Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
    Select2.Param1 = ItemKindForAttribute(doc_.Cell(kColKjSx, row));
    Select2.Param2 = doc_.Cell(kColKjdm, row);
    Select2.CodeField.clear();
    Select2.PyField = QStringLiteral("py");
    Select2.WbField = QStringLiteral("wb");
    Select2.NameField = QStringLiteral("mc");
    Select2.SxField.clear();
    Select2.KindField = QStringLiteral("bh1");
    Select2.Ok = 0;
    frmSelect2->exec();
    if (Select2.Ok == 1 && Select2.qry) {
        const DbQuery& q = *Select2.qry;
        PickItem(doc_, row, q.AsString(QStringLiteral("id")), q.AsString(QStringLiteral("sx")),
                 q.AsString(QStringLiteral("mc")));
        SyncRow(row);
        ShowLineInfo();
    }
    if (editor_) {
        editor_->setFocus();
    }
}

void TfrmPzSr::OpenCalculator(int row) {
    const PzSrCalcLink& link = CurrentPzSrCalcLink();
    if (!link.open) {
        return;
    }
    const int col = GridCol();
    QPointer<TfrmPzSr> self(this);
    link.open(this, HeaderInt(edtPzh->text()), row, [self, col, row](const QString& text) {
        if (!self || row > self->doc_.LineCount()) {
            return;
        }
        self->doc_.EditCell(col, row, text);
        self->SyncRow(row);
        self->UpdatePzTotals();
    });
}

void TfrmPzSr::FreeDialogs() {
    if (const PzSrCalcLink& calc = CurrentPzSrCalcLink(); calc.free) {
        calc.free();
    }
    if (const PzSrLineDialogLink& line = CurrentPzSrLineDialogLink(); line.free) {
        line.free();
    }
    if (const PzSrBalanceLink& balance = CurrentPzSrBalanceLink(); balance.free) {
        balance.free();
    }
    delete frmPzSr_modiZD;
    delete frmPzSr_DelSome;
    delete otherMenu_;
    otherMenu_ = nullptr;
    FreePickers();
}

// ---- the set, the header and navigation ----

void TfrmPzSr::cmbZTSelect() {
    if (doc_.Modified() && AskYesNo(kSaveAsk)) {
        // The operator saves first: the chooser goes back to the set being worked on.
        const QSignalBlocker block(cmbZT);
        cmbZT->setCurrentIndex(ztIndex_);
        return;
    }
    CloseEditor();
    doc_.SetModified(false);
    const int index = cmbZT->currentIndex();
    if (index < 0 || !qryZtList) {
        return;
    }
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
    ztIndex_ = index;
    if (!ZtDbExists(info.dbFile, true)) {
        doc_.SetAccountSet(VoucherSetInfo{});
        reject();
        return;
    }
    QString error;
    const bool lookupsRead = doc_.SetAccountSet(info, &error);
    lblJzYM->setText(JzYmLabelText(info));
    VoucherHeader& h = doc_.Header();
    h.year = QString::number(info.jzYear);
    h.month = QString::number(info.jzMonth);
    h.day = QStringLiteral("1");
    h.pzh = QStringLiteral("1");
    SelectKm2.Requery = true;
    SelectKm2.DbFile = info.dbFile;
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
    bool deep = false;
    for (const VoucherAccountRow& a : doc_.Lookups().accountRows) {
        deep = deep || a.jc >= 5;
    }
    SelectKm2.MaxLevel = deep ? 5 : 4;
    if (Select2.qry) {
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
    const VoucherHeader h = doc_.Header();
    QString error;
    if (!doc_.OpenVoucherQuery(h.year, h.month, force, h.pzh, &error) && !error.isEmpty()) {
        ShowError(error);
    }
    doc_.ShowVoucher();
    ShowDocument();
}

bool TfrmPzSr::CheckHeaderEdit(QLineEdit* edit) {
    const QString text = edit->text();
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("年"), text, 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    if (edit == edtM) {
        return CheckNumRange(QStringLiteral("月"), text, 1, 12);
    }
    if (edit == edtPzh) {
        return CheckNumRange(QStringLiteral("凭证号"), text, 0, -1);
    }
    if (edit == edtFjs) {
        return CheckNumRange(QStringLiteral("附件数"), text, 0, -1);
    }
    return true;
}

void TfrmPzSr::AfterHeaderEdit(QLineEdit* edit) {
    if (!CheckHeaderEdit(edit)) {
        edit->setFocus();
        return;
    }
    PullHeader();
    if ((edit == edtY || edit == edtM || edit == edtPzh) && SetOpen() &&
        doc_.Mode() == VoucherMode::Browse) {
        OpenAndShow(false);
    }
}

void TfrmPzSr::HeaderKeyUp(QLineEdit* edit, int key) {
    const bool forward = IsEnter(key) || key == Qt::Key_Down;
    const bool back = key == Qt::Key_Up;
    if (!forward && !back) {
        return;
    }
    QWidget* target = nullptr;
    bool toGrid = false;
    if (edit == edtY) {
        target = forward ? static_cast<QWidget*>(edtM)
                         : (cmbZT->isEnabled() ? static_cast<QWidget*>(cmbZT) : nullptr);
    } else if (edit == edtM) {
        target = forward ? (edtD->isEnabled() ? edtD : edtPzh) : edtY;
    } else if (edit == edtD) {
        target = forward ? edtPzh : edtM;
    } else if (edit == edtPzh) {
        if (forward) {
            target = edtFjs->isEnabled() ? edtFjs : nullptr;
            toGrid = target == nullptr;
        } else {
            target = edtD->isEnabled() ? edtD : edtM;
        }
    } else if (edit == edtFjs) {
        target = forward ? nullptr : edtPzh;
        toGrid = forward;
    }
    if (toGrid) {
        StringGrid1->setFocus();
        FocusGridCell(1, 1);
    } else if (target) {
        target->setFocus();
    }
}

void TfrmPzSr::btnFirstClick() {
    edtPzh->setText(QStringLiteral("1"));
    OpenAndShow(false);
    StringGrid1->setFocus();
    btnFirst->setFocus();
}

void TfrmPzSr::btnPreClick() {
    const int pzh = HeaderInt(edtPzh->text());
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
    OpenLaterCommand(-1);
}

void TfrmPzSr::lblModiZDClick() {
    if (doc_.Mode() != VoucherMode::Modify) {
        ShowInformation(kSignerOnlyModify);
        return;
    }
    if (!frmPzSr_modiZD) {
        frmPzSr_modiZD = new TfrmPzSr_modiZD(nullptr);
    }
    ModiZDResult = 0;
    ModiZDZg = doc_.SetInfo().zg;
    ModiZDJz = doc_.SetInfo().jz;
    ModiZDSh = doc_.SetInfo().sh;
    ModiZDUser = CurUserMc;
    frmPzSr_modiZD->exec();
    if (!frmPzSr_modiZD) {
        return;
    }
    const bool signers = frmPzSr_modiZD->chk1->isChecked();
    const bool preparer = frmPzSr_modiZD->chk2->isChecked();
    if (ModiZDResult == 0) {
        doc_.SetSignerChoice(false, false, false);
        return;
    }
    doc_.SetSignerChoice(true, signers, preparer);
    if (signers) {
        lblSH->setText(QStringLiteral("审核：") + doc_.SetInfo().sh);
        lblJZ->setText(QStringLiteral("记账：") + doc_.SetInfo().jz);
        lblZG->setText(QStringLiteral("主管：") + doc_.SetInfo().zg);
    }
    if (preparer) {
        lblZD->setText(QStringLiteral("制单：") + CurUserMc);
    }
    SyncGrid();
}

// ---- 其他快捷 ----

void TfrmPzSr::btnOtherClick() {
    if (!SetOpen()) {
        ShowInformation(kNoSet);
        return;
    }
    delete otherMenu_;
    otherMenu_ = new QMenu(this);
    otherMenu_->setObjectName(QStringLiteral("OtherPopupMenu"));
    const QStringList& captions = OtherMenuCaptions();
    const auto enabled = OtherMenuEnabled(doc_.Mode(), StringGrid1->RowCount());
    for (int i = 0; i < kOtherMenuCount; ++i) {
        if (captions.at(i) == QStringLiteral("-")) {
            otherMenu_->addSeparator();
            continue;
        }
        QAction* action = otherMenu_->addAction(captions.at(i));
        action->setObjectName(QStringLiteral("OtherMenuItem%1").arg(i));
        action->setEnabled(enabled[static_cast<size_t>(i)]);
        connect(action, &QAction::triggered, this, [this, i] { OtherMenuClick(i); });
    }
    const QPoint at = mapToGlobal(QPoint(btnOther->x() + 2 * btnOther->width(), Panel6->y() + 33));
    otherMenu_->popup(at);  // the chosen entry runs OtherMenuClick
}

void TfrmPzSr::OtherMenuClick(int position) {
    if (!SetOpen()) {
        return;
    }
    switch (position) {
        case 0:
            SaveLineSummary();
            break;
        case 5:
            ShowInformation(QStringLiteral("请在【数据输出－－凭证一览表】中导出凭证，\n\n") +
                            QStringLiteral("其导出后的 Excel文件符合在这里导入的格式。"));
            break;
        case 13:
            DeleteSomeVouchers();
            break;
        case 14:
        case 15:
            if (doc_.Mode() != VoucherMode::Add) {
                ShowInformation(QStringLiteral("请先点击[新增一笔]，并输入年、月、凭证号，\n\n") +
                                (position == 14 ? QStringLiteral("再生成折旧凭证。")
                                                : QStringLiteral("再生成汇兑损益凭证。")));
                break;
            }
            OpenLaterCommand(position);
            break;
        case 2:
        case 3:
        case 6:
        case 8:
        case 9:
        case 10:
        case 12:
            OpenLaterCommand(position);
            break;
        default:
            break;
    }
}

void TfrmPzSr::OpenLaterCommand(int position) {
    QString windowClass;
    QString caption;
    switch (position) {
        case -1:
            windowClass = QStringLiteral("TfrmPrintSet2");
            caption = QStringLiteral("打印凭证");
            break;
        case 2:
        case 3:
            windowClass = QStringLiteral("TfrmPzModel");
            break;
        case 6:
            windowClass = QStringLiteral("TfrmPzSr_FrmXLS");
            break;
        case 8:
        case 9:
        case 10:
            windowClass = QStringLiteral("TfrmPzSr_FrmOther");
            break;
        case 12:
            windowClass = QStringLiteral("TfrmPzSr_SortPzh");
            break;
        case 14:
            windowClass = QStringLiteral("TfrmPzSr_zj");
            break;
        case 15:
            windowClass = QStringLiteral("TfrmPzSr_hdsy");
            break;
        default:
            return;
    }
    if (caption.isEmpty()) {
        caption = OtherMenuCaptions().at(position);
    }
    const CommandWindowEntry* entry = FindCommandWindow(windowClass);
    if (!entry) {
        CommandPlaceholder placeholder(caption, windowClass, this);
        placeholder.exec();
        return;
    }
    std::unique_ptr<QDialog> window = entry->create();
    if (!window) {
        return;
    }
    if (entry->prepare) {
        entry->prepare(*window);
    }
    PrepareToolDialog(position);
    window->exec();
    window.reset();
    if (TakeToolDialogResult(position)) {
        return;
    }
    // The registered dialog has worked on this window's set: what it changed is shown.
    if (doc_.Mode() == VoucherMode::Browse) {
        OpenAndShow(true);
    } else {
        ShowDocument();
    }
}

void TfrmPzSr::PrepareToolDialog(int position) {
    PullHeader();
    switch (position) {
        case 2:
        case 3:
            PzModelDbName = PzSrDbFile();
            PzModelMode = position == 2 ? 0 : 1;
            PzModelProposedName = doc_.Cell(kColZy, 1);
            PzModelShownRows = doc_.StoredRows();
            PzModelLoaded = false;
            break;
        case 8:
        case 9:
        case 10:
            CopyMode = position - 7;
            CopyDstDbName = PzSrDbFile();
            CopyDstZtName = cmbZT->currentText().trimmed();
            CopyDstKjgs = kjgs_;
            CopyDstBeginYear = doc_.SetInfo().beginYear;
            CopyDstBeginMonth = doc_.SetInfo().beginMonth;
            CopyDone = false;
            CopyToYear.clear();
            CopyToMonth.clear();
            CopyFirstPzh.clear();
            break;
        case 12:
            SortPzhDbName = PzSrDbFile();
            SortPzhZtName = cmbZT->currentText().trimmed();
            SortPzhYMText = SetStateLineText(doc_.SetInfo());
            SortPzhYear = edtY->text();
            SortPzhMonth = edtM->text();
            SortPzhDone = false;
            break;
        default:
            break;
    }
}

bool TfrmPzSr::TakeToolDialogResult(int position) {
    if ((position == 2 || position == 3) && PzModelLoaded) {
        LoadTemplateLines(doc_, PzModelLoadedLines);
        PzModelLoaded = false;
        PzModelLoadedLines.clear();
        ShowDocument();
        return true;
    }
    if (position >= 8 && position <= 10) {
        if (CopyDone) {
            doc_.ReloadLookups();
        }
        // Entry moves to the copy's target, however the dialog was closed.
        bool yearOk = false, monthOk = false, pzhOk = false;
        CopyToYear.trimmed().toInt(&yearOk);
        CopyToMonth.trimmed().toInt(&monthOk);
        CopyFirstPzh.trimmed().toInt(&pzhOk);
        if (yearOk && monthOk && pzhOk && doc_.Mode() == VoucherMode::Browse) {
            doc_.LoadVoucher(CopyToYear.trimmed(), CopyToMonth.trimmed(), CopyFirstPzh.trimmed());
            ShowDocument();
            return true;
        }
    }
    return false;
}

void TfrmPzSr::SaveLineSummary() {
    const int row = StringGrid1->Row();
    const int col = StringGrid1->Col();
    if (!SetOpen() || row < 1 || col < 1 || row > doc_.LineCount()) {
        return;
    }
    (void)SaveSummaryToLibrary(doc_.Cell(kColZy, row));
}

void TfrmPzSr::DeleteSomeVouchers() {
    if (!frmPzSr_DelSome) {
        frmPzSr_DelSome = new TfrmPzSr_DelSome(nullptr);
    }
    frmPzSr_DelSome->lblZtmc->setText(cmbZT->currentText().trimmed());
    frmPzSr_DelSome->lblYM->setText(SetStateLineText(doc_.SetInfo()));
    frmPzSr_DelSome->edtY->setText(edtY->text());
    frmPzSr_DelSome->edtM->setText(edtM->text());
    frmPzSr_DelSome->edtPzh1->setText(QStringLiteral("0"));
    frmPzSr_DelSome->edtPzh2->setText(QStringLiteral("0"));
    DelSomeConfirmed = false;
    frmPzSr_DelSome->exec();
    if (!frmPzSr_DelSome) {
        return;
    }
    if (!DelSomeConfirmed) {
        delete frmPzSr_DelSome;
        return;
    }
    const int y = HeaderInt(frmPzSr_DelSome->edtY->text());
    const int m = HeaderInt(frmPzSr_DelSome->edtM->text());
    const int p1 = HeaderInt(frmPzSr_DelSome->edtPzh1->text());
    const int p2 = HeaderInt(frmPzSr_DelSome->edtPzh2->text());
    bool refused = false;
    if (!DeleteVoucherRangeWithRights(PzSrDbFile(), y, m, p1, p2, &refused)) {
        if (refused) {
            delete frmPzSr_DelSome;
        }
        return;  // a failed delete keeps the dialog for the next use
    }
    ShowInformation(QStringLiteral("开始删除！"));
    OpenAndShow(true);
    StringGrid1->setFocus();
    delete frmPzSr_DelSome;
    ShowInformation(QStringLiteral("删除完成！"));
}

// ---- the window ----

bool TfrmPzSr::AskSaveBeforeLeaving() {
    return doc_.Modified() && AskYesNo(kSaveAsk);
}

void TfrmPzSr::done(int result) {
    if (!closing_ && AskSaveBeforeLeaving()) {
        return;  // Yes: the window stays open for 保存
    }
    closing_ = true;
    CloseEditor();
    FreeDialogs();
    doc_.SetSignerChoice(false, false, false);
    QDialog::done(result);
    closing_ = false;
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
    Panel2->setGeometry(8, 440 + dy, 713 + dx, 26);
    Panel9->setGeometry(440 + dx, 443 + dy, 276, 20);
    Panel3->setGeometry(721 + dx, 440 + dy, 122, 26);
    Panel4->setGeometry(843 + dx, 440 + dy, 121, 26);
    Panel8->setGeometry(8, 468 + dy, 956 + dx, 24);
    Panel5->setGeometry(8, 494 + dy, 956 + dx, 52);
    Panel6->setGeometry(8, 548 + dy, 956 + dx, 30);
    btnOther->move(734 + dx, 2);
    btnPrint->move(844 + dx, 2);
    Panel7->setGeometry(8, 582 + dy, 956 + dx, 76);
}

void TfrmPzSr::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // the window closes only through 退出 (or its frame)
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPzSr::showEvent(QShowEvent* event) {
    tips_ = ReadFirstUseTipFlags(iniName_);
    for (FirstUseTip tip : pendingTips_) {
        tips_.shown[static_cast<size_t>(tip)] = true;  // waiting to be shown, not due again
    }
    QDialog::showEvent(event);
}

bool TfrmPzSr::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool header =
        edit && (edit == edtY || edit == edtM || edit == edtD || edit == edtPzh || edit == edtFjs);
    if (header) {
        switch (event->type()) {
            case QEvent::FocusIn:
                ActivateEngLayout(edit);
                Panel6->setText(kHeaderHint);
                break;
            case QEvent::FocusOut: {
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                if (!syncing_ && !closing_ && reason != Qt::ActiveWindowFocusReason &&
                    reason != Qt::PopupFocusReason && edit->isEnabled()) {
                    const bool wasSyncing = std::exchange(syncing_, true);
                    const bool ok = CheckHeaderEdit(edit);
                    syncing_ = wasSyncing;
                    if (!ok) {
                        edit->setFocus();
                    } else {
                        AfterHeaderEdit(edit);
                    }
                }
                break;
            }
            case QEvent::KeyRelease:
                HeaderKeyUp(edit, static_cast<QKeyEvent*>(event)->key());
                break;
            default:
                break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == lblModiZD && event->type() == QEvent::MouseButtonPress) {
        lblModiZDClick();
        return true;
    }
    if (watched == StringGrid1) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (StringGrid1KeyDown(key->key(), key->modifiers())) {
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            StringGrid1KeyUp(static_cast<QKeyEvent*>(event)->key());
        } else if (event->type() == QEvent::FocusIn) {
            if (editor_ && !movingFocus_) {
                editor_->setFocus();
            }
            StringGrid1SelectCell(GridCol());
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == StringGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = StringGrid1->indexAt(mouse->position().toPoint());
            dragFrom_ =
                (index.isValid() && index.column() == 0 && index.row() >= 1) ? index.row() : -1;
            StringGrid1MouseDown();
        } else if (event->type() == QEvent::MouseButtonRelease && dragFrom_ > 0) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = StringGrid1->indexAt(mouse->position().toPoint());
            const int from = std::exchange(dragFrom_, -1);
            if (index.isValid() && index.row() >= 1 && index.row() != from) {
                StringGrid1RowMoved(from, index.row());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
