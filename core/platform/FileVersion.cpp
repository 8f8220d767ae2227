#include "core/platform/FileVersion.h"

#include <QByteArrayView>
#include <QFile>

namespace {

// Built from two pieces, so this file's own text is not a marker of the program that links it.
QByteArray MarkerPrefix() {
    return QByteArray("TavrixFile") + QByteArray("Version=");
}

// Reads "a.b.c.d;" at `pos`; false when it is not four numbers of 0 to 65535 ending in ";".
bool ParseNumbers(QByteArrayView data, qsizetype pos, FileVersion* version) {
    quint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        quint32 value = 0;
        int digits = 0;
        while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && digits < 6) {
            value = value * 10 + static_cast<quint32>(data[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0 || digits > 5 || value > 65535 || pos >= data.size()) {
            return false;
        }
        const char end = i < 3 ? '.' : ';';
        if (data[pos] != end) {
            return false;
        }
        ++pos;
        numbers[i] = static_cast<quint16>(value);
    }
    *version = FileVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

}  // namespace

QByteArray FileVersionMarker(const FileVersion& version) {
    return MarkerPrefix() + QByteArray::number(version.major) + '.' +
           QByteArray::number(version.minor) + '.' + QByteArray::number(version.release) + '.' +
           QByteArray::number(version.build) + ';';
}

FileVersion ReadFileVersion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) {
        return {};
    }
    const qint64 size = file.size();
    uchar* mapped = file.map(0, size);
    QByteArray whole;
    if (mapped == nullptr) {
        whole = file.readAll();
    }
    const QByteArrayView data = mapped != nullptr
                                    ? QByteArrayView(reinterpret_cast<const char*>(mapped), size)
                                    : QByteArrayView(whole);
    const QByteArray prefix = MarkerPrefix();
    FileVersion version;
    for (qsizetype at = data.indexOf(prefix); at >= 0; at = data.indexOf(prefix, at + 1)) {
        if (ParseNumbers(data, at + prefix.size(), &version)) {
            break;
        }
    }
    if (mapped != nullptr) {
        file.unmap(mapped);
    }
    return version;
}
