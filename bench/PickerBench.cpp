// Time of one keystroke in the account picker: filtering the loaded list and rebuilding the grid,
// which the window does at every key release.  An account set with <count> leaf accounts
// (default 3000, a large chart) is written to a scratch folder with a plain kjkmEndALL_sx; the
// window is shown on the offscreen platform and a sequence of search texts is "typed".
//
// Usage: bench_picker [count]   prints the median time per keystroke of 7 rounds, for texts
//                               that keep every account, a tenth of them or none, each typed
//                               over the list of another text.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbSchema.h"
#include "core/db/SavedQueries.h"
#include "core/dialogs/MySelectKm2.h"

namespace {

bool MakeAccountSet(const QString& path, int count) {
    DbConnection conn;
    QString error;
    if (!conn.OpenOrCreate(path) ||
        !DbSchema::CreateTables(conn, DbSchema::DbKind::AccountSet, &error) ||
        !conn.Exec(QStringLiteral("BEGIN"))) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString dm =
            QStringLiteral("%1%2").arg(1001 + i / 100).arg(i % 100 + 1, 2, 10, QChar(u'0'));
        if (!conn.Exec(
                QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, sx) "
                               "VALUES (?, ?, ?, ?, 2, 1, ?)"),
                {dm, QStringLiteral("往来单位明细科目%1").arg(i),
                 QStringLiteral("wldwmxkm%1").arg(i % 10), QStringLiteral("tgbsrtv"), i % 8})) {
            return false;
        }
    }
    std::vector<SavedQueries::Definition> views;
    return conn.Exec(QStringLiteral("COMMIT")) &&
           SavedQueries::ParseDefinitions(
               QStringLiteral("CREATE VIEW kjkmEndALL_sx AS SELECT dm, py, wb, mc, "
                              "CASE sx WHEN 1 THEN '户头' WHEN 2 THEN '日记账' ELSE '' END AS sx1, "
                              "jc, lb, fx, sx FROM kjkmGL WHERE mj = 1 ORDER BY dm;"),
               &views, &error) &&
           SavedQueries::CreateSavedQueries(conn, views, &error);
}

void TypeText(TfrmSelectKm2& window, const QString& text) {
    window.txtInput->setText(text);
    SelectKm2State().KeyUpArmed = true;
    window.txtInputKeyUp(0);
}

// Each round starts from the list of `from`, so that the grid grows or shrinks as it does while
// the operator types.
double MedianMs(TfrmSelectKm2& window, const QString& from, const QString& text) {
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        TypeText(window, from);
        QApplication::processEvents();
        window.txtInput->setText(text);
        const auto start = std::chrono::steady_clock::now();
        SelectKm2State().KeyUpArmed = true;
        window.txtInputKeyUp(0);
        QApplication::processEvents();
        rounds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTemporaryDir dir;
    SysDataDir = dir.path() + QStringLiteral("/");
    SetProgramFilePath(SysDataDir + QStringLiteral("Tavrix"));
    if (!MakeAccountSet(SysDataDir + QStringLiteral("cw1.mdb"), count)) {
        return 1;
    }
    SelectKm2State().DbFile = QStringLiteral("cw1.mdb");
    SelectKm2State().IsDemo = true;
    TfrmSelectKm2 window;
    window.show();
    QApplication::processEvents();
    const struct {
        const char* label;
        QString from;
        QString text;
    } texts[] = {{"every account (from none)", QStringLiteral("qqqq"), QString()},
                 {"a tenth (from every account)", QString(), QStringLiteral("km3")},
                 {"none (from every account)", QString(), QStringLiteral("qqqq")},
                 {"every account (from every account: a key that leaves the text as it is)",
                  QString(), QString()}};
    for (const auto& t : texts) {
        std::printf("%d accounts, text keeping %s: %.2f ms per keystroke\n", count, t.label,
                    MedianMs(window, t.from, t.text));
    }
    return 0;
}
