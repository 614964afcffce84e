#!/usr/bin/env python3
"""Generates the code-page tables of the ECI transcoding engine (src/eci/zueci_tables_*.h).

Run from the repository root:   python3 tools/gen_zueci_tables.py

The output is committed; the build never runs this script.

Where the mappings come from
----------------------------
All mappings are read from the codecs of the Python 3 standard library (checked with Python 3.11),
which carry the published vendor/standard mapping tables:

  Code page 437                  codec "cp437"            (IBM PC code page 437)
  ISO/IEC 8859-2 ... 8859-16     codecs "iso8859_N"       (Unicode's 8859-N.TXT; 8859-7 is the 2003 edition)
  Windows-1250/1251/1252/1256    codecs "cp125N"          (Microsoft's bestfit/CP125N.TXT)
  Shift JIS (JIS X 0208)         codec "shift_jis"        (JIS X 0208:1997 rows, no vendor extensions)
  Big5                           codec "big5"             (Unicode's BIG5.TXT based table)
  GB 2312 (EUC-CN)               codec "gb2312"           (Unicode's GB2312.TXT)
  KS X 1001 (EUC-KR)             codec "euc_kr"           (KS X 1001:1998 plus the 2002 euro/registered signs)
  GBK                            codec "gbk"              (GBK without the CP936 single-byte euro 0x80)
  GB 18030                       codec "gb18030"          (GB 18030-2000 tables; adjusted below to 2005)

Adjustments made on top of those tables, each following the published form the engine implements:

  * ISO/IEC 8859 parts: the C1 controls 0x80-0x9F are not part of the graphic code page and are left
    undefined (the decoder passes them through only when asked to).
  * Shift JIS: 0x815F is REVERSE SOLIDUS U+005C (the JIS X 0208 mapping of Unicode's SHIFTJIS.TXT; the
    codec gives U+FF3C). U+FF3C FULLWIDTH REVERSE SOLIDUS still encodes to 0x815F (encode only).
    Single bytes 0x5C and 0x7E are U+00A5 YEN SIGN and U+203E OVERLINE (JIS X 0201 Roman); the
    encoder finds them in the non-CJK table as one-byte codes. U+007E has no mapping.
  * Big5: the base Big5 set only (408 symbols at 0xA140-0xA3BF, 5401 level-1 hanzi at 0xA440-0xC67E, 7652
    level-2 hanzi at 0xC940-0xF9D5). The codec's ETen extension 0xC6A1-0xC7FC (kana, Cyrillic, circled
    numbers) is dropped; so are the other vendor extensions (ETen 0xF9D6-0xF9FE, CP950's euro 0xA3E1).
  * KS X 1001: 0xA4D4 HANGUL FILLER U+3164 (in the standard; the codec treats it as the start of a
    composition sequence) and 0xA2E8 CIRCLED HANGUL IEUNG U U+327E (KS X 1001:2002, the edition that
    added the euro and registered signs the codec already has).
  * GB 18030: the 2005 edition swaps 0xA8BC and 0x8135F437: 0xA8BC is U+1E3F and the four-byte
    0x8135F437 is U+E7C7. The two-byte codes 0xFE51, 0xFE52, 0xFE53, 0xFE6C, 0xFE76, 0xFE91 are the
    supplementary ideographs U+20087, U+20089, U+200CC, U+215D7, U+2298F, U+241FE (handled in code, so
    the private-use code points U+E816, U+E817, U+E818, U+E831, U+E83B, U+E855 have no mapping).
    The user-defined areas (U+E000-U+E765) and the supplementary planes are algorithmic in code.

Table layout
------------
Single-byte pages: the decode table for bytes 0x80-0xFF (0 = undefined), a 96-bit bitmap of the
bytes 0xA0-0xFF that map to the code point of the same value, and the other mappings as (code point,
byte) pairs sorted by code point for binary search.

Double-byte sets: the encode direction only. CJK unified ideographs U+4E00-U+9FFF are found through a
bitmap of present characters (16-bit words) with a running count per word (the number of set bits in
all previous words), which index an array of codes in code point order. Everything else is in a table
of (code point, code) pairs sorted by code point; codes below 0x100 are single bytes. The decode tables
(direct index by lead and trail byte) are built once from these by the engine; DECODE_FIXUPS lists the
(code, code point) entries where that build must differ from the encode mapping (codes that decode to
a character whose preferred encoding is another code, and encode-only entries, given as code point 0).
The build writes the CJK part first, then the pairs in order, then applies the fixups.

GB 18030: its two-byte codes beyond GBK (apart from the user-defined areas and the six ideographs) are
listed sorted by code point and sorted by code; four-byte BMP codes are runs of consecutive code points
at consecutive linear positions: (first linear index, first code point, length), sorted by both.
"""

import os
import sys

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "eci")

CJK_FIRST = 0x4E00
CJK_LAST = 0x9FFF  # inclusive
CJK_WORDS = (CJK_LAST + 1 - CJK_FIRST) // 16


def dec1(codec, data):
    try:
        s = bytes(data).decode(codec)
    except UnicodeDecodeError:
        return None
    if len(s) != 1:
        return None
    return ord(s)


def enc1(codec, cp):
    try:
        return chr(cp).encode(codec)
    except UnicodeEncodeError:
        return None


def fmt_array(ctype, name, values, per_line=None, hexa=True):
    """A static constexpr array, wrapped to 120 columns with tab indentation."""
    vals = [("0x%X" % v if hexa and v >= 10 else "%d" % v) for v in values]
    lines = []
    line = ""
    for v in vals:
        piece = v + ","
        if len(line) + len(piece) + 1 > 112:
            lines.append(line)
            line = ""
        line += (" " if line else "") + piece
    if line:
        lines.append(line)
    body = "\n".join("\t" + l for l in lines)
    return "static constexpr %s %s[%d] = {\n%s\n};\n" % (ctype, name, len(values), body)


HEADER = """// Generated by tools/gen_zueci_tables.py from the mapping tables named there. Do not edit.
// clang-format off
#pragma once

#include <cstdint>

"""


def write(fname, text):
    path = os.path.join(OUT_DIR, fname)
    with open(path, "w") as f:
        f.write(HEADER + text)
    print("wrote", path, len(HEADER + text), "bytes")


# ---------------------------------------------------------------------------------------------------------------
# Single-byte pages

SB_PAGES = [
    # (identifier, codec, is ISO/IEC 8859 part)
    ("CP437", "cp437", False),
    ("ISO8859_2", "iso8859_2", True),
    ("ISO8859_3", "iso8859_3", True),
    ("ISO8859_4", "iso8859_4", True),
    ("ISO8859_5", "iso8859_5", True),
    ("ISO8859_6", "iso8859_6", True),
    ("ISO8859_7", "iso8859_7", True),
    ("ISO8859_8", "iso8859_8", True),
    ("ISO8859_9", "iso8859_9", True),
    ("ISO8859_10", "iso8859_10", True),
    ("ISO8859_11", "iso8859_11", True),
    ("ISO8859_13", "iso8859_13", True),
    ("ISO8859_14", "iso8859_14", True),
    ("ISO8859_15", "iso8859_15", True),
    ("ISO8859_16", "iso8859_16", True),
    ("CP1250", "cp1250", False),
    ("CP1251", "cp1251", False),
    ("CP1252", "cp1252", False),
    ("CP1256", "cp1256", False),
]


def gen_single_byte():
    out = []
    for ident, codec, iso in SB_PAGES:
        for b in range(0x80):
            assert dec1(codec, [b]) == b, (codec, b)
        dec = []
        for b in range(0x80, 0x100):
            cp = dec1(codec, [b])
            if cp is None or (iso and b < 0xA0):
                cp = 0
            dec.append(cp)
        same = [0, 0, 0]
        pairs = []
        for i, cp in enumerate(dec):
            b = 0x80 + i
            if cp == 0:
                continue
            if b >= 0xA0 and cp == b and ident != "CP437":
                same[(b - 0xA0) // 32] |= 1 << ((b - 0xA0) % 32)
            else:
                pairs.append((cp, b))
        pairs.sort()
        assert len(set(p[0] for p in pairs)) == len(pairs), ident  # one byte per code point
        out.append("// %s\n" % ident)
        out.append(fmt_array("std::uint16_t", ident + "_DECODE", dec))
        out.append(fmt_array("std::uint32_t", ident + "_SAME", same))
        out.append(fmt_array("std::uint16_t", ident + "_ENC_CP", [p[0] for p in pairs]))
        out.append(fmt_array("std::uint8_t", ident + "_ENC_BYTE", [p[1] for p in pairs]))
        out.append("\n")
    write("zueci_tables_sb.h", "".join(out))


# ---------------------------------------------------------------------------------------------------------------
# Double-byte sets


def code_range(leads, trails):
    for l in leads:
        for t in trails:
            yield (l << 8) | t


def decode_all(codec, leads, trails):
    dec = {}
    for code in code_range(leads, trails):
        cp = dec1(codec, [code >> 8, code & 0xFF])
        if cp is not None:
            dec[code] = cp
    return dec


def preferred_encoding(codec, dec, extra_enc):
    """cp -> code: the codec's own choice where it round-trips, else the lowest code."""
    by_cp = {}
    for code, cp in sorted(dec.items()):
        by_cp.setdefault(cp, []).append(code)
    enc = {}
    for cp, codes in by_cp.items():
        e = enc1(codec, cp) if codec else None
        code = (e[0] << 8 | e[1]) if e is not None and len(e) == 2 else None
        enc[cp] = code if code in codes else codes[0]
    enc.update(extra_enc)
    return enc


def gen_dbcs(ident, dec, enc, fname):
    """Emits the encode tables and the decode fixups for one double-byte set."""
    cjk = sorted((cp, code) for cp, code in enc.items() if CJK_FIRST <= cp <= CJK_LAST)
    other = sorted((cp, code) for cp, code in enc.items() if not (CJK_FIRST <= cp <= CJK_LAST))
    assert all(cp <= 0xFFFF for cp, _ in other)
    bits = [0] * CJK_WORDS
    for cp, _ in cjk:
        i = cp - CJK_FIRST
        bits[i >> 4] |= 1 << (i & 15)
    base = []
    n = 0
    for w in bits:
        base.append(n)
        n += bin(w).count("1")
    assert n == len(cjk) and n < 0x10000

    # Simulate the engine's decode-table build to find the entries it must fix up.
    sim = {}
    for cp, code in cjk + other:
        if code >= 0x100:
            sim[code] = cp
    fixups = []
    for code in sorted(set(sim) | set(dec)):
        want = dec.get(code, 0)
        if sim.get(code, 0) != want:
            fixups.append((code, want))

    out = ["// %s: %d CJK ideographs, %d other mappings, %d decode fixups\n" % (ident, len(cjk), len(other), len(fixups))]
    out.append(fmt_array("std::uint16_t", ident + "_CJK_BITS", bits))
    out.append(fmt_array("std::uint16_t", ident + "_CJK_BASE", base, hexa=False))
    out.append(fmt_array("std::uint16_t", ident + "_CJK_CODES", [c for _, c in cjk]))
    out.append(fmt_array("std::uint16_t", ident + "_ENC_CP", [cp for cp, _ in other]))
    out.append(fmt_array("std::uint16_t", ident + "_ENC_CODE", [c for _, c in other]))
    out.append(fmt_array("std::uint16_t", ident + "_DECODE_FIXUPS", [v for f in fixups for v in f] or [0, 0]))
    out.append("static constexpr int %s_DECODE_FIXUP_COUNT = %d;\n" % (ident, len(fixups)))
    write(fname, "".join(out))
    return dec


def gen_sjis():
    leads = list(range(0x81, 0xA0)) + list(range(0xE0, 0xEB))
    trails = [t for t in range(0x40, 0xFD) if t != 0x7F]
    dec = decode_all("shift_jis", leads, trails)
    assert dec[0x815F] == 0xFF3C
    dec[0x815F] = 0x005C
    enc = preferred_encoding(None, dec, {0xFF3C: 0x815F, 0x00A5: 0x5C, 0x203E: 0x7E})
    return gen_dbcs("SJIS", dec, enc, "zueci_tables_sjis.h")


def gen_big5():
    leads = range(0xA1, 0xFA)
    trails = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
    dec = decode_all("big5", leads, trails)
    for code in code_range(range(0xC6, 0xC8), trails):
        if code >= 0xC6A1:
            dec.pop(code, None)
    assert len(dec) == 408 + 5401 + 7652, len(dec)
    enc = preferred_encoding("big5", dec, {})
    return gen_dbcs("BIG5", dec, enc, "zueci_tables_big5.h")


def gen_gb2312():
    dec = decode_all("gb2312", range(0xA1, 0xF8), range(0xA1, 0xFF))
    enc = preferred_encoding("gb2312", dec, {})
    return gen_dbcs("GB2312", dec, enc, "zueci_tables_gb2312.h")


def gen_ksx1001():
    dec = decode_all("euc_kr", range(0xA1, 0xFF), range(0xA1, 0xFF))
    assert 0xA4D4 not in dec and 0xA2E8 not in dec
    dec[0xA4D4] = 0x3164
    dec[0xA2E8] = 0x327E
    enc = preferred_encoding("euc_kr", dec, {})
    return gen_dbcs("KSX1001", dec, enc, "zueci_tables_ksx1001.h")


GBK_LEADS = range(0x81, 0xFF)
GBK_TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]

GB18030_SUPP_IDEOGRAPHS = {0xFE51: 0x20087, 0xFE52: 0x20089, 0xFE53: 0x200CC, 0xFE6C: 0x215D7, 0xFE76: 0x2298F,
                           0xFE91: 0x241FE}


def gb18030_uda(code):
    lead, trail = code >> 8, code & 0xFF
    if 0xAA <= lead <= 0xAF and trail >= 0xA1:
        return 0xE000 + (lead - 0xAA) * 94 + trail - 0xA1
    if 0xF8 <= lead <= 0xFE and trail >= 0xA1:
        return 0xE234 + (lead - 0xF8) * 94 + trail - 0xA1
    if 0xA1 <= lead <= 0xA7 and trail <= 0xA0:
        return 0xE4C6 + (lead - 0xA1) * 96 + trail - 0x40 - (trail > 0x7F)
    return None


def gen_gbk_gb18030():
    gbk = decode_all("gbk", GBK_LEADS, GBK_TRAILS)
    enc = preferred_encoding("gbk", gbk, {})
    gen_dbcs("GBK", gbk, enc, "zueci_tables_gbk.h")

    gb = decode_all("gb18030", GBK_LEADS, GBK_TRAILS)
    assert len(gb) == len(GBK_LEADS) * len(GBK_TRAILS)
    assert gb[0xA8BC] == 0xE7C7
    gb[0xA8BC] = 0x1E3F
    for code, cp in gbk.items():
        assert gb[code] == cp, hex(code)
    extras = {}
    for code, cp in gb.items():
        if code in gbk:
            continue
        uda = gb18030_uda(code)
        if uda is not None:
            assert uda == cp, (hex(code), hex(cp))
            continue
        if code in GB18030_SUPP_IDEOGRAPHS:
            continue
        extras[code] = cp
    assert len(set(extras.values())) == len(extras)
    gbk_cps = set(gbk.values())
    assert not (gbk_cps & set(extras.values()))
    by_cp = sorted((cp, code) for code, cp in extras.items())
    by_code = sorted(extras.items())

    # Four-byte BMP codes: linear index ((b1-0x81)*10 + b2-0x30)*126 + b3-0x81)*10 + b4-0x30.
    two_byte_cps = gbk_cps | set(extras.values()) | set(range(0xE000, 0xE766))
    runs = []
    idx = 0
    for b1 in range(0x81, 0x85):
        for b2 in range(0x30, 0x3A):
            for b3 in range(0x81, 0xFF):
                for b4 in range(0x30, 0x3A):
                    cp = dec1("gb18030", [b1, b2, b3, b4])
                    this = idx
                    idx += 1
                    if cp is None or cp == 0x1E3F:  # 0x8135F437 is U+E7C7 in 2005, handled in code
                        continue
                    assert cp <= 0xFFFF and cp not in two_byte_cps, hex(cp)
                    if runs and runs[-1][0] + runs[-1][2] == this and runs[-1][1] + runs[-1][2] == cp:
                        runs[-1][2] += 1
                    else:
                        runs.append([this, cp, 1])
    for a, b in zip(runs, runs[1:]):
        assert a[0] + a[2] <= b[0] and a[1] + a[2] <= b[1]  # sorted by both index and code point

    out = ["// GB 18030 two-byte codes beyond GBK (%d), four-byte BMP runs (%d)\n" % (len(extras), len(runs))]
    out.append(fmt_array("std::uint16_t", "GB18030_2_ENC_CP", [c for c, _ in by_cp]))
    out.append(fmt_array("std::uint16_t", "GB18030_2_ENC_CODE", [c for _, c in by_cp]))
    out.append(fmt_array("std::uint16_t", "GB18030_2_DEC_CODE", [c for c, _ in by_code]))
    out.append(fmt_array("std::uint16_t", "GB18030_2_DEC_CP", [c for _, c in by_code]))
    out.append(fmt_array("std::uint16_t", "GB18030_4_INDEX", [r[0] for r in runs], hexa=False))
    out.append(fmt_array("std::uint16_t", "GB18030_4_CP", [r[1] for r in runs]))
    out.append(fmt_array("std::uint16_t", "GB18030_4_LEN", [r[2] for r in runs], hexa=False))
    write("zueci_tables_gb18030.h", "".join(out))


def main():
    if sys.version_info < (3, 8):
        sys.exit("Python 3.8 or later needed")
    gen_single_byte()
    gen_sjis()
    gen_big5()
    gen_gb2312()
    gen_ksx1001()
    gen_gbk_gb18030()


if __name__ == "__main__":
    main()
