#pragma once
// What the checks of the sources share (check_string_literals, check_sqlite_callbacks): the
// program's source files walked, the characters of a name, the line of a position.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace SourceWalk {

inline bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line (from 1) of position `pos` of `s`.
inline int LineOf(const std::string& s, std::size_t pos) {
    return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(pos), '\n'));
}

// Calls `visit` with the path relative to `root` and the text of every .cpp and .h file under
// `root`; hidden folders, build folders (with a CMakeCache.txt) and those whose name `skipped`
// answers true for are not entered.
inline void ForEachSource(
    const std::filesystem::path& root, const std::function<bool(const std::string&)>& skipped,
    const std::function<void(const std::filesystem::path&, const std::string&)>& visit) {
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            if (name.starts_with(".") || fs::exists(it->path() / "CMakeCache.txt") ||
                skipped(name)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        visit(fs::relative(it->path(), root), text.str());
    }
}

}  // namespace SourceWalk
