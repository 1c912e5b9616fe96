#!/usr/bin/python3
"""Opens the files evrimo-export writes in LibreOffice (headless) and converts them back: the workbook to CSV, the
Russian CSV to a workbook. Every score arrives as the same number, every date as a date, and no name that looks
like a formula is run.

usage: check_export_libreoffice.py SOFFICE EXPORT BUILDDB FIXTURE CONTENT_DIR WORK_DIR"""
import csv
import datetime
import os
import shutil
import subprocess
import sys

import openpyxl

SOFFICE, EXPORT, BUILDDB, FIXTURE, CONTENT, WORK = sys.argv[1:7]
HOSTILE = ['=HYPERLINK("http://example.com","нажми")', '+1', '-2', '@SUM(A1:A2)', '\tТабуляция']
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        if len(failures) <= 30:
            print('FAIL:', message)


def soffice(*args):
    # A profile of its own: another LibreOffice of this user is left alone.
    profile = 'file://' + os.path.join(WORK, 'profile')
    subprocess.run([SOFFICE, '-env:UserInstallation=' + profile, '--headless', '--norestore', *args], cwd=WORK,
                   check=True, capture_output=True, timeout=240)


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
db = os.path.join(WORK, 'BDPsy.mdb')
subprocess.run([BUILDDB, CONTENT, db], check=True, capture_output=True)
subprocess.run([FIXTURE, db, '300', os.path.join(WORK, 'columns.tsv')], check=True)
subprocess.run([EXPORT, '--format', 'xlsx', 'book.xlsx'], cwd=WORK, check=True, capture_output=True)
subprocess.run([EXPORT, '--format', 'csv', 'ru.csv'], cwd=WORK, check=True, capture_output=True)

# The workbook through LibreOffice to CSV (",", '"', UTF-8, every sheet, values not as shown).
ours = openpyxl.load_workbook(os.path.join(WORK, 'book.xlsx'))['Испытуемые']
soffice('--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1', '--outdir',
        'lo', 'book.xlsx')
with open(os.path.join(WORK, 'lo', 'book-Испытуемые.csv'), encoding='utf-8', newline='') as f:
    theirs = list(csv.reader(f))
check(len(theirs) == ours.max_row, f'LibreOffice read {len(theirs)} rows of {ours.max_row}')
for row, cells in zip(theirs, ours.iter_rows()):
    for text, cell in zip(row, cells):
        if cell.data_type == 'n' and cell.value is not None:
            check(float(text) == float(cell.value), f'{cell.coordinate}: {text} != {cell.value}')
        elif cell.data_type == 's':
            check(text == cell.value.replace('_x000D_', '\r'), f'{cell.coordinate}: {text!r} != {cell.value!r}')
        elif cell.is_date:
            check(datetime.datetime.strptime(text, '%m/%d/%Y') == cell.value, f'{cell.coordinate}: {text}')
seen = {c for row in theirs for c in row}
for name in HOSTILE:
    check(name in seen, f'{name!r} did not come out as its text')

# The Russian CSV through LibreOffice (";", '"', UTF-8, Russian numbers and dates) to a workbook.
soffice('--infilter=Text - txt - csv (StarCalc):59,34,76,1,,1049,false,true', '--convert-to', 'xlsx', '--outdir',
        'lo', 'ru-subjects.csv')
back = openpyxl.load_workbook(os.path.join(WORK, 'lo', 'ru-subjects.xlsx')).active
check(back.max_row == ours.max_row, f'LibreOffice read {back.max_row} CSV rows of {ours.max_row}')
for mine, cells in zip(ours.iter_rows(), back.iter_rows()):
    for m, c in zip(mine, cells):
        check(c.data_type != 'f', f'CSV {c.coordinate}: LibreOffice made a formula of {c.value!r}')
        if m.row == 1:
            continue
        if m.data_type == 'n' and m.value is not None:
            check(c.data_type == 'n' and c.value == m.value, f'CSV {c.coordinate}: {c.value!r} != {m.value!r}')
        elif m.is_date:
            check(c.is_date and c.value == m.value, f'CSV {c.coordinate}: {c.value!r} is not the date {m.value}')
        elif m.data_type == 's':
            # LibreOffice reads a lone carriage return inside a quoted CSV field as a line feed.
            original = m.value.replace('_x000D_', '\n')
            check(c.data_type == 's' and str(c.value).endswith(original),
                  f'CSV {c.coordinate}: {c.value!r} for {original!r}')

if failures:
    print(f'{len(failures)} failures')
    sys.exit(1)
print('LibreOffice reads both files as written')
