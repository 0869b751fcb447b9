#include "windowshell/monitor_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace appshell::windowshell {
namespace {

std::string name_of(const std::optional<Monitor>& m) { return m ? m->name : "(none)"; }

// Two monitors side by side with a third above the left one's left part and a gap
// to its right; the left one lies at negative coordinates. Physical pixels, scale 2.
const std::vector<Monitor> kDesk = {
    {"left", {-3840, 0}, {3840, 2160}, 2, false},
    {"right", {0, 0}, {2560, 1440}, 2, true},
    {"top", {-3840, -1080}, {1920, 1080}, 2, false},
};

TEST(MonitorFromPoint, LeftAndTopEdgesAreInsideRightAndBottomEdgesOutside) {
  struct Case {
    double x, y;
    const char* monitor;
  };
  const Case cases[] = {
      {0, 0, "right"},          // the right one's top-left corner, also the left one's right edge
      {-1, 0, "left"},          // just left of the shared border
      {-0.5, 2159.5, "left"},   // fractions of a pixel count
      {2559, 1439, "right"},    // the right one's last pixel
      {2560, 0, "(none)"},      // its right edge
      {0, 1440, "(none)"},      // its bottom edge: below it is nothing
      {-3840, 2159, "left"},    // the left one's left edge
      {-3841, 100, "(none)"},   // beyond it
      {-3840, 2160, "(none)"},  // its bottom edge
      {-3840, -1080, "top"},    // the top one's corner, negative both ways
      {-1921, -1, "top"},
      {-1920, -1, "(none)"},    // the gap right of the top one
      {100, -1, "(none)"},
      {-1920, 0, "left"},       // the top one's bottom edge is the left one's top
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_of(monitor_from_point(kDesk, c.x, c.y)), c.monitor) << c.x << "," << c.y;
  }
}

TEST(MonitorFromPoint, NoMonitorsHoldNothingAndOverlapsGoToTheEarlierOne) {
  EXPECT_FALSE(monitor_from_point({}, 0, 0));
  // Mirrored outputs share their area.
  const std::vector<Monitor> mirrored = {{"a", {0, 0}, {1920, 1080}, 1, false}, {"b", {0, 0}, {1920, 1080}, 1, false}};
  EXPECT_EQ(name_of(monitor_from_point(mirrored, 10, 10)), "a");
  // An empty area holds no point, not even its own corner.
  const std::vector<Monitor> empty = {{"empty", {5, 5}, {0, 0}, 1, false}};
  EXPECT_FALSE(monitor_from_point(empty, 5, 5));
}

TEST(MonitorFromPoint, AreasReachingPastTheIntegerRangeStillHoldTheirPoints) {
  const std::vector<Monitor> far = {{"far", {2147483000, 0}, {4000, 10}, 1, false}};
  EXPECT_EQ(name_of(monitor_from_point(far, 2147484000.0, 5)), "far");
  EXPECT_FALSE(monitor_from_point(far, 2147487000.0, 5));
}

TEST(PrimaryMonitor, IsTheOneMarkedAndNoneWithoutAMark) {
  EXPECT_EQ(name_of(primary_monitor(kDesk)), "right");
  EXPECT_EQ(primary_monitor(kDesk)->scale_factor, 2);
  std::vector<Monitor> unmarked = kDesk;
  for (Monitor& m : unmarked) m.primary = false;
  EXPECT_FALSE(primary_monitor(unmarked));
  EXPECT_FALSE(primary_monitor({}));
}

}  // namespace
}  // namespace appshell::windowshell
