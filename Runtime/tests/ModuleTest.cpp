/*
 * Checks class registration and creation against a real test library: by class id, by both ProgID
 * forms, and for unknown classes, interfaces and files.
 */
#include "lumetra/Module.h"

#include "TestInterfaces.h"

#include <gtest/gtest.h>

using namespace lumetra;

class ModuleTest : public ::testing::Test {
protected:
    // Runs once before the first test, so every test finds the library registered. S_OK also
    // requires that this path was not loaded before.
    static void SetUpTestSuite() {
        ASSERT_EQ(RegisterModule(TEST_MODULE_DIR "/libLumetraTestModule.so"), S_OK);
    }
};

TEST_F(ModuleTest, CreatesByClassIdAndBothProgIdForms) {
    for (const char* progId : {"Lumetra.Test.Greeter.1", "Lumetra.Test.Greeter"}) {
        ComPtr<testmod::IGreeter> greeter;
        ASSERT_EQ(CreateInstance(progId, &greeter), S_OK) << progId;
        int value = 0;
        EXPECT_EQ(greeter->Greet(&value), S_OK);
        EXPECT_EQ(value, 42);
    }
    ComPtr<testmod::IGreeter> byClsid;
    EXPECT_EQ(CreateInstance(testmod::CLSID_Greeter, &byClsid), S_OK);
    EXPECT_EQ(ProgIDFromCLSID(testmod::CLSID_Greeter), "Lumetra.Test.Greeter.1");
}

TEST_F(ModuleTest, UnknownNamesAndInterfacesFail) {
    ComPtr<testmod::IGreeter> greeter;
    // An unknown ProgID fails while being turned into a class id, an unknown class id only in the
    // class lookup, hence the two error codes.
    EXPECT_EQ(CreateInstance("Lumetra.Test.Nobody", &greeter), CO_E_CLASSSTRING);
    EXPECT_EQ(CreateInstance(MakeGuid("00000000-0000-0000-0000-00000000ABCD"), &greeter),
              REGDB_E_CLASSNOTREG);
    // Starts as a non-null value to show that a failed call clears it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstance("Lumetra.Test.Greeter",
                             MakeGuid("00000000-0000-0000-0000-00000000ABCD"), &p),
              E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(RegisterModule("/nonexistent/libLumetraNothing.so"), REGDB_E_CLASSNOTREG);
    // Loading the same module twice registers nothing twice.
    EXPECT_EQ(RegisterModule(TEST_MODULE_DIR "/libLumetraTestModule.so"), S_FALSE);
}
