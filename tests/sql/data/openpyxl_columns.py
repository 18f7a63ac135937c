# Column letters by openpyxl: reads `htcli column-letters` output on stdin (lines
# "TEXT<TAB>LETTERS<TAB>INDEX") for the integers 0..N-1 followed by openpyxl's own
# letters for the same indexes, and reports every line where either direction
# disagrees with openpyxl (get_column_letter and column_index_from_string are
# 1-based; the engine's indexes start at 0).
import sys

from openpyxl.utils import column_index_from_string, get_column_letter

if len(sys.argv) > 2 and sys.argv[1] == "letters":
    # openpyxl's letters for the indexes 0..N-1, one per line.
    print("\n".join(get_column_letter(i + 1) for i in range(int(sys.argv[2]))))
    sys.exit(0)

bad = 0
rows = 0
for line in sys.stdin:
    text, letters, index = line.rstrip("\n").split("\t")
    rows += 1
    if text.lstrip("-").isdigit():
        n = int(text)
        if letters != get_column_letter(n + 1):
            print("letters differ:", text, letters, get_column_letter(n + 1))
            bad += 1
    else:
        if int(index) != column_index_from_string(text) - 1:
            print("index differs:", text, index)
            bad += 1
print("rows", rows, "bad", bad)
