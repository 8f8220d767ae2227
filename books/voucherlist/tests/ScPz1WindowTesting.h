#pragma once
// What the voucher list's window tests share: another program copy holding the set's lock (a
// second process), the query of the test year, the grid's lines in view, paging by keys, the same
// lines of a list read apart, the titles clicked.

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherlist/MyScPz1.h"
#include "books/voucherlist/ScPz1Core.h"
#include "core/base/WindowReadUi.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace ScPz1Testing {

// Another program copy holding the write lock of a set's database for itself, so that no other
// connection can even read it (a copy committing a save, or closing the gaps of the voucher
// numbers): a second process (vouchers_lock_holder), started here and ended by LetGo or with this
// object, within the hang deadline.
class LockingCopy {
public:
    explicit LockingCopy(const QString& db) {
        process_.start(QStringLiteral(VOUCHERS_LOCK_HOLDER),
                       {GetDbFullName(db), QStringLiteral("exclusive")});
        held_ = process_.waitForStarted(TestSupport::kHangMs);
        while (held_ && !process_.canReadLine() && process_.state() == QProcess::Running) {
            (void)process_.waitForReadyRead(TestSupport::kHangMs);
        }
        held_ = held_ && process_.readLine().trimmed() == "locked";
    }
    ~LockingCopy() { LetGo(); }
    LockingCopy(const LockingCopy&) = delete;
    LockingCopy& operator=(const LockingCopy&) = delete;

    bool Held() const { return held_; }
    // The copy lets go of the lock and ends.
    void LetGo() {
        held_ = false;
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        process_.write("\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(TestSupport::kHangMs)) {
            process_.kill();
            process_.waitForFinished(TestSupport::kHangMs);
        }
    }

private:
    QProcess process_;
    bool held_ = false;
};

// The texts of column `col` of the grid's lines.
inline QStringList Column(const BookGridWidget* g, int col) {
    return BookUiTest::Column(g, col);
}

// Chooses the test set and queries the year 2023 with `months`, to the read's end.
inline void Query(TfrmScPz1& w, const QString& m1 = QStringLiteral("0"),
                  const QString& m2 = QStringLiteral("12")) {
    if (w.cmbZT->currentIndex() < 0) {
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
    }
    w.edtY1->setText(QStringLiteral("2023"));
    w.edtM1->setText(m1);
    w.edtM2->setText(m2);
    w.btnQueryClick();
    QVERIFY(TestSupport::WaitReadsEnded());
}

// The grid row of voucher `pzh` line `xh` of `month`.
inline int RowOf(const TfrmScPz1& w, int month, int pzh, int xh = 1) {
    for (int r = 1; r <= w.qryPzList->RecordCount(); ++r) {
        const DbRecord line = w.qryPzList->RecordAt(r);
        if (line.AsInt(QStringLiteral("month")) == month &&
            line.AsInt(QStringLiteral("pzh")) == pzh &&
            line.AsInt(QStringLiteral("XhinPzh")) == xh) {
            return r;
        }
    }
    return -1;
}

// A point on the title of column `col`.
inline QPoint TitlePoint(const TfrmScPz1& w, int col) {
    return {w.DBGrid1->horizontalHeader()->sectionViewportPosition(col) + 10, 10};
}

// A click on the title of column `col` (pressed and released on the titles), to the end of the
// sort it starts.
inline void ClickTitle(TfrmScPz1& w, int col) {
    QTest::mouseClick(w.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      TitlePoint(w, col));
    QVERIFY(TestSupport::WaitReadsEnded());
}

inline ScPz1::Conditions Months(const char* m1, const char* m2) {
    ScPz1::Conditions c;
    c.year = QStringLiteral("2023");
    c.month1 = QString::fromLatin1(m1);
    c.month2 = QString::fromLatin1(m2);
    return c;
}

// The year 2023 of the test set `db` as a list reads it now, sorted by `field` ascending.
inline std::unique_ptr<ScPz1::LineList> SortedList(const QString& db, const QString& field) {
    auto list = std::make_unique<ScPz1::LineList>();
    QString error;
    const std::optional<ScPz1::ListQuery> q =
        ScPz1::BuildListQuery(Months("0", "12"), QStringLiteral("0"));
    if (!q || !list->Open(db, *q, &error) || !list->SortBy(field, false, &error)) {
        qWarning("%s", qPrintable(error));
    }
    return list;
}

// Column `col` of that list as the grid shows it.
inline QStringList SortedColumn(const QString& db, int col, const QString& field) {
    const std::unique_ptr<ScPz1::LineList> list = SortedList(db, field);
    const std::shared_ptr<const BookRowSource> rows = ScPz1::RowSource(*list);
    QStringList texts;
    for (int r = 0; r < rows->RowCount(); ++r) {
        (void)list->ReadBlock(r + 1);
        texts << rows->Cell(r, col);
    }
    return texts;
}

// 1,000 lines more in the year 2023 of the test set, so that the list runs over several blocks
// of lines: summaries "行1" to "行1000", debit amounts 1 to 1000.
inline void ManyLines(const BookUiTest::Folder& folder) {
    folder.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE, zdRen) "
        "SELECT 2023, 1 + i % 12, 1 + i % 28, 10 + i / 4, 1 + i % 4, '行' || i, '1001', "
        "i, 0, '张三' FROM n"));
}

// The window shown, active (the keys go to it), and queried on the year 2023.
inline void ShowQueried(TfrmScPz1& w) {
    w.show();
    QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
    Query(w);
}

// The window shown on the year 2023 with those lines, queried.
inline void ShowManyLines(const BookUiTest::Folder& folder, TfrmScPz1& w) {
    ManyLines(folder);
    ShowQueried(w);
    QCOMPARE(w.qryPzList->RecordCount(), 1037);
}

// The grid's lines in view (from its top row), each as the texts of columns 0 (年) and 5 (摘要)
// joined.
inline QStringList LinesInView(const TfrmScPz1& w) {
    QStringList lines;
    const int top = w.DBGrid1->TopRow();
    const int bottom = w.DBGrid1->rowAt(w.DBGrid1->viewport()->height() - 1) + 1;
    for (int r = top; r <= (bottom > 0 ? bottom : w.DBGrid1->RowCount() - 1); ++r) {
        lines << w.DBGrid1->Cells(0, r) + u'|' + w.DBGrid1->Cells(5, r);
    }
    return lines;
}

// The same lines of a list of the conditions `c` read now from the set `db`, sorted by `field`
// when given.
inline QStringList LinesOf(const QString& db, const ScPz1::Conditions& c, int top, int count,
                           const QString& field = QString()) {
    ScPz1::LineList list;
    QString error;
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, QStringLiteral("0"));
    if (!q || !list.Open(db, *q, &error) ||
        (!field.isEmpty() && !list.SortBy(field, false, &error))) {
        qWarning("%s", qPrintable(error));
    }
    const std::shared_ptr<const BookRowSource> rows = ScPz1::RowSource(list);
    QStringList lines;
    for (int r = top; r < top + count && r <= list.RecordCount(); ++r) {
        (void)list.ReadBlock(r);
        lines << rows->Cell(r - 1, 0) + u'|' + rows->Cell(r - 1, 5);
    }
    return lines;
}

// Pages down the grid by PageDown pressed and released on it until its top row lies in the block
// of lines from `line` (1-based) on, past the first.
inline void PageDownTo(TfrmScPz1& w, int line) {
    const QRect cell = w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, 5));
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    for (int i = 0; i < 200 && w.DBGrid1->TopRow() < line; ++i) {
        QTest::keyClick(w.DBGrid1, Qt::Key_PageDown);
    }
}

// Shows `w` modally while `copy` holds the set's lock, does `read` (which starts a read that waits
// for the lock) and closes the window with Escape once a read thread waits; the copy lets go at
// the next turn of whatever event loop runs then.  Whether the window's loop had returned by that
// turn, the read still waiting, and the read then ended.
inline bool EscapeReturnsWhileTheReadWaits(TfrmScPz1& w, LockingCopy& copy,
                                           const std::function<void()>& read) {
    bool waiting = false, returnedFirst = false, returned = false;
    QTimer::singleShot(0, &w, [&] {
        (void)QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs);
        read();
        waiting =
            QTest::qWaitFor([] { return WindowRead::ThreadsRunning() == 1; }, TestSupport::kHangMs);
        QTest::keyClick(&w, Qt::Key_Escape);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                returnedFirst = returned;
                copy.LetGo();
            },
            Qt::QueuedConnection);
    });
    w.exec();
    returned = true;
    return QTest::qWaitFor([&copy] { return !copy.Held(); }, TestSupport::kHangMs) &&
           TestSupport::WaitReadsEnded() && waiting && returnedFirst;
}

// Whether any line in view shows `text` in place of its fields.
inline bool InViewShows(const TfrmScPz1& w, const QString& text) {
    return LinesInView(w).join(u'\n').contains(text);
}

}  // namespace ScPz1Testing
