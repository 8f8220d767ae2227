#include "books/balances/MyScJdy2Set.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "books/ledgers/BookWindowCommon.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MyCheckInput.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Replaces the buttons of `group` in `box` by `items`, named after the box, laid out down the
// columns as a radio group of `columns` columns lays them out; none chosen.
void SetRadioItems(QGroupBox* box, QButtonGroup* group, const QStringList& items, int columns) {
    for (QAbstractButton* button : group->buttons()) {
        group->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(box->layout());
    const int perColumn = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(box->objectName() + QStringLiteral("_%1").arg(i));
        button->setFixedHeight(20);  // three rows leave the sample its five lines
        group->addButton(button, i);
        grid->addWidget(button, i % perColumn, i / perColumn);
    }
}

QGroupBox* MakeRadioBox(QWidget* parent, const char* name, QButtonGroup** group) {
    auto* box = Named(new QGroupBox(parent), name);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    *group = new QButtonGroup(box);
    return box;
}

}  // namespace

TfrmScJdy2Set::TfrmScJdy2Set(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScJdy2Set"));
    setWindowTitle(QStringLiteral("格式设置"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(BookFont(13));
    BuildForm();
    WireForm();
    // FormCreate: 数量 or 外币, the first chosen.
    SetRadioItems(rdoGrpSW, qtyOrForeign_, {QStringLiteral("数量"), QStringLiteral("外币")}, 2);
    qtyOrForeign_->button(0)->setChecked(true);
}

void TfrmScJdy2Set::BuildForm() {
    Label1 = Named(new QLabel(QStringLiteral("报表标题："), this), "Label1");
    edtTitle = Named(new QLineEdit(QStringLiteral("借贷余一览表"), this), "edtTitle");
    edtTitle->setFixedWidth(260);
    chkZero =
        Named(new QCheckBox(QStringLiteral("为０的单元格显示为空[  此选项将导致导出速度略微变慢 ]"),
                            this),
              "chkZero");
    Label4 = Named(new QLabel(QStringLiteral("表头格式："), this), "Label4");
    rdoGrpGS = MakeRadioBox(this, "rdoGrpGS", &formats_);
    rdoGrpGS->setFixedWidth(300);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label5 = Named(new QLabel(QStringLiteral("数量或外币"), Panel1), "Label5");
    rdoGrpSW = MakeRadioBox(Panel1, "rdoGrpSW", &qtyOrForeign_);
    Label2 = Named(new QLabel(QStringLiteral("数量/外币小数位数："), Panel1), "Label2");
    edtDot_SL = Named(new QLineEdit(QStringLiteral("2"), Panel1), "edtDot_SL");
    Label6 = Named(new QLabel(QStringLiteral("单价/汇率小数位数："), Panel1), "Label6");
    edtDot_DJ = Named(new QLineEdit(QStringLiteral("4"), Panel1), "edtDot_DJ");
    for (QLineEdit* edit : {edtDot_SL, edtDot_DJ}) {
        edit->setFixedWidth(36);
        KeyFilter::InstallNumber(edit, kNumPositiveInteger, 0);
    }
    auto* p1 = new QGridLayout(Panel1);
    p1->setContentsMargins(6, 2, 6, 2);
    p1->setVerticalSpacing(2);
    p1->addWidget(Label5, 0, 0);
    p1->addWidget(rdoGrpSW, 0, 1, 1, 3);
    p1->addWidget(Label2, 1, 0);
    p1->addWidget(edtDot_SL, 1, 1);
    p1->addWidget(Label6, 1, 2);
    p1->addWidget(edtDot_DJ, 1, 3);

    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(BookFont(12));
    Memo1->setFocusPolicy(Qt::NoFocus);

    btnYes = Named(new QPushButton(QStringLiteral("确定"), this), "btnYes");
    btnNO = Named(new QPushButton(QStringLiteral("取消"), this), "btnNO");
    for (QPushButton* b : {btnYes, btnNO}) {
        b->setAutoDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(edtTitle);
    top->addSpacing(16);
    top->addWidget(chkZero);
    top->addStretch();
    auto* formats = new QHBoxLayout;
    formats->addWidget(Label4, 0, Qt::AlignTop);
    formats->addWidget(rdoGrpGS);
    formats->addStretch();
    formats->addWidget(Panel1);
    // The sample takes the width it needs for 格式三 with the buttons beside it.
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNO);
    auto* sample = new QHBoxLayout;
    sample->addWidget(Memo1, 1);
    sample->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(formats);
    layout->addLayout(sample, 1);
    setFixedSize(773, 241);
}

void TfrmScJdy2Set::WireForm() {
    connect(formats_, &QButtonGroup::idClicked, this, [this] { rdoGrpGSClick(); });
    connect(qtyOrForeign_, &QButtonGroup::idClicked, this, [this] { rdoGrpSWClick(); });
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
    for (QLineEdit* edit : {edtTitle, edtDot_SL, edtDot_DJ}) {
        edit->installEventFilter(this);
    }
}

void TfrmScJdy2Set::SetRequest(const JdySetRequest& request) {
    request_ = request;
}

JdySetResult TfrmScJdy2Set::TakeResult() const {
    JdySetResult result;
    result.ok = JdySetOK == 1;
    result.format = Format();
    result.foreign = QtyOrForeign() == 1;
    auto decimals = [](const QLineEdit* edit, int fallback) {
        bool ok = false;
        const int n = edit->text().trimmed().toInt(&ok);
        return ok && n >= JdySet::kLeastDecimals && n <= JdySet::kMostDecimals ? n : fallback;
    };
    result.qtyDecimals = decimals(edtDot_SL, 2);
    result.priceDecimals = decimals(edtDot_DJ, 4);
    result.title = edtTitle->text();
    result.zeroEmpty = chkZero->isChecked();
    return result;
}

int TfrmScJdy2Set::Format() const {
    return formats_->checkedId() + 1;
}

void TfrmScJdy2Set::ClickFormat(int format) {
    if (QAbstractButton* button = formats_->button(format - 1)) {
        button->click();
    }
}

int TfrmScJdy2Set::QtyOrForeign() const {
    return qtyOrForeign_->checkedId();
}

void TfrmScJdy2Set::ClickQtyOrForeign(int index) {
    if (QAbstractButton* button = qtyOrForeign_->button(index)) {
        button->click();
    }
}

void TfrmScJdy2Set::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmScJdy2Set::FormShow() {
    JdySetOK = 0;
    Panel1->setVisible(JdySet::QuantitySettingsShown(request_));
    SetRadioItems(rdoGrpGS, formats_, JdySet::FormatNames(request_), 3);
    formats_->button(JdySet::DefaultFormat(request_) - 1)->setChecked(true);
    ShowJdyFormatSample();
    edtTitle->setFocus();
}

void TfrmScJdy2Set::rdoGrpGSClick() {
    ShowJdyFormatSample();
}

void TfrmScJdy2Set::rdoGrpSWClick() {
    ShowJdyFormatSample();
}

void TfrmScJdy2Set::ShowJdyFormatSample() {
    const int format = Format();
    Memo1->setHorizontalScrollBarPolicy(
        JdySet::SampleScrollsSideways(format) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(JdySet::Sample(format, request_.sortFz, QtyOrForeign() == 1).join(u'\n'));
}

bool TfrmScJdy2Set::CheckDecimals(QLineEdit* edit) {
    if (CheckNumRange(JdySet::kDecimalsCaption, edit->text(), JdySet::kLeastDecimals,
                      JdySet::kMostDecimals)) {
        return true;
    }
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    return false;
}

void TfrmScJdy2Set::btnYesClick() {
    // Decimals out of range never pass, even when the click came before the edit was left.
    if (Panel1->isVisibleTo(this) && (!CheckDecimals(edtDot_SL) || !CheckDecimals(edtDot_DJ))) {
        return;
    }
    JdySetOK = 1;
    accept();
}

void TfrmScJdy2Set::btnNOClick() {
    reject();
}

void TfrmScJdy2Set::reject() {
    // 取消, Escape and the title bar's close button: each showing answers for itself.
    JdySetOK = 0;
    QDialog::reject();
}

bool TfrmScJdy2Set::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();  // Enter moves on, as Tab does
            return true;
        }
    } else if (LeavesField(event) && edit != edtTitle && isVisible()) {
        // Another window coming to the front is no leaving of the field.
        CheckDecimals(edit);
    }
    return QDialog::eventFilter(watched, event);
}
