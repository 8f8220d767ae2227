// check_sqlite_callbacks <source root>
//
// Lists every place in the sources, tests and benchmarks included, that hands SQLite a function of
// ours other than through the database layer's one wrapper (core/db/SqliteCallback.h), as
// SqliteCallbackRules.h tells.  Build folders are skipped.  Exits 1 when it finds one.
#include <filesystem>
#include <iostream>
#include <string>

#include "SourceWalk.h"
#include "SqliteCallbackRules.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: check_sqlite_callbacks <source root>\n";
        return 2;
    }
    int found = 0;
    const auto none = [](const std::string&) { return false; };
    SourceWalk::ForEachSource(
        argv[1], none, [&found](const fs::path& rel, const std::string& text) {
            if (rel == "core/db/SqliteCallback.h") {
                return;
            }
            for (const SqliteCallbackRules::Fault& f : SqliteCallbackRules::FaultsOf(text)) {
                std::cout << rel.string() << ":" << f.line << ": " << f.what << "\n";
                ++found;
            }
        });
    if (found > 0) {
        std::cout << found
                  << " function(s) of ours handed to SQLite outside core/db/SqliteCallback.h\n";
        return 1;
    }
    return 0;
}
