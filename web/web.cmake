# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The browser build (emscripten): the same units as the desktop game, with the page's
# backend (web/) in place of the desktop's (sdl/): the page's platform in place of SDL's
# and the page's songs in place of libopenmpt's.
file(GLOB CDX_SOURCES CONFIGURE_DEPENDS src/cdx/*.cpp src/cdx/web/*.cpp)
file(GLOB SOUND_SOURCES CONFIGURE_DEPENDS src/sound/*.cpp src/sound/web/*.cpp)
file(GLOB OTHER_SOURCES CONFIGURE_DEPENDS src/io/*.cpp src/vcl/*.cpp src/game/*.cpp src/game/step/*.cpp src/app/*.cpp)

set(KORVALD_WEB_LIBRARY ${CMAKE_CURRENT_SOURCE_DIR}/src/cdx/web/korvald_web.js)
set(KORVALD_PACK_DIR "" CACHE PATH "Folder whose art/ goes into the site's data file")

add_executable(korvald src/main_web.cpp ${CDX_SOURCES} ${SOUND_SOURCES} ${OTHER_SOURCES})
target_include_directories(korvald PRIVATE src)
target_compile_definitions(korvald PRIVATE KORVALD_VERSION="${PROJECT_VERSION}")
# xxHash is a header alone (inline code, nothing to link): the host's copy from
# libxxhash-dev, copied into a folder of its own so that no other host header is seen.
find_path(KORVALD_XXHASH_DIR xxhash.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
configure_file(${KORVALD_XXHASH_DIR}/xxhash.h ${CMAKE_CURRENT_BINARY_DIR}/xxhash/xxhash.h COPYONLY)
target_include_directories(korvald PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/xxhash)
# WebAssembly's 128-bit vectors and bulk memory (every current browser has both): the
# kit's four-pixel steps (written for SSE2, which emscripten maps onto these vectors) and
# row copies that stay inside the module instead of calling out to JavaScript. Float to
# integer conversions in one instruction instead of a range check around each (the two
# differ only for values out of range, which the game never converts), and sign extension
# in one; browsers with the vectors have these too.
# Link-time optimisation: a module a sixth smaller (less for the browser to compile before
# the game starts) and, timed in headless Chromium, mostly a faster frame (bench/README.md).
# Debian's emscripten ships its libraries built for it.
target_compile_options(korvald PRIVATE -msimd128 -msse2 -mbulk-memory -mnontrapping-fptoint
                                       -msign-ext -flto)
target_link_options(korvald PRIVATE -mbulk-memory -mnontrapping-fptoint -msign-ext -flto)
# Asyncify lets the frame loop wait for the page's next frame. It instruments only the
# functions on a path to a wait: the waits are all reached from the frame loop by direct
# calls, and the one virtual call on the way, the application starting its form, is in
# KorvaldMain, listed here. A wait added behind another virtual call must be listed too
# (the page would hang at the banner: tests/web/run.sh plays it). Instrumenting every
# function that makes a virtual call, as by default, costs a tenth of the autoplayed
# game's frame.
# The optimiser folds a function with one caller into it; a frame must stay a call of its
# own (TForm1::RunFrame), or in a headless run its code would stay in the browser's
# unoptimised first form all game.
target_link_options(korvald PRIVATE
  -sASYNCIFY
  -sASYNCIFY_IGNORE_INDIRECT
  "-sASYNCIFY_ADD=['KorvaldMain*']"
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=1000
  "-sASYNCIFY_IMPORTS=['korvald_web_wait_animation_frame','korvald_web_wait_for_player']"
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sINVOKE_RUN=0
  -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString']"
  "-sEXPORTED_FUNCTIONS=['_main','_korvald_web_mix','_korvald_web_save','_korvald_web_player_command','_korvald_web_song_scratch','_korvald_web_song_convert','_korvald_web_song_filled','_malloc','_free']"
  --js-library ${KORVALD_WEB_LIBRARY})
set_property(TARGET korvald APPEND PROPERTY LINK_DEPENDS ${KORVALD_WEB_LIBRARY})
if(KORVALD_PACK_DIR)
  target_link_options(korvald PRIVATE --preload-file ${KORVALD_PACK_DIR}/art@/art)
endif()
