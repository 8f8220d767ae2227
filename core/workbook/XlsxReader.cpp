#include "core/workbook/XlsxReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>
#include <zip.h>

#include <QFile>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr size_t kMaxToken = 64 * 1024 * 1024;  // one tag or one text: far above any cell
// cell formats and number formats: a workbook of a spreadsheet program has at most 65,490
constexpr size_t kMaxStyles = 1000000;

struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) {
            zip_discard(z);
        }
    }
};

std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Appends XML text with its character and entity references resolved.
void AppendDecoded(std::string_view raw, std::string* out) {
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&') {
            out->push_back(c);
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) {
            out->push_back(c);
            continue;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        char32_t code = 0;
        if (ref == "lt")
            code = '<';
        else if (ref == "gt")
            code = '>';
        else if (ref == "amp")
            code = '&';
        else if (ref == "quot")
            code = '"';
        else if (ref == "apos")
            code = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            for (size_t k = hex ? 2 : 1; k < ref.size() && code <= 0x10FFFF; ++k) {
                const char d = ref[k];
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0) {
                    code = 0;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
            }
        }
        if (code == 0 || code > 0x10FFFF) {
            out->push_back(c);
            continue;
        }
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (code >> 6)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (code >> 12)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (code >> 18)));
            out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        i = semi;
    }
}

// "_x000D_" escapes of characters XML cannot carry; "_x005F_" escapes a literal "_".
QString DecodeEscapes(const QString& text) {
    if (!text.contains(QStringLiteral("_x"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A pull scanner of one part: tags and texts, read from the package a piece at a time.
class XmlStream {
public:
    enum class Token { Start, End, Empty, Text, Done, Broken };

    // `size` is what the part claims to unpack to: reading more is a broken part.
    XmlStream(zip_file_t* file, std::uint64_t size) : file_(file), size_(size) {}
    ~XmlStream() {
        if (file_) {
            zip_fclose(file_);
        }
    }
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // The next tag or text; the views below stay valid until the following call.
    Token Next() {
        // the views of the last token may point into memory a refill frees
        name_ = {};
        text_ = {};
        attrs_.clear();
        for (;;) {
            if (pos_ >= buf_.size() && !Fill()) {
                return eof_ && !broken_ ? Token::Done : Token::Broken;
            }
            if (buf_[pos_] != '<') {
                size_t lt = 0;
                if (!Find(pos_, "<", &lt)) {
                    if (broken_) {
                        return Token::Broken;
                    }
                    lt = buf_.size();  // text at the end of the part
                }
                text_ = std::string_view(buf_).substr(pos_, lt - pos_);
                pos_ = lt;
                return Token::Text;
            }
            const std::string_view rest = std::string_view(buf_).substr(pos_);
            if (rest.size() < 9 && !eof_) {
                if (!Fill() && broken_) {
                    return Token::Broken;
                }
                continue;
            }
            if (rest.rfind("<!--", 0) == 0 || rest.rfind("<?", 0) == 0) {
                size_t end = 0;
                const bool comment = rest[1] == '!';
                if (!Find(pos_, comment ? "-->" : "?>", &end)) {
                    return Token::Broken;
                }
                pos_ = end + (comment ? 3 : 2);
                continue;
            }
            if (rest.rfind("<![CDATA[", 0) == 0) {
                size_t end = 0;
                if (!Find(pos_, "]]>", &end)) {
                    return Token::Broken;
                }
                cdata_ = true;
                text_ = std::string_view(buf_).substr(pos_ + 9, end - pos_ - 9);
                pos_ = end + 3;
                return Token::Text;
            }
            if (rest.rfind("<!", 0) == 0) {
                return Token::Broken;  // a document type declaration: no workbook has one
            }
            return Tag();
        }
    }

    std::string_view Name() const { return name_; }
    std::string_view Text() const { return text_; }
    bool TextIsCdata() const { return cdata_; }
    // The raw value of an attribute of the last tag (by its local name), or an empty view.
    bool Attr(std::string_view local, std::string_view* value) const {
        for (const auto& [n, v] : attrs_) {
            if (LocalName(n) == local) {
                *value = v;
                return true;
            }
        }
        return false;
    }

private:
    Token Tag() {
        // the end of the tag: the first ">" outside quotes
        size_t i = pos_ + 1;
        char quote = 0;
        for (;;) {
            if (i >= buf_.size()) {
                const size_t offset = i - pos_;
                if (!Fill()) {
                    return Token::Broken;
                }
                i = pos_ + offset;
                continue;
            }
            const char c = buf_[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++i;
        }
        const std::string_view tag = std::string_view(buf_).substr(pos_ + 1, i - pos_ - 1);
        pos_ = i + 1;
        cdata_ = false;
        attrs_.clear();
        if (!tag.empty() && tag[0] == '/') {
            name_ = Trim(tag.substr(1));
            return Token::End;
        }
        const bool empty = !tag.empty() && tag.back() == '/';
        std::string_view body = empty ? tag.substr(0, tag.size() - 1) : tag;
        size_t k = 0;
        while (k < body.size() && !IsSpace(body[k])) {
            ++k;
        }
        name_ = body.substr(0, k);
        while (k < body.size()) {
            while (k < body.size() && IsSpace(body[k])) {
                ++k;
            }
            const size_t nameStart = k;
            while (k < body.size() && body[k] != '=' && !IsSpace(body[k])) {
                ++k;
            }
            const std::string_view attrName = body.substr(nameStart, k - nameStart);
            while (k < body.size() && (IsSpace(body[k]) || body[k] == '=')) {
                ++k;
            }
            if (k >= body.size() || (body[k] != '"' && body[k] != '\'')) {
                break;
            }
            const char q = body[k];
            const size_t close = body.find(q, k + 1);
            if (close == std::string_view::npos) {
                return Token::Broken;
            }
            attrs_.emplace_back(attrName, body.substr(k + 1, close - k - 1));
            k = close + 1;
        }
        if (name_.empty()) {
            return Token::Broken;
        }
        return empty ? Token::Empty : Token::Start;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && IsSpace(s.back())) {
            s.remove_suffix(1);
        }
        return s;
    }

    // Finds `what` at or after `from`, reading more as needed; false at the end of the part.
    bool Find(size_t from, const char* what, size_t* at) {
        const size_t len = std::strlen(what);
        size_t searchFrom = from;
        for (;;) {
            const size_t found = buf_.find(what, searchFrom);
            if (found != std::string::npos) {
                *at = found;
                return true;
            }
            // what was searched need not be searched again, but for a match that a new piece
            // completes
            const size_t tail = buf_.size() >= len ? buf_.size() - len + 1 : 0;
            const size_t searched = std::max(tail, from) - pos_;
            if (!Fill()) {
                return false;
            }
            searchFrom = pos_ + searched;
        }
    }

    // Drops what was read and appends the next piece; false at the end or on an error.  The
    // views into the buffer end here.
    bool Fill() {
        if (eof_ || broken_) {
            return false;
        }
        buf_.erase(0, pos_);
        pos_ = 0;
        if (buf_.size() > kMaxToken) {
            broken_ = true;
            return false;
        }
        const size_t old = buf_.size();
        buf_.resize(old + kChunk);
        const zip_int64_t got = zip_fread(file_, buf_.data() + old, kChunk);
        if (got < 0) {
            broken_ = true;
            buf_.resize(old);
            return false;
        }
        buf_.resize(old + static_cast<size_t>(got));
        read_ += static_cast<std::uint64_t>(got);
        if (read_ > size_) {
            broken_ = true;
            return false;
        }
        if (got == 0) {
            eof_ = true;
            return false;
        }
        return true;
    }

    zip_file_t* file_;
    std::uint64_t size_;
    std::uint64_t read_ = 0;
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;
    bool broken_ = false;
    bool cdata_ = false;
    std::string_view name_;
    std::string_view text_;
    std::vector<std::pair<std::string_view, std::string_view>> attrs_;
};

// Opens a part for scanning after its size was checked; the reason in `*why` when it cannot.
std::unique_ptr<XmlStream> OpenPart(zip_t* zip, const QString& part, QString* why) {
    const QByteArray name = part.toUtf8();
    zip_uint64_t size = 0;
    const QString implausible = PlausibleEntrySize(zip, name.constData(), &size);
    if (!implausible.isEmpty()) {
        *why = implausible;
        return nullptr;
    }
    zip_file_t* file = zip_fopen(zip, name.constData(), 0);
    if (!file) {
        *why = QStringLiteral("部件“%1”无法读取").arg(part);
        return nullptr;
    }
    return std::make_unique<XmlStream>(file, size);
}

QString ResolveTarget(const QString& sourcePart, const QString& target) {
    if (target.startsWith(u'/')) {
        return target.mid(1);
    }
    QStringList parts = sourcePart.split(u'/');
    parts.removeLast();
    for (const QString& piece : target.split(u'/')) {
        if (piece == QStringLiteral("..")) {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (piece != QStringLiteral(".") && !piece.isEmpty()) {
            parts << piece;
        }
    }
    return parts.join(u'/');
}

QString RelsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

const char* Local(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && std::strcmp(Local(c), local) == 0) {
            return c;
        }
    }
    return {};
}

bool ParseUInt(std::string_view s, unsigned long long* out) {
    while (!s.empty() && (s.front() == ' ' || s.back() == ' ')) {
        s = s.front() == ' ' ? s.substr(1) : s.substr(0, s.size() - 1);
    }
    if (s.empty() || s.size() > 19) {
        return false;
    }
    unsigned long long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    *out = v;
    return true;
}

// A cell reference split into its column and row, however large; false when it is not one.
bool SplitRef(std::string_view ref, unsigned long long* row, unsigned long long* col) {
    size_t i = 0;
    if (i < ref.size() && ref[i] == '$') {
        ++i;
    }
    unsigned long long c = 0;
    const size_t letters = i;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && i - letters < 8) {
        c = c * 26 +
            static_cast<unsigned>(std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        ++i;
    }
    if (i == letters) {
        return false;
    }
    if (i < ref.size() && ref[i] == '$') {
        ++i;
    }
    unsigned long long r = 0;
    if (!ParseUInt(ref.substr(i), &r)) {
        return false;
    }
    *row = r;
    *col = c;
    return true;
}

}  // namespace

bool XlsxReader::Open(const QString& path, QString* error) {
    names_.clear();
    sheets_.clear();
    shared_ = {};
    date1904_ = false;
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        names_.clear();
        sheets_.clear();
        shared_ = {};
        return false;
    };
    const QString notWorkbook = QStringLiteral("文件“%1”不是 Excel 工作簿（.xlsx）").arg(path);
    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr));
    if (!zip) {
        return fail(QFile::exists(path) ? notWorkbook : QStringLiteral("文件“%1”不存在").arg(path));
    }
    QString why;
    std::uint64_t treeBudget = kMaxReaderTreeMemory;
    auto parse = [&](const QString& part, pugi::xml_document* doc) {
        why.clear();
        return ParseEntry(zip.get(), part, doc, pugi::parse_default, &treeBudget, &why);
    };
    auto failPart = [&]() {
        return fail(why.isEmpty() ? notWorkbook : QStringLiteral("“%1”：%2").arg(path, why));
    };

    pugi::xml_document rootRels;
    if (!parse(QStringLiteral("_rels/.rels"), &rootRels)) {
        return failPart();
    }
    QString workbookPart;
    for (pugi::xml_node r = Child(rootRels, "Relationships").first_child(); r;
         r = r.next_sibling()) {
        if (QString::fromUtf8(r.attribute("Type").value())
                .endsWith(QStringLiteral("/officeDocument"))) {
            workbookPart =
                ResolveTarget(QString(), QString::fromUtf8(r.attribute("Target").value()));
        }
    }
    pugi::xml_document workbook;
    pugi::xml_document workbookRels;
    if (workbookPart.isEmpty() || !parse(workbookPart, &workbook) ||
        !parse(RelsPartOf(workbookPart), &workbookRels)) {
        return failPart();
    }
    std::map<QString, QString> targets;
    QString stringsPart;
    QString stylesPart;
    for (pugi::xml_node r = Child(workbookRels, "Relationships").first_child(); r;
         r = r.next_sibling()) {
        if (QString::fromUtf8(r.attribute("TargetMode").value()) == QStringLiteral("External")) {
            continue;
        }
        const QString part =
            ResolveTarget(workbookPart, QString::fromUtf8(r.attribute("Target").value()));
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        targets[QString::fromUtf8(r.attribute("Id").value())] = part;
        if (type.endsWith(QStringLiteral("/sharedStrings"))) {
            stringsPart = part;
        } else if (type.endsWith(QStringLiteral("/styles"))) {
            stylesPart = part;
        }
    }
    const pugi::xml_node book = Child(workbook, "workbook");
    date1904_ = Child(book, "workbookPr").attribute("date1904").as_bool(false);
    QStringList parts;
    for (pugi::xml_node s = Child(Child(book, "sheets"), "sheet"); s; s = s.next_sibling()) {
        QString rId;
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            const char* colon = std::strchr(a.name(), ':');
            if (colon && std::strcmp(colon + 1, "id") == 0) {
                rId = QString::fromUtf8(a.value());
            }
        }
        const auto it = targets.find(rId);
        if (std::strcmp(Local(s), "sheet") != 0 || it == targets.end()) {
            continue;
        }
        names_ << QString::fromUtf8(s.attribute("name").value());
        parts << it->second;
    }
    if (parts.isEmpty()) {
        return fail(notWorkbook);
    }
    // everything that is going to be unpacked, together
    const QString tooLarge =
        PartsTooLarge(zip.get(), QStringList{QStringLiteral("_rels/.rels"), workbookPart,
                                             RelsPartOf(workbookPart), stylesPart, stringsPart} +
                                     parts);
    if (!tooLarge.isEmpty()) {
        return fail(QStringLiteral("“%1”：%2").arg(path, tooLarge));
    }
    const QString tooManyCells =
        QStringLiteral("“%1”：工作簿过大：单元格超过 %2 个").arg(path).arg(kMaxCells);

    // which styles show a date: the number formats, then the cell formats that use them
    std::vector<std::uint8_t> dateStyles;
    if (!stylesPart.isEmpty()) {
        std::unique_ptr<XmlStream> xml = OpenPart(zip.get(), stylesPart, &why);
        if (!xml) {
            return failPart();
        }
        std::map<int, QString> codes;
        bool inFormats = false;
        bool inCellFormats = false;
        int depth = 0;  // inside an entry of the cell formats
        for (;;) {
            const XmlStream::Token t = xml->Next();
            if (t == XmlStream::Token::Done) {
                break;
            }
            if (t == XmlStream::Token::Broken) {
                return fail(QStringLiteral("“%1”：样式已损坏").arg(path));
            }
            const std::string_view name = LocalName(xml->Name());
            if (t == XmlStream::Token::End) {
                if (name == "numFmts") {
                    inFormats = false;
                } else if (name == "cellXfs") {
                    inCellFormats = false;
                } else if (inCellFormats && depth > 0) {
                    --depth;
                }
                continue;
            }
            if (t == XmlStream::Token::Text) {
                continue;
            }
            const bool open = t == XmlStream::Token::Start;
            if (name == "numFmts") {
                inFormats = open;
            } else if (name == "cellXfs") {
                inCellFormats = open;
                depth = 0;
            } else if (inFormats && name == "numFmt" && codes.size() < kMaxStyles) {
                std::string_view id;
                std::string_view code;
                unsigned long long number = 0;
                if (xml->Attr("numFmtId", &id) && ParseUInt(id, &number) && number < 1000000 &&
                    xml->Attr("formatCode", &code)) {
                    std::string decoded;
                    AppendDecoded(code, &decoded);
                    codes[static_cast<int>(number)] = QString::fromUtf8(decoded);
                }
            } else if (inCellFormats && depth == 0 && name == "xf") {
                depth += open;
                if (dateStyles.size() >= kMaxStyles) {
                    continue;
                }
                std::string_view id;
                unsigned long long number = 0;
                if (!xml->Attr("numFmtId", &id) || !ParseUInt(id, &number) || number >= 1000000) {
                    number = 0;
                }
                const auto code = codes.find(static_cast<int>(number));
                dateStyles.push_back(static_cast<std::uint8_t>(
                    code != codes.end() ? DateFormatKind(-1, code->second)
                                        : DateFormatKind(static_cast<int>(number), QString())));
            } else if (inCellFormats && depth > 0) {
                depth += open;
            }
        }
    }

    // shared strings: the text of each item, its runs joined, phonetic runs left out
    if (!stringsPart.isEmpty()) {
        std::unique_ptr<XmlStream> xml = OpenPart(zip.get(), stringsPart, &why);
        if (!xml) {
            return failPart();
        }
        std::string item;
        int inItem = 0;
        int skip = 0;  // depth inside a phonetic run or its properties
        bool inText = false;
        for (;;) {
            const XmlStream::Token t = xml->Next();
            if (t == XmlStream::Token::Done && !inItem) {
                break;
            }
            if (t == XmlStream::Token::Broken || t == XmlStream::Token::Done) {
                return fail(QStringLiteral("“%1”：共享字符串已损坏").arg(path));
            }
            const std::string_view name = LocalName(xml->Name());
            if (t == XmlStream::Token::Start || t == XmlStream::Token::Empty) {
                if (name == "si") {
                    if (shared_.Count() >= kMaxCells) {
                        return fail(tooManyCells);
                    }
                    item.clear();
                    inItem = 1;
                    if (t == XmlStream::Token::Empty) {
                        shared_.Add(QString());
                        inItem = 0;
                    }
                } else if (inItem && (name == "rPh" || name == "phoneticPr")) {
                    skip += t == XmlStream::Token::Start;
                } else if (inItem && name == "t" && !skip) {
                    inText = t == XmlStream::Token::Start;
                }
            } else if (t == XmlStream::Token::End) {
                if (name == "si" && inItem) {
                    shared_.Add(DecodeEscapes(QString::fromUtf8(item)));
                    inItem = 0;
                } else if (name == "rPh" || name == "phoneticPr") {
                    skip = std::max(0, skip - 1);
                } else if (name == "t") {
                    inText = false;
                }
            } else if (inText && !skip) {
                if (xml->TextIsCdata()) {
                    item.append(xml->Text());
                } else {
                    AppendDecoded(xml->Text(), &item);
                }
            }
        }
        shared_.Squeeze();
    }

    // the sheets, one after the other
    std::uint64_t cellCount = 0;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString& sheetName = names_.at(index);
        std::unique_ptr<XmlStream> xml = OpenPart(zip.get(), parts.at(index), &why);
        if (!xml) {
            if (!why.isEmpty() && why.contains(QStringLiteral("声称"))) {
                return fail(QStringLiteral("“%1”：%2").arg(path, why));
            }
            return fail(QStringLiteral("“%1”：工作表“%2”无法读取").arg(path, sheetName));
        }
        StoredSheet sheet;
        auto damaged = [&](const QString& what) {
            return fail(QStringLiteral("“%1”：工作表“%2”已损坏：%3").arg(path, sheetName, what));
        };
        bool inData = false;
        unsigned long long rowNumber = 0;
        unsigned long long lastCol = 0;
        bool inCell = false;
        unsigned long long cellCol = 0;
        std::string type;
        int style = 0;
        std::string value;
        bool inValue = false;  // in <v>, or in <t> of an inline string
        bool hasValue = false;
        bool inInline = false;
        int skip = 0;
        for (;;) {
            const XmlStream::Token t = xml->Next();
            if (t == XmlStream::Token::Done && inData) {
                return damaged(QStringLiteral("内容不完整或不是 XML"));  // cut before its end
            }
            if (t == XmlStream::Token::Done) {
                break;
            }
            if (t == XmlStream::Token::Broken) {
                return damaged(QStringLiteral("内容不完整或不是 XML"));
            }
            const std::string_view name = LocalName(xml->Name());
            const bool start = t == XmlStream::Token::Start || t == XmlStream::Token::Empty;
            if (t == XmlStream::Token::Text) {
                if (inValue && !skip) {
                    if (xml->TextIsCdata()) {
                        value.append(xml->Text());
                    } else {
                        AppendDecoded(xml->Text(), &value);
                    }
                }
                continue;
            }
            if (!inData) {
                inData = start && name == "sheetData" && t == XmlStream::Token::Start;
                continue;
            }
            if (start && name == "row") {
                std::string_view r;
                unsigned long long written = 0;
                if (!xml->Attr("r", &r) || !ParseUInt(r, &written)) {
                    written = 0;
                }
                if (written > static_cast<unsigned long long>(kMaxRows) ||
                    (written == 0 && rowNumber >= static_cast<unsigned long long>(kMaxRows))) {
                    return damaged(QStringLiteral("行号 %1 超出工作表的最大行数 %2")
                                       .arg(written == 0 ? rowNumber + 1 : written)
                                       .arg(kMaxRows));
                }
                rowNumber = written > 0 ? written : rowNumber + 1;
                lastCol = 0;
            } else if (start && name == "c") {
                std::string_view r;
                unsigned long long rr = 0;
                unsigned long long cc = 0;
                const bool hasRef = xml->Attr("r", &r) && !r.empty();
                if (hasRef && SplitRef(r, &rr, &cc) &&
                    (rr > static_cast<unsigned long long>(kMaxRows) || rr == 0 ||
                     cc > static_cast<unsigned long long>(kMaxCols))) {
                    return damaged(
                        QStringLiteral("单元格“%1”超出工作表范围（最多 %2 行、%3 列）")
                            .arg(QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size())))
                            .arg(kMaxRows)
                            .arg(kMaxCols));
                }
                if (rowNumber == 0) {
                    rowNumber = 1;  // a cell outside any row: a damaged file, read as row 1
                }
                if (cc == 0 || cc <= lastCol) {
                    if (lastCol >= static_cast<unsigned long long>(kMaxCols)) {
                        return damaged(
                            QStringLiteral("单元格“%1”超出工作表范围（最多 %2 行、%3 列）")
                                .arg(CellRefText(static_cast<int>(rowNumber), kMaxCols) + u'+')
                                .arg(kMaxRows)
                                .arg(kMaxCols));
                    }
                    cc = lastCol + 1;
                }
                if (++cellCount > kMaxCells) {
                    return fail(tooManyCells);
                }
                lastCol = cc;
                cellCol = cc;
                std::string_view v;
                type = xml->Attr("t", &v) ? std::string(v) : std::string();
                unsigned long long s = 0;
                style =
                    xml->Attr("s", &v) && ParseUInt(v, &s) && s < 1000000 ? static_cast<int>(s) : 0;
                value.clear();
                hasValue = false;
                inInline = false;
                sheet.Extend(static_cast<int>(rowNumber), static_cast<int>(cc));
                inCell = t == XmlStream::Token::Start;
            } else if (inCell && start && (name == "rPh" || name == "phoneticPr")) {
                skip += t == XmlStream::Token::Start;
            } else if (inCell && t == XmlStream::Token::Start && name == "v" && !inInline) {
                inValue = true;
                hasValue = true;
                value.clear();
            } else if (inCell && start && name == "is") {
                inInline = t == XmlStream::Token::Start;
                hasValue = true;
            } else if (inCell && t == XmlStream::Token::Start && name == "t" && inInline && !skip) {
                inValue = true;
            } else if (t == XmlStream::Token::End && (name == "v" || name == "t")) {
                inValue = false;
            } else if (t == XmlStream::Token::End && (name == "rPh" || name == "phoneticPr")) {
                skip = std::max(0, skip - 1);
            } else if (t == XmlStream::Token::End && name == "is") {
                inInline = false;
            } else if (t == XmlStream::Token::End && name == "c" && inCell) {
                inCell = false;
                if (!hasValue) {
                    continue;
                }
                StoredCell cell{};
                cell.row = static_cast<std::uint32_t>(rowNumber);
                cell.col = static_cast<std::uint16_t>(cellCol);
                if (type == "inlineStr" || type == "str" || type == "d") {
                    cell.kind = StoredKind::Text;
                    cell.text = sheet.texts.Add(DecodeEscapes(QString::fromUtf8(value)));
                } else if (type == "s") {
                    unsigned long long index = 0;
                    if (!ParseUInt(value, &index) || index >= shared_.Count()) {
                        continue;
                    }
                    cell.kind = StoredKind::Shared;
                    cell.text = static_cast<std::uint32_t>(index);
                } else if (type == "b") {
                    cell.kind =
                        value.find('1') != std::string::npos ? StoredKind::True : StoredKind::False;
                } else if (type == "e") {
                    continue;
                } else {
                    bool ok = false;
                    const double number =
                        QByteArray::fromRawData(value.data(), static_cast<qsizetype>(value.size()))
                            .trimmed()
                            .toDouble(&ok);
                    if (!ok || !std::isfinite(number)) {
                        continue;
                    }
                    const int kind = style < static_cast<int>(dateStyles.size())
                                         ? dateStyles[static_cast<size_t>(style)]
                                         : 0;
                    cell.kind = kind == 1   ? StoredKind::Date
                                : kind == 2 ? StoredKind::DateTime
                                : kind == 3 ? StoredKind::Time
                                            : StoredKind::Number;
                    cell.number = number;
                }
                sheet.Add(cell);
            } else if (t == XmlStream::Token::End && name == "sheetData") {
                break;  // the rest of the sheet holds no values
            }
        }
        sheet.Finish();
        sheets_.push_back(std::move(sheet));
    }
    return true;
}

CellRange XlsxReader::UsedRange(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) {
        return {};
    }
    return sheets_[static_cast<size_t>(sheet)].used;
}

QString XlsxReader::CellText(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) {
        return {};
    }
    return sheets_[static_cast<size_t>(sheet)].CellText(row, col, shared_, date1904_);
}

}  // namespace Xlsx
