#include "core/workbook/XlsFormulas.h"

#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QFile>

#include "core/text/GbkText.h"
#include "core/workbook/CellNumber.h"
#include "core/workbook/XlsxReader.h"

namespace Xlsx {

namespace {

constexpr qint64 kMaxXlsFile = qint64{1} << 30;

std::uint16_t U16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

double F64(const QByteArray& b, qsizetype at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | static_cast<unsigned char>(b.at(at + i));
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A compound file's streams, read with every sector number checked.
class CompoundFile {
public:
    bool Open(const QByteArray& file) {
        file_ = file;
        static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (file_.size() < 512 || std::memcmp(file_.constData(), kSignature, 8) != 0) {
            return false;
        }
        const int shift = U16(file_, 0x1E);
        const int miniShift = U16(file_, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) {
            return false;
        }
        sectorSize_ = qsizetype{1} << shift;
        miniCutoff_ = U32(file_, 0x38);
        sectorCount_ = (file_.size() - 512 + sectorSize_ - 1) / sectorSize_;
        // the allocation table: its sectors are listed in the header, then in a chain of
        // further list sectors
        std::vector<std::uint32_t> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const std::uint32_t s = U32(file_, 0x4C + i * 4);
            if (s < kMaxRegular) {
                fatSectors.push_back(s);
            }
        }
        std::uint32_t difat = U32(file_, 0x44);
        for (qsizetype steps = 0; difat < kMaxRegular && steps < sectorCount_; ++steps) {
            const qsizetype at = Offset(difat);
            if (at < 0) {
                break;
            }
            const qsizetype perSector = sectorSize_ / 4 - 1;
            for (qsizetype i = 0; i < perSector; ++i) {
                const std::uint32_t s = U32(file_, at + i * 4);
                if (s < kMaxRegular) {
                    fatSectors.push_back(s);
                }
            }
            difat = U32(file_, at + perSector * 4);
        }
        for (const std::uint32_t s : fatSectors) {
            const qsizetype at = Offset(s);
            if (at < 0) {
                return false;
            }
            for (qsizetype i = 0; i < sectorSize_ / 4; ++i) {
                fat_.push_back(U32(file_, at + i * 4));
            }
            if (static_cast<qsizetype>(fat_.size()) > sectorCount_ + sectorSize_) {
                break;  // more table than file
            }
        }
        directory_ = Chain(U32(file_, 0x30), -1);
        if (directory_.size() < 128) {
            return false;
        }
        // the small streams live in the root entry's stream, allocated by the mini table
        miniStream_ = Chain(U32(directory_, 0x74), U32(directory_, 0x78));
        const QByteArray miniFat = Chain(U32(file_, 0x3C), -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4) {
            miniFat_.push_back(U32(miniFat, i));
        }
        return true;
    }

    // The stream of that name (case ignored) in any storage; empty when there is none.
    QByteArray Stream(const QString& name) const {
        for (qsizetype e = 0; e + 128 <= directory_.size(); e += 128) {
            const int type = static_cast<unsigned char>(directory_.at(e + 0x42));
            const int nameBytes = U16(directory_, e + 0x40);
            if (type != 2 || nameBytes < 2 || nameBytes > 64) {
                continue;
            }
            const QString entry = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(directory_.constData() + e), nameBytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0) {
                continue;
            }
            const std::uint32_t start = U32(directory_, e + 0x74);
            const qint64 size = U32(directory_, e + 0x78);
            if (size < static_cast<qint64>(miniCutoff_)) {
                return MiniChain(start, size);
            }
            return Chain(start, size);
        }
        return {};
    }

private:
    static constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;

    qsizetype Offset(std::uint32_t sector) const {
        if (static_cast<qsizetype>(sector) >= sectorCount_) {
            return -1;
        }
        return 512 + static_cast<qsizetype>(sector) * sectorSize_;
    }

    // The sectors of a chain joined, cut to `size` (the whole chain when `size` is -1); the
    // chain ends early at a bad sector number or a loop.
    QByteArray Chain(std::uint32_t sector, qint64 size) const {
        QByteArray out;
        if (size > file_.size()) {
            return out;
        }
        for (qsizetype steps = 0; sector < kMaxRegular && steps <= sectorCount_; ++steps) {
            const qsizetype at = Offset(sector);
            if (at < 0) {
                break;
            }
            out += file_.mid(at, sectorSize_);
            if (size >= 0 && out.size() >= size) {
                break;
            }
            sector = sector < fat_.size() ? fat_[sector] : 0xFFFFFFFE;
        }
        if (size >= 0) {
            out.truncate(static_cast<qsizetype>(size));
        }
        return out;
    }

    QByteArray MiniChain(std::uint32_t sector, qint64 size) const {
        QByteArray out;
        const qsizetype miniSectors = miniStream_.size() / 64;
        for (qsizetype steps = 0; sector < kMaxRegular && steps <= miniSectors && out.size() < size;
             ++steps) {
            if (static_cast<qsizetype>(sector) >= miniSectors) {
                break;
            }
            out += miniStream_.mid(static_cast<qsizetype>(sector) * 64, 64);
            sector = sector < miniFat_.size() ? miniFat_[sector] : 0xFFFFFFFE;
        }
        out.truncate(static_cast<qsizetype>(size));
        return out;
    }

    QByteArray file_;
    qsizetype sectorSize_ = 512;
    qsizetype sectorCount_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

struct Record {
    int type = 0;
    QByteArray data;
};

// The records of a workbook stream from `at`, each joined with the CONTINUE records after
// it when `joinContinue` is set (the offsets of the joins are kept for text that spans them).
class RecordReader {
public:
    RecordReader(const QByteArray& stream, qsizetype at) : stream_(stream), at_(at) {}

    bool Next(Record* r) {
        if (at_ < 0 || at_ + 4 > stream_.size()) {
            return false;
        }
        r->type = U16(stream_, at_);
        const int length = U16(stream_, at_ + 2);
        if (at_ + 4 + length > stream_.size()) {
            return false;
        }
        r->data = stream_.mid(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The CONTINUE records that follow, without taking them; their data in `*parts`.
    void TakeContinues(std::vector<QByteArray>* parts) {
        while (at_ + 4 <= stream_.size() && U16(stream_, at_) == 0x003C) {
            const int length = U16(stream_, at_ + 2);
            if (at_ + 4 + length > stream_.size()) {
                return;
            }
            parts->push_back(stream_.mid(at_ + 4, length));
            at_ += 4 + length;
        }
    }

private:
    const QByteArray& stream_;
    qsizetype at_;
};

// A BIFF8 text of `count` characters that starts with its option byte at `at` of `data` and
// may go on in the CONTINUE records `more` (each beginning with a new option byte).
QString Biff8Chars(const QByteArray& data, qsizetype at, int count,
                   const std::vector<QByteArray>& more) {
    QString out;
    const QByteArray* piece = &data;
    size_t next = 0;
    if (at >= piece->size()) {
        return out;
    }
    int flags = static_cast<unsigned char>(piece->at(at));
    qsizetype i = at + 1;
    if (flags & 0x08) {
        i += 2;  // rich text runs count
    }
    if (flags & 0x04) {
        i += 4;  // phonetic block size
    }
    while (out.size() < count) {
        const bool wide = flags & 0x01;
        if (i + (wide ? 2 : 1) > piece->size()) {
            if (next >= more.size()) {
                break;
            }
            piece = &more[next++];
            if (piece->isEmpty()) {
                break;
            }
            flags = static_cast<unsigned char>(piece->at(0));
            i = 1;
            continue;
        }
        if (wide) {
            out += QChar(static_cast<char16_t>(U16(*piece, i)));
            i += 2;
        } else {
            out += QChar(static_cast<char16_t>(static_cast<unsigned char>(piece->at(i))));
            ++i;
        }
    }
    return out;
}

QString Biff5Chars(const QByteArray& bytes, int codePage) {
    if (codePage == 936) {
        return Gbk::Decode(bytes);
    }
    if (codePage == 65001) {
        return QString::fromUtf8(bytes);
    }
    return QString::fromLatin1(bytes);
}

}  // namespace

std::map<QString, std::vector<XlsFormulaResult>> ReadXlsFormulaResults(const QString& path) {
    std::map<QString, std::vector<XlsFormulaResult>> results;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxXlsFile) {
        return results;
    }
    CompoundFile compound;
    if (!compound.Open(file.readAll())) {
        return results;
    }
    QByteArray stream = compound.Stream(QStringLiteral("Workbook"));
    if (stream.isEmpty()) {
        stream = compound.Stream(QStringLiteral("Book"));
    }

    // the globals: sheets, formats, cell formats, date system
    RecordReader globals(stream, 0);
    Record r;
    if (!globals.Next(&r) || r.type != 0x0809 || r.data.size() < 4) {
        return results;
    }
    const bool biff8 = U16(r.data, 0) == 0x0600;
    if (!biff8 && U16(r.data, 0) != 0x0500) {
        return results;
    }
    int codePage = 1252;
    bool date1904 = false;
    std::map<int, QString> formatCodes;
    std::vector<int> xfFormats;
    std::vector<std::pair<QString, std::uint32_t>> sheets;
    while (globals.Next(&r) && r.type != 0x000A) {
        std::vector<QByteArray> more;
        switch (r.type) {
            case 0x0042:
                codePage = U16(r.data, 0);
                break;
            case 0x0022:
                date1904 = U16(r.data, 0) == 1;
                break;
            case 0x00E0:
                xfFormats.push_back(U16(r.data, 2));
                break;
            case 0x041E: {
                globals.TakeContinues(&more);
                const int id = U16(r.data, 0);
                if (biff8) {
                    formatCodes[id] = Biff8Chars(r.data, 4, U16(r.data, 2), more);
                } else if (r.data.size() >= 3) {
                    const int n = static_cast<unsigned char>(r.data.at(2));
                    formatCodes[id] = Biff5Chars(r.data.mid(3, n), codePage);
                }
                break;
            }
            case 0x0085: {
                if (r.data.size() < 8 || static_cast<unsigned char>(r.data.at(5)) != 0) {
                    break;  // not a worksheet (a chart, a macro sheet)
                }
                const int n = static_cast<unsigned char>(r.data.at(6));
                const QString name =
                    biff8 ? Biff8Chars(r.data, 7, n, more) : Biff5Chars(r.data.mid(7, n), codePage);
                sheets.emplace_back(name, U32(r.data, 0));
                break;
            }
            default:
                break;
        }
    }

    auto dateKind = [&](int xf) {
        if (xf < 0 || xf >= static_cast<int>(xfFormats.size())) {
            return 0;
        }
        const int id = xfFormats[static_cast<size_t>(xf)];
        const auto code = formatCodes.find(id);
        return code != formatCodes.end() ? DateFormatKind(-1, code->second)
                                         : DateFormatKind(id, QString());
    };

    for (const auto& [name, offset] : sheets) {
        std::vector<XlsFormulaResult>& cells = results[name];
        RecordReader reader(stream, static_cast<qsizetype>(offset));
        if (!reader.Next(&r) || r.type != 0x0809) {
            continue;
        }
        constexpr size_t kNone = static_cast<size_t>(-1);
        size_t awaitingText = kNone;  // a text result comes in the STRING record after it
        while (reader.Next(&r) && r.type != 0x000A) {
            if (r.type == 0x0006 && r.data.size() >= 14) {
                awaitingText = kNone;
                XlsFormulaResult cell;
                cell.row = U16(r.data, 0) + 1;
                cell.col = U16(r.data, 2) + 1;
                if (cell.col > 256) {
                    continue;  // beyond the 256 columns of a legacy sheet: a damaged record
                }
                const int xf = U16(r.data, 4);
                if (U16(r.data, 12) == 0xFFFF) {
                    switch (static_cast<unsigned char>(r.data.at(6))) {
                        case 0:  // text, in the STRING record that follows
                            awaitingText = cells.size();
                            cells.push_back(cell);
                            continue;
                        case 1:
                            cell.text =
                                r.data.at(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                            break;
                        default:  // an error or an empty text
                            continue;
                    }
                } else {
                    const double value = F64(r.data, 6);
                    const int kind = dateKind(xf);
                    cell.text =
                        kind ? DateSerialText(value, kind, date1904) : FormatGeneralNumber(value);
                }
                cells.push_back(cell);
            } else if (r.type == 0x0207 && awaitingText != kNone) {
                std::vector<QByteArray> more;
                reader.TakeContinues(&more);
                const int count = U16(r.data, 0);
                cells[awaitingText].text = biff8 ? Biff8Chars(r.data, 2, count, more)
                                                 : Biff5Chars(r.data.mid(2, count), codePage);
                awaitingText = kNone;
            } else if (r.type == 0x0809) {
                break;  // the next substream: this one ended without its EOF
            }
        }
        // a text result whose STRING record is missing reads as empty
        std::erase_if(cells, [](const XlsFormulaResult& c) { return c.text.isEmpty(); });
    }
    return results;
}

}  // namespace Xlsx
