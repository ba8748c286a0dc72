#!/usr/bin/env python3
"""Adds up the results of one test run and prints "N passed, N failed".

Reads the JUnit files CTest wrote into the results folder: a test program
that printed a doctest summary counts with its test cases, any other with
itself. fuzz.txt adds one line per fuzzing pass."""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

DOCTEST = re.compile(r"test cases:\s*(\d+)\s*\|\s*(\d+) passed\s*\|\s*(\d+) failed")


def main(folder):
    root = pathlib.Path(folder)
    passed = failed = 0
    for junit in sorted(root.glob("*.xml")):
        for case in ET.parse(junit).getroot().iter("testcase"):
            out = "".join(e.text or "" for e in case.iter("system-out"))
            broke = case.find("failure") is not None or case.find("error") is not None
            found = DOCTEST.findall(out)
            if found:
                _, p, f = (int(x) for x in found[-1])
                passed += p
                failed += f
                if broke and f == 0:  # crashed after its summary, or a sanitizer report
                    failed += 1
            elif broke:
                failed += 1
            else:
                passed += 1
            print(f"  {junit.stem}/{case.get('name')}: {'FAILED' if broke else 'ok'}")
    fuzz = root / "fuzz.txt"
    if fuzz.exists():
        for line in fuzz.read_text().splitlines():
            print("  " + line)
            if line.endswith("passed"):
                passed += 1
            else:
                failed += 1
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
