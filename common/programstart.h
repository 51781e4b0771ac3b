#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

// What every program of the suite does to its process before it makes its
// application object, so that the three programs behave alike towards the scripts
// and the platform that start them.
class ProgramStart
{
public:
    enum Start { Run, Answered };

    // Closed standard descriptors are given /dev/null first. A command line of
    // nothing but --help or --version (and the toolkit's own options) is answered
    // here, on standard output, before anything needs a display: `usage` is the
    // program's own help text, `name` what --version calls it. Answered means
    // main() returns 0 at once; any other command line keeps its meaning for the
    // program. When then no platform can start, the program ends with status 1
    // after one line on standard error that says why.
    static Start prepare(int argc, char *argv[], const char *name, const char *usage);
};

#endif
