#!/usr/bin/env python3
"""Draws fond.png (160 x 160), the built-in background of the exported
audience charts: a pale blue ground with faint, seamless waves, light enough
for the blue and red curves and the dark labels to read over it, and tiling
without seams (every term repeats over the tile). Run it again after a change:
    python3 resources/images/fond.py
"""
import math
import os
import struct
import zlib

COTE = 160
CLAIR = (246, 249, 255)
ONDE = (222, 232, 248)


def couleur(x, y):
    # Two families of sine waves whose periods divide the tile's side.
    a = math.sin(2 * math.pi * (x / COTE * 2 + 0.35 * math.sin(2 * math.pi * y / COTE)))
    b = math.sin(2 * math.pi * (y / COTE * 3))
    t = max(0.0, a * 0.5 + b * 0.25) ** 2
    return tuple(round(c + (o - c) * t) for c, o in zip(CLAIR, ONDE))


def png(largeur, hauteur, pixel):
    brut = b"".join(b"\x00" + bytes(v for x in range(largeur) for v in pixel(x, y)) for y in range(hauteur))

    def bloc(genre, donnees):
        return (struct.pack(">I", len(donnees)) + genre + donnees
                + struct.pack(">I", zlib.crc32(genre + donnees) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + bloc(b"IHDR", struct.pack(">IIBBBBB", largeur, hauteur, 8, 2, 0, 0, 0))
            + bloc(b"IDAT", zlib.compress(brut, 9))
            + bloc(b"IEND", b""))


if __name__ == "__main__":
    sortie = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fond.png")
    with open(sortie, "wb") as f:
        f.write(png(COTE, COTE, couleur))
