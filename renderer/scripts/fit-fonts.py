#!/usr/bin/python3
"""Cuts the Inter variable fonts down to what the panel draws.

The pages use weights 400 to 700 only, so the weight axis is limited to that
range (the thin and black masters go), and the layout features are the ones
the browser applies by itself plus the tabular figures the stylesheet asks
for. The characters of the package's file stay, but for the blocks no
language of the panel or of its users' customers in Türkiye and Azerbaijan
writes with (Vietnamese and Welsh letters, phonetic notation, the rare Latin
blocks): those fall to the system font, and the stylesheet's ranges leave
them out too. The glyph of each character kept is drawn at each weight the
pages use.

Results are kept in a cache folder under the input's and this script's digest:
fontTools takes a few seconds a file, and the export is rebuilt often.

Usage: fit-fonts.py CACHE_DIR IN OUT [IN OUT ...]
Needs Debian's python3-fonttools and python3-brotli (woff2).
"""
import hashlib
import io
import os
import shutil
import sys
import tempfile

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

WEIGHTS = (400, 700)
# tabular-nums is the only font-variant the stylesheet uses.
EXTRA_FEATURES = ["tnum"]
# Phonetic extensions, Latin Extended Additional, Latin Extended-C and -D.
DROPPED = ((0x1D00, 0x1DBF), (0x1E00, 0x1EFF), (0x2C60, 0x2C7F), (0xA720, 0xA7FF))


def fit(source, target):
    font = TTFont(source)
    # Without re-optimising the deltas the outlines stay closer to the
    # originals, and the file came out smaller too.
    font = instancer.instantiateVariableFont(font, {"wght": WEIGHTS}, optimize=False)
    # The subsetter reads the instance's tables as compiled, as from a file.
    data = io.BytesIO()
    font.save(data)
    data.seek(0)
    font = TTFont(data)
    options = subset.Options()
    options.layout_features = options.layout_features + EXTRA_FEATURES
    options.notdef_outline = True
    options.flavor = "woff2"
    subsetter = subset.Subsetter(options)
    kept = [u for u in font.getBestCmap() if not any(a <= u <= b for a, b in DROPPED)]
    subsetter.populate(unicodes=kept)
    subsetter.subset(font)
    font.flavor = "woff2"
    font.save(target)


def digest(path):
    h = hashlib.sha256()
    with open(__file__, "rb") as f:
        h.update(f.read())
    with open(path, "rb") as f:
        h.update(f.read())
    return h.hexdigest()[:32]


def main(argv):
    if len(argv) < 3 or len(argv) % 2 != 1:
        sys.exit("usage: fit-fonts.py CACHE_DIR IN OUT [IN OUT ...]")
    cache = argv[0]
    os.makedirs(cache, exist_ok=True)
    for source, target in zip(argv[1::2], argv[2::2]):
        cached = os.path.join(cache, digest(source) + ".woff2")
        if not os.path.exists(cached):
            # Written aside and renamed, so that a stopped build leaves no half file.
            fd, scratch = tempfile.mkstemp(dir=cache, suffix=".part")
            os.close(fd)
            try:
                fit(source, scratch)
                os.replace(scratch, cached)
            finally:
                if os.path.exists(scratch):
                    os.unlink(scratch)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(cached, target)


if __name__ == "__main__":
    main(sys.argv[1:])
