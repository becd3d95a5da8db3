// Where a test finds the source tree, the build's programs and its own folder's fixtures. The build fixes
// these paths when it is configured, so a test binary runs alike from any folder and with no environment.
#pragma once

#include <string>

namespace test_paths {

inline std::string SourceDir() { return TEST_SOURCE_DIR; }
inline std::string BinDir() { return TEST_BIN_DIR; }
// The data/ folder beside the test's sources.
inline std::string DataDir() { return TEST_DATA_DIR; }
inline std::string Iecli() { return BinDir() + "/iecli"; }

}  // namespace test_paths
