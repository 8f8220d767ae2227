#pragma once
// The texts of a legacy BIFF5 workbook (Excel 5.0 and 95, XlsFile): sheet names, cells and
// number formats are bytes in the code page the workbook's CODEPAGE record names (1252 when it
// names none, as spreadsheet programs take it), decoded by the system's converter for that code
// page ("CP1251", "CP950", "CP932"...; Apple Roman for 10000 and 32768, 1252 for 32769, UTF-8 for
// 65001).  A code page the system has no converter for is not read, nor are bytes that are not
// of the code page: read as Latin-1 a Cyrillic account name or a traditional Chinese summary
// would give other letters without a word.  Internal to the workbook layer.

#include <QByteArrayView>
#include <QString>

namespace Xlsx {

class CodePageText {
public:
    CodePageText();
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    // Decodes the bytes of the code page `codePage` from now on.  False, the code page before
    // kept, when the system has no converter for it (UTF-16, 1200, is none of one-byte texts).
    bool Choose(int codePage);
    int CodePage() const { return codePage_; }
    // The text of `bytes` into `*out`.  False when they are not of the code page (a byte it does
    // not have, a character cut short); `*out` then holds nothing to use.
    bool Decode(QByteArrayView bytes, QString* out);

private:
    void Close();

    void* cd_;  // iconv_t
    int codePage_ = 0;
};

}  // namespace Xlsx
