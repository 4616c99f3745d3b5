// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The settings file on disk: integer keys in named sections (the text rules are in
// IniText). Saves happen under an advisory lock on the file, through a temporary file
// and a rename in the file's own folder, so the file is always whole; a link at the
// path stays a link and its target is written.
#include <span>
#include <string>

#include "vcl/IniText.h"

class TIniFile {
public:
    explicit TIniFile(std::string path) : path_(std::move(path)) {}

    // The key's value; `fallback` for a missing or unreadable file, section or key, a
    // text that is not a whole number, or a number outside the signed 32-bit range.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;

    // The key's text without the blanks around it; `fallback` for a missing or unreadable
    // file, section or key.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;

    // Writes the key (creating file, section and key as needed). Empty string on
    // success, else a one-line message naming the file.
    std::string WriteInteger(const std::string& section, const std::string& key, int value) const;

    // Writes every entry in one save under one lock: all of them or none.
    std::string WriteIntegers(const std::string& section,
                              std::span<const ini::Entry> entries) const;

    // Writes the key only when the file does not already hold a value at least as
    // large (another game may have saved a better one). Same result as WriteInteger.
    std::string WriteLargerInteger(const std::string& section, const std::string& key,
                                   int value) const;

    // Removes temporary files a save that was killed left beside the settings file.
    void RemoveStaleTemporaries() const;

    const std::string& Path() const { return path_; }

private:
    template <class EditFn>
    std::string Update(const EditFn& edit) const;

    std::string path_;
};
