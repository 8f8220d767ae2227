#pragma once
// The payload the setup program carries: the main program and the data files it installs,
// appended to the setup program's own file at build time.  Layout, from the end of the file:
//
//   ... the setup program itself ...
//   item bytes, one item after the other
//   index: per item its name (UTF-8), its offset from the payload's start, its size and the
//          SHA-256 of its bytes
//   trailer (32 bytes): payload size (items, index and trailer), index size, the index's
//          SHA-256 prefix (8 bytes) and the magic "TVXSETUP"; numbers are little-endian 64-bit
//
// Items are named by their file name in the installation ("Tavrix", "cwSys.mdb",
// "bbdy_zd51.xlsx", ...).  Nothing in the file is trusted: every size and offset is checked
// against the file, and an item is handed out only when its bytes match its SHA-256, so a
// damaged setup file never installs a damaged program or database.

#include <functional>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

class SetupPayload {
public:
    // Reads the index of the payload at the end of `file` (the setup program's own file).
    // False, with the reason, when the file cannot be read or carries no intact payload.
    [[nodiscard]] bool Open(const QString& file, QString* error);

    bool Has(const QString& name) const { return Find(name) != nullptr; }
    QStringList Names() const;
    // The item's size; -1 when it is not carried.
    qint64 Size(const QString& name) const;

    // Writes the item's bytes to the open file `out` in pieces, straight to its descriptor
    // (core/base/FileWrites.h WriteAll: nothing may wait in its buffer), calling `progress` (when
    // given) after each piece with the bytes written so far.  False, with the reason, when the
    // item is not carried, cannot be read, does not match its checksum or the write fails (the
    // system's reason, a full disk in the program's words); what was written to `out` is then
    // incomplete and must be thrown away.
    using Progress = std::function<void(qint64 written)>;
    [[nodiscard]] bool CopyTo(const QString& name, QFile* out, QString* error,
                              const Progress& progress = {}) const;

private:
    struct Item {
        QString name;
        qint64 offset = 0;  // from the start of the file
        qint64 size = 0;
        QByteArray sha256;
    };
    const Item* Find(const QString& name) const;

    QString file_;
    std::vector<Item> items_;
};

// One file to carry: its name in the payload and where the build has it.
struct PayloadSource {
    QString name;
    QString path;
};

// Writes a payload holding `items` (in this order) to the new file `target` through a
// temporary file; false with the reason when a source cannot be read or the target written
// (the target is then unchanged).
[[nodiscard]] bool WritePayload(const std::vector<PayloadSource>& items, const QString& target,
                                QString* error);

// Appends the payload file `payload` to the program file `program` (the build's last step of
// the setup program).  False with the reason when either file cannot be read or written; the
// program file is then cut back to what it held.
[[nodiscard]] bool AppendPayload(const QString& program, const QString& payload, QString* error);
