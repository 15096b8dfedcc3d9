// A renderer that includes a reading file, which the check admits.
#pragma once

#include "reading/Reader.h"
