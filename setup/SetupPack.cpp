// Build step of the setup program.
//
//   setup_pack payload <payload file> [?]<name>=<path> ...
//     writes the payload holding the files named (an item marked "?" is carried when the build
//     has made it and left out otherwise); the payload file is rewritten only when a file it
//     carries changed (a list of names, sizes and times beside it tells), so the setup program
//     is linked again only then.
//   setup_pack append <program> <payload file>
//     appends the payload to the linked setup program.

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "core/base/FileWrites.h"
#include "setup/SetupPayload.h"

namespace {

int Fail(const QString& why) {
    std::fprintf(stderr, "setup_pack: %s\n", why.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString error;
    if (args.size() == 4 && args.at(1) == QLatin1String("append")) {
        return AppendPayload(args.at(2), args.at(3), &error) ? 0 : Fail(error);
    }
    if (args.size() < 3 || args.at(1) != QLatin1String("payload")) {
        std::fprintf(stderr,
                     "usage: setup_pack payload <file> [?]<name>=<path> ...\n"
                     "       setup_pack append <program> <payload file>\n");
        return 2;
    }
    const QString target = args.at(2);
    std::vector<PayloadSource> items;
    QByteArray manifest;
    QStringList missing;
    for (int i = 3; i < args.size(); ++i) {
        QString itemText = args.at(i);
        const bool optional = itemText.startsWith(u'?');
        if (optional) {
            itemText.remove(0, 1);
        }
        const qsizetype eq = itemText.indexOf(u'=');
        if (eq <= 0) {
            return Fail(QStringLiteral("bad item ") + itemText);
        }
        const PayloadSource item{itemText.left(eq), itemText.mid(eq + 1)};
        const QFileInfo file(item.path);
        if (!file.isFile()) {
            if (!optional) {
                return Fail(QStringLiteral("missing ") + item.path);
            }
            missing << item.name;
            continue;
        }
        items.push_back(item);
        manifest += item.name.toUtf8() + '\t' + QFile::encodeName(file.absoluteFilePath()) + '\t' +
                    QByteArray::number(file.size()) + '\t' +
                    QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    const QString manifestFile = target + QStringLiteral(".list");
    QFile old(manifestFile);
    if (QFileInfo::exists(target) && old.open(QIODevice::ReadOnly) && old.readAll() == manifest) {
        return 0;
    }
    old.close();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "setup_pack: not built yet, left out of the payload: %s\n",
                     missing.join(QStringLiteral(", ")).toLocal8Bit().constData());
    }
    QFile::remove(manifestFile);
    if (!WritePayload(items, target, &error)) {
        return Fail(error);
    }
    QFile list(manifestFile);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Fail(manifestFile + QStringLiteral("：") + list.errorString());
    }
    const int failed = WriteAll(list.handle(), manifest);
    if (failed != 0) {
        return Fail(manifestFile + QStringLiteral("：") + WriteFailure(failed));
    }
    return 0;
}
