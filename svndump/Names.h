// The dump's names are the plan's: safe path segments and unique tag names.
#pragma once

#include "model/Names.h"
