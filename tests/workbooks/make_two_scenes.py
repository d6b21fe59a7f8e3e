#!/usr/bin/python3
"""Makes two_scenes.xlsx, the two-row sheet the Maya job window's tests import; run it here
(tests/workbooks) with Debian's python3-openpyxl and commit what it writes."""
import openpyxl

ROWS = [['文件名', '渲染层', '帧数', '优先帧'],
        ['shot_010.mb', 'masterLayer', '1-100:10', '21,41'],
        ['shot_020.ma', 'beauty,shadow', '1-50', None]]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sheet1'
for r, row in enumerate(ROWS, start=1):
    for c, value in enumerate(row, start=1):
        if value is not None:
            ws.cell(row=r, column=c, value=value)
wb.save('two_scenes.xlsx')
