/*
 * Lets a user pick an account set, choose an account and optionally an item in two trees, and
 * view, check and save the opening figures of that combination. Choosing a set opens three
 * queries, from which the account tree is built; choosing an account rebuilds the item tree, and
 * either choice reloads the edits from the stored rows and validates them. The node data holds
 * what validation and saving need, so both work from the selected nodes and the edits. The flag
 * loading_ silences the tree handlers during a rebuild. Saving, the full check and the import
 * change the database through other code, after which the queries held here are read again.
 */
#include "accountsets/balances/MyJcYe2.h"

#include <algorithm>
#include <optional>

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "accountsets/balances/JcYe2Core.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/KeyFilter.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"
#include "core/platform/MyIme.h"
#include "core/text/NumberText.h"

using namespace AccountSetWidgets;

namespace {

// Shared by HaveZt and the save handler, which makes the same test itself after its check of
// rights.
const QString kChooseZt = QStringLiteral("请先选择一个账套！");

// Node data: code or item id, illegal mark, side or current flag, attribute or stored flag.
constexpr int kKeyRole = Qt::UserRole;
// True for an account code that has stored rows but is no leaf account, and for an item of a kind
// that does not belong to the account although a row is stored for it.
constexpr int kIllegalRole = Qt::UserRole + 1;
// In TreeView1 the account's fx (0 debit, 1 credit, 3 on an illegal node); in TreeView2 the item's
// current sx, 0 on an illegal node. A save takes fzsx from here.
constexpr int kThirdRole = Qt::UserRole + 2;
// In TreeView1 the account's sx, which selects the kind of items offered; in TreeView2 the fzsx of
// the item's first stored row, or its current sx when no row exists, so that validation can
// compare the two.
constexpr int kFourthRole = Qt::UserRole + 3;

// The number of decimals given here has to agree with the limits CheckYeTexts applies on saving: 2
// for amounts, 4 for quantities.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& rect, int decimals) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    edit->setMaxLength(15);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a help while typing; btnSaveClick still checks the finished texts before they are
    // turned into figures.
    KeyFilter::InstallNumber(edit, kNumDecimal, decimals);
    return edit;
}

// Builds a flat, read-only list with one selectable node, because the handlers take the current
// item as the chosen combination.
QTreeWidget* MakeTree(QWidget* parent, const char* name, const QRect& rect) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setGeometry(rect);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

// Sorts the top-level nodes by their text in Chinese (GBK) order, once, after a rebuild.
void SortTree(QTreeWidget* tree) {
    // takeTopLevelItem hands each node over to this list without deleting it, and addTopLevelItems
    // gives them back, so the node data survives the sort. Taking nodes out can change the tree's
    // current item, so callers sort while loading_ is set.
    QList<QTreeWidgetItem*> items;
    while (tree->topLevelItemCount() > 0) {
        items << tree->takeTopLevelItem(0);
    }
    // A stable sort keeps nodes with equal text, such as several nodes of one illegal item, in the
    // order they were added.
    std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return DbFunctions::CompareGbk(a->text(0), b->text(0)) < 0;
    });
    tree->addTopLevelItems(items);
}

}  // namespace

// The static_cast in chooserRows relies on create making a TfrmJcYe2; the two must stay on the
// same class.
void RegisterJcYe2Window() {
    RegisterCommandWindow(
        QStringLiteral("TfrmJcYe2"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmJcYe2>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmJcYe2&>(window).ZtCount(); },
            .prepare = {},
            .result = {},
        });
}

// The controls must exist before anything touches them, and the signals are connected last, so
// filling the chooser runs no handler. With dbFile_ empty no set counts as loaded and all eight
// figures are shown.
TfrmJcYe2::TfrmJcYe2(QWidget* parent) : QDialog(parent) {
    BuildForm();
    // FormCreate.
    lblLoading->setVisible(false);
    lblSM->setVisible(false);
    ShowYeColumns();
    dbFile_.clear();
    FillZtComboBox(ztList_, cmbZT, false);

    WireForm();
}

// Layout: the title, the chooser, the two trees, the eight figures, the explanation and the
// buttons.
void TfrmJcYe2::BuildForm() {
    setObjectName(QStringLiteral("frmJcYe2"));
    setWindowTitle(QStringLiteral("初始余额输入"));
    resize(1100, 700);

    lblTitle =
        MakeLabel(this, "lblTitle", QStringLiteral("账套初始数据录入"), QRect(20, 6, 1060, 34));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(22);
    font.setBold(true);
    lblTitle->setFont(font);

    cmbZT = new QComboBox(this);
    cmbZT->setObjectName(QStringLiteral("cmbZT"));
    cmbZT->setGeometry(20, 46, 300, 28);
    lblDate = MakeLabel(this, "lblDate", QString(), QRect(335, 46, 260, 28));
    lblSM = MakeLabel(this, "lblSM", QString(), QRect(600, 46, 480, 28));
    QPalette blue = lblSM->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblSM->setPalette(blue);

    MakeLabel(this, "lblTree1", QStringLiteral("会计科目"), QRect(20, 80, 330, 22));
    MakeLabel(this, "lblTree2", QStringLiteral("辅助科目"), QRect(360, 80, 220, 22));
    TreeView1 = MakeTree(this, "TreeView1", QRect(20, 104, 330, 520));
    TreeView2 = MakeTree(this, "TreeView2", QRect(360, 104, 220, 520));

    lblKMsm = MakeLabel(this, "lblKMsm", QString(), QRect(600, 84, 480, 44));
    lblFZsm = MakeLabel(this, "lblFZsm", QString(), QRect(600, 128, 480, 22));
    lblKM = MakeLabel(this, "lblKM", QStringLiteral("金额"), QRect(730, 156, 160, 24));
    lblFZ = MakeLabel(this, "lblFZ", QStringLiteral("辅助数据"), QRect(900, 156, 170, 24));
    lblKM->setAlignment(Qt::AlignCenter);
    lblFZ->setAlignment(Qt::AlignCenter);
    lblNC = MakeLabel(this, "lblNC", QStringLiteral("年初余额"), QRect(600, 184, 125, 28));
    lblJF = MakeLabel(this, "lblJF", QStringLiteral("月初借方累计"), QRect(600, 216, 125, 28));
    lblDF = MakeLabel(this, "lblDF", QStringLiteral("月初贷方累计"), QRect(600, 248, 125, 28));
    lblYC = MakeLabel(this, "lblYC", QStringLiteral("月初余额"), QRect(600, 280, 125, 28));
    // The left column holds amounts and the right one quantities or foreign amounts; each row
    // pairs the figures at i and i + 4 of Edits().
    edtNC1 = MakeEdit(this, "edtNC1", QRect(730, 184, 160, 28), 2);
    edtJF1 = MakeEdit(this, "edtJF1", QRect(730, 216, 160, 28), 2);
    edtDF1 = MakeEdit(this, "edtDF1", QRect(730, 248, 160, 28), 2);
    edtYC1 = MakeEdit(this, "edtYC1", QRect(730, 280, 160, 28), 2);
    edtNC2 = MakeEdit(this, "edtNC2", QRect(900, 184, 160, 28), 4);
    edtJF2 = MakeEdit(this, "edtJF2", QRect(900, 216, 160, 28), 4);
    edtDF2 = MakeEdit(this, "edtDF2", QRect(900, 248, 160, 28), 4);
    edtYC2 = MakeEdit(this, "edtYC2", QRect(900, 280, 160, 28), 4);
    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存"), QRect(980, 316, 80, 30));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(600, 354, 480, 270);
    Memo1->setReadOnly(true);

    // Created after the trees and placed over TreeView1, so it is stacked above it; the filled
    // background keeps the tree's text from showing through.
    lblLoading = MakeLabel(this, "lblLoading", QStringLiteral("正在导入数据，请稍候......"),
                           QRect(100, 300, 240, 28));
    lblLoading->setAutoFillBackground(true);
    lblLoading->setAlignment(Qt::AlignCenter);

    int x = 20;
    // Each call places a button at x and moves x on by its width plus 8, so the order of the calls
    // is the order on screen: 20, then 20 + 110 + 8 = 138, then 256. The last one ends at 838,
    // clear of btnClose at 980.
    auto bottom = [&](const char* name, const QString& text, int width) {
        QPushButton* b = MakeButton(this, name, text, QRect(x, 640, width, 32));
        x += width + 8;
        return b;
    };
    btnDisp = bottom("btnDisp", QStringLiteral("一览表显示"), 110);
    btnCheck = bottom("btnCheck", QStringLiteral("全面检测"), 110);
    btnToXLS = bottom("btnToXLS", QStringLiteral("导出到 Excel"), 110);
    btnFrmXLS = bottom("btnFrmXLS", QStringLiteral("从 Excel 导入"), 110);
    btnB_S = bottom("btnB_S", QStringLiteral("查看负债表"), 110);
    btnFrmGS = bottom("btnFrmGS", QStringLiteral("查看导入的格式"), 120);
    btnHelp = bottom("btnHelp", QStringLiteral("操作说明"), 100);
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(980, 640, 100, 32));
}

// Wiring: Enter in the figures and the handlers.
void TfrmJcYe2::WireForm() {
    for (QLineEdit* e : Edits()) {
        // At Enter's release, the keys a fast hand types before it going to the next field.
        KeyMoves::OnRelease(e, KeyMoves::Keys::Enter, [this, e](int) { EnterReleased(e); });
    }
    // The signal activated comes from the user's choice only, so setting the index in code would
    // not load a set.
    connect(cmbZT, &QComboBox::activated, this, [this](int) { cmbZTSelect(); });
    // Unlike activated, currentItemChanged also fires when code clears or refills a tree; the
    // handlers therefore return at once while loading_ is set.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem*) { TreeView1Change(); });
    connect(TreeView2, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem*) { TreeView2Change(); });
    connect(btnSave, &QPushButton::clicked, this, &TfrmJcYe2::btnSaveClick);
    connect(btnDisp, &QPushButton::clicked, this, &TfrmJcYe2::btnDispClick);
    connect(btnCheck, &QPushButton::clicked, this, &TfrmJcYe2::btnCheckClick);
    connect(btnToXLS, &QPushButton::clicked, this, &TfrmJcYe2::btnToXLSClick);
    connect(btnB_S, &QPushButton::clicked, this, &TfrmJcYe2::btnB_SClick);
    connect(btnFrmXLS, &QPushButton::clicked, this, &TfrmJcYe2::btnFrmXLSClick);
    connect(btnFrmGS, &QPushButton::clicked, this, &TfrmJcYe2::btnFrmGSClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmJcYe2::btnHelpClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmJcYe2::~TfrmJcYe2() {
    // FormClose: the node data goes with the trees; the queries are freed.
    CloseQuery(ztList_);
    CloseQuery(ye_);
    CloseQuery(kjkm_);
    CloseQuery(fzkm_);
}

// Gives the chooser its row count, with 0 when no list is held.
int TfrmJcYe2::ZtCount() const {
    return ztList_ ? ztList_->RecordCount() : 0;
}

void TfrmJcYe2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // SwitchImeState(0): figures are typed directly, without an input method.
    ActivateEngLayout(this);
}

void TfrmJcYe2::EnterReleased(QLineEdit* edit) {
    // Enter moves on to the next figure shown (a set that starts in January shows no month-start
    // figures), after the last to 保存, and never saves by itself.
    const QList<QLineEdit*> edits = Edits();
    // The search starts one past the released edit. In a January set Enter in edtNC1 (0) skips the
    // hidden 1 to 3 and lands on edtNC2 (4); Enter there finds 5 to 7 hidden and goes to btnSave.
    const qsizetype at = edits.indexOf(edit);
    if (at < 0) {
        return;
    }
    const auto shown = std::find_if(edits.begin() + at + 1, edits.end(),
                                    [](const QLineEdit* e) { return e->isVisible(); });
    QWidget* next = shown != edits.end() ? static_cast<QWidget*>(*shown) : btnSave;
    next->setFocus();
}

// This order is a contract: the fields in LoadYeEdits, the captions in btnSaveClick, the index
// returned by CheckYeTexts, the figures built by YeFiguresOfTexts and the Enter sequence all count
// on it. Change them together.
QList<QLineEdit*> TfrmJcYe2::Edits() const {
    return {edtNC1, edtJF1, edtDF1, edtYC1, edtNC2, edtJF2, edtDF2, edtYC2};
}

// Gives eight texts in every case, blanking entries instead of dropping them, so the indexes still
// fit Edits().
QStringList TfrmJcYe2::EditTexts() const {
    QStringList texts;
    for (QLineEdit* e : Edits()) {
        texts << e->text();
    }
    if (!dbFile_.isEmpty() && beginMonth_ == 1) {
        // A set that starts in January has no month-start figures: the hidden edits count for
        // nothing.
        for (int i : {1, 2, 3, 5, 6, 7}) {
            texts[i].clear();
        }
    }
    return texts;
}

// Having a name in the box is not enough: dbFile_ is emptied when the database of the chosen set
// is not found.
bool TfrmJcYe2::HaveZt() {
    if (cmbZT->currentIndex() < 0 || dbFile_.isEmpty()) {
        ShowWarning(kChooseZt);
        return false;
    }
    return true;
}

// Without a selected account the side is Debit. An fx other than 0, including the 3 of an illegal
// account, gives Credit, which matches the direction text in TreeView1Change.
Fx TfrmJcYe2::SelectedSide() const {
    QTreeWidgetItem* node = TreeView1->currentItem();
    return !node || node->data(0, kThirdRole).toInt() == ToCode(Fx::Debit) ? Fx::Debit : Fx::Credit;
}

// ---- columns and edits ----

void TfrmJcYe2::ShowYeColumns() {
    // Everything is shown first because the set chosen before may have been a January one, whose
    // hidden columns would otherwise stay hidden.
    for (QWidget* w : {static_cast<QWidget*>(lblKM), static_cast<QWidget*>(lblFZ),
                       static_cast<QWidget*>(lblNC), static_cast<QWidget*>(lblJF),
                       static_cast<QWidget*>(lblDF), static_cast<QWidget*>(lblYC)}) {
        w->setVisible(true);
    }
    for (QLineEdit* e : Edits()) {
        e->setVisible(true);
    }
    // Depends on dbFile_ and beginMonth_, so a newly chosen set must have stored both before this
    // runs. Only the year-opening row stays visible for January, with both of its edits.
    if (!dbFile_.isEmpty() && beginMonth_ == 1) {
        for (QWidget* w : {static_cast<QWidget*>(lblJF), static_cast<QWidget*>(lblDF),
                           static_cast<QWidget*>(lblYC), static_cast<QWidget*>(edtJF1),
                           static_cast<QWidget*>(edtDF1), static_cast<QWidget*>(edtYC1),
                           static_cast<QWidget*>(edtJF2), static_cast<QWidget*>(edtDF2),
                           static_cast<QWidget*>(edtYC2)}) {
            w->setVisible(false);
        }
    }
}

// With keepYearOpening the two year-opening figures stay and the six others go, as LoadYeEdits
// needs for a January set; without it all eight are emptied.
void TfrmJcYe2::ClearYeEdits(bool keepYearOpening) {
    for (QLineEdit* e : {edtJF1, edtDF1, edtYC1, edtJF2, edtDF2, edtYC2}) {
        e->clear();
    }
    if (!keepYearOpening) {
        edtNC1->clear();
        edtNC2->clear();
    }
}

// ---- loading a set ----

bool TfrmJcYe2::OpenYeQueries() {
    // Reads only the rows of the start year, since opening balances belong to that year. The three
    // queries open in turn and the first failure ends the method with its message, so callers need
    // no message of their own.
    if (!OpenQuery(ye_, dbFile_,
                   QStringLiteral("select * from yeGL where year = ? order by kjdm, fzdm1"),
                   {beginYear_})) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), ye_->ErrorText()));
        return false;
    }
    if (!OpenQuery(kjkm_, dbFile_, QStringLiteral("select dm,mc,fx,sx from kjkmEndALL"))) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), kjkm_->ErrorText()));
        return false;
    }
    if (!OpenQuery(fzkm_, dbFile_, QStringLiteral("select id,bh,mc,sx from fzkmGL "))) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), fzkm_->ErrorText()));
        return false;
    }
    return true;
}

// Loads the chosen set in a fixed order: its data from the list, the queries, the visible columns,
// and last the account tree, which reads the queries.
void TfrmJcYe2::cmbZTSelect() {
    if (cmbZT->currentIndex() < 0 || !ztList_) {
        return;
    }
    lblLoading->setVisible(true);
    // The work below keeps the event loop from running, so the label is painted at once; otherwise
    // it would appear only when the loading is over.
    lblLoading->repaint();
    lblKMsm->clear();
    lblFZsm->clear();
    const QString name = cmbZT->currentText().trimmed();
    // Moves the list to the set's row, from which the reads below take their values.
    if (!LocateSetByName(*ztList_, name)) {
        lblLoading->setVisible(false);
        return;
    }
    dbFile_ = ztList_->AsString(QStringLiteral("dbname")).trimmed();
    beginYear_ = ztList_->AsInt(QStringLiteral("beginYear"));
    beginMonth_ = ztList_->AsInt(QStringLiteral("beginMonth"));
    jzYear_ = ztList_->AsInt(QStringLiteral("jzYear"));
    jzMonth_ = ztList_->AsInt(QStringLiteral("jzMonth"));
    // When the database is not found, dbFile_ is emptied so that no later action takes it for a
    // loaded set, and the window closes.
    if (!ZtDbExists(dbFile_, true)) {
        dbFile_.clear();
        lblLoading->setVisible(false);
        reject();
        return;
    }
    const QString y = QString::number(beginYear_);
    const QString m = QString::number(beginMonth_);
    lblDate->setText(QStringLiteral("该账套启用时间为：") + y + QStringLiteral("年") + m +
                     QStringLiteral("月，"));
    lblNC->setText(y + QStringLiteral("年初余额"));
    // The note explains what month-start means, so it is shown only when month-start figures
    // exist, that is for a start month other than January.
    if (beginMonth_ != 1) {
        lblSM->setText(QStringLiteral("以下“月初”均指") + y + QStringLiteral("年") + m +
                       QStringLiteral("月初"));
        lblSM->setVisible(true);
    } else {
        lblSM->setVisible(false);
    }
    // The nodes of the set shown before must not stay beside the new set's name, so both trees are
    // emptied.
    if (!OpenYeQueries()) {
        TreeView1->clear();
        TreeView2->clear();
        lblLoading->setVisible(false);
        return;
    }
    ShowYeColumns();
    ClearYeEdits(false);
    Memo1->clear();
    // Clearing and sorting the tree can change its current item; without the flag TreeView1Change
    // would run on a half-built tree.
    loading_ = true;
    FillKjkmTree();
    loading_ = false;
    lblLoading->setVisible(false);
}

// Adds the leaf accounts first and then the stored codes that are not among them, so that rows on
// a wrong account can be found and selected too.
void TfrmJcYe2::FillKjkmTree() {
    TreeView1->clear();
    TreeView2->clear();
    if (!kjkm_ || kjkm_->IsEmpty()) {
        return;
    }
    TreeView1->setUpdatesEnabled(false);
    // Collected in the first pass so that the second one tells at once whether a stored code is a
    // leaf account.
    QSet<QString> leaves;
    for (kjkm_->First(); !kjkm_->Eof(); kjkm_->Next()) {
        const QString dm = kjkm_->AsString(QStringLiteral("dm"));
        leaves.insert(dm);
        auto* node = new QTreeWidgetItem(
            TreeView1,
            QStringList{dm + QStringLiteral("_") + kjkm_->AsString(QStringLiteral("mc"))});
        node->setData(0, kKeyRole, dm);
        node->setData(0, kIllegalRole, false);
        node->setData(0, kThirdRole, kjkm_->AsInt(QStringLiteral("fx")));
        node->setData(0, kFourthRole, kjkm_->AsInt(QStringLiteral("sx")));
    }
    if (ye_) {
        for (ye_->First(); !ye_->Eof(); ye_->Next()) {
            const QString kjdm = ye_->AsString(QStringLiteral("kjdm"));
            // The set is not extended in this loop, so a code that is no leaf account gets one
            // node for each of its stored rows.
            if (leaves.contains(kjdm)) {
                continue;
            }
            auto* node = new QTreeWidgetItem(
                TreeView1,
                QStringList{kjdm + QStringLiteral("_") + QStringLiteral("( 非法：非末级科目 )")});
            node->setData(0, kKeyRole, kjdm);
            node->setData(0, kIllegalRole, true);
            // 3 is neither side's code, and attribute 0 makes FillFzkmTree offer no regular items
            // for this node, only those that already carry a row for the code.
            node->setData(0, kThirdRole, 3);
            node->setData(0, kFourthRole, 0);
        }
    }
    SortTree(TreeView1);
    // No account is chosen after a rebuild; the user has to pick one before figures are loaded or
    // saved.
    TreeView1->setCurrentItem(nullptr);
    TreeView1->setUpdatesEnabled(true);
}

// Lists the items that fit the account's attribute, then those that do not fit but carry a stored
// row for it. Needs loading_ set by the caller, since it clears and sorts TreeView2.
void TfrmJcYe2::FillFzkmTree() {
    TreeView2->clear();
    QTreeWidgetItem* account = TreeView1->currentItem();
    if (!account || !fzkm_) {
        return;
    }
    const QString code = account->data(0, kKeyRole).toString();
    const int sx = account->data(0, kFourthRole).toInt();
    const int kind = YeItemBhOfAttribute(sx);
    TreeView2->setUpdatesEnabled(false);
    // The lambda takes kind by value because the query keeps the filter after this statement.
    fzkm_->SetFilter([kind](const DbRecord& r) { return r.AsInt(QStringLiteral("bh")) == kind; });
    // Counts only the items the filter lets through; the notice appears for more than 100 of them
    // and is hidden again at the end.
    if (fzkm_->RecordCount() > 100) {
        lblLoading->setVisible(true);
        lblLoading->repaint();
    }
    // The account's stored rows, read once: the stored flag of each item's first row, and how
    // many rows each item has (an item of another kind gets one node per row).
    QHash<qint64, int> storedFlag;
    QHash<qint64, int> rowsOfItem;
    if (ye_) {
        for (int n = 1; n <= ye_->RecordCount(); ++n) {
            const DbRecord r = ye_->RecordAt(n);
            if (r.AsString(QStringLiteral("kjdm")) != code) {
                continue;
            }
            const qint64 id = r.AsInt64(QStringLiteral("fzdm1"));
            // The first row decides the stored flag when an item has several; later rows only
            // raise its count.
            if (!storedFlag.contains(id)) {
                storedFlag.insert(id, r.AsInt(QStringLiteral("fzsx")));
            }
            rowsOfItem[id] += 1;
        }
    }
    if (sx != 0) {
        for (fzkm_->First(); !fzkm_->Eof(); fzkm_->Next()) {
            const qint64 id = fzkm_->AsInt64(QStringLiteral("id"));
            const int flag = fzkm_->AsInt(QStringLiteral("sx"));
            auto* node =
                new QTreeWidgetItem(TreeView2, QStringList{fzkm_->AsString(QStringLiteral("mc"))});
            node->setData(0, kKeyRole, QString::number(id));
            node->setData(0, kIllegalRole, false);
            node->setData(0, kThirdRole, flag);
            // If an item's sx is 1 now but its row was stored with fzsx 0, the node holds 1 and 0
            // and validation sees the difference; without a row both are 1.
            node->setData(0, kFourthRole, storedFlag.value(id, flag));
        }
    }
    // Items of another kind (any kind for an account without attribute) that carry a row.
    if (sx != 0) {
        // Turns the filter round, so an item listed above cannot appear again as illegal. For an
        // account without attribute nothing was listed above, hence all items are looked through.
        fzkm_->SetFilter(
            [kind](const DbRecord& r) { return r.AsInt(QStringLiteral("bh")) != kind; });
    } else {
        fzkm_->ClearFilter();
    }
    if (!rowsOfItem.isEmpty()) {
        for (fzkm_->First(); !fzkm_->Eof(); fzkm_->Next()) {
            const qint64 id = fzkm_->AsInt64(QStringLiteral("id"));
            // An item without rows has the count 0 and adds nothing; one with two rows for this
            // account adds two nodes.
            for (int k = rowsOfItem.value(id, 0); k > 0; --k) {
                auto* node = new QTreeWidgetItem(
                    TreeView2,
                    QStringList{QStringLiteral("(非法)") + fzkm_->AsString(QStringLiteral("mc"))});
                node->setData(0, kKeyRole, QString::number(id));
                node->setData(0, kIllegalRole, true);
                node->setData(0, kThirdRole, 0);
                node->setData(0, kFourthRole, 0);
            }
        }
    }
    // The query is shared by later selections, so it is left without a filter.
    fzkm_->ClearFilter();
    SortTree(TreeView2);
    // No item is chosen after a rebuild, so the account's row without an item is what LoadYeEdits
    // looks for next.
    TreeView2->setCurrentItem(nullptr);
    TreeView2->setUpdatesEnabled(true);
    lblLoading->setVisible(false);
}

// ---- showing a combination ----

void TfrmJcYe2::TreeView1Change() {
    // Reacts to a new account: rebuilds the item tree, then loads and validates the figures. The
    // loading comes before ValidateYeEntry because that reads the edits, not the database.
    if (loading_) {
        return;
    }
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Keeps TreeView2Change from running while its tree is emptied and refilled; the load and
    // validation below then run once for the finished state.
    loading_ = true;
    FillFzkmTree();
    loading_ = false;
    if (node) {
        const int sx = node->data(0, kFourthRole).toInt();
        lblKMsm->setText(QStringLiteral("当前会计科目：") + node->text(0) + QStringLiteral("\n") +
                         QStringLiteral("    ") + QStringLiteral("辅助核算：") +
                         GetKjsxName(sx, false) + QStringLiteral("  ") +
                         QStringLiteral("正常余额方向：") +
                         (node->data(0, kThirdRole).toInt() == 0 ? QStringLiteral("借方")
                                                                 : QStringLiteral("贷方")));
    }
    lblFZsm->clear();
    lblFZ->setText(QStringLiteral("(本列不必填写)"));
    LoadYeEdits();
    ValidateYeEntry(0);
}

void TfrmJcYe2::TreeView2Change() {
    if (loading_) {
        return;
    }
    QTreeWidgetItem* item = TreeView2->currentItem();
    QTreeWidgetItem* account = TreeView1->currentItem();
    lblFZsm->setText(QStringLiteral("当前辅助科目：") + (item ? item->text(0) : QString()));
    lblFZ->setText(QStringLiteral("(本列不必填写)"));
    const int sx = account ? account->data(0, kFourthRole).toInt() : 0;
    // The attribute of the account decides first, and the item's flag can then replace the
    // caption: flag 1 shows 外币 even where 数量 was set. Illegal item nodes hold flag 0 and so do not
    // reach that case.
    if (HasQuantity(sx)) {
        lblFZ->setText(QStringLiteral("数量"));
    }
    if (item && item->data(0, kThirdRole).toInt() == 1) {
        lblFZ->setText(QStringLiteral("外币"));
    }
    LoadYeEdits();
    ValidateYeEntry(0);
}

// Starts by emptying the edits, so a combination without a stored row shows blanks, which count as
// zero, and not the figures of the last selection.
void TfrmJcYe2::LoadYeEdits() {
    ClearYeEdits(false);
    QTreeWidgetItem* account = TreeView1->currentItem();
    if (!account || !ye_) {
        return;
    }
    const QString code = account->data(0, kKeyRole).toString();
    QTreeWidgetItem* item = TreeView2->currentItem();
    // "0" stands for no item, as fzdm1 is 0 in a row without one. The ids are compared as text
    // because the nodes hold them so.
    const QString id = item ? item->data(0, kKeyRole).toString() : QStringLiteral("0");
    if (!ye_->Locate([&](const DbRecord& r) {
            return r.AsString(QStringLiteral("kjdm")) == code &&
                   QString::number(r.AsInt64(QStringLiteral("fzdm1"))) == id;
        })) {
        return;
    }
    // In the order of Edits(): entry i goes into edit i, with JE and SL as the month-start
    // balances.
    const char* fields[] = {"ncJE", "jfjeLJ", "dfjeLJ", "JE", "ncSL", "jfslLJ", "dfslLJ", "SL"};
    const QList<QLineEdit*> edits = Edits();
    for (int i = 0; i < 8; ++i) {
        edits[i]->setText(FloatToText(ye_->AsDouble(QString::fromLatin1(fields[i]))));
    }
    // For a January start a stored row carries JE equal to ncJE; the month-start edits are hidden
    // then, so only the year-opening figures are left in place.
    if (beginMonth_ == 1) {
        ClearYeEdits(true);
    }
}

// Validation and saving both take their figures from here, so what is checked is what is stored,
// rounding included.
YeFigures TfrmJcYe2::EditFigures() const {
    return YeFiguresOfTexts(EditTexts());
}

// Builds the row key from the selected nodes and saves the edits under it. Does no validation;
// btnSaveClick has to do that first, except for all-zero figures.
bool TfrmJcYe2::SaveYeCombination() {
    QTreeWidgetItem* account = TreeView1->currentItem();
    if (!account) {
        return false;
    }
    QTreeWidgetItem* item = TreeView2->currentItem();
    YeRowKey key;
    key.year = beginYear_;
    key.month = beginMonth_;
    key.kjdm = account->data(0, kKeyRole).toString();
    key.kjsx = account->data(0, kFourthRole).toInt();
    key.fzdm1 = item ? item->data(0, kKeyRole).toString().toLongLong() : 0;
    // Writes the item's current flag, not the one stored before, so a saved row agrees with the
    // item as it is now.
    key.fzsx = item ? item->data(0, kThirdRole).toInt() : 0;
    QString error;
    if (!SaveYeEntry(dbFile_, key, EditFigures(), beginMonth_ == 1, &error)) {
        return false;
    }
    // The window's rows follow the database, so the next selection and the check see the save.
    if (ye_ && !ye_->Requery()) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), ye_->ErrorText()));
    }
    return true;
}

// Puts the state of the selection and edits into a YeSelection, asks for the first code that
// applies and shows its explanation in red. True only for a selected and valid combination; mode 1
// is the shorter wording used before saving.
bool TfrmJcYe2::ValidateYeEntry(int mode) {
    Memo1->clear();
    // The red of an earlier fault would otherwise stay in the memo.
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(palette);
    QTreeWidgetItem* account = TreeView1->currentItem();
    if (!account) {
        return false;
    }
    QTreeWidgetItem* item = TreeView2->currentItem();
    YeSelection s;
    s.accountSelected = true;
    s.accountIllegal = account->data(0, kIllegalRole).toBool();
    s.attribute = account->data(0, kFourthRole).toInt();
    s.itemTreeHasNodes = TreeView2->topLevelItemCount() > 0;
    s.itemSelected = item != nullptr;
    // Without an item the flags keep their defaults, false and 0.
    if (item) {
        s.itemIllegal = item->data(0, kIllegalRole).toBool();
        s.currentFlag = item->data(0, kThirdRole).toInt();
        s.storedFlag = item->data(0, kFourthRole).toInt();
    }
    const YeFigures figures = EditFigures();
    s.classification = YeClassify(figures);
    // With 1000.00 at the year's opening, 300.00 debit and 200.00 credit, a debit account keeps
    // the amount relation at 1100.00 and a credit account at 900.00.
    s.relation = YeBalanceRelation(figures, SelectedSide(), beginMonth_ == 1);
    const int code = YeValidityCode(s);
    // Code 0 is valid; a negative code means there is nothing to explain, so the memo stays empty
    // but the result is false.
    if (code <= 0) {
        return code == 0;
    }
    Memo1->setPlainText(YeValidityBlock(code, mode, s.itemSelected).join(QStringLiteral("\n")));
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    Memo1->setPalette(palette);
    return false;
}

// ---- buttons ----

void TfrmJcYe2::btnSaveClick() {
    // The order of the steps matters: rights, set and account, then the texts, then the all-zero
    // case, and validation only for figures that are really to be stored.
    if (!HasRight(30, 39)) {
        return;
    }
    if (cmbZT->currentIndex() < 0 || dbFile_.isEmpty()) {
        ShowWarning(kChooseZt);
        return;
    }
    if (!TreeView1->currentItem()) {
        ShowWarning(QStringLiteral("请先选择会计科目！"));
        return;
    }
    // A text that is not a number is refused with its message, never taken as 0.
    const QStringList captions{lblNC->text(),
                               lblJF->text(),
                               lblDF->text(),
                               lblYC->text(),
                               lblNC->text() + QStringLiteral("(辅助数据)"),
                               lblJF->text() + QStringLiteral("(辅助数据)"),
                               lblDF->text() + QStringLiteral("(辅助数据)"),
                               lblYC->text() + QStringLiteral("(辅助数据)")};
    const QStringList texts = EditTexts();
    // Must come before EditFigures, which counts a text that is no number as 0: a typing error in
    // the only filled edit would look like all zeros and delete the stored row. In a January set
    // the hidden edits arrive blank, so the focus cannot go to one of them.
    const int bad = CheckYeTexts(texts, captions);
    if (bad >= 0) {
        Edits()[bad]->setFocus();
        return;
    }
    // All zeros mean deleting the combination's rows, so validation is left out; this is how a row
    // on an illegal account or item can be removed.
    if (YeClassify(EditFigures()) == YeFigureClass::AllZero) {
        if (SaveYeCombination()) {
            ShowInformation(QStringLiteral("保存成功！"));
        } else {
            ShowError(QStringLiteral("保存失败！"));
        }
        return;
    }
    if (!ValidateYeEntry(1)) {
        ShowWarning(QStringLiteral("没有保存！\n\n原因请见界面上的说明。"));
        return;
    }
    if (SaveYeCombination()) {
        ShowInformation(QStringLiteral(
            "保存成功！\n\n注：\n\n全部完成后，应点击下方的[全面检测]，\n并显示“正确”字样才算通过。"));
    } else {
        ShowError(QStringLiteral("保存失败！"));
    }
}

void TfrmJcYe2::btnCheckClick() {
    if (!HaveZt()) {
        return;
    }
    YeCheckOutcome outcome;
    QString error;
    if (!RunYeCheck(dbFile_, beginYear_, &outcome, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法完成检测！"), error));
        return;
    }
    // Repairs change the attribute stored in yeGL, so the rows held here are read again before the
    // result is shown, whether or not a fault was found.
    if (!outcome.repairs.empty() && ye_ && !ye_->Requery()) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), ye_->ErrorText()));
    }
    if (outcome.faulty) {
        ShowWarning(outcome.message);
    } else {
        ShowInformation(outcome.message);
    }
}

void TfrmJcYe2::btnDispClick() {
    if (!HaveZt()) {
        return;
    }
    // The table window gets the set's name and start year, not the database file.
    RunCommandWindow(BalanceWindows::kScNcYe2,
                     ScNcYe2Request{cmbZT->currentText().trimmed(), beginYear_},
                     QStringLiteral("初始余额表"));
}

// Exports nothing itself; it explains how to reach the export in the table window.
void TfrmJcYe2::btnToXLSClick() {
    ShowInformation(
        QStringLiteral("请按以下操作：\n\n　　点击【一览表显示】，出现【初始余额表】界面\n\n"
                       "--->选择【总账科目、明细科目、辅助科目】之一\n\n--->点击帐套名称\n\n"
                       "--->点击【导出到 Excel】"));
}

void TfrmJcYe2::btnB_SClick() {
    ShowInformation(
        QStringLiteral("请按以下操作：\n\n　　退出本处，进入【日常业务－－期末处理】，\n\n"
                       "--->选择本账套，并在其右侧年月处输入：启用年、月，\n\n"
                       "--->点击【开始】，即可生成启用年、月的资产负债表，并按提示查看，\n\n"
                       "--->可多次往复，即：发现有误时可再去输入初余后，再去运行期末处理。"));
}

void TfrmJcYe2::btnFrmXLSClick() {
    if (!HaveZt()) {
        return;
    }
    JcYeFrmXlsRequest request;
    request.dbFile = dbFile_;
    request.beginYear = beginYear_;
    request.beginMonth = beginMonth_;
    request.jzYear = jzYear_;
    request.jzMonth = jzMonth_;
    request.ztName = cmbZT->currentText().trimmed();
    // The name of kjgs is not kept in a member when a set is loaded, so the list is moved to the
    // set again to read it; if the set is not found the request keeps its default.
    if (ztList_ && LocateSetByName(*ztList_, request.ztName)) {
        request.kjgs = ztList_->AsString(QStringLiteral("kjgs")).trimmed();
    }
    const std::optional<JcYeFrmXlsResult> result = RunCommandWindowFor<JcYeFrmXlsResult>(
        BalanceWindows::kImportYeXls, request, QStringLiteral("从 Excel 导入初始余额"));
    // Nothing is reread when the import window gives no result or reports that nothing was
    // imported.
    if (result && result->imported) {
        if (!OpenQuery(fzkm_, dbFile_, QStringLiteral("select id,bh,mc,sx from fzkmGL "))) {
            ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), fzkm_->ErrorText()));
        }
        // When the rows cannot be read again, all three queries are opened afresh, and
        // OpenYeQueries shows the message if that fails too.
        if (!ye_ || !ye_->Requery()) {
            OpenYeQueries();
        }
    }
}

void TfrmJcYe2::btnFrmGSClick() {
    if (!HaveZt()) {
        return;
    }
    // The sample depends on the start month, because a January set has no month-start figures.
    RunCommandWindow(BalanceWindows::kYeXlsSample, YeXlsSampleRequest{beginMonth_ == 1 ? 21 : 22},
                     QStringLiteral("查看导入的格式"));
}

void TfrmJcYe2::btnHelpClick() {
    ShowHelp(3);
}
