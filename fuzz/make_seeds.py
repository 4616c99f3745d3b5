#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
"""Writes the small hand-made seed inputs of fuzz/corpus/. Inputs a fuzz run found and
that were worth keeping (crash regressions) live beside them and are not touched."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FUZZ_INI_MAX_BYTES = 512


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def metrics(records):
    return b"".join(struct.pack("<Bi", code, width) for code, width in records)


def font_metrics():
    put("fuzz_font_metrics", "empty", b"")
    put("fuzz_font_metrics", "digits", metrics((0x30 + i, 8) for i in range(10)))
    put("fuzz_font_metrics", "letters", metrics((0x41 + i, 20 + i % 5) for i in range(26)))
    put("fuzz_font_metrics", "short_last_record", metrics([(0x48, 9), (0x49, 4)])[:-2])
    put("fuzz_font_metrics", "extreme_widths",
        metrics([(0x48, 0x7FFFFFFF), (0x49, -0x80000000), (0x47, -1), (0x48, 0)]))


def settings():
    cases = {
        "plain": "[Settings]\nHi=1234\n",
        "crlf_bom": "\xEF\xBB\xBF[Settings]\r\nHi=250\r\n",
        "others": "; notes\n[Video]\nGamma=2\n\n[Settings]\nHi= -5\nOther=x\n[Other]\nHi=3\n",
        "twice": "[Settings]\nLo=1\n[Settings]\nHi=5\n",
        "no_newline": "[settings]\nHI=2147483647",
        "odd_lines": "[Settings\n[ Settings ] trailing\n  Hi  =  7  \n=\n[]\nHi\n",
        "empty": "",
    }

    # Texts at the size limit of the fuzz build (KORVALD_FUZZ_INI_MAX_BYTES in
    # fuzz/CMakeLists.txt): full with no room for our key, with room to change its value,
    # and one byte past it.
    def padded(head, size, tail="\n"):
        return head + ";" * (size - len(head) - len(tail)) + tail

    cases["full_without_room"] = padded("[Settings]\nLo=1\n", FUZZ_INI_MAX_BYTES)
    cases["room_for_ours"] = padded("[Settings]\nHi=5\n", FUZZ_INI_MAX_BYTES - 8)
    cases["past_limit"] = padded("[Settings]\nHi=5\n", FUZZ_INI_MAX_BYTES + 1)
    for name, text in cases.items():
        put("fuzz_settings", name, text)


def input_script():
    cases = {
        "game": "seed 12345\n10 space down\n11 space up\n300 escape down\n302 escape up\n"
                "900 close\n",
        "comments": "# a comment\n\n  5\tspace down   # held\r\n5 space up\n7 close\n",
        "bad_order": "10 space down\n5 space up\n",
        "bad_key": "3 jump down\n",
        "big_numbers": "seed 4294967295\n9223372036854775807 space down\n",
        "version": "seed 7\nversion s0-\x01other\n4 space down\n5 space up\n",
    }
    for name, text in cases.items():
        put("fuzz_input_script", name, text)


def options():
    cases = {
        "headless": ["--headless", "--frames", "3000", "--seed", "7", "--trace", "t.jsonl"],
        "window": ["--window", "--record", "game.txt", "--mute"],
        "inline": ["--headless", "--frames=10", "--shot=5:a.png", "--audio-out", "a.wav"],
        "shots": ["--shot", "1:x.png", "--shot", "12:y.png", "--input", "s.txt"],
        "bad": ["--window", "--headless", "--bogus", "--seed", "-1"],
        "help": ["--help", "--version", "--autoplay"],
    }
    for name, args in cases.items():
        put("fuzz_options", name, "\0".join(args))


# The frame sizes the sheet target picks from with the file header's first reserved
# byte, which the reader ignores.
FRAME_80, FRAME_34, FRAME_64, FRAME_40, FRAME_9X11, FRAME_1 = 0, 1, 2, 3, 6, 8


def bmp(width, height, bits, pixel, top_down=False, palette=None, masks=None, frame=0):
    row_bytes = (width * bits + 7) // 8
    stride = (row_bytes + 3) & ~3
    rows = []
    for y in range(height):
        row = b"".join(pixel(x, y) for x in range(width))
        rows.append(row + b"\0" * (stride - len(row)))
    if not top_down:
        rows.reverse()
    extra = b""
    compression = 0
    if palette is not None:
        extra = b"".join(struct.pack("<I", c) for c in palette)
    if masks is not None:
        extra = struct.pack("<III", *masks)
        compression = 3
    offset = 14 + 40 + len(extra)
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                       compression, len(data), 2835, 2835,
                       len(palette) if palette is not None else 0, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), frame, 0, offset) + info + extra + data


def bmp_sheet():
    rgb = lambda x, y: bytes([(x * 40) & 255, (y * 30) & 255, ((x ^ y) * 20) & 255])
    put("fuzz_bmp_sheet", "rgb24_2x2_frames", bmp(18, 22, 24, rgb, frame=FRAME_9X11))
    put("fuzz_bmp_sheet", "rgb24_top_down", bmp(9, 11, 24, rgb, top_down=True, frame=FRAME_9X11))
    put("fuzz_bmp_sheet", "palette8", bmp(34, 34, 8, lambda x, y: bytes([(x + y) % 4]),
                                          palette=[0xFF00FF, 0x102030, 0x405060, 0xFFFFFF],
                                          frame=FRAME_34))
    put("fuzz_bmp_sheet", "rgb32",
        bmp(40, 40, 32, lambda x, y: rgb(x, y) + b"\xff", frame=FRAME_40))
    put("fuzz_bmp_sheet", "bitfields565_in32",
        bmp(10, 12, 32, lambda x, y: struct.pack("<I", (x * 2047 + y) & 0xFFFF),
            masks=(0xF800, 0x07E0, 0x001F), frame=FRAME_1))
    put("fuzz_bmp_sheet", "one_pixel", bmp(1, 1, 24, rgb, frame=FRAME_1))
    # Big enough for the larger frame sizes of the game's sheets.
    put("fuzz_bmp_sheet", "palette8_80x80",
        bmp(80, 80, 8, lambda x, y: bytes([(x // 10 + y // 10) % 3]),
            palette=[0x000000, 0xFF8800, 0x3366FF], frame=FRAME_80))
    put("fuzz_bmp_sheet", "rgb24_64x64_top_down",
        bmp(64, 64, 24, rgb, top_down=True, frame=FRAME_64))


def wav(channels, rate, bits, frames, extra_chunks=b"", extensible=False):
    block = channels * bits // 8
    if extensible:
        guid = bytes([1, 0]) + bytes.fromhex("000000001000800000AA00389B71")
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * block, block, bits, 22,
                          bits, 0) + guid
    else:
        fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    if bits == 8:
        data = bytes((128 + (i * 7) % 100) & 255 for i in range(frames * channels))
    else:
        data = b"".join(struct.pack("<h", (i * 997) % 30000 - 15000)
                        for i in range(frames * channels))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra_chunks
    body += b"data" + struct.pack("<I", len(data)) + data
    if len(data) & 1:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wav_seeds():
    put("fuzz_wav", "mono16", wav(1, 22050, 16, 64))
    put("fuzz_wav", "stereo8", wav(2, 44100, 8, 33))
    put("fuzz_wav", "extensible", wav(1, 8000, 16, 20, extensible=True))
    put("fuzz_wav", "odd_chunk", wav(1, 11025, 8, 9, extra_chunks=b"LIST\x03\0\0\0abc\0"))
    put("fuzz_wav", "cut_short", wav(1, 44100, 16, 50)[:70])


if __name__ == "__main__":
    font_metrics()
    settings()
    input_script()
    options()
    bmp_sheet()
    wav_seeds()
