#!/usr/bin/env python3
"""Makes blanc.mp3, the resource "BLANC": half a second of silence as a mono
32 kbit/s MPEG-1 Layer III file that opens with an ID3v2.3 tag, written
wherever a generic ad file has nothing to play (the playout software then
always finds a file it can play). Needs ffmpeg with the LAME encoder. Run it
again after a change:
    python3 resources/audio/blanc.py
"""
import os
import subprocess

if __name__ == "__main__":
    chemin = os.path.join(os.path.dirname(os.path.abspath(__file__)), "blanc.mp3")
    subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
         "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0.5",
         # No encoder tag nor Xing frame: the same bytes at every run.
         "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
         "-write_xing", "0",
         "-c:a", "libmp3lame", "-b:a", "32k", "-id3v2_version", "3",
         chemin],
        check=True)
