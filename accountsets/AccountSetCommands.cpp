#include "accountsets/AccountSetCommands.h"

#include <QDialog>

#include "accountsets/autovouchers/MyJcAutoPz.h"
#include "accountsets/autovouchers/MyJcAutoPz_set.h"
#include "accountsets/balances/MyJcYe2.h"
#include "accountsets/balances/MyScNcYe2.h"
#include "accountsets/chart/MyJcFz2FrmQtZT.h"
#include "accountsets/chart/MyJcFz2S.h"
#include "accountsets/chart/MyJcFz2S_set_zj.h"
#include "accountsets/chart/MyJcKjFz.h"
#include "accountsets/chart/MyJcKjFzFilt.h"
#include "accountsets/chart/MyJcKm2S.h"
#include "accountsets/descriptions/MyQtZy.h"
#include "accountsets/sets/MyBackUp.h"
#include "accountsets/sets/MyQtClrDB.h"
#include "accountsets/sets/MyScZt.h"
#include "accountsets/sets/MyZtAdd.h"
#include "accountsets/transfer/MyZTCopy.h"
#include "accountsets/upkeep/MyZTModiYM.h"
#include "accountsets/upkeep/MyZtDel.h"
#include "accountsets/upkeep/MyZtModi.h"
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
            .result = {},
        });
    RegisterCommandWindow(
        QStringLiteral("TfrmScZt"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScZt>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
    RegisterChartWindow();
    RegisterJcKm2SWindow();
    RegisterJcFz2SWindow();
    RegisterJcFz2FrmQtZTWindow();
    RegisterJcKjFzFiltWindow();
    RegisterAutoPzWindow();
    RegisterJcAutoPzSetWindow();
    RegisterJcYe2Window();
    RegisterScNcYe2Window();
    RegisterQtZyWindow();
    RegisterCardGridWindow();
    RegisterBackUpWindow();
    RegisterQtClrDbWindow();
    RegisterZtDelWindow();
    RegisterZTModiYMWindow();
    RegisterZtModiWindow();
    RegisterZTCopyWindow();
}
