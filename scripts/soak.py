#!/usr/bin/env python3
"""The soak run behind scripts/soak.sh: the demo's unit and viewer for a given time with the resident memory
and open files of both sampled from /proc, then connect/disconnect cycles of the same viewer steered by
local control datagrams, with the same figures. Writes build/soak/report.txt and report.json."""
import argparse
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback_ports import UNIT_ADDRESS, free_unit_port, reserve_instance  # noqa: E402

LOCAL_MAGIC = 0x00004444
CONNECT, DISCONNECT = 1, 7


def resident_kb(pid):
    with open('/proc/%d/status' % pid) as status:
        for line in status:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


def open_files(pid):
    return len(os.listdir('/proc/%d/fd' % pid))


def bytes_read(pid):
    with open('/proc/%d/io' % pid) as io:
        for line in io:
            if line.startswith('rchar:'):
                return int(line.split()[1])
    return 0


def established_to(port):
    """Established TCP connections whose local end is the unit's address and port."""
    address = socket.inet_aton(UNIT_ADDRESS)
    local = '%08X:%04X' % (struct.unpack('<I', address)[0], port)
    count = 0
    with open('/proc/net/tcp') as table:
        next(table)
        for line in table:
            fields = line.split()
            if fields[1] == local and fields[3] == '01':
                count += 1
    return count


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.02)
    raise RuntimeError('soak: timed out waiting for ' + what)


class Process:
    def __init__(self, name, argv, env, log_path):
        self.name = name
        self.log = open(log_path, 'wb')
        self.popen = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.popen.pid

    def alive(self):
        return self.popen.poll() is None

    def sample(self):
        return {'rss_kb': resident_kb(self.pid), 'open_files': open_files(self.pid)}

    def stop(self):
        if self.alive():
            self.popen.send_signal(signal.SIGTERM)
            try:
                self.popen.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()
        self.log.close()
        return self.popen.returncode


def summary(samples, key, skip_seconds):
    """First and last value after the warm-up, the range and the growth (last minus first)."""
    steady = [s for s in samples if s['t'] >= skip_seconds] or samples
    values = [s[key] for s in steady]
    return {'first': values[0], 'last': values[-1], 'min': min(values), 'max': max(values),
            'growth': values[-1] - values[0]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--minutes', type=float, required=True)
    parser.add_argument('--cycles', type=int, default=1000)
    parser.add_argument('--build-dir', required=True)
    parser.add_argument('--out-dir', required=True)
    parser.add_argument('--interval', type=float, default=10.0, help='seconds between samples')
    parser.add_argument('--warmup', type=float, default=60.0, help='seconds before the growth is counted')
    args = parser.parse_args()

    os.makedirs(args.out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='vidora-soak.')
    unit_port = free_unit_port('soak')
    viewer_port = reserve_instance(os.path.join(work, 'runtime'), 'soak')
    endpoint = '%s:%d' % (UNIT_ADDRESS, unit_port)

    # The demo's unit: 16 cameras at 25 pictures a second, the demo user's password in its file.
    with open(os.path.join(work, 'unit.ini'), 'w') as ini:
        ini.write('user=demo:demo\ncameras=16\nfps=25\nname=DEMO-UNIT\n')
    env = dict(os.environ)
    # Boxes answer themselves; "no" to the question whether to hand the session to the running viewer (the
    # stand-in above): this viewer opens its own.
    env.update({'QT_QPA_PLATFORM': 'offscreen', 'VIDORA_CONFIG_DIR': os.path.join(work, 'config'),
                'VIDORA_RUNTIME_DIR': os.path.join(work, 'runtime'), 'VIDORA_BROADCAST_ADDRESS': '127.255.255.255',
                'VIDORA_DIALOG_ANSWER': 'no', 'VIDORA_PASSWORD': 'demo',
                'VIDORA_STATS_FILE': os.path.join(args.out_dir, 'statistics.json')})
    env.pop('VIDORA_DEBUG_FILE', None)  # a log of the whole soak would only measure the disk
    binaries = os.path.join(args.build_dir, 'bin')
    unit = Process('unit', [os.path.join(binaries, 'vidora-unit'), '--config', os.path.join(work, 'unit.ini'),
                            '--address', UNIT_ADDRESS, '--port', str(unit_port), '--quiet'],
                   env, os.path.join(args.out_dir, 'unit.log'))
    viewer = None
    result = {'minutes': args.minutes, 'unit_port': unit_port, 'viewer_port': viewer_port}
    try:
        def unit_listens():
            try:
                with socket.create_connection((UNIT_ADDRESS, unit_port), timeout=0.2):
                    return True
            except OSError:
                return False
        wait_for(unit_listens, 15, 'the unit to listen')
        viewer = Process('viewer', [os.path.join(binaries, 'vidora'), 'LIVE', endpoint, '1', '2', 'demo',
                                    'LAYOUT=SIXTEEN'], env, os.path.join(args.out_dir, 'viewer.log'))
        wait_for(lambda: established_to(unit_port) > 0, 30, 'the viewer to connect')
        start_read = bytes_read(viewer.pid)
        wait_for(lambda: bytes_read(viewer.pid) > start_read + 1_000_000, 30, 'pictures to arrive')

        # The soak: both processes sampled every interval for the given time.
        samples = {'unit': [], 'viewer': []}
        began = time.monotonic()
        end = began + args.minutes * 60
        next_sample = began
        while True:
            now = time.monotonic()
            if now >= next_sample:
                for p in (unit, viewer):
                    if not p.alive():
                        raise RuntimeError('soak: the %s ended during the soak' % p.name)
                    s = p.sample()
                    s['t'] = round(now - began, 1)
                    samples[p.name].append(s)
                next_sample += args.interval
            if now >= end:
                break
            time.sleep(min(next_sample, end) - now if min(next_sample, end) > now else 0.01)
        read_during = bytes_read(viewer.pid) - start_read
        warmup = min(args.warmup, args.minutes * 60 / 2)
        result['soak'] = {
            'warmup_seconds': warmup, 'interval_seconds': args.interval, 'viewer_bytes_read': read_during,
            'unit': {'rss_kb': summary(samples['unit'], 'rss_kb', warmup),
                     'open_files': summary(samples['unit'], 'open_files', warmup)},
            'viewer': {'rss_kb': summary(samples['viewer'], 'rss_kb', warmup),
                       'open_files': summary(samples['viewer'], 'open_files', warmup)},
            'samples': samples}

        # Connect/disconnect cycles: Disconnect and Connect pressed by local control datagrams; each connect
        # logs in (the login dialog takes the command line's credentials again) and waits for pictures.
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.bind(('127.0.0.1', 0))

        def press(command):
            sender.sendto(struct.pack('>7I', LOCAL_MAGIC, 24, 0, 0, 1, 0, command), ('127.0.0.1', viewer_port))

        def login_if_asked():
            # The Connect button asks for the user's name and password: filled and pressed by datagrams too.
            for command, argument in ((3, b'demo'), (4, b'demo')):
                body = argument + b'\0'
                sender.sendto(struct.pack('>7I', LOCAL_MAGIC, 24 + len(body), 0, 0, 1, 0, command) + body,
                              ('127.0.0.1', viewer_port))
            press(5)

        cycle_samples = {'unit': [unit.sample()], 'viewer': [viewer.sample()]}
        cycles_began = time.monotonic()
        for cycle in range(1, args.cycles + 1):
            press(DISCONNECT)
            wait_for(lambda: established_to(unit_port) == 0, 20, 'the disconnect of cycle %d' % cycle)
            press(CONNECT)
            deadline = time.monotonic() + 20
            read_before = bytes_read(viewer.pid)
            asked = 0.0
            while bytes_read(viewer.pid) < read_before + 200_000:
                now = time.monotonic()
                if now > deadline:
                    raise RuntimeError('soak: no pictures after the connect of cycle %d' % cycle)
                if established_to(unit_port) > 0 and now - asked > 0.5:
                    login_if_asked()
                    asked = now
                time.sleep(0.02)
            for p in (unit, viewer):
                if not p.alive():
                    raise RuntimeError('soak: the %s ended in cycle %d' % (p.name, cycle))
            if cycle % 100 == 0:
                for p in (unit, viewer):
                    s = p.sample()
                    s['cycle'] = cycle
                    cycle_samples[p.name].append(s)
        result['cycles'] = {
            'count': args.cycles, 'seconds': round(time.monotonic() - cycles_began, 1),
            'unit': {'rss_kb_before': cycle_samples['unit'][0]['rss_kb'],
                     'rss_kb_after': cycle_samples['unit'][-1]['rss_kb'],
                     'open_files_before': cycle_samples['unit'][0]['open_files'],
                     'open_files_after': cycle_samples['unit'][-1]['open_files']},
            'viewer': {'rss_kb_before': cycle_samples['viewer'][0]['rss_kb'],
                       'rss_kb_after': cycle_samples['viewer'][-1]['rss_kb'],
                       'open_files_before': cycle_samples['viewer'][0]['open_files'],
                       'open_files_after': cycle_samples['viewer'][-1]['open_files']},
            'samples': cycle_samples}
        status = 0
    except RuntimeError as error:
        print(error, file=sys.stderr)
        result['error'] = str(error)
        status = 1
    finally:
        result['viewer_exit'] = viewer.stop() if viewer else None
        result['unit_exit'] = unit.stop()
    if result['viewer_exit'] not in (0, None) or result['unit_exit'] != 0:
        status = 1

    with open(os.path.join(args.out_dir, 'report.json'), 'w') as out:
        json.dump(result, out, indent=1)
    lines = ['soak: %s minutes, the demo (16 cameras x 25/s) on %s, viewer offscreen' % (args.minutes, endpoint)]
    if 'soak' in result:
        s = result['soak']
        lines.append('viewer read %.1f MB during the soak; growth counted after %d s' %
                     (s['viewer_bytes_read'] / 1e6, s['warmup_seconds']))
        for name in ('unit', 'viewer'):
            r, f = s[name]['rss_kb'], s[name]['open_files']
            lines.append('%-6s resident %.1f -> %.1f MB (min %.1f, max %.1f, growth %+.2f MB); open files %d -> %d '
                         '(max %d)' % (name, r['first'] / 1024, r['last'] / 1024, r['min'] / 1024, r['max'] / 1024,
                                       r['growth'] / 1024, f['first'], f['last'], f['max']))
    if 'cycles' in result:
        c = result['cycles']
        lines.append('%d connect/disconnect cycles in %.0f s' % (c['count'], c['seconds']))
        for name in ('unit', 'viewer'):
            r = c[name]
            lines.append('%-6s resident %.1f -> %.1f MB (growth %+.2f MB); open files %d -> %d' %
                         (name, r['rss_kb_before'] / 1024, r['rss_kb_after'] / 1024,
                          (r['rss_kb_after'] - r['rss_kb_before']) / 1024, r['open_files_before'],
                          r['open_files_after']))
    lines.append('exit codes: viewer %s, unit %s' % (result['viewer_exit'], result['unit_exit']))
    if 'error' in result:
        lines.append('FAILED: ' + result['error'])
    with open(os.path.join(args.out_dir, 'report.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')
    print('\n'.join(lines))
    subprocess.run(['rm', '-rf', work], check=False)
    return status


if __name__ == '__main__':
    sys.exit(main())
