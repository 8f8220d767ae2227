/*
 * Runs the setup window from a single choice between installing and upgrading to the installation
 * itself. The constructor creates the widgets and FormCreate hides those that make sense only
 * after the choice. rdoGrp1Click then records the choice in itemIndex_ and swaps the visible
 * controls; from there itemIndex_ decides the help text and the mode given to the checks and the
 * installation. Edit1 holds the folder, whether typed, picked or preset, and sTxtStartClick passes
 * it through RunSetupChecks before DoInstall. Both ways out call done directly, because reject is
 * disabled.
 */
#include "setup/Unit1.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "core/base/FileDialogs.h"
#include "setup/SetupInstall.h"

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kMoneyGreen(192, 220, 192);
const QColor kTeal(0, 128, 128);

// Sized in pixels rather than points, because the widgets sit at fixed pixel positions.
QFont SongFont(int pixels) {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(pixels);
    return font;
}

// Our own banner: a band from deep to sky blue with soft rings.
QPixmap Banner(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    QLinearGradient band(0, 0, width, height);
    band.setColorAt(0, QColor(22, 78, 140));
    band.setColorAt(0.6, QColor(70, 130, 200));
    band.setColorAt(1, kSkyBlue);
    painter.fillRect(pixmap.rect(), band);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 2));
    // Each ring moves 18 pixels left and grows by 14: at width 537 the first has its centre at x
    // 477 with radius 20, the last at x 387 with radius 90. The larger ones are cut off by the
    // band's edges.
    for (int i = 0; i < 6; ++i) {
        painter.drawEllipse(QPoint(width - 60 - i * 18, height / 2), 20 + i * 14, 20 + i * 14);
    }
    return pixmap;
}

QPushButton* TextButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in another
    // widget could then click one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The request is moved into request_, so the body must read request_ and not the parameter. Its
// payload is only a pointer, and the object behind it has to outlive the window.
TForm1::TForm1(SetupWindowRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)) {
    setObjectName(QStringLiteral("Form1"));
    // A title bar without a close button: the window is left through 退出 or by a finished run.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Vantrel财务安装、升级 v3.85"));
    // There is no layout; widgets are placed by coordinates, so the size must not change.
    setFixedSize(537, 462);
    setFont(SongFont(13));
    QPalette sky = palette();
    sky.setColor(QPalette::Window, kSkyBlue);
    setPalette(sky);
    setAutoFillBackground(true);

    // Created before lblTitle, so that the title, a later sibling, is drawn on top of the banner.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    lblTitle = new QLabel(QStringLiteral("Vantrel财务安装、升级"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(16, 16, 497, 41);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("AR PL UKai CN"));
    title.setPixelSize(33);
    title.setBold(true);
    lblTitle->setFont(title);
    lblTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 72, 537, 185);
    Memo1->setReadOnly(true);
    Memo1->setFont(SongFont(13));
    Memo1->setAcceptRichText(false);
    Memo1->setTabChangesFocus(true);
    Memo1->document()->setDocumentMargin(3);
    Memo1->setStyleSheet(QStringLiteral("QTextEdit { background: rgb(166,202,240); }"));

    Label4 = new QLabel(
        QStringLiteral("使用实例、视频教程及最新版本，请访问：") + request_.webAddress, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(8, 260, 521, 16);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setStyleSheet(QStringLiteral("color: rgb(0,128,128);"));

    lblSetUpOrUpgrade = new QLabel(this);
    lblSetUpOrUpgrade->setObjectName(QStringLiteral("lblSetUpOrUpgrade"));
    lblSetUpOrUpgrade->setGeometry(8, 292, 521, 25);
    lblSetUpOrUpgrade->setAlignment(Qt::AlignCenter);
    lblSetUpOrUpgrade->setFont(SongFont(16));

    rdoGrp1 = new QGroupBox(this);
    rdoGrp1->setObjectName(QStringLiteral("rdoGrp1"));
    rdoGrp1->setGeometry(8, 312, 521, 57);
    rdoInstall = new QRadioButton(QStringLiteral("我要安装"), rdoGrp1);
    rdoInstall->setObjectName(QStringLiteral("rdoInstall"));
    rdoInstall->setGeometry(12, 18, 200, 24);
    rdoUpgrade = new QRadioButton(QStringLiteral("我要升级【不会影响原有的财务数据】"), rdoGrp1);
    rdoUpgrade->setObjectName(QStringLiteral("rdoUpgrade"));
    rdoUpgrade->setGeometry(264, 18, 250, 24);
    // clicked reports a user's click as well as the click() made in eventFilter, but not a mere
    // change of the checked state by code.
    connect(rdoInstall, &QRadioButton::clicked, this, [this] { rdoGrp1Click(0); });
    connect(rdoUpgrade, &QRadioButton::clicked, this, [this] { rdoGrp1Click(1); });
    rdoInstall->installEventFilter(this);
    rdoUpgrade->installEventFilter(this);

    // This row lies on the area of rdoGrp1 (y 328 to 353 within 312 to 369), so the group and
    // these buttons must not be visible together.
    sTxtSelectDir = TextButton(this, "sTxtSelectDir", QString(), QRect(8, 328, 361, 25));
    sTxtMemo =
        TextButton(this, "sTxtMemo", QStringLiteral("不明白？点击这里"), QRect(400, 328, 129, 25));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 376, 521, 25);
    Edit1->setFrame(false);
    Edit1->setFont(SongFont(15));
    Edit1->installEventFilter(this);
    sTxtStart = TextButton(this, "sTxtStart", QStringLiteral("开始"), QRect(8, 424, 361, 25));
    sTxtExit = TextButton(this, "sTxtExit", QStringLiteral("退出"), QRect(400, 424, 129, 25));
    connect(sTxtSelectDir, &QPushButton::clicked, this, &TForm1::sTxtSelectDirClick);
    connect(sTxtMemo, &QPushButton::clicked, this, &TForm1::sTxtMemoClick);
    connect(sTxtStart, &QPushButton::clicked, this, &TForm1::sTxtStartClick);
    connect(sTxtExit, &QPushButton::clicked, this, &TForm1::sTxtExitClick);
    // Each call places its second widget after its first, so the chain is built from front to
    // back.
    setTabOrder(Memo1, rdoInstall);
    setTabOrder(rdoInstall, rdoUpgrade);
    setTabOrder(rdoUpgrade, sTxtSelectDir);
    setTabOrder(sTxtSelectDir, sTxtMemo);
    setTabOrder(sTxtMemo, Edit1);
    setTabOrder(Edit1, sTxtStart);
    setTabOrder(sTxtStart, sTxtExit);
    // Has to come last, since it uses the widgets created above.
    FormCreate();
}

// Sets the state before the choice: the general text, the two radio buttons and 退出 remain visible.
void TForm1::FormCreate() {
    Image1->setGeometry(0, 0, width(), 73);
    Image1->setPixmap(Banner(width(), 73));
    Image1->setScaledContents(true);
    FillMemoHelp();
    // Preset for both modes. In an upgrade the field cannot be typed in, so this folder stands
    // until another is picked.
    Edit1->setText(DefaultSetupFolder(request_.homeDir));
    sTxtSelectDir->setStyleSheet(QStringLiteral("color: blue;"));
    lblSetUpOrUpgrade->hide();
    sTxtSelectDir->hide();
    sTxtMemo->hide();
    Edit1->hide();
    sTxtStart->hide();
}

// Focus goes to the memo, so neither choice starts out focused and a stray Enter does not pick
// one.
void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
}

// QDialog calls this for Escape and also when a visible dialog is asked to close, so the empty
// body refuses both. Code that means to leave must call done.
void TForm1::reject() {}

// Installed on the two radio buttons and Edit1. Returning true keeps the key from the widget
// itself, so an arrow key moves the focus here without making a choice.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The arrows move between the two choices while none is chosen yet.
        if ((watched == rdoInstall && (key == Qt::Key_Right || key == Qt::Key_Down)) ||
            (watched == rdoUpgrade && (key == Qt::Key_Left || key == Qt::Key_Up))) {
            (watched == rdoInstall ? rdoUpgrade : rdoInstall)->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == rdoInstall || watched == rdoUpgrade) {
                // Goes through the clicked signal, so the keyboard and the mouse both end in
                // rdoGrp1Click.
                static_cast<QRadioButton*>(watched)->click();
                return true;
            }
            // Enter in the folder field only moves on to 开始; nothing is started yet.
            if (watched == Edit1) {
                sTxtStart->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Chooses among three texts by itemIndex_. FormCreate calls it while no choice is made; the choice
// itself does not refill the memo, so the general text stays until sTxtMemo is clicked.
void TForm1::FillMemoHelp() {
    QStringList lines;
    if (itemIndex_ < 0) {
        lines = {
            QStringLiteral("说明："),
            QStringLiteral("1、这是一款适用于个人兼职会计、代理记账公司、或中小单位的财务软件。"),
            QStringLiteral("2、可安装在电脑、Ｕ盘、移动硬盘上，均可使用。"),
            QStringLiteral(
                "3、可安装在任意电脑、每台电脑可安装任意多的位置、每个位置可具有任意多的账套。"),
            QStringLiteral("4、适用于各种行业、各种会计制度或会计准则。"),
            QStringLiteral("5、多账套使用时，结账、报表等可多账套一次性完成，极大提高效率。"),
            QStringLiteral("6、可将所有账套的所有凭证、账簿、报表按格式导出到 Excel。"),
            QStringLiteral("7、任何月份的凭证有错，均可容易修改。"),
            QStringLiteral("8、凭证一经输入或修改，账簿同步产生。"),
            QStringLiteral("9、系统自动提供常用的报表格式。"),
            QStringLiteral("10、最新版本可随时从 ") + request_.webAddress +
                QStringLiteral(" 免费下载，"),
            QStringLiteral("   重复安装或升级安装都不会覆盖已有账套的数据。")};
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else if (itemIndex_ == 0) {
        lines = {QStringLiteral("安装的说明："),
                 QString(),
                 QStringLiteral("一、你可以安装在你想要的任何位置；"),
                 QString(),
                 QStringLiteral("二、软件默认安装位置是：~/Vantrel财务/"),
                 QString(),
                 QStringLiteral("三、如果你改变了默认的安装位置，应记住它，以后升级时有用；"),
                 QStringLiteral("　　这个位置可以在软件安装后的主界面下方看到。")};
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        lines = {
            QStringLiteral("升级方法的说明："),
            QString(),
            QStringLiteral("１、首先确定是否需要升级？"),
            QStringLiteral("　　如果 ") + request_.webAddress +
                QStringLiteral(" 上公布的最新版本号"),
            QStringLiteral("　　比你目前所用的Vantrel财务软件的版本号高，就应该升级。"),
            QString(),
            QStringLiteral("２、记住你目前所用的Vantrel财务软件所在的文件夹，具体方法为："),
            QStringLiteral("　1)进入你的Vantrel财务软件；"),
            QStringLiteral("　2)进入“其他功能”－“数据备份与恢复”；"),
            QStringLiteral("　3)该界面所示的“Vantrel财务系统目前所处文件夹为：”"),
            QStringLiteral("　　如：~/Vantrel财务；记住这个文件夹的名称"),
            QStringLiteral("　4)退出你的Vantrel财务系统。"),
            QString(),
            QStringLiteral("３、运行下载的新版本，然后在安装、升级界面(就是你现在看到的界面)，"),
            QStringLiteral("　　点击“我要升级”－－“选择原有的、、、”按钮，"),
            QStringLiteral("　　选中上述第２步所示的那个文件夹，点击“开始”即可。"),
            QStringLiteral("　　注意：不是选择该文件夹下的[报表]文件夹！"),
            QString(),
            QStringLiteral("４、如果你在上一步里选错了文件夹，那么升级后将看不到原来的数据，"),
            QStringLiteral("　　这时，你只要按照上述方法再操作一次，选对那个文件夹就可以了。")};
        // Twenty lines of 15 pixels need at least 300, while the memo is 185 high, so this text
        // has to scroll. The installation text has eight lines, 120 pixels if none wraps.
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    Memo1->setPlainText(lines.join(u'\n'));
    // Lines 15 pixels apart: the general text's twelve lines fit the memo without a scroll bar.
    QTextCursor all(Memo1->document());
    // The spacing belongs to the text blocks, which setPlainText has just replaced, so it is
    // applied to the whole document after each fill.
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(15, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(spacing);
    Memo1->moveCursor(QTextCursor::Start);
}

// The first valid index is final: itemIndex_ goes from -1 to 0 or 1 once, and later calls or other
// numbers are ignored. Another mode needs a new start of the program.
void TForm1::rdoGrp1Click(int index) {
    if (itemIndex_ >= 0 || (index != 0 && index != 1)) {
        return;
    }
    itemIndex_ = index;
    // Hidden before the controls that take its place are shown.
    rdoGrp1->hide();
    if (index == 0) {
        lblSetUpOrUpgrade->setText(QStringLiteral("『 安装 』"));
        sTxtSelectDir->setText(QStringLiteral("点击这里选择一个文件夹、或者在下方输入文件夹名称"));
        Edit1->setEnabled(true);
        Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    } else {
        lblSetUpOrUpgrade->setText(QStringLiteral("『 升级 』"));
        sTxtSelectDir->setText(QStringLiteral("点击这里选择原有的Vantrel财务软件所在的文件夹"));
        // An upgrade takes its folder from the picker, not from typing. Disabling stops the
        // keyboard only; setText still works for sTxtSelectDirClick and sTxtStartClick. The text
        // colour is set explicitly to keep the path from being greyed out.
        Edit1->setEnabled(false);
        Edit1->setStyleSheet(
            QStringLiteral("QLineEdit { background: rgb(192,220,192); color: black; }"));
    }
    lblSetUpOrUpgrade->show();
    sTxtSelectDir->show();
    sTxtMemo->show();
    Edit1->show();
    sTxtStart->show();
    // The radio button that was used has just been hidden with its group, so the focus needs a new
    // place; picking the folder is the next step.
    sTxtSelectDir->setFocus(Qt::TabFocusReason);
}

void TForm1::sTxtSelectDirClick() {
    // The setup program's windows are windows of the desktop's own.
    const QString folder = ChooseExistingFolder(this, QStringLiteral("请您选择一个文件夹："),
                                                QString(), FileDialogShown::OwnWindow);
    // Without a chosen folder the text already in Edit1 stays. The choice is not checked here but
    // when 开始 is pressed.
    if (!folder.isEmpty()) {
        Edit1->setText(folder);
    }
}

void TForm1::sTxtMemoClick() {
    FillMemoHelp();
}

// The button is hidden until a mode is chosen; if the slot is called earlier, an index of -1
// counts as Install.
void TForm1::sTxtStartClick() {
    SetupCheckRequest check;
    check.mode = itemIndex_ == 1 ? SetupMode::Upgrade : SetupMode::Install;
    check.folderText = Edit1->text();
    check.homeDir = request_.homeDir;
    check.desktopDir = request_.desktopDir;
    const SetupCheckResult result = RunSetupChecks(check);
    // Written back whether or not the checks passed, so the operator sees the text as the checks
    // returned it. After a refusal the window stays open for another try.
    Edit1->setText(result.folderText);
    if (result.install) {
        DoInstall(result.folder);
    }
}

// The call below needs its leading "::", because this member hides the free function of the same
// name. The folder comes from the check result, not from Edit1, and the payload must already have
// been opened.
void TForm1::DoInstall(const QString& folder) {
    InstallRequest install;
    install.folder = folder;
    install.mode = itemIndex_ == 1 ? SetupMode::Upgrade : SetupMode::Install;
    install.payload = request_.payload;
    install.desktopDir = request_.desktopDir;
    install.applicationsDir = request_.applicationsDir;
    install.programFile = request_.programFile;
    ::DoInstall(install);
    // The run ends the program, whatever happened inside.
    ended_ = true;
    // Hides the window; as it is the program's last one, Qt then ends the event loop in main.
    done(0);
}

// Leaves ended_ false, which distinguishes this way out from a run of the installation.
void TForm1::sTxtExitClick() {
    done(0);
}
