#!/usr/bin/python3
"""Generate the lookup and criteria workbooks (formulas without cached values).

Usage: gen_formula_workloads.py OUTDIR
Writes:
  lookup.xlsx    100000-row table (A id, B name, C amount); E: 10000 VLOOKUP(id, A:C, 3, FALSE),
                 F: 10000 INDEX(C, MATCH(name, B, 0)); ten keys of each are missing (#N/A)
  criteria.xlsx  200000 rows (A area, B code, C number, D amount); G: 5000 formulas,
                 SUMIFS, COUNTIFS, SUMIF and AVERAGEIF in turn over the whole table
"""
import os, random, sys
from openpyxl import Workbook

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

def lookup():
    random.seed(11)
    wb = Workbook(write_only=True)
    ws = wb.create_sheet("Data")
    ids = random.sample(range(1, 1000000), 100000)
    for r in range(1, 100001):
        row = [ids[r - 1], "item %d" % ids[r - 1], round(random.uniform(0, 1000), 2), None]
        if r <= 10000:
            key = 1000001 + r if r % 1000 == 0 else random.choice(ids)
            name = "missing %d" % r if r % 1000 == 1 else "item %d" % random.choice(ids)
            row += ["=VLOOKUP(%d,$A$1:$C$100000,3,FALSE)" % key,
                    "=INDEX($C$1:$C$100000,MATCH(\"%s\",$B$1:$B$100000,0))" % name]
        ws.append(row)
    wb.save(os.path.join(out, "lookup.xlsx"))

def criteria():
    random.seed(12)
    areas = ["north", "south", "east", "west", "centre", "alpha", "beta", "gamma"]
    wb = Workbook(write_only=True)
    ws = wb.create_sheet("Data")
    for r in range(1, 200001):
        row = [random.choice(areas), "r%d" % random.randint(1, 50), random.randint(0, 1000),
               round(random.uniform(0, 100), 2), None, None]
        if r <= 5000:
            a, k, n = random.choice(areas), random.randint(1, 50), random.randint(0, 1000)
            forms = [
                "=SUMIFS($D$1:$D$200000,$A$1:$A$200000,\"%s\",$C$1:$C$200000,\">%d\")" % (a, n),
                "=COUNTIFS($A$1:$A$200000,\"%s\",$B$1:$B$200000,\"r%d\")" % (a, k),
                "=SUMIF($B$1:$B$200000,\"r%d\",$D$1:$D$200000)" % k,
                "=AVERAGEIF($A$1:$A$200000,\"%s*\",$D$1:$D$200000)" % a[:3],
            ]
            row.append(forms[r % 4])
        ws.append(row)
    wb.save(os.path.join(out, "criteria.xlsx"))

if not os.path.exists(os.path.join(out, "lookup.xlsx")):
    lookup()
if not os.path.exists(os.path.join(out, "criteria.xlsx")):
    criteria()
