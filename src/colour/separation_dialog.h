// The second dialog of a colour separation: the user sorts the colours of the image into groups,
// one group per bitonal output image. Every colour is a swatch that sits in the available strip,
// or in the assigned strip when it belongs to the group being edited; a click or a drag over
// the strips moves swatches between them, buttons move all of them, and a right click previews
// a colour. Groups are named, added and given layers here. Every choice goes straight into the
// separation record, which the caller reads when the dialog was accepted.
#pragma once

#include <cstdint>
#include <string>

#include "colour/colour_image_names.h"
#include "colour/colour_separation_data.h"
#include "colour/separation_preview.h"
#include "platform/ui/template_dialog.h"

// One colour's swatch: its cell in each strip (the same cell shifted sideways).
struct CTile {
    virtual ~CTile() = default;
    zun::ui::SurfaceRect availableCell;
    zun::ui::SurfaceRect assignedCell;
    int32_t selected = 0;  // part of the current mouse gesture
};

inline constexpr int32_t kMaxTiles = 256;
inline constexpr int32_t kTileColumns = 4;

class CClrSepColorDlg : public zun::ui::TemplateDialog {
public:
    CClrSepColorDlg(CColorSepData* data, const ColorImageNames* names);
    ~CClrSepColorDlg() override;

    // A tile at a client point, -1 for none; `inAvailable` tells which strip held it.
    int32_t HitTestTile(int32_t x, int32_t y, int32_t* inAvailable) const;
    // The output file of a group name: folder, name, "_", base name, ".", extension.
    std::wstring OutputPath(const std::wstring& groupName) const;

    const CTile& Tile(int32_t k) const { return tiles[k]; }
    int32_t CurrentGroup() const { return currentGroup; }
    int32_t PreviewColor() const { return previewColor; }
    const zun::ui::SurfaceRect& AvailableRect() const { return availableRect; }
    const zun::ui::SurfaceRect& AssignedRect() const { return assignedRect; }
    const CDrawRasterImage& PreviewPane() const { return previewPane; }
    const CDrawRasterImage& GroupPane() const { return groupPane; }

protected:
    int32_t OnInitDialog() override;
    void OnCommand(int32_t id, int32_t code) override;
    void OnLButtonDown(int32_t x, int32_t y) override;
    void OnLButtonUp(int32_t x, int32_t y) override;
    void OnRButtonUp(int32_t x, int32_t y) override;
    // The help key, as the Help button: the help file.
    bool OnHelpInfo() override;
    void OnPaint(zun::ui::PixelSurface& surface) override;
    std::wstring Describe() const override;

private:
    struct Point {
        int32_t x = 0, y = 0;
    };

    void FillGroupControls();
    void LayOutTiles();
    zun::ui::SurfaceRect GetControlGrid(int32_t id, int32_t columns, int32_t rows,
                                        int32_t& cellWidth, int32_t& cellHeight, int32_t& marginX,
                                        int32_t& marginY) const;
    void UpdateGroupColorCount();
    void PreparePreviewPanes();

    zun::ui::SurfaceColour PaletteColour(int32_t k) const;
    bool SelectDialogPalette() const;
    void ClearStrip(zun::ui::PixelSurface& surface, const zun::ui::SurfaceRect& strip);
    void DrawTiles(zun::ui::PixelSurface& surface);
    void DrawGroupPreview(zun::ui::PixelSurface& surface);
    void RedrawStrips();
    void RefreshColorPreview(zun::ui::PixelSurface& surface);
    void RedrawColorPreview();
    void ClearColorPreview();
    void DrawPreviewSwatch(zun::ui::PixelSurface& surface);
    void UpdateColorProperties();
    void UpdateAssignedImageName();

    int32_t AssignDraggedTiles(Point press, Point release);
    int32_t SelectTilesByDrag(Point press, Point release, bool& inAvailable);
    int32_t SelectTileRange(Point press, Point release);
    void MoveSelectedTiles(bool toAssigned);
    void EnableArrowButtons();

    void OnAddAll();
    void OnAddRemaining();
    void OnRemoveAll();
    void OnEnter();
    void OnCancelButton();
    void OnHelpButton();
    void OnAssignAll(int32_t (CColorSepData::*operation)(int32_t));
    void OnSelchangeGroup();
    void OnGroupChanged();
    void ShowGroupLayer();
    void OnSelchangeLayer();
    void OnNew();
    bool IsOutputFileFree(const std::wstring& name) const;
    void OnRename();
    void OnApplySeparation();
    int32_t ConfirmOverwrite();

    CDrawRasterImage previewPane;
    CDrawRasterImage groupPane;
    CColorSepData* sepData = nullptr;
    const ColorImageNames* names = nullptr;
    CTile tiles[kMaxTiles];
    zun::ui::SurfaceRect availableRect;
    zun::ui::SurfaceRect assignedRect;
    zun::ui::SurfaceRect swatchRect;
    int32_t previewColor = -1;
    int32_t previewReady = 0;
    int32_t currentGroup = 0;
    Point mouseDownPoint;
};
