// The high score in ./Korvald.ini: read once before the banner, written at every close.
#include <cstdio>

#include "uMainform.h"
#include "vcl/IniFile.h"

void TForm1::ReadHighScore()
{
    HighScore = TIniFile(kSettingsFile).ReadInteger("Settings", "Hi", 0);
}

void TForm1::FormCloseQuery(bool& canClose)
{
    (void)canClose;  // the window always closes
    const std::string error = TIniFile(kSettingsFile).WriteInteger("Settings", "Hi", HighScore);
    if (!error.empty()) std::fprintf(stderr, "korvald: %s\n", error.c_str());
}
