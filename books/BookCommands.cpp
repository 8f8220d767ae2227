#include "books/BookCommands.h"

#include "books/MyScMxAndFz.h"

void RegisterBookCommands() {
    RegisterDetailLedgerWindow();
}
