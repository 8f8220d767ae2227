#include "books/voucherlist/MyScPz1.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "books/ledgers/BookWindowCommon.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/CommandRegistry.h"
#include "core/app/FreePickers.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/WindowReadUi.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/workbook/GridExportWindow.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* Button(const QString& caption, QWidget* parent, const char* name) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

void PaintPanel(QWidget* panel, int grey) {
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(grey, grey, grey));
    panel->setPalette(pal);
}

// A title click whose sort failed: the list stays in the order it had.
const QString kSortFailed = QStringLiteral("排序没有完成，凭证一览表仍按原来的顺序显示！");

// A double click on a line whose fields are not shown.
const QString kDblClickBeingRead = QStringLiteral("这一行正在读取，读出后再双击可显示相关凭证！");
const QString kDblClickNotRead = QStringLiteral("这一行未能读出，无法显示相关凭证！");
const QString kDblClickGone = QStringLiteral("这一行已被删除，无法显示相关凭证！");

// The condition fields in the order Enter and Down move along (Up moves back).
constexpr const char* kPath[] = {"edtY1", "edtM1",  "edtM2",  "edtPzh1", "edtPzh2",
                                 "edtZY", "edtJF1", "edtJF2", "edtDF1",  "edtDF2"};

}  // namespace

TfrmScPz1::TfrmScPz1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScPz1"));
    setWindowTitle(ScPz1::kTitle);
    setFont(BookFont(13));
    BuildForm();
    WireForm();
    // The sets, paused ones included; none chosen.
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
}

TfrmScPz1::~TfrmScPz1() {
    CloseList();
}

int TfrmScPz1::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

bool TfrmScPz1::ListHoldsLines() const {
    return qryPzList && !qryPzList->IsEmpty();
}

// ---- layout ----

void TfrmScPz1::BuildForm() {
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    TabSheet1 = Named(BuildConditionsPage(), "TabSheet1");
    TabSheet2 = Named(BuildResultPage(), "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("    查询条件    "));
    PageControl1->addTab(TabSheet2, QStringLiteral("    查询结果    "));
    PageControl1->setCurrentWidget(TabSheet1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 1, 1);
    layout->addWidget(PageControl1);
    resize(980, 700);
    setMinimumSize(980, 700);
}

QWidget* TfrmScPz1::BuildConditionsPage() {
    auto* page = new QWidget;
    Panel1 = Named(new QLabel(QStringLiteral("请录入查询条件"), page), "Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setMinimumHeight(36);
    QFont big = font();
    big.setPixelSize(18);
    big.setBold(true);
    Panel1->setFont(big);
    PaintPanel(Panel1, 211);

    Panel2 = Named(new QFrame(page), "Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    PaintPanel(Panel2, 235);
    cmbZT = Named(new QComboBox(Panel2), "cmbZT");
    cmbZT->setMinimumWidth(220);
    lblJzYM = Named(new QLabel(Panel2), "lblJzYM");
    auto edit = [this](const char* name, int width) {
        auto* e = Named(new QLineEdit(Panel2), name);
        if (width > 0) {
            e->setFixedWidth(width);
        }
        return e;
    };
    edtY1 = edit("edtY1", 48);
    edtM1 = edit("edtM1", 30);
    edtM2 = edit("edtM2", 30);
    UpDownY1 = Named(new BookUpDown(edtY1, 1972, 3000, Panel2), "UpDownY1");
    UpDownM1 = Named(new BookUpDown(edtM1, 0, 12, Panel2), "UpDownM1");
    UpDownM2 = Named(new BookUpDown(edtM2, 0, 12, Panel2), "UpDownM2");
    UpDownY1->SetPosition(QDate::currentDate().year());
    UpDownM1->SetPosition(0);
    UpDownM2->SetPosition(12);
    edtPzh1 = edit("edtPzh1", 80);
    edtPzh2 = edit("edtPzh2", 80);
    edtZY = edit("edtZY", 360);
    edtKM = edit("edtKM", 360);
    btnKM = Button(QStringLiteral("..."), Panel2, "btnKM");
    btnKM->setFixedWidth(30);
    edtFZ = edit("edtFZ", 360);
    btnFZ = Button(QStringLiteral("..."), Panel2, "btnFZ");
    btnFZ->setFixedWidth(30);
    edtJF1 = edit("edtJF1", 140);
    edtJF2 = edit("edtJF2", 140);
    edtDF1 = edit("edtDF1", 140);
    edtDF2 = edit("edtDF2", 140);

    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(60, 24, 24, 24);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(22);
    auto caption = [this, grid](int row, const QString& text) {
        auto* label = new QLabel(text, Panel2);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
    };
    auto line = [grid](int row, const QList<QWidget*>& widgets) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        for (QWidget* w : widgets) {
            box->addWidget(w);
        }
        box->addStretch();
        grid->addLayout(box, row, 1);
    };
    auto text = [this](const QString& t) { return new QLabel(t, Panel2); };
    caption(0, QStringLiteral("选择账套："));
    line(0, {cmbZT, lblJzYM});
    caption(1, QStringLiteral("时间区段："));
    line(1, {edtY1, UpDownY1, text(QStringLiteral("年")), edtM1, UpDownM1,
             text(QStringLiteral("月至")), edtM2, UpDownM2, text(QStringLiteral("月"))});
    caption(2, QStringLiteral("凭证号："));
    line(2, {edtPzh1, text(QStringLiteral("至")), edtPzh2});
    caption(3, QStringLiteral("摘要中含有："));
    line(3, {edtZY});
    caption(4, QStringLiteral("会计科目名称中含有："));
    line(4, {edtKM, btnKM});
    caption(5, QStringLiteral("辅助科目名称中含有："));
    line(5, {edtFZ, btnFZ});
    caption(6, QStringLiteral("借方金额："));
    line(6, {edtJF1, text(QStringLiteral("至")), edtJF2});
    caption(7, QStringLiteral("贷方金额："));
    line(7, {edtDF1, text(QStringLiteral("至")), edtDF2});
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);

    Panel4 = Named(new QFrame(page), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    PaintPanel(Panel4, 211);
    btnQuery = Button(QStringLiteral("查询"), Panel4, "btnQuery");
    btnPrint = Button(QStringLiteral("打印凭证"), Panel4, "btnPrint");
    btnClose = Button(QStringLiteral("退出"), Panel4, "btnClose");
    auto* buttons = new QHBoxLayout(Panel4);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch();
    for (QPushButton* b : {btnQuery, btnPrint, btnClose}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
        buttons->addSpacing(24);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel4);
    return page;
}

QWidget* TfrmScPz1::BuildResultPage() {
    auto* page = new QWidget;
    auto bevel = [page](const char* name) {
        auto* line = Named(new QFrame(page), name);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    Panel6 = Named(new QFrame(page), "Panel6");
    Panel6->setFrameShape(QFrame::StyledPanel);
    auto* hint = new QLabel(QStringLiteral("　　○点击列头可排序，再次点击可反向排序"), Panel6);
    chkDspALL = Named(new QCheckBox(QStringLiteral("显示数量或外币数据"), Panel6), "chkDspALL");
    chkDspALL->setChecked(true);
    auto* p6 = new QHBoxLayout(Panel6);
    p6->setContentsMargins(2, 2, 10, 2);
    p6->addWidget(hint);
    p6->addStretch();
    p6->addWidget(chkDspALL);

    DBGrid1 = Named(new BookGridWidget(page), "DBGrid1");
    DBGrid1->setToolTip(
        QStringLiteral("双击显示相关凭证；\n\n右击某格子可将该格子内容复制到粘贴板"));
    DBGrid1->SetColCount(ScPz1::kColCount);
    DBGrid1->SetFixedCols(0);
    DBGrid1->hide();  // until the first query

    Panel8 = Named(new QFrame(page), "Panel8");
    Panel8->setFrameShape(QFrame::StyledPanel);
    lblQT1 = Named(new QLabel(Panel8), "lblQT1");
    auto* p8 = new QHBoxLayout(Panel8);
    p8->setContentsMargins(6, 2, 6, 2);
    p8->addWidget(lblQT1);
    p8->addStretch();
    Panel8->setMinimumHeight(26);

    Panel7 = Named(new QFrame(page), "Panel7");
    Panel7->setFrameShape(QFrame::StyledPanel);
    lblTotals = Named(new QLabel(Panel7), "lblTotals");
    btnToXls = Button(QStringLiteral("导出到Excel"), Panel7, "btnToXls");
    auto* p7 = new QHBoxLayout(Panel7);
    p7->setContentsMargins(6, 2, 1, 2);
    p7->addWidget(lblTotals);
    p7->addStretch();
    p7->addWidget(btnToXls);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 2, 10, 18);
    layout->setSpacing(2);
    layout->addWidget(bevel("Bevel3"));
    layout->addWidget(Panel6);
    layout->addWidget(DBGrid1, 1);
    layout->addStretch();  // holds the panels at the bottom while the grid is hidden
    layout->addWidget(Panel8);
    layout->addWidget(Panel7);
    layout->addWidget(bevel("Bevel4"));
    return page;
}

// ---- wiring ----

void TfrmScPz1::WireForm() {
    period_ = new BookPeriodUi(edtY1, edtM1, edtM2, this);
    period_->leastMonth = 0;
    KeyFilter::InstallByKind(edtPzh1, 3);
    KeyFilter::InstallByKind(edtPzh2, 3);
    for (QLineEdit* e : {edtJF1, edtJF2, edtDF1, edtDF2}) {
        KeyFilter::InstallNumber(e, 3, 2);
    }
    // Enter or Down moves along the path, Up back, at the key's release, the keys a fast hand
    // types before it going to the field moved to (in place of the period's own moves, which
    // take the same steps).
    for (const char* name : kPath) {
        QLineEdit* field = findChild<QLineEdit*>(QLatin1String(name));
        KeyMoves::OnRelease(field, KeyMoves::Keys::EnterUpDown,
                            [this, field](int key) { MoveAlongPath(field, key); });
    }
    connect(UpDownM2, &BookUpDown::MouseUp, this, [this] {
        if (!period_->Check(BookPeriodUi::Month2)) {
            edtM2->setFocus();
        }
    });
    connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
    connect(btnKM, &QPushButton::clicked, this, &TfrmScPz1::btnKMClick);
    connect(btnFZ, &QPushButton::clicked, this, &TfrmScPz1::btnFZClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmScPz1::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmScPz1::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnToXls, &QPushButton::clicked, this, &TfrmScPz1::btnToXlsClick);
    connect(chkDspALL, &QCheckBox::clicked, this, &TfrmScPz1::chkDspALLClick);

    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmScPz1::DBGrid1TitleClick);
    connect(DBGrid1, &BookGridWidget::CellDoubleClicked, this,
            [this](int, int row) { DBGrid1DblClick(row); });
    // The details follow the line the keyboard moves to, as they follow a click.
    connect(DBGrid1, &BookGridWidget::CurrentCellChanged, this, [this](int, int row) {
        if (ListHoldsLines()) {
            ShowLineDetails(row);
        }
    });
    DBGrid1->viewport()->installEventFilter(this);

    DBGrid1->cellAlignment = [](int col, int) -> Qt::Alignment {
        const bool number = col <= 4 || col == ScPz1::kColJfje || col == ScPz1::kColDfje ||
                            (col >= ScPz1::kColFirstFigure && col <= ScPz1::kColLastFigure);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    DBGrid1->cellFill = [this](int, int row) -> QColor {
        if (!ListHoldsLines() || !qryPzList->Held(row)) {
            return {};
        }
        const ScPz1::Rgb c = ScPz1::LineColour(qryPzList->ValueAt(row, isAutoField_).toString(),
                                               qryPzList->ValueAt(row, pzhField_).toLongLong());
        return QColor(c.r, c.g, c.b);
    };
    // While the lines are read, sorted or read for the workbook, nothing that changes what is read
    // takes action: the conditions, the buttons that read, the titles.
    reader_ =
        new WindowRead(this, {Panel2, btnQuery, btnPrint, DBGrid1->horizontalHeader(), btnToXls});
    // The lines' fields, a block at a time, as the grid shows them: nothing is held meanwhile.
    blockReader_ = new WindowRead(this, {});
    InitPzListGrid();
}

bool TfrmScPz1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        DBGrid1MouseUp(static_cast<QMouseEvent*>(event)->button());
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScPz1::MoveAlongPath(QObject* field, int key) {
    constexpr int count = static_cast<int>(std::size(kPath));
    for (int i = 0; i < count; ++i) {
        if (field->objectName() != QLatin1String(kPath[i])) {
            continue;
        }
        const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
        const int to = forward ? i + 1 : key == Qt::Key_Up ? i - 1 : -1;
        if (to >= 0 && to < count && to != i) {
            findChild<QLineEdit*>(QLatin1String(kPath[to]))->setFocus();
        }
        return;
    }
}

void TfrmScPz1::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    CloseList();
    FreePickers();
    (void)ReleaseSelect2();
    QDialog::closeEvent(event);
}

// ---- the set ----

bool TfrmScPz1::SetWithDatabase() const {
    return cmbZT->currentIndex() >= 0 && !SetInfo.dbFile.isEmpty();
}

void TfrmScPz1::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const std::optional<BookSetInfo> chosen = FindBookSet(*qryZtList, cmbZT->currentText());
    if (!chosen) {
        return;
    }
    SetInfo = *chosen;
    edtY1->setText(QString::number(SetInfo.jzYear));
    if (!ZtDbExists(SetInfo.dbFile, true)) {
        SetInfo.dbFile.clear();
    }
    lblJzYM->setText(BookSetMonthsText(SetInfo));
}

// ---- the pickers ----

void TfrmScPz1::btnKMClick() {
    if (!SetWithDatabase()) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return;
    }
    SelectKm2State().Requery = true;
    const SelectKm2Result chosen = RunSelectKm2({SetInfo.dbFile, cmbZT->currentText()});
    if (chosen.confirmed) {
        edtKM->setText(chosen.Text(QStringLiteral("mc")));
    } else {
        edtKM->clear();
    }
}

void TfrmScPz1::btnFZClick() {
    if (!SetWithDatabase()) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return;
    }
    Select2Request request;
    request.Key = QStringLiteral("other");
    request.ZtName = cmbZT->currentText();
    request.DbFile = SetInfo.dbFile;
    request.Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_all");
    request.SxField.clear();
    const Select2Result chosen = RunSelect2(request);
    if (chosen.confirmed) {
        edtFZ->setText(chosen.Text(QStringLiteral("mc")));
    } else {
        edtFZ->clear();
    }
}

// ---- the query ----

ScPz1::Conditions TfrmScPz1::TypedConditions() const {
    ScPz1::Conditions c;
    c.year = edtY1->text();
    c.month1 = edtM1->text();
    c.month2 = edtM2->text();
    c.pzh1 = edtPzh1->text();
    c.pzh2 = edtPzh2->text();
    c.zy = edtZY->text();
    c.km = edtKM->text();
    c.fz = edtFZ->text();
    c.jf1 = edtJF1->text();
    c.jf2 = edtJF2->text();
    c.df1 = edtDF1->text();
    c.df2 = edtDF2->text();
    return c;
}

void TfrmScPz1::btnQueryClick() {
    if (reader_->Running()) {
        return;
    }
    if (!SetWithDatabase()) {
        ShowInformation(QStringLiteral("请先选择账套！"));
        return;
    }
    (void)OpenPzListQuery();
}

void TfrmScPz1::RefuseNoNumber(ScPz1::Bound bound) {
    using ScPz1::Bound;
    const struct {
        Bound bound;
        QLineEdit* field;
        const char* caption;
    } fields[] = {
        {Bound::Month1, edtM1, "起始月"}, {Bound::Month2, edtM2, "终止月"},
        {Bound::Pzh1, edtPzh1, "凭证号"}, {Bound::Pzh2, edtPzh2, "凭证号"},
        {Bound::Jf1, edtJF1, "借方金额"}, {Bound::Jf2, edtJF2, "借方金额"},
        {Bound::Df1, edtDF1, "贷方金额"}, {Bound::Df2, edtDF2, "贷方金额"},
    };
    for (const auto& f : fields) {
        if (f.bound == bound) {
            ShowInformation(NotANumberMessage(QString::fromUtf8(f.caption)));
            PageControl1->setCurrentWidget(TabSheet1);
            f.field->setFocus();
            f.field->selectAll();
            return;
        }
    }
}

bool TfrmScPz1::OpenPzListQuery() {
    const QString pzOrder = IniReadString(GetCwIniName(), QStringLiteral("RunParams"),
                                          QStringLiteral("PZOrder"), QStringLiteral("0"));
    ScPz1::Bound noNumber = ScPz1::Bound::Month1;
    const std::optional<ScPz1::ListQuery> query =
        ScPz1::BuildListQuery(TypedConditions(), pzOrder, &noNumber);
    if (!query) {
        // A figure that is no number reads no list: it is refused, and the list shown stays with
        // its totals.
        RefuseNoNumber(noNumber);
        return false;
    }
    DBGrid1->show();
    // No lines are shown while the new ones are read, nor totals of lines no longer shown.
    CloseList();
    lblTotals->clear();
    lblQT1->clear();
    PzListWhere = query->where;
    // The set is taken before the read: the list keeps it whatever the chooser shows later.  The
    // read and the window share what is read: a window destroyed meanwhile leaves it to the read.
    struct ListRead {
        std::unique_ptr<ScPz1::LineList> list = std::make_unique<ScPz1::LineList>();
        QString reason;
        bool read = false;
    };
    auto read = std::make_shared<ListRead>();
    const BookSetInfo set = SetInfo;
    return reader_->Start(
        [read, dbFile = set.dbFile, query = *query] {
            read->read = read->list->Open(dbFile, query, &read->reason);
            if (read->read) {
                (void)read->list->ReadBlock(1);  // the first lines shown come with the list
            }
        },
        [this, read, set](const QString& failure) {
            // Only a window still open gets here: one closed meanwhile shows nothing of it.
            if (!failure.isEmpty() || !read->read) {
                ShowError(DbFailureText(QStringLiteral("凭证一览表没有查询出来！"),
                                        failure.isEmpty() ? read->reason : failure));
                return;  // no lines and no totals; the page stays as it was
            }
            ShowPzList(set, std::move(read->list));
        });
}

void TfrmScPz1::ShowPzList(const BookSetInfo& set, std::unique_ptr<ScPz1::LineList> list) {
    qryPzList = std::move(list);
    ListSet = set;
    ListSort = {};
    isAutoField_ = qryPzList->FieldIndex(QStringLiteral("IsAuto1"));
    pzhField_ = qryPzList->FieldIndex(QStringLiteral("pzh"));
    InitPzListGrid();
    DBGrid1->SetDataSource(ListRows());
    lblQT1->clear();
    SetRowHeights();
    lblTotals->setText(ScPz1::TotalsText(ScPz1::Sum(*qryPzList)));
    PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmScPz1::CloseList() {
    DBGrid1->SetDataSource(nullptr);  // the grid lets go of the rows before they are freed
    qryPzList.reset();
}

std::shared_ptr<const BookRowSource> TfrmScPz1::ListRows() {
    return ScPz1::RowSource(*qryPzList, [this](int recNo) { LineWanted(recNo); });
}

void TfrmScPz1::LineWanted(int recNo) {
    (qryPzList && qryPzList->Failed(recNo) ? failedLine_ : wantedLine_) = recNo;
    if (!blockQueued_) {
        // Started from the event loop, not from the paint that asked.
        blockQueued_ = true;
        QMetaObject::invokeMethod(this, &TfrmScPz1::ReadWantedBlock, Qt::QueuedConnection);
    }
}

void TfrmScPz1::ReadWantedBlock() {
    blockQueued_ = false;
    if (!qryPzList || blockReader_->Running() || sayingBlockFailure_) {
        return;  // the line is asked for again when the grid next paints
    }
    // A line not yet read first; else a line whose block failed, read again once the set can be
    // read at once (the lock that made it fail gone).
    std::optional<ScPz1::LineList::BlockRead> work = qryPzList->BlockWork(wantedLine_);
    if (!work) {
        work = qryPzList->BlockWorkAgain(failedLine_);
    }
    if (!work) {
        return;
    }
    auto read = std::make_shared<ScPz1::LineList::BlockRead>(std::move(*work));
    (void)blockReader_->Start([read] { read->Do(); },
                              [this, read](const QString& failure) { TakeBlock(read, failure); });
}

void TfrmScPz1::TakeBlock(const std::shared_ptr<ScPz1::LineList::BlockRead>& read,
                          const QString& failure) {
    // Only a window still open gets here; its list may have been read or sorted again meanwhile,
    // or be being read, and then the block is of other lines.
    if (!qryPzList) {
        return;
    }
    if (!failure.isEmpty()) {
        read->block.read = false;
        read->block.error = failure;
    }
    const int first = read->block.first + 1;
    const int count = static_cast<int>(read->block.numbers.size());
    const bool again = read->block.again;
    QString reason;
    const ScPz1::LineList::Taken taken = qryPzList->TakeBlock(std::move(*read), &reason);
    if (taken == ScPz1::LineList::Taken::Failed && again) {
        // Still not read (the set cannot be read yet): said before, and asked for again as the
        // grid next paints or scrolls, not at once (painting now would ask for it at once).
        return;
    }
    if (taken == ScPz1::LineList::Taken::Failed) {
        // Said once: the block's lines show that they were not read, and are not read again
        // until the list is read or sorted again.
        DBGrid1->viewport()->update();
        const QPointer<TfrmScPz1> alive(this);
        sayingBlockFailure_ = true;
        ShowError(DbFailureText(QStringLiteral("凭证一览表有一部分行没有读出来！"), reason));
        if (!alive) {
            return;
        }
        sayingBlockFailure_ = false;
    }
    if (taken == ScPz1::LineList::Taken::Kept && ListHoldsLines() && DBGrid1->Row() >= first &&
        DBGrid1->Row() < first + count) {
        ShowLineDetails(DBGrid1->Row());
    }
    // A line found gone is counted no more.
    lblTotals->setText(ScPz1::TotalsText(ScPz1::Sum(*qryPzList)));
    // The lines shown come as read; any still wanted are asked for as the grid paints.
    DBGrid1->viewport()->update();
}

void TfrmScPz1::InitPzListGrid() {
    const std::vector<ScPz1::Column>& columns = ScPz1::Columns();
    const QStringList figures = ScPz1::FigureTitles(false);
    for (int c = 0; c < ScPz1::kColCount; ++c) {
        const ScPz1::Column& col = columns[static_cast<size_t>(c)];
        DBGrid1->SetCells(c, 0, col.title);
        const bool shown = col.shown == ScPz1::Shown::Always ||
                           (col.shown == ScPz1::Shown::WithFigures && chkDspALL->isChecked());
        DBGrid1->SetColWidths(c, shown ? TitleWidth(col) : -1);
    }
    for (int c = ScPz1::kColFirstFigure; c <= ScPz1::kColLastFigure; ++c) {
        DBGrid1->SetCells(c, 0, figures[c - ScPz1::kColFirstFigure]);
        DBGrid1->SetColRole(c, BookColumnRole::Figure, 4);
    }
    // 摘要 and the names give way to the amounts.
    for (int c : {5, 7, 8}) {
        DBGrid1->SetColRole(c, BookColumnRole::Text);
    }
    DBGrid1->SetColRole(ScPz1::kColJfje, BookColumnRole::Amount);
    DBGrid1->SetColRole(ScPz1::kColDfje, BookColumnRole::Amount);
    SetRowHeights();
}

int TfrmScPz1::TitleWidth(const ScPz1::Column& column) const {
    // Never narrower than its title, so that no title is cut (会计科目代码 in this font).
    constexpr int kPadding = 10;
    return std::max(
        column.width,
        DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(column.title) + kPadding);
}

void TfrmScPz1::SetRowHeights() {
    // Only a height that differs is set: setting it lays the grid out again.
    if (DBGrid1->verticalHeader()->defaultSectionSize() != ScPz1::kRowHeight) {
        DBGrid1->SetDefaultRowHeight(ScPz1::kRowHeight);
    }
    if (DBGrid1->horizontalHeader()->height() != ScPz1::kRowHeight) {
        DBGrid1->horizontalHeader()->setFixedHeight(ScPz1::kRowHeight);
    }
}

// ---- the list ----

void TfrmScPz1::DBGrid1TitleClick(int col) {
    if (reader_->Running() || !ListHoldsLines() || col < 0 || col >= ScPz1::kColCount) {
        return;
    }
    const ScPz1::Sort next =
        ScPz1::NextSort(ListSort, ScPz1::Columns()[static_cast<size_t>(col)].field);
    // The work holds what it reads (the set, the statement, the lines' numbers); the list stays
    // shown, its lines read for painting, until the work gives it its new order.
    auto work = std::make_shared<ScPz1::LineList::Sorting>(
        qryPzList->SortWork(next.field, next.descending));
    work->firstShown = DBGrid1->TopRow();
    (void)reader_->Start(
        [work] { work->Do(); },
        [this, work, next](const QString& failure) {
            // Only a window still open, its list the one sorted, gets here.
            if (!qryPzList) {
                return;
            }
            QString reason = failure;
            if (failure.isEmpty() && qryPzList->TakeSort(std::move(*work), &reason)) {
                ShowSortedList(next);
                return;
            }
            ShowError(DbFailureText(kSortFailed, reason));
        });
}

void TfrmScPz1::ShowSortedList(const ScPz1::Sort& sort) {
    ListSort = sort;
    DBGrid1->SetDataSource(ListRows());
    // Lines changed since the query are shown as they are now, with their count and totals.
    lblTotals->setText(ScPz1::TotalsText(ScPz1::Sum(*qryPzList)));
    SetRowHeights();
}

void TfrmScPz1::DBGrid1MouseUp(Qt::MouseButton button) {
    if (!ListHoldsLines()) {
        return;
    }
    if (button == Qt::RightButton && qryPzList->Held(DBGrid1->Row()) &&
        !qryPzList->Gone(DBGrid1->Row())) {
        CopyCellToClipboard(DBGrid1->Cells(DBGrid1->Col(), DBGrid1->Row()));
    }
    ShowLineDetails(DBGrid1->Row());
    SetRowHeights();
}

void TfrmScPz1::ShowLineDetails(int row) {
    const DbRecord line = qryPzList->RecordAt(row);
    lblQT1->setText(ScPz1::JournalText(line));
    const QStringList titles = ScPz1::FigureTitles(ScPz1::ShowsForeignFigures(line));
    for (int c = ScPz1::kColFirstFigure; c <= ScPz1::kColLastFigure; ++c) {
        DBGrid1->SetCells(c, 0, titles[c - ScPz1::kColFirstFigure]);
    }
}

void TfrmScPz1::chkDspALLClick() {
    if (!ListHoldsLines()) {
        return;
    }
    const std::vector<ScPz1::Column>& columns = ScPz1::Columns();
    for (int c = ScPz1::kColFirstFigure; c <= ScPz1::kColLastFigure; ++c) {
        DBGrid1->SetColWidths(
            c, chkDspALL->isChecked() ? TitleWidth(columns[static_cast<size_t>(c)]) : -1);
    }
    SetRowHeights();
}

void TfrmScPz1::DBGrid1DblClick(int row) {
    if (!ListHoldsLines() || row < 1 || row > qryPzList->RecordCount()) {
        return;
    }
    // A line whose fields are not shown opens no voucher: what the line shows is said.
    if (!qryPzList->Held(row) || qryPzList->Gone(row)) {
        ShowInformation(!qryPzList->Held(row)
                            ? (qryPzList->Failed(row) ? kDblClickNotRead : kDblClickBeingRead)
                            : kDblClickGone);
        return;
    }
    const DbRecord line = qryPzList->RecordAt(row);
    const QString year = ScPz1::FieldText(line.Value(QStringLiteral("year")));
    const QString month = ScPz1::FieldText(line.Value(QStringLiteral("month")));
    const QString pzh = ScPz1::FieldText(line.Value(QStringLiteral("pzh")));
    if (ListSet.dbFile.isEmpty() || year.isEmpty() || month.isEmpty() || pzh.isEmpty()) {
        return;
    }
    ShowVoucher(this, DspPzRequest{ListSet.dbFile, year, month, pzh, ListSet.ztName});
    SetRowHeights();
}

void TfrmScPz1::btnToXlsClick() {
    if (reader_->Running() || !qryPzList || ListSet.dbFile.isEmpty()) {
        return;
    }
    QStringList figures;
    for (int c = ScPz1::kColFirstFigure; c <= ScPz1::kColLastFigure; ++c) {
        figures << DBGrid1->Cells(c, 0);
    }
    // The whole list read again from its set, in the order shown, on a thread of its own: what it
    // works with is taken now.
    struct ExportRead {
        DbGridData data;
        QString reason;
        bool read = false;
    };
    auto read = std::make_shared<ExportRead>();
    (void)reader_->Start(
        [read, db = qryPzList->DbFile(), query = qryPzList->Query(), sort = ListSort,
         shown = chkDspALL->isChecked(), figures] {
            read->read =
                ScPz1::ReadExport(db, query, sort, shown, figures, &read->data, &read->reason);
        },
        [read, name = ScPz1::ExportName(ListSet.ztName)](const QString& failure) {
            if (!failure.isEmpty() || !read->read) {
                ShowError(DbFailureText(QStringLiteral("凭证一览表没有导出！"),
                                        failure.isEmpty() ? read->reason : failure));
                return;
            }
            ExportDbGrid(read->data, name);
        });
}

void TfrmScPz1::btnPrintClick() {
    if (!SetWithDatabase()) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return;
    }
    const std::optional<VoucherPrintResult> done = RunCommandWindowFor<VoucherPrintResult>(
        kPrintSet2Class, ScPz1::PrintRequest(SetInfo, TypedConditions()),
        QStringLiteral("打印凭证"));
    if (done && done->result == kPrintSet2Print) {
        if (done->printPages) {
            done->printPages();
        }
        if (done->closeQueries) {
            done->closeQueries();
        }
    }
}
