// The export macro of tests/consumer's host library when it is built from
// pkg-config's flags alone, without CMake's generated export header.
#pragma once

#define CONSUMER_HOST_API __attribute__((visibility("default")))
