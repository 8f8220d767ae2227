/*
 * Lets the operator pick a target folder, copies the data root there while showing progress, and
 * remembers the folder and time of the last complete backup. The constructor builds the controls,
 * loads the remembered setting and only then wires the buttons. The label lblTo carries the target
 * into btnStartClick, while target_ serves as the picker's starting folder and the value other
 * code can read. The rules, the copying and the stored setting come from BackUpCore, so this code
 * only drives the window.
 */
#include "accountsets/sets/MyBackUp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "accountsets/sets/BackUpCore.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/base/FileDialogs.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"

using namespace AccountSetWidgets;

namespace {

// A sunken panel for a path: it wraps long text and lets the operator select it with the mouse for
// copying.
QLabel* MakeBox(QWidget* parent, const char* name, const QRect& rect) {
    QLabel* box = MakeLabel(parent, name, QString(), rect);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

QString ProgramName() {
    return QFileInfo(ProgramFilePath()).fileName();
}

}  // namespace

void RegisterBackUpWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmBackUp"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmBackUp>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}

TfrmBackUp::TfrmBackUp(QWidget* parent) : QDialog(parent) {
    BuildForm();
    // Set before any button is wired, so a test can replace it after construction and no real
    // folder dialog opens.
    pickFolder = [](QWidget* owner, const QString& title, const QString& start) {
        return ChooseExistingFolder(owner, title, start);
    };

    // FormCreate.
    lblFrom->setText(DataRootDir);
    lblCurFile->hide();
    lblOldMemo->hide();
    prgBar1->hide();
    const BackUpSetting last = ReadBackUpSetting();
    if (!last.dir.isEmpty()) {
        lblOldMemo->show();
        lblTo->setText(last.dir);
        lblToTime->setText(last.time);
        // A remembered folder that is gone, such as one on an unplugged drive, still shows in
        // lblTo but leaves target_ empty.
        if (QFileInfo(last.dir).isDir()) {
            target_ = last.dir;
        }
    }
    Memo1->setPlainText(BackUpMemoLines(ProgramName()).join(u'\n'));

    WireForm();
    btnToDir->setFocus();
}

// Layout: the data root, the target, the progress, the explanation and the buttons.
void TfrmBackUp::BuildForm() {
    setObjectName(QStringLiteral("frmBackUp"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    setFixedSize(790, 400);

    Label2 = MakeLabel(this, "Label2", QStringLiteral("Vantrel财务系统目前所处文件夹为："),
                       QRect(16, 16, 330, 20));
    lblFrom = MakeBox(this, "lblFrom", QRect(16, 40, 330, 44));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("点击右边按钮选择要备份到何处："),
                       QRect(16, 100, 330, 20));
    lblTo = MakeBox(this, "lblTo", QRect(16, 124, 292, 44));
    btnToDir = MakeButton(this, "btnToDir", QStringLiteral("···"), QRect(312, 124, 34, 44));
    lblOldMemo = MakeLabel(this, "lblOldMemo", QStringLiteral("上次备份的位置与时间："),
                           QRect(16, 184, 330, 20));
    lblToTime = MakeLabel(this, "lblToTime", QString(), QRect(16, 206, 330, 20));
    lblCurFile = MakeLabel(this, "lblCurFile", QString(), QRect(16, 242, 330, 20));
    prgBar1 = new QProgressBar(this);
    prgBar1->setObjectName(QStringLiteral("prgBar1"));
    prgBar1->setGeometry(16, 266, 330, 20);
    prgBar1->setTextVisible(false);
    btnStart = MakeButton(this, "btnStart", QStringLiteral("开始备份"), QRect(46, 340, 110, 34));
    btnExit = MakeButton(this, "btnExit", QStringLiteral("退出"), QRect(206, 340, 110, 34));
    Label1 = MakeLabel(this, "Label1", QStringLiteral("说明："), QRect(366, 16, 408, 20));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(366, 40, 408, 344);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    // Enter presses the button that has the focus; Tab goes from button to button.
    for (QPushButton* button : {btnToDir, btnStart, btnExit}) {
        button->setAutoDefault(true);
    }
    setTabOrder(btnToDir, btnStart);
    setTabOrder(btnStart, btnExit);
}

// Wiring: the handlers.
void TfrmBackUp::WireForm() {
    connect(btnToDir, &QPushButton::clicked, this, &TfrmBackUp::btnToDirClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmBackUp::btnStartClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmBackUp::btnExitClick);
}

TfrmBackUp::~TfrmBackUp() = default;

void TfrmBackUp::btnToDirClick() {
    // Falls back to the shown path when target_ is empty, so a remembered folder that is gone
    // still gives the picker a starting point.
    const QString start = target_.isEmpty() ? lblTo->text() : target_;
    const QString chosen =
        pickFolder ? pickFolder(this, QStringLiteral("请选择一个文件夹"), start) : QString();
    if (chosen.trimmed().isEmpty()) {
        return;
    }
    target_ = BackUpFolderText(chosen);
    lblTo->setText(target_);
    lblOldMemo->setText(QStringLiteral("本次备份的位置与时间："));
    lblOldMemo->show();
    // This is the time of choosing; btnStartClick puts the finishing time here after a complete
    // backup, and nothing is stored until then.
    lblToTime->setText(BackUpTimeText(QDateTime::currentDateTime()));
}

void TfrmBackUp::btnStartClick() {
    // Runs before any control changes, so a refusal leaves the window ready for another folder.
    const QString refused = CheckBackUpTarget(lblTo->text(), CountDataRootCopies(ProgramName()));
    if (!refused.isEmpty()) {
        ShowInformation(refused);
        return;
    }
    const QString target = BackUpFolderText(lblTo->text());
    lblCurFile->show();
    prgBar1->setRange(0, CountBackUpFiles());
    prgBar1->setValue(0);
    prgBar1->show();
    // Copying runs inside this handler with events still being processed, so the buttons are
    // locked to prevent a second start or an exit halfway.
    for (QPushButton* button : {btnToDir, btnStart, btnExit}) {
        button->setEnabled(false);
    }
    BackUpReport report;
    const bool whole = BackUpDataRoot(
        target,
        [this](const QString& file) {
            lblCurFile->setText(file);
            lblCurFile->repaint();
            // The total was counted beforehand; the clamp holds the bar at its maximum if more
            // files are reported than counted.
            prgBar1->setValue(std::min(prgBar1->maximum(), prgBar1->value() + 1));
            // Keeps the window painting during the copy while user input is held back.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &report);
    prgBar1->setValue(prgBar1->maximum());
    for (QPushButton* button : {btnToDir, btnStart, btnExit}) {
        button->setEnabled(true);
    }
    lblCurFile->hide();
    prgBar1->hide();
    // An incomplete backup ends here, so the stored setting still describes the earlier one.
    if (!whole) {
        ShowWarning(BackUpMsgFailed(report.failures));
        return;
    }
    ShowInformation(BackUpMsgDone());
    const BackUpSetting done{target, BackUpTimeText(QDateTime::currentDateTime())};
    QString why;
    // Failing to store the setting does not undo the copy: the error is shown and the window still
    // takes the new folder and time.
    if (!WriteBackUpSetting(done, &why)) {
        ShowError(why);
    }
    target_ = target;
    lblOldMemo->show();
    lblTo->setText(done.dir);
    lblToTime->setText(done.time);
}

void TfrmBackUp::btnExitClick() {
    reject();
}
