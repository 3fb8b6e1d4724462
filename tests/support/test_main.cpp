#include <gtest/gtest.h>

#include <QCoreApplication>

// Tests of the Qt binding create their own QApplication; the rest need no event loop.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
