// A program reaches the object model only through the component runtime.
#include "lumetra/Module.h"

#include "TestService.h"
#include "lumetra/net/LumetraNet.h"
#include "lumetra/net/LumetraOrder.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::net;

// The ProgID with and without its version suffix must both create a connection and resolve to one
// class id. A connection made from that class id is then opened on a local test service and asked
// for its countries, which shows that the runtime hands out a working object and not just a
// pointer.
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

// Each row names the interface to ask for. The rows with ILumetraUploadStatus and
// ILumetraItemInternal make creation prove the secondary interfaces too, not just the main one of
// each class.
TEST(NetModuleTest, OrderItemAndCardAreCreatedByEitherProgId) {
    struct Case {
        const char* progId;
        CLSID clsid;
        IID iid;
    } cases[] = {
        {"Lumetra.Net.Order", CLSID_LumetraOrder, ILumetraUploadStatus::kIID},
        {"Lumetra.Net.Order.1", CLSID_LumetraOrder, ILumetraOrder::kIID},
        {"Lumetra.Net.Item", CLSID_LumetraItem, ILumetraItemInternal::kIID},
        {"Lumetra.Net.Item.1", CLSID_LumetraItem, ILumetraItem::kIID},
        {"Lumetra.Net.CreditCard", CLSID_LumetraCreditCard, ILumetraCreditCard::kIID},
        {"Lumetra.Net.CreditCard.1", CLSID_LumetraCreditCard, ILumetraCreditCard::kIID},
    };
    for (const Case& c : cases) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << c.progId;
        EXPECT_EQ(clsid, c.clsid) << c.progId;
        // COM interfaces derive from IUnknown, so one raw pointer type can hold whichever
        // interface the row requests.
        IUnknown* object = nullptr;
        ASSERT_EQ(CreateInstance(c.progId, c.iid, reinterpret_cast<void**>(&object)), S_OK)
            << c.progId;
        // Creation hands the caller one reference, and a raw pointer does not give it back by
        // itself.
        object->Release();
    }
}
