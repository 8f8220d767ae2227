#include "core/app/ZtChooser.h"

#include <QComboBox>
#include <QListWidget>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"

namespace {

// Opens the sets into `qry` and hands each name to `add`; the result of the fill routines.
template <typename AddItem>
bool FillZt(std::unique_ptr<DbQuery>& qry, bool includePaused, AddItem add) {
    if (!OpenQuery(qry, QStringLiteral("cwSys.mdb"), ZtListSql(includePaused))) {
        // A system database that cannot be read is not "no account set".
        ShowError(DbFailureText(QStringLiteral("无法读取系统数据库 cwSys.mdb 中的账套表！"),
                                qry ? qry->ErrorText() : QString()));
        return false;
    }
    if (qry->RecordCount() <= 0) {
        ShowInformation(NoAccountSetText(includePaused));
        return false;
    }
    for (qry->First(); !qry->Eof(); qry->Next()) {
        add(qry->AsString(QStringLiteral("mc")));
    }
    return true;
}

}  // namespace

bool FillZtComboBox(std::unique_ptr<DbQuery>& qry, QComboBox* combo, bool includePaused) {
    combo->clear();
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    const bool listed =
        FillZt(qry, includePaused, [combo](const QString& name) { combo->addItem(name); });
    combo->setCurrentIndex(-1);  // nothing chosen until the operator picks a set
    return listed;
}

bool FillZtListBox(std::unique_ptr<DbQuery>& qry, QListWidget* list, bool includePaused) {
    list->clear();
    return FillZt(qry, includePaused, [list](const QString& name) { list->addItem(name); });
}

bool FillZtCheckListBox(std::unique_ptr<DbQuery>& qry, QListWidget* list, bool includePaused) {
    list->clear();
    return FillZt(qry, includePaused, [list](const QString& name) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    });
}
