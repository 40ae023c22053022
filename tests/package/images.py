"""Independent readers for the package tests: the 32-bit entries of a Windows
icon and the PNG files made from them, both as rows of RGBA bytes."""

import struct
import zlib


def ico_entries(data):
    """{size: rgba bytes, top row first} of a .ico's square 32-bit BMP entries."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    entries = {}
    for i in range(count):
        width, height, _, _, _, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        width, height = width or 256, height or 256
        header = struct.unpack_from("<IiiHHI", data, offset)
        if header[0] != 40 or header[4] != 32 or bpp != 32 or header[5] != 0 or width != height:
            raise ValueError("entry %d is not a plain 32-bit BMP square" % i)
        pixels = data[offset + 40:offset + 40 + width * height * 4]
        rows = []
        for y in range(height - 1, -1, -1):  # bottom-up
            row = pixels[y * width * 4:(y + 1) * width * 4]
            for x in range(width):
                b, g, r, a = row[4 * x:4 * x + 4]
                rows.append(bytes((r, g, b, a)))
        entries[width] = b"".join(rows)
    return entries


def png_rgba(data):
    """(width, height, rgba bytes) of an 8-bit RGBA PNG; every chunk's CRC is checked."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, = struct.unpack_from(">I", data, pos)
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack_from(">I", data, pos + 8 + length)
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %r" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("not 8-bit RGBA without interlace")
    raw = zlib.decompress(idat)
    stride = width * 4
    if len(raw) != height * (stride + 1):
        raise ValueError("image data of the wrong size")
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        if line[0] != 0:
            raise ValueError("row %d uses a filter this reader does not undo" % y)
        rows.append(line[1:])
    return width, height, b"".join(rows)
