#include "core/db/SqlText.h"

namespace SqlText {
namespace {

bool IsIdentStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsIdentChar(unsigned char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// End (exclusive) of a quoted run starting at `i` with `open`, closed by `close`; a doubled
// closing character stands for itself unless open and close differ.
int QuotedEnd(const QByteArray& s, int i, char close, bool doubling) {
    const int n = static_cast<int>(s.size());
    int j = i + 1;
    while (j < n) {
        if (s[j] == close) {
            if (doubling && j + 1 < n && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsSignificant(const Token& t) {
    return t.kind != TokenKind::Space && t.kind != TokenKind::Comment;
}

bool IsChar(const QByteArray& sql, const Token& t, char c) {
    return t.kind == TokenKind::Other && t.length == 1 && sql[t.start] == c;
}

// Index of the previous significant token before `i`, or -1.
int PrevSignificant(const std::vector<Token>& tokens, int i) {
    for (int k = i - 1; k >= 0; --k) {
        if (IsSignificant(tokens[static_cast<size_t>(k)])) {
            return k;
        }
    }
    return -1;
}

int NextSignificant(const std::vector<Token>& tokens, int i) {
    for (size_t k = static_cast<size_t>(i) + 1; k < tokens.size(); ++k) {
        if (IsSignificant(tokens[k])) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace

std::vector<Token> Tokenize(const QByteArray& sql) {
    std::vector<Token> tokens;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(sql[i]);
        Token t;
        t.start = i;
        int end = i + 1;
        if (IsSpace(c)) {
            t.kind = TokenKind::Space;
            while (end < n && IsSpace(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            t.kind = TokenKind::Comment;
            while (end < n && sql[end] != '\n') {
                ++end;
            }
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            t.kind = TokenKind::Comment;
            const int close = static_cast<int>(sql.indexOf("*/", i + 2));
            end = close < 0 ? n : close + 2;
        } else if (c == '\'') {
            t.kind = TokenKind::String;
            end = QuotedEnd(sql, i, '\'', true);
        } else if (c == '"') {
            t.kind = TokenKind::QuotedIdentifier;
            end = QuotedEnd(sql, i, '"', true);
        } else if (c == '`') {
            t.kind = TokenKind::QuotedIdentifier;
            end = QuotedEnd(sql, i, '`', true);
        } else if (c == '[') {
            t.kind = TokenKind::QuotedIdentifier;
            end = QuotedEnd(sql, i, ']', false);
        } else if (c >= '0' && c <= '9') {
            t.kind = TokenKind::Number;
            while (end < n &&
                   (IsIdentChar(static_cast<unsigned char>(sql[end])) || sql[end] == '.')) {
                ++end;
            }
        } else if (IsIdentStart(c)) {
            t.kind = TokenKind::Identifier;
            while (end < n && IsIdentChar(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
        } else {
            t.kind = TokenKind::Other;
        }
        t.length = end - i;
        tokens.push_back(t);
        i = end;
    }
    return tokens;
}

QString IdentifierName(const QByteArray& sql, const Token& token) {
    const QByteArray text = sql.mid(token.start, token.length);
    if (token.kind == TokenKind::Identifier) {
        return QString::fromUtf8(text);
    }
    if (token.kind != TokenKind::QuotedIdentifier || text.isEmpty()) {
        return {};
    }
    const char open = text[0];
    const char close = open == '[' ? ']' : open;
    QByteArray inner = text.mid(1);
    if (inner.endsWith(close)) {
        inner.chop(1);
    }
    if (open != '[') {
        inner.replace(QByteArray(2, close), QByteArray(1, close));
    }
    return QString::fromUtf8(inner);
}

QByteArray QuoteJetFunctionNames(const QByteArray& sql) {
    // A quick test first: most statements name neither function.
    const QByteArray lowered = sql.toLower();
    if (!lowered.contains("left") && !lowered.contains("right")) {
        return sql;
    }
    const std::vector<Token> tokens = Tokenize(sql);
    QByteArray out;
    out.reserve(sql.size() + 8);
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        const QByteArray text = sql.mid(t.start, t.length);
        if (t.kind == TokenKind::Identifier) {
            const QByteArray lower = text.toLower();
            if (lower == "left" || lower == "right") {
                const int next = NextSignificant(tokens, static_cast<int>(k));
                const int prev = PrevSignificant(tokens, static_cast<int>(k));
                const bool call = next >= 0 && IsChar(sql, tokens[static_cast<size_t>(next)], '(');
                const bool qualified =
                    prev >= 0 && IsChar(sql, tokens[static_cast<size_t>(prev)], '.');
                if (call && !qualified) {
                    out += '"' + lower + '"';
                    continue;
                }
            }
        }
        out += text;
    }
    return out;
}

int FirstIdentifierOffset(const std::vector<Token>& tokens, const QByteArray& sql,
                          const QString& name) {
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind != TokenKind::Identifier && t.kind != TokenKind::QuotedIdentifier) {
            continue;
        }
        const int prev = PrevSignificant(tokens, static_cast<int>(k));
        if (prev >= 0 && IsChar(sql, tokens[static_cast<size_t>(prev)], '.')) {
            continue;
        }
        if (SameName(IdentifierName(sql, t), name)) {
            return t.start;
        }
    }
    return -1;
}

QStringList QpParameterNames(const QByteArray& sql) {
    const std::vector<Token> tokens = Tokenize(sql);
    QStringList names;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind != TokenKind::Identifier ||
            sql.mid(t.start, t.length).toLower() != QByteArrayLiteral("qp")) {
            continue;
        }
        const int open = NextSignificant(tokens, static_cast<int>(k));
        if (open < 0 || !IsChar(sql, tokens[static_cast<size_t>(open)], '(')) {
            continue;
        }
        const int arg = NextSignificant(tokens, open);
        if (arg < 0 || tokens[static_cast<size_t>(arg)].kind != TokenKind::String) {
            continue;
        }
        const Token& s = tokens[static_cast<size_t>(arg)];
        QByteArray inner = sql.mid(s.start + 1, s.length - 2);
        inner.replace("''", "'");
        const QString name = QString::fromUtf8(inner);
        bool seen = false;
        for (const QString& n : names) {
            seen = seen || SameName(n, name);
        }
        if (!seen) {
            names << name;
        }
    }
    return names;
}

QStringList SplitStatements(const QString& script) {
    const QByteArray sql = script.toUtf8();
    const std::vector<Token> tokens = Tokenize(sql);
    QStringList statements;
    int begin = 0;
    auto flush = [&](int end) {
        const QByteArray part = sql.mid(begin, end - begin);
        if (!IsBlank(part)) {
            statements << QString::fromUtf8(part).trimmed();
        }
    };
    for (const Token& t : tokens) {
        if (IsChar(sql, t, ';')) {
            flush(t.start);
            begin = t.start + 1;
        }
    }
    flush(static_cast<int>(sql.size()));
    return statements;
}

bool IsBlank(const QByteArray& sql) {
    for (const Token& t : Tokenize(sql)) {
        if (IsSignificant(t)) {
            return false;
        }
    }
    return true;
}

}  // namespace SqlText
