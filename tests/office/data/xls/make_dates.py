# Writes the date fixtures of the Excel 97-2003 reader with xlwt (python3-xlwt):
# dates1900.xls and dates1904.xls, the same cells in the two date systems.
# Sheet "Cells": a label in column A, a value in its number format in column B.
# Sheet "Due": a header row, then a column of dates and a column of text.
# Sheet "Days": a column of dates and a column of numbers without a header.
# lo1900.xls and lo1904.xls are LibreOffice's from the .fods beside them:
#   soffice --headless --convert-to xls lo1900.fods lo1904.fods
import datetime as dt
import xlwt

CELLS = [
    ("date", dt.datetime(2023, 3, 15), "yyyy-mm-dd"),  # a FORMAT record of its own
    ("builtin14", dt.datetime(2023, 3, 15), "M/D/YY"),  # built-in format 14
    ("builtin22", dt.datetime(2020, 2, 29, 6, 0, 0), "M/D/YY h:mm"),  # built-in 22
    ("datetime", dt.datetime(2023, 3, 15, 13, 45, 30), "yyyy-mm-dd hh:mm:ss"),
    ("custom", dt.datetime(2024, 12, 31, 23, 59, 59), "dd.mm.yyyy hh:mm"),
    ("time", dt.time(8, 30, 15), "h:mm:ss"),  # built-in 21
    ("ampm", dt.datetime(1999, 12, 31, 18, 5, 0), "d-mmm-yy h:mm AM/PM"),
    ("leap", dt.datetime(1900, 3, 1), "dd/mm/yyyy"),
    ("plain", 1234.5, "0.00"),
    ("general", 45000, "General"),
    ("quoted", 45000, '0 "days"'),
    ("red", 45000, "[Red]0.00"),
    ("text", "2023-03-15", "yyyy-mm-dd"),
]


def write(path, date1904):
    wb = xlwt.Workbook()
    wb.dates_1904 = date1904
    sh = wb.add_sheet("Cells")
    # 1900-03-01 is before the 1904 system's day 0.
    cells = [c for c in CELLS if not (date1904 and c[0] == "leap")]
    for r, (label, value, fmt) in enumerate(cells):
        sh.write(r, 0, label)
        sh.write(r, 1, value, xlwt.easyxf(num_format_str=fmt))
    due = wb.add_sheet("Due")
    due.write(0, 0, "Due")
    due.write(0, 1, "Note")
    style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for r, d in enumerate([dt.datetime(2023, 3, 1), dt.datetime(2023, 3, 20), dt.datetime(2024, 1, 2)]):
        due.write(r + 1, 0, d, style)
        due.write(r + 1, 1, "n%d" % r)
    # Sheet "Days": no header, a column of dates and one of numbers.
    days = wb.add_sheet("Days")
    for r, d in enumerate([dt.datetime(2023, 3, 20), dt.datetime(2023, 3, 1, 12), dt.datetime(2023, 3, 15)]):
        days.write(r, 0, d, style)
        days.write(r, 1, r + 1)
    wb.save(path)


write("dates1900.xls", False)
write("dates1904.xls", True)
