// Build step: generates the shipped databases cwSys.mdb, cwFrm.mdb and cwWrk.mdb from the text
// sources in data/.  Usage: make_shipped_dbs <data folder> <output folder>
//
// Installation step: brings an installed database to the content of a shipped one, in place
// (never renaming or copying a file over a database a running program copy may have open).
// Usage: make_shipped_dbs --update <installed database> <shipped database> [<cw.ini>]
// With the data root's cw.ini (for the blank account set cwWrk.mdb), a database brought to new
// content marks the data root for the upgrade of its account sets ([general] upgrade=9).

#include <cstdio>

#include <QCoreApplication>

#include "tools/ShippedDatabases.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString error;
    if ((args.size() == 4 || args.size() == 5) && args.at(1) == QLatin1String("--update")) {
        bool replaced = false;
        if (!ShippedDatabases::UpdateInstalled(args.at(2), args.at(3), &replaced, &error,
                                               args.value(4))) {
            std::fprintf(stderr, "make_shipped_dbs: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (args.size() != 3) {
        std::fprintf(stderr,
                     "usage: make_shipped_dbs <data folder> <output folder>\n"
                     "       make_shipped_dbs --update <installed database> <shipped database> "
                     "[<cw.ini>]\n");
        return 2;
    }
    if (!ShippedDatabases::BuildAll(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "make_shipped_dbs: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
