#!/usr/bin/env bash
# hostile_layouts.sh BUILD WORK: the converter on layouts that once cost time
# growing with the square of the input, generated here (not committed):
#   total.csv   =SUM(A2:A1000001) above 1,000,000 numbers
#   chain.csv   1,000,000 formulas each reading the cell below (=A2+1 ...)
#   cols.xlsx   3,000,000 repeated <col min="1" max="16384"> elements
# each within 2 s; and on layouts that once cost minutes or gigabytes:
#   empty_rows.xlsx        A1, then <row r="2"/> ... <row r="1000000"/>
#   row_attributes.xlsx    the same rows with spans, s, customFormat, ht,
#                          customHeight and hidden (a quarter only defaults)
#   unnumbered_rows.xlsx   A1, then 999,999 <row/> without r
#   unnumbered_cells.xlsx  1,000,000 rows and cells without r
#   whitespace.xlsx        50 MB of blanks before <sheetData> and between rows and cells
#   styles_unused.xlsx     60,000 number formats, fonts, fills, borders and
#                          cell formats (1.2 million elements), one cell using the last
#   styles_used.xlsx       the same, each cell format used by a cell of its own
# each within 5 s and 500 MB. All run under an address-space limit of 4 GiB
# as sandboxes do.
set -euo pipefail
build=$1
convert="$build/app/quadrell-convert"
[ -x "$convert" ] || { echo "hostile_layouts: $convert not built" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 - "$out" <<'PY'
import os, sys
out = sys.argv[1]
n = 1000000
with open(os.path.join(out, "total.csv"), "w") as f:
    f.write("=SUM(A2:A%d)\n" % (n + 1))
    f.write("".join("%d\n" % (i % 1000) for i in range(n)))
with open(os.path.join(out, "chain.csv"), "w") as f:
    f.write("".join("=A%d+1\n" % (r + 1) for r in range(1, n)))
    f.write("1\n")
import zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile(os.path.join(out, "cols.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="r1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
    z.writestr("xl/workbook.xml", '<workbook %s xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="r1"/></sheets></workbook>' % (ns, rel))
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="r1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel)
    z.writestr("xl/worksheets/sheet1.xml", '<worksheet %s><cols>' % ns + '<col min="1" max="16384" width="12" customWidth="1"/>' * 3000000
               + '</cols><sheetData><row r="1"><c r="A1"><v>5</v></c></row></sheetData></worksheet>')

def book(name, sheet, styles=None):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("xl/workbook.xml", '<workbook %s xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="r1"/></sheets></workbook>' % (ns, rel))
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="r1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel)
        if styles:
            z.writestr("xl/styles.xml", styles)
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet %s>%s</worksheet>' % (ns, sheet))
first = '<row r="1"><c r="A1"><v>5</v></c></row>'
book("empty_rows.xlsx", '<sheetData>' + first + ''.join('<row r="%d"/>' % r for r in range(2, n + 1)) + '</sheetData>')
kinds = ['spans="1:1" s="1" customFormat="0" hidden="0" ht="" customHeight="0"', 'ht="20" customHeight="1" spans="1:1"',
         's="1" customFormat="1"', 'hidden="1" spans="1:1"']
book("row_attributes.xlsx", '<sheetData>' + first + ''.join('<row r="%d" %s/>' % (r, kinds[r % 4]) for r in range(2, n + 1))
     + '</sheetData>', '<styleSheet %s><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill '
     'patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills><cellXfs count="2"><xf/><xf fillId="1"/>'
     '</cellXfs></styleSheet>' % ns)
book("unnumbered_rows.xlsx", '<sheetData><row><c><v>5</v></c></row>' + '<row/>' * (n - 1) + '</sheetData>')
book("unnumbered_cells.xlsx", '<sheetData>' + ''.join('<row><c><v>%d</v></c></row>' % (r + 5) for r in range(n)) + '</sheetData>')
blank = ' ' * 1000 + '\n'
book("whitespace.xlsx", blank * 20000 + '<dimension ref="A1:B6667"/>' + blank * 10000 + '<sheetData>'
     + ''.join('<row r="%d">%s<c r="A%d"><v>%d</v></c>%s<c r="B%d" t="inlineStr"><is><t>t</t></is></c></row>%s'
               % (r, blank, r, r + 4, blank, r, blank) for r in range(1, 6668)) + '</sheetData>')
m = 60000
styles = ('<styleSheet %s><numFmts count="%d">' % (ns, m)
          + ''.join('<numFmt numFmtId="%d" formatCode="0.%s\\ &quot;u%d&quot;"/>' % (164 + i, '0' * (1 + i % 9), i) for i in range(m))
          + '</numFmts><fonts count="%d">' % m
          + ''.join('<font><b/><sz val="%d"/><color rgb="FF%06X"/><name val="Font %d"/><family val="2"/><scheme val="minor"/></font>'
                    % (8 + i % 20, i, i) for i in range(m))
          + '</fonts><fills count="%d">' % m
          + ''.join('<fill><patternFill patternType="solid"><fgColor rgb="FF%06X"/><bgColor indexed="64"/></patternFill></fill>'
                    % (i * 7) for i in range(m))
          + '</fills><borders count="%d">' % m
          + ''.join('<border><left style="%s"/><right/><top style="thin"/><bottom/><diagonal/></border>'
                    % ("thin", "medium", "dashed")[i % 3] for i in range(m))
          + '</borders><cellXfs count="%d">' % m
          + ''.join('<xf numFmtId="%d" fontId="%d" fillId="%d" borderId="%d" applyNumberFormat="1"><alignment horizontal="center"/></xf>'
                    % (164 + i, i, i, i) for i in range(m))
          + '</cellXfs></styleSheet>')
book("styles_unused.xlsx", '<sheetData><row r="1"><c r="A1" s="%d"><v>5</v></c></row></sheetData>' % (m - 1), styles)
book("styles_used.xlsx", '<sheetData>' + ''.join('<row r="%d"><c r="A%d" s="%d"><v>%d</v></c></row>' % (i + 1, i + 1, i, i + 5)
                                                  for i in range(m)) + '</sheetData>', styles)
PY
status=0
# check NAME FIRST-LINE LINES SECONDS [MB]
check() {
  local name=$1 expect=$2 lines=$3 limit=$4 memory=${5:-}
  ( ulimit -v $((4 * 1024 * 1024)); /usr/bin/time -f '%e %M' -o "$out/time" "$convert" "$out/$name" "$out/back.csv" )
  read -r seconds kb < "$out/time"
  first=$(head -n 1 "$out/back.csv" | tr -d '\r' | sed 's/;$//')
  count=$(wc -l < "$out/back.csv")
  echo "quadrell-convert $name: ${seconds} s (limit $limit s), peak RSS $((kb / 1024)) MB${memory:+ (limit $memory MB)}," \
       "first line $first, $count lines"
  [ "$first" = "$expect" ] || { echo "hostile_layouts: $name gave $first, not $expect" >&2; status=1; }
  [ "$count" = "$lines" ] || { echo "hostile_layouts: $name gave $count lines, not $lines" >&2; status=1; }
  awk "BEGIN{exit !($seconds <= $limit)}" || { echo "hostile_layouts: $name over the time limit" >&2; status=1; }
  [ -z "$memory" ] || [ $((kb / 1024)) -le "$memory" ] || { echo "hostile_layouts: $name over the memory limit" >&2; status=1; }
}
check total.csv 499500000 1000001 2
check chain.csv 1000000 1000000 2
check cols.xlsx 5 1 2
check empty_rows.xlsx 5 1 5 500
check row_attributes.xlsx 5 1 5 500
check unnumbered_rows.xlsx 5 1 5 500
check unnumbered_cells.xlsx 5 1000000 5 500
check whitespace.xlsx "5;t" 6667 5 500
# The last cell format's own number format (each code gets an id of its own).
check styles_unused.xlsx "5,000000 u59999" 1 5 500
check styles_used.xlsx "5,0 u0" 60000 5 500
exit $status
