"""Reads a wave file with soundfile (libsndfile) for the peer tests of the wave writer.

    python3 read_with_soundfile.py FILE.wav SAMPLES.raw

Prints "RATE CHANNELS SUBTYPE FRAMES" and writes the samples, little-endian, to SAMPLES.raw:
16-bit as int16, 24-bit as int32 in 24-bit units, float as float32.
"""
import sys

import soundfile

path, out = sys.argv[1], sys.argv[2]
info = soundfile.info(path)
dtype = {"PCM_16": "int16", "PCM_24": "int32", "FLOAT": "float32"}.get(info.subtype, "float64")
data, rate = soundfile.read(path, dtype=dtype, always_2d=False)
if info.subtype == "PCM_24":
    data = data >> 8  # libsndfile gives 24-bit samples in the top bits of an int32
with open(out, "wb") as f:
    f.write(data.astype(data.dtype.newbyteorder("<")).tobytes())
print(rate, info.channels, info.subtype, info.frames)
