#include "core/base/MyIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "core/base/FileWrites.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/text/GbkText.h"

namespace {

// A configuration file larger than this is read only this far; it is never rewritten, so a
// write cannot cut off what was not read.
constexpr qint64 kMaxIniBytes = 4 * 1024 * 1024;
// A value read is cut to this many GBK bytes.
constexpr int kMaxValueBytes = 2047;

// The file as lines, with what is needed to write it back the way it was.
struct IniDocument {
    QStringList lines;
    bool gbk = false;          // read as GBK because it is not valid UTF-8
    bool utf8Bom = false;      // began with a UTF-8 byte-order mark
    bool crlf = false;         // lines end with "\r\n"
    bool finalNewline = true;  // the last line ended with a line break
    bool complete = true;      // the whole file was read
};

enum class LoadResult { Loaded, Missing, Unreadable };

LoadResult Load(const QString& fileName, IniDocument* doc) {
    QFile file(fileName);
    if (!file.exists()) {
        return LoadResult::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return LoadResult::Unreadable;
    }
    QByteArray bytes = file.read(kMaxIniBytes);
    doc->complete = file.atEnd() && file.error() == QFileDevice::NoError;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc->utf8Bom = true;
        bytes.remove(0, 3);
    }
    QString text;
    if (Gbk::IsValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        doc->gbk = true;
        text = Gbk::Decode(bytes);
    }
    doc->crlf = text.contains(QStringLiteral("\r\n"));
    doc->finalNewline = text.isEmpty() || text.endsWith(u'\n');
    doc->lines = text.split(u'\n');
    if (doc->finalNewline && !doc->lines.isEmpty()) {
        doc->lines.removeLast();  // the empty piece after the last line break
    }
    for (QString& line : doc->lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return LoadResult::Loaded;
}

bool Save(const QString& fileName, const IniDocument& doc, QString* error) {
    const QString eol = doc.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = doc.lines.join(eol);
    if (doc.finalNewline && !doc.lines.isEmpty()) {
        text += eol;
    }
    QByteArray bytes;
    bool encoded = false;
    if (doc.gbk) {
        bytes = Gbk::Encode(text, &encoded);
        // The file is read as UTF-8 whenever its bytes are valid UTF-8.  GBK text can happen to
        // be (值 is D6 B5): once the write has replaced the bytes that were not, the next read
        // would decode every other key wrongly.  Such a file is written in UTF-8 instead, the
        // whole of it, so that every key reads back as it was.
        if (encoded && Gbk::IsValidUtf8(bytes) && QString::fromUtf8(bytes) != text) {
            encoded = false;
        }
    }
    if (!encoded) {
        bytes = text.toUtf8();
        if (doc.utf8Bom) {
            bytes.prepend("\xEF\xBB\xBF");
        }
    }
    QSaveFile file(fileName);
    QString why;
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
    } else if (const int failed = WriteAll(file.handle(), bytes); failed != 0) {
        why = WriteFailure(failed);
        file.cancelWriting();
    } else if (!file.commit()) {
        why = file.errorString();
    }
    if (!why.isEmpty()) {
        if (error) {
            *error = QStringLiteral("无法写入配置文件 %1：%2").arg(fileName, why);
        }
        return false;
    }
    return true;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line.
bool ParseSection(const QString& line, QString* name) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[')) {
        return false;
    }
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0) {
        return false;
    }
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

// The key and value of a "key=value" line; comments and lines without "=" are not keys.
bool ParseKey(const QString& line, QString* key, QString* value) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'[')) {
        return false;
    }
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq <= 0) {
        return false;
    }
    *key = trimmed.left(eq).trimmed();
    if (key->isEmpty()) {
        return false;
    }
    if (value) {
        *value = trimmed.mid(eq + 1).trimmed();
    }
    return true;
}

// Where a key lives in the document: the line range of the first section of that name and the
// line of the key in it.  -1 where missing.
struct Location {
    int sectionLine = -1;
    int sectionEnd = -1;  // one past the last line of the section
    int keyLine = -1;
    QString value;
};

Location Find(const IniDocument& doc, const QString& section, const QString& ident) {
    Location loc;
    for (int i = 0; i < doc.lines.size(); ++i) {
        QString name;
        if (ParseSection(doc.lines.at(i), &name)) {
            if (loc.sectionLine >= 0) {
                loc.sectionEnd = i;
                return loc;
            }
            if (SameName(name, section)) {
                loc.sectionLine = i;
            }
            continue;
        }
        if (loc.sectionLine < 0 || loc.keyLine >= 0) {
            continue;
        }
        QString key;
        QString value;
        if (ParseKey(doc.lines.at(i), &key, &value) && SameName(key, ident)) {
            loc.keyLine = i;
            loc.value = value;
        }
    }
    if (loc.sectionLine >= 0) {
        loc.sectionEnd = static_cast<int>(doc.lines.size());
    }
    return loc;
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

bool UsableNames(const QString& section, const QString& ident, QString* error) {
    const QString s = section.trimmed();
    const QString k = ident.trimmed();
    const bool ok = !s.isEmpty() && !k.isEmpty() && !HasLineBreak(section) &&
                    !HasLineBreak(ident) && !s.contains(u']') && !k.contains(u'=') &&
                    !k.startsWith(u';') && !k.startsWith(u'[');
    if (!ok && error) {
        *error = QStringLiteral("配置项名称无效：[%1] %2").arg(section, ident);
    }
    return ok;
}

// Loads a file for rewriting: a missing file is an empty document; a file that cannot be read
// in full is refused, so that rewriting it cannot lose what was not read.
bool LoadForWrite(const QString& fileName, IniDocument* doc, bool* exists, QString* error) {
    switch (Load(fileName, doc)) {
        case LoadResult::Missing:
            *exists = false;
            *doc = IniDocument();
            return true;
        case LoadResult::Unreadable:
            if (error) {
                *error = QStringLiteral("无法读取配置文件 %1").arg(fileName);
            }
            return false;
        case LoadResult::Loaded:
            *exists = true;
            if (!doc->complete) {
                if (error) {
                    *error = QStringLiteral("配置文件 %1 过大，无法写入").arg(fileName);
                }
                return false;
            }
            return true;
    }
    return false;
}

}  // namespace

QString GetCwIniName() {
    return ProgramDir() + QStringLiteral("cw.ini");
}

bool CwIniExists(bool showMsg) {
    const QString name = GetCwIniName();
    if (QFileInfo(name).isFile()) {
        return true;
    }
    if (showMsg) {
        ShowInformation(QStringLiteral("配置文件") + name + QStringLiteral(" 文件不存在！"));
    }
    return false;
}

QString IniReadString(const QString& fileName, const QString& section, const QString& ident,
                      const QString& defaultValue) {
    IniDocument doc;
    if (Load(fileName, &doc) != LoadResult::Loaded) {
        return defaultValue;
    }
    const Location loc = Find(doc, section, ident);
    if (loc.keyLine < 0) {
        return defaultValue;
    }
    return Gbk::CutToBytes(loc.value, kMaxValueBytes);
}

bool IniWriteString(const QString& fileName, const QString& section, const QString& ident,
                    const QString& value, QString* error) {
    if (!UsableNames(section, ident, error)) {
        return false;
    }
    QString clean = value;
    clean.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');

    IniDocument doc;
    bool exists = false;
    if (!LoadForWrite(fileName, &doc, &exists, error)) {
        return false;
    }
    const QString line = ident.trimmed() + u'=' + clean;
    const Location loc = Find(doc, section, ident);
    if (loc.keyLine >= 0) {
        QString key;
        ParseKey(doc.lines.at(loc.keyLine), &key, nullptr);
        doc.lines[loc.keyLine] = key + u'=' + clean;  // keep the key as it is spelt in the file
    } else if (loc.sectionLine >= 0) {
        // After the last non-blank line of the section.
        int at = loc.sectionEnd;
        while (at - 1 > loc.sectionLine && doc.lines.at(at - 1).trimmed().isEmpty()) {
            --at;
        }
        doc.lines.insert(at, line);
    } else {
        doc.lines << u'[' + section.trimmed() + u']' << line;
    }
    doc.finalNewline = true;
    return Save(fileName, doc, error);
}

bool IniValueExists(const QString& fileName, const QString& section, const QString& ident) {
    IniDocument doc;
    if (Load(fileName, &doc) != LoadResult::Loaded) {
        return false;
    }
    return Find(doc, section, ident).keyLine >= 0;
}

bool IniDeleteKey(const QString& fileName, const QString& section, const QString& ident,
                  QString* error) {
    IniDocument doc;
    if (Load(fileName, &doc) != LoadResult::Loaded) {
        return true;
    }
    const Location loc = Find(doc, section, ident);
    if (loc.keyLine < 0) {
        return true;
    }
    if (!doc.complete) {
        if (error) {
            *error = QStringLiteral("配置文件 %1 过大，无法写入").arg(fileName);
        }
        return false;
    }
    doc.lines.removeAt(loc.keyLine);
    return Save(fileName, doc, error);
}
