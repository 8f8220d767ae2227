#pragma once
// Workbook fixtures for tests: packages written from XML text (so a test shows exactly what a
// foreign program's file holds), the parts of a saved package to compare, and a folder made
// read-only for the duration of a scope, even for a test run by root.

#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Part names of a package in the order it stores them.
QStringList PackagePartNames(const QString& path);
// The uncompressed bytes of one part, and its compressed bytes as stored (empty when missing).
QByteArray PackagePart(const QString& path, const QString& part);
QByteArray PackagePartRaw(const QString& path, const QString& part);

// Puts `value` into the field at `offset` of the local header and of the central directory's
// entry of the part `name` in the package `zip` (offsets of the local header; the directory's
// lie 2 further on): 14 the CRC-32, 22 the unpacked size.
void SetEntryField(QByteArray* zip, const QByteArray& name, int offset, std::uint32_t value);

// Writes a zip package of the given parts (name -> content), deflated (or `stored`), in this
// order.
bool WritePackage(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts,
                  bool stored = false);

// A part of a package made of `head`, `body` repeated `repeat` times, and `tail`.
struct RepeatedEntry {
    QString name;
    QByteArray head;
    QByteArray body;
    qint64 repeat = 0;
    QByteArray tail;
};
// Writes a zip package of such parts, deflated without ever building their whole text: a part
// of gigabytes (under 4 GiB) takes a few kilobytes of file and a moment.  With
// `claimedSizeFactor` below 1 every part with a repeated body claims only that share of its real
// size.
bool WriteRepeatedPackage(const QString& path, const std::vector<RepeatedEntry>& parts,
                          double claimedSizeFactor = 1);

// The parts of a one-sheet .xlsx around `sheet` (its own part, "xl/worksheets/sheet1.xml", is
// left to the caller): content types, relationships and the workbook.
std::vector<std::pair<QString, QByteArray>> OneSheetPackageParts();

// A worksheet part holding `sheetData` (its rows), without a declaration.
QByteArray SheetPartOf(const QByteArray& sheetData);
// A styles part whose cell format 1 shows a date ("yyyy-mm-dd"), format 0 the General number.
QByteArray DateStylesPart();

// The parts of a one-sheet .xlsx whose sheet "S" is the part `sheet` (its whole text, bytes as
// they are), with the shared strings `strings` and the styles `styles` (whole parts too) when
// they are given, related and typed as a spreadsheet program writes them.
std::vector<std::pair<QString, QByteArray>> OneSheetBookParts(const QByteArray& sheet,
                                                              const QByteArray& strings = {},
                                                              const QByteArray& styles = {});

// A small .xlsx as another program writes it: a namespace prefix on the sheet, shared, rich
// and inline strings, a boolean, an error, cells and a row without a reference, a shared
// formula, a formula with a text result, a style-only cell, a calculation chain.  Sheets:
// "数据" and "Other".  Returns `path`.
QString WriteForeignWorkbook(const QString& path);

// A year of `lines` voucher lines as the program's voucher list exports them (NewWorkbook,
// streamed, its texts inline in their cells), in ten columns of what an import reads: 年, 月,
// 日, 凭证号, 摘要 (one of its own on every line, 15 to 17 characters), 会计科目代码 (as text),
// 辅助科目名称, 借方金额, 贷方金额 (both written, one of them 0) and 制单人, under a heading row:
// every line ten cells, four of them texts.  False, with the reason in `*error`, when it cannot
// be written.
bool WriteVoucherLines(const QString& path, int lines, QString* error);

// Makes `folder` read-only while it lives.  When the test runs as root, the thread also gives
// up its right to ignore file permissions (CAP_DAC_OVERRIDE), so the folder is read-only for
// the code under test too; both come back at the end of the scope.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString folder_;
    bool droppedCapability_ = false;
};

}  // namespace TestSupport
