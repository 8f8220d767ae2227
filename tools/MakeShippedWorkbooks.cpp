// Build step: generates the shipped workbooks (the quick reports of 快捷报表/) from the text
// sources in data/workbooks/.  Usage: make_shipped_workbooks <source folder> <output folder>

#include <cstdio>

#include <QCoreApplication>

#include "tools/ShippedWorkbooks.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_shipped_workbooks <source folder> <output folder>\n");
        return 2;
    }
    QString error;
    if (!ShippedWorkbooks::BuildAll(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "make_shipped_workbooks: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
