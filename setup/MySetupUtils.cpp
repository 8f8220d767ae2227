/*
 * Writes desktop entries and payload items for the setup program, and clears away the temporary
 * files that an interrupted run left. CreateShortcut and ExtractResource both fill a
 * TempFileInFolder beside the target and move it into place as the last file step, so a failure
 * before that leaves the target as it was. The temporary names share kSetupTempPrefix, by which
 * RemoveSetupLeftovers finds them again. Failures come back as false with a reason in the error
 * text, which callers must supply.
 */
#include "setup/MySetupUtils.h"

#include <sys/stat.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "core/base/FileWrites.h"
#include "core/db/DbFileCopy.h"
#include "core/workbook/TempFileInFolder.h"
#include "setup/SetupPayload.h"

namespace {

// A desktop entry holds one key per line, so a line break inside a name or path would end its key
// and start another.
bool HasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

// One argument of an Exec line: quoted when it holds a reserved character, with the characters
// that stay special inside quotes escaped, as freedesktop desktop entries read their Exec key.
QString ExecArgument(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs the quotes too, or it would vanish from the command line.
    bool quote = arg.isEmpty();
    for (const QChar c : arg) {
        // Settled for the whole text first, because the escapes below are wanted only inside
        // quotes, whatever the position of the reserved character.
        quote = quote || reserved.contains(c);
    }
    QString out;
    for (const QChar c : arg) {
        // A percent sign starts a field code such as %f in an Exec key, quoted or not, so a
        // literal one is doubled: 100% becomes 100%% without quotes.
        if (c == u'%') {
            out += QStringLiteral("%%");
        } else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    return quote ? u'"' + out + u'"' : out;
}

// A value of type string: backslashes are escaped (the Exec line's own escapes included).
QString EntryValue(const QString& value) {
    QString out = value;
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

}  // namespace

FileVersion GetFileVersion(const QString& fileName) {
    return ReadFileVersion(fileName);
}

// An unknown kind falls through both branches and gives the empty text.
QString GetSpecialFolder(int kind) {
    QString folder;
    if (kind == 1) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (kind == 3) {
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    }
    // The size check keeps a bare "/" from being cut down to nothing.
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

QString DesktopEntryText(const DesktopEntry& entry) {
    QString text = QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Version=1.0\n");
    if (entry.document) {
        text += QStringLiteral("Type=Link\n");
        text += QStringLiteral("Name=") + EntryValue(entry.name) + u'\n';
        text += QStringLiteral("URL=") +
                EntryValue(QString::fromUtf8(QUrl::fromLocalFile(entry.target).toEncoded())) +
                u'\n';
        text += QStringLiteral("Icon=text-html\n");
    } else {
        text += QStringLiteral("Type=Application\n");
        text += QStringLiteral("Name=") + EntryValue(entry.name) + u'\n';
        // Two layers of escaping, in this order, since a reader undoes the string value first and
        // the Exec quoting second. The target /opt/a$b becomes "/opt/a\$b" with its quotes, then
        // "/opt/a\\$b" in the file.
        text += QStringLiteral("Exec=") + EntryValue(ExecArgument(entry.target)) + u'\n';
        text += QStringLiteral("Path=") + EntryValue(entry.workingFolder) + u'\n';
        text += QStringLiteral("Terminal=false\n");
        text += QStringLiteral("Icon=accessories-calculator\n");
        text += QStringLiteral("Categories=Office;Finance;\n");
    }
    return text;
}

// Paths are checked before anything is created, so a refused entry leaves neither folder nor file
// behind.
bool CreateShortcut(const DesktopEntry& entry, const QString& linkFile, QString* error) {
    if (HasControlCharacter(entry.name) || HasControlCharacter(entry.target) ||
        HasControlCharacter(entry.workingFolder)) {
        *error = QStringLiteral("路径中含有控制字符，无法建立快捷方式");
        return false;
    }
    if (!QDir().mkpath(QFileInfo(linkFile).absolutePath())) {
        *error = QStringLiteral("无法建立文件夹 ") + QFileInfo(linkFile).absolutePath();
        return false;
    }
    TempFileInFolder temp(linkFile, kSetupTempPrefix);
    if (!temp.Create(error)) {
        return false;
    }
    QFile out(temp.Path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.fileName() + QStringLiteral("：") + out.errorString();
        return false;
    }
    // Straight to the file: a write held in QFile's buffer would fail unseen at its close, and
    // the empty entry would be moved into place.
    const int failed = WriteAll(out.handle(), DesktopEntryText(entry).toUtf8());
    out.close();
    if (failed != 0) {
        *error = WriteFailure(failed);
        return false;
    }
    ::chmod(QFile::encodeName(temp.Path()).constData(), 0755);
    if (!temp.Commit(error)) {
        return false;
    }
    // GNOME's desktop starts an entry without asking only when it is marked trusted.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    // This step is a best effort: a missing, failing or hanging gio does not change the result, as
    // the entry is already written. It comes after the commit because gio is given the final name.
    if (!gio.isEmpty()) {
        QProcess process;
        process.start(gio, {QStringLiteral("set"), linkFile, QStringLiteral("metadata::trusted"),
                            QStringLiteral("true")});
        // The waits are bounded, 2 seconds for the start, 5 for the run and 1 after a kill, so a
        // stuck gio holds up the setup for about 8 seconds at most.
        if (process.waitForStarted(2000) && !process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    return true;
}

bool ExtractResource(const SetupPayload& payload, const QString& name, const QString& fileName,
                     QString* error, const ExtractOptions& options, bool* existed) {
    if (existed != nullptr) {
        *existed = false;
    }
    // QFileInfo::exists follows links and is false for one whose target is gone, so the link test
    // makes a dangling link count as a taken name too.
    if (!options.replace && (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink())) {
        if (existed != nullptr) {
            *existed = true;
        }
        return true;
    }
    TempFileInFolder temp(fileName, kSetupTempPrefix);
    if (!temp.Create(error)) {
        return false;
    }
    QFile out(temp.Path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.fileName() + QStringLiteral("：") + out.errorString();
        return false;
    }
    const SetupPayload::Progress progress = [&](qint64) {
        // Calling an empty std::function throws, so a caller without a progress function is passed
        // over here.
        if (options.progress) {
            options.progress();
        }
    };
    // Returning here leaves the temporary file uncommitted, so fileName never receives part of an
    // item.
    if (!payload.CopyTo(name, &out, error, progress)) {
        return false;
    }
    out.close();
    if (options.executable) {
        ::chmod(QFile::encodeName(temp.Path()).constData(), 0755);
    }
    if (options.replace) {
        return temp.Commit(error);
    }
    // A new file only: flushed, then moved in while the name is still free.
    if (!SyncFileToDisk(temp.Path())) {
        *error =
            QStringLiteral("无法写入 ") + fileName + QStringLiteral("：") + WriteFailure(errno);
        return false;
    }
    // Tells a name taken since the check at the top from other reasons for a failed move.
    bool taken = false;
    if (!MoveNewFileIntoPlace(temp.Path(), fileName, error, &taken)) {
        if (taken && existed != nullptr) {
            *existed = true;
            return true;  // another program wrote it meanwhile: theirs stays
        }
        return false;
    }
    return true;
}

bool IsSetupLeftover(const QString& name) {
    // Anchored to the whole name, with the prefix escaped so that its dot is literal. It matches
    // .tavrix-setup-aB3xY9.tmp and the same name with -wal, but not the lock file
    // .tavrix-setup.lock, which has a dot where the prefix has a hyphen.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kSetupTempPrefix) +
        QStringLiteral("[A-Za-z0-9]{6}\\.tmp(-journal|-wal|-shm)?")));
    return pattern.match(name).hasMatch();
}

// Takes no lock itself: the caller must already hold the folder's setup lock, or the files of a
// run still at work would be removed.
QStringList RemoveSetupLeftovers(const QString& folder) {
    QStringList removed;
    const QDir dir(folder);
    // The names start with a dot, so they are listed only with the Hidden flag. The wildcard is a
    // rough first choice; IsSetupLeftover decides.
    for (const QString& name :
         dir.entryList({kSetupTempPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        // Links are left alone even under a matching name, and a file that cannot be removed is
        // left out of the result without an error.
        if (IsSetupLeftover(name) && !QFileInfo(dir.filePath(name)).isSymLink() &&
            QFile::remove(dir.filePath(name))) {
            removed << name;
        }
    }
    return removed;
}
