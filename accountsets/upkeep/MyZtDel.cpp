/*
 * Lists account sets and carries out pausing, resuming or deleting the selected one. A click in
 * the list locates the set's row in qryZtList_, stores its key data in target_ and shows its
 * details; the confirm button turns the ticked radio button into a ZtDelChoice and passes it with
 * a copy of the target to RunZtDelChoice. That function gets the password prompt and the refill as
 * callbacks, and its result says whether to clear the radio buttons. F8 leads through a
 * confirmation to a second dialog, after which the list is read again.
 */
#include "accountsets/upkeep/MyZtDel.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "accountsets/upkeep/MyZtDel2.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/PasswordPrompt.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyWindowUi.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

using namespace AccountSetWidgets;

namespace {

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(rect);
    return radio;
}

// Fixes the title so that the password prompt fits the one-argument callback that both
// RunZtDelChoice and ConfirmZtHideWindow are given.
std::optional<QString> AskZtPassword(const QString& prompt) {
    return AskPassword(ZtDelText::kPasswordTitle, prompt);
}

}  // namespace

void RegisterZtDelWindow() {
    // The launcher shows the window even without a set: its list says so itself.
    RegisterCommandWindow(
        QStringLiteral("TfrmZtDel"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmZtDel>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}

TfrmZtDel::TfrmZtDel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZtDel"));
    setWindowTitle(QStringLiteral("删除或暂停账套"));
    setFixedSize(620, 410);

    Label1 =
        MakeLabel(this, "Label1", QStringLiteral("账套暂停(恢复)、删除"), QRect(20, 10, 400, 30));
    QFont title = Label1->font();
    title.setPixelSize(18);
    title.setBold(true);
    Label1->setFont(title);
    Label2 = MakeLabel(this, "Label2", QString(), QRect(20, 48, 200, 20));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(20, 70, 200, 320);
    Label3 =
        MakeLabel(this, "Label3", QStringLiteral("所选账套的相关信息："), QRect(240, 48, 360, 20));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(240, 70, 360, 190);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    rdoPause = MakeRadio(this, "rdoPause", QStringLiteral("暂停(仍可查询；可恢复)"),
                         QRect(240, 270, 360, 24));
    rdoReuse = MakeRadio(this, "rdoReuse", QStringLiteral("恢复"), QRect(240, 296, 360, 24));
    rdoDel =
        MakeRadio(this, "rdoDel", QStringLiteral("完全删除(不可恢复)"), QRect(240, 322, 360, 24));
    // The group makes the three choices exclusive, and UntickChoices later reaches it through
    // rdoPause->group().
    auto* choices = new QButtonGroup(this);
    for (QRadioButton* radio : {rdoPause, rdoReuse, rdoDel}) {
        choices->addButton(radio);
    }
    Button1 = MakeButton(this, "Button1", QStringLiteral("确认"), QRect(400, 360, 90, 30));
    Button2 = MakeButton(this, "Button2", QStringLiteral("退出"), QRect(510, 360, 90, 30));
    // Enter presses the button that has the focus.
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(true);
    setTabOrder(ListBox1, rdoPause);
    setTabOrder(rdoPause, rdoReuse);
    setTabOrder(rdoReuse, rdoDel);
    setTabOrder(rdoDel, Button1);
    setTabOrder(Button1, Button2);
    for (QWidget* control : std::initializer_list<QWidget*>{ListBox1, rdoPause, rdoReuse, rdoDel}) {
        control->installEventFilter(this);
    }

    // FormCreate.  What deletes stopped midway left is finished first, so that the list and the
    // details show the sets as they are.
    FinishInterruptedZtDeletes();
    FillZtListBox(qryZtList_, ListBox1, true);
    Label2->setText(QStringLiteral("选择账套( 共 %1 个)").arg(ListBox1->count()));
    Memo1->clear();
    rdoPause->setToolTip(QStringLiteral(
        "暂停后若要恢复，则：\n如果暂停时间没有跨过本年度，则直接恢复即可；\n"
        "如果跨年度，则须在[日常业务--期末处理]中，\n对该账套补做上年度12月份的这个功能，以产生新年度年初余额。"));
    rdoReuse->setToolTip(QStringLiteral("(请参见[暂停]的说明)"));

    // Both signals are needed: a selection change also comes from the keyboard, while itemClicked
    // reports a click on the entry already selected. One click can send both, so ListBox1Click
    // must stand being run twice.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TfrmZtDel::ListBox1Click);
    connect(ListBox1, &QListWidget::itemClicked, this, &TfrmZtDel::ListBox1Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmZtDel::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmZtDel::Button2Click);
    ListBox1->setFocus();
}

TfrmZtDel::~TfrmZtDel() {
    // FormClose.
    CloseQuery(qryZtList_);
}

void TfrmZtDel::ListBox1Click() {
    const QListWidgetItem* item = ListBox1->currentItem();
    // Leaving early keeps target_ as it was, which is why Button1Click tests the selection again
    // instead of relying on target_.selected alone.
    if (ListBox1->count() == 0 || item == nullptr || !item->isSelected() || !qryZtList_ ||
        !qryZtList_->IsOpen()) {
        return;
    }
    const QString name = item->text();
    // Locate puts the query on the matching row, and the reads below take their values from that
    // row. The name must equal the entry's text exactly.
    if (!qryZtList_->Locate(
            [&](const DbRecord& r) { return r.AsString(QStringLiteral("mc")) == name; })) {
        return;
    }
    target_.selected = true;
    target_.id = qryZtList_->AsInt64(QStringLiteral("ID"));
    target_.dbname = qryZtList_->AsString(QStringLiteral("dbname")).trimmed();
    target_.paused = qryZtList_->AsBool(QStringLiteral("pause"));
    Memo1->setPlainText(ZtDetailLines(qryZtList_->Record()).join(u'\n'));
}

void TfrmZtDel::Button1Click() {
    ZtDelChoice choice = ZtDelChoice::None;
    if (rdoPause->isChecked()) {
        choice = ZtDelChoice::Pause;
    } else if (rdoReuse->isChecked()) {
        choice = ZtDelChoice::Resume;
    } else if (rdoDel->isChecked()) {
        choice = ZtDelChoice::Delete;
    }
    // RunZtDelChoice works on a copy because its refill callback resets target_ through
    // RefillList; the values handed over must outlive that.
    ZtDelTarget target = target_;
    target.listEmpty = !qryZtList_ || qryZtList_->IsEmpty();
    const QListWidgetItem* item = ListBox1->currentItem();
    // A set found by an earlier click counts only while an entry is still selected at this moment.
    target.selected = target_.selected && item != nullptr && item->isSelected();
    const ZtDelResult result = RunZtDelChoice(
        choice, target, AskZtPassword, [this] { RefillList(); }, options_);
    if (result.untick) {
        UntickChoices();
    }
}

void TfrmZtDel::Button2Click() {
    reject();
}

void TfrmZtDel::FormKeyDown(int key) {
    if (key != Qt::Key_F8 || !ConfirmZtHideWindow(AskZtPassword)) {
        return;
    }
    {
        // The inner block destroys the hide window before the list is filled again. Its result is
        // not looked at: the refill runs after saving and after cancelling alike.
        TfrmZtDel2 hide(this);
        KeyWindow::Run(hide);
    }
    RefillList();
}

// Qt passes a key that the focused control ignores up to its parent, so F8 arrives here from the
// controls. It is used up even when the confirmation is refused.
void TfrmZtDel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F8) {
        FormKeyDown(event->key());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmZtDel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // From a radio button Enter goes to Button1. From the list it goes to the ticked
            // choice, or to rdoPause when none is ticked: with rdoDel ticked, the first Enter
            // leads to rdoDel and the second to Button1.
            QWidget* next = Button1;
            if (watched == ListBox1) {
                next = rdoPause;
                for (QRadioButton* radio : {rdoPause, rdoReuse, rdoDel}) {
                    if (radio->isChecked()) {
                        next = radio;
                    }
                }
            }
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmZtDel::RefillList() {
    // Dropped first, so that no set from the old list can be acted on after the refill. Memo1 is
    // cleared last and ends up empty whatever the refill did.
    target_ = ZtDelTarget();
    FillZtListBox(qryZtList_, ListBox1, true);
    Memo1->clear();
}

void TfrmZtDel::UntickChoices() {
    QButtonGroup* group = rdoPause->group();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared and then restored.
    group->setExclusive(false);
    for (QRadioButton* radio : {rdoPause, rdoReuse, rdoDel}) {
        radio->setChecked(false);
    }
    group->setExclusive(true);
}
