#pragma once
// Reading SQL text the way SQLite tokenizes it, for the few things the database layer must know
// about a statement before SQLite sees it: where its identifiers stand (to order the saved
// queries it reads), which saved-query parameters a view reads (qp('name')), and the Jet
// function names "left" and "right", which SQLite reserves as join keywords and which are
// therefore quoted when they are called as functions.  String literals, quoted identifiers and
// comments are never looked into.

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace SqlText {

enum class TokenKind { Space, Comment, String, Identifier, QuotedIdentifier, Number, Other };

struct Token {
    TokenKind kind = TokenKind::Other;
    int start = 0;   // byte offset in the UTF-8 text
    int length = 0;  // bytes
};

// The tokens of a UTF-8 SQL text, in order; every byte belongs to exactly one token.  An
// unterminated string, identifier or comment runs to the end of the text.
std::vector<Token> Tokenize(const QByteArray& sql);

// The name an identifier token stands for: the bare word, or the quoted name without its quotes
// ("a""b" is a"b, [x] is x, `y` is y).  Empty for other tokens.
QString IdentifierName(const QByteArray& sql, const Token& token);

// The text with every call of left( or right( written as "left"( and "right"( (a bare keyword
// immediately followed, apart from blanks and comments, by an opening parenthesis and not
// preceded by "."); the text itself when it has none.
QByteArray QuoteJetFunctionNames(const QByteArray& sql);

// Byte offset of the first identifier (bare or quoted, not preceded by ".") equal to `name`
// without regard to the case of A to Z; -1 when there is none.
int FirstIdentifierOffset(const std::vector<Token>& tokens, const QByteArray& sql,
                          const QString& name);

// The names of the parameters a text reads through qp('name'), in order of first appearance
// (each name once, compared without regard to case).
QStringList QpParameterNames(const QByteArray& sql);

// The statements of a script, split at the semicolons that stand outside strings, quoted names
// and comments; blank statements (only blanks and comments) are left out; each keeps its text
// without the semicolon.
QStringList SplitStatements(const QString& script);

// True when the text holds only blanks and comments.
bool IsBlank(const QByteArray& sql);

}  // namespace SqlText
