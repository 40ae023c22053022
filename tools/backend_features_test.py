"""backend_features.py on the tree, and on small trees that each hide one fault."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import backend_features  # noqa: E402

BACKEND_H = """
class PeerEvents {
 public:
  virtual void peer_clicked() {}  // the widget layer's, not a backend's
};
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void set_text(const std::string& /*utf8*/) {}
};
class Backend {
 public:
  virtual void quit() = 0;
  // virtual void commented_out() {}
  virtual void set_end_asked(std::function<void(bool now)> asked) = 0;
  virtual bool move_pointer_from(Point expected, Point to) {
    if (!stands_where_put(cursor_pos(), expected)) return false;
    return true;
  }
  virtual void set_burst(bool /*on*/) {}
};
"""

EVERYTHING = """
struct Label : Peer { void set_text(const std::string& t) override { text = t; } };
struct Desk : Backend {
  bool move_pointer_from(Point expected, Point to) override;
  void set_burst(bool on) override {}
};
"""
ALL_ROWS = "// [x] Pointer: recorded.\n//     Every move.\n"


def make_tree(root, gtk_rows, gtk_code):
    (root / "platform").mkdir()
    (root / "platform/backend.h").write_text(BACKEND_H)
    for backend in backend_features.BACKENDS:
        folder = root / "platform" / backend
        folder.mkdir()
        rows, code = (gtk_rows, gtk_code) if backend == "gtk" else (ALL_ROWS, EVERYTHING)
        (folder / "desktop.h").write_text("// The desktop.\n//\n" + rows + "#pragma once\n")
        (folder / "desktop.cpp").write_text(code)


class FixtureTreeTest(unittest.TestCase):
    def check(self, rows, code):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(pathlib.Path(tmp), rows, code)
            return backend_features.problems(tmp)

    def test_reads_only_the_defaults_of_the_classes_backends_implement(self):
        self.assertEqual(backend_features.defaulted_virtuals(BACKEND_H),
                         {"set_text": "Peer", "move_pointer_from": "Backend", "set_burst": "Backend"})

    def test_each_fault_is_told_and_a_true_list_passes(self):
        no_burst = EVERYTHING.replace("void set_burst(bool on) override {}", "")
        no_label = EVERYTHING.replace("set_text(const std::string& t) override", "set_text(const std::string& t)")
        burst_row = "// [ ] Burst (set_burst): not there (the default does nothing).\n"
        cases = [
            # (what, rows, code, the problem told or None)
            ("every default overridden", ALL_ROWS, EVERYTHING, None),
            ("a default kept and listed", ALL_ROWS + burst_row, no_burst, None),
            ("a default kept silently", ALL_ROWS, no_burst, "Backend::set_burst is neither overridden"),
            ("a peer setter no peer realises", ALL_ROWS, no_label, "Peer::set_text is neither overridden"),
            ("listed as kept but overridden", ALL_ROWS + burst_row, EVERYTHING, "but the backend overrides set_burst"),
            ("a [ ] row for a pure virtual", ALL_ROWS + "// [ ] Quit (quit): not there (nothing).\n", EVERYTHING,
             "quit is no default"),
            ("a [ ] row naming nothing", ALL_ROWS + "// [ ] Burst: not there (nothing).\n", no_burst,
             "names no function"),
            ("a [ ] row that does not say so", ALL_ROWS + "// [ ] Burst (set_burst): nothing happens.\n", no_burst,
             "not there (what the default does)"),
            ("a row without a mark", ALL_ROWS + "// - Burst (set_burst): not there (nothing).\n", no_burst,
             "neither [x] nor [ ]"),
            ("no list at all", "// A desktop.\n", EVERYTHING, "no list of features"),
        ]
        for what, rows, code, told in cases:
            with self.subTest(what):
                found = self.check(rows, code)
                if told is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(told in line and "platform/gtk/desktop.h" in line for line in found), found)


class TreeTest(unittest.TestCase):
    def test_every_backend_says_which_defaults_it_keeps(self):
        root = pathlib.Path(__file__).resolve().parent.parent
        self.assertTrue(backend_features.defaulted_virtuals((root / "platform/backend.h").read_text()))
        self.assertEqual(backend_features.problems(root), [])


if __name__ == "__main__":
    unittest.main()
