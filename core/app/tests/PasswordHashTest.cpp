/*
 * Checks the password text rules on their own, without a database. Typed text is first normalised,
 * then compared either with a salted hash or with a plain stored value, and PasswordMatches picks
 * the way from the form of the stored value. The cases therefore cover the normalising, the hashes
 * and the plain values in turn.
 */
#include "core/app/PasswordHash.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(PasswordHashTest, NormalisationDropsOuterBlanksAndLowersOnlyAtoZ) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("  ABC  "), QStringLiteral("abc")},
        {QStringLiteral("\tAb\r\n"), QStringLiteral("ab")},
        {QStringLiteral("A b"), QStringLiteral("a b")},              // inner blanks stay
        {QStringLiteral("ÄÖ管理员X"), QStringLiteral("ÄÖ管理员x")},  // only A to Z change
        {QStringLiteral("\u0001pw\u0007"), QStringLiteral("pw")},
        {QString(), QString()},
    };
    // The input is printed on failure, since the cases carry no label.
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeLoginText(c.in), c.out) << c.in.toStdString();
    }
}

TEST(PasswordHashTest, HashesAreSaltedAndMatchOnlyTheirPassword) {
    const QString first = HashPassword(QStringLiteral("secret"));
    const QString second = HashPassword(QStringLiteral("secret"));
    ASSERT_TRUE(IsPasswordHash(first));
    EXPECT_NE(first, second);  // a fresh salt each time
    EXPECT_GT(first.size(), 10);
    EXPECT_FALSE(first.contains(QStringLiteral("secret")));
    EXPECT_TRUE(PasswordMatches(first, QStringLiteral("secret")));
    // The typed text is normalised before hashing, so "  SECRET " becomes secret and matches. The
    // second hash also shows that its own salt is used for the check.
    EXPECT_TRUE(PasswordMatches(second, QStringLiteral("  SECRET ")));
    EXPECT_FALSE(PasswordMatches(first, QStringLiteral("secret1")));
    EXPECT_FALSE(PasswordMatches(first, QString()));
    const QString empty = HashPassword(QString());
    EXPECT_TRUE(IsPasswordHash(empty));
    // Two blanks normalise to nothing, so they match the hash of the empty password, while x does
    // not.
    EXPECT_TRUE(PasswordMatches(empty, QStringLiteral("  ")));
    EXPECT_FALSE(PasswordMatches(empty, QStringLiteral("x")));
}

// Both sides are normalised for a plain value: a stored "ABC " and a typed abc meet as abc. NULL
// and empty both stand for no password, which only an empty or blank answer matches.
TEST(PasswordHashTest, PlainValuesOfEarlierVersionsStillMatch) {
    const struct {
        const char* label;
        QString stored;
        QString typed;
        bool matches;
    } cases[] = {
        {"empty typed, NULL stored", QString(), QString(), true},
        {"empty typed, empty stored", QStringLiteral(""), QStringLiteral("   "), true},
        {"capitals typed", QStringLiteral("abc"), QStringLiteral("ABC"), true},
        {"capitals stored", QStringLiteral("ABC "), QStringLiteral("abc"), true},
        {"wrong", QStringLiteral("abc"), QStringLiteral("abd"), false},
        {"typed where none stored", QString(), QStringLiteral("x"), false},
        {"a plain value that looks like the prefix", QStringLiteral("$argon2id$"),
         QStringLiteral("$argon2id$"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordMatches(c.stored, c.typed), c.matches) << c.label;
        // No row may count as a hash, so the matches above come from plain comparison. The last
        // row matters most: a test of the prefix alone would take it for a hash and turn away the
        // right password.
        EXPECT_FALSE(IsPasswordHash(c.stored)) << c.label;
    }
}

}  // namespace
