#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target to fuzz/corpus/<target>/: small real inputs (messages as a
unit or a viewer sends them, image records, the viewer's files and command lines). Deterministic: running it
again gives the same files."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = 0xFACED0FF
LOCAL_MAGIC = 0x00004444
# The length word of each type (total size minus 4), as a unit writes it; 25 marks a variable length.
LENGTHS = [0,
           100, 56, 616, 32, 52, 24, 32, 28, 56, 28,
           28, 564, 156, 40, 28, 92, 28, 28, 80, 25,
           25, 25, 25, 25, 25, 25, 28, 36, 28, 112,
           140, 28, 56, 28, 96, 28, 104, 60, 60, 60,
           28, 28, 956, 952, 28, 324, 52, 28, 28, 28,
           28, 52, 54, 28, 28, 28, 28, 25, 25, 25,
           25, 25, 25, 25, 25, 632, 76, 36, 28, 136,
           32, 60, 28, 144, 144, 32, 28, 32, 28, 100,
           28, 32, 36, 112, 32, 56]


def message(kind, fields=(), length=None, channel=7, big_endian=True):
    """One message: the header and a zeroed body with (offset, bytes-or-int) fields written in."""
    if length is None:
        length = LENGTHS[kind] if LENGTHS[kind] != 25 else 28
    total = length + 4
    order = '>' if big_endian else '<'
    data = bytearray(max(total, 28))
    struct.pack_into(order + '7I', data, 0, MAGIC, length, channel, 1, 1, 0, kind)
    for offset, value in fields:
        if isinstance(value, int):
            struct.pack_into(order + 'I', data, offset, value & 0xFFFFFFFF)
        else:
            data[offset:offset + len(value)] = value
    return bytes(data[:total])


def text(value, width):
    raw = value.encode('latin-1')[:width - 1]
    return raw + b'\0' * (width - len(raw))


def unit_time(seconds, flags=0):
    return struct.pack('>iI', seconds, flags)


def image_record(camera=1, title='Entrance', audio=False, pos=False, flags=0, shift=0):
    info = bytearray(92)
    struct.pack_into('>HH', info, 0, 0xFFE0, 90)
    info[4:12] = b'Brixmol\0'
    struct.pack_into('>I', info, 12, 1)
    info[24:32] = unit_time(1700000000)
    info[32] = camera
    info[33] = 1
    struct.pack_into('>H', info, 60, flags)
    info[62:92] = text(title, 30)
    jfif = bytes([0xFF, 0xE0, 0, 16]) + b'JFIF\0' + bytes([1, 1, 0, 0, 1, 0, 1, 0, 0])
    record = bytearray(b'\xFF\xD8' + b'\0' * shift + jfif + bytes(info))
    if audio:
        block = bytearray(24 + 32)
        struct.pack_into('>HH', block, 0, 0xFFE2, len(block) - 2)
        block[4:10] = b'audio\0'
        struct.pack_into('>I', block, 12, 8000)
        block[19] = 3
        struct.pack_into('>h', block, 20, -120)
        block[24:] = bytes(range(32))
        record += block
    if pos:
        block = bytearray(12 + 20 * 64)
        struct.pack_into('>HH', block, 0, 0xFFE3, len(block) - 2)
        block[4:9] = b'text\0'
        struct.pack_into('>I', block, 64, 5)
        for line in range(3):
            start = 12 + line * 64 + 1
            block[start:start + 20] = text('ITEM %d   1.99' % line, 20)
        record += block
    # A tiny scan so that the record ends as a picture does.
    record += bytes([0xFF, 0xDB, 0, 4, 0, 0, 0xFF, 0xD9])
    return bytes(record)


def archive_record(camera=1, seconds=1700000000, ms=None, title='Entrance', entropy=64):
    """An image record as an export holds it: a JPEG with its information block (the unit's milliseconds at
    block offset 34 when given), a frame header, a scan and entropy data (a stuffed 0xFF and a restart marker
    among them), then EOI."""
    record = bytearray(image_record(camera=camera, title=title)[:-8])
    struct.pack_into('>I', record, 20 + 24, seconds)
    if ms is not None:
        struct.pack_into('>H', record, 20 + 34, 0x8000 | ms)
    record += bytes([0xFF, 0xDB, 0, 5, 0, 0x10, 0x11])
    record += bytes([0xFF, 0xC0, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0])
    record += bytes([0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0])
    data = bytes((i * 37 + camera) & 0xFE for i in range(entropy))
    record += data[:entropy // 2] + b'\xFF\x00\xFF\xD0' + data[entropy // 2:]
    record += b'\xFF\xD9'
    return bytes(record)


def connect_reply(kind=3, name='DEMO-UNIT'):
    fields = [(28, 16), (32, 0xFFFF), (36, 0x3), (40, 0x0), (44, 40), (48, unit_time(1700000000)),
              (504, 1), (508, 0x0500), (512, 0), (516, text('UNIT-0001', 16)), (532, text(name, 32))]
    if kind == 3:
        fields.append((564, 2))
        fields.append((568, 0xFFFFFFFF))
    else:
        fields += [(568, 0xA00), (584, 1), (588, 0xFFFFFFFF)]
    return message(kind, fields)


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# Messages a viewer receives on its control transports (UDP and the TCP control channel).
REPLIES = {
    'control_connect_reject': message(54, [(28, 3)]),
    'control_connect_reply': message(55),
    'image_control_reply': message(10, [(28, 1)]),
    'system_status': message(12, [(28, 16), (32, 0xFFFF), (48, unit_time(1700000000)), (504, 0x1),
                                  (508, 0x2), (520, 1), (524, text('Gate', 32))]),
    'telemetry_status': message(16, [(28, 1)]),
    'hello': message(19, [(28, text('127.0.0.2', 24)), (52, text('DEMO-UNIT', 32))]),
    'mci_reply': message(21, [(28, text('OK', 1024))], length=28 + 1024 - 4),
    'msg_fail': message(22, [(28, 2)]),
    'event_filter_reply': message(24, [(28, 2), (32, text('Motion', 32))], length=28 + 128 - 4),
    'event_reply': message(26, [(28, 1), (32, unit_time(1700000000)), (40, 3), (44, text('Door', 40))],
                           length=28 + 96 - 4),
    'admin_reply': message(28, [(28, 1)]),
    'user_info_reply': message(30, [(28, 2), (32, text('admin', 30)), (62, text('guest', 30))]),
    'add_user_reply': message(32, [(28, 0)]),
    'change_session_request': message(46, [(28, text('127.0.0.3', 24)), (52, text('demo', 30)),
                                           (82, text('demo', 30)), (112, 1)]),
    'event_data_reply': message(52, [(28, 1), (32, 40)]),
    'service_check_reply': message(57),
    'relay_reply': message(77, [(28, 1)]),
    'pos_filter_reply': message(79, [(28, 1), (32, text('Till 1', 32))], length=28 + 72 - 4),
    'pos_lines_reply': message(84, [(28, 2), (32, text('ITEM 1.99', 40)), (72, text('TOTAL 1.99', 40))]),
    'pos_tick': message(81, [(28, 3)]),
    'pos_filter_reply_accepted': message(82, [(28, 3), (32, 0)]),
    'pos_lines_reply_line': message(84, [(28, 3), (32, 2), (36, 1), (40, 0), (44, unit_time(1700000000, 0x80)),
                                         (52, text('2 x ZEBRA CAKE @1.99', 64))]),
    'pos_lines_reply_end': message(84, [(28, 3), (32, 0), (36, 9), (40, 1)]),
    'pos_data_reply': message(86, [(28, 3), (32, 2), (36, 1), (40, 0), (44, unit_time(1699999990)),
                                   (52, unit_time(1700000020))]),
}

# Requests a unit receives.
REQUESTS = {
    'connect': message(1, [(28, 8234), (32, 1), (36, text('demo', 30)), (66, text('0123456789abcdef', 38))]),
    'live_request': message(4, [(28, 0xFFFF), (32, 2)]),
    'play_request': message(5, [(28, 0x1), (32, 1), (36, 1), (40, unit_time(1699990000)),
                                (48, b'\xFF' * 8)]),
    'password_change': message(39, [(28, text('secret', 36))]),
    'image_control_request': message(9, [(28, 1), (32, 0x3), (36, 1), (40, 2), (44, unit_time(1699990000)),
                                         (52, b'\xFF' * 8)]),
    'system_status_request': message(11),
    'telemetry_command': message(14, [(28, 1), (32, 5), (36, 10), (40, 0)]),
    'channel_close': message(17, [(28, 1)]),
    'hello_request': message(18, [(28, 8234)]),
    'mci_command': message(20, [(28, text('M\\SET\\SYSTEM_NAME\\LOBBY', 128))], length=28 + 128 - 4),
    'mci_title': message(20, [(28, text('M\\SET\\CAM_TITLE\\2\\Car park', 128))], length=28 + 128 - 4),
    'control_connect_request': message(53, [(28, text('demo', 30))]),
    'service_check': message(56),
    'relay_request': message(76, [(28, 0), (32, 1)]),
    'events_request': message(25, [(28, 0xFFFF), (32, unit_time(1699990000)), (40, unit_time(1700000000))]),
    'user_info_request': message(29),
    'add_user_request': message(31, [(28, text('guest', 30)), (58, text('pw', 36))]),
    'pos_filter_request': message(80, [(28, 3), (32, unit_time(1699990000, 0x80)), (40, unit_time(1700000000, 0x80)),
                                       (48, 0xF), (52, text('ZEBRA', 52))]),
    'pos_lines_request': message(83, [(28, 3), (32, 1), (36, 8)]),
    'pos_lines_stop': message(83, [(28, 3), (32, -1), (36, -1)]),
    'pos_data_request': message(85, [(28, 3), (32, 1)]),
}


def main():
    # Stream targets: the first byte chooses the piece sizes.
    video = [connect_reply(3), message(2, [(28, 1), (32, 0x10), (36, text('challenge1234567', 16)),
                                           (52, 0x500), (56, 0x400)]), connect_reply(66)]
    record = image_record(audio=True, pos=True, flags=0xFFFF)
    video_stream = (connect_reply(3) + message(6, [(28, record)], length=28 + len(record) - 4) +
                    message(7, [(28, 0x3), (32, 1)]) + b'junk\xFA\xCE' +
                    message(6, [(28, image_record(camera=2))], length=28 + len(image_record(camera=2)) - 4) +
                    message(8))
    for control in (0x00, 0x01, 0x07, 0x45):
        write('video_stream', 'session_%02x' % control, bytes([control]) + video_stream)
    for i, m in enumerate(video):
        write('video_stream', 'reply_%d' % i, bytes([0]) + m)

    # The data channel: the connect answer, pictures as Data messages, a nudge, then the ending NoData.
    def data(record):
        return message(48, [(28, record)], length=28 + len(record) - 4)
    data_stream = (connect_reply(3) + data(image_record(camera=1)) + message(7, [(28, 0x3), (32, 1)]) +
                   data(image_record(camera=2, audio=True)) + b'junk\xFA\xCE' + data(image_record(pos=True)) +
                   message(49, [(28, 0)]))
    for control in (0x00, 0x01, 0x07, 0x45):
        write('data_stream', 'export_%02x' % control, bytes([control]) + data_stream)
    for status in (1, 2, 3, 4, 0xFFFFFFFF):
        write('data_stream', 'no_data_%x' % status, bytes([0]) + connect_reply(66) + message(49, [(28, status)]))
    write('data_stream', 'reject', bytes([0]) + message(2, [(28, 1)]))
    write('data_stream', 'disconnect', bytes([0]) + connect_reply(3) + data(b'') + message(8))

    control_stream = b''.join(REPLIES[k] for k in ('control_connect_reply', 'system_status', 'mci_reply',
                                                     'user_info_reply', 'pos_lines_reply'))
    for control in (0x00, 0x03, 0x41):
        write('control_stream', 'session_%02x' % control, bytes([control]) + control_stream)
    write('control_stream', 'reject', bytes([0]) + REPLIES['control_connect_reject'])

    unit_stream = b''.join(REQUESTS[k] for k in ('connect', 'live_request', 'play_request',
                                                   'image_control_request', 'mci_command', 'channel_close'))
    for control in (0x00, 0x02, 0x50):
        write('unit_stream', 'session_%02x' % control, bytes([control]) + unit_stream)
    write('unit_stream', 'control', bytes([0]) + REQUESTS['control_connect_request'] + REQUESTS['service_check'] +
          REQUESTS['relay_request'] + REQUESTS['mci_title'])

    for name, m in REPLIES.items():
        write('datagram', name, m)
        write('reply_readers', name + '_wire', bytes([0]) + m)
        write('reply_readers', name + '_host', bytes([1]) + message(
            struct.unpack_from('>I', m, 24)[0], [(28, m[28:])], length=len(m) - 4, big_endian=False))
    for name, m in (('connect_reply', connect_reply(3)), ('feature_connect_reply', connect_reply(66))):
        write('reply_readers', name, bytes([0]) + m)
    local = bytearray(40)
    struct.pack_into('>7I', local, 0, LOCAL_MAGIC, 36, 0, 0, 1, 0, 3)
    local[28:40] = text('127.0.0.2', 12)
    write('datagram', 'local_control', bytes(local))

    for name, m in REQUESTS.items():
        write('unit_requests', name, m)
    write('unit_requests', 'mci_line', b'M\\SET\\PORT\\8300')
    write('unit_requests', 'mci_relay', b'M\\SET\\RELAY_NAME\\Barrier')

    for choice in range(4):
        for array in (0, 0x10):
            for name, m in (('connect_reply', connect_reply(3)), ('feature', connect_reply(66)),
                            ('data', message(48, [(28, 1)], length=60)), ('no_data', message(49, [(28, 2)])),
                            ('status', REPLIES['system_status']), ('nudge', message(7, [(28, 1), (32, 2)]))):
                write('message_conversion', '%s_%d' % (name, choice | array), bytes([choice | array]) + m)

    write('image_record', 'info', image_record())
    write('image_record', 'info_audio', image_record(audio=True, flags=0xFFFF))
    write('image_record', 'info_pos', image_record(pos=True, flags=0xFFFF))
    write('image_record', 'all_shifted', image_record(audio=True, pos=True, flags=0xFFFF, shift=7))

    timed = [archive_record(camera, 1700000000 + s, ms=k * 250) for s in range(2) for k in range(2)
             for camera in (1, 2)]
    write('archive_reader', 'timed', b''.join(timed))
    write('archive_reader', 'untimed', b''.join(archive_record(3, 1700000000) for _ in range(3)) +
          archive_record(3, 1700000001))
    write('archive_reader', 'damaged', timed[0] + b'junk\xFF\xD8\xFF' + timed[1][:40] + timed[2] + timed[3][:-5])
    write('archive_reader', 'out_of_order', archive_record(1, 1700000009, ms=5) + archive_record(1, 1700000001) +
          archive_record(16, 1700000001, ms=999, title='Till 16'))

    write('wall_file', 'two_pages', b'{"format": "vidora-wall", "version": 1, "tourSeconds": 20,'
          b' "units": [{"address": "127.0.0.2", "port": 8234, "user": "demo", "name": "Yard"},'
          b' {"address": "127.0.0.3", "port": 8234, "user": "demo", "name": "Shop"}],'
          b' "pages": [{"title": "Doors", "grid": {"layout": "quad"}, "tiles": [{"unit": 0, "camera": 1}, null,'
          b' {"unit": 1, "camera": 16}]}, {"title": "All", "grid": {"columns": 8, "rows": 8}, "tiles": []}]}')
    write('wall_file', 'future', b'{"format": "vidora-wall", "version": 3}')

    files = {
        'full': b'127.0.0.2 3 12:30:00 01/02/24 1 demo demo Caption Action\n',
        'address_camera': b'127.0.0.2:8234 1\r\n',
        'address': b'unit.example',
        'tabs': b'\t127.0.0.3\t16\t23:59:59\t31/12/99\n',
    }
    for name, data in files.items():
        write('connection_file', name, data)

    write('favourites', 'two', b'[Database]\n127.0.0.2=Entrance\n127.0.0.3:8234=Car park\n[Other]\nkey=value\n')
    write('favourites', 'comments', b'; settings\r\n[database]\r\n\r\n;127.0.0.9=old\r\nname only\r\n'
                                     b'127.0.0.4 = Spaces \r\n')
    write('favourites', 'information', b'[Information]\nProgram=Vidora 0.1.0\n[Database]\n')

    write('settings', 'accounts', b'[Login]\nTestUser1=demo\nTestPassword1=demo\nTestUser2=admin\n'
                                  b'TestPassword2=changeme\n\0[General]\nLastUpdated=2\nRecentIP1=127.0.0.2\n'
                                  b'RecentIP2=127.0.0.3\nRecentIP3=\n')
    write('settings', 'store_only', b'\0LastUpdated=15\nRecentIP15=127.0.0.9\nRecentIP1=127.0.0.2:8300\n')
    write('settings', 'quoted', b'[Login]\nTestUser1="a b"\nTestPassword1=@ByteArray(x)\n\0[General]\n'
                                b'LastUpdated=99\n')

    lines = {
        'live': ['LIVE', '127.0.0.2', '1', '2', 'demo', 'demo', 'LAYOUT=SIXTEEN'],
        'live_user_only': ['LIVE', '127.0.0.2', '16', '0', 'demo', '--password-file', '/nonexistent/pw'],
        'play': ['PLAY', '127.0.0.2:8234', '3', 'demo', 'demo', 'TCP_ONLY'],
        'goto': ['GOTO', '127.0.0.2', '1', '12:00:00', '01/02/24', 'demo', 'demo', 'AUDIO'],
        'admin': ['ADMIN', '127.0.0.2', 'admin', 'changeme'],
        'help': ['/?'],
        'file': ['/home/user/unit.qxv'],
        'layout_number': ['LIVE', '127.0.0.2', '1', '1', 'LAYOUT=3', '--password-file=/x'],
    }
    for name, arguments in lines.items():
        write('command_line', name, '\0'.join(arguments).encode())
    return 0


if __name__ == '__main__':
    sys.exit(main())
