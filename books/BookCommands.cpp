#include "books/BookCommands.h"

#include "books/MyScMxAndFz.h"
#include "books/MyScRjz2.h"
#include "books/MyScZz2.h"

void RegisterBookCommands() {
    RegisterDetailLedgerWindow();
    RegisterGeneralLedgerWindow();
    RegisterJournalWindow();
}
