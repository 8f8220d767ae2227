/*
 * Runs the account editor and two small dialogs that can open on top of it during a save. The
 * editor gathers its fields into a KjkmControls record and passes it, with a context and a set of
 * hooks, to SaveKjkmAdd or SaveKjkmModify. Through the hooks the save can have the operator
 * confirm a move of data, pick an auxiliary item or see a hint, and it gets the answer as a return
 * value. The editor closes itself after a save only when that save reports success. Memo1 is
 * shared by the field explanations and the change hint, so whichever was shown last replaces the
 * other.
 */
#include "accountsets/chart/MyJcKm2S.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "accountsets/chart/KjkmEditCore.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/ProgressDisplay.h"
#include "core/text/GbkText.h"

using namespace AccountSetWidgets;

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

RadioGroupWidget* MakeGroup(QWidget* parent, const char* name, const QStringList& items,
                            int columns, const QRect& rect) {
    auto* group = new RadioGroupWidget(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->SetItems(items, columns);
    group->setGeometry(rect);
    return group;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const QRect& rect) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setGeometry(rect);
    return memo;
}

// Cuts what is typed beyond `maxBytes` bytes of the stored (GBK) text.
void LimitBytes(QLineEdit* edit, int maxBytes) {
    // The field is both sender and context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes](const QString& text) {
        // Counted in bytes because a Chinese character takes two in GBK: a limit of 30 holds 15
        // Chinese characters or 30 ASCII letters, which setMaxLength could not express.
        if (Gbk::ByteLength(text) > maxBytes) {
            const int cursor = edit->cursorPosition();
            const QString cut = Gbk::CutToBytes(text, maxBytes);
            // This emits textChanged again, but the shortened text passes the length test, so the
            // nested call ends there.
            edit->setText(cut);
            // setText moves the cursor to the end, so it is put back where the operator was
            // typing, but not past the cut text. With a limit of 30, a 16th Chinese character
            // typed at the end leaves the cursor at 15.
            edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(cut.size())));
        }
    });
}

// Lines each after an empty line, as the explanation memos of the two small windows show them.
QString SpacedLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        // {"a", "b"} becomes "\na\n\nb\n": one empty line at the top and one between the lines.
        text += QStringLiteral("\n") + line + QStringLiteral("\n");
    }
    return text;
}

// The sample codes follow the sample rule 4333: 6602 has 4 digits, 6602001 has 4 + 3 = 7 and
// 6602001001 has 10. Change the rule and the codes together.
const QString kMemoKjdm = QStringLiteral(
    "●【科目代码】应输入从第一级到本级的全部代码。\n"
    "　例如编码规则为 4333 时，管理费用的代码为 6602，其下的二级科目应输入 6602001，而不是 001；三级科目应输入 6602001001。\n"
    "　增加或修改了科目代码后，期末自动转账的定义和报表的设计中用到的科目可能随之变化，请到那里检查一下。");
const QString kMemoKmmc = QStringLiteral(
    "●【科目名称】只需输入本级的名称即可。\n"
    "　例如在管理费用下增加工资，只需输入“工资”，而不必输入“管理费用 工资”；"
    "账簿和选择科目时，系统会把各级的名称连在一起显示。");
const QString kMemoBz = QStringLiteral("●【备注】只是说明而已，不起其他任何作用。");
const QString kMemoLb = QStringLiteral(
    "●【科目类别】将会计科目分成几个大类；\n"
    "　即资产、负债、权益、收入、成本、费用。其中【成本】是指产品成本，如生产成本、制造费用等。\n"
    "　所有明细科目的类别都与其一级科目相同。");
// With an opening balance of 100, debits of 50 and credits of 30, the two formulas in this text
// give 120 for a debit account and 80 for a credit account.
const QString kMemoFx = QStringLiteral(
    "●“余额方向”是指科目的正常余额方向。\n"
    "　账簿的余额、初始余额的试算平衡都按它计算：借方科目的余额＝期初＋借方－贷方，贷方科目的余额＝期初－借方＋贷方。\n"
    "　同一个总账科目下的所有明细科目，其余额方向都与总账科目相同，例如应交税费下的进项税额也为贷方。");
const QString kMemoHb = QStringLiteral(
    "●【货币科目】是指该科目是否是货币性科目。\n"
    "　编制现金流量表时要用到它：库存现金、银行存款、其他货币资金等应选“是”，其他科目选“否”。");
// Ends with a line break because rdoGrpSXClick appends the text of the chosen attribute directly
// to it.
const QString kMemoSx = QStringLiteral(
    "●核算属性决定了对该会计科目核算的详细程度：\n"
    "　它决定了输入凭证时该科目还要输入哪些内容（如辅助科目、数量、票据），以及可以打印哪些明细账簿。属性只对末级科目起作用。\n");

// Indexed by the button position in rdoGrpSX, from 0 for (无) to 8 for 固定资产. A new or moved button
// needs the same change here, or the wrong explanation appears.
const QStringList kSxMemos = {
    QStringLiteral("●核算属性设置为(无)，是对该会计科目最简单的核算。\n"
                   "　输入凭证时只需输入科目和金额，只有总账和明细账。"),
    QStringLiteral(
        "●【户头】属性一般适用于现金、银行存款科目。\n"
        "　在【户头】类辅助科目中增加各个户头（如工行基本户、农行一般户），输入凭证时需选择户头，可以打印各户头的简易日记账：\n"
        "┌────┬────┬────┬────┐\n"
        "│ 日期   │ 摘要   │ 收入   │ 支出   │\n"
        "└────┴────┴────┴────┘"),
    QStringLiteral(
        "●【日记账】属性一般也适用于现金、银行存款科目。\n"
        "　它比【户头】更详细：输入凭证时除户头外，还要输入对方单位、票据种类和票据号，可以打印完整的日记账。"),
    QStringLiteral(
        "●【实物】属性一般适用于盘存类科目，如库存商品等。\n"
        "　在【实物】类辅助科目中增加各种商品或材料，输入凭证时需选择实物，可以打印各实物的明细账。"),
    QStringLiteral("●【实物加数量】属性与【实物】属性类似，但更详细，\n"
                   "　输入凭证时还要输入数量和单价，可以打印数量金额式明细账：\n"
                   "┌────┬────┬────┬────┐\n"
                   "│ 数量   │ 单价   │ 金额   │ 余额   │\n"
                   "└────┴────┴────┴────┘"),
    QStringLiteral(
        "●【项目】属性适用范围比较广，理论上可以适用于所有科目。\n"
        "　在【项目】类辅助科目中增加各个项目，输入凭证时需选择项目，可以按项目打印明细账。"),
    QStringLiteral(
        "●【部门】属性一般适用于收支类科目。\n"
        "　在【部门】类辅助科目中增加各个部门，输入凭证时需选择部门，可以按部门统计收入和费用。"),
    QStringLiteral("●“单位”可以是公司、个人、或任何其他实体；\n"
                   "　【单位】属性一般适用于往来科目，如应收账款、应付账款。"
                   "输入凭证时需选择单位，可以打印各单位的往来明细账。"),
    QStringLiteral(
        "●【固定资产】属性对核算的影响与其他属性类似。其特殊之处是：\n"
        "　要自动计提折旧，必须把累计折旧科目设置为 固定资产(折旧)，把固定资产科目（及其所有下级科目）设置为 固定资产(原值)。"),
};

}  // namespace

void RegisterJcKm2SWindow() {
    RegisterCommandWindow(ChartWindows::kJcKm2S, DialogWindowEntry<TfrmJcKm2S>());
}

// ---------------------------------------------------------------------------------------------
// TfrmJcKm2S

TfrmJcKm2S::TfrmJcKm2S(const JcKm2SRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    // WireForm uses the widgets that BuildForm creates, so this order is required.
    BuildForm();
    WireForm();

    // Mode 2 changes an existing account, and any other value adds one. The old values are not
    // filled in here but at the first show.
    const bool modify = request_.mode == 2;
    lblTitle->setText(modify ? QStringLiteral("修改会计科目") : QStringLiteral("增加会计科目"));
    lblZtMc->setText(QStringLiteral("账套名称： ") + request_.ztName);
    lblKjgs->setText(QStringLiteral("编码规则： ") + request_.kjgs);
}

// Layout: the title lines, the fields, the four choices, the explanation and the buttons.
void TfrmJcKm2S::BuildForm() {
    setObjectName(QStringLiteral("frmJcKm2S"));
    setWindowTitle(QStringLiteral("会计科目"));
    // Set while the window is still hidden, because changing the flags of a visible widget hides
    // it.
    setWindowFlag(Qt::Tool, true);
    setFixedSize(720, 470);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("增加会计科目"), QRect(20, 8, 680, 32));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    lblTitle->setFont(font);
    lblZtMc = MakeLabel(this, "lblZtMc", QString(), QRect(20, 44, 420, 22));
    lblKjgs = MakeLabel(this, "lblKjgs", QString(), QRect(460, 44, 240, 22));

    lblKjdm = MakeLabel(this, "lblKjdm", QStringLiteral("科目代码："), QRect(20, 80, 80, 24));
    edtKjdm = MakeEdit(this, "edtKjdm", QRect(100, 80, 220, 24));
    edtKjdm->setMaxLength(20);
    KeyFilter::InstallByKind(edtKjdm, 3);
    lblKmmc = MakeLabel(this, "lblKmmc", QStringLiteral("科目名称："), QRect(20, 112, 80, 24));
    edtKmmc = MakeEdit(this, "edtKmmc", QRect(100, 112, 220, 24));
    LimitBytes(edtKmmc, 30);
    lblBZ = MakeLabel(this, "lblBZ", QStringLiteral("备    注："), QRect(20, 144, 80, 24));
    edtBZ = MakeEdit(this, "edtBZ", QRect(100, 144, 220, 24));
    LimitBytes(edtBZ, 20);

    lblLB = MakeLabel(this, "lblLB", QStringLiteral("科目类别："), QRect(20, 180, 80, 24));
    rdoGrpLB = MakeGroup(this, "rdoGrpLB",
                         {QStringLiteral("资产"), QStringLiteral("负债"), QStringLiteral("权益"),
                          QStringLiteral("收入"), QStringLiteral("成本"), QStringLiteral("费用")},
                         3, QRect(100, 176, 220, 64));
    lblFX = MakeLabel(this, "lblFX", QStringLiteral("余额方向："), QRect(20, 250, 80, 24));
    rdoGrpFX = MakeGroup(this, "rdoGrpFX", {QStringLiteral("借方"), QStringLiteral("贷方")}, 2,
                         QRect(100, 246, 220, 36));
    lblHB = MakeLabel(this, "lblHB", QStringLiteral("货币科目："), QRect(20, 292, 80, 24));
    rdoGrpHB = MakeGroup(this, "rdoGrpHB", {QStringLiteral("是"), QStringLiteral("否")}, 2,
                         QRect(100, 288, 220, 36));
    // Index 1 is 否, so a new account starts as not monetary; ShowKjkmValues replaces this when an
    // account is changed.
    rdoGrpHB->SetItemIndex(1);
    lblSX = MakeLabel(this, "lblSX", QStringLiteral("核算属性："), QRect(20, 334, 80, 24));
    // The order of these captions matters beyond the display: the index is passed to the save as
    // sxItem, selects the text in kSxMemos, and is compared with 8 to show rdoGrpSX2.
    rdoGrpSX =
        MakeGroup(this, "rdoGrpSX",
                  {QStringLiteral("(无)"), QStringLiteral("户头"), QStringLiteral("日记账"),
                   QStringLiteral("实物"), QStringLiteral("实物加数量"), QStringLiteral("项目"),
                   QStringLiteral("部门"), QStringLiteral("单位"), QStringLiteral("固定资产")},
                  3, QRect(100, 330, 300, 84));
    rdoGrpSX2 = MakeGroup(this, "rdoGrpSX2", {QStringLiteral("折旧"), QStringLiteral("原值")}, 2,
                          QRect(100, 418, 180, 36));
    // Stays hidden until 固定资产 is chosen, either by a click or by loading an account that has it.
    rdoGrpSX2->setVisible(false);

    lblMemo = MakeLabel(this, "lblMemo", QStringLiteral("说明："), QRect(420, 76, 120, 22));
    Memo1 = MakeMemo(this, QRect(420, 100, 280, 300));
    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存"), QRect(470, 420, 100, 32));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("放弃"), QRect(590, 420, 100, 32));
}

// Wiring: the fields' explanations, Enter between the fields and the handlers.
void TfrmJcKm2S::WireForm() {
    // QLineEdit has no signal for gaining the focus, so the three fields are watched through
    // eventFilter, which also handles their Enter key.
    for (QWidget* field : {static_cast<QWidget*>(edtKjdm), static_cast<QWidget*>(edtKmmc),
                           static_cast<QWidget*>(edtBZ)}) {
        field->installEventFilter(this);
    }
    connect(rdoGrpLB, &RadioGroupWidget::entered, this, [this] { ShowFieldMemo(kMemoLb); });
    connect(rdoGrpFX, &RadioGroupWidget::entered, this, [this] { ShowFieldMemo(kMemoFx); });
    connect(rdoGrpHB, &RadioGroupWidget::entered, this, [this] { ShowFieldMemo(kMemoHb); });
    // This group is connected twice: entering it shows the general text, and a click replaces that
    // with the general text plus the part for the chosen attribute.
    connect(rdoGrpSX, &RadioGroupWidget::entered, this, [this] { ShowFieldMemo(kMemoSx); });
    connect(rdoGrpSX, &RadioGroupWidget::clicked, this, &TfrmJcKm2S::rdoGrpSXClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmJcKm2S::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmJcKm2S::btnCancelClick);
}

TfrmJcKm2S::~TfrmJcKm2S() {
    // FormClose: the move window goes with the editor (a child); the progress display closes.
    CurrentProgressDisplay().Close();
}

JcKm2SResult TfrmJcKm2S::TakeResult() const {
    // The code comes from the field and not from the request, so after an addition the caller
    // learns the new code. After 放弃 it still carries whatever was typed, so the flag has to be
    // looked at first.
    return {saved_, edtKjdm->text().trimmed()};
}

void TfrmJcKm2S::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps a later show from overwriting the
    // operator's input with the old row.
    if (!shown_) {
        shown_ = true;
        if (request_.mode == 2) {
            ShowKjkmValues();
        }
        edtKjdm->setFocus();
    }
}

bool TfrmJcKm2S::eventFilter(QObject* watched, QEvent* event) {
    // The focus event is only observed and still reaches the base class; consuming it would keep
    // the field from handling its own focus.
    if (event->type() == QEvent::FocusIn) {
        if (watched == edtKjdm) {
            ShowFieldMemo(kMemoKjdm);
        } else if (watched == edtKmmc) {
            ShowFieldMemo(kMemoKmmc);
        } else if (watched == edtBZ) {
            ShowFieldMemo(kMemoBz);
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Both move from code to name and
        // from name to remark, and returning true keeps the key from the field and the dialog. In
        // edtBZ, Enter takes its normal course.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtKjdm) {
                edtKmmc->setFocus();
                return true;
            }
            if (watched == edtKmmc) {
                edtBZ->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmJcKm2S::ShowFieldMemo(const QString& text) {
    // The window's own text colour and size again after the blue change hint.
    Memo1->setPalette(palette());
    Memo1->setFont(font());
    Memo1->setPlainText(text);
}

void TfrmJcKm2S::rdoGrpSXClick() {
    const int item = rdoGrpSX->ItemIndex();
    // 8 is 固定资产, the one attribute that needs the second choice between 折旧 and 原值.
    rdoGrpSX2->setVisible(item == 8);
    // An index outside the list, such as a negative one, shows the general text alone, since at()
    // must not be called with it.
    ShowFieldMemo(kMemoSx + (item >= 0 && item < kSxMemos.size() ? kSxMemos.at(item) : QString()));
}

// Passed to the save as the showChangeHint hook. The blue colour and the larger font stay on Memo1
// until ShowFieldMemo next resets them.
void TfrmJcKm2S::ShowKjdmChangeHint() {
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    Memo1->setPalette(palette);
    QFont font = Memo1->font();
    font.setPointSize(11);
    Memo1->setFont(font);
    Memo1->setPlainText(QStringLiteral(
        "●【科目代码】的增加与修改的影响与处理办法：\n"
        "　１．如果期末自动转账的定义中用到了增加或修改的科目（如损益类科目的结转），请到[期末自动转账定义]中把这些科目重新勾选上；\n"
        "　２．如果报表中用到了这些科目，请到[报表设计]中检查有关的公式。"));
}

// Turns the screen into the record the save functions take: texts are trimmed and choices are
// plain button positions. rdoGrpSX2 is read even while hidden, so sx2Item can hold a leftover
// choice when sxItem is not 8.
KjkmControls TfrmJcKm2S::ReadKjkmControls() const {
    KjkmControls v;
    v.dm = edtKjdm->text().trimmed();
    v.mc = edtKmmc->text().trimmed();
    v.bz = edtBZ->text().trimmed();
    v.lb = rdoGrpLB->ItemIndex();
    v.fx = rdoGrpFX->ItemIndex();
    v.hb = rdoGrpHB->ItemIndex();
    v.sxItem = rdoGrpSX->ItemIndex();
    v.sx2Item = rdoGrpSX2->ItemIndex();
    return v;
}

void TfrmJcKm2S::ShowKjkmValues() {
    const KjkmOldRow& old = request_.old;
    // lb and fx of the stored row serve directly as button positions, while the monetary flag and
    // the attribute are first converted by KjkmControlsOf.
    const KjkmControls v = KjkmControlsOf(old);
    edtKjdm->setText(old.dm);
    edtKmmc->setText(old.mc);
    edtBZ->setText(old.bz);
    rdoGrpLB->SetItemIndex(old.lb);
    rdoGrpFX->SetItemIndex(old.fx);
    rdoGrpHB->SetItemIndex(v.hb);
    rdoGrpSX->SetItemIndex(v.sxItem);
    rdoGrpSX2->SetItemIndex(v.sx2Item);
    // Set here explicitly, so that the second group appears correctly without relying on
    // SetItemIndex to trigger rdoGrpSXClick.
    rdoGrpSX2->setVisible(v.sxItem == 8);
}

// Returns the outcome of the move window: 0 when the operator gave up, 1 when the move failed, 2
// when it succeeded. After 2 the window is kept and used again by the next call; after 0 or 1 it
// is deleted and the next call builds a new one.
int TfrmJcKm2S::RunMoveWindow(const std::function<bool()>& move) {
    const KjkmControls v = ReadKjkmControls();
    if (moveWindow_ == nullptr) {
        moveWindow_ = new TfrmJcKm2S_addNextKjdm(v.dm, v.mc, move, this);
    } else {
        // A kept window had its callback cleared at the end of the previous run, so it needs the
        // one of the current save.
        moveWindow_->SetMove(move);
    }
    KeyWindow::Run(*moveWindow_);
    const int result = moveWindow_->Outcome();
    // The callback belongs to the save now running. Clearing it keeps a window that outlives this
    // call from holding on to a finished save.
    moveWindow_->SetMove({});
    if (result != 2) {
        delete moveWindow_;
        moveWindow_ = nullptr;
    }
    return result;
}

qint64 TfrmJcKm2S::RunItemChooser() {
    // The items offered depend on the attribute now chosen on screen, while code and name are
    // those of the stored account, because the title speaks of the account already in use.
    TfrmJcKm2S_sel1FzID chooser(request_.dbFile, ReadKjkmControls().Sx(), request_.old.dm,
                                request_.old.mc, this);
    KeyWindow::Run(chooser);
    return chooser.ChosenId();
}

void TfrmJcKm2S::btnSaveClick() {
    saved_ = true;
    KjkmEditContext ctx;
    ctx.dbFile = request_.dbFile;
    ctx.rule = ParseKjgs(request_.kjgs);
    ctx.chart = request_.chart;
    // An open chart from the caller is used as it is and stays the caller's. Otherwise the editor
    // opens its own, ordered by code, and keeps it for further attempts at saving.
    if (ctx.chart == nullptr) {
        if (!ownChart_ && !OpenQuery(ownChart_, request_.dbFile,
                                     QStringLiteral("select * from kjkmGL order by dm"))) {
            // The error text has to be read before the reset. The reset lets the next click open
            // the query again, since the test above only asks whether ownChart_ exists.
            ShowError(KjkmUpdateFailedText(ownChart_->ErrorText()));
            ownChart_.reset();
            return;
        }
        ctx.chart = ownChart_.get();
    }
    KjkmEditHooks hooks;
    // The hooks capture this editor, so they may be called only while it exists; they are local to
    // this one save.
    hooks.moveWindow = [this](const std::function<bool()>& move) { return RunMoveWindow(move); };
    hooks.chooseItem = [this] { return RunItemChooser(); };
    hooks.showChangeHint = [this] { ShowKjdmChangeHint(); };

    const KjkmControls v = ReadKjkmControls();
    bool saved = false;
    if (request_.mode == 2) {
        // Works on a copy, so request_.old keeps the row as it was handed over. The field's code
        // is trimmed too, so a stored "6602 " does not differ from "6602" merely by its blank.
        KjkmOldRow old = request_.old;
        old.dm = old.dm.trimmed();
        saved = SaveKjkmModify(ctx, old, v, hooks);
    } else {
        saved = SaveKjkmAdd(ctx, v, hooks);
    }
    // When the save reports failure, the editor stays open with its input, so the operator can
    // correct it and press 保存 again.
    if (saved) {
        accept();
    }
}

void TfrmJcKm2S::btnCancelClick() {
    saved_ = false;
    reject();
}

// ---------------------------------------------------------------------------------------------
// TfrmJcKm2S_addNextKjdm

TfrmJcKm2S_addNextKjdm::TfrmJcKm2S_addNextKjdm(const QString& kjdm, const QString& kmmc,
                                               std::function<bool()> move, QWidget* parent)
    : QDialog(parent), move_(std::move(move)) {
    setObjectName(QStringLiteral("frmJcKm2S_addNextKjdm"));
    setWindowTitle(QStringLiteral("增加下级科目"));
    setFixedSize(560, 340);
    lblTitle = MakeLabel(
        this, "lblTitle",
        QStringLiteral("要在已使用的科目下增加下级科目：") + kjdm + QStringLiteral(" ") + kmmc,
        QRect(20, 10, 520, 28));
    Memo1 = MakeMemo(this, QRect(20, 44, 520, 220));
    Memo1->setPlainText(SpacedLines({
        QStringLiteral("　现在要对一个原来没有下级科目、又已使用的会计科目下增加一个下级科目，"),
        QStringLiteral("　为了保持数据的正确性，系统将作一些处理，即："),
        QStringLiteral("　系统将把该会计科目的上级科目的数据转移到本科目里！"),
        QStringLiteral(
            "　注：以后可以再增加其他下级科目，然后通过调整分录来修正数据在各个科目中的真实数据"),
    }));
    lblProcess = MakeLabel(this, "lblProcess", QStringLiteral("正在处理，请稍候......"),
                           QRect(20, 276, 240, 28));
    lblProcess->setVisible(false);
    btnYES = MakeButton(this, "btnYES", QStringLiteral("确认"), QRect(320, 280, 100, 32));
    btnNO = MakeButton(this, "btnNO", QStringLiteral("放弃"), QRect(440, 280, 100, 32));
    connect(btnYES, &QPushButton::clicked, this, &TfrmJcKm2S_addNextKjdm::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmJcKm2S_addNextKjdm::btnNOClick);
}

void TfrmJcKm2S_addNextKjdm::btnYESClick() {
    outcome_ = 0;
    lblProcess->setVisible(true);
    // repaint() draws at once; update() would wait for the event loop, which does not run while
    // the move occupies this thread.
    lblProcess->repaint();
    // Gives 2 only when a callback is set and returns true; an empty callback counts as a failed
    // move, 1.
    outcome_ = move_ && move_() ? 2 : 1;
    lblProcess->setVisible(false);
    // The dialog is accepted after a failed move as well, so the caller must go by Outcome() and
    // not by the dialog's result code.
    accept();
}

void TfrmJcKm2S_addNextKjdm::btnNOClick() {
    outcome_ = 0;
    reject();
}

// ---------------------------------------------------------------------------------------------
// TfrmJcKm2S_sel1FzID

TfrmJcKm2S_sel1FzID::TfrmJcKm2S_sel1FzID(const QString& dbFile, int sx, const QString& oldDm,
                                         const QString& oldMc, QWidget* parent)
    : QDialog(parent), dbFile_(dbFile), sx_(sx) {
    setObjectName(QStringLiteral("frmJcKm2S_sel1FzID"));
    setWindowTitle(QStringLiteral("选择辅助科目"));
    setFixedSize(560, 380);
    lblTitle = MakeLabel(this, "lblTitle",
                         QStringLiteral("要对已使用的科目( ") + oldDm + QStringLiteral(" ") +
                             oldMc + QStringLiteral(" )设置属性"),
                         QRect(20, 10, 520, 28));
    Memo1 = MakeMemo(this, QRect(20, 44, 520, 220));
    Memo1->setPlainText(SpacedLines({
        QStringLiteral(
            "　因该会计科目原来未启用辅助核算，并且该科目已经使用过了(如：输入了初始余额、或输入了凭证)；"),
        QStringLiteral("　所以，为了保持数据勾稽关系的一致性，系统将作一些处理，即："),
        QStringLiteral(
            "　请在以下的下拉框中选择一个辅助科目(如果没有，可以先在[辅助科目]里增加一个)，"),
        QStringLiteral("　系统将把该会计科目以往的数据都放入到：该会计科目下的这个辅助科目里。"),
        QStringLiteral(
            "　注：可先选一个通用的辅助科目，如【其他】，以后通过调整分录来修正数据在各个辅助科目的真实数据"),
    }));
    lblFzkm =
        MakeLabel(this, "lblFzkm", QStringLiteral("请选择一个辅助科目："), QRect(20, 278, 150, 26));
    cmbFzkm = new QComboBox(this);
    cmbFzkm->setObjectName(QStringLiteral("cmbFzkm"));
    cmbFzkm->setGeometry(170, 278, 370, 26);
    btnYES = MakeButton(this, "btnYES", QStringLiteral("确认"), QRect(320, 326, 100, 32));
    btnNO = MakeButton(this, "btnNO", QStringLiteral("放弃"), QRect(440, 326, 100, 32));
    connect(btnYES, &QPushButton::clicked, this, &TfrmJcKm2S_sel1FzID::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmJcKm2S_sel1FzID::btnNOClick);
}

TfrmJcKm2S_sel1FzID::~TfrmJcKm2S_sel1FzID() {
    CloseQuery(items_);
}

void TfrmJcKm2S_sel1FzID::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // An existing items_ marks the list as loaded, so showing the dialog again keeps the rows and
    // the operator's choice.
    if (items_) {
        return;
    }
    // The kind condition is built from constants only (GetFzBhFilter).
    if (!OpenQuery(items_, dbFile_,
                   QStringLiteral("select id,bh,mc,sx from fzkmGL where ") + GetFzBhFilter(sx_) +
                       QStringLiteral(" order by mc collate GBK"))) {
        ShowError(KjkmUpdateFailedText(items_->ErrorText()));
        return;
    }
    cmbFzkm->clear();
    for (items_->First(); !items_->Eof(); items_->Next()) {
        cmbFzkm->addItem(items_->AsString(QStringLiteral("mc")));
    }
    // Adding to an empty box selects its first line; -1 removes that, so that past data is not
    // assigned to an item nobody picked.
    cmbFzkm->setCurrentIndex(-1);
}

void TfrmJcKm2S_sel1FzID::btnYESClick() {
    const QString chosen = cmbFzkm->currentText();
    // The box holds names only, so the row is found again by comparing mc. The order of the tests
    // matters: items_ is checked for null before Locate is called on it.
    if (chosen.isEmpty() || !items_ || !items_->Locate([&](const DbRecord& r) {
            return r.AsString(QStringLiteral("mc")) == chosen;
        })) {
        ShowWarning(
            QStringLiteral("请先选择一个辅助科目！\n\n如果没有，可先去【辅助科目】里增加。"));
        return;
    }
    // Reads the row on which Locate has just placed the query, so nothing may move items_ in
    // between.
    chosenId_ = items_->AsInt64(QStringLiteral("id"));
    accept();
}

// Leaves chosenId_ at its initial value, which is what RunItemChooser then returns to the save.
void TfrmJcKm2S_sel1FzID::btnNOClick() {
    reject();
}
