/*
 * Builds the payload block at build time and reads single items back out of it during
 * installation. WritePayload streams the item bytes, then the index, then the trailer, and
 * AppendPayload puts the result behind the program. Open works backwards from the end of the file,
 * trailer first, then index, and turns each index entry into an absolute position in items_.
 * CopyTo opens the file again by the remembered name and uses those positions, so Open has to
 * succeed before an item can be found.
 */
#include "setup/SetupPayload.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <unistd.h>

#include "core/base/FileWrites.h"
#include "core/workbook/TempFileInFolder.h"

namespace {

// Fills bytes 24 to 31 of the trailer, after three fields of eight bytes, which makes up
// kTrailerSize.
const QByteArray kMagic("TVXSETUP");
constexpr qint64 kTrailerSize = 32;
// Files are copied in pieces of 1 MiB, so memory use does not grow with the item.
constexpr qint64 kPiece = 1 << 20;
// An index larger than this is not one the build wrote.
constexpr qint64 kMaxIndexSize = 1 << 20;

// The length is given explicitly because small values contain zero bytes, which would end a plain
// C string.
void PutU64(QByteArray* out, quint64 value) {
    char bytes[8];
    qToLittleEndian(value, bytes);
    out->append(bytes, 8);
}

quint64 GetU64(const char* bytes) {
    return qFromLittleEndian<quint64>(bytes);
}

QString Why(const QFile& file) {
    return file.fileName() + QStringLiteral("：") + file.errorString();
}

}  // namespace

// Old entries go first, so a failed call leaves no items of an earlier file behind.
bool SetupPayload::Open(const QString& file, QString* error) {
    items_.clear();
    file_ = file;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = Why(in);
        return false;
    }
    const qint64 fileSize = in.size();
    const QString damaged =
        QStringLiteral("安装程序不完整或已损坏（") + file + QStringLiteral("）");
    // The size is tested first, since a shorter file would give a negative seek position.
    if (fileSize < kTrailerSize || !in.seek(fileSize - kTrailerSize)) {
        *error = damaged;
        return false;
    }
    const QByteArray trailer = in.read(kTrailerSize);
    if (trailer.size() != kTrailerSize || trailer.mid(24) != kMagic) {
        *error = damaged;
        return false;
    }
    const quint64 payloadSize = GetU64(trailer.constData());
    const quint64 indexSize = GetU64(trailer.constData() + 8);
    // The order matters: payloadSize is known to fit a qint64 before it is cast below, and
    // indexSize is bounded before the addition, which therefore cannot wrap.
    if (payloadSize > static_cast<quint64>(fileSize) || indexSize > kMaxIndexSize ||
        indexSize + kTrailerSize > payloadSize) {
        *error = damaged;
        return false;
    }
    // Example: a file of 5000 bytes with payloadSize 1032 and indexSize 100 gives start 3968 and
    // indexAt 4868, which leaves 900 bytes for the items.
    const qint64 start = fileSize - static_cast<qint64>(payloadSize);
    const qint64 indexAt = fileSize - kTrailerSize - static_cast<qint64>(indexSize);
    if (!in.seek(indexAt)) {
        *error = damaged;
        return false;
    }
    const QByteArray index = in.read(static_cast<qint64>(indexSize));
    if (index.size() != static_cast<qsizetype>(indexSize) ||
        QCryptographicHash::hash(index, QCryptographicHash::Sha256).left(8) != trailer.mid(16, 8)) {
        *error = damaged;
        return false;
    }
    QDataStream stream(index);
    stream.setByteOrder(QDataStream::LittleEndian);
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QByteArray name;
        quint64 offset = 0;
        quint64 size = 0;
        QByteArray sha;
        stream >> name >> offset >> size >> sha;
        // The offset is checked before it is subtracted, as the unsigned difference would wrap
        // otherwise. With 900 item bytes, an offset of 600 allows a size of at most 300.
        if (stream.status() != QDataStream::Ok || sha.size() != 32 ||
            offset > static_cast<quint64>(indexAt - start) ||
            size > static_cast<quint64>(indexAt - start) - offset) {
            items_.clear();
            *error = damaged;
            return false;
        }
        // The index counts from the payload's start; adding start here lets CopyTo seek directly.
        items_.push_back({QString::fromUtf8(name), start + static_cast<qint64>(offset),
                          static_cast<qint64>(size), sha});
    }
    // Catches an index too short to hold even the count, where the loop does not run at all.
    if (stream.status() != QDataStream::Ok) {
        items_.clear();
        *error = damaged;
        return false;
    }
    return true;
}

QStringList SetupPayload::Names() const {
    QStringList names;
    for (const Item& item : items_) {
        names << item.name;
    }
    return names;
}

// The first item wins if a name occurs twice. The pointer refers into items_ and is valid until
// the next Open.
const SetupPayload::Item* SetupPayload::Find(const QString& name) const {
    for (const Item& item : items_) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

qint64 SetupPayload::Size(const QString& name) const {
    const Item* item = Find(name);
    return item != nullptr ? item->size : -1;
}

// The checksum is compared after the last piece is written, so progress may have reached the full
// size and the result still be false. An empty item writes nothing and makes no progress call.
bool SetupPayload::CopyTo(const QString& name, QFile* out, QString* error,
                          const Progress& progress) const {
    const Item* item = Find(name);
    if (item == nullptr) {
        *error = QStringLiteral("安装程序中没有 ") + name;
        return false;
    }
    QFile in(file_);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(item->offset)) {
        *error = Why(in);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 done = 0;
    while (done < item->size) {
        // The minimum keeps the last read from running into the next item: 2.5 MiB are read as at
        // most 1, 1 and 0.5 MiB.
        const QByteArray piece = in.read(std::min(kPiece, item->size - done));
        // No bytes before the item's end means a read error or a shortened file; without this exit
        // the loop would not finish.
        if (piece.isEmpty()) {
            *error = QStringLiteral("安装程序不完整或已损坏（") + file_ + QStringLiteral("）");
            return false;
        }
        hash.addData(piece);
        const int failed = WriteAll(out->handle(), piece);
        if (failed != 0) {
            *error = WriteFailure(failed);
            return false;
        }
        done += piece.size();
        if (progress) {
            progress(done);
        }
    }
    if (hash.result() != item->sha256) {
        *error = QStringLiteral("安装程序中的 ") + name + QStringLiteral(" 已损坏");
        return false;
    }
    return true;
}

bool WritePayload(const std::vector<PayloadSource>& items, const QString& target, QString* error) {
    TempFileInFolder temp(target);
    if (!temp.Create(error)) {
        return false;
    }
    QFile out(temp.Path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = Why(out);
        return false;
    }
    QByteArray index;
    QDataStream stream(&index, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << static_cast<quint32>(items.size());
    // Counted from the payload's start, because the program's length is not known here. Items of
    // 300 and 600 bytes get offsets 0 and 300, and the index begins at 900.
    qint64 offset = 0;
    for (const PayloadSource& item : items) {
        QFile in(item.path);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = Why(in);
            return false;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Counted from the bytes read, so the index agrees with what was written even if the
        // source's reported size differs.
        qint64 size = 0;
        while (!in.atEnd()) {
            const QByteArray piece = in.read(kPiece);
            if (piece.isEmpty() && in.error() != QFile::NoError) {
                *error = Why(in);
                return false;
            }
            hash.addData(piece);
            const int failed = WriteAll(out.handle(), piece);
            if (failed != 0) {
                *error = target + QStringLiteral("：") + WriteFailure(failed);
                return false;
            }
            size += piece.size();
        }
        stream << item.name.toUtf8() << static_cast<quint64>(offset) << static_cast<quint64>(size)
               << hash.result();
        offset += size;
    }
    QByteArray trailer;
    // The total includes the trailer itself: 900 item bytes and an index of 100 give 1032.
    PutU64(&trailer, static_cast<quint64>(offset + index.size() + kTrailerSize));
    PutU64(&trailer, static_cast<quint64>(index.size()));
    trailer.append(QCryptographicHash::hash(index, QCryptographicHash::Sha256).left(8));
    trailer.append(kMagic);
    const int failed = WriteAll(out.handle(), QByteArray(index + trailer));
    if (failed != 0) {
        *error = target + QStringLiteral("：") + WriteFailure(failed);
        return false;
    }
    out.close();
    return temp.Commit(error);
}

// A program that already ends in a payload gets the new one behind it, and Open, working from the
// end, finds the last.
bool AppendPayload(const QString& program, const QString& payload, QString* error) {
    QFile out(program);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Append)) {
        *error = Why(out);
        return false;
    }
    // Must be taken before the copy: it is the length the failure branch cuts back to.
    const qint64 size = out.size();
    QString why;
    if (!CopyFileInto(payload, out.handle(), &why)) {
        // The program as it was: a part of a payload would only make it look damaged.
        ::ftruncate(out.handle(), size);
        *error = program + QStringLiteral("：") + why;
        return false;
    }
    return true;
}
