#include "core/app/CoreCommands.h"

#include <QDialog>

#include "core/app/CommandRegistry.h"
#include "core/app/StartUp.h"
#include "core/dialogs/MyParams.h"
#include "core/dialogs/MyQtChk.h"
#include "core/dialogs/QtChkCore.h"

namespace {

// The system databases the environment check opens, each with the kind of its tables.
std::vector<std::pair<QString, DbSchema::DbKind>> CheckedSystemDatabases() {
    std::vector<std::pair<QString, DbSchema::DbKind>> databases;
    for (const QString& name : SystemDatabaseNames()) {
        const QString lower = name.toLower();
        const DbSchema::DbKind kind =
            lower == QStringLiteral("cwsys.mdb")   ? DbSchema::DbKind::System
            : lower == QStringLiteral("cwfrm.mdb") ? DbSchema::DbKind::Template
                                                   : DbSchema::DbKind::AccountSet;
        databases.emplace_back(name, kind);
    }
    return databases;
}

}  // namespace

void RegisterCoreCommands() {
    // Neither window needs an account set.
    RegisterCommandWindow(
        QStringLiteral("TfrmParams"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmParams>()); },
            .chooserRows = {},
            .prepare = {},
        });
    RegisterCommandWindow(
        QStringLiteral("TfrmQtChk"),
        {
            .create =
                [] {
                    return std::unique_ptr<QDialog>(std::make_unique<TfrmQtChk>(
                        std::make_unique<SystemQtChkLayers>(CheckedSystemDatabases())));
                },
            .chooserRows = {},
            .prepare = {},
        });
}
