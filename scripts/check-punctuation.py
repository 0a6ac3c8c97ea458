#!/usr/bin/env python3
"""Lists string literals of the interface that mix Chinese with half-width punctuation.

Chinese sentences of our own use full-width "，" "：" "；" "！" "？" "（）". The texts the product
fixes keep their own form and are listed in KEPT. Exit status 1 when anything else is found.

    scripts/check-punctuation.py [FOLDER...]   (default: tools widgets app monitor common)
"""
import pathlib
import re
import sys

KEPT = {
    "已选择:0项", "已选择: 0项", "总共: %1项", "新版本%1:", "负载: %1", "压力: %1", "%1, %2.",
}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
CHINESE = re.compile(r"[\u4e00-\u9fff]")
HALF_WIDTH = re.compile(r"[,:;!?()]")
# Erase-level names: product names with a Chinese count, e.g. "DoD 5220.22-M (3次)".
LEVEL = re.compile(r"^[A-Za-z].*\(\d+次\)$")
# Markup split over literals: a tag's rest at the start, tags, a tag that goes on in the next one.
MARKUP = [re.compile(r"^[^<>]*>"), re.compile(r"<[^>]*>"), re.compile(r"<[^>]*$")]


def shown(text):
    for pattern in MARKUP:
        text = pattern.sub("", text)
    return text


def main(folders):
    found = 0
    for folder in folders or ["tools", "widgets", "app", "monitor", "common"]:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                if "blog(" in line or line.lstrip().startswith("//"):
                    continue
                for text in map(shown, LITERAL.findall(line)):
                    if CHINESE.search(text) and HALF_WIDTH.search(text) and text not in KEPT \
                            and not LEVEL.match(text):
                        print(f"{path}:{number}: {text}")
                        found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
