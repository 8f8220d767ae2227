/*
 * Lets the operator choose where the definitions come from and hands the choice to JcBbCopy. The
 * constructor fills two choosers from two queries, which the window keeps; picking an entry
 * searches the query again and stores the file name and code rule for that kind of source. 确定
 * joins the values of the active source with the target from the request. The window is created
 * through the command registry, which passes the request in.
 */
#include "reports/design/MyJcBBCopy.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/app/CommandRegistry.h"
#include "core/app/OperatorTable.h"
#include "core/app/PasswordField.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyWindowUi.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "reports/design/JcBBCopyCore.h"
#include "reports/design/JcBbCore.h"

namespace {

// Returns the widget in its own type, so that creating, naming and storing it fit in one
// expression.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The masked box "密码确认"; nothing when cancelled.
std::optional<QString> AskCopyPassword(QWidget* parent) {
    // The box lives on the stack and owns the edit field, so the text has to be taken out before
    // the function returns.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("JcBbPassword"));
    box.setWindowTitle(QStringLiteral("密码确认"));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(
        QStringLiteral("请输入你的密码(即进入本软件时【操作员登录】界面的密码)  "), &box));
    auto* edit = Named(new QLineEdit(&box), "edtPassword");
    MakePasswordField(edit, 32);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&box);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel, Esc and closing the box all end here. 确定 with an empty field does not: it returns an
    // empty text.
    if (KeyWindow::Run(box) != QDialog::Accepted) {
        return std::nullopt;
    }
    return edit->text();
}

}  // namespace

void RegisterJcBBCopyWindow() {
    CommandWindowEntry entry;
    entry.create = [](const std::any& request) -> std::unique_ptr<QDialog> {
        // The pointer form of any_cast gives null for another type instead of throwing; the window
        // then opens with an empty request.
        const auto* given = std::any_cast<TfrmJcBBCopy::Request>(&request);
        return std::make_unique<TfrmJcBBCopy>(given != nullptr ? *given : TfrmJcBBCopy::Request{});
    };
    RegisterCommandWindow(QStringLiteral("TfrmJcBBCopy"), std::move(entry));
}

TfrmJcBBCopy::TfrmJcBBCopy(const Request& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmJcBBCopy"));
    setWindowTitle(QStringLiteral("导入报表设计[定义]表"));
    setFixedSize(600, 530);

    lblTitle = Named(new QLabel(QStringLiteral("导入报表设计[定义]表"), this), "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(8, 8, 584, 30);

    lblToZT = Named(new QLabel(QStringLiteral("从下面的何处导入到："), this), "lblToZT");
    lblToZT->setGeometry(16, 48, 150, 20);
    lblToZTMC = Named(new QLabel(request.targetName, this), "lblToZTMC");
    lblToZTMC->setGeometry(166, 48, 420, 20);
    QFont bold = lblToZTMC->font();
    bold.setBold(true);
    lblToZTMC->setFont(bold);
    lblKjzd = Named(new QLabel(request.kjzd, this), "lblKjzd");
    lblKjzd->setGeometry(166, 70, 420, 20);

    Bevel1 = Named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(16, 96, 568, 76);

    rdoFrmZD = Named(new QRadioButton(QStringLiteral("从某一会计制度中导入："), this), "rdoFrmZD");
    rdoFrmZD->setGeometry(28, 106, 180, 22);
    rdoFrmZT = Named(new QRadioButton(QStringLiteral("从某个账套中导入："), this), "rdoFrmZT");
    rdoFrmZT->setGeometry(28, 138, 180, 22);
    cmbFrmZD = Named(new QComboBox(this), "cmbFrmZD");
    cmbFrmZD->setGeometry(210, 106, 360, 24);
    cmbFrmZT = Named(new QComboBox(this), "cmbFrmZT");
    cmbFrmZT->setGeometry(210, 138, 360, 24);

    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setGeometry(16, 182, 568, 296);
    Memo1->setTabChangesFocus(true);
    // Keeps the explanation out of the focus order, so the keyboard moves only between the
    // controls that take a choice.
    Memo1->setFocusPolicy(Qt::NoFocus);

    btnYES = Named(new QPushButton(QStringLiteral("确定"), this), "btnYES");
    btnYES->setGeometry(380, 490, 90, 28);
    btnNO = Named(new QPushButton(QStringLiteral("退出"), this), "btnNO");
    btnNO->setGeometry(494, 490, 90, 28);

    // FormCreate
    rdoFrmZD->setChecked(true);
    // When the query fails the chooser stays empty, and 确定 can then only refuse this kind of
    // source.
    if (OpenQuery(qryZD_, QStringLiteral("cwFrm.mdb"),
                  QStringLiteral("select * from zdGL0 order by xh "))) {
        // Records are counted from 1, here and in the two lookups below.
        for (int r = 1; r <= qryZD_->RecordCount(); ++r) {
            const DbRecord row = qryZD_->RecordAt(r);
            cmbFrmZD->addItem(JcBbSystemEntry(row.AsString(QStringLiteral("zdbh")),
                                              row.AsString(QStringLiteral("mc"))));
        }
    }
    // Adding the first item to an empty combo box makes it current. Resetting to -1 leaves nothing
    // chosen, so a source is used only after the operator has picked it.
    cmbFrmZD->setCurrentIndex(-1);
    FillZtComboBox(qryZtList_, cmbFrmZT, false);
    Memo1->setPlainText(JcBbCopyMemoText());
    // The radio button was checked before its signal was connected, so the first state has to be
    // applied by hand.
    ShowChoosers();

    // Each call starts with the widget that ended the one before; changing one pair breaks the
    // chain.
    setTabOrder(rdoFrmZD, rdoFrmZT);
    setTabOrder(rdoFrmZT, cmbFrmZD);
    setTabOrder(cmbFrmZD, cmbFrmZT);
    setTabOrder(cmbFrmZT, btnYES);
    setTabOrder(btnYES, btnNO);

    // Toggled rather than clicked: the arrow keys move the choice too.
    connect(rdoFrmZD, &QRadioButton::toggled, this, &TfrmJcBBCopy::rdoFrmZDClick);
    connect(rdoFrmZT, &QRadioButton::toggled, this, &TfrmJcBBCopy::rdoFrmZTClick);
    // `activated` comes only from the operator's choice, also when the same entry is picked again,
    // and not from setCurrentIndex.
    connect(cmbFrmZD, &QComboBox::activated, this, &TfrmJcBBCopy::cmbFrmZDSelect);
    connect(cmbFrmZT, &QComboBox::activated, this, &TfrmJcBBCopy::cmbFrmZTSelect);
    connect(btnYES, &QPushButton::clicked, this, &TfrmJcBBCopy::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmJcBBCopy::btnNOClick);
}

// Defined here because the header only declares DbQuery, while destroying the unique_ptr members
// needs the complete type.
TfrmJcBBCopy::~TfrmJcBBCopy() = default;

// Reads the present state of both buttons and takes no argument. One change of choice toggles both
// buttons and so calls this twice; the last call sees the final state.
void TfrmJcBBCopy::ShowChoosers() {
    cmbFrmZD->setVisible(rdoFrmZD->isChecked());
    cmbFrmZT->setVisible(rdoFrmZT->isChecked());
}

void TfrmJcBBCopy::rdoFrmZDClick() {
    ShowChoosers();
}

void TfrmJcBBCopy::rdoFrmZTClick() {
    ShowChoosers();
}

void TfrmJcBBCopy::cmbFrmZDSelect() {
    // Cleared before the search, so an entry that is not found leaves no earlier match in force.
    // The old file name and rule may remain, but JcBbCopy does not use them without the flag.
    zdMatched_ = false;
    const QString entry = cmbFrmZD->currentText().trimmed();
    if (!qryZD_) {
        return;
    }
    for (int r = 1; r <= qryZD_->RecordCount(); ++r) {
        const DbRecord row = qryZD_->RecordAt(r);
        // Rebuilds the entry's text from the row, because the combo box holds only text and no row
        // number. The first equal row ends the search.
        if (JcBbSystemEntry(row.AsString(QStringLiteral("zdbh")).trimmed(),
                            row.AsString(QStringLiteral("mc")))
                .trimmed() == entry) {
            zdKjgs_ = row.AsString(QStringLiteral("kjgs")).trimmed();
            zdFile_ = row.AsString(QStringLiteral("bbXls")).trimmed();
            zdMatched_ = true;
            return;
        }
    }
}

void TfrmJcBBCopy::cmbFrmZTSelect() {
    // Cleared first for the same reason as in cmbFrmZDSelect; the two sources have separate flags,
    // so picking here does not disturb the other choice.
    ztMatched_ = false;
    const QString entry = cmbFrmZT->currentText().trimmed();
    if (!qryZtList_ || !qryZtList_->IsOpen()) {
        return;
    }
    for (int r = 1; r <= qryZtList_->RecordCount(); ++r) {
        const DbRecord row = qryZtList_->RecordAt(r);
        if (row.AsString(QStringLiteral("mc")).trimmed() == entry) {
            ztKjgs_ = row.AsString(QStringLiteral("kjgs")).trimmed();
            // The file name is built from the ID rather than read from a column: ID "12" gives
            // "报表定义_帐套12.xlsx".
            ztFile_ = JcBbWorkbookName(row.AsString(QStringLiteral("ID")));
            ztMatched_ = true;
            return;
        }
    }
}

void TfrmJcBBCopy::btnYESClick() {
    JcBbCopyRequest r;
    r.fromSystem = rdoFrmZD->isChecked();
    // Only the visible chooser counts. A choice made in the other one is kept and applies again
    // when the operator switches back.
    QComboBox* chooser = r.fromSystem ? cmbFrmZD : cmbFrmZT;
    // With index -1 the entry is empty, which JcBbCopy answers with its request to choose first.
    r.entry = chooser->currentIndex() >= 0 ? chooser->currentText() : QString();
    r.sourceMatched = r.fromSystem ? zdMatched_ : ztMatched_;
    r.sourceFile = r.fromSystem ? zdFile_ : ztFile_;
    r.sourceKjgs = r.fromSystem ? zdKjgs_ : ztKjgs_;
    r.targetName = request_.targetName;
    r.targetFile = request_.targetFile;
    r.targetKjgs = request_.targetKjgs;
    // The result is not needed: JcBbCopy shows the outcome itself, and the window stays open after
    // success as after refusal, ready for another import.
    JcBbCopy(
        r, [this] { return AskCopyPassword(this); }, RecheckLoginPassword);
}

void TfrmJcBBCopy::btnNOClick() {
    close();
}
