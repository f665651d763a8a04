#!/usr/bin/env python3
"""Prints the kPrintable table of src/util/printable.cpp: the code points whose general
category is a letter, mark, number, punctuation or symbol, plus the ASCII space, as ranges,
from the Unicode database of the Python that runs it (3.11: Unicode 14.0.0)."""
import sys
import unicodedata

def printable(cp):
    if cp == 0x20:
        return True
    return unicodedata.category(chr(cp))[0] in "LMNPS"

ranges = []
start = None
for cp in range(sys.maxunicode + 1):
    if printable(cp):
        if start is None:
            start = cp
    elif start is not None:
        ranges.append((start, cp - 1))
        start = None
if start is not None:
    ranges.append((start, sys.maxunicode))

print(f"// Unicode {unicodedata.unidata_version}: {len(ranges)} ranges")
line = "   "
for lo, hi in ranges:
    item = f" {{0x{lo:X}, 0x{hi:X}}},"
    if len(line) + len(item) > 100:
        print(line)
        line = "   "
    line += item
print(line)
