// The report design window and the replacement of a set's report definitions, by component name:
// the definition workbook made and handed to the desktop, one catalogue, the help panels, the
// rights and set checks of 从别处导入, and the replacement's refusals, password and copies.

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "core/app/OperatorTable.h"
#include "core/app/PasswordHash.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "reports/design/JcBBCopyCore.h"
#include "reports/design/JcBbCore.h"
#include "reports/design/MyFuns_List.h"
#include "reports/design/MyJcBBCopy.h"
#include "reports/design/MyJcBb.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Writes a one-sheet workbook whose only content is the mark at (1, 1), the cell Mark() reads
// back. A failed save marks the running test as failed, but QVERIFY2 returns from this helper
// only, so the caller still goes on to its next line.
void WriteBook(const QString& path, const QString& mark) {
    Xlsx::NewWorkbook book;
    book.AddSheet(QStringLiteral("资产负债表")).SetText(1, 1, mark);
    QString error;
    QVERIFY2(book.Save(path, &error), qPrintable(error));
}

// Tells which workbook now lies at a path, since a copied file brings its mark along. A file that
// is missing or cannot be opened gives a text no test writes, so a comparison fails with a clear
// value instead of an empty one.
QString Mark(const QString& path) {
    Xlsx::XlsxFile book;
    QString error;
    return book.Open(path, &error) ? book.CellText(0, 1, 1) : QStringLiteral("<unreadable>");
}

// Answers the password box with `typed` as soon as it shows.
// Where `host` is given, `panel` tells whether the box was a panel of it.
void AnswerPassword(const QString& typed, const QWidget* host = nullptr, bool* panel = nullptr) {
    // Has to be called before the click that opens the box, because that click does not return
    // while the box is up. The text is captured by value, but `panel` is a bare pointer, so the
    // caller's bool must still exist when the box shows.
    UiTest::WhenModal<QDialog>([typed, host, panel](QDialog* box) {
        if (panel != nullptr) {
            *panel = KeyWindow::Is(box) && box->window() == host;
        }
        // A box without this field is simply accepted, with nothing typed.
        if (auto* edit = box->findChild<QLineEdit*>(QStringLiteral("edtPassword"))) {
            edit->setText(typed);
        }
        // Closing the box ends its modal loop, which lets the click under test return.
        box->accept();
    });
}

// A data folder with the shipped system databases, three account sets and the operator "b"
// logged in with the password "Secret1234".
class DesignFolder {
public:
    // Each step runs only if those before it succeeded, and the result is kept in ok_ because a
    // constructor cannot return one. A test therefore checks Ok() before it relies on the folder.
    DesignFolder() {
        // The reset comes before SysDataDir is set, so it cannot undo the setting.
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString failed;
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir, &failed);
        // The shipped sets are removed so that the three rows below are the whole chooser; the
        // first test counts on exactly 3.
        ok_ = ok_ && ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("delete from ztGL"));
        // IsSelect and pause are fixed at 0, which leaves six placeholders to match the six values
        // of each row.
        const QString insert = QStringLiteral(
            "insert into ztGL (ID, mc, xh, IsSelect, pause, dbname, kjgs, eMail) "
            "values (?, ?, ?, 0, 0, ?, ?, ?)");
        // Set 2 carries its accounting system in eMail behind "ZD=". Target() repeats its name,
        // ID, code rule and system, so both places change together.
        ok_ = ok_ &&
              ExecSql(QStringLiteral("cwSys.mdb"), insert,
                      {2, QStringLiteral("甲公司"), QStringLiteral("01"), QStringLiteral("cw2.mdb"),
                       QStringLiteral("433333"), QStringLiteral("ZD=企业会计准则(小规模纳税人)")});
        // Here eMail is a plain address without "ZD=", the case in which the import window shows
        // the system as unknown.
        ok_ = ok_ &&
              ExecSql(QStringLiteral("cwSys.mdb"), insert,
                      {3, QStringLiteral("乙公司"), QStringLiteral("02"), QStringLiteral("cw3.mdb"),
                       QStringLiteral("433333"), QStringLiteral("boss@example.com")});
        ok_ = ok_ && ExecSql(QStringLiteral("cwSys.mdb"), insert,
                             {4, QStringLiteral("丙公司"), QStringLiteral("03"),
                              QStringLiteral("cw4.mdb"), QStringLiteral("433333"), QString()});
        // These files hold a few bytes of text and are no databases: a test can rely on their
        // being there, but cannot query them.
        dir_.WriteFile(QStringLiteral("sysdata/cw2.mdb"), "set 2");
        dir_.WriteFile(QStringLiteral("sysdata/cw3.mdb"), "set 3");  // cw4.mdb is missing
        // The table is left with a single operator, which is why index 0 below means "b".
        ok_ = ok_ && ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("delete from urGL")) &&
              ExecSql(QStringLiteral("cwSys.mdb"),
                      QStringLiteral("insert into urGL (bh, mc, mm, IsAdmin, qx) "
                                     "values ('b', '张三', '', 0, '')"));
        // The password is stored from its normalized form, while the login is given the text as
        // typed, so the login itself has to bring the two together.
        OperatorTable table;
        ok_ = ok_ && table.Open() &&
              table.SetPassword(0, NormalizeLoginText(QStringLiteral("Secret1234"))) &&
              CompleteLogin(table, 0, QStringLiteral("Secret1234"));
    }
    // The body runs before dir_ is destroyed, so pooled connections are dropped while the scratch
    // folder still exists.
    ~DesignFolder() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    bool Ok() const { return ok_; }
    // Joins without adding a separator, so SysDataDir has to end in one.
    QString Path(const QString& name) const { return SysDataDir + name; }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
};

// Setting the index from code does not emit the combo box's activated signal, so the slot is
// called by hand. A name that is not listed gives index -1, which means no choice.
void Choose(TfrmJcBb& w, const QString& name) {
    w.cmbZT->setCurrentIndex(w.cmbZT->findText(name));
    w.cmbZTSelect();
}

// Builds the request for set 2 directly, so the replacement window can be tested without going
// through the design window.
TfrmJcBBCopy::Request Target() {
    TfrmJcBBCopy::Request r;
    r.targetName = QStringLiteral("甲公司");
    r.targetFile = JcBbWorkbookName(QStringLiteral("2"));
    r.targetKjgs = QStringLiteral("433333");
    r.kjzd = JcBbKjzdText(QStringLiteral("ZD=企业会计准则(小规模纳税人)"));
    return r;
}

}  // namespace

class MyJcBbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { RegisterJcBbWindow(); }

    void designMakesTheMissingDefinitionAndOpensIt() {
        DesignFolder folder;
        QVERIFY(folder.Ok());
        MessageRecorder messages;
        FakeDesktopShell shell;
        TfrmJcBb w;
        QCOMPARE(w.ChooserRows(), 3);
        // Nothing is chosen yet: the click must end in the message and hand no file to the
        // desktop.
        w.btnDesignClick();
        QCOMPARE(messages.LastText(), QStringLiteral("请选择一个账套！"));
        QVERIFY(shell.opened.isEmpty());

        Choose(w, QStringLiteral("甲公司"));
        const QString book = folder.Path(QStringLiteral("报表定义_帐套2.xlsx"));
        // Without this check, a workbook already in the folder would let the next step pass even
        // if the click made nothing.
        QVERIFY(!QFile::exists(book));
        w.btnDesignClick();
        QVERIFY(QFile::exists(book));
        Xlsx::XlsxFile made;
        QString error;
        QVERIFY2(made.Open(book, &error), qPrintable(error));
        QCOMPARE(made.SheetNames().size(), 1);
        QCOMPARE(shell.opened, QStringList{book});
        // A second click opens the same file again; closing the window leaves it alone.
        w.btnDesignClick();
        // The whole list is compared, so an extra or a missing hand-over to the desktop fails as
        // well.
        QCOMPARE(shell.opened, QStringList({book, book}));
        w.close();
        QVERIFY(QFile::exists(book));
    }

    void formulaTableIsOneWindow() {
        DesignFolder folder;
        QVERIFY(folder.Ok());
        // Made on the heap so that close and destruction are separate steps. The last check falls
        // between them.
        auto* w = new TfrmJcBb;
        w->btnFormulaTableClick();
        TfrmFuns_List* first = w->FormulaTable();
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        w->btnFormulaTableClick();
        QCOMPARE(w->FormulaTable(), first);
        // Counts the children too: the same pointer alone would not show that a second table had
        // been made and left aside.
        QCOMPARE(w->findChildren<TfrmFuns_List*>().size(), 1);
        // A QPointer turns null when its object is destroyed. As it is read before `delete w`, it
        // proves that closing the window is what destroys the table.
        QPointer<TfrmFuns_List> watch(first);
        w->close();
        QVERIFY(watch.isNull());
        delete w;
    }

    // Goes through every name of JcBbPanelNames(), so a new panel is covered as soon as it is
    // listed there, provided its caption and bevel follow the naming used below.
    void eachCaptionShowsItsPanel() {
        DesignFolder folder;
        QVERIFY(folder.Ok());
        TfrmJcBb w;
        w.show();
        // The visibility checks need a shown window, as a child of a hidden one never counts as
        // visible.
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("\n\n　←鼠标指向各个项目时，有具体说明。"));
        for (const QString& name : JcBbPanelNames()) {
            auto* caption = w.findChild<QLabel*>(name);
            // The bevel's name is the caption's with its first three letters replaced: "lblUse1"
            // gives "Use1" and so "bvlUse1".
            auto* bevel = w.findChild<QFrame*>(QStringLiteral("bvl") + name.mid(3));
            QVERIFY(caption && bevel);
            QVERIFY(!bevel->isVisible());
            // The event is sent straight to the label, so the result does not depend on where the
            // real pointer is.
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(caption, &enter);
            const QString text = JcBbPanelText(name);
            QVERIFY(text.startsWith(u'\n'));
            QCOMPARE(w.Memo1->toPlainText(), text);
            // Lets pending layout work finish first, since the scroll bar's maximum may still be
            // the one of the previous text.
            QCoreApplication::processEvents();
            QCOMPARE(w.Memo1->verticalScrollBar()->maximum(), 0);  // the whole text shows
            QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(250, 0, 0));
            QVERIFY(bevel->isVisible());
            QCOMPARE(bevel->geometry(), caption->geometry().translated(0, -3));
            if (name == QStringLiteral("lblUse2")) {
                TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmJcBb_lblUse2"));
            }
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(caption, &leave);
            QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0, 0, 0));
            QVERIFY(!bevel->isVisible());
            // Leaving resets the colour and the bevel only; the text stays until another caption
            // is entered.
            QCOMPARE(w.Memo1->toPlainText(), text);
        }
        QVERIFY(JcBbPanelText(QStringLiteral("lblUse1"))
                    .contains(QStringLiteral("　　? cw(1001,6)+cw(1002,6)+100")));
        QVERIFY(JcBbPanelText(QStringLiteral("lblUse2")).contains(QStringLiteral("2007年第3季度")));
    }

    void importChecksTheRightAndTheSet() {
        DesignFolder folder;
        QVERIFY(folder.Ok());
        MessageRecorder messages;
        TfrmJcBb w;
        // The window's own right 43 refused: HasRight's message, nothing else.
        const int pos = QxPosition(43);
        QVERIFY(pos > 0);
        // Every right is granted except the one under test, so a refusal can only come from that
        // one.
        CurUserQx = QString(62, u'1');
        CurUserQx[pos - 1] = u'0';
        Choose(w, QStringLiteral("甲公司"));
        w.btnCopyClick();
        QCOMPARE(messages.Count(), 1);
        QCOMPARE(messages.LastText(), QxRefusalText(CurUserQx, 30, 43));
        // Given back at once, or the cases below would stop at this same refusal.
        CurUserQx = QString(62, u'1');

        // A set whose database is missing: told when chosen, refused at import.
        messages.Clear();
        // Choosing such a set gives its own message, and the import then treats the window as if
        // no set were chosen.
        Choose(w, QStringLiteral("丙公司"));
        QCOMPARE(messages.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        w.btnCopyClick();
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个账套！"));

        // A set whose eMail holds no "ZD=": the system is unknown.
        Choose(w, QStringLiteral("乙公司"));
        // The label texts are copied out while the window is open, because it is gone by the time
        // they are compared. btnNOClick closes it without importing.
        QString kjzd;
        QString toName;
        UiTest::WhenModal<TfrmJcBBCopy>([&](TfrmJcBBCopy* copy) {
            kjzd = copy->lblKjzd->text();
            toName = copy->lblToZTMC->text();
            copy->btnNOClick();
        });
        w.btnCopyClick();
        QCOMPARE(kjzd, QStringLiteral("【原来所用制度：未知】"));
        QCOMPARE(toName, QStringLiteral("乙公司"));
    }

    void replacementRefusesAndCopies() {
        DesignFolder folder;
        QVERIFY(folder.Ok());
        // Each workbook gets its own mark, so the mark found in the target later names the file
        // that was copied.
        WriteBook(folder.Path(QStringLiteral("报表定义_帐套2.xlsx")), QStringLiteral("own design"));
        WriteBook(folder.Path(QStringLiteral("报表定义_帐套3.xlsx")), QStringLiteral("set 3"));
        WriteBook(folder.Path(QStringLiteral("bbdy_zd1.xlsx")), QStringLiteral("template 1"));
        WriteBook(folder.Path(QStringLiteral("bbdy_zd24.xlsx")), QStringLiteral("template 24"));
        const QString target = folder.Path(QStringLiteral("报表定义_帐套2.xlsx"));
        MessageRecorder messages;
        TfrmJcBBCopy w(Target());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QVERIFY(w.rdoFrmZD->isChecked());
        QVERIFY(w.cmbFrmZD->isVisible());
        QVERIFY(!w.cmbFrmZT->isVisible());
        QVERIFY(w.Memo1->toPlainText().startsWith(QStringLiteral("●什么是[报表定义/设计表]？")));
        QVERIFY(w.Memo1->toPlainText().contains(QStringLiteral("●导入后有什么影响？")));
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmJcBBCopy"));

        // The accounting system is the source preset at the start, but none is selected yet.
        w.btnYESClick();
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个会计制度！"));

        // The set itself, refused before any question (none is queued).
        w.rdoFrmZT->setChecked(true);
        w.rdoFrmZTClick();
        QVERIFY(w.cmbFrmZT->isVisible() && !w.cmbFrmZD->isVisible());
        w.btnYESClick();
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个账套！"));
        w.cmbFrmZT->setCurrentIndex(w.cmbFrmZT->findText(QStringLiteral("甲公司")));
        w.cmbFrmZTSelect();
        // Emptied so that the full list can be compared: the refusal has to be the one and only
        // message.
        messages.Clear();
        w.btnYESClick();
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("不能选择自身账套！")});

        // A system of code rule 42222222 against the set's 433333: refused, target unchanged.
        w.rdoFrmZD->setChecked(true);
        w.rdoFrmZDClick();
        // The blank after the number belongs to the search: "1 " finds system 1, where "1" alone
        // would also match a text starting with "10".
        w.cmbFrmZD->setCurrentIndex(
            w.cmbFrmZD->findText(QStringLiteral("24 "), Qt::MatchStartsWith));
        w.cmbFrmZDSelect();
        // The question and the password box come up inside btnYESClick, so their answers are
        // prepared before it.
        messages.QueueAnswer(MsgAnswer::Yes);
        AnswerPassword(QStringLiteral("Secret1234"));
        w.btnYESClick();
        QVERIFY(messages.LastText().startsWith(
            QStringLiteral("要导入的报表定义表　与　\n账套【甲公司】")));
        QCOMPARE(Mark(target), QStringLiteral("own design"));

        // Passwords: letter case and what follows the tenth character do not count.
        w.cmbFrmZD->setCurrentIndex(
            w.cmbFrmZD->findText(QStringLiteral("1 "), Qt::MatchStartsWith));
        w.cmbFrmZDSelect();
        // "Secret1234" has exactly ten characters. The first row differs in the tenth and the
        // second stops at nine, so both are refused. The last has 13, and its first ten match once
        // case is ignored.
        const struct {
            const char* typed;
            bool accepted;
        } passwords[] = {
            {"Secret1235", false},
            {"Secret123", false},
            {"secret1234", true},
            {"SECRET1234xyz", true},
        };
        // The box is a panel of the window, whose 确定 is clicked.
        w.activateWindow();
        // This loop uses a real mouse click instead of calling the slot, so the window is made
        // active first.
        QVERIFY(TestSupport::WaitActive(&w));
        for (const auto& p : passwords) {
            // The target is restored on each pass. Otherwise the fourth row would find "template
            // 1" left by the third and pass without copying.
            WriteBook(target, QStringLiteral("own design"));
            messages.Clear();
            messages.QueueAnswer(MsgAnswer::Yes);
            bool panel = false;
            // `panel` starts false and is set only when the box shows, so the check after the
            // click also fails if no password was asked for.
            AnswerPassword(QString::fromUtf8(p.typed), &w, &panel);
            QTest::mouseClick(w.btnYES, Qt::LeftButton);
            QVERIFY(panel);
            QCOMPARE(messages.LastText(), p.accepted ? QStringLiteral("导入成功！")
                                                     : QStringLiteral("密码不符，不能修改！"));
            QCOMPARE(Mark(target),
                     p.accepted ? QStringLiteral("template 1") : QStringLiteral("own design"));
        }

        // A second import, from another set, overwrites the first.
        w.rdoFrmZT->setChecked(true);
        w.rdoFrmZTClick();
        w.cmbFrmZT->setCurrentIndex(w.cmbFrmZT->findText(QStringLiteral("乙公司")));
        w.cmbFrmZTSelect();
        messages.QueueAnswer(MsgAnswer::Yes);
        AnswerPassword(QStringLiteral("Secret1234"));
        w.btnYESClick();
        QCOMPARE(messages.LastText(), QStringLiteral("导入成功！"));
        QCOMPARE(Mark(target), QStringLiteral("set 3"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end of this
// same file.
TAVRIX_QTEST(MyJcBbTest)
#include "MyJcBbTest.moc"
