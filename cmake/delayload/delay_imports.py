#!/usr/bin/env python3
"""Writes the delay-load tables and thunks for the DLLs named by .def files.

    delay_imports.py OUT.s DEF...

Each .def names a DLL (LIBRARY) and the functions the program calls in it
(EXPORTS, stdcall names with their @N). The program calls every one of them
through its slot, __imp__Name@N, as for an ordinary import; the slot first
holds a four-byte thunk that pushes the slot's index and jumps to the DLL's
tail, which asks __delayLoadHelper2 to bind the slot and then jumps to the
bound function with the caller's stack, ecx and edx as they were.

Per DLL, as the helper reads them: the delay-import descriptor (RVAs), the
slots (writable, initialised to the thunks) in .idata$5, the functions' names
in the same order, one after the other, the DLL's name, and its module handle
in .bss. The descriptor has the layout of the linker's (ImgDelayDescr), but
its name table is the names themselves, without a table of pointers or
hints: only this program's helper reads these tables (the image's delay-
import directory stays empty), and it finds a slot's name by counting.
"""
import re
import sys


def read_def(path):
    dll, names, in_exports = None, [], False
    with open(path, encoding="ascii") as f:
        for raw in f:
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == "LIBRARY":
                dll = words[1]
            elif words[0] == "EXPORTS":
                in_exports = True
            elif in_exports and len(words) == 1 and re.fullmatch(r"[A-Za-z_]\w*(@\d+)?", words[0]):
                names.append(words[0])
            else:
                sys.exit(f"{path}: cannot use '{line}'")
    if not dll or not names:
        sys.exit(f"{path}: no LIBRARY or no EXPORTS")
    # A thunk pushes its index as a signed byte.
    if len(names) > 127:
        sys.exit(f"{path}: more than 127 functions")
    return dll, names


def emit(dll, names, first):
    tag = re.sub(r"\W", "_", dll.rsplit(".", 1)[0])
    desc = f"__DELAY_IMPORT_DESCRIPTOR_{tag}"
    iat, tail = f"__delay_iat_{tag}", f".Ltail_{tag}"
    out = [f"# {dll}", "\t.section .idata$7,\"dw\"", "\t.p2align 2", f"{desc}:",
           "\t.long 1  # the fields are RVAs",
           f"\t.rva .Lname_{tag}, .Lhandle_{tag}, {iat}, .Lnames_{tag}",
           "\t.long 0, 0, 0",
           "\t.section .bss,\"bw\"", "\t.p2align 2", f".Lhandle_{tag}:", "\t.space 4",
           "\t.section .idata$5,\"dw\"", "\t.p2align 2", f"{iat}:"]
    for i, name in enumerate(names):
        out += [f"\t.globl __imp__{name}", f"__imp__{name}:", f"\t.long .Lthunk_{tag}_{i}"]
    out += ["\t.long 0", "\t.section .idata$7,\"dw\"", f".Lnames_{tag}:"]
    out += [f"\t.asciz \"{name.split('@')[0]}\"" for name in names]
    out += [f".Lname_{tag}:", f"\t.asciz \"{dll}\""]
    # The tail sits among the thunks, so that every thunk reaches it with a
    # short jump.
    out += ["\t.text"]
    if first:
        # The link keeps the thunks by this name (see cmake/windows.cmake).
        out += ["\t.globl __delay_load_thunks", "__delay_load_thunks:"]
    half = (len(names) + 1) // 2
    for i in range(len(names)):
        if i == half:
            out += tail_merge(tag, desc, iat, tail)
        out += [f".Lthunk_{tag}_{i}:", f"\tpush ${i}"]
        # The thunk just before the tail runs into it.
        if i + 1 != half:
            out += [f"\tjmp {tail}"]
    if half == len(names):
        out += tail_merge(tag, desc, iat, tail)
    # The plain names, which the link-time optimiser resolves the program's
    # calls by before it makes them calls through the slots; without them the
    # linker takes the ordinary import library's. The link drops this section
    # afterwards, and stops with its name if code outside the optimiser still
    # calls one of them; where it stays, such a call goes through the slot.
    out += ["\t.section .text$plain,\"xr\""]
    for name in names:
        out += [f"\t.globl _{name}", f"_{name}:", f"\tjmp *__imp__{name}"]
    return out


def tail_merge(tag, desc, iat, tail):
    # On entry the thunk's index is on top of the caller's return address.
    # It is swapped for ecx; edx is saved too; the helper, stdcall, takes the
    # descriptor and the slot and returns the function it wrote there.
    return [f"{tail}:",
            "\txchg %ecx, (%esp)",
            "\tpush %edx",
            f"\tlea {iat}(,%ecx,4), %eax",
            "\tpush %eax",
            f"\tpush ${desc}",
            "\tcall ___delayLoadHelper2@8",
            "\tpop %edx",
            "\tpop %ecx",
            "\tjmp *%eax"]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    lines = ["# Written by delay_imports.py from the .def files; do not edit."]
    for i, path in enumerate(sys.argv[2:]):
        lines += emit(*read_def(path), i == 0)
    with open(sys.argv[1], "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
