#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: backup
short_description: Save a Model 8420 unit's configuration to a settings file
description:
  - Reads the whole unit on I(port) with C(kova-unit read) on the managed host and saves it to
    I(dest) as kova's Save File writes it, passwords included.
  - Changed when the configuration read differs by value from the file already at I(dest)
    (compared as C(kova-file diff) compares, not by layout), or when there was none. An unchanged
    I(dest) is left as it was.
  - The read's C(transfer.log) is written beside I(dest) unless I(log) names another place.
version_added: 3.10.0
author:
  - KOVA maintainers
extends_documentation_fragment:
  - kova.unit.unit
attributes:
  check_mode:
    support: full
    description: The unit is read (reading sends no setting) and compared, and I(dest) and I(report) are left alone.
  diff_mode:
    support: full
    description: The parameters that differ from I(dest), before (the file) and after (the unit); passwords as asterisks.
options:
  dest:
    description:
      - The settings file on the managed host to save the unit to. Its directory must exist.
    type: path
    required: true
  report:
    description:
      - Also write the configuration as one HTML page to this path (C(kova-unit read --report)),
        whenever the unit was read, changed or not.
    type: path
  with_passwords:
    description:
      - The I(report) shows passwords instead of asterisks.
    type: bool
    default: false
  log:
    description:
      - Where the read's transfer log goes (C(kova-unit read --log)); beside I(dest) as C(transfer.log) when not given.
      - In check mode the log is not kept.
    type: path
  mode:
    description:
      - The permissions of a new or replaced I(dest), as for M(ansible.builtin.copy). The file holds the unit's passwords.
    type: raw
    default: '0600'
notes:
  - Fetch the backups to the controller with M(ansible.builtin.fetch), a folder per site.
  - Put a backup back on its unit with M(kova.unit.settings) and I(src) naming it.
seealso:
  - module: kova.unit.settings
'''

EXAMPLES = r'''
- name: Save the unit beside the site computer
  kova.unit.backup:
    port: /dev/ttyUSB0
    dest: /var/lib/kova/unit.cfg
    report: /var/lib/kova/unit.html

- name: Bring the backup to the controller, a folder per site
  ansible.builtin.fetch:
    src: /var/lib/kova/unit.cfg
    dest: "backups/{{ inventory_hostname }}/unit.cfg"
    flat: true
'''

RETURN = r'''
dest:
  description: The settings file the unit was saved to.
  returned: success
  type: str
  sample: /var/lib/kova/unit.cfg
report:
  description: The HTML page written, when I(report) was given.
  returned: when I(report) was given and not in check mode
  type: str
  sample: /var/lib/kova/unit.html
differences:
  description:
    - The parameters whose values differ between the file that was at I(dest) (C(a)) and the
      unit (C(b)), in the order of the file; C(null) for a side without the line. Empty when
      there was no file at I(dest). Passwords are shown as asterisks.
  returned: success
  type: list
  elements: dict
  sample: [{"param": "SYSTEM NAME", "a": "NORTH RIVER PUMPS", "b": "SOUTH RIVER PUMPS"}]
created:
  description: There was no readable settings file at I(dest) before.
  returned: success
  type: bool
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kova.unit.plugins.module_utils.kova import COMMON_ARGS, Kova, diff_text


def main():
    module = AnsibleModule(
        argument_spec=dict(COMMON_ARGS,
                           dest=dict(type='path', required=True),
                           report=dict(type='path'),
                           with_passwords=dict(type='bool', default=False),
                           log=dict(type='path'),
                           mode=dict(type='raw', default='0600')),
        supports_check_mode=True)
    p = module.params
    kova = Kova(module)
    dest = p['dest']
    folder = os.path.dirname(os.path.abspath(dest))
    if not os.path.isdir(folder):
        module.fail_json(msg='dest: the folder %s does not exist' % folder)

    # Read into the module's own scratch folder so a failed or unchanged read never touches dest.
    fresh = os.path.join(module.tmpdir, 'unit.cfg')
    # Check mode leaves the managed host as it was, the transfer log included.
    log = os.path.join(module.tmpdir, 'transfer.log') if module.check_mode else p['log']
    args = ['--log', log or os.path.join(folder, 'transfer.log')]
    report = p['report'] if p['report'] and not module.check_mode else None
    if report:
        args += ['--report', report]
        if p['with_passwords']:
            args.append('--with-passwords')
    kova.read(fresh, *args)

    created = not os.path.exists(dest)
    differences = []
    if not created:
        rc, found = kova.diff_files(dest, fresh)
        if rc == 2:
            module.warn('the file at dest is no settings file (%s); it is replaced' % found)
            created = True
        else:
            differences = found
    changed = created or bool(differences)

    result = dict(changed=changed, dest=dest, differences=differences, created=created)
    if report:
        result['report'] = report
    if module._diff:
        before, after = diff_text(differences, 'a', 'b')
        result['diff'] = dict(before_header=dest, after_header='%s (unit)' % kova.port,
                              before='' if created else before,
                              after='(the unit, %s)\n' % kova.port if created else after)
    if changed and not module.check_mode:
        module.atomic_move(fresh, dest)
        module.set_mode_if_different(dest, p['mode'], False)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
