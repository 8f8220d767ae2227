#include "core/app/FreePickers.h"

#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"

void FreePickers() {
    FreeSelectKm2();
    FreeSelect2();
}

void FreePickersAndLists() {
    FreePickers();
    CloseQuery(SelectKm2State().qry);
    CloseQuery(Select2State().qry);
}
