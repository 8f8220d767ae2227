#include "tests/support/SpreadsheetProgram.h"

#include <QProcess>
#include <QStandardPaths>

#include "tests/support/SofficeRuns.h"
#include "tests/support/Waits.h"

namespace TestSupport {

QString FindSoffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

::testing::AssertionResult ConvertWithSoffice(const QString& soffice, const QString& profileDir,
                                              const QString& filter, const QStringList& files,
                                              const QString& outDir) {
    const QString failure = SofficeConversionFailure(soffice, profileDir, filter, files, outDir);
    if (!failure.isEmpty()) {
        return ::testing::AssertionFailure() << failure.toStdString();
    }
    return ::testing::AssertionSuccess();
}

std::vector<QStringList> ParseCsv(const QByteArray& bytes) {
    std::vector<QStringList> rows;
    const QString text = QString::fromUtf8(bytes);
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

QString CsvAt(const std::vector<QStringList>& rows, int row, int col) {
    if (row < 1 || row > static_cast<int>(rows.size())) {
        return {};
    }
    return rows[static_cast<size_t>(row - 1)].value(col - 1);
}

QString ProgramOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(TestSupport::kHangMs)) {
        process.kill();
        process.waitForFinished(TestSupport::kHangMs);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace TestSupport
