#!/usr/bin/env python3
"""Checks that every tool reports the same groups of identical regular files.

    compare_groups.py BRINDLE CORPUS [PEER ...]   (PEER: jdupes, fdupes, rmlint)

Files inside application bundles are left out of the peers' groups (brindle compares those only
as whole bundles); empty files are never candidates. Exit 1 on any difference.
"""
import json
import os
import re
import subprocess
import sys

BUNDLE = re.compile(r"(^|/)[^/]*\.app(/|$)", re.IGNORECASE)


def blocks(text):
    groups, current = [], []
    for line in text.split(b"\n"):
        if line.strip():
            current.append(os.fsdecode(line))
        elif current:
            groups.append(current)
            current = []
    if current:
        groups.append(current)
    return groups


def normalise(groups):
    out = set()
    for g in groups:
        kept = frozenset(p for p in g if not BUNDLE.search(p) and os.path.getsize(p) > 0)
        if len(kept) > 1:
            out.add(kept)
    return out


def peer_groups(name, corpus):
    commands = {
        "jdupes": ["jdupes", "-r", "-q", corpus],
        "fdupes": ["fdupes", "-r", "-n", "-q", corpus],
        "rmlint": ["rmlint", "-T", "df", "-o", "fdupes:stdout", corpus],
    }
    out = subprocess.run(commands[name], check=False, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         cwd="/tmp").stdout
    return normalise(blocks(out))


def main():
    brindle, corpus, peers = sys.argv[1], sys.argv[2], sys.argv[3:]
    doc = json.loads(subprocess.run([brindle, "duplicates", "--json", corpus], stdout=subprocess.PIPE).stdout)
    ours = {frozenset(g["paths"]) for g in doc["groups"] if g["kind"] == "file"}
    bundles = [g for g in doc["groups"] if g["kind"] == "bundle"]
    print(f"brindle: {len(ours)} file groups ({sum(len(g) for g in ours)} files), {len(bundles)} bundle groups")
    for b in bundles:
        print("  bundle group:", " ".join(b["paths"]))
    ok = True
    for name in peers:
        theirs = peer_groups(name, corpus)
        same = theirs == ours
        ok &= same
        print(f"{name}: {len(theirs)} file groups: {'same groups' if same else 'DIFFERENT'}")
        if not same:
            for g in list(ours - theirs)[:5]:
                print("  only brindle:", sorted(g))
            for g in list(theirs - ours)[:5]:
                print(f"  only {name}:", sorted(g))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
