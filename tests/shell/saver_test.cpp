// The Saver entry during a save, and the version it records.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/cad/editor.h"
#include "platform/cad/host_commands.h"
#include "shell/reactors.h"
#include "shell/saver.h"
#include "shell_test_support.h"

namespace {

bool HasSaverEntry() {
    AcDbDictionary* dictionary = nullptr;
    if (acdbCurDwg()->getNamedObjectsDictionary(dictionary, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool has = dictionary->has(kSaverKey);
    dictionary->close();
    return has;
}

TEST(Saver, StandsInTheDrawingOnlyWhileItIsWrittenAndRecordsTheVersion) {
    zun::cad::RegisterHostServices();
    shell_test::LoadModulePrompts();
    shell_test::WorkFolder folder;
    shell_test::CaptureCommandLine();
    RegisterSaverClass();
    acrxRegisterService(kSaverService);
    AcApDocument* document = acDocManager->New();
    InstallSaveWatch();
    ASSERT_TRUE(TheSaveWatch());
    EXPECT_EQ(TheSaveWatch()->lastVersion, 0);

    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(zun::cad::SaveDocument(document, (folder.Path() / "plan.dxf").wstring()));
        EXPECT_FALSE(HasSaverEntry());
        EXPECT_FALSE(acdbCurDwg()->isModified());
        EXPECT_EQ(TheSaveWatch()->lastVersion, acdbCurDwg()->lastSavedAsVersion());
    }
    std::stringstream written;
    written << std::ifstream(folder.Path() / "plan.dxf").rdbuf();
    // The file written carries the entry that stood in the drawing during the save.
    EXPECT_NE(written.str().find("SAVER"), std::string::npos);

    RemoveSaveWatch();
    EXPECT_EQ(TheSaveWatch(), nullptr);
    delete acrxServiceDictionary()->remove(kSaverService);
    DeleteSaverClass();
}

}  // namespace
