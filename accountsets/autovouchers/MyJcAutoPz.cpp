#include "accountsets/autovouchers/MyJcAutoPz.h"

#include <optional>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accountsets/autovouchers/AutoPzRequests.h"
#include "accountsets/autovouchers/JcAutoPzCore.h"
#include "accountsets/widgets/GridRowDragUi.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/app/ZtChooserCore.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

using namespace AccountSetWidgets;

namespace {

const QString kChooseZt = QStringLiteral("请先选择一个账套！");

}  // namespace

void RegisterAutoPzWindow() {
    RegisterCommandWindow(
        AutoPzWindows::kJcAutoPz,
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmJcAutoPz>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmJcAutoPz&>(window).ZtCount(); },
            .prepare = {},
            .result = {},
        });
}

TfrmJcAutoPz::TfrmJcAutoPz(QWidget* parent) : QDialog(parent) {
    BuildForm();
    WireForm();

    SetAutoPzSortMode(true);
    InitAutoPzGrid();
    FillZtComboBox(ztList_, cmbZT, false);
    cmbZT->setCurrentIndex(-1);
}

// Layout: the title, the chooser, the list with its row drag, the explanation and the buttons.
void TfrmJcAutoPz::BuildForm() {
    setObjectName(QStringLiteral("frmJcAutoPz"));
    setWindowTitle(QStringLiteral("期末自动生成凭证的设置"));
    resize(1080, 700);

    lblTitle = new QLabel(QStringLiteral("期末自动生成凭证的设置"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(20, 8, 1040, 36);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(22);
    font.setBold(true);
    lblTitle->setFont(font);

    lblZT = new QLabel(QStringLiteral("选择账套："), this);
    lblZT->setObjectName(QStringLiteral("lblZT"));
    lblZT->setGeometry(20, 52, 80, 28);
    cmbZT = new QComboBox(this);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    cmbZT->setGeometry(100, 52, 300, 28);
    QPalette face = cmbZT->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    cmbZT->setPalette(face);

    StrGrd_mc = new StringGrid(this);
    StrGrd_mc->setObjectName(QStringLiteral("StrGrd_mc"));
    StrGrd_mc->setGeometry(20, 90, 1040, 380);
    StrGrd_mc->SetEditing(false);
    StrGrd_mc->setSelectionMode(QAbstractItemView::SingleSelection);
    // The current cell is drawn in the button-face colour with the window-text colour.
    QPalette cellColours = StrGrd_mc->palette();
    cellColours.setColor(QPalette::Highlight, cellColours.color(QPalette::Button));
    cellColours.setColor(QPalette::HighlightedText, cellColours.color(QPalette::WindowText));
    StrGrd_mc->setPalette(cellColours);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(20, 480, 1040, 150);
    Memo1->setReadOnly(true);
    QPalette olive = Memo1->palette();
    olive.setColor(QPalette::Text, QColor(128, 128, 0));
    Memo1->setPalette(olive);
    Memo1->setPlainText(QStringList{
        QStringLiteral("△说明："), QString(),
        QStringLiteral(
            "　①凡在这里设置好的，将在结账[即：基础设置－－期末处理]时自动生成这些凭证，这些凭证就不需要手工录入了。"),
        QString(), QStringLiteral("　②在这里，可以增加以下类别的自动生成的凭证："),
        QStringLiteral(
            "　  1)各种结转的凭证，如：收支转本年利润、本年利润转利润分配、......等等；"),
        QStringLiteral(
            "　　2)计算各类税费的凭证，如：计算营业税、所得税、城建税、教育费附加、......等等；"),
        QStringLiteral("　　3)结转商品销售成本的凭证，如：借：主营业务成本　　贷：库存商品；"),
        QStringLiteral("　　  ......等等")}
                            .join(QLatin1Char('\n')));

    const int y = 645;
    btnAdd = MakeButton(this, "btnAdd", QStringLiteral("增加"), QRect(20, y, 100, 34));
    btnDel = MakeButton(this, "btnDel", QStringLiteral("删除"), QRect(130, y, 100, 34));
    btnModi = MakeButton(this, "btnModi", QStringLiteral("查看、修改"), QRect(240, y, 120, 34));
    btnSort = MakeButton(this, "btnSort", QStringLiteral("排序"), QRect(370, y, 100, 34));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(960, y, 100, 34));
    btnSort_save =
        MakeButton(this, "btnSort_save", QStringLiteral("保存排序"), QRect(20, y, 120, 34));
    btnSort_cancel =
        MakeButton(this, "btnSort_cancel", QStringLiteral("取消排序"), QRect(150, y, 120, 34));

    rowDrag = new GridRowDragUi(StrGrd_mc, 0, [this] {
        if (!sortMode_) {
            SetAutoPzSortMode(false);
        }
    });
}

// Wiring: the handlers.
void TfrmJcAutoPz::WireForm() {
    connect(cmbZT, &QComboBox::activated, this, [this](int) { cmbZTSelect(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmJcAutoPz::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmJcAutoPz::btnDelClick);
    connect(btnModi, &QPushButton::clicked, this, &TfrmJcAutoPz::btnModiClick);
    connect(btnSort, &QPushButton::clicked, this, &TfrmJcAutoPz::btnSortClick);
    connect(btnSort_save, &QPushButton::clicked, this, &TfrmJcAutoPz::btnSort_saveClick);
    connect(btnSort_cancel, &QPushButton::clicked, this, &TfrmJcAutoPz::btnSort_cancelClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(StrGrd_mc, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { btnModi->click(); });
}

TfrmJcAutoPz::~TfrmJcAutoPz() {
    CloseQuery(ztList_);
    CloseQuery(defs_);
}

int TfrmJcAutoPz::ZtCount() const {
    return ztList_ ? ztList_->RecordCount() : 0;
}

void TfrmJcAutoPz::closeEvent(QCloseEvent* event) {
    CloseQuery(ztList_);
    CloseQuery(defs_);
    QDialog::closeEvent(event);
}

void TfrmJcAutoPz::InitAutoPzGrid() {
    const QStringList titles = AutoPzGridTitles();
    const std::vector<int> widths = AutoPzGridWidths();
    StrGrd_mc->SetColCount(static_cast<int>(titles.size()));
    if (StrGrd_mc->RowCount() < 2) {
        StrGrd_mc->SetRowCount(2);
    }
    StrGrd_mc->SetFixedRows(1);
    StrGrd_mc->SetRows(0, titles);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        StrGrd_mc->SetColWidths(c, widths[c]);
        StrGrd_mc->setColumnHidden(c, widths[c] < 0);
        StrGrd_mc->SetColAlignment(c, (c == 1 || c == 2) ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    StrGrd_mc->SetDefaultRowHeight(30);
    for (int r = 1; r < StrGrd_mc->RowCount(); ++r) {
        if (StrGrd_mc->Cells(1, r).isEmpty()) {
            StrGrd_mc->SetCells(0, r, QString::number(r));
        }
    }
}

void TfrmJcAutoPz::ClearAutoPzGrid() {
    StrGrd_mc->SetRowCount(2);
    for (int c = 1; c < StrGrd_mc->ColCount(); ++c) {
        StrGrd_mc->SetCells(c, 1, QString());
    }
}

void TfrmJcAutoPz::OpenAutoPzQuery() {
    if (dbFile_.isEmpty() || cmbZT->currentIndex() < 0) {
        return;
    }
    if (!OpenQuery(defs_, dbFile_, kAutoPzMcSql)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), defs_->ErrorText()));
        CloseQuery(defs_);
    }
}

void TfrmJcAutoPz::FillAutoPzGrid() {
    if (!defs_) {
        return;
    }
    StrGrd_mc->setUpdatesEnabled(false);
    StrGrd_mc->SetRowCount(2);
    for (int c = 0; c < StrGrd_mc->ColCount(); ++c) {
        StrGrd_mc->SetCells(c, 1, QString());
    }
    const int rows = defs_->RecordCount();
    StrGrd_mc->SetRowCount(std::max(2, rows + 1));
    for (int n = 1; n <= rows; ++n) {
        StrGrd_mc->SetRows(n, AutoPzGridRow(ReadAutoPzRecord(defs_->RecordAt(n))));
    }
    StrGrd_mc->setUpdatesEnabled(true);
}

void TfrmJcAutoPz::Reload() {
    OpenAutoPzQuery();
    ClearAutoPzGrid();
    InitAutoPzGrid();
    FillAutoPzGrid();
}

void TfrmJcAutoPz::SetAutoPzSortMode(bool normal) {
    sortMode_ = !normal;
    for (QWidget* w : {static_cast<QWidget*>(cmbZT), static_cast<QWidget*>(btnAdd),
                       static_cast<QWidget*>(btnDel), static_cast<QWidget*>(btnModi),
                       static_cast<QWidget*>(btnSort), static_cast<QWidget*>(btnClose)}) {
        w->setVisible(normal);
    }
    btnSort_save->setVisible(!normal);
    btnSort_cancel->setVisible(!normal);
}

void TfrmJcAutoPz::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !ztList_) {
        return;
    }
    const QString name = cmbZT->currentText().trimmed();
    if (!LocateSetByName(*ztList_, name)) {
        return;
    }
    dbFile_ = ztList_->AsString(QStringLiteral("dbname")).trimmed();
    ztName_ = ztList_->AsString(QStringLiteral("mc")).trimmed();
    if (!ZtDbExists(dbFile_, true)) {
        dbFile_.clear();
        CloseQuery(defs_);
    }
    Reload();
}

bool TfrmJcAutoPz::HaveZt() {
    if (dbFile_.isEmpty() || cmbZT->currentIndex() < 0 || !defs_) {
        ShowInformation(kChooseZt);
        return false;
    }
    return true;
}

void TfrmJcAutoPz::SelectBh(int bh) {
    for (int r = 1; r < StrGrd_mc->RowCount(); ++r) {
        if (StrGrd_mc->Cells(6, r) == QString::number(bh)) {
            StrGrd_mc->setCurrentCell(r, 1);
            return;
        }
    }
}

void TfrmJcAutoPz::RunEditor(int mode, int bh) {
    QString error;
    JcAutoPzSetRequest request;
    request.mode = mode;
    request.bh = mode == 0 ? -1 : bh;
    request.dbFile = dbFile_;
    request.ztName = ztName_;
    request.kjdmWidth = GetMaxKjdmLen(dbFile_, 1, &error) + 1;
    for (int n = 1; n <= defs_->RecordCount(); ++n) {
        request.defs.push_back(ReadAutoPzRecord(defs_->RecordAt(n)));
    }
    const std::optional<JcAutoPzSetResult> result = RunCommandWindowFor<JcAutoPzSetResult>(
        AutoPzWindows::kJcAutoPzSet, request,
        mode == 0 ? QStringLiteral("期末自动生成凭证的设置【增加】")
                  : QStringLiteral("期末自动生成凭证的设置【修改】"));
    if (result && result->saved) {
        Reload();
        SelectBh(result->bh);
    }
}

void TfrmJcAutoPz::btnAddClick() {
    if (!HasRight(40, 41) || !HaveZt()) {
        return;
    }
    RunEditor(0, -1);
}

void TfrmJcAutoPz::btnModiClick() {
    if (!HasRight(40, 41) || !HaveZt()) {
        return;
    }
    const int row = StrGrd_mc->Row();
    if (row < 1 || StrGrd_mc->Cells(1, row).trimmed().isEmpty()) {
        return;
    }
    const int bh = StrGrd_mc->Cells(6, row).toInt();
    if (!defs_->Locate(QStringLiteral("bh"), bh)) {
        return;
    }
    RunEditor(2, bh);
}

void TfrmJcAutoPz::btnDelClick() {
    if (!HasRight(40, 42) || !HaveZt()) {
        return;
    }
    const int row = StrGrd_mc->Row();
    if (row < 1 || StrGrd_mc->Cells(1, row).trimmed().isEmpty()) {
        return;
    }
    if (!AskYesNo(QStringLiteral("确实要删除该项吗？\r\n\r\n") + QStringLiteral("【") +
                  StrGrd_mc->Cells(2, row) + QStringLiteral("】"))) {
        return;
    }
    const int bh = StrGrd_mc->Cells(6, row).toInt();
    QString error;
    if (!DeleteAutoPzDef(dbFile_, bh, &error)) {
        ShowError(DbFailureText(QStringLiteral("删除失败！"), error));
        Reload();
        return;
    }
    Reload();
    ShowInformation(QStringLiteral("删除成功！"));
}

void TfrmJcAutoPz::btnSortClick() {
    if (!HaveZt()) {
        return;
    }
    SetAutoPzSortMode(false);
    ShowInformation(QStringLiteral("鼠标按住[生成顺序]列的某行，\r\n并将其拖到适当位置即可排序。"));
}

void TfrmJcAutoPz::btnSort_saveClick() {
    std::vector<int> bhs;
    for (int r = 1; r < StrGrd_mc->RowCount(); ++r) {
        if (!StrGrd_mc->Cells(6, r).trimmed().isEmpty()) {
            bhs.push_back(StrGrd_mc->Cells(6, r).toInt());
        }
    }
    QString error;
    const bool saved = dbFile_.isEmpty() || SaveAutoPzOrder(dbFile_, bhs, &error);
    SetAutoPzSortMode(true);
    Reload();
    if (!saved) {
        ShowError(DbFailureText(QStringLiteral("排序保存失败！"), error));
        return;
    }
    ShowInformation(QStringLiteral("新的排序已生效。"));
}

void TfrmJcAutoPz::btnSort_cancelClick() {
    SetAutoPzSortMode(true);
    Reload();
    ShowInformation(QStringLiteral("排序已取消，恢复到了原来状态。"));
}
