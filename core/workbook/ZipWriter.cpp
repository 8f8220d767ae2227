/*
 * Writes a zip package front to back: each entry's data goes straight into the output file, while
 * its directory record gathers in a temporary file that is appended when the package is closed.
 * Deflater compresses into a stdio file and keeps the running CRC and byte counts; DeflateSegment
 * runs one over a temporary file of its own, whose output ZipWriter can splice into the entry it
 * has open. The order is Open, then for each entry either BeginEntry, data and EndEntry, or
 * CopyEntry alone, and last Close. The first failure is kept as the reason and stops later
 * entries.
 */
#include "core/workbook/ZipWriter.h"

#include <zlib.h>

#include <cerrno>

#include <QDateTime>
#include <QFile>

#include "core/base/FileWrites.h"
#include "core/workbook/TempFileInFolder.h"

namespace Xlsx {

namespace {

// The size of the buffers that compressed output, copied parts, segments and the directory pass
// through, so memory use does not grow with the size of a part.
constexpr size_t kOutChunk = 1 << 16;
// The largest value a 32-bit size or offset field holds. Larger sizes and offsets are refused, as
// the zip64 records written here extend only the entry count.
constexpr std::uint64_t kZip32Limit = 0xFFFFFFFFull;

void Put16(QByteArray& b, std::uint32_t v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, as zip fields are little-endian: 0x04034b50 comes out as the bytes 50 4B 03 04.
void Put32(QByteArray& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// An entry's CRC and sizes (each below kZip32Limit), as its local header and its directory record
// hold them.
void PutSums(QByteArray& b, std::uint32_t crc, std::uint64_t packed, std::uint64_t size) {
    Put32(b, crc);
    Put32(b, static_cast<std::uint32_t>(packed));
    Put32(b, static_cast<std::uint32_t>(size));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Deflater

Deflater::Deflater() : z_(new z_stream{}), outBuf_(static_cast<qsizetype>(kOutChunk), '\0') {}

// The zlib state outlives Finish, so that Start can reuse it. It is given back only here or when a
// reset fails.
Deflater::~Deflater() {
    if (initialized_) {
        deflateEnd(z_);
    }
    delete z_;
}

// Begins a new stream with counters at zero, also when the one before was left unfinished. `out`
// is only borrowed: it must stay open while the stream runs and is not closed here.
bool Deflater::Start(std::FILE* out) {
    started_ = false;
    // The state of a stream before is reset for the next one rather than given back and taken
    // anew: a workbook of tens of thousands of parts would otherwise take and give back its
    // few hundred kilobytes as often, which scatters the heap.
    if (initialized_ && deflateReset(z_) != Z_OK) {
        deflateEnd(z_);
        initialized_ = false;
    }
    if (!initialized_) {
        *z_ = z_stream{};
        // raw deflate (no zlib header), as a zip entry holds it
        if (deflateInit2(z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            return false;
        }
        initialized_ = true;
    }
    started_ = true;
    file_ = out;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    in_ = 0;
    out_ = 0;
    return true;
}

// Calls deflate until it leaves room in the output buffer, which shows that it has taken all the
// input and holds nothing back for this flush. If output fills the buffer exactly, one more call
// may yield nothing and return Z_BUF_ERROR; that is harmless, so only Z_STREAM_ERROR counts as
// failure.
bool Deflater::Run(int flush) {
    do {
        z_->next_out = reinterpret_cast<Bytef*>(outBuf_.data());
        z_->avail_out = static_cast<uInt>(kOutChunk);
        const int rc = deflate(z_, flush);
        if (rc == Z_STREAM_ERROR) {
            return false;
        }
        const size_t made = kOutChunk - z_->avail_out;
        if (made > 0 && std::fwrite(outBuf_.constData(), 1, made, file_) != made) {
            return false;
        }
        out_ += made;
    } while (z_->avail_out == 0);
    return true;
}

bool Deflater::Write(std::string_view data) {
    if (!started_) {
        return false;
    }
    while (!data.empty()) {
        // zlib counts input in a 32-bit uInt, so longer data goes in by pieces of at most 1 GiB:
        // 2.5 GiB takes three rounds.
        const size_t piece = std::min<size_t>(data.size(), 1u << 30);
        crc_ = static_cast<std::uint32_t>(
            crc32(crc_, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(piece)));
        z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_->avail_in = static_cast<uInt>(piece);
        if (!Run(Z_NO_FLUSH)) {
            return false;
        }
        in_ += piece;
        data.remove_prefix(piece);
    }
    return true;
}

// Makes what was written so far joinable with other deflate data. The sync flush ends on a byte
// boundary without marking a last block, and the reset empties the window, so later data cannot
// refer back across the join. The CRC and byte counts are kept, since the entry goes on.
bool Deflater::SyncFlushAndReset() {
    if (!started_ || !Run(Z_SYNC_FLUSH)) {
        return false;
    }
    return deflateReset(z_) == Z_OK;
}

bool Deflater::Finish() {
    if (!started_) {
        return false;
    }
    z_->avail_in = 0;
    int rc;
    // Unlike Run, this loops until Z_STREAM_END: only then is the final block written, without
    // which a reader would find the data cut short.
    do {
        z_->next_out = reinterpret_cast<Bytef*>(outBuf_.data());
        z_->avail_out = static_cast<uInt>(kOutChunk);
        rc = deflate(z_, Z_FINISH);
        if (rc == Z_STREAM_ERROR) {
            return false;
        }
        const size_t made = kOutChunk - z_->avail_out;
        if (made > 0 && std::fwrite(outBuf_.constData(), 1, made, file_) != made) {
            return false;
        }
        out_ += made;
    } while (rc != Z_STREAM_END);
    started_ = false;
    return true;
}

// Accounts for bytes that another Deflater compressed and that were put into this output directly.
// crc32_combine needs the uncompressed length of the second piece to give the CRC of both in
// sequence, so pieces must be added in the order they lie in the file.
void Deflater::AddForeign(std::uint32_t crc, std::uint64_t inBytes, std::uint64_t outBytes) {
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, crc, static_cast<z_off_t>(inBytes)));
    in_ += inBytes;
    out_ += outBytes;
}

// ---------------------------------------------------------------------------------------------
// DeflateSegment

DeflateSegment::~DeflateSegment() {
    Close();
}

bool DeflateSegment::Open() {
    Close();
    file_ = std::tmpfile();
    ok_ = file_ != nullptr && deflater_.Start(file_);
    return ok_;
}

bool DeflateSegment::End() {
    // The segment gets no final block, as more data follows it in the entry. Flushing brings a
    // write error, such as a full disk, to light here rather than when the segment is read back.
    ok_ = ok_ && deflater_.SyncFlushAndReset() && std::fflush(file_) == 0;
    return ok_;
}

void DeflateSegment::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    ok_ = false;
}

// ---------------------------------------------------------------------------------------------
// ZipWriter

ZipWriter::~ZipWriter() {
    Abandon();
}

// Keeps the first reason only, so a caller may report a general failure after a callee has already
// given the precise one.
void ZipWriter::Failed(const QString& why) {
    if (failure_.isEmpty()) {
        failure_ = why;
    }
}

bool ZipWriter::WriteBytes(const void* data, size_t n) {
    if (std::fwrite(data, 1, n, file_) != n) {
        Failed(WriteFailure(errno));
        return false;
    }
    return true;
}

bool ZipWriter::Open(const QString& path, QString* error) {
    Abandon();
    failure_.clear();
    entryCount_ = 0;
    dirBytes_ = 0;
    dir_ = std::tmpfile();
    // The output is opened only once the temporary file exists, as "wb" empties a file already at
    // that path.
    file_ = dir_ ? std::fopen(QFile::encodeName(path).constData(), "wb") : nullptr;
    if (!file_) {
        if (error) {
            *error = QStringLiteral("无法创建文件“%1”").arg(path);
        }
        return false;
    }
    // Must come before anything is read from or written to the file.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // MS-DOS date and time, as zip stores them: years since 1980, month and day in 7, 4 and 5
    // bits, so 2024-05-17 gives 44<<9 | 5<<5 | 17 = 22705. Seconds are halved to fit 5 bits:
    // 13:45:31 reads back as 13:45:30. Years before 1980 are raised to it.
    now_.date = static_cast<std::uint16_t>(((std::max(d.year(), 1980) - 1980) << 9) |
                                           (d.month() << 5) | d.day());
    now_.time = static_cast<std::uint16_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return true;
}

// The run of fields that the local header and the directory record have in common, from the flags
// to the name's length. Both must agree, and EndEntry relies on this order to find the sums.
void ZipWriter::PutSharedFields(QByteArray& b) const {
    const Entry& e = entry_;
    Put16(b, 0x0800);  // names in UTF-8
    Put16(b, e.method);
    Put16(b, e.stamp.time);
    Put16(b, e.stamp.date);
    PutSums(b, e.crc, e.packed, e.size);
    Put16(b, static_cast<std::uint32_t>(e.name.size()));
}

bool ZipWriter::WriteLocalHeader() {
    const Entry& e = entry_;
    QByteArray h;
    Put32(h, 0x04034b50);
    Put16(h, 20);
    PutSharedFields(h);
    Put16(h, 0);
    h += e.name;
    return WriteBytes(h.constData(), static_cast<size_t>(h.size()));
}

// The gate before every entry: the file is open, no other entry is, nothing has failed and the
// limits leave room. The offset it gives is where the local header will start.
bool ZipWriter::NextEntryOffset(std::uint64_t* offset) {
    if (!file_ || inEntry_ || !Ok()) {
        Failed(QStringLiteral("压缩包条目次序错误"));
        return false;
    }
    if (entryCount_ >= mostEntries_) {
        Failed(QStringLiteral("工作簿过大：部件超过 %1 个").arg(mostEntries_));
        return false;
    }
    const long at = std::ftell(file_);
    if (at < 0 || static_cast<std::uint64_t>(at) > kZip32Limit) {
        Failed(QStringLiteral("工作簿过大：超过4GB"));
        return false;
    }
    *offset = static_cast<std::uint64_t>(at);
    return true;
}

bool ZipWriter::BeginEntry(const QByteArray& name) {
    return BeginEntry(name, now_);
}

bool ZipWriter::BeginEntry(const QByteArray& name, ZipStamp stamp) {
    std::uint64_t offset = 0;
    if (!NextEntryOffset(&offset)) {
        return false;
    }
    // the local header, its CRC and sizes filled in by EndEntry
    entry_ = {name, offset, 0, 0, 0, 8, stamp};
    // The header goes first, since the deflater writes its output right behind it into the same
    // file.
    if (!WriteLocalHeader() || !deflater_.Start(file_)) {
        Failed(QStringLiteral("无法压缩“%1”").arg(QString::fromUtf8(name)));
        return false;
    }
    inEntry_ = true;
    return true;
}

bool ZipWriter::CopyEntry(const QByteArray& name, const StoredPart& part) {
    std::uint64_t offset = 0;
    if (!NextEntryOffset(&offset)) {
        return false;
    }
    if (part.packed > kZip32Limit || part.size > kZip32Limit) {
        Failed(QStringLiteral("工作簿过大：“%1”超过4GB").arg(QString::fromUtf8(name)));
        return false;
    }
    // CRC and sizes are known beforehand, so the header is final at once and needs no patching.
    // The deflater is not involved and inEntry_ stays false.
    entry_ = {name, offset, part.crc, part.packed, part.size, part.method, part.stamp};
    if (!WriteLocalHeader()) {
        return false;
    }
    copyBuf_.resize(kOutChunk);
    std::uint64_t copied = 0;
    // Reads until the source reports its end instead of stopping at part.packed bytes, because a
    // source may report damage only then, after its last bytes (as PartReader::ReadStored does). A
    // piece that would exceed part.packed is refused before it is written.
    for (;;) {
        const std::int64_t got = part.read(copyBuf_.data(), copyBuf_.size());
        if (got < 0 || copied + static_cast<std::uint64_t>(got) > part.packed) {
            const QString why = got < 0 && part.why ? part.why() : QString();
            Failed(why.isEmpty() ? QStringLiteral("无法读取部件“%1”").arg(QString::fromUtf8(name))
                                 : why);
            return false;
        }
        if (got == 0) {
            break;
        }
        if (!WriteBytes(copyBuf_.data(), static_cast<size_t>(got))) {
            return false;
        }
        copied += static_cast<std::uint64_t>(got);
    }
    // The header already states part.packed, so a shorter part would make readers look for the
    // next data in the wrong place.
    if (copied != part.packed) {
        Failed(QStringLiteral("无法读取部件“%1”").arg(QString::fromUtf8(name)));
        return false;
    }
    return AddDirectoryRecord();
}

bool ZipWriter::Write(std::string_view data) {
    if (!inEntry_ || !Ok()) {
        return false;
    }
    errno = 0;  // zlib's own failures set none
    if (!deflater_.Write(data)) {
        Failed(WriteFailure(errno));
        return false;
    }
    return true;
}

// Splices a segment, finished with End, into the open entry. The entry's own stream is flushed and
// reset first, so that its earlier output lies in the file before the segment's and later data
// starts with an empty window.
bool ZipWriter::AppendSegment(DeflateSegment& segment) {
    if (!inEntry_ || !Ok()) {
        return false;
    }
    errno = 0;
    if (!segment.Ok() || !deflater_.SyncFlushAndReset()) {
        Failed(WriteFailure(errno));
        return false;
    }
    std::FILE* in = segment.File();
    std::rewind(in);
    std::vector<char>& buf = copyBuf_;
    buf.resize(kOutChunk);
    std::uint64_t copied = 0;
    for (;;) {
        const size_t got = std::fread(buf.data(), 1, buf.size(), in);
        if (got == 0) {
            break;
        }
        if (!WriteBytes(buf.data(), got)) {
            return false;
        }
        copied += got;
    }
    // fread gives 0 at an error as well as at the end, so both the error flag and the count of
    // bytes the segment's deflater wrote are checked.
    if (std::ferror(in) || copied != segment.Stream().OutBytes()) {
        Failed(QStringLiteral("无法读回临时文件"));
        return false;
    }
    deflater_.AddForeign(segment.Stream().Crc(), segment.Stream().InBytes(), copied);
    return true;
}

bool ZipWriter::EndEntry() {
    if (!inEntry_) {
        return false;
    }
    // Cleared before anything can fail, so Close does not try to end the same entry again.
    inEntry_ = false;
    if (!Ok()) {
        return false;
    }
    errno = 0;
    if (!deflater_.Finish()) {
        Failed(WriteFailure(errno));
        return false;
    }
    Entry& e = entry_;
    e.crc = deflater_.Crc();
    e.packed = deflater_.OutBytes();
    e.size = deflater_.InBytes();
    if (e.packed > kZip32Limit || e.size > kZip32Limit) {
        Failed(QStringLiteral("工作簿过大：“%1”超过4GB").arg(QString::fromUtf8(e.name)));
        return false;
    }
    const long end = std::ftell(file_);
    QByteArray fields;
    PutSums(fields, e.crc, e.packed, e.size);
    // The sums lie 14 bytes into the local header, after the signature (4) and version, flags,
    // method, time and date (2 each): for an entry at offset 100, bytes 114 to 125. The position
    // then returns to the end, or whatever is written next would overwrite this entry's data.
    if (end < 0 || std::fseek(file_, static_cast<long>(e.offset + 14), SEEK_SET) != 0 ||
        !WriteBytes(fields.constData(), 12) || std::fseek(file_, end, SEEK_SET) != 0) {
        Failed(WriteFailure(errno));
        return false;
    }
    return AddDirectoryRecord();
}

// Adds the entry to the directory kept in the temporary file: 46 bytes and the name, so 61 for
// "xl/workbook.xml". It is called only once the entry's data is complete, and the entry counts
// only when its record is written.
bool ZipWriter::AddDirectoryRecord() {
    const Entry& e = entry_;
    QByteArray dir;
    Put32(dir, 0x02014b50);
    Put16(dir, 20);
    Put16(dir, 20);
    PutSharedFields(dir);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put32(dir, 0);
    Put32(dir, static_cast<std::uint32_t>(e.offset));
    dir += e.name;
    if (std::fwrite(dir.constData(), 1, static_cast<size_t>(dir.size()), dir_) !=
        static_cast<size_t>(dir.size())) {
        Failed(QStringLiteral("写入临时文件失败：") + WriteFailure(errno));
        return false;
    }
    dirBytes_ += static_cast<std::uint64_t>(dir.size());
    ++entryCount_;
    return true;
}

bool ZipWriter::Close(QString* error) {
    if (!file_) {
        if (error) {
            *error = failure_.isEmpty() ? QStringLiteral("压缩包未打开") : failure_;
        }
        return false;
    }
    if (inEntry_) {
        // The result can be ignored: a failure is recorded and checked through Ok() below.
        EndEntry();
    }
    const long start = std::ftell(file_);
    if (start < 0 || static_cast<std::uint64_t>(start) + dirBytes_ > kZip32Limit) {
        Failed(QStringLiteral("工作簿过大：超过4GB"));
    }
    QByteArray end;
    // 0xFFFF in the classic count means "see the zip64 record", so 65,535 entries already need
    // that record, while 65,534 do not.
    const bool manyEntries = entryCount_ >= 0xFFFF;
    if (manyEntries) {
        // more parts than the classic directory end counts: the zip64 end record and its
        // locator carry the count (offsets and sizes stay below 4 GiB)
        const std::uint64_t zip64End = static_cast<std::uint64_t>(start) + dirBytes_;
        auto put64 = [&](std::uint64_t v) {
            Put32(end, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
            Put32(end, static_cast<std::uint32_t>(v >> 32));
        };
        Put32(end, 0x06064b50);
        // The record's size without its signature and this field itself: 2+2+4+4 and four times 8
        // bytes.
        put64(44);
        Put16(end, 45);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        put64(entryCount_);
        put64(entryCount_);
        put64(dirBytes_);
        put64(static_cast<std::uint64_t>(start));
        Put32(end, 0x07064b50);
        Put32(end, 0);
        put64(zip64End);
        Put32(end, 1);
    }
    const std::uint32_t count = manyEntries ? 0xFFFF : static_cast<std::uint32_t>(entryCount_);
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, count);
    Put16(end, count);
    Put32(end, static_cast<std::uint32_t>(dirBytes_));
    Put32(end, static_cast<std::uint32_t>(start));
    Put16(end, 0);
    if (Ok()) {
        // the directory copied from its scratch file
        std::rewind(dir_);
        std::vector<char> buf(kOutChunk);
        std::uint64_t copied = 0;
        for (size_t got; (got = std::fread(buf.data(), 1, buf.size(), dir_)) > 0;) {
            if (!WriteBytes(buf.data(), got)) {
                break;
            }
            copied += got;
        }
        if (copied != dirBytes_) {
            Failed(QStringLiteral("无法读回临时文件"));
        }
    }
    if (Ok()) {
        WriteBytes(end.constData(), static_cast<size_t>(end.size()));
    }
    // Closing writes out what is still buffered, so a full disk may show only now. errno is saved
    // at once, because closing the temporary file could change it.
    const bool closed = std::fclose(file_) == 0;
    const int code = errno;
    file_ = nullptr;
    std::fclose(dir_);
    dir_ = nullptr;
    if (!closed) {
        Failed(WriteFailure(code));
    }
    if (!Ok()) {
        if (error) {
            *error = failure_;
        }
        return false;
    }
    return true;
}

// Closes both files without writing a directory, and leaves what was written at the path. The
// failure text is kept, so a later Close can still report it.
void ZipWriter::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (dir_) {
        std::fclose(dir_);
        dir_ = nullptr;
    }
    inEntry_ = false;
}

}  // namespace Xlsx
