/*
 * Tests TPCIndexedObjectList, which maps pointer keys to owned TPCObject values. Put stores a
 * value or replaces one, returning the replaced value, and Find looks one up without taking
 * ownership. Extract and ExtractAt hand ownership back, while Clear and destruction free what
 * remains. TCounted counts destructions by name in a shared map.
 */
#include "threads/Exception.h"
#include "threads/PCIndexedObjectList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vistrel {
namespace {

// Counts its destructions by name, so a test sees every value freed exactly once.
class TCounted : public TPCObject {
public:
    TCounted(std::string Name, std::map<std::string, int>& Freed) : name(std::move(Name)), freed_(Freed) {}
    ~TCounted() override { ++freed_[name]; }
    std::string name;

private:
    // Held by reference, so the map must outlive every TCounted; each test declares it first.
    std::map<std::string, int>& freed_;
};

TEST(IndexedObjectListTest, PutFindAndExtractByKeyIdentity) {
    std::map<std::string, int> freed;
    // All keys hold 0; only their addresses tell them apart.
    int keyA = 0;
    int keyB = 0;
    int absent = 0;
    TPCIndexedObjectList list;
    // Put returns nullptr when the key had no value before.
    EXPECT_EQ(list.Put(&keyA, std::make_unique<TCounted>("a", freed)), nullptr);
    EXPECT_EQ(list.Put(&keyB, std::make_unique<TCounted>("b", freed)), nullptr);
    EXPECT_EQ(list.Count(), 2);

    // Replacing keeps one entry per key and hands the old value back.
    std::unique_ptr<TPCObject> old = list.Put(&keyA, std::make_unique<TCounted>("a2", freed));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(static_cast<TCounted*>(old.get())->name, "a");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<TCounted*>(list.Find(&keyA))->name, "a2");
    EXPECT_EQ(list.Find(&absent), nullptr);

    EXPECT_EQ(list.Extract(&absent), nullptr);
    std::unique_ptr<TPCObject> b = list.Extract(&keyB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<TCounted*>(b.get())->name, "b");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Find(&keyB), nullptr);
    // Nothing has been freed yet: the replaced and extracted values are still owned by old and b.
    EXPECT_TRUE(freed.empty());
}

TEST(IndexedObjectListTest, ExtractAtKeepsTheOrderAndRefusesBadIndexes) {
    std::map<std::string, int> freed;
    int keys[3] = {};
    TPCIndexedObjectList list;
    for (int i = 0; i < 3; ++i) {
        list.Put(&keys[i], std::make_unique<TCounted>(std::to_string(i), freed));
    }
    // Removing index 1 shifts "2" into index 1, so the same call extracts it next.
    EXPECT_EQ(static_cast<TCounted*>(list.ExtractAt(1).get())->name, "1");
    EXPECT_EQ(static_cast<TCounted*>(list.ExtractAt(1).get())->name, "2");
    // One entry is left, so 1 is out of range as well as -1 and 5.
    for (int bad : {-1, 1, 5}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(list.ExtractAt(bad), Exception);
    }
    EXPECT_EQ(list.Count(), 1);
}

TEST(IndexedObjectListTest, ClearAndDestructionFreeEveryValueOnce) {
    std::map<std::string, int> freed;
    int keys[4] = {};
    {
        TPCIndexedObjectList list;
        list.Put(&keys[0], std::make_unique<TCounted>("first", freed));
        list.Put(&keys[1], std::make_unique<TCounted>("second", freed));
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        // Clear frees each value at once, not when the list is destroyed.
        EXPECT_EQ(freed, (std::map<std::string, int>{{"first", 1}, {"second", 1}}));
        list.Put(&keys[2], std::make_unique<TCounted>("third", freed));
    }
    // Destroying the list frees the value left in it, and no value is freed twice.
    EXPECT_EQ(freed, (std::map<std::string, int>{{"first", 1}, {"second", 1}, {"third", 1}}));
}

} // namespace
} // namespace vistrel
