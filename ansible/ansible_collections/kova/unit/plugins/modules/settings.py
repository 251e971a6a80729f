#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: settings
short_description: Make a Model 8420 unit hold a configuration
description:
  - Makes the unit on I(port) hold the settings file I(src) with the parameters of I(values) and
    I(passwords) set over it, as C(kova-file set) sets them, with C(kova-unit) and C(kova-file)
    on the managed host.
  - First a dry run (C(kova-unit write --dry-run)) reads the unit and lists what the write would
    change; the task is changed only when it lists a difference, and only then is the
    configuration written (Write ALL Settings), after the unit is saved to I(backup) when asked,
    and read back and compared when I(verify) is true.
  - Without I(src) the unit's own configuration, read first, is the one I(values) are set over.
  - A file for another system type is refused, and one for another firmware generation unless
    I(force); nothing is sent then.
version_added: 3.10.0
author:
  - KOVA maintainers
extends_documentation_fragment:
  - kova.unit.unit
attributes:
  check_mode:
    support: full
    description: Only the dry run; no setting is sent to the unit and nothing is saved.
  diff_mode:
    support: full
    description:
      - The differing parameters, before (the unit) and after (the configuration), one C(NAME: VALUE) a line.
      - Passwords are shown as asterisks unless I(show_passwords).
options:
  src:
    description:
      - The settings file on the managed host the unit is to hold.
      - At least one of I(src), I(values) and I(passwords) is needed.
    type: path
  values:
    description:
      - Parameter names (as C(kova-file names) lists them, e.g. C(SYSTEM NAME), C(PHONE NUMBER[1,2]))
        and their values, set over I(src) as C(kova-file set) sets them.
      - A value the unit's field cannot take is refused as C(kova-file set) refuses it (the task
        fails naming it, nothing is sent); a note about a value stored otherwise (a text cut, a
        number held at its limit) becomes a warning.
      - Numbers may be given as numbers, yes/no as C(1)/C(0). Put user and TAP passwords in
        I(passwords) instead, which Ansible keeps out of its logs.
    type: dict
    default: {}
  passwords:
    description:
      - As I(values), for the password lines (C(TAP PASSWORD[1]), C(USERS[2])); set after I(values).
      - Never logged. Give them from Ansible Vault.
    type: dict
    default: {}
  backup:
    description:
      - Save the unit to this settings file on the managed host before the first setting is sent
        (C(kova-unit write --backup)); a backup that fails stops the write.
      - Written only when there is something to write.
      - I(src) naming it puts the unit back as it was.
    type: path
  verify:
    description:
      - Read the unit back after the write and compare it with the configuration; the task fails,
        listing the differences, when the unit does not hold it.
      - After a write that failed mid-transfer, also read what the unit then holds, when it still answers.
    type: bool
    default: true
  force:
    description:
      - Write a configuration of another firmware generation (1.x, 2.x, 3.x) than the unit's all the same.
    type: bool
    default: false
  strict:
    description:
      - Refuse before sending anything when a value is outside its range (C(kova-unit write --strict)).
    type: bool
    default: false
  show_passwords:
    description:
      - Show passwords in the diff instead of asterisks.
      - Takes one more read of the unit when a password differs.
    type: bool
    default: false
  log:
    description:
      - Keep the write's transfer log here (C(kova-unit write --log)); its backup read goes to
        I(log)C(.backup) and its read-back to I(log)C(.verify).
    type: path
notes:
  - A write that fails mid-transfer (exit status 4) or is interrupted (5) leaves the unit holding
    only part of the configuration; the task fails with C(partial) true, names I(backup), and lists
    in C(unit_differences) where the unit then differs, when it could still be read.
  - Run it once per unit at a time; two writes to one port are refused while the port is locked.
seealso:
  - module: kova.unit.backup
  - module: kova.unit.info
'''

EXAMPLES = r'''
- name: Preview a change window (run the play with --check --diff)
  kova.unit.settings:
    port: /dev/ttyUSB0
    src: /etc/kova/template.cfg
    values:
      SYSTEM NAME: NORTH RIVER PUMPS
      PHONE NUMBER[1,2]: 9,555-0101
      RADIO ACCESS CODE: 4711
    passwords:
      TAP PASSWORD[1]: "{{ vault_tap_password }}"
  check_mode: true
  diff: true

- name: Program the unit, saving it first and checking it after
  kova.unit.settings:
    port: /dev/ttyUSB0
    src: /etc/kova/template.cfg
    values: "{{ site_values }}"
    passwords: "{{ site_passwords }}"
    backup: "/var/lib/kova/before-{{ ansible_date_time.date }}.cfg"

- name: Change one parameter of what the unit holds
  kova.unit.settings:
    port: COM1
    values:
      MENU TIMEOUT: 10
'''

RETURN = r'''
differences:
  description:
    - What the dry run listed, in the order of the file, the unit's value (C(before)) and the
      configuration's (C(after)); C(null) for a side without the line. Passwords as asterisks.
  returned: always
  type: list
  elements: dict
  sample: [{"param": "SYSTEM NAME", "before": "NORTH RIVER PUMPS", "after": "SOUTH RIVER PUMPS"}]
backup:
  description: The settings file the unit was saved to before the write.
  returned: when I(backup) was given and something was written
  type: str
  sample: /var/lib/kova/before.cfg
verified:
  description: The unit was read back and holds the configuration.
  returned: when something was written
  type: bool
partial:
  description: The write failed mid-transfer; the unit holds only part of the configuration.
  returned: failure
  type: bool
unit_differences:
  description: After a failed write or verify, where the unit differs from the configuration (as C(differences)).
  returned: failure, when the unit could be read
  type: list
  elements: dict
rc:
  description: kova-unit's or kova-file's exit status.
  returned: failure
  type: int
  sample: 4
meaning:
  description: What kova-unit's exit status means.
  returned: failure of kova-unit
  type: str
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_text
from ansible_collections.kova.unit.plugins.module_utils.kova import (
    COMMON_ARGS, Kova, diff_text, notes, parse_differences, program_message)


def var_line(module, name, value):
    """One NAME=VALUE line of a VARS file for kova-file set --from."""
    if isinstance(value, bool):
        value = '1' if value else '0'
    elif value is None:
        value = ''
    elif isinstance(value, (int, float)):
        value = str(value)
    elif not isinstance(value, str):
        module.fail_json(msg='values: %s is given a %s; give a text or a number' % (name, type(value).__name__))
    name = to_text(name)
    # A line break would smuggle in a line of its own.
    if any(c in name + value for c in '\r\n'):
        module.fail_json(msg='values: %s holds a line break' % name)
    return '%s=%s\n' % (name, value)


def with_names(differences, unit='a'):
    """Differences as before (the unit) and after (the file): the dry run lists the unit as a,
    verify as b."""
    file = 'b' if unit == 'a' else 'a'
    return [dict(param=d['param'], before=d[unit], after=d[file]) for d in differences]


def name_key(name):
    return ' '.join(name.upper().split())


class Settings(object):
    def __init__(self, module):
        self.module = module
        self.p = module.params
        self.kova = Kova(module)
        self.tmp = module.tmpdir
        self.unit_copy = None   # a settings file of what the unit held before, once there is one

    def scratch(self, name):
        return os.path.join(self.tmp, name)

    def base(self):
        if self.p['src']:
            if not os.path.isfile(self.p['src']):
                self.module.fail_json(msg='src: %s is no file' % self.p['src'])
            return self.p['src']
        self.unit_copy = self.scratch('unit.cfg')
        self.kova.read(self.unit_copy)
        return self.unit_copy

    def desired(self, base):
        given = list(self.p['values'].items()) + list(self.p['passwords'].items())
        if not given:
            return base
        vars_path = self.scratch('values.vars')
        # The values may hold passwords: readable by this user only, gone with the scratch folder.
        fd = os.open(vars_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, 'w') as f:
            for name, value in given:
                f.write(var_line(self.module, name, value))
        out_path = self.scratch('desired.cfg')
        rc, out, err = self.kova.file('set', base, '-o', out_path, '--from', vars_path)
        # The scratch VARS file means nothing to the reader; its lines are the values given.
        err = err.replace(vars_path + ':', 'values, line ')
        if rc != 0:
            self.kova.fail_file(rc, out, err)
        for line in notes(err):
            self.module.warn(line)
        return out_path

    def dry_run(self, desired):
        args = ['--dry-run', '--json'] + (['--force'] if self.p['force'] else [])
        rc, out, err = self.kova.unit('write', desired, *args)
        if rc not in (0, 1):
            self.kova.fail_unit(rc, out, err)
        for line in notes(err):
            self.module.warn(line)
        return parse_differences(out) if rc == 1 else []

    def write(self, desired, backup):
        p = self.p
        args = [desired]
        if backup:
            args += ['--backup', backup]
        if p['verify']:
            args += ['--verify', '--json']
        for flag in ('force', 'strict'):
            if p[flag]:
                args.append('--' + flag)
        if p['log']:
            args += ['--log', p['log']]
        rc, out, err = self.kova.unit('write', *args)
        extra = dict(backup=backup) if p['backup'] else {}
        if rc == 1:
            found = with_names(parse_differences(out), unit='b')
            self.module.fail_json(
                msg='the unit does not hold what was written: %s' % ', '.join(d['param'] for d in found),
                rc=rc, unit_differences=found, stderr=err, **extra)
        if rc in (4, 5):
            extra['partial'] = True
            msg = program_message('kova-unit', err)
            if rc == 4 and p['verify']:
                vrc, vout, verr = self.kova.unit('verify', desired, '--json')
                if vrc in (0, 1):
                    extra['unit_differences'] = with_names(parse_differences(vout), unit='b')
                    err += '\n' + verr
                else:
                    extra['unit_read_back'] = program_message('kova-unit', verr)
            self.kova.fail_unit(rc, out, err, **extra)
        if rc != 0:
            self.kova.fail_unit(rc, out, err, **extra)
        for line in notes(err):
            self.module.warn(line)

    def clear_passwords(self, differences, secrets, backup):
        """The differences with the passwords of both sides in the clear, for show_passwords;
        the unit's side from what this run read of it, else from a read of its own."""
        names = set(d['param'] for d in differences) & set(secrets)
        if not names:
            return differences
        before_file = self.unit_copy or backup
        if before_file is None:
            before_file = self.scratch('before.cfg')
            self.kova.read(before_file)
        before = self.kova.names(before_file, with_passwords=True)
        clear = []
        for d in differences:
            if d['param'] in names:
                d = dict(d, before=before.get(d['param']), after=secrets[d['param']])
            clear.append(d)
        return clear

    def run(self):
        module, p = self.module, self.p
        desired = self.desired(self.base())
        shown = p['show_passwords'] and module._diff
        secrets = self.kova.passwords(desired, mask=not shown)
        if shown:
            # The diff asked for them; the invocation still never shows the passwords given.
            for value in p['passwords'].values():
                module.no_log_values.discard(to_text(value))
        in_values = set(name_key(n) for n in p['values']) & set(name_key(n) for n in secrets)
        if in_values:
            module.warn('values holds password lines (%s); give them in passwords, which is not logged'
                        % ', '.join(sorted(in_values)))

        differences = with_names(self.dry_run(desired))
        changed = bool(differences)
        result = dict(changed=changed, differences=differences)
        backup = None   # the unit saved by this run's write, if it saved it
        if changed and not module.check_mode:
            backup = p['backup']
            if shown and backup is None and self.unit_copy is None:
                backup = self.scratch('before.cfg')   # the unit's passwords, for the diff
            self.write(desired, backup)
            result['verified'] = p['verify']
            if p['backup']:
                result['backup'] = p['backup']
        if module._diff:
            listed = self.clear_passwords(differences, secrets, backup) if shown else differences
            before, after = diff_text(listed, 'before', 'after')
            result['diff'] = dict(before_header='%s (unit)' % self.kova.port,
                                  after_header=' with '.join(
                                      [p['src'] or 'the unit'] + (['values'] if p['values'] or p['passwords'] else [])),
                                  before=before, after=after)
        if shown:
            result['invocation'] = dict(module_args=dict(
                p, passwords={k: 'VALUE_SPECIFIED_IN_NO_LOG_PARAMETER' for k in p['passwords']}))
        module.exit_json(**result)


def main():
    module = AnsibleModule(
        argument_spec=dict(COMMON_ARGS,
                           src=dict(type='path'),
                           values=dict(type='dict', default={}),
                           passwords=dict(type='dict', default={}, no_log=True),
                           backup=dict(type='path'),
                           verify=dict(type='bool', default=True),
                           force=dict(type='bool', default=False),
                           strict=dict(type='bool', default=False),
                           show_passwords=dict(type='bool', default=False),
                           log=dict(type='path')),
        required_one_of=[('src', 'values', 'passwords')],
        supports_check_mode=True)
    Settings(module).run()


if __name__ == '__main__':
    main()
