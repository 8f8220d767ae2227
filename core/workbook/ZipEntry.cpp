#include "core/workbook/ZipEntry.h"

#include <cstring>

#include <QByteArray>

namespace Xlsx {

namespace {

QString Megabytes(std::uint64_t bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

}  // namespace

QString PlausibleEntrySize(zip_t* zip, const char* name, zip_uint64_t* size) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return QStringLiteral("缺少部件“%1”").arg(QString::fromUtf8(name));
    }
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    // the product cannot overflow: a compressed size beyond 2^53 is no file on a disk
    const zip_uint64_t most =
        stored ? packed : (packed > (zip_uint64_t{1} << 53) ? packed : packed * 1100 + 1024);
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

QString PartsTooLarge(zip_t* zip, const QStringList& parts) {
    std::uint64_t total = 0;
    for (const QString& part : parts) {
        const QByteArray name = part.toUtf8();
        if (zip_name_locate(zip, name.constData(), 0) < 0) {
            continue;
        }
        zip_uint64_t size = 0;
        const QString implausible = PlausibleEntrySize(zip, name.constData(), &size);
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

std::uint64_t TreeMemoryEstimate(const char* xml, std::uint64_t size) {
    // a node of the tree takes 64 bytes, an attribute 40; every "<" that opens an element and
    // every "=" (more than the attributes) are counted
    std::uint64_t nodes = 1;
    std::uint64_t attributes = 0;
    for (std::uint64_t i = 0; i < size; ++i) {
        const char c = xml[i];
        if (c == '<' && (i + 1 >= size || xml[i + 1] != '/')) {
            ++nodes;
        } else if (c == '=') {
            ++attributes;
        }
    }
    return size + nodes * 64 + attributes * 40;
}

bool ParseEntry(zip_t* zip, const QString& name, pugi::xml_document* doc, unsigned flags,
                std::uint64_t* treeBudget, QString* why) {
    const QByteArray n = name.toUtf8();
    zip_uint64_t size = 0;
    const QString implausible = PlausibleEntrySize(zip, n.constData(), &size);
    if (!implausible.isEmpty()) {
        if (why && zip_name_locate(zip, n.constData(), 0) >= 0) {
            *why = implausible;
        }
        return false;
    }
    zip_file_t* file = zip_fopen(zip, n.constData(), 0);
    if (!file) {
        return false;
    }
    void* buffer = pugi::get_memory_allocation_function()(size > 0 ? size : 1);
    if (!buffer) {
        zip_fclose(file);
        if (why) {
            *why = QStringLiteral("内存不足，无法读取部件“%1”").arg(name);
        }
        return false;
    }
    const zip_int64_t got = size > 0 ? zip_fread(file, buffer, size) : 0;
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(size)) {
        pugi::get_memory_deallocation_function()(buffer);
        return false;
    }
    const std::uint64_t needed = TreeMemoryEstimate(static_cast<const char*>(buffer), size);
    if (needed > *treeBudget) {
        pugi::get_memory_deallocation_function()(buffer);
        if (why) {
            *why = QStringLiteral("工作簿过大：部件“%1”读入后约占 %2 MB 内存，超出可用的 %3 MB")
                       .arg(name, Megabytes(needed), Megabytes(*treeBudget));
        }
        return false;
    }
    *treeBudget -= needed;
    // the document takes the buffer over, also when parsing fails
    return doc->load_buffer_inplace_own(buffer, size, flags, pugi::encoding_auto);
}

}  // namespace Xlsx
