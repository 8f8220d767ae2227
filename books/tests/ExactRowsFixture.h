#pragma once
// What the before-and-after tests of the ledger functions share: a statement's rows as exact
// texts (i whole number, r real by its bits, t text, n Null), and a fixture holding the skewed
// books of the benchmarks (bench/SkewedBooks.h, 20,000 lines of 2024) in the shared test set,
// opened on a connection of its own with the program's functions and the test's former
// computations registered, and lines of odd shape added by the test.

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QFile>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include "bench/SkewedBooks.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbFunctions.h"

namespace ExactRows {

// A value bound to a statement: a text, or a whole number.
struct Arg {
    std::string text;
    long long whole = 0;
    bool isText = true;
};
inline Arg Text(const std::string& s) {
    return {s, 0, true};
}
inline Arg Whole(long long v) {
    return {{}, v, false};
}

// A code range and year (BookTest::Under, Chart, One) as texts.
inline std::vector<Arg> Range(const QVariantList& range) {
    std::vector<Arg> out;
    for (const QVariant& v : range) {
        out.push_back(Text(v.toString().toStdString()));
    }
    return out;
}

inline void Bind(sqlite3_stmt* st, const std::vector<Arg>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        if (args[i].isText) {
            sqlite3_bind_text(st, at, args[i].text.c_str(), static_cast<int>(args[i].text.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, at, args[i].whole);
        }
    }
}

// One row of a statement as text.
inline std::string RowText(sqlite3_stmt* st) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        char cell[64];
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                std::snprintf(cell, sizeof cell, "i%lld", sqlite3_column_int64(st, c));
                row += cell;
                break;
            case SQLITE_FLOAT:
                std::snprintf(cell, sizeof cell, "r%a", sqlite3_column_double(st, c));
                row += cell;
                break;
            case SQLITE_NULL:
                row += "n";
                break;
            default:
                row += "t";
                row += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        }
        row += '|';
    }
    return row;
}

inline std::vector<std::string> RowsOf(sqlite3* db, const std::string& sql,
                                       const std::vector<Arg>& args) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n"
        << sql;
    Bind(st, args);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        rows.push_back(RowText(st));
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rows;
}

inline std::vector<std::string> RowsOf(sqlite3* db, const std::string& sql,
                                       const QVariantList& range) {
    return RowsOf(db, sql, Range(range));
}

// The skewed books with the test's odd lines: SetUp calls RegisterBefore (the former
// computations) and AddOddLines of the test.
class SkewedLedgerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        set_.Exec(QStringLiteral("DELETE FROM pzGL"));
        set_.Exec(QStringLiteral("DELETE FROM yeGL"));
        set_.Exec(QStringLiteral("DELETE FROM kjkmGL"));
        set_.Exec(QStringLiteral("DELETE FROM fzkmGL"));
        DbDetail::DropIdle();
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(set_.Db()).constData(), &db_,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        SkewedBooks::Options options;
        options.lines = 20000;
        options.year = 2024;
        std::string error;
        ASSERT_TRUE(SkewedBooks::Fill(db_, options, &books_, &error)) << error;
        QString why;
        ASSERT_TRUE(DbFunctions::Register(db_, &params_, &why)) << why.toStdString();
        ASSERT_TRUE(RegisterBefore(db_, &why)) << why.toStdString();
        AddOddLines();
    }
    void TearDown() override { sqlite3_close(db_); }

    virtual bool RegisterBefore(sqlite3* db, QString* why) = 0;
    virtual void AddOddLines() = 0;

    void Exec(const std::string& sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << "\n"
            << sql;
    }
    // The texts of a statement's one column.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        for (const std::string& row : RowsOf(db_, sql, std::vector<Arg>{})) {
            out.push_back(row.substr(1, row.size() - 2));
        }
        return out;
    }

    BookTest::AccountSetFolder set_;
    SkewedBooks::Summary books_;
    DbFunctions::ParamValues params_;
    sqlite3* db_ = nullptr;
};

}  // namespace ExactRows
