#!/usr/bin/env python3
"""Draws the seven 32 x 32 pictures of the tray icon, plateau_<n>.png. Every
one is the station's tile (a dark blue rounded square with an orange emitter
and its waves); 1 to 6 add a badge in the lower right corner that the tray
animation shows in turn while long operations run:
0 the tile alone (nothing long runs), 1 a red disc (a recording),
2 a green badge with an arrow up, 4 with arrows both ways, 5 with an arrow
down (an upload or a download), 3 a red badge with an arrow up and 6 with an
arrow down (a recording and a transfer together). Transparent background,
four by four samples per pixel for soft edges. Run it again after a change:
    python3 resources/images/plateau.py
"""
import math
import os
import struct
import zlib

TAILLE = 32
ECHANTILLONS = 4
FOND = (24, 38, 72)
ONDE = (235, 240, 250)
ACCENT = (255, 140, 0)
ROUGE = (215, 35, 35)
VERT = (30, 150, 60)
BLANC = (255, 255, 255)
RAYON_COIN = 6
EMETTEUR = (10.0, 14.0)
BADGE = (23.0, 23.0)
RAYON_BADGE = 8.5


def dans_tuile(x, y):
    dx = max(RAYON_COIN - x, 0, x - (TAILLE - RAYON_COIN))
    dy = max(RAYON_COIN - y, 0, y - (TAILLE - RAYON_COIN))
    return dx * dx + dy * dy <= RAYON_COIN * RAYON_COIN


def tuile(x, y):
    """The colour of the tile at (x, y), or None outside it."""
    if not dans_tuile(x, y):
        return None
    dx, dy = x - EMETTEUR[0], y - EMETTEUR[1]
    r = math.hypot(dx, dy)
    if r <= 3.2:
        return ACCENT
    # The mast under the emitter.
    if EMETTEUR[1] < y <= 27 and abs(dx) <= 1.0 + (y - EMETTEUR[1]) * 0.25:
        return ONDE
    angle = math.degrees(math.atan2(-dy, dx))
    if -45 <= angle <= 45:
        for interieur in (6.0, 11.0, 16.0):
            if interieur <= r <= interieur + 2.2:
                return ONDE
    return FOND


def fleche(x, y, haut):
    """True on an arrow in the badge, pointing up (haut) or down."""
    dx, dy = x - BADGE[0], y - BADGE[1]
    if not haut:
        dy = -dy
    if -1.0 <= dy <= 5.0 and abs(dx) <= 1.4:
        return True
    return -5.5 <= dy <= -0.5 and abs(dx) <= (dy + 5.5) * 0.9


def double_fleche(x, y):
    decale = 3.0
    gauche = fleche(x + decale, y, True)
    droite = fleche(x - decale, y, False)
    return gauche or droite


def badge(n, x, y):
    """The badge's colour at (x, y) for picture n, or None outside it."""
    if n == 0:
        return None
    r = math.hypot(x - BADGE[0], y - BADGE[1])
    if r > RAYON_BADGE:
        return None
    if r > RAYON_BADGE - 1.2:
        return BLANC
    fond = ROUGE if n in (1, 3, 6) else VERT
    if n in (2, 3) and fleche(x, y, True):
        return BLANC
    if n in (5, 6) and fleche(x, y, False):
        return BLANC
    if n == 4 and double_fleche(x, y):
        return BLANC
    return fond


def pixel(n, px, py):
    somme = [0.0, 0.0, 0.0]
    couverts = 0
    for i in range(ECHANTILLONS):
        for j in range(ECHANTILLONS):
            x = px + (i + 0.5) / ECHANTILLONS
            y = py + (j + 0.5) / ECHANTILLONS
            c = badge(n, x, y) or tuile(x, y)
            if c is None:
                continue
            couverts += 1
            for k in range(3):
                somme[k] += c[k]
    if couverts == 0:
        return (0, 0, 0, 0)
    alpha = round(255 * couverts / (ECHANTILLONS * ECHANTILLONS))
    return tuple(round(v / couverts) for v in somme) + (alpha,)


def png(lignes):
    def bloc(type_, donnees):
        return (struct.pack(">I", len(donnees)) + type_ + donnees
                + struct.pack(">I", zlib.crc32(type_ + donnees) & 0xFFFFFFFF))
    brut = b"".join(b"\x00" + bytes(v for p in ligne for v in p) for ligne in lignes)
    return (b"\x89PNG\r\n\x1a\n"
            + bloc(b"IHDR", struct.pack(">IIBBBBB", TAILLE, TAILLE, 8, 6, 0, 0, 0))
            + bloc(b"IDAT", zlib.compress(brut, 9))
            + bloc(b"IEND", b""))


if __name__ == "__main__":
    dossier = os.path.dirname(os.path.abspath(__file__))
    for n in range(7):
        image = [[pixel(n, x, y) for x in range(TAILLE)] for y in range(TAILLE)]
        with open(os.path.join(dossier, "plateau_%d.png" % n), "wb") as f:
            f.write(png(image))
