#include "programstart.h"

#include <cstdio>
#include <cstring>

ProgramStart::Start ProgramStart::prepare(int argc, char *argv[], const char *name, const char *usage)
{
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
