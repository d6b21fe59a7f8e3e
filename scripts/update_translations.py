#!/usr/bin/env python3
"""Brings client/translations/Korvane.ts up to the client's texts.

Runs lupdate over client/, adds the texts that pass through the small translate helpers lupdate
cannot see, and merges: existing messages and their translations stay as they are, new texts are
added unfinished (tests/lint fails until each has its English). Usage:
    scripts/update_translations.py [--english FILE.py]
    scripts/update_translations.py --check    (writes nothing; fails when a text of the code is missing)
FILE.py may define EN = {source: english} and CTX = {(context, source): english} to fill new texts.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TS = os.path.join(ROOT, 'client', 'translations', 'Korvane.ts')

# Free helper functions that call QCoreApplication::translate with a fixed context.
HELPERS = [
    ('client/App/LoginSession.cpp', r'\btext\("((?:[^"\\]|\\.)*)"\)', 'LoginDlg'),
    ('client/View/LoginNotices.cpp', r'\btext\("((?:[^"\\]|\\.)*)"\)', 'LoginDlg'),
    ('client/View/LoginTray.cpp', r'\btrText\("((?:[^"\\]|\\.)*)"\)', 'LoginDlg'),
    ('client/View/OrderListModel.cpp', r'\borderListText\("((?:[^"\\]|\\.)*)"\)', 'FormOrderList_online'),
]
# Files whose free tr() helper lupdate files under the wrong class.
CONTEXT_OF_FILE = {
    'Accelerator.cpp': 'LoginDlg',
}


def full_text(element):
    if element is None:
        return None
    text = element.text or ''
    for child in element:
        if child.tag == 'byte':
            value = child.get('value')
            text += chr(int(value[1:], 16) if value.startswith('x') else int(value))
        text += child.tail or ''
    return text


def unescape_c(s):
    escapes = {'r': '\r', 'n': '\n', 't': '\t', '\\': '\\', '"': '"', "'": "'"}
    return re.sub(r'\\(.)', lambda m: escapes.get(m.group(1), m.group(0)), s)


def xml_text(s):
    return escape(s, {'"': '&quot;', "'": '&apos;'}).replace('\r', '<byte value="xd"/>')


def read_ts(path):
    contexts = []  # [(name, [(source, translation, type)])]
    for c in ET.parse(path).getroot().findall('context'):
        messages = []
        for m in c.findall('message'):
            tr = m.find('translation')
            messages.append((full_text(m.find('source')), full_text(tr) or '', tr.get('type') if tr is not None else None,
                             [l.get('filename') for l in m.findall('location')]))
        contexts.append((c.find('name').text, messages))
    return contexts


def helper_file(rel):
    """The helper's file, also once it has moved into a subfolder of its folder."""
    path = os.path.join(ROOT, rel)
    if os.path.exists(path):
        return path
    folder, name = os.path.split(path)
    for top, _, files in os.walk(folder):
        if name in files:
            return os.path.join(top, name)
    raise FileNotFoundError(path)


def scanned():
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'all.ts')
        subprocess.run([os.environ.get('LUPDATE', 'lupdate'), '-silent', '-no-obsolete', '-locations', 'absolute', os.path.join(ROOT, 'client'),
                        '-ts', out], check=True)
        found = []
        for name, messages in read_ts(out):
            for source, _, _, files in messages:
                base = os.path.basename(files[0]) if files else ''
                found.append((CONTEXT_OF_FILE.get(base, name), source))
    for rel, pattern, context in HELPERS:
        with open(helper_file(rel), encoding='utf-8') as f:
            for literal in re.findall(pattern, f.read()):
                found.append((context, unescape_c(literal)))
    return found


def main():
    english, by_context = {}, {}
    if sys.argv[1:] == ['--check']:
        known = {(name, m[0]) for name, messages in read_ts(TS) for m in messages}
        missing = sorted({found for found in scanned() if found not in known})
        for context, source in missing:
            print('not in Korvane.ts: %s: %r' % (context, source))
        print('%d texts of the client are missing from Korvane.ts' % len(missing))
        return 1 if missing else 0
    if len(sys.argv) == 3 and sys.argv[1] == '--english':
        scope = {}
        with open(sys.argv[2], encoding='utf-8') as f:
            exec(f.read(), scope)
        english, by_context = scope.get('EN', {}), scope.get('CTX', {})
    contexts = [(name, list(messages)) for name, messages in read_ts(TS)]
    index = {name: i for i, (name, _) in enumerate(contexts)}
    known = {(name, m[0]) for name, messages in contexts for m in messages}
    added = missing = 0
    for context, source in scanned():
        if (context, source) in known:
            continue
        known.add((context, source))
        if context not in index:
            index[context] = len(contexts)
            contexts.append((context, []))
        text = by_context.get((context, source), english.get(source))
        contexts[index[context]][1].append((source, text or '', None if text else 'unfinished', []))
        added += 1
        missing += 0 if text else 1
    contexts.sort(key=lambda c: c[0])
    lines = ["<?xml version='1.0' encoding='utf-8'?>", '<TS version="2.1" language="en_US" sourcelanguage="zh_CN">']
    for name, messages in contexts:
        lines += ['<context>', '    <name>%s</name>' % xml_text(name)]
        for source, translation, kind, _ in messages:
            attr = ' type="%s"' % kind if kind else ''
            lines += ['    <message>', '        <source>%s</source>' % xml_text(source),
                      '        <translation%s>%s</translation>' % (attr, xml_text(translation)), '    </message>']
        lines.append('</context>')
    lines.append('</TS>')
    with open(TS, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    print('%d new texts, %d without English' % (added, missing))
    return 0


if __name__ == '__main__':
    sys.exit(main())
