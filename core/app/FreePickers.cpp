#include "core/app/FreePickers.h"

#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"

void FreePickers() {
    delete frmSelectKm2;
    frmSelectKm2 = nullptr;
    delete frmSelect2;
    frmSelect2 = nullptr;
}

void FreePickersAndLists() {
    FreePickers();
    CloseQuery(SelectKm2.qry);
    CloseQuery(Select2.qry);
}
