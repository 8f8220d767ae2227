#pragma once
// The data folder of the book window tests: the shipped system databases with the shared test
// account set registered as set 1 (cw1.mdb, "测试账套").

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "books/BookCommands.h"
#include "books/balances/JdyWorkbookRequest.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "books/multicolumn/Mx3WorkbookRequest.h"
#include "books/summaries/JdWorkbookRequest.h"
#include "books/toolkit/BookColumns.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/CommandRegistry.h"

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/DesktopShell.h"
#include "core/print/PrinterLayer.h"
#include "core/workbook/WorkbookReader.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace BookUiTest {

// Why column `col` of `grid` is not seen whole at the grid's present size, or nothing: it must
// lie inside the grid's view, unscrolled, and hold the widest 13-digit figure of `decimals`
// places with the cell's margins.
inline QString NotShownWhole(const BookGridWidget& grid, int col, int decimals = 2) {
    const QString widest = BookColumns::WidestFigure(decimals);
    const int needed = QFontMetrics(grid.font()).horizontalAdvance(widest) + 4;
    if (grid.isColumnHidden(col) || grid.columnWidth(col) < needed) {
        return QStringLiteral("column %1 is %2 wide; %3 needs %4")
            .arg(col)
            .arg(grid.isColumnHidden(col) ? 0 : grid.columnWidth(col))
            .arg(widest)
            .arg(needed);
    }
    const int left = grid.columnViewportPosition(col) + grid.horizontalScrollBar()->value();
    const int right = left + grid.columnWidth(col);
    if (left < 0 || right > grid.viewport()->width()) {
        return QStringLiteral("column %1 spans %2..%3 of a view %4 wide")
            .arg(col)
            .arg(left)
            .arg(right)
            .arg(grid.viewport()->width());
    }
    return {};
}

// The texts of a list's entries, simplified.
inline QStringList Entries(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text().simplified();
    }
    return texts;
}

// The codes of an account list's entries (their text before the first blank).
inline QStringList Codes(const QListWidget* list) {
    QStringList codes;
    for (int i = 0; i < list->count(); ++i) {
        codes << list->item(i)->text().section(u' ', 0, 0);
    }
    return codes;
}

// The row of the first entry beginning with `start`, or -1.
inline int Find(const QListWidget* list, const QString& start) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(start)) {
            return i;
        }
    }
    return -1;
}

// Makes the entry beginning with `start` current and clicks it through `click` (the window's
// handler); fails the test when there is none.
template <typename Click>
void ClickEntry(QListWidget* list, const QString& start, Click click) {
    const int i = Find(list, start);
    QVERIFY2(i >= 0, qPrintable(start));
    list->setCurrentRow(i);
    click();
}

// The texts of column `col` in the grid's data rows.
inline QStringList Column(const BookGridWidget* g, int col) {
    QStringList texts;
    for (int r = 1; r < g->RowCount(); ++r) {
        texts << g->Cells(col, r);
    }
    return texts;
}

// Columns 2 to 9 (月 to 余额) of the grid's data rows joined by "|", the amounts as shown.
inline QStringList ShownLedgerRows(const BookGridWidget& g) {
    QStringList rows;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 2; c <= 9; ++c) {
            const QString text = g.Cells(c, r);
            cells << (c >= 7 ? g.cellText(c, r, text).trimmed() : text);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// Chooses the test set, the only one the book window's chooser offers.
inline void ChooseSet(BookWindowCommon& w) {
    QCOMPARE(w.cmbZT->count(), 1);
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
}

// How many voucher displays are alive: none once a book window has shown one and closed it.
inline int VoucherDisplaysLeft() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        n += qobject_cast<TfrmDspPz*>(w) != nullptr ? 1 : 0;
    }
    return n;
}

// What the voucher display opened by a double click on the cell (col, row) of a book window's
// grid shows: "set|year|month|number|first summary", or empty when none opened.
inline QString VoucherOfDoubleClick(BookWindowCommon& w, int col, int row) {
    QString seen;
    QTimer watch;  // the display is modal: it is answered from the event loop it runs
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&seen, &watch] {
        if (auto* d = qobject_cast<TfrmDspPz*>(TestSupport::ModalInFront())) {
            watch.stop();
            seen = d->lblZtmc->text() + u'|' + d->RequestGiven().year + u'|' +
                   d->RequestGiven().month + u'|' + d->lblPzh->text() + u'|' +
                   d->StringGrid1->Cells(1, 1);
            d->reject();
        }
    });
    watch.start();
    w.StringGrid1->SetCurrentCell(col, row);
    w.StringGrid1DblClick();
    return seen;
}

// Runs `read` (the click that starts a window's read on its thread) while another connection
// holds the database `db` (BEGIN EXCLUSIVE), so that the read waits for it; `during` runs in
// that wait from the event loop, then the holder runs `lastSql` when given and lets go, and the
// read ends.  Whether `during` ran inside the read's wait and the read ended.
inline bool WhileTheReadWaits(const QString& db, const std::function<void()>& read,
                              const std::function<void()>& during,
                              const QString& lastSql = QString()) {
    DbConnection holder;
    if (!holder.Open(db) || !holder.Exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        return false;
    }
    bool ran = false;
    QTimer wait;
    wait.setSingleShot(true);
    QObject::connect(&wait, &QTimer::timeout, [&] {
        during();
        if (!lastSql.isEmpty()) {
            (void)holder.Exec(lastSql);
        }
        (void)holder.Exec(QStringLiteral("COMMIT"));
        ran = true;
    });
    wait.start(0);
    read();
    const bool ended = QTest::qWaitFor([&ran] { return ran; }, TestSupport::kHangMs) &&
                       TestSupport::WaitReadsEnded();
    wait.stop();
    return ran && ended;
}

// Shows `window` modally, starts its read by a click on `start` while another connection holds
// the database `db` (BEGIN EXCLUSIVE, so that the read waits for it) and closes the window with
// Escape; the holder lets go at the next turn of whatever event loop runs then.  Whether the
// window's loop had returned by that turn, its read still waiting (so that a launcher that showed
// the window takes its next click at once), and the read then ended.
inline bool EscapeReturnsBeforeTheReadEnds(QDialog& window, QAbstractButton* start,
                                           const QString& db) {
    DbConnection holder;
    if (!holder.Open(db) || !holder.Exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        return false;
    }
    bool returned = false, returnedFirst = false, looked = false;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            QTest::keyClick(&window, Qt::Key_Escape);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    looked = true;
                    returnedFirst = returned;
                    (void)holder.Exec(QStringLiteral("COMMIT"));
                },
                Qt::QueuedConnection);
        });
        QTest::mouseClick(start, Qt::LeftButton);
    });
    window.exec();
    returned = true;
    return QTest::qWaitFor([&looked] { return looked; }, TestSupport::kHangMs) && returnedFirst &&
           TestSupport::WaitReadsEnded();
}

// Chooses entry `index` of a set chooser by real events: a click that opens its list, then Down
// and Enter in the list.  A chooser that takes no action opens no list and changes nothing.
inline void ChooseByClick(QComboBox* chooser, int index) {
    QTest::mouseClick(chooser, Qt::LeftButton);
    QAbstractItemView* list = chooser->view();
    if (!list->isVisible()) {
        return;
    }
    for (int i = chooser->currentIndex(); i < index; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    QTest::keyClick(list, Qt::Key_Return);
}

// Takes back what RegisterBookCommands registered.
inline void UnregisterBookCommands() {
    for (const char* windowClass :
         {"TfrmScZz2", "TfrmScMxAndFz", "TfrmScRjz2", "TfrmScJdy2", "TfrmScMx3", "TfrmScJd2",
          "TfrmScPz4", "TfrmDspPz", "TfrmDspMxAndFz", "TfrmScPz1", "TfrmSc2Kms",
          "TfrmPrintZBSet"}) {
        UnregisterCommandWindow(QLatin1String(windowClass));
    }
    for (const QString& windowClass :
         {kJdyPreviewClass, kJdyExportClass, kMx3PreviewClass, kMx3FileClass, kJdWorkbookClass}) {
        UnregisterCommandWindow(windowClass);
    }
}

// The book commands registered with their workbooks, on a printer and a desktop of the test's
// own, while it lives.
class WorkbookDesk {
public:
    WorkbookDesk() { RegisterBookCommands(); }
    ~WorkbookDesk() { UnregisterBookCommands(); }
    WorkbookDesk(const WorkbookDesk&) = delete;
    WorkbookDesk& operator=(const WorkbookDesk&) = delete;

    // Answers the next folder browser with `folder`.
    static void AnswerFolder(const QString& folder) {
        UiTest::WhenModal<QFileDialog>([folder](QFileDialog* d) {
            d->setDirectory(folder);
            static_cast<QDialog*>(d)->accept();  // QFileDialog's own accept, on the folder shown
        });
    }

    // Clicks `button` (an export to a workbook), answers its folder browser with a scratch folder
    // and gives the names of the files written there, once the window's reads have ended (a
    // window that reads what it exports on a thread writes when its read ends).
    static QStringList ExportByClick(QPushButton* button) {
        TestSupport::ScratchDir out;
        AnswerFolder(out.Path());
        QTest::mouseClick(button, Qt::LeftButton);
        (void)TestSupport::WaitReadsEnded();
        return QDir(out.Path()).entryList(QDir::Files);
    }

    // As ExportByClick, giving the texts of the first sheet's cells, row by row from row 1 and
    // column 1, of the one workbook written; nothing when not one was written or it cannot be
    // read.
    static std::vector<QStringList> ExportedCellsByClick(QPushButton* button) {
        TestSupport::ScratchDir out;
        AnswerFolder(out.Path());
        QTest::mouseClick(button, Qt::LeftButton);
        (void)TestSupport::WaitReadsEnded();
        const QStringList written = QDir(out.Path()).entryList(QDir::Files);
        QString error;
        const std::unique_ptr<Xlsx::WorkbookReader> reader =
            written.size() == 1 ? Xlsx::OpenWorkbookReader(out.Path() + u'/' + written[0], &error)
                                : nullptr;
        std::vector<QStringList> cells;
        const Xlsx::CellRange used = reader ? reader->UsedRange(0) : Xlsx::CellRange{};
        for (int row = 1; !used.IsEmpty() && row <= used.lastRow; ++row) {
            QStringList texts;
            for (int col = 1; col <= used.lastCol; ++col) {
                texts << reader->CellText(0, row, col);
            }
            cells.push_back(texts);
        }
        return cells;
    }

    FakePrinterLayer printers;
    FakeDesktopShell shell;
};

// Stands in for the ledger print settings while it lives: takes the request a ledger window hands
// over and gives no window.
class PrintSettingsStandIn {
public:
    PrintSettingsStandIn() {
        CommandWindowEntry entry;
        entry.create = [this](const std::any& request) -> std::unique_ptr<QDialog> {
            if (const auto* given = std::any_cast<LedgerPrintRequest>(&request)) {
                taken = *given;
            }
            return nullptr;
        };
        RegisterCommandWindow(kPrintZBSetClass, std::move(entry));
    }
    ~PrintSettingsStandIn() { UnregisterCommandWindow(kPrintZBSetClass); }
    PrintSettingsStandIn(const PrintSettingsStandIn&) = delete;
    PrintSettingsStandIn& operator=(const PrintSettingsStandIn&) = delete;

    std::optional<LedgerPrintRequest> taken;
};

class Folder {
public:
    Folder() {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir) &&
              TestSupport::MakeFixtureAccountSet(Db(), &error) &&
              TestSupport::RegisterFixtureAccountSet(QStringLiteral("cwSys.mdb"), 1, &error);
        if (!ok_) {
            qWarning("fixture: %s", qPrintable(error));
        }
    }
    ~Folder() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    bool Ok() const { return ok_; }
    QString Db() const { return SysDataDir + QStringLiteral("cw1.mdb"); }
    // Adds a second account set "第二账套" (cw2.mdb, begun 2023.1, kept to 2025.6, of "第二公司")
    // whose database is a copy of the first, with the summary of voucher 2023-04 no. 1 changed to
    // "第二账套的凭证".  False, with the reason, when it cannot.
    bool AddSecondSet(QString* error) const {
        const QString second = SysDataDir + QStringLiteral("cw2.mdb");
        if (!QFile::copy(Db(), second)) {
            *error = QStringLiteral("cannot copy to ") + second;
            return false;
        }
        return ExecSql(second,
                       QStringLiteral("UPDATE pzGL SET zy = '第二账套的凭证' WHERE year = 2023 "
                                      "AND month = 4 AND pzh = 1"),
                       {}, error) &&
               ExecSql(QStringLiteral("cwSys.mdb"),
                       QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                      "beginMonth, jzYear, jzMonth, dwmc, bbMode) VALUES (2, "
                                      "'第二账套', '002', 'cw2.mdb', '4333', 2023, 1, 2025, 6, "
                                      "'第二公司', 84)"),
                       {}, error);
    }
    void Exec(const QString& sql) const {
        QString error;
        if (!ExecSql(Db(), sql, {}, &error)) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
        }
    }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
};

}  // namespace BookUiTest
