/*
 * Calls each window's own registration function in turn; a further command window needs its call
 * added here.
 */
#include "reports/ReportCommands.h"

#include "reports/design/MyJcBb.h"
#include "reports/output/MyQtBB.h"
#include "reports/output/MyQtXls.h"
#include "reports/output/MyScBb.h"
#include "reports/periodend/MyPzQm.h"

void RegisterReportCommands() {
    RegisterJcBbWindow();
    RegisterPzQmWindow();
    RegisterQtBBWindow();
    RegisterScBbWindow();
    RegisterQtXlsWindow();
}
