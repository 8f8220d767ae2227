#include "core/workbook/ZipEntry.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QByteArray>

namespace Xlsx {

namespace {

// Pieces in which a part is unpacked and counted.
constexpr zip_uint64_t kPiece = zip_uint64_t{1} << 20;

// The most deflate unpacks to from `packed` bytes (it never gives more than 1,032 bytes from
// one), with room for the few bytes of a tiny part.
zip_uint64_t MostUnpacked(zip_uint64_t packed) {
    // the product cannot overflow: a compressed size beyond 2^53 is no file on a disk, and one
    // beyond the package is refused before this
    return packed > (zip_uint64_t{1} << 53) ? packed : packed * 1100 + 1024;
}

struct FileCloser {
    void operator()(zip_file_t* f) const {
        if (f) {
            zip_fclose(f);
        }
    }
};

QString Exceeds(const QString& name, std::uint64_t measured, std::uint64_t budget) {
    return QStringLiteral("工作簿过大：部件“%1”读入后约占 %2 MB 以上的内存，超出可用的 %3 MB")
        .arg(name, Megabytes(measured), Megabytes(budget));
}

}  // namespace

QString Megabytes(std::uint64_t bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

QString PlausibleEntrySize(zip_t* zip, std::uint64_t packageSize, const char* name,
                           zip_uint64_t* size) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return QStringLiteral("缺少部件“%1”").arg(QString::fromUtf8(name));
    }
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (packed > packageSize) {
        return QStringLiteral(
                   "工作簿已损坏：部件“%1”声称其压缩数据有 %2 字节，超出整个文件的 %3 字节")
            .arg(QString::fromUtf8(name))
            .arg(packed)
            .arg(packageSize);
    }
    const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    const zip_uint64_t most = stored ? packed : MostUnpacked(packed);
    if (st.size > most) {
        return QStringLiteral(
                   "工作簿已损坏：部件“%1”声称解压后有 %2 字节，超出其压缩数据所能容纳的大小")
            .arg(QString::fromUtf8(name))
            .arg(st.size);
    }
    if (st.size > kMaxUnpackedTotal) {
        return QStringLiteral("工作簿过大：部件“%1”解压后有 %2 MB，超过 %3 MB")
            .arg(QString::fromUtf8(name), Megabytes(st.size), Megabytes(kMaxUnpackedTotal));
    }
    *size = st.size;
    return {};
}

QString PartsTooLarge(zip_t* zip, std::uint64_t packageSize, const QStringList& parts) {
    std::uint64_t total = 0;
    for (const QString& part : parts) {
        const QByteArray name = part.toUtf8();
        if (zip_name_locate(zip, name.constData(), 0) < 0) {
            continue;
        }
        zip_uint64_t size = 0;
        const QString implausible = PlausibleEntrySize(zip, packageSize, name.constData(), &size);
        if (!implausible.isEmpty()) {
            return implausible;
        }
        total += size;  // each at most kMaxUnpackedTotal: no overflow for any count of parts
        if (total > kMaxUnpackedTotal) {
            return QStringLiteral("工作簿过大：要读取的部件解压后超过 %1 MB")
                .arg(Megabytes(kMaxUnpackedTotal));
        }
    }
    return {};
}

void XmlCounter::Feed(const char* data, std::size_t size) {
    char before = last_;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '<') {
            ++opens_;
        } else if (c == '/' && before == '<') {
            ++closes_;
        } else if (c == '=') {
            ++equals_;
        }
        if (before == '>' && c != '<') {
            ++texts_;
        }
        before = c;
    }
    last_ = before;
    bytes_ += size;
}

bool ParseEntry(zip_t* zip, std::uint64_t packageSize, const QString& name, pugi::xml_document* doc,
                unsigned flags, const TreeCost& cost, std::uint64_t* treeBudget, QString* why) {
    const QByteArray n = name.toUtf8();
    zip_uint64_t size = 0;
    const QString implausible = PlausibleEntrySize(zip, packageSize, n.constData(), &size);
    if (!implausible.isEmpty()) {
        if (why && zip_name_locate(zip, n.constData(), 0) >= 0) {
            *why = implausible;
        }
        return false;
    }
    const std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen(zip, n.constData(), 0));
    if (!file) {
        return false;
    }
    // the size was checked against the compressed data: the memory is taken a piece at a time
    // as it is written, and no further than the part's count allows
    void* buffer = pugi::get_memory_allocation_function()(size > 0 ? size : 1);
    if (!buffer) {
        if (why) {
            *why = QStringLiteral("内存不足，无法读取部件“%1”").arg(name);
        }
        return false;
    }
    auto* text = static_cast<char*>(buffer);
    XmlCounter counted;
    while (counted.Bytes() < size) {
        // a piece is in memory once it is read: it has to fit before it is read
        const zip_uint64_t want = std::min(kPiece, size - counted.Bytes());
        const std::uint64_t needed = cost.Of(counted) + want * cost.perByte;
        if (needed > *treeBudget) {
            pugi::get_memory_deallocation_function()(buffer);
            if (why) {
                *why = Exceeds(name, needed, *treeBudget);
            }
            return false;
        }
        const zip_int64_t got = zip_fread(file.get(), text + counted.Bytes(), want);
        if (got <= 0) {
            pugi::get_memory_deallocation_function()(buffer);
            return false;
        }
        counted.Feed(text + counted.Bytes(), static_cast<std::size_t>(got));
    }
    const std::uint64_t needed = cost.Of(counted);
    if (needed > *treeBudget) {
        pugi::get_memory_deallocation_function()(buffer);
        if (why) {
            *why = Exceeds(name, needed, *treeBudget);
        }
        return false;
    }
    *treeBudget -= needed;
    // the document takes the buffer over, also when parsing fails
    return doc->load_buffer_inplace_own(buffer, size, flags, pugi::encoding_auto);
}

}  // namespace Xlsx
