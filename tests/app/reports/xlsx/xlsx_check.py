#!/usr/bin/env python3
"""An independent reading and writing of workbooks (openpyxl) for the spreadsheet tests.

read <file.xlsx>                       prints the first sheet as JSON
write <file.xlsx> <rows.json> <mode>   writes the rows (a JSON list of lists) with openpyxl;
                                       mode "deflated" keeps openpyxl's archive, "stored"
                                       repacks every entry uncompressed
"""
import json, sys, zipfile, io

import openpyxl


def read(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    rows = []
    bold = []
    for row in ws.iter_rows():
        rows.append([cell.value for cell in row])
        bold.append([bool(cell.font and cell.font.b) for cell in row])
    out = {
        "sheets": wb.sheetnames,
        "rtl": bool(ws.sheet_view.rightToLeft),
        "freeze": ws.freeze_panes,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "rows": rows,
        "bold": bold,
    }
    with zipfile.ZipFile(path) as z:
        out["entries"] = [(i.filename, i.compress_type) for i in z.infolist()]
        out["testzip"] = z.testzip()
    print(json.dumps(out, ensure_ascii=False))


def write(path, rows_path, mode):
    rows = json.load(open(rows_path, encoding="utf-8"))
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for row in rows:
        ws.append(row)
    buffer = io.BytesIO()
    wb.save(buffer)
    if mode == "stored":
        source = zipfile.ZipFile(io.BytesIO(buffer.getvalue()))
        repacked = io.BytesIO()
        with zipfile.ZipFile(repacked, "w", zipfile.ZIP_STORED) as target:
            for info in source.infolist():
                target.writestr(info.filename, source.read(info.filename))
        data = repacked.getvalue()
    else:
        data = buffer.getvalue()
    open(path, "wb").write(data)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3], sys.argv[4])
