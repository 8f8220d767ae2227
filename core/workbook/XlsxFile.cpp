#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cstring>

#include <zip.h>
#include <pugixml.hpp>

#include <QBuffer>
#include <QFile>

#include "core/workbook/TempFileInFolder.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFileParts.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

using namespace Detail;

namespace Detail {

// Resolves a relationship target against the folder of the part that names it.
QString ResolveTarget(const QString& sourcePart, const QString& target) {
    if (target.startsWith(u'/')) {
        return target.mid(1);
    }
    QStringList parts = sourcePart.split(u'/');
    parts.removeLast();
    for (const QString& piece : target.split(u'/')) {
        if (piece == QStringLiteral("..")) {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (piece != QStringLiteral(".") && !piece.isEmpty()) {
            parts << piece;
        }
    }
    return parts.join(u'/');
}

QString RelsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

}  // namespace Detail

namespace {

// Opens a package held in memory for reading only (writing goes through PackageWriter).
zip_t* OpenArchiveFromBytes(const QByteArray& bytes) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    if (!src) {
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &ze);
    zip_error_fini(&ze);
    if (!zip) {
        zip_source_free(src);
        return nullptr;
    }
    return zip;
}

// The zip source a patched package is written through: it reads the package from bytes it does
// not own and writes the new package into a buffer of its own.  libzip's buffer source cannot
// be used for this: when the first changed part lies far into the package it shares the
// original bytes with the package it writes and, in the libzip of Debian 12, frees them
// afterwards although they were not handed over.
class PackageWriter {
public:
    explicit PackageWriter(const QByteArray& original) : original_(original) {
        zip_error_init(&error_);
    }
    ~PackageWriter() { zip_error_fini(&error_); }
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // A source on the original bytes; it refers to this object, which must outlive it.
    zip_source_t* Source(zip_error_t* error) {
        return zip_source_function_create(&PackageWriter::Call, this, error);
    }
    // The new package once libzip has committed it; empty before.
    const QByteArray& Written() const { return committed_ ? written_ : empty_; }

private:
    const QByteArray& Current() const { return committed_ ? written_ : original_; }

    static zip_int64_t Call(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<PackageWriter*>(state)->Handle(data, len, cmd);
    }

    zip_int64_t Handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                readAt_ = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                const auto size = static_cast<zip_uint64_t>(Current().size());
                const zip_uint64_t n = readAt_ < size ? std::min(len, size - readAt_) : 0;
                if (n > 0) {
                    std::memcpy(data, Current().constData() + readAt_, n);
                }
                readAt_ += n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (len < sizeof(zip_stat_t)) {
                    zip_error_set(&error_, ZIP_ER_INVAL, 0);
                    return -1;
                }
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = static_cast<zip_uint64_t>(Current().size());
                st->valid = ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, len);
            case ZIP_SOURCE_SEEK:
                return Seek(&readAt_, static_cast<zip_uint64_t>(Current().size()), data, len);
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(readAt_);
            case ZIP_SOURCE_BEGIN_WRITE:
                written_.clear();
                written_.reserve(original_.size() + original_.size() / 4);
                committed_ = false;
                writeAt_ = 0;
                return 0;
            case ZIP_SOURCE_WRITE: {
                const zip_uint64_t end = writeAt_ + len;
                if (end > static_cast<zip_uint64_t>(written_.size())) {
                    written_.resize(static_cast<qsizetype>(end));
                }
                std::memcpy(written_.data() + writeAt_, data, len);
                writeAt_ = end;
                return static_cast<zip_int64_t>(len);
            }
            case ZIP_SOURCE_SEEK_WRITE:
                return Seek(&writeAt_, static_cast<zip_uint64_t>(written_.size()), data, len);
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(writeAt_);
            case ZIP_SOURCE_COMMIT_WRITE:
                committed_ = true;
                return 0;
            case ZIP_SOURCE_ROLLBACK_WRITE:
                written_.clear();
                return 0;
            case ZIP_SOURCE_REMOVE:  // every part deleted: the package is gone
                written_.clear();
                committed_ = true;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                    ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                    ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                    ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                    ZIP_SOURCE_REMOVE, -1);
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    zip_int64_t Seek(zip_uint64_t* at, zip_uint64_t size, void* data, zip_uint64_t len) {
        const zip_int64_t to = zip_source_seek_compute_offset(*at, size, data, len, &error_);
        if (to < 0) {
            return -1;
        }
        *at = static_cast<zip_uint64_t>(to);
        return 0;
    }

    const QByteArray& original_;
    const QByteArray empty_;
    QByteArray written_;
    bool committed_ = false;
    zip_uint64_t readAt_ = 0;
    zip_uint64_t writeAt_ = 0;
    zip_error_t error_;
};

std::string Serialise(const pugi::xml_document& doc) {
    struct Writer final : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

// Drops the cached result of every formula cell of a sheet; true when there was one.
bool DropCachedResults(const pugi::xml_node& sheetData) {
    bool dropped = false;
    for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!Child(c, "f")) {
                continue;
            }
            while (pugi::xml_node v = Child(c, "v")) {
                c.remove_child(v);
                dropped = true;
            }
            if (c.attribute("t")) {
                c.remove_attribute("t");
                dropped = true;
            }
        }
    }
    return dropped;
}

}  // namespace

XlsxFile::XlsxFile() = default;
XlsxFile::~XlsxFile() = default;

bool XlsxFile::Open(const QString& path, QString* error) {
    pkg_.reset();
    path_ = path;
    auto fail = [&](const QString& reason) {
        if (error) {
            *error = WorkbookError{path, {}, {}, reason}.Text();
        }
        pkg_.reset();
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("无法打开文件：%1").arg(file.errorString()));
    }
    // the package is kept as read: it takes its share of what the workbook may take
    if (static_cast<std::uint64_t>(file.size()) > kMaxXlsxFileMemory) {
        return fail(QStringLiteral("工作簿过大：文件超过 %1 MB").arg(kMaxXlsxFileMemory >> 20));
    }
    auto pkg = std::make_unique<Package>();
    pkg->bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(QStringLiteral("无法读取文件：%1").arg(file.errorString()));
    }
    pkg->treeBudget -= std::min<std::uint64_t>(pkg->treeBudget, pkg->bytes.size());
    {
        // the entries the package lists, before the zip library indexes them
        QBuffer package(&pkg->bytes);
        package.open(QIODevice::ReadOnly);
        const QString tooMany = TooManyEntries(package);
        if (!tooMany.isEmpty()) {
            return fail(tooMany);
        }
    }
    pkg->zip.reset(OpenArchiveFromBytes(pkg->bytes));
    const QString notWorkbook = WorkbookError::NotWorkbook(path, true).reason;
    if (!pkg->zip) {
        return fail(notWorkbook);
    }
    pugi::xml_document rootRels;
    auto failRead = [&]() { return fail(pkg->damage.isEmpty() ? notWorkbook : pkg->damage); };
    if (!pkg->ParseXml(QStringLiteral("_rels/.rels"), &rootRels)) {
        return failRead();
    }
    for (pugi::xml_node r = Child(rootRels, "Relationships").first_child(); r;
         r = r.next_sibling()) {
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        if (Is(r, "Relationship") && type.endsWith(QStringLiteral("/officeDocument"))) {
            pkg->workbookPart =
                ResolveTarget(QString(), QString::fromUtf8(r.attribute("Target").value()));
        }
    }
    if (pkg->workbookPart.isEmpty() || !pkg->ParseXml(pkg->workbookPart, &pkg->workbook) ||
        !pkg->ParseXml(RelsPartOf(pkg->workbookPart), &pkg->workbookRels) ||
        !pkg->ParseXml(QStringLiteral("[Content_Types].xml"), &pkg->contentTypes)) {
        return failRead();
    }
    std::map<QString, QString> targets;  // rId -> part
    for (pugi::xml_node r = Child(pkg->workbookRels, "Relationships").first_child(); r;
         r = r.next_sibling()) {
        if (!Is(r, "Relationship") ||
            QString::fromUtf8(r.attribute("TargetMode").value()) == QStringLiteral("External")) {
            continue;
        }
        const QString part =
            ResolveTarget(pkg->workbookPart, QString::fromUtf8(r.attribute("Target").value()));
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        targets[QString::fromUtf8(r.attribute("Id").value())] = part;
        if (type.endsWith(QStringLiteral("/sharedStrings"))) {
            pkg->stringsPart = part;
        } else if (type.endsWith(QStringLiteral("/styles"))) {
            pkg->stylesPart = part;
        }
    }
    const pugi::xml_node book = Child(pkg->workbook, "workbook");
    pkg->date1904 = Child(book, "workbookPr").attribute("date1904").as_bool(false);
    for (pugi::xml_node s = Child(Child(book, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!Is(s, "sheet")) {
            continue;
        }
        QString rId;
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            const char* colon = std::strchr(a.name(), ':');
            if (colon && std::strcmp(colon + 1, "id") == 0) {
                rId = QString::fromUtf8(a.value());
            }
        }
        const auto it = targets.find(rId);
        if (it == targets.end()) {
            continue;  // a chart sheet or a broken entry: not a worksheet we can read
        }
        auto sheet = std::make_unique<Sheet>();
        sheet->name = QString::fromUtf8(s.attribute("name").value());
        sheet->part = it->second;
        sheet->rId = rId;
        pkg->sheets.push_back(std::move(sheet));
    }
    if (pkg->sheets.empty()) {
        return fail(notWorkbook);
    }
    // everything that may be unpacked, together
    QStringList parts{
        QStringLiteral("_rels/.rels"),         pkg->workbookPart, RelsPartOf(pkg->workbookPart),
        QStringLiteral("[Content_Types].xml"), pkg->stringsPart,  pkg->stylesPart};
    for (const auto& sheet : pkg->sheets) {
        parts << sheet->part;
    }
    const QString tooLarge =
        PartsTooLarge(pkg->zip.get(), static_cast<std::uint64_t>(pkg->bytes.size()), parts);
    if (!tooLarge.isEmpty()) {
        return fail(tooLarge);
    }
    pkg_ = std::move(pkg);
    return true;
}

QStringList XlsxFile::SheetNames() const {
    QStringList names;
    if (pkg_) {
        for (const auto& s : pkg_->sheets) {
            names << s->name;
        }
    }
    return names;
}

int XlsxFile::SheetIndex(const QString& name) const {
    const QStringList names = SheetNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool XlsxFile::IsModified() const {
    if (!pkg_) {
        return false;
    }
    if (pkg_->workbookModified || pkg_->workbookRelsModified || pkg_->contentTypesModified ||
        pkg_->stylesModified || !pkg_->removedParts.empty()) {
        return true;
    }
    return std::any_of(pkg_->sheets.begin(), pkg_->sheets.end(),
                       [](const auto& s) { return s->modified; });
}

bool XlsxFile::Save(QString* error) {
    return SaveAs(path_, error);
}

bool XlsxFile::SaveAs(const QString& path, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!pkg_) {
        return fail(QStringLiteral("没有打开的工作簿"));
    }
    // the new parts, serialised
    std::map<QString, std::string> replaced;
    for (const auto& sheet : pkg_->sheets) {
        if (sheet->modified) {
            if (pkg_->forceRecalc) {
                DropCachedResults(sheet->sheetData);
            }
            replaced[sheet->part] = Serialise(sheet->doc);
        } else if (pkg_->forceRecalc) {
            // a formula here may read what was written elsewhere (another sheet, a defined
            // name): a spreadsheet program that does not recalculate on load would show its
            // old result, so the result goes and the program has to compute it.  A sheet
            // without cached formula results stays as it is, byte for byte.
            pugi::xml_document scratch;
            pugi::xml_document* doc = &scratch;
            if (sheet->loaded) {
                doc = &sheet->doc;
            } else if (!pkg_->ParseScratch(sheet->part, &scratch, kSheetParseFlags)) {
                return fail(QStringLiteral("无法写入工作簿“%1”：工作表“%2”无法读取")
                                .arg(path, sheet->name));
            }
            if (DropCachedResults(Child(Child(*doc, "worksheet"), "sheetData"))) {
                sheet->modified = sheet->loaded;  // a later save writes it again
                replaced[sheet->part] = Serialise(*doc);
            }
        }
    }
    if (pkg_->workbookModified) {
        replaced[pkg_->workbookPart] = Serialise(pkg_->workbook);
    }
    if (pkg_->workbookRelsModified) {
        replaced[RelsPartOf(pkg_->workbookPart)] = Serialise(pkg_->workbookRels);
    }
    if (pkg_->contentTypesModified) {
        replaced[QStringLiteral("[Content_Types].xml")] = Serialise(pkg_->contentTypes);
    }
    if (pkg_->stylesModified) {
        replaced[pkg_->stylesPart] = Serialise(pkg_->stylesDoc);
    }

    if (replaced.empty() && pkg_->removedParts.empty()) {
        // nothing changed: the file is written as it was read
        return WriteFile(path, pkg_->bytes, error);
    }

    // the original package, opened for writing: libzip copies every entry not replaced in its
    // stored (compressed) form; the package's bytes stay as they were
    PackageWriter writer(pkg_->bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = writer.Source(&ze);
    zip_t* out = source ? zip_open_from_source(source, 0, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!out) {
        if (source) {
            zip_source_free(source);
        }
        return fail(QStringLiteral("无法读取工作簿“%1”").arg(path_));
    }
    zip_source_keep(source);
    const zip_int64_t count = zip_get_num_entries(out, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(out, static_cast<zip_uint64_t>(i), 0));
        if (pkg_->removedParts.count(name)) {
            ok = zip_delete(out, static_cast<zip_uint64_t>(i)) == 0;
            continue;
        }
        const auto it = replaced.find(name);
        if (it == replaced.end()) {
            continue;
        }
        // A rewritten part keeps the time stamp of the part it replaces, so saving the same
        // content twice gives the same file whatever the clock says.
        zip_stat_t original;
        zip_stat_init(&original);
        const bool stamped = zip_stat_index(out, static_cast<zip_uint64_t>(i), 0, &original) == 0 &&
                             (original.valid & ZIP_STAT_MTIME);
        zip_source_t* data = zip_source_buffer(out, it->second.data(), it->second.size(), 0);
        ok = data && zip_file_replace(out, static_cast<zip_uint64_t>(i), data, 0) == 0;
        if (!ok && data) {
            zip_source_free(data);
        }
        if (ok && stamped) {
            ok = zip_file_set_mtime(out, static_cast<zip_uint64_t>(i), original.mtime, 0) == 0;
        }
    }
    QString zipError = QString::fromUtf8(zip_strerror(out));
    if (!ok) {
        zip_discard(out);
        zip_source_free(source);
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, zipError));
    }
    if (zip_close(out) != 0) {
        zipError = QString::fromUtf8(zip_strerror(out));
        zip_discard(out);
        zip_source_free(source);
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, zipError));
    }
    zip_source_free(source);
    const QByteArray& result = writer.Written();
    if (result.isEmpty()) {
        return fail(QStringLiteral("无法写入工作簿“%1”").arg(path));
    }
    return WriteFile(path, result, error);
}

bool XlsxFile::WriteFile(const QString& path, const QByteArray& result, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    TempFileInFolder temp(path);
    if (!temp.Create(error)) {
        return false;
    }
    QFile file(temp.Path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(result) != result.size() || !file.flush()) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, file.errorString()));
    }
    file.close();
    if (!temp.Commit(error)) {
        return false;
    }
    path_ = path;
    return true;
}

}  // namespace Xlsx
