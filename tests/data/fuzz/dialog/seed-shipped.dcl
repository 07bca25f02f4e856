// The dialogs of the ZunRX module. The code opens each by name and reaches its tiles by key;
// the layout and the labels are this file's.

// ---- raster to vector -----------------------------------------------------------------------

zun_mode_row : boxed_radio_row {
    label = "Vectorise";
    : radio_button { key = "cad"; label = "Lines"; }
    : radio_button { key = "contour"; label = "Contours"; }
}

zun_angle_box : boxed_column {
    key = "rectify_box"; label = "Preferred angles";
    : radio_row {
        : radio_button { key = "ortho"; label = "Orthogonal"; }
        : radio_button { key = "none"; label = "None"; }
        : radio_button { key = "ref"; label = "Reference lines <"; }
    }
    : text { key = "reference"; label = "Pick the reference lines in the drawing."; }
}

zun_smoothing_box : boxed_column {
    key = "smoothSettings"; label = "Smoothing";
    : edit_box { key = "smooth_indx"; label = "Smoothing (1-9):"; edit_width = 4; }
    : slider { key = "sliderNumElements"; min_value = 1; max_value = 9; }
}

// Contours come out as polylines or splines, smoothed by the index.
zun_outline_box : boxed_column {
    key = "contour_settings"; label = "Contour output";
    : radio_row {
        key = "polyline_spline_smooth";
        : radio_button { key = "polyline"; label = "Polylines"; }
        : radio_button { key = "spline"; label = "Splines"; }
    }
    : edit_box { key = "smooth_indx"; label = "Smoothing (1-9):"; edit_width = 4; }
    : slider { key = "sliderNumElements"; min_value = 1; max_value = 9; }
}

zun_output_box : boxed_column {
    label = "Output";
    : edit_box { key = "elevation"; label = "Elevation:"; edit_width = 12; }
    : toggle { key = "save_raster"; label = "Keep the raster"; }
}

rasterconvert : dialog {
    label = "Raster to Vector";
    zun_mode_row;
    zun_angle_box;
    : boxed_column {
        key = "advanced"; label = "Recognition";
        : toggle { key = "arrowheads"; label = "Arrowheads"; }
        : toggle { key = "linestyle"; label = "Line styles"; }
        : toggle { key = "linear"; label = "Promote alignments"; }
        : row {
            : edit_box { key = "gapjump"; label = "Gap jump:"; edit_width = 10; }
            : button { key = "gappick"; label = "Pick <"; }
        }
    }
    : boxed_column {
        label = "Line widths";
        : toggle { key = "line_widths"; label = "Use line widths"; }
        : toggle { key = "by_width"; label = "Pen by width"; }
        : button { key = "size_table"; label = "Pen table..."; }
    }
    zun_outline_box;
    zun_output_box;
    ok_cancel;
}

rastersmooth : dialog {
    label = "Smooth Raster";
    zun_mode_row;
    zun_angle_box;
    : boxed_column {
        label = "Line width";
        : toggle { key = "line_widths"; label = "Use line widths"; }
        : radio_row {
            : radio_button { key = "fixed"; label = "Fixed"; }
            : radio_button { key = "table"; label = "Pen table"; }
            : radio_button { key = "average"; label = "Average"; }
        }
        : button { key = "size_table"; label = "Pen table..."; }
        : boxed_row {
            key = "user_option"; label = "Fixed width";
            : edit_box { key = "fwidth"; label = "Width:"; edit_width = 10; }
        }
        : row {
            : button { key = "box"; label = "Measure with a window <"; }
            : button { key = "pick"; label = "Measure line work <"; }
        }
    }
    : boxed_column {
        key = "contour_settings"; label = "Contour output";
        : text { key = "polyline_spline_smooth"; label = "Smoothed outlines"; }
    }
    zun_smoothing_box;
    zun_output_box;
    ok_cancel;
}

edgeconvert : dialog {
    label = "Edge to Vector";
    zun_mode_row;
    zun_angle_box;
    zun_outline_box;
    zun_output_box;
    ok_cancel;
}

// ---- pens, rasterising, colours -------------------------------------------------------------

pensize_table : dialog {
    label = "Pen Table";
    : text { key = "width_guide"; label = "Widths"; width = 30; }
    : list_box { key = "width_select"; label = "Pens"; height = 16; width = 36; }
    : row {
        : edit_box { key = "color_number"; label = "Colour:"; edit_width = 5; }
        : image { key = "show_image_color"; width = 6; height = 2; color = 0; }
    }
    : edit_box { key = "p_width"; label = "Width:"; edit_width = 10; }
    : edit_box { key = "default_width"; label = "Default width:"; edit_width = 10; }
    ok_cancel;
}

rasterize : dialog {
    label = "Rasterise";
    : boxed_column {
        label = "Line width";
        : radio_row {
            : radio_button { key = "fixed"; label = "Fixed"; }
            : radio_button { key = "table"; label = "Pen table"; }
        }
        : button { key = "size_table"; label = "Pen table..."; }
        : boxed_row {
            key = "user_option"; label = "Fixed width";
            : edit_box { key = "fwidth"; label = "Width:"; edit_width = 10; }
        }
        : row {
            : button { key = "box"; label = "Measure with a window <"; }
            : button { key = "pick"; label = "Measure line work <"; }
        }
    }
    : toggle { key = "dtext_shx_checkbox"; label = "Text in SHX fonts"; }
    : toggle { key = "ttf_linewidth_checkbox"; label = "TrueType text at the line width"; }
    : toggle { key = "save_vector"; label = "Keep the entities"; }
    ok_cancel;
}

zun_swatch : image_button { width = 3; height = 1; }

zun_colour_tiles : column {
    : row {
        : zun_swatch { key = "001"; color = 1; }
        : zun_swatch { key = "002"; color = 2; }
        : zun_swatch { key = "003"; color = 3; }
        : zun_swatch { key = "004"; color = 4; }
        : zun_swatch { key = "005"; color = 5; }
        : zun_swatch { key = "006"; color = 6; }
        : zun_swatch { key = "007"; color = 7; }
        : zun_swatch { key = "008"; color = 8; }
        : zun_swatch { key = "009"; color = 9; }
    }
    : row {
        : zun_swatch { key = "250"; color = 250; }
        : zun_swatch { key = "251"; color = 251; }
        : zun_swatch { key = "252"; color = 252; }
        : zun_swatch { key = "253"; color = 253; }
        : zun_swatch { key = "254"; color = 254; }
        : zun_swatch { key = "255"; color = 255; }
    }
    : image_button { key = "hiside"; width = 48; height = 5; }
    : image_button { key = "loside"; width = 48; height = 5; }
    : row {
        : edit_box { key = "color_edit"; label = "Colour:"; edit_width = 10; }
        : image { key = "color_image"; width = 6; height = 2; color = 0; }
    }
    : text { key = "invalid"; label = ""; width = 40; }
}

Rcolordialog : dialog {
    label = "Image Colour";
    zun_colour_tiles;
    ok_cancel;
}

Hcolordialog : dialog {
    label = "Highlight Colour";
    zun_colour_tiles;
    ok_cancel;
}

// ---- other questions -------------------------------------------------------------------------

cinfo : dialog {
    label = "Contour Elevation";
    : edit_box { key = "b_elev"; label = "Base elevation:"; edit_width = 12; }
    : edit_box { key = "c_int"; label = "Contour interval:"; edit_width = 12; }
    ok_cancel;
}

edgedetect : dialog {
    label = "Edge Detection";
    : radio_column {
        : radio_button { key = "raster_edge"; label = "Raster edges"; }
        : radio_button { key = "vector_edge"; label = "Vector edges"; }
    }
    ok_cancel;
}

zun_yes_no_cancel : row {
    : button { key = "accept"; label = "Yes"; is_default = true; }
    : button { key = "deny"; label = "No"; }
    : button { key = "cancel"; label = "Cancel"; is_cancel = true; }
}

dyesnosave40 : dialog {
    label = "Save";
    : text { key = "out_pmt"; width = 40; }
    : text { key = "out_pmt1"; width = 40; }
    zun_yes_no_cancel;
}

dyesnosave55 : dialog {
    label = "Save";
    : text { key = "out_pmt"; width = 55; }
    : text { key = "out_pmt1"; width = 55; }
    zun_yes_no_cancel;
}

dyesnosave70 : dialog {
    label = "Save";
    : text { key = "out_pmt"; width = 70; }
    : text { key = "out_pmt1"; width = 70; }
    zun_yes_no_cancel;
}

dyesnosave85 : dialog {
    label = "Save";
    : text { key = "out_pmt"; width = 85; }
    : text { key = "out_pmt1"; width = 85; }
    zun_yes_no_cancel;
}

dyesnosave100 : dialog {
    label = "Save";
    : text { key = "out_pmt"; width = 100; }
    : text { key = "out_pmt1"; width = 100; }
    zun_yes_no_cancel;
}

dyesnosave150 : dialog {
    label = "Save";
    : text { key = "out_pmt"; width = 150; }
    : text { key = "out_pmt1"; width = 150; }
    zun_yes_no_cancel;
}

// ---- text recognition training ---------------------------------------------------------------

textTrain : dialog {
    label = "Text Training";
    : boxed_column {
        label = "Characters";
        : toggle { key = "toggleCharacters"; label = "Review only these characters"; }
        : list_box { key = "listSearchChars"; height = 6; width = 20; }
        : button { key = "buttonEditCharList"; label = "Edit..."; }
    }
    : boxed_column {
        label = "Orientations";
        : toggle { key = "toggleOrient"; label = "Review only these orientations"; }
        : list_box { key = "listSearchOrient"; height = 6; width = 20; }
        : button { key = "buttonEditOrientList"; label = "Edit..."; }
    }
    ok_cancel;
}

TextTrainChars : dialog {
    label = "Characters to Review";
    : list_box { key = "listChars"; height = 8; width = 20; }
    : row {
        : edit_box { key = "editSearchChar"; label = "Character:"; edit_width = 10; }
        : button { key = "buttonAddChar"; label = "Add"; }
    }
    : row {
        : button { key = "buttonDeleteChar"; label = "Delete"; }
        : button { key = "buttonDeleteAllChar"; label = "Delete all"; }
    }
    ok_cancel;
}

TextTrainOrient : dialog {
    label = "Orientations to Review";
    : list_box { key = "listOrient"; height = 8; width = 20; }
    : row {
        : edit_box { key = "editSearchOrient"; label = "Degrees:"; edit_width = 10; }
        : button { key = "buttonAddOrient"; label = "Add"; }
    }
    : row {
        : button { key = "buttonDeleteOrient"; label = "Delete"; }
        : button { key = "buttonDeleteAllOrient"; label = "Delete all"; }
    }
    ok_cancel;
}
