/*
 * Checks a pad reader that reads every entry's hold count from the fake pad on each Update and
 * keeps the previous count. A count of at least 1 means held and exactly 1 means pushed. A count
 * below the previous Update's count means released, so the flags follow calls to Update rather
 * than frames.
 */
#include "support/fake_engine.h"
#include "toolkit/pad_input.h"

namespace varno::test {
namespace {

class PadInputTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    input = new PadInput;
    input->Init();
  }
  void TearDown() override {
    input.reset();
    ToolkitTest::TearDown();
  }
  Ref<PadInput> input;
};

// The three flags as one row, compared whole so a failure names the case and the frame.
struct Flags {
  bool held, pushed, released;
  bool operator==(const Flags&) const = default;
};

TEST_F(PadInputTest, FlagsOverASequenceOfCounts) {
  struct Case {
    const char* name;
    std::vector<int64_t> counts;
    std::vector<Flags> expect;  // held, pushed, released after each update
  };
  // A count of 1 is the first held frame, so only it reports a push. A drop from 4 to 2 reports a
  // release while the button is still held.
  const Case cases[] = {
      {"hold", {0, 1, 2, 3, 0},
       {{false, false, false}, {true, true, false}, {true, false, false}, {true, false, false},
        {false, false, true}}},
      {"tap", {0, 1, 0}, {{false, false, false}, {true, true, false}, {false, false, true}}},
      {"held before the first update", {5}, {{true, false, false}}},
      {"two updates in one frame", {1, 1}, {{true, true, false}, {true, true, false}}},
      {"up and down again between updates", {4, 2}, {{true, false, false}, {true, false, true}}},
  };
  for (const Case& c : cases) {
    input = new PadInput;
    input->Init();
    for (size_t f = 0; f < c.counts.size(); ++f) {
      fake.pad[12] = c.counts[f];  // button 12 is PadEntry::Left
      input->Update();
      const Flags got{input->ChkHoldLeft(), input->ChkPushLeft(), input->ChkReleaseLeft()};
      EXPECT_EQ(got, c.expect[f]) << c.name << " frame " << f;
    }
  }
}

TEST_F(PadInputTest, ReleasedComparesWithTheLastUpdate) {
  // Two updates without a frame step between them: only the first reports the release.
  fake.pad[0] = 4;
  input->Update();
  fake.pad[0] = 2;
  input->Update();
  EXPECT_TRUE(input->ChkReleaseBtn0());
  EXPECT_TRUE(input->ChkHoldBtn0());
  input->Update();
  // The third Update compares 2 with 2, so it reports no release.
  EXPECT_FALSE(input->ChkReleaseBtn0());
}

TEST_F(PadInputTest, EachEntryReadsItsOwnButton) {
  struct Getters {
    int64_t button;
    bool (PadInput::*push)();
    bool (PadInput::*hold)();
    bool (PadInput::*release)();
  };
  // The directions read buttons 14, 15, 12 and 13, and the numbered buttons read their own
  // numbers. A null member marks a flag that has no getter.
  const Getters entries[] = {
      {14, &PadInput::ChkPushUp, &PadInput::ChkHoldUp, &PadInput::ChkReleaseUp},
      {15, &PadInput::ChkPushDown, &PadInput::ChkHoldDown, &PadInput::ChkReleaseDown},
      {12, &PadInput::ChkPushLeft, &PadInput::ChkHoldLeft, &PadInput::ChkReleaseLeft},
      {13, &PadInput::ChkPushRight, &PadInput::ChkHoldRight, &PadInput::ChkReleaseRight},
      {0, &PadInput::ChkPushBtn0, &PadInput::ChkHoldBtn0, &PadInput::ChkReleaseBtn0},
      {1, &PadInput::ChkPushBtn1, &PadInput::ChkHoldBtn1, &PadInput::ChkReleaseBtn1},
      {2, &PadInput::ChkPushBtn2, &PadInput::ChkHoldBtn2, nullptr},
      {3, nullptr, &PadInput::ChkHoldBtn3, nullptr},
      {4, nullptr, &PadInput::ChkHoldBtn4, nullptr},
      {5, nullptr, &PadInput::ChkHoldBtn5, nullptr},
  };
  for (const Getters& e : entries) {
    fake.pad.clear();
    // This Update sets every previous count to 0, so the next count of 1 is a push on the chosen
    // entry alone.
    input->Update();
    fake.pad[e.button] = 1;
    input->Update();
    for (const Getters& other : entries) {
      const bool mine = other.button == e.button;
      if (other.push) {
        EXPECT_EQ(((*input).*other.push)(), mine) << e.button << " " << other.button;
      }
      EXPECT_EQ(((*input).*other.hold)(), mine) << e.button << " " << other.button;
    }
    // Clearing drops the chosen count from 1 to 0, so only that entry reports a release.
    fake.pad.clear();
    input->Update();
    for (const Getters& other : entries) {
      if (other.release) {
        EXPECT_EQ(((*input).*other.release)(), other.button == e.button);
      }
    }
  }
}

TEST_F(PadInputTest, UpdateReadsEveryEntryFourTimesInOrder) {
  input->Update();
  const int64_t order[] = {14, 15, 12, 13, 0, 1, 2, 3, 4, 5};
  // Ten entries are read four times each, and every recorded read pairs 0 with the entry's button.
  ASSERT_EQ(fake.padReads.size(), 40u);
  for (size_t k = 0; k < 10; ++k) {
    for (size_t r = 0; r < 4; ++r) {
      EXPECT_EQ(fake.padReads[k * 4 + r], std::make_pair(int64_t{0}, order[k]));
    }
  }
}

TEST(PadPredicates, Table) {
  EXPECT_FALSE(ChkHold(0));
  EXPECT_TRUE(ChkHold(1));
  EXPECT_FALSE(ChkPush(0));
  EXPECT_TRUE(ChkPush(1));
  EXPECT_FALSE(ChkPush(2));
  // ChkRelease is true in these rows exactly where the first count is below the second.
  EXPECT_TRUE(ChkRelease(0, 3));
  EXPECT_TRUE(ChkRelease(2, 3));
  EXPECT_FALSE(ChkRelease(3, 3));
  EXPECT_FALSE(ChkRelease(5, 0));
}

}  // namespace
}  // namespace varno::test
