/*
 * Adds or modifies one auxiliary item and, on F6, shows a read-only table of the accounts that
 * have an attribute. Mode 2 of the request means modify; other modes add. The chosen kind, 0 to 5
 * or negative while none is chosen, decides which fields LayoutFzkmFields shows and which
 * explanation appears. Saving goes through ReadFzkmFields, CheckFzkmFields and SaveFzkm; a modify
 * then closes the window, while an add turns editing_ off and leaves the operator to go on or
 * exit. TakeResult hands back saved_, the kind and the name.
 */
#include "accountsets/chart/MyJcFz2S.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include "accountsets/chart/JcKjFzCore.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "core/app/CommandRegistry.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MyIniFile.h"
#include "core/base/StringGrid.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/MyIme.h"
#include "core/text/GbkText.h"

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Limits the text by its length in GBK bytes, not in characters: a limit of 50 holds 25 Chinese
// characters or 50 Latin ones. A limit of 0 or less sets none.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxBytes) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxBytes > 0) {
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes](const QString& t) {
            if (Gbk::ByteLength(t) > maxBytes) {
                // setText raises textChanged again, but the cut text is within the limit, so the
                // second call does nothing.
                edit->setText(Gbk::CutToBytes(t, maxBytes));
            }
        });
    }
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in a field from pressing the button, which a QDialog would otherwise do with its
    // auto-default buttons.
    button->setAutoDefault(false);
    return button;
}

// The table of attributes and item kinds, drawn for the explanation box's fixed-width font (a
// Chinese character and the tick take two Latin widths): 40 widths, which fit the box.
const QString kMemoTable = QStringLiteral(
    "●会计科目属性与辅助科目的对应关系\n"
    "          |    |    |    |    |    |固定\n"
    "属性      |户头|实物|项目|部门|单位|资产\n"
    "----------+----+----+----+----+----+----\n"
    "户头      | √ |    |    |    |    |\n"
    "日记账    | √ |    |    |    | √ |\n"
    "实物      |    | √ |    |    |    |\n"
    "实物加数量|    | √ |    |    |    |\n"
    "项目      |    |    | √ |    |    |\n"
    "部门      |    |    |    | √ |    |\n"
    "单位      |    |    |    |    | √ |\n"
    "固定资产  |    |    |    |    |    | √\n\n"
    "●只有你在[会计科目]中设置了相应的属性后，才需要在此处输入辅助科目。\n"
    "　例如：把应收账款的属性设为【单位】后，才需要在【单位】里输入各个客户的名称。\n\n"
    "●你可以只在需要的时候补充辅助科目即可，而不需要一次性完整输入。");
const QString kMemoLater =
    QStringLiteral("\n\n●你可以只在需要的时候补充辅助科目即可，而不需要一次性完整输入。");

QString KindMemo(int kind) {
    // The position in the list is the kind number, from 0 for 户头 to 5 for 固定资产, so the order must
    // stay that of the radio group's captions.
    static const QStringList texts = {
        QStringLiteral("●【户头】供属性为【户头】或【日记账】的会计科目使用。\n"
                       "　例如：流动户、基建户；工行户、农行户、美元户"),
        QStringLiteral("●【实物】供属性为【实物】或【实物加数量】的会计科目使用。\n"
                       "　例如：25cm圆木"),
        QStringLiteral("●【项目】供属性为【项目】的会计科目使用。\n"
                       "　例如：2008报刊费；新材料研究课题"),
        QStringLiteral("●【部门】供属性为【部门】的会计科目使用。\n"
                       "　例如：办公室；财务部；销售部"),
        QStringLiteral("●【单位】供属性为【单位】的会计科目使用，也是日记账的对方单位。\n"
                       "　例如：上海××公司；张三、李四"),
        QStringLiteral(
            "●【固定资产】供属性为【固定资产(原值)】或【固定资产(折旧)】的会计科目使用。\n"
            "　例如：1号厂房；机床一型"),
    };
    // A kind outside the list, such as a negative one while none is chosen, gives no text instead
    // of an index error.
    return kind >= 0 && kind < texts.size() ? texts.at(kind) + kMemoLater : QString();
}

const QString kMemoNameTail = QStringLiteral(
    "\n\n●编辑时可以使用［TAB］键移动到下一个编辑框。\n\n●F6 键可查看【会计科目－核算属性对照表】");

QString WbMemo(int kind) {
    if (kind < 0) {
        return QStringLiteral("●请先选择一个辅助类别。");
    }
    // Indexed by kind as well. Entries 1 and 5 just hold their places, because the currency row is
    // not shown for those kinds once one is chosen.
    static const QStringList examples = {QStringLiteral("美元户、欧元户、专项户(美元)"),
                                         QString(),
                                         QStringLiteral("××项目(美元)、××项目(欧元)"),
                                         QStringLiteral("办公室(美元)、销售部(欧元)"),
                                         QStringLiteral("××公司(美元)、张三(欧元)"),
                                         QString()};
    return QStringLiteral("●如果你想对某一具体的") + FzLbCaptions().at(kind) +
           QStringLiteral("进行【外币核算】，\n　可在名称中注明币种，例如：") +
           examples.value(kind) +
           QStringLiteral(
               "；\n　这样输入凭证时，除金额外，\n  还要求输入外币、汇率。\n"
               "　并且可以打印外币账簿。");
}

}  // namespace

void RegisterJcFz2SWindow() {
    RegisterCommandWindow(ChartWindows::kJcFz2S, DialogWindowEntry<TfrmJcFz2S>());
}

// ---------------------------------------------------------------------------------------------
// TfrmJcFz2S

TfrmJcFz2S::TfrmJcFz2S(const JcFz2SRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    // The widgets have to exist before WireForm connects them and before any field is filled.
    BuildForm();
    imeChn_ = IniReadString(GetCwIniName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                            QStringLiteral("0"));
    WireForm();

    lblTitle->setText(request_.mode == 2 ? QStringLiteral("修改辅助科目")
                                         : QStringLiteral("增加辅助科目"));
    lblZtmc->setText(QStringLiteral("账套名称： ") + request_.ztName);
    // Filled before the layout, which reads the kind and the currency choice to decide which rows
    // to show.
    if (request_.mode == 2) {
        ShowFzkmFields(request_.old);
    }
    LayoutFzkmFields();
}

// Layout: the title, the kinds, the fields of every kind, the explanations and the buttons.
void TfrmJcFz2S::BuildForm() {
    setObjectName(QStringLiteral("frmJcFz2S"));
    setWindowTitle(QStringLiteral("辅助科目"));
    setWindowFlag(Qt::Tool, true);
    setFixedSize(760, 520);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("增加辅助科目"));
    lblTitle->setGeometry(20, 8, 720, 32);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    lblTitle->setFont(font);
    lblZtmc = MakeLabel(this, "lblZtmc", QString());
    lblZtmc->setGeometry(20, 44, 420, 22);

    lblLB = MakeLabel(this, "lblLB", QStringLiteral("辅助类别："));
    lblLB->setGeometry(20, 76, 80, 24);
    rdoGrpLB = new RadioGroupWidget(this);
    rdoGrpLB->setObjectName(QStringLiteral("rdoGrpLB"));
    rdoGrpLB->SetItems(FzLbCaptions(), 6);
    rdoGrpLB->setGeometry(100, 70, 380, 36);

    lblMC = MakeLabel(this, "lblMC", QStringLiteral("名    称："));
    edtMC = MakeEdit(this, "edtMC", 50);
    lblDwmc = MakeLabel(this, "lblDwmc", QStringLiteral("计量单位："));
    edtDwmc = MakeEdit(this, "edtDwmc", 50);
    lblAddress = MakeLabel(this, "lblAddress", QStringLiteral("地    址："));
    edtAddress = MakeEdit(this, "edtAddress", 50);
    lblBankDetail = MakeLabel(this, "lblBankDetail", QStringLiteral("开户  行："));
    edtBankDetail = MakeEdit(this, "edtBankDetail", 30);
    lblBankNO = MakeLabel(this, "lblBankNO", QStringLiteral("银行帐号："));
    edtBankNO = MakeEdit(this, "edtBankNO", 30);
    lblRen = MakeLabel(this, "lblRen", QStringLiteral("联 系 人："));
    edtRen = MakeEdit(this, "edtRen", 8);
    lblTel = MakeLabel(this, "lblTel", QStringLiteral("电    话："));
    edtTel = MakeEdit(this, "edtTel", 20);
    lblFax = MakeLabel(this, "lblFax", QStringLiteral("传    真："));
    edtFax = MakeEdit(this, "edtFax", 20);
    lblEMail = MakeLabel(this, "lblEMail", QStringLiteral("电子邮件："));
    edtEMail = MakeEdit(this, "edtEMail", 20);
    lblWB = MakeLabel(this, "lblWB", QStringLiteral("外币核算："));
    rdoGrpWB = new RadioGroupWidget(this);
    rdoGrpWB->setObjectName(QStringLiteral("rdoGrpWB"));
    rdoGrpWB->SetItems({QStringLiteral("是"), QStringLiteral("否")}, 2);
    // Index 1 is 否, so an item starts without foreign currency; index 0, 是, is what brings up the
    // currency name.
    rdoGrpWB->SetItemIndex(1);
    lblWB2 = MakeLabel(this, "lblWB2", QStringLiteral("外币名称："));
    edtWB2 = MakeEdit(this, "edtWB2", 20);
    lblMemo = MakeLabel(this, "lblMemo", QStringLiteral("备    注："));
    edtMemo = MakeEdit(this, "edtMemo", 40);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("说明："));
    Label1->setGeometry(470, 110, 100, 22);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(470, 134, 280, 320);
    // 新宋体, so that the table of attributes lines up under its headings.
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setPixelSize(12);
    mono.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(mono);
    mem_gdzc = new QPlainTextEdit(this);
    mem_gdzc->setObjectName(QStringLiteral("mem_gdzc"));
    mem_gdzc->setReadOnly(true);
    QPalette green = mem_gdzc->palette();
    green.setColor(QPalette::Text, QColor(0, 128, 0));
    mem_gdzc->setPalette(green);
    mem_gdzc->setPlainText(QStringLiteral(
        "\n此处只要录入固定资产的简单信息，如：名称，即可，\n\n其他重要信息(如：自动计提折旧所需的信息)，请在：\n\n [基础设置]－[会计科目与辅助科目设置]－\n"
        " [其他快捷]－[批量录入固定资产信息]\n\n中录入。"));
    // Hidden until LayoutFzkmFields finds kind 5, the fixed assets, whose note this is.
    mem_gdzc->setVisible(false);
    lblWB2->setVisible(false);
    edtWB2->setVisible(false);

    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存&S"));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("放弃&C"));
    btnAddMore = MakeButton(this, "btnAddMore", QStringLiteral("继续增加&A"));
    btnAddExit = MakeButton(this, "btnAddExit", QStringLiteral("退出&Q"));
    // The four buttons stand at 100, 200, 300 and 400, each 90 wide with a gap of 10.
    int x = 100;
    for (QPushButton* button : {btnSave, btnCancel, btnAddMore, btnAddExit}) {
        button->setGeometry(x, 470, 90, 32);
        x += 100;
    }
}

// Wiring: the name field's input method, the explanations and the handlers.
void TfrmJcFz2S::WireForm() {
    edtMC->installEventFilter(this);
    rdoGrpWB->installEventFilter(this);
    // The kind is read when the group is entered, not when it is wired, so the explanation fits
    // the kind chosen at that moment.
    connect(rdoGrpWB, &RadioGroupWidget::entered, this,
            [this] { Memo1->setPlainText(WbMemo(rdoGrpLB->ItemIndex())); });
    connect(rdoGrpLB, &RadioGroupWidget::clicked, this, &TfrmJcFz2S::rdoGrpLBClick);
    connect(rdoGrpWB, &RadioGroupWidget::clicked, this, &TfrmJcFz2S::rdoGrpWBClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmJcFz2S::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmJcFz2S::btnCancelClick);
    connect(btnAddMore, &QPushButton::clicked, this, &TfrmJcFz2S::btnAddMoreClick);
    connect(btnAddExit, &QPushButton::clicked, this, &TfrmJcFz2S::btnAddExitClick);
}

TfrmJcFz2S::~TfrmJcFz2S() = default;

JcFz2SResult TfrmJcFz2S::TakeResult() const {
    // The kind and name come from the widgets, which keep their contents after a save, so an add
    // followed by an exit returns the item just entered.
    return {saved_, rdoGrpLB->ItemIndex(), edtMC->text().trimmed()};
}

// The kind is chosen without its click, so that the fields are not emptied.
void TfrmJcFz2S::ShowFzkmFields(const FzkmFields& f) {
    rdoGrpLB->SetItemIndex(f.kind);
    edtMC->setText(f.mc);
    edtDwmc->setText(f.dwmc);
    edtMemo->setText(f.bz);
    // The stored value is used directly as the index: 0 is 是 and 1 is 否.
    rdoGrpWB->SetItemIndex(f.wb);
    // The fields below are not shown for fixed assets, so there is nothing to fill in for them.
    if (f.kind == 5) {
        return;
    }
    edtWB2->setText(f.wbMc);
    edtAddress->setText(f.address);
    edtBankDetail->setText(f.bankDetail);
    edtBankNO->setText(f.bankNo);
    edtRen->setText(f.ren);
    edtTel->setText(f.tel);
    edtFax->setText(f.fax);
    edtEMail->setText(f.eMail);
}

void TfrmJcFz2S::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Memo1->setPlainText(kMemoTable);
    // Each showing starts in the editing state. The flag has to be set before SetFzkmEditEnabled,
    // which derives the state of the fields and buttons from it.
    editing_ = true;
    const bool modify = request_.mode == 2;
    btnAddMore->setVisible(!modify);
    btnAddExit->setVisible(!modify);
    // A modify hides the choice of kind, so the item keeps the kind that ShowFzkmFields put there.
    lblLB->setVisible(!modify);
    rdoGrpLB->setVisible(!modify);
    SetFzkmEditEnabled();
    LayoutFzkmFields();
    saved_ = false;
}

void TfrmJcFz2S::keyPressEvent(QKeyEvent* event) {
    // Without a database there is nothing to list, and the key goes on to QDialog like any other.
    if (event->key() == Qt::Key_F6 && !request_.dbFile.isEmpty()) {
        TfrmJcFz2DspKj table(request_.dbFile, this);
        KeyWindow::Run(table);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmJcFz2S::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == edtMC) {
        // toInt gives 0 for text that is not a number, so a missing or unreadable setting passes
        // 1.
        ActivateChnIme(imeChn_.toInt() + 1, edtMC);
        // The explanation changes when the name field gets the focus and replaces whatever text
        // was there, such as the one for the chosen kind. A modify warns that the new name also
        // appears in old vouchers.
        Memo1->setPlainText(
            request_.mode == 2
                ? QStringLiteral(
                      "●更改已经用过的辅助科目名称的说明\n　系统是按内部编号记录辅助科目的，改名后，以前凭证、余额中用到的这个辅助科目都将显示新的名称。") +
                      kMemoNameTail
                : QStringLiteral("●只有【名称】是必须填写的，其他都可以只根据需要填写。\n\n"
                                 "●不同类别的辅助科目可以使用同一名称而不混淆") +
                      kMemoNameTail);
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the kind and the currency choice from the widgets, so it must be called again after either
// is changed by code. Rows that are not shown take no space and the ones below move up.
void TfrmJcFz2S::LayoutFzkmFields() {
    const int kind = rdoGrpLB->ItemIndex();
    struct Row {
        QLabel* label;
        QWidget* field;
        bool shown;
    };
    const bool all = kind < 0;
    // Foreign currency applies to the kinds other than 1 (实物) and 5 (固定资产); before a kind is
    // chosen the row is shown too.
    const bool wbShown = all || kind == 0 || kind == 2 || kind == 3 || kind == 4;
    const std::vector<Row> rows = {
        {lblMC, edtMC, true},
        {lblDwmc, edtDwmc, all || kind == 1 || kind == 5},
        {lblAddress, edtAddress, all || kind == 4},
        {lblBankDetail, edtBankDetail, all || kind == 0 || kind == 4},
        {lblBankNO, edtBankNO, all || kind == 0 || kind == 4},
        {lblRen, edtRen, all || kind == 2 || kind == 4},
        {lblTel, edtTel, all || kind == 2 || kind == 4},
        {lblFax, edtFax, all || kind == 2 || kind == 4},
        {lblEMail, edtEMail, all || kind == 2 || kind == 4},
        {lblWB, rdoGrpWB, wbShown},
        {lblWB2, edtWB2, wbShown && rdoGrpWB->ItemIndex() == 0},
        {lblMemo, edtMemo, true},
    };
    // For 部门 with 否, the name stands at 114, the currency choice at 146 and the memo at 184.
    // Choosing 是 puts the currency name at 184 and moves the memo to 216.
    int y = 114;
    for (const Row& row : rows) {
        row.label->setVisible(row.shown);
        row.field->setVisible(row.shown);
        if (row.shown) {
            row.label->setGeometry(20, y, 80, 26);
            row.field->setGeometry(100, y, 360, row.field == rdoGrpWB ? 32 : 26);
            // The radio group is taller than an edit, so it takes 38 instead of 32. 单位 with 是 is
            // the longest set for a chosen kind: its memo starts at 440 and ends at 466, just
            // above the buttons at 470, so a further row would not fit there.
            y += row.field == rdoGrpWB ? 38 : 32;
        }
    }
    mem_gdzc->setVisible(kind == 5);
    // As tall as its lines, laid out as the box lays them out, so that the last, "中录入。",
    // shows too.
    constexpr int kNoteWidth = 360;
    const qreal margin = mem_gdzc->document()->documentMargin();
    // The frame and the document margin each take their width on both sides; without subtracting
    // them, lines would wrap later here than in the box and the height would come out too small.
    const qreal lineWidth = kNoteWidth - 2 * mem_gdzc->frameWidth() - 2 * margin;
    qreal textHeight = 0;
    // A QTextLayout handles one paragraph, so each block of the note is laid out separately and
    // the heights are added up.
    for (QTextBlock block = mem_gdzc->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), mem_gdzc->font());
        layout.beginLayout();
        // createLine returns an invalid line once the paragraph's text is used up, which ends the
        // loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            // Each line is rounded up by itself, so that fractions cannot add up to a cut last
            // line.
            textHeight += qCeil(line.height());
        }
        layout.endLayout();
    }
    const int height = qCeil(textHeight + 2 * margin) + 2 * mem_gdzc->frameWidth() + 2;
    // y is now the first free position under the shown rows. For fixed assets these are the name,
    // unit and memo at 114, 146 and 178, so y is 210 and the note starts at 216.
    mem_gdzc->setGeometry(100, y + 6, kNoteWidth, height);
}

// The form is in one of two states: while editing, the fields, save and cancel are usable;
// otherwise only the buttons to add more or exit are. Call it after each change of editing_.
void TfrmJcFz2S::SetFzkmEditEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             rdoGrpLB, edtMC, edtDwmc, edtAddress, edtBankDetail, edtBankNO, edtRen, edtTel, edtFax,
             edtEMail, rdoGrpWB, edtWB2, edtMemo, btnSave, btnCancel}) {
        w->setEnabled(editing_);
    }
    btnAddMore->setEnabled(!editing_);
    btnAddExit->setEnabled(!editing_);
}

// Empties hidden fields as well. It does not arrange the rows again, so the caller has to follow
// it with LayoutFzkmFields.
void TfrmJcFz2S::ClearFzkmFields() {
    for (QLineEdit* edit : {edtMC, edtDwmc, edtAddress, edtBankDetail, edtBankNO, edtRen, edtTel,
                            edtFax, edtEMail, edtWB2, edtMemo}) {
        edit->clear();
    }
    rdoGrpWB->SetItemIndex(1);
}

void TfrmJcFz2S::rdoGrpLBClick() {
    // Cleared before the layout, because the reset to 否 is what makes the layout hide the currency
    // name.
    ClearFzkmFields();
    LayoutFzkmFields();
    Memo1->setPlainText(KindMemo(rdoGrpLB->ItemIndex()));
}

void TfrmJcFz2S::rdoGrpWBClick() {
    LayoutFzkmFields();
}

FzkmFields TfrmJcFz2S::ReadFzkmFields() const {
    FzkmFields f;
    // Fields that are hidden are read too. Changing the kind by a click empties them all first, so
    // nothing typed for another kind is carried along.
    f.kind = rdoGrpLB->ItemIndex();
    f.mc = edtMC->text().trimmed();
    f.wbMc = edtWB2->text().trimmed();
    f.dwmc = edtDwmc->text().trimmed();
    f.address = edtAddress->text().trimmed();
    f.bankDetail = edtBankDetail->text().trimmed();
    f.bankNo = edtBankNO->text().trimmed();
    f.ren = edtRen->text().trimmed();
    f.tel = edtTel->text().trimmed();
    f.fax = edtFax->text().trimmed();
    f.eMail = edtEMail->text().trimmed();
    f.bz = edtMemo->text().trimmed();
    f.wb = rdoGrpWB->ItemIndex();
    return f;
}

void TfrmJcFz2S::btnSaveClick() {
    FzkmFields f = ReadFzkmFields();
    // An id that is not a number, as may be the case when adding, becomes 0.
    const qint64 oldId = request_.oldId.trimmed().toLongLong();
    // The fields are passed by pointer, so the check can adjust them as well as refuse them; what
    // is saved is the state after it.
    if (!CheckFzkmFields(request_.dbFile, request_.mode, oldId, request_.oldMc, &f)) {
        return;
    }
    // Puts the currency name as it stands after the check back into the field, so that the form
    // shows what is being saved.
    edtWB2->setText(f.wbMc);
    // A failed save leaves editing on and the entries in place, so the operator can try again.
    if (!SaveFzkm(request_.dbFile, request_.mode, oldId, f)) {
        return;
    }
    saved_ = true;
    if (request_.mode == 2) {
        accept();
        return;
    }
    // After an add the window stays open with its fields locked, which keeps a second click on
    // save from adding the same item again.
    editing_ = false;
    SetFzkmEditEnabled();
}

void TfrmJcFz2S::btnCancelClick() {
    if (request_.mode == 2) {
        saved_ = false;
        reject();
        return;
    }
    // When adding, cancel only ends the editing. saved_ is not touched, so items saved earlier in
    // this opening are still reported.
    editing_ = false;
    SetFzkmEditEnabled();
}

void TfrmJcFz2S::btnAddMoreClick() {
    editing_ = true;
    // The name field has to be enabled before it can take the focus at the end of this method.
    SetFzkmEditEnabled();
    // Only the name and the currency are reset; the kind, unit, address, bank and contact fields
    // keep their values for the next item.
    edtMC->clear();
    edtWB2->clear();
    rdoGrpWB->SetItemIndex(1);
    // Setting the index by code does not go through rdoGrpWBClick, so the currency name has to be
    // hidden here.
    LayoutFzkmFields();
    edtMC->setFocus();
}

void TfrmJcFz2S::btnAddExitClick() {
    // Accepts even when nothing was saved; the caller learns that from saved_ in the result.
    accept();
}

// ---------------------------------------------------------------------------------------------
// TfrmJcFz2DspKj

TfrmJcFz2DspKj::TfrmJcFz2DspKj(const QString& dbFile, QWidget* parent)
    : QDialog(parent), dbFile_(dbFile) {
    setObjectName(QStringLiteral("frmJcFz2DspKj"));
    setWindowTitle(QStringLiteral("【会计科目－核算属性】对照表"));
    resize(420, 480);
    rdoGrpOrder = new RadioGroupWidget(this);
    rdoGrpOrder->setObjectName(QStringLiteral("rdoGrpOrder"));
    rdoGrpOrder->SetItems({QStringLiteral("按会计科目排序"), QStringLiteral("按属性名称排序")}, 2);
    rdoGrpOrder->SetItemIndex(0);
    rdoGrpOrder->setGeometry(10, 6, 300, 36);
    Label1 = new QLabel(QStringLiteral("ESC 退出"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(330, 12, 80, 24);
    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(10, 48, 400, 420);
    connect(rdoGrpOrder, &RadioGroupWidget::clicked, this, &TfrmJcFz2DspKj::Fill);
    // The order is set to index 0 above, so the first filling is by account code.
    Fill();
}

TfrmJcFz2DspKj::~TfrmJcFz2DspKj() {
    CloseQuery(qryDspKj_);
}

// Builds the table from scratch, both on opening and on each click on an order.
void TfrmJcFz2DspKj::Fill() {
    StringGrid1->SetColCount(4);
    // Shrunk to the heading and one row before clearing, so that rows of an earlier, longer
    // filling do not remain.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->ClearCells();
    StringGrid1->SetRows(0, {QStringLiteral("行号"), QStringLiteral("科目代码"),
                             QStringLiteral("科目名称"), QStringLiteral("核算属性")});
    const int widths[] = {35, 60, 100, 80};
    for (int c = 0; c < 4; ++c) {
        StringGrid1->SetColWidths(c, widths[c]);
    }
    StringGrid1->SetDefaultRowHeight(30);
    // Without a database the table keeps its headings and one blank row.
    if (dbFile_.isEmpty()) {
        return;
    }
    // The order is appended to the statement as text, since a column name cannot be bound; it is
    // one of two fixed words. Sorting by sx puts accounts with the same attribute together, in the
    // order of its number.
    const QString order =
        rdoGrpOrder->ItemIndex() == 1 ? QStringLiteral(" sx ") : QStringLiteral(" dm ");
    if (!OpenQuery(
            qryDspKj_, dbFile_,
            QStringLiteral("select dm,mc,sx,jc from kjkmGL where sx > 0 order by ") + order)) {
        return;
    }
    int n = 0;
    for (qryDspKj_->First(); !qryDspKj_->Eof(); qryDspKj_->Next()) {
        ++n;
        // Row 0 is the heading, so account n needs n + 1 rows. The first account fits in the two
        // rows set above; the second makes the grid grow to three.
        if (n > StringGrid1->RowCount() - 1) {
            StringGrid1->SetRowCount(n + 1);
        }
        const int jc = qryDspKj_->AsInt(QStringLiteral("jc"));
        // The name is indented by four spaces for each level below the first: jc 1 gives none and
        // jc 3 gives eight. The max keeps a level of 0 from giving a negative count.
        StringGrid1->SetRows(n, {QString::number(n), qryDspKj_->AsString(QStringLiteral("dm")),
                                 QString(std::max(0, jc - 1) * 4, QLatin1Char(' ')) +
                                     qryDspKj_->AsString(QStringLiteral("mc")),
                                 GetKjsxName(qryDspKj_->AsInt(QStringLiteral("sx")), true)});
    }
}

void TfrmJcFz2DspKj::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
