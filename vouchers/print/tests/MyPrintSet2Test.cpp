// The voucher print settings 凭证打印设置 and the preview, driven by their components: the fields
// a showing fills, the notes and the disabled margins, the zoom as the job's font size, paging
// the preview, what 取消 and a missing printer leave, and 打印 into a PDF file read back with
// pdftotext.

#include "vouchers/print/MyPrintSet2.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/print/PrinterLayer.h"
#include "core/print/QtPrinterLayer.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/print/MyPreview_body.h"
#include "vouchers/print/MyPreview_top.h"
#include "vouchers/print/tests/PrintWindowFixture.h"

namespace {

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

using PrintTest::JuneRequest;

// The first page of a PDF file as a raster of `dotsPerInch`.
QImage RasterAt(const QString& pdf, double dotsPerInch, const QString& prefix) {
    bool ok = false;
    PrintTest::RunTool(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
                        QStringLiteral("-singlefile"), pdf, prefix},
                       &ok);
    return ok ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

// The box the ink of a page covers (its pixels darker than mid-grey), in millimetres from the
// sheet's top-left corner.
QRectF InkMillimetres(const QImage& page, double dotsPerInch) {
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    const double mm = 25.4 / dotsPerInch;
    return right < 0 ? QRectF()
                     : QRectF(QPointF(left * mm, top * mm), QPointF(right * mm, bottom * mm));
}

}  // namespace

class MyPrintSet2Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<PrintTest::VoucherPrintRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        messages_ = std::make_unique<MessageRecorder>();
    }
    void cleanup() {
        dialog_.reset();
        messages_.reset();
        root_.reset();
    }

    void aShowingFillsTheFieldsFromTheDefaultsAndCwIni() {
        root_->WriteIni("[PrintPZ]\nOrient=0\nLeft=25\nZoom=6\nKjdm=0\nFzkm=1\n");
        Show(JuneRequest());
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("凭证打印设置"));
        QCOMPARE(Child<QLabel>(*dialog_, "lblTitle")->text(), QStringLiteral("凭证打印设置"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtY")->text(), QStringLiteral("2024"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtPzh2")->text(), QStringLiteral("3"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtOrient")->text(), QStringLiteral("横向"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtPaper")->text(), QStringLiteral("A4"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtHeight")->text(), QStringLiteral("297"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtLeft")->text(), QStringLiteral("25"));
        QCOMPARE(Child<QComboBox>(*dialog_, "cmbZoom")->currentText(), QStringLiteral("130"));
        QCOMPARE(Child<QComboBox>(*dialog_, "cmbZoom")->count(), 9);
        QVERIFY(!Child<QCheckBox>(*dialog_, "chkKjdm")->isChecked());
        QVERIFY(Child<QCheckBox>(*dialog_, "chkFzkm")->isChecked());
        QVERIFY(Child<QCheckBox>(*dialog_, "chkPause")->isChecked());
        QCOMPARE(Child<QLabel>(*dialog_, "lblMemo")->text(),
                 QStringLiteral("注：还可以使用 【输出：基本－导出全套证账表到 Excel】 功能，"
                                "导出后灵活打印。"));
        const QStringList captions = {QStringLiteral("打印完一张纸后暂停"),
                                      QStringLiteral("打印会计科目代码栏"),
                                      QStringLiteral("打印辅助科目名称栏"),
                                      QStringLiteral("打印数量 或 外币栏"),
                                      QStringLiteral("会计科目与摘要均相同的行合并为一行打印"),
                                      QStringLiteral("页面水平居中"),
                                      QStringLiteral("页面垂直居中")};
        const char* boxes[] = {"chkPause", "chkKjdm",     "chkFzkm",    "chkSLWB",
                               "chkMerge", "chkCenter_W", "chkCenter_H"};
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(Child<QCheckBox>(*dialog_, boxes[i])->text(), captions.at(i));
        }
        const char* buttons[] = {"btnPrint",    "btnPreview", "btnNO",
                                 "btnSavePara", "btnDefault", "btnPrnAttr"};
        const QStringList buttonCaptions = {
            QStringLiteral("打印"),         QStringLiteral("打印预览"),
            QStringLiteral("取消"),         QStringLiteral("保存当前的设置"),
            QStringLiteral("恢复默认设置"), QStringLiteral("打印机属性")};
        for (int i = 0; i < buttonCaptions.size(); ++i) {
            QCOMPARE(Child<QPushButton>(*dialog_, buttons[i])->text(), buttonCaptions.at(i));
        }
        QCOMPARE(Child<QWidget>(*dialog_, "Panel1")->palette().color(QPalette::Window),
                 QColor(211, 211, 211));
        TestSupport::SaveScreenshot(dialog_.get(), QStringLiteral("printset2"));
        // 恢复默认设置 resets every field; cw.ini stays.
        Child<QPushButton>(*dialog_, "btnDefault")->click();
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtOrient")->text(), QStringLiteral("纵向"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtLeft")->text(), QStringLiteral("15"));
        QCOMPARE(Child<QComboBox>(*dialog_, "cmbZoom")->currentText(), QStringLiteral("100"));
        QVERIFY(Child<QCheckBox>(*dialog_, "chkKjdm")->isChecked());
        QCOMPARE(
            IniReadString(GetCwIniName(), QStringLiteral("PrintPZ"), QStringLiteral("Left"), {}),
            QStringLiteral("25"));
    }

    void printerPropertiesReadThePaperBackFromThePrinter() {
        FakePrinterLayer printer;
        Show(JuneRequest());
        // What the operator chose in the print dialog: B5, landscape (182 x 257 mm at 600 dpi).
        printer.devMode.paperSize = kDmPaperB5;
        printer.devMode.orientation = kDmOrientLandscape;
        printer.physicalPixels = QSize(4300, 6072);
        dialog_->activateWindow();
        QVERIFY(TestSupport::WaitActive(dialog_.get()));
        QString shown;
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [&, timer] {
            QWidget* modal = TestSupport::ModalInFront();
            if (auto* box = qobject_cast<QDialog*>(modal); box && box != dialog_.get()) {
                timer->stop();
                // Qt's print dialog, a panel of the settings window.
                shown = box->windowTitle() + (KeyWindow::Is(box) && box->window() == dialog_.get()
                                                  ? QStringLiteral(" 面板")
                                                  : QStringLiteral(" 窗口"));
                box->reject();
            }
        });
        timer->start();
        QTest::mouseClick(Child<QPushButton>(*dialog_, "btnPrnAttr"), Qt::LeftButton);
        delete timer;
        QCOMPARE(shown, QStringLiteral("打印机属性 面板"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtPaper")->text(), QStringLiteral("B5"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtOrient")->text(), QStringLiteral("横向"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtHeight")->text(), QStringLiteral("257"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtWidth")->text(), QStringLiteral("182"));
    }

    void theGreyNoteShowsExactlyWhileItemsAndMergingAreTicked() {
        Show(JuneRequest());
        auto* fzkm = Child<QCheckBox>(*dialog_, "chkFzkm");
        auto* merge = Child<QCheckBox>(*dialog_, "chkMerge");
        auto* note = Child<QLabel>(*dialog_, "lblCheckMemo");
        const struct {
            bool fzkm, merge, shown;
        } cases[] = {{true, false, false},
                     {true, true, true},
                     {false, true, false},
                     {true, true, true},
                     {true, false, false}};
        for (const auto& c : cases) {
            fzkm->setChecked(c.fzkm);
            merge->setChecked(c.merge);
            QCOMPARE(note->isVisible(), c.shown);
        }
        QCOMPARE(note->text(),
                 QStringLiteral("↑注：最后这个选项如果和【打印辅助科目名称栏】同时勾选，那么打印"
                                "出来的凭证的【辅助科目】栏将不会显示内容（因为会计科目被合并了）"
                                "。"));
        TestSupport::SaveScreenshot(dialog_.get(), QStringLiteral("printset2-note"));
    }

    void centringDisablesItsMarginAndKeepsItsText() {
        Show(JuneRequest());
        auto* left = Child<QLineEdit>(*dialog_, "edtLeft");
        auto* top = Child<QLineEdit>(*dialog_, "edtTop");
        left->setText(QStringLiteral("40"));
        Child<QCheckBox>(*dialog_, "chkCenter_W")->click();
        QVERIFY(!left->isEnabled());
        QVERIFY(top->isEnabled());
        QCOMPARE(left->text(), QStringLiteral("40"));
        Child<QCheckBox>(*dialog_, "chkCenter_H")->click();
        QVERIFY(!top->isEnabled());
        Child<QCheckBox>(*dialog_, "chkCenter_W")->click();
        QVERIFY(left->isEnabled());
    }

    void theCentringAndMergeBoxesSurviveTheNextShowing() {
        Show(JuneRequest());
        Child<QCheckBox>(*dialog_, "chkCenter_W")->setChecked(true);
        Child<QCheckBox>(*dialog_, "chkMerge")->setChecked(true);
        Child<QCheckBox>(*dialog_, "chkFzkm")->setChecked(true);
        Child<QLineEdit>(*dialog_, "edtLeft")->setText(QStringLiteral("40"));
        Child<QPushButton>(*dialog_, "btnNO")->click();
        QVERIFY(!dialog_->isVisible());
        dialog_->TakeRequest(JuneRequest(QStringLiteral("2"), QStringLiteral("2")));
        dialog_->show();
        QVERIFY(Child<QCheckBox>(*dialog_, "chkCenter_W")->isChecked());
        QVERIFY(!Child<QLineEdit>(*dialog_, "edtLeft")->isEnabled());
        QVERIFY(Child<QCheckBox>(*dialog_, "chkMerge")->isChecked());
        QVERIFY(!Child<QCheckBox>(*dialog_, "chkFzkm")->isChecked());
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtLeft")->text(), QStringLiteral("15"));
        QCOMPARE(Child<QLineEdit>(*dialog_, "edtPzh1")->text(), QStringLiteral("2"));
    }

    void theZoomIsTheJobsFontSize() {
        const struct {
            const char* zoom;
            int size;
        } cases[] = {{"130", 12}, {"70", 6}, {"100", 9}};
        Show(JuneRequest());
        for (const auto& c : cases) {
            auto* zoom = Child<QComboBox>(*dialog_, "cmbZoom");
            zoom->setCurrentIndex(zoom->findText(QString::fromLatin1(c.zoom)));
            Child<QPushButton>(*dialog_, "btnPreview")->click();
            QCOMPARE(dialog_->Job().Settings().fontSize, c.size);
        }
        QCOMPARE(dialog_->PrintSet2Result(), kPrintSet2Previewed);
    }

    void thePreviewTurnsThePagesOfAThreeSheetJob() {
        // Seven lines a form, one form a sheet: vouchers of 3, 7 and 5 lines take three sheets.
        Show(JuneRequest());
        Child<QLineEdit>(*dialog_, "edtLnsPerSht")->setText(QStringLiteral("7"));
        Child<QPushButton>(*dialog_, "btnPreview")->click();
        TfrmPreview_top* top = dialog_->frmPreview_top();
        TfrmPreview_body* body = dialog_->frmPreview_body();
        QVERIFY(top && body);
        QVERIFY(top->isVisible() && body->isVisible());
        QCOMPARE(body->parent(), dialog_.get());
        QCOMPARE(top->parent(), dialog_.get());
        QVERIFY(top->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(body->windowTitle(),
                 QStringLiteral("【预览与实际打印的效果略有不同，请以实际打印为准！】"));
        QVERIFY(body->windowState().testFlag(Qt::WindowMaximized));
        // Without a printer the page is the settings' A4 sheet, laid out at the resolution a
        // printer would take.
        QCOMPARE(body->PreviewPageSize(),
                 QPageSize(QPageSize::A4).sizePixels(CurrentPrinter().resolution()));
        auto* label = Child<QLabel>(*top, "lblPgNO");
        QCOMPARE(label->text(), QStringLiteral("第1页，共3页"));
        const QImage first = body->PageImage();
        const struct {
            const char* button;
            const char* label;
        } steps[] = {
            {"btnNext", "第2页，共3页"}, {"btnNext", "第3页，共3页"},  {"btnNext", "第3页，共3页"},
            {"btnPre", "第2页，共3页"},  {"btnFirst", "第1页，共3页"}, {"btnPre", "第1页，共3页"},
            {"btnLast", "第3页，共3页"},
        };
        for (const auto& s : steps) {
            Child<QPushButton>(*top, s.button)->click();
            QCOMPARE(label->text(), QString::fromUtf8(s.label));
        }
        QVERIFY(body->PageImage() != first);
        Child<QPushButton>(*top, "btnFirst")->click();
        QCOMPARE(body->PageImage(), first);
        TestSupport::SaveScreenshot(body, QStringLiteral("preview-body"));
        const QString folder = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            body->PageImage().save(QDir(folder).filePath(QStringLiteral("preview-page.png")));
        }
        TestSupport::SaveScreenshot(top, QStringLiteral("preview-top"));
        // Without a printer the toolbar's print buttons only say so.
        Child<QPushButton>(*top, "btnPrn_ALL")->click();
        Child<QPushButton>(*top, "btnPrn_Cur")->click();
        QCOMPARE(messages_->Texts(), (QStringList{QStringLiteral("电脑未安装打印机，无法打印！"),
                                                  QStringLiteral("电脑未安装打印机，无法打印！")}));
        QVERIFY(!QFileInfo::exists(root_->Path(QStringLiteral("out.pdf"))));
        // Closing the toolbar closes the page and releases the rows; closing the dialog closes
        // a preview with it.
        top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog_->frmPreview_body());
        QVERIFY(!dialog_->Job().HasRows());
        Child<QPushButton>(*dialog_, "btnPreview")->click();
        QVERIFY(dialog_->frmPreview_top());
        Child<QPushButton>(*dialog_, "btnNO")->click();
        QVERIFY(!dialog_->frmPreview_top());
        QVERIFY(!dialog_->frmPreview_body());
    }

    // The preview shows the sheet exactly as it is printed, on the whole sheet of paper: with
    // the item column ticked (the widest table), the ink of the preview's page and of the printed
    // page lie in the same place, to a pixel of the raster, on a printer whose sheet has margins
    // it cannot print on, and without a printer (the settings' A4 paper, as an A4 printer
    // without margins then prints it).
    void thePreviewShowsTheSheetAsItIsPrinted_data() {
        QTest::addColumn<bool>("printer");
        QTest::newRow("a printer with margins") << true;
        QTest::newRow("no printer") << false;
    }
    void thePreviewShowsTheSheetAsItIsPrinted() {
        QFETCH(bool, printer);
        QPrinter& current = CurrentPrinter();
        const QPageLayout saved = current.pageLayout();
        const auto restore = qScopeGuard([&] { current.setPageLayout(saved); });
        QVERIFY(current.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                  printer ? QMarginsF(3, 3, 3, 3) : QMarginsF(),
                                                  QPageLayout::Millimeter)));
        std::optional<FakePrinterLayer> fake;
        if (printer) {
            fake.emplace();
        }
        Show(JuneRequest());
        auto* items = Child<QCheckBox>(*dialog_, "chkFzkm");
        QTest::mouseClick(items, Qt::LeftButton, {}, QPoint(6, items->height() / 2));
        QVERIFY(items->isChecked());
        auto* preview = Child<QPushButton>(*dialog_, "btnPreview");
        QTest::mouseClick(preview, Qt::LeftButton, {}, preview->rect().center());
        TfrmPreview_body* body = dialog_->frmPreview_body();
        QVERIFY(body);
        QTRY_VERIFY_WITH_TIMEOUT(body->isVisible(), 120000);
        const QImage shown = body->PageImage();
        const double shownDpi = body->logicalDpiX();
        // The whole A4 sheet at the window's resolution.
        QVERIFY2(std::abs(shown.width() - 210 / 25.4 * shownDpi) <= 1 &&
                     std::abs(shown.height() - 297 / 25.4 * shownDpi) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
        if (!printer) {
            fake.emplace();  // now an A4 printer without margins
        }
        auto* printPage = Child<QPushButton>(*dialog_->frmPreview_top(), "btnPrn_Cur");
        QTest::mouseClick(printPage, Qt::LeftButton, {}, printPage->rect().center());
        const QString file = root_->Path(QStringLiteral("out.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(PrintTest::PdfPages(file) == 1, 120000);
        const QImage printed = RasterAt(file, shownDpi, root_->Path(QStringLiteral("printed")));
        QVERIFY(PrintTest::DarkPixels(printed) > 500);
        TestSupport::SaveScreenshot(body, QStringLiteral("preview-as-printed"));
        PrintTest::KeepForViewing(file, QStringLiteral("preview-as-printed.pdf"));
        const QRectF shownInk = InkMillimetres(shown, shownDpi);
        const QRectF printedInk = InkMillimetres(printed, shownDpi);
        const double pixel = 25.4 / shownDpi;
        const auto near = [pixel](double a, double b) { return std::abs(a - b) <= 1.5 * pixel; };
        QVERIFY2(near(shownInk.left(), printedInk.left()) &&
                     near(shownInk.top(), printedInk.top()) &&
                     near(shownInk.right(), printedInk.right()) &&
                     near(shownInk.bottom(), printedInk.bottom()),
                 qPrintable(QStringLiteral("shown %1,%2-%3,%4 mm, printed %5,%6-%7,%8 mm")
                                .arg(shownInk.left())
                                .arg(shownInk.top())
                                .arg(shownInk.right())
                                .arg(shownInk.bottom())
                                .arg(printedInk.left())
                                .arg(printedInk.top())
                                .arg(printedInk.right())
                                .arg(printedInk.bottom())));
        // The credit column ends inside the sheet, with white paper to its right.
        QVERIFY2(shownInk.right() < 210 - 1, qPrintable(QString::number(shownInk.right())));
        // Page for page, the two look alike (seen a little from afar, so that a rule drawn a
        // pixel over counts for nothing).
        const QSize afar = printed.size() / 3;
        const double difference = PrintTest::RasterDifference(
            shown.scaled(afar, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            printed.scaled(afar, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(difference < 0.002, qPrintable(QString::number(difference)));
    }

    void cancelLeavesResultZeroAndNothingPrinted() {
        FakePrinterLayer printer;
        Show(JuneRequest());
        Child<QPushButton>(*dialog_, "btnPreview")->click();
        Child<QPushButton>(*dialog_, "btnNO")->click();
        const VoucherPrintResult result = dialog_->TakeResult();
        QCOMPARE(result.result, kPrintSet2Cancelled);
        QVERIFY(!result.printPages);
        QVERIFY(!QFileInfo::exists(root_->Path(QStringLiteral("out.pdf"))));
        // A kept dialog that ended with 打印 and is then closed by its close box gives 0 too.
        Show(JuneRequest());
        Child<QPushButton>(*dialog_, "btnPrint")->click();
        QCOMPARE(dialog_->TakeResult().result, kPrintSet2Print);
        dialog_->show();
        dialog_->close();
        QCOMPARE(dialog_->TakeResult().result, kPrintSet2Cancelled);
    }

    void withoutAPrinterPrintingIsRefusedAndThePreviewWorks() {
        Show(JuneRequest());
        Child<QPushButton>(*dialog_, "btnPrint")->click();
        QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("电脑未安装打印机，无法打印！")});
        QVERIFY(dialog_->isVisible());
        Child<QPushButton>(*dialog_, "btnPreview")->click();
        QVERIFY(dialog_->frmPreview_body());
        QCOMPARE(Child<QLabel>(*dialog_->frmPreview_top(), "lblPgNO")->text(),
                 QStringLiteral("第1页，共4页"));
    }

    void anIncompleteRangeIsRefusedAndARangeWithoutVouchersSendsNothing() {
        FakePrinterLayer printer;
        const struct {
            const char* pzh1;
            const char* pzh2;
            const char* month;
            QStringList messages;
        } cases[] = {
            {"", "3", "6", {QStringLiteral("请正确设置要打印的范围！")}},
            {"1", " ", "6", {QStringLiteral("请正确设置要打印的范围！")}},
            {"1", "3", "0", {QStringLiteral("[月]越界，应在：[1]与[12]之间！")}},
            {"1;", "3", "6", {QStringLiteral("请正确设置要打印的范围！")}},
        };
        for (const auto& c : cases) {
            VoucherPrintRequest request =
                JuneRequest(QString::fromUtf8(c.pzh1), QString::fromUtf8(c.pzh2));
            request.month = QString::fromUtf8(c.month);
            Show(request);
            messages_->Clear();
            Child<QPushButton>(*dialog_, "btnPrint")->click();
            QCOMPARE(messages_->Texts(), c.messages);
            QVERIFY(dialog_->isVisible());
            messages_->Clear();
            Child<QPushButton>(*dialog_, "btnPreview")->click();
            QCOMPARE(messages_->Texts(), c.messages);
            QVERIFY(!dialog_->frmPreview_body());
        }
        // Vouchers 20 to 30 do not exist: 打印 closes with 2 and nothing is sent, silently.
        Show(JuneRequest(QStringLiteral("20"), QStringLiteral("30")));
        messages_->Clear();
        Child<QPushButton>(*dialog_, "btnPrint")->click();
        const VoucherPrintResult result = dialog_->TakeResult();
        QCOMPARE(result.result, kPrintSet2Print);
        QVERIFY(!result.printPages());
        result.closeQueries();
        QVERIFY(messages_->Texts().isEmpty());
        QVERIFY(!QFileInfo::exists(root_->Path(QStringLiteral("out.pdf"))));
    }

    void fieldsAreCheckedWhenLeft() {
        Show(JuneRequest());
        dialog_->activateWindow();
        QVERIFY(TestSupport::WaitActive(dialog_.get(), TestSupport::kHangMs));
        auto* top = Child<QLineEdit>(*dialog_, "edtTop");
        top->setFocus();
        top->setText(QStringLiteral("301"));
        QTest::keyClick(top, Qt::Key_Return);  // Enter moves on, through the check
        QCOMPARE(messages_->Texts(),
                 QStringList{QStringLiteral("[上边边距]越界，应在：[0]与[300]之间！")});
        QCOMPARE(QApplication::focusWidget(), top);
        top->setText(QStringLiteral("300"));
        QTest::keyClick(top, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), Child<QCheckBox>(*dialog_, "chkCenter_H"));
        QCOMPARE(messages_->Count(), 1);
        // A number that came in with other characters is refused when its field is left.
        auto* first = Child<QLineEdit>(*dialog_, "edtPzh1");
        first->setText(QStringLiteral("1;"));  // as a caller may hand it over
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(messages_->LastText(), QStringLiteral("起始凭证号只能输入数字!"));
        QCOMPARE(QApplication::focusWidget(), first);
        // Typed or pasted letters never reach a number field.
        auto* pzh = Child<QLineEdit>(*dialog_, "edtPzh1");
        pzh->setFocus();
        pzh->selectAll();
        QTest::keyClicks(pzh, QStringLiteral("1a;2"));
        QCOMPARE(pzh->text(), QStringLiteral("12"));
    }

    void saveWritesThePrintPzSection() {
        root_->WriteIni("[general]\nver=84\n");
        Show(JuneRequest());
        Child<QCheckBox>(*dialog_, "chkSLWB")->setChecked(true);
        auto* zoom = Child<QComboBox>(*dialog_, "cmbZoom");
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("120")));
        Child<QPushButton>(*dialog_, "btnSavePara")->click();
        QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("保存完毕！")});
        const QString ini = GetCwIniName();
        QCOMPARE(IniReadString(ini, QStringLiteral("PrintPZ"), QStringLiteral("SLWB"), {}),
                 QStringLiteral("1"));
        QCOMPARE(IniReadString(ini, QStringLiteral("PrintPZ"), QStringLiteral("Zoom"), {}),
                 QStringLiteral("5"));
        QCOMPARE(IniReadString(ini, QStringLiteral("PrintPZ"), QStringLiteral("Orient"), {}),
                 QStringLiteral("1"));
        // Without cw.ini nothing happens.
        QFile::remove(ini);
        messages_->Clear();
        Child<QPushButton>(*dialog_, "btnSavePara")->click();
        QVERIFY(messages_->Texts().isEmpty());
        QVERIFY(!QFileInfo::exists(ini));
    }

    void printingIntoAFileWritesOnePdfWithEverySheetInOrder() {
        FakePrinterLayer printer;
        root_->WriteIni("[PrintPZ]\nPause=0\n");
        Show(JuneRequest());
        Child<QLineEdit>(*dialog_, "edtShtsPerPg")->setText(QStringLiteral("2"));
        Child<QPushButton>(*dialog_, "btnPrint")->click();
        QVERIFY(!dialog_->isVisible());
        VoucherPrintResult result = dialog_->TakeResult();
        QCOMPARE(result.result, kPrintSet2Print);
        QVERIFY(result.printPages());
        result.closeQueries();
        QVERIFY(messages_->Texts().isEmpty());
        const QString file = root_->Path(QStringLiteral("out.pdf"));
        PrintTest::KeepForViewing(file, QStringLiteral("vouchers-two-a-sheet.pdf"));
        QCOMPARE(PrintTest::PdfPages(file), 2);
        const QString text = PrintTest::PdfText(file);
        const QStringList pages = text.split(QLatin1Char('\f'));
        QVERIFY2(pages.size() >= 2, qPrintable(text));
        for (const char* expected : {"凭证号：1(1/1)", "凭证号：2(1/2)", "华夏机械有限公司",
                                     "2024年6月3日", "附件数：2", "制单：张三", "支付办公费"}) {
            QVERIFY2(pages.at(0).contains(PrintTest::Nfkc(QString::fromUtf8(expected))), expected);
        }
        for (const char* expected : {"凭证号：2(2/2)", "凭证号：3(1/1)", "资料费", "880.00"}) {
            QVERIFY2(pages.at(1).contains(PrintTest::Nfkc(QString::fromUtf8(expected))), expected);
        }
        QVERIFY(!pages.at(0).contains(PrintTest::Nfkc(QStringLiteral("凭证号：3(1/1)"))));
        QVERIFY(pages.at(0).contains(QStringLiteral("记")));
        // The same press again replaces the file: one PDF per press.
        Show(JuneRequest(QStringLiteral("3"), QStringLiteral("3")));
        Child<QPushButton>(*dialog_, "btnPrint")->click();
        result = dialog_->TakeResult();
        QVERIFY(result.printPages());
        QCOMPARE(PrintTest::PdfPages(file), 1);
        QVERIFY(
            PrintTest::PdfText(file).contains(PrintTest::Nfkc(QStringLiteral("凭证号：3(1/1)"))));
        // From the preview: the current page, then all pages with the pause between them.
        Child<QCheckBox>(*dialog_, "chkPause")->setChecked(true);
        dialog_->TakeRequest(JuneRequest());
        Child<QLineEdit>(*dialog_, "edtLnsPerSht")->setText(QStringLiteral("7"));
        Child<QPushButton>(*dialog_, "btnPreview")->click();
        TfrmPreview_top* top = dialog_->frmPreview_top();
        Child<QPushButton>(*top, "btnNext")->click();
        Child<QPushButton>(*top, "btnPrn_Cur")->click();
        QCOMPARE(PrintTest::PdfPages(file), 1);
        QVERIFY(
            PrintTest::PdfText(file).contains(PrintTest::Nfkc(QStringLiteral("凭证号：2(1/1)"))));
        messages_->Clear();
        Child<QPushButton>(*top, "btnPrn_ALL")->click();
        QCOMPARE(PrintTest::PdfPages(file), 3);
        QCOMPARE(messages_->Texts(),
                 (QStringList{QStringLiteral("页间暂停！"), QStringLiteral("页间暂停！")}));
        // After printing the next page turn draws on the preview again.
        Child<QPushButton>(*top, "btnNext")->click();
        QCOMPARE(dialog_->Job().Target(), 1);
    }

    void aFileThatCannotBeWrittenIsTold() {
        FakePrinterLayer printer;
        root_->PrintToFile(QStringLiteral("no-such-folder/out.pdf"));
        Show(JuneRequest());
        Child<QPushButton>(*dialog_, "btnPrint")->click();
        const VoucherPrintResult result = dialog_->TakeResult();
        QVERIFY(!result.printPages());
        QCOMPARE(messages_->Count(), 1);
        QVERIFY(messages_->LastText().contains(QStringLiteral("no-such-folder/out.pdf")));
    }

private:
    void Show(const VoucherPrintRequest& request) {
        if (!dialog_) {
            dialog_ = std::make_unique<TfrmPrintSet2>(request);
        } else {
            dialog_->TakeRequest(request);
        }
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get(), TestSupport::kHangMs));
    }

    std::unique_ptr<PrintTest::VoucherPrintRoot> root_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<TfrmPrintSet2> dialog_;
};

TAVRIX_QTEST(MyPrintSet2Test)
#include "MyPrintSet2Test.moc"
