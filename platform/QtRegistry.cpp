#include "QtRegistry.h"
