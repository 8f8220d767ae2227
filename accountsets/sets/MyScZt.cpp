/*
 * Shows the account sets in a list on the left and a text about the chosen one on the right. The
 * constructor fills ListBox1 through the query ztList_, which stays with the window until it is
 * destroyed. Each change of the current row walks that same query to the record with the chosen
 * name, copies it into a ZtStatusRow, looks for the set's database and workbook, and puts the
 * lines made by ZtStatusLines into Memo1. The name is the only link from a list entry back to its
 * record.
 */
#include "accountsets/sets/MyScZt.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accountsets/sets/ZtStatusCore.h"
#include "core/app/ZtChooser.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

QLabel* MakePanel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(rect);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

// Copies the record the query stands on, so the caller must have moved it to a valid one first.
// pause is read as a boolean, the other columns as the text AsString gives for them.
ZtStatusRow RowOf(const DbQuery& q) {
    const auto text = [&](const char* column) { return q.AsString(QString::fromLatin1(column)); };
    ZtStatusRow row;
    row.id = text("ID");
    row.mc = text("mc");
    row.kjgs = text("kjgs");
    row.beginYear = text("beginYear");
    row.beginMonth = text("beginMonth");
    row.jzYear = text("jzYear");
    row.jzMonth = text("jzMonth");
    row.dbname = text("dbname");
    row.bbMode = text("bbMode");
    row.eMail = text("eMail");
    row.pause = q.AsBool(QStringLiteral("pause"));
    row.dwzg = text("dwzg");
    row.dwkj = text("dwkj");
    row.dwsh = text("dwsh");
    row.dwjz = text("dwjz");
    row.dwmc = text("dwmc");
    row.address = text("address");
    row.post = text("post");
    row.tel = text("tel");
    row.fax = text("fax");
    row.bankDetail = text("bankDetail");
    row.bankNumber = text("bankNumber");
    row.bz = text("bz");
    return row;
}

}  // namespace

TfrmScZt::TfrmScZt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmScZt"));
    setWindowTitle(QStringLiteral("账套状态"));
    setFixedSize(680, 500);

    auto* title = new QLabel(QStringLiteral("账套状态与信息"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(20, 10, 640, 36);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);

    pnlZT = MakePanel(this, "pnlZT", QStringLiteral("系统现有账套："), QRect(20, 56, 220, 28));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(20, 84, 220, 356);
    Panel2 =
        MakePanel(this, "Panel2", QStringLiteral("所选账套的状态与信息"), QRect(250, 56, 410, 28));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(250, 84, 410, 356);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(570, 452, 90, 30);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TfrmScZt::ListBox1Click);
    connect(btnClose, &QPushButton::clicked, this, &TfrmScZt::btnCloseClick);

    // FormCreate: every set that is not hidden, paused ones included.
    FillZtListBox(ztList_, ListBox1, true);
    {
        // No set is chosen until the operator picks one; the list gaining the focus must not
        // choose the first.
        const QSignalBlocker blocker(ListBox1);
        ListBox1->setCurrentIndex(QModelIndex());
    }
    // Counted after the filling, and replaces the caption given above: with 3 sets it reads 现有账套(
    // 共 3 个).
    pnlZT->setText(QStringLiteral("现有账套( 共 ") + QString::number(ListBox1->count()) +
                   QStringLiteral(" 个)"));
    Memo1->clear();
}

TfrmScZt::~TfrmScZt() {
    // FormClose: the list's query goes with the window.
    CloseQuery(ztList_, true);
}

void TfrmScZt::ListBox1Click() {
    // currentRowChanged also reports -1 when no row is current, and currentItem() is then null, so
    // the row must be tested before the text is read. Returning here, before hide(), leaves Memo1
    // as it was.
    if (ListBox1->count() == 0 || ListBox1->currentRow() < 0 || !ztList_) {
        return;
    }
    const QString chosen = ListBox1->currentItem()->text();
    Memo1->hide();
    Memo1->clear();
    QStringList lines;
    // First() is needed at each choice because the previous search left the query on the record it
    // found. The first record whose mc equals the list text ends the walk; if none does, lines
    // stays empty and Memo1 is shown blank.
    for (ztList_->First(); !ztList_->Eof(); ztList_->Next()) {
        if (ztList_->AsString(QStringLiteral("mc")) != chosen) {
            continue;
        }
        const ZtStatusRow row = RowOf(*ztList_);
        const bool dbExists = ZtDbExists(row.dbname, true);
        const bool bookExists = QFileInfo(ZtStatusBookPath(SysDataDir, row.id)).isFile();
        lines = ZtStatusLines(row, SysDataDir, dbExists, bookExists);
        break;
    }
    Memo1->setPlainText(lines.join(u'\n'));
    Memo1->show();
}

void TfrmScZt::btnCloseClick() {
    close();
}
