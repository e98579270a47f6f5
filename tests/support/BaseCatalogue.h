#pragma once
// The class catalogue of the base libraries (the factory that makes a stored object from
// its class UID, and initializeModule), as the installer's start-up announces it. It lives
// in the top base library: the tests of a library below it that read stored objects back
// through the catalogue reach it here, and their test program links that library.

#include "kvr/base/version/BaseModule.h"
