#!/usr/bin/env python3
"""Checks by disassembly that each plain forwarder of the built Drevik.dll is one indirect jump
through its own slot of the entry table, and nothing else that could run. The table is the first
member of the binding's record DriverState, so its slots start at that symbol's address.

usage: check_forwarders.py OBJDUMP NM Drevik.dll Drevik.h
The entry list is read from Drevik.h (DVK_ENTRIES): slot n of kind REQ must be the jump through
table + (n-1) pointers. On i686 (pei-i386) the function is _dvkName@N, the record _DriverState and
the jump `jmp *0xADDRESS`; on x86_64 (pei-x86-64) they are dvkName and DriverState, and the jump
is relative to the instruction, `jmp *0xDISTANCE(%rip)  # ADDRESS <...>`.
"""
import re
import subprocess
import sys

objdump, nm, dll, header = sys.argv[1:5]

entries = re.findall(r'X\((REQ|OPT),\s*[^,]+,\s*(gl|wgl),\s*(\w+),', open(header).read())
if not entries:
    sys.exit(f"no entries of DVK_ENTRIES found in {header}")
required = sum(1 for kind, _, _ in entries if kind == 'REQ')

header_lines = subprocess.run([objdump, '-f', dll], capture_output=True, text=True,
                              check=True).stdout
if 'pei-x86-64' in header_lines:
    pointer, underscore, decoration = 8, '', ''
    jump = re.compile(r'^\*0x[0-9a-f]+\(%rip\)\s+#\s+(?:0x)?([0-9a-f]+)\b')
elif 'pei-i386' in header_lines:
    pointer, underscore, decoration = 4, '_', r'@\d+'
    jump = re.compile(r'^\*0x([0-9a-f]+)$')
else:
    sys.exit(f"{dll} is neither pei-i386 nor pei-x86-64:\n{header_lines}")
table_symbol = f'{underscore}DriverState'

table = None
for line in subprocess.run([nm, dll], capture_output=True, text=True, check=True).stdout.splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[2] == table_symbol:
        table = int(parts[0], 16)
if table is None:
    sys.exit(f"no symbol {table_symbol} in {dll} (stripped?)")

# function name -> list of (mnemonic, operands)
functions = {}
current = None
for line in subprocess.run([objdump, '-d', '--no-show-raw-insn', dll],
                           capture_output=True, text=True, check=True).stdout.splitlines():
    m = re.match(r'^[0-9a-f]+ <(.+)>:$', line)
    if m:
        current = functions.setdefault(m.group(1), [])
        continue
    m = re.match(r'^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$', line)
    if m and current is not None:
        current.append((m.group(1), m.group(2).strip()))

# What may follow the jump: never executed (a trap) or alignment padding.
padding = re.compile(r'^(ud2|int3|nop[wl]?|xchg\s+%ax,%ax|lea\s+0x0\(%[a-z]+(,%eiz,1)?\),%[a-z]+|'
                     r'lea\s+%[a-z]+,%[a-z]+|data16|cs|ds)\b')

passed, failed = 0, 0
for index, (kind, prefix, name) in enumerate(entries):
    if kind != 'REQ':
        continue
    symbol = [f for f in functions if re.fullmatch(rf'{underscore}dvk{name}{decoration}', f)]
    problem = None
    if len(symbol) != 1:
        problem = f"no single function {underscore}dvk{name}{decoration} in the disassembly"
    else:
        code = functions[symbol[0]]
        want = table + pointer * index
        target = jump.match(code[0][1]) if code and code[0][0] == 'jmp' else None
        if not target or int(target.group(1), 16) != want:
            problem = f"starts with {code[0] if code else 'nothing'}, wanted jmp through 0x{want:x}"
        else:
            extra = [f"{m} {o}" for m, o in code[1:] if not padding.match(f"{m} {o}".strip())]
            if extra:
                problem = f"has more than the jump: {extra}"
    if problem:
        failed += 1
        print(f"FAIL dvk{name} (slot {index + 1}): {problem}")
    else:
        passed += 1
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed or passed != required else 0)
