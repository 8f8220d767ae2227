#pragma once
// What the tests of the workbook imports of balances, items and cards share: workbooks written
// from rows of texts, and the tables dumped whole to compare them before and after.

#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "tests/support/QtPrinters.h"

namespace TableImportTest {

// Writes the header and rows as a workbook; cells that read as numbers become numbers, unless
// they begin with "'" (written as the text behind it).
inline QString WriteBook(const QString& path, const QStringList& header,
                         const std::vector<QStringList>& rows) {
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("导入"));
    for (qsizetype c = 0; c < header.size(); ++c) {
        sheet.SetText(1, static_cast<int>(c) + 1, header[c]);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString& value = rows[r][c];
            if (value.startsWith(u'\'')) {
                sheet.SetText(static_cast<int>(r) + 2, static_cast<int>(c) + 1, value.mid(1));
            } else {
                sheet.SetValue(static_cast<int>(r) + 2, static_cast<int>(c) + 1, value);
            }
        }
    }
    QString error;
    EXPECT_TRUE(book.Save(path, &error)) << error.toStdString();
    return path;
}

// Every row of `sql`, each as its values quoted by the database (so a type change shows too).
inline QStringList Dump(const QString& db, const QString& sql) {
    DbQuery q;
    EXPECT_TRUE(q.Open(GetDbFullName(db), sql)) << q.ErrorText().toStdString();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList fields;
        for (int f = 0; f < q.FieldCount(); ++f) {
            const QVariant v = q.ValueAt(q.RecNo(), f);
            fields << (v.isNull() ? QStringLiteral("NULL")
                                  : QString::fromLatin1(v.typeName()) + u':' + v.toString());
        }
        rows << fields.join(u'|');
    }
    return rows;
}
inline QStringList DumpYeGL(const QString& db) {
    return Dump(db, QStringLiteral("SELECT * FROM yeGL ORDER BY ID"));
}
inline QStringList DumpFzkmGL(const QString& db) {
    return Dump(db, QStringLiteral("SELECT * FROM fzkmGL ORDER BY ID"));
}

}  // namespace TableImportTest
