"""Which inputs remake which video: tools/make_media.py's plan, without making anything."""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import make_media  # noqa: E402


def row(ident, url=None, **fields):
    r = {"id": ident, "name": "Nombre " + ident, "description": "Descripción.", "typecode": "silaba", "timer": 30,
         "url": url or f"challenges%2F{ident.lower()}.mp4?v=1"}
    r.update(fields)
    return r


class Plan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fonts = make_media.fonts()
        cls.sources = make_media.load_sources()

    def plan(self, rows, sources=None):
        return {j["rel"]: j["hash"] for j in make_media.plan(self.fonts, {"dataArray": rows}, sources or self.sources)}

    def test_one_video_per_row_and_instruction(self):
        jobs = self.plan([row("QVSILA0001"), row("QVSILA0002")])
        self.assertIn("challenges/qvsila0001.mp4", jobs)
        self.assertIn("challenges/qvsila0002.mp4", jobs)
        self.assertIn("instructions/como-jugar.mp4", jobs)
        self.assertEqual(len(jobs), 2 + len(self.sources["instructions"]) + len(self.sources["ads"]))
        self.assertIn("ads/caja-unatras.mp4", jobs)

    def test_editing_a_row_remakes_only_its_video(self):
        before = self.plan([row("QVSILA0001"), row("QVSILA0002")])
        for change in ({"description": "Otra."}, {"name": "Otro"}, {"timer": 40}, {"typecode": "categoria"}):
            after = self.plan([row("QVSILA0001", **change), row("QVSILA0002")])
            changed = {k for k in before if before[k] != after[k]}
            self.assertEqual(changed, {"challenges/qvsila0001.mp4"}, change)
        # The query part of the url is not an input: a new ?v= only tells devices to fetch again.
        self.assertEqual(before, self.plan([row("QVSILA0001", url="challenges%2Fqvsila0001.mp4?v=2"),
                                            row("QVSILA0002")]))

    def test_a_box_look_remakes_that_box_only(self):
        rows = [row("QVSILA0001"), row("QVCATE0001", typecode="categoria")]
        before = self.plan(rows)
        sources = copy.deepcopy(self.sources)
        sources["boxes"]["categoria"]["colour"] = "#000000"
        after = self.plan(rows, sources)
        self.assertEqual({k for k in before if before[k] != after[k]},
                         {"challenges/qvcate0001.mp4", "instructions/instrucciones-categoria.mp4"})

    def test_bad_rows_are_refused_with_their_id(self):
        cases = [([row("QVSILA0001"), row("QVSILA0002", url="challenges%2Fqvsila0001.mp4?v=1")], "QVSILA0002"),
                 ([row("QVSILA0001", url="elsewhere%2Fqvsila0001.mp4?v=1")], "QVSILA0001"),
                 ([row("QVSILA0001", typecode="nueva")], "QVSILA0001"),
                 # Out of the package folder, or a name the cache rule would cut at an upper-case F.
                 ([row("QVSILA0001", url="challenges%2F..%2F..%2Fevil.mp4?v=1")], "QVSILA0001"),
                 ([row("QVSILA0001", url="challenges%2FQVSILAF001.mp4?v=1")], "QVSILA0001")]
        for rows, ident in cases:
            with self.assertRaisesRegex(RuntimeError, ident):
                self.plan(rows)

    def test_the_shipped_sheet_plans_cleanly(self):
        jobs = make_media.plan(self.fonts)
        self.assertEqual(len({j["rel"] for j in jobs}), len(jobs))


class Timeline(unittest.TestCase):
    def test_stages_cover_the_whole_length_in_order(self):
        entries = make_media.timeline([0, 1, 2], [0.3, 2.0, 5.0], 8.0)
        self.assertAlmostEqual(sum(seconds for _, seconds in entries), 8.0, places=3)
        shown = [what for what, _ in entries if not isinstance(what, tuple)]
        self.assertEqual(shown, [0, 1, 2])
        # The second stage is fully in before its phrase is half a fade old.
        t = 0.0
        for what, seconds in entries:
            if what == 1:
                self.assertLessEqual(t, 2.0 + make_media.FADE / 2 + 1e-6)
            t += seconds


if __name__ == "__main__":
    unittest.main()
