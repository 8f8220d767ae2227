#include "core/app/MyMain.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/app/LauncherCore.h"
#include "core/app/MainPictures.h"
#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/DesktopShell.h"

namespace {

// Fonts of the design, as DESIGN §2 maps them.
const QString kSongTi = QStringLiteral("Noto Serif CJK SC");    // 宋体
const QString kKaiTi = QStringLiteral("AR PL UKai CN");         // 楷体_GB2312, 方正舒体
const QString kSansSerif = QStringLiteral("Noto Sans CJK SC");  // MS Sans Serif

// Designed size of the command captions' font.
constexpr int kCaptionPixelSize = 12;

// Colours of the design.
const QColor kSkyBlue(166, 202, 240);
const QColor kCadetBlue(95, 158, 160);
const QColor kMemoColor(47, 79, 79);
const QColor kLinkColor(72, 209, 204);
const QColor kDemoLinkColor(0, 250, 154);
const QColor kLinkHoverColor(250, 0, 0);
const QColor kLinkHoverColor2(75, 0, 130);
const QColor kYellow(255, 255, 0);

QFont MakeFont(const QString& family, int pixelSize, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void SetFontColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A rounded rectangle of the design (a frame with a white inside, or a grey shadow).
class RoundRectShape final : public QWidget {
public:
    RoundRectShape(QWidget* parent, const QColor& brush, const QColor& pen, int penWidth)
        : QWidget(parent), brush_(brush), pen_(pen), penWidth_(penWidth) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetPen(const QColor& pen) {
        pen_ = pen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const double half = penWidth_ / 2.0;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        p.setPen(penWidth_ > 0 ? QPen(pen_, penWidth_) : QPen(Qt::NoPen));
        p.setBrush(brush_);
        p.drawRoundedRect(r, 12, 12);
    }

private:
    QColor brush_;
    QColor pen_;
    int penWidth_;
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  const QFont& font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

QLabel* MakePicture(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(geometry);
    picture->setScaledContents(true);
    return picture;
}

QFrame* MakeBevel(QWidget* parent, const char* name) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QString::fromLatin1(name));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(1);
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bevel->hide();
    return bevel;
}

// The width `text` takes in `font`: its advance, or its ink where a glyph reaches past it (the
// brush font's strokes do).
int InkWidth(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

// The largest font of `label`'s family, at most its designed size, in which its text fits
// `width` (the stand-in for the design's brush font is wider than the original).
void FitFontToWidth(QLabel* label, int width) {
    QFont font = label->font();
    while (font.pixelSize() > 8 && InkWidth(font, label->text()) > width) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

// Font and height of a command caption: the designed size, at which the caption wraps over the
// lines of its box as designed (a six-character caption such as "凭证相关信息" takes two lines);
// a caption that needs more lines at that size ("会计科目与辅助科目设置", three) takes the room
// below its box, down to `room` pixels under its icon, so that every caption shows in the same
// size; only where even that room is too small does it take the largest smaller size at which
// it fits.  Heights are measured to the part of a pixel and then rounded: two lines of the
// designed size need 35.25 pixels of the 35, the quarter pixel being the blank below the second
// line.
void FitCaptionFont(QLabel* caption, int designedPixelSize, int room) {
    QFont font = caption->font();
    const auto needed = [&](int pixelSize) {
        font.setPixelSize(pixelSize);
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, caption->width(), room),
                                                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                                caption->text());
    };
    const auto fits = [&](int pixelSize) {
        const QRectF box = needed(pixelSize);
        return box.width() <= caption->width() && qRound(box.height()) <= room;
    };
    constexpr int kSmallest = 8;
    int size = designedPixelSize;
    while (size > kSmallest && !fits(size)) {
        --size;
    }
    const QRectF box = needed(size);
    const int height = qRound(box.height());
    font.setPixelSize(size);
    caption->setFont(font);
    caption->resize(caption->width(), std::clamp(height, caption->height(), room));
    // The lines are made even: wrapped at the full width, a caption one character longer than a
    // line leaves that character alone on its own line ("万能汇总统" over "计"); wrapped at the
    // narrowest width that keeps the number of lines, its characters share them ("万能汇" over
    // "总统计").  The narrower wrap is the label's margins, so the text stays as it is.
    const QFontMetricsF metrics(font);
    const auto wrapped = [&](int width) {
        return metrics.boundingRect(QRectF(0, 0, width, room),
                                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                    caption->text());
    };
    int width = caption->width();
    while (width > 1) {
        const QRectF narrower = wrapped(width - 1);
        if (narrower.height() > box.height() || narrower.width() > width - 1) {
            break;
        }
        --width;
    }
    const int spare = caption->width() - width;
    caption->setContentsMargins(spare / 2, 0, spare - spare / 2, 0);
}

// The product name's shadow lies this far to the right of it; a gap separates both from the
// slogan.
constexpr int kShadowOffset = 2;
constexpr int kNameGap = 6;
// The ticker's designed width, and the gap it keeps from the contact lines.
constexpr int kTickerDesignWidth = 161;
constexpr int kTickerGap = 10;

// Inner margin of the description box around its text.
constexpr int kMemoMargin = 2;

// True when `text`, wrapped at the width of the description box as it is without a scroll bar,
// fits its height: every line is then visible without scrolling.
bool TextFitsMemo(const QPlainTextEdit* memo, const QString& text) {
    const double margin = memo->document()->documentMargin();
    const double width = memo->contentsRect().width() - 2 * margin;
    const double available = memo->contentsRect().height() - 2 * margin;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double height = 0;
    for (const QString& line : text.split(u'\n')) {
        QTextLayout layout(line, memo->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLeadingIncluded(true);
            row.setLineWidth(width);
            height += row.height();
        }
        layout.endLayout();
        if (height > available) {
            return false;
        }
    }
    return true;
}

// Text as the right-aligned ticker shows it: its trailing blanks keep their width.
QString TickerDisplay(QString caption) {
    caption.replace(u' ', QChar(QChar::Nbsp));
    return caption;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ticker_(DefaultTickerText()) {
    setObjectName(QStringLiteral("frmMain"));
    BuildComponents();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    if (demoWindow_) {
        delete demoWindow_.data();
    }
    EndDemoSession();
}

void TfrmMain::BuildComponents() {
    resize(972, 656);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSkyBlue);
    setPalette(palette);
    setFont(MakeFont(kSongTi, 13));

    // Header
    ImgHeader = MakePicture(this, QStringLiteral("ImgHeader"), QRect(0, 0, 777, 81));
    ImgHeader->setPixmap(HeaderPicture());
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(0, 80, 1000, 2);
    const QString productName = QStringLiteral("Vantrel财务");
    lblHeader1_back = MakeLabel(this, "lblHeader1_back", productName, QRect(8, 16, 177, 49),
                                MakeFont(kKaiTi, 40), Qt::AlignLeft | Qt::AlignVCenter);
    lblHeader1 =
        MakeLabel(this, "lblHeader1", productName, QRect(8, 16, 177, 49), MakeFont(kKaiTi, 40));
    lblHeader1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblHeader2 = MakeLabel(this, "lblHeader2", QStringLiteral("代理记账、中小单位的首选软件"),
                           QRect(176, 32, 329, 33), MakeFont(kKaiTi, 20));
    // The product name and its shadow, 2 pixels to the right, end before the slogan begins
    // (the design's labels overlap; its font left a gap that the stand-in does not).
    FitFontToWidth(lblHeader1, lblHeader2->x() - lblHeader1->x() - kShadowOffset - kNameGap);
    lblHeader3 = MakeLabel(this, "lblHeader3", QString(), QRect(464, 24, 313, 57),
                           MakeFont(kSongTi, 12), Qt::AlignRight | Qt::AlignTop);
    lblHeader4 = MakeLabel(this, "lblHeader4", QString(), QRect(6, 64, 161, 17),
                           MakeFont(kSongTi, 12), Qt::AlignRight | Qt::AlignTop);
    lblHeader1->setCursor(Qt::PointingHandCursor);
    lblHeader3->setCursor(Qt::PointingHandCursor);
    lblHeader4->setCursor(Qt::PointingHandCursor);

    // Launcher frames and their shadows
    Shape1Back = new RoundRectShape(this, QColor(128, 128, 128), Qt::transparent, 0);
    Shape1Back->setObjectName(QStringLiteral("Shape1Back"));
    Shape2Back = new RoundRectShape(this, QColor(128, 128, 128), Qt::transparent, 0);
    Shape2Back->setObjectName(QStringLiteral("Shape2Back"));
    Shape1 = new RoundRectShape(this, Qt::white, Qt::black, 2);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(QRect(kLauncherShape1TopLeft, QSize(777, 393)));
    Shape1->setToolTip(QStringLiteral("鼠标指向文本时下方有简要说明；点击图标则执行"));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    Shape2 = new RoundRectShape(this, Qt::white, Qt::black, 2);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(160, 490, 777, 121);

    // Category buttons and labels
    static const char* const kCategoryLetters = "ABCDEF";
    for (int i = 0; i < 6; ++i) {
        const int top = 96 + i * 64;
        const QString letter = QString(QChar::fromLatin1(kCategoryLetters[i]));
        auto* image = MakePicture(this, QStringLiteral("Image") + letter, QRect(32, top, 95, 50));
        image->setPixmap(CategoryButtonPicture());
        CategoryImages[static_cast<size_t>(i)] = image;
    }
    for (int i = 0; i < 6; ++i) {
        const int top = 96 + i * 64;
        const QString letter = QString(QChar::fromLatin1(kCategoryLetters[i]));
        const LauncherCategory& category = LauncherCategories()[static_cast<size_t>(i)];
        auto* label = new QLabel(category.caption, this);
        label->setObjectName(QStringLiteral("Label") + letter);
        label->setGeometry(32, top, 100, 35);
        label->setFont(MakeFont(kSansSerif, i == 5 ? 13 : 12));
        label->setAlignment(Qt::AlignCenter);
        SetFontColor(label, Qt::white);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        CategoryLabels[static_cast<size_t>(i)] = label;
    }

    // Command icons and captions
    for (int i = 0; i < 12; ++i) {
        const QString number = QString::number(i + 1);
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image") + number);
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
        CmdImages[static_cast<size_t>(i)] = image;
        auto* caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("Label") + number);
        caption->setFont(MakeFont(kSongTi, kCaptionPixelSize));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setWordWrap(true);
        caption->installEventFilter(this);
        CmdLabels[static_cast<size_t>(i)] = caption;
    }
    for (int i = 0; i < 3; ++i) {
        auto* arrow = new QLabel(this);
        arrow->setObjectName(QStringLiteral("ImgArrow") + QString::number(i + 1));
        arrow->resize(kLauncherArrowWidth, kLauncherArrowHeight);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        Arrows[static_cast<size_t>(i)] = arrow;
    }
    ImgMain = MakePicture(this, QStringLiteral("ImgMain"), QRect());
    ImgMain->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Description box
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(184, 504, 721, 97);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFont(MakeFont(kSongTi, 12));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->document()->setDocumentMargin(kMemoMargin);

    // Links and status line
    bvlOnlineHelp = MakeBevel(this, "bvlOnlineHelp");
    bvlOnlineMessage = MakeBevel(this, "bvlOnlineMessage");
    bvlOnlinePurchase = MakeBevel(this, "bvlOnlinePurchase");
    bvlDemo = MakeBevel(this, "bvlDemo");
    bvlDataRootDir = MakeBevel(this, "bvlDataRootDir");
    const QFont linkFont = MakeFont(kKaiTi, 16);
    lblOnlineHelp = MakeLabel(this, "lblOnlineHelp", QStringLiteral("操作手册"),
                              QRect(32, 496, 81, 25), linkFont, Qt::AlignCenter);
    lblOnlineMessage = MakeLabel(this, "lblOnlineMessage", QStringLiteral("U盘使用"),
                                 QRect(32, 544, 81, 25), linkFont, Qt::AlignCenter);
    lblOnlinePurchase = MakeLabel(this, "lblOnlinePurchase", QStringLiteral("网上留言"),
                                  QRect(32, 568, 81, 25), linkFont, Qt::AlignCenter);
    lblDemo = MakeLabel(this, "lblDemo", QStringLiteral("看演示、学操作"), QRect(16, 592, 121, 25),
                        linkFont, Qt::AlignCenter);
    lblDataRootDir = MakeLabel(this, "lblDataRootDir", QString(), QRect(168, 620, 761, 25),
                               MakeFont(kKaiTi, 13), Qt::AlignCenter);
    for (QLabel* link : {lblOnlineHelp, lblOnlineMessage, lblOnlinePurchase, lblDemo}) {
        link->setCursor(Qt::PointingHandCursor);
    }
    for (QLabel* label : {lblHeader1, lblHeader3, lblHeader4, lblOnlineHelp, lblOnlineMessage,
                          lblOnlinePurchase, lblDemo, lblDataRootDir}) {
        label->installEventFilter(this);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
}

void TfrmMain::FormCreate() {
    setWindowTitle(AppTitle);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    MainIniPath = GetCwIniName();

    // The reseller's texts of cw.ini [Agent], else the maker's contact lines.
    header_ = ReadHeaderTexts(MainIniPath);
    lblHeader3->setText(header_.header3);
    ticker_ = Ticker(header_.tickerText);
    FitTicker();

    static_cast<RoundRectShape*>(Shape1)->SetPen(kCadetBlue);
    static_cast<RoundRectShape*>(Shape2)->SetPen(kCadetBlue);

    lblHeader1_back->setFont(lblHeader1->font());
    SetFontColor(lblHeader1, kYellow);
    SetFontColor(lblHeader1_back, QColor(0, 0, 255));
    lblHeader1_back->setGeometry(lblHeader1->geometry().translated(2, 2));
    lblHeader1->raise();

    SetFontColor(lblHeader2, kCadetBlue);
    SetFontColor(lblHeader3, kCadetBlue);
    SetFontColor(lblHeader4, kCadetBlue);
    SetFontColor(Memo1, kMemoColor);

    const std::pair<QLabel*, QFrame*> links[] = {{lblDataRootDir, bvlDataRootDir},
                                                 {lblOnlinePurchase, bvlOnlinePurchase},
                                                 {lblOnlineMessage, bvlOnlineMessage},
                                                 {lblOnlineHelp, bvlOnlineHelp},
                                                 {lblDemo, bvlDemo}};
    for (const auto& [label, bevel] : links) {
        label->raise();
        SetFontColor(label, label == lblDemo ? kDemoLinkColor : kLinkColor);
        bevel->setGeometry(label->x(), label->y() - 3, label->width(), label->height());
        bevel->hide();
    }

    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen && screen->geometry().width() <= 800) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }

    // The launcher area: the decorative picture inside the icon frame, the shadows, the icons.
    const QRect shape1 = Shape1->geometry();
    ImgMain->setGeometry(shape1.left() + 80, shape1.top() + 30, shape1.width() - 160,
                         shape1.height() - 40);
    ImgMain->setPixmap(MousePicture(ImgMain->size()));
    ImgMain->raise();
    Shape1Back->setGeometry(Shape1->geometry().translated(5, 5));
    Shape2Back->setGeometry(Shape2->geometry().translated(5, 5));
    for (QLabel* image : CmdImages) {
        image->setScaledContents(false);
        image->hide();
        image->resize(kLauncherIconSize, kLauncherIconSize);
    }
    for (QLabel* caption : CmdLabels) {
        caption->hide();
        caption->resize(kLauncherCaptionWidth, kLauncherCaptionHeight);
    }
    for (QLabel* arrow : Arrows) {
        arrow->hide();
        arrow->setPixmap(ArrowPicture(0));
    }

    ShowOverviewText();

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    AppActivate();
                } else {
                    AppDeactivate();
                }
            });
    Timer1->setInterval(500);
    Timer1->start();
}

void TfrmMain::FormShow() {
    lblDataRootDir->setText(StatusLineText(CurUserMc, DataRootDir));
}

void TfrmMain::FormResize() {
    const int width = contentsRect().width();
    ImgHeader->resize(width, ImgHeader->height());
    Bevel1->resize(width, Bevel1->height());
    lblHeader3->move(ImgHeader->width() - lblHeader3->width() - 10, lblHeader3->y());
}

void TfrmMain::FormActivate() {
    if (!DemoSessionRunning()) {
        Timer1->start();
    }
}

void TfrmMain::FormDeactivate() {
    Timer1->stop();
}

void TfrmMain::AppActivate() {
    FormActivate();
}

void TfrmMain::AppDeactivate() {
    FormDeactivate();
}

void TfrmMain::FormClick() {
    ShowOverviewText();
}

void TfrmMain::ShowMemoLines(const QStringList& lines) {
    Memo1->hide();
    Memo1->clear();
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString text = lines.join(u'\n');
    Memo1->setPlainText(text);
    Memo1->moveCursor(QTextCursor::Start);
    // More than 8 lines as designed, and any text whose lines do not all fit the box (a line
    // takes more height with the fonts here, and long lines wrap): no line may stay out of sight.
    const bool scroll = MemoNeedsScrollBar(lines) || !TextFitsMemo(Memo1, text);
    Memo1->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Memo1->show();
}

void TfrmMain::ShowOverviewText() {
    Memo1->setEnabled(false);
    ShowMemoLines(OverviewLines());
    Memo1->setEnabled(true);
}

// The ticker grows to the left from its right edge, its trailing blanks keeping their width, so
// its longest caption (54 characters, bold at worst) pushes the text furthest left: the label is
// made wide enough for it (from its designed left edge, up to the contact lines), in a smaller
// font only when even that is too narrow.  No caption is then cut at the left.
void TfrmMain::FitTicker() {
    const QString longest = TickerDisplay(LeadingChars(ticker_.Text(), kTickerCycle - 1));
    const int widest = lblHeader3->x() - kTickerGap - lblHeader4->x();
    QFont font = lblHeader4->font();
    const auto needed = [&] {
        QFont bold = font;
        bold.setBold(true);
        return std::max(InkWidth(font, longest), InkWidth(bold, longest)) + 2;
    };
    while (font.pixelSize() > 8 && needed() > widest) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    lblHeader4->setFont(font);
    lblHeader4->resize(std::clamp(needed(), kTickerDesignWidth, widest), lblHeader4->height());
}

void TfrmMain::Timer1Timer() {
    const TickerTick tick = ticker_.Step();
    if (tick.recolour) {
        auto* random = QRandomGenerator::global();
        SetFontColor(lblHeader4, QColor(static_cast<int>(random->bounded(255)),
                                        static_cast<int>(random->bounded(255)),
                                        static_cast<int>(random->bounded(255))));
    }
    if (tick.bold >= 0) {
        QFont font = lblHeader4->font();
        font.setBold(tick.bold == 1);
        lblHeader4->setFont(font);
    }
    lblHeader4->setText(TickerDisplay(tick.caption));
}

// ---- Launcher -------------------------------------------------------------------------------

void TfrmMain::LayoutCommandGrid(int count, int columns, int rowGap, int columnGap, int leftOffset,
                                 int topOffset) {
    for (QLabel* image : CmdImages) {
        image->hide();
    }
    for (QLabel* caption : CmdLabels) {
        caption->hide();
    }
    for (QLabel* arrow : Arrows) {
        arrow->hide();
    }
    const std::vector<QPoint> places = ::LayoutCommandGrid(
        count, columns, rowGap, columnGap, leftOffset, topOffset, Shape1->geometry().topLeft());
    for (size_t i = 0; i < places.size() && i < CmdImages.size(); ++i) {
        CmdImages[i]->move(places[i]);
        CmdLabels[i]->move(places[i].x(), places[i].y() + CmdImages[i]->height());
    }
    for (QLabel* image : CmdImages) {
        image->clear();
    }
    Arrows[2]->clear();
    for (QLabel* caption : CmdLabels) {
        SetFontColor(caption, Qt::black);
    }
    for (size_t i = 0; i < places.size() && i < CmdImages.size(); ++i) {
        CmdImages[i]->show();
        CmdImages[i]->raise();
        CmdLabels[i]->show();
        CmdLabels[i]->raise();
    }
}

void TfrmMain::SelectCategory(int number) {
    const LauncherCategory* category = FindLauncherCategory(number);
    if (!category) {
        return;
    }
    ImgMain->hide();
    curCategory_ = number;
    LayoutCommandGrid(category->count, category->columns, category->rowGap, category->columnGap,
                      category->leftOffset, category->topOffset);
    const QPixmap icon = CategoryIconPicture(category->picture);
    for (int i = 1; i <= category->count; ++i) {
        if (const LauncherCommand* command = FindLauncherCommand(number, i)) {
            QLabel* caption = CmdLabels[static_cast<size_t>(i - 1)];
            caption->setText(command->caption);
            caption->resize(kLauncherCaptionWidth, kLauncherCaptionHeight);
            // The room under the icon reaches down to the next row's icons.
            FitCaptionFont(caption, kCaptionPixelSize, kLauncherCaptionHeight + category->rowGap);
        }
        CmdImages[static_cast<size_t>(i - 1)]->setPixmap(icon);
    }
    if (category->arrows) {
        std::vector<QPoint> icons;
        for (int i = 0; i < category->count; ++i) {
            icons.push_back(CmdImages[static_cast<size_t>(i)]->pos());
        }
        const std::vector<LauncherArrow> arrows = PlaceArrows(number, icons);
        for (size_t i = 0; i < arrows.size() && i < Arrows.size(); ++i) {
            Arrows[i]->setPixmap(ArrowPicture(arrows[i].picture));
            Arrows[i]->move(arrows[i].topLeft);
            Arrows[i]->show();
            Arrows[i]->raise();
        }
    }
    ShowMemoLines(category->description);
}

void TfrmMain::DescribeCommand(int icon) {
    const LauncherCommand* command = FindLauncherCommand(curCategory_, icon);
    if (!command) {
        return;
    }
    ShowMemoLines(command->description);
}

void TfrmMain::RunCommand(int icon) {
    Timer1->stop();
    const LauncherCommand* command = FindLauncherCommand(curCategory_, icon);
    if (!command) {
        return;
    }
    if (!HasRight(command->catCode, command->cmdCode)) {
        return;
    }
    const CommandWindowEntry* entry = FindCommandWindow(command->windowClass);
    std::unique_ptr<QDialog> window;
    try {
        if (entry) {
            window = entry->create();
        } else {
            window = std::make_unique<CommandPlaceholder>(command->caption, command->windowClass);
        }
        if (!window) {
            return;
        }
        if (entry) {
            if (!command->title.isEmpty()) {
                if (auto* title = window->findChild<QLabel*>(QStringLiteral("lblTitle"))) {
                    title->setText(command->title);
                }
            }
            if (entry->prepare) {
                entry->prepare(*window);
            }
            if (command->chooserTest && entry->chooserRows && entry->chooserRows(*window) <= 0) {
                return;  // the window has said that there is no account set; it goes unshown
            }
        }
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    window->exec();
    window.reset();
    if (command->FreesPickers()) {
        ReleasePickers();
    }
    Timer1->start();
}

void TfrmMain::LabelAMouseEnter() {
    SelectCategory(1);
}
void TfrmMain::LabelBMouseEnter() {
    SelectCategory(2);
}
void TfrmMain::LabelCMouseEnter() {
    SelectCategory(3);
}
void TfrmMain::LabelDMouseEnter() {
    SelectCategory(4);
}
void TfrmMain::LabelEMouseEnter() {
    SelectCategory(5);
}
void TfrmMain::LabelFMouseEnter() {
    SelectCategory(6);
}

void TfrmMain::Label1MouseEnter() {
    DescribeCommand(1);
}
void TfrmMain::Label2MouseEnter() {
    DescribeCommand(2);
}
void TfrmMain::Label3MouseEnter() {
    DescribeCommand(3);
}
void TfrmMain::Label4MouseEnter() {
    DescribeCommand(4);
}
void TfrmMain::Label5MouseEnter() {
    DescribeCommand(5);
}
void TfrmMain::Label6MouseEnter() {
    DescribeCommand(6);
}
void TfrmMain::Label7MouseEnter() {
    DescribeCommand(7);
}
void TfrmMain::Label8MouseEnter() {
    DescribeCommand(8);
}
void TfrmMain::Label9MouseEnter() {
    DescribeCommand(9);
}
void TfrmMain::Label10MouseEnter() {
    DescribeCommand(10);
}
void TfrmMain::Label11MouseEnter() {
    DescribeCommand(11);
}
void TfrmMain::Label12MouseEnter() {
    DescribeCommand(12);
}

void TfrmMain::Image1Click() {
    RunCommand(1);
}
void TfrmMain::Image2Click() {
    RunCommand(2);
}
void TfrmMain::Image3Click() {
    RunCommand(3);
}
void TfrmMain::Image4Click() {
    RunCommand(4);
}
void TfrmMain::Image5Click() {
    RunCommand(5);
}
void TfrmMain::Image6Click() {
    RunCommand(6);
}
void TfrmMain::Image7Click() {
    RunCommand(7);
}
void TfrmMain::Image8Click() {
    RunCommand(8);
}
void TfrmMain::Image9Click() {
    RunCommand(9);
}
void TfrmMain::Image10Click() {
    RunCommand(10);
}
void TfrmMain::Image11Click() {
    RunCommand(11);
}
void TfrmMain::Image12Click() {
    RunCommand(12);
}

// ---- Header ---------------------------------------------------------------------------------

void TfrmMain::OpenMakerSite() {
    const auto failed = [] { ShowWarning(WebAddressOpenFailedText(MakerWebAddress())); };
    if (CheckInternetConnected(false) &&
        !CurrentDesktopShell().OpenWebAddress(MakerWebAddress(), failed)) {
        failed();
    }
}

void TfrmMain::lblHeader1MouseEnter() {
    ShowMemoLines(ProductLines());
}

void TfrmMain::lblHeader1Click() {
    OpenMakerSite();
}

void TfrmMain::lblHeader3MouseEnter() {
    SetFontColor(lblHeader3, kYellow);
    const QString text = ContactLines().join(u'\n');
    Memo1->hide();
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(text);
    // Off as designed, unless the text does not fit the box.
    Memo1->setVerticalScrollBarPolicy(TextFitsMemo(Memo1, text) ? Qt::ScrollBarAlwaysOff
                                                                : Qt::ScrollBarAlwaysOn);
    Memo1->show();
}

void TfrmMain::lblHeader3MouseLeave() {
    SetFontColor(lblHeader3, kCadetBlue);
}

void TfrmMain::lblHeader3Click() {
    if (!AgentBlocksHeaderLinks(MainIniPath)) {
        OpenMakerSite();
    }
}

void TfrmMain::lblHeader4MouseEnter() {
    SetFontColor(lblHeader4, QColor(255, 0, 0));
    Timer1->stop();
}

void TfrmMain::lblHeader4MouseLeave() {
    Timer1->start();
}

void TfrmMain::lblHeader4Click() {
    if (!AgentBlocksHeaderLinks(MainIniPath)) {
        OpenMakerSite();
    }
}

// ---- Links ----------------------------------------------------------------------------------

void TfrmMain::LinkEnter(QLabel* label, QFrame* bevel, const QColor& hover) {
    SetFontColor(label, hover);
    bevel->show();
    bevel->raise();
    label->raise();
}

void TfrmMain::LinkLeave(QLabel* label, QFrame* bevel, const QColor& normal) {
    SetFontColor(label, normal);
    bevel->hide();
}

void TfrmMain::lblOnlineHelpMouseEnter() {
    LinkEnter(lblOnlineHelp, bvlOnlineHelp, kLinkHoverColor);
    ShowMemoLines(ManualLinkLines());
}

void TfrmMain::lblOnlineHelpMouseLeave() {
    LinkLeave(lblOnlineHelp, bvlOnlineHelp, kLinkColor);
}

void TfrmMain::lblOnlineHelpClick() {
    const QString manual = OtherDir + kManualFileName;
    if (QFileInfo(manual).isFile()) {
        const auto failed = [manual] { ShowWarning(ManualOpenFailedText(manual)); };
        if (!CurrentDesktopShell().OpenDocument(manual, failed)) {
            failed();
        }
    } else {
        ShowInformation(ManualMissingText(OtherDir));
    }
}

void TfrmMain::lblOnlineMessageMouseEnter() {
    LinkEnter(lblOnlineMessage, bvlOnlineMessage, kLinkHoverColor2);
    ShowMemoLines(UsbLinkLines(AppDir.isEmpty() ? ProgramDir() : AppDir));
}

void TfrmMain::lblOnlineMessageMouseLeave() {
    LinkLeave(lblOnlineMessage, bvlOnlineMessage, kLinkColor);
}

void TfrmMain::lblOnlineMessageClick() {
    ShowInformation(UsbUseText());
}

void TfrmMain::lblOnlinePurchaseMouseEnter() {
    LinkEnter(lblOnlinePurchase, bvlOnlinePurchase, kLinkHoverColor2);
    ShowMemoLines(MessageLinkLines());
}

void TfrmMain::lblOnlinePurchaseMouseLeave() {
    LinkLeave(lblOnlinePurchase, bvlOnlinePurchase, kLinkColor);
}

void TfrmMain::lblOnlinePurchaseClick() {
    ShowInformation(MessageToMakerText());
}

void TfrmMain::lblDemoMouseEnter() {
    LinkEnter(lblDemo, bvlDemo, kLinkHoverColor);
    ShowMemoLines(DemoLinkLines());
}

void TfrmMain::lblDemoMouseLeave() {
    LinkLeave(lblDemo, bvlDemo, kDemoLinkColor);
}

void TfrmMain::lblDemoClick() {
    if (DemoSessionRunning()) {
        // One demonstration at a time.
        ShowInformation(DemoAlreadyRunningText());
        if (demoWindow_) {
            demoWindow_->raise();
            demoWindow_->activateWindow();
        }
        return;
    }
    const DemoWindowFactory& factory = DemoWindowFactoryInstalled();
    if (!factory) {
        CommandPlaceholder placeholder(QStringLiteral("看演示、学操作"),
                                       QStringLiteral("TfrmDemo"));
        placeholder.exec();
        return;
    }
    if (demoWindow_) {
        delete demoWindow_.data();  // the window of an earlier demonstration, closed (hidden)
    }
    const QPoint topLeft = mapToGlobal(QPoint(CategoryLabels[0]->x(), Shape1->y()));
    if (!BeginDemoSession()) {
        return;
    }
    QWidget* window = factory(topLeft);
    if (!window) {
        EndDemoSession();
        return;
    }
    window->move(topLeft);
    WatchDemoWindow(window);
    window->show();
}

void TfrmMain::WatchDemoWindow(QWidget* window) {
    demoWindow_ = window;
    window->installEventFilter(this);
    // Whatever way the demonstration window goes, the operator's rights come back.
    connect(window, &QObject::destroyed, this, [] { EndDemoSession(); });
}

void TfrmMain::lblDataRootDirMouseEnter() {
    LinkEnter(lblDataRootDir, bvlDataRootDir, kLinkHoverColor);
}

void TfrmMain::lblDataRootDirMouseLeave() {
    LinkLeave(lblDataRootDir, bvlDataRootDir, kLinkColor);
}

// ---- Events ---------------------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == demoWindow_.data()) {
        if (event->type() == QEvent::Close) {
            EndDemoSession();
        }
        return false;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter) {
        for (int i = 0; i < 6; ++i) {
            if (watched == CategoryLabels[static_cast<size_t>(i)]) {
                // The demonstration's pointer lays a category out through this event too.
                SelectCategory(i + 1);
                return false;
            }
        }
        for (int i = 0; i < 12; ++i) {
            if (watched == CmdLabels[static_cast<size_t>(i)]) {
                DescribeCommand(i + 1);
                return false;
            }
        }
        if (watched == lblHeader1)
            lblHeader1MouseEnter();
        else if (watched == lblHeader3)
            lblHeader3MouseEnter();
        else if (watched == lblHeader4)
            lblHeader4MouseEnter();
        else if (watched == lblOnlineHelp)
            lblOnlineHelpMouseEnter();
        else if (watched == lblOnlineMessage)
            lblOnlineMessageMouseEnter();
        else if (watched == lblOnlinePurchase)
            lblOnlinePurchaseMouseEnter();
        else if (watched == lblDemo)
            lblDemoMouseEnter();
        else if (watched == lblDataRootDir)
            lblDataRootDirMouseEnter();
        return false;
    }
    if (type == QEvent::Leave) {
        if (watched == lblHeader3)
            lblHeader3MouseLeave();
        else if (watched == lblHeader4)
            lblHeader4MouseLeave();
        else if (watched == lblOnlineHelp)
            lblOnlineHelpMouseLeave();
        else if (watched == lblOnlineMessage)
            lblOnlineMessageMouseLeave();
        else if (watched == lblOnlinePurchase)
            lblOnlinePurchaseMouseLeave();
        else if (watched == lblDemo)
            lblDemoMouseLeave();
        else if (watched == lblDataRootDir)
            lblDataRootDirMouseLeave();
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        return true;  // a press on a label or an icon is not a click on a free spot of the window
    }
    if (type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() != Qt::LeftButton || !widget ||
            !widget->rect().contains(mouse->position().toPoint())) {
            return true;
        }
        for (int i = 0; i < 12; ++i) {
            if (watched == CmdImages[static_cast<size_t>(i)]) {
                RunCommand(i + 1);  // with the operator's own rights, demonstration or not
                return true;
            }
        }
        if (watched == lblHeader1)
            lblHeader1Click();
        else if (watched == lblHeader3)
            lblHeader3Click();
        else if (watched == lblHeader4)
            lblHeader4Click();
        else if (watched == lblOnlineHelp)
            lblOnlineHelpClick();
        else if (watched == lblOnlineMessage)
            lblOnlineMessageClick();
        else if (watched == lblOnlinePurchase)
            lblOnlinePurchaseClick();
        else if (watched == lblDemo)
            lblDemoClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            FormActivate();
        } else {
            FormDeactivate();
        }
    }
}

void TfrmMain::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        FormClick();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (demoWindow_) {
        demoWindow_->close();
    }
    QWidget::closeEvent(event);
}
