#include "exchange/format/MyExpFormat2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"

namespace {

template <class W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

const QString kYes = QStringLiteral("是");

}  // namespace

TfrmExpFormat2::TfrmExpFormat2(const ExpFormatRequest&, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExpFormat2"));
    setWindowTitle(QStringLiteral("导出格式设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    iniName_ = GetCwIniName();
    BuildForm();
    SetExpFormatDefaults();
}

void TfrmExpFormat2::BuildForm() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    const QStringList heads = {QStringLiteral("凭证"), QStringLiteral("总账"),
                               QStringLiteral("明细账[三栏]"), QStringLiteral("明细账[数量]"),
                               QStringLiteral("日记账")};
    for (int i = 0; i < heads.size(); ++i) {
        auto* head = new QLabel(heads.at(i), this);
        head->setAlignment(Qt::AlignCenter);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grid->addWidget(head, 0, 1 + i);
    }
    int row = BuildPageRows(grid, 1);
    BuildVoucherRows(grid, row);

    btnSavePara =
        Named(new QPushButton(QStringLiteral("保存设置"), this), QStringLiteral("btnSavePara"));
    btnDefault =
        Named(new QPushButton(QStringLiteral("恢复默认"), this), QStringLiteral("btnDefault"));
    btnYES = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("btnYES"));
    btnNO = Named(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("btnNO"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnSavePara, btnDefault, btnYES, btnNO}) {
        b->setAutoDefault(true);  // Enter presses the focused button
        b->setMinimumWidth(90);
        buttons->addWidget(b);
        buttons->addSpacing(12);
    }
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addSpacing(10);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    WireForm();
}

QCheckBox* TfrmExpFormat2::AddCheck(QGridLayout* grid, int row, const QString& key, int col) {
    auto* box = Named(new QCheckBox(kYes, this), QStringLiteral("chk") + key);
    checks_[key] = box;
    grid->addWidget(box, row, col);
    return box;
}

QLineEdit* TfrmExpFormat2::AddEdit(QGridLayout* grid, int row, const QString& key, int col) {
    auto* field = Named(new QLineEdit(this), QStringLiteral("edt") + key);
    field->setMaximumWidth(90);
    edits_[key] = field;
    grid->addWidget(field, row, col);
    return field;
}

// The page and the font of every book, from `row`; the row after them.
int TfrmExpFormat2::BuildPageRows(QGridLayout* grid, int row) {
    const QStringList& suffixes = ExpFormatKeys::Suffixes();
    auto caption = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row, 0); };
    // 纸张类型
    caption(QStringLiteral("纸张类型"));
    for (int i = 0; i < suffixes.size(); ++i) {
        const QString key = QStringLiteral("PaPER") + suffixes.at(i);
        auto* box = Named(new QComboBox(this), QStringLiteral("cmbPaper") + suffixes.at(i));
        box->setEditable(true);
        box->addItems(i == 0 ? QStringList{QStringLiteral("A4"), QStringLiteral("凭证纸"),
                                           QStringLiteral("[不设置]")}
                             : QStringList{QStringLiteral("A4"), QStringLiteral("A3"),
                                           QStringLiteral("A5"), QStringLiteral("B4"),
                                           QStringLiteral("B5"), QStringLiteral("[不设置]")});
        combos_[key] = box;
        grid->addWidget(box, row, 1 + i);
    }
    ++row;
    const std::pair<QString, QString> switchRows[] = {
        {QStringLiteral("PageOrient"), QStringLiteral("纸张横向打印[不选则：纵向]")},
        {QStringLiteral("PageCenterH"), QStringLiteral("页面水平居中")},
        {QStringLiteral("PageCenterV"), QStringLiteral("页面垂直居中")}};
    for (const auto& [prefix, text] : switchRows) {
        caption(text);
        for (int i = 0; i < suffixes.size(); ++i) {
            AddCheck(grid, row, prefix + suffixes.at(i), 1 + i);
        }
        ++row;
    }
    caption(QStringLiteral("字体名称"));
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < suffixes.size(); ++i) {
        const QString key = QStringLiteral("FontName") + suffixes.at(i);
        auto* box = Named(new QComboBox(this), QStringLiteral("cmbFontName") + suffixes.at(i));
        box->setEditable(true);
        box->addItems(families);
        box->setMaximumWidth(140);
        combos_[key] = box;
        grid->addWidget(box, row, 1 + i);
    }
    ++row;
    caption(QStringLiteral("字体大小"));
    for (int i = 0; i < suffixes.size(); ++i) {
        AddEdit(grid, row, QStringLiteral("FontSize") + suffixes.at(i), 1 + i);
    }
    ++row;
    caption(QStringLiteral("每行行高[Excel单位]"));
    for (int i = 1; i < suffixes.size(); ++i) {
        AddEdit(grid, row, QStringLiteral("RowHeight") + suffixes.at(i), 1 + i);
    }
    return row + 1;
}

// The figures' decimals and the voucher workbook's own settings, from `row`.
void TfrmExpFormat2::BuildVoucherRows(QGridLayout* grid, int row) {
    auto caption = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row, 0); };
    caption(QStringLiteral("是否导出【单价[汇率]】栏"));
    AddCheck(grid, row, QStringLiteral("DJCol_MX_SL"), 4);
    ++row;
    caption(QStringLiteral("数量[外币]的小数位数"));
    AddEdit(grid, row, QStringLiteral("DotSL_PZ"), 1);
    AddEdit(grid, row, QStringLiteral("DotSL_MX_SL"), 4);
    ++row;
    caption(QStringLiteral("单价[汇率]的小数位数"));
    AddEdit(grid, row, QStringLiteral("DotDJ_MX_SL"), 4);
    ++row;
    caption(QStringLiteral("每张纸张容纳几页凭证"));
    AddEdit(grid, row, QStringLiteral("ShtsPerPg_PZ"), 1);
    auto* pageNote = new QLabel(
        QStringLiteral("←注：将该处设置为 1，则每一页凭证独立一张纸，可适用于任意凭证纸。"), this);
    grid->addWidget(pageNote, row, 2, 1, 4);
    ++row;
    caption(QStringLiteral("每张凭证几行"));
    AddEdit(grid, row, QStringLiteral("LnsPerSht_PZ"), 1);
    ++row;
    caption(QStringLiteral("导出科目代码栏"));
    AddCheck(grid, row, QStringLiteral("CodeCol_PZ"), 1);
    chkAddTo12LJ =
        Named(new QCheckBox(QStringLiteral("账簿的数据不足12个月时，补足累计行至12个月"), this),
              QStringLiteral("chkAddTo12LJ"));
    checks_[QStringLiteral("AddTo12LJ")] = chkAddTo12LJ;
    grid->addWidget(chkAddTo12LJ, row, 2, 1, 4);
    ++row;
    caption(QStringLiteral("导出辅助科目栏"));
    AddCheck(grid, row, QStringLiteral("FzCol_PZ"), 1);
    chkNO_Fjs = Named(new QCheckBox(QStringLiteral("不导出 [附件数] 列"), this),
                      QStringLiteral("chkNO_Fjs"));
    checks_[QStringLiteral("NO_Fjs")] = chkNO_Fjs;
    grid->addWidget(chkNO_Fjs, row, 2, 1, 4);
    ++row;
    caption(QStringLiteral("导出数量外币栏"));
    AddCheck(grid, row, QStringLiteral("SLCol_PZ"), 1);
    ++row;
    caption(QStringLiteral("会计科目与摘要相同的合并一行"));
    AddCheck(grid, row, QStringLiteral("Merge_PZ"), 1);
    lblMergeMemo = Named(
        new QLabel(
            QStringLiteral(
                "←注：最后这个选项如果和【导出辅助科目栏】同时选【是】，那么导出来的凭证的【辅助科目】栏将不会显示内容（因为会计科目被合并了）。"),
            this),
        QStringLiteral("lblMergeMemo"));
    lblMergeMemo->setWordWrap(true);
    lblMergeMemo->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    grid->addWidget(lblMergeMemo, row, 2, 1, 4);
}

void TfrmExpFormat2::WireForm() {
    for (const ExpFieldCheck& fieldCheck : ExpFieldChecks()) {
        QLineEdit* field = edits_.at(fieldCheck.key);
        fieldChecks_.emplace(field, fieldCheck);
        KeyFilter::InstallNumber(field, fieldCheck.filterKind, fieldCheck.maxDecimals);
        field->installEventFilter(this);
    }
    for (auto& [key, box] : combos_) {
        box->installEventFilter(this);
    }
    for (auto& [key, box] : checks_) {
        box->installEventFilter(this);
    }
    connect(checks_.at(QStringLiteral("FzCol_PZ")), &QCheckBox::toggled, this,
            [this] { UpdateMergeMemo(); });
    connect(checks_.at(QStringLiteral("Merge_PZ")), &QCheckBox::toggled, this,
            [this] { UpdateMergeMemo(); });
    connect(btnSavePara, &QPushButton::clicked, this, [this] { SaveExpFormatFromForm(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { SetExpFormatDefaults(); });
    connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
    connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
}

ExpFormatTexts TfrmExpFormat2::Texts() const {
    ExpFormatTexts texts;
    for (const auto& [key, box] : combos_) {
        texts[key] = box->currentText();
    }
    for (const auto& [key, box] : checks_) {
        texts[key] = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    for (const auto& [key, field] : edits_) {
        texts[key] = field->text();
    }
    return texts;
}

void TfrmExpFormat2::SetTexts(const ExpFormatTexts& texts) {
    for (const auto& [key, value] : texts) {
        if (const auto c = combos_.find(key); c != combos_.end()) {
            c->second->setCurrentText(value);
        } else if (const auto b = checks_.find(key); b != checks_.end()) {
            b->second->setChecked(value == QLatin1String("1"));
        } else if (const auto e = edits_.find(key); e != edits_.end()) {
            e->second->setText(value);
        }
    }
    UpdateMergeMemo();
}

void TfrmExpFormat2::SetExpFormatDefaults() {
    SetTexts(DefaultExpFormatTexts(ExpFormatDefaults::Window));
}

void TfrmExpFormat2::LoadExpFormatToForm() {
    if (CwIniExists(false)) {
        SetTexts(ReadExpFormatTexts(iniName_, ExpFormatDefaults::Window));
    }
    UpdateMergeMemo();
}

void TfrmExpFormat2::SaveExpFormatFromForm() {
    if (!CwIniExists(false)) {
        return;
    }
    QString error;
    if (!WriteExpFormatTexts(iniName_, Texts(), &error)) {
        ShowError(error);
        return;
    }
    ShowInformation(QStringLiteral("保存完毕！"));
}

void TfrmExpFormat2::UpdateMergeMemo() {
    lblMergeMemo->setVisible(checks_.at(QStringLiteral("FzCol_PZ"))->isChecked() &&
                             checks_.at(QStringLiteral("Merge_PZ"))->isChecked());
}

bool TfrmExpFormat2::CheckField(QLineEdit* edit) {
    const auto it = fieldChecks_.find(edit);
    if (it == fieldChecks_.end()) {
        return true;
    }
    const ExpFieldCheck& check = it->second;
    if (CheckNumRange(check.caption, edit->text(), check.low, check.high)) {
        return true;
    }
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        edit->selectAll();
    });
    return false;
}

void TfrmExpFormat2::btnYESClick() {
    // every field checked before anything is handed over: all or nothing
    const ExpFormatTexts texts = Texts();
    if (const std::optional<ExpFieldCheck> failing = FirstFailingField(texts)) {
        CheckField(edits_.at(failing->key));
        return;
    }
    result_.ok = true;
    result_.format = *ExpFormatFromWindowTexts(texts);
    accept();
}

void TfrmExpFormat2::btnNOClick() {
    result_.ok = false;
    reject();
}

void TfrmExpFormat2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        LoadExpFormatToForm();
    }
}

bool TfrmExpFormat2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();  // Enter moves on, as Tab does
            return true;
        }
    } else if (LeavesField(event)) {
        // another window coming to the front is no leaving of the field
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && isVisible()) {
            CheckField(edit);
        }
    }
    return QDialog::eventFilter(watched, event);
}
