"""make_reference.py: the generated section follows DVK_ENTRIES, a stale reference fails the
check and is left untouched, and a malformed list or a missing marker is a clear error."""
import contextlib
import io
import pathlib
import tempfile
import unittest

import make_reference as mr

HEADER = """#define DVK_ENTRIES(X) \\
  X(REQ, void, gl, Begin, (GLenum mode), (mode)) \\
  X(REQ, void, gl, End, (void), ()) \\
  X(OPT, BOOL, wgl, SwapBuffers, (HDC dc), (dc))
"""
DOC = f"# Reference\n\nBy hand.\n\n{mr.BEGIN_MARK}\nold\n{mr.END_MARK}\n\nAlso by hand.\n"


class MakeReferenceTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.header = pathlib.Path(self.dir.name, "Drevik.h")
        self.doc = pathlib.Path(self.dir.name, "reference.md")
        self.header.write_text(HEADER)
        self.doc.write_text(DOC)

    def run_tool(self, *extra):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            rc = mr.main(["--header", str(self.header), "--doc", str(self.doc), *extra])
        return rc, err.getvalue()

    def test_entries_are_read_in_order_with_kind_and_signature(self):
        entries = mr.read_entries(HEADER)
        self.assertEqual([(e["kind"], e["name"], e["params"]) for e in entries],
                         [("REQ", "Begin", "GLenum mode"), ("REQ", "End", "void"), ("OPT", "SwapBuffers", "HDC dc")])

    def test_stale_section_fails_the_check_and_is_rewritten_in_place(self):
        self.assertEqual(self.run_tool("--check")[0], 1)
        self.assertEqual(self.doc.read_text(), DOC)  # the check writes nothing
        self.assertEqual(self.run_tool()[0], 0)
        text = self.doc.read_text()
        self.assertTrue(text.startswith("# Reference\n\nBy hand.\n\n"))
        self.assertTrue(text.endswith("\n\nAlso by hand.\n"))
        self.assertIn("| 1 | `dvkBegin` | `glBegin` | REQ | `void` | `GLenum mode` |", text)
        self.assertIn("| 2 | `dvkEnd` | `glEnd` | REQ | `void` | (none) |", text)
        self.assertIn("| 3 | `dvkSwapBuffers` | GDI32 `SwapBuffers`, then `wglSwapBuffers` | OPT |", text)
        self.assertEqual(self.run_tool("--check")[0], 0)
        # A changed entry list makes the written section stale again.
        self.header.write_text(HEADER.replace("GLenum mode", "GLenum what"))
        self.assertEqual(self.run_tool("--check")[0], 1)

    def test_bad_input_is_a_clear_error_and_changes_nothing(self):
        cases = [
            ("no list", "int x;\n", DOC, "no '#define DVK_ENTRIES(X)'"),
            ("bad kind", HEADER.replace("OPT,", "MAYBE,"), DOC, "entry line 3"),
            ("missing field", HEADER.replace("(HDC dc), (dc)", "(HDC dc)"), DOC, "entry line 3"),
            ("no markers", HEADER, "# Reference\n", "markers"),
            ("two sections", HEADER, DOC + DOC, "markers"),
        ]
        for name, header, doc, message in cases:
            with self.subTest(name):
                self.header.write_text(header)
                self.doc.write_text(doc)
                rc, err = self.run_tool()
                self.assertEqual(rc, 2)
                self.assertIn(message, err)
                self.assertEqual(self.doc.read_text(), doc)


    def test_report_table_is_checked_against_the_code_for_ids_and_kinds(self):
        header = "#define DVK_REPORTS(X) \\\n  X(LoadFailed) \\\n  X(SwapIntervalMissing)\n"
        table = ('{ReportId::LoadFailed, Failure, "Error loading library %1"},\n'
                 '{ReportId::SwapIntervalMissing, Notice, "SwapInterval %1"},\n')
        reports = mr.read_reports(header, table)
        self.assertEqual(reports, [("LoadFailed", "failure"), ("SwapIntervalMissing", "notice")])
        good = ("| `griLoadFailed` | `Error loading library <GLICD>` | failure | When. |\n"
                "| `griSwapIntervalMissing` | `SwapInterval <N>` | notice | When. |\n")
        self.assertEqual(mr.check_report_table(good, reports), [])
        cases = [
            ("wrong kind", good.replace("| notice |", "| failure |"), "is a notice in the code"),
            ("missing row", good.splitlines()[0] + "\n", "griSwapIntervalMissing has no row"),
            ("unknown id", good + "| `griOther` | `x` | notice | y |\n", "griOther is no report"),
            ("two rows", good + good.splitlines()[0] + "\n", "griLoadFailed has two rows"),
        ]
        for name, doc, message in cases:
            with self.subTest(name):
                self.assertTrue(any(message in p for p in mr.check_report_table(doc, reports)))

if __name__ == "__main__":
    unittest.main()
