"""Reads what the loop cut needs from a standard MIDI file (where the last note ends, the bar length), and
deals a file's notes out over parts that are rendered side by side."""

import struct


class MidiError(Exception):
    pass


def _vlq(data, i):
    value = 0
    while True:
        if i >= len(data):
            raise MidiError("truncated variable-length number")
        byte = data[i]
        i += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, i


def _chunks(data):
    i = 0
    while i + 8 <= len(data):
        kind, size = data[i:i + 4], struct.unpack(">I", data[i + 4:i + 8])[0]
        yield kind, data[i + 8:i + 8 + size]
        i += 8 + size


def _events(track):
    """(tick, status, payload) of every event of one track, running status resolved."""
    i, tick, status = 0, 0, 0
    while i < len(track):
        delta, i = _vlq(track, i)
        tick += delta
        if track[i] == 0xFF:
            kind = track[i + 1]
            size, i = _vlq(track, i + 2)
            yield tick, 0xFF, bytes([kind]) + track[i:i + size]
            i += size
            continue
        if track[i] in (0xF0, 0xF7):
            kind = track[i]
            size, i = _vlq(track, i + 1)
            yield tick, kind, track[i:i + size]
            i += size
            continue
        if track[i] & 0x80:
            status = track[i]
            i += 1
        if not status:
            raise MidiError("data byte without a status")
        size = 1 if status >> 4 in (0xC, 0xD) else 2
        yield tick, status, track[i:i + size]
        i += size


class Timing:
    def __init__(self, division, tempos, bar_ticks, last_note_tick):
        self.division = division
        self.tempos = tempos  # sorted (tick, microseconds per quarter)
        self.bar_ticks = bar_ticks
        self.last_note_tick = last_note_tick

    def seconds(self, tick):
        """Seconds from the start to `tick` through the tempo map."""
        total, at, tempo = 0.0, 0, 500000
        for change, value in self.tempos:
            if change >= tick:
                break
            total += (change - at) * tempo / self.division / 1e6
            at, tempo = change, value
        return total + (tick - at) * tempo / self.division / 1e6


def timing(path):
    with open(path, "rb") as f:
        data = f.read()
    chunks = list(_chunks(data))
    if not chunks or chunks[0][0] != b"MThd":
        raise MidiError("not a MIDI file")
    division = struct.unpack(">H", chunks[0][1][4:6])[0]
    if division & 0x8000:
        raise MidiError("SMPTE time division is not supported")
    tempos, numerator, denominator, last = [], 4, 4, 0
    for kind, track in chunks[1:]:
        if kind != b"MTrk":
            continue
        for tick, status, payload in _events(track):
            if status == 0xFF and payload[:1] == b"\x51" and len(payload) == 4:
                tempos.append((tick, int.from_bytes(payload[1:4], "big")))
            elif status == 0xFF and payload[:1] == b"\x58" and len(payload) >= 3 and tick == 0:
                numerator, denominator = payload[1], 2 ** payload[2]
            elif status >> 4 in (0x8, 0x9):
                last = max(last, tick)
    tempos.sort()
    return Timing(division, tempos, division * 4 * numerator // denominator, last)


_PERCUSSION_CHANNEL = 9


def _vlq_bytes(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _event_bytes(status, payload):
    if status == 0xFF:
        return b"\xff" + payload[:1] + _vlq_bytes(len(payload) - 1) + payload[1:]
    if status in (0xF0, 0xF7):
        return bytes([status]) + _vlq_bytes(len(payload)) + payload
    return bytes([status]) + payload


def _note(status, payload):
    """(channel, key, is_on) of a note event, else None."""
    kind = status >> 4
    if status < 0xF0 and kind in (0x8, 0x9) and len(payload) == 2:
        return status & 0x0F, payload[0], kind == 0x9 and payload[1] > 0
    return None


def split_notes(data, parts):
    """The notes of the standard MIDI file `data` dealt out over `parts` files that, rendered and mixed,
    sound as the whole: each key of each channel goes whole to one part (so that a repeated key still cuts
    its predecessor), the percussion channel whole to the first part (its hi-hats cut one another), the
    keys balanced by their number of notes; every other event (tempo, programs, controllers, each track's
    end) goes to every part. Answers the parts' bytes."""
    chunks = list(_chunks(data))
    if not chunks or chunks[0][0] != b"MThd":
        raise MidiError("not a MIDI file")
    tracks = [list(_events(track)) for kind, track in chunks[1:] if kind == b"MTrk"]
    counts = {}
    for events in tracks:
        for _, status, payload in events:
            note = _note(status, payload)
            if note and note[2]:
                counts[note[:2]] = counts.get(note[:2], 0) + 1
    part_of, load = {}, [0] * parts
    for (channel, key), n in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
        part = 0 if channel == _PERCUSSION_CHANNEL else min(range(parts), key=lambda p: load[p])
        part_of[(channel, key)] = part
        load[part] += n
    header = chunks[0][1]
    out = []
    for part in range(parts):
        body = b""
        for events in tracks:
            track, at = b"", 0
            for tick, status, payload in events:
                note = _note(status, payload)
                if note and part_of.get(note[:2], 0) != part:
                    continue
                track += _vlq_bytes(tick - at) + _event_bytes(status, payload)
                at = tick
            body += b"MTrk" + struct.pack(">I", len(track)) + track
        out.append(b"MThd" + struct.pack(">I", len(header)) + header[:2] + struct.pack(">H", len(tracks))
                   + header[4:] + body)
    return out
