#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cstring>

#include <zip.h>
#include <pugixml.hpp>

#include <QFile>

#include "core/workbook/SheetXml.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFileParts.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

using namespace Detail;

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
    // the entries the package lists are counted before it is read, and before the zip library
    // indexes them; the package read is the one file opened
    QFile file(path);
    const QString unopened = OpenPackageFile(file);
    if (!unopened.isEmpty()) {
        return fail(unopened);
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
    // the package as read takes its share of what the workbook may take, and so does reading
    pkg->treeBudget -=
        std::min<std::uint64_t>(pkg->treeBudget, pkg->bytes.size() + kReadingReserve);
    // a patched package is written anew through ZipWriter: this one is only read
    zip_error_t sourceError;
    zip_error_init(&sourceError);
    QString refused;
    pkg->zip.reset(OpenPackage(
        zip_source_buffer_create(pkg->bytes.constData(),
                                 static_cast<zip_uint64_t>(pkg->bytes.size()), 0, &sourceError),
        &refused));
    zip_error_fini(&sourceError);
    const QString notWorkbook = WorkbookError::NotWorkbook(path, true).reason;
    if (!pkg->zip) {
        return fail(refused.isEmpty() ? notWorkbook : refused);
    }
    pugi::xml_document rootRels;
    auto failRead = [&]() { return fail(pkg->damage.isEmpty() ? notWorkbook : pkg->damage); };
    const QString rootRelsPart = QStringLiteral("_rels/.rels");
    if (!pkg->ParseXml(rootRelsPart, &rootRels)) {
        return failRead();
    }
    std::vector<Relationship> relationships;
    QString damaged = ReadRelationships(rootRels, QString(), rootRelsPart, &relationships);
    if (!damaged.isEmpty()) {
        return fail(damaged);
    }
    for (const Relationship& r : relationships) {
        if (r.Is("officeDocument")) {
            pkg->workbookPart = r.target;
        }
    }
    if (pkg->workbookPart.isEmpty() || !pkg->ParseXml(pkg->workbookPart, &pkg->workbook) ||
        !pkg->ParseXml(RelsPartOf(pkg->workbookPart), &pkg->workbookRels) ||
        !pkg->ParseXml(QStringLiteral("[Content_Types].xml"), &pkg->contentTypes)) {
        return failRead();
    }
    damaged = ReadRelationships(pkg->workbookRels, pkg->workbookPart, RelsPartOf(pkg->workbookPart),
                                &relationships);
    if (!damaged.isEmpty()) {
        return fail(damaged);
    }
    std::map<QString, QString> targets;  // rId -> part
    for (const Relationship& r : relationships) {
        targets[r.id] = r.target;
        if (r.Is("sharedStrings")) {
            pkg->stringsPart = r.target;
        } else if (r.Is("styles")) {
            pkg->stylesPart = r.target;
        }
    }
    const pugi::xml_node book = Child(pkg->workbook, "workbook");
    pkg->date1904 = BoolAttribute(Child(book, "workbookPr"), "date1904", false);
    for (pugi::xml_node s = Child(Child(book, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!Is(s, "sheet")) {
            continue;
        }
        const QString rId = RelationshipIdOf(s);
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

}  // namespace Xlsx
