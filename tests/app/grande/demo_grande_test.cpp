// The large demo, built once and checked as the small one is (demo_contenido.h). Its own program
// and ctest label ("large"), so that the other application tests do not wait for the build.

#include "demo_contenido.h"

namespace {

using dbschema::DemoSize;
using demo_prueba::DemoContent;

INSTANTIATE_TEST_SUITE_P(Sizes, DemoContent, ::testing::Values(DemoSize::Large),
                         [](const auto&) { return "Large"; });

}  // namespace
