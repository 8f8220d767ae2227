#include "core/dialogs/MyCalc.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/dialogs/CalcCore.h"
#include "core/dialogs/KeptWindow.h"

namespace {

// The one calculator window and where it was last opened from.
struct KeptCalculator {
    KeptWindow<TfrmCalc> window;
    CalcOpening last;
};

KeptCalculator& Kept() {
    static KeptCalculator calculator;
    return calculator;
}

const QString kSongTi = QStringLiteral("Noto Serif CJK SC");  // 宋体

constexpr int kInputCol = 1;
constexpr int kResultCol = 2;
constexpr int kRowHeight = 30;

QFont PixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

const char* const kInstructions[] = {
    "",
    "1)最左侧每行可以是一个数字，",
    "　也可以是一个四则运算式，",
    "　回车或 ↓换行或增加一行。",
    "",
    "　举例（可以这么输入）：",
    "",
    "　5",
    "　5+3",
    "　-2",
    "　-2+1",
    "　(600-10*2)*0.01",
    "",
    "2)ESC 取消计算，退出",
    "",
    "3)Alt+S、 或",
    "　在最后一行为空时回车，",
    "　都可以将最终结果送回来处。",
};

// The characters a key may type into the input column.
bool InputChar(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           QStringLiteral(".+-*/()").contains(c);
}

// A line break or other control character pasted into a cell is removed from it.
QString WithoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7F && u != 0x85 && u != 0x2028 && u != 0x2029) {
            out += c;
        }
    }
    return out;
}

bool IsAltS(int key, Qt::KeyboardModifiers modifiers) {
    return key == Qt::Key_S && (modifiers & Qt::AltModifier);
}

}  // namespace

TfrmCalc::TfrmCalc(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCalc"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    setFont(PixelFont(kSongTi, 13));
    setFixedSize(544, 312);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(0, 0, 345, 289);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setColumnCount(3);
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(kInputCol, 210);
    StringGrid1->setColumnWidth(kResultCol, 90);
    StringGrid1->setRowCount(1);
    const QStringList headings = {QStringLiteral("行号"), QStringLiteral("输入区"),
                                  QStringLiteral("每行结果区")};
    for (int col = 0; col < 3; ++col) {
        auto* item = new QTableWidgetItem(headings.at(col));
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        item->setBackground(palette().button());
        StringGrid1->setItem(0, col, item);
    }
    AddLineRow();

    pnl_sm = new QLabel(QStringLiteral("说明区"), this);
    pnl_sm->setObjectName(QStringLiteral("pnl_sm"));
    pnl_sm->setGeometry(344, 0, 201, 30);
    pnl_sm->setAlignment(Qt::AlignCenter);
    pnl_sm->setFrameStyle(QFrame::Panel | QFrame::Raised);

    mem_sm = new QPlainTextEdit(this);
    mem_sm->setObjectName(QStringLiteral("mem_sm"));
    mem_sm->setGeometry(344, 29, 201, 260);
    mem_sm->setReadOnly(true);
    mem_sm->setLineWrapMode(QPlainTextEdit::NoWrap);
    mem_sm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mem_sm->document()->setDocumentMargin(2);
    mem_sm->setFocusPolicy(Qt::NoFocus);
    QPalette memo = mem_sm->palette();
    memo.setColor(QPalette::Base, palette().color(QPalette::Button));
    mem_sm->setPalette(memo);
    QStringList lines;
    for (const char* line : kInstructions) {
        lines << QString::fromUtf8(line);
    }
    mem_sm->setPlainText(lines.join(u'\n'));

    btnClear = new QPushButton(QStringLiteral("清空&C"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setGeometry(0, 288, 105, 25);
    connect(btnClear, &QPushButton::clicked, this, &TfrmCalc::btnClearClick);

    pnl_JG2 = new QLabel(QStringLiteral("最终结果："), this);
    pnl_JG2->setObjectName(QStringLiteral("pnl_JG2"));
    pnl_JG2->setGeometry(104, 288, 105, 25);
    pnl_JG2->setAlignment(Qt::AlignCenter);
    pnl_JG2->setFrameStyle(QFrame::Panel | QFrame::Raised);

    edtJG = new QLineEdit(this);
    edtJG->setObjectName(QStringLiteral("edtJG"));
    edtJG->setGeometry(208, 288, 137, 23);
    edtJG->setFont(PixelFont(kSongTi, 15, true));
    QPalette green = edtJG->palette();
    green.setColor(QPalette::Text, QColor(0, 128, 0));
    edtJG->setPalette(green);

    btnSend = new QPushButton(QStringLiteral("送数&S"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setGeometry(344, 288, 201, 25);
    btnSend->setAutoDefault(false);
    btnClear->setAutoDefault(false);
    connect(btnSend, &QPushButton::clicked, this, &TfrmCalc::btnSendClick);

    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

int TfrmCalc::LineCount() const {
    return StringGrid1->rowCount() - 1;
}

QLineEdit* TfrmCalc::CellEditor(int col, int line) const {
    if (line < 1 || line > LineCount() || (col != kInputCol && col != kResultCol)) {
        return nullptr;
    }
    return qobject_cast<QLineEdit*>(StringGrid1->cellWidget(line, col));
}

void TfrmCalc::AddLineRow() {
    const int line = StringGrid1->rowCount();
    StringGrid1->setRowCount(line + 1);
    StringGrid1->setRowHeight(line, kRowHeight);
    auto* number = new QTableWidgetItem(QString::number(line));
    number->setFlags(Qt::ItemIsEnabled);
    number->setTextAlignment(Qt::AlignCenter);
    number->setBackground(palette().button());
    StringGrid1->setItem(line, 0, number);
    for (const int col : {kInputCol, kResultCol}) {
        auto* editor = new QLineEdit;
        editor->setObjectName(
            QStringLiteral("%1%2")
                .arg(col == kInputCol ? QStringLiteral("input") : QStringLiteral("result"))
                .arg(line));
        editor->setFrame(false);
        editor->setAttribute(Qt::WA_InputMethodEnabled, false);
        editor->setContextMenuPolicy(Qt::DefaultContextMenu);
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::textChanged, editor, [editor](const QString& text) {
            const QString clean = WithoutControls(text);
            if (clean != text) {
                const int cursor = editor->cursorPosition();
                editor->setText(clean);
                editor->setCursorPosition(std::min<int>(cursor, clean.size()));
            }
        });
        StringGrid1->setCellWidget(line, col, editor);
    }
    // Line numbers "1", "2", ... from the top.
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
        StringGrid1->item(row, 0)->setText(QString::number(row));
    }
}

void TfrmCalc::FocusCell(int col, int line) {
    StringGrid1->setCurrentCell(line, col);
    if (QLineEdit* editor = CellEditor(col, line)) {
        editor->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmCalc::ClearLines() {
    totalValue_.clear();
    totalError_.clear();
    StringGrid1->setRowCount(2);
    CellEditor(kInputCol, 1)->clear();
    CellEditor(kResultCol, 1)->clear();
    edtJG->clear();
}

void TfrmCalc::Recalculate() {
    QStringList inputs;
    for (int line = 1; line <= LineCount(); ++line) {
        inputs << CellEditor(kInputCol, line)->text();
    }
    const CalcSheet sheet = CalcRecalculate(inputs);
    for (int line = 1; line <= LineCount(); ++line) {
        CellEditor(kResultCol, line)->setText(sheet.results.at(line - 1));
    }
    totalValue_ = sheet.totalValue;
    totalError_ = sheet.totalError;
    edtJG->setText(totalValue_);
}

void TfrmCalc::btnClearClick() {
    ClearLines();
    FocusCell(kInputCol, 1);
}

void TfrmCalc::btnSendClick() {
    const CalcSend send = CalcSendValue(edtJG->text(), mode_);
    if (!send.error.isEmpty()) {
        // A final result that is no number is never sent: the field keeps its value.
        ShowWarning(send.error);
        return;
    }
    if (send.write && target_ != nullptr) {
        target_->ReceiveCalcValue(send.text);
    }
    close();
}

void TfrmCalc::SendRequest() {
    if (!totalError_.isEmpty()) {
        ShowWarning(kCalcMsgCannotSend);
        return;
    }
    btnSendClick();
}

bool TfrmCalc::KeyDown(int key, Qt::KeyboardModifiers modifiers, int col, int line) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool down = key == Qt::Key_Down;
    const int last = LineCount();
    const auto inputEmpty = [this](int row) {
        return CellEditor(kInputCol, row)->text().isEmpty();
    };
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if ((enter || down) && line == last && line != 1 && inputEmpty(line) && inputEmpty(line - 1)) {
        return true;  // swallowed
    }
    if (enter && line != last) {
        FocusCell(col, line + 1);
        return true;
    }
    if ((enter || down) && line == last && !inputEmpty(line)) {
        AddLineRow();
        FocusCell(col, line + 1);
        return true;
    }
    if (enter && line == last && inputEmpty(line)) {
        SendRequest();
        return true;
    }
    if (IsAltS(key, modifiers)) {
        SendRequest();
        return true;
    }
    // The ordinary movements of a grid.
    if (down && line < last) {
        FocusCell(col, line + 1);
        return true;
    }
    if (key == Qt::Key_Up && line > 1) {
        FocusCell(col, line - 1);
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const bool back = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        int nextCol = col + (back ? -1 : 1);
        int nextLine = line;
        if (nextCol > kResultCol) {
            nextCol = kInputCol;
            nextLine = line < last ? line + 1 : 1;
        } else if (nextCol < kInputCol) {
            nextCol = kResultCol;
            nextLine = line > 1 ? line - 1 : last;
        }
        FocusCell(nextCol, nextLine);
        return true;
    }
    return enter || down || key == Qt::Key_Up;
}

bool TfrmCalc::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    int col = -1;
    int line = -1;
    for (int row = 1; row <= LineCount() && line < 0; ++row) {
        for (const int c : {kInputCol, kResultCol}) {
            if (CellEditor(c, row) == editor) {
                col = c;
                line = row;
            }
        }
    }
    if (line < 0) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            StringGrid1->setCurrentCell(line, col);
            break;
        case QEvent::ShortcutOverride: {
            // While a cell has the focus, Alt+S is the grid's send request, not the button's.
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsAltS(key->key(), key->modifiers()) || key->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (KeyDown(key->key(), key->modifiers(), col, line)) {
                return true;
            }
            const QString text = key->text();
            if (key->key() == Qt::Key_Backspace || text.isEmpty() ||
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                break;  // no character: editing keys keep their meaning
            }
            for (const QChar c : text) {
                if (col != kInputCol || !InputChar(c)) {
                    return true;  // discarded
                }
            }
            break;
        }
        case QEvent::KeyRelease:
            if (StringGrid1->currentColumn() == kInputCol) {
                Recalculate();
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCalc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusCell(kInputCol, 1);
}

TfrmCalc* KeptCalc() {
    return Kept().window.Get();
}

CalcOpening LastCalcOpening() {
    return Kept().last;
}

TfrmCalc* PrepareCalc(QWidget* owner, int mode, int pzh, int row, CalcTarget* target) {
    KeptCalculator& kept = Kept();
    if (pzh != kept.last.pzh) {
        FreeCalc();
    }
    TfrmCalc* calc = kept.window.GetOrCreate([owner] { return new TfrmCalc(owner); });
    if (mode != kept.last.mode || pzh != kept.last.pzh || row != kept.last.row) {
        calc->ClearLines();
    }
    kept.last = CalcOpening{.mode = mode, .pzh = pzh, .row = row};
    calc->SetMode(mode);
    calc->SetTarget(target);
    return calc;
}

void OpenCalc(QWidget* owner, int mode, int pzh, int row, CalcTarget* target) {
    KeyWindow::Run(*PrepareCalc(owner, mode, pzh, row, target));
}

void FreeCalc() {
    Kept().window.Free();
}
