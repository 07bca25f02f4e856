// Built-in defaults of the settings record.
#include <gtest/gtest.h>

#include "shell/settings.h"

namespace {

TEST(SettingsDefaults, ExtensionListHoldsTheSixDefaultExtensions) {
    RastSettings record;
    ASSERT_EQ(SetConfigurationDefaults(record), 1);
    const std::vector<std::wstring> expected = {L".cg4", L".tif", L".g4", L".g3", L".rnl", L".rlc"};
    EXPECT_EQ(record.extensionList, expected);
    record.extensionList.push_back(L".xyz");
    SetConfigurationDefaults(record);
    EXPECT_EQ(record.extensionList, expected);
}

}  // namespace
