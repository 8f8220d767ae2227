/*
 * Scans the text of one C++ source for places where SQLite is given a callback that does not go
 * through the project's wrapper. FaultsOf is the entry: it blanks comments and literals, finds
 * each mention of the listed SQLite functions, splits the call's arguments and compares those at
 * the listed positions with the accepted forms. The work is done on plain text without a parser,
 * so the tables of functions and options decide what is looked at. Positions stay those of the
 * source throughout, which lets a fault found late still be turned into its line.
 */
#include "SqliteCallbackRules.h"

#include <algorithm>
#include <cstddef>

#include "SourceWalk.h"

using SourceWalk::IsIdentChar;
using SourceWalk::LineOf;

namespace SqliteCallbackRules {
namespace {

// A function of SQLite's interface and its arguments (from 0) that are functions of ours.
struct Registration {
    const char* name;
    // May be empty: the entry then only makes FaultsOf visit the calls of that name, for the
    // checks made by name or by option.
    std::vector<int> callbacks;
};

// Every function of sqlite3.h whose parameters include a function.
const Registration kRegistrations[] = {
    {"sqlite3_exec", {2}},
    {"sqlite3_busy_handler", {1}},
    {"sqlite3_set_authorizer", {1}},
    {"sqlite3_trace", {1}},
    {"sqlite3_profile", {1}},
    {"sqlite3_trace_v2", {2}},
    {"sqlite3_progress_handler", {2}},
    {"sqlite3_bind_blob", {4}},
    {"sqlite3_bind_blob64", {4}},
    {"sqlite3_bind_text", {4}},
    {"sqlite3_bind_text16", {4}},
    {"sqlite3_bind_text64", {4}},
    {"sqlite3_bind_pointer", {4}},
    {"sqlite3_create_function", {5, 6, 7}},
    {"sqlite3_create_function16", {5, 6, 7}},
    {"sqlite3_create_function_v2", {5, 6, 7, 8}},
    {"sqlite3_create_window_function", {5, 6, 7, 8, 9}},
    {"sqlite3_memory_alarm", {0}},
    {"sqlite3_set_auxdata", {3}},
    {"sqlite3_result_blob", {3}},
    {"sqlite3_result_blob64", {3}},
    {"sqlite3_result_text", {3}},
    {"sqlite3_result_text64", {3}},
    {"sqlite3_result_text16", {3}},
    {"sqlite3_result_text16le", {3}},
    {"sqlite3_result_text16be", {3}},
    {"sqlite3_result_pointer", {3}},
    {"sqlite3_create_collation", {4}},
    {"sqlite3_create_collation_v2", {4, 5}},
    {"sqlite3_create_collation16", {4}},
    {"sqlite3_collation_needed", {2}},
    {"sqlite3_collation_needed16", {2}},
    {"sqlite3_commit_hook", {1}},
    {"sqlite3_rollback_hook", {1}},
    {"sqlite3_update_hook", {1}},
    {"sqlite3_preupdate_hook", {1}},
    {"sqlite3_wal_hook", {1}},
    {"sqlite3_autovacuum_pages", {1, 3}},
    {"sqlite3_auto_extension", {0}},
    {"sqlite3_cancel_auto_extension", {0}},
    {"sqlite3_create_module", {}},
    {"sqlite3_create_module_v2", {4}},
    {"sqlite3_unlock_notify", {1}},
    {"sqlite3_rtree_geometry_callback", {2}},
    {"sqlite3_rtree_query_callback", {2, 4}},
    {"sqlite3session_table_filter", {1}},
    {"sqlite3changeset_apply", {3, 4}},
    {"sqlite3changeset_apply_v2", {3, 4}},
    {"sqlite3changeset_apply_strm", {1, 3, 4}},
    {"sqlite3changeset_apply_v2_strm", {1, 3, 4}},
    {"sqlite3changeset_concat_strm", {0, 2, 4}},
    {"sqlite3changeset_invert_strm", {0, 2}},
    {"sqlite3changeset_start_strm", {1}},
    {"sqlite3changeset_start_v2_strm", {1}},
    {"sqlite3session_changeset_strm", {1}},
    {"sqlite3session_patchset_strm", {1}},
    {"sqlite3changegroup_add_strm", {1}},
    {"sqlite3changegroup_output_strm", {1}},
    {"sqlite3rebaser_rebase_strm", {1, 3}},
    {"sqlite3_vfs_register", {}},
    {"sqlite3_config", {}},
    {"sqlite3_test_control", {}},
};

// An option of sqlite3_config or sqlite3_test_control (the first argument) that hands SQLite
// functions: its arguments that are functions of ours, or a table of methods (`methods`, which
// the file must make through the wrapper).
struct Option {
    // Must also stand in kRegistrations, because options are looked up only while the calls of a
    // listed function are visited.
    const char* function;
    // Compared as text with the trimmed first argument of the call.
    const char* option;
    std::vector<int> callbacks;
    const char* methods;  // what the table is, or nullptr
};

const Option kOptions[] = {
    {"sqlite3_config", "SQLITE_CONFIG_LOG", {1}, nullptr},
    {"sqlite3_config", "SQLITE_CONFIG_SQLLOG", {1}, nullptr},
    {"sqlite3_config", "SQLITE_CONFIG_MALLOC", {}, "an allocator"},
    {"sqlite3_config", "SQLITE_CONFIG_PCACHE", {}, "a page cache"},
    {"sqlite3_config", "SQLITE_CONFIG_PCACHE2", {}, "a page cache"},
    {"sqlite3_config", "SQLITE_CONFIG_MUTEX", {}, "a mutex"},
    {"sqlite3_test_control", "SQLITE_TESTCTRL_FAULT_INSTALL", {1}, nullptr},
    {"sqlite3_test_control", "SQLITE_TESTCTRL_BENIGN_MALLOC_HOOKS", {1, 2}, nullptr},
};

// The source with its comments and the contents of its string and character literals blanked,
// line breaks kept.
std::string CodeOnly(const std::string& s) {
    // Characters are overwritten and none removed, so an offset in the result is the same offset
    // in the source.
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
    // One pass from left to right decides what each character belongs to: a "//" inside a string
    // is passed over with the string, and a quote inside a comment opens nothing.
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
            // An apostrophe right after a name character does not open a literal, so the digit
            // separator in 1'000 leaves the code behind it intact.
            const char quote = s[i];
            std::size_t j = i + 1;
            // Stopping at a line break keeps a quote without a partner from blanking the lines
            // below it.
            while (j < n && s[j] != quote && s[j] != '\n') {
                // A backslash takes the next character with it, so the escaped quote in '\'' does
                // not end the literal. This step can carry j past the end, which is why blank also
                // checks the size of out.
                j += s[j] == '\\' ? 2 : 1;
            }
            // The quotes themselves stay, so a literal argument still shows as an argument.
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
    // Commas split only while both counters are 0. In (db, [](int a, int b) { f(a, b); }, nullptr)
    // the lambda's commas lie at depth 1 or more, so the call has three arguments.
    int depth = 0;
    int angles = 0;
    for (std::size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ')') {
            // At depth 0 this parenthesis closes the call itself. An empty call () yields one
            // empty argument, not an empty list.
            args.push_back(current);
            return args;
        } else if (c == '<' && i > 0 && IsIdentChar(code[i - 1])) {
            // Without this count, the comma in Caught<A, B> would split one argument in two and
            // shift the positions of those after it. The name must touch the '<', so a comparison
            // written a < b does not count.
            ++angles;
        } else if (c == '>' && angles > 0 && code[i - 1] != '-') {
            // The '>' of an -> closes no template list.
            --angles;
        } else if (c == ',' && depth == 0 && angles == 0) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The text ended before the call was closed; the unfinished last argument is left out.
    return args;
}

std::string Trimmed(const std::string& t) {
    // The check for npos must come first, since a blank argument has no first character to cut
    // from.
    const std::size_t b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return {};
    }
    return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
}

// Whether `arg` hands SQLite no function of ours, one of SQLite's own, or one through the
// wrapper (a table's field that holds one is named `caught`).
bool Wrapped(const std::string& arg) {
    const std::string t = Trimmed(arg);
    // The constants must be the whole argument, while the wrapper's names may stand anywhere in
    // it, as they come with template arguments or an object before them.
    return t == "nullptr" || t == "0" || t == "NULL" || t == "SQLITE_TRANSIENT" ||
           t == "SQLITE_STATIC" || t == "sqlite3_free" || t.find("Caught") != std::string::npos ||
           t.find("NeverThrows") != std::string::npos || t.find(".caught") != std::string::npos;
}

// The places of the whole name `name` in `code`, each with the place of the parenthesis that
// opens its call (npos when the name is not called there).
struct Mention {
    std::size_t at = 0;
    std::size_t open = std::string::npos;
};

std::vector<Mention> Mentions(const std::string& code, const std::string& name) {
    std::vector<Mention> found;
    for (std::size_t p = code.find(name); p != std::string::npos; p = code.find(name, p + 1)) {
        const std::size_t after = p + name.size();
        // A name character on either side means a longer name: sqlite3_trace is found inside
        // sqlite3_trace_v2 but rejected for the '_' that follows, and the longer name has its own
        // entry.
        if ((p > 0 && IsIdentChar(code[p - 1])) ||
            (after < code.size() && IsIdentChar(code[after]))) {
            continue;
        }
        Mention m{p, std::string::npos};
        // White space, line breaks included, may separate the name from its parenthesis.
        const std::size_t next = code.find_first_not_of(" \t\r\n", after);
        if (next != std::string::npos && code[next] == '(') {
            m.open = next;
        }
        found.push_back(m);
    }
    return found;
}

}  // namespace

std::vector<Fault> FaultsOf(const std::string& source) {
    // Names in comments and strings vanish here, so a file that merely lists SQLite's functions as
    // strings, as the tables above do, mentions none of them.
    const std::string code = CodeOnly(source);
    std::vector<std::pair<std::size_t, std::string>> faults;
    const auto fault = [&faults](std::size_t at, std::string what) {
        faults.emplace_back(at, std::move(what));
    };
    const auto check = [&](const std::vector<std::string>& args, const std::vector<int>& callbacks,
                           std::size_t at, const std::string& who) {
        for (const int k : callbacks) {
            const std::size_t index = static_cast<std::size_t>(k);
            // A position beyond the arguments given is passed over, which also keeps the index in
            // range.
            if (index < args.size() && !Wrapped(args[index])) {
                fault(at, who + " is handed " + Trimmed(args[index]) + " outside the wrapper");
            }
        }
    };
    // Both answers hold for the whole file: a methods table is filled somewhere other than the
    // call that registers it, so the call's arguments alone cannot show how it was made.
    const bool wrapsTables = code.find("CaughtTableFunction<") != std::string::npos;
    const bool wrapsMethods = code.find("Caught<") != std::string::npos;
    for (const Registration& r : kRegistrations) {
        const std::string name = r.name;
        for (const Mention& m : Mentions(code, name)) {
            if (m.open == std::string::npos) {
                // Taking the function's address, for instance, leaves no argument list to check,
                // so the mention itself is reported.
                fault(m.at, name +
                                " is named outside a call of its own: what a call through a "
                                "pointer hands SQLite cannot be looked at");
                continue;
            }
            const std::vector<std::string> args = Arguments(code, m.open);
            check(args, r.callbacks, m.open, name);
            if ((name == "sqlite3_create_module" || name == "sqlite3_create_module_v2") &&
                !wrapsTables) {
                fault(m.open, name +
                                  ": the module's methods are not made by CaughtTableFunction in "
                                  "this file");
            }
            if (name == "sqlite3_vfs_register") {
                fault(m.open, name + ": a file system's methods have no wrapper");
            }
            // For sqlite3_config(SQLITE_CONFIG_LOG, f, p) the option is the first argument, and
            // its entry in kOptions then has argument 1, f, checked.
            const std::string option = args.empty() ? std::string() : Trimmed(args[0]);
            for (const Option& o : kOptions) {
                if (name != o.function || option != o.option) {
                    continue;
                }
                check(args, o.callbacks, m.open, name + "(" + option + ")");
                if (o.methods != nullptr && !wrapsMethods) {
                    fault(m.open, std::string(o.methods) + " given to SQLite outside the wrapper");
                }
            }
        }
    }
    // Faults were gathered function by function, so they are put into source order here; the
    // stable sort keeps those of one call in the order they were found.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Fault> out;
    out.reserve(faults.size());
    for (auto& [at, what] : faults) {
        // Counting lines in the blanked text gives the source's line, because CodeOnly keeps every
        // line break in place.
        out.push_back(Fault{LineOf(code, at), std::move(what)});
    }
    return out;
}

}  // namespace SqliteCallbackRules
