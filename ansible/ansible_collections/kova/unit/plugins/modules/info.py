#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: info
short_description: The identity and clock of a Model 8420 unit, as facts
description:
  - Identifies the unit on I(port) (system type, firmware version, option bits) and reads its
    clock, with C(kova-unit identify) and C(kova-unit clock) on the managed host.
  - Sets them as the fact C(kova_unit). Nothing is written to the unit; the task is never changed.
version_added: 3.10.0
author:
  - KOVA maintainers
extends_documentation_fragment:
  - kova.unit.unit
attributes:
  check_mode:
    support: full
    description: Runs in check mode as it runs otherwise; it only reads.
  diff_mode:
    support: none
    description: Nothing is changed, so there is nothing to show.
options:
  clock:
    description:
      - Also read the unit's clock (a second connection to the unit).
    type: bool
    default: true
seealso:
  - module: kova.unit.backup
  - module: kova.unit.settings
'''

EXAMPLES = r'''
- name: Identify the unit beside the site computer
  kova.unit.info:
    port: /dev/ttyUSB0

- name: Name the sites whose unit runs an older firmware generation
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }} runs {{ kova_unit.version }}"
  when: kova_unit.version is version('3.0', '<')

- name: Only the identity, from kova-unit in /opt
  kova.unit.info:
    port: COM1
    clock: false
    kova_unit: /opt/kova/bin/kova-unit
'''

RETURN = r'''
ansible_facts:
  description: The unit's identity and clock.
  returned: success
  type: complex
  contains:
    kova_unit:
      description: What the unit on I(port) answered.
      type: dict
      returned: success
      contains:
        port:
          description: The port, as given.
          type: str
          sample: /dev/ttyUSB0
        type:
          description: The system type the unit answers.
          type: str
          sample: M8420
        version:
          description: The firmware version the unit answers.
          type: str
          sample: "3.10"
        options:
          description: The option bits as a number.
          type: int
          sample: 1023
        option_bits:
          description: Each option bit set, as four hexadecimal digits.
          type: list
          elements: str
          sample: ["0x0001", "0x0002", "0x0200"]
        clock:
          description: The unit's clock as it shows it (MM/DD/YY HH:MM).
          type: str
          returned: when I(clock=true)
          sample: 01/04/27 13:40
        clock_iso:
          description: The unit's clock in ISO 8601 (years 70-99 are 1970-1999, 00-69 2000-2069).
          type: str
          returned: when I(clock=true)
          sample: 2027-01-04T13:40
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kova.unit.plugins.module_utils.kova import COMMON_ARGS, Kova


def main():
    module = AnsibleModule(argument_spec=dict(COMMON_ARGS, clock=dict(type='bool', default=True)),
                           supports_check_mode=True)
    kova = Kova(module)
    facts = dict(port=kova.port)
    facts.update(kova.identify())
    if module.params['clock']:
        facts.update(kova.clock())
    module.exit_json(changed=False, ansible_facts=dict(kova_unit=facts))


if __name__ == '__main__':
    main()
