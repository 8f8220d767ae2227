#pragma once
// What the environment check asks of the system, answered from plain fields.

#include "core/dialogs/QtChkCore.h"

class FakeQtChkLayers final : public QtChkLayers {
public:
    bool WorkbookRoundTrip(QString* error) override {
        *error = workbookError;
        return workbookError.isEmpty();
    }
    QString XlsxProgram() override { return xlsxProgram; }
    QStringList SystemDatabaseFaults() override { return databaseFaults; }
    QStringList PrinterNames() override { return printers; }
    QString DataRoot() override { return QStringLiteral("/data/"); }
    bool DataRootWritable(QString* error) override {
        *error = dataRootError;
        return dataRootError.isEmpty();
    }

    QString workbookError;
    QString xlsxProgram = QStringLiteral("libreoffice-calc.desktop");
    QStringList databaseFaults;
    QStringList printers{QStringLiteral("Office")};
    QString dataRootError;
};
