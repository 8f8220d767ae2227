// The road from the ledger windows to printed pages: the general ledger, the detail ledger (by
// accounts and by items) and the journal hand their ticked accounts or items to the registered
// print settings, whose preview (taking input while the settings window is modal) shows them on
// their forms and closes with it; and, with a print system of the test's own (a private cupsd with
// a cups-pdf queue), pages go to a real queue one job each, matching the PDF target's pages.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPushButton>
#include <QTest>

#include "books/BookCommands.h"
#include "books/ledgerprint/MyPreviewZB_body.h"
#include "books/ledgerprint/MyPreviewZB_top.h"
#include "books/ledgerprint/MyPrintZBSet.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/ledgers/MyScRjz2.h"
#include "books/ledgers/MyScZz2.h"
#include "books/tests/BookWindowFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/db/MyDBUtils.h"
#include "core/print/PrinterLayer.h"
#include "core/print/QtPrinterLayer.h"
#include "tests/support/PrintTestRoot.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

namespace {

// Ticks the entry of `list` that begins with `start`.
void Tick(QListWidget* list, const QString& start) {
    const int row = BookUiTest::Find(list, start);
    QVERIFY2(row >= 0, qPrintable(start));
    list->item(row)->setCheckState(Qt::Checked);
}

// The period of a ledger window: 2023, January to December.
void Year2023(BookWindowCommon& w) {
    w.edtY1->setText(QStringLiteral("2023"));
    w.edtM1->setText(QStringLiteral("1"));
    w.edtM2->setText(QStringLiteral("12"));
}

// What a preview showed before its settings window was closed.
struct Seen {
    QString year;
    QString accounts;  // lblKmNO at the start
    QString second;    // lblKmNO after 下个
    int form = 0;
    QStringList titles;  // the account lines of the accounts shown
    bool closed = false;
};

// Presses 预览及打印 in the settings window as soon as it is modal, pages to the next account
// on the bar (clicked with the mouse: the bar takes input while the window is modal), keeps the
// page image as `shot` and closes the window with 退出.
void PreviewWhenModal(Seen* seen, const QString& shot, int zoomIndex = 0) {
    UiTest::WhenModal<TfrmPrintZBSet>([seen, shot, zoomIndex](TfrmPrintZBSet* settings) {
        seen->year = settings->edtY->text();
        settings->cmbZoom->setCurrentIndex(zoomIndex);
        settings->btnOK->click();
        TfrmPreviewZB_top* top = settings->frmPreviewZB_top();
        TfrmPreviewZB_body* body = settings->frmPreviewZB_body();
        if (top == nullptr || body == nullptr ||
            !QTest::qWaitForWindowExposed(top, TestSupport::kHangMs)) {
            settings->reject();
            return;
        }
        seen->accounts = top->lblKmNO->text();
        seen->form = settings->Job().Form();
        seen->titles << settings->Job().Account().title;
        const QString folder = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            body->PageImage().save(QDir(folder).filePath(shot + QStringLiteral(".png")));
            TestSupport::SaveScreenshot(settings, QStringLiteral("printzbset-") + shot);
        }
        QTest::mouseClick(top->btnNextKm, Qt::LeftButton);
        seen->second = top->lblKmNO->text();
        seen->titles << settings->Job().Account().title;
        QPointer<TfrmPreviewZB_top> bar(top);
        QTest::mouseClick(settings->btnClose, Qt::LeftButton);
        seen->closed = bar.isNull();
    });
}

}  // namespace

class LedgerPrintRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<PrintTest::PrintDataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        root_->WriteIni("[PrintZB]\nPause=0\n");
        RegisterBookCommands();
    }
    void cleanup() {
        BookUiTest::UnregisterBookCommands();
        root_.reset();
    }

    void theGeneralLedgerPreviewsItsTickedAccounts() {
        TfrmScZz2 w;
        BookUiTest::ChooseSet(w);
        Year2023(w);
        Tick(w.chkLstKjdm, QStringLiteral("1001 "));
        Tick(w.chkLstKjdm, QStringLiteral("1122 "));
        Seen seen;
        PreviewWhenModal(&seen, QStringLiteral("previewzb-form1"));
        MessageRecorder messages;
        w.btnPrintClick();
        QCOMPARE(seen.year, QStringLiteral("2023"));
        QCOMPARE(seen.accounts, QStringLiteral("科目：第1个，共2个"));
        QCOMPARE(seen.second, QStringLiteral("科目：第2个，共2个"));
        QCOMPARE(seen.form, 1);
        QCOMPARE(seen.titles, (QStringList{QStringLiteral("科目：1001   库存现金"),
                                           QStringLiteral("科目：1122   应收账款")}));
        QVERIFY(seen.closed);
        QVERIFY(messages.Texts().isEmpty());
    }

    void theDetailLedgerPreviewsItsTickedAccountsAndItems() {
        // Two accounts: the detail ledger's form.
        TfrmScMxAndFz w;
        BookUiTest::ChooseSet(w);
        Year2023(w);
        Tick(w.chkLstKjdm, QStringLiteral("1001 "));
        Tick(w.chkLstKjdm, QStringLiteral("6602002 "));
        Seen accounts;
        PreviewWhenModal(&accounts, QStringLiteral("previewzb-form2"));
        w.btnPrintClick();
        QCOMPARE(accounts.form, 2);
        QCOMPARE(accounts.second, QStringLiteral("科目：第2个，共2个"));
        QVERIFY(accounts.titles.last().startsWith(QStringLiteral("科目：6602002   ")));
        QVERIFY(accounts.closed);
        // The items of the US dollar account: the foreign-currency form on a landscape sheet.
        FakePrinterLayer printer;
        CurrentPrinter().setPageOrientation(QPageLayout::Landscape);
        for (int row = 0; row < w.chkLstKjdm->count(); ++row) {
            w.chkLstKjdm->item(row)->setCheckState(Qt::Unchecked);
        }
        BookUiTest::ClickEntry(w.chkLstKjdm, QStringLiteral("1002002001 "),
                               [&w] { w.chkLstKjdmClick(); });
        Tick(w.chkLstFzdm, QStringLiteral("中行美元账户"));
        Seen items;
        PreviewWhenModal(&items, QStringLiteral("previewzb-form5"), 1);  // 70 %
        w.btnPrintClick();
        CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
        QCOMPARE(items.form, 5);
        QCOMPARE(items.accounts, QStringLiteral("科目：第1个，共1个"));
        QCOMPARE(items.second, items.accounts);  // 下个 at the last account does nothing
        QVERIFY(items.titles.first().endsWith(QStringLiteral("   中行美元账户")));
        QVERIFY(items.closed);
    }

    void theJournalPreviewsItsTickedItems() {
        // The bank account 1002001 (日记账) kept under its own 户头 item 12.
        const QString db = SysDataDir + QStringLiteral("cw1.mdb");
        for (const char* sql : {"INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
                                "(12, 2, '工行基本户', 0, '012', 'ghjbh', 'aaa')",
                                "UPDATE pzGL SET fzdm1 = 12 WHERE kjdm = '1002001'",
                                "UPDATE yeGL SET fzdm1 = 12 WHERE kjdm = '1002001'"}) {
            QString error;
            QVERIFY2(ExecSql(db, QString::fromUtf8(sql), {}, &error), qPrintable(error));
        }
        TfrmScRjz2 w;
        BookUiTest::ChooseSet(w);
        Year2023(w);
        BookUiTest::ClickEntry(w.lstKjdm, QStringLiteral("1002001 "), [&w] { w.lstKjdmClick(); });
        Tick(w.chkLstFzdm, QStringLiteral("工行基本户 "));
        Tick(w.chkLstFzdm, QStringLiteral("华东公司 "));
        Seen seen;
        PreviewWhenModal(&seen, QStringLiteral("previewzb-form8"), 2);  // 80 %: the page holds it
        w.btnPrintClick();
        QCOMPARE(seen.form, 8);
        QCOMPARE(seen.accounts, QStringLiteral("科目：第1个，共2个"));
        QCOMPARE(seen.titles.size(), 2);
        QVERIFY(seen.titles.contains(
            QStringLiteral("科目：1002001   银行存款  工商银行   工行基本户")));
        QVERIFY(seen.closed);
    }

private:
    std::unique_ptr<PrintTest::PrintDataRoot> root_;
};

// Printing on a real queue.  Skipped, with its reason, where no private print system can run.
class LedgerPrintQueueTest : public QObject {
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
        root_ = std::make_unique<PrintTest::PrintDataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        root_->WriteIni("[PrintZB]\nPause=0\nLnsPerPg=5\n");
        QPrinter& printer = CurrentPrinter();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(cups_->QueueName());
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    void cleanup() { root_.reset(); }

    void eachPageIsAJobOfItsOwnLikeThePdfTargetsPages() {
        MessageRecorder messages;
        TfrmPrintZBSet settings(Request());
        settings.show();
        settings.btnOK->click();
        TfrmPreviewZB_top* top = settings.frmPreviewZB_top();
        QVERIFY(top);
        QCOMPARE(top->lblPgNO->text(), QStringLiteral("当前科目的页码：1/3"));
        // The page shown: one job.
        int files = int(cups_->OutputFiles().size());
        const int before = cups_->CompletedJobs();
        top->btnPrn_1Km1Pg->click();
        QVERIFY(cups_->WaitForOutput(files + 1, TestSupport::kHangMs));
        QCOMPARE(cups_->CompletedJobs(), before + 1);
        // Every page of the account: three jobs, the same pages as a PDF file of the account.
        files = int(cups_->OutputFiles().size());
        top->btnPrn_1KmPgs->click();
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
        QVERIFY(cups_->WaitForOutput(files + 3, TestSupport::kHangMs));
        const QStringList jobs = cups_->OutputFiles().mid(files);
        QCOMPARE(jobs.size(), 3);
        const QPageLayout layout = CurrentPrinter().pageLayout();
        const QString file = root_->PrintToFile(QStringLiteral("account.pdf"));
        CurrentPrinter().setPageLayout(layout);
        top->btnPrn_1KmPgs->click();
        QCOMPARE(PrintTest::PdfPages(file), 3);
        PrintTest::KeepForViewing(file, QStringLiteral("ledger-queue-reference.pdf"));
        for (int page = 1; page <= 3; ++page) {
            QCOMPARE(PrintTest::PdfPages(jobs.at(page - 1)), 1);
            PrintTest::KeepForViewing(jobs.at(page - 1),
                                      QStringLiteral("ledger-queue-job-%1.pdf").arg(page));
            const QImage job = PrintTest::Raster(jobs.at(page - 1), 1, root_->Path(QString()));
            const QImage reference = PrintTest::Raster(file, page, root_->Path(QString()));
            QVERIFY(PrintTest::DarkPixels(reference) > 500);
            const double difference = PrintTest::RasterDifference(job, reference);
            QVERIFY2(
                difference < 0.01,
                qPrintable(
                    QStringLiteral("page %1: %2 of the pixels differ").arg(page).arg(difference)));
        }
        QVERIFY(PrintTest::RasterDifference(
                    PrintTest::Raster(jobs.at(0), 1, root_->Path(QString())),
                    PrintTest::Raster(jobs.at(1), 1, root_->Path(QString()))) > 0.001);
        // Every account: the account without rows sends nothing.
        printerToQueue();
        files = int(cups_->OutputFiles().size());
        top->btnPrn_Kms->click();
        const int last = settings.Job().PageCount();
        QVERIFY(cups_->WaitForOutput(files + 3 + last, TestSupport::kHangMs));
        QCOMPARE(int(cups_->OutputFiles().size()), files + 3 + last);
        QVERIFY(messages.Texts().isEmpty());
    }

private:
    static LedgerPrintRequest Request() {
        LedgerPrintRequest r;
        r.dbName = QStringLiteral("cw1.mdb");
        r.dwmc = QStringLiteral("华夏机械有限公司");
        r.kind = LedgerPrintKind::DetailLedger;
        r.year = QStringLiteral("2023");
        r.month1 = QStringLiteral("1");
        r.month2 = QStringLiteral("12");
        r.kmDm =
            QStringList{QStringLiteral("1001"), QStringLiteral("1999"), QStringLiteral("6602002")};
        r.kmMc = QStringList{QStringLiteral("库存现金"), QStringLiteral("无此科目"),
                             QStringLiteral("办公费")};
        r.kmSx = QList<int>{0, 0, 0};
        r.fzDm = QStringList{QString()};
        r.fzMc = QStringList{QString()};
        r.fzSx = QList<int>{0};
        r.fzDwmc = QStringList{QString()};
        return r;
    }
    void printerToQueue() {
        QPrinter& printer = CurrentPrinter();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(cups_->QueueName());
    }

    std::unique_ptr<TestSupport::PrivateCups> cups_;
    QtPrinterLayer layer_;
    PrinterLayer* previous_ = nullptr;
    std::unique_ptr<PrintTest::PrintDataRoot> root_;
};

TAVRIX_QTEST(LedgerPrintRoadTest)
TAVRIX_QTEST(LedgerPrintQueueTest)
#include "LedgerPrintRoadTest.moc"
