#pragma once
// Writing a zip package entry by entry, each part deflated as it is given, so that a part of
// any size passes through a few hundred kilobytes of memory: the streaming path of the workbook
// writer (NewWorkbook::StreamTo) writes its sheets through it, and a patched workbook
// (XlsxFile::SaveAs) its changed parts, beside the others copied as the original stores them
// (CopyEntry).
//
//   ZipWriter zip;
//   zip.Open(path, &error);
//   zip.BeginEntry("xl/worksheets/sheet1.xml");
//   zip.Write(head);                 // deflated into the package
//   zip.AppendSegment(body);         // a part of the text deflated earlier (DeflateSegment)
//   zip.Write(tail);
//   zip.EndEntry();
//   zip.Close(&error);               // the central directory
//
// A part may be made of pieces deflated at different times: a DeflateSegment compresses text
// into a scratch file of its own and ends with a sync flush, so its bytes continue the part's
// deflate stream where they are appended (the stream starts afresh after them).  Parts and the
// package stay below 4 GiB; a larger one fails (more than 65,534 parts get the zip64 end
// record that counts them).  Every failure is kept: the first one
// is the reason Close gives.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

struct z_stream_s;

namespace Xlsx {

// Raw deflate of text handed over piece by piece into a stdio file, with the CRC and the sizes
// of what went in and came out.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Starts a new stream into `out` (at its current position).
    bool Start(std::FILE* out);
    bool Write(std::string_view data);
    // Ends the current piece with a sync flush (byte-aligned, not final) and starts the stream
    // afresh, so that bytes of another piece may follow.
    bool SyncFlushAndReset();
    // Ends the stream (final block).
    bool Finish();
    void AddForeign(std::uint32_t crc, std::uint64_t inBytes, std::uint64_t outBytes);

    std::uint32_t Crc() const { return crc_; }
    std::uint64_t InBytes() const { return in_; }
    std::uint64_t OutBytes() const { return out_; }

private:
    bool Run(int flush);

    z_stream_s* z_;
    std::FILE* file_ = nullptr;
    bool initialized_ = false;  // the stream's state is allocated (kept from stream to stream)
    bool started_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t in_ = 0;
    std::uint64_t out_ = 0;
    QByteArray outBuf_;
};

// A piece of a part deflated into an anonymous scratch file (removed when closed).
class DeflateSegment {
public:
    DeflateSegment() = default;
    ~DeflateSegment();
    DeflateSegment(const DeflateSegment&) = delete;
    DeflateSegment& operator=(const DeflateSegment&) = delete;

    // Opens an empty segment (an earlier one is dropped).
    bool Open();
    bool Write(std::string_view data) { return ok_ && (ok_ = deflater_.Write(data)); }
    // Ends it with a sync flush; its bytes are then ready to append.
    bool End();
    void Close();

    std::FILE* File() const { return file_; }
    const Deflater& Stream() const { return deflater_; }
    bool Ok() const { return ok_; }

private:
    std::FILE* file_ = nullptr;
    Deflater deflater_;
    bool ok_ = false;
};

// The time stamp of a part as a zip package stores it (MS-DOS time and date).
struct ZipStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// A part as another package stores it: its compression method, the CRC and the sizes of its
// content, and its stored (compressed) bytes, given a piece at a time by `read` (what it wrote
// into the buffer, 0 at the end, -1 when they cannot be read, and then `why`, when given, says
// why).
struct StoredPart {
    std::uint16_t method = 8;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t size = 0;
    ZipStamp stamp;
    std::function<std::int64_t(char* buffer, std::size_t capacity)> read;
    std::function<QString()> why;
};

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (truncates) the file.
    [[nodiscard]] bool Open(const QString& path, QString* error);
    // Fails an entry begun or copied after `most` entries, as a package the readers would refuse
    // (kMaxPackageEntries): none by default.
    void LimitEntries(std::uint64_t most) { mostEntries_ = most; }
    bool BeginEntry(const QByteArray& name);
    // An entry stamped `stamp` rather than with the time the package was opened.
    bool BeginEntry(const QByteArray& name, ZipStamp stamp);
    bool Write(std::string_view data);
    // Appends the bytes of an ended segment to the open entry.
    bool AppendSegment(DeflateSegment& segment);
    bool EndEntry();
    // A part copied as another package stores it, its bytes untouched.
    bool CopyEntry(const QByteArray& name, const StoredPart& part);
    // Writes the central directory and closes the file; false, with the first failure, when
    // anything went wrong.
    [[nodiscard]] bool Close(QString* error);
    // Closes the file without a directory (the caller removes it).
    void Abandon();
    bool Ok() const { return failure_.isEmpty(); }
    // The first failure, empty while there is none.
    const QString& Failure() const { return failure_; }

private:
    struct Entry {
        QByteArray name;
        std::uint64_t offset;
        std::uint32_t crc;
        std::uint64_t packed;
        std::uint64_t size;
        std::uint16_t method = 8;
        ZipStamp stamp;
    };
    void Failed(const QString& why);
    bool WriteBytes(const void* data, size_t n);
    // Where the next entry begins: false, failed, when an entry is open, the package has failed
    // or the entry would begin past what a zip package without its 64-bit records can point to.
    bool NextEntryOffset(std::uint64_t* offset);
    // The fields the entry's local header and its directory record share, from its flags to the
    // length of its name.
    void PutSharedFields(QByteArray& b) const;
    bool WriteLocalHeader();
    // The entry's record in the central directory.
    bool AddDirectoryRecord();

    std::FILE* file_ = nullptr;
    // the central directory, a record per part as it ends, in a scratch file
    std::FILE* dir_ = nullptr;
    std::uint64_t dirBytes_ = 0;
    std::uint64_t entryCount_ = 0;
    std::uint64_t mostEntries_ = UINT64_MAX;
    Entry entry_{};
    bool inEntry_ = false;
    Deflater deflater_;
    std::vector<char> copyBuf_;  // AppendSegment's, kept from part to part
    ZipStamp now_;
    QString failure_;
};

}  // namespace Xlsx
