#include "kvr/dev/qualif/QualificationTool.h"
