#!/usr/bin/python3
"""Makes the workbooks the import and reader tests read; run it here (tests/workbooks) with
Debian's python3-openpyxl and python3-xlwt, and commit what it writes, so the tests need no python.

Import sheets come from openpyxl (.xlsx) and xlwt (.xls). Parts openpyxl cannot write (inline and
rich strings, cached formula values, sheets out of file order, errors) are written as raw XML.
"""
import datetime
import os
import struct
import zipfile

import openpyxl
import xlwt

HEADER = ['文件名', '渲染层', '帧数', '优先帧']

# name: (first row, first column, rows); None leaves a cell empty.
IMPORT_SHEETS = {
    'valid': (1, 1, [HEADER,
                     ['scene_01.mb', 'masterLayer', '1-100:10', '21'],
                     ['scene_02.mb', 'beauty,shadow', '10-1:3', '7,10'],
                     ['scene_03.mb', None, '-10--5', None]]),
    'header_only': (1, 1, [HEADER]),
    'empty': (1, 1, []),
    'frames_padded': (1, 1, [HEADER, ['a.mb', None, ' 1-10', None]]),
    'priority_20': (1, 1, [HEADER, ['a.mb', None, '1-100:10', '21'], ['b.mb', None, '1-100:10', '20']]),
    'priority_eleven': (1, 1, [HEADER, ['a.mb', None, '1-20', '1,2,3,4,5,6,7,8,9,10,11']]),
    'priority_ten': (1, 1, [HEADER, ['a.mb', None, '1-20', '1,2,3,4,5,6,7,8,9,10']]),
    'priority_seven_digits': (1, 1, [HEADER, ['a.mb', None, '1-10', '1000000']]),
    'file_empty': (1, 1, [HEADER, ['a.mb', None, '1-10', None], ['   ', 'l', '1-10', None]]),
    'from_column_b': (1, 2, [HEADER[1:], ['layer', '1-10', '5']]),
    'no_frames_column': (1, 1, [HEADER[:2], ['a.mb', 'layer']]),
    'frames_empty': (1, 1, [HEADER, ['a.mb', 'layer', None, '3']]),
    'from_row_3': (3, 1, [HEADER, ['a.mb', None, '1-10', None], ['b.mb', None, '1-10x', None]]),
    'numbers': (1, 1, [HEADER, ['a.mb', None, 5, 5], ['b.mb', None, 123456, None]]),
    'extra_columns': (1, 1, [HEADER + ['备注'], ['a.mb', 'l', '1-10', '2', 'ignored']]),
}


def put_openpyxl(path, first_row, first_column, rows):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Sheet1'
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            cell = ws.cell(row=first_row + r, column=first_column + c, value=value)
            if isinstance(value, datetime.datetime):
                cell.number_format = 'yyyy-mm-dd' if value.time() == datetime.time(0) else 'yyyy-mm-dd hh:mm:ss'
    wb.save(path)


def put_xlwt(path, first_row, first_column, rows):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    date_style = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    time_style = xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss')
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                style = date_style if value.time() == datetime.time(0) else time_style
                ws.write(first_row + r - 1, first_column + c - 1, value, style)
            else:
                ws.write(first_row + r - 1, first_column + c - 1, value)
    wb.save(path)


# The same sheet in both formats: strings, numbers and dates.
SAME_ROWS = (1, 1, [HEADER + ['日期'],
                    ['scene_01.mb', 'masterLayer', '1-100:10', '21', datetime.datetime(2026, 3, 4)],
                    ['场景二.mb', 'beauty', 12, 12, datetime.datetime(2026, 12, 31, 23, 59, 58)],
                    ['scene_03.mb', None, '1-10:0', None, 1.5]])

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'


def raw_xlsx(path, sheets, shared=None, styles=None, date1904=False, workbook_folder='xl', prolog=''):
    """sheets: [(tab name, file name, xml body of sheetData)] in tab order; rIds run backwards so
    the tab order differs from the relationship and file order."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml',
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr('_rels/.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="%s/workbook.xml"/></Relationships>' % (REL, workbook_folder))
        rels = []
        tabs = []
        for i, (name, file_name, _) in enumerate(sheets):
            rid = 'rId%d' % (10 - i)
            tabs.append('<sheet name="%s" sheetId="%d" r:id="%s"/>' % (name, i + 1, rid))
            rels.append('<Relationship Id="%s" Type="%s/worksheet" Target="worksheets/%s"/>' % (rid, REL, file_name))
        if shared is not None:
            rels.append('<Relationship Id="rId20" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % REL)
            z.writestr(workbook_folder + '/sharedStrings.xml',
                       '<?xml version="1.0" encoding="UTF-8"?><sst %s>%s</sst>' % (NS, ''.join(shared)))
        if styles is not None:
            rels.append('<Relationship Id="rId21" Type="%s/styles" Target="/%s/styles.xml"/>' % (REL, workbook_folder))
            z.writestr(workbook_folder + '/styles.xml',
                       '<?xml version="1.0" encoding="UTF-8"?><styleSheet %s>%s</styleSheet>' % (NS, styles))
        rels.append('<Relationship Id="rId30" Type="%s/hyperlink" Target="http://example.invalid/x" TargetMode="External"/>' % REL)
        z.writestr(workbook_folder + '/_rels/workbook.xml.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % ''.join(reversed(rels)))
        z.writestr(workbook_folder + '/workbook.xml',
                   '<?xml version="1.0" encoding="UTF-8"?><workbook %s><workbookPr%s/><sheets>%s</sheets></workbook>'
                   % (NS, ' date1904="1"' if date1904 else '', ''.join(tabs)))
        for _, file_name, body in sheets:
            z.writestr(workbook_folder + '/worksheets/' + file_name,
                       '<?xml version="1.0" encoding="UTF-8"?>%s<worksheet %s><sheetData>%s</sheetData></worksheet>' % (prolog, NS, body))


def reader_parts():
    shared = ['<si><t>plain</t></si>',
              '<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve">runs  </t></r>'
              '<rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>',
              '<si><t xml:space="preserve">  spaced  </t></si>',
              '<si><t>场景.mb</t></si>']
    # xf 0 general, 1 built-in date (14), 2 custom date-time, 3 custom number with quoted "d".
    styles = ('<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd\\ hh:mm:ss"/>'
              '<numFmt numFmtId="165" formatCode="0.00&quot; days&quot;"/></numFmts>'
              '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>')
    first = ('<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="D2" t="s"><v>2</v></c>'
             '<c r="E2" t="s"><v>3</v></c></row>'
             '<row r="3"><c r="B3" t="inlineStr"><is><t>inline</t></is></c>'
             '<c r="C3" t="inlineStr"><is><r><t>in</t></r><r><t>line rich</t></r></is></c>'
             '<c r="D3"><f>SUM(1,2)</f><v>3</v></c><c r="E3" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>'
             '<c r="F3" t="b"><v>1</v></c><c r="G3" t="b"><v>0</v></c><c r="H3" t="e"><f>NA()</f><v>#N/A</v></c></row>'
             '<row r="4"><c r="B4"><v>5</v></c><c r="C4"><v>1.5</v></c><c r="D4"><v>123456</v></c>'
             '<c r="E4"><v>1234567</v></c><c r="F4"><v>-0.25</v></c><c r="G4"><v>1E+20</v></c></row>'
             '<row r="5"><c r="B5" s="1"><v>46085</v></c><c r="C5" s="2"><v>46085.75</v></c>'
             '<c r="D5" s="3"><v>2.5</v></c><c r="E5" t="d"><v>2026-03-04T05:06:07</v></c>'
             '<c r="F5" s="1"><v>0.5</v></c></row>'
             '<row r="6"><c r="B6"/><c r="C6" s="1"/></row>'
             '<row><c><v>7</v></c><c><v>8</v></c></row>')
    second = '<row r="1"><c r="A1" t="inlineStr"><is><t>second tab</t></is></c></row>'
    # Tab order: "First" lives in sheet2.xml, the second tab in sheet1.xml.
    raw_xlsx('reader_parts.xlsx', [('First', 'sheet2.xml', first), ('Second', 'sheet1.xml', second)],
             shared=shared, styles=styles)
    raw_xlsx('reader_1904.xlsx', [('S', 'sheet1.xml', '<row r="1"><c r="A1" s="1"><v>0</v></c></row>')],
             styles='<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="22"/></cellXfs>', date1904=True,
             workbook_folder='book')
    raw_xlsx('reader_empty.xlsx', [('S', 'sheet1.xml', '<row r="3"><c r="C3"/></row>')])
    raw_xlsx('reader_bad_shared.xlsx', [('S', 'sheet1.xml', '<row r="1"><c r="A1" t="s"><v>9</v></c></row>')], shared=[])
    raw_xlsx('reader_no_sheet.xlsx', [])
    raw_xlsx('reader_entities.xlsx', [('S', 'sheet1.xml', '<row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row>')],
             prolog='<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>')
    # 5,000 job rows in a used range as wide as a sheet goes (A1:XFD5001).
    rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>文件名</t></is></c><c r="XFD1"><v>1</v></c></row>']
    for r in range(2, 5002):
        rows.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>s%d.mb</t></is></c><c r="C%d"><v>%d</v></c></row>' % (r, r, r, r, r))
    raw_xlsx('wide.xlsx', [('S', 'sheet1.xml', ''.join(rows))])


def row_limit_sheets():
    """One commit's rows at most (10,000 below the header), and one row more."""
    for name, count in (('rows_at_limit.xlsx', 10000), ('rows_over_limit.xlsx', 10001)):
        rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>文件名</t></is></c><c r="C1" t="inlineStr"><is><t>帧数</t></is></c></row>']
        for r in range(2, count + 2):
            rows.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>s%d.mb</t></is></c><c r="C%d"><v>%d</v></c></row>'
                        % (r, r, r, r, r))
        raw_xlsx(name, [('S', 'sheet1.xml', ''.join(rows))])


def bomb(path, mebibytes, lie=False):
    """A sheet that inflates to megabytes of blanks from a few kilobytes; a lying one claims 1000
    bytes in its headers."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('_rels/.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % REL)
        z.writestr('xl/workbook.xml', '<workbook %s><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>' % NS)
        z.writestr('xl/_rels/workbook.xml.rels',
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % REL)
        with z.open('xl/worksheets/sheet1.xml', 'w') as f:
            f.write(('<worksheet %s><sheetData>' % NS).encode())
            block = b' ' * (1 << 20)
            for _ in range(mebibytes):
                f.write(block)
            f.write(b'</sheetData></worksheet>')
    if lie:
        with open(path, 'r+b') as f:
            data = bytearray(f.read())
            at = data.find(b'xl/worksheets/sheet1.xml') - 30
            struct.pack_into('<I', data, at + 22, 1000)
            at = data.rfind(b'PK\x01\x02', 0, data.rfind(b'xl/worksheets/sheet1.xml'))
            struct.pack_into('<I', data, at + 24, 1000)
            f.seek(0)
            f.write(data)


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    for name, (first_row, first_column, rows) in IMPORT_SHEETS.items():
        put_openpyxl(name + '.xlsx', first_row, first_column, rows)
    put_xlwt('valid.xls', *IMPORT_SHEETS['valid'])
    put_openpyxl('same_rows.xlsx', *SAME_ROWS)
    put_xlwt('same_rows.xls', *SAME_ROWS)
    # Two cells at the corners of an .xls sheet: a grid of 65536 x 256.
    put_xlwt('xls_spread.xls', 1, 1, [['a'] + [None] * 254 + ['b']] + [[]] * 65534 + [['c']])
    with open('valid.xls', 'rb') as src, open('valid.et', 'wb') as dst:
        dst.write(src.read())
    with open('valid.xlsx', 'rb') as src:
        data = src.read()
    with open('truncated.xlsx', 'wb') as dst:
        dst.write(data[:len(data) // 2])
    with open('not_a_workbook.xlsx', 'wb') as dst:
        dst.write('文件名,帧数\n'.encode())
    reader_parts()
    row_limit_sheets()
    bomb('bomb.xlsx', 300)
    bomb('bomb_lying.xlsx', 8, lie=True)


if __name__ == '__main__':
    main()
