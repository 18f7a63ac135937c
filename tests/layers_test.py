#!/usr/bin/python3
"""Proves that a layer of a layered library cannot include a header of a higher layer.

Compiles one-line sources against the include root of a layer's library (its
include directories): every header after --sees must compile, and every header
after --not-sees must fail for the one reason that it is not found there (while it
exists in the source tree, so the check cannot pass on a misspelt name).

Usage: layers_test.py --cxx COMPILER --src SRC_DIR --include-dirs 'DIR;DIR...' --sees H ... --not-sees H ...
"""

import argparse
import os
import subprocess
import sys
import tempfile


def compile_header(cxx, dirs, header, folder):
    source = os.path.join(folder, "probe.cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.write('#include "%s"\n' % header)
    cmd = [cxx, "-std=c++20", "-fsyntax-only"] + ["-I" + d for d in dirs] + [source]
    run = subprocess.run(cmd, capture_output=True, text=True)
    return run.returncode, run.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--include-dirs", default="", help="the layer's include directories, ';' between")
    parser.add_argument("--sees", nargs="*", default=[])
    parser.add_argument("--not-sees", nargs="*", default=[])
    args = parser.parse_args()
    dirs = [d for d in args.include_dirs.split(";") if d]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for header in args.sees:
            rc, err = compile_header(args.cxx, dirs, header, folder)
            if rc != 0:
                failures.append("%s does not compile in the layer:\n%s" % (header, err[:2000]))
        for header in args.not_sees:
            if not os.path.exists(os.path.join(args.src, header)):
                failures.append("%s is not a header of the source tree" % header)
                continue
            rc, err = compile_header(args.cxx, dirs, header, folder)
            if rc == 0:
                failures.append("%s compiles in the layer below it" % header)
            elif header not in err or not ("No such file" in err or "file not found" in err):
                failures.append("%s fails for another reason than not being found:\n%s" %
                                (header, err[:2000]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
