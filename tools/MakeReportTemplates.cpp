// Build step: generates the report-definition templates of the accounting systems,
// bbdy_zd<n>.xlsx, from data/reports/zd<n>.tsv, checked against the charts of data/cwFrm.
// Usage: make_report_templates <data folder> <output folder>

#include <cstdio>

#include <QCoreApplication>

#include "tools/ReportTemplates.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_report_templates <data folder> <output folder>\n");
        return 2;
    }
    QString error;
    if (!ReportTemplates::BuildAll(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "make_report_templates: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
