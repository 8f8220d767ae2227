/*
 * Builds the title label, the read-only memo and the one-line input box of the workbook windows.
 * AskLine runs a modal dialog around a LineAfterText field, whose focus handling keeps the offered
 * text from being selected when the box appears.
 */
#include "reports/output/OutputUi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/KeyWindowUi.h"

namespace {

// The box's line: the dialog gives it the focus as if by Tab when it shows, which would select
// the offered text so that the first key typed replaces it; the cursor goes after it instead.
class LineAfterText final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The base class runs first because it is what selects the text; the selection is then undone
    // and the cursor put at the end. first_ limits this to the first focus, so coming back to the
    // field later by Tab selects the text as usual.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (first_) {
            first_ = false;
            deselect();
            end(false);
        }
    }

private:
    bool first_ = true;
};

}  // namespace

namespace OutputUi {

QLabel* MakeTitle(QWidget* parent, const QString& text, const QRect& rect) {
    QLabel* title = MakeLabel(parent, "lblTitle", text, rect);
    title->setAlignment(Qt::AlignCenter);
    // Starts from the label's own font, so only the size and weight change and the family stays.
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    return title;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QRect& rect) {
    auto* memo = Named(new QPlainTextEdit(parent), QLatin1String(name));
    memo->setGeometry(rect);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap at the memo's width, so no text is out of reach although the horizontal scroll
    // bar is off.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return memo;
}

// A cancelled box gives nullopt, while an accepted empty line gives an empty string, so callers
// can tell the two apart. The text is returned untrimmed.
std::optional<QString> AskLine(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& value) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    // A caption of blanks only counts as missing and gets the default title.
    box.setWindowTitle(caption.trimmed().isEmpty() ? QStringLiteral("请输入") : caption);
    auto* layout = new QVBoxLayout(&box);
    if (!prompt.isEmpty()) {
        layout->addWidget(new QLabel(prompt, &box));
    }
    auto* edit = Named(new LineAfterText(value, &box), QStringLiteral("edtInput"));
    edit->setMinimumWidth(320);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&box);
    // The role, not the label, decides which of the two signals below a button raises.
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    edit->setFocus();
    edit->end(false);
    if (KeyWindow::Run(box) != QDialog::Accepted) {
        return std::nullopt;
    }
    return edit->text();
}

}  // namespace OutputUi
