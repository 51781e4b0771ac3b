#include "programstart.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

extern "C" void ignorePipeSignal(int)
{
}

} // namespace

ProgramStart::Start ProgramStart::prepare(int argc, char *argv[], const char *name, const char *usage)
{
    // A script that has read what it wanted may close its end of the pipe before we
    // are done; the write then fails and the program goes on to end with status 0,
    // as every program of the suite must. A handler that does nothing, rather than
    // ignoring the signal, keeps that to this process: a handled signal returns to
    // its default in every program started from here (the terminal's commands, the
    // suspend hook), where an ignored one would be passed on, and `yes | head`
    // would then complain of a broken pipe instead of ending quietly.
    struct sigaction action = {};
    action.sa_handler = ignorePipeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);

    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return Answered;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (%s) %s\n", name, VORN_SUITE, VORN_VERSION);
        return Answered;
    }
    return Run;
}
