// Passes cut into parts: the parts cover the range once, in order, and a
// failure in any part reaches the caller; the cell array built in parts
// holds every node's record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "base/parallel.h"
#include "model/cell_array.h"

namespace dr {
namespace {

TEST(Parts, CoverTheRangeOnceInOrder) {
  struct shape {
    std::size_t count;
    unsigned parts;
  };
  for (const shape& s : {shape{0, 1}, shape{1, 1}, shape{7, 3}, shape{8, 8}, shape{9, 8},
                         shape{1000003, 7}}) {
    std::vector<std::size_t> begins(s.parts), ends(s.parts);
    std::vector<std::atomic<int>> seen(s.count);
    run_parts(s.count, s.parts, [&](unsigned p, std::size_t b, std::size_t e) {
      begins[p] = b;
      ends[p] = e;
      for (std::size_t n = b; n < e; ++n) seen[n]++;
    });
    for (unsigned p = 0; p < s.parts; ++p) {
      EXPECT_EQ(begins[p], p == 0 ? 0 : ends[p - 1]) << s.count << " part " << p;
      EXPECT_LE(ends[p] - begins[p], s.count / s.parts + 1) << s.count << " part " << p;
    }
    EXPECT_EQ(ends[s.parts - 1], s.count);
    for (std::size_t n = 0; n < s.count; ++n) ASSERT_EQ(seen[n], 1) << s.count << " at " << n;
  }
}

TEST(Parts, ATeamRunsManyPassesOnTheSameThreads) {
  // Passes of every size one after the other on one team: each covers its
  // range once, whatever the passes before it.
  worker_team team;
  for (int pass = 0; pass < 300; ++pass) {
    const unsigned parts = 1 + static_cast<unsigned>(pass % 9);
    const std::size_t count = static_cast<std::size_t>(pass * 37 % 1001);
    std::vector<std::atomic<int>> seen(count);
    std::vector<std::size_t> ends(parts, count + 1);
    team.run_parts(count, parts, [&](unsigned p, std::size_t b, std::size_t e) {
      ends[p] = e;
      for (std::size_t n = b; n < e; ++n) seen[n]++;
    });
    for (unsigned p = 0; p < parts; ++p) {
      ASSERT_EQ(ends[p], part_begin(count, parts, p + 1)) << "pass " << pass << " part " << p;
    }
    for (std::size_t n = 0; n < count; ++n) ASSERT_EQ(seen[n], 1) << "pass " << pass;
  }
}

TEST(Parts, APassInsideAPassOfTheTeamRunsInItsThread) {
  worker_team team;
  std::atomic<int> inner{0};
  team.run_parts(8, 4, [&](unsigned, std::size_t b, std::size_t e) {
    team.run_parts(e - b, 3, [&](unsigned, std::size_t ib, std::size_t ie) {
      inner += static_cast<int>(ie - ib);
    });
  });
  EXPECT_EQ(inner, 8);
}

TEST(Parts, CountFollowsTheSizeOfThePass) {
  EXPECT_EQ(part_count(0), 1u);
  EXPECT_EQ(part_count(min_part_items - 1), 1u);
  EXPECT_LE(part_count(std::size_t{1} << 30), max_parts());
  EXPECT_GE(part_count(std::size_t{1} << 30), 1u);
  EXPECT_EQ(part_count(std::size_t{1} << 30), max_parts());
}

TEST(Parts, TheFirstFailureInPartOrderReachesTheCaller) {
  worker_team team;
  for (worker_team* t : {static_cast<worker_team*>(nullptr), &team, &team}) {
    std::atomic<int> ran{0};
    try {
      run_parts(t, 100, 4, [&](unsigned p, std::size_t, std::size_t) {
        ran++;
        if (p == 3) throw std::runtime_error("part 3");
        if (p == 1) throw std::runtime_error("part 1");
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "part 1");
    }
    EXPECT_EQ(ran, 4);  // every part ran to its end before the throw
  }
}

TEST(CellArray, CreatedInPartsEveryRecordIsInitialised) {
  cell_array cells;
  const std::size_t count = 3 * min_part_items + 17;
  cells.create(count, [](cell& c, std::size_t n) { c.print_chem = static_cast<int>(n); });
  ASSERT_EQ(cells.size(), count);
  for (std::size_t n = 0; n < count; ++n) {
    ASSERT_EQ(cells[n].print_chem, static_cast<int>(n));
    ASSERT_EQ(cells[n].bc_type, UNDEFINED);  // defaults of the record
    ASSERT_EQ(cells[n].elt_active, 1);
  }
  cells.resize(2);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells.back().print_chem, 1);
  cell_array moved = std::move(cells);
  EXPECT_TRUE(cells.empty());
  EXPECT_EQ(moved.size(), 2u);
  moved.clear();
  EXPECT_TRUE(moved.empty());
}

// The face slots and river pieces live apart from the records: a node
// reads undefined slots and no pieces until one is written, the extras of
// each node are its own (written from several parts at once, and
// deep-copied with the cell), and they survive a resize.
TEST(CellArray, FaceSlotsBelongToTheirNode) {
  cell_array cells;
  const std::size_t count = 3 * min_part_items + 17;
  cells.create(count, [](cell&, std::size_t) {});
  EXPECT_FALSE(cells[5].has_extras());
  EXPECT_EQ(cells[5].faces()[2].bc_type, UNDEFINED);
  EXPECT_FALSE(cells[5].faces()[0].bc_head_defined);
  for_each_part(count, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
      if (n % 3 == 0) cells[n].edit_faces()[n % 3].bc_head = static_cast<double>(n);
    }
  });
  for (std::size_t n = 0; n < count; ++n) {
    ASSERT_EQ(cells[n].has_extras(), n % 3 == 0) << n;
    if (n % 3 == 0) {
      ASSERT_EQ(cells[n].faces()[n % 3].bc_head, static_cast<double>(n));
    }
  }
  cell copy = cells[3];
  copy.edit_faces()[0].bc_type = FLUX;
  EXPECT_EQ(cells[3].faces()[0].bc_type, UNDEFINED);
  EXPECT_EQ(copy.faces()[0].bc_head, 3.0);
  cells[4] = copy;
  copy.edit_faces()[0].bc_type = LEAKY;
  EXPECT_EQ(cells[4].faces()[0].bc_type, FLUX);
  cells.resize(7);
  EXPECT_EQ(cells[6].faces()[0].bc_head, 6.0);
  EXPECT_EQ(cells[4].faces()[0].bc_type, FLUX);
  EXPECT_FALSE(cells[5].has_extras());
  // The river pieces live with the face slots: writing either keeps the other.
  cells[4].edit_river_polygons().resize(2);
  EXPECT_EQ(cells[4].faces()[0].bc_type, FLUX);
  EXPECT_TRUE(copy.river_polygons().empty());
  cells[5].edit_river_polygons().resize(1);
  EXPECT_EQ(cells[5].faces()[0].bc_type, UNDEFINED);
  cells[5].edit_faces()[1].bc_type = LEAKY;
  EXPECT_EQ(cells[5].river_polygons().size(), 1u);
  cells.assign(3, copy);
  for (cell& c : cells) EXPECT_EQ(c.faces()[0].bc_type, LEAKY);
  cells[0].edit_faces()[0].bc_type = SPECIFIED;
  EXPECT_EQ(cells[1].faces()[0].bc_type, LEAKY);
}

// Each named flag reads and sets its own bit of the record, and only it.
TEST(CellFlags, EachNameIsItsOwnBit) {
  const int count = static_cast<int>(cell_flag::ic_solid_solutions_defined) + 1;
  for (int i = 0; i < count; ++i) {
    cell c;
    set_flag(c, static_cast<cell_flag>(i));
    for (int j = 0; j < count; ++j) {
      const bool default_on = static_cast<cell_flag>(j) == cell_flag::elt_active_defined;
      EXPECT_EQ(flag(c, static_cast<cell_flag>(j)), i == j || default_on) << i << " " << j;
    }
  }
  cell c;
  set_flag(c, cell_flag::kx_defined);
  set_flag(c, cell_flag::ic_kinetics_defined);
  set_flag(c, cell_flag::is_element);
  EXPECT_EQ(c.kx_defined, 1u);
  EXPECT_EQ(c.ic_kinetics_defined, 1u);
  EXPECT_EQ(c.is_element, 1u);
  EXPECT_EQ(c.ky_defined, 0u);
  EXPECT_EQ(c.ic_exchange_defined, 0u);
  c.print_chem_defined = 1;
  EXPECT_TRUE(flag(c, cell_flag::print_chem_defined));
}

}  // namespace
}  // namespace dr
