# -*- coding: utf-8 -*-
# Options every kova.unit module shares: the unit's port and the programs that reach it.

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  port:
    description:
      - The unit's port on the managed host, as kova-unit takes it.
      - C(COM1)..C(COM4), a device path such as C(/dev/ttyUSB0), or a network port
        C(rfc2217://HOST:PORT) or C(tcp://HOST:PORT).
      - The port is locked while the module uses it, as kova locks it, so kova and kova-unit
        never talk over each other.
    type: str
    required: true
  kova_unit:
    description:
      - Path of the kova-unit program on the managed host.
      - Found on the managed host's C(PATH) when not given.
    type: path
  kova_file:
    description:
      - Path of the kova-file program on the managed host.
      - Found on the managed host's C(PATH) when not given.
    type: path
notes:
  - The modules run kova-unit and kova-file on the managed host, so run them on the computer beside
    each unit (install the kova Debian package there) and let only the results cross the network.
  - A failure carries kova-unit's own message in C(msg), its exit status in C(rc) and what that
    status means in C(meaning); 3 is no unit (the port cannot be opened or nothing answers), 4 a
    unit that failed mid-transfer, 5 an interrupted transfer.
requirements:
  - kova-unit and kova-file (the kova package) on the managed host
'''
