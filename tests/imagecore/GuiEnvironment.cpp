// The test process makes its widget application before any test runs: text drawn by an earlier test
// would otherwise start a plain GUI application, in which no window can be made afterwards.
#include <gtest/gtest.h>

#include "platform/vcl/Gui.h"

namespace {

class GuiFirst : public testing::Environment {
  public:
    void SetUp() override { platform::detail::EnsureGui(); }
};

[[maybe_unused]] testing::Environment* const kGuiFirst = testing::AddGlobalTestEnvironment(new GuiFirst);

} // namespace
