"""Writes the bytes behind a data URL (Python's RFC 2397 reader) to a file."""
import sys
import urllib.request

with urllib.request.urlopen(sys.argv[1]) as r:
    data = r.read()
with open(sys.argv[2], "wb") as f:
    f.write(data)
