#include "programstart.h"

void ProgramStart::prepare()
{
}
