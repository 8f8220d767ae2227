#!/usr/bin/env python3
"""Writes core/text/SearchCodeTables.cpp: the pinyin and wubi character tables behind the search codes
of names (MyStrUtils).  Run by hand when the sources change; the generated file is committed, so
neither the build nor CI needs these packages.

Sources (Debian packages, installed only to run this script):
  unicode-data    /usr/share/unicode/Unihan_Readings.txt.bz2   Unicode License (permissive)
  rime-data-wubi  /usr/share/rime-data/wubi86.dict.yaml        LGPL-3.0 (derived from ibus-table;
                  based on the original Wubi 86 code work of 王永民, placed in the public domain)

Pinyin tables: one per initial a b c d e f g h j k l m n o p q r s t w x y z.  A table holds the
GBK ideographs outside the GB2312 level-1 code span (0xB0A1..0xD7F9, which a range table in
MyStrUtils covers) that have a modern Mandarin reading (Unihan kMandarin, kXHC1983, kTGHZ2013)
beginning with its letter, ordered by reading.  A character with readings under several letters
stands in each of those tables.  Left out: readings without a vowel (the syllabic nasals of 嗯,
呣, 噷), and bare radical forms that no modern dictionary lists as a character (丨, 亻, 氵, ...).
A few readings that Unihan lacks are supplied below.

Wubi tables: one per key a..y.  A table holds the GB2312 hanzi (rows 0xB0..0xF7) whose Wubi 86
code begins with its key, ordered by code; the 25 characters with a one-key code stand only under
that key (有 under e, 不 under i).

Usage: tools/gen_search_code_tables.py [--unihan FILE] [--wubi FILE] [--out FILE]
"""

import argparse
import bz2
import collections
import os
import sys
import unicodedata

PINYIN_LETTERS = "abcdefghjklmnopqrstwxyz"
WUBI_KEYS = "abcdefghijklmnopqrstuvwxy"
LEVEL1_FIRST, LEVEL1_LAST = 0xB0A1, 0xD7F9

# Readings that Unihan does not record but that dictionaries give (诶 as the interjection ǎi,
# written 欸 as well).
EXTRA_READINGS = {"诶": ["āi", "ǎi"]}

TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


def is_ideograph(cp):
    return 0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or 0x20000 <= cp <= 0x2FFFF


def read_unihan(path):
    opener = bz2.open if path.endswith(".bz2") else open
    fields = collections.defaultdict(dict)
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            if field in ("kMandarin", "kXHC1983", "kTGHZ2013", "kDefinition"):
                fields[chr(int(cp[2:], 16))][field] = value
    return fields


def readings_of(entry):
    out = []
    for field in ("kMandarin", "kXHC1983", "kTGHZ2013"):
        for token in entry.get(field, "").split():
            out.append(token.split(":", 1)[-1])
    return out


def split_reading(reading):
    """(toneless syllable, tone) of a reading such as 'zhuàng'."""
    tone = 5
    base = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        elif unicodedata.combining(ch):
            continue  # the hat of ê, the dots of ü
        else:
            base.append(ch)
    return "".join(base), tone


def is_bare_radical(entry):
    if "kXHC1983" in entry or "kTGHZ2013" in entry:
        return False
    definition = entry.get("kDefinition", "").lower()
    return "radical" in definition or "rad. no" in definition


def gbk_code(ch):
    try:
        b = ch.encode("gbk")
    except UnicodeEncodeError:
        return None
    return b[0] * 256 + b[1] if len(b) == 2 else None


def build_pinyin(unihan):
    tables = {letter: {} for letter in PINYIN_LETTERS}
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            code = lead * 256 + trail
            if LEVEL1_FIRST <= code <= LEVEL1_LAST:
                continue
            try:
                ch = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(ch) != 1 or not is_ideograph(ord(ch)):
                continue
            entry = unihan.get(ch, {})
            if is_bare_radical(entry):
                continue
            for reading in readings_of(entry) + EXTRA_READINGS.get(ch, []):
                syllable, tone = split_reading(reading)
                if not syllable or not any(v in syllable for v in "aeiou"):
                    continue  # no reading, or a syllabic nasal (ń, ňg, hm)
                letter = syllable[0]
                if letter not in tables:
                    continue
                key = (syllable, tone, code)
                if ch not in tables[letter] or key < tables[letter][ch]:
                    tables[letter][ch] = key
    return {letter: "".join(ch for ch, _ in sorted(t.items(), key=lambda kv: kv[1]))
            for letter, t in tables.items()}


def build_wubi(path):
    codes = collections.defaultdict(set)
    in_body = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "...":
                in_body = True
                continue
            if not in_body or not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 2 or len(parts[0]) != 1:
                continue
            ch, code = parts[0], parts[1]
            if not code.isalpha() or not code.islower():
                continue
            gb = None
            try:
                b = ch.encode("gb2312")
                gb = b[0] * 256 + b[1] if len(b) == 2 else None
            except UnicodeEncodeError:
                pass
            if gb is None or not (0xB0A1 <= gb <= 0xF7FE):
                continue  # GB2312 hanzi only: no symbols, no GBK extension characters
            codes[ch].add(code)
    tables = {key: {} for key in WUBI_KEYS}
    for ch, cs in codes.items():
        one_key = [c for c in cs if len(c) == 1]
        if one_key:
            tables[one_key[0]][ch] = (one_key[0], gbk_code(ch))
            continue
        longest = {}
        for c in cs:
            if c[0] in tables and len(c) >= len(longest.get(c[0], "")):
                longest[c[0]] = c
        for key, c in longest.items():
            tables[key][ch] = (c, gbk_code(ch))
    return {key: "".join(ch for ch, _ in sorted(t.items(), key=lambda kv: kv[1]))
            for key, t in tables.items()}


def cpp_string_lines(text, per_line=40, indent="        "):
    chunks = [text[i:i + per_line] for i in range(0, len(text), per_line)] or [""]
    return "\n".join(f'{indent}"{c}"' for c in chunks)


def write_cpp(out, pinyin, wubi):
    lines = [
        "// Generated by tools/gen_search_code_tables.py; do not edit by hand.",
        "//",
        "// Sources and their licences:",
        "//   Pinyin tables: Unihan database (Unihan_Readings.txt of the Debian package unicode-data,",
        "//   Unicode 15.0), fields kMandarin, kXHC1983 and kTGHZ2013; Unicode License",
        "//   (https://www.unicode.org/license.txt), which permits use and redistribution.",
        "//   Wubi tables: wubi86.dict.yaml of the Debian package rime-data-wubi (rime-wubi),",
        "//   LGPL-3.0; derived from ibus-table, based on the original Wubi 86 code work of",
        "//   王永民, placed in the public domain.  This table data stays under the LGPL-3.0.",
        "//",
        "// Pinyin: characters outside the GB2312 level-1 span, by the initial of their readings.",
        "// Wubi: GB2312 hanzi by the first key of their Wubi 86 code.",
        "",
        '#include "core/text/SearchCodeTables.h"',
        "",
        "namespace SearchCodeTables {",
        "",
        f'const char kPinyinLetters[] = "{PINYIN_LETTERS}";',
        "",
        "const char* const kPinyinTables[kPinyinTableCount] = {",
    ]
    for letter in PINYIN_LETTERS:
        text = pinyin[letter]
        lines.append(f"    // {letter}: {len(text)} characters")
        lines.append(cpp_string_lines(text) + ",")
    lines += ["};", "", f'const char kWubiKeys[] = "{WUBI_KEYS}";', "",
              "const char* const kWubiTables[kWubiTableCount] = {"]
    for key in WUBI_KEYS:
        text = wubi[key]
        lines.append(f"    // {key}: {len(text)} characters")
        lines.append(cpp_string_lines(text) + ",")
    lines += ["};", "", "}  // namespace SearchCodeTables", ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2")
    parser.add_argument("--wubi", default="/usr/share/rime-data/wubi86.dict.yaml")
    parser.add_argument("--out", default=os.path.join(root, "core", "text", "SearchCodeTables.cpp"))
    args = parser.parse_args()
    for path in (args.unihan, args.wubi):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: apt-get install unicode-data rime-data-wubi")
    pinyin = build_pinyin(read_unihan(args.unihan))
    wubi = build_wubi(args.wubi)
    write_cpp(args.out, pinyin, wubi)
    print(f"wrote {args.out}: pinyin {sum(map(len, pinyin.values()))} entries, "
          f"wubi {sum(map(len, wubi.values()))} entries")


if __name__ == "__main__":
    main()
