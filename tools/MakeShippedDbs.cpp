// Build step: generates the shipped databases cwSys.mdb, cwFrm.mdb and cwWrk.mdb from the text
// sources in data/.  Usage: make_shipped_dbs <data folder> <output folder>

#include <cstdio>

#include <QCoreApplication>

#include "tools/ShippedDatabases.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_shipped_dbs <data folder> <output folder>\n");
        return 2;
    }
    QString error;
    if (!ShippedDatabases::BuildAll(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "make_shipped_dbs: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
