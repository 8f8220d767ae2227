#include "core/workbook/ZipEntry.h"

#include <QByteArray>

namespace Xlsx {

QString PlausibleEntrySize(zip_t* zip, const char* name, zip_uint64_t* size) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return QStringLiteral("缺少部件“%1”").arg(QString::fromUtf8(name));
    }
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    const zip_uint64_t most = stored ? packed : packed * 1100 + 1024;
    if (st.size > most || st.size > kMaxPartSize) {
        return QStringLiteral(
                   "工作簿已损坏：部件“%1”声称解压后有 %2 字节，超出其压缩数据所能容纳的大小")
            .arg(QString::fromUtf8(name))
            .arg(st.size);
    }
    *size = st.size;
    return {};
}

// Parses an entry of an open archive, unpacked straight into memory the document then owns;
// false when it is missing, broken or claims a size its compressed data cannot hold (the
// reason, when there is one beyond a missing part, in `*why`).
bool ParseEntry(zip_t* zip, const QString& name, pugi::xml_document* doc, unsigned flags,
                QString* why) {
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
    // the document takes the buffer over, also when parsing fails
    return doc->load_buffer_inplace_own(buffer, size, flags, pugi::encoding_auto);
}

}  // namespace Xlsx
