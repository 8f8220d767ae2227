// The window 复制与接收账套 driven by its component names and from the keyboard: how it starts,
// the boxes that tick each other, the month fields checked when left, the refusals of 开始复制
// that keep it open, a partial copy typed and pressed with the keyboard alone, the folder choice
// and the receive of the second page, the rights of both actions and the help topic.

#include "accountsets/transfer/MyZTCopy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "accountsets/transfer/tests/TransferFixture.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "tests/support/ChildTest.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

using namespace TransferTest;

// Passed as a bare name, while the set databases are given with SysDataDir in front. Which
// installation's system database it means depends on the last UseRoot(), so the same constant
// fills other/ and own/ in init().
const QString kSys = QStringLiteral("cwSys.mdb");

// Finds a component by object name and type anywhere below the window. A missing name or a wrong
// type ends the whole test program through qFatal, so callers use the result without a null check.
// T may be a base class: the tab pages are fetched as plain QWidget.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

// Leaves nothing but the rights string's own characters: every right granted but `withheld`.
void WithholdRight(int withheld) {
    // Starts from all '1' each time, so a right withheld earlier comes back and WithholdRight(0)
    // grants everything.
    CurUserQx = QString(QxCount, u'1');
    if (withheld != 0) {
        // QxPosition() counts from 1 and the string index from 0, hence the minus one.
        CurUserQx[QxPosition(withheld) - 1] = u'0';
    }
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, so every test gets two
// freshly made installations and may change or delete their sets without regard to the others. The
// tests reach components through Child() by object name; renaming a component in the window
// therefore breaks them at run time, not when compiling.
class MyZTCopyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // This installation (own/): the source set 3 "源账套" of the copy tests (started 2007.09,
    // kept to 2008.05) and the hidden set 11 "Hidden Set"; another one made alike (other/) with
    // the set "外来账套".
    void init() {
        // Made first, since both roots lie inside it.
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        InitQxTable();
        own_ = dir_->Path(QStringLiteral("own/"));
        other_ = dir_->Path(QStringLiteral("other/"));
        QString why;
        QVERIFY2(MakeRoot(other_, &why), qPrintable(why));
        // SysDataDir and kSys follow the root in use, so the other installation is filled while
        // its root is set. own_ comes second and stays in use: the windows of the tests then take
        // own/ as the current installation.
        UseRoot(other_);
        QVERIFY2(MakeSetDatabase(SysDataDir + QStringLiteral("cw1.mdb"), CopySourceScript(), &why),
                 qPrintable(why));
        // The only set of the other installation. Its name exists nowhere in own/, so it can be
        // received until a test makes the names collide on purpose.
        QVERIFY(ExecSql(kSys, QStringLiteral("INSERT INTO ztGL (ID, mc, dbname, bbXls, kjgs, "
                                             "beginYear, beginMonth, jzYear, jzMonth, bbMode) "
                                             "VALUES (1, '外来账套', 'cw1.mdb', "
                                             "'报表定义_帐套1.xlsx', '433333', 2007, 9, 2008, 5, "
                                             "84)")));
        QVERIFY2(MakeRoot(own_, &why), qPrintable(why));
        UseRoot(own_);
        QVERIFY2(MakeSetDatabase(SysDataDir + QStringLiteral("cw3.mdb"), CopySourceScript(), &why),
                 qPrintable(why));
        QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw11.mdb"), &why),
                 qPrintable(why));
        // IsSelect makes the difference between the two rows: 0 for set 3, which the window lists,
        // and 1 for set 11, which it hides. Set 11 must still count when names are compared, and
        // its mixed-case Latin name is there to test that. The dwmc, dwsh and eMail values of set
        // 3 let the copy tests tell what was taken from the source and what was not.
        QVERIFY(ExecSql(kSys, QStringLiteral("INSERT INTO ztGL (ID, mc, dbname, bbXls, kjgs, "
                                             "beginYear, beginMonth, jzYear, jzMonth, IsSelect, "
                                             "dwmc, dwsh, eMail, bbMode) VALUES "
                                             "(3, '源账套', 'cw3.mdb', '报表定义_帐套3.xlsx', "
                                             "'433333', 2007, 9, 2008, 5, 0, '华夏机械有限公司', "
                                             "'孙审核', 'ZD=51    小企业', 84), "
                                             "(11, 'Hidden Set', 'cw11.mdb', "
                                             "'报表定义_帐套11.xlsx', '4333', 2023, 4, 2024, 3, 1, "
                                             "NULL, NULL, NULL, 84)")));
        DbDetail::DropIdle();
        // Every right granted is the starting point; a test that needs a refusal withholds one
        // itself.
        WithholdRight(0);
        // Needed by the test that creates the window through the command registry. The
        // registration belongs to the process, so cleanup() takes it back before the next init()
        // registers again.
        RegisterZTCopyWindow();
    }
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmZTCopy"));
        // Idle database connections go before the directory that holds their files.
        DbDetail::DropIdle();
        ResetProcessState();
        // Last, because the steps above may still concern files below it.
        dir_.reset();
    }

    // Goes through the registered factory instead of constructing TfrmZTCopy, so it also shows
    // that the command opens this window. What comes back is a plain QDialog, and everything is
    // checked through component names.
    void startsOnTheCopyPageWithItsBoxes() {
        // Created before the window, because the constructor itself can show messages: it does so
        // when an installation has no sets.
        MessageRecorder recorder;
        std::unique_ptr<QDialog> created =
            FindCommandWindow(QStringLiteral("TfrmZTCopy"))->create();
        auto& window = *created;
        QCOMPARE(window.windowTitle(), QStringLiteral("复制与接收账套"));
        window.show();
        // QApplication::focusWidget() is null as long as no window of the program is active, so
        // the focus check further down depends on this wait.
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QVERIFY(recorder.Texts().isEmpty());

        auto* pages = Child<QTabWidget>(window, "PageControl1");
        QCOMPARE(pages->currentWidget(), Child<QWidget>(window, "TabSheet1"));
        QCOMPARE(pages->tabText(0), QStringLiteral("复制账套"));
        QCOMPARE(pages->tabText(1), QStringLiteral("接收账套"));
        QVERIFY(Child<QRadioButton>(window, "rdoCopy2")->isChecked());
        QVERIFY(!Child<QRadioButton>(window, "rdoCopy1")->isChecked());
        // The expected start of a partial copy: three boxes ticked (chkKjkm, chkQmpz, chkBbsj) and
        // three not. A caption changed in the window must be changed here too, character by
        // character, including the wide spaces and arrows.
        const struct {
            const char* name;
            const char* caption;
            bool ticked;
        } boxes[] = {
            {"chkBase", "基本信息( 如：单位名称、审核人等；可在 [ 修改帐套信息 ] 中更改 )", false},
            {"chkKjkm", "会计科目( 必选 )", true},
            {"chkFzkm", "辅助科目", false},
            {"chkCsye", "初始余额  →", false},
            {"chkQmpz", "期末结转凭证设置", true},
            {"chkBbsj", "报表设计  →　今后产生报表所必需的 ，建议选中它", true},
        };
        // Besides text and tick, each box must be at least as wide as its size hint, the width its
        // caption needs in the current font. A longer caption or another font can fail here though
        // the logic is unchanged.
        for (const auto& b : boxes) {
            auto* box = Child<QCheckBox>(window, b.name);
            QCOMPARE(box->text(), QString::fromUtf8(b.caption));
            QCOMPARE(box->isChecked(), b.ticked);
            // No caption is cut.
            QVERIFY2(box->sizeHint().width() <= box->width(), b.name);
        }
        // isVisible() is true only when all parents are shown as well, so these checks need the
        // window open with the copy page in front.
        QVERIFY(Child<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(Child<QFrame>(window, "Panel2")->isVisible());
        QVERIFY(!Child<QProgressBar>(window, "prgBar1")->isVisible());
        QVERIFY(!Child<QProgressBar>(window, "prgBar2")->isVisible());
        QCOMPARE(Child<QPushButton>(window, "btnCopy")->text(), QStringLiteral("开始复制"));
        QCOMPARE(Child<QPushButton>(window, "btnClose")->text(), QStringLiteral("退出"));
        QCOMPARE(Child<QPushButton>(window, "btnHelp")->text(), QStringLiteral("操作说明"));
        // The hidden set is not offered as a source; the name field has the focus.
        auto* sources = Child<QComboBox>(window, "cmbZT");
        // One entry for two sets in ztGL: set 3 is offered, the hidden set 11 is not.
        QCOMPARE(sources->count(), 1);
        QCOMPARE(sources->itemText(0).trimmed(), QStringLiteral("源账套"));
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "edtZtmc0"));
        TestSupport::SaveScreenshot(&window, QStringLiteral("zt-copy-1-partial"));

        // A complete copy has nothing to choose, so both panels disappear; switching back must
        // bring them again.
        Child<QRadioButton>(window, "rdoCopy1")->click();
        QVERIFY(!Child<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(!Child<QFrame>(window, "Panel2")->isVisible());
        // A hidden widget keeps its last geometry, so Panel1 still marks the space it took. The
        // name field has to begin above that panel's lower edge, within the space that has become
        // free.
        QVERIFY(Child<QLineEdit>(window, "edtZtmc0")->y() <
                Child<QFrame>(window, "Panel1")->geometry().bottom());
        TestSupport::SaveScreenshot(&window, QStringLiteral("zt-copy-2-complete"));
        Child<QRadioButton>(window, "rdoCopy2")->click();
        QVERIFY(Child<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(Child<QFrame>(window, "Panel2")->isVisible());

        pages->setCurrentIndex(1);
        QCOMPARE(Child<QLabel>(window, "Label2")->text(),
                 QStringLiteral("从另一Vantrel财务系统中接收帐套"));
        QCOMPARE(Child<QLabel>(window, "Label3")->text(),
                 QStringLiteral("当前Vantrel系统所在的文件夹："));
        QCOMPARE(Child<QLabel>(window, "Label6")->text(),
                 QStringLiteral("请选择要接收的另一Vantrel系统所在的文件夹："));
        // The label shows the data root with its ending slash, just as own_ is written.
        QCOMPARE(Child<QLabel>(window, "lblCurDir")->text(), own_);
        // The panel with the other installation's sets stays hidden until a folder has been
        // accepted.
        QVERIFY(!Child<QFrame>(window, "Panel3")->isVisible());
        auto* current = Child<QListWidget>(window, "lstCurZT");
        // The list of this installation's sets leaves out the hidden one, as the source list does.
        QCOMPARE(current->count(), 1);
        QCOMPARE(current->item(0)->text().trimmed(), QStringLiteral("源账套"));
        TestSupport::SaveScreenshot(&window, QStringLiteral("zt-copy-3-receive"));
        Child<QPushButton>(window, "btnClose2")->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void boxesTickEachOther() {
        TfrmZTCopy window;
        window.show();
        auto* kjkm = Child<QCheckBox>(window, "chkKjkm");
        // click() toggles as an operator's click would. The box was ticked at the start and must
        // be ticked afterwards, since a copy without 会计科目 is not offered.
        kjkm->click();
        QVERIFY(kjkm->isChecked());
        auto* fzkm = Child<QCheckBox>(window, "chkFzkm");
        auto* csye = Child<QCheckBox>(window, "chkCsye");
        // Ticking chkCsye pulls chkFzkm along. The link works in that direction when ticking;
        // unticking either one leaves the other as it is, which the lines below check.
        csye->click();
        QVERIFY(csye->isChecked());
        QVERIFY(fzkm->isChecked());
        // The items may be unticked again; the copy ticks them once more (below).
        fzkm->click();
        QVERIFY(!fzkm->isChecked());
        csye->click();
        QVERIFY(!csye->isChecked());
        QVERIFY(!fzkm->isChecked());
    }

    void monthFieldsAreCheckedWhenLeft() {
        MessageRecorder recorder;
        TfrmZTCopy window;
        window.show();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        // The accepted years reach a hundred either way from today, so the expected text is
        // computed: in 2024 it would name 1924 and 2124.
        const int year = QDate::currentDate().year();
        auto* edtYear = Child<QLineEdit>(window, "edtBeginY0");
        auto* edtMonth = Child<QLineEdit>(window, "edtBeginM0");
        // The cases run in this order in one window. Each field's last value is an accepted one
        // (2008 for the year, 6 for the month), so going on to the next field does not raise a
        // refusal of the field left behind.
        const struct {
            QLineEdit* edit;
            const char* typed;
            QString message;  // empty: accepted
        } cases[] = {
            {edtYear, "999",
             QStringLiteral("[新账套的启用年]越界，应在：[%1]与[%2]之间！")
                 .arg(year - 100)
                 .arg(year + 100)},
            {edtYear, "2008", QString()},
            {edtMonth, "13", QStringLiteral("[新账套的启用月]越界，应在：[1]与[12]之间！")},
            {edtMonth, "0", QStringLiteral("[新账套的启用月]越界，应在：[1]与[12]之间！")},
            {edtMonth, "6", QString()},
        };
        for (const auto& c : cases) {
            recorder.Clear();
            c.edit->setFocus();
            // A refused value stays in the field: after "13" the next case would otherwise type
            // "130" instead of "0".
            c.edit->selectAll();
            QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
            // Out-of-range numbers can be typed in full; the range is looked at when the field is
            // left, not at each key.
            QCOMPARE(c.edit->text(), QString::fromLatin1(c.typed));
            // Tab takes the focus away and so starts the check. A refusal gives one message and
            // puts the focus back into the field, an accepted value lets it go on.
            QTest::keyClick(c.edit, Qt::Key_Tab);
            if (c.message.isEmpty()) {
                QVERIFY2(recorder.Texts().isEmpty(), c.typed);
                QVERIFY(QApplication::focusWidget() != c.edit);
            } else {
                QCOMPARE(recorder.Texts(), QStringList{c.message});
                QCOMPARE(QApplication::focusWidget(), c.edit);
            }
        }
        // Letters never go in.
        edtYear->clear();
        // Each character is judged by itself: of "2a0b" the digits 2 and 0 stay, and the letters
        // between and after them are dropped without a message.
        QTest::keyClicks(edtYear, QStringLiteral("2a0b"));
        QCOMPARE(edtYear->text(), QStringLiteral("20"));
    }

    void refusalsOfTheCopyKeepTheWindowOpen() {
        // Each case breaks one condition and keeps the others good, so the message can come from
        // that condition alone. Name length is counted in bytes with two for a Chinese character:
        // ten of them and an "A" make 21, too long, while 新账套 makes 6 and passes. The third name
        // differs from set 11's in letter case and outer spaces, and still counts as the same. A
        // null focus means that the focus is not checked.
        const struct {
            const char* label;
            QString name;
            QString year, month;
            bool chooseSource;
            int withheld;  // a right of category 10 not granted
            QString message;
            const char* focus;
        } cases[] = {
            {"a name of one byte", QStringLiteral("A"), QStringLiteral("2008"), QStringLiteral("6"),
             true, 0, QStringLiteral("新账套的名称太短,请检查!"), "edtZtmc0"},
            {"a name of 21 bytes", QStringLiteral("一二三四五六七八九十A"), QStringLiteral("2008"),
             QStringLiteral("6"), true, 0, QStringLiteral("新账套的名称太长,请检查!"), "edtZtmc0"},
            {"a hidden set's name in another letter case", QStringLiteral("  hidden SET "),
             QStringLiteral("2008"), QStringLiteral("6"), true, 0,
             QStringLiteral("已存在同名账套!\r\r请另起一个账套名称。"), "edtZtmc0"},
            {"no month", QStringLiteral("新账套"), QStringLiteral("2008"), QString(), true, 0,
             QStringLiteral("请输入新账套的启用年月！"), "edtBeginM0"},
            {"a three-digit year", QStringLiteral("新账套"), QStringLiteral("999"),
             QStringLiteral("6"), true, 0,
             QStringLiteral("[新账套的启用年]越界，应在：[%1]与[%2]之间！")
                 .arg(QDate::currentDate().year() - 100)
                 .arg(QDate::currentDate().year() + 100),
             "edtBeginY0"},
            {"no source", QStringLiteral("新账套"), QStringLiteral("2008"), QStringLiteral("6"),
             false, 0, QStringLiteral("请选择一个源账套！"), "cmbZT"},
            {"the copy right withheld", QStringLiteral("新账套"), QStringLiteral("2008"),
             QStringLiteral("6"), true, 13, QStringLiteral("复制账套】的权限！"), nullptr},
        };
        // Taken once before the loop, so a row or file left behind by any of the cases shows up in
        // that case or in a later one.
        const QStringList rows = Rows(kSys, QStringLiteral("ztGL"));
        const QStringList files = Files(SysDataDir);
        for (const auto& c : cases) {
            MessageRecorder recorder;
            WithholdRight(c.withheld);
            TfrmZTCopy window;
            window.show();
            QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
            auto* sources = Child<QComboBox>(window, "cmbZT");
            // Index -1 leaves the combo box without a choice.
            sources->setCurrentIndex(c.chooseSource ? 0 : -1);
            // setText() does not pass through the fields' check on leaving, so a bad year or month
            // gets as far as the button and its own check has to refuse it.
            Child<QLineEdit>(window, "edtZtmc0")->setText(c.name);
            Child<QLineEdit>(window, "edtBeginY0")->setText(c.year);
            Child<QLineEdit>(window, "edtBeginM0")->setText(c.month);
            // A click by code does not move the focus to the button. Where the focus is afterwards
            // is therefore either where it began, in the name field, or where the refusal put it.
            Child<QPushButton>(window, "btnCopy")->click();
            QVERIFY2(window.isVisible(), c.label);
            if (c.withheld != 0) {
                // HasRight's own refusal, naming the withheld right.
                QCOMPARE(recorder.LastText(), QxRefusalText(CurUserQx, 10, c.withheld));
                QVERIFY(recorder.LastText().endsWith(c.message));
            } else {
                QCOMPARE(recorder.LastText(), c.message);
            }
            // One message per click: the first refusal ends the attempt and no further check
            // speaks up.
            QCOMPARE(recorder.Count(), 1);
            if (c.focus != nullptr) {
                QCOMPARE(QApplication::focusWidget(), Child<QWidget>(window, c.focus));
            }
            QVERIFY(!Child<QProgressBar>(window, "prgBar1")->isVisible());
            QCOMPARE(Rows(kSys, QStringLiteral("ztGL")), rows);
            QCOMPARE(Files(SysDataDir), files);
        }
    }

    // The name, the source, the start month, the boxes and the button: Tab and Enter alone.
    void partialCopyFromTheKeyboard() {
        // Leaving a field or ticking a box must say nothing, so the one text expected at the end
        // covers the whole way through the window.
        MessageRecorder recorder;
        TfrmZTCopy window;
        window.show();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        auto* name = Child<QLineEdit>(window, "edtZtmc0");
        QCOMPARE(QApplication::focusWidget(), name);
        // Chinese comes in through the input method, as one committed text.
        QTest::sendKeyEvent(QTest::Press, name, Qt::Key_unknown, QStringLiteral("新账套"),
                            Qt::NoModifier);
        QCOMPARE(name->text(), QStringLiteral("新账套"));
        QTest::keyClick(name, Qt::Key_Return);  // Enter moves on
        auto* sources = Child<QComboBox>(window, "cmbZT");
        QCOMPARE(QApplication::focusWidget(), sources);
        QTest::keyClick(sources, Qt::Key_Down);
        QCOMPARE(sources->currentIndex(), 0);
        // The list position is not the set's ID: entry 0 stands for set 3.
        QCOMPARE(window.SourceId(), qint64(3));
        // Both labels come from the source's ztGL row: beginYear 2007 with beginMonth 9, and
        // jzYear 2008 with jzMonth 5.
        QCOMPARE(Child<QLabel>(window, "lblBeginYM1")->text(),
                 QStringLiteral("启用年月：2007年9月"));
        QCOMPARE(Child<QLabel>(window, "lblJzYM1")->text(), QStringLiteral("记账年月：2008年5月"));
        QTest::keyClick(sources, Qt::Key_Tab);
        auto* year = Child<QLineEdit>(window, "edtBeginY0");
        QCOMPARE(QApplication::focusWidget(), year);
        QTest::keyClicks(year, QStringLiteral("2008"));
        QTest::keyClick(year, Qt::Key_Return);
        auto* month = Child<QLineEdit>(window, "edtBeginM0");
        QCOMPARE(QApplication::focusWidget(), month);
        QTest::keyClicks(month, QStringLiteral("6"));
        QTest::keyClick(month, Qt::Key_Return);
        // On through the modes and the boxes to 初始余额, ticked with the space bar.
        auto* csye = Child<QCheckBox>(window, "chkCsye");
        // Tabs on from whichever widget has the focus, at most ten times. A control added on the
        // way does no harm, while a broken tab order fails at the comparison after the loop
        // instead of running forever.
        for (int i = 0; i < 10 && QApplication::focusWidget() != csye; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), csye);
        QTest::keyClick(csye, Qt::Key_Space);
        QVERIFY(csye->isChecked());
        // The space bar must have the same effect as a click: chkFzkm is ticked along with
        // chkCsye.
        QVERIFY(Child<QCheckBox>(window, "chkFzkm")->isChecked());
        TestSupport::SaveScreenshot(&window, QStringLiteral("zt-copy-4-typed"));
        auto* copy = Child<QPushButton>(window, "btnCopy");
        for (int i = 0; i < 10 && QApplication::focusWidget() != copy; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), copy);
        QTest::keyClick(copy, Qt::Key_Return);  // Enter presses the focused button

        // No wait is needed here: the key press returns after the copy has ended, its message has
        // been shown and the window has closed.
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("复制完毕！")});
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.isVisible());
        std::unique_ptr<DbQuery> q;
        QVERIFY(OpenQuery(q, kSys,
                          QStringLiteral("SELECT ID, dbname, beginYear, beginMonth, jzYear, "
                                         "jzMonth, dwmc, dwsh, eMail FROM ztGL WHERE mc = ?"),
                          {QStringLiteral("新账套")}));
        QCOMPARE(q->RecordCount(), 1);
        const qint64 id = q->AsInt64(QStringLiteral("ID"));
        // The database is named after the ID the new row was given, whatever that is: ID 12 would
        // mean cw12.mdb.
        QCOMPARE(q->AsString(QStringLiteral("dbname")), QStringLiteral("cw%1.mdb").arg(id));
        QCOMPARE(q->AsInt(QStringLiteral("beginYear")), 2008);
        QCOMPARE(q->AsInt(QStringLiteral("beginMonth")), 6);
        // The new set begins its books at the typed month, so jzMonth is 6 and not the source's 5.
        QCOMPARE(q->AsInt(QStringLiteral("jzMonth")), 6);
        // chkBase was left unticked, so the unit's name is the placeholder and dwsh is empty, not
        // the source's 华夏机械有限公司 and 孙审核. The eMail text comes over all the same.
        QCOMPARE(q->AsString(QStringLiteral("dwmc")), QStringLiteral("(单位名称)"));
        QCOMPARE(q->AsString(QStringLiteral("dwsh")), QString());
        QCOMPARE(q->AsString(QStringLiteral("eMail")), QStringLiteral("ZD=51    小企业"));
        const QString db = SysDataDir + QStringLiteral("cw%1.mdb").arg(id);
        // A partial copy takes no pzGL rows. With chkCsye ticked there are balances in yeGL, and
        // the two queries below hold them to the start month: some rows for 2008/6, none for
        // another month.
        QCOMPARE(Count(db, QStringLiteral("SELECT * FROM pzGL")), 0);
        QVERIFY(Count(db, QStringLiteral("SELECT * FROM yeGL WHERE year = 2008 AND month = 6")) >
                0);
        QCOMPARE(Count(db, QStringLiteral("SELECT * FROM yeGL WHERE NOT (year = 2008 AND "
                                          "month = 6)")),
                 0);
    }

    // A copy that finds no thread to run on (the system's limit reached) is a failed copy: its
    // reason shown as any, nothing left of it, the window open with its inputs given back; the
    // next click copies.  Both kinds of copy, typed and clicked.  In a child process, where no
    // thread's stack fits under the address-space limit.
    void aCopyWithoutAThreadFailsAndTheWindowGoesOn() {
        // The first pass, in the parent, only starts this same test function again in a child
        // process and reports what the child said if it failed. The child goes on below. The
        // address-space limit applies to a whole process, so it must not be set where the other
        // tests run.
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        const QString failed = QStringLiteral(
            "复制失败！\n\n系统无法再启动一个线程来复制（线程或内存已到系统的限度）。"
            "请关闭其他窗口或程序后再试。");
        const struct {
            const char* kind;  // the radio button of the kind of copy
            QString name;
            bool partial;  // asks for the start month
        } cases[] = {
            {"rdoCopy1", QStringLiteral("完整副本"), false},
            {"rdoCopy2", QStringLiteral("部分副本"), true},
        };
        for (const auto& c : cases) {
            // Taken anew for each kind of copy, unlike in the refusal test: each round ends with a
            // copy that succeeds and adds a row and files, so the first round's lists would be
            // wrong for the second.
            const QStringList rows = Rows(kSys, QStringLiteral("ztGL"));
            const QStringList files = Files(SysDataDir);
            MessageRecorder recorder;
            TfrmZTCopy window;
            window.show();
            QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
            QTest::mouseClick(Child<QRadioButton>(window, c.kind), Qt::LeftButton);
            auto* name = Child<QLineEdit>(window, "edtZtmc0");
            QTest::mouseClick(name, Qt::LeftButton);
            // Chinese comes in through the input method, as one committed text.
            QTest::sendKeyEvent(QTest::Press, name, Qt::Key_unknown, c.name, Qt::NoModifier);
            QTest::keyClick(name, Qt::Key_Return);  // on to the source
            auto* sources = Child<QComboBox>(window, "cmbZT");
            QCOMPARE(QApplication::focusWidget(), sources);
            QTest::keyClick(sources, Qt::Key_Down);
            QCOMPARE(window.SourceId(), qint64(3));
            // Only the partial copy needs the start month; a complete copy keeps the source's.
            if (c.partial) {
                auto* year = Child<QLineEdit>(window, "edtBeginY0");
                QTest::mouseClick(year, Qt::LeftButton);
                QTest::keyClicks(year, QStringLiteral("2008"));
                auto* month = Child<QLineEdit>(window, "edtBeginM0");
                QTest::mouseClick(month, Qt::LeftButton);
                QTest::keyClicks(month, QStringLiteral("6"));
            }
            auto* copy = Child<QPushButton>(window, "btnCopy");
            {
                // The limit lasts as long as this object. The inner block ends it right after the
                // first click, so that the second click finds room for its thread.
                const TestSupport::NoRoomForAThread limit;
                // Without this check a limit that could not be set would let the first click
                // succeed, and the test would fail later with a misleading message.
                QVERIFY(limit.Ok());
                QTest::mouseClick(copy, Qt::LeftButton);
            }
            QCOMPARE(recorder.Texts(), QStringList{failed});
            QVERIFY2(window.isVisible(), c.kind);
            QVERIFY(!Child<QProgressBar>(window, "prgBar1")->isVisible());
            // The page and the button must be usable again after the failure, otherwise the
            // operator could not make the second attempt.
            QVERIFY(Child<QWidget>(window, "TabSheet1")->isEnabled());
            QVERIFY(copy->isEnabled());
            QCOMPARE(Rows(kSys, QStringLiteral("ztGL")), rows);
            QCOMPARE(Files(SysDataDir), files);

            // Nothing is typed again: this copy has to work with the name, source and month left
            // from the failed one.
            QTest::mouseClick(copy, Qt::LeftButton);
            // The recorder was not cleared, so the failure and the success stand here in order.
            QCOMPARE(recorder.Texts(), (QStringList{failed, QStringLiteral("复制完毕！")}));
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(Count(kSys, QStringLiteral("SELECT * FROM ztGL WHERE mc = ?"), {c.name}), 1);
        }
    }

    void completeCopyPressed() {
        MessageRecorder recorder;
        TfrmZTCopy window;
        window.show();
        Child<QRadioButton>(window, "rdoCopy1")->click();
        Child<QComboBox>(window, "cmbZT")->setCurrentIndex(0);
        // The spaces around the name are there to be removed: the trimmed name is written back
        // into the field and is the one stored in ztGL.
        Child<QLineEdit>(window, "edtZtmc0")->setText(QStringLiteral("  完整副本 "));
        // A complete copy does not ask for a month.
        Child<QPushButton>(window, "btnCopy")->click();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("复制完毕！")});
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(Child<QLineEdit>(window, "edtZtmc0")->text(), QStringLiteral("完整副本"));
        std::unique_ptr<DbQuery> q;
        QVERIFY(OpenQuery(q, kSys,
                          QStringLiteral("SELECT dbname, beginYear, jzMonth, dwmc FROM ztGL "
                                         "WHERE mc = '完整副本'")));
        QCOMPARE(q->RecordCount(), 1);
        // Taken from the source unchanged, start 2007 and month 5, where the partial copy of the
        // same set has 2008 and 6. The unit's name comes along too, without chkBase being asked.
        QCOMPARE(q->AsInt(QStringLiteral("beginYear")), 2007);
        QCOMPARE(q->AsInt(QStringLiteral("jzMonth")), 5);
        QCOMPARE(q->AsString(QStringLiteral("dwmc")), QStringLiteral("华夏机械有限公司"));
        const QString db = SysDataDir + q->AsString(QStringLiteral("dbname"));
        // The vouchers are compared row by row with the source's, so a complete copy may neither
        // drop nor alter one.
        QCOMPARE(Rows(db, QStringLiteral("pzGL")),
                 Rows(SysDataDir + QStringLiteral("cw3.mdb"), QStringLiteral("pzGL")));
    }

    void helpShowsTopicZero() {
        TfrmZTCopy window;
        QList<int> topics;
        // showHelp is a replaceable function of the window. The test puts its own in and collects
        // the topic numbers, so no help is opened.
        window.showHelp = [&](int topic) { topics << topic; };
        window.show();
        Child<QPushButton>(window, "btnHelp")->click();
        QCOMPARE(topics, QList<int>{0});
    }

    void choosingTheOtherInstallation() {
        const QString accessRoot = dir_->Path(QStringLiteral("access/"));
        // A folder with the right layout whose cwSys.mdb is an Access file. It gets past the check
        // that the file exists and fails when the sets are to be read.
        dir_->WriteFile(QStringLiteral("access/sysdata/cwSys.mdb"), AccessFileBytes());
        // Besides cancelling, one case for each outcome of ReadOtherInstallation(): own folder, no
        // system in it, unreadable, read. chopped(1) takes the ending slash off, and the window
        // must add it again, as the refusal text and lblOtherDir show; accessRoot keeps its slash,
        // so both forms are covered. An unreadable system database closes the window, the other
        // refusals leave it open for another choice.
        const struct {
            const char* label;
            QString chosen;
            QString message;  // empty: accepted
            bool closes;
        } cases[] = {
            {"cancelled", QString(), QString(), false},
            {"this installation", own_.chopped(1),
             QStringLiteral("不能从当前的Vantrel系统中接收！"), false},
            {"the other's sysdata", other_ + QStringLiteral("sysdata"),
             QStringLiteral("你所选择的另一Vantrel系统的文件夹：") + other_ +
                 QStringLiteral("sysdata/\r\r　不正确，无法接收！原因可能有："),
             false},
            {"an Access system database", accessRoot,
             QStringLiteral("另一Vantrel系统的数据不正确，无法接收！"), true},
            {"the other installation", other_.chopped(1), QString(), false},
        };
        for (const auto& c : cases) {
            MessageRecorder recorder;
            TfrmZTCopy window;
            QStringList titles;
            // Stands in for the folder dialog, which would wait for an operator. An empty string
            // means cancelled. The titles are collected to show that the button asks exactly once.
            window.pickFolder = [&](QWidget*, const QString& title, const QString&) {
                titles << title;
                return c.chosen;
            };
            window.show();
            QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
            Child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
            Child<QPushButton>(window, "btnOtherDir")->click();
            QCOMPARE(titles, QStringList{QStringLiteral("请选择")});
            auto* panel = Child<QFrame>(window, "Panel3");
            if (c.message.isEmpty()) {
                QVERIFY2(recorder.Texts().isEmpty(), c.label);
            } else {
                QCOMPARE(recorder.Count(), 1);
                // Compared by its beginning, since the texts go on with reasons that this test
                // does not fix.
                QVERIFY2(recorder.LastText().startsWith(c.message), c.label);
                QVERIFY(!panel->isVisible());
                // A refused folder must not be remembered, or a later receive could work with it.
                QVERIFY(window.OtherFolder().isEmpty());
            }
            QCOMPARE(window.isVisible(), !c.closes);
            if (c.chosen == other_.chopped(1)) {
                QVERIFY(panel->isVisible());
                // other_ was chosen without its ending slash and is shown with it.
                QCOMPARE(Child<QLabel>(window, "lblOtherDir")->text(), other_);
                QCOMPARE(Child<QLabel>(window, "Label7")->text(),
                         QStringLiteral("请勾选要接收的帐套："));
                auto* list = Child<QListWidget>(window, "chkLstOtherZT");
                QCOMPARE(list->count(), 1);
                QCOMPARE(list->item(0)->text(), QStringLiteral("外来账套"));
                // Sets are offered unticked, so nothing is received that the operator has not
                // picked.
                QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
                TestSupport::SaveScreenshot(&window, QStringLiteral("zt-copy-5-other"));
            }
        }
    }

    void receivingTheTickedSets() {
        MessageRecorder recorder;
        TfrmZTCopy window;
        // Hands the folder over with its slash, the form that the test above does not try for a
        // good installation.
        window.pickFolder = [&](QWidget*, const QString&, const QString&) { return other_; };
        window.show();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        Child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
        auto* other = Child<QPushButton>(window, "btnOtherDir");
        other->setFocus();
        // Enter on a focused button presses it, here as well as on the copy page.
        QTest::keyClick(other, Qt::Key_Return);
        auto* list = Child<QListWidget>(window, "chkLstOtherZT");
        QVERIFY(list->isVisible());
        auto* accept = Child<QPushButton>(window, "btnAccept");

        // Nothing ticked; the right withheld.
        accept->click();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("请勾选要接收的账套！")});
        recorder.Clear();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        // Withheld while the window is already open, so the refusal shows that the right is looked
        // up at the click and not when the window is built. Number 14 of category 10 is the
        // receive right, 13 the copy right.
        WithholdRight(14);
        accept->click();
        QCOMPARE(recorder.Texts(), QStringList{QxRefusalText(CurUserQx, 10, 14)});
        QVERIFY(recorder.LastText().endsWith(QStringLiteral("接收账套】的权限！")));
        QVERIFY(window.isVisible());
        // Still the two sets of init(), 3 and 11: the refusal registered nothing.
        QCOMPARE(Count(kSys, QStringLiteral("SELECT * FROM ztGL")), 2);
        recorder.Clear();
        WithholdRight(0);

        // Enter moves on from the list to the button.
        list->setFocus();
        // Enter leaves the list without touching the tick, which the space bar alone changes.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), accept);
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);

        // A set of this name came meanwhile: refused, the focus stays on the button.
        QVERIFY(ExecSql(kSys, QStringLiteral("UPDATE ztGL SET mc = '外来账套' WHERE ID = 11")));
        // Set 11, though hidden, was just renamed to the ticked set's name. The names are
        // therefore compared with ztGL as it is at this moment, not with the list read when the
        // window opened.
        QTest::keyClick(accept, Qt::Key_Return);
        QCOMPARE(recorder.Texts(),
                 QStringList{QStringLiteral("所要接收的账套：【外来账套】与目前系统中重名。\n\n"
                                            "请先更改其中一方的该账套名称。")});
        QVERIFY(window.isVisible());
        QCOMPARE(QApplication::focusWidget(), accept);
        recorder.Clear();
        QVERIFY(ExecSql(kSys, QStringLiteral("UPDATE ztGL SET mc = 'Hidden Set' WHERE ID = 11")));
        // The row was changed behind the open window; idle connections are dropped so that the
        // next attempt starts from the changed database.
        DbDetail::DropIdle();

        QTest::keyClick(accept, Qt::Key_Return);
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("接收完毕！")});
        QCOMPARE(window.result(), int(QDialog::Accepted));
        std::unique_ptr<DbQuery> q;
        QVERIFY(OpenQuery(q, kSys,
                          QStringLiteral("SELECT ID, dbname, bbMode FROM ztGL WHERE mc = "
                                         "'外来账套'")));
        QCOMPARE(q->RecordCount(), 1);
        // Received rows are written with level 82, so 84 here means that the data upgrade has run
        // on the new set. The ver entry of cw.ini, checked below, must have reached 84 as well.
        QCOMPARE(q->AsInt(QStringLiteral("bbMode")), 84);
        // Looks in this installation's folder under the name in the new row, which shows that the
        // row and the copied file agree.
        QVERIFY(QFileInfo(SysDataDir + q->AsString(QStringLiteral("dbname"))).isFile());
        const QString ini = own_ + QStringLiteral("cw.ini");
        QCOMPARE(IniReadString(ini, QStringLiteral("general"), QStringLiteral("ver"), QString()),
                 QStringLiteral("84"));
    }

    void anInstallationWithoutSetsTellsSoAndCanReceive() {
        DbDetail::DropIdle();
        // Removes the hidden set as well, so the installation really has none.
        QVERIFY(ExecSql(kSys, QStringLiteral("DELETE FROM ztGL")));
        DbDetail::DropIdle();
        {
            // The other installation holds no set either.
            UseRoot(other_);
            QVERIFY(ExecSql(kSys, QStringLiteral("DELETE FROM ztGL WHERE ID = 1")));
            // Has to be switched back before the window is built, which would otherwise take
            // other/ for the current installation.
            UseRoot(own_);
        }
        MessageRecorder recorder;
        TfrmZTCopy window;
        // Once from the source list, once from the list of this installation's sets.
        QCOMPARE(recorder.Count(), 2);
        QVERIFY(recorder.Texts()[0].startsWith(QStringLiteral("系统中没有帐套")));
        QCOMPARE(recorder.Texts()[0], recorder.Texts()[1]);
        recorder.Clear();
        window.pickFolder = [&](QWidget*, const QString&, const QString&) { return other_; };
        window.show();
        Child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
        Child<QPushButton>(window, "btnOtherDir")->click();
        // A readable installation without sets is not a refusal: the folder is accepted silently,
        // and btnAccept is what tells that there is nothing to receive.
        QVERIFY(recorder.Texts().isEmpty());
        Child<QPushButton>(window, "btnAccept")->click();
        QCOMPARE(recorder.Texts(),
                 QStringList{QStringLiteral("另一Vantrel系统里没有账套，请重新选择！")});
        QVERIFY(window.isVisible());
    }

private:
    // Held by pointer so that cleanup() can end one directory and init() make the next, while Qt
    // Test keeps a single object of this class for all test functions.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    // Both roots end in "/", as UseRoot() gets them and as file names are appended to them.
    QString own_;
    QString other_;
};

// The class with Q_OBJECT is defined in this .cpp, so the moc file included below is needed to
// link it.
TAVRIX_QTEST(MyZTCopyTest)
#include "MyZTCopyTest.moc"
