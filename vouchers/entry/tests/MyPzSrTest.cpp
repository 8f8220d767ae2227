#include "vouchers/entry/MyPzSr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QSpinBox>
#include "core/app/CommandRegistry.h"
#include "core/base/ChartNotice.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/dialogs/PickerWindow.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/MyPzSr_DelSome.h"
#include "vouchers/entry/MyPzSr_modiZD.h"
#include "vouchers/entry/PzSrLinks.h"
#include "vouchers/entry/VoucherCommands.h"
#include "vouchers/entry/VoucherEntryRequests.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"

namespace {

using EntryWindowTesting::Child;
using EntryWindowTesting::Type;

// Runs `action` on the next modal window of class T as soon as it shows.
template <typename T>
void WhenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* window = qobject_cast<T*>(TestSupport::ModalInFront())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

const QString kDb = QStringLiteral("cw1.mdb");

// Keys as the window system delivers them: queued at once (typed ahead), each taken by the widget
// that has the focus when its turn comes, so a box that opens in between receives the rest.
class TypeAhead : public QObject {
public:
    void Queue(const QString& keys) {
        for (const QChar ch : keys) {
            QCoreApplication::postEvent(this, new Typed(Qt::Key_unknown, QString(ch)));
        }
    }
    void Queue(Qt::Key key) { QCoreApplication::postEvent(this, new Typed(key, QString())); }

protected:
    void customEvent(QEvent* event) override {
        auto* typed = static_cast<Typed*>(event);
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            return;  // no window has the keyboard: the key is lost
        }
        const QChar ch = typed->text.isEmpty() ? QChar() : typed->text.at(0);
        if (ch.unicode() > 0 && ch.unicode() < 128) {
            QTest::keyClick(focus, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, focus, typed->key, typed->text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, focus, typed->key, typed->text, Qt::NoModifier);
        }
    }

private:
    struct Typed : QEvent {
        Typed(Qt::Key k, QString t) : QEvent(QEvent::User), key(k), text(std::move(t)) {}
        Qt::Key key;
        QString text;
    };
};

// The program's own message boxes for a test's span, in place of whatever handler was there:
// each is a real modal box, which a BoxAnswerer or the test itself answers.
class RealBoxes {
public:
    RealBoxes() : previous_(SetMessageHandler(&boxes_)) {}
    ~RealBoxes() { SetMessageHandler(previous_); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    MessageBoxHandler boxes_;
    MessageHandler* previous_;
};

// The operator and the window system around the boxes of a test: each picker or message box
// that comes in front is closed with Enter, the key's press going to the box and its release to
// the box as well (`releaseToBox`: a quick key, released before the box was gone) or else to
// whatever has the keyboard once the box is gone.  A picker first gets the release of the Enter
// that opened it.  Between boxes it gives the activation back to `window`, as a window manager
// does (the test platform does not by itself).
class EnterCloser : public QObject {
public:
    EnterCloser(QWidget* window, bool releaseToBox) : window_(window), releaseToBox_(releaseToBox) {
        startTimer(5);
    }
    // What was closed, in turn: "picker", or the box's text.
    QStringList Closed() const { return closed_; }
    // Nothing in front and no key left to release.
    bool Idle() const { return !releasePending_ && !TestSupport::ModalInFront(); }

protected:
    void timerEvent(QTimerEvent*) override {
        QWidget* modal = TestSupport::ModalInFront();
        if (!modal) {
            handled_ = nullptr;
            if (QApplication::activeWindow() != window_) {
                window_->activateWindow();
            } else if (releasePending_ && QApplication::focusWidget()) {
                releasePending_ = false;
                QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
            }
            return;
        }
        if (modal == handled_) {
            return;
        }
        handled_ = modal;
        QPointer<QWidget> target = modal->focusWidget() ? modal->focusWidget() : modal;
        if (qobject_cast<PickerWindow*>(modal)) {
            closed_ << QStringLiteral("picker");
            QTest::keyRelease(target, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            closed_ << box->text();
        }
        QTest::keyPress(target, Qt::Key_Return);
        if (!releaseToBox_) {
            releasePending_ = true;
        } else if (target) {
            QTest::keyRelease(target, Qt::Key_Return);
        }
    }

private:
    QWidget* window_;
    bool releaseToBox_;
    QPointer<QWidget> handled_;
    bool releasePending_ = false;
    QStringList closed_;
};

}  // namespace

class MyPzSrTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // Every first-use tip seen, unless a case removes one.
        root_ = std::make_unique<EntryWindowTesting::DataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        // The bookkeeping month March 2024 holds voucher 1; vouchers 2..7 are added.
        for (int pzh = 2; pzh <= 7; ++pzh) {
            InsertVoucher(2024, 3, pzh, pzh == 7 ? 3 : 2);
        }
    }
    void cleanup() {
        window_.reset();
        root_.reset();
    }

    void choosingASetShowsTheLastVoucherOfTheBookkeepingMonth() {
        MessageRecorder messages;
        Open();
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("7"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2024"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtM")->text(), QStringLiteral("3"));
        QCOMPARE(Child<QLabel>(*window_, "lblJzYM")->text(),
                 QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(grid()->RowCount(), 4);
        QCOMPARE(grid()->Cells(1, 1), QStringLiteral("凭证7"));
        QCOMPARE(grid()->Cells(2, 1), QStringLiteral("库存现金"));
        QCOMPARE(Child<QLabel>(*window_, "Panel3")->text().trimmed(), QStringLiteral("20.00"));
        QVERIFY(Child<QLabel>(*window_, "Panel9")->text().isEmpty());
        QCOMPARE(Child<QLabel>(*window_, "lblZD")->text(), QStringLiteral("制单：张三"));
        QVERIFY(messages.Texts().isEmpty());
        Shot("pzsr-browse.png");

        // Browsing to voucher 1, made by the period end.
        Child<QPushButton>(*window_, "btnFirst")->click();
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("1"));
        QVERIFY(Child<QLabel>(*window_, "lblIsAuto")->isVisible());
        QCOMPARE(grid()->Cells(2, 2), QStringLiteral("累计折旧"));
    }

    void navigationMessages() {
        QVERIFY(ExecSql(kDb, QStringLiteral("UPDATE pzGL SET fjs = 3 WHERE year = 2024 AND "
                                            "month = 3 AND pzh = 7")));
        MessageRecorder messages;
        Open();
        QCOMPARE(Child<QLineEdit>(*window_, "edtFjs")->text(), QStringLiteral("3"));
        Child<QPushButton>(*window_, "btnNext")->click();
        QCOMPARE(messages.LastText(), QStringLiteral("7# 已经是2024年3月的最大凭证号！"));
        Child<QPushButton>(*window_, "btnPre")->click();
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("6"));
        Child<QPushButton>(*window_, "btnNext")->click();
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("7"));
        Child<QLineEdit>(*window_, "edtM")->setText(QStringLiteral("5"));
        Child<QPushButton>(*window_, "btnLast")->click();
        QCOMPARE(messages.LastText(), QStringLiteral("2024年5月没有凭证！"));
        // A number without a voucher shows an empty grid and no attachments.
        Child<QLineEdit>(*window_, "edtM")->setText(QStringLiteral("3"));
        Child<QLineEdit>(*window_, "edtPzh")->setText(QStringLiteral("9"));
        Child<QPushButton>(*window_, "btnPre")->click();  // 8: a gap
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("8"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtFjs")->text(), QStringLiteral("0"));
        QCOMPARE(grid()->RowCount(), 2);
        QVERIFY(grid()->Cells(kColKjdm, 1).isEmpty());
    }

    // The enabling table: no set, browse, add, modify.
    void enablingFollowsTheMode_data() {
        QTest::addColumn<int>("state");  // 0 no set, 1 browse, 2 add, 3 modify
        QTest::addColumn<QString>("enabled");
        const QString all = QStringLiteral(
            "cmbZT,edtY,edtM,edtPzh,edtD,edtFjs,btnFirst,btnPre,btnNext,btnLast,btnAdd1,btnModi,"
            "btnDel1,btnAdd2,btnDel2,btnSave,btnCancel");
        Q_UNUSED(all);
        QTest::newRow("no set") << 0 << QStringLiteral("cmbZT");
        QTest::newRow("browse") << 1
                                << QStringLiteral(
                                       "cmbZT,edtY,edtM,edtPzh,btnFirst,btnPre,btnNext,"
                                       "btnLast,btnAdd1,btnModi,btnDel1");
        const QString editing = QStringLiteral(
            "edtY,edtM,edtPzh,edtD,edtFjs,btnDel1,btnAdd2,btnDel2,btnSave,btnCancel");
        QTest::newRow("add") << 2 << editing;
        QTest::newRow("modify") << 3 << editing;
    }
    void enablingFollowsTheMode() {
        QFETCH(int, state);
        QFETCH(QString, enabled);
        MessageRecorder messages;
        if (state == 0) {
            window_ = std::make_unique<TfrmPzSr>();
            window_->show();
        } else {
            Open();
        }
        if (state == 2) {
            Child<QPushButton>(*window_, "btnAdd1")->click();
        } else if (state == 3) {
            Child<QPushButton>(*window_, "btnPre")->click();
            Child<QPushButton>(*window_, "btnModi")->click();
        }
        const QStringList names{
            QStringLiteral("cmbZT"),    QStringLiteral("edtY"),     QStringLiteral("edtM"),
            QStringLiteral("edtPzh"),   QStringLiteral("edtD"),     QStringLiteral("edtFjs"),
            QStringLiteral("btnFirst"), QStringLiteral("btnPre"),   QStringLiteral("btnNext"),
            QStringLiteral("btnLast"),  QStringLiteral("btnAdd1"),  QStringLiteral("btnModi"),
            QStringLiteral("btnDel1"),  QStringLiteral("btnAdd2"),  QStringLiteral("btnDel2"),
            QStringLiteral("btnSave"),  QStringLiteral("btnCancel")};
        const QStringList on = enabled.split(u',');
        for (const QString& name : names) {
            QWidget* w = window_->findChild<QWidget*>(name);
            QVERIFY2(w, qPrintable(name));
            QVERIFY2(w->isEnabled() == on.contains(name), qPrintable(name));
        }
        const bool editing = state >= 2;
        QCOMPARE(window_->CurrentEditor() != nullptr, editing);
    }

    void typedCodeOrPinyinPicksTheAccount() {
        MessageRecorder messages;
        Open();
        StartAdding();
        window_->SetCurrentCell(2, 1);
        QTest::keyClicks(editor(), QStringLiteral("1001"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColKjdm, 1), QStringLiteral("1001"));
        QCOMPARE(doc().Cell(kColKmName, 1), QStringLiteral("库存现金"));
        QCOMPARE(grid()->Col(), 3);  // complete: Enter went on to the item cell

        // By pinyin code on a second line.
        window_->SetCurrentCell(2, 1);
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClicks(editor(), QStringLiteral("SSZB"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColKjdm, 1), QStringLiteral("4001"));
        QCOMPARE(doc().Cell(kColKmFx, 1), QStringLiteral("1"));
    }

    void f5OnAnItemCellWithoutAuxiliaryAccountingOpensNothing() {
        MessageRecorder messages;
        Open();
        StartAdding();
        PickLine(1, QStringLiteral("1001"));
        QCOMPARE(grid()->Col(), 3);
        bool opened = false;
        bool looked = false;
        // Closes whatever would have opened, so that the case fails instead of waiting.
        QTimer::singleShot(100, window_.get(), [&opened, &looked] {
            if (QWidget* modal = TestSupport::ModalInFront()) {
                opened = true;
                modal->close();
            }
            looked = true;
        });
        QTest::keyClick(editor(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(looked, TestSupport::kHangMs);
        QVERIFY(!opened);
        QCOMPARE(grid()->Col(), 3);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(grid()->Col(), 4);
    }

    void deletingTheOnlyLineOfAModificationDeletesTheStoredVoucher() {
        MessageRecorder messages;
        Open();
        Child<QPushButton>(*window_, "btnPre")->click();  // voucher 6, two lines
        Child<QPushButton>(*window_, "btnModi")->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Modify);
        window_->SetCurrentCell(1, 2);
        Child<QPushButton>(*window_, "btnDel2")->click();
        QCOMPARE(doc().LineCount(), 1);
        Child<QPushButton>(*window_, "btnDel2")->click();  // the only line stays, emptied
        QCOMPARE(doc().LineCount(), 1);
        QVERIFY(doc().Cell(kColKjdm, 1).isEmpty());
        Child<QPushButton>(*window_, "btnSave")->click();
        QVERIFY(messages.Texts().contains(QStringLiteral("凭证不完整：只有一行，没有保存！")));
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("SELECT ID FROM pzGL WHERE year = 2024 AND "
                                                       "month = 3 AND pzh = 6")),
                 0);
        QCOMPARE(window_->PzSrMode(), VoucherMode::Browse);
    }

    void savingAVoucherAnotherCopyMovedIsRefusedAndKeepsTheGrid() {
        MessageRecorder messages;
        Open();
        Child<QPushButton>(*window_, "btnPre")->click();  // voucher 6, two lines
        Child<QPushButton>(*window_, "btnModi")->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Modify);
        window_->SetCurrentCell(1, 1);
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        Type(editor(), QStringLiteral("改过的摘要"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColZy, 1), QStringLiteral("改过的摘要"));
        // Meanwhile another program copy inserts a voucher before number 3: 6 becomes 7.
        QVERIFY(ExecSql(kDb, QStringLiteral("UPDATE pzGL SET pzh = pzh + 1 WHERE year = 2024 AND "
                                            "month = 3 AND pzh >= 3")));
        const int before = GetSqlRecordCount(kDb, QStringLiteral("SELECT ID FROM pzGL"));
        messages.Clear();
        Child<QPushButton>(*window_, "btnSave")->click();
        QCOMPARE(messages.LastText(),
                 QStringLiteral("该凭证已被其他操作员修改、移动或删除，没有保存。\r"
                                "请重新读取该凭证后再修改。"));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Modify);
        QCOMPARE(grid()->Cells(1, 1), QStringLiteral("改过的摘要"));
        QCOMPARE(grid()->Cells(2, 1), QStringLiteral("库存现金"));
        QCOMPARE(grid()->Cells(2, 2), QStringLiteral("实收资本"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("6"));
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("SELECT ID FROM pzGL")), before);
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("SELECT ID FROM pzGL WHERE zy = ?"),
                                   {QStringLiteral("改过的摘要")}),
                 0);
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("SELECT ID FROM pzGL WHERE year = 2024 "
                                                       "AND month = 3 AND pzh = 6")),
                 2);  // voucher 5 as it was, now under 6
        Shot("pzsr-changed-by-another-copy.png");
    }

    void unknownCodeEmptiesTheCellAndOpensThePicker() {
        MessageRecorder messages;
        Open();
        StartAdding();
        window_->SetCurrentCell(2, 1);
        QTest::keyClicks(editor(), QStringLiteral("9999"));
        bool shown = false;
        QString cellWhileShown = QStringLiteral("?");
        WhenModal<TfrmSelectKm2>([&](TfrmSelectKm2* picker) {
            shown = true;
            cellWhileShown = doc().Cell(kColKmName, 1);
            picker->btnCancelClick();
        });
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(shown);
        QCOMPARE(cellWhileShown, QString());
        QCOMPARE(doc().Cell(kColKjdm, 1), QString());
        QCOMPARE(grid()->Col(), 2);  // incomplete: the cursor stays
    }

    void spaceMovesAnAmountOrFillsTheBalance() {
        MessageRecorder messages;
        Open();
        StartAdding();
        PickLine(1, QStringLiteral("1001"));
        window_->SetCurrentCell(4, 1);
        QTest::keyClicks(editor(), QStringLiteral("100"));
        QTest::keyClick(editor(), Qt::Key_Space);
        QCOMPARE(doc().Cell(kColDfJE, 1), QStringLiteral("100"));
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("0"));
        QCOMPARE(grid()->Col(), 5);
        QCOMPARE(editor()->text(), QStringLiteral("100"));  // no space typed
        QTest::keyClick(editor(), Qt::Key_Space);
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("100"));
        QCOMPARE(grid()->Col(), 4);

        // Totals 300 / 100 and an empty line: Space in the credit cell writes 200, in the debit
        // cell -200.
        doc().EditCell(kColJfJE, 1, QStringLiteral("300"));
        doc().EditCell(kColDfJE, 1, QStringLiteral("100"));
        doc().AppendLine();
        window_->ShowDocument();
        window_->SetCurrentCell(5, 2);
        QTest::keyClick(editor(), Qt::Key_Space);
        QCOMPARE(doc().Cell(kColDfJE, 2), QStringLiteral("200"));
        QCOMPARE(editor()->text(), QStringLiteral("200"));
        doc().EditCell(kColDfJE, 2, QString());
        window_->ShowDocument();
        window_->SetCurrentCell(4, 2);
        QTest::keyClick(editor(), Qt::Key_Space);
        QCOMPARE(doc().Cell(kColJfJE, 2), QStringLiteral("-200"));
    }

    void amountFilter() {
        MessageRecorder messages;
        Open();
        StartAdding();
        window_->SetCurrentCell(4, 1);
        QTest::keyClicks(editor(), QStringLiteral("-12.345"));
        QCOMPARE(editor()->text(), QStringLiteral("-12.34"));
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("-12.34"));
        QTest::keyClick(editor(), Qt::Key_Home);
        QTest::keyClicks(editor(), QStringLiteral("-"));
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClicks(editor(), QStringLiteral(".x"));
        QCOMPARE(editor()->text(), QStringLiteral("-12.34"));
        QVERIFY(doc().Line(1).IsMarked());
        QVERIFY(window_->PzModified());
        // The item column takes no typing.
        window_->SetCurrentCell(3, 1);
        QTest::keyClicks(editor(), QStringLiteral("abc"));
        QCOMPARE(doc().Cell(kColFzName, 1), QString());
    }

    void draggingInBrowseModeReminds() {
        MessageRecorder messages;
        Open();
        const QString first = grid()->Cells(kColKjdm, 1);
        Drag(1, 3);
        QVERIFY(messages.LastText().startsWith(
            QStringLiteral("全部拖动排序后，须再点击【修改本笔】及【保存】按钮才能生效！\r\r")));
        QCOMPARE(grid()->Cells(kColKjdm, 3), first);
        QCOMPARE(grid()->Cells(0, 3), QStringLiteral("3"));
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(doc().Cell(kColMark, row), QStringLiteral("*"));
        }
        QVERIFY(!window_->PzModified());
        // In modify mode: no reminder.
        Child<QPushButton>(*window_, "btnModi")->click();
        messages.Clear();
        Drag(3, 1);
        QVERIFY(messages.Texts().isEmpty());
    }

    void signerDialogWithBothBoxesClearMarksEveryLine() {
        MessageRecorder messages;
        Open();
        QTest::mouseClick(Child<QLabel>(*window_, "lblModiZD"), Qt::LeftButton);
        QCOMPARE(messages.LastText(),
                 QStringLiteral("先点击『修改本笔』，再点击『←修改本行』，才能修改制单人等信息！"));
        Child<QPushButton>(*window_, "btnModi")->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Modify);
        bool confirmed = false;
        WhenModal<TfrmPzSr_modiZD>([&confirmed](TfrmPzSr_modiZD* dialog) {
            QCOMPARE(dialog->chk2->text(),
                     QStringLiteral("以当前操作员〖张三〗更换本笔凭证的原制单人。"));
            QCOMPARE(dialog->lblNewZG->text(),
                     QStringLiteral("赵六　　　王五　　　李四　　　　更新本笔；"));
            dialog->chk1->setChecked(false);
            dialog->chk2->setChecked(false);
            dialog->btnYES->click();
            confirmed = dialog->TakeResult().confirmed;
        });
        QTest::mouseClick(Child<QLabel>(*window_, "lblModiZD"), Qt::LeftButton);
        QVERIFY(confirmed);
        for (int row = 1; row <= doc().LineCount(); ++row) {
            QCOMPARE(doc().Cell(kColMark, row), QStringLiteral("*"));
        }
        QVERIFY(window_->PzModified());
        QCOMPARE(Child<QLabel>(*window_, "lblZD")->text(), QStringLiteral("制单：张三"));
        // The next opening shows the boxes as the operator left them.
        bool boxesKept = false;
        WhenModal<TfrmPzSr_modiZD>([&boxesKept](TfrmPzSr_modiZD* dialog) {
            boxesKept = !dialog->chk1->isChecked() && !dialog->chk2->isChecked();
            dialog->btnNO->click();
        });
        QTest::mouseClick(Child<QLabel>(*window_, "lblModiZD"), Qt::LeftButton);
        QVERIFY(boxesKept);
    }

    // A picker's chart-changed notice reaches the document of the entry window while it lives,
    // and nothing after the window has gone.
    void aChartChangeNoticeReachesTheDocument() {
        MessageRecorder messages;
        Open();
        QVERIFY(!doc().LookupsStale());
        NotifyChartChanged(ChartChange::Items);
        QVERIFY(doc().LookupsStale());
        window_.reset();
        NotifyChartChanged(ChartChange::Accounts);
        QVERIFY(messages.Texts().isEmpty());
    }

    void closingWithChangesAsksAndYesKeepsTheWindow() {
        MessageRecorder messages;
        Open();
        StartAdding();
        window_->SetCurrentCell(1, 1);
        QTest::keyClicks(editor(), QStringLiteral("x"));
        messages.QueueAnswer(MsgAnswer::Yes);
        Child<QPushButton>(*window_, "btnClose")->click();
        QCOMPARE(messages.LastText(), QStringLiteral("你可能修改了数据,要保存吗?"));
        QVERIFY(window_->isVisible());
        QCOMPARE(doc().Cell(kColZy, 1), QStringLiteral("x"));
        // A box taken away unanswered (Cancel) keeps them too: only 否 gives the voucher up.
        messages.QueueAnswer(MsgAnswer::Cancel);
        Child<QPushButton>(*window_, "btnClose")->click();
        QCOMPARE(messages.Count(), 2);
        QVERIFY(window_->isVisible());
        QCOMPARE(doc().Cell(kColZy, 1), QStringLiteral("x"));
        messages.QueueAnswer(MsgAnswer::No);
        Child<QPushButton>(*window_, "btnClose")->click();
        QVERIFY(!window_->isVisible());
    }

    // A voucher of four lines typed from the keyboard alone, saved and read back.
    void fourLinesFromTheKeyboardAreSaved() {
        MessageRecorder messages;
        Open();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);  // the access key clicks at once
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("8"));
        QLineEdit* day = Child<QLineEdit>(*window_, "edtD");
        QTRY_VERIFY_WITH_TIMEOUT(day->hasFocus(), TestSupport::kHangMs);
        QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(day, QStringLiteral("15"));
        QTest::keyClick(day, Qt::Key_Return);                          // -> number
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // -> attachments
        QLineEdit* fjs = Child<QLineEdit>(*window_, "edtFjs");
        QTRY_VERIFY_WITH_TIMEOUT(fjs->hasFocus(), TestSupport::kHangMs);
        QTest::keyClick(fjs, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fjs, QStringLiteral("2"));
        QTest::keyClick(fjs, Qt::Key_Return);  // -> grid row 1, column 1
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(editor()),
                                  TestSupport::kHangMs);

        struct Typed {
            QString zy, code, debit, credit;
        };
        const Typed lines[] = {
            {QStringLiteral("收到投资"), QStringLiteral("1001"), QStringLiteral("100"), QString()},
            {QString(), QStringLiteral("kcxj"), QStringLiteral("50.5"), QString()},
            {QString(), QStringLiteral("1122"), QStringLiteral("20"), QString()},
            {QString(), QStringLiteral("4001"), QString(), QStringLiteral("170.5")},
        };
        for (int i = 0; i < 4; ++i) {
            const Typed& t = lines[i];
            const int row = i + 1;
            QCOMPARE(grid()->Row(), row);
            QCOMPARE(grid()->Col(), 1);
            if (!t.zy.isEmpty()) {
                Type(editor(), t.zy);
            }
            QTest::keyClick(editor(), Qt::Key_Return);  // -> account
            QTest::keyClicks(editor(), t.code);
            if (row == 3) {
                // 1122 keeps customers: Enter on the item cell opens the item picker; once
                // the picker has closed with the item, the Enter moves on.
                QTest::keyClick(editor(), Qt::Key_Return);  // picks, -> item
                QCOMPARE(grid()->Col(), 3);
                WhenModal<QDialog>([](QDialog* picker) {
                    QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
                });
                QTest::keyClick(editor(), Qt::Key_Return);
                QCOMPARE(doc().Cell(kColFzName, row), QStringLiteral("华东公司"));
                QCOMPARE(doc().Cell(kColFzdm1, row), QStringLiteral("1"));
            } else {
                QTest::keyClick(editor(), Qt::Key_Return);  // picks, -> item
                QCOMPARE(grid()->Col(), 3);
                QTest::keyClick(editor(), Qt::Key_Return);  // no item needed: -> debit
            }
            QCOMPARE(grid()->Col(), 4);
            QTest::keyClicks(editor(), t.debit);
            QTest::keyClick(editor(), Qt::Key_Return);  // -> credit
            QCOMPARE(grid()->Col(), 5);
            if (row == 4) {
                QTest::keyClick(editor(), Qt::Key_Space);  // the balancing amount
                QCOMPARE(editor()->text(), t.credit);
            }
            QTest::keyClick(editor(), Qt::Key_Return);  // next line (added while unbalanced)
        }
        QCOMPARE(doc().LineCount(), 4);                               // balanced: no fifth line
        QCOMPARE(doc().Cell(kColZy, 4), QStringLiteral("收到投资"));  // copied down
        Shot("pzsr-entering.png");
        // The window is active again once the picker has gone (the test platform does not
        // hand the activation back by itself).
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor()));
        QTest::keyClick(editor(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(messages.LastText(), QStringLiteral("保存成功！"),
                                  TestSupport::kHangMs);
        QCOMPARE(window_->PzSrMode(), VoucherMode::Browse);

        DbQuery q;
        QVERIFY(q.Open(GetDbFullName(kDb),
                       QStringLiteral("SELECT day, fjs, zy, kjdm, fzdm1, jfJE, dfJE, zdRen, "
                                      "XhinPzh FROM pzGL WHERE year = 2024 AND month = 3 AND "
                                      "pzh = 8 ORDER BY XhinPzh")));
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            rows << QStringList{q.AsString(QStringLiteral("day")),
                                q.AsString(QStringLiteral("fjs")),
                                q.AsString(QStringLiteral("zy")),
                                q.AsString(QStringLiteral("kjdm")),
                                q.AsString(QStringLiteral("fzdm1")),
                                q.AsString(QStringLiteral("jfJE")),
                                q.AsString(QStringLiteral("dfJE")),
                                q.AsString(QStringLiteral("zdRen"))}
                        .join(u'|');
        }
        const QStringList expected{
            QStringLiteral("15|2|收到投资|1001|0|100|0|张三"),
            QStringLiteral("15|2|收到投资|1001|0|50.5|0|张三"),
            QStringLiteral("15|2|收到投资|1122|1|20|0|张三"),
            QStringLiteral("15|2|收到投资|4001|0|0|170.5|张三"),
        };
        QCOMPARE(rows, expected);
    }

    void registeredWithTheLauncher() {
        MessageRecorder messages;
        RegisterVoucherCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmPzSr"));
        QVERIFY(entry);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmPzSr*>(window.get()));
        QCOMPARE(entry->chooserRows(*window), 1);
        // The window is found by its name while it exists (as the demonstration finds it).
        const auto byName = [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QStringLiteral("frmPzSr")) {
                    return top;
                }
            }
            return static_cast<QWidget*>(nullptr);
        };
        QCOMPARE(byName(), static_cast<QWidget*>(window.get()));
        window.reset();
        QVERIFY(byName() == nullptr);
        UnregisterCommandWindow(QStringLiteral("TfrmPzSr"));
    }

    void headerChecksAndSpinners() {
        MessageRecorder messages;
        Open();
        auto* month = Child<QLineEdit>(*window_, "edtM");
        month->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(month->hasFocus(), TestSupport::kHangMs);
        QCOMPARE(Child<QLabel>(*window_, "Panel6")->text(), QStringLiteral("回车移动到下一编辑框"));
        month->setText(QStringLiteral("13"));
        QTest::keyClick(month, Qt::Key_Return);  // -> edtPzh (edtD is disabled): refused
        QVERIFY(messages.Count() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(month->hasFocus(), TestSupport::kHangMs);
        month->setText(QStringLiteral("3"));
        // In browse mode a number typed and left shows that voucher.
        auto* number = Child<QLineEdit>(*window_, "edtPzh");
        QTest::keyClick(month, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(number->hasFocus(), TestSupport::kHangMs);
        number->setText(QStringLiteral("2"));
        Child<QPushButton>(*window_, "btnAdd2")->setFocus();  // disabled in browse: not taken
        QTest::keyClick(number, Qt::Key_Up);                  // back to the month
        QTRY_VERIFY_WITH_TIMEOUT(month->hasFocus(), TestSupport::kHangMs);
        QCOMPARE(grid()->Cells(1, 1), QStringLiteral("凭证2"));
        // The year spinner browses while browsing ...
        auto* spinY = Child<QSpinBox>(*window_, "UpDownY");
        spinY->stepDown();
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2023"));
        QCOMPARE(grid()->RowCount(), 2);  // 2023-03: before the start, no voucher
        spinY->stepUp();
        QCOMPARE(grid()->Cells(1, 1), QStringLiteral("凭证2"));
        // ... and only changes the text while adding (before voucher 2, the others moved on).
        messages.QueueAnswer(MsgAnswer::Yes);
        StartAdding();
        window_->SetCurrentCell(1, 1);
        Type(editor(), QStringLiteral("abc"));
        spinY->stepUp();
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2025"));
        QCOMPARE(doc().Cell(kColZy, 1), QStringLiteral("abc"));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
    }

    void gridClickMessagesAndLineCommands() {
        MessageRecorder messages;
        window_ = std::make_unique<TfrmPzSr>();
        window_->show();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 1)).center());
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个账套！"));
        window_.reset();
        Open();
        Child<QLineEdit>(*window_, "edtPzh")->setText(QStringLiteral("9"));
        Child<QPushButton>(*window_, "btnFirst")->setFocus();
        Child<QLineEdit>(*window_, "edtPzh")->setFocus();
        Child<QPushButton>(*window_, "btnFirst")->setFocus();
        QCOMPARE(grid()->RowCount(), 2);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 1)).center());
        QVERIFY(messages.LastText().startsWith(
            QStringLiteral("若要输入新的　凭证，需要先点击【新增一笔】按钮。\n\n")));
        // 新增一行 on a line without an account.
        StartAdding();
        window_->SetCurrentCell(2, 1);
        Type(editor(), QStringLiteral("现金"));
        Child<QPushButton>(*window_, "btnAdd2")->click();
        QCOMPARE(messages.LastText(),
                 QStringLiteral("第1行非法！\n\n输入会计科目代码(或拼音码/五笔码)后请回车，\n\n"
                                "这样会计科目名称才能出现！"));
        QCOMPARE(grid()->Col(), 1);
        // 删当前行 on the only line leaves one empty line.
        Child<QPushButton>(*window_, "btnDel2")->click();
        QCOMPARE(doc().LineCount(), 1);
        QCOMPARE(doc().Cell(kColKmName, 1), QString());
        PickLine(1, QStringLiteral("1001"));
        Child<QPushButton>(*window_, "btnAdd2")->click();
        QCOMPARE(doc().LineCount(), 2);
        QCOMPARE(grid()->Row(), 2);
        QCOMPARE(grid()->Col(), 1);
        Child<QPushButton>(*window_, "btnDel2")->click();
        QCOMPARE(doc().LineCount(), 1);
        QCOMPARE(doc().Cell(kColKjdm, 1), QStringLiteral("1001"));
    }

    void calculatorHelpAndPrintGoThroughTheirLinks() {
        MessageRecorder messages;
        int calcPzh = -1, calcRow = -1, frees = 0, helpTopic = -1;
        const PzSrCalcLink oldCalc = SetPzSrCalcLink(
            {.open =
                 [&](QWidget*, int pzh, int row, std::function<void(const QString&)> send) {
                     calcPzh = pzh;
                     calcRow = row;
                     send(QStringLiteral("12.5"));
                 },
             .free = [&] { ++frees; }});
        const PzSrHelpLink oldHelp =
            SetPzSrHelpLink({.show = [&](int topic) { helpTopic = topic; }, .free = {}});
        Open();
        Child<QPushButton>(*window_, "btnHelp")->click();
        QCOMPARE(helpTopic, 5);
        QString shown;
        WhenModal<QDialog>([&](QDialog* dialog) {
            shown = dialog->objectName();
            dialog->accept();
        });
        Child<QPushButton>(*window_, "btnPrint")->click();  // printing comes later
        QCOMPARE(shown, QStringLiteral("frmPlaceholder_TfrmPrintSet2"));
        StartAdding();
        PickLine(1, QStringLiteral("1001"));
        window_->SetCurrentCell(4, 1);
        QTest::keyClick(editor(), '=');
        QCOMPARE(calcPzh, 8);
        QCOMPARE(calcRow, 1);
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("12.5"));
        QCOMPARE(editor()->text(), QStringLiteral("12.5"));  // "=" itself is not typed
        QCOMPARE(Child<QLabel>(*window_, "Panel3")->text().trimmed(), QStringLiteral("12.50"));
        messages.QueueAnswer(MsgAnswer::No);
        window_->close();
        QCOMPARE(frees, 1);
        SetPzSrCalcLink(oldCalc);
        SetPzSrHelpLink(oldHelp);
        // Without links nothing opens.
        Open();
        Child<QPushButton>(*window_, "btnHelp")->click();
    }

    // ---- the 其他快捷 menu ----

    void menuEnablingFollowsModeAndLines_data() {
        QTest::addColumn<int>("pzh");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("loadTemplate");
        QTest::addColumn<bool>("browseOnly");
        QTest::newRow("one line") << 99 << false << false << true;
        QTest::newRow("two lines") << 2 << false << false << true;
        QTest::newRow("adding") << 2 << true << true << false;
    }
    void menuEnablingFollowsModeAndLines() {
        QFETCH(int, pzh);
        QFETCH(bool, adding);
        MessageRecorder messages;
        Open();
        Child<QLineEdit>(*window_, "edtPzh")->setText(QString::number(pzh));
        if (pzh == 99) {
            InsertVoucher(2024, 3, 99, 1);
        }
        Child<QPushButton>(*window_, "btnFirst")->click();
        Child<QLineEdit>(*window_, "edtPzh")->setText(QString::number(pzh));
        Child<QLineEdit>(*window_, "edtPzh")->setFocus();
        Child<QPushButton>(*window_, "btnFirst")->setFocus();  // leaving the number shows it
        if (adding) {
            messages.QueueAnswer(MsgAnswer::Yes);  // a new voucher before the one shown
            Child<QPushButton>(*window_, "btnAdd1")->click();
        }
        Child<QPushButton>(*window_, "btnOther")->click();
        QMenu* menu = window_->OtherPopupMenu();
        QVERIFY(menu);
        auto enabled = [&](int pos) {
            auto* action = menu->findChild<QAction*>(QStringLiteral("OtherMenuItem%1").arg(pos));
            return action && action->isEnabled();
        };
        QFETCH(bool, loadTemplate);
        QFETCH(bool, browseOnly);
        const bool tmpl = QTest::currentDataTag() == QStringLiteral("two lines");
        QCOMPARE(enabled(0), true);
        QCOMPARE(enabled(2), tmpl);
        QCOMPARE(enabled(3), loadTemplate);
        for (int pos : {5, 6, 8, 9, 10, 12, 13}) {
            QCOMPARE(enabled(pos), browseOnly);
        }
        QCOMPARE(enabled(14), true);
        QCOMPARE(enabled(15), true);
        // The captions "-" are separator lines, shown without a text.
        QList<int> separators;
        for (int i = 0; i < menu->actions().size(); ++i) {
            QAction* action = menu->actions().at(i);
            QVERIFY(action->text() != QStringLiteral("-"));
            if (action->isSeparator()) {
                QCOMPARE(action->text(), QString());
                separators << i;
            }
        }
        QCOMPARE(separators, (QList<int>{1, 4, 7, 11}));
        const QString folder = qEnvironmentVariable("TAVRIX_SHOTS");
        if (!folder.isEmpty() && tmpl) {
            menu->grab().save(folder + QStringLiteral("/pzsr-menu.png"));
        }
        menu->close();
    }

    void summaryIsSavedOnce() {
        MessageRecorder messages;
        Open();
        StartAdding();
        window_->SetCurrentCell(1, 1);
        Type(editor(), QStringLiteral("  O'Brien 报销 "));
        window_->OtherMenuClick(0);
        QCOMPARE(messages.LastText(), QStringLiteral("摘要保存完毕！"));
        window_->OtherMenuClick(0);
        QCOMPARE(messages.LastText(), QStringLiteral("摘要库中已经有此摘要：[O'Brien 报销]"));
        QCOMPARE(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                   QStringLiteral("SELECT id FROM zyGL WHERE mc = ?"),
                                   {QStringLiteral("O'Brien 报销")}),
                 1);
        // A summary of blanks does nothing.
        messages.Clear();
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor(), QStringLiteral("   "));
        window_->OtherMenuClick(0);
        QVERIFY(messages.Texts().isEmpty());
    }

    void laterEntriesSayNotAvailableAndGeneratedOnesNeedAdding() {
        MessageRecorder messages;
        Open();
        window_->OtherMenuClick(14);
        QCOMPARE(messages.LastText(),
                 QStringLiteral("请先点击[新增一笔]，并输入年、月、凭证号，\n\n再生成折旧凭证。"));
        bool shown = false;
        WhenModal<QDialog>([&](QDialog* dialog) {
            shown = dialog->objectName() == QStringLiteral("frmPlaceholder_TfrmPzSr_SortPzh");
            dialog->accept();
        });
        window_->OtherMenuClick(12);
        QVERIFY(shown);
    }

    // 从 Excel 导入凭证: the dialog is made through the registry on first use and kept, with a
    // fresh request at each showing; after an import that ran to its end entry reads its items
    // again, shows the imported year's last month at voucher 1 and frees the dialog.
    void xlsImportIsKeptUntilAnImportRanToItsEnd() {
        struct StandIn : QDialog, PzXlsDialog {
            explicit StandIn(const PzXlsRequest& r) : request(r) { ++Made(); }
            ~StandIn() override { ++Freed(); }
            void TakeRequest(const PzXlsRequest& r) override {
                request = r;
                ++Retaken();
            }
            static int& Made() {
                static int n = 0;
                return n;
            }
            static int& Freed() {
                static int n = 0;
                return n;
            }
            static int& Retaken() {
                static int n = 0;
                return n;
            }
            PzXlsRequest request;
            PzXlsResult result;
        };
        StandIn::Made() = StandIn::Freed() = StandIn::Retaken() = 0;
        PzXlsRequest seen;
        CommandWindowEntry entry;
        entry.create = [](const std::any& request) -> std::unique_ptr<QDialog> {
            return std::make_unique<StandIn>(std::any_cast<PzXlsRequest>(request));
        };
        entry.result = [&seen](QDialog& window) -> std::any {
            seen = static_cast<StandIn&>(window).request;
            return static_cast<StandIn&>(window).result;
        };
        RegisterCommandWindow(kPzSrFrmXlsClass, entry);
        const auto unregister = qScopeGuard([] { UnregisterCommandWindow(kPzSrFrmXlsClass); });
        Open();
        // A stopped import: nothing refreshed, the dialog kept.
        WhenModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
        window_->OtherMenuClick(6);
        QCOMPARE(StandIn::Made(), 1);
        QCOMPARE(StandIn::Freed(), 0);
        QCOMPARE(seen.ztName, QStringLiteral("测试账套"));
        QCOMPARE(seen.ymText, QStringLiteral("[启用年月:2023.4 记账年月:2024.3]"));
        QCOMPARE(seen.kjgs, QStringLiteral("4333"));
        QCOMPARE(seen.dbFile, kDb);
        QCOMPARE(seen.beginYear, 2023);
        QCOMPARE(seen.beginMonth, 4);
        // An import that ran to its end: a new item and lines in May, as the import writes them.
        WhenModal<QDialog>([](QDialog* window) {
            auto* dialog = dynamic_cast<StandIn*>(window);
            QVERIFY(dialog != nullptr);
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (90, "
                                                "1, '新导入客户', 0)")));
            QVERIFY(ExecSql(
                kDb, QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, "
                                    "zy, kjdm, kjsx, fzdm1, fzsx, jfJE, dfJE, zdRen) VALUES "
                                    "(2024, 5, 2, 1, 0, 0, '导入', '1122', 1, 90, 0, 10, 0, "
                                    "'张三'), (2024, 5, 2, 1, 0, 0, '导入', '4001', 0, 0, 0, "
                                    "0, 10, '张三')")));
            dialog->result = {true, QStringLiteral("2024"), QStringLiteral("5")};
            dialog->reject();
        });
        window_->OtherMenuClick(6);
        QCOMPARE(StandIn::Made(), 1);
        QCOMPARE(StandIn::Retaken(), 1);
        QCOMPARE(StandIn::Freed(), 1);
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2024"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtM")->text(), QStringLiteral("5"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("1"));
        QCOMPARE(grid()->Cells(3, 1), QStringLiteral("新导入客户"));
        // The next opening makes a new dialog, which the entry window frees when it closes.
        WhenModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
        window_->OtherMenuClick(6);
        QCOMPARE(StandIn::Made(), 2);
        window_.reset();
        QCOMPARE(StandIn::Freed(), 2);
    }

    void rangeDeleteRightsAndMessages_data() {
        QTest::addColumn<QString>("preparer");  // of vouchers 3..5
        QTest::addColumn<int>("withheld");      // right withheld (0: none)
        QTest::addColumn<bool>("deleted");
        QTest::newRow("own, allowed") << QStringLiteral("张三") << 54 << true;
        QTest::newRow("own, 53 withheld") << QStringLiteral("张三") << 53 << false;
        QTest::newRow("others', 54 withheld") << QStringLiteral("李四") << 54 << false;
        QTest::newRow("others', allowed") << QStringLiteral("李四") << 53 << true;
    }
    void rangeDeleteRightsAndMessages() {
        QFETCH(QString, preparer);
        QFETCH(int, withheld);
        QFETCH(bool, deleted);
        QVERIFY(ExecSql(kDb,
                        QStringLiteral("UPDATE pzGL SET zdRen = ? WHERE year = 2024 AND "
                                       "month = 3 AND pzh BETWEEN 3 AND 5"),
                        {preparer}));
        CurUserQx[QxPosition(withheld) - 1] = u'0';
        MessageRecorder messages;
        Open();
        messages.QueueAnswer(MsgAnswer::Yes);  // 删除后不可恢复！ … 确实要删除吗？
        WhenModal<TfrmPzSr_DelSome>([](TfrmPzSr_DelSome* dialog) {
            QCOMPARE(dialog->lblYM->text(), QStringLiteral("[启用年月:2023.4 记账年月:2024.3]"));
            QCOMPARE(dialog->edtPzh1->text(), QStringLiteral("0"));
            dialog->edtPzh1->setText(QStringLiteral("3"));
            dialog->edtPzh2->setText(QStringLiteral("5"));
            dialog->btnYES->click();
        });
        window_->OtherMenuClick(13);
        const int left = GetSqlRecordCount(
            kDb, QStringLiteral("SELECT DISTINCT pzh FROM pzGL WHERE year = 2024 AND month = 3"));
        if (deleted) {
            QCOMPARE(left, 4);  // 1, 2, 6, 7
            const QStringList texts = messages.Texts();
            QCOMPARE(texts.at(texts.size() - 2), QStringLiteral("开始删除！"));
            QCOMPARE(texts.last(), QStringLiteral("删除完成！"));
        } else {
            QCOMPARE(left, 7);
            QVERIFY(!messages.Texts().contains(QStringLiteral("开始删除！")));
        }
    }

    // ---- first-use tips ----

    void eachTipIsShownOnceAndNeverDuringTheDemonstration_data() {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("demo");
        QTest::newRow("IME_chn") << static_cast<int>(FirstUseTip::AddZy) << false;
        QTest::newRow("Add_kj") << static_cast<int>(FirstUseTip::AddKj) << false;
        QTest::newRow("use_calc") << static_cast<int>(FirstUseTip::UseCalc) << false;
        QTest::newRow("Modi_zy") << static_cast<int>(FirstUseTip::ModiZy) << false;
        QTest::newRow("Modi_kj, demo") << static_cast<int>(FirstUseTip::ModiKj) << true;
    }
    void eachTipIsShownOnceAndNeverDuringTheDemonstration() {
        QFETCH(int, tip);
        QFETCH(bool, demo);
        const auto t = static_cast<FirstUseTip>(tip);
        QVERIFY(IniDeleteKey(GetCwIniName(), FirstUseTipSection(t), FirstUseTipKey(t)));
        PzSrIsDemo = demo;
        MessageRecorder messages;
        Open();
        const bool modify = t == FirstUseTip::ModiZy || t == FirstUseTip::ModiKj;
        if (modify) {
            Child<QPushButton>(*window_, "btnModi")->click();
        } else {
            StartAdding();
        }
        const int col = (t == FirstUseTip::AddKj || t == FirstUseTip::ModiKj) ? 2
                        : t == FirstUseTip::UseCalc                           ? 5
                                                                              : 1;
        window_->SetCurrentCell(col, 1);
        messages.Clear();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, col)).center());
        QTest::keyClick(editor(), Qt::Key_F7);
        const QString expected = FirstUseTipText(t);
        if (demo) {
            QTest::qWait(TfrmPzSr::kTipRestMs + 300);
            QVERIFY(!messages.Texts().contains(expected));
            QVERIFY(!IniValueExists(GetCwIniName(), FirstUseTipSection(t), FirstUseTipKey(t)));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(messages.Texts().count(expected), 1, TestSupport::kHangMs);
        QVERIFY(expected.endsWith(QStringLiteral("-------- 本提示只出现这一次 --------")));
        QCOMPARE(IniReadString(GetCwIniName(), FirstUseTipSection(t), FirstUseTipKey(t),
                               QStringLiteral("absent")),
                 FirstUseTipValue(t));
        // A new window reads the key: never again.
        window_.reset();
        messages.Clear();
        Open();
        if (modify) {
            Child<QPushButton>(*window_, "btnModi")->click();
        } else {
            StartAdding();
        }
        window_->SetCurrentCell(col, 1);
        QTest::keyClick(editor(), Qt::Key_F7);
        QTest::qWait(TfrmPzSr::kTipRestMs + 300);
        QVERIFY(!messages.Texts().contains(expected));
    }

    // A tip chosen while another window has the keyboard waits, unseen and unanswered, until this
    // window has it again, and then comes once.
    void aTipWaitsUntilTheWindowHasTheKeyboard() {
        const FirstUseTip t = FirstUseTip::AddZy;
        QVERIFY(IniDeleteKey(GetCwIniName(), FirstUseTipSection(t), FirstUseTipKey(t)));
        PzSrIsDemo = false;
        MessageRecorder messages;
        // Modal, as the program runs it: in front of the program's windows also while another
        // window has the keyboard.
        window_ = EntryWindowTesting::OpenEntryWindow(Qt::ApplicationModal);
        QVERIFY(window_);
        StartAdding();
        window_->SetCurrentCell(1, 1);
        QWidget other(window_.get(), Qt::Window);  // a window the modal one lets take the keyboard
        other.setWindowTitle(QStringLiteral("其他窗口"));
        other.show();
        other.activateWindow();
        QVERIFY(TestSupport::WaitActive(&other, TestSupport::kHangMs));
        messages.Clear();
        // Judged once the tip's rest has ended twice (the window chose to wait on), or the tip
        // has come.
        auto* rest = window_->findChild<QTimer*>(QStringLiteral("tipTimer"));
        QVERIFY(rest != nullptr);
        int rested = 0;
        QObject counting;
        connect(rest, &QTimer::timeout, &counting, [&rested] { ++rested; });
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 1)).center());
        QTest::keyClick(editor(), Qt::Key_F7);
        QTRY_VERIFY_WITH_TIMEOUT(rested >= 2 || !messages.Texts().isEmpty(), TestSupport::kHangMs);
        QVERIFY(other.isActiveWindow());
        QVERIFY(!messages.Texts().contains(FirstUseTipText(t)));
        other.hide();
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(messages.Texts().count(FirstUseTipText(t)), 1,
                                  TestSupport::kHangMs);
    }

    // The hint bar speaks of the grid's keys only while the voucher can be edited: showing or
    // clearing a voucher empties it.
    void theHintBarIsEmptiedWhenTheVoucherIsShown_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("保存") << QStringLiteral("btnSave");
        QTest::newRow("放弃") << QStringLiteral("btnCancel");
        QTest::newRow("删除本笔") << QStringLiteral("btnDel1");
    }
    void theHintBarIsEmptiedWhenTheVoucherIsShown() {
        QFETCH(QString, command);
        MessageRecorder messages;
        Open();
        StartAdding();
        PickLine(1, QStringLiteral("1001"));
        window_->SetCurrentCell(4, 1);
        QTest::keyClicks(editor(), QStringLiteral("100"));
        Child<QPushButton>(*window_, "btnAdd2")->click();
        PickLine(2, QStringLiteral("4001"));
        window_->SetCurrentCell(5, 2);
        QTest::keyClicks(editor(), QStringLiteral("100"));
        auto* hint = Child<QLabel>(*window_, "Panel6");
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(2, 5)).center());
        QCOMPARE(hint->text(), QStringLiteral("按等号键 = 调出计算器"));
        messages.QueueAnswer(MsgAnswer::Yes);  // 确实要放弃吗？ / 确实要删除本笔凭证吗？
        Child<QPushButton>(*window_, command.toLatin1().constData())->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Browse);
        if (command == QStringLiteral("btnSave")) {
            QCOMPARE(messages.LastText(), QStringLiteral("保存成功！"));
        }
        QCOMPARE(hint->text(), QString());
        // Browsing, a click into the grid writes no hint.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 4)).center());
        QCOMPARE(hint->text(), QString());
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("pzsr-browse-hint-") + command);
    }

    // Back to an earlier cell from the keyboard: Left before a cell's text, and Shift+Tab.
    void leftAndShiftTabGoBackACell_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("caret");  // -1 the whole text selected
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toCol");  // 0: the grid has lost the focus
        QTest::addColumn<int>("toRow");
        const int left = Qt::Key_Left;
        const int backtab = Qt::Key_Backtab;
        QTest::newRow("Left in an account cell entered") << 2 << 1 << -1 << left << 1 << 1;
        QTest::newRow("Left before the text") << 4 << 1 << 0 << left << 3 << 1;
        QTest::newRow("Left inside the text moves the caret") << 2 << 2 << 2 << left << 2 << 2;
        QTest::newRow("Left in the first column") << 1 << 2 << 0 << left << 5 << 1;
        QTest::newRow("Left in the first cell") << 1 << 1 << 0 << left << 1 << 1;
        QTest::newRow("Shift+Tab inside the text") << 5 << 1 << 2 << backtab << 4 << 1;
        QTest::newRow("Shift+Tab in the first column") << 1 << 2 << -1 << backtab << 5 << 1;
        QTest::newRow("Shift+Tab in the first cell") << 1 << 1 << -1 << backtab << 0 << 0;
    }
    void leftAndShiftTabGoBackACell() {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, toCol);
        QFETCH(int, toRow);
        MessageRecorder messages;
        Open();
        StartAdding();
        window_->SetCurrentCell(1, 1);
        Type(editor(), QStringLiteral("收到投资"));
        PickLine(1, QStringLiteral("1001"));
        window_->SetCurrentCell(4, 1);
        QTest::keyClicks(editor(), QStringLiteral("100"));
        Child<QPushButton>(*window_, "btnAdd2")->click();
        PickLine(2, QStringLiteral("1122"));
        window_->SetCurrentCell(5, 1);
        QTest::keyClicks(editor(), QStringLiteral("0"));
        window_->SetCurrentCell(col, row);
        QLineEdit* cell = editor();
        cell->setFocus();
        QVERIFY(!cell->text().isEmpty());
        if (caret < 0) {
            cell->selectAll();
        } else {
            cell->setCursorPosition(caret);
        }
        const Qt::KeyboardModifiers mods =
            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(cell, Qt::Key(key), mods);
        if (toCol == 0) {
            // Back to the header's last field.
            QCOMPARE(QApplication::focusWidget(), Child<QWidget>(*window_, "edtFjs"));
            return;
        }
        QCOMPARE(grid()->Col(), toCol);
        QCOMPARE(grid()->Row(), toRow);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor()));
        if (toCol == col && toRow == row && caret > 0) {
            QCOMPARE(editor()->cursorPosition(), caret - 1);
        }
        QVERIFY(messages.Texts().isEmpty());
    }

    // A tip waits until the keyboard rests: what was typed before it lands in the grid, and the
    // focus stays where the keys left it (here with real message boxes, closed with Esc).
    void aTipNeitherSwallowsKeysNorMovesTheFocus_data() {
        QTest::addColumn<bool>("typing");
        QTest::newRow("typing a description") << true;
        QTest::newRow("Down to the next line") << false;
    }
    void aTipNeitherSwallowsKeysNorMovesTheFocus() {
        QFETCH(bool, typing);
        const auto tip = FirstUseTip::ModiZy;
        QVERIFY(IniDeleteKey(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip)));
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer({QString()});
        Open();
        Child<QPushButton>(*window_, "btnModi")->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Modify);
        QCOMPARE(QApplication::focusWidget(), editor());
        const QString first = doc().Cell(kColZy, 1);
        TypeAhead keys;
        if (typing) {
            keys.Queue(QStringLiteral("收到投资款"));
        } else {
            keys.Queue(Qt::Key_Down);
        }
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Texts(), QStringList{FirstUseTipText(tip)},
                                  TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::ModalInFront() == nullptr, TestSupport::kHangMs);
        // The grid's editor has the keyboard again, on the line the keys went to.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(editor()),
                                  TestSupport::kHangMs);
        QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(editor()));
        QCOMPARE(grid()->Row(), typing ? 1 : 2);
        QCOMPARE(grid()->Col(), 1);
        keys.Queue(QStringLiteral("了"));
        QTRY_VERIFY_WITH_TIMEOUT(doc().Cell(kColZy, typing ? 1 : 2).endsWith(u'了'),
                                 TestSupport::kHangMs);
        // Typing into a cell replaces the text it showed selected.
        if (typing) {
            QCOMPARE(doc().Cell(kColZy, 1), QStringLiteral("收到投资款了"));
        } else {
            QCOMPARE(doc().Cell(kColZy, 1), first);
            QCOMPARE(doc().Cell(kColZy, 2), QStringLiteral("了"));
        }
        QCOMPARE(answerer.Texts().size(), 1);  // once
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("pzsr-after-tip"));
    }

    // The totals stand under the amount columns, as wide as they are, at the designed size and
    // with the window enlarged (the grid takes the room, its columns keep their widths).
    void theTotalsStandUnderTheAmountColumns_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed") << QSize(972, 666);
        QTest::newRow("enlarged") << QSize(1500, 900);
    }
    void theTotalsStandUnderTheAmountColumns() {
        QFETCH(QSize, size);
        MessageRecorder messages;
        Open();
        window_->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(window_->size(), size, TestSupport::kHangMs);
        const auto column = [&](int col) {
            const QPoint left = grid()->viewport()->mapTo(
                window_.get(), QPoint(grid()->columnViewportPosition(col), 0));
            return std::pair{left.x(), grid()->columnWidth(col)};
        };
        const auto panel = [&](const char* name) {
            auto* p = Child<QLabel>(*window_, name);
            return std::pair{p->mapTo(window_.get(), QPoint(0, 0)).x(), p->width()};
        };
        QCOMPARE(panel("Panel3"), column(4));
        QCOMPARE(panel("Panel4"), column(5));
        auto* caption = Child<QLabel>(*window_, "Panel2");
        QCOMPARE(caption->x() + caption->width(), column(4).first);
        // The difference stays inside the caption, left of the debit total.
        auto* difference = Child<QLabel>(*window_, "Panel9");
        QVERIFY(difference->geometry().right() < column(4).first);
        QVERIFY(difference->x() > caption->x());
        QCOMPARE(Child<QLabel>(*window_, "Panel3")->y(), grid()->geometry().bottom() + 3);
    }

    // An Enter whose press a picker or a tip took never acts again in the grid: a new voucher,
    // account 1122 typed, Enter, its item picked with Enter, and the amount typed next lands in
    // 借方金额, twenty times over; with the first-use tips of a fresh installation (they come
    // once the keyboard rests, after the picker) and without, and whichever window the release
    // of each closing Enter reached.
    void anEnterAPickerOrATipTookNeverActsAgainInTheGrid_data() {
        QTest::addColumn<bool>("tips");
        QTest::addColumn<bool>("releaseToBox");
        QTest::newRow("tips, released after the box was gone") << true << false;
        QTest::newRow("tips, released in the box") << true << true;
        QTest::newRow("no tips, released after the picker was gone") << false << false;
        QTest::newRow("no tips, released in the picker") << false << true;
    }
    void anEnterAPickerOrATipTookNeverActsAgainInTheGrid() {
        QFETCH(bool, tips);
        QFETCH(bool, releaseToBox);
        RealBoxes boxes;
        const QStringList expected =
            tips ? QStringList{QStringLiteral("picker"), FirstUseTipText(FirstUseTip::AddZy),
                               FirstUseTipText(FirstUseTip::AddKj),
                               FirstUseTipText(FirstUseTip::AddFz)}
                 : QStringList{QStringLiteral("picker")};
        for (int round = 1; round <= 20; ++round) {
            const QByteArray where = "round " + QByteArray::number(round);
            if (tips) {
                for (int i = 0; i < kFirstUseTipCount; ++i) {
                    const auto tip = static_cast<FirstUseTip>(i);
                    QVERIFY(
                        IniDeleteKey(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip)));
                }
            }
            Open();
            EnterCloser closer(window_.get(), releaseToBox);
            QVERIFY(StartWithSummary());
            QTest::keyClick(editor(), Qt::Key_Return);  // -> account
            QTest::keyClicks(editor(), QStringLiteral("1122"));
            QTest::keyClick(editor(), Qt::Key_Return);  // picks the account, -> item
            QVERIFY2(grid()->Col() == 3, where.constData());
            // Its press opens the item picker, whose Enter picks the first item.
            QTest::keyPress(editor(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(closer.Closed().size() == expected.size() && closer.Idle() &&
                                         QApplication::focusWidget() == window_->CurrentEditor(),
                                     300000);
            QCOMPARE(closer.Closed(), expected);
            QCOMPARE(doc().Cell(kColFzName, 1), QStringLiteral("华东公司"));
            const QByteArray at = where + ", column " + QByteArray::number(grid()->Col());
            QVERIFY2(grid()->Col() == 4, at.constData());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
            QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("100"));
            QCOMPARE(doc().Cell(kColDfJE, 1).toDouble(), 0.0);  // "0" once the line was shown
            doc().SetModified(false);
            window_.reset();
        }
    }

    // The first-use tip of a click is that of the cell clicked, chosen once the grid has moved
    // there: "a click into the credit column of an ordinary line shows the calculator tip".
    // Each case starts in the summary of a new voucher without any tip seen, clicks the cells
    // listed and at last the summary again, whose tip (the input method's) closes the list.
    void aClickShowsTheTipOfTheCellClicked_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("tips");
        const int zy = static_cast<int>(FirstUseTip::AddZy);
        const int kj = static_cast<int>(FirstUseTip::AddKj);
        const int calc = static_cast<int>(FirstUseTip::UseCalc);
        QTest::newRow("会计科目") << QList<int>{2} << QList<int>{kj, zy};
        QTest::newRow("贷方金额") << QList<int>{5} << QList<int>{calc, zy};
        QTest::newRow("会计科目, then 贷方金额") << QList<int>{2, 5} << QList<int>{kj, calc, zy};
        QTest::newRow("借方金额 of an ordinary line: none") << QList<int>{4} << QList<int>{zy};
        QTest::newRow("辅助科目 without an account: none") << QList<int>{3, 4} << QList<int>{zy};
    }
    void aClickShowsTheTipOfTheCellClicked() {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, tips);
        for (int i = 0; i < kFirstUseTipCount; ++i) {
            const auto tip = static_cast<FirstUseTip>(i);
            QVERIFY(IniDeleteKey(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip)));
        }
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        StartAdding();
        QCOMPARE(grid()->Col(), 1);
        clicks << 1;
        for (const int col : clicks) {
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                              grid()->visualRect(grid()->model()->index(1, col)).center());
            QCOMPARE(grid()->Col(), col);
        }
        QStringList expected;
        for (const int tip : tips) {
            expected << FirstUseTipText(static_cast<FirstUseTip>(tip));
        }
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Texts().size(), expected.size(), 300000);
        QCOMPARE(answerer.Texts(), expected);
        for (int i = 0; i < kFirstUseTipCount; ++i) {
            const auto tip = static_cast<FirstUseTip>(i);
            QCOMPARE(IniValueExists(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip)),
                     tips.contains(i));
        }
    }

    // An Enter acts on its release, and the keys a fast hand presses before that release belong
    // to the field the Enter moves to: press Enter, press the keys, release Enter, release the
    // keys, each event going to the field that has the keyboard at its turn, as the window
    // system delivers them.  The field left keeps its text, the next field (the next cell's
    // editor, the next header field) receives the keys, and the whole is what a slow hand gets.
    void aFastHandsKeysGoWhereEnterMoves_data() {
        QTest::addColumn<QString>("field");  // the account cell, an amount cell or a header field
        QTest::addColumn<QString>("keys");   // pressed between the Enter's press and release
        QTest::addColumn<QString>("next");   // where the Enter moves: a cell "col" or a field
        QTest::addColumn<QString>("lands");  // the keys as the next field takes them
        // The item cell of 1001 (no auxiliary accounting) takes no key.
        QTest::newRow("会计科目, a digit") << "2"
                                           << "5"
                                           << "3"
                                           << "";
        QTest::newRow("会计科目, a letter") << "2"
                                            << "a"
                                            << "3"
                                            << "";
        QTest::newRow("借方金额, a digit") << "4"
                                           << "5"
                                           << "5"
                                           << "5";
        QTest::newRow("借方金额, two digits") << "4"
                                              << "57"
                                              << "5"
                                              << "57";
        QTest::newRow("贷方金额, last line") << "5"
                                             << "5"
                                             << "1"
                                             << "5";
        QTest::newRow("日, a digit") << "edtD"
                                     << "5"
                                     << "edtPzh"
                                     << "5";
        QTest::newRow("日, two digits") << "edtD"
                                        << "57"
                                        << "edtPzh"
                                        << "57";
        QTest::newRow("凭证号, a digit") << "edtPzh"
                                         << "5"
                                         << "edtFjs"
                                         << "5";
        QTest::newRow("附件数, a digit") << "edtFjs"
                                         << "5"
                                         << "1"
                                         << "5";
        QTest::newRow("附件数, a letter") << "edtFjs"
                                          << "x"
                                          << "1"
                                          << "x";
    }
    void aFastHandsKeysGoWhereEnterMoves() {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, next);
        QFETCH(QString, lands);
        RealBoxes boxes;
        const int cell = field.toInt();
        struct Outcome {
            QString left;       // the text of the field left
            QWidget* focus;     // the widget with the keyboard (the last run's only)
            QString focusName;  // its name
            int col, row;       // the grid's cell
            QString nextText;   // the text of the field moved to
            QStringList boxes;  // the boxes shown
        };
        const auto run = [&](bool fast) {
            TestSupport::BoxAnswerer answerer;
            Open();
            StartAdding();
            [&] {
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                          static_cast<QWidget*>(editor()), TestSupport::kHangMs);
            }();
            QLineEdit* from = nullptr;
            if (cell > 0) {
                Type(editor(), QStringLiteral("收款"));
                QTest::keyClick(editor(), Qt::Key_Return);  // -> account
                if (cell > 2) {
                    QTest::keyClicks(editor(), QStringLiteral("1001"));
                    QTest::keyClick(editor(), Qt::Key_Return);  // picks, -> item
                    QTest::keyClick(editor(), Qt::Key_Return);  // no item needed: -> debit
                    if (cell == 5) {
                        QTest::keyClick(editor(), Qt::Key_Return);  // -> credit
                    }
                }
                QTest::keyClicks(editor(),
                                 cell == 2 ? QStringLiteral("1001") : QStringLiteral("100"));
                from = editor();
            } else {
                from = Child<QLineEdit>(*window_, field.toLatin1().constData());
                from->setFocus();
                [&] {
                    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                              static_cast<QWidget*>(from), TestSupport::kHangMs);
                }();
                from->setText(QStringLiteral("3"));
            }
            const int fromCol = grid()->Col();
            // Each key to the widget that has the keyboard at its turn.
            const auto send = [](QTest::KeyAction action, QChar ch) {
                QWidget* focus = QApplication::focusWidget();
                QVERIFY(focus);
                if (action == QTest::Press) {
                    QTest::keyPress(focus, ch.toLatin1());
                } else {
                    QTest::keyRelease(focus, ch.toLatin1());
                }
            };
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
            if (fast) {
                for (const QChar ch : keys) {
                    send(QTest::Press, ch);
                }
                QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
                for (const QChar ch : keys) {
                    send(QTest::Release, ch);
                }
            } else {
                QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
                for (const QChar ch : keys) {
                    send(QTest::Press, ch);
                    send(QTest::Release, ch);
                }
            }
            Outcome outcome{cell > 0 ? doc().Cell(fromCol, 1) : from->text(),
                            QApplication::focusWidget(),
                            QString(),
                            grid()->Col(),
                            grid()->Row(),
                            QString(),
                            answerer.Texts()};
            if (outcome.focus) {
                outcome.focusName = outcome.focus->objectName();
            }
            if (auto* edit = qobject_cast<QLineEdit*>(outcome.focus)) {
                outcome.nextText = edit->text();
            }
            doc().SetModified(false);  // nothing offered for saving when the window goes
            return outcome;
        };
        const Outcome slow = run(false);
        const Outcome fast = run(true);
        QCOMPARE(fast.boxes, QStringList());
        // The field left keeps its text.
        QCOMPARE(fast.left, cell == 2 ? QStringLiteral("库存现金")
                                      : (cell > 0 ? QStringLiteral("100") : QStringLiteral("3")));
        // The keys are in the field the Enter moved to.
        if (next.toInt() > 0) {
            QVERIFY(window_->CurrentEditor() && fast.focus == window_->CurrentEditor());
            QCOMPARE(fast.col, next.toInt());
            // The credit cell of the (unbalanced) last line adds a line.
            QCOMPARE(fast.row, cell == 5 ? 2 : 1);
        } else {
            QCOMPARE(fast.focusName, next);
        }
        QVERIFY2(fast.nextText.endsWith(lands), qPrintable(fast.nextText));
        if (lands.isEmpty()) {
            QCOMPARE(fast.nextText, QString());
        }
        // As a slow hand has it.
        QCOMPARE(fast.left, slow.left);
        QCOMPARE(fast.focusName, slow.focusName);
        QCOMPARE(fast.col, slow.col);
        QCOMPARE(fast.row, slow.row);
        QCOMPARE(fast.nextText, slow.nextText);
        QCOMPARE(slow.boxes, QStringList());
    }

    // An Enter held down repeats: each of its repeated releases moves on, and a key typed while
    // it is held goes to the cell it moved to.  In 借方金额 holding 100: press Enter, press 5,
    // then the repeats, then the release.  Window systems repeat a held key as release and press
    // pairs, or as presses alone (one move, at the release).
    void anEnterHeldDownRepeatsAndKeysTypedMeanwhileGoWhereItMoves_data() {
        QTest::addColumn<bool>("pairs");  // repeats as release and press pairs
        QTest::newRow("release and press pairs") << true;
        QTest::newRow("presses alone") << false;
    }
    void anEnterHeldDownRepeatsAndKeysTypedMeanwhileGoWhereItMoves() {
        QFETCH(bool, pairs);
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        // Whatever a failing check leaves typed is not offered for saving when the window goes.
        auto unmodified = qScopeGuard([this] { doc().SetModified(false); });
        QVERIFY(StartWithSummary());
        QTest::keyClick(editor(), Qt::Key_Return);  // -> account
        QTest::keyClicks(editor(), QStringLiteral("1001"));
        QTest::keyClick(editor(), Qt::Key_Return);  // picks, -> item
        QTest::keyClick(editor(), Qt::Key_Return);  // no item needed: -> debit
        QTest::keyClicks(editor(), QStringLiteral("100"));
        QCOMPARE(grid()->Col(), kColJfJE);
        const auto enter = [](bool press, bool repeat) {
            QTest::simulateEvent(QApplication::focusWidget(), press, Qt::Key_Return, Qt::NoModifier,
                                 QStringLiteral("\r"), repeat);
        };
        enter(true, false);
        QTest::keyPress(QApplication::focusWidget(), '5');
        if (pairs) {
            enter(false, true);  // -> credit, which takes the 5
            enter(true, true);
        } else {
            enter(true, true);
            enter(true, true);
        }
        enter(false, false);
        QTest::keyRelease(QApplication::focusWidget(), '5');
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("100"));
        QCOMPARE(doc().Cell(kColDfJE, 1), QStringLiteral("5"));
        if (pairs) {
            // The second move: the last line does not balance, a line is added.
            QCOMPARE(grid()->Row(), 2);
            QCOMPARE(grid()->Col(), 1);
        } else {
            QCOMPARE(grid()->Row(), 1);
            QCOMPARE(grid()->Col(), kColDfJE);
        }
        QCOMPARE(answerer.Texts(), QStringList());
    }

    // The keys a fast hand presses before the release of an Enter whose move a check refuses with
    // a box are dropped: the box took the keyboard, and the field keeps the text it has to mend.
    // Press Enter in 月 holding 13, press 5, release Enter (the box says why and goes), release 5.
    void keysTypedAheadOfAnEnterAreDroppedWhenABoxRefusesTheMove() {
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        auto* month = Child<QLineEdit>(*window_, "edtM");
        month->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(month),
                                  TestSupport::kHangMs);
        month->setText(QStringLiteral("13"));
        const QString day = Child<QLineEdit>(*window_, "edtD")->text();
        const QString number = Child<QLineEdit>(*window_, "edtPzh")->text();
        QTest::keyPress(month, Qt::Key_Return);
        QTest::keyPress(QApplication::focusWidget(), '5');
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(answerer.Texts().size(), 1);
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(month),
                                  TestSupport::kHangMs);
        QTest::keyRelease(month, '5');
        QCOMPARE(month->text(), QStringLiteral("13"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtD")->text(), day);
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), number);
        QCOMPARE(answerer.Texts().size(), 1);
    }

    // An Enter pressed here and released in another window (which took the keyboard meanwhile)
    // holds nothing back afterwards: the keys typed once the window is back reach their field.
    void anEnterReleasedInAnotherWindowHoldsNoKeysHere() {
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        QLineEdit* month = OpenWithAnEnterDownInTheMonth();
        QVERIFY(month != nullptr);
        QWidget other(window_.get(), Qt::Window);  // a window the modal one lets take the keyboard
        other.setWindowTitle(QStringLiteral("其他窗口"));
        other.show();
        other.activateWindow();
        QVERIFY(TestSupport::WaitActive(&other, TestSupport::kHangMs));
        QTest::keyRelease(&other, Qt::Key_Return);
        other.hide();
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        month->setFocus();
        KeysTypedReachTheMonth(month, answerer);
    }

    // An Enter pressed here whose window then lost the keyboard, its release going to another
    // program (never to this one), holds nothing back once the window is back: the keys typed
    // then reach their field.
    void anEnterWhoseWindowLostTheKeyboardHoldsNoKeysHere() {
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        QLineEdit* month = OpenWithAnEnterDownInTheMonth();
        QVERIFY(month != nullptr);
        {
            QWidget other(window_.get(), Qt::Window);  // a window the modal one lets take it
            other.setWindowTitle(QStringLiteral("其他窗口"));
            other.show();
            other.activateWindow();
            QVERIFY(TestSupport::WaitActive(&other, TestSupport::kHangMs));
        }
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        KeysTypedReachTheMonth(month, answerer);
    }

    // An Enter pressed here and released in a list or menu that opened meanwhile (a popup, which
    // takes the keys but leaves the window active) holds nothing back once the popup has gone.
    void anEnterReleasedInAPopupHoldsNoKeysHere_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("the set chooser's list") << false;
        QTest::newRow("the 其他快捷 menu") << true;
    }
    void anEnterReleasedInAPopupHoldsNoKeysHere() {
        QFETCH(bool, menu);
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        QLineEdit* month = OpenWithAnEnterDownInTheMonth();
        QVERIFY(month != nullptr);
        auto* chooser = Child<QComboBox>(*window_, "cmbZT");
        QWidget* popup = nullptr;
        if (menu) {
            window_->btnOtherClick();
            QMenu* other = window_->OtherPopupMenu();
            QVERIFY(other != nullptr);
            popup = other;
        } else {
            chooser->showPopup();
            popup = chooser->view();
        }
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr,
                                 TestSupport::kHangMs);
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window_.get()));
        QTest::keyRelease(popup, Qt::Key_Return);
        if (menu) {
            window_->OtherPopupMenu()->close();
        } else {
            chooser->hidePopup();
        }
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr,
                                 TestSupport::kHangMs);
        month->setFocus();
        KeysTypedReachTheMonth(month, answerer);
    }

    // Shift, Alt or Ctrl pressed and released between an Enter's press and its release in a cell
    // leave the Enter's move alone: 摘要 holding 收款 moves on to 会计科目.
    void aModifierPressedBeforeAnEnterIsReleasedLeavesItsMove_data() {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("Ctrl") << int(Qt::Key_Control);
    }
    void aModifierPressedBeforeAnEnterIsReleasedLeavesItsMove() {
        QFETCH(int, modifier);
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        auto unmodified = qScopeGuard([this] { doc().SetModified(false); });
        QVERIFY(StartWithSummary());
        QCOMPARE(grid()->Col(), 1);
        const auto key = [](QTest::KeyAction action, int code) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::sendKeyEvent(action, focus, static_cast<Qt::Key>(code),
                                code == Qt::Key_Return ? QStringLiteral("\r") : QString(),
                                Qt::NoModifier);
        };
        key(QTest::Press, Qt::Key_Return);
        key(QTest::Press, modifier);
        key(QTest::Release, modifier);
        key(QTest::Release, Qt::Key_Return);
        QCOMPARE(doc().Cell(1, 1), QStringLiteral("收款"));
        QCOMPARE(grid()->Col(), 2);
        QCOMPARE(grid()->Row(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->CurrentEditor()));
        QCOMPARE(answerer.Texts(), QStringList());
    }

    // F5 pressed before the release of an Enter opens the picker of the cell the Enter moves
    // to, once it has moved: press Enter in 摘要, press F5, release Enter (the cursor moves to
    // 会计科目 and the account picker opens), release F5 and press Enter in the picker, which
    // picks its first row; the release of that Enter in the grid does not move on.
    void anF5TypedAheadOfAnEnterOpensThePickerOfTheNextCell() {
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        // Whatever a failing check leaves typed is not offered for saving when the window goes.
        auto unmodified = qScopeGuard([this] { doc().SetModified(false); });
        QVERIFY(StartWithSummary());
        QCOMPARE(grid()->Col(), 1);
        QStringList closed;
        WhenModal<PickerWindow>([&closed](PickerWindow* picker) {
            QWidget* target = picker->focusWidget() ? picker->focusWidget() : picker;
            QTest::keyRelease(target, Qt::Key_F5);
            closed << QString::fromLatin1(picker->metaObject()->className());
            QTest::keyPress(target, Qt::Key_Return);  // picks the first row
        });
        QTest::keyPress(editor(), Qt::Key_Return);
        QTest::keyPress(editor(), Qt::Key_F5);
        QCOMPARE(grid()->Col(), 1);  // nothing before the Enter's release
        QVERIFY(closed.isEmpty());
        QTest::keyRelease(editor(), Qt::Key_Return);  // returns once the picker has closed
        QCOMPARE(closed, QStringList{QStringLiteral("TfrmSelectKm2")});
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(editor()),
                                  TestSupport::kHangMs);
        QTest::keyRelease(editor(), Qt::Key_Return);
        QCOMPARE(grid()->Col(), 2);
        QCOMPARE(grid()->Row(), 1);
        QCOMPARE(doc().Cell(1, 1), QStringLiteral("收款"));
        QVERIFY(!doc().Cell(kColKjdm, 1).isEmpty());  // the account picked
        QCOMPARE(answerer.Texts(), QStringList());
    }

    // The item picker that an Enter in 辅助科目 opens keeps the keyboard in its search field after
    // a search without a match, with the voucher window's own key handling around it: "hx"
    // matches none of 1122's customers, Enter leaves the picker open on the empty list, and
    // Backspace, "n" and Enter then choose 华南公司.  Every key goes to whatever has the keyboard
    // at its turn, as the window system delivers it.
    void anItemSearchWithoutMatchKeepsTheKeyboardInThePicker() {
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        auto unmodified = qScopeGuard([this] { doc().SetModified(false); });
        QVERIFY(StartWithSummary());
        QTest::keyClick(editor(), Qt::Key_Return);  // -> account
        QTest::keyClicks(editor(), QStringLiteral("1122"));
        QTest::keyClick(editor(), Qt::Key_Return);  // picks the account, -> item
        QCOMPARE(grid()->Col(), 3);

        QString afterNoMatch;  // search text, focus and shown state after "hx" and Enter
        QString beforeConfirm;
        WhenModal<TfrmSelect2>([&](TfrmSelect2* picker) {
            // Keys gone astray leave it open: it goes, and the comparisons below tell how.
            auto close = qScopeGuard([picker] {
                if (picker->isVisible()) {
                    picker->reject();
                }
            });
            if (!TestSupport::WaitActive(picker, TestSupport::kHangMs)) {
                return;
            }
            const auto typeKey = [](Qt::Key key) {
                QTest::keyClick(QApplication::focusWidget(), key);
            };
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);  // the opening Enter
            typeKey(Qt::Key_H);
            typeKey(Qt::Key_X);
            typeKey(Qt::Key_Return);
            const bool inSearch = QApplication::focusWidget() == picker->txtInput;
            afterNoMatch = QStringList{picker->txtInput->text(), picker->StringGrid1->Cells(4, 1),
                                       QLatin1String(inSearch ? "search field" : "elsewhere"),
                                       QLatin1String(picker->isVisible() ? "open" : "closed")}
                               .join(u'|');
            typeKey(Qt::Key_Backspace);
            typeKey(Qt::Key_N);
            beforeConfirm = picker->txtInput->text() + u'|' + picker->StringGrid1->Cells(4, 1);
            typeKey(Qt::Key_Return);
        });
        QTest::keyPress(editor(), Qt::Key_Return);  // returns once the picker has closed
        QCOMPARE(afterNoMatch, QStringLiteral("hx||search field|open"));
        QCOMPARE(beforeConfirm, QStringLiteral("hn|华南公司"));
        QCOMPARE(doc().Cell(kColFzName, 1), QStringLiteral("华南公司"));
        QCOMPARE(doc().Cell(kColFzdm1, 1), QStringLiteral("2"));
        QCOMPARE(grid()->Col(), 4);
        QCOMPARE(answerer.Texts(), QStringList());
    }

    // A key with Alt or Ctrl goes from the grid to the window's shortcuts, also while browsing a
    // voucher of no lines, where the grid answers every other key with its hint: Alt+A starts a
    // voucher, an access key of a button disabled while browsing does nothing, and none brings
    // the hint.
    void shortcutKeysFromTheGridBringNoHint_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("button");  // the button whose access key it is
        QTest::addColumn<bool>("clicked");
        const int alt = Qt::AltModifier;
        QTest::newRow("新增一笔 Alt+A")
            << int(Qt::Key_A) << alt << QStringLiteral("btnAdd1") << true;
        QTest::newRow("修改本笔 Alt+M")
            << int(Qt::Key_M) << alt << QStringLiteral("btnModi") << true;
        QTest::newRow("其他快捷 Alt+K")
            << int(Qt::Key_K) << alt << QStringLiteral("btnOther") << true;
        QTest::newRow("退出 Alt+Z") << int(Qt::Key_Z) << alt << QStringLiteral("btnClose") << true;
        QTest::newRow("新增一行 Alt+1")
            << int(Qt::Key_1) << alt << QStringLiteral("btnAdd2") << false;
        QTest::newRow("删当前行 Alt+X")
            << int(Qt::Key_X) << alt << QStringLiteral("btnDel2") << false;
        QTest::newRow("保存 Alt+S") << int(Qt::Key_S) << alt << QStringLiteral("btnSave") << false;
        QTest::newRow("放弃 Alt+Q")
            << int(Qt::Key_Q) << alt << QStringLiteral("btnCancel") << false;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << QString() << false;
    }
    void shortcutKeysFromTheGridBringNoHint() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        QFETCH(bool, clicked);
        RealBoxes boxes;
        TestSupport::BoxAnswerer answerer;
        Open();
        // Whatever a failing check leaves typed is not offered for saving when the window goes.
        auto unmodified = qScopeGuard([this] { doc().SetModified(false); });
        // Voucher 9 of March 2024 holds no line.
        auto* number = Child<QLineEdit>(*window_, "edtPzh");
        number->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(number),
                                  TestSupport::kHangMs);
        number->setText(QStringLiteral("9"));
        grid()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(grid()),
                                  TestSupport::kHangMs);
        QCOMPARE(grid()->RowCount(), 2);
        QCOMPARE(window_->PzSrMode(), VoucherMode::Browse);
        // The grid's hint, as any other key brings it.
        QTest::keyClick(grid(), Qt::Key_A);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Texts().size(), 1, TestSupport::kHangMs);
        QVERIFY(answerer.Texts().front().startsWith(QStringLiteral("若要输入新的　凭证")));
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        grid()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(grid()),
                                  TestSupport::kHangMs);

        std::unique_ptr<QSignalSpy> clicks;
        if (!button.isEmpty()) {
            clicks = std::make_unique<QSignalSpy>(
                Child<QPushButton>(*window_, button.toLatin1().constData()),
                &QAbstractButton::clicked);
        }
        QTest::keyClick(grid(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        // A box would have come and gone in the key's handling.
        for (const QString& text : answerer.Texts().mid(1)) {
            QVERIFY2(!text.startsWith(QStringLiteral("若要输入新的　凭证")), qPrintable(text));
        }
        if (clicks) {
            // Access keys click at once.
            QCOMPARE(clicks->count(), clicked ? 1 : 0);
        }
        if (button == QStringLiteral("btnAdd1")) {
            QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        } else if (button == QStringLiteral("btnClose")) {
            QTRY_VERIFY_WITH_TIMEOUT(!window_->isVisible(), TestSupport::kHangMs);
        } else if (QMenu* menu = window_->OtherPopupMenu()) {
            QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), TestSupport::kHangMs);
            menu->close();
        }
    }

private:
    // Opens the window and presses Enter, not yet released, in its 月 field; the field, or null
    // (a failure noted) when it cannot take the keyboard.
    QLineEdit* OpenWithAnEnterDownInTheMonth() {
        Open();
        auto* month = Child<QLineEdit>(*window_, "edtM");
        month->setFocus();
        if (!QTest::qWaitFor([month] { return QApplication::focusWidget() == month; },
                             TestSupport::kHangMs)) {
            QTest::qFail("月 never took the keyboard", __FILE__, __LINE__);
            return nullptr;
        }
        QTest::keyPress(month, Qt::Key_Return);
        return month;
    }
    // Once 月 has (or is given) the keyboard, a 2 typed after its "1" reaches it: nothing held
    // back, no box shown.
    void KeysTypedReachTheMonth(QLineEdit* month, const TestSupport::BoxAnswerer& answerer) {
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(month),
                                  TestSupport::kHangMs);
        month->setText(QStringLiteral("1"));
        month->end(false);
        QTest::keyPress(month, '2');
        QTest::keyRelease(month, '2');
        QCOMPARE(month->text(), QStringLiteral("12"));
        QVERIFY(answerer.Texts().isEmpty());
    }

    void Open() {
        window_ = EntryWindowTesting::OpenEntryWindow();
        QVERIFY(window_);
    }

    void StartAdding() {
        Child<QPushButton>(*window_, "btnAdd1")->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        Child<QLineEdit>(*window_, "edtD")->setText(QStringLiteral("15"));
        grid()->setFocus();
    }

    // Starts a voucher from the keyboard: 新增一笔, then 收款 typed into 摘要 of line 1 once the
    // keyboard is there; false when it never comes.
    [[nodiscard]] bool StartWithSummary() {
        StartAdding();
        const bool ready = QTest::qWaitFor(
            [this] {
                QWidget* focus = QApplication::focusWidget();
                return focus != nullptr && focus == window_->CurrentEditor();
            },
            TestSupport::kHangMs);
        if (ready) {
            Type(editor(), QStringLiteral("收款"));
        }
        return ready;
    }

    // Fills line `row` with an account as the Enter key on its typed code does.
    void PickLine(int row, const QString& code) {
        window_->SetCurrentCell(2, row);
        QTest::keyClicks(editor(), code);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColKjdm, row), code);
    }

    void Drag(int from, int to) {
        QWidget* viewport = grid()->viewport();
        const QPoint start = grid()->visualRect(grid()->model()->index(from, 0)).center();
        const QPoint end = grid()->visualRect(grid()->model()->index(to, 0)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }

    void Shot(const char* name) {
        const QString folder = qEnvironmentVariable("TAVRIX_SHOTS");
        if (!folder.isEmpty()) {
            window_->grab().save(folder + u'/' + QString::fromLatin1(name));
        }
    }

    void InsertVoucher(int year, int month, int pzh, int lines) {
        for (int i = 1; i <= lines; ++i) {
            const bool debit = i == 1;
            const double amount = debit ? 10.0 * (lines - 1) : 10.0;
            QString error;
            QVERIFY2(
                ExecSql(kDb,
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, "
                                       "zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, "
                                       "zdRen) VALUES (?, ?, 1, ?, ?, 0, ?, ?, 0, 0, 0, 0, "
                                       "?, ?, '张三')"),
                        {year, month, pzh, i, QStringLiteral("凭证%1").arg(pzh),
                         debit ? QStringLiteral("1001") : QStringLiteral("4001"),
                         debit ? amount : 0.0, debit ? 0.0 : amount},
                        &error),
                qPrintable(error));
        }
    }

    StringGrid* grid() { return Child<StringGrid>(*window_, "StringGrid1"); }
    QLineEdit* editor() {
        QLineEdit* e = window_->CurrentEditor();
        if (!e) {
            qFatal("no editor");
        }
        return e;
    }
    VoucherDocument& doc() { return window_->Document(); }

    std::unique_ptr<EntryWindowTesting::DataRoot> root_;
    std::unique_ptr<TfrmPzSr> window_;
};

TAVRIX_QTEST(MyPzSrTest)
#include "MyPzSrTest.moc"
