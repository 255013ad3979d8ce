/*
 * Checks the object base class and its smart pointer: interface lookup, reference counting across
 * threads, ownership transfer and references taken during destruction. Small test classes count
 * their constructions or destructions in globals, which each test using them resets first. The
 * counts then show when an object really died.
 */
#include "lumetra/Object.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace lumetra;

namespace {

class IFirst : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("00000001-0000-0000-0000-000000000001");
    virtual int first() = 0;
};
class IDerived : public IFirst {
public:
    static constexpr IID kIID = MakeGuid("00000001-0000-0000-0000-000000000002");
    using Base = IFirst;
    virtual int derived() = 0;
};
class ISecond : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("00000001-0000-0000-0000-000000000003");
    virtual int second() = 0;
};
class INotImplemented : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("00000001-0000-0000-0000-000000000004");
};

// A plain int is enough because CThing objects are created and destroyed only on the test's own
// thread; the worker threads just copy pointers.
int g_live = 0;

// Lists IDerived and ISecond but not IFirst, so finding IFirst shows that the lookup also covers
// an interface's base.
class CThing final : public Object<CThing, IDerived, ISecond> {
public:
    CThing() { ++g_live; }
    ~CThing() override { --g_live; }
    int first() override { return 1; }
    int derived() override { return 2; }
    int second() override { return 3; }
};

} // namespace

TEST(ObjectTest, QueryInterfaceFindsListedInterfacesTheirBasesAndIdentity) {
    ComPtr<CThing> thing = MakeObject<CThing>();
    ComPtr<IFirst> first;
    ComPtr<IDerived> derived;
    ComPtr<ISecond> second;
    ComPtr<IUnknown> unknownA, unknownB;
    ASSERT_EQ(thing.As(&first), S_OK);
    ASSERT_EQ(thing.As(&derived), S_OK);
    ASSERT_EQ(thing.As(&second), S_OK);
    EXPECT_EQ(first->first(), 1);
    EXPECT_EQ(derived->derived(), 2);
    EXPECT_EQ(second->second(), 3);

    // Identity: IUnknown from any interface is the same pointer.
    ASSERT_EQ(first.As(&unknownA), S_OK);
    // The two interfaces are separate base subobjects with their own addresses, so only a shared
    // IUnknown can prove they belong to one object.
    ASSERT_EQ(second.As(&unknownB), S_OK);
    EXPECT_EQ(unknownA.Get(), unknownB.Get());

    ComPtr<INotImplemented> none;
    EXPECT_EQ(thing.As(&none), E_NOINTERFACE);
    EXPECT_FALSE(none);
    EXPECT_EQ(thing->QueryInterface(IFirst::kIID, nullptr), E_POINTER);
}

TEST(ObjectTest, LastReleaseDestroysOnceAcrossThreads) {
    g_live = 0;
    {
        ComPtr<CThing> thing = MakeObject<CThing>();
        ASSERT_EQ(g_live, 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Each thread captures its own reference and then takes and drops 10000 more. A lost
            // update of the count would destroy the object early or leave it alive at the end.
            threads.emplace_back([p = thing] {
                for (int i = 0; i < 10000; ++i) {
                    ComPtr<CThing> copy = p;
                    (void)copy;
                }
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(g_live, 1);
    }
    EXPECT_EQ(g_live, 0);
}

TEST(ComPtrTest, CopyToAndDetachTransferReferences) {
    g_live = 0;
    ComPtr<CThing> thing = MakeObject<CThing>();
    ISecond* raw = nullptr;
    ASSERT_EQ(CreateObject<CThing>(&raw), S_OK);
    EXPECT_EQ(g_live, 2);
    // Brings the count back to 1, so CreateObject must have handed out exactly one reference.
    raw->Release();
    EXPECT_EQ(g_live, 1);

    CThing* out = nullptr;
    EXPECT_EQ(thing.CopyTo(&out), S_OK);
    thing = nullptr;
    EXPECT_EQ(g_live, 1); // `out` still holds one
    // Adopt takes over the reference without adding one, and the temporary releases it at the end
    // of the statement.
    ComPtr<CThing>::Adopt(out);
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(thing.CopyTo(nullptr), E_INVALIDARG);
}

namespace {

int g_destructions = 0;

// Its destructor waits for work that still hands the object around, as an
// order waits for the upload run that calls back with it.
class CWaitingOwner final : public Object<CWaitingOwner, ISecond> {
public:
    ~CWaitingOwner() override {
        ++g_destructions;
        // The count rises and falls again while the destructor runs. If that fall triggered
        // another delete, the destructor would run twice. The join keeps the object in place until
        // the thread is done.
        std::thread([this] { ComPtr<ISecond> held(this); }).join();
    }
    int second() override { return 3; }
};

} // namespace

TEST(ObjectTest, ReferencesTakenWhileDestroyingDoNotDeleteAgain) {
    g_destructions = 0;
    // The returned pointer is a temporary, so the last reference goes at the end of this
    // statement.
    MakeObject<CWaitingOwner>();
    EXPECT_EQ(g_destructions, 1);
}
