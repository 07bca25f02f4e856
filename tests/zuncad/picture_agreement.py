#!/usr/bin/env python3
"""PNGOUT's pictures against an independent rendering of the same drawings.

Each drawing is made here with ezdxf, pictured by zuncad (with the real module, whose vector
fonts it lends), and rendered again by ezdxf's own drawing add-on through matplotlib over the same
view. A page of hairlines, which the add-on does not paint, is compared instead with the page
reduced here by blocks, a reduced pixel inked when any page pixel under it is. The measure is the
share of ink that agrees: ink pixels of either picture that have ink of the other within two
pixels, over all ink pixels of both. The page is held to its reduction pixel for pixel, so that
a stroke shown dotted counts against it. Text agrees less than line work: the two set a face a
few per cent apart in size, which moves the far edges of large glyphs by more than the reach,
and the add-on shows the stroke font in a face of its own (a text drawn as its empty box agrees
about 0.12 there).

    picture_agreement.py ZUNCAD [--keep FOLDER]
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

# matplotlib keeps its caches under the home folder unless told otherwise.
if "MPLCONFIGDIR" not in os.environ:
    os.environ["MPLCONFIGDIR"] = tempfile.mkdtemp(prefix="mpl-")
    atexit.register(shutil.rmtree, os.environ["MPLCONFIGDIR"], True)

try:
    import ezdxf
    import matplotlib
    import numpy as np
    from PIL import Image

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
    from ezdxf.addons.drawing.properties import LayoutProperties
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

WIDTH = 800
MARGIN = 0.02  # of the larger side, PNGOUT's margin around the extents
INK = 0.2  # darkness from which a pixel counts as ink
REACH = 2  # pixels within which ink of the other picture agrees
# The least share that must agree, and the reach, by drawing.
LEAST_AGREEMENT = {"text_drawing": (0.75, REACH), "vector_text_drawing": (0.45, REACH),
                   "dimension_drawing": (0.9, REACH),
                   "hatch_drawing": (0.9, REACH), "insert_drawing": (0.9, REACH),
                   "page_drawing": (0.95, 0), "wide_corner_drawing": (0.995, 1),
                   "block_image_drawing": (0.95, 0)}
FACE = "DejaVuSans.ttf"


def frame(msp, x1, y1):
    """A border from the origin: the extents of the drawing, for both renderings. It is left out
    of the measure, which it would only flatter."""
    msp.add_lwpolyline([(0, 0), (x1, 0), (x1, y1), (0, y1)], close=True)
    return (0.0, 0.0, float(x1), float(y1))


def new_drawing():
    doc = ezdxf.new("R2010", setup=True)
    doc.styles.new("SANS", dxfattribs={"font": FACE})
    return doc


def text_drawing(folder):
    doc = new_drawing()
    msp = doc.modelspace()
    msp.add_text("HELLO", dxfattribs={"style": "SANS", "height": 6, "insert": (8, 42)})
    msp.add_text("Turned 30", dxfattribs={"style": "SANS", "height": 4, "insert": (50, 8),
                                          "rotation": 30, "color": 1})
    msp.add_text("centred", dxfattribs={"style": "SANS", "height": 4}).set_placement(
        (30, 20), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    return doc, frame(msp, 100, 60)


def vector_text_drawing(folder):
    """Text in the stroke font that the build makes, which the add-on sets in a face of its own."""
    doc = new_drawing()
    doc.styles.new("STROKES", dxfattribs={"font": "simplex.shx"})
    msp = doc.modelspace()
    msp.add_text("STROKE FONT", dxfattribs={"style": "STROKES", "height": 6, "insert": (6, 30)})
    msp.add_text("turned 20", dxfattribs={"style": "STROKES", "height": 5, "insert": (30, 6),
                                          "rotation": 20, "color": 5})
    return doc, frame(msp, 100, 45)


def dimension_drawing(folder):
    doc = new_drawing()
    msp = doc.modelspace()
    msp.add_line((10, 10), (90, 10))
    dimension = msp.add_linear_dim(base=(50, 30), p1=(10, 10), p2=(90, 10),
                                   override={"dimtxt": 5, "dimasz": 4, "dimtxsty": "SANS",
                                             "dimblk": "OPEN"})
    dimension.render()
    return doc, frame(msp, 100, 50)


def hatch_drawing(folder):
    doc = new_drawing()
    msp = doc.modelspace()
    solid = msp.add_hatch(color=3)
    solid.paths.add_polyline_path([(5, 5), (45, 5), (45, 45), (5, 45)])
    solid.paths.add_polyline_path([(15, 15), (35, 15), (35, 35), (15, 35)])
    pattern = msp.add_hatch(color=5)
    pattern.set_pattern_fill("ANSI31", scale=3)
    pattern.paths.add_polyline_path([(55, 5), (95, 5), (95, 45), (55, 45)])
    msp.add_lwpolyline([(10, 55), (50, 58), (90, 52)], dxfattribs={"const_width": 2, "color": 6})
    return doc, frame(msp, 100, 62)


def insert_drawing(folder):
    doc = new_drawing()
    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), 4)
    block.add_line((-6, 0), (6, 0))
    block.add_line((0, -6), (0, 6), dxfattribs={"color": 0})  # by block
    block.add_attdef("NAME", (5, 5), dxfattribs={"height": 3, "style": "SANS"})
    msp = doc.modelspace()
    for x, angle, colour in ((20, 0, 1), (50, 30, 5), (80, 60, 3)):
        reference = msp.add_blockref("MARK", (x, 25), dxfattribs={
            "xscale": 1.5, "yscale": 1.5, "rotation": angle, "color": colour})
        reference.add_auto_attribs({"NAME": f"P{x}"})
    return doc, frame(msp, 100, 50)


def page_drawing(folder):
    """A scan of hairlines, 2400 by 1800 pixels, shown 800 wide."""
    page = Image.new("1", (2400, 1800), 1)
    from PIL import ImageDraw
    pen = ImageDraw.Draw(page)
    pen.line([(200, 1500), (1200, 1500), (700, 300), (200, 1500)], fill=0, width=1)
    pen.ellipse([(1400, 400), (2200, 1200)], outline=0, width=1)
    pen.line([(100, 100), (2300, 1700)], fill=0, width=1)
    path = os.path.join(folder, "page.tif")
    page.save(path, compression="group4")
    doc = new_drawing()
    definition = doc.add_image_def(filename="page.tif", size_in_pixel=(2400, 1800))
    doc.modelspace().add_image(definition, insert=(0, 0), size_in_units=(240, 180))
    return doc, (0.0, 0.0, 240.0, 180.0), page


def wide_corner_drawing(folder):
    """A wide zigzag and a wide closed square: every corner joined, none notched outside."""
    doc = new_drawing()
    msp = doc.modelspace()
    msp.add_lwpolyline([(5, 5), (25, 45), (45, 5), (65, 45), (85, 5)],
                       dxfattribs={"const_width": 4})
    msp.add_lwpolyline([(70, 20), (95, 20), (95, 45), (70, 45)], close=True,
                       dxfattribs={"const_width": 3, "color": 5})
    return doc, frame(msp, 100, 50)


def block_image_drawing(folder):
    """The scan of page_drawing inside a block, moved by the block and its insert to lie where
    page_drawing has it, so that it is compared with the page in the same way."""
    made = page_drawing(folder)
    doc, page = new_drawing(), made[2]
    definition = doc.add_image_def(filename="page.tif", size_in_pixel=(2400, 1800))
    block = doc.blocks.new("SCAN", base_point=(30, 20))
    block.add_image(definition, insert=(40, 30), size_in_units=(240, 180))
    doc.modelspace().add_blockref("SCAN", (-10, -10))
    return doc, made[1], page


def view(extents):
    x0, y0, x1, y1 = extents
    margin = max(x1 - x0, y1 - y0) * MARGIN
    left, bottom = x0 - margin, y0 - margin
    span_x, span_y = x1 - x0 + 2 * margin, y1 - y0 + 2 * margin
    scale = WIDTH / span_x
    height = int(np.ceil(span_y * scale - 1e-9))
    top = bottom + span_y
    return left, top, scale, height


def picture(zuncad, folder, name):
    script = os.path.join(folder, "picture.scr")
    with open(script, "w") as out:
        out.write(f"OPEN\n{name}.dxf\nPNGOUT\n{name}.png\n{WIDTH}\n")
    run = subprocess.run([zuncad, script], cwd=folder, capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"{name}: zuncad failed\n{run.stdout}\n{run.stderr}")
    return Image.open(os.path.join(folder, f"{name}.png"))


def reference(doc, extents, path):
    left, top, scale, height = view(extents)
    figure = plt.figure(figsize=(WIDTH / 100, height / 100), dpi=100)
    axes = figure.add_axes([0, 0, 1, 1])
    context = RenderContext(doc)
    properties = LayoutProperties.from_layout(doc.modelspace())
    properties.set_colors("#ffffff")
    Frontend(context, MatplotlibBackend(axes, adjust_figure=False)).draw_layout(
        doc.modelspace(), finalize=True, layout_properties=properties)
    axes.set_aspect("auto")
    axes.set_xlim(left, left + WIDTH / scale)
    axes.set_ylim(top - height / scale, top)
    axes.axis("off")
    figure.savefig(path, dpi=100, facecolor="#ffffff")
    plt.close(figure)
    return Image.open(path)


def reduced_page(page, extents):
    """The page in the picture's pixels: inked where any page pixel under it is."""
    left, top, scale, height = view(extents)
    ink = np.array(page.convert("L")) < 128
    rows, columns = ink.shape
    units_per_pixel = extents[2] / columns
    out = np.zeros((height, WIDTH), bool)
    ys, xs = np.nonzero(ink)
    # The centre of each page pixel in the drawing, then in the picture.
    wx = (xs + 0.5) * units_per_pixel
    wy = extents[3] - (ys + 0.5) * units_per_pixel
    px = np.floor((wx - left) * scale).astype(int)
    py = np.floor((top - wy) * scale).astype(int)
    out[py, px] = True
    return out


def ink_of(image):
    grey = np.asarray(image.convert("L"), dtype=float) / 255.0
    return (1.0 - grey) >= INK


def spread(ink, reach):
    out = ink.copy()
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            out |= np.roll(np.roll(ink, dy, axis=0), dx, axis=1)
    return out


def inside_frame(extents, height):
    """The pixels inside the border, clear of it, where the drawings' own ink lies."""
    left, top, scale, _ = view(extents)
    x0, y0, x1, y1 = extents
    inside = np.zeros((height, WIDTH), bool)
    inside[int((top - y1) * scale) + REACH + 2:int((top - y0) * scale) - REACH - 1,
           int((x0 - left) * scale) + REACH + 2:int((x1 - left) * scale) - REACH - 1] = True
    return inside


def agreement(ours, theirs, reach, inside):
    if ours.shape != theirs.shape:
        raise SystemExit(f"sizes differ: {ours.shape} and {theirs.shape}")
    ours, theirs = ours & inside, theirs & inside
    agreeing = np.sum(ours & spread(theirs, reach)) + np.sum(theirs & spread(ours, reach))
    total = np.sum(ours) + np.sum(theirs)
    return agreeing / total if total else 0.0


def main():
    zuncad = os.path.abspath(sys.argv[1])
    keep = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--keep" else None
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        folder = keep or scratch
        os.makedirs(folder, exist_ok=True)
        for make in (text_drawing, vector_text_drawing, dimension_drawing, hatch_drawing, insert_drawing,
                     page_drawing, wide_corner_drawing, block_image_drawing):
            name = make.__name__
            made = make(folder)
            doc, extents = made[0], made[1]
            doc.saveas(os.path.join(folder, f"{name}.dxf"))
            ours = picture(zuncad, folder, name)
            if len(made) == 3:
                theirs = reduced_page(made[2], extents)
                inside = np.ones(theirs.shape, bool)
            else:
                theirs = ink_of(reference(doc, extents, os.path.join(folder, f"{name}_ref.png")))
                inside = inside_frame(extents, theirs.shape[0])
            least, reach = LEAST_AGREEMENT[name]
            share = agreement(ink_of(ours), theirs, reach, inside)
            print(f"{name}: {share:.3f} of the ink agrees within {reach} pixels (at least {least})")
            if share < least:
                failures.append(name)
    if failures:
        raise SystemExit(f"too little agrees: {', '.join(failures)}")


if __name__ == "__main__":
    main()
