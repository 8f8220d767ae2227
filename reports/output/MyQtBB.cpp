/*
 * Builds the quick report window and turns its buttons into calls on the QtBBCore rules and one
 * ExcelApp session. The constructor lays out the widgets, fills the set chooser and ends with
 * FormShow, which lists the reports. Buttons that act on a listed report take its name from
 * Chosen(), and SetFiles turns it into the two paths that the session checks and the run use. A
 * run also needs cmbZTSelect to have filled QtBBSetValues. It lets go of the session, locks the
 * widgets, reports through RunView and then opens the written copy in the session again.
 */
#include "reports/output/MyQtBB.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "books/toolkit/BookPeriodUi.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/DemoSwitch.h"
#include "core/base/FileDialogs.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/XlsxFile.h"
#include "reports/output/OutputUi.h"
#include "reports/output/WorkbookFolder.h"
#include "reports/series/SeriesFormulas.h"

using namespace OutputUi;

namespace {

// The bars of a run.
class RunView final : public QtBBRunView {
public:
    // The two bars receive *this before the view is fully built, so their constructors may only
    // store the reference, as they do.
    explicit RunView(TfrmQtBB& w) : w_(w), cells_(*this), series_(*this) {}
    SeriesProgress& CellBar() override { return cells_; }
    SeriesProgress& SeriesBar() override { return series_; }
    // The run blocks the event loop, so the window is painted here by hand. Clicks and keys are
    // left out of the processed events and stay queued, which keeps a slot from starting in the
    // middle of a run.
    void Repaint() override {
        w_.repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    class Cells final : public SeriesProgress {
    public:
        explicit Cells(RunView& v) : v_(v) {}
        // The maximum is at least 1 because a QProgressBar with the range 0 to 0 shows an endless
        // busy bar. The caption is ignored, as this bar has no label.
        void Begin(int maximum, const QString&) override {
            v_.w_.prgBar1->setRange(0, std::max(maximum, 1));
            v_.w_.prgBar1->setValue(0);
            steps_ = 0;
        }
        void Step() override {
            QProgressBar* bar = v_.w_.prgBar1;
            // Steps beyond the announced maximum leave the bar full.
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
            // Painting at every cell would slow the run, so it happens at each 256th step: with
            // 600 steps, at 256 and at 512.
            if (++steps_ % 256 == 0) {
                v_.Repaint();
            }
        }

    private:
        RunView& v_;
        int steps_ = 0;
    };
    class Series final : public SeriesProgress {
    public:
        explicit Series(RunView& v) : v_(v) {}
        // Shows the bar, which is hidden outside a run, and paints at once so that the caption is
        // seen before the first step. steps_ is not reset here: after a series of 40 steps, the
        // next one repaints at its 24th.
        void Begin(int maximum, const QString& caption) override {
            v_.w_.prgBar2->setRange(0, std::max(maximum, 1));
            v_.w_.prgBar2->setValue(0);
            v_.w_.prgBar2->show();
            v_.w_.lblPrgBar2->setText(caption);
            v_.Repaint();
        }
        void Step() override {
            QProgressBar* bar = v_.w_.prgBar2;
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
            if (++steps_ % 64 == 0) {
                v_.Repaint();
            }
        }

    private:
        RunView& v_;
        int steps_ = 0;
    };

    TfrmQtBB& w_;
    Cells cells_;
    Series series_;
};

// Enter in a field moves the keyboard on to `next`.  It moves when the key is released, as the
// year field does (BookPeriodUi), the keys a fast hand types before the release going to `next`
// (core/base/KeyMovesUi, which keeps the press from any button of the window).
void EnterMovesTo(QWidget* field, QWidget* next) {
    // The tab reason makes a line edit select its whole text, as the Tab key would, so typing
    // replaces the old value.
    KeyMoves::OnRelease(field, KeyMoves::Keys::Enter,
                        [next](int) { next->setFocus(Qt::TabFocusReason); });
}

}  // namespace

// The launcher gets a factory and not a window: each call of `create` builds a new one, which the
// returned pointer owns.
void RegisterQtBBWindow() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmQtBB>()); };
    RegisterCommandWindow(QStringLiteral("TfrmQtBB"), std::move(entry));
}

// The order matters towards the end: the fields get their first values before the period checks
// and signals are attached, and the report list is filled last.
TfrmQtBB::TfrmQtBB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQtBB"));
    setWindowTitle(QStringLiteral("快捷会计报表"));
    // All widgets are placed by fixed coordinates without a layout, so the window must not be
    // resized.
    setFixedSize(780, 560);

    lblTitle = MakeTitle(this, QStringLiteral("快捷会计报表"), QRect(8, 6, 764, 32));
    pnlBB = MakePanel(this, "pnlBB", QStringLiteral("现有表"), QRect(8, 44, 320, 24));
    ListBox1 = Named(new QListWidget(this), QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 68, 320, 352);
    Panel2 = Named(new QFrame(this), QStringLiteral("Panel2"));
    Panel2->setGeometry(8, 424, 320, 84);
    Panel2->setFrameShape(QFrame::StyledPanel);
    // The coordinates of a panel's children count from the panel's own corner, so they move along
    // with it.
    btnCreate = MakeButton(Panel2, "btnCreate", QStringLiteral("新建表"), QRect(8, 6, 148, 34));
    btnDel = MakeButton(Panel2, "btnDel", QStringLiteral("删除表"), QRect(164, 6, 148, 34));
    btnRename = MakeButton(Panel2, "btnRename", QStringLiteral("更改表名"), QRect(8, 44, 148, 34));
    btnAdd = MakeButton(Panel2, "btnAdd", QStringLiteral("从外部加入表"), QRect(164, 44, 148, 34));

    Panel1 = Named(new QFrame(this), QStringLiteral("Panel1"));
    Panel1->setGeometry(336, 44, 436, 104);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("选择一个账套："), QRect(8, 8, 112, 26));
    cmbZT = Named(new QComboBox(Panel1), QStringLiteral("cmbZT"));
    cmbZT->setGeometry(120, 8, 306, 26);
    lblBeginYM = MakeLabel(Panel1, "lblBeginYM", QString(), QRect(8, 40, 200, 24));
    lblJzYM = MakeLabel(Panel1, "lblJzYM", QString(), QRect(212, 40, 214, 24));
    Label4 = MakeLabel(Panel1, "Label4", QStringLiteral("输入时间："), QRect(8, 70, 80, 26));
    edtY = Named(new QLineEdit(Panel1), QStringLiteral("edtY"));
    edtY->setGeometry(88, 70, 56, 26);
    // The year is limited to 1972 to 3000 and the month below to 1 to 12.
    UpDownY = Named(new BookUpDown(edtY, 1972, 3000, Panel1), QStringLiteral("UpDownY"));
    UpDownY->setGeometry(144, 70, 18, 26);
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("年"), QRect(166, 70, 20, 26));
    edtM = Named(new QLineEdit(Panel1), QStringLiteral("edtM"));
    edtM->setGeometry(188, 70, 36, 26);
    UpDownM = Named(new BookUpDown(edtM, 1, 12, Panel1), QStringLiteral("UpDownM"));
    UpDownM->setGeometry(224, 70, 18, 26);
    Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("月"), QRect(246, 70, 20, 26));

    Panel3 = MakePanel(this, "Panel3", QStringLiteral("设计提示"), QRect(336, 154, 436, 22));
    memDesign = MakeMemo(this, "memDesign", QRect(336, 176, 436, 104));
    Panel4 = MakePanel(this, "Panel4", QStringLiteral("说明"), QRect(336, 286, 436, 22));
    Memo1 = MakeMemo(this, "Memo1", QRect(336, 308, 436, 156));
    prgBar1 = Named(new QProgressBar(this), QStringLiteral("prgBar1"));
    prgBar1->setGeometry(336, 468, 436, 14);
    prgBar1->setTextVisible(false);
    prgBar2 = Named(new QProgressBar(this), QStringLiteral("prgBar2"));
    prgBar2->setGeometry(336, 486, 436, 14);
    prgBar2->setTextVisible(false);
    lblPrgBar2 = MakeLabel(this, "lblPrgBar2", QString(), QRect(8, 512, 320, 40));
    lblPrgBar2->setWordWrap(true);
    btnDesign = MakeButton(this, "btnDesign", QStringLiteral("设计"), QRect(336, 512, 110, 40));
    btnRun = MakeButton(this, "btnRun", QStringLiteral("生成并查看"), QRect(454, 512, 130, 40));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(662, 512, 110, 40));

    // Each call puts its second widget right after its first, so the calls have to run in the
    // order of the chain. A new field is added by splitting one link in two.
    setTabOrder(ListBox1, btnCreate);
    setTabOrder(btnCreate, btnDel);
    setTabOrder(btnDel, btnRename);
    setTabOrder(btnRename, btnAdd);
    setTabOrder(btnAdd, cmbZT);
    setTabOrder(cmbZT, edtY);
    setTabOrder(edtY, edtM);
    setTabOrder(edtM, btnDesign);
    setTabOrder(btnDesign, btnRun);
    setTabOrder(btnRun, btnClose);
    // The two text boxes are for reading only and are kept out of the keyboard's path.
    memDesign->setFocusPolicy(Qt::NoFocus);
    Memo1->setFocusPolicy(Qt::NoFocus);

    // FormCreate.
    prgBar2->hide();
    memDesign->setPlainText(QtBBDesignLines().join(u'\n'));
    Memo1->setPlainText(QtBBMemoLines().join(u'\n'));
    const QDate today = QDate::currentDate();
    edtY->setText(QString::number(today.year()));
    edtM->setText(QString::number(today.month()));
    period_ = new BookPeriodUi(edtY, edtM, QStringLiteral("月"), this);
    // The year moves on to the month itself (BookPeriodUi); the set and the month move on here.
    EnterMovesTo(cmbZT, edtY);
    EnterMovesTo(edtM, btnRun);
    // The lambda reads period_ when the signal comes, not here; the arrows bypass the keyboard, so
    // the check is asked for explicitly.
    connect(UpDownY, &BookUpDown::MouseUp, this, [this] { period_->Check(BookPeriodUi::Year); });
    connect(UpDownM, &BookUpDown::MouseUp, this, [this] { period_->Check(BookPeriodUi::Month1); });
    // The query is kept as a member because cmbZTSelect walks it again for the details of the
    // chosen set.
    FillZtComboBox(qryZtList, cmbZT, false);
    // No set is preselected, so setChosen_ stays false until the operator picks one.
    cmbZT->setCurrentIndex(-1);

    // Both letter cases of the extension are listed, for file systems that tell them apart.
    OpenDialog1 = [this] {
        return ChooseOpenFile(this, QStringLiteral("打开"), QString(),
                              QStringLiteral("Excel 文件(*.xlsx *.XLSX)"));
    };
    InputBox = [this](const QString& caption, const QString& prompt, const QString& value) {
        return AskLine(this, caption, prompt, value);
    };

    connect(btnCreate, &QPushButton::clicked, this, &TfrmQtBB::btnCreateClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmQtBB::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmQtBB::btnDelClick);
    connect(btnRename, &QPushButton::clicked, this, &TfrmQtBB::btnRenameClick);
    connect(btnDesign, &QPushButton::clicked, this, &TfrmQtBB::btnDesignClick);
    connect(btnRun, &QPushButton::clicked, this, &TfrmQtBB::btnRunClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmQtBB::btnCloseClick);
    // `activated` comes from the operator's choice only. Code that sets the index itself has to
    // call cmbZTSelect afterwards.
    connect(cmbZT, &QComboBox::activated, this, &TfrmQtBB::cmbZTSelect);
    FormShow();
    ListBox1->setFocus();
}

// The body runs while the members still exist, so the query is closed and the session ended before
// either is destroyed.
TfrmQtBB::~TfrmQtBB() {
    // FormClose.
    CloseQuery(qryZtList);
    QuitExcelApp(QtBBExcelApp);
}

// Reads the folder anew, so a selection made before is lost.
void TfrmQtBB::FormShow() {
    ListBox1->clear();
    ListBox1->addItems(QtBBNames(QuickReportDir));
    ShowCount(false);
}

// A list can have a current row that is not selected, so both are asked for. An empty result means
// that nothing is chosen.
QString TfrmQtBB::Chosen() const {
    QListWidgetItem* item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text().trimmed() : QString();
}

QStringList TfrmQtBB::Listed() const {
    QStringList names;
    for (int i = 0; i < ListBox1->count(); ++i) {
        names << ListBox1->item(i)->text();
    }
    return names;
}

// The insert place is found among the names already shown, so the list has to be in sorted order
// beforehand. The new row becomes the current one, ready for the next button.
void TfrmQtBB::AddListed(const QString& name) {
    const int place = SortedPlace(Listed(), name);
    ListBox1->insertItem(place, name);
    ListBox1->setCurrentRow(place);
}

// The two captions differ only in the blank before the closing bracket: with 3 reports, "共 3 张)"
// after a change and "共 3 张 )" after a fresh fill.
void TfrmQtBB::ShowCount(bool changed) {
    pnlBB->setText(changed ? QStringLiteral("现有表( 共 %1 张)").arg(ListBox1->count())
                           : QStringLiteral("现有表( 共 %1 张 )").arg(ListBox1->count()));
}

// A report and its generated copy share one file name in two folders. The files need not exist
// yet.
void TfrmQtBB::SetFiles(const QString& name) {
    QtBBFile = QDir(QuickReportDir).filePath(name);
    QtBBReportFile = QDir(ReportDir).filePath(name);
}

// Clears the labels and setChosen_ first, so that every early way out leaves the window without a
// chosen set.
void TfrmQtBB::cmbZTSelect() {
    lblBeginYM->clear();
    lblJzYM->clear();
    setChosen_ = false;
    if (!qryZtList || !qryZtList->IsOpen() || cmbZT->currentIndex() < 0) {
        return;
    }
    const QString chosen = cmbZT->currentText().trimmed();
    // Starts from the first row each time, because the last search left the cursor where it
    // stopped. Names are compared without surrounding blanks, and the first match wins.
    for (qryZtList->First(); !qryZtList->Eof(); qryZtList->Next()) {
        if (qryZtList->AsString(QStringLiteral("mc")).trimmed() != chosen) {
            continue;
        }
        // The values are copied out of the row, so a run does not depend on where the query's
        // cursor stands.
        QtBBSetValues.dbFile = qryZtList->AsString(QStringLiteral("dbname"));
        QtBBSetValues.dwmc = qryZtList->AsString(QStringLiteral("dwmc"));
        QtBBSetValues.dwzg = qryZtList->AsString(QStringLiteral("dwzg"));
        QtBBSetValues.dwkj = qryZtList->AsString(QStringLiteral("dwkj"));
        QtBBSetValues.beginYear = qryZtList->AsInt(QStringLiteral("beginYear"));
        QtBBSetValues.beginMonth = qryZtList->AsInt(QStringLiteral("beginMonth"));
        lblBeginYM->setText(QStringLiteral("启用年月：%1.%2；")
                                .arg(QtBBSetValues.beginYear)
                                .arg(QtBBSetValues.beginMonth));
        // The bookkeeping month is only shown; unlike the opening month, it is not kept for the
        // run.
        lblJzYM->setText(QStringLiteral("记账年月：%1.%2")
                             .arg(qryZtList->AsInt(QStringLiteral("jzYear")))
                             .arg(qryZtList->AsInt(QStringLiteral("jzMonth"))));
        // Set before the database is looked for: a set whose file is missing still counts as
        // chosen, but goes on with an empty dbFile.
        setChosen_ = true;
        if (!ZtDbExists(QtBBSetValues.dbFile, true)) {
            QtBBSetValues.dbFile.clear();
        }
        return;
    }
}

// The list changes only after the file has been made, so a cancelled box, a refused name or a
// failed creation leaves it as it was.
void TfrmQtBB::btnCreateClick() {
    const std::optional<QString> typed = InputBox(kKjbCreateCaption, QString(), kKjbPrefix);
    if (!typed) {
        return;
    }
    const QString name = KjbStoredName(*typed);
    // A true result of CheckKjbFileName means that the name is refused. It is given the shown
    // names as well as the folder.
    if (name.isEmpty() || CheckKjbFileName(name, Listed(), QuickReportDir)) {
        return;
    }
    SetFiles(name);
    if (!QtBBCreateFile(QtBBExcelApp, QuickReportDir, name)) {
        return;
    }
    AddListed(name);
    ShowCount(true);
}

void TfrmQtBB::btnAddClick() {
    // An unset OpenDialog1 counts as a cancelled choice.
    const QString chosen = OpenDialog1 ? OpenDialog1() : QString();
    if (chosen.isEmpty()) {
        return;
    }
    // The returned name is the one the report is listed under; an empty one means that nothing was
    // added.
    const QString name = QtBBAddFile(chosen, QuickReportDir);
    if (name.isEmpty()) {
        return;
    }
    AddListed(name);
    ShowCount(true);
    ShowInformation(kAddDoneMsg);
}

void TfrmQtBB::btnDelClick() {
    const QString name = Chosen();
    if (name.isEmpty()) {
        ShowInformation(kKjbDelNoneMsg);
        return;
    }
    if (!AskYesNo(kKjbDelAskMsg, MsgAnswer::No)) {
        return;
    }
    // The comparison below needs both paths, so they are set before it.
    SetFiles(name);
    // The session may hold the workbook (made or designed here): it lets go of it first.
    if (QtBBExcelApp.FileName() == QtBBFile || QtBBExcelApp.FileName() == QtBBReportFile) {
        QuitExcelApp(QtBBExcelApp);
    }
    // If the files could not be deleted, the row stays, and the list goes on matching the folder.
    if (!QtBBDeleteFiles(QuickReportDir, ReportDir, name)) {
        return;
    }
    // takeItem removes the row but hands its item to the caller, who has to delete it.
    delete ListBox1->takeItem(ListBox1->currentRow());
    ShowCount(true);
    ShowInformation(kDelDoneMsg);
}

void TfrmQtBB::btnRenameClick() {
    const QString oldName = Chosen();
    if (oldName.isEmpty()) {
        ShowInformation(kKjbRenameNoneMsg);
        return;
    }
    const std::optional<QString> typed = InputBox(kKjbRenameCaption, kKjbRenamePrompt, oldName);
    if (!typed) {
        return;
    }
    const QString newName = KjbStoredName(*typed);
    // An unchanged name ends quietly. This has to come before the name check, which is given a
    // list that still holds the old name.
    if (newName.isEmpty() || newName == KjbStoredName(oldName)) {
        return;
    }
    if (CheckKjbFileName(newName, Listed(), QuickReportDir)) {
        return;
    }
    // The session is compared with the old paths, as those are the files about to be renamed.
    SetFiles(oldName);
    if (QtBBExcelApp.FileName() == QtBBFile || QtBBExcelApp.FileName() == QtBBReportFile) {
        QuitExcelApp(QtBBExcelApp);
    }
    if (!QtBBRenameFiles(QuickReportDir, ReportDir, oldName, newName)) {
        return;
    }
    // The old row goes first, so the sorted place of the new name is worked out without it. The
    // number of reports stays the same, so the caption is not touched.
    delete ListBox1->takeItem(ListBox1->currentRow());
    AddListed(newName);
    ShowInformation(kRenameDoneMsg);
}

void TfrmQtBB::btnDesignClick() {
    // An empty list gets its own message, as asking the operator to choose a report would not help
    // there.
    if (ListBox1->count() == 0) {
        ShowInformation(kKjbEmptyListMsg);
        return;
    }
    const QString name = Chosen();
    if (name.isEmpty()) {
        ShowInformation(kKjbDesignNoneMsg);
        return;
    }
    SetFiles(name);
    // Opens the quick report itself, not the copy in ReportDir, so changes made here apply to
    // later runs.
    if (!CreateExcelApp(QtBBExcelApp, true, true)) {
        return;
    }
    QString why;
    if (QtBBExcelApp.OpenWorkbook(QtBBFile, &why) == nullptr) {
        ShowError(why);
        return;
    }
    if (!DemoSwitchRaised()) {
        QtBBExcelApp.ShowToOperator(true);
    }
}

// Disabling a panel disables everything inside it, so the buttons of Panel2 and the set and date
// fields of Panel1 need no entry of their own.
void TfrmQtBB::SetRunning(bool running) {
    for (QWidget* w : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(Panel2),
                       static_cast<QWidget*>(Panel1), static_cast<QWidget*>(btnDesign),
                       static_cast<QWidget*>(btnRun), static_cast<QWidget*>(btnClose)}) {
        w->setEnabled(!running);
    }
}

void TfrmQtBB::btnRunClick() {
    // Covers the list, the chosen report and the chosen set in one call; an empty text means that
    // the run may start.
    const QString refusal = QtBBRunRefusal(ListBox1->count(), !Chosen().isEmpty(), setChosen_);
    if (!refusal.isEmpty()) {
        ShowInformation(refusal);
        return;
    }
    // The year is checked before the month, and the keyboard goes to the field that failed. After
    // both checks the texts can be read as numbers below.
    if (!period_->Check(BookPeriodUi::Year)) {
        edtY->setFocus();
        return;
    }
    if (!period_->Check(BookPeriodUi::Month1)) {
        edtM->setFocus();
        return;
    }
    SetFiles(Chosen());
    // The session may still hold the report or its last copy, from a design or an earlier run.
    // Both are files this run works with, so it lets go of them first.
    QuitExcelApp(QtBBExcelApp);
    QtBBRunInput input;
    input.quickFile = QtBBFile;
    input.reportFile = QtBBReportFile;
    input.set = QtBBSetValues;
    input.year = edtY->text().trimmed().toInt();
    input.month = edtM->text().trimmed().toInt();
    prgBar1->setValue(0);
    // Puts back a plain range, as the bar still has the one of the last series. It stays hidden
    // until a series begins.
    prgBar2->setRange(0, 100);
    prgBar2->setValue(0);
    SetRunning(true);
    RunView view(*this);
    // Returns only when the run has ended, so the lines below always put the window back, whatever
    // the outcome.
    const QtBBRunOutcome outcome = RunQuickReport(input, &view);
    prgBar1->setValue(prgBar1->maximum());
    prgBar2->setValue(0);
    prgBar2->hide();
    lblPrgBar2->clear();
    SetRunning(false);
    btnRun->setFocus();  // the disabled button had lost the keyboard for the run
    // For any other outcome the window adds no message of its own and opens nothing.
    if (outcome != QtBBRunOutcome::Written) {
        return;
    }
    QString why;
    // The workbook is opened only if the session could be made. If it could not, `why` is still
    // empty when the error text is built.
    if (!CreateExcelApp(QtBBExcelApp, true, true) ||
        QtBBExcelApp.OpenWorkbook(QtBBReportFile, &why) == nullptr) {
        ShowError(KjbRunFailedText(why));
        return;
    }
    if (!DemoSwitchRaised()) {
        QtBBExcelApp.ShowToOperator(true);
    }
}

// Only ends the dialog. The session and the query are let go of in the destructor.
void TfrmQtBB::btnCloseClick() {
    reject();
}
