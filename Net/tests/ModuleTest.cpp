// A program reaches the object model only through the component runtime.
#include <gtest/gtest.h>

#include "TestService.h"
#include "lumetra/Module.h"
#include "lumetra/net/LumetraNet.h"

using namespace lumetra;
using namespace lumetra::net;

TEST(NetModuleTest, ConnectionIsCreatedByEitherProgIdAndOpens) {
    for (const char* progId : {"Lumetra.Net.Connection", "Lumetra.Net.Connection.1"}) {
        ComPtr<ILumetraConnection> connection;
        ASSERT_EQ(CreateInstance(progId, &connection), S_OK) << progId;
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_LumetraConnection);
    }
    testsvc::TestService service;
    ComPtr<ILumetraConnection> connection;
    ASSERT_EQ(CreateInstance(CLSID_LumetraConnection, &connection), S_OK);
    ASSERT_EQ(connection->Open(service.root(), 3, VARIANT_FALSE, ""), S_OK);
    ComPtr<ILumetraCountriesCollection> countries;
    ASSERT_EQ(connection->get_Countries(countries.GetAddressOf()), S_OK);
    LONG count = 0;
    countries->get_Count(&count);
    EXPECT_EQ(count, 3);
}
