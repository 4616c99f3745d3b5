#pragma once
// INI settings file: integer keys in named sections. Other sections and keys, and the
// rest of the file's text, are kept as they stand.
#include <string>

class TIniFile {
public:
    explicit TIniFile(std::string path) : path_(std::move(path)) {}

    // The key's value; `fallback` for a missing file, section or key, a text that is
    // not a whole number, or a number outside the signed 32-bit range. Leading spaces
    // are skipped.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;

    // Writes the key (creating file, section and key as needed) through a temporary
    // file beside it and a rename, so the old file stays whole if anything fails.
    // Empty string on success, else a one-line message naming the file.
    std::string WriteInteger(const std::string& section, const std::string& key, int value) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
