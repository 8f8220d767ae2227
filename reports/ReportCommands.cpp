#include "reports/ReportCommands.h"

#include "reports/periodend/MyPzQm.h"

void RegisterReportCommands() {
    RegisterPzQmWindow();
}
