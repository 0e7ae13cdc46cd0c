#!/usr/bin/env python3
"""formula_families.py CONVERTER WORK_DIR: how many formulas of each function
family Quadrell computes to the value the other spreadsheets give, and what a
call costs.

For each family of bench/formula_samples.txt a workbook is written without
cached values (so every program must compute), then computed by
quadrell-convert, by LibreOffice (recalculating on load) and by Gnumeric's
ssconvert, each where installed. A cell's reference value is the one both
peers agree on; where only one computes the function (the other gives #NAME?)
that one stands; where they disagree the cell is "disputed" and Quadrell
counts as right when it gives either value. Numbers agree within 1e-9
relative.

The time per call is the CPU time of quadrell-convert on a workbook with the
family's calls repeated, less that of the same workbook without formulas,
divided by the number of calls.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
REPEAT = 200  # copies of each family's calls in the timing workbook

NUMBERS_A = [3, 7, 1.5, -2, 10, 4, 8, 0, 6, 12]
NUMBERS_B = [2.5, 9, 4, 1, 7, 3, 5, 11, 6, 8]
TEXTS = ["apple", "Banana", "cherry", "date", "elder", "fig", "grape", "apple", "kiwi", "lemon"]
DATES = [45306, 45351, 45291, 45838, 43891, 45477, 44876, 44321, 46023, 43748]
FLOWS = [-1000, 300, 400, 500, 200, 150, 250, -50, 100, 90]
MIXED = [1, "x", True, None, 5, "7", False, 2.5, None, 9]
SMALL = [2, 3, 3, 5, 1, 2, 3, 4, 2, 6]
DATABASE = [["Tree", "Height", "Age", "Yield", "Profit"],
            ["Apple", 18, 20, 14, 105], ["Pear", 12, 12, 10, 96], ["Cherry", 13, 14, 9, 105],
            ["Apple", 14, 15, 10, 75], ["Pear", 9, 8, 8, 76.8], ["Apple", 8, 9, 6, 45]]
CRITERIA = [["Tree", "Height"], ["Apple", ">10"], ["Pear", None]]


def read_samples(path):
    families, family = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        m = re.fullmatch(r"\[(\w+)\]", line)
        if m:
            family = m.group(1)
            families[family] = []
        else:
            families[family].append(line)
    return families


def prefixes():
    """The names that files write with _xlfn. (and _xlws.), from Quadrell's own table."""
    src = open(os.path.join(HERE, "..", "src", "formula", "FilePrefixes.cpp"), encoding="utf-8").read()
    newer = set(re.findall(r'u"([A-Z0-9.]+)"', src.split("kNewer[]")[1].split("};")[0]))
    worksheet = set(re.findall(r'u"([A-Z0-9.]+)"', src.split("kWorksheet[]")[1].split("};")[0]))
    return newer, worksheet


def with_prefixes(formula, newer, worksheet):
    def one(m):
        name = m.group(2)
        if name in worksheet:
            return m.group(1) + "_xlfn._xlws." + name + "("
        if name in newer:
            return m.group(1) + "_xlfn." + name + "("
        return m.group(0)
    # names outside string literals only
    parts = formula.split('"')
    for i in range(0, len(parts), 2):
        parts[i] = re.sub(r'(^|[^A-Za-z0-9_.])([A-Z][A-Z0-9.]*)\(', one, parts[i])
    return '"'.join(parts)


def cell_xml(ref, value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return f'<c r="{ref}" t="b"><v>{int(value)}</v></c>'
    if isinstance(value, (int, float)):
        return f'<c r="{ref}"><v>{value}</v></c>'
    return f'<c r="{ref}" t="inlineStr"><is><t>{escape(value)}</t></is></c>'


def column_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def write_book(path, formulas, repeat=1):
    """Inputs in A1:G10 of the first sheet, the formulas in column J (and
    further columns when repeated), the database on the sheet Db."""
    columns = [NUMBERS_A, NUMBERS_B, TEXTS, DATES, FLOWS, MIXED, SMALL]
    rows = {}
    for c, values in enumerate(columns):
        for r, v in enumerate(values):
            rows.setdefault(r + 1, []).append(cell_xml(f"{column_name(c)}{r + 1}", v))
    for k in range(repeat):
        col = column_name(9 + k)
        for r, f in enumerate(formulas):
            rows.setdefault(r + 1, []).append(f'<c r="{col}{r + 1}"><f>{escape(f)}</f></c>')
    sheet1 = "".join(f'<row r="{r}">{"".join(cells)}</row>' for r, cells in sorted(rows.items()))
    db_rows = {}
    for r, values in enumerate(DATABASE):
        for c, v in enumerate(values):
            db_rows.setdefault(r + 1, []).append(cell_xml(f"{column_name(c)}{r + 1}", v))
    for r, values in enumerate(CRITERIA):
        for c, v in enumerate(values):
            db_rows.setdefault(r + 1, []).append(cell_xml(f"{column_name(6 + c)}{r + 1}", v))
    sheet2 = "".join(f'<row r="{r}">{"".join(cells)}</row>' for r, cells in sorted(db_rows.items()))
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    members = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rns}><sheets>'
            '<sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Db" sheetId="2" r:id="rId2"/></sheets>'
            '<calcPr fullCalcOnLoad="1"/></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>'
            '</Relationships>',
        "xl/worksheets/sheet1.xml": f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>{sheet1}</sheetData></worksheet>',
        "xl/worksheets/sheet2.xml": f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>{sheet2}</sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in members.items():
            z.writestr(name, text)


def read_values(path, column="J"):
    """{row: value} of one column of the first sheet, read from the package
    itself (no date conversion): numbers, texts, booleans, ('error', text)."""
    try:
        z = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile):
        return {}
    names = z.namelist()
    strings = []
    if "xl/sharedStrings.xml" in names:
        xml = z.read("xl/sharedStrings.xml").decode("utf-8")
        for si in re.findall(r"<si>(.*?)</si>", xml, re.S):
            strings.append(unescape("".join(re.findall(r"<t[^>]*>(.*?)</t>", si, re.S))))
    rels = z.read("xl/_rels/workbook.xml.rels").decode("utf-8")
    workbook = z.read("xl/workbook.xml").decode("utf-8")
    first = re.search(r'<sheet [^>]*r:id="([^"]+)"', workbook) or re.search(r'<sheet [^>]*id="([^"]+)"', workbook)
    target = None
    for rel in re.findall(r"<Relationship [^>]*/>", rels):
        if f'Id="{first.group(1)}"' in rel:
            target = re.search(r'Target="([^"]+)"', rel).group(1)
    target = target.lstrip("/")
    if not target.startswith("xl/"):
        target = "xl/" + target
    xml = z.read(target).decode("utf-8")
    values = {}
    for attrs, body in re.findall(r"<c ([^>]*?)(?:/>|>(.*?)</c>)", xml, re.S):
        ref = re.search(r'r="([A-Z]+)(\d+)"', attrs)
        if not ref or ref.group(1) != column:
            continue
        kind = re.search(r't="(\w+)"', attrs)
        kind = kind.group(1) if kind else "n"
        v = re.search(r"<v>(.*?)</v>", body or "", re.S)
        text = re.search(r"<is>.*?<t[^>]*>(.*?)</t>", body or "", re.S)
        row = int(ref.group(2))
        if kind == "s" and v:
            values[row] = strings[int(v.group(1))]
        elif kind == "inlineStr" and text:
            values[row] = unescape(text.group(1))
        elif kind == "str" and v:
            values[row] = unescape(v.group(1))
        elif kind == "b" and v:
            values[row] = v.group(1).strip() in ("1", "true")
        elif kind == "e" and v:
            values[row] = ("error", v.group(1))
        elif v:
            try:
                values[row] = float(v.group(1))
            except ValueError:
                values[row] = unescape(v.group(1))
    return values


def unescape(s):
    return s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&apos;", "'").replace("&amp;", "&")


def same(a, b):
    if a is None or b is None:
        return a is None and b is None
    if isinstance(a, bool) or isinstance(b, bool):
        return isinstance(a, bool) and isinstance(b, bool) and a == b
    if isinstance(a, float) and isinstance(b, float):
        return a == b or math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)
    return a == b


def lacks(v):
    return v is None or v == ("error", "#NAME?")


def run(cmd, timeout=600):
    start = os.times()
    try:
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    end = os.times()
    return (end.children_user - start.children_user) + (end.children_system - start.children_system)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    convert, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    families = read_samples(os.path.join(HERE, "formula_samples.txt"))
    newer, worksheet = prefixes()
    soffice = shutil.which("soffice")
    ssconvert = shutil.which("ssconvert")
    profile = tempfile.mkdtemp()
    os.makedirs(os.path.join(profile, "user"))
    # LibreOffice keeps cached results by default; make it recalculate on load.
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">'
                '<value>0</value></prop></item></oor:items>')
    totals = {"cells": 0, "oracle": 0, "ours": 0, "lo": 0, "gn": 0}
    print(f"{'family':<14}{'calls':>6}{'judged':>8}{'Quadrell':>10}{'LibreOffice':>13}{'Gnumeric':>10}{'disputed':>10}{'µs/call':>9}")
    shares = {"ours": [], "lo": [], "gn": []}
    details = []
    for family, samples in families.items():
        formulas = [with_prefixes(s, newer, worksheet) for s in samples]
        book = os.path.join(work, f"family-{family}.xlsx")
        write_book(book, formulas)
        ours_out = os.path.join(work, f"family-{family}-quadrell.xlsx")
        run([convert, book, ours_out])
        ours = read_values(ours_out)
        lo, gn = {}, {}
        if soffice:
            outdir = os.path.join(work, "lo")
            os.makedirs(outdir, exist_ok=True)
            run([soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "xlsx",
                 "--outdir", outdir, book])
            lo = read_values(os.path.join(outdir, os.path.basename(book)))
        if ssconvert:
            gn_out = os.path.join(work, f"family-{family}-gnumeric.xlsx")
            run([ssconvert, "--recalc", book, gn_out])
            gn = read_values(gn_out)
        judged = right = lo_right = gn_right = disputed = 0
        for r, sample in enumerate(samples, start=1):
            a, b, q = lo.get(r), gn.get(r), ours.get(r)
            if lacks(a) and lacks(b):
                details.append((family, sample, "no reference", q))
                continue
            judged += 1
            if lacks(b) or same(a, b) or lacks(a):
                ref = b if lacks(a) else a
                ok = same(q, ref)
                lo_right += same(a, ref)
                gn_right += same(b, ref)
            else:
                disputed += 1
                ok = same(q, a) or same(q, b)
                lo_right += 1
                gn_right += 1
            right += ok
            if not ok:
                details.append((family, sample, f"LibreOffice {a!r}, Gnumeric {b!r}", q))
        # time per call
        timing = os.path.join(work, f"time-{family}.xlsx")
        empty = os.path.join(work, f"time-{family}-inputs.xlsx")
        write_book(timing, formulas, REPEAT)
        write_book(empty, [], 1)
        t = run([convert, timing, os.path.join(work, "time-out.csv")])
        t0 = run([convert, empty, os.path.join(work, "time-out.csv")])
        per_call = (t - t0) / (REPEAT * len(formulas)) * 1e6 if t is not None and t0 is not None else float("nan")

        def pct(n):
            return f"{100.0 * n / judged:.1f} %" if judged else "-"
        print(f"{family:<14}{len(samples):>6}{judged:>8}{pct(right):>10}{pct(lo_right):>13}{pct(gn_right):>10}{disputed:>10}{per_call:>9.1f}")
        totals["cells"] += len(samples)
        totals["oracle"] += judged
        totals["ours"] += right
        totals["lo"] += lo_right
        totals["gn"] += gn_right
        if judged:
            shares["ours"].append(right / judged)
            shares["lo"].append(lo_right / judged)
            shares["gn"].append(gn_right / judged)
    j = totals["oracle"] or 1
    print(f"{'all':<14}{totals['cells']:>6}{totals['oracle']:>8}{100.0 * totals['ours'] / j:>8.1f} %"
          f"{100.0 * totals['lo'] / j:>11.1f} %{100.0 * totals['gn'] / j:>8.1f} %")
    if shares["ours"]:
        avg = {k: 100.0 * sum(v) / len(v) for k, v in shares.items()}
        print(f"{'family mean':<20}{avg['ours']:>16.1f} %{avg['lo']:>11.1f} %{avg['gn']:>8.1f} %")
    print("\nNot as the reference (or without one):")
    for family, sample, why, q in details:
        print(f"  [{family}] {sample}: Quadrell {q!r}; {why}")
    shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
