#!/usr/bin/env python3
"""Prints what changed between two exports of `wine reg export` (UTF-16 .reg
files): keys and values added (+), removed (-) and changed (~)."""
import re
import sys


def load(path):
    text = open(path, 'rb').read().decode('utf-16')
    keys = {}
    current = None
    pending = ''
    for line in text.splitlines():
        if pending:
            line = pending + line.lstrip()
            pending = ''
        if line.endswith('\\') and not line.startswith('['):
            pending = line[:-1]
            continue
        if line.startswith('[') and line.endswith(']'):
            current = line[1:-1]
            keys.setdefault(current.lower(), (current, {}))
        elif current is not None and '=' in line:
            if line.startswith('@='):
                name, value = '@', line[2:]
            elif line.startswith('"'):
                end = 1
                while end < len(line) and not (line[end] == '"' and line[end - 1] != '\\'):
                    end += 1
                name, value = line[1:end], line[end + 2:]
            else:
                continue
            keys[current.lower()][1][name] = value
    return keys


def main():
    before, after = load(sys.argv[1]), load(sys.argv[2])
    lines = []
    # Wine's own bookkeeping changes with every program it starts.
    ignored = '\\software\\wine'
    for low in sorted(set(before) | set(after)):
        if ignored in low:
            continue
        if low not in before:
            name, values = after[low]
            lines.append('+ [%s]' % name)
            lines += ['      %s = %s' % (n, v) for n, v in values.items()]
        elif low not in after:
            lines.append('- [%s]' % before[low][0])
        else:
            name, old = before[low]
            new = after[low][1]
            changes = []
            for n in sorted(set(old) | set(new)):
                if n not in old:
                    changes.append('    + %s = %s' % (n, new[n]))
                elif n not in new:
                    changes.append('    - %s (was %s)' % (n, old[n]))
                elif old[n] != new[n]:
                    changes.append('    ~ %s = %s (was %s)' % (n, new[n], old[n]))
            if changes:
                lines.append('~ [%s]' % name)
                lines += changes
    print('\n'.join(collapse(lines)) if lines else '  (no change)')


def collapse(lines):
    """Folds runs of volume keys (.x00, .x01, ...) that change alike into one line."""
    out = []
    i = 0
    pattern = re.compile(r'^([+-] \[.*\\\.x)(\d\d)(\])$')
    while i < len(lines):
        m = pattern.match(lines[i])
        if m:
            j = i
            body = lines[i + 1] if i + 1 < len(lines) and lines[i + 1].startswith('      ') else None
            step = 2 if body is not None else 1
            while (j + step < len(lines) and pattern.match(lines[j + step])
                   and pattern.match(lines[j + step]).group(1) == m.group(1)
                   and (body is None or lines[j + step + 1] == body)):
                j += step
            if j > i:
                last = pattern.match(lines[j]).group(2)
                out.append('%s%s .. .x%s%s (%d keys)' % (m.group(1), m.group(2), last, m.group(3),
                                                        (j - i) // step + 1))
                if body is not None:
                    out.append(body)
                i = j + step
                continue
        out.append(lines[i])
        i += 1
    return out


if __name__ == '__main__':
    main()
