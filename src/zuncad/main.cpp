// zuncad: the host of the ZunRX module. It loads the module beside it, starts with a new drawing
// and runs commands from the terminal, from a script file or from standard input, then reports
// whether the job was done.
//
//   zuncad                    interactive (a script from standard input when it is no terminal)
//   zuncad SCRIPT ARG...      runs SCRIPT, "$1", "$2"... standing for the arguments
//   zuncad - ARG...           runs the script on standard input
//   --module PATH             loads PATH instead of zunrx.so beside zuncad; --no-module, none
//   --help, --version
//
// Exit status: 0 when the job was done, 1 when it stopped (the reason, with the script's name and
// line, goes to standard error), 2 for bad arguments or a module that cannot be loaded.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/document_manager.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_progress.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/host_commands.h"
#include "platform/cad/module_loader.h"
#include "platform/os/file_replace.h"
#include "platform/os/paths.h"
#include "platform/ui/dcl.h"
#include "zuncad/dialog_bridge.h"
#include "zuncad/png_out.h"
#include "zuncad/terminal.h"

#ifndef ZUN_VERSION
#define ZUN_VERSION "0"
#endif

namespace {

constexpr int kExitDone = 0;
constexpr int kExitStopped = 1;
constexpr int kExitUsage = 2;
constexpr const char* kModuleName = "zunrx.so";
constexpr const char* kSupportFolder = "support";

constexpr const char* kUsage =
    "Usage: zuncad [--module PATH | --no-module] [SCRIPT [ARG...]]\n"
    "\n"
    "Runs the ZunRX module in a small CAD host. Without SCRIPT, commands are read from the\n"
    "terminal (or, when standard input is no terminal, a script is read from it). SCRIPT \"-\"\n"
    "reads the script from standard input too.\n"
    "\n"
    "A script holds one answer a line: a command name at the command prompt, else the answer to\n"
    "the question asked. An empty line is Enter, ^C cancels, a line starting with ';' is a\n"
    "comment (so is the rest of a line after ' ;'), and $1, $2... are the script's arguments\n"
    "($$ is a dollar sign). 'NAME runs a transparent command inside a question, (name args...)\n"
    "calls a LISP function. HELP lists the commands.\n"
    "\n"
    "Options:\n"
    "  --module PATH  load PATH instead of zunrx.so beside zuncad\n"
    "  --no-module    load no module\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 when the job was done; 1 when it stopped on an unknown command, a refused\n"
    "answer, a script that ends inside a question or a file that cannot be read or written\n"
    "(SCRIPT:LINE: what was wrong, on standard error); 2 for bad arguments.\n";

struct Options {
    std::string script;  // empty: interactive or standard input; "-": standard input
    std::vector<std::string> arguments;
    std::string module;
    bool noModule = false;
};

// False with a message when the arguments cannot be used; `exitNow` for --help and --version.
bool ParseOptions(int argc, char** argv, Options& options, bool& exitNow) {
    exitNow = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            exitNow = true;
            return true;
        }
        if (argument == "--version") {
            std::printf("zuncad %s\n", ZUN_VERSION);
            exitNow = true;
            return true;
        }
        if (argument == "--module") {
            if (i + 1 >= argc) {
                std::fputs("zuncad: --module needs a path\n", stderr);
                return false;
            }
            options.module = argv[++i];
            continue;
        }
        if (argument == "--no-module") {
            options.noModule = true;
            continue;
        }
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "zuncad: unknown option %s (see --help)\n", argument.c_str());
            return false;
        }
        break;
    }
    if (i < argc) options.script = argv[i++];
    for (; i < argc; ++i) options.arguments.push_back(argv[i]);
    return true;
}

std::filesystem::path ProgramFolder() {
    std::filesystem::path executable = zun::os::ExecutablePath();
    if (executable.empty()) return std::filesystem::current_path();
    return executable.parent_path();
}

// Prints what the end of a script leaves unsaved; nothing is saved by itself. A new drawing that
// was never named is the scratch of a job that wrote other files, and is named only when the job
// wrote none.
void ReportUnsaved() {
    const bool wroteFiles = zun::os::FilesWritten() > 0;
    for (const auto& document : acDocManager->Documents())
        if (document->Modified() &&
            (!wroteFiles || (document->fileName() && *document->fileName())))
            std::fprintf(stderr, "zuncad: %s has unsaved changes; they are not saved.\n",
                         zun::cad::Utf8FromWide(document->docTitle()).c_str());
}

// Reads all of standard input as a script; null, with the reason in `error`, when it cannot be
// read to its end (a folder, a device that fails), which is no empty script. It is read through
// the C library's stream rather than an iostream: including <iostream> would set up the standard
// streams and their locale at every start, for this one read.
std::unique_ptr<zun::cad::ScriptSource> StandardInputScript(std::vector<std::string> arguments,
                                                            std::string& error) {
    std::string text;
    errno = 0;
    if (zun::os::ReadStreamContents(stdin, text)) {
        error = std::string("cannot read the script from standard input: ") +
                std::strerror(errno ? errno : EIO);
        return nullptr;
    }
    return std::make_unique<zun::cad::ScriptSource>("stdin", std::move(text), std::move(arguments));
}

}  // namespace

int main(int argc, char** argv) {
    // Narrow texts are UTF-8 (for the C library's wide conversions too); numbers stay in the C
    // locale.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    Options options;
    bool exitNow = false;
    if (!ParseOptions(argc, argv, options, exitNow)) return kExitUsage;
    if (exitNow) return kExitDone;

    // The job's source of answers.
    std::unique_ptr<zun::cad::AnswerSource> source;
    std::string error;
    if (!options.script.empty() && options.script != "-") {
        source = zun::cad::ScriptSource::FromFile(options.script, options.arguments, error);
    } else if (options.script == "-" || !isatty(STDIN_FILENO)) {
        source = StandardInputScript(options.arguments, error);
    } else if (zun::zuncad::TerminalSource::CanStart(error)) {
        source = std::make_unique<zun::zuncad::TerminalSource>();
        zun::zuncad::InstallInterruptHandler();
    }
    if (!source) {
        std::fprintf(stderr, "zuncad: %s\n", error.c_str());
        return kExitStopped;
    }

    // Without a working folder every relative name fails: say so before anything does.
    std::error_code gone;
    if (std::filesystem::current_path(gone).empty() || gone)
        std::fprintf(stderr,
                     "zuncad: the working folder cannot be reached (%s); names of files are "
                     "taken from the drawing's and the support folders only\n",
                     gone.message().c_str());

    zun::cad::Editor& editor = zun::cad::TheEditor();
    editor.Input().SetBase(source.get());
    zun::zuncad::TerminalProgress progress;
    zun::cad::SetProgressDisplay(&progress);
    zun::zuncad::DialogBridge dialogs;
    zun::ui::ScopedConsole dialogConsole(dialogs);
    zun::cad::SetFileDialog(zun::zuncad::AskDrawingFile);

    const std::filesystem::path folder = ProgramFolder();
    zun::cad::SetSupportFolders({folder / kSupportFolder, folder});
    zun::ui::SetDialogSearchFolders({folder / kSupportFolder, folder});
    zun::cad::RegisterHostCommands();
    zun::zuncad::RegisterPngOut();

    if (!options.noModule) {
        const std::string module =
            options.module.empty() ? (folder / kModuleName).string() : options.module;
        std::error_code error;
        if (!options.module.empty() || std::filesystem::exists(module, error)) {
            std::string why;
            if (!zun::cad::Modules().Load(module, why)) {
                std::fprintf(stderr, "zuncad: %s\n", why.c_str());
                return kExitUsage;
            }
        } else {
            std::fprintf(stderr, "zuncad: no module %s beside zuncad; running without it\n",
                         kModuleName);
        }
    }

    acDocManager->New();
    editor.RunCommandLoop();

    // The end of the input ends the session as QUIT does, the drawings left as they are: the
    // module unloads as after QUIT, and keeps what it keeps then (the recognition data).
    if (!editor.QuitRequested()) {
        ReportUnsaved();
        zun::cad::QuitDiscardingChanges();
    }
    zun::cad::Modules().Broadcast(AcRx::kPreQuitMsg);
    zun::cad::Modules().UnloadAll();
    if (const auto& failure = editor.Failure()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", failure->Text().c_str());
        return kExitStopped;
    }
    return kExitDone;
}
