# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Runs inside `cmake --install`: writes the launcher and the menu entry for the prefix
# being installed to, then installs them.

# An install directory as an absolute path under the prefix.
function(korvald_full_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# Text for inside a single-quoted sh string.
function(korvald_sh_quoted text out)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

korvald_full_path("${KORVALD_BINDIR}" bindir)
korvald_full_path("${KORVALD_LIBEXECDIR}" libexecdir)
korvald_full_path("${KORVALD_DATADIR}" datadir)
korvald_full_path("${KORVALD_ART_DESTINATION}" artdir)
set(launcher "${bindir}/korvald")

korvald_sh_quoted("${libexecdir}/korvald/korvald" KORVALD_GAME)
korvald_sh_quoted("${artdir}" KORVALD_ART)

# A menu entry's values escape the backslash; Exec also quotes its program, escaping
# the characters that are special inside the quotes, and doubles the percent sign.
string(REPLACE "\\" "\\\\" KORVALD_DESKTOP_TRYEXEC "${launcher}")
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${launcher}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(KORVALD_DESKTOP_EXEC "\"${exec}\"")

# One staging folder per destination, so installs to several prefixes at once never
# write the same file.
string(SHA1 key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${KORVALD_STAGING}/${key}")
configure_file("${KORVALD_TEMPLATES}/korvald.in" "${staging}/korvald" @ONLY)
configure_file("${KORVALD_TEMPLATES}/korvald.desktop.in" "${staging}/${KORVALD_APP_ID}.desktop"
               @ONLY)

file(INSTALL DESTINATION "${bindir}" TYPE PROGRAM FILES "${staging}/korvald")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${staging}/${KORVALD_APP_ID}.desktop")
file(REMOVE_RECURSE "${staging}")
