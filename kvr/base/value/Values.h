#pragma once
// Every value class of the base library.

#include "kvr/base/array/ArrayValue.h"
#include "kvr/base/value/Bool.h"
#include "kvr/base/value/Char.h"
#include "kvr/base/value/Double.h"
#include "kvr/base/value/Float.h"
#include "kvr/base/value/Int.h"
#include "kvr/base/value/Long.h"
#include "kvr/base/value/Nil.h"
#include "kvr/base/value/Short.h"
#include "kvr/base/array/StorableValue.h"
#include "kvr/base/value/String.h"
#include "kvr/base/value/UChar.h"
#include "kvr/base/value/UInt.h"
#include "kvr/base/value/ULong.h"
#include "kvr/base/value/WChar.h"
#include "kvr/base/value/WString.h"
