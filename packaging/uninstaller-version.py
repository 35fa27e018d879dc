"""Rewrites the version resource of the uninstaller makensis has just made.

makensis makes the uninstaller from the installer's own header, so it would
describe itself as the setup. The installer's template runs this on it
(!uninstfinalize) before packing it in:

    uninstaller-version.py <uninstaller.exe> <FileDescription> <OriginalFilename>

Only the two strings change, in place: the new resource is no larger than
the old one, so nothing else in the file moves. The uninstaller checks its
own integrity with a CRC-32 of everything after its first 512 bytes, up to
the CRC at the end of its data: that is written again.
"""

import struct
import sys
import zlib


def align4(offset):
    return (offset + 3) & ~3


class Node:
    """One block of a VS_VERSIONINFO: a key, a value and its children."""

    def __init__(self, key, kind, value, children):
        self.key, self.kind, self.value, self.children = key, kind, value, children


def parse(data, offset):
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    at = offset + 6
    key_end = at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at:key_end].decode("utf-16-le")
    at = align4(key_end + 2)
    # Text values are counted in characters, binary ones in bytes.
    size = value_length * 2 if kind == 1 else value_length
    value = data[at:at + size]
    at = align4(at + size)
    children = []
    while at < end:
        child, at = parse(data, at)
        children.append(child)
        at = align4(at)
    return Node(key, kind, value, children), end


def build(node):
    out = bytearray(6) + (node.key + "\0").encode("utf-16-le")
    out += bytes(align4(len(out)) - len(out))
    out += node.value
    for child in node.children:
        out += bytes(align4(len(out)) - len(out))
        out += build(child)
    value_length = len(node.value) // 2 if node.kind == 1 else len(node.value)
    struct.pack_into("<HHH", out, 0, len(out), value_length, node.kind)
    return out


def version_resource(image):
    """The file offset and size of the first RT_VERSION resource's data,
    and the offset of its size field."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("uninstaller-version.py: not a PE file")
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from("<I", image, directories + 2 * 8)[0]
    section_table = optional + optional_size

    def file_offset(rva):
        for i in range(sections):
            entry = section_table + 40 * i
            size, address, raw_size, raw = struct.unpack_from("<IIII", image, entry + 8)
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw
        raise SystemExit("uninstaller-version.py: RVA %#x is in no section" % rva)

    root = file_offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", image, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", image, directory + 16 + 8 * i)
            yield name, target

    def first_below(directory, wanted=None):
        for name, target in entries(directory):
            if wanted is None or name == wanted:
                return target
        raise SystemExit("uninstaller-version.py: no version resource")

    types = first_below(root, 16)  # RT_VERSION
    names = first_below(root + (types & 0x7FFFFFFF))
    languages = first_below(root + (names & 0x7FFFFFFF))
    data_entry = root + languages
    rva, size = struct.unpack_from("<II", image, data_entry)
    return file_offset(rva), size, data_entry + 4


def rewrite_integrity_crc(image):
    """The CRC NSIS's header checks: from byte 512 to the end of its data."""
    for offset in range(0, len(image) - 28, 512):
        if image[offset + 4:offset + 20] == b"\xef\xbe\xad\xdeNullsoftInst":
            data_length = struct.unpack_from("<I", image, offset + 24)[0]
            end = offset + data_length - 4
            struct.pack_into("<I", image, end, zlib.crc32(bytes(image[512:end])))
            return
    raise SystemExit("uninstaller-version.py: no NSIS data in the file")


def strings_of(node):
    for block in node.children:
        if block.key == "StringFileInfo":
            for table in block.children:
                yield from table.children


def main():
    path, description, original_name = sys.argv[1:4]
    with open(path, "rb") as file:
        image = bytearray(file.read())
    offset, size, size_field = version_resource(image)
    info, _ = parse(bytes(image[offset:offset + size]), 0)
    wanted = {"FileDescription": description, "OriginalFilename": original_name}
    for string in strings_of(info):
        if string.key in wanted:
            string.value = (wanted.pop(string.key) + "\0").encode("utf-16-le")
    if wanted:
        raise SystemExit("uninstaller-version.py: no %s in the version resource" % ", ".join(wanted))
    blob = build(info)
    if len(blob) > size:
        raise SystemExit("uninstaller-version.py: the new version resource does not fit")
    image[offset:offset + size] = blob + bytes(size - len(blob))
    struct.pack_into("<I", image, size_field, len(blob))
    rewrite_integrity_crc(image)
    with open(path, "wb") as file:
        file.write(image)


if __name__ == "__main__":
    main()
