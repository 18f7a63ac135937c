# The catalog of a SQLite table as SQLite itself reports it: one line per column,
# "NAME<TAB>TYPE<TAB>NOTNULL<TAB>DEFAULT" (DEFAULT "-" when there is none), or
# "no table" when the table does not exist. The table name is bound as a parameter.
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
rows = db.execute("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)",
                  (sys.argv[2],)).fetchall()
if not rows:
    print("no table")
for name, type_, notnull, default in rows:
    print("%s\t%s\t%d\t%s" % (name, type_, notnull, "-" if default is None else default))
