#!/usr/bin/env python3
"""Draws the nine 16 x 16 images of the advertising trees, pub_arbre_<n>.png:
0 an advertiser's spot (blue disc), 1 a self-promotion (orange disc), 2 an
empty break where a sound logo plays (gray ring), 3 an intro jingle (green
triangle pointing right), 4 an end jingle (red square), 5 a day or break
without error (green tick), 6 one in error (red disc with a white bar),
7 a pending re-planning (amber clock), 8 a planner's note (a pale sheet with
lines). Transparent background, four samples per pixel for soft edges. Run
it again after a change:
    python3 resources/images/pub_arbre.py
"""
import math
import os
import struct
import zlib

TAILLE = 16
BLEU = (40, 90, 200)
ORANGE = (240, 140, 20)
GRIS = (120, 120, 120)
VERT = (30, 150, 60)
ROUGE = (200, 40, 40)
AMBRE = (230, 170, 20)
BLANC = (255, 255, 255)
SOMBRE = (60, 60, 60)
PAPIER = (250, 240, 180)


def disque(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def anneau(cx, cy, r1, r2):
    return lambda x, y: r1 * r1 <= (x - cx) ** 2 + (y - cy) ** 2 <= r2 * r2


def rectangle(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(ax, ay, bx, by, epaisseur):
    def dedans(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= epaisseur / 2
    return dedans


def triangle(p1, p2, p3):
    def signe(a, b, x, y):
        return (x - b[0]) * (a[1] - b[1]) - (a[0] - b[0]) * (y - b[1])

    def dedans(x, y):
        d1, d2, d3 = signe(p1, p2, x, y), signe(p2, p3, x, y), signe(p3, p1, x, y)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return dedans


# Each image: layers painted in order, (shape, colour).
IMAGES = [
    [(disque(8, 8, 6), BLEU)],
    [(disque(8, 8, 6), ORANGE)],
    [(anneau(8, 8, 4.2, 6.5), GRIS)],
    [(triangle((4, 2), (4, 14), (14, 8)), VERT)],
    [(rectangle(3, 3, 13, 13), ROUGE)],
    [(segment(3, 8.5, 6.5, 12, 2.6), VERT), (segment(6.5, 12, 13, 4, 2.6), VERT)],
    [(disque(8, 8, 7), ROUGE), (rectangle(7, 3.5, 9, 9.5), BLANC), (rectangle(7, 11, 9, 12.8), BLANC)],
    [(disque(8, 8, 7), AMBRE), (segment(8, 8, 8, 3.5, 1.6), SOMBRE), (segment(8, 8, 11.5, 9.5, 1.6), SOMBRE)],
    [(rectangle(3, 1.5, 13, 14.5), SOMBRE), (rectangle(4, 2.5, 12, 13.5), PAPIER),
     (rectangle(5.5, 5, 10.5, 5.8), GRIS), (rectangle(5.5, 8, 10.5, 8.8), GRIS), (rectangle(5.5, 11, 9, 11.8), GRIS)],
]


def pixel(calques, x, y):
    echantillons = [(x + dx, y + dy) for dx in (0.25, 0.75) for dy in (0.25, 0.75)]
    r = g = b = a = 0.0
    for sx, sy in echantillons:
        couleur = None
        for forme, c in calques:
            if forme(sx, sy):
                couleur = c
        if couleur:
            r += couleur[0]
            g += couleur[1]
            b += couleur[2]
            a += 1
    if a == 0:
        return (0, 0, 0, 0)
    return (round(r / a), round(g / a), round(b / a), round(255 * a / len(echantillons)))


def png(chemin, calques):
    lignes = b""
    for y in range(TAILLE):
        lignes += b"\0" + b"".join(bytes(pixel(calques, x, y)) for x in range(TAILLE))

    def bloc(type_, donnees):
        return (struct.pack(">I", len(donnees)) + type_ + donnees
                + struct.pack(">I", zlib.crc32(type_ + donnees) & 0xFFFFFFFF))

    with open(chemin, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(bloc(b"IHDR", struct.pack(">IIBBBBB", TAILLE, TAILLE, 8, 6, 0, 0, 0)))
        f.write(bloc(b"IDAT", zlib.compress(lignes, 9)))
        f.write(bloc(b"IEND", b""))


if __name__ == "__main__":
    dossier = os.path.dirname(os.path.abspath(__file__))
    for n, calques in enumerate(IMAGES):
        png(os.path.join(dossier, "pub_arbre_%d.png" % n), calques)
