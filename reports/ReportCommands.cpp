#include "reports/ReportCommands.h"

#include "reports/design/MyJcBb.h"
#include "reports/periodend/MyPzQm.h"

void RegisterReportCommands() {
    RegisterJcBbWindow();
    RegisterPzQmWindow();
}
