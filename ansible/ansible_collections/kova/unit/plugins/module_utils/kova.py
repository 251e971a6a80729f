# -*- coding: utf-8 -*-
# Running kova-unit and kova-file for the kova.unit modules: finding them, turning their exit
# statuses into results and reading what they print.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os
import re

COMMON_ARGS = dict(
    port=dict(type='str', required=True),
    kova_unit=dict(type='path'),
    kova_file=dict(type='path'),
)

# kova-unit's exit statuses, as its --help lists them.
UNIT_EXIT = {
    1: 'the unit differs from the file',
    2: 'bad command line, or a file that cannot be read or written, or a file refused for this unit; '
       'nothing was sent',
    3: 'the port cannot be opened, or no unit answers on it, or the unit cannot be identified; '
       'no setting was read or written',
    4: 'the unit failed mid-transfer (stopped answering, refused a setting)',
    5: 'interrupted: the transfer was cancelled',
}

IDENTIFY_RE = re.compile(r'type "(?P<type>[^"]*)", version "(?P<version>[^"]*)", options (?P<options>0x[0-9A-Fa-f]+)\s*$')
CLOCK_RE = re.compile(r'(?P<mm>\d\d)/(?P<dd>\d\d)/(?P<yy>\d\d) (?P<hh>\d\d):(?P<mi>\d\d)\s*$')


def parse_identify(line):
    """The identity kova-unit identify prints, or None for a line of another form."""
    m = IDENTIFY_RE.search(line)
    if not m:
        return None
    options = int(m.group('options'), 16)
    return dict(type=m.group('type'), version=m.group('version'), options=options,
                option_bits=['0x%04X' % (1 << bit) for bit in range(16) if options & (1 << bit)])


def parse_clock(line):
    """The unit's clock as printed (MM/DD/YY HH:MM) and in ISO 8601, or None."""
    m = CLOCK_RE.search(line)
    if not m:
        return None
    yy = int(m.group('yy'))
    # Two-digit years as the unit keeps them: 70-99 are 1970-1999, 00-69 2000-2069.
    year = 1900 + yy if yy >= 70 else 2000 + yy
    return dict(clock='%s/%s/%s %s:%s' % m.group('mm', 'dd', 'yy', 'hh', 'mi'),
                clock_iso='%04d-%s-%sT%s:%s' % ((year,) + m.group('mm', 'dd', 'hh', 'mi')))


def parse_differences(text):
    """The differences of --json output (diff, verify, write --dry-run) as a list of dicts."""
    data = json.loads(text) if text.strip() else {'differences': []}
    return data.get('differences', [])


def program_message(prog, err):
    """The program's own error lines (those starting "prog:"), else all of standard error."""
    lines = [line for line in err.splitlines() if line.startswith(prog + ':')]
    return '\n'.join(lines or [line for line in err.splitlines() if line.strip()])


def notes(err):
    """Standard error lines of a run that succeeded: notes worth a warning."""
    return [line for line in err.splitlines() if line.strip()]


class Kova(object):
    """kova-unit and kova-file on the managed host, for one module run on one port."""

    def __init__(self, module):
        self.module = module
        self.port = module.params['port']
        self.unit_bin = self._program('kova_unit', 'kova-unit')
        self._file_bin = None

    def _program(self, param, name):
        path = self.module.params.get(param)
        if path:
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                self.module.fail_json(msg='%s: %s is not an executable program' % (param, path))
            return path
        return self.module.get_bin_path(name, required=True)

    @property
    def file_bin(self):
        if self._file_bin is None:
            self._file_bin = self._program('kova_file', 'kova-file')
        return self._file_bin

    def run(self, argv):
        # An argument list, never a shell: ports and paths come from inventories.
        return self.module.run_command(argv, check_rc=False, environ_update={'LC_ALL': 'C.UTF-8'})

    def unit(self, command, *args):
        """kova-unit COMMAND --port PORT ARGS --quiet: (rc, stdout, stderr)."""
        return self.run([self.unit_bin, command, '--port', self.port] + list(args) + ['--quiet'])

    def file(self, command, *args):
        return self.run([self.file_bin, command] + list(args))

    def fail_unit(self, rc, out, err, **extra):
        """Fails the task with kova-unit's message and exit status."""
        msg = program_message('kova-unit', err) or 'kova-unit exited with status %d' % rc
        self.module.fail_json(msg=msg, rc=rc, meaning=UNIT_EXIT.get(rc, 'unknown exit status'),
                              stdout=out, stderr=err, port=self.port, **extra)

    def fail_file(self, rc, out, err, **extra):
        msg = program_message('kova-file', err) or 'kova-file exited with status %d' % rc
        self.module.fail_json(msg=msg, rc=rc, stdout=out, stderr=err, **extra)

    def _answer(self, command, parse, what):
        """One line kova-unit COMMAND prints, read by parse; fails the task when there is none."""
        rc, out, err = self.unit(command)
        if rc != 0:
            self.fail_unit(rc, out, err)
        answer = parse(out)
        if answer is None:
            self.module.fail_json(msg='kova-unit %s printed no %s: %r' % (command, what, out), rc=rc, stdout=out)
        return answer

    def identify(self):
        return self._answer('identify', parse_identify, 'identity')

    def clock(self):
        return self._answer('clock', parse_clock, 'clock')

    def read(self, dest, *args):
        """Reads the unit into dest (a settings file); fails the task when the read fails."""
        rc, out, err = self.unit('read', '-o', dest, *args)
        if rc != 0:
            self.fail_unit(rc, out, err)
        for line in notes(err):
            self.module.warn(line)

    def diff_files(self, a, b):
        """(rc, differences) of kova-file diff --json A B: rc 0 equal, 1 differ, 2 unreadable."""
        rc, out, err = self.file('diff', '--json', a, b)
        if rc in (0, 1):
            return rc, parse_differences(out)
        return rc, program_message('kova-file', err)

    def names(self, path, with_passwords=False):
        """{name: value} of every parameter line of a settings file."""
        args = ['--with-passwords', path] if with_passwords else [path]
        rc, out, err = self.file('names', *args)
        if rc != 0:
            self.fail_file(rc, out, err)
        result = {}
        for line in out.splitlines():
            name, sep, value = line.partition('\t')
            if sep:
                result[name] = value
        return result

    def passwords(self, path, mask=True):
        """{name: value} of the password lines of a settings file, in the clear.

        A password line is one whose value kova-file masks; with mask, what it masks (the
        password itself) is also added to the values Ansible keeps out of results."""
        masked = self.names(path)
        clear = self.names(path, with_passwords=True)
        found = {}
        for name, value in clear.items():
            if masked.get(name) != value:
                found[name] = value
                for secret in hidden_parts(masked.get(name, ''), value) if mask else []:
                    self.module.no_log_values.add(secret)
        return found


def hidden_parts(masked, clear):
    """The runs of clear that masked shows as asterisks (the passwords within a line)."""
    parts, run = [], ''
    for i, ch in enumerate(clear):
        if i < len(masked) and masked[i] == '*' and ch != '*':
            run += ch
        elif run:
            parts.append(run)
            run = ''
    if run:
        parts.append(run)
    if len(masked) != len(clear):
        # Masks of another width: the whole value is the secret.
        parts = [clear.strip()]
    return [p.strip() for p in parts if p.strip()]


def diff_text(differences, before_key, after_key):
    """Differences as the before/after texts of Ansible's diff mode: NAME: VALUE, one a line.

    A password that differs behind the same asterisks on both sides is marked on the after side,
    or the diff would show the line as unchanged."""
    def line(d, key):
        value = '(none)' if d[key] is None else d[key]
        if key == after_key and d[before_key] == d[after_key]:
            value += '  (another password)'
        return '%s: %s\n' % (d['param'], value)
    return (''.join(line(d, before_key) for d in differences),
            ''.join(line(d, after_key) for d in differences))
