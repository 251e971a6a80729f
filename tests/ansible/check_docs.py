#!/usr/bin/env python3
"""Each kova.unit module's documentation against its code: the options ansible-doc shows are the
options the module takes (same type, default, required, no_log), and every task in EXAMPLES is
YAML that gives its module only documented options.
Usage: check_docs.py COLLECTIONS_PATH (ansible-doc on PATH)"""
import importlib
import json
import subprocess
import sys

import yaml

MODULES = ['info', 'settings', 'backup']


class Captured(Exception):
    pass


def argument_spec(name):
    """The argument spec the module passes to AnsibleModule, without running it."""
    mod = importlib.import_module('ansible_collections.kova.unit.plugins.modules.' + name)
    spec = {}

    def capture(argument_spec, **kwargs):
        spec.update(argument_spec)
        raise Captured()
    mod.AnsibleModule = capture
    try:
        mod.main()
    except Captured:
        pass
    return spec, mod


def main():
    sys.path.insert(0, sys.argv[1])
    faults = []
    for name in MODULES:
        full = 'kova.unit.' + name
        doc = json.loads(subprocess.run(['ansible-doc', '--json', full], check=True,
                                        capture_output=True, text=True).stdout)[full]
        options = doc['doc']['options']
        spec, mod = argument_spec(name)
        if set(options) != set(spec):
            faults.append('%s: documented %s, taken %s' % (name, sorted(options), sorted(spec)))
        for opt in set(options) & set(spec):
            d, s = options[opt], spec[opt]
            for key, fallback in (('type', 'str'), ('default', None), ('required', False)):
                if d.get(key, fallback) != s.get(key, fallback):
                    faults.append('%s %s: %s documented %r, taken %r'
                                  % (name, opt, key, d.get(key, fallback), s.get(key, fallback)))
            if 'pass' in opt and s.get('type') != 'bool' and not s.get('no_log'):
                faults.append('%s %s: a password option without no_log' % (name, opt))
        for task in yaml.safe_load(mod.EXAMPLES):
            args = task.get(full)
            if args is None:
                continue
            unknown = set(args) - set(options)
            if unknown:
                faults.append('%s EXAMPLES "%s": undocumented %s' % (name, task.get('name'), sorted(unknown)))
        if not doc.get('examples') or not doc.get('return'):
            faults.append('%s: no EXAMPLES or RETURN' % name)
    for fault in faults:
        print('FAIL: ' + fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
