#pragma once
// What the fuzz harnesses of the workbook readers share.  The readers read files, so an input is
// written to a file of this process in /dev/shm first; whatever a reader gives back is then
// walked, so that every value it stored is read once.  A harness removes its files when it ends,
// and those of harnesses that ended without (a crash, a kill) when it begins.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "core/workbook/PartText.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "core/workbook/ZipEntry.h"

namespace Fuzz {

inline const QString kScratchFolder = QStringLiteral("/dev/shm/");
inline const QString kScratchPrefix = QStringLiteral("tavrix-fuzz-");

// Removes the scratch files of process `pid`, or with -1 those of every process that has ended.
inline void RemoveScratchFiles(qint64 pid) {
    const QDir folder(kScratchFolder);
    for (const QString& name : folder.entryList({kScratchPrefix + u'*'}, QDir::Files)) {
        bool isPid = false;
        const qint64 owner = name.mid(kScratchPrefix.size()).section(u'-', 0, 0).toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        const bool ended = ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
        if (pid >= 0 ? owner == pid : ended) {
            QFile::remove(folder.filePath(name));
        }
    }
}

// A file of this process: `name` is its last part ("in.xlsx").
inline QString ScratchPath(const char* name) {
    static const bool swept = [] {
        RemoveScratchFiles(-1);
        std::atexit([] { RemoveScratchFiles(getpid()); });
        return true;
    }();
    (void)swept;
    return kScratchFolder + kScratchPrefix +
           QStringLiteral("%1-%2").arg(getpid()).arg(QLatin1String(name));
}

inline QString WriteInput(const QByteArray& bytes, const char* name) {
    const QString path = ScratchPath(name);
    QFile::remove(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

// Every sheet's name and used range, and up to 4,096 of its cells.
inline void Walk(const Xlsx::WorkbookReader& reader) {
    const QStringList names = reader.SheetNames();
    for (int s = 0; s < names.size() && s < 16; ++s) {
        const Xlsx::CellRange used = reader.UsedRange(s);
        int seen = 0;
        for (int r = used.firstRow; !used.IsEmpty() && r <= used.lastRow && seen < 4096; ++r) {
            for (int c = used.firstCol; c <= used.lastCol && seen < 4096; ++c, ++seen) {
                (void)reader.CellText(s, r, c).size();
            }
        }
        (void)reader.CellText(s, 1, 1);
        (void)reader.CellText(s, 1048576, 16384);
    }
}

// Whether the part `name` of the package `zip` (`packageSize` bytes) reads as the readers read
// a part's XML (PartText, WellFormedXml): 1 when it does, 0 when it does not, -1 when it is no
// part of the package.
inline int ReadsAsXml(zip_t* zip, std::uint64_t packageSize, const char* name) {
    const zip_int64_t index = zip_name_locate(zip, name, 0);
    zip_uint64_t size = 0;
    if (index < 0 || !Xlsx::PlausibleEntrySize(zip, packageSize, name, &size).isEmpty()) {
        return -1;
    }
    Xlsx::PartReader part(zip, static_cast<zip_uint64_t>(index), QString::fromUtf8(name), size);
    Xlsx::PartText text(part, size);
    std::vector<char> piece(64 * 1024);
    for (;;) {
        const std::int64_t got = text.Read(piece.data(), piece.size());
        if (got <= 0) {
            return got == 0 ? 1 : 0;
        }
    }
}

// Every part of XML of the package `saved` that the same part of `original` did not make no
// XML reads as XML: a save never turns a sound part into one the readers refuse.
inline void ExpectSavedPartsXml(const QString& original, const QString& saved) {
    int err = 0;
    zip_t* in = zip_open(QFile::encodeName(original).constData(), ZIP_RDONLY, &err);
    zip_t* out = zip_open(QFile::encodeName(saved).constData(), ZIP_RDONLY, &err);
    if (in && out) {
        const auto inSize = static_cast<std::uint64_t>(QFileInfo(original).size());
        const auto outSize = static_cast<std::uint64_t>(QFileInfo(saved).size());
        for (zip_int64_t i = 0; i < zip_get_num_entries(out, 0); ++i) {
            const char* name = zip_get_name(out, static_cast<zip_uint64_t>(i), 0);
            const QByteArray n(name ? name : "");
            if ((n.endsWith(".xml") || n.endsWith(".rels")) && ReadsAsXml(in, inSize, name) != 0 &&
                ReadsAsXml(out, outSize, name) == 0) {
                __builtin_trap();  // the save wrote a part the readers refuse
            }
        }
    }
    if (in) {
        zip_discard(in);
    }
    if (out) {
        zip_discard(out);
    }
}

// Everything XlsxFile reads of a workbook, then a patch as the reports make one (a value over
// the first formula found, a number, a text, a text that looks like an escape, a width, a
// height, recalculation forced) saved into another file, which must open again when the workbook
// did, every part of it the readers' check of XML passes as the original's did, and the text
// reads back as it was written: nothing is saved that cannot be read back.
inline void ExerciseXlsxFile(const QString& path) {
    Xlsx::XlsxFile book;
    QString error;
    if (!book.Open(path, &error)) {
        return;
    }
    int formulaRow = 0;
    int formulaCol = 0;
    const QStringList names = book.SheetNames();
    for (int s = 0; s < names.size() && s < 16; ++s) {
        (void)book.SheetIndex(names.at(s));
        const Xlsx::CellRange used = book.UsedRange(s);
        int seen = 0;
        for (int r = used.firstRow; !used.IsEmpty() && r <= used.lastRow && seen < 2048; ++r) {
            for (int c = used.firstCol; c <= used.lastCol && seen < 2048; ++c, ++seen) {
                (void)book.CellText(s, r, c);
                (void)book.CellIsNumber(s, r, c);
                (void)book.CellStyleAt(s, r, c);
                if (!book.CellFormula(s, r, c).isEmpty() && s == 0 && formulaRow == 0) {
                    formulaRow = r;
                    formulaCol = c;
                }
            }
        }
        (void)book.Merges(s);
        for (int i = 1; i <= 4; ++i) {
            (void)book.ColumnWidth(s, i);
            (void)book.RowHeight(s, i);
        }
        (void)book.PageSetupOf(s);
    }
    if (formulaRow > 0) {
        (void)book.SetCellText(0, formulaRow, formulaCol, QStringLiteral("999"));
    }
    (void)book.SetCellText(0, 1, 1, QStringLiteral("1,234.5"));
    (void)book.SetCellText(0, 3, 2, QStringLiteral("文字"));
    const bool wroteText = book.SetCellText(0, 4, 2, QStringLiteral("_x0041_\x01"));
    (void)book.SetCellText(0, 2, 2, QString());
    (void)book.SetColumnWidth(0, 2, 12.5);
    (void)book.SetRowHeight(0, 2, 20);
    book.SetFirstSheetActive();
    book.ForceRecalculation();
    const QString out = ScratchPath("out.xlsx");
    QFile::remove(out);
    if (!book.SaveAs(out, &error)) {
        return;
    }
    Xlsx::XlsxFile again;
    if (!again.Open(out, &error)) {
        __builtin_trap();  // a workbook we wrote from one we could open must open
    }
    for (int s = 0; s < again.SheetNames().size() && s < 16; ++s) {
        (void)again.CellText(s, 1, 1);
        (void)again.UsedRange(s);
    }
    ExpectSavedPartsXml(path, out);
    if (wroteText && again.ReadSheet(0) &&
        again.CellText(0, 4, 2) != QStringLiteral("_x0041_\x01")) {
        __builtin_trap();  // a text is read back as it was written
    }
}

}  // namespace Fuzz
