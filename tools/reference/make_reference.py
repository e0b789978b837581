#!/usr/bin/env python3
"""Writes the parts of docs/reference.md that follow from DVK_ENTRIES in Drevik.h, and checks its
table of OnGLError's reports against the code's (DVK_REPORTS in Drevik.h, the rows of
control/reports.cpp).

The generated text stands between the lines BEGIN_MARK and END_MARK of the reference; the rest of
the file is written by hand and left as it is. The report table is written by hand too: each of
its rows names one report's id (`griName`) and kind, and every report has one row.

  make_reference.py            rewrite the generated section
  make_reference.py --check    exit 1 (and say so) when the checked-in section is stale
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BEGIN_MARK = "<!-- BEGIN GENERATED from DVK_ENTRIES by tools/reference/make_reference.py; do not edit -->"
END_MARK = "<!-- END GENERATED -->"
KINDS = ("REQ", "OPT")


class ReferenceError(Exception):
    pass


def split_top_level(text):
    """Splits at the commas that no parenthesis encloses."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return parts


def read_entries(header_text):
    """The entries of DVK_ENTRIES in order: dicts of kind, result, prefix, name, params."""
    match = re.search(r"^#define DVK_ENTRIES\(X\)[ \t]*\\\n((?:.*\\\n)*.*)$", header_text, re.M)
    if not match:
        raise ReferenceError("no '#define DVK_ENTRIES(X)' list found")
    entries = []
    for number, line in enumerate(match.group(1).split("\n"), 1):
        line = line.rstrip().rstrip("\\").strip()
        if not line:
            continue
        m = re.fullmatch(r"X\((.*)\)", line)
        fields = split_top_level(m.group(1)) if m else []
        if len(fields) != 6 or fields[0] not in KINDS or not fields[4].startswith("("):
            raise ReferenceError(f"entry line {number} of DVK_ENTRIES is not "
                                 f"X(REQ|OPT, result, prefix, name, (parameters), (arguments)): {line}")
        kind, result, prefix, name, params, _ = fields
        entries.append(dict(kind=kind, result=result, prefix=prefix, name=name, params=params[1:-1]))
    if not entries:
        raise ReferenceError("DVK_ENTRIES holds no entry")
    return entries


def generate(entries):
    req = sum(e["kind"] == "REQ" for e in entries)
    opt = len(entries) - req
    gl = sum(e["prefix"] == "gl" for e in entries)
    lines = [
        BEGIN_MARK,
        "",
        f"{len(entries)} wrappers, in binding order (the slot is the entry's place in the driver's",
        f"entry table): {gl} `gl` and {len(entries) - gl} `wgl` entries; {req} required (REQ) and {opt} optional (OPT).",
        "",
        "- **REQ**: a plain forwarder. It jumps straight to the driver's entry with the caller's",
        "  arguments and returns the driver's result; nothing is tested or converted. A driver that",
        f"  lacks any of the {req} required entries is not bound (`OnGLError` reports the failed load).",
        "- **OPT**: a routing function. It calls the GDI32 function of the same name (without the",
        "  `wgl` prefix) first and returns its result when that is non-zero; only then does it call",
        "  the driver's entry, if the driver has one, and otherwise returns 0. `dvkSwapBuffers` skips",
        "  GDI32 for a 3dfx driver: the swap is the driver's alone.",
        "",
        "| Slot | Wrapper | Forwards to | Kind | Result | Parameters |",
        "|---:|---|---|---|---|---|",
    ]
    for slot, e in enumerate(entries, 1):
        target = f"`{e['prefix']}{e['name']}`"
        if e["kind"] == "OPT":
            target = f"GDI32 `{e['name']}`, then {target}"
        params = e["params"] if e["params"] != "void" else ""
        lines.append(f"| {slot} | `dvk{e['name']}` | {target} | {e['kind']} | `{e['result']}` | "
                     f"{'`' + params + '`' if params else '(none)'} |")
    lines += ["", END_MARK]
    return "\n".join(lines)


def read_reports(header_text, table_text):
    """The reports in order as (id, kind): the ids of DVK_REPORTS, the kinds of the table's rows."""
    match = re.search(r"^#define DVK_REPORTS\(X\)[ \t]*\\\n((?:.*\\\n)*.*)$", header_text, re.M)
    if not match:
        raise ReferenceError("no '#define DVK_REPORTS(X)' list found")
    ids = re.findall(r"X\((\w+)\)", match.group(1))
    kinds = dict(re.findall(r"\{ReportId::(\w+),\s*(Failure|Notice),", table_text))
    missing = [i for i in ids if i not in kinds]
    if missing or len(kinds) != len(ids):
        raise ReferenceError(f"the report table's rows do not match DVK_REPORTS: {missing or sorted(kinds)}")
    return [(i, kinds[i].lower()) for i in ids]


def check_report_table(doc_text, reports):
    """The problems of the reference's report table: ids missing, doubled or unknown, kinds wrong."""
    rows = re.findall(r"^\| `gri(\w+)` \|.*\| (failure|notice) \|[^|]*\|$", doc_text, re.M)
    problems = []
    documented = {}
    for name, kind in rows:
        if name in documented:
            problems.append(f"gri{name} has two rows")
        documented[name] = kind
    for name, kind in reports:
        if name not in documented:
            problems.append(f"gri{name} has no row")
        elif documented[name] != kind:
            problems.append(f"gri{name} is a {kind} in the code, a {documented[name]} in the reference")
    known = {name for name, _ in reports}
    problems += [f"gri{name} is no report of the code" for name in documented if name not in known]
    return problems


def replace_section(doc_text, section):
    begin = doc_text.find(BEGIN_MARK)
    end = doc_text.find(END_MARK)
    if begin < 0 or end < 0 or end < begin or doc_text.count(BEGIN_MARK) != 1 or doc_text.count(END_MARK) != 1:
        raise ReferenceError("the reference needs exactly one pair of generated-section markers:\n"
                             f"  {BEGIN_MARK}\n  {END_MARK}")
    return doc_text[:begin] + section + doc_text[end + len(END_MARK):]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header", type=pathlib.Path, default=ROOT / "Drevik.h")
    parser.add_argument("--doc", type=pathlib.Path, default=ROOT / "docs" / "reference.md")
    parser.add_argument("--reports", type=pathlib.Path, default=ROOT / "control" / "reports.cpp")
    parser.add_argument("--check", action="store_true", help="only compare; exit 1 when stale")
    args = parser.parse_args(argv)
    try:
        header = args.header.read_text(encoding="utf-8")
        doc = args.doc.read_text(encoding="utf-8")
        updated = replace_section(doc, generate(read_entries(header)))
        report_problems = (check_report_table(doc, read_reports(header, args.reports.read_text(encoding="utf-8")))
                           if "DVK_REPORTS" in header else [])
    except (OSError, ReferenceError) as e:
        print(f"make_reference.py: {e}", file=sys.stderr)
        return 2
    if report_problems:
        print(f"make_reference.py: {args.doc}'s report table differs from the code's:\n  " +
              "\n  ".join(report_problems), file=sys.stderr)
        return 1
    if updated == doc:
        return 0
    if args.check:
        print(f"make_reference.py: {args.doc} is stale: its wrapper table differs from DVK_ENTRIES "
              f"in {args.header}; run tools/reference/make_reference.py", file=sys.stderr)
        return 1
    args.doc.write_text(updated, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
