#pragma once
// An account set made the way the operator makes one: from a shipped accounting system (a chart
// template of cwFrm.mdb), created and registered in cwSys.mdb by CreateZt.  For window tests that
// need a full chart rather than the small shared test set.
//
// Header only: a test executable that includes it links the accountsets library; SysDataDir must
// already hold the shipped system databases (TestSupport::CopyShippedSystemDatabases).

#include <vector>

#include <QFile>
#include <QString>

#include "accountsets/sets/ZtCreate.h"
#include "core/base/MyPubStatus.h"
#include "tests/support/TestFolders.h"

namespace TestSupport {

// Creates the set `name` (company `company`, checked by 王五) with accounting system `zdbh`,
// beginning in `beginMonth` of 2024.  The system's report-definition template is the one the
// build made (build/shipped/bbdy_zd<n>.xlsx), laid into SysDataDir as installation lays it; a
// system whose template is not built is stood in for by a copy of cwWrk.mdb.  False, with the
// reason, when the system is not shipped or the creation fails.
inline bool CreateSetFromTemplate(int zdbh, const QString& name, const QString& company,
                                  const QString& beginMonth, QString* error) {
    std::vector<ZdTemplate> systems;
    if (!ReadZdTemplates(&systems)) {
        *error = QStringLiteral("无法读取 cwFrm.mdb 的会计制度");
        return false;
    }
    const ZdTemplate* system = nullptr;
    for (const ZdTemplate& s : systems) {
        if (s.zdbh == zdbh) {
            system = &s;
        }
    }
    if (system == nullptr) {
        *error = QStringLiteral("没有会计制度 %1").arg(zdbh);
        return false;
    }
    const QString shippedTemplate = ShippedDatabase(system->bbXls.trimmed());
    QFile::remove(SysDataDir + system->bbXls.trimmed());
    if (!QFile::copy(shippedTemplate, SysDataDir + system->bbXls.trimmed())) {
        QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + system->bbXls.trimmed());
    }
    ZtAddInput input;
    input.name = name;
    input.beginYear = QStringLiteral("2024");
    input.beginMonth = beginMonth;
    input.dwmc = company;
    input.dwsh = QStringLiteral("王五");
    input.kjgs = system->kjgs.trimmed();
    input.zdEntry = QString::number(zdbh) + QStringLiteral("    ") + system->mc;
    input.zdChosen = true;
    ZtCreateResult result;
    if (!CreateZt(input, system, {}, &result)) {
        *error = result.message;
        return false;
    }
    return true;
}

}  // namespace TestSupport
