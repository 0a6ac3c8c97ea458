#!/usr/bin/env python3
"""Makes a duplicate-finder corpus: tens of thousands of files from 0 bytes to tens of MB, about
15% of them present 2-4 times, same-size files that differ only after their first KiB, and a few
duplicated application bundles (plus one near-copy). Deterministic for a given seed.

    make_corpus.py DIR [--files N] [--seed S]
"""
import argparse
import math
import os
import random

POOL_SIZE = 64 << 20


def pick_size(rng):
    r = rng.random()
    if r < 0.01:
        return 0
    if r < 0.70:  # small, exact sizes: many share one
        return int(math.exp(rng.uniform(0, math.log(16 << 10))))
    if r < 0.978:  # 16 KiB .. 512 KiB, 4 KiB steps
        return int(math.exp(rng.uniform(math.log(16 << 10), math.log(512 << 10)))) // 4096 * 4096
    if r < 0.998:  # 512 KiB .. 4 MiB, 64 KiB steps
        return int(math.exp(rng.uniform(math.log(512 << 10), math.log(4 << 20)))) // 65536 * 65536
    return int(math.exp(rng.uniform(math.log(4 << 20), math.log(32 << 20))))  # up to 32 MiB


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--files", type=int, default=40000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    pool = random.Random(args.seed + 1).randbytes(POOL_SIZE)

    def content(size, offset):
        # A window of the pool (wrapping); different offsets give different bytes.
        offset %= POOL_SIZE
        out = bytearray()
        while len(out) < size:
            take = min(size - len(out), POOL_SIZE - offset)
            out += pool[offset:offset + take]
            offset = 0
        return bytes(out)

    counter = [0]

    def place(data):
        n = counter[0]
        counter[0] += 1
        folder = os.path.join(args.dir, "d%02d" % (n % 37), "e%02d" % (n // 37 % 29), "f%d" % (n // 1073 % 3))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "file%06d.dat" % n), "wb") as f:
            f.write(data)

    target = args.files - 5 * 3 * 40  # the bundles below hold about 600 files
    while counter[0] < target:
        size = pick_size(rng)
        data = content(size, rng.randrange(POOL_SIZE))
        place(data)
        r = rng.random()
        if size and r < 0.15:  # duplicated: 2-4 copies in all
            for _ in range(rng.randint(1, 3)):
                place(data)
        elif size > 1024 and r < 0.20:  # same size and first KiB, different later
            other = bytearray(data)
            at = rng.randrange(1024, size)
            other[at] ^= 0xFF
            place(bytes(other))

    # Application bundles: five templates, each copied once or twice, one near-copy.
    for b in range(5):
        files = [(f"Contents/Resources/r{i}.bin", content(rng.randint(100, 200000), rng.randrange(POOL_SIZE)))
                 for i in range(38)]
        files.append(("Contents/MacOS/tool", content(rng.randint(1 << 20, 3 << 20), rng.randrange(POOL_SIZE))))
        files.append(("Contents/Info.plist", b"<plist>%d</plist>" % b))
        copies = 2 + (b % 2)
        for c in range(copies + (1 if b == 0 else 0)):
            root = os.path.join(args.dir, "Applications%d" % c, "Tool%d.app" % b)
            for rel, data in files:
                if b == 0 and c == copies and rel == "Contents/MacOS/tool":
                    data = data[:-1] + bytes([data[-1] ^ 1])  # the near-copy
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)


if __name__ == "__main__":
    main()
