#pragma once
// The compound file around a legacy .xls workbook's stream (XlsFile): its sectors, allocation
// tables, directory and small-stream area, every sector number, chain and size checked before
// it is used.  Nothing the file says is trusted.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Xlsx {

namespace Biff {

// The little-endian number at `at` of `b`; 0 where it would run past its end.
inline std::uint16_t U16(QByteArrayView b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t U32(QByteArrayView b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace Biff

class CompoundFile {
public:
    // False, with the reason in `*why` when the file is a damaged compound file (left empty
    // when it is no compound file at all).
    bool Open(const QByteArray& file, QString* why);
    // The root storage's own stream of that name (case ignored) into `*out`, as LibreOffice
    // opens it: one of that name in another storage (a workbook embedded in this one) is not
    // it.  False when the root has none (`*why` empty), or when its directory's tree is damaged
    // (an entry beyond the directory, or met twice) or the stream cannot be read whole (`*why`
    // says why).
    bool Stream(const QString& name, QByteArray* out, QString* why) const;

private:
    qsizetype Offset(std::uint32_t sector) const;
    // The sectors of a chain joined into `*out`, cut to `size` (the whole chain when `size` is
    // -1).  False when the chain leaves the file, loops or ends before `size` bytes.
    bool Chain(std::uint32_t sector, qint64 size, QByteArray* out, QString* why) const;
    bool MiniChain(std::uint32_t sector, qint64 size, QByteArray* out, QString* why) const;

    QByteArray file_;
    qsizetype sectorSize_ = 512;
    qsizetype sectorCount_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

}  // namespace Xlsx
