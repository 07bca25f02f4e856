#!/usr/bin/env python3
"""An independent raster of a drawing's model space over a window, for the burn tests.

ezdxf's drawing add-on renders the drawing through matplotlib onto the pixel grid a burn of the
same window makes: the image's top left pixel is the window's top left corner, DPI pixels to a
drawing unit. The ink is printed as the width and height, then one line a row, "#" for ink and
"." for none.

    reference_raster.py DRAWING X1,Y1 X2,Y2 DPI

Exits 77 when ezdxf or matplotlib is missing.
"""
import os
import sys
import tempfile

# The libraries and the measure of ink are those of the pictures' own comparison, which exits 77
# when one is missing.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zuncad"))
from picture_agreement import (Frontend, Image, LayoutProperties, MatplotlibBackend,  # noqa: E402
                               RenderContext, ezdxf, ink_of, plt)


def main():
    drawing, low, high, dpi = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    x1, y1 = (float(v) for v in low.split(","))
    x2, y2 = (float(v) for v in high.split(","))
    width, height = round((x2 - x1) * dpi), round((y2 - y1) * dpi)
    doc = ezdxf.readfile(drawing)
    figure = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    axes = figure.add_axes([0, 0, 1, 1])
    properties = LayoutProperties.from_layout(doc.modelspace())
    properties.set_colors("#ffffff")
    Frontend(RenderContext(doc), MatplotlibBackend(axes, adjust_figure=False)).draw_layout(
        doc.modelspace(), finalize=True, layout_properties=properties)
    axes.set_aspect("auto")
    axes.set_xlim(x1, x2)
    axes.set_ylim(y1, y2)
    axes.axis("off")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "reference.png")
        figure.savefig(path, dpi=dpi, facecolor="#ffffff")
        ink = ink_of(Image.open(path))
    print(ink.shape[1], ink.shape[0])
    for row in ink:
        print("".join("#" if v else "." for v in row))


if __name__ == "__main__":
    main()
