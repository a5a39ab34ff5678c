"""The export's Inter files draw what the package's files draw.

The build limits the fonts' weight axis to the weights the pages use, drops
layout features the browser never applies and the Latin blocks no language of
the panel writes with. Here both files are drawn at every
weight the stylesheet asks for, character by character, with the tabular
figures too, and compared.

  RENDERER_OUT=build/test/renderer-out /usr/bin/python3 -m unittest discover tests/fonts
"""
import importlib.util
import os
import re
import unittest

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PACKAGE = os.path.join(ROOT, "renderer", "node_modules", "@fontsource-variable", "inter", "files")
OUT = os.environ.get("RENDERER_OUT", os.path.join(ROOT, "renderer", "out"))
_spec = importlib.util.spec_from_file_location("fit_fonts", os.path.join(ROOT, "renderer", "scripts", "fit-fonts.py"))
_fit = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_fit)
DROPPED = _fit.DROPPED


def dropped(code):
    return any(a <= code <= b for a, b in DROPPED)


def unicode_ranges(css):
    """Every (first, last) code point the stylesheet's @font-face ranges name."""
    out = []
    for value in re.findall(r"unicode-range:([^;}]+)", css):
        for part in value.split(","):
            m = re.fullmatch(r"\s*U\+([0-9A-Fa-f?]+)(?:-([0-9A-Fa-f]+))?\s*", part)
            if not m:
                continue
            first, last = m.group(1), m.group(2)
            if "?" in first:
                out.append((int(first.replace("?", "0"), 16), int(first.replace("?", "F"), 16)))
            else:
                out.append((int(first, 16), int(last or first, 16)))
    return out


PAIRS = [
    ("inter-latin-wght-normal.woff2", "inter-latin.woff2"),
    ("inter-latin-ext-wght-normal.woff2", "inter-latin-ext.woff2"),
]
# font-normal, font-medium, font-semibold, font-bold (and <strong> on plain text).
WEIGHTS = (400, 500, 600, 700)
# Deltas are whole font units: moving the axis' end to 700 rounds each one
# again, and a composite adds its component's rounding. A unit and a half of
# 2048 is about a hundredth of a pixel at the panel's sizes.
POINT_TOLERANCE = 1.5
ADVANCE_TOLERANCE = 0.51


def single_substitutions(font, feature):
    """Glyph -> glyph of the feature's single substitutions (all scripts)."""
    gsub = font["GSUB"].table
    indices = {
        i
        for record in gsub.FeatureList.FeatureRecord
        if record.FeatureTag == feature
        for i in record.Feature.LookupListIndex
    }
    mapping = {}
    for i in sorted(indices):
        for sub in gsub.LookupList.Lookup[i].SubTable:
            if sub.LookupType == 7:
                sub = sub.ExtSubTable
            if sub.LookupType == 1:
                mapping.update(sub.mapping)
    return mapping


def outline(glyphset, name):
    pen = DecomposingRecordingPen(glyphset)
    glyphset[name].draw(pen)
    return pen.value


def largest_difference(a, b):
    """Largest coordinate difference of two drawings, None if their shapes differ."""
    if [op for op, _ in a] != [op for op, _ in b]:
        return None
    worst = 0.0
    for (_, pa), (_, pb) in zip(a, b):
        if len(pa) != len(pb):
            return None
        for (xa, ya), (xb, yb) in zip(pa, pb):
            worst = max(worst, abs(xa - xb), abs(ya - yb))
    return worst


class InterWeights(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fonts = [
            (built, TTFont(os.path.join(PACKAGE, package)), TTFont(os.path.join(OUT, "fonts", built)))
            for package, built in PAIRS
        ]
        cls.css = "".join(
            open(os.path.join(dirpath, name), encoding="utf-8").read()
            for dirpath, _, names in os.walk(os.path.join(OUT, "_next", "static"))
            for name in names
            if name.endswith(".css")
        )

    def test_every_character_of_the_package_is_kept_but_the_dropped_blocks(self):
        for built, old, new in self.fonts:
            wanted = {c for c in old.getBestCmap() if not dropped(c)}
            missing = wanted - set(new.getBestCmap())
            self.assertEqual(missing, set(), f"{built} lost {sorted(hex(c) for c in missing)[:20]}")
            kept = sorted(hex(c) for c in new.getBestCmap() if dropped(c))
            self.assertEqual(kept, [], f"{built} keeps dropped characters")

    def test_stylesheet_names_no_dropped_character(self):
        # A range naming them would load the file for a character it lacks.
        for first, last in unicode_ranges(self.css):
            for a, b in DROPPED:
                self.assertTrue(last < a or first > b, f"U+{first:04X}-{last:04X} names U+{a:04X}-{b:04X}")

    def test_weight_axis_is_the_range_the_stylesheet_declares(self):
        faces = re.findall(r"@font-face\{[^}]*font-family:\s*['\"]?Inter['\"]?[;,][^}]*\}", self.css)
        self.assertEqual(len(faces), len(PAIRS))
        for face in faces:
            self.assertRegex(face, r"font-weight:\s*400 700[;}]")
        for built, _, new in self.fonts:
            (axis,) = new["fvar"].axes
            self.assertEqual((axis.axisTag, axis.minValue, axis.defaultValue, axis.maxValue), ("wght", 400, 400, 700), built)

    def test_stylesheet_asks_for_no_weight_the_fonts_lack(self):
        # A font-light or font-black class would be drawn at 400 or 700 unnoticed.
        values = re.findall(r"(?:font-weight|--font-weight-[\w-]+):\s*([^;}]+)", self.css)
        self.assertTrue(values)
        for value in values:
            self.assertNotIn("lighter", value)
            for number in re.findall(r"\b\d+\b", value):
                self.assertTrue(400 <= int(number) <= 700, f"font-weight {value}")

    def test_characters_and_their_tabular_figures_draw_the_same_at_each_weight(self):
        for built, old, new in self.fonts:
            old_cmap, new_cmap = old.getBestCmap(), new.getBestCmap()
            old_tnum, new_tnum = single_substitutions(old, "tnum"), single_substitutions(new, "tnum")
            # The tabular forms are reached from the same characters in both.
            self.assertEqual(
                {c for c, g in old_cmap.items() if g in old_tnum},
                {c for c, g in new_cmap.items() if g in new_tnum},
                built,
            )
            for weight in WEIGHTS:
                old_set = old.getGlyphSet(location={"wght": weight})
                new_set = new.getGlyphSet(location={"wght": weight})
                for code, old_name in old_cmap.items():
                    if dropped(code):
                        continue
                    new_name = new_cmap[code]
                    pairs = [("", old_name, new_name)]
                    if old_name in old_tnum:
                        pairs.append((" tnum", old_tnum[old_name], new_tnum[new_name]))
                    for form, a, b in pairs:
                        where = f"{built} U+{code:04X}{form} at {weight}"
                        diff = largest_difference(outline(old_set, a), outline(new_set, b))
                        self.assertIsNotNone(diff, f"{where}: outline of another shape")
                        self.assertLessEqual(diff, POINT_TOLERANCE, where)
                        self.assertLessEqual(abs(old_set[a].width - new_set[b].width), ADVANCE_TOLERANCE, where)


if __name__ == "__main__":
    unittest.main()
