#!/usr/bin/env python3
# Writes an .xls workbook for the tests with xlwt. Usage: write_xls.py OUT < SCRIPT
# Each script line is a row of tab-separated cells of the current sheet:
# "i:5" an integer, "d:0.5" a number, anything else text; "#sheet NAME" starts a sheet.
import sys
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = None
row = 0
for line in sys.stdin.read().split("\n"):
    if line.startswith("#sheet "):
        sheet = book.add_sheet(line[7:])
        row = 0
        continue
    if sheet is None:
        sheet = book.add_sheet("Sheet1")
    if line == "":
        row += 1
        continue
    for column, cell in enumerate(line.split("\t")):
        if cell.startswith("i:"):
            sheet.write(row, column, int(cell[2:]))
        elif cell.startswith("d:"):
            sheet.write(row, column, float(cell[2:]))
        elif cell != "":
            sheet.write(row, column, cell)
    row += 1
book.save(sys.argv[1])
