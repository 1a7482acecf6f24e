/*
 * Checks the paths derived from an executable's path and the swapping of the process-wide layout.
 * The folders named here need not exist, since the derivation only handles strings.
 */
#include "app/support/InstallLayout.h"

#include <gtest/gtest.h>

namespace quillbay::app {

namespace {

TEST(InstallLayoutTest, FindsTheServerAndResourcesBesideTheBinFolder) {
  for (const char* exe : {"/opt/quillbay/bin/Quillbay", "/opt/quillbay/bin/../bin/Quillbay"}) {
    InstallLayout layout = InstallLayout::fromExecutable(exe);
    EXPECT_EQ(layout.root(), "/opt/quillbay") << exe;
    EXPECT_EQ(layout.mcpServer(), "/opt/quillbay/libexec/quillbay/QuillbayMCP") << exe;
    EXPECT_EQ(layout.resources(), "/opt/quillbay/share/quillbay") << exe;
  }
}

TEST(InstallLayoutTest, CurrentIsTheRunningExecutableUntilATestPointsElsewhere) {
  // A copy, not a reference: setCurrent() overwrites the object current() refers to, and the last
  // line needs the old values.
  InstallLayout layout = InstallLayout::current();
  // Depends on the name of the test binary, so renaming that target means changing this text.
  EXPECT_TRUE(layout.executable().endsWith("/app_support_tests")) << layout.executable().toStdString();
  InstallLayout::setCurrent(InstallLayout::fromExecutable("/srv/tree/bin/Quillbay"));
  EXPECT_EQ(InstallLayout::current().resources(), "/srv/tree/share/quillbay");
  // Puts the real layout back for tests that run later in this process.
  InstallLayout::setCurrent(layout);
}

}  // namespace

}  // namespace quillbay::app
