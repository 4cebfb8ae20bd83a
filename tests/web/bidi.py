"""A small WebDriver BiDi client over one WebSocket (wsproto, which Debian's python3-selenium
already brings): commands answered in turn, console entries kept as they arrive."""
import base64
import json
import socket
import urllib.parse

from wsproto import ConnectionType, WSConnection
from wsproto.events import AcceptConnection, CloseConnection, Ping, RejectConnection, Request, TextMessage


class BidiError(RuntimeError):
    pass


def _value(remote):
    """A BiDi remote value as Python data (arrays, plain objects, numbers, strings, ...)."""
    kind = remote.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [_value(v) for v in remote.get("value", [])]
    if kind == "object":
        return {(k if isinstance(k, str) else _value(k)): _value(v) for k, v in remote.get("value", [])}
    if kind == "number":
        value = remote["value"]
        return float(value) if isinstance(value, str) else value  # "NaN", "Infinity", "-0"
    if kind in ("string", "boolean", "bigint"):
        return remote["value"]
    return remote  # nodes, windows, functions: as BiDi describes them


def _argument(value):
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [_argument(v) for v in value]}
    raise TypeError("cannot pass %r to the page" % (value,))


class Session:
    """One BiDi session at a ws:// address; console (log.entryAdded params, every one so far)."""

    def __init__(self, url, timeout=60.0):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        self.ws = WSConnection(ConnectionType.CLIENT)
        self.sock.sendall(self.ws.send(Request(host=parts.netloc, target=parts.path or "/")))
        self.next_id = 0
        self.pending = []  # whole text messages not yet handled
        self.partial = ""
        self.console = []
        self.open = False
        while not self.open:
            self._read()

    def _read(self):
        data = self.sock.recv(1 << 20)
        if not data:
            raise BidiError("the browser closed the connection")
        self.ws.receive_data(data)
        for event in self.ws.events():
            if isinstance(event, AcceptConnection):
                self.open = True
            elif isinstance(event, RejectConnection):
                raise BidiError("the browser refused the WebSocket (%d)" % event.status_code)
            elif isinstance(event, TextMessage):
                self.partial += event.data
                if event.message_finished:
                    self.pending.append(json.loads(self.partial))
                    self.partial = ""
            elif isinstance(event, Ping):
                self.sock.sendall(self.ws.send(event.response()))
            elif isinstance(event, CloseConnection):
                raise BidiError("the browser closed the WebSocket")

    def _handle_events(self):
        keep = []
        for message in self.pending:
            if message.get("type") == "event":
                if message.get("method") == "log.entryAdded":
                    self.console.append(message["params"])
            else:
                keep.append(message)
        self.pending = keep

    def send(self, method, params=None):
        """Sends one command and returns its result; raises BidiError with the browser's message."""
        self.next_id += 1
        ident = self.next_id
        command = {"id": ident, "method": method, "params": params or {}}
        self.sock.sendall(self.ws.send(TextMessage(json.dumps(command))))
        while True:
            self._handle_events()
            for message in self.pending:
                if message.get("id") == ident:
                    self.pending.remove(message)
                    if message.get("type") == "error":
                        raise BidiError("%s: %s %s" % (method, message.get("error"), message.get("message")))
                    return message.get("result", {})
            self._read()

    def close(self):
        try:
            self.sock.sendall(self.ws.send(CloseConnection(code=1000)))
        except OSError:
            pass
        self.sock.close()


class Page:
    """One top-level browsing context of a session: scripts, input, screenshots and the viewport,
    in the calls chromium.Browser has."""

    def __init__(self, session):
        self.session = session
        self.context = session.send("browsingContext.getTree")["contexts"][0]["context"]
        session.send("session.subscribe", {"events": ["log.entryAdded"]})

    def load(self, url):
        self.session.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def script(self, js, *args):
        """Runs js as a function's body (arguments[i] are args); returns what it returns (promises awaited)."""
        result = self.session.send("script.callFunction", {
            "functionDeclaration": "function() {\n" + js + "\n}", "arguments": [_argument(a) for a in args],
            "this": {"type": "undefined"}, "target": {"context": self.context}, "awaitPromise": True,
            "resultOwnership": "none"})
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise BidiError("page script: %s" % details.get("text"))
        return _value(result["result"])

    def capture_box(self, left, top, width, height):
        """A box of the viewport (CSS pixels) as a PNG in device pixels."""
        shot = self.session.send("browsingContext.captureScreenshot", {
            "context": self.context, "origin": "viewport",
            "clip": {"type": "box", "x": left, "y": top, "width": width, "height": height}})
        return base64.b64decode(shot["data"])

    def screenshot_viewport(self):
        shot = self.session.send("browsingContext.captureScreenshot", {"context": self.context, "origin": "viewport"})
        return base64.b64decode(shot["data"])

    def pointer(self, x, y, kind="mouse"):
        """A press and release at (x, y) CSS pixels of the viewport, by a mouse or a finger."""
        self.session.send("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": [
                {"type": "pointerMove", "x": int(round(x)), "y": int(round(y)), "origin": "viewport"},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.session.send("input.releaseActions", {"context": self.context})

    def key(self, value):
        self.session.send("input.performActions", {"context": self.context, "actions": [{
            "type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value},
                                                       {"type": "keyUp", "value": value}]}]})

    def viewport(self, width, height, pixel_ratio=None):
        params = {"context": self.context, "viewport": {"width": width, "height": height}}
        if pixel_ratio is not None:
            params["devicePixelRatio"] = pixel_ratio
        self.session.send("browsingContext.setViewport", params)
