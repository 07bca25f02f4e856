"""The tests' own bitonal TIFF writer, shared by the batch tests written in Python."""
import struct


def write_bitonal_tiff(path, width, height, dpi, ink):
    """An uncompressed bitonal TIFF (1 is ink), little-endian, one strip."""
    stride = (width + 7) // 8
    rows = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            if ink(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        rows += row
    write_bitonal_rows(path, width, height, dpi, rows)


def write_bitonal_rows(path, width, height, dpi, rows):
    """The same file of rows given as bytes, a row of (width + 7) // 8 bytes after another."""
    entries = [
        (256, 4, 1, width),  # width
        (257, 4, 1, height),  # length
        (258, 3, 1, 1),  # bits per sample
        (259, 3, 1, 1),  # no compression
        (262, 3, 1, 0),  # white is zero: 1 is ink
        (273, 4, 1, 0),  # strip offset, set below
        (277, 3, 1, 1),  # samples per pixel
        (278, 4, 1, height),  # rows per strip
        (279, 4, 1, len(rows)),  # strip bytes
        (282, 5, 1, 0),  # x resolution, set below
        (283, 5, 1, 0),  # y resolution, set below
        (296, 3, 1, 2),  # inches
    ]
    directory_size = 2 + 12 * len(entries) + 4
    rational = 8 + directory_size
    strip = rational + 8
    out = bytearray(b"II*\x00" + struct.pack("<I", 8))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = strip
        if tag in (282, 283):
            value = rational
        if kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<II", dpi, 1)
    out += rows
    with open(path, "wb") as f:
        f.write(out)
