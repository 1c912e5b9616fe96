#!/usr/bin/python3
"""Reads the files evrimo-export writes with readers of its own (openpyxl for the workbook, the csv module for CSV)
and compares every cell with the database, read with sqlite3: columns, types, Cyrillic, values, inert formulas.
Also the tool's filters, exit codes and refusal to overwrite.

usage: check_export.py EXPORT BUILDDB FIXTURE CONTENT_DIR WORK_DIR"""
import csv
import datetime
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import sys
import zipfile

import openpyxl
from openpyxl.utils import get_column_letter

EXPORT, BUILDDB, FIXTURE, CONTENT, WORK = sys.argv[1:6]
N = 300
FORMULA_STARTS = ('=', '+', '-', '@', '\t', '\r')
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        if len(failures) <= 30:
            print('FAIL:', message)


def run(*args, expect=0, cwd=None, config=None):
    # The program's settings of the run: a folder of the test's own (empty unless `config` holds the file's text).
    home = os.path.join(WORK, 'config-' + str(len(os.listdir(WORK))))
    os.makedirs(os.path.join(home, 'Evrimo'), exist_ok=True)
    if config is not None:
        with open(os.path.join(home, 'Evrimo', 'Эвримо.conf'), 'w', encoding='utf-8') as f:
            f.write(config)
    env = dict(os.environ, XDG_CONFIG_HOME=home)
    p = subprocess.run([EXPORT, *args], cwd=cwd or WORK, capture_output=True, text=True, env=env)
    check(p.returncode == expect, f'{args}: exit {p.returncode}, expected {expect}; stderr: {p.stderr}')
    return p


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def shortest_single(x):
    """The shortest decimal that reads back as the same single."""
    for digits in range(1, 10):
        s = '%.*g' % (digits, x)
        if f32(float(s)) == x:
            return float(s)
    return x


def expected_score(value, single):
    """What a score cell holds: None, an int, or the number at the stored precision."""
    if value is None:
        return None
    if isinstance(value, int):
        return value
    if single:
        return shortest_single(f32(value))
    return float('%.15g' % value)


def ooxml_text(s):
    """Undoes the _xHHHH_ escapes that OOXML uses for control characters in cell text."""
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s) if isinstance(s, str) else s


# The database: bundled content, subjects, counts.
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
db = os.path.join(WORK, 'BDPsy.mdb')
subprocess.run([BUILDDB, CONTENT, db], check=True, capture_output=True)
columns_file = os.path.join(WORK, 'columns.tsv')
subprocess.run([FIXTURE, db, str(N), columns_file], check=True)
columns = []
with open(columns_file, encoding='utf-8') as f:
    for line in f:
        name, single, label, test = line.rstrip('\n').split('\t')
        columns.append((name, single == '1', label, int(test)))
check(len(columns) == 83, f'{len(columns)} score columns')

con = sqlite3.connect(db)
persons = con.execute('SELECT KoD, Famil, Imya, Otchest, mf, NumStatus, NumVozGrup, NumTipObr, CurDate '
                      'FROM Person ORDER BY KoD').fetchall()
names = [c[0] for c in columns]
scores = {}
for row in con.execute('SELECT KoD, ' + ', '.join(names) + ' FROM PsyP ORDER BY RowNo'):
    scores[row[0]] = row[1:]  # the last row of a code wins
ank = con.execute('SELECT Resp, KolR FROM Ank ORDER BY RowNo').fetchall()
con.close()
check(len(persons) == N, f'{len(persons)} subjects in the database')
untaken = sum(1 for row in scores.values() for t in range(1, 13)
              if not any(row[ci] for ci, c in enumerate(columns) if c[3] == t))
check(untaken > 100, f'the fixture leaves only {untaken} tests untaken')

PERSON_HEADERS = ['Код [KoD]', 'Фамилия [Famil]', 'Имя [Imya]', 'Отчество [Otchest]', 'Пол [mf]',
                  'Статус [NumStatus]', 'Возрастная группа [NumVozGrup]', 'Образование [NumTipObr]',
                  'Дата регистрации [CurDate]']


def score_headers(chosen):
    return [f'{label} [{name}]' for name, single, label, test in columns if name in chosen]


def expected_questionnaire():
    rows = []
    for ib in range((len(ank) + 1) // 10):
        head = ank[ib * 10]
        kind = 'один' if head[1] == 0 else 'несколько'
        offered = []
        for p in range(1, 10):
            if ib * 10 + p >= len(ank):
                continue
            text = ank[ib * 10 + p][0] or ''
            if text.strip(' ') != '-':
                offered.append([ib + 1, head[0], kind, p, text.strip(' '), ank[ib * 10 + p][1]])
        rows += offered or [[ib + 1, head[0], kind, None, None, None]]
    return rows


def compare_subject_row(got, person, chosen, where):
    """got: the cells of one row as values (numbers, texts, dates); person: the Person row."""
    kod = person[0]
    check(got[0] == kod, f'{where}: code {got[0]!r} != {kod}')
    for i in range(1, 5):
        check(got[i] == person[i], f'{where} KoD {kod}: column {i} {got[i]!r} != {person[i]!r}')
    status = got[5]
    if person[5] == 77:
        check(status == 77, f'{where} KoD {kod}: status outside the list {status!r}')
    else:
        check(isinstance(status, str) and status, f'{where} KoD {kod}: status {status!r} is not a text')
    check(got[8] == datetime.date.fromisoformat(person[8]), f'{where} KoD {kod}: date {got[8]!r} != {person[8]}')
    stored = scores.get(kod)
    # A test whose values are all 0 or null was not taken: its cells are empty.
    taken = {test for ci, (name, single, label, test) in enumerate(columns) if stored and stored[ci]}
    k = 9
    for ci, (name, single, label, test) in enumerate(columns):
        if name not in chosen:
            continue
        want = expected_score(stored[ci], single) if test in taken else None
        have = got[k]
        if isinstance(want, float):
            ok = isinstance(have, float) and have == want or (isinstance(have, int) and have == want)
        else:
            ok = have == want and type(have) is type(want)
        check(ok, f'{where} KoD {kod} {name}: {have!r} != {want!r}')
        k += 1
    check(len(got) == k, f'{where} KoD {kod}: {len(got)} cells, expected {k}')


# A bold Cyrillic letter of the header is taken as 1.1 digit widths (the unit of column widths); a line of the
# header as 14 points.
LETTER = 1.1
LINE = 14


def check_layout(sheet):
    """The sheet as it opens and prints: no header word broken inside, the header row tall enough for its wrapped
    lines, landscape A4 pages as wide as the sheet, the header row printed on each."""
    lines_needed = 1
    for cell in sheet[1]:
        letter = get_column_letter(cell.column)
        width = sheet.column_dimensions[letter].width
        words = str(cell.value).split()
        longest = max(len(w) for w in words)
        check(width >= longest * LETTER + 1, f'{sheet.title} {letter}: width {width} breaks «{max(words, key=len)}»')
        lines, used = 1, 0
        for w in words:
            if used and used + LETTER + len(w) * LETTER > width - 1:
                lines, used = lines + 1, len(w) * LETTER
            else:
                used += (LETTER if used else 0) + len(w) * LETTER
        lines_needed = max(lines_needed, lines)
    height = sheet.row_dimensions[1].height
    check(height is not None and height >= lines_needed * LINE,
          f'{sheet.title}: header row {height} pt high for {lines_needed} lines')
    setup = sheet.page_setup
    check(setup.orientation == 'landscape', f'{sheet.title}: orientation {setup.orientation}')
    check(str(setup.paperSize) == '9', f'{sheet.title}: paper {setup.paperSize}')
    check(sheet.sheet_properties.pageSetUpPr is not None and sheet.sheet_properties.pageSetUpPr.fitToPage,
          f'{sheet.title}: not fitted to the page')
    # One page across (1 is the attribute's default, left out), as many down as it takes.
    check(str(setup.fitToWidth) in ('1', 'None') and str(setup.fitToHeight) == '0',
          f'{sheet.title}: fit to {setup.fitToWidth} x {setup.fitToHeight} pages')
    check((sheet.print_title_rows or '').replace('$', '') == '1:1',
          f'{sheet.title}: printed titles {sheet.print_title_rows}')


def read_xlsx(path, chosen, subjects):
    book = openpyxl.load_workbook(path)
    check(book.sheetnames == ['Испытуемые', 'Анкета'], f'sheets {book.sheetnames}')
    sheet = book['Испытуемые']
    headers = [c.value for c in sheet[1]]
    check(headers == PERSON_HEADERS + score_headers(chosen), f'xlsx headers {headers}')
    check(sheet.freeze_panes == 'E2', f'frozen at {sheet.freeze_panes}, not after the code and the names')
    check_layout(sheet)
    check(sheet.auto_filter.ref == f'A1:{get_column_letter(len(headers))}{len(subjects) + 1}',
          f'autofilter {sheet.auto_filter.ref}')
    rows = list(sheet.iter_rows(min_row=2))
    check(len(rows) == len(subjects), f'{len(rows)} subject rows, expected {len(subjects)}')
    for cells, person in zip(rows, subjects):
        for c in cells[1:8]:
            check(c.value is None or c.data_type in ('s', 'n'), f'{c.coordinate}: type {c.data_type}')
        for c in cells[1:5]:
            check(c.data_type == 's', f'{c.coordinate}: a name is a {c.data_type} cell, not a text')
        date = cells[8]
        check(date.is_date and date.number_format == 'dd.mm.yyyy', f'{date.coordinate}: {date.number_format}')
        got = [ooxml_text(c.value) for c in cells]
        got[8] = got[8].date() if isinstance(got[8], datetime.datetime) else got[8]
        compare_subject_row(got, person, chosen, 'xlsx')
    q = book['Анкета']
    qrows = [[ooxml_text(c.value) for c in r] for r in q.iter_rows(min_row=2)]
    check(qrows == expected_questionnaire(), 'xlsx questionnaire differs from table Ank')
    check(q.freeze_panes == 'B2' and q.auto_filter.ref.startswith('A1:F'), 'questionnaire header not frozen/filtered')
    check_layout(q)
    # No cell is a formula: no <f> element and no formula type anywhere.
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.startswith('xl/worksheets/'):
                xml = z.read(name).decode('utf-8')
                check('<f>' not in xml and '<f ' not in xml and 't="str"' not in xml, f'{name} holds a formula')


def csv_value(text, russian):
    """A CSV field as a spreadsheet set to the file's conventions would take it."""
    if text == '':
        return None
    if re.fullmatch(r'-?\d+', text):
        return int(text)
    number = text.replace(',', '.') if russian else text
    if re.fullmatch(r'-?\d+(\.\d+)?(e-?\d+)?', number):
        return float(number)
    date_format = '%d.%m.%Y' if russian else '%Y-%m-%d'
    try:
        return datetime.datetime.strptime(text, date_format).date()
    except ValueError:
        pass
    if text.startswith("'") and text[1:].startswith(FORMULA_STARTS):
        return text[1:]  # the guard: shown with its apostrophe, never run
    check(not text.startswith(FORMULA_STARTS), f'CSV text {text!r} would run as a formula')
    return text


def read_csv(base, russian, chosen, subjects):
    delimiter = ';' if russian else ','
    path = base + '-subjects.csv'
    raw = open(path, 'rb').read()
    check(raw.startswith(b'\xef\xbb\xbf'), f'{path}: no byte-order mark')
    check(b'\r\n' in raw, f'{path}: lines do not end in CRLF')
    with open(path, encoding='utf-8-sig', newline='') as f:
        rows = list(csv.reader(f, delimiter=delimiter, strict=True))
    check(rows[0] == PERSON_HEADERS + score_headers(chosen), f'{path}: headers {rows[0]}')
    check(len(rows) - 1 == len(subjects), f'{path}: {len(rows) - 1} rows')
    for fields, person in zip(rows[1:], subjects):
        got = [csv_value(t, russian) for t in fields]
        # A name is a text whatever it looks like.
        for i in range(1, 5):
            if isinstance(got[i], (int, float)):
                got[i] = fields[i]
        compare_subject_row(got, person, chosen, path)
    with open(base + '-questionnaire.csv', encoding='utf-8-sig', newline='') as f:
        q = list(csv.reader(f, delimiter=delimiter, strict=True))
    check(q[0] == ['Вопрос №', 'Вопрос', 'Выбор', 'Вариант №', 'Вариант', 'Ответов'], f'questionnaire headers {q[0]}')
    check([[csv_value(t, russian) for t in r] for r in q[1:]] == expected_questionnaire(),
          'CSV questionnaire differs from table Ank')


all_columns = set(names)
run('--format', 'xlsx', 'все.xlsx')
read_xlsx(os.path.join(WORK, 'все.xlsx'), all_columns, persons)
run('--format', 'csv', 'все.csv')
read_csv(os.path.join(WORK, 'все'), True, all_columns, persons)
run('--format', 'csv', '--csv-comma', 'r.csv')
read_csv(os.path.join(WORK, 'r'), False, all_columns, persons)

# Filters: dates, codes, tests.
some = [p for p in persons if '2021-01-01' <= p[8] <= '2022-06-30']
run('--format', 'xlsx', '--from', '01.01.2021', '--to', '2022-06-30', '--tests', '5,4', 'даты.xlsx')
read_xlsx(os.path.join(WORK, 'даты.xlsx'), {'AzE', 'AzN', 'SPS', 'SpL'}, some)
codes = [1, 2, 5, 13, 14, N]
run('--format', 'csv', '--codes', ','.join(map(str, codes)), '--tests', '3', 'коды.csv')
read_csv(os.path.join(WORK, 'коды'), True, {'Meh'}, [p for p in persons if p[0] in codes])

# The tool: exit codes, no overwriting unless asked, Russian help.
before = open(os.path.join(WORK, 'все.xlsx'), 'rb').read()
p = run('--format', 'xlsx', 'все.xlsx', expect=3)
check('уже существует' in p.stderr, f'refusal: {p.stderr}')
check(open(os.path.join(WORK, 'все.xlsx'), 'rb').read() == before, 'a refused export changed the file')
run('--format', 'xlsx', '--force', '--codes', '1', 'все.xlsx')
read_xlsx(os.path.join(WORK, 'все.xlsx'), all_columns, persons[:1])
run('--format', 'csv', 'все.csv', expect=3)
run('--format', 'ods', 'x.ods', expect=2)
run('x.xlsx', expect=2)
run('--format', 'xlsx', '--tests', '13', 'x.xlsx', expect=2)
run('--format', 'xlsx', '--from', '31.02.2021', 'x.xlsx', expect=2)
p = run('--format', 'xlsx', '--database', 'нет.mdb', 'x.xlsx', expect=1)
check('нет.mdb' in p.stderr, f'missing database: {p.stderr}')
p = run('--format', 'xlsx', os.path.join(WORK, 'нет папки', 'x.xlsx'), expect=1)
check('нет папки' in p.stderr and 'папка для файла не существует' in p.stderr, f'missing folder: {p.stderr}')
p = run('--help')
check('Коды завершения' in p.stdout and '--csv-comma' in p.stdout, 'help is not the Russian one')
leftovers = [f for f in os.listdir(WORK) if '.tmp-' in f or f.startswith('x.')]
check(not leftovers, f'files left behind: {leftovers}')

# Without --database the tool takes the database the program's setting names.
elsewhere = os.path.join(WORK, 'elsewhere')
os.makedirs(elsewhere)
run('--format', 'csv', 'named.csv', cwd=elsewhere, config=f'[database]\nlocation={db}\n')
check(os.path.exists(os.path.join(elsewhere, 'named-subjects.csv')), 'the setting database/location is not read')
p = run('--format', 'csv', 'none.csv', cwd=elsewhere, expect=1)
check('BDPsy.mdb' in p.stderr, f'without the setting the tool looks for BDPsy.mdb: {p.stderr}')

# Values far beyond their scales and a text longer than a workbook's cell, planted in a copy of the database: each
# value exported as it is (whole numbers to the last digit), the long text cut with a mark and named on stderr.
extreme = os.path.join(WORK, 'extreme.mdb')
shutil.copy(db, extreme)
doubles = [c[0] for c in columns if c[3] == 6 and not c[1]][:6]
planted = [9223372036854775807, 2 ** 53 + 1, 1e308, float('inf'), float('-inf'), 1e20]
con = sqlite3.connect(extreme)
con.execute('UPDATE PsyP SET ' + ', '.join(f'{n} = ?' for n in doubles) + ' WHERE KoD = 1', planted)
long_name = 'Д' * 40000 + 'конец'
con.execute('UPDATE Person SET Famil = ? WHERE KoD = 2', (long_name,))
con.commit()
con.close()
wanted_xlsx = ['9223372036854775807', '9007199254740993', '1e+308', 'повреждено: inf', 'повреждено: -inf', 1e20]
wanted_csv = ['9223372036854775807', '9007199254740993', '1e+308', 'повреждено: inf', 'повреждено: -inf', '1e+20']
p = run('--format', 'xlsx', '--database', extreme, '--codes', '1,2', 'крайние.xlsx')
sheet = openpyxl.load_workbook(os.path.join(WORK, 'крайние.xlsx'))['Испытуемые']
header = [c.value for c in sheet[1]]
row1 = {h: c.value for h, c in zip(header, sheet[2])}
for name, want in zip(doubles, wanted_xlsx):
    have = next(v for h, v in row1.items() if h.endswith(f'[{name}]'))
    check(have == want, f'xlsx {name}: {have!r}, expected {want!r}')
famil = sheet['B3'].value
check(len(famil) <= 32767 and famil.startswith('ДДД') and famil.endswith('[…обрезано]'),
      f'long text: {len(famil)} characters ending in {famil[-20:]!r}')
check('Испытуемые, строка 3 (2 ДДД' in p.stderr and 'столбец «Фамилия [Famil]»' in p.stderr and '40005' in p.stderr,
      f'the cut cell is not named: {p.stderr[:500]}')
run('--format', 'csv', '--csv-comma', '--database', extreme, '--codes', '1,2', 'крайние.csv')
with open(os.path.join(WORK, 'крайние-subjects.csv'), encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f, delimiter=','))
row1 = dict(zip(rows[0], rows[1]))
for name, want in zip(doubles, wanted_csv):
    have = next(v for h, v in row1.items() if h.endswith(f'[{name}]'))
    check(have == want, f'CSV {name}: {have!r}, expected {want!r}')
check(rows[2][1] == long_name, 'CSV cut a long text')

if failures:
    print(f'{len(failures)} failures')
    sys.exit(1)
print('all files read back as stored')
