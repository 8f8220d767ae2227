/*
 * Turns the technical reason of a failed database action into what the operator reads, and keeps
 * the full reason in a log. The reason is matched as plain text against a table of known phrases,
 * which yields a cause and, from that, a short Chinese sentence. Both message builders return
 * early on a blank reason and otherwise share one helper, which decides whether the reason is
 * shown as it is or logged and replaced. Composing a message therefore usually appends to the log,
 * so it should be done once per failure.
 */
#include "core/db/DbFailure.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"

namespace {

constexpr qint64 kLogLimit = 1024 * 1024;

QString SqliteText(int code) {
    return QString::fromUtf8(sqlite3_errstr(code));
}

// The texts that name each cause: SQLite's messages of the matching result codes (the primary
// code's message is what SQLite reports for its extended codes too), the system's messages of
// the matching errors, and the database layer's own words.
struct CauseTexts {
    DbFailureCause cause;
    QStringList texts;
};

// Built on the first call and kept afterwards. The order is the priority: a reason holding phrases
// of two causes gets the one listed first.
const std::vector<CauseTexts>& Causes() {
    static const std::vector<CauseTexts> causes{
        {DbFailureCause::Damaged,
         {SqliteText(SQLITE_CORRUPT), SqliteText(SQLITE_NOTADB),
          QStringLiteral("malformed database schema"), QStringLiteral("不是有效的数据库")}},
        {DbFailureCause::DiskFull,
         {SqliteText(SQLITE_FULL), QStringLiteral("No space left on device")}},
        {DbFailureCause::ReadOnly,
         {SqliteText(SQLITE_READONLY), QStringLiteral("Read-only file system")}},
        {DbFailureCause::Locked,
         {SqliteText(SQLITE_BUSY), SqliteText(SQLITE_LOCKED), QStringLiteral("正被其他连接使用"),
          QStringLiteral("正在被使用")}},
        {DbFailureCause::Missing, {QStringLiteral("已被替换或删除")}},
        {DbFailureCause::Memory, {SqliteText(SQLITE_NOMEM)}},
    };
    return causes;
}

}  // namespace

// A phrase may stand anywhere in the reason: "无法复制数据库 a 到 b：数据库 a 正在被使用" contains "正在被使用" and
// gives Locked.
DbFailureCause DbFailureCauseOf(const QString& reason) {
    for (const CauseTexts& c : Causes()) {
        for (const QString& text : c.texts) {
            if (reason.contains(text, Qt::CaseInsensitive)) {
                return c.cause;
            }
        }
    }
    // "数据库文件 <name> 不存在" (the layer's words for a missing file).
    if (reason.contains(QStringLiteral("数据库文件 ")) &&
        reason.contains(QStringLiteral(" 不存在"))) {
        // The file name stands between the two pieces, so they are looked for separately rather
        // than as one phrase in the table.
        return DbFailureCause::Missing;
    }
    return DbFailureCause::Other;
}

QString DbFailureCauseText(DbFailureCause cause) {
    switch (cause) {
        case DbFailureCause::DiskFull:
            return QStringLiteral("磁盘空间已满。请清理出磁盘空间后再试。");
        case DbFailureCause::Locked:
            return QStringLiteral("账套正被另一个程序副本使用，等待已超时。请稍后再试。");
        case DbFailureCause::ReadOnly:
            return QStringLiteral("数据库文件或其所在的文件夹是只读的，无法写入。");
        case DbFailureCause::Damaged:
            return QStringLiteral("数据库文件已损坏。请用备份恢复该文件。");
        case DbFailureCause::Missing:
            return QStringLiteral("数据库文件不存在，或已被替换、删除。");
        case DbFailureCause::Memory:
            return QStringLiteral("内存不足。请关闭其他窗口或程序后再试。");
        case DbFailureCause::Other:
            break;
    }
    return QString();
}

QString DbFailureLogPath() {
    return QFileInfo(GetCwIniName()).absolutePath() + QStringLiteral("/cwerror.log");
}

bool LogDbFailure(const QString& sentence, const QString& reason) {
    const QString path = DbFailureLogPath();
    // A log that does not exist yet has size 0 and skips this. The size is checked before
    // appending, so the last entry may carry the file past the limit.
    if (QFileInfo(path).size() > kLogLimit) {
        const QString old = path + QStringLiteral(".old");
        // QFile::rename does not overwrite an existing file, so the previous old log has to go
        // first.
        QFile::remove(old);
        QFile::rename(path, old);
    }
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // One arg() call with all four values fills the places in a single pass, so a "%1" inside the
    // reason or a statement stays as written.
    const QString entry =
        QStringLiteral("==== %1  操作员：%2\n%3\n%4\n\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 CurUserMc, sentence.trimmed(), reason.trimmed());
    const QByteArray bytes = entry.toUtf8();
    // The flush brings out a write error that buffering would hide, such as a full disk.
    return log.write(bytes) == bytes.size() && log.flush();
}

namespace {

// The explanation after the sentence; `label` goes before a known cause's text.
QString Explanation(const QString& sentence, const QString& reason, const QString& label) {
    const DbFailureCause cause = DbFailureCauseOf(reason);
    // "金额不能为空" is returned unchanged, while "no such table: t" has Latin letters and goes to the
    // log.
    if (cause == DbFailureCause::Other &&
        !reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) {
        return reason.trimmed();  // the program's own words
    }
    QString text;
    if (cause != DbFailureCause::Other) {
        text = label + DbFailureCauseText(cause) + QStringLiteral("\n\n");
    }
    const QString log = DbFailureLogPath();
    if (LogDbFailure(sentence, reason)) {
        text += QStringLiteral("详细情况已记入日志文件 ") + log;
    } else {
        text += QStringLiteral("（详细情况无法记入日志文件 ") + log + QStringLiteral("）");
    }
    return text;
}

}  // namespace

QString DbFailureText(const QString& sentence, const QString& reason) {
    if (reason.trimmed().isEmpty()) {
        return sentence;
    }
    return sentence + QStringLiteral("\n\n") +
           Explanation(sentence, reason, QStringLiteral("原因："));
}

QString DbFailureReasonText(const QString& sentence, const QString& reason) {
    if (reason.trimmed().isEmpty()) {
        return QString();
    }
    return Explanation(sentence, reason, QString());
}
