#!/usr/bin/env python3
"""Turns the program's resource source into a table of its texts.

The dialog layouts (dialogs.rc) and the string table (strings.rc) are run
through the C preprocessor together with a language's text header, exactly
as the resource compiler sees them, so the table cannot drift from what is
built. Each text is written as the bytes the running program gets from
Windows in code page 936: captions and control texts as GetWindowTextA
returns them at WM_INITDIALOG, messages as LoadStringA returns them.

usage: make_text_table.py OUT.cpp RES_DIR PREPROCESSOR [ARGS...]
"""
import os
import re
import subprocess
import sys
import tempfile

LANGUAGES = [("OwnTexts", "texts_zh.h"), ("EnglishTexts", "texts_en.h")]

# Values of the two Win32 ids the layouts use; windows.h is not read so the
# native build can run this too. RC_INVOKED as the resource compiler defines it.
PRELUDE = "#define RC_INVOKED 1\n#define IDOK 1\n#define IDCANCEL 2\n"

TOKEN = re.compile(r'\s*(?:("(?:[^"]|"")*")|(-?\d+)|([A-Za-z_][A-Za-z_0-9]*)|(.))', re.S)


def unquote(literal):
    """A resource-script string literal as the resource compiler reads it."""
    body = literal[1:-1]
    out = []
    i = 0
    escapes = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "a": "\a"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body) and body[i + 1] in escapes:
            out.append(escapes[body[i + 1]])
            i += 2
        elif c == '"' and i + 1 < len(body) and body[i + 1] == '"':
            out.append('"')
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tokens(text):
    for m in TOKEN.finditer(text):
        string, number, name, other = m.groups()
        if string is not None:
            yield ("str", unquote(string))
        elif number is not None:
            yield ("num", int(number))
        elif name is not None:
            yield ("name", name)
        elif other is not None and not other.isspace():
            yield ("punct", other)


CONTROL_KEYWORDS = {"PUSHBUTTON", "DEFPUSHBUTTON", "GROUPBOX", "AUTOCHECKBOX", "CHECKBOX", "CONTROL",
                    "LTEXT", "CTEXT", "RTEXT", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3", "AUTO3STATE"}


def control_id(field, dialog):
    """A control's id: a number, or a sum of numbers in parentheses as the
    ids composed in resource_ids.h come out of the preprocessor."""
    total, depth = 0, 0
    for kind, value in field:
        if kind == "num":
            total += value
        elif (kind, value) == ("punct", "+"):
            pass
        elif (kind, value) in (("punct", "("), ("punct", ")")):
            depth += 1 if value == "(" else -1
        else:
            raise SystemExit("a control id in %s that is not a sum of numbers: %r" % (dialog, field))
    if not field or depth != 0:
        raise SystemExit("a control id in %s that is not a sum of numbers: %r" % (dialog, field))
    return total


def parse(preprocessed):
    toks = list(tokens(preprocessed))
    dialogs, messages = [], []
    j = 0

    def skip_to(name):
        nonlocal j
        while toks[j] != ("name", name):
            j += 1
        j += 1

    while j < len(toks):
        if toks[j][0] == "name" and j + 1 < len(toks) and toks[j + 1] in (("name", "DIALOG"), ("name", "DIALOGEX")):
            dialog = {"name": toks[j][1], "caption": "", "controls": []}
            while toks[j] != ("name", "BEGIN"):
                if toks[j] == ("name", "CAPTION"):
                    if toks[j + 1][0] != "str":
                        raise SystemExit("the caption of %s is no text: %r" % (dialog["name"], toks[j + 1][1]))
                    dialog["caption"] = toks[j + 1][1]
                j += 1
            j += 1
            while toks[j] != ("name", "END"):
                keyword = toks[j][1]
                if keyword not in CONTROL_KEYWORDS:
                    raise SystemExit("unknown dialog statement %r in %s" % (keyword, dialog["name"]))
                j += 1
                fields = [[]]
                while not (toks[j][0] == "name" and (toks[j][1] in CONTROL_KEYWORDS or toks[j][1] == "END")):
                    if toks[j] == ("punct", ","):
                        fields.append([])
                    else:
                        fields[-1].append(toks[j])
                    j += 1
                if len(fields) < 2 or len(fields[0]) != 1 or fields[0][0][0] != "str":
                    raise SystemExit("a %s in %s without a text first" % (keyword, dialog["name"]))
                dialog["controls"].append((control_id(fields[1], dialog["name"]), fields[0][0][1]))
            j += 1
            dialogs.append(dialog)
        elif toks[j] == ("name", "STRINGTABLE"):
            skip_to("BEGIN")
            while toks[j] != ("name", "END"):
                entry = []
                while len(entry) < 2:
                    if toks[j][0] != "punct":
                        entry.append(toks[j])
                    j += 1
                # A message whose language gives it no text reaches here as a name.
                if [kind for kind, _ in entry] != ["num", "str"]:
                    raise SystemExit("a string-table entry that is not an id and a text: %r" % entry)
                messages.append((entry[0][1], entry[1][1]))
            j += 1
        else:
            j += 1
    return dialogs, messages


def c_bytes(text):
    data = text.encode("cp936")
    # Octal escapes are never longer than three digits, so no following
    # character can be read as part of one.
    return '"' + "".join("\\%03o" % b if (b < 0x20 or b >= 0x7f or chr(b) in '"\\?') else chr(b)
                         for b in data) + '"'


def preprocess(command, res_dir, header):
    with tempfile.NamedTemporaryFile("w", suffix=".c", delete=False) as f:
        f.write(PRELUDE)
        f.write('#include "resource_ids.h"\n#include "%s"\n#include "dialogs.rc"\n#include "strings.rc"\n' % header)
        name = f.name
    try:
        return subprocess.run(command + ["-E", "-P", "-x", "c", "-I", res_dir, name],
                              check=True, capture_output=True).stdout.decode("utf-8")
    finally:
        os.unlink(name)


def main():
    out, res_dir, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    lines = ["// Generated from src/res by tools/lngkit/make_text_table.py; do not edit.",
             '#include "program_texts.h"', ""]
    for table, header in LANGUAGES:
        dialogs, messages = parse(preprocess(command, res_dir, header))
        lines.append("const ProgramText %s[] = {" % table)
        for ident, text in messages:
            lines.append("    {nullptr, %d, TextRole::Message, %s}," % (ident, c_bytes(text)))
        for d in dialogs:
            lines.append('    {"%s", 0, TextRole::Caption, %s},' % (d["name"], c_bytes(d["caption"])))
            for ident, text in d["controls"]:
                lines.append('    {"%s", %d, TextRole::Control, %s},' % (d["name"], ident, c_bytes(text)))
        lines.append("};")
        lines.append("const size_t %sCount = sizeof %s / sizeof %s[0];" % (table, table, table))
        lines.append("")
    content = "\n".join(lines)
    if not os.path.exists(out) or open(out, encoding="utf-8").read() != content:
        with open(out, "w", encoding="utf-8") as f:
            f.write(content)


if __name__ == "__main__":
    main()
