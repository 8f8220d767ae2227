#pragma once
// How much of a workbook the readers take in.  A workbook file is outside input: its sizes,
// counts and row numbers are claims, and a small file may claim (or unpack to) gigabytes.  The
// readers hold every workbook to these limits, whatever it claims, and refuse one beyond them
// with a message; they are far above what a bookkeeper's import, template or report holds (a
// year of a million voucher lines of ten columns fits), and low enough that reading never
// takes more memory than the machine of a bookkeeper has.

#include <cstdint>

namespace Xlsx {

// All the parts of one .xlsx package that a reader unpacks, taken together (by the sizes they
// claim, each checked against its compressed data): a sheet of 1,048,576 rows of ten amounts
// is about 400 MB of XML.  A package file larger than this is refused as well.
constexpr std::uint64_t kMaxUnpackedTotal = std::uint64_t{512} << 20;
// The entries of one .xlsx package, as its central directory claims them and as it holds them
// whatever it claims.  A workbook has a few dozen parts, and one of the 3,000 sheets of a
// detail-ledger export, with what a spreadsheet program adds to each sheet, some thousands; each
// entry listed takes a few hundred bytes of index however little it holds, so a package that
// lists more is refused before the entries are indexed, and a save never writes more.
constexpr std::uint64_t kMaxPackageEntries = 20'000;
// The memory XlsxFile takes for one workbook (templates and reports are read and patched as
// trees): the package file as read, and the trees of the parts it reads with what indexes them
// (the sheets' rows and cells, the shared strings as texts).  Each part is counted before
// anything of it is kept, as an upper bound of what the process takes for it, so that opening
// and reading a workbook never takes more: about 200,000 cells as a spreadsheet program
// writes them.
constexpr std::uint64_t kMaxXlsxFileMemory = std::uint64_t{160} << 20;
// The trees XlsxReader builds (relationships and the workbook part; it streams the styles, the
// shared strings and the sheets).
constexpr std::uint64_t kMaxReaderTreeMemory = std::uint64_t{64} << 20;
// What an import reader (XlsxReader, XlsFile) keeps of one workbook's values, counted as it
// reads (ImportBudget, CellStore.h) before it allocates: the cells at 16 bytes, the texts at two
// bytes a character and four for their place (the sheets' own and the shared strings a cell
// uses), the date kinds of the styles, each sheet's empty store, and while they are held the
// text being read and a sort's scratch.  A file holds its texts as UTF-8, packed, so without
// it a file of a megabyte could make the reader keep a gigabyte.  A year of a million voucher
// lines in ten columns as the voucher list exports them, four of them texts with a summary of
// 15 to 19 characters of its own on every line (WriteVoucherLines), keeps 221 MiB: 153 MiB of
// cells and 68 MiB of texts.  256 MiB holds it with room for summaries some 17 characters
// longer on every line; about where such a sheet's XML reaches kMaxUnpackedTotal too.  The
// process takes this and what the reader holds beside it: a tag or text of the scanner (at
// most 64 MiB), and for an .xls the file and its workbook stream, one after the other.
constexpr std::uint64_t kMaxImportMemory = std::uint64_t{256} << 20;
// The cells of one workbook, all sheets together (a cell holding only a style counts), and the
// shared strings: ten columns of every row a sheet has (10,485,760), so that a million rows of
// ten columns fit with their heading.
constexpr std::uint64_t kMaxCells = std::uint64_t{10} << 20;
// A legacy .xls file, read whole.
constexpr std::uint64_t kMaxXlsFile = std::uint64_t{512} << 20;
// What the check that a part is XML (WellFormedXml.h) holds at once: the names of the elements
// open, four bytes more each, and the names of the attributes of the tag being read, sixteen
// bytes more each.  A workbook's parts nest some ten elements deep and give a tag a few dozen
// attributes; elements nested a million deep, or a tag of a million attributes, are refused
// here, before what they would take.
constexpr std::uint64_t kMaxXmlNamesHeld = std::uint64_t{1} << 20;

}  // namespace Xlsx
