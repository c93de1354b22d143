#!/usr/bin/env python3
"""make_sounds.py FOLDER: writes the demo's frame sounds, 1.WAV and 2.WAV, into FOLDER.

Sound 1 is a two-note chime, sound 2 a short falling sweep; both 8-bit mono PCM at
11025 Hz, the kind of file the original player's users had.
"""
import math
import os
import struct
import sys
import wave

RATE = 11025


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(RATE)
        out.writeframes(bytes(max(0, min(255, int(128 + 127 * s))) for s in samples))


def chime():
    samples = []
    for frequency, length in ((880.0, 0.25), (1318.5, 0.45)):
        count = int(RATE * length)
        for i in range(count):
            decay = math.exp(-4.0 * i / count)
            samples.append(0.6 * decay * math.sin(2 * math.pi * frequency * i / RATE))
    return samples


def sweep():
    count = int(RATE * 0.6)
    samples = []
    phase = 0.0
    for i in range(count):
        frequency = 1200.0 - 900.0 * i / count
        phase += 2 * math.pi * frequency / RATE
        samples.append(0.5 * (1 - i / count) * math.sin(phase))
    return samples


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "1.WAV"), chime())
    write(os.path.join(folder, "2.WAV"), sweep())


if __name__ == "__main__":
    main()
