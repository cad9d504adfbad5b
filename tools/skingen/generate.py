#!/usr/bin/python3
"""Generates the shipped looks of the control panel: the two skins under
data/Skins (pictures, SkinSetting.ini, MainForm_Frame.rgn and the 3D
sub-folder), the language files under data/Languages, the program icon and
the uninstaller's icon.

The output is committed; the build never runs this script. Run it from
anywhere after changing it:  /usr/bin/python3 tools/skingen/generate.py
It needs Pillow (Debian: python3-pil).

Every place and size of the window lives in LAYOUT below, so the skins and
the language files agree on where each button and its caption sit. The
window is 800 x 500; pages fill the display area at (392, 104).
"""

import math
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "data")
SUPERSAMPLE = 3  # pictures are drawn at three times their size, then reduced
# Every skin picture is made twice: for 96-DPI screens and, as
# "<name>@2x.<ext>" beside it, for twice that density. While a picture is
# drawn, DENSITY is the density it is made for and SCALE the drawing's
# pixels per window pixel (at_density sets both).
DENSITY = 1
SCALE = SUPERSAMPLE

# ---------------------------------------------------------------- themes

# Every caption colour comes from the language files, which both skins
# share: captions are dark (slate, near-black when selected). So each skin
# puts a light surface under every caption: Graphite keeps its dark casing,
# card and display but has silver keys, label strips and name plates;
# Porcelain is light throughout. Pressed, on and selected keys glow amber.
#
#   casing, card, display   the window's body, the left card, the page area
#   key, down               released and pressed (on, selected) buttons
#   plate                   surfaces under captions that are not buttons:
#                           tab and status strips, name plates, value plates
#   ink, ink_soft           line drawing on the display (illustrations)
#   groove, knob            slider tracks and knobs
THEMES = {
    "Graphite": dict(
        casing_top=(38, 43, 52), casing_bottom=(24, 27, 33), casing_edge=(62, 70, 82),
        card=(17, 20, 26), card_edge=(48, 56, 68), display=(14, 17, 22), display_edge=(44, 52, 64),
        grid=(30, 36, 46),
        key_top=(226, 230, 236), key_bottom=(178, 186, 197), key_edge=(96, 106, 120),
        down_top=(255, 200, 104), down_bottom=(236, 150, 40), down_edge=(150, 96, 30), down_glow=(255, 232, 170),
        plate_top=(228, 232, 238), plate_bottom=(206, 212, 220), plate_edge=(96, 106, 120),
        glyph=(34, 40, 50), glyph_down=(60, 34, 0),
        accent=(255, 178, 62), accent_dim=(120, 86, 36),
        ink=(200, 206, 216), ink_soft=(150, 158, 170), tick=(150, 162, 180),
        groove=(8, 10, 13), groove_edge=(44, 52, 64),
        knob_top=(230, 234, 240), knob_bottom=(150, 158, 170), knob_edge=(70, 78, 90),
        speaker_fill=(36, 42, 52), speaker_ink=(200, 206, 216), bar=(90, 104, 124),
        band_plate=True, corner=14, radius=95, knob=(36, 20), track_top=184, track_length=120,
        mic_track_top=186, mic_track_length=130, header_glyph=(200, 210, 224)),
    "Porcelain": dict(
        casing_top=(240, 242, 246), casing_bottom=(212, 218, 226), casing_edge=(160, 168, 180),
        card=(250, 251, 253), card_edge=(192, 200, 211), display=(247, 249, 252), display_edge=(188, 197, 209),
        grid=(226, 231, 238),
        key_top=(255, 255, 255), key_bottom=(226, 231, 238), key_edge=(150, 161, 176),
        down_top=(255, 224, 160), down_bottom=(255, 196, 96), down_edge=(196, 128, 30), down_glow=(240, 160, 40),
        plate_top=(234, 238, 243), plate_bottom=(222, 227, 234), plate_edge=(180, 189, 201),
        glyph=(52, 60, 74), glyph_down=(80, 44, 0),
        accent=(240, 150, 30), accent_dim=(224, 176, 110),
        ink=(70, 80, 96), ink_soft=(140, 150, 164), tick=(112, 124, 140),
        groove=(216, 222, 230), groove_edge=(164, 174, 188),
        knob_top=(255, 255, 255), knob_bottom=(208, 214, 223), knob_edge=(110, 122, 138),
        speaker_fill=(255, 255, 255), speaker_ink=(60, 70, 86), bar=(150, 162, 180),
        band_plate=False, corner=26, radius=80, knob=(30, 22), track_top=186, track_length=116,
        mic_track_top=188, mic_track_length=126, header_glyph=(70, 78, 92)),
}

# ---------------------------------------------------------------- layout

# Places of the controls the pictures and captions share (window pixels).
PAGE = (392, 104, 376, 296)
BANDS = [470, 528, 586, 644, 702]  # centre x of the five band sliders
MENU = [(392, 58), (460, 58), (528, 58)]
EQ_BUTTONS = [(402, 112, 118, 26), (526, 112, 118, 26), (650, 112, 108, 26)]
PRESETS = [(402 + i * 90, 146, 86, 24) for i in range(4)]
EFFECTS = [(400 + i * 73, 112, 70, 26) for i in range(5)]
MIC_BUTTONS = [(402, 112, 176, 26), (586, 112, 172, 26)]
VIRTUAL_BUTTONS = [(402, 112, 86, 26), (494, 112, 86, 26), (586, 112, 86, 26), (678, 112, 80, 26)]
ROOM = (402, 146, 356, 246)
BAND_NAMES_TOP = 342  # the band captions' top
PARK = 800  # the 3D page has no tab in this layout: its pictures sit right of the window


WORDMARK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"  # Debian: fonts-dejavu-core


def mix(a, b, amount):
    """Colour a moved amount (0..1) towards colour b, opaque."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * amount)) for i in range(3)) + (255,)


def at_density(density, draw):
    """draw() with the pictures made for density (1 or 2)."""
    global DENSITY, SCALE
    DENSITY, SCALE = density, SUPERSAMPLE * density
    try:
        return draw()
    finally:
        DENSITY, SCALE = 1, SUPERSAMPLE


def ss(size):
    return (size[0] * SCALE, size[1] * SCALE)


def dense(size):
    """A size in window pixels as pixels of the picture being made."""
    return (size[0] * DENSITY, size[1] * DENSITY)


def finish(img, size):
    return img.resize(dense(size), Image.LANCZOS)


def vgradient(size, top, bottom):
    w, h = size
    img = Image.new("RGBA", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        d.line([(0, y), (w, y)], fill=c + (255,))
    return img


def rounded_mask(size, radius):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius=radius, fill=255)
    return mask


def panel(size, top, bottom, edge, radius, glow=None):
    """A rounded plate with a vertical gradient, a one-pixel edge and an
    optional coloured inner glow (for the on and selected states)."""
    big = ss(size)
    r = radius * SCALE
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    img.paste(vgradient(big, top, bottom), (0, 0), rounded_mask(big, r))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, big[0] - 1, big[1] - 1], radius=r, outline=edge + (255,), width=SCALE)
    if glow:
        d.rounded_rectangle([SCALE, SCALE, big[0] - 1 - SCALE, big[1] - 1 - SCALE], radius=max(1, r - SCALE),
                            outline=glow + (255,), width=SCALE * 2)
        d.line([(r, big[1] - 3 * SCALE), (big[0] - r, big[1] - 3 * SCALE)], fill=glow + (255,), width=SCALE)
    # a faint highlight along the top edge
    d.line([(r, 2 * SCALE), (big[0] - r, 2 * SCALE)], fill=(255, 255, 255, 40), width=SCALE)
    return finish(img, size)


def save(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


# ---------------------------------------------------------------- pictures

def button_pair(t, size):
    up = panel(size, t["key_top"], t["key_bottom"], t["key_edge"], 6)
    down = panel(size, t["down_top"], t["down_bottom"], t["down_edge"], 6, glow=t["down_glow"])
    return up, down


def icon(t, size, kind, pressed):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    fill = (t["down_bottom"] if pressed else t["key_top"]) + (255,)
    d.ellipse([SCALE, SCALE, big[0] - SCALE, big[1] - SCALE], fill=fill,
              outline=(t["down_edge"] if pressed else t["key_edge"]) + (255,), width=SCALE)
    c = t["glyph_down"] if pressed else t["glyph"]
    m = big[0] * 0.32
    if kind == "close":
        d.line([(m, m), (big[0] - m, big[1] - m)], fill=c + (255,), width=3 * SCALE)
        d.line([(big[0] - m, m), (m, big[1] - m)], fill=c + (255,), width=3 * SCALE)
    else:
        d.line([(m, big[1] / 2), (big[0] - m, big[1] / 2)], fill=c + (255,), width=3 * SCALE)
    return finish(img, size)


def logo(size, accent, ring=(60, 70, 86), k=1):
    """The program's logo: a sound wave through a ring; its strokes k times
    their usual width."""
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    w, h = big
    edge = 2 * SCALE * k
    d.ellipse([edge, edge, w - edge, h - edge], fill=(22, 26, 33, 255), outline=ring + (255,),
              width=max(1, round(2 * SCALE * k)))
    # a sound wave through the ring
    pts = []
    for i in range(101):
        x = w * 0.18 + w * 0.64 * i / 100
        env = math.sin(math.pi * i / 100)
        y = h / 2 + math.sin(i / 100 * 4 * math.pi) * h * 0.22 * env
        pts.append((x, y))
    d.line(pts, fill=accent + (255,), width=max(1, round(3 * SCALE * k)), joint="curve")
    return finish(img, size)


def uninstall_logo(size, accent, k=1):
    """The program's logo with a red cross badge in its lower right corner:
    the uninstaller's icon and its shortcut."""
    img = logo(size, accent, k=k)
    big = ss(size)
    badge = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(badge)
    w, h = big
    r = w * 0.22
    cx, cy = w - r - SCALE * k, h - r - SCALE * k
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(206, 52, 52, 255), outline=(255, 255, 255, 255),
              width=max(1, round(SCALE * k)))
    m = r * 0.45
    d.line([(cx - m, cy - m), (cx + m, cy + m)], fill=(255, 255, 255, 255), width=max(1, round(2 * SCALE * k)))
    d.line([(cx + m, cy - m), (cx - m, cy + m)], fill=(255, 255, 255, 255), width=max(1, round(2 * SCALE * k)))
    img.alpha_composite(finish(badge, size))
    return img


# The icon files' sizes: the small icons of the window and the tray at 100
# to 150 % (16, 24), large icons and Explorer's views (32, 48, 64), and
# Explorer's largest view (256). The sizes up to 64 are reductions of the
# 64-pixel drawing; 256 is drawn at its size.
ICON_SIZES = [16, 24, 32, 48, 64, 256]


def save_icon(draw, path):
    """An icon file of ICON_SIZES; draw(size, k) draws one image with its
    strokes k times as wide."""
    reference = draw((64, 64), 1)
    images = [draw((256, 256), 4)] + [finish(reference, (n, n)) for n in ICON_SIZES if n < 64] + [reference]
    images[0].save(path, sizes=[(n, n) for n in ICON_SIZES], append_images=images[1:])


def led(t, size, on):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, big[0] - 1, big[1] - 1], radius=big[1] // 2, fill=t["key_top"] + (255,),
                        outline=t["key_edge"] + (255,), width=SCALE)
    cx, cy, r = big[1] // 2 + 4 * SCALE, big[1] // 2, big[1] // 2 - 6 * SCALE
    if on:
        glow = Image.new("RGBA", big, (0, 0, 0, 0))
        ImageDraw.Draw(glow).ellipse([cx - 2 * r, cy - 2 * r, cx + 2 * r, cy + 2 * r], fill=(90, 230, 130, 120))
        img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(3 * SCALE)))
        d = ImageDraw.Draw(img)
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(110, 240, 150, 255))
    else:
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(50, 62, 56, 255), outline=(80, 92, 86, 255), width=SCALE)
    # three bars: "light"
    for i in range(3):
        x = big[0] * 0.5 + i * 7 * SCALE
        col = (40, 190, 90, 255) if on else t["ink_soft"] + (255,)
        d.rounded_rectangle([x, big[1] * 0.35, x + 4 * SCALE, big[1] * 0.65], radius=SCALE, fill=col)
    return finish(img, size)


def display(t, size, grid=True):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    base = vgradient(big, tuple(min(255, c + 6) for c in t["display"]), t["display"])
    img.paste(base, (0, 0), rounded_mask(big, 10 * SCALE))
    d = ImageDraw.Draw(img)
    if grid:
        for y in range(0, big[1], 12 * SCALE):
            d.line([(6 * SCALE, y), (big[0] - 6 * SCALE, y)], fill=mix(t["display"], t["grid"], 0.45),
                   width=DENSITY)
    d.rounded_rectangle([0, 0, big[0] - 1, big[1] - 1], radius=10 * SCALE, outline=t["display_edge"] + (255,),
                        width=SCALE)
    return finish(img, size)


def eq_page(t):
    """The page display; on a dark display, a plate under the band names."""
    px, py, pw, ph = PAGE
    img = display(t, (pw, ph))
    if t["band_plate"]:
        plate_img = plate(t, (BANDS[-1] - BANDS[0] + 60, 20))
        img.alpha_composite(plate_img, dense((BANDS[0] - 30 - px, BAND_NAMES_TOP - 2 - py)))
    return img


def separator(t, size):
    img = Image.new("RGBA", dense(size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    k = DENSITY
    d.rectangle([k, 2 * k, 2 * k - 1, (size[1] - 2) * k - 1], fill=t["key_edge"] + (160,))
    return img


def scale_picture(t, size, ticks=13):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for i in range(ticks):
        y = 2 * SCALE + (big[1] - 4 * SCALE) * i / (ticks - 1)
        major = i % 3 == 0
        x0 = big[0] * (0.2 if major else 0.5)
        col = t["accent"] if i == ticks // 2 else t["tick"]
        d.line([(x0, y), (big[0] - 2 * SCALE, y)], fill=col + (255,), width=(2 if major else 1) * SCALE)
    return finish(img, size)


def track(t, size):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    w = big[0]
    d.rounded_rectangle([w * 0.3, 0, w * 0.7, big[1] - 1], radius=w * 0.2, fill=t["groove"] + (255,),
                        outline=t["groove_edge"] + (255,), width=SCALE)
    d.line([(w / 2, 4 * SCALE), (w / 2, big[1] - 4 * SCALE)], fill=t["accent_dim"] + (255,), width=SCALE)
    return finish(img, size)


def knob(t, size, round_knob):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    shadow = Image.new("RGBA", big, (0, 0, 0, 0))
    sd = ImageDraw.Draw(shadow)
    r = big[1] // 2 if round_knob else 4 * SCALE
    sd.rounded_rectangle([2 * SCALE, 3 * SCALE, big[0] - 2 * SCALE, big[1] - SCALE], radius=r, fill=(0, 0, 0, 140))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(SCALE)))
    body = vgradient(big, t["knob_top"], t["knob_bottom"])
    m = Image.new("L", big, 0)
    ImageDraw.Draw(m).rounded_rectangle([SCALE, SCALE, big[0] - 2 * SCALE, big[1] - 3 * SCALE], radius=r, fill=255)
    img.paste(body, (0, 0), m)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([SCALE, SCALE, big[0] - 2 * SCALE, big[1] - 3 * SCALE], radius=r,
                        outline=t["knob_edge"] + (255,), width=SCALE)
    y = (big[1] - 2 * SCALE) / 2
    d.line([(5 * SCALE, y), (big[0] - 6 * SCALE, y)], fill=t["accent"] + (255,), width=2 * SCALE)
    return finish(img, size)


def plate(t, size):
    """A surface a caption sits on."""
    return panel(size, t["plate_top"], t["plate_bottom"], t["plate_edge"], 5)


def display_window(t, size):
    """A small display window (the 3D coupling pictures)."""
    return panel(size, t["display"], t["display"], t["display_edge"], 5)


def progress_bar(size):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x in range(big[0]):
        f = x / big[0]
        if f < 0.6:
            c = (80, 220, 120)
        elif f < 0.85:
            c = (255, 190, 60)
        else:
            c = (240, 80, 70)
        if (x // (4 * SCALE)) % 1 == 0:
            d.line([(x, SCALE), (x, big[1] - SCALE)], fill=c + (255,))
    for x in range(0, big[0], 4 * SCALE):
        d.line([(x, 0), (x, big[1])], fill=(0, 0, 0, 255), width=SCALE)
    return finish(img, size)


def microphone(t, size):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    w, h = big
    cx = w / 2
    # two rings round the capsule, inside the picture
    for r, a in ((0.41, 40), (0.34, 70)):
        d.ellipse([cx - w * r, h * 0.43 - w * r, cx + w * r, h * 0.43 + w * r], outline=t["accent"] + (a,),
                  width=2 * SCALE)
    ink = t["ink"] + (255,)
    d.rounded_rectangle([cx - w * 0.13, h * 0.12, cx + w * 0.13, h * 0.58], radius=w * 0.13, fill=ink,
                        outline=t["ink_soft"] + (255,), width=2 * SCALE)
    for i in range(6):
        y = h * 0.2 + i * h * 0.055
        d.line([(cx - w * 0.09, y), (cx + w * 0.09, y)], fill=t["ink_soft"] + (255,), width=SCALE)
    d.arc([cx - w * 0.21, h * 0.3, cx + w * 0.21, h * 0.68], 0, 180, fill=ink, width=3 * SCALE)
    d.line([(cx, h * 0.68), (cx, h * 0.82)], fill=ink, width=3 * SCALE)
    d.line([(cx - w * 0.12, h * 0.84), (cx + w * 0.12, h * 0.84)], fill=ink, width=4 * SCALE)
    return finish(img, size)


def room(t, size, radius):
    big = ss(size)
    img = display(t, (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE), grid=False)
    d = ImageDraw.Draw(img)
    w, h = big
    # floor plan: walls, a couch and the listening circle
    d.rectangle([8 * SCALE, 8 * SCALE, w - 8 * SCALE, h - 8 * SCALE], outline=t["display_edge"] + (255,),
                width=SCALE)
    for i in range(1, 8):
        x = w * i / 8
        d.line([(x, 8 * SCALE), (x, h - 8 * SCALE)], fill=t["grid"] + (120,), width=DENSITY)
    cx, cy, r = w / 2, h / 2, radius * SCALE + 12 * SCALE
    for k, a in ((1.0, 160), (0.66, 70), (0.33, 50)):
        d.ellipse([cx - r * k, cy - r * k, cx + r * k, cy + r * k], outline=t["accent"] + (a,), width=SCALE)
    d.line([(cx - r, cy), (cx + r, cy)], fill=t["grid"] + (200,), width=SCALE)
    d.line([(cx, cy - r), (cx, cy + r)], fill=t["grid"] + (200,), width=SCALE)
    # the listener's head
    d.ellipse([cx - 9 * SCALE, cy - 9 * SCALE, cx + 9 * SCALE, cy + 9 * SCALE], fill=t["ink"] + (255,))
    d.polygon([(cx, cy - 16 * SCALE), (cx - 5 * SCALE, cy - 9 * SCALE), (cx + 5 * SCALE, cy - 9 * SCALE)],
              fill=t["ink"] + (255,))
    return finish(img, size)


def speaker(t, size, sub):
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    w, h = big
    ink = t["speaker_ink"] + (255,)
    d.rounded_rectangle([SCALE, SCALE, w - SCALE, h - SCALE], radius=5 * SCALE, fill=t["speaker_fill"] + (255,),
                        outline=t["accent"] + (255,), width=SCALE * 2)
    if sub:
        d.ellipse([w * 0.2, h * 0.2, w * 0.8, h * 0.8], outline=ink, width=2 * SCALE)
        d.ellipse([w * 0.4, h * 0.4, w * 0.6, h * 0.6], fill=ink)
    else:
        d.ellipse([w * 0.32, h * 0.14, w * 0.68, h * 0.44], outline=ink, width=2 * SCALE)
        d.ellipse([w * 0.22, h * 0.46, w * 0.78, h * 0.9], outline=ink, width=2 * SCALE)
    return finish(img, size)


def effect_scene(t, size, kind):
    """Stylised illustrations of the room effects."""
    big = ss(size)
    img = display(t, (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE), grid=False)
    d = ImageDraw.Draw(img)
    w, h = big
    line = t["ink"] + (255,)
    acc = t["accent"] + (255,)
    floor = h * 0.78
    d.line([(w * 0.06, floor), (w * 0.94, floor)], fill=t["display_edge"] + (255,), width=2 * SCALE)
    if kind == "none":
        # a flat response line
        d.line([(w * 0.12, h * 0.5), (w * 0.88, h * 0.5)], fill=acc, width=3 * SCALE)
        for x in (0.12, 0.88):
            d.ellipse([w * x - 5 * SCALE, h * 0.5 - 5 * SCALE, w * x + 5 * SCALE, h * 0.5 + 5 * SCALE], fill=acc)
    elif kind == "theater":
        d.rectangle([w * 0.18, h * 0.14, w * 0.82, h * 0.5], outline=line, width=2 * SCALE)
        d.rectangle([w * 0.2, h * 0.16, w * 0.8, h * 0.48], fill=t["accent_dim"] + (255,))
        for row, y in enumerate((0.6, 0.7)):
            for i in range(7 - row):
                x = w * (0.22 + row * 0.04 + i * 0.09)
                d.rounded_rectangle([x, h * y, x + w * 0.06, h * y + h * 0.06], radius=2 * SCALE, fill=line)
    elif kind == "bathroom":
        for i in range(9):
            x = w * (0.1 + i * 0.1)
            d.line([(x, h * 0.12), (x, floor)], fill=t["grid"] + (255,), width=SCALE)
        for j in range(6):
            y = h * (0.12 + j * 0.11)
            d.line([(w * 0.1, y), (w * 0.9, y)], fill=t["grid"] + (255,), width=SCALE)
        d.rounded_rectangle([w * 0.22, h * 0.55, w * 0.78, floor], radius=18 * SCALE, fill=line)
        d.rounded_rectangle([w * 0.26, h * 0.58, w * 0.74, h * 0.66], radius=6 * SCALE, fill=acc)
    elif kind == "living":
        d.rounded_rectangle([w * 0.2, h * 0.5, w * 0.8, floor - 4 * SCALE], radius=10 * SCALE, fill=line)
        d.rounded_rectangle([w * 0.24, h * 0.4, w * 0.76, h * 0.56], radius=10 * SCALE, fill=t["ink_soft"] + (255,))
        d.rectangle([w * 0.08, h * 0.3, w * 0.14, floor], fill=t["ink_soft"] + (255,))
        d.ellipse([w * 0.05, h * 0.18, w * 0.17, h * 0.32], fill=acc)
        d.rectangle([w * 0.86, h * 0.2, w * 0.93, floor], outline=line, width=2 * SCALE)
    else:  # stone gallery: arches
        for i in range(4):
            x0 = w * (0.1 + i * 0.205)
            x1 = x0 + w * 0.17
            d.rectangle([x0, h * 0.38, x1, floor], outline=line, width=2 * SCALE)
            d.pieslice([x0, h * 0.2, x1, h * 0.56], 180, 360, outline=line, width=2 * SCALE)
            d.rectangle([x0 + 2 * SCALE, h * 0.4, x1 - 2 * SCALE, floor - 2 * SCALE], fill=mix(t["display"], t["ink"], 0.12))
        for i in range(6):
            r = (i + 1) * 16 * SCALE
            d.arc([w / 2 - r, h * 0.55 - r, w / 2 + r, h * 0.55 + r], 200, 340, fill=t["accent"] + (200 - i * 30,),
                  width=SCALE)
    return finish(img, size)


def coupling(t, size, mode):
    """Two sliders: independent, moving together, or mirrored."""
    big = ss(size)
    img = display_window(t, size).resize(big)
    d = ImageDraw.Draw(img)
    w, h = big
    xs = (w * 0.28, w * 0.72)
    for x in xs:
        d.line([(x, h * 0.15), (x, h * 0.85)], fill=t["ink_soft"] + (255,), width=2 * SCALE)
    ys = {"indep": (0.3, 0.65), "dep": (0.35, 0.35), "inv": (0.3, 0.7)}[mode]
    for x, y in zip(xs, ys):
        d.rounded_rectangle([x - 7 * SCALE, h * y - 3 * SCALE, x + 7 * SCALE, h * y + 3 * SCALE], radius=SCALE,
                            fill=t["accent"] + (255,))
    if mode == "dep":
        d.line([(xs[0] + 8 * SCALE, h * 0.35), (xs[1] - 8 * SCALE, h * 0.35)], fill=t["ink"] + (255,),
               width=SCALE)
    elif mode == "inv":
        d.line([(xs[0] + 8 * SCALE, h * 0.3), (xs[1] - 8 * SCALE, h * 0.7)], fill=t["ink"] + (255,), width=SCALE)
        d.line([(xs[0] + 8 * SCALE, h * 0.7), (xs[1] - 8 * SCALE, h * 0.3)], fill=t["ink"] + (120,), width=SCALE)
    return finish(img, size)


def background(t, corner):
    size = (800, 500)
    big = ss(size)
    img = Image.new("RGBA", big, (0, 0, 0, 0))
    img.paste(vgradient(big, t["casing_top"], t["casing_bottom"]), (0, 0), rounded_mask(big, corner * SCALE))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, big[0] - 1, big[1] - 1], radius=corner * SCALE, outline=t["casing_edge"] + (255,),
                        width=SCALE)
    S = SCALE
    # header rule and the word mark
    d.line([(24 * S, 100 * S), (776 * S, 100 * S)], fill=mix(t["casing_bottom"], t["casing_edge"], 0.7), width=S)
    font = ImageFont.truetype(WORDMARK_FONT, 20 * S)
    x = 36 * S
    for letter in "AURIVO":
        d.text((x, 60 * S), letter, font=font, fill=t["header_glyph"] + (255,))
        x += d.textlength(letter, font=font) + 5 * S
    for i in range(4):
        d.ellipse([x + (4 + i * 9) * S, 70 * S, x + (8 + i * 9) * S, 74 * S],
                  fill=mix(t["casing_top"], t["accent"], 1.0 - i * 0.25))
    def strip(box, radius):
        """A plate the captions sit on."""
        x0, y0, x1, y1 = (v * S for v in box)
        d.rounded_rectangle([x0, y0, x1, y1], radius=radius * S, fill=t["plate_bottom"] + (255,),
                            outline=t["plate_edge"] + (255,), width=S)
        d.line([(x0 + radius * S, y0 + 2 * S), (x1 - radius * S, y0 + 2 * S)], fill=t["plate_top"] + (255,),
               width=S)

    # the left card: a name plate with the logo and the company name, one
    # under "FEATURES", and a spectrum
    d.rounded_rectangle([32 * S, 110 * S, 368 * S, 400 * S], radius=12 * S, fill=t["card"] + (255,),
                        outline=t["card_edge"] + (255,), width=S)
    strip((44, 120, 356, 184), 8)
    strip((44, 194, 356, 244), 8)
    for i in range(24):
        x = 58 + i * 12
        v = 0.5 + 0.45 * math.sin(i * 0.55) * math.cos(i * 0.17)
        hgt = 16 + v * 44
        col = t["accent"] if i % 6 == 3 else t["bar"]
        d.rounded_rectangle([x * S, (384 - hgt) * S, (x + 7) * S, 384 * S], radius=2 * S, fill=col + (255,))
    # the page display frame, the tab strip and the status strip
    px, py, pw, ph = PAGE
    d.rounded_rectangle([(px - 4) * S, (py - 4) * S, (px + pw + 4) * S, (py + ph + 4) * S], radius=12 * S,
                        fill=t["card"] + (255,), outline=t["card_edge"] + (255,), width=S)
    strip((392, 410, 684, 436), 8)
    strip((392, 444, 776, 472), 8)
    return finish(img, size)


# ---------------------------------------------------------------- region

def rounded_region(width, height, radius):
    """RGNDATA of a rounded rectangle: one rectangle per run of rows with
    the same span, as the Windows region functions store it."""
    spans = []
    for y in range(height):
        dy = 0
        if y < radius:
            dy = radius - y - 0.5
        elif y >= height - radius:
            dy = y - (height - radius) + 0.5
        inset = 0 if dy == 0 else int(math.ceil(radius - math.sqrt(max(0.0, radius * radius - dy * dy)) - 0.5))
        spans.append((inset, width - inset))
    rects = []
    y = 0
    while y < height:
        y2 = y
        while y2 + 1 < height and spans[y2 + 1] == spans[y]:
            y2 += 1
        rects.append((spans[y][0], y, spans[y][1], y2 + 1))
        y = y2 + 1
    header = struct.pack("<8i", 32, 1, len(rects), 16 * len(rects), 0, 0, width, height)
    return header + b"".join(struct.pack("<4i", *r) for r in rects)


# ---------------------------------------------------------------- one skin

def skin_pictures(name, t):
    """Every picture of a skin, by its path in the skin folder, made for
    the density at_density set."""
    files = {}

    def put(file, img):
        files[file] = img

    corner = t["corner"]
    put("back.png", background(t, corner))
    for kind in ("close", "minimize"):
        put(kind + "_up.png", icon(t, (27, 27), kind, False))
        put(kind + "_down.png", icon(t, (27, 27), kind, True))
    put("device.png", plate(t, (104, 24)))
    up, down = button_pair(t, (64, 28))
    put("menu_up.png", up)
    put("menu_down.png", down)
    put("logo.png", logo((49, 49), t["accent"]))
    put("led_off.png", led(t, (60, 26), False))
    put("led_on.png", led(t, (60, 26), True))
    put("page.png", display(t, PAGE[2:]))
    put("page_eq.png", eq_page(t))
    for w, h in {(118, 26), (108, 26), (86, 24), (70, 26), (176, 26), (172, 26), (86, 26), (80, 26)}:
        up, down = button_pair(t, (w, h))
        put("button_%dx%d_up.png" % (w, h), up)
        put("button_%dx%d_down.png" % (w, h), down)
    put("line.png", separator(t, (3, 22)))
    put("eq_scale.png", scale_picture(t, (30, 150)))
    kw, kh = t["knob"]
    put("track.png", track(t, (kw, t["track_length"] + kh)))
    put("knob.png", knob(t, (kw, kh), name == "Porcelain"))
    put("mic_track.png", track(t, (kw, t["mic_track_length"] + kh)))
    put("plate_116x47.png", plate(t, (116, 47)))
    put("plate_87x38.png", plate(t, (87, 38)))
    put("d3_scale.png", scale_picture(t, (20, 140), ticks=16))
    put("d3_track.png", track(t, (kw, 120 + kh)))
    put("coupling_indep.png", coupling(t, (58, 52), "indep"))
    for kind in ("none", "theater", "bathroom", "living", "gallery"):
        put("effect_%s.png" % kind, effect_scene(t, (360, 246), kind))
    put("mic.png", microphone(t, (200, 200)))
    put("level.png", progress_bar((200, 14)))
    put("plate_110x28.png", plate(t, (110, 28)))
    put("mic_scale.png", scale_picture(t, (30, 150), ticks=11))
    put("plate_40x22.png", plate(t, (40, 22)))
    put("room.png", room(t, ROOM[2:], t["radius"]))
    put("speaker.png", speaker(t, (24, 24), False))
    put("subwoofer.png", speaker(t, (24, 24), True))
    for mode in ("indep", "dep", "inv"):
        put("3D/coupling_%s.png" % mode, coupling(t, (58, 52), mode))
    return files


def double_density_name(file):
    """"knob.png" -> "knob@2x.png": where a skin keeps the picture made for
    twice the density."""
    stem, extension = os.path.splitext(file)
    return stem + "@2x" + extension


def build_skin(name, t):
    folder = os.path.join(DATA, "Skins", name)
    pictures = skin_pictures(name, t)
    doubles = at_density(2, lambda: skin_pictures(name, t))
    for file, img in pictures.items():
        double = doubles[file]
        if double.size != (2 * img.size[0], 2 * img.size[1]):
            sys.exit("%s/%s: the double-density picture is %dx%d, not twice %dx%d" %
                     (name, file, double.size[0], double.size[1], img.size[0], img.size[1]))
        save(img, os.path.join(folder, file))
        save(double, os.path.join(folder, double_density_name(file)))
    corner = t["corner"]
    kw, kh = t["knob"]
    with open(os.path.join(folder, "MainForm_Frame.rgn"), "wb") as out:
        out.write(rounded_region(800, 500, corner))

    # ------------------------------------------------------ SkinSetting.ini
    px, py, pw, ph = PAGE
    track_top = t["track_top"]
    knob_x = lambda cx: cx - kw // 2
    lines = []

    def section(title, page_comment):
        lines.append("")
        lines.append("; " + page_comment)
        lines.append("[%s]" % title)

    def key(k, value):
        lines.append("%s=%s" % (k, value))

    def box(x, y, w, h):
        return "%d,%d,%d,%d" % (x, y, w, h)

    section("Main", "Shown on every page. Values: file, left, top, width, height[, page]")
    key("MainFormImage", "back.png,0,0,800,500")
    key("CloseImageUp", "close_up.png,745,58,27,27")
    key("CloseImageDown", "close_down.png,745,58,27,27")
    key("MinimizeImageUp", "minimize_up.png,712,58,27,27")
    key("MinimizeImageDown", "minimize_down.png,712,58,27,27")
    key("DeviceActiveImage", "device.png,600,60,104,24")
    for i, (x, y) in enumerate(MENU, 1):
        key("Menu%dImageUp" % i, "menu_up.png," + box(x, y, 64, 28))
        key("Menu%dImageDown" % i, "menu_down.png," + box(x, y, 64, 28))
    key("LogoImage", "logo.png,56,128,49,49")
    key("LedImageUp", "led_off.png,700,410,60,26")
    key("LedImageDown", "led_on.png,700,410,60,26")
    key("BackNotebook", box(*PAGE))

    section("EQ", "The equaliser page")
    key("Back_EQImage", "page_eq.png," + box(*PAGE))
    names = ["EQEQEN", "EQ3DEN", "EQReset"]
    for n, b in zip(names, EQ_BUTTONS):
        f = "button_%dx%d" % (b[2], b[3])
        key(n + "ImageUp", "%s_up.png,%s" % (f, box(*b)))
        key(n + "ImageDown", "%s_down.png,%s" % (f, box(*b)))
    for i, b in enumerate(PRESETS, 1):
        key("EQS%dImageUp" % i, "button_86x24_up.png," + box(*b))
        key("EQS%dImageDown" % i, "button_86x24_down.png," + box(*b))
    for i, (x, y) in enumerate([(522, 114), (646, 114), (490, 147), (580, 147), (670, 147)], 1):
        key("EQButtonLineImage%d" % i, "line.png,%d,%d,3,22" % (x, y))
    key("EQGraduationImage", "eq_scale.png,%d,%d,30,150" % (414, track_top - 4 + kh // 2))
    for band, cx in zip(("60Hz", "300Hz", "1200Hz", "3600Hz", "12000Hz"), BANDS):
        key("EQ%sBarImage" % band, "track.png,%d,%d,%d,%d" % (knob_x(cx), track_top, kw, t["track_length"] + kh))
    for band, cx in zip(("60Hz", "300Hz", "1200Hz", "3600Hz", "12000Hz"), BANDS):
        key("EQ%sSliderImage" % band, "knob.png,%d,%d,%d,%d" % (knob_x(cx), track_top + t["track_length"] // 2, kw, kh))
    key("EQSlider", "%d,%d" % (track_top, t["track_length"]))

    section("3D", "The 3D page has no tab in this window layout; its pictures are parked right of the window")
    o = PARK
    key("Back_3DImage", "page.png," + box(px + o, py, pw, ph))
    for n, b in zip(("D33DEN", "D3FBM", "D3Reset"), EQ_BUTTONS):
        f = "button_%dx%d" % (b[2], b[3])
        key(n + "ImageUp", "%s_up.png,%s" % (f, box(b[0] + o, b[1], b[2], b[3])))
        key(n + "ImageDown", "%s_down.png,%s" % (f, box(b[0] + o, b[1], b[2], b[3])))
    key("D3LChannelImage", "plate_116x47.png," + box(402 + o, 146, 116, 47))
    key("D3RChannelImage", "plate_116x47.png," + box(642 + o, 146, 116, 47))
    key("D3ConnectionImage", "plate_87x38.png," + box(537 + o, 150, 87, 38))
    key("D3AlphaIndepImage", "coupling_indep.png," + box(551 + o, 210, 58, 52))
    key("D3AlphaDepImage", "coupling_dep.png")
    key("D3AlphaInvImage", "coupling_inv.png")
    key("D3BetaIndepImage", "coupling_indep.png," + box(551 + o, 280, 58, 52))
    key("D3BetaDepImage", "coupling_dep.png")
    key("D3BetaInvImage", "coupling_inv.png")
    key("D3ButtonLineImage1", "line.png,%d,114,3,22" % (522 + o))
    key("D3ButtonLineImage2", "line.png,%d,114,3,22" % (646 + o))
    d3x = {"LBeta": 420, "LAlpha": 480, "RAlpha": 680, "RBeta": 740}
    # The program moves the 3D knobs on a fixed track, Top 105 to 225; they
    # start at the places of the codec's default values (alpha 10, beta 3).
    d3_top = {"LAlpha": 145, "RAlpha": 145, "LBeta": 201, "RBeta": 201}
    for n in ("LAlpha", "LBeta", "RAlpha", "RBeta"):
        key("D3%sGraduationImage" % n, "d3_scale.png,%d,110,20,140" % (d3x[n] - 30 + o))
    for n in ("LAlpha", "LBeta", "RAlpha", "RBeta"):
        key("D3%sBarImage" % n, "d3_track.png,%d,105,%d,%d" % (d3x[n] - kw // 2 + o, kw, 120 + kh))
    for n in ("LAlpha", "LBeta", "RAlpha", "RBeta"):
        key("D3%sSliderImage" % n, "knob.png,%d,%d,%d,%d" % (d3x[n] - kw // 2 + o, d3_top[n], kw, kh))

    section("Effect", "The room effect page")
    key("Back_EffectImage", "page.png," + box(*PAGE))
    for n, b in zip(("Non", "Theater", "Bathroom", "Livingroom", "StoneGallery"), EFFECTS):
        key("EffectButton%sImageUp" % n, "button_70x26_up.png," + box(*b))
        key("EffectButton%sImageDown" % n, "button_70x26_down.png," + box(*b))
    for i in range(4):
        key("EffectButtonLineImage%d" % (i + 1), "line.png,%d,114,3,22" % (470 + i * 73))
    for n, f in zip(("Non", "Theater", "Bathroom", "Livingroom", "StoneGallery"),
                    ("none", "theater", "bathroom", "living", "gallery")):
        key("EffectPic%sImage" % n, "effect_%s.png,%s" % (f, box(400, 146, 360, 246)))
    key("EffectPanel", box(*PAGE))

    section("Mic", "The microphone page")
    key("Back_MicImage", "page.png," + box(*PAGE))
    for n, b in zip(("MicBoost", "MicMute"), MIC_BUTTONS):
        f = "button_%dx%d" % (b[2], b[3])
        key(n + "ImageUp", "%s_up.png,%s" % (f, box(*b)))
        key(n + "ImageDown", "%s_down.png,%s" % (f, box(*b)))
    key("MicButtonLineImage", "line.png,580,114,3,22")
    key("MicPicImage", "mic.png,410,148,200,200")
    key("MicProgressImage", "level.png,410,362,200,14")
    key("MicGainImage", "plate_110x28.png,634,148,110,28")
    mt, ml = t["mic_track_top"], t["mic_track_length"]
    key("MicGraduationImage", "mic_scale.png,%d,%d,30,%d" % (640, mt + kh // 2 - 4, ml + 8))
    key("MicBarImage", "mic_track.png,%d,%d,%d,%d" % (700 - kw // 2, mt, kw, ml + kh))
    key("MicSliderImage", "knob.png,%d,%d,%d,%d" % (700 - kw // 2, mt + ml // 2, kw, kh))
    key("MicValueImage", "plate_40x22.png,680,354,40,22")
    key("MicPanel", box(*PAGE))
    key("MicSlider", "%d,%d" % (mt, ml))
    key("MicProgressLength", "200")

    section("Virtual7ch1", "The virtual 7.1 page")
    key("Back_Virtual7p1Image", "page.png," + box(*PAGE))
    for n, b in zip(("VirtualEnableImageUp/VirtualEnableImageDown", "VirtualClockwiseUpImage/VirtualClockwiseDownImage",
                     "VirtualCounterclockwiseUpImage/VirtualCounterclockwiseDownImage",
                     "VirtualResetUpImage/VirtualResetDownImage"), VIRTUAL_BUTTONS):
        upkey, downkey = n.split("/")
        f = "button_%dx%d" % (b[2], b[3])
        key(upkey, "%s_up.png,%s" % (f, box(*b)))
        key(downkey, "%s_down.png,%s" % (f, box(*b)))
    key("VirtualPicImage", "room.png," + box(*ROOM))
    cx, cy, r = ROOM[0] + ROOM[2] // 2, ROOM[1] + ROOM[3] // 2, t["radius"]
    angles = {"C": 0, "L": -30, "LS": -100, "LB": -150, "RB": 150, "RS": 100, "R": 30, "SUB": 180}
    for n in ("C", "L", "LS", "LB", "RB", "RS", "R", "SUB"):
        a = math.radians(angles[n])
        dist = r * (0.45 if n == "SUB" else 1.0)
        x = int(round(cx + dist * math.sin(a))) - 12
        y = int(round(cy - dist * math.cos(a))) - 12
        key("Virtual%sImage" % n, "%s,%d,%d,24,24" % ("subwoofer.png" if n == "SUB" else "speaker.png", x, y))
    key("VirtualPanel", box(*PAGE))
    key("VirtualCenter", "%d,%d,%d" % (cx, cy, r))

    section("About", "The About window")
    key("LogoImage", "logo.png,16,20,49,49")

    header = ["; %s: the %s look of the Aurivo control panel." % (name, "dark" if name == "Graphite" else "light"),
              "; Generated by tools/skingen/generate.py; edit the generator, not this file."]
    with open(os.path.join(folder, "SkinSetting.ini"), "w", newline="\r\n") as out:
        out.write("\n".join(header + lines) + "\n")


# ---------------------------------------------------------------- languages

# Caption places: (left, top, width, height) per key, shared by all
# languages. Auto-sized labels (tabs, band names) give only their corner.
def caption_places():
    p = {}
    for i, (x, y) in enumerate(MENU, 1):
        p["LabelMenu%d" % i] = (x, y + 6, 64, 16)
    p["LabelPageEQ"] = (404, 416)
    p["LabelPage3D"] = (404, 416)
    # Captions on buttons and plates are 16 pixels high: a line of the
    # Chinese font is 15.
    p["LabelActive"] = (604, 65, 96, 16)
    p["LabelUnactive"] = (604, 65, 96, 16)
    p["LabelSync"] = (400, 453, 78, 14)
    p["LabelSetting"] = (560, 451, 160, 16)
    p["LabelSX"] = (722, 451, 48, 16)
    p["LabelFeatures"] = (56, 200, 290, 38)
    p["LabelCompanyName"] = (116, 138, 230, 30)
    for k, b in zip(("LabelEQEnable", "LableEQ3DEnable", "LabelEQReset"), EQ_BUTTONS):
        p[k] = (b[0], b[1] + 5, b[2], 16)
    for i, b in enumerate(PRESETS, 1):
        p["LabelEQS%d" % i] = (b[0], b[1] + 4, b[2], 16)
    # The band names are left-aligned labels: each starts half its width
    # (as the bold caption font about draws it) left of its slider.
    band_font = ImageFont.truetype(WORDMARK_FONT, 11)
    for k, cx in zip(("LabelEQ60Hz", "LabelEQ300Hz", "LabelEQ1200Hz", "LabelEQ3600Hz", "LabelEQ12000Hz"), BANDS):
        width = int(round(band_font.getlength(COMMON[k])))
        p[k] = (cx - width // 2, BAND_NAMES_TOP, 56, 16)
    for k, b in zip(("Label3DEnable", "Label3DFBM", "Label3DReset"), EQ_BUTTONS):
        p[k] = (b[0] + PARK, b[1] + 5, b[2], 16)
    p["Label3DLeftChannel"] = (402 + PARK, 162, 116, 16)
    p["Label3DRightChannel"] = (642 + PARK, 162, 116, 16)
    p["Label3DConnection"] = (537 + PARK, 162, 87, 16)
    for k, b in zip(("LabelEffectNothing", "LabelEffectTheater", "LabelEffectBathroom", "LabelEffectLivingroom",
                     "LabelEffectStoneGallery"), EFFECTS):
        p[k] = (b[0], b[1] + 6, b[2], 16)
    for k, b in zip(("LabelMicBoost", "LabelMicMute"), MIC_BUTTONS):
        p[k] = (b[0], b[1] + 5, b[2], 16)
    p["LabelMicGain"] = (638, 154, 102, 16)
    p["LabelMicValue"] = (682, 358, 36, 16)
    for k, b in zip(("Label7ch1Enable", "LabelVirtualClockwise", "LabelVirtualCounterclockwise", "Label7ch1Reset"),
                    VIRTUAL_BUTTONS):
        p[k] = (b[0], b[1] + 5, b[2], 16)
    p["LabelAbout"] = (88, 20, 373, 61)
    return p


SECTIONS = [
    ("Main", ["LabelMenu1", "LabelMenu2", "LabelMenu3", "LabelPageEQ", "LabelPage3D", "LabelPageEffect",
              "LabelPageMic", "LabelPageVirtual7ch1", "LabelActive", "LabelUnactive", "LabelSync", "LabelSetting",
              "LabelSX", "LabelFeatures", "LabelCompanyName", "LabelWarning"]),
    ("EQ", ["LabelEQEnable", "LableEQ3DEnable", "LabelEQReset", "LabelEQS1", "LabelEQS2", "LabelEQS3", "LabelEQS4",
            "LabelEQ60Hz", "LabelEQ300Hz", "LabelEQ1200Hz", "LabelEQ3600Hz", "LabelEQ12000Hz"]),
    ("3D", ["Label3DEnable", "Label3DFBM", "Label3DReset", "Label3DLeftChannel", "Label3DRightChannel",
            "Label3DConnection"]),
    ("Effect", ["LabelEffectNothing", "LabelEffectTheater", "LabelEffectBathroom", "LabelEffectLivingroom",
                "LabelEffectStoneGallery"]),
    ("Mic", ["LabelMicBoost", "LabelMicMute", "LabelMicGain", "LabelMicValue"]),
    ("Virtual7ch1", ["Label7ch1Enable", "LabelVirtualClockwise", "LabelVirtualCounterclockwise", "Label7ch1Reset"]),
    ("About", ["LabelAbout"]),
]

COMMON = {"LabelSX": "S1", "LabelMicValue": "0", "LabelEQS1": "S1", "LabelEQS2": "S2", "LabelEQS3": "S3",
          "LabelEQS4": "S4", "LabelEQ60Hz": "60Hz", "LabelEQ300Hz": "300Hz", "LabelEQ1200Hz": "1.2kHz",
          "LabelEQ3600Hz": "3.6kHz", "LabelEQ12000Hz": "12kHz", "LabelCompanyName": "QUORVANE",
          "LabelPage3D": "3D", "Label3DFBM": "FBM"}

TEXTS = {
    "English": {
        "LabelMenu1": "Save", "LabelMenu2": "Load", "LabelMenu3": "About", "LabelPageEQ": "EQ",
        "LabelPageEffect": "Effect", "LabelPageMic": "Mic", "LabelPageVirtual7ch1": "Virtual 7.1",
        "LabelActive": "Device active", "LabelUnactive": "No device", "LabelSync": "Synchronization",
        "LabelSetting": "Current sound settings:", "LabelFeatures": "FEATURES",
        "LabelWarning": "No supported audio device is connected.", "LabelEQEnable": "EQ on",
        "LableEQ3DEnable": "3D on", "LabelEQReset": "Reset", "Label3DEnable": "3D on", "Label3DReset": "Reset",
        "Label3DLeftChannel": "Left channel", "Label3DRightChannel": "Right channel",
        "Label3DConnection": "Coupling", "LabelEffectNothing": "Off", "LabelEffectTheater": "Theater",
        "LabelEffectBathroom": "Bathroom", "LabelEffectLivingroom": "Lounge",
        "LabelEffectStoneGallery": "Gallery", "LabelMicBoost": "Mic boost", "LabelMicMute": "Mute",
        "LabelMicGain": "Mic gain", "Label7ch1Enable": "7.1 on", "LabelVirtualClockwise": "Rotate CW",
        "LabelVirtualCounterclockwise": "Rotate CCW", "Label7ch1Reset": "Reset",
        "LabelAbout": "Aurivo: USB audio codec control panel. Copyright Aurivo developers. "
                      "License: GNU GPL version 3 or later (GPL-3.0-or-later)."},
    "German": {
        "LabelMenu1": "Sichern", "LabelMenu2": "Laden", "LabelMenu3": "Info", "LabelPageEQ": "Equalizer",
        "LabelPageEffect": "Effekt", "LabelPageMic": "Mikrofon", "LabelPageVirtual7ch1": "Virtuell 7.1",
        "LabelActive": "Gerät aktiv", "LabelUnactive": "Kein Gerät", "LabelSync": "Synchronisierung",
        "LabelSetting": "Aktuelle Klangeinstellung:", "LabelFeatures": "FUNKTIONEN",
        "LabelWarning": "Es ist kein unterstütztes Audiogerät angeschlossen.", "LabelEQEnable": "EQ an",
        "LableEQ3DEnable": "3D an", "LabelEQReset": "Zurücksetzen", "Label3DEnable": "3D an",
        "Label3DReset": "Zurücksetzen", "Label3DLeftChannel": "Linker Kanal", "Label3DRightChannel": "Rechter Kanal",
        "Label3DConnection": "Kopplung", "LabelEffectNothing": "Aus", "LabelEffectTheater": "Kino",
        "LabelEffectBathroom": "Bad", "LabelEffectLivingroom": "Zimmer", "LabelEffectStoneGallery": "Galerie",
        "LabelMicBoost": "Verstärkung", "LabelMicMute": "Stumm", "LabelMicGain": "Pegel",
        "Label7ch1Enable": "7.1 an", "LabelVirtualClockwise": "Nach rechts", "LabelVirtualCounterclockwise": "Nach links",
        "Label7ch1Reset": "Standard",
        "LabelAbout": "Aurivo: Bedienfeld für USB-Audio-Codecs. Copyright Aurivo-Entwickler. "
                      "Lizenz: GNU GPL Version 3 oder später (GPL-3.0-or-later)."},
    "Zhongwen": {
        "LabelMenu1": "保存", "LabelMenu2": "载入", "LabelMenu3": "关于", "LabelPageEQ": "均衡器",
        "LabelPageEffect": "音效", "LabelPageMic": "麦克风", "LabelPageVirtual7ch1": "虚拟 7.1",
        "LabelActive": "设备已连接", "LabelUnactive": "未连接设备", "LabelSync": "同步",
        "LabelSetting": "当前音效设置：", "LabelFeatures": "功能",
        "LabelWarning": "未连接受支持的音频设备。", "LabelEQEnable": "均衡开", "LableEQ3DEnable": "3D 开",
        "LabelEQReset": "重置", "Label3DEnable": "3D 开", "Label3DReset": "重置", "Label3DLeftChannel": "左声道",
        "Label3DRightChannel": "右声道", "Label3DConnection": "联动", "LabelEffectNothing": "无",
        "LabelEffectTheater": "剧院", "LabelEffectBathroom": "浴室", "LabelEffectLivingroom": "客厅",
        "LabelEffectStoneGallery": "石廊", "LabelMicBoost": "麦克风增强", "LabelMicMute": "静音",
        "LabelMicGain": "增益", "Label7ch1Enable": "7.1 开", "LabelVirtualClockwise": "顺时针",
        "LabelVirtualCounterclockwise": "逆时针", "Label7ch1Reset": "重置",
        "LabelAbout": "Aurivo：USB 音频编解码器控制面板。版权所有 Aurivo 开发者。"
                      "许可证：GNU GPL 第 3 版或更高版本（GPL-3.0-or-later）。"},
}

# The tray menu's captions; a language without them shows the English
# ones the program has built in.
MENU_TEXTS = {
    "German": {"Language": "Sprache", "Skin": "Design", "Close": "Beenden"},
    "Zhongwen": {"Language": "语言", "Skin": "皮肤", "Close": "关闭"},
}

# What a screen reader calls the pictures that carry no caption, keyed by
# control name; English needs none, the program knows the English names.
NAME_TEXTS = {
    "German": {
        "CloseImage": "Schließen", "MinimizeImage": "Minimieren", "LEDImage": "LED",
        "D3AlphaImage": "Alpha-Kopplung", "D3BetaImage": "Beta-Kopplung",
        "D3LAlphaSliderImage": "Alpha links", "D3LBetaSliderImage": "Beta links",
        "D3RAlphaSliderImage": "Alpha rechts", "D3RBetaSliderImage": "Beta rechts",
        "VirtualLImage": "Lautsprecher vorne links", "VirtualRImage": "Lautsprecher vorne rechts",
        "VirtualCImage": "Center-Lautsprecher", "VirtualSUBImage": "Subwoofer",
        "VirtualLSImage": "Lautsprecher seitlich links", "VirtualRSImage": "Lautsprecher seitlich rechts",
        "VirtualLBImage": "Lautsprecher hinten links", "VirtualRBImage": "Lautsprecher hinten rechts",
    },
    "Zhongwen": {
        "CloseImage": "关闭", "MinimizeImage": "最小化", "LEDImage": "LED 灯",
        "D3AlphaImage": "Alpha 联动", "D3BetaImage": "Beta 联动",
        "D3LAlphaSliderImage": "左 Alpha", "D3LBetaSliderImage": "左 Beta",
        "D3RAlphaSliderImage": "右 Alpha", "D3RBetaSliderImage": "右 Beta",
        "VirtualLImage": "左前扬声器", "VirtualRImage": "右前扬声器",
        "VirtualCImage": "中置扬声器", "VirtualSUBImage": "低音炮",
        "VirtualLSImage": "左侧扬声器", "VirtualRSImage": "右侧扬声器",
        "VirtualLBImage": "左后扬声器", "VirtualRBImage": "右后扬声器",
    },
}

FONTS = {"English": ("Tahoma", 8), "German": ("Tahoma", 8), "Zhongwen": ("Microsoft YaHei", 9)}

def colour(rgb):
    """A colour as the program takes it: $00BBGGRR."""
    return "$00%02X%02X%02X" % (rgb[2], rgb[1], rgb[0])


# Caption colours, shared by both skins: dark, on the light keys, plates
# and strips every skin puts under its captions (see THEMES).
NORMAL = colour((28, 34, 44))          # slate
SELECTED = colour((22, 14, 2))         # near black, on the amber of a pressed or selected key
TAB = colour((70, 78, 92))             # a page tab not shown
TAB_SELECTED = colour((138, 62, 0))    # the page shown: deep amber
STATUS = colour((70, 78, 92))          # the current-setting line
DEVICE_ACTIVE = colour((16, 96, 38))   # green
DEVICE_MISSING = colour((160, 30, 24))  # red
ABOUT_TEXT = colour((32, 40, 48))      # on the About window's light button face


def language_file(language):
    texts = dict(COMMON)
    texts.update(TEXTS[language])
    places = caption_places()
    font, size = FONTS[language]
    out = ["; %s captions of the Aurivo control panel." % language,
           "; Generated by tools/skingen/generate.py; edit the generator, not this file.",
           "; Value: text, normal colour, selected colour, font, size, left, top, width, height, page",
           "", "[GlobalFont]", "ColorUp=" + NORMAL, "ColorDown=" + SELECTED, "Font=" + font,
           "FontSize=%d" % size]
    for section, keys in SECTIONS:
        out.append("")
        out.append("[%s]" % section)
        for k in keys:
            text = texts[k]
            fields = [text, "", "", "", ""]
            if k == "LabelSync":
                # The Synchronization button does nothing; its caption stays
                # hidden.
                fields[0] = ""
            elif k == "LabelCompanyName":
                fields[3:5] = ["Tahoma", "18"]
            elif k == "LabelFeatures":
                fields[3:5] = ["Tahoma" if language != "Zhongwen" else font, "20"]
            elif k == "LabelActive":
                fields[1] = DEVICE_ACTIVE
            elif k == "LabelUnactive":
                fields[1] = DEVICE_MISSING
            elif k in ("LabelSetting", "LabelSX"):
                fields[1] = STATUS
            elif k.startswith("LabelPage"):
                fields[1:3] = [TAB, TAB_SELECTED]
            elif k == "LabelAbout":
                # The About window is the system's light button face in
                # every skin: its notice is dark.
                fields[1] = ABOUT_TEXT
            place = places.get(k)
            if place:
                fields += [str(v) for v in place]
            if k == "LabelPage3D":
                # The 3D page has no tab in this window layout: its caption
                # belongs to page 5, which is never shown.
                fields += [""] * (9 - len(fields)) + ["5"]
            while fields and fields[-1] == "":
                fields.pop()
            out.append("%s=%s" % (k, ",".join(fields)))
    if language in MENU_TEXTS:
        out.append("")
        out.append("[Menu]")
        for k in ("Language", "Skin", "Close"):
            out.append("%s=%s" % (k, MENU_TEXTS[language][k]))
    if language in NAME_TEXTS:
        out.append("")
        out.append("[Names]")
        for k, v in NAME_TEXTS[language].items():
            out.append("%s=%s" % (k, v))
    path = os.path.join(DATA, "Languages", language, "Language.ini")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = "\r\n".join(out) + "\r\n"
    if all(ord(c) < 128 for c in text):
        data = text.encode("ascii")
    else:
        data = b"\xff\xfe" + text.encode("utf-16-le")
    with open(path, "wb") as f:
        f.write(data)


def main():
    for name, theme in THEMES.items():
        build_skin(name, theme)
    for language in TEXTS:
        language_file(language)
    accent = THEMES["Graphite"]["accent"]
    save_icon(lambda size, k: logo(size, accent, k=k), os.path.join(DATA, "Aurivo.ico"))
    save_icon(lambda size, k: uninstall_logo(size, accent, k=k), os.path.join(DATA, "Uninstall.ico"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
