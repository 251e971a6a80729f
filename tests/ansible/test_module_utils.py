#!/usr/bin/env python3
"""The kova.unit modules' reading of kova-unit's output and their password masking.
Usage: test_module_utils.py COLLECTIONS_PATH"""
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else 'ansible')
from ansible_collections.kova.unit.plugins.module_utils import kova  # noqa: E402


class Identify(unittest.TestCase):
    def test_lines(self):
        cases = [
            ('/dev/pts/3: type "M8420", version "3.10", options 0x03FF\n',
             dict(type='M8420', version='3.10', options=1023,
                  option_bits=['0x%04X' % (1 << b) for b in range(10)])),
            # A port that itself holds ": " and quotes cannot shift the fields.
            ('rfc2217://[::1]:4001: type "M8420", version "1.50", options 0x8001',
             dict(type='M8420', version='1.50', options=0x8001, option_bits=['0x0001', '0x8000'])),
            ('COM1: type "", version "2.0", options 0x0000', dict(type='', version='2.0', options=0, option_bits=[])),
            ('COM1: connecting', None),
            ('', None),
        ]
        for line, want in cases:
            with self.subTest(line=line):
                self.assertEqual(kova.parse_identify(line), want)


class Clock(unittest.TestCase):
    def test_years_as_the_unit_keeps_them(self):
        cases = [
            ('COM1: 01/04/27 13:40', '01/04/27 13:40', '2027-01-04T13:40'),
            ('COM1: 12/31/99 23:59\n', '12/31/99 23:59', '1999-12-31T23:59'),
            ('COM1: 02/29/00 00:00', '02/29/00 00:00', '2000-02-29T00:00'),
            ('COM1: 06/01/69 08:05', '06/01/69 08:05', '2069-06-01T08:05'),
            ('COM1: 06/01/70 08:05', '06/01/70 08:05', '1970-06-01T08:05'),
        ]
        for line, shown, iso in cases:
            with self.subTest(line=line):
                self.assertEqual(kova.parse_clock(line), dict(clock=shown, clock_iso=iso))

    def test_other_lines(self):
        for line in ('COM1: clock set', 'COM1: 1/4/27 13:40', ''):
            with self.subTest(line=line):
                self.assertIsNone(kova.parse_clock(line))


class HiddenParts(unittest.TestCase):
    def test_the_masked_runs_are_the_secrets(self):
        cases = [
            ('******', 'PASS01', ['PASS01']),
            ('JO_SMITH2       ****          2', 'JO_SMITH2       1037          2', ['1037']),
            # Masks of another width than the value: the whole value is kept out.
            ('OPERATOR1   ****   1', 'OPERATOR1   123456   1', ['OPERATOR1   123456   1']),
            ('', '', []),
        ]
        for masked, clear, want in cases:
            with self.subTest(clear=clear):
                self.assertEqual(kova.hidden_parts(masked, clear), want)


class DiffText(unittest.TestCase):
    def test_sides_and_hidden_password_changes(self):
        before, after = kova.diff_text([
            dict(param='SYSTEM NAME', before='NORTH', after='SOUTH'),
            dict(param='TAP PASSWORD[1]', before='******', after='******'),
            dict(param='TAP PASSWORD[3]', before=None, after='******'),
        ], 'before', 'after')
        self.assertEqual(before, 'SYSTEM NAME: NORTH\nTAP PASSWORD[1]: ******\nTAP PASSWORD[3]: (none)\n')
        self.assertEqual(after, 'SYSTEM NAME: SOUTH\nTAP PASSWORD[1]: ******  (another password)\n'
                                'TAP PASSWORD[3]: ******\n')


class ProgramMessage(unittest.TestCase):
    def test_own_lines_first(self):
        err = 'COM1: connecting\nkova-unit: COM1: no unit answers (no answer at any speed)\n'
        self.assertEqual(kova.program_message('kova-unit', err), 'kova-unit: COM1: no unit answers (no answer at any speed)')
        self.assertEqual(kova.program_message('kova-unit', 'Segmentation fault\n\n'), 'Segmentation fault')


if __name__ == '__main__':
    unittest.main()
