// The helpers on image entities and definitions say in one short line what they could not open:
// the words come from the main prompt table, the layout of the line (its indent, the host's
// status) from the helper.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "image/image_def_lookups.h"
#include "image/image_entities.h"
#include "platform/cad/database.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_core.h"
#include "platform/os/text.h"
#include "shell/prompt_table.h"

namespace {

class Capture : public zun::cad::ConsoleOutput {
public:
    void Write(std::string_view text) override { text_ += text; }
    std::string text_;
};

TEST(ImageHelpers, SayInOneLineWhatTheyCouldNotOpen) {
    std::FILE* file = std::fopen(ZUN_SUPPORT_DIR "/qova.pmt", "rb");
    ASSERT_TRUE(file) << "the prompt file of the build is missing";
    SetMainPromptTable(LoadPromptTable(file));
    std::fclose(file);
    acDocManager->New();
    static Capture capture;  // the editor keeps writing to it until the process ends
    zun::cad::TheEditor().SetOutput(&capture);

    const AcDbObjectId missing;
    const std::string status = zun::os::WideToUtf8(
        acadErrorStatusText(AcDbObjectPointer<AcDbObject>(missing, AcDb::kForRead).openStatus()));
    AcGePoint3d origin;
    int32_t flag = 0;
    const double at[2] = {0, 0}, scale[2] = {1, 1};
    const struct {
        std::function<int32_t()> run;
        std::string line;
    } cases[] = {
        {[&] { return GetImageOrigin(missing, &origin); }, "  Can't open image: " + status + "\n"},
        {[&] { return IsImageDefModified(missing, &flag); },
         "  Can't open image def: " + status + "\n"},
        {[&] { return IsmEraseObject(missing); },
         status + "\n Can't open object to erase from ACAD database\n"},
        {[&] { return SetImageEntityGeometry(missing, at, scale, 0.0); },
         " Can't open image to change attributes\n"},
        {[&] { return SetImageTransparent(missing) ? 1 : 0; },
         " Can't open main image to change attributes\n"},
        {[&] { return CopyImageAttributesToClone(missing, missing); },
         " Can't open main image to read attributes\n"},
    };
    for (const auto& c : cases) {
        capture.text_.clear();
        EXPECT_EQ(c.run(), 0);
        EXPECT_EQ(capture.text_, c.line);
    }
}

}  // namespace
