// The command table as the host's command stack receives it, and the command bookkeeping.
#include <gtest/gtest.h>

#include <set>

#include "platform/cad/editor.h"
#include "shell/command_bookkeeping.h"
#include "shell/command_table.h"
#include "shell_test_support.h"
#include "support/qova_prompts.h"

namespace {

std::vector<const AcEdCommand*> ModuleCommands() {
    std::vector<const AcEdCommand*> found;
    for (const AcEdCommand* command : acedRegCmds->commands())
        if (std::wstring_view(command->groupName()) == L"ZUN_") found.push_back(command);
    return found;
}

TEST(CommandTable, RegistersTheNinetyFourCommandsWithTheirNamesAndFlags) {
    zun::cad::RegisterHostServices();
    shell_test::LoadModulePrompts();
    ASSERT_EQ(SetCommandEnabled(L"C:GTRAIN", kCommandDisabled), 1);
    ASSERT_EQ(RegisterCommands(CommandTable(), kCommandCount), 1);
    EXPECT_EQ(CommandsRegistered(), 1);

    const std::set<std::wstring> transparent = {L"RNONE", L"REND", L"RINT", L"RNEA",
                                                L"REDGE", L"RMID", L"RPER", L"RCEN",
                                                L"RPERA", L"RTAN", L"RMIDA"};
    const std::set<std::wstring> pickFirst = {L"GRASTER", L"GRAHEAD", L"GVSKEW", L"GCONCEN",
                                              L"GCALIKE"};
    const auto commands = ModuleCommands();
    ASSERT_EQ(commands.size(), 94u);
    std::set<std::wstring> names;
    for (const AcEdCommand* command : commands) {
        const std::wstring global = command->globalName();
        names.insert(global);
        const int32_t flags = transparent.count(global) ? ACRX_CMD_TRANSPARENT
                              : pickFirst.count(global) ? ACRX_CMD_USEPICKSET
                                                        : ACRX_CMD_MODAL;
        EXPECT_EQ(command->commandFlags(), flags) << global.size();
        const std::wstring local = global == L"TESTPLOT" ? global : L"C:" + global;
        EXPECT_EQ(std::wstring(command->localName()), local);
        const bool disabled = global == L"GTRAIN";
        EXPECT_EQ(command->functionAddr() == DisabledCommandStub, disabled);
    }
    EXPECT_EQ(names.size(), 94u);
    const zun::cad::FunctionHelp* help = zun::cad::FindFunctionHelp(L"TESTPLOT");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->topic, L"STPLOT");
    EXPECT_EQ(help->file, L"rerozuz.evu");

    UnregisterCommands();
    EXPECT_EQ(CommandsRegistered(), 0);
    EXPECT_TRUE(ModuleCommands().empty());
}

int stubRuns = 0;
void CountingStub() {
    ++stubRuns;
}

// The shell alone holds the order of the commands and its own TESTPLOT; a feature's row lands on
// the command of its name, and a row that no feature bound stays out of the host's stack.
TEST(CommandTable, FeaturesBindRowsByNameAndAnUnboundRowIsNotRegistered) {
    zun::cad::RegisterHostServices();
    const CommandBinding rows[] = {
        {L"GERASE", prompt::kCommandGerase, kPickFirstCommand, CountingStub},
        {L"GNOSUCH", prompt::kCommandGerase, kModalCommand, CountingStub},
    };
    EXPECT_EQ(BindCommands(rows), 1);
    shell_test::LoadPromptFiles();
    const CommandTableRow* table = CommandTable();
    EXPECT_EQ(std::wstring(table[0].globalName), L"GTRACE");
    EXPECT_EQ(std::wstring(table[6].globalName), L"GERASE");
    EXPECT_EQ(table[6].handler, CountingStub);
    EXPECT_EQ(std::wstring(table[kCommandCount - 1].globalName), L"GUNDO");
    ASSERT_EQ(RegisterCommands(CommandTable(), kCommandCount), 1);

    const auto commands = ModuleCommands();
    ASSERT_EQ(commands.size(), 2u);
    const AcEdCommand* erase = nullptr;
    for (const AcEdCommand* command : commands)
        if (std::wstring_view(command->globalName()) == L"GERASE") erase = command;
    ASSERT_TRUE(erase);
    EXPECT_EQ(std::wstring(erase->localName()), L"C:GERASE");
    EXPECT_EQ(erase->commandFlags(), ACRX_CMD_USEPICKSET);
    erase->functionAddr()();
    EXPECT_EQ(stubRuns, 1);
    UnregisterCommands();
}

// One row per event: what runs, then the three flags, the guard's mark and count, and whether
// document activation is enabled afterwards.
struct Step {
    enum Event { kBegin, kGuard, kEnd, kDisableByOther } event;
    int32_t active, transparent, refused, mark, count;
    bool activation;
    int32_t accepted = -1;  // for kGuard: the expected answer
};

void RunSteps(const std::vector<Step>& steps) {
    acDocManager->enableDocumentActivation();
    EndCommand();
    EndCommand();
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        switch (step.event) {
            case Step::kBegin:
                BeginCommand();
                break;
            case Step::kGuard:
                EXPECT_EQ(BeginTransparentCommand(), step.accepted);
                break;
            case Step::kEnd:
                EndCommand();
                break;
            case Step::kDisableByOther:
                acDocManager->disableDocumentActivation();
                break;
        }
        const CommandBookkeeping& b = Bookkeeping();
        EXPECT_EQ(b.commandActive, step.active);
        EXPECT_EQ(b.transparentActive, step.transparent);
        EXPECT_EQ(b.refused, step.refused);
        EXPECT_EQ(b.guardMark, step.mark);
        EXPECT_EQ(b.guardCount, step.count);
        EXPECT_EQ(acDocManager->isDocumentActivationEnabled(), step.activation);
    }
}

TEST(CommandBookkeeping, ASnapInsideAModalCommandRunsAndActivationWaitsForTheOuterEnd) {
    RunSteps({{Step::kBegin, 1, 0, 0, 1, 1, false},
              {Step::kGuard, 1, 1, 0, 1, 2, false, 1},
              {Step::kEnd, 1, 0, 0, 1, 1, false},
              {Step::kEnd, 0, 0, 0, 0, 0, true}});
}

TEST(CommandBookkeeping, ASnapInsideAGuardedCommandIsRefused) {
    RunSteps({{Step::kGuard, 0, 1, 0, 1, 1, false, 1},
              {Step::kGuard, 0, 1, 1, 1, 1, false, 0},
              {Step::kEnd, 0, 1, 0, 1, 1, false},
              {Step::kEnd, 0, 0, 0, 0, 0, true}});
}

TEST(CommandBookkeeping, ActivationDisabledByOthersIsTakenOverByAModalCommandOnly) {
    // A modal command re-enables it first, so its own end enables it again.
    RunSteps({{Step::kDisableByOther, 0, 0, 0, 0, 0, false},
              {Step::kBegin, 1, 0, 0, 1, 1, false},
              {Step::kEnd, 0, 0, 0, 0, 0, true}});
    // A guarded command leaves someone else's disabling alone.
    RunSteps({{Step::kDisableByOther, 0, 0, 0, 0, 0, false},
              {Step::kGuard, 0, 1, 0, 2, 1, false, 1},
              {Step::kEnd, 0, 0, 0, 0, 0, false}});
}

TEST(CommandBookkeeping, TheEndOfAnUnrelatedCommandChangesNothing) {
    RunSteps({{Step::kEnd, 0, 0, 0, 0, 0, true}});
}

}  // namespace
