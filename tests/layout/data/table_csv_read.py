"""Reads the tab-separated text of a table (htcli table-edit FILE csv) with
Python's csv module and prints its rows as JSON, one row per line.

Usage: table_csv_read.py FILE
"""
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    for row in csv.reader(f, delimiter="\t", quotechar='"', doublequote=True, strict=True):
        print(json.dumps(row, ensure_ascii=True))
