// Starting programs with an argument vector; see process.h.
#include "platform/os/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/system_error.h"

extern char** environ;

namespace zun::os {

namespace {

std::error_code Errno(int error) {
    SetLastSystemError(static_cast<std::uint32_t>(error));
    return std::error_code(error, std::generic_category());
}

pid_t WaitFor(pid_t child, int& status) {
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited;
}

// A program nobody waits for is started by a short-lived intermediate process, so that it is
// adopted by the system and never lingers as a zombie of the host. The intermediate process
// reports through its exit status whether the start succeeded.
ProgramResult StartDetached(std::vector<char*>& argv) {
    ProgramResult result;
    const pid_t intermediate = fork();
    if (intermediate < 0) {
        result.error = Errno(errno);
        return result;
    }
    if (intermediate == 0) {
        pid_t program = 0;
        const int spawned = posix_spawnp(&program, argv[0], nullptr, nullptr, argv.data(), environ);
        _exit(spawned == 0 ? 0 : (spawned > 0 && spawned < 256 ? spawned : EINVAL));
    }
    int status = 0;
    if (WaitFor(intermediate, status) < 0) {
        result.error = Errno(errno);
        return result;
    }
    const int error = WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
    if (error != 0) {
        result.error = Errno(error);
        return result;
    }
    result.exitStatus = 0;
    return result;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments, bool wait) {
    ProgramResult result;
    if (arguments.empty() || arguments[0].empty()) {
        result.error = Errno(EINVAL);
        return result;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!wait) return StartDetached(argv);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        result.error = Errno(spawned);
        return result;
    }
    int status = 0;
    if (WaitFor(child, status) < 0) {
        result.error = Errno(errno);
        return result;
    }
    // A program that posix_spawnp could not execute ends with 127.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::error_code OpenWithDefaultProgram(const std::filesystem::path& document) {
    std::error_code exists;
    if (!std::filesystem::exists(document, exists)) return Errno(ENOENT);
    return RunProgram({"xdg-open", document.string()}, false).error;
}

}  // namespace zun::os
