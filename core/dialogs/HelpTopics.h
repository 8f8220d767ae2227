#pragma once
// The built-in help texts: operating instructions and bookkeeping rules that the help buttons
// and links of several windows show in the help window (MyHelp.h), each under its topic number.
// The texts are written as plain text files in data/help/ (topic-<number>.txt: the first line is
// the window title, empty for a topic without one; the lines after it are the text) and compiled
// into the program as resources, so they are reviewed like code and never read from disk at run
// time.

#include <QList>
#include <QString>
#include <QStringList>

struct HelpText {
    QString title;      // empty for topics without a title
    QStringList lines;  // the topic's lines, without the common leading empty line
};

// The topic's title and lines; an unknown topic has an empty title and no lines.
HelpText HelpTopicText(int topic);

// The topics that have a text, ascending.
QList<int> HelpTopicNumbers();

// What the help window shows for the topic: one empty line, then the topic's lines.
QStringList HelpShownLines(int topic);
