"""One long-lived headless Chromium, driven over the DevTools protocol through
a pipe (--remote-debugging-pipe: messages are JSON texts ended by a NUL byte,
written to the browser's fd 3 and read from its fd 4), so that thousands of
pages are laid out without a browser start per page.

Each tab is a target of its own with a flat session; a tab's view is set to the
page's width and 600 pixels high by device metrics emulation, so a page of any
width (also under the 500 pixels headless windows keep at least) is laid out in
a view exactly that wide, with no scroll bars.
"""
import atexit
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time


class ChromiumError(Exception):
    pass


class Browser:
    def __init__(self, binary='chromium'):
        self._profile = tempfile.mkdtemp(prefix='pagegen-chromium-')
        self._closed = False
        # A script that never closes its browser still leaves no process or profile behind.
        atexit.register(self.close)
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        args = [binary, '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                '--disable-background-networking', '--disable-extensions', '--mute-audio',
                '--no-first-run', '--allow-file-access-from-files',
                '--force-device-scale-factor=1', '--font-render-hinting=none',
                '--user-data-dir=' + self._profile, '--remote-debugging-pipe', 'about:blank']

        def fds():
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)

        self._proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, pass_fds=(3, 4),
                                      preexec_fn=fds)
        os.close(to_child_r)
        os.close(from_child_w)
        self._lock = threading.Lock()
        self._next = 0
        self._waiting = {}   # id -> queue of the answer
        self._events = {}    # session id -> queue of its events
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    # The protocol.

    def _read(self):
        buf = b''
        while True:
            try:
                chunk = os.read(self._from_child, 1 << 16)
            except OSError:
                chunk = b''
            if not chunk:
                break
            buf += chunk
            while b'\0' in buf:
                raw, buf = buf.split(b'\0', 1)
                msg = json.loads(raw)
                if 'id' in msg:
                    q = self._waiting.pop(msg['id'], None)
                    if q:
                        q.put(msg)
                else:
                    q = self._events.get(msg.get('sessionId'))
                    if q:
                        q.put(msg)
        for q in list(self._waiting.values()):
            q.put({'error': {'message': 'chromium closed the pipe'}})

    def send(self, method, params=None, session=None, timeout=60):
        q = queue.Queue()
        with self._lock:
            self._next += 1
            mid = self._next
            self._waiting[mid] = q
            msg = {'id': mid, 'method': method, 'params': params or {}}
            if session:
                msg['sessionId'] = session
            data = json.dumps(msg).encode() + b'\0'
            while data:
                data = data[os.write(self._to_child, data):]
        try:
            answer = q.get(timeout=timeout)
        except queue.Empty:
            raise ChromiumError('no answer to %s in %s s' % (method, timeout))
        if 'error' in answer:
            raise ChromiumError('%s: %s' % (method, answer['error'].get('message')))
        return answer.get('result', {})

    def tab(self):
        return Tab(self)

    def close(self):
        if self._closed:
            return
        self._closed = True
        try:
            self.send('Browser.close', timeout=10)
        except ChromiumError:
            pass
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        for fd in (self._to_child, self._from_child):
            try:
                os.close(fd)
            except OSError:
                pass
        # (A helper process of the browser may still be writing for a moment.)
        for _ in range(20):
            shutil.rmtree(self._profile, ignore_errors=True)
            if not os.path.exists(self._profile):
                break
            time.sleep(0.25)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab:
    """A page of its own in the browser."""

    def __init__(self, browser):
        self.b = browser
        target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        self.session = browser.send('Target.attachToTarget',
                                    {'targetId': target, 'flatten': True})['sessionId']
        self.events = queue.Queue()
        browser._events[self.session] = self.events
        self.send('Page.enable')
        self.send('Runtime.enable')
        self.width = None

    def send(self, method, params=None, timeout=60):
        return self.b.send(method, params, self.session, timeout)

    def set_view(self, width, height=600):
        if self.width == (width, height):
            return
        self.send('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        self.send('Emulation.setScrollbarsHidden', {'hidden': True})
        self.width = (width, height)

    def load(self, url, timeout=60):
        """Navigates to URL and waits for its load event."""
        while not self.events.empty():
            self.events.get_nowait()
        self.send('Page.navigate', {'url': url})
        while True:
            try:
                ev = self.events.get(timeout=timeout)
            except queue.Empty:
                raise ChromiumError('%s did not load' % url)
            if ev.get('method') == 'Page.loadEventFired':
                return

    def evaluate(self, expression, timeout=60):
        """The value of the JavaScript EXPRESSION (a promise is awaited)."""
        r = self.send('Runtime.evaluate', {'expression': expression, 'awaitPromise': True,
                                           'returnByValue': True}, timeout)
        if 'exceptionDetails' in r:
            raise ChromiumError(r['exceptionDetails'].get('text', 'script failed') + ': ' +
                                str(r['exceptionDetails'].get('exception', {}).get('description')))
        return r['result'].get('value')
