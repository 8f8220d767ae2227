#include "core/dialogs/MyParams.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/dialogs/ParamsCore.h"
#include "core/platform/MyIme.h"

namespace {

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w, int h = 18) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

// The "●" that marks each group.
void Bullet(QWidget* parent, int y) {
    QLabel* bullet = Label(parent, QStringLiteral("●"), 12, y, 16);
    QPalette red = bullet->palette();
    red.setColor(QPalette::WindowText, QColor(0, 0, 160));
    bullet->setPalette(red);
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, w, 20);
    return box;
}

}  // namespace

TfrmParams::TfrmParams(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmParams"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("运行参数设置"));
    QFont font(QStringLiteral("Noto Serif CJK SC"));  // 宋体
    font.setPixelSize(13);
    setFont(font);
    setFixedSize(640, 560);

    int y = 14;
    Bullet(this, y);
    Label(this, QStringLiteral("报表所用电子表："), 30, y, 120);
    rdoXLS = new QRadioButton(QStringLiteral("Excel 优先"), this);
    rdoXLS->setObjectName(QStringLiteral("rdoXLS"));
    rdoXLS->setGeometry(160, y - 1, 110, 20);
    rdoWPS = new QRadioButton(QStringLiteral("WPS 优先"), this);
    rdoWPS->setObjectName(QStringLiteral("rdoWPS"));
    rdoWPS->setGeometry(290, y - 1, 110, 20);
    auto* group = new QButtonGroup(this);
    group->addButton(rdoXLS);
    group->addButton(rdoWPS);
    y += 24;
    Label(
        this,
        QStringLiteral(
            "注：当电脑中同时安装了 Office（Excel）、和 WPS 时，可能导致系统判断失误，如，提示："),
        30, y, 600);
    y += 20;
    Label(this,
          QStringLiteral("　　“未安装 Excel、WPS”，此时通过切换本处的优先项一般就可以消除该错误。"),
          30, y, 600);

    y += 34;
    Bullet(this, y);
    chkPZOrder =
        Check(this, "chkPZOrder", QStringLiteral("显示、打印、导出凭证时，分录内容的排序方法："),
              30, y - 1, 600);
    y += 22;
    lblPZOrder =
        Label(this, QStringLiteral("勾选，则按输入时的原始顺序排序；否则按先借后贷的顺序排序。"),
              50, y, 580);
    lblPZOrder->setObjectName(QStringLiteral("lblPZOrder"));

    y += 34;
    Bullet(this, y);
    Label(this, QStringLiteral("输入凭证时，在[摘要]处输入法自动变为："), 30, y, 290);
    cmbIME = new QComboBox(this);
    cmbIME->setObjectName(QStringLiteral("cmbIME"));
    cmbIME->setGeometry(320, y - 3, 280, 24);

    y += 36;
    Bullet(this, y);
    chkShowMultiJD = Check(this, "chkShowMultiJD", QStringLiteral("输入凭证时提示多借多贷的凭证"),
                           30, y - 1, 600);
    y += 22;
    lblMultiJD = Label(this, QString(), 50, y, 580, 76);
    lblMultiJD->setObjectName(QStringLiteral("lblMultiJD"));
    lblMultiJD->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    y += 88;
    Bullet(this, y);
    Label(this, QStringLiteral("在[日常业务]-[凭证检查]中："), 30, y, 300);
    y += 24;
    const struct {
        QCheckBox** box;
        const char* name;
        const char* text;
    } checks[] = {
        {&chkCheckKjkm_LbFx, "chkCheckKjkm_LbFx", "检测[会计科目]的类别与正常余额方向的一致性"},
        {&chkCheckQmjz_kjkm, "chkCheckQmjz_kjkm", "检测[期末自动结转凭证设置]中是否遗漏了科目"},
        {&chkCheckQmjz_order, "chkCheckQmjz_order", "检测[期末自动结转凭证设置]中顺序是否正确？"},
        {&chkCheckMultiJD, "chkCheckMultiJD", "检测多借多贷的凭证"},
        {&chkCheckQmjz_zy, "chkCheckQmjz_zy", "检测摘要是否为空？"},
        {&chkCheckSzkm_fx, "chkCheckSzkm_fx", "检测凭证中对收支科目记入的方向是否正确？"},
        {&chkCheckSzkm_jdph, "chkCheckSzkm_jdph", "检测收支科目结账后是否借贷相等？"},
        {&chkCheckSzkm_ye0, "chkCheckSzkm_ye0", "检测收支科目结账后是否还有余额？"},
    };
    for (const auto& check : checks) {
        *check.box = Check(this, check.name, QString::fromUtf8(check.text), 50, y, 560);
        y += 22;
    }

    btnConfirm = new QPushButton(QStringLiteral("确定"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setGeometry(380, 516, 100, 28);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(500, 516, 100, 28);
    connect(btnConfirm, &QPushButton::clicked, this, &TfrmParams::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmParams::btnCancelClick);

    // The values of cw.ini.
    cmbIME->addItems(ImeList());
    const RunParamsState state = ReadRunParams(GetCwIniName(), static_cast<int>(ImeList().size()));
    (state.excelFirst ? rdoXLS : rdoWPS)->setChecked(true);
    const QList<QCheckBox*> switches = Switches();
    for (int i = 0; i < switches.size(); ++i) {
        switches.at(i)->setChecked(state.switches[static_cast<std::size_t>(i)]);
    }
    cmbIME->setCurrentIndex(state.imeIndex);
    lblMultiJD->setText(QStringList{
        QStringLiteral("注：在本系统中，为了准确计算现金流量表，应尽量少用多借多贷。"),
        QStringLiteral("　　在凭证输入、及凭证检查时会对这些凭证进行提示，"),
        QStringLiteral("　　如果在这里屏蔽了它，则不会提示。"),
        QStringLiteral("　　存在多借多贷的凭证，仍然可以自动产生现金流量表。"),
    }
                            .join(u'\n'));

    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

QList<QCheckBox*> TfrmParams::Switches() const {
    // RunParamSwitchKeys: PZOrder, ShowMultiJD, CheckMultiJD, CheckKjkm_LbFx, CheckQmjz_kjkm,
    // CheckQmjz_order, CheckQmjz_zy, CheckSzkm_fx, CheckSzkm_jdph, CheckSzkm_ye0.
    return {chkPZOrder,        chkShowMultiJD,     chkCheckMultiJD, chkCheckKjkm_LbFx,
            chkCheckQmjz_kjkm, chkCheckQmjz_order, chkCheckQmjz_zy, chkCheckSzkm_fx,
            chkCheckSzkm_jdph, chkCheckSzkm_ye0};
}

void TfrmParams::btnConfirmClick() {
    RunParamsState state;
    state.excelFirst = rdoXLS->isChecked();
    const QList<QCheckBox*> switches = Switches();
    for (int i = 0; i < switches.size(); ++i) {
        state.switches[static_cast<std::size_t>(i)] = switches.at(i)->isChecked();
    }
    state.imeIndex = cmbIME->currentIndex();
    QString error;
    if (!WriteRunParams(GetCwIniName(), state, &error)) {
        // The settings were not saved: say so instead of closing as if they were.
        ShowError(QStringLiteral("运行参数无法保存到配置文件：") + error);
        return;
    }
    accept();
}

void TfrmParams::btnCancelClick() {
    reject();
}
