/*
 * Checks that ResourceTable hands out distinct nonzero ids for shared resources, finds them by id
 * and kind, and drops its reference on close or clear. The Counted type changes a caller's counter
 * in its constructor and destructor, so a test sees exactly when the last shared owner lets go. An
 * unknown id and a wrong kind give the same error text, so a caller cannot tell them apart.
 */
#include "windowshell/resource_table.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace appshell::windowshell {
namespace {

struct Update : Resource {
  explicit Update(int v) : version(v) {}
  int version;
};
struct Bytes : Resource {};

// Holds a reference to the counter, so the counter must outlive every Counted made from it; each
// test declares it before the table, so it is destroyed after the table.
struct Counted : Resource {
  explicit Counted(int& alive) : alive_(alive) { ++alive_; }
  ~Counted() override { --alive_; }
  int& alive_;
};

TEST(ResourceTable, InsertThenLookUpById) {
  ResourceTable table;
  ResourceId a = table.insert(std::make_shared<Update>(1));
  ResourceId b = table.insert(std::make_shared<Update>(2));
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0u);
  auto got = table.get<Update>(b);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ((*got)->version, 2);
}

TEST(ResourceTable, UnknownIdAndWrongKindGiveTheInvalidIdText) {
  ResourceTable table;
  ResourceId rid = table.insert(std::make_shared<Bytes>());
  // Only one id has been handed out, so rid + 100 names nothing in the table.
  auto missing = table.get<Update>(rid + 100);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "The resource id " + std::to_string(rid + 100) + " is invalid.");
  auto wrong_kind = table.get<Update>(rid);
  ASSERT_FALSE(wrong_kind.ok());
  EXPECT_EQ(wrong_kind.error(), "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST(ResourceTable, CloseReleasesOnceAndTheIdIsThenInvalid) {
  int alive = 0;
  ResourceTable table;
  ResourceId rid = table.insert(std::make_shared<Counted>(alive));
  EXPECT_EQ(alive, 1);
  EXPECT_TRUE(table.close(rid).ok());
  EXPECT_EQ(alive, 0);
  // A second close of the same id fails with the invalid-id text instead of releasing twice.
  auto again = table.close(rid);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "The resource id " + std::to_string(rid) + " is invalid.");
  EXPECT_FALSE(table.get<Counted>(rid).ok());
}

TEST(ResourceTable, AHolderKeepsAClosedResourceAlive) {
  int alive = 0;
  ResourceTable table;
  ResourceId rid = table.insert(std::make_shared<Counted>(alive));
  // get hands back a shared owner, so this holder keeps the object alive after close removes the
  // table's entry.
  auto held = table.get<Counted>(rid);
  ASSERT_TRUE(held.ok());
  ASSERT_TRUE(table.close(rid).ok());
  EXPECT_EQ(alive, 1) << "a command still using it keeps it";
}

TEST(ResourceTable, ClearReleasesEverything) {
  int alive = 0;
  ResourceTable table;
  for (int i = 0; i < 3; ++i) table.insert(std::make_shared<Counted>(alive));
  table.clear();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(table.size(), 0u);
}

TEST(ResourceTable, ConcurrentInsertsGetDistinctIds) {
  ResourceTable table;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<ResourceId>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) ids[t].push_back(table.insert(std::make_shared<Bytes>()));
    });
  }
  for (auto& th : threads) th.join();
  std::set<ResourceId> all;
  for (auto& list : ids) all.insert(list.begin(), list.end());
  // 4 threads times 500 inserts is 2000 ids, and any repeated id would shrink the set below that.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(table.size(), all.size());
}

}  // namespace
}  // namespace appshell::windowshell
