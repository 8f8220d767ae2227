// Fuzzes the legacy .xls reader with whole files: the compound file's header, allocation
// tables, directory and sectors are mutated and cut along with the workbook stream.

#include <cstddef>
#include <cstdint>

#include "tools/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Xlsx::XlsFile book;
    Xlsx::WorkbookError error;
    if (book.Open(Fuzz::WriteInput(bytes, "in.xls"), &error)) {
        Fuzz::Walk(book);
    }
    return 0;
}
