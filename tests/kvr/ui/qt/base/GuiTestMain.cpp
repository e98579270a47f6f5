// The GUI application of these tests.

#include "support/GuiApplication.h"
