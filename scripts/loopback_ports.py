"""Ports on loopback for the scripts that start vidora-unit and a viewer (the soak, the viewer benchmark):
a unit port free for TCP and UDP, and a viewer instance number whose UDP base port nobody else uses."""

import os
import random
import socket

UNIT_ADDRESS = '127.0.0.2'
FIRST_BASE_PORT = 8234


def free_unit_port(program):
    """A port free for TCP and UDP on the unit's address."""
    for _ in range(200):
        port = random.randint(20000, 60000)
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as t, \
                    socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as u:
                t.bind((UNIT_ADDRESS, port))
                u.bind((UNIT_ADDRESS, port))
            return port
        except OSError:
            continue
    raise SystemExit(program + ': no free port for the unit')


def reserve_instance(runtime_dir, program):
    """Registers a stand-in viewer (this process) with a random instance number, so that every viewer started
    here numbers itself above it and has a UDP base port nobody else uses (tests of other work trees run on
    this machine too). Returns the viewer's base port: the stand-in's number plus one, plus 8233."""
    for _ in range(200):
        number = random.randint(10, 96)
        port = FIRST_BASE_PORT + number
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
                probe.bind(('0.0.0.0', port))
        except OSError:
            continue
        os.makedirs(runtime_dir, exist_ok=True)
        with open(os.path.join(runtime_dir, '%d.instance' % os.getpid()), 'w') as entry:
            entry.write('Vidora (%02d)\n' % number)
        return port
    raise SystemExit(program + ': no free viewer port')
