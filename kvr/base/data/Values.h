#pragma once
// Every value class of the base library.

#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/data/Nil.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/UChar.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/WChar.h"
#include "kvr/base/data/WString.h"
