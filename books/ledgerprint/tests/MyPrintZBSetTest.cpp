// The ledger print settings 账簿打印设置 and the preview, driven by their components: the fields a
// showing fills from a fresh cw.ini and a saved one, the zoom as the run's font size, the
// centring boxes and their margins, the checks when a field is left and before a preview, paging
// through the accounts and pages, an account without rows, printing into a PDF file, and the
// preview closing with the window.

#include "books/ledgerprint/MyPrintZBSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "books/ledgerprint/MyPreviewZB_body.h"
#include "books/ledgerprint/MyPreviewZB_top.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/print/PrinterLayer.h"
#include "tests/support/PanelChain.h"
#include "tests/support/PrintTestRoot.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

// The detail ledgers of 2023 of three accounts: 1001 (14 rows with the fill-up), 1999 (none),
// 6602002.
LedgerPrintRequest ThreeAccounts() {
    LedgerPrintRequest r;
    r.dbName = QStringLiteral("cw1.mdb");
    r.ztName = QStringLiteral("测试账套");
    r.dwmc = QStringLiteral("华夏机械有限公司");
    r.kind = LedgerPrintKind::DetailLedger;
    r.year = QStringLiteral("2023");
    r.month1 = QStringLiteral("1");
    r.month2 = QStringLiteral("12");
    r.kmDm = QStringList{QStringLiteral("1001"), QStringLiteral("1999"), QStringLiteral("6602002")};
    r.kmMc = QStringList{QStringLiteral("库存现金"), QStringLiteral("无此科目"),
                         QStringLiteral("管理费用  办公费")};
    r.kmSx = QList<int>{0, 0, 0};
    r.fzDm = QStringList{QString()};
    r.fzMc = QStringList{QString()};
    r.fzSx = QList<int>{0};
    r.fzDwmc = QStringList{QString()};
    return r;
}

}  // namespace

class MyPrintZBSetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<PrintTest::PrintDataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        messages_ = std::make_unique<MessageRecorder>();
    }
    void cleanup() {
        window_.reset();
        messages_.reset();
        root_.reset();
    }

    void aFreshCwIniShowsTheDefaults() {
        root_->WriteIni("[DATA]\n");
        Show();
        QCOMPARE(window_->windowTitle(), QStringLiteral("账簿打印设置"));
        QCOMPARE(Child<QLabel>(*window_, "lblTitle")->text(), QStringLiteral("账簿打印设置"));
        const struct {
            const char* edit;
            const char* text;
        } edits[] = {{"edtPaper", "A4"},    {"edtHeight", "297"}, {"edtWidth", "210"},
                     {"edtOrient", "纵向"}, {"edtLeft", "15"},    {"edtTop", "15"},
                     {"edtLnsPerPg", "25"}, {"edtY", "2023"},     {"edtM1", "1"},
                     {"edtM2", "12"}};
        for (const auto& e : edits) {
            QCOMPARE(Child<QLineEdit>(*window_, e.edit)->text(), QString::fromUtf8(e.text));
        }
        QCOMPARE(Child<QComboBox>(*window_, "cmbZoom")->currentText(), QStringLiteral("100"));
        QCOMPARE(Child<QComboBox>(*window_, "cmbZoom")->count(), 9);
        const struct {
            const char* box;
            const char* caption;
            bool ticked;
        } boxes[] = {
            {"chkCenter_W", "页面水平居中", true},
            {"chkCenter_H", "页面垂直居中", false},
            {"chkPause", "每打印完一页暂停", true},
            {"chkZZHz", "对总帐：只打印汇总数据，不打印明细数据", true},
            {"chkAddTo12LJ", "账簿的数据不足12个月时，补足累计行至12个月", true},
        };
        for (const auto& b : boxes) {
            auto* box = Child<QCheckBox>(*window_, b.box);
            QCOMPARE(box->text(), QString::fromUtf8(b.caption));
            QCOMPARE(box->isChecked(), b.ticked);
        }
        const struct {
            const char* button;
            const char* caption;
        } buttons[] = {{"btnOK", "预览及打印"},
                       {"btnSavePara", "保存当前的设置"},
                       {"btnDefault", "恢复默认设置"},
                       {"btnClose", "退出"},
                       {"btnPrnAttr", "打印机属性"}};
        for (const auto& b : buttons) {
            QCOMPARE(Child<QPushButton>(*window_, b.button)->text(), QString::fromUtf8(b.caption));
        }
        // The centred direction's margin is disabled.
        QVERIFY(!window_->edtLeft->isEnabled());
        QVERIFY(window_->edtTop->isEnabled());
        for (const char* hidden : {"edtStartPg", "edtEndPg", "edtStartLn", "lblPrnAttr"}) {
            QVERIFY(!Child<QWidget>(*window_, hidden)->isVisible());
        }
        auto* memo = Child<QLabel>(*window_, "lblMemo");
        QCOMPARE(memo->text(),
                 QStringLiteral("注：还可以使用 【输出：基本－导出全套证账表到 Excel】 "
                                "功能，\n　　一次性导出总账、明细账等等，然后还可以一"
                                "次性快速打印。"));
        QCOMPARE(memo->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(window_->Panel1->palette().color(QPalette::Window), QColor(211, 211, 211));
        QCOMPARE(QApplication::focusWidget(), window_->btnOK);
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("printzbset"));
    }

    // 打印机属性: Qt's print dialog, a panel of the settings window; Esc closes it.
    void printerPropertiesIsAPanelOfTheSettings() {
        Show();
        QCOMPARE(TestSupport::OpenInTurn(*window_,
                                         [this] {
                                             QTest::mouseClick(
                                                 Child<QPushButton>(*window_, "btnPrnAttr"),
                                                 Qt::LeftButton);
                                         },
                                         {{QStringLiteral("打印机属性")}}),
                 QStringList{QStringLiteral("打印机属性 面板")});
    }

    void aSavedZoomIsTheRunsFontSizeAndTheBoxesComeBack() {
        root_->WriteIni("[PrintZB]\nZoom=8\nCenter_H=1\nPause=0\n");
        Show();
        QCOMPARE(window_->cmbZoom->currentText(), QStringLiteral("150"));
        QVERIFY(window_->chkCenter_H->isChecked());
        QVERIFY(!window_->edtTop->isEnabled());
        QVERIFY(!window_->chkPause->isChecked());
        window_->btnOK->click();
        QCOMPARE(window_->Job().Settings().fontSize, 14);
        QVERIFY(window_->Job().Settings().centerH);
        // Unticked and saved, the next window shows it unticked; 保存完毕！ says so.
        window_->chkCenter_H->setChecked(false);
        QVERIFY(window_->edtTop->isEnabled());
        window_->cmbZoom->setCurrentIndex(1);
        window_->btnSavePara->click();
        QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("保存完毕！")});
        QCOMPARE(
            IniReadString(GetCwIniName(), QStringLiteral("PrintZB"), QStringLiteral("Zoom"), {}),
            QStringLiteral("1"));
        Show();
        QVERIFY(!window_->chkCenter_H->isChecked());
        QCOMPARE(window_->cmbZoom->currentText(), QStringLiteral("70"));
        // 恢复默认设置 shows the defaults and leaves cw.ini as it is.
        window_->chkCenter_W->click();
        QVERIFY(window_->edtLeft->isEnabled());
        window_->edtLeft->setText(QStringLiteral("40"));
        window_->btnDefault->click();
        QVERIFY(window_->chkCenter_W->isChecked());
        QVERIFY(!window_->edtLeft->isEnabled());
        QCOMPARE(window_->edtLeft->text(), QStringLiteral("15"));
        QCOMPARE(window_->cmbZoom->currentText(), QStringLiteral("100"));
        QCOMPARE(
            IniReadString(GetCwIniName(), QStringLiteral("PrintZB"), QStringLiteral("Zoom"), {}),
            QStringLiteral("1"));
    }

    void aFieldLeftWrongIsToldAndKeepsTheFocus() {
        root_->WriteIni("[DATA]\n");
        Show();
        const struct {
            const char* edit;
            const char* text;
            const char* caption;
        } cases[] = {
            {"edtM2", "13", "终止月"},
            {"edtLnsPerPg", "4", "每页行数"},
            {"edtY", "202", "年"},
        };
        for (const auto& c : cases) {
            auto* edit = Child<QLineEdit>(*window_, c.edit);
            const QString kept = edit->text();
            edit->setFocus();
            edit->setText(QString::fromLatin1(c.text));
            messages_->Clear();
            QTest::keyClick(edit, Qt::Key_Tab);
            QCOMPARE(messages_->Count(), 1);
            QVERIFY2(messages_->LastText().contains(QString::fromUtf8(c.caption)),
                     qPrintable(messages_->LastText()));
            QCOMPARE(QApplication::focusWidget(), edit);
            edit->setText(kept);
        }
        // The last month before the first one.
        window_->edtM1->setText(QStringLiteral("6"));
        window_->edtM2->setText(QStringLiteral("3"));
        messages_->Clear();
        window_->btnOK->click();
        QCOMPARE(messages_->Count(), 1);
        QVERIFY(messages_->LastText().contains(QStringLiteral("终止月")));
        QCOMPARE(QApplication::focusWidget(), window_->edtM2);
        QVERIFY(!window_->frmPreviewZB_top());
        // An empty field: the range message, no preview.
        window_->edtM2->setText(QString());
        messages_->Clear();
        window_->btnOK->click();
        QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("请正确设置要打印的范围！")});
        QVERIFY(!window_->frmPreviewZB_top());
        // Enter moves on as Tab does.
        window_->edtM2->setText(QStringLiteral("12"));
        window_->edtY->setFocus();
        QTest::keyClick(window_->edtY, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window_->edtM1);
    }

    void thePreviewPagesThroughTheAccountsAndPages() {
        root_->WriteIni("[PrintZB]\nLnsPerPg=5\n");
        Show();
        window_->btnOK->click();
        TfrmPreviewZB_top* top = window_->frmPreviewZB_top();
        TfrmPreviewZB_body* body = window_->frmPreviewZB_body();
        QVERIFY(top && body);
        QVERIFY(top->isVisible() && body->isVisible());
        QCOMPARE(top->parent(), window_.get());
        QCOMPARE(body->parent(), window_.get());
        QVERIFY(top->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(body->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(body->windowTitle(),
                 QStringLiteral("【预览与实际打印的效果略有不同，请以实际打印为准！】"));
        QCOMPARE(body->PreviewPageSize(), QSize(768, 1092));  // no printer
        const QStringList captions = {"首个",
                                      "上个",
                                      "下个",
                                      "末个",
                                      "首页",
                                      "上页",
                                      "下页",
                                      "末页",
                                      "打印当前科目当前页",
                                      "打印当前科目全部页",
                                      "打印全部科目全部页"};
        const char* names[] = {"btnFirstKm",    "btnPreKm",      "btnNextKm", "btnLastKm",
                               "btnFirstPg",    "btnPrePg",      "btnNextPg", "btnLastPg",
                               "btnPrn_1Km1Pg", "btnPrn_1KmPgs", "btnPrn_Kms"};
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(Child<QPushButton>(*top, names[i])->text(), captions.at(i));
        }
        const int reads = window_->Job().Reads();
        const QImage first = body->PageImage();
        const struct {
            const char* button;
            const char* km;
            const char* page;
        } steps[] = {
            {"btnPreKm", "科目：第1个，共3个", "当前科目的页码：1/3"},
            {"btnFirstKm", "科目：第1个，共3个", "当前科目的页码：1/3"},
            {"btnLastPg", "科目：第1个，共3个", "当前科目的页码：3/3"},
            {"btnNextPg", "科目：第1个，共3个", "当前科目的页码：3/3"},
            {"btnPrePg", "科目：第1个，共3个", "当前科目的页码：2/3"},
            {"btnNextKm", "科目：第2个，共3个", "当前科目的页码：1/0"},  // 1999: no rows
            {"btnNextKm", "科目：第3个，共3个", "当前科目的页码：1/3"},
            {"btnNextKm", "科目：第3个，共3个", "当前科目的页码：1/3"},
            {"btnLastKm", "科目：第3个，共3个", "当前科目的页码：1/3"},
            {"btnFirstKm", "科目：第1个，共3个", "当前科目的页码：1/3"},
        };
        for (const auto& s : steps) {
            Child<QPushButton>(*top, s.button)->click();
            QCOMPARE(top->lblKmNO->text(), QString::fromUtf8(s.km));
            QCOMPARE(top->lblPgNO->text(), QString::fromUtf8(s.page));
        }
        // 上个 at account 1 read nothing; every change of account read once.
        QCOMPARE(window_->Job().Reads(), reads + 3);
        QCOMPARE(body->PageImage(), first);
        // The account without rows shows its no-data line.
        top->btnNextKm->click();
        QCOMPARE(window_->Job().Account().title, QStringLiteral("科目：1999   无此科目"));
        QVERIFY(body->PageImage() != first);
        TestSupport::SaveScreenshot(top, QStringLiteral("previewzb-top"));
        // Without a printer the print buttons only say so.
        for (QPushButton* button : {top->btnPrn_1Km1Pg, top->btnPrn_1KmPgs, top->btnPrn_Kms}) {
            messages_->Clear();
            button->click();
            QCOMPARE(messages_->Texts(),
                     QStringList{QStringLiteral("电脑未安装打印机，无法打印！")});
        }
        QVERIFY(!QFileInfo::exists(root_->Path(QStringLiteral("out.pdf"))));
        // Closing the page window only hides it: the next page shows it again.
        body->close();
        top->btnFirstKm->click();
        QVERIFY(body->isVisible());
        // Closing the bar frees the page window and releases the rows.
        top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window_->frmPreviewZB_body());
        QVERIFY(!window_->Job().HasRows());
        // Closing the window closes a preview with it and releases its rows.
        window_->btnOK->click();
        QVERIFY(window_->frmPreviewZB_top() && window_->Job().HasRows());
        QPointer<TfrmPreviewZB_top> bar = window_->frmPreviewZB_top();
        window_->btnClose->click();
        QVERIFY(bar.isNull());
        QVERIFY(!window_->frmPreviewZB_body());
        QVERIFY(!window_->Job().HasRows());
    }

    // Escape on the page leaves the preview: the bar closes with it, the page is freed and the
    // rows released; Escape on the bar does the same.
    void escapeLeavesThePreview() {
        Show();
        for (const bool onPage : {true, false}) {
            window_->btnOK->click();
            QPointer<TfrmPreviewZB_top> bar = window_->frmPreviewZB_top();
            QPointer<TfrmPreviewZB_body> page = window_->frmPreviewZB_body();
            QVERIFY(bar && page && bar->isVisible() && page->isVisible());
            QWidget* target = onPage ? static_cast<QWidget*>(page) : bar;
            target->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(target, TestSupport::kHangMs));
            // The key goes to the widget with the focus, or to the window when it has none.
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == target &&
                                         (QApplication::focusWidget() == nullptr ||
                                          QApplication::focusWidget()->window() == target),
                                     TestSupport::kHangMs);
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : target, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(bar.isNull() || !bar->isVisible(), 120000);
            QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 120000);
            QVERIFY(!window_->frmPreviewZB_body());
            QVERIFY(!window_->Job().HasRows());
            QVERIFY(window_->isVisible());
        }
    }

    // A4 is shown as 297 x 210 mm, whatever the printer's resolution makes of its sheet: a
    // fraction of a millimetre over or short of it is rounded, not cut off.
    void a4IsShownAs297By210() {
        const struct {
            const char* label;
            int dpi;
            QSize pixels;  // the sheet in the printer's dots (portrait)
            const char* orient;
            const char* height;
            const char* width;
        } cases[] = {
            {"300 dpi: 209.97 x 297.01 mm", 300, {2480, 3508}, "1", "297", "210"},
            {"360 dpi: 209.97 x 296.97 mm", 360, {2976, 4209}, "1", "297", "210"},
            {"600 dpi: 209.97 x 297.01 mm", 600, {4960, 7016}, "1", "297", "210"},
            {"1200 dpi: 209.99 x 296.99 mm", 1200, {9921, 14031}, "1", "297", "210"},
            {"landscape at 300 dpi", 300, {3508, 2480}, "0", "210", "297"},
        };
        for (const auto& c : cases) {
            FakePrinterLayer printer;
            printer.dpiX = printer.dpiY = c.dpi;
            printer.physicalPixels = c.pixels;
            root_->WriteIni(QByteArray("[PrintZB]\nPaper=A4\nOrient=") + c.orient + "\n");
            Show();
            QVERIFY2(window_->edtHeight->text() == QLatin1String(c.height) &&
                         window_->edtWidth->text() == QLatin1String(c.width),
                     qPrintable(QStringLiteral("%1: %2 x %3")
                                    .arg(QLatin1String(c.label), window_->edtHeight->text(),
                                         window_->edtWidth->text())));
            window_.reset();
        }
        // Without a printer, the fields show A4 too.
        root_->WriteIni("[DATA]\n");
        Show();
        QCOMPARE(window_->edtHeight->text() + u'x' + window_->edtWidth->text(),
                 QStringLiteral("297x210"));
    }

    void printingTheCurrentPageIsOneJobAndTheNextPageStillShows() {
        FakePrinterLayer printer;
        root_->WriteIni("[PrintZB]\nLnsPerPg=5\nPause=0\n");
        Show();
        window_->btnOK->click();
        TfrmPreviewZB_top* top = window_->frmPreviewZB_top();
        TfrmPreviewZB_body* body = window_->frmPreviewZB_body();
        QVERIFY(top && body);
        // With a printer the page has the printer's sheet in characters, one more each way.
        const QSize page = body->PreviewPageSize();
        const int charW = body->Metrics().TextWidth(QStringLiteral("汉"), 9);
        QCOMPARE(page.width() % charW, 0);
        QVERIFY2(page.width() / charW > 50 && page.width() / charW < 80,
                 qPrintable(QString::number(page.width() / charW)));
        const QString file = root_->Path(QStringLiteral("out.pdf"));
        top->btnPrn_1Km1Pg->click();
        QCOMPARE(PrintTest::PdfPages(file), 1);
        QString text = PrintTest::PdfText(file);
        // (页 comes back as a look-alike radical that NFKC keeps.)
        QVERIFY2(text.contains(PrintTest::Nfkc(QStringLiteral("第1/3"))), qPrintable(text));
        QVERIFY(text.contains(PrintTest::Nfkc(QStringLiteral("科目：1001 库存现金"))) ||
                text.contains(PrintTest::Nfkc(QStringLiteral("科目：1001   库存现金"))));
        QVERIFY(text.contains(PrintTest::Nfkc(QStringLiteral("单位：华夏机械有限公司"))));
        QCOMPARE(top->lblPgNO->text(), QStringLiteral("当前科目的页码：1/3"));
        const QImage shown = body->PageImage();
        top->btnNextPg->click();
        QCOMPARE(top->lblPgNO->text(), QStringLiteral("当前科目的页码：2/3"));
        QVERIFY(body->PageImage() != shown);
        PrintTest::KeepForViewing(file, QStringLiteral("ledger-one-page.pdf"));
        // Every page of every account into one file, in order; the account without rows
        // prints nothing.
        QFile::remove(file);
        top->btnPrn_Kms->click();
        const int last = window_->Job().PageCount();
        QCOMPARE(PrintTest::PdfPages(file), 3 + last);
        text = PrintTest::PdfText(file);
        const int account3 = text.indexOf(PrintTest::Nfkc(QStringLiteral("科目：6602002")));
        QVERIFY(account3 > 0);
        QVERIFY(text.indexOf(PrintTest::Nfkc(QStringLiteral("第3/3"))) < account3);
        QVERIFY(!text.contains(PrintTest::Nfkc(QStringLiteral("没有数据"))));
        QVERIFY(messages_->Texts().isEmpty());
        PrintTest::KeepForViewing(file, QStringLiteral("ledger-all-pages.pdf"));
        // The preview still shows the page it showed.
        QCOMPARE(top->lblKmNO->text(), QStringLiteral("科目：第1个，共3个"));
        top->btnNextPg->click();
        QCOMPARE(top->lblPgNO->text(), QStringLiteral("当前科目的页码：3/3"));
    }

private:
    void Show(const LedgerPrintRequest& request = ThreeAccounts()) {
        window_ = std::make_unique<TfrmPrintZBSet>(request);
        window_->show();
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
    }

    std::unique_ptr<PrintTest::PrintDataRoot> root_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<TfrmPrintZBSet> window_;
};

TAVRIX_QTEST(MyPrintZBSetTest)
#include "MyPrintZBSetTest.moc"
