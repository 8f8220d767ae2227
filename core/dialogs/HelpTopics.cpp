#include "core/dialogs/HelpTopics.h"

#include <algorithm>

#include <QDir>
#include <QFile>

namespace {

QString TopicFile(int topic) {
    return QStringLiteral(":/help/topic-%1.txt").arg(topic, 3, 10, QLatin1Char('0'));
}

}  // namespace

HelpText HelpTopicText(int topic) {
    HelpText text;
    QFile file(TopicFile(topic));
    if (topic < 0 || !file.open(QIODevice::ReadOnly)) {
        return text;
    }
    QString all = QString::fromUtf8(file.readAll());
    all.remove(u'\r');
    QStringList lines = all.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();  // the line end of the last line
    }
    if (!lines.isEmpty()) {
        text.title = lines.takeFirst();
    }
    text.lines = lines;
    return text;
}

QList<int> HelpTopicNumbers() {
    QList<int> topics;
    const QStringList names =
        QDir(QStringLiteral(":/help")).entryList({QStringLiteral("topic-*.txt")}, QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        const int topic = name.mid(6, name.size() - 10).toInt(&ok);
        if (ok) {
            topics << topic;
        }
    }
    std::sort(topics.begin(), topics.end());
    return topics;
}

QStringList HelpShownLines(int topic) {
    return QStringList{QString()} + HelpTopicText(topic).lines;
}
