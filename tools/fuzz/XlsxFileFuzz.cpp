// Fuzzes both .xlsx readers (XlsxReader, XlsxFile with a patch and a save) with whole packages:
// the zip's headers, sizes and compressed data are mutated and cut.

#include <cstddef>
#include <cstdint>

#include "core/workbook/XlsxReader.h"
#include "tools/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = Fuzz::WriteInput(bytes, "in.xlsx");
    Xlsx::XlsxReader reader;
    Xlsx::WorkbookError error;
    if (reader.Open(path, &error)) {
        Fuzz::Walk(reader);
    }
    Fuzz::ExerciseXlsxFile(path);
    return 0;
}
