#!/usr/bin/python3
"""Proves that no layer of a layered library can include a header of a layer it does not stand on.

Each --layer gives a layer's folder below src (its own headers), the folders it sees (its own,
those of the layers below it; ',' between) and its include directories (',' between). For every
layer the first header of its own folder must compile against its include directories, and the
first header of every folder of the library that it does not see must fail for the one reason
that it is not found there.

Usage: layers_test.py --cxx COMPILER --src SRC_DIR --layer FOLDER SEEN DIRS [--layer ...]
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile


def first_header(src, folder):
    path = os.path.join(src, folder)
    names = sorted(n for n in os.listdir(path) if n.endswith(".h"))
    return folder + "/" + names[0] if names else None


def compile_header(cxx, dirs, header, folder):
    source = os.path.join(folder, header.replace("/", "_") + ".cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.write('#include "%s"\n' % header)
    cmd = [cxx, "-std=c++20", "-fsyntax-only"] + ["-I" + d for d in dirs] + [source]
    run = subprocess.run(cmd, capture_output=True, text=True)
    return run.returncode, run.stderr


def sees(seen, folder):
    return any(folder == s or folder.startswith(s + "/") for s in seen)


def check(cxx, dirs, header, visible, folder):
    rc, err = compile_header(cxx, dirs, header, folder)
    if visible:
        return None if rc == 0 else "%s does not compile in its layer:\n%s" % (header, err[:2000])
    if rc == 0:
        return "%s compiles in a layer that does not stand on it" % header
    if header not in err or not ("No such file" in err or "file not found" in err):
        return "%s fails for another reason than not being found:\n%s" % (header, err[:2000])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--layer", nargs=3, action="append", default=[],
                        metavar=("FOLDER", "SEEN", "DIRS"))
    args = parser.parse_args()
    layers = [(own, [s for s in seen.split(",") if s], [d for d in dirs.split(",") if d])
              for own, seen, dirs in args.layer]
    if not layers:
        print("no layers given")
        return 1
    folders = [own for own, _, _ in layers]
    jobs = []
    for own, seen, dirs in layers:
        header = first_header(args.src, own)
        if header:
            jobs.append((dirs, header, True))
        for other in folders:
            if other != own and not sees(seen, other):
                hidden = first_header(args.src, other)
                if hidden:
                    jobs.append((dirs, hidden, False))
    if not any(not visible for _, _, visible in jobs):
        print("no layer hides another: nothing proves the layers")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        # Each job writes its own probe file (one a header) in a folder of its own.
        def run(job):
            dirs, header, visible = job
            sub = tempfile.mkdtemp(dir=folder)
            return check(args.cxx, dirs, header, visible, sub)

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            failures = [f for f in pool.map(run, jobs) if f]
    for failure in failures:
        print(failure)
    print("%d layers, %d headers compiled, %d upward includes refused" %
          (len(layers), sum(1 for j in jobs if j[2]), sum(1 for j in jobs if not j[2])))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
