#include "books/BookCommands.h"

#include "books/ledgers/MyScMxAndFz.h"
#include "books/ledgers/MyScRjz2.h"
#include "books/ledgers/MyScZz2.h"

void RegisterBookCommands() {
    RegisterDetailLedgerWindow();
    RegisterGeneralLedgerWindow();
    RegisterJournalWindow();
}
