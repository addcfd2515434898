#!/usr/bin/env python3
"""Draws the splash picture logo.png (189 x 180): a rounded tile with a
broadcast mast and its waves, on pure green (0, 255, 0), the colour the
splash window leaves out of its outline. Edges are hard (no blending with the
green), so no green fringe survives the mask. Run it again after a change:
    python3 resources/images/logo.py
"""
import math
import os
import struct
import zlib

LARGEUR, HAUTEUR = 189, 180
VERT = (0, 255, 0)
FOND = (24, 38, 72)
ONDE = (235, 240, 250)
ACCENT = (255, 140, 0)
RAYON_COIN = 26
CX, CY = 94, 70


def dans_tuile(x, y):
    dx = max(RAYON_COIN - x, 0, x - (LARGEUR - 1 - RAYON_COIN))
    dy = max(RAYON_COIN - y, 0, y - (HAUTEUR - 1 - RAYON_COIN))
    return dx * dx + dy * dy <= RAYON_COIN * RAYON_COIN


def couleur(x, y):
    if not dans_tuile(x, y):
        return VERT
    dx, dy = x - CX, y - CY
    r = math.hypot(dx, dy)
    if r <= 9:
        return ACCENT
    # The mast: a narrowing triangle from the emitter down to its base.
    if CY < y <= 140 and abs(dx) <= 2 + (y - CY) * 0.28 and abs(dx) >= (y - CY) * 0.28 - 2:
        return ONDE
    if 138 <= y <= 142 and abs(dx) <= 26:
        return ONDE
    angle = math.degrees(math.atan2(-dy, abs(dx)))
    if -40 <= angle <= 40:
        for interieur in (20, 36, 52):
            if interieur <= r <= interieur + 6:
                return ONDE
    return FOND


def png(lignes):
    def bloc(type_, donnees):
        return (struct.pack(">I", len(donnees)) + type_ + donnees
                + struct.pack(">I", zlib.crc32(type_ + donnees) & 0xFFFFFFFF))
    brut = b"".join(b"\x00" + bytes(v for p in ligne for v in p) for ligne in lignes)
    return (b"\x89PNG\r\n\x1a\n"
            + bloc(b"IHDR", struct.pack(">IIBBBBB", LARGEUR, HAUTEUR, 8, 2, 0, 0, 0))
            + bloc(b"IDAT", zlib.compress(brut, 9))
            + bloc(b"IEND", b""))


if __name__ == "__main__":
    image = [[couleur(x, y) for x in range(LARGEUR)] for y in range(HAUTEUR)]
    chemin = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo.png")
    with open(chemin, "wb") as f:
        f.write(png(image))
