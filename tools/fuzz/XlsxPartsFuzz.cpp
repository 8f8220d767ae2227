// Fuzzes both .xlsx readers through the XML of the parts: the input is a list of parts (name and
// content) that the harness packs into a zip, and the mutator changes one part's name or content
// at a time, so that mutations reach the relationships, the workbook, the styles, the shared
// strings and the sheets rather than the zip's headers.
//
// Input: one option byte (bit 0: parts stored, else deflated), then for each part its name's
// length (one byte), its name, its content's length (three bytes, low first) and its content.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <zip.h>

#include "core/workbook/XlsxReader.h"
#include "tools/fuzz/FuzzCommon.h"

// libFuzzer's built-in mutation, defined in its runtime: it changes `size` bytes in place, may
// grow them up to `maxSize`, and returns the new length.
extern "C" size_t LLVMFuzzerMutate(std::uint8_t* data, size_t size, size_t maxSize);

namespace {

struct Entry {
    std::vector<std::uint8_t> name;
    std::vector<std::uint8_t> content;
};

struct Package {
    std::uint8_t options = 0;
    std::vector<Entry> parts;
};

// Any bytes give a package: a length that runs past the input is cut to what is left, so mutated
// lengths are never an error.
Package Parse(const std::uint8_t* data, size_t size) {
    Package p;
    if (size == 0) {
        return p;
    }
    p.options = data[0];
    size_t at = 1;
    while (at < size) {
        Entry part;
        const size_t written = data[at];
        ++at;
        const size_t nameLength = std::min(written, size - at);
        part.name.assign(data + at, data + at + nameLength);
        at += nameLength;
        // Without room for the three length bytes the part is dropped; the check also keeps `size
        // - at - 3` below from wrapping around.
        if (size - at < 3) {
            break;
        }
        // The bytes 01 02 00 mean 1 + 2 * 256 = 513; with only 100 bytes after them, the content
        // is those 100.
        const size_t length =
            std::min<size_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16), size - at - 3);
        at += 3;
        part.content.assign(data + at, data + at + length);
        at += length;
        p.parts.push_back(std::move(part));
    }
    return p;
}

std::vector<std::uint8_t> Serialise(const Package& p) {
    std::vector<std::uint8_t> out{p.options};
    for (const Entry& part : p.parts) {
        // Name and content are cut to what their length fields can hold (255 and 0xFFFFFF), or
        // Parse would take the excess for the next part.
        out.push_back(static_cast<std::uint8_t>(std::min<size_t>(part.name.size(), 255)));
        out.insert(out.end(), part.name.begin(),
                   part.name.begin() + std::min<size_t>(part.name.size(), 255));
        const size_t length = std::min<size_t>(part.content.size(), 0xFFFFFF);
        out.push_back(length & 0xFF);
        out.push_back((length >> 8) & 0xFF);
        out.push_back((length >> 16) & 0xFF);
        out.insert(out.end(), part.content.begin(), part.content.begin() + length);
    }
    return out;
}

void Mutate(std::vector<std::uint8_t>* bytes, size_t most) {
    const size_t size = bytes->size();
    // At least one byte of room beyond the data, even when `most` is 0. The result can therefore
    // exceed `most`; LLVMFuzzerCustomMutator checks the total afterwards.
    bytes->resize(std::max(most, size + 1));
    bytes->resize(LLVMFuzzerMutate(bytes->data(), size, bytes->size()));
}

bool WriteZip(const Package& p, const QString& path) {
    QFile::remove(path);
    int err = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip) {
        return false;
    }
    for (const Entry& part : p.parts) {
        const std::string name(part.name.begin(), part.name.end());
        // c_str() would end the name at its first zero byte, so such parts are left out.
        if (name.empty() || std::memchr(name.data(), 0, name.size())) {
            continue;
        }
        // The final 0 leaves the content owned by `p`; libzip reads it in zip_close, so `p` must
        // outlive that call.
        zip_source_t* src = zip_source_buffer(zip, part.content.data(), part.content.size(), 0);
        const zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        // A name already in the archive is refused, so the first of two equal parts stays. The
        // archive owns a source only once it is added, hence the free here.
        if (index < 0) {
            if (src) {
                zip_source_free(src);
            }
            continue;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 (p.options & 1) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    // With no part added, libzip writes no file and still reports success.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(std::uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::mt19937 random(seed);
    Package p = Parse(data, size);
    // An input without parts, and about one in eight of the others, is mutated as plain bytes,
    // which also reaches the length fields.
    if (p.parts.empty() || random() % 8 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    Entry& part = p.parts[random() % p.parts.size()];
    // What the package takes besides this content: of 1000 bytes with a content of 600, 400
    // remain, so under a `maxSize` of 4096 the content is offered 3696.
    const size_t others = Serialise(p).size() - part.content.size();
    // Eight of the twelve outcomes change the content. `part` may dangle after an erase or a
    // push_back, so nothing below the switch uses it.
    switch (random() % 12) {
        case 0:
            Mutate(&part.name, 255);
            break;
        case 1:
            p.parts.erase(p.parts.begin() + static_cast<std::ptrdiff_t>(&part - p.parts.data()));
            break;
        case 2:
            p.parts.push_back(part);
            break;
        case 3:
            p.options ^= 1;
            break;
        default:
            Mutate(&part.content, maxSize > others ? maxSize - others : 0);
            break;
    }
    const std::vector<std::uint8_t> out = Serialise(p);
    // `p` holds copies, so `data` is still the unchanged input here and can be mutated as plain
    // bytes instead.
    if (out.size() > maxSize) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Fuzz::ScratchPath("parts.xlsx");
    if (!WriteZip(Parse(data, size), path)) {
        return 0;
    }
    Xlsx::XlsxReader reader;
    Xlsx::WorkbookError error;
    if (reader.Open(path, &error)) {
        Fuzz::Walk(reader);
    }
    Fuzz::ExerciseXlsxFile(path);
    return 0;
}
