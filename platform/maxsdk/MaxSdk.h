#pragma once
// Everything of the 3ds Max plug-in interface this suite's plug-in uses.

#include "Actions.h"
#include "Assets.h"
#include "BitmapIo.h"
#include "Gup.h"
#include "Interface.h"
#include "MaxScript.h"
#include "MaxTypes.h"
#include "Menus.h"
