#!/usr/bin/env python3
"""Draws the check mark coche.png (32 x 32) that the live statistics grid
shows for a server the last poll reached: a thick green tick on a transparent
ground, its edges smoothed by 4 x 4 supersampling. Run it again after a change:
    python3 resources/images/coche.py
"""
import os
import struct
import zlib

COTE = 32
ECHANTILLONS = 4
VERT = (0, 140, 40)
EPAISSEUR = 3.4
# The tick: from the left arm's end down to the bottom, then up to the right.
TRAITS = [((6.0, 17.0), (13.0, 24.0)), ((13.0, 24.0), (26.0, 8.0))]


def distance(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def couverture(x, y):
    dedans = 0
    for i in range(ECHANTILLONS):
        for j in range(ECHANTILLONS):
            px = x + (i + 0.5) / ECHANTILLONS
            py = y + (j + 0.5) / ECHANTILLONS
            if min(distance(px, py, a, b) for a, b in TRAITS) <= EPAISSEUR:
                dedans += 1
    return dedans / (ECHANTILLONS * ECHANTILLONS)


def png(lignes):
    def bloc(type_, donnees):
        return (struct.pack(">I", len(donnees)) + type_ + donnees
                + struct.pack(">I", zlib.crc32(type_ + donnees) & 0xFFFFFFFF))
    brut = b"".join(b"\x00" + bytes(v for p in ligne for v in p) for ligne in lignes)
    return (b"\x89PNG\r\n\x1a\n"
            + bloc(b"IHDR", struct.pack(">IIBBBBB", COTE, COTE, 8, 6, 0, 0, 0))
            + bloc(b"IDAT", zlib.compress(brut, 9))
            + bloc(b"IEND", b""))


if __name__ == "__main__":
    image = [[VERT + (round(255 * couverture(x, y)),) for x in range(COTE)] for y in range(COTE)]
    chemin = os.path.join(os.path.dirname(os.path.abspath(__file__)), "coche.png")
    with open(chemin, "wb") as f:
        f.write(png(image))
