#include "accountsets/AccountSetCommands.h"

#include <QDialog>

#include "accountsets/MyBackUp.h"
#include "accountsets/MyJcAutoPz.h"
#include "accountsets/MyJcFz2S_set_zj.h"
#include "accountsets/MyJcKjFz.h"
#include "accountsets/MyJcYe2.h"
#include "accountsets/MyQtClrDB.h"
#include "accountsets/MyQtZy.h"
#include "accountsets/MyScZt.h"
#include "accountsets/MyZtAdd.h"
#include "core/app/CommandRegistry.h"

void RegisterAccountSetCommands() {
    // Neither window needs an account set to open: the wizard creates the first one, and the
    // status view shows its own message when there is none.
    RegisterCommandWindow(
        QStringLiteral("TfrmZtAdd"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmZtAdd>()); },
            .chooserRows = {},
            .prepare = {},
        });
    RegisterCommandWindow(
        QStringLiteral("TfrmScZt"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScZt>()); },
            .chooserRows = {},
            .prepare = {},
        });
    RegisterChartWindow();
    RegisterAutoPzWindow();
    RegisterJcYe2Window();
    RegisterQtZyWindow();
    RegisterCardGridWindow();
    RegisterBackUpWindow();
    RegisterQtClrDbWindow();
}
