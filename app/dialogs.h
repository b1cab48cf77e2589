// The history dialog and the open-and-preview dialog, which the main window owns.
#pragma once

#include "histform.h"
#include "openform.h"
