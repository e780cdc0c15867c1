#!/usr/bin/python3
"""The desktop game's start to its home panel, in milliseconds: starts the game on the X display
in DISPLAY and watches the screen (ImageMagick's import, at a quarter of its size) until the home
panel's teal play button is drawn, then ends the game.

usage: desktop_home.py GAME DATA_DIR [ARGS...]
"""
import subprocess
import sys
import time

LIMIT_S = 30


def teal_pixels():
    ppm = subprocess.run(["import", "-window", "root", "-resize", "25%", "ppm:-"], capture_output=True).stdout
    # Binary PPM: "P6\nW H\n255\n" then RGB bytes.
    parts = ppm.split(b"\n", 3)
    if len(parts) < 4 or parts[0] != b"P6":
        return 0
    pixels = parts[3]
    return sum(1 for i in range(0, len(pixels) - 2, 3)
               if pixels[i] < 90 and pixels[i + 1] > 160 and pixels[i + 2] > 140)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    start = time.monotonic()
    game = subprocess.Popen([sys.argv[1], "--data-dir", sys.argv[2], *sys.argv[3:]],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < LIMIT_S and game.poll() is None:
            if teal_pixels() > 150:
                print(round((time.monotonic() - start) * 1000))
                return
            time.sleep(0.01)
        sys.exit("desktop_home: the home panel never came")
    finally:
        game.kill()
        game.wait()


if __name__ == "__main__":
    main()
