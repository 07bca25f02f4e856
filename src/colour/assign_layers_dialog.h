// The first dialog of a colour separation: how many bitonal images to make, which layers they go
// on, and the raster format of their files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/template_dialog.h"

// Layer policies: the current layer, a layer named after each group, or a chosen existing layer.
inline constexpr int32_t kLayerPolicyCurrent = 1;
inline constexpr int32_t kLayerPolicyGroupName = 2;
inline constexpr int32_t kLayerPolicyExisting = 3;

class CClrSepAssignLayers : public zun::ui::TemplateDialog {
public:
    CClrSepAssignLayers(int32_t colorCount, std::wstring imageFileName);

    int32_t maxImages = 0;
    int32_t imageCount = 0;
    std::wstring countText;
    std::wstring imageName;
    int32_t layerPolicy = kLayerPolicyCurrent;
    int32_t outputFormat = 0;

protected:
    int32_t OnInitDialog() override;
    void OnCommand(int32_t id, int32_t code) override;
    // The help key opens the help file.
    bool OnHelpInfo() override;

private:
    void FillFormatList();
    void OnChangeImageCount();
    void OnCurrentLayer();
    void OnGroupNameLayer();
    void OnExistingLayer();
    void OnNext();
    void OnSelchangeFormat();
};
