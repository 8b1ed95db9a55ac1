#include "tests/screens/livestock/LivestockScreenFixture.h"

// Every Livestock screen test program runs with one application object.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ScreenApplication);
    return RUN_ALL_TESTS();
}
