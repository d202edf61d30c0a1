#pragma once
// The runtime library: objects and class information, exceptions, sets, lists, string lists, formatting,
// dates, mathematics and statistics.
#include "qv/rtl/Classes.h"
#include "qv/rtl/DateISO.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/MathUtils.h"
#include "qv/rtl/Object.h"
#include "qv/rtl/Set.h"
#include "qv/rtl/SysUtils.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/rtl/Unwinding.h"
