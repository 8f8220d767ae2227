#include "core/workbook/CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace Xlsx {

using Biff::U16;
using Biff::U32;

namespace {

constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// No sibling or child in the directory's tree.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

}  // namespace

bool CompoundFile::Open(const QByteArray& file, QString* why) {
    file_ = file;
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file_.size() < 512 || std::memcmp(file_.constData(), kSignature, 8) != 0) {
        return false;
    }
    const int shift = U16(file_, 0x1E);
    const int miniShift = U16(file_, 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6) {
        *why = QStringLiteral("复合文件的扇区大小无效");
        return false;
    }
    sectorSize_ = qsizetype{1} << shift;
    miniCutoff_ = U32(file_, 0x38);
    // sector 0 follows the header, which takes a whole sector; a last sector cut short
    // counts, and reading past its end is caught where a stream comes up short
    sectorCount_ = std::max<qsizetype>(0, (file_.size() + sectorSize_ - 1) / sectorSize_ - 1);
    // the allocation table: its sectors are listed in the header, then in a chain of
    // further list sectors; no more of it is read than the file has sectors to describe
    std::vector<std::uint32_t> fatSectors;
    for (int i = 0; i < 109; ++i) {
        const std::uint32_t s = U32(file_, 0x4C + i * 4);
        if (s < kMaxRegularSector) {
            fatSectors.push_back(s);
        }
    }
    std::uint32_t difat = U32(file_, 0x44);
    const qsizetype perSector = sectorSize_ / 4 - 1;
    for (qsizetype steps = 0; difat < kMaxRegularSector; ++steps) {
        const qsizetype at = Offset(difat);
        if (at < 0 || steps > sectorCount_) {
            *why = QStringLiteral("复合文件的分配表链无效");
            return false;
        }
        for (qsizetype i = 0; i < perSector; ++i) {
            const std::uint32_t s = U32(file_, at + i * 4);
            if (s < kMaxRegularSector) {
                fatSectors.push_back(s);
            }
        }
        difat = U32(file_, at + perSector * 4);
        if (static_cast<qsizetype>(fatSectors.size()) * (sectorSize_ / 4) >
            sectorCount_ + perSector) {
            break;  // enough table for every sector of the file
        }
    }
    for (const std::uint32_t s : fatSectors) {
        if (static_cast<qsizetype>(fat_.size()) >= sectorCount_) {
            break;
        }
        const qsizetype at = Offset(s);
        if (at < 0) {
            *why = QStringLiteral("复合文件的分配表扇区超出文件");
            return false;
        }
        for (qsizetype i = 0; i < sectorSize_ / 4; ++i) {
            fat_.push_back(U32(file_, at + i * 4));
        }
    }
    if (!Chain(U32(file_, 0x30), -1, &directory_, why)) {
        return false;
    }
    if (directory_.size() < 128) {
        *why = QStringLiteral("复合文件没有目录");
        return false;
    }
    // the small streams live in the root entry's stream, allocated by the mini table
    if (static_cast<unsigned char>(directory_.at(0x42)) != 5) {
        *why = QStringLiteral("复合文件的根目录无效");
        return false;
    }
    const std::uint32_t miniStart = U32(directory_, 0x74);
    const qint64 miniSize = U32(directory_, 0x78);
    if (miniStart != kEndOfChain && miniSize > 0 &&
        !Chain(miniStart, miniSize, &miniStream_, why)) {
        return false;
    }
    QByteArray miniFat;
    const std::uint32_t miniFatStart = U32(file_, 0x3C);
    if (miniFatStart < kMaxRegularSector && !Chain(miniFatStart, -1, &miniFat, why)) {
        return false;
    }
    for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4) {
        miniFat_.push_back(U32(miniFat, i));
    }
    return true;
}

bool CompoundFile::Stream(const QString& name, QByteArray* out, QString* why) const {
    // the root storage's own entries: the tree of siblings under the root entry (entry 0), each
    // entry with its left and right sibling, walked whole before anything is read; a stream of
    // that name inside another storage (a workbook embedded in this one) is none of the root's
    const qsizetype entries = directory_.size() / 128;
    std::vector<bool> seen(static_cast<size_t>(entries));
    seen[0] = true;
    std::vector<std::uint32_t> pending{U32(directory_, 0x4C)};
    qsizetype found = -1;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == kNoEntry) {
            continue;
        }
        if (static_cast<qsizetype>(id) >= entries || seen[id]) {
            *why = QStringLiteral("复合文件的目录无效");
            return false;
        }
        seen[id] = true;
        const qsizetype e = static_cast<qsizetype>(id) * 128;
        pending.push_back(U32(directory_, e + 0x48));
        pending.push_back(U32(directory_, e + 0x44));
        const int type = static_cast<unsigned char>(directory_.at(e + 0x42));
        const int nameBytes = U16(directory_, e + 0x40);
        if (found >= 0 || type != 2 || nameBytes < 2 || nameBytes > 64) {
            continue;
        }
        QString entry;
        for (int i = 0; i + 1 < nameBytes / 2; ++i) {
            entry += QChar(static_cast<char16_t>(U16(directory_, e + 2 * i)));
        }
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            found = e;
        }
    }
    if (found < 0) {
        return false;
    }
    const std::uint32_t start = U32(directory_, found + 0x74);
    const qint64 size = U32(directory_, found + 0x78);
    if (size < static_cast<qint64>(miniCutoff_)) {
        return MiniChain(start, size, out, why);
    }
    return Chain(start, size, out, why);
}

qsizetype CompoundFile::Offset(std::uint32_t sector) const {
    if (static_cast<qsizetype>(sector) >= sectorCount_) {
        return -1;
    }
    return (static_cast<qsizetype>(sector) + 1) * sectorSize_;
}

bool CompoundFile::Chain(std::uint32_t sector, qint64 size, QByteArray* out, QString* why) const {
    out->clear();
    if (size > file_.size()) {
        *why = QStringLiteral("复合文件的流声称的大小超出文件");
        return false;
    }
    // room for the whole stream and its last sector at once: grown a sector at a time, its
    // buffer would be copied as it grows, holding it twice
    out->reserve(static_cast<qsizetype>(std::max<qint64>(size, 0)) + sectorSize_);
    std::vector<bool> seen(static_cast<size_t>(sectorCount_));
    while (sector < kMaxRegularSector) {
        const qsizetype at = Offset(sector);
        if (at < 0 || seen[sector]) {
            *why = QStringLiteral("复合文件的扇区链无效");
            return false;
        }
        seen[sector] = true;
        out->append(file_.mid(at, sectorSize_));
        if (size >= 0 && out->size() >= size) {
            break;
        }
        sector = sector < fat_.size() ? fat_[sector] : kEndOfChain;
    }
    if (size >= 0) {
        if (out->size() < size) {
            *why = QStringLiteral("复合文件的流不完整");
            return false;
        }
        out->truncate(static_cast<qsizetype>(size));
    }
    return true;
}

bool CompoundFile::MiniChain(std::uint32_t sector, qint64 size, QByteArray* out,
                             QString* why) const {
    out->clear();
    const qsizetype miniSectors = miniStream_.size() / 64;
    std::vector<bool> seen(static_cast<size_t>(miniSectors));
    while (out->size() < size) {
        if (sector >= kMaxRegularSector || static_cast<qsizetype>(sector) >= miniSectors ||
            seen[sector]) {
            *why = QStringLiteral("复合文件的小扇区链无效");
            return false;
        }
        seen[sector] = true;
        out->append(miniStream_.mid(static_cast<qsizetype>(sector) * 64, 64));
        sector = sector < miniFat_.size() ? miniFat_[sector] : kEndOfChain;
    }
    out->truncate(static_cast<qsizetype>(size));
    return true;
}

}  // namespace Xlsx
