#!/usr/bin/python3
# The independent side of the spreadsheet tests (openpyxl, Python's zipfile and csv).
#   peer.py write DIR   writes the XLSX fixtures into DIR
#   peer.py read FILE   prints each cell of every sheet of FILE as CSV: sheet, row, column,
#                       the cell's Python type, its value and its number format
import csv, datetime, sys, zipfile
import openpyxl
from openpyxl.styles import Font


def write(d):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "付款"
    ws.append(["收款人", "账号", "金额", "日期", "备注", "确认"])
    ws.append(["北京某某有限公司", 110012345678, 1234.5, datetime.date(2026, 2, 10), None, True])
    ws.append(["ＡＢＣ", "6222021234567890123", 0.1, datetime.datetime(2026, 2, 10, 13, 45, 30),
               "备注", False])
    ws["A5"] = "尾"
    ws.append([1e-7, 123456789012345, 1e20, -0.5, 3.0, datetime.time(8, 30)])
    ws["C4"].number_format = "0.00"
    ws["C4"] = 12.5
    ws["G6"] = datetime.date(2026, 12, 31)
    ws["G6"].number_format = 'yyyy"年"m"月"d"日"'
    ws["H6"] = 45000
    ws["H6"].number_format = "[$-804]mmm"
    ws2 = wb.create_sheet("收款人")
    ws2.append(["名称"])
    ws2.append(["上海某某"])
    wb.save(d + "/peer.xlsx")

    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    wb.active.append([datetime.date(2026, 2, 10)])
    wb.save(d + "/mac1904.xlsx")

    # Parts written by hand: inline strings, rich text with a phonetic guide, cells without
    # references, a prefixed namespace.
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(d + "/handmade.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml",
                   f'<x:workbook xmlns:x="{main}" xmlns:r="{rel}"><x:sheets>'
                   '<x:sheet name="S" sheetId="1" r:id="rId7"/></x:sheets></x:workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'relationships"><Relationship Id="rId7" Type="x" '
                   'Target="/xl/worksheets/data.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml",
                   f'<sst xmlns="{main}"><si><r><t>东京</t></r><r><t xml:space="preserve"> 支店'
                   '</t></r><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></si></sst>')
        z.writestr("xl/worksheets/data.xml",
                   f'<x:worksheet xmlns:x="{main}"><x:sheetData><x:row>'
                   '<x:c t="inlineStr"><x:is><x:t>内联</x:t></x:is></x:c>'
                   '<x:c t="s"><x:v>0</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c>'
                   '<x:c t="str"><x:f>A1</x:f><x:v>公式</x:v></x:c></x:row>'
                   '<x:row><x:c><x:v>2.50</x:v></x:c></x:row></x:sheetData></x:worksheet>')


def read(path):
    wb = openpyxl.load_workbook(path)
    out = csv.writer(sys.stdout, lineterminator="\n")
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                out.writerow([ws.title, c.row, c.column, type(c.value).__name__, c.value,
                              c.number_format, "bold" if c.font.b else ""])


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2])
