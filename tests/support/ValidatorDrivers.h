// Every way the validator suites load the plug-in (tests/validator/PluginDriver.h), as one list
// of GoogleTest parameters whose names are the drivers' names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/validator/PluginDriver.h"

struct DriverEntry {
  std::unique_ptr<PluginDriver> (*make)();
  const char* name;  // for the test list
};

// Test names and messages show the driver's name, not the entry's bytes.
inline void PrintTo(const DriverEntry& entry, std::ostream* os) {
  *os << entry.name;
}

inline const DriverEntry kDrivers[] = {
    {&MakeAaxDriver, "ModuleHost"},
    {&MakeLilvDriver, "Lilv"},
};

// INSTANTIATE_TEST_SUITE_P(Drivers, Suite, ::testing::ValuesIn(kDrivers), DriverName)
inline std::string DriverName(const ::testing::TestParamInfo<DriverEntry>& info) {
  return info.param.name;
}
