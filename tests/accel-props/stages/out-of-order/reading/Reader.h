// A reading file that includes a renderer, which the check refuses.
#pragma once

#include <string>

#include "reading/Other.h"
#include "render/Page.h"
