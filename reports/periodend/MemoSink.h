#pragma once
// Where the period-end run writes its record: the period-end window's memo, a test's list.

#include <QString>
#include <QStringList>

class MemoSink {
public:
    virtual ~MemoSink() = default;
    virtual void Add(const QString& line) = 0;
    void Add(const QStringList& lines) {
        for (const QString& line : lines) {
            Add(line);
        }
    }
};

// A record kept as a list (tests, the benchmark).
class MemoLines final : public MemoSink {
public:
    using MemoSink::Add;
    void Add(const QString& line) override { lines.append(line); }
    QStringList lines;
};
