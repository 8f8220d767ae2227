#pragma once
// What XlsxFile (XlsxFile.h) keeps of an opened workbook, shared by the units that handle its
// parts: XlsxFile.cpp the package (opening; its part names resolve through ZipEntry.h),
// XlsxFileSave.cpp saving it (a new package written a part at a time, the untouched parts copied as
// stored), XlsxFileSheets.cpp the sheets and the shared strings (loading and reading cells, merges,
// sizes, page setup), XlsxFileStyles.cpp the styles part (cell looks and what a number shows),
// XlsxFileEdit.cpp the patching (cells, columns, rows, the workbook part's flags).  Internal to the
// workbook layer.

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

#include "core/workbook/SheetXml.h"
#include "core/workbook/XlsxFile.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

namespace Detail {

constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
// A sheet keeps the text of a value in its element rather than in a node of its own: a third
// less memory for a large sheet, and the same text when it is read or saved.
constexpr unsigned kSheetParseFlags = kParseFlags | pugi::parse_embed_pcdata;

// What a part takes once read (TreeCost, ZipEntry.h), measured against what a process takes
// for such parts.  A sheet: its tree, and for each element the index of its row (a map entry
// and the row's cells, 104 bytes) or of its cell (a place in the row's cells, 32 bytes with the
// room it grows into), and the number a row or cell without one is given (an attribute and its
// text in the tree's pages, 72 bytes): 176 bytes more.
inline constexpr TreeCost kSheetCost{1, kTreeCost.perElement + 176, kTreeCost.perText,
                                     kTreeCost.perEquals};
// The shared strings: their tree, and the texts it leaves (as UTF-16, two bytes for each byte
// of the part, and for each element a share of an item's 96 bytes of string and place).
inline constexpr TreeCost kStringsCost{1 + 2, kTreeCost.perElement + 96, kTreeCost.perText,
                                       kTreeCost.perEquals};
// The styles: their tree, and the number formats (as UTF-16), fonts, borders and cell formats
// they leave (128 bytes for each element).  The tree SetRowFontColor adds formats to is a
// tree of its own (kTreeCost).
inline constexpr TreeCost kStylesCost{1 + 2, kTreeCost.perElement + 128, kTreeCost.perText,
                                      kTreeCost.perEquals};

// What reading takes beyond what it counts, whatever the workbook: the state of unpacking, the
// pieces read and written, the code that runs (a process measures it all, about 150 KB).  What
// the workbook may take keeps this room.
inline constexpr std::uint64_t kReadingReserve = std::uint64_t{1} << 20;

inline constexpr char kCalcChainType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";

// ---- names of elements whatever their namespace prefix

inline const char* LocalName(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool Is(const pugi::xml_node& n, const char* local) {
    return n.type() == pugi::node_element && std::strcmp(LocalName(n), local) == 0;
}

inline pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (Is(c, local)) {
            return c;
        }
    }
    return {};
}

inline std::string Prefix(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, static_cast<size_t>(colon - name + 1)) : std::string();
}

inline std::string Qualified(const pugi::xml_node& like, const char* local) {
    return Prefix(like) + local;
}

// A yes-or-no attribute of `n`, read as LibreOffice reads it (ReadBooleanAttribute: "1" and
// "true" yes, "yes" and "TRUE" no), or `absent` when it has none.  Every yes-or-no attribute
// XlsxFile reads is read here (pugixml's as_bool took "yes" by its first letter: a row's
// customFormat="yes" gave a new cell the row's date format where LibreOffice gives none).
inline bool BoolAttribute(const pugi::xml_node& n, const char* name, bool absent) {
    const pugi::xml_attribute a = n.attribute(name);
    return a ? ReadBooleanAttribute(a.value()) : absent;
}

// Sets an attribute, creating it when missing.
inline void SetAttr(pugi::xml_node n, const char* name, const char* value) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) {
        a = n.append_attribute(name);
    }
    a.set_value(value);
}

// The whole text of an element: every piece of character data and CDATA it holds, in order, as
// the import reader takes it (a comment or an instruction between pieces is passed over, so
// "<v>12<!--x-->34</v>" is 1234).  A sheet's tree keeps the first piece in the element itself
// (parse_embed_pcdata).
inline QString Text(const pugi::xml_node& n) {
    const char* first = n.type() == pugi::node_element ? n.value() : "";
    std::string more;  // the pieces after the first: a value has one as a rule
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) {
            continue;
        }
        if (*first == 0) {
            first = c.value();
        } else {
            more += c.value();
        }
    }
    return more.empty() ? QString::fromUtf8(first) : QString::fromUtf8(first + more);
}

// Gives an element `text` as its whole text: the pieces it held go (Text would read them after
// the new one).
inline void SetText(pugi::xml_node n, const char* text) {
    for (pugi::xml_node c = n.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            n.remove_child(c);
        }
        c = next;
    }
    n.text().set(text);  // the piece a sheet's tree keeps in the element, when it has one
}

struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) {
            zip_discard(z);
        }
    }
};

// ---- ranges, columns and inherited styles of a sheet (XlsxFileSheets.cpp)

// A range reference ("B2:A1", or one cell "B2") as a range with its corners in order; false when
// it is none.
bool ParseRange(const QString& ref, CellRange* range);

// The <col> entry of a sheet that covers column `col`, or a null node.  The entries of a valid
// sheet never overlap, so the first that covers the column is the only one.
pugi::xml_node ColumnEntry(const pugi::xml_node& root, int col);

// The style an empty cell shows and a new cell takes: its row's when the row has a format of its
// own (no "s" there means style 0), else its column's.
int InheritedStyle(const pugi::xml_node& root, const pugi::xml_node& row, int col);

}  // namespace Detail

// The cells of a row by column: a sorted vector, a sixth of the memory of a map for the rows
// of a large sheet; cells come in column order as a rule, so building it mostly appends.
class CellIndex {
public:
    using Entry = std::pair<int, pugi::xml_node>;
    using const_iterator = std::vector<Entry>::const_iterator;

    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    std::vector<Entry>::const_reverse_iterator rbegin() const { return cells_.rbegin(); }
    bool empty() const { return cells_.empty(); }
    const_iterator find(int col) const {
        const auto it = lower_bound(col);
        return it != cells_.end() && it->first == col ? it : cells_.end();
    }
    const_iterator upper_bound(int col) const {
        return std::upper_bound(cells_.begin(), cells_.end(), col,
                                [](int c, const Entry& e) { return c < e.first; });
    }
    pugi::xml_node& operator[](int col) {
        if (cells_.empty() || cells_.back().first < col) {
            return cells_.emplace_back(col, pugi::xml_node()).second;
        }
        auto it = lower_bound(col);
        if (it == cells_.end() || it->first != col) {
            it = cells_.insert(it, Entry(col, pugi::xml_node()));
        }
        return it->second;
    }
    void erase(int col) {
        const auto it = lower_bound(col);
        if (it != cells_.end() && it->first == col) {
            cells_.erase(it);
        }
    }

private:
    std::vector<Entry>::iterator lower_bound(int col) {
        return std::lower_bound(cells_.begin(), cells_.end(), col,
                                [](const Entry& e, int c) { return e.first < c; });
    }
    const_iterator lower_bound(int col) const {
        return std::lower_bound(cells_.begin(), cells_.end(), col,
                                [](const Entry& e, int c) { return e.first < c; });
    }
    std::vector<Entry> cells_;
};

struct XlsxFile::Sheet {
    QString name;
    QString part;
    QString rId;
    bool loaded = false;
    bool modified = false;
    // Why it cannot be read, once it was refused: it is not read again.
    QString refusal;
    pugi::xml_document doc;
    pugi::xml_node root;
    pugi::xml_node sheetData;
    struct Row {
        pugi::xml_node node;
        CellIndex cells;
    };
    std::map<int, Row> rows;
};

struct FontInfo {
    QString name;
    double size = 0;
    bool bold = false;
    std::uint32_t color = 0;
};

struct CellXf {
    int numFmtId = 0;
    int fontId = 0;
    int borderId = 0;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
};

struct XlsxFile::Package {
    QByteArray bytes;  // the package as read
    std::unique_ptr<zip_t, Detail::ZipCloser> zip;
    QString workbookPart;
    pugi::xml_document workbook;
    bool workbookModified = false;
    pugi::xml_document workbookRels;
    bool workbookRelsModified = false;
    pugi::xml_document contentTypes;
    bool contentTypesModified = false;
    std::set<QString> removedParts;
    std::vector<std::unique_ptr<Sheet>> sheets;
    bool forceRecalc = false;

    bool stringsLoaded = false;
    QString stringsFailure;  // why they cannot be read, once that is known
    std::vector<QString> sharedStrings;
    QString stringsPart;
    bool stylesLoaded = false;
    QString stylesFailure;  // why they cannot be read, once that is known
    QString stylesPart;
    std::vector<CellXf> xfs;
    std::vector<FontInfo> fonts;
    std::vector<std::uint8_t> borders;
    std::map<int, QString> numFmts;
    std::vector<std::uint8_t> xfDateKinds;  // DateFormatKind of each cell format
    bool date1904 = false;                  // the workbook counts days from 1904
    // The styles part as a tree, parsed when a style is added (SetRowFontColor), and the cell
    // formats made so far: (format, colour) -> the format with that font colour.
    pugi::xml_document stylesDoc;
    bool stylesDocLoaded = false;
    bool stylesModified = false;
    std::map<std::pair<int, std::uint32_t>, int> recoloured;

    mutable QString damage;  // why the last part could not be read, when it is damaged
    // What the package file and the trees may still take (kMaxXlsxFileMemory): each part read
    // takes its share, counted as it is unpacked, and one that does not fit is refused then.
    mutable std::uint64_t treeBudget = kMaxXlsxFileMemory;

    bool ParseXml(const QString& part, pugi::xml_document* doc,
                  unsigned flags = Detail::kParseFlags, const TreeCost& cost = kTreeCost) const {
        damage.clear();
        return ParseEntry(zip.get(), static_cast<std::uint64_t>(bytes.size()), part, doc, flags,
                          cost, &treeBudget, &damage);
    }
};

}  // namespace Xlsx
