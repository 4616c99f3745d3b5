// Settings files: reading any bytes gives a value or the fallback, and writing the high
// score over them reads back as written while other keys keep their values.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "vcl/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("Korvald.ini");
    file.Write({data, size});
    const TIniFile ini(file.Path());

    const int other = ini.ReadInteger("Video", "Gamma", -7);
    const int elsewhere = ini.ReadInteger("Other", "Hi", -7);
    const int high = ini.ReadInteger("Settings", "Hi", -7);

    const int next = high == INT32_MAX ? INT32_MIN : high + 1;
    const std::string error = ini.WriteInteger("Settings", "Hi", next);
    fuzz::Require(error.empty(), "writing a small file: " + error);
    fuzz::Require(ini.ReadInteger("Settings", "Hi", -7) == next, "the written value reads back");
    fuzz::Require(ini.ReadInteger("Video", "Gamma", -7) == other, "another section is kept");
    fuzz::Require(ini.ReadInteger("Other", "Hi", -7) == elsewhere,
                  "the same key elsewhere is kept");
    return 0;
}
