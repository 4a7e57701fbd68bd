#!/usr/bin/env python3
"""The lesson without a window on SQLite and on PostgreSQL, side by side.

    serve_postgres.py PROGRAM MODEL_TEST POSTGRES_ADDRESS PG_CTL

PROGRAM --serve runs on a copy of the model test, its results in results.sqlite of a folder of
the run or on the PostgreSQL server at POSTGRES_ADDRESS (a database of a cluster made for the run
by scripts/test-postgres.sh, reached on a unix socket); PG_CTL is that cluster's pg_ctl command
line, with which the server is stopped under a running lesson and started again. Every request
goes to 127.0.0.1.

- Thirty pupils post at once, each form as the quiz's last page sends it (Windows-1251,
  every field): every reply says the result was taken, thirty rows in each store, the same
  computed scores in both and the ones the answers give; SIGTERM ends the lesson with status 0.
- The lesson killed (SIGKILL) at a random moment of a stream of results sent by eight pupils at
  once: every result whose reply said it was taken is kept, and none twice, in either store.
- PostgreSQL stopped under a lesson: the result is refused (503) and the teacher is told in
  Russian, without the password; the server started again, the next result is kept.
- Refusals: a wrong password, an address that is no PostgreSQL one, --database beside --data and
  without --serve, and (as root) libpq hidden end the program with status 1 and a Russian line.
Exit status 1 on any fault found.
"""

import http.client
import os
import random
import re
import shlex
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

PROGRAM, MODEL, ADDRESS, PG_CTL = sys.argv[1], sys.argv[2], sys.argv[3], shlex.split(sys.argv[4])
PUPILS = 30
work = tempfile.mkdtemp(prefix='lesson-postgres-')
test = os.path.join(work, 'тест')
shutil.copytree(MODEL, test)
faults = []


def check(condition, what):
    if not condition:
        faults.append(what)
        print('FAULT:', what, flush=True)
    return condition


def key_answers():
    """The right answers of the copy's sixty questions: from line 10 of 1.js (counted from 0), every
    other line."""
    lines = open(os.path.join(test, '1.js'), 'rb').read().decode('cp1251').splitlines()
    return [int(lines[10 + 2 * slot].strip()) for slot in range(60)]


class Lesson:
    """test_editor --serve on the copy, its lines collected."""

    def __init__(self, store):
        self.process = subprocess.Popen([PROGRAM, '--serve', test, *store, '--results-per-minute', '100000'],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines, self.problems = [], []
        self.port = None
        self.readers = [threading.Thread(target=self._read, args=(s, l), daemon=True)
                        for s, l in ((self.process.stdout, self.lines), (self.process.stderr, self.problems))]
        for r in self.readers:
            r.start()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.process.poll() is None:
            if any(l.startswith('Урок идёт') for l in self.lines):
                for line in self.lines:
                    m = re.match(r'Адрес для учеников: http://127\.0\.0\.1:(\d+)/$', line)
                    if m:
                        self.port = int(m.group(1))
                break
            time.sleep(0.05)
        course = [re.match(r'Урок по тесту «(.*)» из папки', l) for l in self.lines]
        self.course = next((m.group(1) for m in course if m), '')
        if self.port is None:
            self.process.kill()
            raise RuntimeError(f'the lesson did not start: {self.problems}')

    @staticmethod
    def _read(stream, into):
        for line in stream:
            into.append(line.rstrip('\n'))

    def post(self, student, answers, claimed=None):
        """Posts a result as the quiz's last page does, claiming `claimed` right answers (by default
        those the answers give); -1 when its reply says it was taken, else the reply's status (0 when
        none came)."""
        if claimed is None:
            claimed = sum(1 for a, k in zip(answers, KEY) if a == k)
        fields = {'course': self.course, 'inspector': 'Учитель', 'student': student, 'group': '9А', 'stages': '6',
                  'questions': '60', 'right': str(claimed), 'percent': str(claimed * 100 // 60), 'pass': '60',
                  'passed': '0', 'minutes': '30', 'elapsed': '12', 'finished': 'complete', 'date': '09.12.2026',
                  'answers': ','.join(str(a) for a in answers), 'marks': ''}
        body = urllib.parse.urlencode(fields, encoding='cp1251')
        try:
            c = http.client.HTTPConnection('127.0.0.1', self.port, timeout=60)
            c.request('POST', '/results', body, {'Content-Type': 'application/x-www-form-urlencoded'})
            reply = c.getresponse()
            text = reply.read().decode('utf-8', 'replace')
            c.close()
            return -1 if reply.status == 200 and 'Результат принят' in text else reply.status
        except (OSError, http.client.HTTPException):
            return 0

    def stop(self, how=signal.SIGTERM, seconds=30):
        self.process.send_signal(how)
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = 'hung'
        for r in self.readers:
            r.join(5)
        return status


def sqlite_rows(data, prefix):
    db = sqlite3.connect(os.path.join(data, 'results.sqlite'))
    rows = db.execute('SELECT posted_student, computed_right, computed_percent, computed_passed, marks FROM results '
                      'WHERE posted_student LIKE ? ORDER BY posted_student', (prefix + '%',)).fetchall()
    db.close()
    return [tuple('' if v is None else str(v) for v in r) for r in rows]


def postgres_rows(prefix):
    # psql puts the variable in as a quoted literal only in what it reads, not in -c.
    query = ("SELECT posted_student, computed_right, computed_percent, COALESCE(computed_passed::text, ''), marks "
             "FROM results WHERE posted_student LIKE :'prefix' ORDER BY posted_student COLLATE \"C\";\n")
    out = subprocess.run(['psql', '-X', '-At', '-F', '\t', '-v', 'ON_ERROR_STOP=1', '-v', f'prefix={prefix}%', ADDRESS],
                         input=query, capture_output=True, text=True, check=True).stdout
    return [tuple(line.split('\t')) for line in out.splitlines() if line]


def stores(run):
    data = os.path.join(work, f'данные-{run}')
    return [('SQLite', ['--data', data], lambda prefix: sqlite_rows(data, prefix)),
            ('PostgreSQL', ['--database', ADDRESS], postgres_rows)]


def answers_for(i, key):
    kind = ['right', 'wrong', 'mixed'][i % 3]
    return [k if kind == 'right' or (kind == 'mixed' and slot % 3 == 0) else k % 4 + 1 for slot, k in enumerate(key)]


def thirty_pupils(key):
    """Thirty results at once to each store: the same scores in both, the ones the answers give."""
    kept = {}
    for name, store, rows in stores('thirty'):
        lesson = Lesson(store)
        statuses = [None] * PUPILS
        names = [f'Класс {name} {i + 1:02d} Сидоров' for i in range(PUPILS)]

        def send(i):
            statuses[i] = lesson.post(names[i], answers_for(i, key), claimed=60 if i == 7 else None)
        threads = [threading.Thread(target=send, args=(i,)) for i in range(PUPILS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        check(statuses == [-1] * PUPILS, f'{name}: every pupil hears the result was taken: {statuses}')
        status = lesson.stop()
        check(status == 0, f'{name}: SIGTERM ends the lesson with status 0, not {status}')
        check(lesson.lines[-1:] == [f'Урок остановлен: сохранено результатов {PUPILS}, учеников {PUPILS}'],
              f'{name}: the last line counts the results: {lesson.lines[-1:]}')
        check(lesson.problems == [], f'{name}: no problem told: {lesson.problems}')
        got = rows(f'Класс {name} ')
        check(len(got) == PUPILS, f'{name}: {PUPILS} rows, not {len(got)}')
        # The same rows without the store's name in the pupil's.
        kept[name] = [(r[0].replace(f' {name} ', ' '),) + r[1:] for r in got]
        for r in got:
            i = int(r[0].split()[2]) - 1
            right = [60, 0, 20][i % 3]
            check(r[1:4] == (str(right), str(right * 100 // 60), '1' if right >= 36 else '0'),
                  f'{name}: {r[0]} scored {r[1:4]}, the answers give {right}')
            check(r[4] == ('1' if i == 7 else '0'), f'{name}: {r[0]} marked {r[4]}')
    check(kept['SQLite'] == kept['PostgreSQL'], 'the same rows in both stores')
    print(f'thirty pupils at once: {len(kept["SQLite"])} rows in SQLite, {len(kept["PostgreSQL"])} in PostgreSQL, '
          f'the same scores: {kept["SQLite"] == kept["PostgreSQL"]}', flush=True)


def killed_mid_stream(key, rounds=3):
    """SIGKILL after a random number of acknowledged results; none of them lost, none kept twice."""
    randomizer = random.Random(int(os.environ.get('LESSON_KILL_SEED', time.time_ns() % 100000)))
    for name, store, rows in stores('kill'):
        for round_ in range(rounds):
            lesson = Lesson(store)
            prefix = f'Убит {name} {round_} '
            acknowledged, lock = [], threading.Lock()
            kill_after = randomizer.randint(3, 40)
            killed = threading.Event()

            def pupil(p):
                for n in range(10):
                    if killed.is_set():
                        return
                    student = f'{prefix}{p}-{n}'
                    if lesson.post(student, answers_for(p + n, key)) == -1:
                        with lock:
                            acknowledged.append(student)
                            if len(acknowledged) >= kill_after and not killed.is_set():
                                killed.set()
                                lesson.process.kill()
            threads = [threading.Thread(target=pupil, args=(p,)) for p in range(8)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(120)
            lesson.stop(signal.SIGKILL)
            got = [r[0] for r in rows(prefix)]
            lost = sorted(set(acknowledged) - set(got))
            twice = sorted({s for s in got if got.count(s) > 1})
            check(killed.is_set(), f'{name}: the lesson was killed in round {round_}')
            check(not lost, f'{name}: acknowledged results lost after the kill: {lost}')
            check(not twice, f'{name}: results kept twice: {twice}')
            print(f'{name}, killed after {kill_after} acknowledged: {len(acknowledged)} acknowledged, '
                  f'{len(got)} kept, {len(lost)} lost, {len(twice)} twice', flush=True)


def server_stopped_under_the_lesson(key):
    lesson = Lesson(['--database', ADDRESS])
    password = urllib.parse.urlsplit(ADDRESS).password
    check(lesson.post('Связь 1', key) == -1, 'a result before the server stops is taken')
    subprocess.run(PG_CTL + ['stop', '-m', 'fast'], check=True, capture_output=True)
    try:
        status = lesson.post('Связь 2', key)
        check(status == 503, f'with the server stopped the result is refused (503), not {status}')
        told = [p for p in lesson.problems if 'Связь 2' in p]
        check(len(told) == 1 and 'не сохранён' in told[0] and 'сервер' in told[0],
              f'the teacher is told the result was not kept: {lesson.problems}')
        check(password is None or all(password not in p for p in lesson.problems), 'the password is never printed')
        print('told:', *told, flush=True)
    finally:
        subprocess.run(PG_CTL + ['start'], check=True, capture_output=True)
    check(lesson.post('Связь 3', key) == -1, 'the server started again, the next result is taken')
    status = lesson.stop()
    check(status == 0, f'SIGTERM ends the lesson with status 0, not {status}')
    got = [r[0] for r in postgres_rows('Связь ')]
    check(got == ['Связь 1', 'Связь 3'], f'the results taken are kept, the refused one is not: {got}')
    print(f'the server stopped under the lesson: kept {got}', flush=True)


def refusals():
    wrong = re.sub(r'://([^:/@]+):[^@]*@', r'://\1:Wr0ng@', ADDRESS)
    cases = [
        (['--serve', test, '--database', wrong], 'сервер не принял имя пользователя или пароль'),
        (['--serve', test, '--database', 'mysql://u:Wr0ng@host/db'], 'нужен адрес сервера PostgreSQL'),
        (['--serve', test, '--database', ADDRESS, '--data', work], 'и папка для базы (--data), и сервер'),
        ([test, '--database', ADDRESS], 'задаёт сервер баз данных для урока без окна'),
    ]
    for arguments, why in cases:
        done = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=60,
                              env={**os.environ, 'QT_QPA_PLATFORM': 'offscreen'})
        check(done.returncode == 1 and why in done.stderr and 'Wr0ng' not in done.stderr,
              f'{arguments[1:]}: status {done.returncode}, {done.stderr!r}')
        password = urllib.parse.urlsplit(ADDRESS).password
        check(password is None or password not in done.stderr + done.stdout, 'the password is never printed')
    # libpq missing (an empty file over it, in a mount namespace of its own): what to install.
    library = os.path.realpath('/usr/lib/x86_64-linux-gnu/libpq.so.5')
    if os.geteuid() == 0 and shutil.which('unshare') and os.path.exists(library):
        done = subprocess.run(['unshare', '-m', 'sh', '-c', 'mount --bind /dev/null "$0" && exec "$@"', library,
                               PROGRAM, '--serve', test, '--database', ADDRESS], capture_output=True, text=True, timeout=60)
        check(done.returncode == 1 and 'не найдена библиотека PostgreSQL (libpq.so.5): установите пакет libpq5'
              in done.stderr, f'without libpq: status {done.returncode}, {done.stderr!r}')
        cases.append('without libpq')
    else:
        print('not root, or no unshare: a missing libpq was not tried', flush=True)
    print(f'refusals: {len(cases)} checked', flush=True)


try:
    key = KEY = key_answers()
    check(key is not None and len(key) == 60, f'the key of the copy: {key}')
    thirty_pupils(key)
    killed_mid_stream(key)
    server_stopped_under_the_lesson(key)
    refusals()
finally:
    shutil.rmtree(work, ignore_errors=True)
print('faults:', len(faults))
sys.exit(1 if faults else 0)
