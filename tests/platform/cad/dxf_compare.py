"""Compares two DXF files as an independent reader sees them.

Usage: dxf_compare.py ORIGINAL RESAVED

Both files must hold the same entities, layout by layout and block by block, with the same
attribute values, and the resaved file must not give the reader's audit more errors than the
original. Prints what differs and exits non-zero when anything does.
"""
import math
import sys

import ezdxf
from ezdxf import recover


def values(entity):
    attribs = {}
    for key, value in entity.dxfattribs().items():
        if key in ("handle", "owner"):
            continue
        attribs[key] = value
    extra = []
    kind = entity.dxftype()
    if kind == "LWPOLYLINE":
        extra = [tuple(v) for v in entity.get_points()]
    elif kind == "POLYLINE":
        extra = [tuple(v.dxf.location) for v in entity.vertices]
    elif kind == "INSERT":
        extra = [(a.dxf.tag, a.dxf.text) for a in entity.attribs]
    elif kind == "MTEXT":
        extra = [entity.text]
    elif kind == "SPLINE":
        extra = [tuple(p) for p in entity.control_points] + [tuple(p) for p in entity.fit_points]
    return kind, attribs, extra


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        try:
            return math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-9)
        except (TypeError, ValueError):
            return False
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if hasattr(a, "__iter__") and hasattr(b, "__iter__") and not isinstance(a, str):
        return same(tuple(a), tuple(b))
    return a == b


def collections(doc):
    result = {}
    for layout in doc.layouts:
        result["layout " + layout.name] = list(layout)
    for block in doc.blocks:
        if block.name.lower() in ("*model_space", "*paper_space", "$model_space", "$paper_space"):
            continue
        result["block " + block.name] = list(block)
    return result


def read(path):
    # Some drawings need the reader's recovering mode; both files are read the same way.
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFError:
        doc, _ = recover.readfile(path)
        return doc


def main():
    first = read(sys.argv[1])
    second = read(sys.argv[2])
    problems = []
    a, b = collections(first), collections(second)
    for name in sorted(set(a) | set(b)):
        ea, eb = a.get(name, []), b.get(name, [])
        if len(ea) != len(eb):
            problems.append(f"{name}: {len(ea)} entities, then {len(eb)}")
            continue
        for x, y in zip(ea, eb):
            vx, vy = values(x), values(y)
            if vx[0] != vy[0]:
                problems.append(f"{name}: {vx[0]} became {vy[0]}")
                continue
            for key in sorted(set(vx[1]) | set(vy[1])):
                if not same(vx[1].get(key), vy[1].get(key)):
                    problems.append(f"{name}: {vx[0]} {key}: {vx[1].get(key)!r} -> {vy[1].get(key)!r}")
            if not same(vx[2], vy[2]):
                problems.append(f"{name}: {vx[0]} contents differ")
    errors_before = len(first.audit().errors)
    errors_after = len(second.audit().errors)
    if errors_after > errors_before:
        problems.append(f"audit errors {errors_before} -> {errors_after}")
    for p in problems[:40]:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
