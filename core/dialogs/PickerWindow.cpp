#include "core/dialogs/PickerWindow.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtMath>

#include "core/base/HeldKeysUi.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/StringGrid.h"
#include "core/platform/MyIme.h"

namespace {

constexpr int kTitleRowHeight = 20;
constexpr int kSmallestCellPixels = 9;

// Hands the painting of every cell of both parts of the grid to the window's drawing handler.
class CellPainter final : public QStyledItemDelegate {
public:
    CellPainter(const PickerWindow* window, QObject* parent)
        : QStyledItemDelegate(parent), window_(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        window_->StringGrid1DrawCell(painter, option, index);
    }

private:
    const PickerWindow* window_;
};

// The explanation: one line of the text per line of the font, from the top.  The window makes
// the label as tall as its lines need (the design's area was made for a font with less room
// between lines, and sharing it out would lay the lines over each other).
class MemoLabel final : public QLabel {
public:
    MemoLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

    int LinesHeight() const {
        return qCeil(static_cast<qreal>(text().split(u'\n').size()) *
                     QFontMetricsF(font()).lineSpacing());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QStringList lines = text().split(u'\n');
        const qreal pitch = QFontMetricsF(font()).lineSpacing();
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (int i = 0; i < lines.size(); ++i) {
            painter.drawText(QRectF(0, i * pitch, width(), pitch),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
        }
    }
};

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setGeometry(geometry);
    return panel;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

PickerWindow::PickerWindow(const Design& design, QWidget* parent)
    : QDialog(parent), design_(design) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    if (!design.resizable) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
    }
    QFont font(design.fontFamily);
    font.setPixelSize(13);
    setFont(font);

    Panel1 = MakePanel(this, "Panel1", design.panel1);
    Label1 = new QLabel(QStringLiteral("请输入："), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 48, 21);
    txtInput = new QLineEdit(Panel1);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    txtInput->setGeometry(56, 8, 97, 21);
    Label2 = new QLabel(
        QStringLiteral("←在此输入拼音码、或五笔码、或代码、或名称之一部分；回车确认，ESC 取消"),
        Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont hintFont = font;
    hintFont.setPixelSize(12);
    Label2->setFont(hintFont);
    Label2->setGeometry(160, 8, design.label2Width, 21);

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(design.grid);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetEditing(false);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    auto* painter = new CellPainter(this, StringGrid1);
    StringGrid1->setItemDelegate(painter);
    if (auto* frozen = StringGrid1->findChild<QTableView*>(QStringLiteral("frozenRows"))) {
        frozen->setItemDelegate(painter);
    }

    Panel2 = MakePanel(this, "Panel2", design.panel2);
    btnConfirm = MakeButton(Panel2, "btnConfirm", QStringLiteral("确认"), design.confirm);
    btnCancel = MakeButton(Panel2, "btnCancel", QStringLiteral("取消"), design.cancel);
    btnSet = MakeButton(Panel2, "btnSet", design.setCaption, design.set);
    btnHelp = MakeButton(Panel2, "btnHelp", QStringLiteral("操作说明"), design.help);
    for (QPushButton* button : {btnConfirm, btnCancel, btnSet, btnHelp}) {
        button->setAutoDefault(false);  // Enter in the field and the grid is the window's own
    }

    auto* memo = new MemoLabel(design.memoText, this);
    lblMemo = memo;
    lblMemo->setObjectName(QStringLiteral("lblMemo"));
    QRect memoRect = design.memo;
    memoRect.setHeight(std::max(memoRect.height(), memo->LinesHeight()));
    lblMemo->setGeometry(memoRect);
    lblMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMemo->setAttribute(Qt::WA_TranslucentBackground);

    if (design.gridFirstInTabOrder) {
        setTabOrder(StringGrid1, txtInput);
        setTabOrder(txtInput, btnConfirm);
    } else {
        setTabOrder(txtInput, btnConfirm);
    }
    setTabOrder(btnConfirm, btnCancel);
    setTabOrder(btnCancel, btnSet);
    setTabOrder(btnSet, btnHelp);
    if (!design.gridFirstInTabOrder) {
        setTabOrder(btnHelp, StringGrid1);
    }

    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    connect(btnHelp, &QPushButton::clicked, this, &PickerWindow::btnHelpClick);
    // A double-click on a row chooses it, as in every list of the program: that row alone,
    // whatever range the clicks marked.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (row >= 1 && row <= dataRows_) {
            StringGrid1->setCurrentCell(row, std::max(col, 1));
            btnConfirmClick();
        }
    });
    txtInput->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    // Enter confirms at its release in the list: the row it was pressed on, whatever a fast hand
    // presses before the release (a digit would move the list to a code it begins).
    KeyMoves::OnRelease(StringGrid1, KeyMoves::Keys::Enter, [this](int key) {
        if (isVisible()) {
            StringGrid1KeyUp(key);
        }
    });

    // The explanation is cut off until it is asked for.
    if (design.resizable) {
        resize(design.clientWidth, design.cutHeight);
    } else {
        setFixedSize(design.clientWidth, design.cutHeight);
    }
    FillGrid({}, kTitleRowHeight);
}

PickerWindow::~PickerWindow() = default;

void PickerWindow::StringGrid1DrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const bool fixed = index.row() < 1 || index.column() < 1;
    const bool current = !fixed && index == StringGrid1->currentIndex();
    const bool marked = !fixed && (option.state & QStyle::State_Selected);
    const QPalette& palette = option.palette;
    QBrush brush = palette.brush(QPalette::Active, QPalette::Base);
    QColor pen = palette.color(QPalette::Active, QPalette::Text);
    if (current || marked) {
        brush = palette.brush(QPalette::Active, QPalette::Highlight);
        pen = palette.color(QPalette::Active, QPalette::HighlightedText);
    } else if (fixed) {
        brush = palette.brush(QPalette::Active, QPalette::Button);
        pen = palette.color(QPalette::Active, QPalette::ButtonText);
    }
    painter->save();
    painter->fillRect(option.rect, brush);
    painter->setPen(pen);
    QString text = index.data().toString().trimmed();
    QFont font = option.font;
    QRect area = option.rect;
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (fixed) {
        flags = Qt::AlignCenter | Qt::TextSingleLine;
    } else if (WrapCells() && text.contains(u' ')) {
        flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    } else {
        // A data text on one line keeps a pixel from either border and, when it is wider than
        // its column (a long search code in the 60 pixels of 拼音 or 五笔), takes a smaller font
        // rather than running into the next column or being cut there; one too long even so
        // ends in "…".
        area.adjust(1, 0, -1, 0);
        int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        while (pixels > kSmallestCellPixels &&
               QFontMetrics(font).horizontalAdvance(text) > area.width()) {
            font.setPixelSize(--pixels);
        }
        text = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
    }
    painter->setFont(font);
    painter->setClipRect(option.rect);
    painter->drawText(area, flags, text);
    painter->restore();
}

int PickerWindow::TopRow() const {
    const int row = StringGrid1->rowAt(0);
    return row < 1 ? 1 : row;
}

bool PickerWindow::ExplanationShown() const {
    return height() >= FullHeight();
}

int PickerWindow::FullHeight() const {
    return std::max(design_.fullHeight, lblMemo->geometry().bottom() + 1);
}

void PickerWindow::btnHelpClick() {
    SetClientHeight(ExplanationShown() ? design_.cutHeight : FullHeight());
}

void PickerWindow::txtInputEnter() {
    ActivateEngLayout(txtInput);
}

bool PickerWindow::txtInputKeyDown(int key) {
    if (IsEnter(key)) {
        EnterInSearch();
        btnConfirmClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        btnCancelClick();
        return true;
    }
    if (key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Right ||
        key == Qt::Key_Down) {
        StringGrid1->setFocus(Qt::OtherFocusReason);
        StringGrid1->setCurrentCell(std::max(1, StringGrid1->Row()), EntryColumn());
        return true;
    }
    return false;
}

bool PickerWindow::StringGrid1KeyDown(int key) {
    const bool backUp = ((key == Qt::Key_PageUp || key == Qt::Key_Up) && StringGrid1->Row() <= 1) ||
                        (key == Qt::Key_Left && StringGrid1->Col() <= LeftReturnColumn());
    if (backUp) {
        ReturningToSearch();
        txtInput->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Esc acts on its release; pressed, it must not reach the dialog (Enter's press goes no
    // further than the list by itself: it is the list's key move).
    return key == Qt::Key_Escape;
}

void PickerWindow::StringGrid1KeyUp(int key) {
    if (IsEnter(key)) {
        btnConfirmClick();
    } else if (key == Qt::Key_Escape) {
        btnCancelClick();
    }
}

void PickerWindow::txtInputKeyUp(int) {}

void PickerWindow::FillGrid(const std::vector<QStringList>& rows, int rowHeight,
                            const std::vector<bool>& hidden) {
    StringGrid& grid = *StringGrid1;
    const int colCount = static_cast<int>(design_.titles.size());
    const int dataRows = std::max<int>(1, static_cast<int>(rows.size()));
    const int keepCol = grid.Col();
    grid.setUpdatesEnabled(false);
    if (grid.ColCount() != colCount) {
        grid.SetColCount(colCount);
    }
    grid.SetRowCount(1 + dataRows);
    grid.SetDefaultRowHeight(rowHeight);
    grid.SetRowHeights(0, kTitleRowHeight);
    for (int c = 0; c < colCount; ++c) {
        const bool isHidden = c < static_cast<int>(hidden.size()) && hidden[c];
        grid.SetColWidths(c, isHidden ? 0 : design_.widths[c]);
        grid.setColumnHidden(c, isHidden);
        grid.SetCells(c, 0, design_.titles[c]);
    }
    for (int r = 1; r <= dataRows; ++r) {
        grid.SetCells(0, r, QString::number(r));
        const QStringList* texts =
            r <= static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(r - 1)] : nullptr;
        for (int c = 1; c < colCount; ++c) {
            grid.SetCells(c, r, texts && c - 1 < texts->size() ? texts->at(c - 1) : QString());
        }
    }
    dataRows_ = dataRows;
    grid.setCurrentCell(1, keepCol >= 1 && keepCol < colCount ? keepCol : 1);
    grid.scrollToTop();
    grid.setUpdatesEnabled(true);
}

void PickerWindow::PlaceCursor(int col, int topRow, int row) {
    StringGrid& grid = *StringGrid1;
    grid.setCurrentCell(1, col);
    grid.scrollToTop();
    if (topRow >= 1 && topRow <= dataRows_) {
        grid.scrollTo(grid.model()->index(topRow, col), QAbstractItemView::PositionAtTop);
    }
    if (row >= 1 && row <= dataRows_) {
        grid.setCurrentCell(row, col);
    }
}

void PickerWindow::FocusSearch() {
    txtInput->setFocus(Qt::OtherFocusReason);
    txtInput->selectAll();
}

void PickerWindow::SetClientHeight(int height) {
    if (design_.resizable) {
        resize(width(), height);
    } else {
        setFixedSize(width(), height);
    }
}

void PickerWindow::ShowFirstUseTip() {
    SetClientHeight(FullHeight());
    QPalette palette = lblMemo->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblMemo->setPalette(palette);
}

void PickerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtInput) {
        switch (event->type()) {
            case QEvent::FocusIn:
                txtInputEnter();
                break;
            case QEvent::KeyPress:
                return txtInputKeyDown(static_cast<QKeyEvent*>(event)->key());
            case QEvent::KeyRelease: {
                // A release reaching the window after it closed (Enter confirmed) must not
                // filter the list again: that would move the chosen record.  A release that Qt
                // marks as a held key's repeat has another release behind it, which filters by
                // the text as it is then: the list follows the text, marks or not.
                auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat() && isVisible()) {
                    txtInputKeyUp(key->key());
                }
                break;
            }
            default:
                break;
        }
    } else if (watched == StringGrid1) {
        if (event->type() == QEvent::KeyPress) {
            return StringGrid1KeyDown(static_cast<QKeyEvent*>(event)->key());
        }
        if (event->type() == QEvent::KeyRelease) {
            // Enter's release is the list's key move (above); Esc cancels at its release, once
            // however long it is held.
            auto* key = static_cast<QKeyEvent*>(event);
            if (!HeldKeys::EndsARepeat(*key) && isVisible() && key->key() == Qt::Key_Escape) {
                StringGrid1KeyUp(key->key());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
