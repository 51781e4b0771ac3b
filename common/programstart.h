#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

// What every program of the suite does to its process before it makes its
// application object, so that the three programs behave alike towards the scripts
// and the platform that start them.
class ProgramStart
{
public:
    static void prepare();
};

#endif
