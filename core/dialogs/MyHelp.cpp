#include "core/dialogs/MyHelp.h"

#include <QPlainTextEdit>

#include "core/base/KeyWindowUi.h"
#include "core/dialogs/HelpTopics.h"
#include "core/dialogs/KeptWindow.h"

namespace {

KeptWindow<TfrmHelp>& Kept() {
    static KeptWindow<TfrmHelp> window;
    return window;
}

QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

TfrmHelp::TfrmHelp(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setFont(PixelFont(QStringLiteral("Noto Serif CJK SC"), 15, true));  // 宋体
    resize(753, 670);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 新宋体: a Chinese character exactly two Latin widths, so tables drawn with characters line
    // up; at 16 pixels both widths are whole pixels (at 15 a Latin character would be 7.5 and
    // round).
    QFont mono = PixelFont(QStringLiteral("Noto Sans Mono CJK SC"), 16, false);
    mono.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(mono);
    QPalette black = Memo1->palette();
    black.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(black);
    FormResize();
}

void TfrmHelp::FormResize() {
    Memo1->setGeometry(0, 0, width(), height());
}

void TfrmHelp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TfrmHelp::showEvent(QShowEvent* event) {
    setWindowTitle(QString());
    Memo1->clear();
    const HelpText text = HelpTopicText(topic_);
    // A topic without a title of its own shows the help window's caption: an empty title bar
    // would show the program's file name instead.
    setWindowTitle(text.title.isEmpty() ? kHelpCaption : text.title);
    Memo1->setPlainText(HelpShownLines(topic_).join(u'\n'));
    Memo1->moveCursor(QTextCursor::Start);
    QDialog::showEvent(event);
}

TfrmHelp* KeptHelp() {
    return Kept().Get();
}

TfrmHelp* PrepareHelp(int topic) {
    TfrmHelp* help = Kept().GetOrCreate([] { return new TfrmHelp(nullptr); });
    help->SetTopic(topic);
    return help;
}

void ShowHelp(int topic) {
    KeyWindow::Run(*PrepareHelp(topic));
}

void FreeHelp() {
    Kept().Free();
}
