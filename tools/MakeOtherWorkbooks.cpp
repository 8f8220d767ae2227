// Build step: generates the forms workbook laid into 其他/ (财务实用小表格.xlsx) from its text
// source in data/otherworkbooks/.  Usage: make_other_workbooks <source folder> <output folder>

#include <cstdio>

#include <QCoreApplication>

#include "tools/OtherWorkbooks.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_other_workbooks <source folder> <output folder>\n");
        return 2;
    }
    QString error;
    if (!OtherWorkbooks::BuildAll(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "make_other_workbooks: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
