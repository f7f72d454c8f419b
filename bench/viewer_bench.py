#!/usr/bin/env python3
"""The whole viewer against vidora-unit on loopback, under Xvfb (or offscreen): start-up and connect timings
over repeated runs, and the viewer's own statistics file over one long run.

  bench/viewer_bench.py startup [--runs 20] [--scene detailed] [--build build/release]
      start to window shown (the window's first paint) and Connect to the first picture shown in a tile
      (resolving, the video channel, the login's challenge and answer, the live request and the first
      picture's decoding included), each run a fresh viewer with a session on its command line.
  bench/viewer_bench.py whole [--seconds 30] [--scene detailed] [--build build/release]
      the Sixteen layout at 16 x 25 pictures a second: shown share, the process's CPU per shown picture,
      the display workers' (summed), and the peak resident memory, from VIDORA_STATS_FILE.

Both take --threads N to force the number of display workers (VIDORA_DISPLAY_WORKERS; one per core otherwise).

Times are taken on the machine's monotonic clock, which the viewer's statistics file also uses. Prints one
JSON object per run and one with the medians.
"""
import argparse
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scripts'))
from loopback_ports import UNIT_ADDRESS, free_unit_port, reserve_instance  # noqa: E402



def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.02)
    raise SystemExit('viewer_bench: timed out waiting for ' + what)


def unit_listens(port):
    try:
        with socket.create_connection((UNIT_ADDRESS, port), timeout=0.2):
            return True
    except OSError:
        return False


def run_viewer(binaries, env, endpoint, seconds):
    """One viewer with a session on its command line, ended by SIGTERM after `seconds` (a clean close, so the
    statistics file is written). Returns the launch moment and the statistics."""
    stats_path = env['VIDORA_STATS_FILE']
    if os.path.exists(stats_path):
        os.remove(stats_path)
    launched = time.monotonic_ns()
    viewer = subprocess.Popen([os.path.join(binaries, 'vidora'), 'LIVE', endpoint, '1', '2', 'bench',
                               'LAYOUT=SIXTEEN'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    viewer.send_signal(signal.SIGTERM)
    try:
        viewer.wait(timeout=15)
    except subprocess.TimeoutExpired:
        viewer.kill()
        viewer.wait()
        raise SystemExit('viewer_bench: the viewer did not end on SIGTERM')
    with open(stats_path) as f:
        return launched, json.load(f)


def median(values):
    return round(statistics.median(values), 1) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('mode', choices=['startup', 'whole'])
    parser.add_argument('--runs', type=int, default=20)
    parser.add_argument('--seconds', type=float, default=None)
    parser.add_argument('--scene', choices=['simple', 'detailed'], default='detailed')
    parser.add_argument('--build', default='build/release')
    parser.add_argument('--platform', choices=['xvfb', 'offscreen'], default='xvfb')
    parser.add_argument('--threads', type=int, default=None, help='display workers (default: one per core)')
    args = parser.parse_args()

    if args.platform == 'xvfb' and not os.environ.get('VIEWER_BENCH_IN_XVFB'):
        if not shutil.which('xvfb-run'):
            raise SystemExit('viewer_bench: xvfb-run is missing (or use --platform offscreen)')
        env = dict(os.environ, VIEWER_BENCH_IN_XVFB='1')
        env.pop('DISPLAY', None)
        return subprocess.call(['xvfb-run', '-a', '-s', '-screen 0 1280x960x24', sys.executable] + sys.argv,
                               env=env)

    binaries = os.path.join(args.build, 'bin')
    work = tempfile.mkdtemp(prefix='viewer-bench-')
    unit = None
    try:
        unit_port = free_unit_port('viewer_bench')
        runtime = os.path.join(work, 'runtime')
        reserve_instance(runtime, 'viewer_bench')
        with open(os.path.join(work, 'unit.ini'), 'w') as ini:
            ini.write('user=bench:bench\ncameras=16\nfps=25\nquality=80\nname=BENCH-UNIT\n')
        unit = subprocess.Popen([os.path.join(binaries, 'vidora-unit'), '--config', os.path.join(work, 'unit.ini'),
                                 '--address', UNIT_ADDRESS, '--port', str(unit_port), '--scene', args.scene,
                                 '--status-period', '0', '--quiet'])
        wait_for(lambda: unit_listens(unit_port), 60, 'the unit to listen')
        env = dict(os.environ)
        env.update({'VIDORA_CONFIG_DIR': os.path.join(work, 'config'), 'VIDORA_RUNTIME_DIR': runtime,
                    'VIDORA_BROADCAST_ADDRESS': '127.255.255.255', 'VIDORA_DIALOG_ANSWER': 'no',
                    'VIDORA_PASSWORD': 'bench', 'VIDORA_STATS_FILE': os.path.join(work, 'statistics.json')})
        if args.platform == 'offscreen':
            env['QT_QPA_PLATFORM'] = 'offscreen'
        if args.threads:
            env['VIDORA_DISPLAY_WORKERS'] = str(args.threads)
        env.pop('VIDORA_DEBUG_FILE', None)
        endpoint = '%s:%d' % (UNIT_ADDRESS, unit_port)

        if args.mode == 'startup':
            windows, connects = [], []
            for run in range(args.runs):
                launched, s = run_viewer(binaries, env, endpoint, args.seconds or 2.0)
                window_ms = (s['window_shown_monotonic_ns'] - launched) / 1e6 if s['window_shown_monotonic_ns'] else -1
                connect_ms = s['connect_to_first_picture_ms']
                print(json.dumps({'run': run + 1, 'scene': args.scene, 'start_to_window_ms': round(window_ms, 1),
                                  'connect_to_first_picture_ms': round(connect_ms, 1)}), flush=True)
                if window_ms >= 0:
                    windows.append(window_ms)
                if connect_ms >= 0:
                    connects.append(connect_ms)
            print(json.dumps({'runs': args.runs, 'scene': args.scene, 'platform': args.platform,
                              'start_to_window_ms_median': median(windows),
                              'start_to_window_ms_max': round(max(windows), 1) if windows else None,
                              'connect_to_first_picture_ms_median': median(connects),
                              'connect_to_first_picture_ms_max': round(max(connects), 1) if connects else None,
                              'runs_with_a_picture': len(connects)}), flush=True)
        else:
            seconds = args.seconds or 30.0
            _, s = run_viewer(binaries, env, endpoint, seconds)
            painted = s['pictures_painted']
            print(json.dumps({
                'scene': args.scene, 'platform': args.platform, 'seconds': seconds, 'threads': args.threads or 'cores',
                'received': s['pictures_received'], 'painted': painted,
                'shown_share': round(painted / s['pictures_received'], 4) if s['pictures_received'] else 0,
                'process_cpu_ms_per_shown_picture': round(s['process_cpu_seconds'] / painted * 1000, 3) if painted else 0,
                'display_thread_cpu_ms_per_shown_picture':
                    round(s['display_thread_cpu_seconds'] / painted * 1000, 3) if painted else 0,
                'peak_rss_mb': round(s['peak_resident_memory_kib'] / 1024, 1)}), flush=True)
    finally:
        if unit:
            unit.terminate()
            unit.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
