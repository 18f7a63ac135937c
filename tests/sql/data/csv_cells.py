# Reads a CSV file with Python's csv module and prints its records, one a line:
# each cell as the hex of its UTF-8 bytes ("-" for an empty cell), cells separated
# by blanks. Records that csv reads as empty (blank lines) are left out.
# Usage: csv_cells.py FILE ENCODING DELIMITER(as a number)
import csv
import sys

path, encoding, delim = sys.argv[1], sys.argv[2], chr(int(sys.argv[3]))
with open(path, encoding=encoding, newline="") as f:
    for row in csv.reader(f, delimiter=delim):
        if not row:
            continue
        print(" ".join(c.encode("utf-8").hex() or "-" for c in row))
