#pragma once

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// Whole at once, as an editor or configuration management writes a file: a
// temporary file beside it renamed over it, so that whoever reads it the
// moment it is there reads all of it.
inline bool ReplaceWholeFile(const std::string &path, const std::string &text) {
    const std::string temporary = path + ".new";
    WriteWholeFile(temporary, text);
    return std::rename(temporary.c_str(), path.c_str()) == 0;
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

// What a folder holds, entry by entry: its type, owner and group, and the
// bytes and mode of a file or the target of a link, without following any
// link; with `inodes`, which file each is. Two equal snapshots mean nothing
// in the folder was replaced (with `inodes`), removed, added or changed.
inline std::map<std::string, std::string> DirectorySnapshot(const std::string &directory,
                                                            bool inodes = true) {
    std::map<std::string, std::string> snapshot;
    for (const std::string &name : DirectoryEntries(directory)) {
        const std::string path = directory + "/" + name;
        struct stat info;
        std::string &what = snapshot[name];
        if (lstat(path.c_str(), &info) != 0) {
            what = "gone";
            continue;
        }
        const std::string owner =
            " owner " + std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
        if (S_ISREG(info.st_mode)) {
            what = "file " + (inodes ? std::to_string(info.st_ino) : "") + owner + " mode " +
                   std::to_string(info.st_mode & 07777) + ": " + ReadWholeFile(path);
        } else if (S_ISLNK(info.st_mode)) {
            char target[4096];
            ssize_t length = readlink(path.c_str(), target, sizeof target);
            what =
                "link" + owner + " to " + std::string(target, length > 0 ? std::size_t(length) : 0);
        } else {
            what = "special " + std::to_string(info.st_mode & S_IFMT) + owner +
                   (inodes ? " inode " + std::to_string(info.st_ino) : "");
        }
    }
    return snapshot;
}

// The same, whichever file holds the bytes: equal where every file and link
// is as it was, though one may have been written again the same, or put
// back (a file put back is a new file, whatever number the file system
// happens to give it).
inline std::map<std::string, std::string> DirectoryContents(const std::string &directory) {
    return DirectorySnapshot(directory, false);
}
