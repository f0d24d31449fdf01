#pragma once

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Whole files and folder listings, as the tests look at them.

inline std::string ReadWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, without "." and "..".
inline std::set<std::string> DirectoryEntries(const std::string &directory) {
    std::set<std::string> names;
    DIR *d = opendir(directory.c_str());
    while (dirent *entry = d ? readdir(d) : nullptr) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    if (d)
        closedir(d);
    return names;
}
