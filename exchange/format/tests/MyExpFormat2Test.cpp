// The format window 导出格式设置 driven by its components: the defaults without cw.ini, the
// settings read once when shown (a range message never throws away what was typed), the field
// checks, the merge note, 保存设置 and 恢复默认, and what 确定, 退出 and the close box hand back.

#include "exchange/format/MyExpFormat2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "exchange/ExchangeCommands.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

template <typename T>
T* Child(QWidget& window, const QString& name) {
    T* child = window.findChild<T*>(name);
    if (child == nullptr) {
        qFatal("no component %s", qPrintable(name));
    }
    return child;
}

}  // namespace

class MyExpFormat2Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        messages_ = std::make_unique<MessageRecorder>();
    }
    void cleanup() {
        messages_.reset();
        dir_.reset();
    }

    void withoutCwIniTheDefaultsShowAndNothingIsSaved() {
        TfrmExpFormat2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        QCOMPARE(w.windowTitle(), QStringLiteral("导出格式设置"));
        const QStringList suffixes = {QStringLiteral("_PZ"), QStringLiteral("_ZZ"),
                                      QStringLiteral("_MX_3L"), QStringLiteral("_MX_SL"),
                                      QStringLiteral("_RJZ")};
        for (const QString& s : suffixes) {
            QCOMPARE(Child<QCheckBox>(w, QStringLiteral("chkPageOrient") + s)->isChecked(),
                     s == QLatin1String("_MX_SL"));
            QVERIFY(!Child<QCheckBox>(w, QStringLiteral("chkPageCenterH") + s)->isChecked());
            QCOMPARE(Child<QCheckBox>(w, QStringLiteral("chkPageCenterV") + s)->text(),
                     QStringLiteral("是"));
            auto* paper = Child<QComboBox>(w, QStringLiteral("cmbPaper") + s);
            QCOMPARE(paper->currentText(), QStringLiteral("A4"));
            QVERIFY(paper->isEditable());
            QCOMPARE(paper->count(), s == QLatin1String("_PZ") ? 3 : 6);
            auto* font = Child<QComboBox>(w, QStringLiteral("cmbFontName") + s);
            QCOMPARE(font->currentText(), QStringLiteral("宋体"));
            QVERIFY(font->isEditable());
            QCOMPARE(Child<QLineEdit>(w, QStringLiteral("edtFontSize") + s)->text(),
                     QStringLiteral("9"));
        }
        QCOMPARE(Child<QComboBox>(w, QStringLiteral("cmbPaper_PZ"))->itemText(1),
                 QStringLiteral("凭证纸"));
        QCOMPARE(Child<QComboBox>(w, QStringLiteral("cmbPaper_RJZ"))->itemText(5),
                 QStringLiteral("[不设置]"));
        QVERIFY(w.findChild<QLineEdit*>(QStringLiteral("edtRowHeight_PZ")) == nullptr);
        QCOMPARE(Child<QLineEdit>(w, QStringLiteral("edtRowHeight_RJZ"))->text(),
                 QStringLiteral("22.5"));
        QCOMPARE(Child<QLineEdit>(w, QStringLiteral("edtLnsPerSht_PZ"))->text(),
                 QStringLiteral("5"));
        QVERIFY(w.chkAddTo12LJ->isChecked());
        QVERIFY(w.chkNO_Fjs->isChecked());
        QCOMPARE(w.chkNO_Fjs->text(), QStringLiteral("不导出 [附件数] 列"));
        QVERIFY(!w.lblMergeMemo->isVisible());
        QCOMPARE(w.btnSavePara->text(), QStringLiteral("保存设置"));
        QCOMPARE(w.btnDefault->text(), QStringLiteral("恢复默认"));
        QCOMPARE(w.btnYES->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnNO->text(), QStringLiteral("退出"));
        w.btnSavePara->click();
        QCOMPARE(messages_->Count(), 0);
        QVERIFY(!QFile::exists(GetCwIniName()));
        w.btnNO->click();
        QVERIFY(!w.TakeResult().ok);
    }

    void aRefusedValueStaysWhereItWasTyped() {
        dir_->WriteFile(QStringLiteral("cw.ini"),
                        "[ExpALL]\nLnsPerSht_PZ=4\nPaper_ZZ=A3\nFzCol_PZ=1\nMerge_PZ=1\n");
        TfrmExpFormat2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        auto* lines = Child<QLineEdit>(w, QStringLiteral("edtLnsPerSht_PZ"));
        QCOMPARE(lines->text(), QStringLiteral("4"));
        QCOMPARE(Child<QComboBox>(w, QStringLiteral("cmbPaper_ZZ"))->currentText(),
                 QStringLiteral("A3"));
        QVERIFY(w.lblMergeMemo->isVisible());
        TestSupport::SaveScreenshot(&w, QStringLiteral("expformat2"));

        lines->setFocus();
        lines->selectAll();
        QTest::keyClicks(lines, QStringLiteral("2a1."));  // digits only
        QCOMPARE(lines->text(), QStringLiteral("21"));
        QTest::keyClick(lines, Qt::Key_Tab);
        QCOMPARE(messages_->LastText(), QStringLiteral("[凭证行数]越界，应在：[3]与[6]之间！"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(lines),
                                  TestSupport::kHangMs);
        // the window coming back to the front (as after a message box) reloads nothing
        w.hide();
        w.show();
        // the test platform does not make a window shown again the active one: exposed is enough
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QApplication::sendEvent(&w, new QEvent(QEvent::WindowActivate));
        QCOMPARE(lines->text(), QStringLiteral("21"));

        // 确定 refuses while a field is out of range, and takes every field once all pass
        messages_->Clear();
        w.btnYESClick();
        QCOMPARE(messages_->LastText(), QStringLiteral("[凭证行数]越界，应在：[3]与[6]之间！"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.TakeResult().ok);
        lines->setText(QStringLiteral("6"));
        Child<QLineEdit>(w, QStringLiteral("edtRowHeight_ZZ"))->setText(QStringLiteral("9"));
        w.btnYESClick();
        QCOMPARE(messages_->LastText(), QStringLiteral("[行高]越界，应在：[10]与[50]之间！"));
        Child<QLineEdit>(w, QStringLiteral("edtRowHeight_ZZ"))->setText(QStringLiteral("30.5"));
        w.btnYESClick();
        QVERIFY(!w.isVisible());
        const ExpFormatResult result = w.TakeResult();
        QVERIFY(result.ok);
        QCOMPARE(result.format.LnsPerSht_PZ, 6);
        QCOMPARE(result.format.RowHeight_ZZ, 30.5);
        QCOMPARE(result.format.PaPER_ZZ, QStringLiteral("A3"));
        QVERIFY(result.format.PageOrient_MX_SL);
        QVERIFY(result.format.Merge_PZ);
    }

    void theMergeNoteAndTheFieldChecks() {
        TfrmExpFormat2 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        auto* fz = Child<QCheckBox>(w, QStringLiteral("chkFzCol_PZ"));
        auto* merge = Child<QCheckBox>(w, QStringLiteral("chkMerge_PZ"));
        QVERIFY(fz->isChecked());
        merge->click();
        QVERIFY(w.lblMergeMemo->isVisible());
        fz->click();
        QVERIFY(!w.lblMergeMemo->isVisible());
        fz->click();
        QVERIFY(w.lblMergeMemo->isVisible());
        merge->click();
        QVERIFY(!w.lblMergeMemo->isVisible());

        const struct {
            const char* field;
            const char* text;
            const char* message;  // empty: accepted
        } cases[] = {
            {"edtFontSize_RJZ", "13", "[字体大小]越界，应在：[7]与[12]之间！"},
            {"edtFontSize_RJZ", "7", ""},
            {"edtRowHeight_MX_SL", "", "行高为非法数值,请检查!"},
            {"edtRowHeight_MX_SL", "50", ""},
            {"edtShtsPerPg_PZ", "3", "[每张纸中的凭证页数]越界，应在：[1]与[2]之间！"},
            {"edtDotSL_PZ", "5", "[凭证数量[外币]的小数个数]越界，应在：[2]与[4]之间！"},
            {"edtDotSL_MX_SL", "1", "[数量账的数量[外币]的小数个数]越界，应在：[2]与[4]之间！"},
            {"edtDotDJ_MX_SL", "3", ""},
        };
        auto* elsewhere = Child<QComboBox>(w, QStringLiteral("cmbPaper_PZ"));
        for (const auto& c : cases) {
            messages_->Clear();
            auto* field = Child<QLineEdit>(w, QString::fromLatin1(c.field));
            field->setFocus();
            field->setText(QString::fromUtf8(c.text));
            elsewhere->setFocus();
            QCOMPARE(messages_->LastText(), QString::fromUtf8(c.message));
            if (*c.message != '\0') {
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(field),
                                          TestSupport::kHangMs);
                field->setText(QStringLiteral("9"));  // back in range before the next case
                if (QString::fromLatin1(c.field).startsWith(QLatin1String("edtDot")) ||
                    QString::fromLatin1(c.field).startsWith(QLatin1String("edtShts"))) {
                    field->setText(QStringLiteral("2"));
                }
            }
        }
        // a row height takes a point and two decimals
        auto* height = Child<QLineEdit>(w, QStringLiteral("edtRowHeight_ZZ"));
        height->clear();
        height->setFocus();
        QTest::keyClicks(height, QStringLiteral("18.755"));
        QCOMPARE(height->text(), QStringLiteral("18.75"));
        w.reject();  // the close box
        QVERIFY(!w.TakeResult().ok);
    }

    void saveWritesRestoreDefaultsDoesNot() {
        const QString ini = dir_->WriteFile(QStringLiteral("cw.ini"), "[Other]\nKeep=1\n");
        {
            TfrmExpFormat2 w;
            w.show();
            QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
            Child<QComboBox>(w, QStringLiteral("cmbPaper_PZ"))
                ->setCurrentText(QStringLiteral("241凭证纸"));
            Child<QCheckBox>(w, QStringLiteral("chkPageOrient_ZZ"))->setChecked(true);
            Child<QLineEdit>(w, QStringLiteral("edtFontSize_MX_3L"))->setText(QStringLiteral("11"));
            w.btnSavePara->click();
            QCOMPARE(messages_->LastText(), QStringLiteral("保存完毕！"));
            QCOMPARE(IniReadString(ini, QStringLiteral("ExpALL"), QStringLiteral("Paper_PZ"), {}),
                     QStringLiteral("241凭证纸"));
            QCOMPARE(
                IniReadString(ini, QStringLiteral("ExpALL"), QStringLiteral("PageOrient_ZZ"), {}),
                QStringLiteral("1"));
            QCOMPARE(IniReadString(ini, QStringLiteral("Other"), QStringLiteral("Keep"), {}),
                     QStringLiteral("1"));
            const ExpFormat loaded = LoadExpFormat(ini);
            QCOMPARE(loaded.PzRowHeight, 22.5);
            QCOMPARE(loaded.FontSize_MX_3L, 11);

            // 恢复默认: the controls show the defaults, cw.ini keeps what was saved
            const QByteArray saved = TestSupport::ReadFile(ini);
            w.btnDefault->click();
            QCOMPARE(Child<QComboBox>(w, QStringLiteral("cmbPaper_PZ"))->currentText(),
                     QStringLiteral("A4"));
            QVERIFY(!Child<QCheckBox>(w, QStringLiteral("chkPageOrient_ZZ"))->isChecked());
            QCOMPARE(TestSupport::ReadFile(ini), saved);
            // 退出 hands nothing back
            w.btnNO->click();
            QVERIFY(!w.TakeResult().ok);
        }
        // the next showing shows what was saved
        TfrmExpFormat2 again;
        again.show();
        QVERIFY(TestSupport::WaitActive(&again, TestSupport::kHangMs));
        QCOMPARE(Child<QComboBox>(again, QStringLiteral("cmbPaper_PZ"))->currentText(),
                 QStringLiteral("241凭证纸"));
        QVERIFY(Child<QCheckBox>(again, QStringLiteral("chkPageOrient_ZZ"))->isChecked());
        again.reject();

        // the export opens it through the registry by its class name
        RegisterExchangeCommands();
        QVERIFY(FindCommandWindow(QStringLiteral("TfrmExpFormat2")) != nullptr);
        UnregisterCommandWindow(QStringLiteral("TfrmExpFormat2"));
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<MessageRecorder> messages_;
};

TAVRIX_QTEST(MyExpFormat2Test)
#include "MyExpFormat2Test.moc"
