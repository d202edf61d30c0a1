#pragma once
// Components, collections, published properties, form files, drawing types, canvases, controls and hosts.
#include "qv/rtl.h"
#include "qv/ui/Properties.h"
