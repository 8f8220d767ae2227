#include "reports/ReportCommands.h"

#include "reports/design/MyJcBb.h"

void RegisterReportCommands() {
    RegisterJcBbWindow();
}
