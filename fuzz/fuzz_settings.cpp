// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Settings files: any bytes, and the same bytes padded out to around the size limit.
// Reading gives a value or nothing; saving a high score keeps the larger of the file's
// and ours, keeps every other section and key, never writes what could not be read
// back, and the file on disk is always exactly the text the rules made.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "io/FileReader.h"
#include "vcl/IniFile.h"
#include "vcl/IniText.h"

namespace {

// An input whose first byte is 0xFF is padded with a comment run that brings it to
// around the limits (from 512 bytes short of the size that always takes a save to past
// the reader's; a megabyte costs milliseconds here, so only a few inputs are); the
// second byte picks how near and the third where the run goes.
std::string SettingsText(const uint8_t* data, size_t size)
{
    if (size < 3 || data[0] != 0xFF) return std::string(data, data + size);
    std::string text(data + 3, data + size);
    const size_t target = ini::kMaxBytes - 512 + size_t{data[1]} * 8;
    if (target <= text.size()) return text;
    const size_t at = text.empty() ? 0 : data[2] % (text.size() + 1);
    text.insert(at, target - text.size(), '#');
    return text;
}

std::string Read(const std::string& path)
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path, ini::kMaxReadBytes * 2, failure);
    fuzz::Require(bytes.has_value(), "the settings file stays readable: " + failure.message);
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("Korvald.ini");
    const std::string text = SettingsText(data, size);
    const bool tooLarge = text.size() > ini::kMaxReadBytes;
    const bool eightBit = text.find('\0') == std::string::npos && !text.starts_with("\xFF\xFE") &&
                          !text.starts_with("\xFE\xFF");

    const auto high = ini::ReadInteger(text, "Settings", "Hi");
    const auto other = ini::ReadInteger(text, "Video", "Gamma");
    const auto elsewhere = ini::ReadInteger(text, "Other", "Hi");
    fuzz::Require(!tooLarge || (!high && !other), "a text over the limit is not read");

    // Ours beats the file's by one, or loses to it by one, by turns.
    const int base = high.value_or(0);
    const bool oursWins = size % 2 == 0 || !high;
    const int ours = oursWins ? (base == INT32_MAX ? base : base + 1) : base - (base > INT32_MIN);
    const ini::Edit edit = ini::WithLargerInteger(text, "Settings", "Hi", ours);
    if (edit.error.empty()) {
        fuzz::Require(!tooLarge, "a text over the limit is refused");
        const std::string& saved = edit.changed ? edit.text : text;
        fuzz::Require(eightBit, "a UTF-16 text is never edited");
        fuzz::Require(saved.size() <= ini::kMaxReadBytes, "what is written can be read back");
        const auto kept = ini::ReadInteger(saved, "Settings", "Hi");
        fuzz::Require(kept && *kept == std::max(ours, high.value_or(ours)), "the larger wins");
        fuzz::Require(edit.changed == (!high || ours > *high), "written only when ours is better");
        fuzz::Require(ini::ReadInteger(saved, "Video", "Gamma") == other, "another section kept");
        fuzz::Require(ini::ReadInteger(saved, "Other", "Hi") == elsewhere,
                      "the same key elsewhere is kept");
    } else {
        fuzz::Require(!edit.changed, "a refused edit changes nothing");
        fuzz::Require(tooLarge || !eightBit ||
                          (text.size() > ini::kMaxBytes && text.size() + 40 > ini::kMaxReadBytes),
                      "a text up to the limit always takes our save: " + edit.error);
    }

    // The same through the file, for one input in sixteen (a save is a lock, a write,
    // two syncs and a rename): the same outcome, and the old text or the new one.
    uint32_t mix = 2166136261u;
    for (size_t i = 0; i < size; ++i) mix = (mix ^ data[i]) * 16777619u;
    if (mix % 16 != 0) return 0;
    file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    const std::string error = TIniFile(file.Path()).WriteLargerInteger("Settings", "Hi", ours);
    fuzz::Require(error.empty() == (edit.error.empty() && !tooLarge), "the file agrees: " + error);
    const std::string onDisk = Read(file.Path());
    fuzz::Require(onDisk == (error.empty() && edit.changed ? edit.text : text),
                  "the file holds the old text or the new one");
    return 0;
}
