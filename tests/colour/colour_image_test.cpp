// The colour image wrapper over a drawing with one image entity whose definition holds an image
// made here. The shell's prompt table and the image code's resolution table are not part of this
// test: they are replaced below by fixed texts and a fixed resolution.
#include "colour/colour_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/cad/database.h"
#include "platform/cad/database_image.h"
#include "platform/imaging/image.h"

const wchar_t* GetPrompt(int32_t) {
    return L"(prompt)";
}
double ResolutionFromPixelSize(int32_t, double) {
    return 300;
}

namespace {

struct Drawing {
    AcDbDatabase db;
    AcDbObjectId definitionId, entityId;

    explicit Drawing(std::unique_ptr<Atil::Image> pixels) {
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        auto* definition = new AcDbRasterImageDef;
        EXPECT_EQ(db.addAcDbObject(definitionId, definition), Acad::eOk);
        EXPECT_EQ(definition->zunAdoptImage(std::move(pixels)), Acad::eOk);
        definition->close();
        auto* entity = new AcDbRasterImage;
        entity->setImageDefId(definitionId);
        EXPECT_EQ(db.addAcDbObject(entityId, entity), Acad::eOk);
        entity->close();
    }
    AcDbRasterImageDef* Definition() {
        AcDbRasterImageDef* definition = nullptr;
        acdbOpenObject(definition, definitionId, AcDb::kForRead);
        return definition;
    }
};

TEST(ColourImage, InitCountAndReduceToTwoColours) {
    auto pixels = std::make_unique<Atil::Image>(Atil::Size{3, 2}, Atil::RgbModel(32));
    {
        Atil::ImageContext context(*pixels);
        for (int32_t x = 0; x < 3; ++x) {
            context.put32(x, 0, Atil::MakeRgbColor(250, 240, 180));
            context.put32(x, 1, Atil::MakeRgbColor(20, 30, 120 + x));
        }
    }
    Drawing drawing(std::move(pixels));
    CIsmColorImage colour;
    ASSERT_EQ(colour.Init(drawing.entityId), 1);
    EXPECT_EQ(colour.imageDefId, drawing.definitionId);
    EXPECT_EQ(colour.width, 3);
    EXPECT_EQ(colour.height, 2);
    EXPECT_EQ(colour.colorDepth, 32);
    EXPECT_EQ(colour.image, nullptr);  // closed again
    EXPECT_EQ(colour.CountImageColors(), 4);
    EXPECT_EQ(colour.counts.pixelCounts[0], 3u);

    ASSERT_EQ(colour.Reduce(2), 1);
    AcDbRasterImageDef* definition = drawing.Definition();
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(definition->imageModified());
    Atil::Image* reduced = nullptr;
    ASSERT_EQ(definition->openImage(reduced), Acad::eOk);
    EXPECT_EQ(reduced->dataModel().dataModelType(), Atil::DataModel::kBitonalModel);
    Atil::ImageContext context(*reduced);
    for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(context.get1(x, 0), 0);
        EXPECT_EQ(context.get1(x, 1), 1);
    }
    definition->close();
}

TEST(ColourImage, InitWithoutEntityFails) {
    CIsmColorImage colour;
    EXPECT_EQ(colour.Init(AcDbObjectId::kNull), 0);
    EXPECT_EQ(colour._openReadImage(), 0);
}

}  // namespace
