/*
 * Drives the report design window, where the operator picks a set and then designs its workbook,
 * replaces it from elsewhere or reads the help. cmbZTSelect copies the picked row into members,
 * and btnDesignClick and btnCopyClick work from these, so a set must be picked first. The help
 * captions are plain labels; eventFilter turns the mouse entering and leaving them into a
 * highlight and a text in Memo1. The window also holds the spreadsheet session and the formula
 * catalogue, and gives both up in closeEvent.
 */
#include "reports/design/MyJcBb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/workbook/MyToXls.h"
#include "reports/design/JcBBCopyCore.h"
#include "reports/design/JcBbCore.h"
#include "reports/design/MyFuns_List.h"
#include "reports/design/MyJcBBCopy.h"

namespace {

const QColor kCaptionNormal(0, 0, 0);
const QColor kCaptionHighlight(250, 0, 0);

// Hands the widget back in its own type, so it can be named in the expression that creates it.
template <class T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* button = Named(new QPushButton(text, parent), QLatin1String(name));
    button->setGeometry(rect);
    // No button becomes the default by itself, so Enter in the set chooser does not start an
    // action.
    button->setAutoDefault(false);
    return button;
}

// Works on a copy of the label's palette and replaces only the text colour, leaving its other
// colours as they are.
void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

void RegisterJcBbWindow() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmJcBb>()); };
    // The cast holds because `create` just above makes nothing but a TfrmJcBb.
    entry.chooserRows = [](QDialog& window) {
        return static_cast<TfrmJcBb&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmJcBb"), std::move(entry));
    // btnCopyClick opens the replacement window by its registered name, so registering this window
    // brings that one along.
    RegisterJcBBCopyWindow();
}

TfrmJcBb::TfrmJcBb(QWidget* parent) : QDialog(parent), excel_(std::make_unique<ExcelApp>()) {
    setObjectName(QStringLiteral("frmJcBb"));
    setWindowTitle(QStringLiteral("报表设计"));
    setFixedSize(660, 640);

    lblTitle = Named(new QLabel(QStringLiteral("报表设计"), this), QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(8, 6, 644, 34);

    Panel1 = Named(new QFrame(this), QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(8, 44, 644, 48);
    Label1 = Named(new QLabel(QStringLiteral("选择账套："), Panel1), QStringLiteral("Label1"));
    Label1->setGeometry(10, 14, 72, 20);
    cmbZT = Named(new QComboBox(Panel1), QStringLiteral("cmbZT"));
    cmbZT->setGeometry(82, 12, 230, 24);
    btnDesign = MakeButton(Panel1, "btnDesign", QStringLiteral("开始设计"), QRect(322, 10, 90, 28));
    btnCopy = MakeButton(Panel1, "btnCopy", QStringLiteral("从别处导入"), QRect(420, 10, 100, 28));
    btnClose = MakeButton(Panel1, "btnClose", QStringLiteral("退出"), QRect(548, 10, 86, 28));

    btnFormulaTable = MakeButton(this, "btnFormulaTable", QStringLiteral("财务公式一览表"),
                                 QRect(8, 102, 170, 30));

    // The addresses of the members, in the order of JcBbPanelNames. The loop pairs them by index,
    // so a new panel needs an entry in both arrays, in the names and in the captions.
    QLabel** captions[] = {&lblTotal, &lblStep, &lblUse1, &lblUse2, &lblUse3,
                           &lblUse4,  &lblUse5, &lblTest, &lblOther};
    QFrame** bevels[] = {&bvlTotal, &bvlStep, &bvlUse1, &bvlUse2, &bvlUse3,
                         &bvlUse4,  &bvlUse5, &bvlTest, &bvlOther};
    const QStringList names = JcBbPanelNames();
    for (int i = 0; i < names.size(); ++i) {
        // mid(3) drops "lbl", so "lblTotal" gets the bevel "bvlTotal". BevelOf finds the bevel
        // again by this rule.
        QFrame* bevel = Named(new QFrame(this), QStringLiteral("bvl") + names[i].mid(3));
        QLabel* caption = Named(new QLabel(JcBbPanelCaption(names[i]), this), names[i]);
        // The captions stand 46 pixels apart: the first at 156, the ninth at 156 + 8 * 46 = 524,
        // within the window's height of 640.
        caption->setGeometry(8, 156 + i * 46, 170, 24);
        // A label has no signal for the mouse entering or leaving, so the window watches its
        // events.
        caption->installEventFilter(this);
        // FormCreate: normal colour; the bevel raised, hidden, over the caption.
        SetTextColour(caption, kCaptionNormal);
        bevel->setFrameShape(QFrame::Panel);
        bevel->setFrameShadow(QFrame::Raised);
        bevel->hide();
        bevel->setGeometry(caption->x(), caption->y() - 3, caption->width(), caption->height());
        // The two cover nearly the same area; the caption must lie on top or the bevel would cover
        // its text.
        caption->raise();
        *captions[i] = caption;
        *bevels[i] = bevel;
    }

    Memo1 = Named(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    Memo1->setGeometry(188, 102, 464, 530);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(QStringLiteral("\n\n　←鼠标指向各个项目时，有具体说明。"));

    setTabOrder(cmbZT, btnDesign);
    setTabOrder(btnDesign, btnCopy);
    setTabOrder(btnCopy, btnClose);
    setTabOrder(btnClose, btnFormulaTable);

    FillZtComboBox(qryZtList_, cmbZT, false);

    connect(cmbZT, &QComboBox::activated, this, &TfrmJcBb::cmbZTSelect);
    connect(btnDesign, &QPushButton::clicked, this, &TfrmJcBb::btnDesignClick);
    connect(btnFormulaTable, &QPushButton::clicked, this, &TfrmJcBb::btnFormulaTableClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmJcBb::btnCopyClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmJcBb::btnCloseClick);
}

TfrmJcBb::~TfrmJcBb() {
    // The pointer is null once the catalogue is gone, so after closeEvent has deleted it this does
    // nothing.
    delete funsList_.data();
}

TfrmFuns_List* TfrmJcBb::FormulaTable() const {
    return funsList_.data();
}

int TfrmJcBb::ChooserRows() const {
    return qryZtList_ && qryZtList_->IsOpen() ? qryZtList_->RecordCount() : 0;
}

void TfrmJcBb::cmbZTSelect() {
    // The chooser gives only a text, so the row is found again by its trimmed name, and the first
    // equal one is taken.
    const QString entry = cmbZT->currentText().trimmed();
    if (entry.isEmpty() || !qryZtList_ || !qryZtList_->IsOpen()) {
        return;
    }
    for (int r = 1; r <= qryZtList_->RecordCount(); ++r) {
        const DbRecord row = qryZtList_->RecordAt(r);
        if (row.AsString(QStringLiteral("mc")).trimmed() != entry) {
            continue;
        }
        ztId_ = row.AsString(QStringLiteral("ID")).trimmed();
        ztDbName_ = row.AsString(QStringLiteral("dbname"));
        ztMc_ = row.AsString(QStringLiteral("mc"));
        ztEMail_ = row.AsString(QStringLiteral("eMail"));
        ztKjgs_ = row.AsString(QStringLiteral("kjgs")).trimmed();
        bbXls_ = JcBbWorkbookName(ztId_);
        // An empty database name marks a set without its database. btnCopyClick then refuses to go
        // on, while btnDesignClick looks only at the workbook name.
        if (!ZtDbExists(ztDbName_, true)) {
            ztDbName_.clear();
        }
        return;
    }
}

void TfrmJcBb::btnDesignClick() {
    if (cmbZT->currentIndex() < 0 || cmbZT->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个账套！"));
        return;
    }
    // Without a file name the path would be SysDataDir alone.
    if (bbXls_.isEmpty()) {
        return;
    }
    // The result is not needed, as the failures are reported to the operator during the opening.
    JcBbOpenDefinition(*excel_, SysDataDir + bbXls_);
}

void TfrmJcBb::btnFormulaTableClick() {
    // Made at the first click and used again afterwards. Closing the catalogue only hides it, so a
    // sort order is still there when it is shown again.
    if (funsList_.isNull()) {
        funsList_ = new TfrmFuns_List(this);
        funsList_->setModal(false);
    }
    funsList_->show();
    funsList_->raise();
    funsList_->activateWindow();
}

void TfrmJcBb::btnCopyClick() {
    // The right is tested before the choice of set, so an operator without it is not asked to pick
    // one first.
    if (!HasRight(30, 43)) {
        return;
    }
    // All three must hold: an entry is current, its row was found and its database exists.
    if (cmbZT->currentIndex() < 0 || bbXls_.isEmpty() || ztDbName_.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请先选择一个账套！"));
        return;
    }
    TfrmJcBBCopy::Request request;
    request.targetName = ztMc_;
    request.targetFile = bbXls_;
    request.targetKjgs = ztKjgs_;
    request.kjzd = JcBbKjzdText(ztEMail_);
    // The request travels as a std::any and is recognised only by its exact type, so it must
    // remain a TfrmJcBBCopy::Request.
    RunCommandWindow(QStringLiteral("TfrmJcBBCopy"), request, QStringLiteral("从别处导入"));
}

void TfrmJcBb::btnCloseClick() {
    close();
}

// Gives null when no frame has the matching name; both callers test for that.
QFrame* TfrmJcBb::BevelOf(QLabel* caption) const {
    return findChild<QFrame*>(QStringLiteral("bvl") + caption->objectName().mid(3));
}

void TfrmJcBb::CaptionMouseEnter(QLabel* caption) {
    SetTextColour(caption, kCaptionHighlight);
    if (QFrame* bevel = BevelOf(caption)) {
        bevel->show();
        caption->raise();
    }
    // Hidden while the text is exchanged, so that only the finished panel appears.
    Memo1->hide();
    Memo1->clear();
    Memo1->setPlainText(JcBbPanelText(caption->objectName()));
    Memo1->show();
}

// Takes back the colour and the bevel only. The text stays in Memo1, so it can be read after the
// mouse has moved away.
void TfrmJcBb::CaptionMouseLeave(QLabel* caption) {
    SetTextColour(caption, kCaptionNormal);
    if (QFrame* bevel = BevelOf(caption)) {
        bevel->hide();
    }
}

bool TfrmJcBb::eventFilter(QObject* watched, QEvent* event) {
    // The name test leaves out labels that are not help captions. Events are passed on in either
    // case, so the labels still get them.
    if (auto* caption = qobject_cast<QLabel*>(watched);
        caption != nullptr && JcBbPanelNames().contains(caption->objectName())) {
        if (event->type() == QEvent::Enter) {
            CaptionMouseEnter(caption);
        } else if (event->type() == QEvent::Leave) {
            CaptionMouseLeave(caption);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmJcBb::closeEvent(QCloseEvent* event) {
    // FormClose: the session's workbook closed, the catalogue freed.  A program the desktop
    // started on the workbook is the operator's: it stays open.
    QuitExcelApp(*excel_);
    // The guarded pointer turns null with this, so the destructor deletes nothing twice, and a
    // later click on the catalogue button would make a new one.
    delete funsList_.data();
    QDialog::closeEvent(event);
}
