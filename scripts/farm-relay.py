#!/usr/bin/env python3
"""A relay between the client and the farm's business port, steered by lines on a control port.

    farm-relay.py --listen 127.0.0.1:PORT --farm 127.0.0.1:9909 --control 127.0.0.1:CPORT [--log FILE]
    farm-relay.py --ctl [HOST:]CPORT 'hold 247/850' ...      (sends the lines, prints the answers)

Port 0 takes a free port; the ports taken are printed on standard output ("listen HOST:PORT",
"control HOST:PORT"). Every frame goes through unchanged unless a rule says otherwise; one log line
per frame goes to standard error (or --log FILE). Each client connection gets a farm connection of
its own. Control lines:

    hold M/C             answers of module M command C wait, not forwarded
    release M/C | all    the held answers go on, in the order they came; the hold ends
    delay M/C MS         answers of M/C go MS after they came, in order (0 ends the delay;
                         answers still waiting follow the new value)
    repeat M/C N [MS]    the last answer of M/C is sent N times more, MS apart
    saved-only on|off    a batch save's answer (247/850) keeps only the row of the saved batch
    drop                 the client's connections break, as a link drop does
    status               the rules, what is held, the last sequence numbers
"""

import argparse
import asyncio
import collections
import json
import socket
import struct
import sys
import time

MAGIC = b"\x11\x12\x13\x14"
# Request header: magic, length (the whole frame less 8), sn, type, check value, module, command.
REQUEST = struct.Struct(">4s6i")
# Reply header: magic, length (the whole frame less 8), sn, type, module, command, value, state.
REPLY = struct.Struct(">4s5iqi")
# The client's own caps: a frame announced longer means the stream is broken.
MAX_REQUEST = 512 * 1024 * 1024 + REQUEST.size
MAX_REPLY = 64 * 1024 * 1024
BATCH_SAVE = (247, 850)


def key_text(key):
    return "%d/%d" % key


def parse_key(text):
    module, sep, cmd = text.partition("/")
    if not sep:
        raise ValueError("%r is no M/C" % text)
    return int(module), int(cmd)


def parse_address(text, default_host="127.0.0.1"):
    host, sep, port = text.rpartition(":")
    return (host if sep and host else default_host), int(port)


class Cutter:
    """Cuts whole frames out of one direction's bytes, however the reads split or join them.
    Bytes that start no frame are passed on as they are, as the peer's own cutter skips them."""

    def __init__(self, head_size, max_length):
        self.head_size = head_size
        self.max_length = max_length
        self.buffer = bytearray()
        self.broken = False

    def pending(self):
        return len(self.buffer)

    def feed(self, data):
        """The pieces of the stream in order: ("frame", bytes) or ("raw", bytes)."""
        if self.broken:
            return [("raw", bytes(data))]
        self.buffer += data
        pieces = []
        pos = 0
        buf = self.buffer
        while pos < len(buf):
            rest = len(buf) - pos
            if buf[pos:pos + min(rest, 4)] != MAGIC[:min(rest, 4)]:
                skip = self._next_magic(pos)
                pieces.append(("raw", bytes(buf[pos:skip])))
                pos = skip
                continue
            if rest < 8:
                break
            length = struct.unpack_from(">i", buf, pos + 4)[0] + 8
            if length < self.head_size:
                skip = self._next_magic(pos)
                pieces.append(("raw", bytes(buf[pos:skip])))
                pos = skip
                continue
            if length > self.max_length:
                # Nothing after it can be cut any more: the rest goes on as it comes.
                self.broken = True
                pieces.append(("raw", bytes(buf[pos:])))
                pos = len(buf)
                break
            if rest < length:
                break
            pieces.append(("frame", bytes(buf[pos:pos + length])))
            pos += length
        del buf[:pos]
        return pieces

    def _next_magic(self, pos):
        """Where the next frame may start after pos: a whole magic, or a tail that may become one."""
        buf = self.buffer
        at = buf.find(MAGIC, pos + 1)
        if at >= 0:
            return at
        for start in range(max(pos + 1, len(buf) - 3), len(buf)):
            if MAGIC.startswith(bytes(buf[start:])):
                return start
        return len(buf)


def batch_names(body):
    """The batch names a batch save asks for (its rows' "batchName", or one at the top)."""
    try:
        request = json.loads(body)
    except ValueError:
        return set()
    if not isinstance(request, dict):
        return set()
    names = set()
    if isinstance(request.get("batchName"), str):
        names.add(request["batchName"])
    for row in request.get("rows") or []:
        if isinstance(row, dict) and isinstance(row.get("batchName"), str):
            names.add(row["batchName"])
    return names


class Waiting:
    """The answers of one command waiting for its delay, in the order they came."""

    def __init__(self):
        self.frames = collections.deque()   # (when it came, frame)
        self.changed = asyncio.Event()      # the delay was set anew


class Session:
    """One client connection and the farm connection made for it."""

    def __init__(self, relay, number, client_reader, client_writer):
        self.relay = relay
        self.number = number
        self.client_reader = client_reader
        self.client_writer = client_writer
        self.farm_reader = None
        self.farm_writer = None
        self.requests = Cutter(REQUEST.size, MAX_REQUEST)
        self.replies = Cutter(REPLY.size, MAX_REPLY)
        self.held = []                    # (key, frame) in the order they came
        self.late = {}                    # key -> Waiting
        self.saves = {}                   # sn of a batch save -> the batch names it asked for
        self.tasks = set()
        self.closed = False
        self.since = time.strftime("%H:%M:%S")

    def log(self, text):
        self.relay.log("#%d %s" % (self.number, text))

    async def run(self):
        try:
            self.farm_reader, self.farm_writer = await asyncio.open_connection(*self.relay.farm)
        except OSError as e:
            self.log("the farm at %s:%d is not reachable (%s): the client's connection is closed"
                     % (self.relay.farm + (e.strerror or e,)))
            self.close(abort=False)
            return
        if self.closed:   # dropped while the farm connection was being made
            self.farm_writer.close()
            return
        self.log("client connected, farm connection made")
        pumps = [asyncio.ensure_future(self.pump(self.client_reader, self.farm_writer, self.requests,
                                                 self.on_request, "client")),
                 asyncio.ensure_future(self.pump(self.farm_reader, self.client_writer, self.replies,
                                                 self.on_reply, "farm"))]
        await asyncio.wait(pumps, return_when=asyncio.FIRST_COMPLETED)
        for p in pumps:
            p.cancel()
        self.close(abort=False)

    async def pump(self, reader, writer, cutter, on_frame, side):
        try:
            while True:
                data = await reader.read(256 * 1024)
                if not data:
                    if not self.closed:
                        self.log("the %s closed its connection" % side)
                    return
                for kind, piece in cutter.feed(data):
                    if kind == "frame":
                        on_frame(piece)
                    else:
                        self.log("%s>%s %d bytes outside any frame, passed on"
                                 % (side, "farm" if side == "client" else "client", len(piece)))
                        writer.write(piece)
                await writer.drain()
        except (ConnectionError, OSError) as e:
            if not self.closed:
                self.log("the %s's connection broke (%s)" % (side, e))

    def on_request(self, frame):
        _, _, sn, _, _, module, cmd = REQUEST.unpack_from(frame)
        key = (module, cmd)
        body = frame[REQUEST.size:]
        self.relay.note_sn(key, "request", sn)
        if key == BATCH_SAVE:
            self.saves[sn] = batch_names(body)
        self.log("client>farm %s sn=%d body=%d" % (key_text(key), sn, len(body)))
        self.farm_writer.write(frame)

    def on_reply(self, frame):
        _, _, sn, _, module, cmd, _, state = REPLY.unpack_from(frame)
        key = (module, cmd)
        self.relay.note_sn(key, "answer", sn)
        line = "farm>client %s sn=%d state=%d body=%d" % (key_text(key), sn, state, len(frame) - REPLY.size)
        note = None
        if key == BATCH_SAVE:
            names = self.saves.pop(sn, None)
            if self.relay.saved_only:
                frame, note = self.cut_to_saved(frame, sn, names)
        self.relay.last_answer[key] = frame
        held = key in self.relay.holds
        ms = self.relay.delays.get(key, 0)
        self.log(line + (" held" if held else " delayed %d ms" % ms if ms > 0 else ""))
        if note:
            self.log(note)
        if held:
            self.held.append((key, frame))
        else:
            self.deliver(key, frame)

    def cut_to_saved(self, frame, sn, names):
        """The answer with only the row of the batch its save asked for (else the last row), and
        what was done for the log."""
        try:
            answer = json.loads(frame[REPLY.size:])
        except ValueError:
            return frame, "saved-only: 247/850 sn=%d is no JSON, left as it is" % sn
        rows = answer.get("rows") if isinstance(answer, dict) else None
        if not isinstance(rows, list) or len(rows) < 2:
            return frame, None
        kept = [r for r in rows if names and isinstance(r, dict) and r.get("name") in names]
        how = "the row named %s" % ", ".join(sorted(names or []))
        if not kept:
            kept = rows[-1:]
            how = "the last row (%s)" % ("no save seen with this sn" if names is None
                                         else "no row named " + ", ".join(sorted(names)))
        answer["rows"] = kept
        body = json.dumps(answer, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        head = bytearray(frame[:REPLY.size])
        struct.pack_into(">i", head, 4, REPLY.size - 8 + len(body))
        return bytes(head) + body, ("saved-only: 247/850 sn=%d rows %d -> %d, %s; body %d -> %d bytes"
                                    % (sn, len(rows), len(kept), how, len(frame) - REPLY.size, len(body)))

    def deliver(self, key, frame):
        """Now, or once its command's delay has passed since it came; never before its command's
        answers still waiting."""
        waiting = self.late.get(key)
        if self.relay.delays.get(key, 0) <= 0 and not waiting:
            self.send(frame)
            return
        if waiting is None:
            waiting = self.late[key] = Waiting()
            self.start(self.send_late(key, waiting))
        waiting.frames.append((asyncio.get_running_loop().time(), frame))

    def retime(self, key):
        """The delay of key changed: its waiting answers go by the new one."""
        if key in self.late:
            self.late[key].changed.set()

    async def send_late(self, key, waiting):
        loop = asyncio.get_running_loop()
        while waiting.frames:
            came, frame = waiting.frames[0]
            left = came + self.relay.delays.get(key, 0) / 1000.0 - loop.time()
            if left > 0:
                waiting.changed.clear()
                try:
                    await asyncio.wait_for(waiting.changed.wait(), left)
                except asyncio.TimeoutError:
                    pass
                continue
            waiting.frames.popleft()
            self.send(frame)
            self.log("farm>client %s sn=%d sent after its delay" % (key_text(key), REPLY.unpack_from(frame)[2]))
        del self.late[key]

    def release(self, keys):
        """Sends the held answers of keys (every key: None) in the order they came."""
        go = [(k, f) for k, f in self.held if keys is None or k in keys]
        self.held = [(k, f) for k, f in self.held if not (keys is None or k in keys)]
        for key, frame in go:
            self.log("farm>client %s sn=%d released" % (key_text(key), REPLY.unpack_from(frame)[2]))
            self.deliver(key, frame)
        return len(go)

    async def repeat(self, key, frame, times, ms):
        sn = REPLY.unpack_from(frame)[2]
        for i in range(times):
            if i and ms > 0:
                await asyncio.sleep(ms / 1000.0)
            if self.closed:
                return
            self.log("farm>client %s sn=%d repeated (%d of %d)" % (key_text(key), sn, i + 1, times))
            self.send(frame)

    def send(self, frame):
        if not self.closed:
            self.client_writer.write(frame)

    def start(self, coroutine):
        task = asyncio.ensure_future(coroutine)
        self.tasks.add(task)
        task.add_done_callback(self.tasks.discard)

    def close(self, abort):
        if self.closed:
            return
        self.closed = True
        for task in list(self.tasks):
            task.cancel()
        lost = len(self.held) + sum(len(w.frames) for w in self.late.values())
        if lost:
            self.log("%d held or delayed answers end with the connection" % lost)
        self.held = []
        if abort:
            # A reset, not an orderly close: the client sees a broken link.
            sock = self.client_writer.get_extra_info("socket")
            if sock is not None:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.client_writer.transport.abort()
        else:
            self.client_writer.close()
        if self.farm_writer is not None:
            self.farm_writer.close()
        self.relay.sessions.remove(self)
        self.log("connection ended")

    def status(self):
        lines = ["connection #%d since %s" % (self.number, self.since)]
        for name, cutter in (("client>farm", self.requests), ("farm>client", self.replies)):
            if cutter.pending():
                lines.append("  %s: %d bytes of a frame not yet whole" % (name, cutter.pending()))
        for key, frame in self.held:
            lines.append("  held %s sn=%d" % (key_text(key), REPLY.unpack_from(frame)[2]))
        for key, waiting in self.late.items():
            lines.append("  delayed %s: %d waiting" % (key_text(key), len(waiting.frames)))
        return lines


class Relay:
    def __init__(self, farm, log_file):
        self.farm = farm
        self.log_file = log_file
        self.sessions = []
        self.connections = 0
        self.holds = set()
        self.delays = {}
        self.saved_only = False
        self.last_answer = {}
        self.last_sn = {}                 # key -> {"request": sn, "answer": sn}

    def log(self, text):
        now = time.time()
        stamp = time.strftime("%H:%M:%S", time.localtime(now)) + ".%03d" % (now % 1 * 1000)
        print(stamp, text, file=self.log_file, flush=True)

    def note_sn(self, key, side, sn):
        self.last_sn.setdefault(key, {})[side] = sn

    async def on_client(self, reader, writer):
        self.connections += 1
        session = Session(self, self.connections, reader, writer)
        self.sessions.append(session)
        await session.run()

    async def on_control(self, reader, writer):
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                text = line.decode("utf-8", "replace").strip()
                if not text:
                    continue
                answer = self.command(text)
                self.log("control: %s -> %s" % (text, answer.splitlines()[0] if answer else ""))
                writer.write((answer + "\n").encode("utf-8"))
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        writer.close()

    COMMANDS = "hold M/C, release M/C|all, delay M/C MS, repeat M/C N [MS], saved-only on|off, drop, status"

    def command(self, text):
        words = text.split()
        name, args = words[0], words[1:]
        handlers = {"hold": self.do_hold, "release": self.do_release, "delay": self.do_delay,
                    "repeat": self.do_repeat, "saved-only": self.do_saved_only, "drop": self.do_drop,
                    "status": self.do_status}
        if name not in handlers:
            return "error: unknown command %r (commands: %s)" % (name, self.COMMANDS)
        try:
            return handlers[name](*args)
        except (TypeError, ValueError):
            return "error: %s: bad arguments (commands: %s)" % (text, self.COMMANDS)

    def do_hold(self, what):
        key = parse_key(what)
        self.holds.add(key)
        return "ok: answers of %s are held" % key_text(key)

    def do_release(self, what):
        keys = None if what == "all" else {parse_key(what)}
        if keys is None:
            self.holds.clear()
        else:
            self.holds -= keys
        sent = sum(s.release(keys) for s in list(self.sessions))
        return "ok: %s released, %d held answers sent" % (what, sent)

    def do_delay(self, what, ms):
        key, ms = parse_key(what), int(ms)
        if ms < 0:
            raise ValueError(ms)
        if ms == 0:
            self.delays.pop(key, None)
        else:
            self.delays[key] = ms
        for session in self.sessions:
            session.retime(key)
        if ms == 0:
            return "ok: answers of %s go at once" % key_text(key)
        return "ok: answers of %s go %d ms after they came" % (key_text(key), ms)

    def do_repeat(self, what, times, ms="0"):
        key, times, ms = parse_key(what), int(times), int(ms)
        if times < 1 or ms < 0:
            raise ValueError(times)
        frame = self.last_answer.get(key)
        if frame is None:
            return "error: no answer of %s seen yet" % key_text(key)
        if not self.sessions:
            return "error: no client connection to send it on"
        session = self.sessions[-1]
        session.start(session.repeat(key, frame, times, ms))
        return "ok: the last answer of %s (sn=%d) goes %d more times, %d ms apart, on connection #%d" % (
            key_text(key), REPLY.unpack_from(frame)[2], times, ms, session.number)

    def do_saved_only(self, switch):
        if switch not in ("on", "off"):
            raise ValueError(switch)
        self.saved_only = switch == "on"
        return "ok: saved-only %s" % switch

    def do_drop(self):
        dropped = [s.number for s in self.sessions]
        for session in list(self.sessions):
            session.log("dropped by the control port")
            session.close(abort=True)
        if not dropped:
            return "ok: no client connection to drop"
        return "ok: dropped connection %s" % ", ".join("#%d" % n for n in dropped)

    def do_status(self):
        lines = ["farm %s:%d, saved-only %s" % (self.farm + ("on" if self.saved_only else "off",))]
        lines.append("holds: " + (", ".join(key_text(k) for k in sorted(self.holds)) or "none"))
        lines.append("delays: " + (", ".join("%s %d ms" % (key_text(k), ms)
                                             for k, ms in sorted(self.delays.items())) or "none"))
        for session in self.sessions:
            lines.extend(session.status())
        if not self.sessions:
            lines.append("no client connection")
        lines.append("last sn:")
        for key, sns in sorted(self.last_sn.items()):
            lines.append("  %s request %s answer %s" % (key_text(key), sns.get("request", "-"), sns.get("answer", "-")))
        return "\n".join(lines)


async def serve(args):
    log_file = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr
    relay = Relay(parse_address(args.farm), log_file)
    listen = await asyncio.start_server(relay.on_client, *parse_address(args.listen))
    control = await asyncio.start_server(relay.on_control, *parse_address(args.control))
    for name, server in (("listen", listen), ("control", control)):
        host, port = server.sockets[0].getsockname()[:2]
        print("%s %s:%d" % (name, host, port), flush=True)
    relay.log("relay to the farm at %s:%d" % relay.farm)
    await asyncio.gather(listen.serve_forever(), control.serve_forever())


def control_once(address, lines):
    """Sends the lines to a running relay's control port and prints its answers."""
    with socket.create_connection(parse_address(address), timeout=10) as s:
        s.sendall("".join(line + "\n" for line in lines).encode("utf-8"))
        s.shutdown(socket.SHUT_WR)
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    text = data.decode("utf-8", "replace")
    sys.stdout.write(text)
    return 1 if any(line.startswith("error") for line in text.splitlines()) else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--listen", help="HOST:PORT the client connects to")
    parser.add_argument("--farm", default="127.0.0.1:9909", help="the farm's business HOST:PORT")
    parser.add_argument("--control", default="127.0.0.1:0", help="HOST:PORT of the control lines")
    parser.add_argument("--log", help="the frame log (else standard error)")
    parser.add_argument("--ctl", metavar="[HOST:]CPORT", help="send control lines to a running relay")
    parser.add_argument("lines", nargs="*", help="with --ctl: the control lines")
    args = parser.parse_args()
    if args.ctl:
        if not args.lines:
            parser.error("--ctl needs a control line")
        try:
            return control_once(args.ctl, args.lines)
        except OSError as e:
            print("farm-relay: no relay answers at %s (%s)" % (args.ctl, e), file=sys.stderr)
            return 2
    if not args.listen or args.lines:
        parser.error("give --listen HOST:PORT (and --farm, --control), or --ctl CPORT LINE")
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    except OSError as e:
        print("farm-relay: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
