#!/usr/bin/env python3
"""Writes data/mascot/Zuno.json: the mascot's bones, slots, looks, skins and animations.

The skeleton file is data; this script is only how it was authored. Edit here and run
    python3 tools/mascot/make_zuno.py
then look at the result with the skin sheet tool (see README).
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "mascot", "Zuno.json")


def circle(x, y, r, color, outline=None):
    s = {"type": "circle", "center": [x, y], "radius": r, "color": color}
    if outline:
        s["outline"] = outline
    return s


def ellipse(x, y, rx, ry, color):
    return {"type": "ellipse", "center": [x, y], "radii": [rx, ry], "color": color}


def poly(points, color):
    return {"type": "polygon", "points": [[round(a, 4), round(b, 4)] for a, b in points], "color": color}


def line(a, b, width, color):
    return {"type": "line", "points": [list(a), list(b)], "width": width, "color": color}


def rrect(x, y, w, h, r, color):
    return {"type": "roundedRect", "center": [x, y], "size": [w, h], "radius": r, "color": color}


def arc_points(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def arc_lines(cx, cy, rx, ry, a0, a1, width, color, n=6):
    pts = arc_points(cx, cy, rx, ry, a0, a1, n)
    return [line(pts[i], pts[i + 1], width, color) for i in range(n)]


def heart(x, y, s, color):
    return [circle(x - 0.5 * s, y + 0.25 * s, 0.55 * s, color), circle(x + 0.5 * s, y + 0.25 * s, 0.55 * s, color),
            poly([(x - 1.02 * s, y + 0.05 * s), (x + 1.02 * s, y + 0.05 * s), (x, y - 1.1 * s)], color)]


def shade(hex_color, f):
    h = hex_color.lstrip("#")
    c = [int(h[i:i + 2], 16) for i in (0, 2, 4)]
    c = [max(0, min(255, int(v * f))) for v in c]
    return "#%02X%02X%02X" % tuple(c)


INK = "#2B2340"
BODY_R = 0.5

# ---- skeleton -------------------------------------------------------------------------------
bones = [
    {"name": "root"},
    {"name": "hip", "parent": "root", "y": 0.56},
    {"name": "body", "parent": "hip"},
    {"name": "face", "parent": "body", "y": 0.02},
    {"name": "eyeL", "parent": "face", "x": -0.17, "y": 0.1},
    {"name": "eyeR", "parent": "face", "x": 0.17, "y": 0.1},
    {"name": "mouth", "parent": "face", "y": -0.12},
    {"name": "armL", "parent": "body", "x": -0.43, "y": -0.04},
    {"name": "armR", "parent": "body", "x": 0.43, "y": -0.04},
    {"name": "head", "parent": "body", "y": 0.44},
    {"name": "footL", "parent": "root", "x": -0.2, "y": 0.07},
    {"name": "footR", "parent": "root", "x": 0.2, "y": 0.07},
]
slots = [
    {"name": "shadow", "bone": "root", "attachment": "shadow"},
    {"name": "ears", "bone": "head", "attachment": "ears"},
    {"name": "armL", "bone": "armL", "attachment": "arm"},
    {"name": "armR", "bone": "armR", "attachment": "arm"},
    {"name": "footL", "bone": "footL", "attachment": "foot"},
    {"name": "footR", "bone": "footR", "attachment": "foot"},
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "belly", "bone": "body", "attachment": "belly"},
    {"name": "pattern", "bone": "body", "attachment": "pattern"},
    {"name": "cheeks", "bone": "face", "attachment": "cheeks"},
    {"name": "eyeL", "bone": "eyeL", "attachment": "open"},
    {"name": "eyeR", "bone": "eyeR", "attachment": "open"},
    {"name": "mouth", "bone": "mouth", "attachment": "smile"},
    # The throwing arm while it is raised: in front of the body, so that the top of the throw
    # shows (the shot switches between the two slots of the same bone).
    {"name": "armRFront", "bone": "armR", "attachment": None},
    {"name": "hat", "bone": "head", "attachment": "hat"},
    {"name": "accessory", "bone": "head", "attachment": "accessory"},
]

EMPTY = {"shapes": []}


def eye_open(flip):
    return {"shapes": [ellipse(0, 0, 0.085, 0.105, "#FFFFFF"), ellipse(0.015 * flip, -0.01, 0.055, 0.07, INK),
                       circle(0.035 * flip, 0.025, 0.02, "#FFFFFF")]}


def eye_closed():
    return {"shapes": arc_lines(0, 0.02, 0.07, 0.05, 200, 340, 0.03, INK, 4)}


def eye_happy():
    # Squeezed shut with joy: an upturned arc.
    return {"shapes": arc_lines(0, -0.03, 0.075, 0.06, 20, 160, 0.035, INK, 5)}


def eye_sad(flip):
    # Drooping lids: a short tilted line over a half-shut eye.
    return {"shapes": [ellipse(0, -0.02, 0.075, 0.06, "#FFFFFF"), ellipse(0.01 * flip, -0.035, 0.045, 0.04, INK),
                       line((-0.09, 0.03 - 0.03 * flip), (0.09, 0.03 + 0.03 * flip), 0.035, INK)]}


base = {
    "shadow": {"shadow": {"shapes": [ellipse(0, 0.0, 0.42, 0.07, "#00000055")]}},
    "eyeL": {"open": eye_open(1), "closed": eye_closed(), "sad": eye_sad(1), "happy": eye_happy()},
    "eyeR": {"open": eye_open(-1), "closed": eye_closed(), "sad": eye_sad(-1), "happy": eye_happy()},
    "mouth": {
        "smile": {"shapes": [poly(arc_points(0, 0.02, 0.09, 0.08, 180, 360), INK),
                             ellipse(0, -0.035, 0.045, 0.022, "#FF6F8E")]},
        "open": {"shapes": [ellipse(0, -0.01, 0.075, 0.07, INK), ellipse(0, -0.045, 0.045, 0.025, "#FF6F8E")]},
        "sad": {"shapes": arc_lines(0, -0.06, 0.07, 0.05, 20, 160, 0.03, INK, 5)},
    },
    "cheeks": {"cheeks": {"shapes": [ellipse(-0.29, -0.06, 0.065, 0.04, "#FF7A9A88"),
                                     ellipse(0.29, -0.06, 0.065, 0.04, "#FF7A9A88")]}},
}


def body_parts(color, belly=None, arm=None, foot=None):
    arm = arm or shade(color, 0.88)
    foot = foot or shade(color, 0.72)
    parts = {
        "body": {"body": {"shapes": [circle(0, 0, BODY_R, color), circle(0, 0, BODY_R, shade(color, 0.75), 0.025),
                                     ellipse(-0.2, 0.26, 0.11, 0.07, "#FFFFFF55")]}},
        "armL": {"arm": {"rotation": -20, "shapes": [ellipse(-0.04, -0.1, 0.09, 0.14, arm)]}},
        "armR": {"arm": {"rotation": 20, "shapes": [ellipse(0.04, -0.1, 0.09, 0.14, arm)]}},
        "footL": {"foot": {"shapes": [ellipse(0, 0, 0.15, 0.08, foot)]}},
        "footR": {"foot": {"shapes": [ellipse(0, 0, 0.15, 0.08, foot)]}},
    }
    if belly:
        parts["belly"] = {"belly": {"shapes": [ellipse(0, -0.22, 0.3, 0.22, belly)]}}
    return parts


def pattern(shapes):
    return {"pattern": {"pattern": {"shapes": shapes}}}


def merge(*dicts):
    out = {}
    for d in dicts:
        for slot, keys in d.items():
            out.setdefault(slot, {}).update(keys)
    return out


def spots(color, pts):
    return pattern([circle(x, y, r, color) for x, y, r in pts])


SPOTS = [(-0.28, 0.22, 0.07), (0.3, 0.18, 0.06), (0.05, 0.36, 0.05), (-0.36, -0.08, 0.05), (0.38, -0.12, 0.06),
         (0.16, 0.3, 0.035), (-0.12, 0.4, 0.035)]


def stripes(color):
    shapes = []
    for x, w in ((-0.3, 0.05), (0.3, 0.05), (0.0, 0.045)):
        top = math.sqrt(max(0.0, BODY_R ** 2 - x ** 2)) - 0.01
        shapes.append(poly([(x - w, top), (x + w, top), (x + 0.02, top - 0.2), (x - 0.02, top - 0.2)], color))
    for s in (-1, 1):
        shapes.append(poly([(s * 0.49, 0.12), (s * 0.49, 0.02), (s * 0.3, 0.06)], color))
        shapes.append(poly([(s * 0.47, -0.12), (s * 0.46, -0.2), (s * 0.3, -0.15)], color))
    return pattern(shapes)


def round_ears(color, inner):
    return {"ears": {"ears": {"shapes": [circle(-0.3, -0.02, 0.15, color), circle(0.3, -0.02, 0.15, color),
                                         circle(-0.3, -0.02, 0.08, inner), circle(0.3, -0.02, 0.08, inner)]}}}


def hearts(color):
    shapes = []
    for x, y, s in ((-0.28, 0.2, 0.06), (0.3, 0.22, 0.05), (0.0, 0.36, 0.045), (-0.37, -0.1, 0.045),
                    (0.37, -0.1, 0.055)):
        shapes += heart(x, y, s, color)
    return pattern(shapes)


def crown():
    gold, dark = "#FFD23F", "#E0A500"
    pts = [(-0.2, -0.02), (0.2, -0.02), (0.22, 0.2), (0.11, 0.09), (0.0, 0.24), (-0.11, 0.09), (-0.22, 0.2)]
    # Split into convex pieces: a band and three points.
    return {"accessory": {"accessory": {"rotation": -8, "y": 0.02, "shapes": [
        rrect(0, 0.02, 0.42, 0.1, 0.02, gold),
        poly([(-0.21, 0.06), (-0.11, 0.06), (-0.2, 0.2)], gold),
        poly([(-0.07, 0.06), (0.07, 0.06), (0.0, 0.25)], gold),
        poly([(0.11, 0.06), (0.21, 0.06), (0.2, 0.2)], gold),
        line((-0.2, -0.02), (0.2, -0.02), 0.025, dark),
        circle(0, 0.02, 0.03, "#E84855"), circle(-0.12, 0.02, 0.022, "#3FA7D6"), circle(0.12, 0.02, 0.022, "#3FA7D6"),
        circle(-0.2, 0.21, 0.025, gold), circle(0.0, 0.26, 0.025, gold), circle(0.2, 0.21, 0.025, gold)]}}}


skins = {}
skins["base"] = base
skins["default"] = merge(body_parts("#FFC53D", "#FFE7A3"))
skins["green"] = merge(body_parts("#6BCB77", "#C4F1C9"))
skins["pink"] = merge(body_parts("#FF8FB1", "#FFD6E2"))
skins["purple"] = merge(body_parts("#9B6BDF", "#D8C6F7"))
skins["red"] = merge(body_parts("#EF5B5B", "#FFC1B6"))
skins["spots_blue"] = merge(body_parts("#4D96FF", "#CFE3FF"), spots("#A9CCFF", SPOTS))
skins["spots_lilac"] = merge(body_parts("#C3A6FF", "#EFE6FF"), spots("#8E6CE0", SPOTS))
skins["spots_pink"] = merge(body_parts("#FFB6C9", "#FFE6EC"), spots("#F0668F", SPOTS))
skins["stripes"] = merge(body_parts("#FF9F45", "#FFE2BF"), stripes("#5A3214"), round_ears("#FF9F45", "#FFD3A8"))
skins["hearts_pink"] = merge(body_parts("#FFD1DC", "#FFF0F4"), hearts("#F0435F"))
skins["hearts_blue"] = merge(body_parts("#9AD0FF", "#E0F0FF"), hearts("#2F6FD6"))
skins["nature"] = merge(body_parts("#7BC47F", "#D9F2C7"), {"hat": {"hat": {"shapes": [
    line((0, -0.02), (0, 0.16), 0.035, "#4E8B3A"),
    poly([(0, 0.14), (-0.2, 0.24), (-0.26, 0.14), (-0.12, 0.1)], "#58B947"),
    poly([(0, 0.14), (0.18, 0.3), (0.26, 0.2), (0.12, 0.11)], "#6BD35A"),
    circle(0.3, 0.0, 0.07, "#FF8FB1"), circle(0.3, 0.0, 0.03, "#FFE066")]}}})
skins["lava"] = merge(body_parts("#3A2A2E", "#5A3A32", "#4A3034", "#2A1E22"), pattern([
    poly([(-0.1, 0.48), (-0.02, 0.48), (0.04, 0.34), (-0.02, 0.33)], "#FF7A1A"),
    poly([(-0.02, 0.33), (0.04, 0.34), (0.12, 0.27), (0.08, 0.25)], "#FF9A2A"),
    poly([(0.36, 0.32), (0.42, 0.26), (0.46, 0.04), (0.4, 0.06)], "#FF7A1A"),
    poly([(-0.46, 0.06), (-0.4, 0.08), (-0.34, -0.12), (-0.4, -0.14)], "#FF7A1A"),
    poly([(-0.4, -0.14), (-0.34, -0.12), (-0.22, -0.3), (-0.26, -0.32)], "#FFB13B"),
    poly([(0.2, -0.4), (0.26, -0.38), (0.36, -0.22), (0.32, -0.2)], "#FF9A2A"),
    circle(0.24, 0.4, 0.035, "#FFB13B"), circle(-0.3, 0.32, 0.025, "#FFB13B"), circle(0.0, -0.44, 0.03, "#FF7A1A")]))
skins["skull"] = merge(body_parts("#34304A", None, "#2A263C", "#1E1B2C"), pattern([
    circle(0, -0.24, 0.13, "#F2F0E6"), rrect(0, -0.36, 0.14, 0.07, 0.02, "#F2F0E6"),
    circle(-0.045, -0.24, 0.035, "#34304A"), circle(0.045, -0.24, 0.035, "#34304A"),
    line((-0.25, -0.44), (0.25, -0.3), 0.04, "#F2F0E6"), line((-0.25, -0.3), (0.25, -0.44), 0.04, "#F2F0E6"),
    circle(-0.26, -0.44, 0.03, "#F2F0E6"), circle(0.26, -0.44, 0.03, "#F2F0E6"),
    circle(-0.26, -0.3, 0.03, "#F2F0E6"), circle(0.26, -0.3, 0.03, "#F2F0E6")]))
skins["axolotl"] = merge(body_parts("#FFB3C6", "#FFE1EA"), {"ears": {"ears": {"shapes": [
    s for side in (-1, 1) for s in (
        poly([(side * 0.36, -0.12), (side * 0.4, -0.2), (side * 0.66, -0.06), (side * 0.6, 0.0)], "#E85D8A"),
        poly([(side * 0.38, -0.2), (side * 0.42, -0.28), (side * 0.66, -0.26), (side * 0.62, -0.18)], "#F06F98"),
        poly([(side * 0.34, -0.06), (side * 0.38, -0.12), (side * 0.58, 0.08), (side * 0.5, 0.12)], "#F06F98"))]}}})
skins["dragon"] = merge(body_parts("#4CAF50", "#F4E285", "#43A047", "#2E7D32"), {
    "ears": {"ears": {"shapes": [poly([(-0.26, -0.06), (-0.12, -0.02), (-0.3, 0.22)], "#F4E285"),
                                 poly([(0.26, -0.06), (0.12, -0.02), (0.3, 0.22)], "#F4E285")]}},
    "hat": {"hat": {"shapes": [poly([(-0.06, 0.02), (0.06, 0.02), (0.0, 0.14)], "#2E7D32"),
                               poly([(0.1, 0.0), (0.2, -0.04), (0.2, 0.08)], "#2E7D32"),
                               poly([(-0.1, 0.0), (-0.2, -0.04), (-0.2, 0.08)], "#2E7D32")]}}})
skins["panda"] = merge(body_parts("#F7F7F2", None, "#2B2B2B", "#2B2B2B"), round_ears("#2B2B2B", "#4A4A4A"),
                       pattern([ellipse(-0.17, 0.11, 0.12, 0.13, "#2B2B2B"), ellipse(0.17, 0.11, 0.12, 0.13, "#2B2B2B"),
                                ellipse(0, -0.02, 0.05, 0.035, "#2B2B2B")]))
skins["koala"] = merge(body_parts("#A7A9AC", "#E4E5E6"), {"ears": {"ears": {"shapes": [
    circle(-0.36, -0.04, 0.2, "#A7A9AC"), circle(0.36, -0.04, 0.2, "#A7A9AC"),
    circle(-0.36, -0.04, 0.12, "#F2C6D4"), circle(0.36, -0.04, 0.12, "#F2C6D4")]}}},
                       pattern([ellipse(0, -0.01, 0.08, 0.06, "#3C3C46")]))
skins["robot"] = merge(body_parts("#9DB4C0", "#D5E1E7", "#7F98A6", "#5C6F7A"), {"ears": {"ears": {"shapes": [
    rrect(-0.5, -0.2, 0.1, 0.16, 0.03, "#5C6F7A"), rrect(0.5, -0.2, 0.1, 0.16, 0.03, "#5C6F7A"),
    line((-0.5, -0.12), (-0.56, 0.12), 0.03, "#5C6F7A"), line((0.5, -0.12), (0.56, 0.12), 0.03, "#5C6F7A"),
    circle(-0.56, 0.14, 0.045, "#FF5A5F"), circle(0.56, 0.14, 0.045, "#6BE675")]}}}, pattern([
    rrect(0, -0.3, 0.3, 0.14, 0.03, "#5C6F7A"), circle(-0.08, -0.3, 0.03, "#FFD23F"),
    circle(0.0, -0.3, 0.03, "#6BE675"), circle(0.08, -0.3, 0.03, "#FF5A5F"),
    circle(-0.36, 0.24, 0.02, "#5C6F7A"), circle(0.36, 0.24, 0.02, "#5C6F7A")]))
skins["ninja"] = merge(body_parts("#2D2D3A", None, "#262633", "#1C1C26"), pattern([
    rrect(0, 0.12, 0.98, 0.2, 0.06, "#FFE0C2"),
    rrect(0, 0.29, 0.94, 0.1, 0.04, "#E63946")]), {"hat": {"hat": {"shapes": [
        poly([(0.42, -0.13), (0.46, -0.19), (0.72, -0.08), (0.66, -0.02)], "#E63946"),
        poly([(0.42, -0.17), (0.44, -0.23), (0.68, -0.26), (0.66, -0.18)], "#C72F3B")]}}})
skins["crown"] = crown()

# Locked items show a dark silhouette with no face.
silhouette = "#1C2033"
skins["locked"] = merge(body_parts(silhouette, None, silhouette, silhouette), {
    "eyeL": {"open": EMPTY, "closed": EMPTY, "sad": EMPTY, "happy": EMPTY},
    "eyeR": {"open": EMPTY, "closed": EMPTY, "sad": EMPTY, "happy": EMPTY},
    "mouth": {"smile": EMPTY, "open": EMPTY, "sad": EMPTY}, "cheeks": {"cheeks": EMPTY}})
# The silhouette keeps the body's outline only.
skins["locked"]["body"]["body"]["shapes"] = [circle(0, 0, BODY_R, silhouette),
                                            circle(0, 0, BODY_R, "#2C3350", 0.025)]

# The raised throwing arm wears what the arm wears.
for skin in skins.values():
    if "armR" in skin:
        skin["armRFront"] = dict(skin["armR"])

# ---- animations -----------------------------------------------------------------------------
E = "inOutSine"
idle = {
    "duration": 2.4,
    "bones": {
        "body": {"scale": [{"time": 0, "x": 1, "y": 1, "curve": E}, {"time": 1.2, "x": 1.035, "y": 0.965, "curve": E},
                           {"time": 2.4, "x": 1, "y": 1}]},
        "hip": {"translate": [{"time": 0, "y": 0, "curve": E}, {"time": 1.2, "y": -0.015, "curve": E},
                              {"time": 2.4, "y": 0}]},
        "armL": {"rotate": [{"time": 0, "angle": 0, "curve": E}, {"time": 1.2, "angle": -8, "curve": E},
                            {"time": 2.4, "angle": 0}]},
        "armR": {"rotate": [{"time": 0, "angle": 0, "curve": E}, {"time": 1.2, "angle": 8, "curve": E},
                            {"time": 2.4, "angle": 0}]},
        "face": {"translate": [{"time": 0, "y": 0, "curve": E}, {"time": 1.2, "y": -0.01, "curve": E},
                               {"time": 2.4, "y": 0}]},
    },
    "slots": {
        "eyeL": {"attachment": [{"time": 0, "name": "open"}, {"time": 1.9, "name": "closed"}, {"time": 2.05, "name": "open"}]},
        "eyeR": {"attachment": [{"time": 0, "name": "open"}, {"time": 1.9, "name": "closed"}, {"time": 2.05, "name": "open"}]},
    },
}
# A throw with the right arm: wind back, fling up, settle. Loops cleanly, so a long volley at
# five times speed reads as a quick series of throws.
shoot = {
    "duration": 0.6,
    "bones": {
        "armR": {"rotate": [{"time": 0, "angle": 0, "curve": "outQuad"}, {"time": 0.15, "angle": -35, "curve": "outBack"},
                            {"time": 0.3, "angle": 150, "curve": "inOutQuad"}, {"time": 0.6, "angle": 0}]},
        "armL": {"rotate": [{"time": 0, "angle": 0, "curve": E}, {"time": 0.3, "angle": 20, "curve": E},
                            {"time": 0.6, "angle": 0}]},
        "body": {"rotate": [{"time": 0, "angle": 0, "curve": "outQuad"}, {"time": 0.15, "angle": -6, "curve": "outQuad"},
                            {"time": 0.3, "angle": 6, "curve": E}, {"time": 0.6, "angle": 0}],
                 "scale": [{"time": 0, "x": 1, "y": 1, "curve": "outQuad"}, {"time": 0.15, "x": 1.06, "y": 0.94, "curve": "outQuad"},
                           {"time": 0.3, "x": 0.96, "y": 1.05, "curve": E}, {"time": 0.6, "x": 1, "y": 1}]},
        "hip": {"translate": [{"time": 0, "y": 0, "curve": "outQuad"}, {"time": 0.3, "y": 0.05, "curve": "inQuad"},
                              {"time": 0.6, "y": 0}]},
    },
    "slots": {
        "mouth": {"attachment": [{"time": 0, "name": "open"}]},
        # Up from the wind-back to the follow-through the arm is drawn in front of the body.
        "armR": {"attachment": [{"time": 0, "name": "arm"}, {"time": 0.19, "name": None}, {"time": 0.46, "name": "arm"}]},
        "armRFront": {"attachment": [{"time": 0, "name": None}, {"time": 0.19, "name": "arm"},
                                     {"time": 0.46, "name": None}]},
    },
}
# A cheer: hops with both arms up, eyes squeezed with joy and a wide open smile. It keys every
# bone and slot the game-over pose keys, so that played on a track above it, it wins over it.
happy = {
    "duration": 0.8,
    "bones": {
        "hip": {"translate": [{"time": 0, "y": 0, "curve": "outQuad"}, {"time": 0.28, "y": 0.16, "curve": "inQuad"},
                              {"time": 0.56, "y": 0}, {"time": 0.8, "y": 0}]},
        "body": {"scale": [{"time": 0, "x": 1.08, "y": 0.92, "curve": "outQuad"}, {"time": 0.2, "x": 0.95, "y": 1.06, "curve": E},
                           {"time": 0.56, "x": 1.0, "y": 1.0, "curve": "outQuad"}, {"time": 0.64, "x": 1.08, "y": 0.92, "curve": E},
                           {"time": 0.8, "x": 1.08, "y": 0.92}],
                 "rotate": [{"time": 0, "angle": 0}]},
        "face": {"translate": [{"time": 0, "y": 0.01}]},
        "head": {"rotate": [{"time": 0, "angle": 0}]},
        # The feet leave the ground with the body (the shadow stays).
        "footL": {"translate": [{"time": 0, "y": 0, "curve": "outQuad"}, {"time": 0.28, "y": 0.14, "curve": "inQuad"},
                                {"time": 0.56, "y": 0}, {"time": 0.8, "y": 0}]},
        "footR": {"translate": [{"time": 0, "y": 0, "curve": "outQuad"}, {"time": 0.28, "y": 0.14, "curve": "inQuad"},
                                {"time": 0.56, "y": 0}, {"time": 0.8, "y": 0}]},
        "armL": {"rotate": [{"time": 0, "angle": -120, "curve": E}, {"time": 0.28, "angle": -150, "curve": E},
                            {"time": 0.56, "angle": -120}, {"time": 0.8, "angle": -120}]},
        "armR": {"rotate": [{"time": 0, "angle": 120, "curve": E}, {"time": 0.28, "angle": 150, "curve": E},
                            {"time": 0.56, "angle": 120}, {"time": 0.8, "angle": 120}]},
    },
    "slots": {
        "eyeL": {"attachment": [{"time": 0, "name": "happy"}]},
        "eyeR": {"attachment": [{"time": 0, "name": "happy"}]},
        "mouth": {"attachment": [{"time": 0, "name": "open"}]},
        "cheeks": {"color": [{"time": 0, "color": "#FFFFFFFF"}]},
        # Both arms up: the right one in front of the body, as at the top of a throw.
        "armR": {"attachment": [{"time": 0, "name": None}]},
        "armRFront": {"attachment": [{"time": 0, "name": "arm"}]},
    },
}
gameover = {
    "duration": 3.0,
    "bones": {
        "hip": {"translate": [{"time": 0, "y": -0.06, "curve": E}, {"time": 1.5, "y": -0.08, "curve": E},
                              {"time": 3.0, "y": -0.06}]},
        "body": {"scale": [{"time": 0, "x": 1.06, "y": 0.9, "curve": E}, {"time": 1.5, "x": 1.08, "y": 0.88, "curve": E},
                           {"time": 3.0, "x": 1.06, "y": 0.9}],
                 "rotate": [{"time": 0, "angle": -4, "curve": E}, {"time": 1.5, "angle": 4, "curve": E},
                            {"time": 3.0, "angle": -4}]},
        "face": {"translate": [{"time": 0, "y": -0.07}]},
        "armL": {"rotate": [{"time": 0, "angle": 18, "curve": E}, {"time": 1.5, "angle": 24, "curve": E},
                            {"time": 3.0, "angle": 18}]},
        "armR": {"rotate": [{"time": 0, "angle": -18, "curve": E}, {"time": 1.5, "angle": -24, "curve": E},
                            {"time": 3.0, "angle": -18}]},
        "head": {"rotate": [{"time": 0, "angle": -6}]},
    },
    "slots": {
        "eyeL": {"attachment": [{"time": 0, "name": "sad"}]},
        "eyeR": {"attachment": [{"time": 0, "name": "sad"}]},
        "mouth": {"attachment": [{"time": 0, "name": "sad"}]},
        "cheeks": {"color": [{"time": 0, "color": "#FFFFFF00"}]},
    },
}

data = {
    "name": "Zuno",
    "frame": {"x": -0.78, "y": -0.1, "width": 1.56, "height": 1.6},
    "baseSkin": "base",
    "bones": bones,
    "slots": slots,
    "skins": {k: v for k, v in skins.items()},
    "animations": {"idle": idle, "shoot": shoot, "gameover": gameover, "happy": happy},
    "defaultMix": 0.15,
    "mixes": [{"from": "idle", "to": "shoot", "duration": 0.05}, {"from": "shoot", "to": "idle", "duration": 0.2},
              {"from": "idle", "to": "gameover", "duration": 0.3}, {"from": "shoot", "to": "gameover", "duration": 0.3},
              {"from": "gameover", "to": "idle", "duration": 0.3}],
}

with open(OUT, "w") as f:
    json.dump(data, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(OUT))
