// 打印凭证 of voucher entry through the registered print settings: the shown voucher is the
// range, the kept dialog remembers its boxes, and the print goes into a PDF file or, with a print
// system of the test's own (a private cupsd with a cups-pdf queue), to a real queue: one job per
// sheet, matching the PDF target's sheets, and a queue that refuses or disappears is told.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/print/PrinterLayer.h"
#include "core/print/PrinterSheetOutput.h"
#include "core/print/QtPrinterLayer.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/print/MyPreview_top.h"
#include "vouchers/print/MyPrintSet2.h"
#include "vouchers/print/VoucherPrintCommands.h"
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

// Runs `action` on the print settings as soon as they are the active modal window.
void WhenPrintSettings(std::function<void(TfrmPrintSet2*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<TfrmPrintSet2*>(TestSupport::ModalInFront())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// The entry window on the print set, showing voucher `pzh` of June 2024.
std::unique_ptr<TfrmPzSr> OpenEntry(int pzh) {
    auto window = std::make_unique<TfrmPzSr>();
    window->show();
    window->activateWindow();
    if (!TestSupport::WaitActive(window.get(), TestSupport::kHangMs)) {
        return nullptr;
    }
    auto* combo = Child<QComboBox>(*window, "cmbZT");
    combo->setCurrentIndex(0);
    window->cmbZTSelect();
    Child<QLineEdit>(*window, "edtY")->setText(QStringLiteral("2024"));
    Child<QLineEdit>(*window, "edtM")->setText(QStringLiteral("6"));
    Child<QLineEdit>(*window, "edtPzh")->setText(QString::number(pzh + 1));
    window->btnPreClick();
    return window;
}

}  // namespace

class VoucherPrintEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<PrintTest::VoucherPrintRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        RegisterVoucherPrintCommands();
    }
    void cleanup() {
        UnregisterCommandWindow(kPrintSet2Class);
        root_.reset();
    }

    void theShownVoucherIsTheRangeAndTheKeptDialogRemembersItsBoxes() {
        MessageRecorder messages;
        FakePrinterLayer printer;
        root_->WriteIni("[PrintPZ]\nPause=0\n");
        std::unique_ptr<TfrmPzSr> entry = OpenEntry(2);
        QVERIFY(entry);
        QCOMPARE(Child<QLineEdit>(*entry, "edtPzh")->text(), QStringLiteral("2"));
        TfrmPrintSet2* first = nullptr;
        QString turned;
        WhenPrintSettings([&](TfrmPrintSet2* dialog) {
            first = dialog;
            // The preview's windows take input while the dialog is modal.
            dialog->btnPreview->click();
            TfrmPreview_top* top = dialog->frmPreview_top();
            QVERIFY(top);
            QVERIFY(QTest::qWaitForWindowExposed(top, TestSupport::kHangMs));
            QTest::mouseClick(top->btnNext, Qt::LeftButton);
            turned = top->lblPgNO->text();
            QCOMPARE(dialog->edtY->text(), QStringLiteral("2024"));
            QCOMPARE(dialog->edtM->text(), QStringLiteral("6"));
            QCOMPARE(dialog->edtPzh1->text(), QStringLiteral("2"));
            QCOMPARE(dialog->edtPzh2->text(), QStringLiteral("2"));
            dialog->chkMerge->setChecked(true);
            dialog->btnPrint->click();
        });
        entry->btnPrintClick();
        QVERIFY(first);
        QCOMPARE(turned, QStringLiteral("第2页，共2页"));  // 7 lines, 5 a form
        QVERIFY(!first->frmPreview_top());                 // closed with the dialog
        // Voucher 2: seven lines, merged into five (差旅费 400, 会议费 250): one form of five.
        const QString file = root_->Path(QStringLiteral("out.pdf"));
        QCOMPARE(PrintTest::PdfPages(file), 1);
        const QString text = PrintTest::PdfText(file);
        QVERIFY(text.contains(PrintTest::Nfkc(QStringLiteral("凭证号：2(1/1)"))));
        QVERIFY(text.contains(QStringLiteral("400.00")));
        QVERIFY(text.contains(PrintTest::Nfkc(QStringLiteral("华夏机械有限公司"))));
        QVERIFY(!first->Job().HasRows());  // the queries were closed after printing
        QVERIFY(messages.Texts().isEmpty());
        // The next press opens the same dialog with the box still ticked; 取消 prints nothing.
        QFile::remove(file);
        Child<QLineEdit>(*entry, "edtPzh")->setText(QStringLiteral("2"));
        entry->btnNextClick();  // voucher 3
        TfrmPrintSet2* second = nullptr;
        bool merged = false;
        QString range;
        WhenPrintSettings([&](TfrmPrintSet2* dialog) {
            second = dialog;
            merged = dialog->chkMerge->isChecked();
            range = dialog->edtPzh1->text() + u'-' + dialog->edtPzh2->text();
            dialog->btnNO->click();
        });
        entry->btnPrintClick();
        QCOMPARE(second, first);
        QVERIFY(merged);
        QCOMPARE(range, QStringLiteral("3-3"));
        QVERIFY(!QFileInfo::exists(file));
        // Closing the entry window frees the dialog.
        QPointer<TfrmPrintSet2> kept(first);
        entry->close();
        entry.reset();
        QVERIFY(kept.isNull());
    }

private:
    std::unique_ptr<PrintTest::VoucherPrintRoot> root_;
};

// The same on a real queue.  Skipped, with its reason, where no private print system can run.
class VoucherPrintQueueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        cups_ = std::make_unique<TestSupport::PrivateCups>();
        QString why;
        if (!cups_->Start(&why)) {
            cups_.reset();
            QSKIP(qPrintable(QStringLiteral("no private print system (cupsd) here: ") + why));
        }
        previous_ = SetPrinterLayer(&layer_);
    }
    void cleanupTestCase() {
        if (cups_) {
            SetPrinterLayer(previous_);
        }
        cups_.reset();
    }
    void init() {
        root_ = std::make_unique<PrintTest::VoucherPrintRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        RegisterVoucherPrintCommands();
        root_->WriteIni("[PrintPZ]\nPause=0\n");
        ToQueue();
    }
    void cleanup() {
        UnregisterCommandWindow(kPrintSet2Class);
        root_.reset();
    }

    void theEntryWindowPrintsTheShownVoucherAsOneJob() {
        MessageRecorder messages;
        const int before = cups_->CompletedJobs();
        const int filesBefore = int(cups_->OutputFiles().size());
        std::unique_ptr<TfrmPzSr> entry = OpenEntry(1);
        QVERIFY(entry);
        WhenPrintSettings([](TfrmPrintSet2* dialog) { dialog->btnPrint->click(); });
        entry->btnPrintClick();
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
        QVERIFY(cups_->WaitForOutput(filesBefore + 1, TestSupport::kHangMs));
        QCOMPARE(cups_->CompletedJobs(), before + 1);
        QCOMPARE(int(cups_->OutputFiles().size()), filesBefore + 1);
        QCOMPARE(PrintTest::PdfPages(cups_->OutputFiles().last()), 1);
        entry->close();
    }

    void printingAllPagesOfAThreeSheetJobGivesThreeJobsLikeThePdfTarget() {
        MessageRecorder messages;
        const int before = cups_->CompletedJobs();
        const int filesBefore = int(cups_->OutputFiles().size());
        TfrmPrintSet2 dialog(June());
        dialog.show();
        dialog.edtLnsPerSht->setText(QStringLiteral("7"));  // 3, 7 and 5 lines: three sheets
        dialog.btnPreview->click();
        TfrmPreview_top* top = dialog.frmPreview_top();
        QVERIFY(top);
        QCOMPARE(top->lblPgNO->text(), QStringLiteral("第1页，共3页"));
        top->btnPrn_ALL->click();
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
        QVERIFY(cups_->WaitForOutput(filesBefore + 3, TestSupport::kHangMs));
        QCOMPARE(cups_->CompletedJobs(), before + 3);
        const QStringList jobs = cups_->OutputFiles().mid(filesBefore);
        QCOMPARE(jobs.size(), 3);
        // The same sheets into a PDF file, on the queue's paper and margins.
        const QPageLayout layout = CurrentPrinter().pageLayout();
        const QString file = root_->PrintToFile(QStringLiteral("sheets.pdf"));
        CurrentPrinter().setPageLayout(layout);
        top->btnPrn_ALL->click();
        QCOMPARE(PrintTest::PdfPages(file), 3);
        PrintTest::KeepForViewing(file, QStringLiteral("queue-reference.pdf"));
        for (int page = 1; page <= 3; ++page) {
            QCOMPARE(PrintTest::PdfPages(jobs.at(page - 1)), 1);
            PrintTest::KeepForViewing(jobs.at(page - 1),
                                      QStringLiteral("queue-job-%1.pdf").arg(page));
            const QImage job = PrintTest::Raster(jobs.at(page - 1), 1, root_->Path(QString()));
            const QImage reference = PrintTest::Raster(file, page, root_->Path(QString()));
            QVERIFY(!reference.isNull());
            QVERIFY(PrintTest::DarkPixels(reference) > 500);
            const double difference = PrintTest::RasterDifference(job, reference);
            QVERIFY2(
                difference < 0.01,
                qPrintable(
                    QStringLiteral("sheet %1: %2 of the pixels differ").arg(page).arg(difference)));
        }
        // Each sheet differs from the others (they are not one page sent three times).
        QVERIFY(PrintTest::RasterDifference(
                    PrintTest::Raster(jobs.at(0), 1, root_->Path(QString())),
                    PrintTest::Raster(jobs.at(1), 1, root_->Path(QString()))) > 0.001);
    }

    void aQueueThatRefusesOrDisappearsIsToldAndNothingCountsAsPrinted() {
        MessageRecorder messages;
        TfrmPrintSet2 dialog(June());
        dialog.show();
        QVERIFY(cups_->Client(QStringLiteral("cupsreject"), {cups_->QueueName()}));
        dialog.btnPrint->click();
        VoucherPrintResult result = dialog.TakeResult();
        QCOMPARE(result.result, kPrintSet2Print);
        QVERIFY(!result.printPages());
        QCOMPARE(messages.Texts(), QStringList{PrinterRefusedMessage(cups_->QueueName())});
        QVERIFY(cups_->Client(QStringLiteral("cupsaccept"), {cups_->QueueName()}));
        // The queue goes away between the choice and the print.
        messages.Clear();
        dialog.show();
        dialog.btnPrint->click();
        result = dialog.TakeResult();
        QVERIFY(
            cups_->Client(QStringLiteral("lpadmin"), {QStringLiteral("-x"), cups_->QueueName()}));
        QVERIFY(!result.printPages());
        QCOMPARE(messages.Texts(), QStringList{PrinterGoneMessage(cups_->QueueName())});
    }

private:
    static VoucherPrintRequest June() { return PrintTest::JuneRequest(); }
    void ToQueue() {
        QPrinter& printer = CurrentPrinter();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(cups_->QueueName());
        printer.setPageSize(QPageSize(QPageSize::A4));
    }

    std::unique_ptr<TestSupport::PrivateCups> cups_;
    QtPrinterLayer layer_;
    PrinterLayer* previous_ = nullptr;
    std::unique_ptr<PrintTest::VoucherPrintRoot> root_;
};

TAVRIX_QTEST(VoucherPrintEntryTest)
TAVRIX_QTEST(VoucherPrintQueueTest)
#include "VoucherPrintEntryTest.moc"
