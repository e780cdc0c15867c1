#!/usr/bin/python3
"""Cuts the page's fonts down to the characters the game draws, so the download stays small.

The characters are every one in the localisation table in both cases (labels may be shown in
capitals: "РУССКИЙ" from "Русский"), printable ASCII and Latin-1 (numbers, scores, typed names),
and the full-width forms, kana and CJK punctuation. Runs at build time with
Debian's fonttools (python3-fonttools).

usage: subset_fonts.py TABLE OUT_DIR LATIN LATIN_BOLD CJK
"""
import sys
from fontTools import subset


def characters(table_path):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update(chr(c) for c in range(0xA0, 0x180))          # Latin-1 and Latin Extended-A
    chars.update(chr(c) for c in range(0x2010, 0x2070))       # dashes, quotes, ellipsis
    chars.update(chr(c) for c in range(0x3000, 0x3040))       # CJK punctuation
    chars.update(chr(c) for c in range(0x3040, 0x3100))       # kana, for names typed in Japanese
    chars.update(chr(c) for c in range(0xFF01, 0xFF5F))       # full-width forms
    with open(table_path, encoding="utf-8") as table:
        for line in table:
            if not line.startswith("#"):
                for c in line:
                    if c >= " ":
                        chars.update((c, c.upper(), c.lower()))
    return "".join(sorted(c for c in chars if len(c) == 1))


def cut(source, out, text, font_number=0):
    options = subset.Options()
    options.font_number = font_number
    options.layout_features = ["kern", "liga"]
    options.name_IDs = ["*"]                                  # keep the licence and names
    options.notdef_outline = True
    options.hinting = False                                   # stb_truetype does not hint
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    subset.save_font(font, out, options)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    table, out_dir, latin, latin_bold, cjk = sys.argv[1:]
    text = characters(table)
    cut(latin, f"{out_dir}/latin.ttf", text)
    cut(latin_bold, f"{out_dir}/latin-bold.ttf", text)
    cut(cjk, f"{out_dir}/cjk.ttf", text)


if __name__ == "__main__":
    main()
