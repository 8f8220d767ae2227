// check_sqlite_callbacks <source root>
//
// Lists every place in the sources, tests and benchmarks included, that hands SQLite a function of
// ours other than through the database layer's one wrapper (core/db/SqliteCallback.h), through
// which what the function throws fails its statement instead of unwinding through SQLite: a
// registration (an SQL function, a collation, a handler, a hook, an extension's entry, a row
// callback of sqlite3_exec, a destructor of a text or blob handed over) whose function is neither
// nullptr nor made by Caught, CaughtOr or NeverThrows; a table-valued function registered from a
// file that does not make its methods by CaughtTableFunction; an allocator given to SQLite from a
// file that does not wrap it.  Comments and string literals are not looked at; build folders are
// skipped.  Exits 1 when it finds one.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "SourceWalk.h"

namespace fs = std::filesystem;
using SourceWalk::ForEachSource;
using SourceWalk::IsIdentChar;
using SourceWalk::LineOf;

namespace {

// A function of SQLite's API and its arguments that are functions of ours (-1: the last).
struct Registration {
    const char* name;
    std::vector<int> callbacks;
};

const Registration kRegistrations[] = {
    {"sqlite3_create_function", {5, 6, 7}},
    {"sqlite3_create_function_v2", {5, 6, 7, 8}},
    {"sqlite3_create_function16", {5, 6, 7}},
    {"sqlite3_create_window_function", {5, 6, 7, 8, 9}},
    {"sqlite3_create_collation", {4}},
    {"sqlite3_create_collation_v2", {4, 5}},
    {"sqlite3_create_collation16", {4}},
    {"sqlite3_collation_needed", {2}},
    {"sqlite3_create_module_v2", {4}},
    {"sqlite3_busy_handler", {1}},
    {"sqlite3_progress_handler", {2}},
    {"sqlite3_set_authorizer", {1}},
    {"sqlite3_commit_hook", {1}},
    {"sqlite3_rollback_hook", {1}},
    {"sqlite3_update_hook", {1}},
    {"sqlite3_preupdate_hook", {1}},
    {"sqlite3_wal_hook", {1}},
    {"sqlite3_trace_v2", {2}},
    {"sqlite3_auto_extension", {0}},
    {"sqlite3_cancel_auto_extension", {0}},
    {"sqlite3_set_auxdata", {3}},
    {"sqlite3_exec", {2}},
    {"sqlite3_bind_text", {-1}},
    {"sqlite3_bind_blob", {-1}},
    {"sqlite3_result_text", {-1}},
    {"sqlite3_result_blob", {-1}},
};

// The source with its comments and the contents of its string and character literals blanked,
// line breaks kept.
std::string CodeOnly(const std::string& s) {
    std::string out = s;
    const std::size_t n = s.size();
    std::size_t i = 0;
    const auto blank = [&out](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k) {
            if (out[k] != '\n') {
                out[k] = ' ';
            }
        }
    };
    while (i < n) {
        if (s.compare(i, 2, "//") == 0) {
            const std::size_t j = std::min(s.find('\n', i), n);
            blank(i, j);
            i = j;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t j = std::min(s.find("*/", i + 2), n - 2) + 2;
            blank(i, j);
            i = j;
        } else if (s[i] == '"' || (s[i] == '\'' && !(i > 0 && IsIdentChar(s[i - 1])))) {
            const char quote = s[i];
            std::size_t j = i + 1;
            while (j < n && s[j] != quote && s[j] != '\n') {
                j += s[j] == '\\' ? 2 : 1;
            }
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose opening parenthesis is at `open`, split at the commas outside
// parentheses, brackets, braces and template arguments (a '<' right after a name).
std::vector<std::string> Arguments(const std::string& code, std::size_t open) {
    std::vector<std::string> args;
    std::string current;
    int depth = 0;
    int angles = 0;
    for (std::size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ')') {
            args.push_back(current);
            return args;
        } else if (c == '<' && i > 0 && IsIdentChar(code[i - 1])) {
            ++angles;
        } else if (c == '>' && angles > 0 && code[i - 1] != '-') {
            --angles;
        } else if (c == ',' && depth == 0 && angles == 0) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    return args;
}

std::string Trimmed(const std::string& t) {
    const std::size_t b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return {};
    }
    return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
}

// Whether `arg` hands SQLite no function of ours, or one through the wrapper (a table's field
// that holds one is named `caught`).
bool Wrapped(const std::string& arg) {
    const std::string t = Trimmed(arg);
    return t == "nullptr" || t == "0" || t == "NULL" || t == "SQLITE_TRANSIENT" ||
           t == "SQLITE_STATIC" || t.find("Caught") != std::string::npos ||
           t.find("NeverThrows") != std::string::npos || t.find(".caught") != std::string::npos;
}

// The places of `name(` in `code`, the whole name only.
std::vector<std::size_t> Calls(const std::string& code, const std::string& name) {
    std::vector<std::size_t> at;
    for (std::size_t p = code.find(name); p != std::string::npos; p = code.find(name, p + 1)) {
        const std::size_t after = p + name.size();
        if ((p > 0 && IsIdentChar(code[p - 1])) ||
            (after < code.size() && IsIdentChar(code[after]))) {
            continue;
        }
        const std::size_t open = code.find_first_not_of(" \t\r\n", after);
        if (open != std::string::npos && code[open] == '(') {
            at.push_back(open);
        }
    }
    return at;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: check_sqlite_callbacks <source root>\n";
        return 2;
    }
    int found = 0;
    const auto fault = [&found](const fs::path& file, int line, const std::string& what) {
        std::cout << file.string() << ":" << line << ": " << what << "\n";
        ++found;
    };
    const auto none = [](const std::string&) { return false; };
    ForEachSource(argv[1], none, [&fault](const fs::path& rel, const std::string& text) {
        if (rel == "core/db/SqliteCallback.h" || rel == "tools/CheckSqliteCallbacks.cpp") {
            return;
        }
        const std::string code = CodeOnly(text);
        for (const Registration& r : kRegistrations) {
            for (const std::size_t open : Calls(code, r.name)) {
                const std::vector<std::string> args = Arguments(code, open);
                for (const int k : r.callbacks) {
                    const int index = k < 0 ? static_cast<int>(args.size()) + k : k;
                    if (index >= 0 && index < static_cast<int>(args.size()) &&
                        !Wrapped(args[static_cast<std::size_t>(index)])) {
                        fault(rel, LineOf(code, open),
                              std::string(r.name) + " is handed " +
                                  Trimmed(args[static_cast<std::size_t>(index)]) +
                                  " outside the wrapper");
                    }
                }
            }
        }
        const bool wrapsTables = code.find("CaughtTableFunction<") != std::string::npos;
        for (const char* name : {"sqlite3_create_module", "sqlite3_create_module_v2"}) {
            for (const std::size_t open : Calls(code, name)) {
                if (!wrapsTables) {
                    fault(rel, LineOf(code, open),
                          std::string(name) +
                              ": the module's methods are not made by "
                              "CaughtTableFunction in this file");
                }
            }
        }
        for (const std::size_t open : Calls(code, "sqlite3_config")) {
            const std::vector<std::string> args = Arguments(code, open);
            if (!args.empty() && Trimmed(args[0]) == "SQLITE_CONFIG_MALLOC" &&
                code.find("Caught<") == std::string::npos) {
                fault(rel, LineOf(code, open), "an allocator given to SQLite outside the wrapper");
            }
        }
    });
    if (found > 0) {
        std::cout << found
                  << " function(s) of ours handed to SQLite outside core/db/SqliteCallback.h\n";
        return 1;
    }
    return 0;
}
