#pragma once
// Every value class of the base library.

#include "kvr/base/ArrayValue.h"
#include "kvr/base/Bool.h"
#include "kvr/base/Char.h"
#include "kvr/base/Double.h"
#include "kvr/base/Float.h"
#include "kvr/base/Int.h"
#include "kvr/base/Long.h"
#include "kvr/base/Nil.h"
#include "kvr/base/Short.h"
#include "kvr/base/StorableValue.h"
#include "kvr/base/String.h"
#include "kvr/base/UChar.h"
#include "kvr/base/UInt.h"
#include "kvr/base/ULong.h"
#include "kvr/base/WChar.h"
#include "kvr/base/WString.h"
