#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

// What every program of the suite does to its process before it makes its
// application object, so that the three programs behave alike towards the scripts
// and the platform that start them.
class ProgramStart
{
public:
    enum Start { Run, Answered };

    // A command line of nothing but --help or --version is answered here, on
    // standard output, before anything needs a display: `usage` is the program's
    // own help text, `name` what --version calls it. Answered means main() returns
    // 0 at once; any other command line keeps its meaning for the program.
    static Start prepare(int argc, char *argv[], const char *name, const char *usage);
};

#endif
