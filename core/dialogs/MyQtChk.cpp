#include "core/dialogs/MyQtChk.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "core/dialogs/QtChkCore.h"

namespace {

QFont PixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFrame* Band(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, QColor(211, 211, 211));
    panel->setPalette(grey);
    return panel;
}

QFrame* Bevel(QWidget* parent, const char* name, int y) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, y, 913, 2);
    return line;
}

}  // namespace

TfrmQtChk::TfrmQtChk(std::unique_ptr<QtChkLayers> layers, QWidget* parent)
    : QDialog(parent), layers_(std::move(layers)) {
    setObjectName(QStringLiteral("frmQtChk"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    setFont(PixelFont(QStringLiteral("Noto Serif CJK SC"), 13));  // 宋体
    setFixedSize(913, 569);

    lblTitle = new QLabel(QStringLiteral("运行环境检测"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(PixelFont(QStringLiteral("AR PL UKai CN"), 24, true));  // 楷体_GB2312
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(0, 8, 913, 40);
    Bevel1 = Bevel(this, "Bevel1", 52);
    Panel1 = Band(this, "Panel1", QRect(0, 54, 913, 16));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(PixelFont(QStringLiteral("Noto Serif CJK SC"), 16));
    Memo1->setGeometry(0, 70, 913, 400);

    Panel2 = Band(this, "Panel2", QRect(0, 470, 913, 30));
    ProgressBar1 = new QProgressBar(Panel2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 6, 897, 18);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    Bevel2 = Bevel(this, "Bevel2", 502);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 504, 913, 65);
    btnStart = new QPushButton(QStringLiteral("检测"), Panel3);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setGeometry(300, 16, 120, 32);
    btnClose = new QPushButton(QStringLiteral("退出"), Panel3);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(493, 16, 120, 32);
    connect(btnStart, &QPushButton::clicked, this, &TfrmQtChk::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmQtChk::btnCloseClick);

    Memo1->setPlainText(QtChkIntroduction().join(u'\n'));

    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TfrmQtChk::~TfrmQtChk() = default;

void TfrmQtChk::btnStartClick() {
    ProgressBar1->setRange(0, kQtChkSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Memo1->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList lines = RunQtChk(*layers_, [this] {
        ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, kQtChkSteps));
        ProgressBar1->repaint();
    });
    QApplication::restoreOverrideCursor();
    Memo1->setPlainText(lines.join(u'\n'));
    ProgressBar1->setValue(kQtChkSteps);
}

void TfrmQtChk::btnCloseClick() {
    close();
}
