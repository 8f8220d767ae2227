/*
 * Checks piece by piece that a text is well-formed XML, storing no content beyond the names it
 * must compare, and separately that bytes are UTF-8. Feed passes over plain runs, gives whole
 * simple tags to PlainTag and leaves everything else to Step, a state machine taking one byte at a
 * time. They share in_, the place in the grammar, and names_ with sizes_, the stack of open
 * elements. Each piece continues where the last one ended, a fault stays once set, and Finish must
 * follow the last piece to find out what was left open.
 */
#include "core/workbook/WellFormedXml.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

#include "core/workbook/WorkbookLimits.h"
#include "core/workbook/XmlStream.h"

namespace Xlsx {

namespace {

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What an ASCII byte may be in a name: its first character, or any other.
constexpr std::uint8_t kNameStart = 1;
constexpr std::uint8_t kNameChar = 2;

struct AsciiNames {
    std::uint8_t of[128] = {};
};

constexpr AsciiNames MakeAsciiNames() {
    AsciiNames names;
    for (int c = 0; c < 128; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool start = letter || c == '_' || c == ':';
        const bool other = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // A starting character carries both bits, so later in a name one test of kNameChar is
        // enough: "A" holds 3, "7" holds 2 and a space 0.
        names.of[c] = static_cast<std::uint8_t>((start ? kNameStart : 0) | (other ? kNameChar : 0));
    }
    return names;
}

constexpr AsciiNames kAsciiNames = MakeAsciiNames();

// The characters beyond ASCII a name may begin with, as XML 1.0 gives them.
bool IsNameStartChar(std::uint32_t cp) {
    // The gaps are deliberate: U+00D7 and U+00F7, the signs for multiplication and division, lie
    // between letters and are no name characters.
    return (cp >= 0xC0 && cp <= 0xD6) || (cp >= 0xD8 && cp <= 0xF6) ||
           (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
           (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) ||
           (cp >= 0x2070 && cp <= 0x218F) || (cp >= 0x2C00 && cp <= 0x2FEF) ||
           (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
           (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

// and those it may hold after its first
bool IsNameChar(std::uint32_t cp) {
    return IsNameStartChar(cp) || cp == 0xB7 || (cp >= 0x300 && cp <= 0x36F) ||
           (cp >= 0x203F && cp <= 0x2040);
}

// The bytes that stop a run of those the check passes over where the text holds no markup: the
// C0 controls XML does not allow, the first byte of U+FFFE and U+FFFF, and those that may begin
// or end markup or a reference there.
struct Stops {
    bool at[256] = {};
};

constexpr Stops StopsAt(const char* these) {
    Stops stops;
    for (int c = 0; c < 0x20; ++c) {
        stops.at[c] = c != '\t' && c != '\n' && c != '\r';
    }
    // This byte begins many ordinary characters as well. Stopping there costs only a pass through
    // Step, which looks at the next two bytes to decide.
    stops.at[0xEF] = true;
    for (const char* c = these; *c; ++c) {
        stops.at[static_cast<unsigned char>(*c)] = true;
    }
    return stops;
}

// ">" is not among the stops although "]]>" is forbidden in text: it matters only after two
// brackets, and a bracket sends the bytes after it through Step.
constexpr Stops kTextStops = StopsAt("<&]");
constexpr Stops kDoubleQuotedStops = StopsAt("\"<&");
constexpr Stops kSingleQuotedStops = StopsAt("'<&");
constexpr Stops kCommentStops = StopsAt("-");
constexpr Stops kInstructionStops = StopsAt("?");
constexpr Stops kCdataStops = StopsAt("]");

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether one of the eight bytes of `eight` is below `bound` (at most 0x80), or is `byte`.
bool AnyBelow(std::uint64_t eight, unsigned bound) {
    // Subtracting from all eight bytes at once sets the top bit of a byte below the bound: 0x1F -
    // 0x20 gives 0xFF, while 0x41 - 0x20 gives 0x21. `~eight` rules out bytes that had the bit
    // already. A borrow can mark a byte wrongly only above one that truly is below, so the answer
    // for the whole word is exact.
    return ((eight - kOnes * bound) & ~eight & kHighs) != 0;
}
bool AnyOf(std::uint64_t eight, unsigned char byte) {
    // The exclusive or turns the wanted byte into 0, the one value below 1.
    return AnyBelow(eight ^ (kOnes * byte), 1);
}

// The hashes of attribute names begin from a number of this process's own, so that no file can
// be made whose names all fall on one place of the index.
std::uint64_t HashSeed() {
    // Drawn once and then fixed: names of one tag are compared by hashes that must all have begun
    // from the same number.
    static const std::uint64_t seed = [] {
        std::random_device random;
        return (static_cast<std::uint64_t>(random()) << 32) ^ random() ^ 0xCBF29CE484222325ULL;
    }();
    return seed;
}

constexpr std::uint64_t kHashPrime = 0x100000001B3ULL;
// Up to so many attributes a tag's names are compared one by one; beyond, through an index.
constexpr std::size_t kComparedOneByOne = 16;
// The declaration ends within the part's first kilobyte (PartText refuses it otherwise).
constexpr std::size_t kDeclarationMost = 1024;

bool IsVersionNumber(std::string_view v) {
    // "1.0" and "1.1" pass; "1." lacks its digit and "2.0" has another major number.
    return v.size() > 2 && v.substr(0, 2) == "1." &&
           std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsEncodingName(std::string_view v) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return !v.empty() && letter(v[0]) && std::all_of(v.begin() + 1, v.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

}  // namespace

int HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Gives how many bytes follow a lead byte and the range of the first of them. The narrowed ranges
// shut out longer spellings than needed (after E0 and F0), surrogates (after ED) and what lies
// past U+10FFFF (after F4). C0 and C1 could begin only such overlong forms and so are no lead
// bytes at all.
Utf8Lead Utf8LeadOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {1, 0x80, 0xBF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

void Utf8Check::StartAt(std::uint64_t at) {
    *this = Utf8Check();
    // Positions count on from `at`, and any character begun before is forgotten.
    checked_ = at;
    character_ = at;
}

// A character may be split between two calls, as the count of missing bytes and their range are
// members. True therefore means only that nothing is wrong so far: at the end of the data need_
// must be 0 as well.
bool Utf8Check::Feed(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const std::uint64_t from = checked_;
    checked_ += size;
    std::size_t i = 0;
    while (i < size) {
        if (need_ == 0) {
            // a run of ASCII, eight bytes at a time
            while (i + 8 <= size) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, p + i, 8);
                // One high bit among the eight bytes ends the fast run, and the loop below then
                // finds the exact byte.
                if (eight & kHighs) {
                    break;
                }
                i += 8;
            }
            if (i >= size) {
                break;
            }
            // Set only at a first byte, so when a later byte of the character fails, this still
            // points to where the character begins.
            character_ = from + i;
            const unsigned char c = p[i++];
            if (c < 0x80) {
                continue;
            }
            const Utf8Lead lead = Utf8LeadOf(c);
            if (lead.follow == 0) {
                return false;
            }
            need_ = lead.follow;
            low_ = lead.low;
            high_ = lead.high;
            continue;
        }
        const unsigned char c = p[i++];
        if (c < low_ || c > high_) {
            return false;
        }
        // Only the byte right after the lead has a narrowed range; the rest of the character takes
        // the full one. E2 82 AC thus brings need_ from 2 to 1 to 0.
        low_ = 0x80;
        high_ = 0xBF;
        --need_;
    }
    return true;
}

WellFormedXml::WellFormedXml() = default;
WellFormedXml::~WellFormedXml() = default;

// Returns false so that a caller can record the fault and leave in one statement. A fault other
// than None makes Feed and Finish refuse from then on.
bool WellFormedXml::Fail(std::uint64_t at, Fault fault) {
    fault_ = fault;
    where_ = at;
    return false;
}

bool WellFormedXml::Holds(std::uint64_t at) {
    // Counts what grows with the nesting and with the current tag: the characters of names, four
    // bytes for each open element and 16 for each attribute. Counting the entries as well as the
    // characters keeps many short names within the limit too.
    const std::uint64_t held =
        names_.size() + 4 * sizes_.size() + attributes_.size() + 16 * attributeStarts_.size();
    return held <= kMaxXmlNamesHeld || Fail(at, Fault::TooLarge);
}

bool WellFormedXml::EndReference() {
    ref_ = Ref::None;
    // A numeric reference leaves refNameSize_ at 0, which is how the two sorts are told apart
    // here.
    if (refNameSize_ > 0) {
        const std::string_view name(refName_, refNameSize_);
        return name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
    }
    return IsXmlChar(value_);
}

// Takes one byte of a reference, after its "&". False means the reference is broken, and Step then
// reports the place of the "&" and not that of the byte.
bool WellFormedXml::Reference(unsigned char c) {
    constexpr std::uint32_t kBeyond = 0x110000;
    const bool digit = c >= '0' && c <= '9';
    switch (ref_) {
        case Ref::Start:
            if (c == '#') {
                ref_ = Ref::Hash;
                return true;
            }
            // The byte is already the first of the name, so it falls through to be read as one.
            ref_ = Ref::Name;
            [[fallthrough]];
        case Ref::Name:
            if (c == ';' && refNameSize_ > 0) {
                return EndReference();
            }
            // only XML's own five: no document here defines others
            if (c < 'a' || c > 'z' || refNameSize_ == sizeof refName_) {
                return false;
            }
            refName_[refNameSize_++] = static_cast<char>(c);
            return true;
        case Ref::Hash:
            if (c == 'x') {
                ref_ = Ref::HexStart;
                return true;
            }
            ref_ = Ref::Decimal;
            // The byte after "#" is itself the first digit, so it is read again as a decimal; a
            // reference without digits fails here. A capital "X" fails as well, as XML allows only
            // the small one.
            return digit && Reference(c);
        case Ref::Decimal:
            if (c == ';') {
                return EndReference();
            }
            if (!digit) {
                return false;
            }
            // past U+10FFFF it stays beyond
            value_ = std::min<std::uint32_t>(value_ * 10 + (c - '0'), kBeyond);
            // With the limit of 0x110000 the next step stays far within 32 bits, so digits without
            // end cannot wrap round to an allowed character. The digits 6 and 5 give 6, then 65.
            return true;
        case Ref::HexStart:
        case Ref::Hex: {
            // A ";" right after the "x" is not taken as the end: it goes on to the test for a
            // hexadecimal digit and fails there.
            if (c == ';' && ref_ == Ref::Hex) {
                return EndReference();
            }
            const int hex = HexDigitValue(c);
            if (hex < 0) {
                return false;
            }
            ref_ = Ref::Hex;
            value_ =
                std::min<std::uint32_t>(value_ * 16 + static_cast<std::uint32_t>(hex), kBeyond);
            return true;
        }
        case Ref::None:
            break;
    }
    return false;
}

// Returns 1 when the byte belongs to the name, 0 when it ends it and -1 when a character of
// several bytes turns out not to be allowed. That last answer comes only with the character's
// final byte; the bytes before it have returned 1 and may already be stored by the caller. Set
// nameFirst_ before the first byte: it picks the stricter rule and, if still set at the end, shows
// that the name is empty.
int WellFormedXml::NameByte(unsigned char c, std::uint64_t at) {
    if (need_ > 0) {
        cp_ = cp_ << 6 | (c & 0x3Fu);
        if (--need_ > 0) {
            return 1;
        }
        const bool allowed = nameFirst_ ? IsNameStartChar(cp_) : IsNameChar(cp_);
        nameFirst_ = false;
        return allowed ? 1 : -1;
    }
    if (c < 0x80) {
        if (!(kAsciiNames.of[c] & (nameFirst_ ? kNameStart : kNameChar))) {
            return 0;
        }
        nameFirst_ = false;
        return 1;
    }
    // the first byte of a character of several (PartText has checked the bytes to be UTF-8)
    charAt_ = at;
    need_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // Keeps the payload of the lead byte: five, four or three bits for one, two or three bytes to
    // follow. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    cp_ = c & (0x3Fu >> need_);
    return 1;
}

// Tells whether the attribute name just read is new in its tag. It must run once for each name,
// after its last byte: it adds the name's hash, which keeps attributeHashes_ in step with
// attributeStarts_.
bool WellFormedXml::FirstOfItsName() {
    const std::size_t count = attributeStarts_.size();
    const std::size_t start = attributeStarts_.back();
    const std::string_view all(attributes_);
    const std::string_view name = all.substr(start);
    attributeHashes_.push_back(hash_);
    const auto same = [&](std::size_t i) {
        // A name ends where the next begins, so this works for the earlier names but not for the
        // last. The hash is compared first because it is cheap, the text afterwards because
        // different names may share a hash.
        const std::size_t from = attributeStarts_[i];
        return attributeHashes_[i] == hash_ &&
               all.substr(from, attributeStarts_[i + 1] - from) == name;
    };
    if (count <= kComparedOneByOne) {
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (same(i)) {
                return false;
            }
        }
        return true;
    }
    // an index of the names by their hashes, open addressing, kept at most half full; built
    // anew as it grows
    if (index_.size() < 2 * count) {
        // At the 17th name the index gets bit_ceil(68) = 128 places, which last up to 64 names;
        // the 65th makes it 512. The power of two lets the mask stand in for a remainder.
        index_.assign(std::max<std::size_t>(64, std::bit_ceil(4 * count)), 0);
        const std::size_t mask = index_.size() - 1;
        // Takes in the earlier names only. The current one is left out, or the search below would
        // find it and call it a repeat.
        for (std::size_t i = 0; i + 1 < count; ++i) {
            std::size_t slot = attributeHashes_[i] & mask;
            while (index_[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            // Places hold the name's number plus one, as 0 marks an empty place.
            index_[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hash_ & mask;
    // Ends at a match or an empty place, and with half of the places free there is one to be
    // found.
    while (index_[slot] != 0) {
        if (same(index_[slot] - 1)) {
            return false;
        }
        slot = (slot + 1) & mask;
    }
    index_[slot] = static_cast<std::uint32_t>(count);
    return true;
}

void WellFormedXml::StartTagEnds(bool empty) {
    attributes_.clear();
    attributeStarts_.clear();
    attributeHashes_.clear();
    if (!index_.empty()) {
        // The index must not outlast its tag: only its size decides whether it is rebuilt, so an
        // old one would send later names to entries of this tag.
        index_ = {};
    }
    if (empty) {
        // The name was pushed when the tag began, so an element that is empty is popped just as by
        // an end tag.
        Close();
    } else {
        in_ = In::Text;
    }
}

// Drops the innermost open element, so there must be one. When the last goes, the root has ended
// and only comments, instructions and blanks may follow.
void WellFormedXml::Close() {
    names_.resize(names_.size() - sizes_.back());
    sizes_.pop_back();
    in_ = sizes_.empty() ? In::Outside : In::Text;
}

bool WellFormedXml::DeclarationIsSound() {
    // declaration_ holds what stands between "<?xml" and "?>"
    constexpr std::uint64_t kAfterXml = 5;
    const std::string_view d = declaration_;
    std::size_t i = 0;
    const auto spaces = [&] {
        const std::size_t from = i;
        while (i < d.size() && IsSpace(static_cast<unsigned char>(d[i]))) {
            ++i;
        }
        return i > from;
    };
    // the pseudo-attribute `name` at i, its value in `*value`
    const auto pseudo = [&](std::string_view name, std::string_view* value) {
        // On failure `i` may have moved part of the way, which is why the callers keep the earlier
        // position in `at` to report.
        if (d.substr(i, name.size()) != name) {
            return false;
        }
        i += name.size();
        spaces();
        if (i >= d.size() || d[i] != '=') {
            return false;
        }
        ++i;
        spaces();
        if (i >= d.size() || (d[i] != '"' && d[i] != '\'')) {
            return false;
        }
        // Looks for the same quote that opened the value, so the other kind may stand inside it.
        const std::size_t close = d.find(d[i], i + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        *value = d.substr(i + 1, close - i - 1);
        i = close + 1;
        return true;
    };
    std::string_view value;
    std::size_t at = i;
    if (!spaces() || !pseudo("version", &value) || !IsVersionNumber(value)) {
        return Fail(kAfterXml + at);
    }
    at = i;
    // The blank is required between two parts but allowed at the end too, so it is remembered and
    // asked for only when another part follows.
    bool spaced = spaces();
    if (spaced && d.substr(i, 8) == "encoding") {
        if (!pseudo("encoding", &value) || !IsEncodingName(value)) {
            return Fail(kAfterXml + at);
        }
        at = i;
        spaced = spaces();
    }
    if (spaced && d.substr(i, 10) == "standalone") {
        if (!pseudo("standalone", &value) || (value != "yes" && value != "no")) {
            return Fail(kAfterXml + at);
        }
        spaces();
    }
    // Catches whatever the fixed order of version, encoding, standalone leaves over, such as an
    // encoding placed after standalone or a part without a blank before it.
    return i == d.size() || Fail(kAfterXml + i);
}

// Reads one byte in the place the text has reached; `at` is its position in the whole text. The
// checks for forbidden characters come first because they hold everywhere, then an open reference
// takes its bytes before the place does. Faults are reported at the start of the construct where
// that helps more than the byte itself.
bool WellFormedXml::Step(unsigned char c, std::uint64_t at) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        return Fail(at);
    }
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF
    if (special_ == 2 && (c == 0xBE || c == 0xBF)) {
        return Fail(at - 2);
    }
    // Remembers how much of EF BF has gone by: 1 after EF, 2 after EF BF, otherwise 0. The fault
    // above thus steps back two bytes to the character's first.
    special_ = c == 0xEF ? 1 : special_ == 1 && c == 0xBF ? 2 : 0;
    if (ref_ != Ref::None) {
        return Reference(c) || Fail(refAt_);
    }
    // a byte that ends a name is read again in the place the name leads to
    for (;;) {
        switch (in_) {
            case In::Outside:
                if (IsSpace(c)) {
                    return true;
                }
                if (c != '<') {
                    return Fail(at);  // a text outside the root element
                }
                markAt_ = at;
                in_ = In::Open;
                return true;
            case In::Text:
                if (c == '<') {
                    markAt_ = at;
                    in_ = In::Open;
                } else if (c == '&') {
                    ref_ = Ref::Start;
                    refAt_ = at;
                    value_ = 0;
                    refNameSize_ = 0;
                } else if (c == ']') {
                    // The count stops at 2 since more brackets change nothing: "]]]>" is refused
                    // just like "]]>".
                    run_ = static_cast<std::uint8_t>(std::min(run_ + 1, 2));
                    return true;
                } else if (c == '>' && run_ >= 2) {
                    return Fail(at - 2);  // "]]>" ends CDATA alone
                }
                run_ = 0;
                return true;
            case In::Open:
                if (c == '/') {
                    if (sizes_.empty()) {
                        return Fail(markAt_);  // an end tag of no element
                    }
                    in_ = In::EndName;
                    nameFirst_ = true;
                    endMatched_ = 0;
                    return true;
                }
                if (c == '!') {
                    in_ = In::Bang;
                    matched_ = 0;
                    return true;
                }
                if (c == '?') {
                    // Comments and instructions may stand inside or outside the root, so the place
                    // to return to is kept before entering one.
                    resume_ = sizes_.empty() ? In::Outside : In::Text;
                    in_ = In::Target;
                    nameFirst_ = true;
                    targetSize_ = 0;
                    return true;
                }
                if (sizes_.empty() && rootSeen_) {
                    return Fail(markAt_);  // a second root element
                }
                in_ = In::StartName;
                nameFirst_ = true;
                sizes_.push_back(0);  // its name's size, as it is read
                // The byte is the first of the name, and reading it again in the new place spares
                // a second copy of the name handling.
                continue;
            case In::StartName: {
                const int name = NameByte(c, at);
                if (name > 0) {
                    names_.push_back(static_cast<char>(c));
                    ++sizes_.back();
                    // Checked with every byte, so a name without end is refused while it is being
                    // read instead of filling memory.
                    return Holds(at);
                }
                if (name < 0) {
                    return Fail(charAt_);
                }
                if (nameFirst_) {
                    return Fail(markAt_);  // "<" before no name
                }
                rootSeen_ = true;
                in_ = In::TagSpace;
                // Shared by the name and by a closing quote: after either, a blank must come
                // before the next attribute.
                spaced_ = false;
                continue;
            }
            case In::TagSpace:
                if (IsSpace(c)) {
                    spaced_ = true;
                    return true;
                }
                if (c == '>') {
                    StartTagEnds(false);
                    return true;
                }
                if (c == '/') {
                    in_ = In::EmptyEnd;
                    return true;
                }
                if (!spaced_) {
                    return Fail(at);  // an attribute not parted from what comes before
                }
                in_ = In::AttrName;
                nameFirst_ = true;
                attributeAt_ = at;
                // The start is noted before the first byte goes in, and FirstOfItsName takes
                // everything from there on as the name.
                attributeStarts_.push_back(static_cast<std::uint32_t>(attributes_.size()));
                hash_ = HashSeed();
                if (NameByte(c, at) <= 0) {
                    return Fail(at);
                }
                attributes_.push_back(static_cast<char>(c));
                // One step of a running hash, repeated for each byte below, so the hash is ready
                // when the name ends.
                hash_ = (hash_ ^ c) * kHashPrime;
                return Holds(at);
            case In::AttrName: {
                const int name = NameByte(c, at);
                if (name > 0) {
                    attributes_.push_back(static_cast<char>(c));
                    hash_ = (hash_ ^ c) * kHashPrime;
                    return Holds(at);
                }
                if (name < 0) {
                    return Fail(charAt_);
                }
                // Must come as soon as the name is whole and before another attribute begins,
                // because the name is taken to reach to the end of attributes_.
                if (!FirstOfItsName()) {
                    return Fail(attributeAt_);  // given twice
                }
                in_ = In::AfterName;
                continue;
            }
            case In::AfterName:
                if (IsSpace(c)) {
                    return true;
                }
                if (c != '=') {
                    return Fail(at);  // an attribute without its value
                }
                in_ = In::BeforeValue;
                return true;
            case In::BeforeValue:
                if (IsSpace(c)) {
                    return true;
                }
                if (c != '"' && c != '\'') {
                    return Fail(at);  // a value without quotes
                }
                quote_ = static_cast<char>(c);
                in_ = In::Value;
                return true;
            case In::Value:
                if (c == static_cast<unsigned char>(quote_)) {
                    in_ = In::TagSpace;
                    // Clearing this makes two attributes that touch, as in a="1"b="2", fail at the
                    // "b".
                    spaced_ = false;
                } else if (c == '<') {
                    return Fail(at);  // no markup in a value: a "<!" or "<?" is none
                } else if (c == '&') {
                    ref_ = Ref::Start;
                    refAt_ = at;
                    value_ = 0;
                    refNameSize_ = 0;
                }
                return true;
            case In::EmptyEnd:
                if (c != '>') {
                    return Fail(at);
                }
                StartTagEnds(true);
                return true;
            case In::EndName: {
                const int name = NameByte(c, at);
                const std::uint32_t size = sizes_.back();
                if (name > 0) {
                    // Compares each byte with the open element's name, the last `size` bytes of
                    // names_, so the end tag needs no store of its own. A name that is too long
                    // fails here.
                    if (endMatched_ >= size ||
                        static_cast<unsigned char>(names_[names_.size() - size + endMatched_]) !=
                            c) {
                        return Fail(markAt_);  // the end tag of another element
                    }
                    ++endMatched_;
                    return true;
                }
                if (name < 0) {
                    return Fail(charAt_);
                }
                if (nameFirst_) {
                    return Fail(at);
                }
                // The bytes agreed so far but the end tag's name is too short, such as "a" for an
                // open "ab".
                if (endMatched_ != size) {
                    return Fail(markAt_);
                }
                in_ = In::EndSpace;
                continue;
            }
            case In::EndSpace:
                if (IsSpace(c)) {
                    return true;
                }
                if (c != '>') {
                    return Fail(at);
                }
                Close();
                return true;
            case In::Bang: {
                // "<!--" begins a comment, "<![CDATA[" CDATA, "<!DOCTYPE" a document type
                // declaration
                if (matched_ == 0) {
                    // The first byte decides which of the three openings is meant, and later bytes
                    // are held against that one. Any other first byte gets an empty word and fails
                    // at once, at the "<".
                    opening_ = static_cast<char>(c);
                }
                const std::string_view wanted = opening_ == '-'   ? "--"
                                                : opening_ == '[' ? "[CDATA["
                                                : opening_ == 'D' ? "DOCTYPE"
                                                                  : "";
                if (matched_ >= wanted.size() ||
                    static_cast<unsigned char>(wanted[matched_]) != c) {
                    return Fail(matched_ == 0 ? markAt_ : at);
                }
                if (++matched_ < wanted.size()) {
                    return true;
                }
                run_ = 0;
                if (opening_ == '-') {
                    resume_ = sizes_.empty() ? In::Outside : In::Text;
                    in_ = In::Comment;
                    return true;
                }
                if (opening_ == '[') {
                    if (sizes_.empty()) {
                        return Fail(markAt_);  // CDATA outside the root element
                    }
                    in_ = In::Cdata;
                    return true;
                }
                // A document type is reported as a fault of its own, so a caller can tell it from
                // broken XML. It fails as soon as the word is complete.
                return Fail(markAt_, Fault::Doctype);
            }
            case In::Comment:
                if (c == '-') {
                    if (run_ >= 2) {
                        return Fail(at - 2);  // "--" inside a comment
                    }
                    ++run_;
                    return true;
                }
                // After two hyphens only ">" may come, so a comment ending in three hyphens is
                // refused by the test above.
                if (run_ >= 2) {
                    if (c != '>') {
                        return Fail(at - 2);
                    }
                    in_ = resume_;
                }
                run_ = 0;
                return true;
            case In::Target: {
                const int name = NameByte(c, at);
                if (name > 0) {
                    if (targetSize_ < sizeof target_) {
                        target_[targetSize_] = static_cast<char>(c);
                    }
                    // The count stops at the size of the buffer. That size must be more than
                    // three, or a longer target beginning with "xml" would be taken for the
                    // declaration below.
                    targetSize_ = std::min<std::uint32_t>(targetSize_ + 1, sizeof target_);
                    return true;
                }
                if (name < 0) {
                    return Fail(charAt_);
                }
                if (nameFirst_) {
                    return Fail(at);
                }
                const auto lower = [](char x) {
                    return x >= 'A' && x <= 'Z' ? static_cast<char>(x + 32) : x;
                };
                if (targetSize_ == 3 && lower(target_[0]) == 'x' && lower(target_[1]) == 'm' &&
                    lower(target_[2]) == 'l') {
                    // the declaration, at the text's very start alone; "XML" names nothing
                    if (markAt_ != 0 || std::memcmp(target_, "xml", 3) != 0) {
                        return Fail(markAt_);
                    }
                    in_ = In::Declaration;
                    declaration_.clear();
                    run_ = 0;
                    // The byte after the name, usually a blank, goes into declaration_ as well,
                    // because DeclarationIsSound demands a blank before the version.
                    continue;
                }
                if (c == '?') {
                    in_ = In::InstructionEnd;  // "?>" alone after the target
                    return true;
                }
                if (!IsSpace(c)) {
                    return Fail(at);
                }
                run_ = 0;
                in_ = In::Instruction;
                return true;
            }
            case In::InstructionEnd:
                if (c != '>') {
                    return Fail(at);
                }
                in_ = resume_;
                return true;
            case In::Instruction:
                if (c == '>' && run_ > 0) {
                    in_ = resume_;
                    run_ = 0;
                    return true;
                }
                run_ = c == '?';
                return true;
            case In::Declaration:
                if (c == '>' && run_ > 0) {
                    // The mark was stored before it was known to end the declaration, and run_
                    // above 0 says that it is the last character stored.
                    declaration_.pop_back();  // its "?"
                    run_ = 0;
                    in_ = In::Outside;
                    return DeclarationIsSound();
                }
                run_ = c == '?';
                if (declaration_.size() >= kDeclarationMost) {
                    return Fail(markAt_);
                }
                declaration_.push_back(static_cast<char>(c));
                return true;
            case In::Cdata:
                if (c == ']') {
                    run_ = static_cast<std::uint8_t>(std::min(run_ + 1, 2));
                    return true;
                }
                if (c == '>' && run_ >= 2) {
                    // CDATA begins only inside an element, so it returns to the text without a
                    // resume_. "]]]>" ends it too, the first bracket being content.
                    in_ = In::Text;
                }
                run_ = 0;
                return true;
        }
        return Fail(at);
    }
}

// Reads a whole tag in one go when it lies within this piece and holds nothing unusual. Returns 1
// with `*next` just past the tag, -1 after recording a fault, or 0 with no state changed, so that
// Step can read the same bytes again from the "<". It may be called only inside an element's text,
// where sizes_ is not empty.
int WellFormedXml::PlainTag(const unsigned char* p, std::size_t i, std::size_t size,
                            std::size_t* next) {
    const auto nameStart = [](unsigned char c) {
        return c < 0x80 && (kAsciiNames.of[c] & kNameStart) != 0;
    };
    const auto nameChar = [](unsigned char c) {
        return c < 0x80 && (kAsciiNames.of[c] & kNameChar) != 0;
    };
    std::size_t k = i + 1;
    const bool end = k < size && p[k] == '/';
    k += end ? 1 : 0;
    const std::size_t nameFrom = k;
    if (k >= size || !nameStart(p[k])) {
        return 0;
    }
    while (++k < size && nameChar(p[k])) {
    }
    const std::size_t nameSize = k - nameFrom;
    if (end) {
        while (k < size && IsSpace(p[k])) {
            ++k;
        }
        // Either the piece ends within the tag or the tag is odd. Both go to Step, which can wait
        // for the next piece or name the exact place.
        if (k >= size || p[k] != '>') {
            return 0;
        }
        const std::uint32_t open = sizes_.back();
        // The sizes are compared first, so the comparison of bytes stays within both names.
        if (nameSize != open ||
            std::memcmp(names_.data() + names_.size() - open, p + nameFrom, open) != 0) {
            Fail(offset_ + i);  // the end tag of another element
            return -1;
        }
        Close();
        *next = k + 1;
        return 1;
    }
    // the attributes' names, as far as they are few
    struct Span {
        std::size_t from;
        std::size_t size;
    };
    constexpr int kMost = 16;
    Span names[kMost];
    int count = 0;
    for (;;) {
        bool spaced = false;
        while (k < size && IsSpace(p[k])) {
            ++k;
            spaced = true;
        }
        if (k >= size) {
            return 0;
        }
        if (p[k] == '>' || p[k] == '/') {
            break;
        }
        // A 17th attribute is left to Step too, which has an index for many names, while the pairs
        // compared below stay at 120 or fewer.
        if (!spaced || count == kMost || !nameStart(p[k])) {
            return 0;
        }
        const std::size_t from = k;
        while (++k < size && nameChar(p[k])) {
        }
        names[count++] = {from, k - from};
        while (k < size && IsSpace(p[k])) {
            ++k;
        }
        if (k >= size || p[k] != '=') {
            return 0;
        }
        ++k;
        while (k < size && IsSpace(p[k])) {
            ++k;
        }
        if (k >= size || (p[k] != '"' && p[k] != '\'')) {
            return 0;
        }
        const unsigned char quote = p[k];
        // a value of plain characters: a reference, a control, or a character that may be
        // U+FFFE or U+FFFF is left to Step
        while (++k < size && p[k] != quote) {
            const unsigned char c = p[k];
            // Tabs and line ends fall under this test as well: they are allowed in a value, and
            // Step simply accepts them.
            if (c < 0x20 || c == '<' || c == '&' || c == 0xEF) {
                return 0;
            }
        }
        if (k >= size) {
            return 0;
        }
        ++k;
    }
    const bool empty = p[k] == '/';
    // A "/" as the last byte of the piece is left to Step as well, since its ">" may come with the
    // next one.
    if (empty && (++k >= size || p[k] != '>')) {
        return 0;
    }
    // taken: the element opens, or closes at once
    names_.append(reinterpret_cast<const char*>(p + nameFrom), nameSize);
    // Up to here nothing was changed. From now on the function must not return 0, or Step would
    // open the same element a second time.
    sizes_.push_back(static_cast<std::uint32_t>(nameSize));
    if (!Holds(offset_ + nameFrom)) {
        return -1;
    }
    // Names repeat only by a fault, so they are compared after the tag has proved plain. Where two
    // agree, the position of the later one is reported.
    for (int a = 1; a < count; ++a) {
        for (int b = 0; b < a; ++b) {
            if (names[a].size == names[b].size &&
                std::memcmp(p + names[a].from, p + names[b].from, names[a].size) == 0) {
                Fail(offset_ + names[a].from);  // given twice
                return -1;
            }
        }
    }
    if (empty) {
        Close();
    } else {
        in_ = In::Text;
    }
    *next = k + 1;
    return 1;
}

// Takes the next piece of the text, of whatever size; tags, references and characters may be split
// between pieces. The bytes must already be known to be UTF-8, as NameByte builds characters from
// them without checking.
bool WellFormedXml::Feed(const char* data, std::size_t size) {
    if (fault_ != Fault::None) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        // a run of bytes nothing stops, where no reference, character or markup is pending
        if (ref_ == Ref::None && special_ == 0 && run_ == 0) {
            // Skipping is allowed only with nothing pending: after "]", for example, the next byte
            // has a meaning that a skipped run would lose.
            const Stops* stops = nullptr;
            switch (in_) {
                case In::Text:
                    // eight bytes at a time while none of them stops
                    while (i + 8 <= size) {
                        std::uint64_t eight = 0;
                        std::memcpy(&eight, p + i, 8);
                        // These tests must cover all the stops of the text's table, or a stop
                        // would be passed over. They also halt at tabs and line ends, which the
                        // loop by single bytes below then passes.
                        if (AnyBelow(eight, 0x20) || AnyOf(eight, '<') || AnyOf(eight, '&') ||
                            AnyOf(eight, ']') || AnyOf(eight, 0xEF)) {
                            break;
                        }
                        i += 8;
                    }
                    stops = &kTextStops;
                    break;
                case In::Value:
                    stops = quote_ == '"' ? &kDoubleQuotedStops : &kSingleQuotedStops;
                    break;
                case In::Comment:
                    stops = &kCommentStops;
                    break;
                case In::Instruction:
                    stops = &kInstructionStops;
                    break;
                case In::Cdata:
                    stops = &kCdataStops;
                    break;
                default:
                    break;
            }
            if (stops) {
                while (i < size && !stops->at[p[i]]) {
                    ++i;
                }
                if (i == size) {
                    break;
                }
            }
            // a tag within a text, read whole where it is plain
            if (in_ == In::Text && p[i] == '<') {
                std::size_t next = 0;
                // On 0 the "<" goes to Step below, which leaves the text's place, so the rest of
                // that tag is read byte by byte.
                const int tag = PlainTag(p, i, size, &next);
                if (tag < 0) {
                    return false;
                }
                if (tag > 0) {
                    i = next;
                    continue;
                }
            }
        }
        if (!Step(p[i], offset_ + i)) {
            return false;
        }
        ++i;
    }
    // Moved only after the whole piece, so that `offset_ + i` is the position in the whole text
    // throughout the loop.
    offset_ += size;
    return true;
}

// Call it after the last piece: only here does a text that stops too early fail. An empty text, or
// one with nothing but comments, fails as well because no root was seen.
bool WellFormedXml::Finish() {
    if (fault_ != Fault::None) {
        return false;
    }
    // Asked first so that the fault points at the open reference and not at the end of the text.
    if (ref_ != Ref::None) {
        return Fail(refAt_);
    }
    // the root element, whole, and nothing left open after it
    return (in_ == In::Outside && rootSeen_) || Fail(offset_);
}

}  // namespace Xlsx
