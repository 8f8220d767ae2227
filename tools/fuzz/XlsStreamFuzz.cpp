// Fuzzes the legacy .xls reader's records: the input is a workbook stream (BIFF records), put
// into a sound compound file, so that every mutation reaches the records, the shared strings
// and their CONTINUE records, the formats and the cells.

#include <cstddef>
#include <cstdint>

#include "tests/support/XlsFixtures.h"
#include "tools/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray stream(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Xlsx::XlsFile book;
    Xlsx::WorkbookError error;
    if (book.Open(Fuzz::WriteInput(TestSupport::CompoundFileWith(stream), "in.xls"), &error)) {
        Fuzz::Walk(book);
    }
    return 0;
}
