// What a streamed workbook keeps of each sheet it has finished: the order of the sheets (runs
// of part numbers) and the hashes of their names (mostly in a scratch file), checked against
// plain lists, and a workbook of thousands of sheets written and read back through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/workbook/NewWorkbook.h"
#include "core/workbook/SheetOrder.h"
#include "core/workbook/SpooledHashSet.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/TestFolders.h"

namespace {

using namespace Xlsx;

std::vector<std::int32_t> Listed(const SheetOrder& order) {
    std::vector<std::int32_t> parts;
    order.ForEach([&](int index, std::int32_t part) {
        EXPECT_EQ(index, static_cast<int>(parts.size()));
        parts.push_back(part);
    });
    return parts;
}

TEST(SheetOrderTest, MovesAgreeWithAPlainList) {
    // every move of a random series, with sheets added now and then, on orders of a few sheets
    // and of many, against the list moved the way the workbook used to move it
    std::mt19937 random(20261215);
    for (const int sheets : {1, 2, 3, 7, 200}) {
        SheetOrder order;
        std::vector<std::int32_t> plain;
        for (int part = 1; part <= sheets; ++part) {
            order.Append(part);
            plain.push_back(part);
        }
        for (int move = 0; move < 400; ++move) {
            if (move % 50 == 49) {
                const auto part = static_cast<std::int32_t>(plain.size()) + 1;
                order.Append(part);
                plain.push_back(part);
            }
            const auto n = static_cast<unsigned>(plain.size());
            const int from = static_cast<int>(random() % n);
            const int to = static_cast<int>(random() % n);
            order.Move(from, to);
            if (from != to) {
                const std::int32_t part = plain[static_cast<size_t>(from)];
                plain.erase(plain.begin() + from);
                plain.insert(plain.begin() + to, part);
            }
            ASSERT_EQ(Listed(order), plain) << sheets << " sheets, move " << move;
            ASSERT_EQ(order.Size(), static_cast<int>(n));
            for (size_t i = 0; i < plain.size(); i += std::max<size_t>(1, plain.size() / 10)) {
                ASSERT_EQ(order.At(static_cast<int>(i)), plain[i]) << i;
            }
        }
    }
}

TEST(SheetOrderTest, ManySheetsWithTheIndexInFrontAreAFewRuns) {
    SheetOrder order;
    for (int part = 1; part <= 64100; ++part) {
        order.Append(part);
    }
    EXPECT_EQ(order.Runs(), 1);
    order.Move(64099, 0);  // the index sheet, added last, put first
    EXPECT_EQ(order.Runs(), 2);
    EXPECT_EQ(order.At(0), 64100);
    EXPECT_EQ(order.At(1), 1);
    EXPECT_EQ(order.At(64099), 64099);
    order.Move(0, 64099);  // and back: one run again
    EXPECT_EQ(order.Runs(), 1);
    order.Move(10, 0);  // one from the middle, and back
    EXPECT_EQ(order.Runs(), 3);
    order.Move(0, 10);
    EXPECT_EQ(order.Runs(), 1);
    order.Move(5, 5);
    order.Move(-1, 3);
    order.Move(3, 64100);
    EXPECT_EQ(order.Runs(), 1);
}

TEST(SpooledHashSetTest, AnswersAsAPlainListAndStaysSmall) {
    // hashes beyond what memory keeps, some given twice, some alike but for one bit: every
    // lookup and every position agree with a plain list, and memory stays bounded
    std::mt19937_64 random(7);
    SpooledHashSet set;
    std::vector<std::uint64_t> given;
    for (int i = 0; i < 150000; ++i) {
        std::uint64_t h = random();
        if (i % 997 == 0 && !given.empty()) {
            h = given[static_cast<size_t>(random() % given.size())];  // given twice
        }
        set.Add(h);
        given.push_back(h);
    }
    EXPECT_EQ(set.Size(), 150000);
    EXPECT_LE(set.MemoryBytes(), SpooledHashSet::kFilterBits / 8 + 8 * 1024);
    std::unordered_map<std::uint64_t, std::vector<std::int64_t>> positions;
    for (size_t i = 0; i < given.size(); ++i) {
        positions[given[i]].push_back(static_cast<std::int64_t>(i));
    }
    for (size_t i = 0; i < given.size(); i += 37) {
        ASSERT_TRUE(set.Contains(given[i])) << i;
        ASSERT_FALSE(set.Contains(given[i] ^ 1)) << i;
        std::vector<std::int64_t> found;
        set.ForEachEqual(given[i], [&](std::int64_t p) {
            found.push_back(p);
            return true;
        });
        ASSERT_EQ(found, positions[given[i]]) << i;
    }
    // the newest ones, not yet in the scratch file, and a stop after the first
    ASSERT_TRUE(set.Contains(given.back()));
    int calls = 0;
    set.ForEachEqual(given.front(), [&](std::int64_t p) {
        EXPECT_EQ(p, 0);
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(set.ReadFailed());

    SpooledHashSet empty;
    EXPECT_FALSE(empty.Contains(0));
    EXPECT_EQ(empty.MemoryBytes(), 0u);
}

TEST(StreamedSheetNamesTest, ThousandsOfSheetsInTheirOrderAndARepeatedNameCaught) {
    TestSupport::ScratchDir dir;
    const QString path = dir.Path(QStringLiteral("多表.xlsx"));
    QString error;
    {
        // 3,000 sheets, the last moved to the front: written and read back in that order
        NewWorkbook book;
        ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
        QStringList names;
        for (int i = 1; i <= 3000; ++i) {
            names << QStringLiteral("表%1").arg(i);
            book.AddSheet(names.back()).SetNumber(1, 1, i);
        }
        book.MoveSheet(2999, 0);
        names.move(2999, 0);
        EXPECT_EQ(book.Sheet(0).Name(), QStringLiteral("表3000"));
        EXPECT_EQ(book.Sheet(1).Name(), QStringLiteral("表1"));
        EXPECT_EQ(book.SheetIndex(QStringLiteral("表2999")), 2999);
        ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
        XlsxFile in;
        ASSERT_TRUE(in.Open(path, &error)) << error.toStdString();
        EXPECT_EQ(in.SheetNames(), names);
        EXPECT_EQ(in.CellText(0, 1, 1), QStringLiteral("3000"));
        EXPECT_EQ(in.CellText(2999, 1, 1), QStringLiteral("2999"));
    }
    // a name repeating, case aside, one given thousands of sheets before: refused on saving,
    // named, and nothing written
    const QString refused = dir.Path(QStringLiteral("重名.xlsx"));
    NewWorkbook book;
    ASSERT_TRUE(book.StreamTo(refused, &error)) << error.toStdString();
    for (int i = 1; i <= 3000; ++i) {
        book.AddSheet(QStringLiteral("Sheet%1").arg(i));
    }
    book.AddSheet(QStringLiteral("SHEET17"));
    book.AddSheet(QStringLiteral("SHEET3000"));
    EXPECT_FALSE(book.Save(refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("工作表名“SHEET17”重复"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(refused));
}

}  // namespace
