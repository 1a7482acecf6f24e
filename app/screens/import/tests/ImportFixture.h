#pragma once

// The import sheet's tests over the stand-in GitHub of ImportWorld.
#include "app/testsupport/ImportWorld.h"

#include <gtest/gtest.h>

namespace quillbay::app {

class ImportFixture : public ::testing::Test, public ImportWorld {};

}  // namespace quillbay::app
