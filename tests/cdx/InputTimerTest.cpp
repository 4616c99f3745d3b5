// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "cdx/CDXHPC.h"
#include "cdx/CDXInput.h"
#include "cdx/TestSupport.h"

namespace {

// Checks that polled key state and the millisecond timer follow their sources exactly. In headless
// mode those sources are a key table the test writes to and a clock it moves by hand; in window
// mode they are the live keys and the real clock. A test sets the display mode through a guard
// first and installs its key table in the shared configuration before creating the input. A change
// in the table shows up only once the devices have been read again.
class FakeKeys : public cdx::KeySource {
public:
    bool IsDown(int code) override { return code >= 0 && code < 256 && down[code]; }
    std::array<bool, 256> down{};
};

TEST(InputTest, KeyStateComparesThisPollWithThePollBefore)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    auto keys = std::make_shared<FakeKeys>();
    cdx::Config().keys = keys;
    CDXInput input;
    ASSERT_EQ(input.Create(nullptr, nullptr), 0);

    // Each expected state follows from the row before and this one, with up assumed before the
    // first. The last two rows release the key right after its first poll, so pressed goes to
    // released without passing through held.
    const struct {
        bool down;
        int expected;
    } polls[] = {
        {false, ksUp},       {true, ksPressed}, {true, ksHeld},    {true, ksHeld},
        {false, ksReleased}, {false, ksUp},     {true, ksPressed}, {false, ksReleased},
    };
    for (const auto& poll : polls) {
        keys->down[kKeySpace] = poll.down;
        // Exactly one poll per row: a second one would already turn pressed into held.
        ASSERT_EQ(input.ReadDevices(), 0);
        EXPECT_EQ(input.KeyState(kKeySpace), poll.expected);
        EXPECT_EQ(input.KeyState(kKeyEscape), ksUp) << "other keys are untouched";
    }
}

TEST(InputTest, StateChangesOnlyAtAPoll)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    auto keys = std::make_shared<FakeKeys>();
    cdx::Config().keys = keys;
    CDXInput input;
    input.Create(nullptr, nullptr);
    keys->down[kKeyEscape] = true;
    EXPECT_EQ(input.KeyState(kKeyEscape), ksUp);
    input.ReadDevices();
    EXPECT_EQ(input.KeyState(kKeyEscape), ksPressed);
    EXPECT_EQ(input.KeyState(kKeyEscape), ksPressed) << "asking twice is not a poll";
    // The table ends at code 255, so 256 is the first code past it; codes outside the range read
    // as up.
    for (int code : {-1, 256, 100000}) EXPECT_EQ(input.KeyState(code), ksUp);
}

TEST(InputTest, WithoutAScriptTheLiveKeysAreRead)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Window);
    CDXInput input;
    input.Create(nullptr, nullptr);
    ASSERT_EQ(input.ReadDevices(), 0);
    EXPECT_EQ(input.KeyState(kKeySpace), ksUp);
    // Reading before Create has to report failure as a negative value.
    CDXInput notCreated;
    EXPECT_LT(notCreated.ReadDevices(), 0);
}

TEST(TimerTest, CountsWholeMillisecondsOfTheVirtualClock)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    CDXHPC timer;
    timer.StartTimer();
    EXPECT_EQ(timer.ElapsedMs(), 0);
    // 19999 microseconds are 19.999 ms and read as 19; the single microsecond added below makes
    // 20000 and reads as 20.
    cdx::AdvanceVirtualTime(19999);
    EXPECT_EQ(timer.ElapsedMs(), 19) << "truncated, not rounded";
    cdx::AdvanceVirtualTime(1);
    EXPECT_EQ(timer.ElapsedMs(), 20);
}

TEST(TimerTest, RestartKeepsTheFractionOfAMillisecond)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    CDXHPC timer;
    timer.StartTimer();
    cdx::AdvanceVirtualTime(20750);
    // A restart that simply began at the current time would drop the 750 microseconds, and the
    // 19250 added below would then read as 19, not 20.
    timer.RestartTimer();
    EXPECT_EQ(timer.ElapsedMs(), 0);
    // 0.75 ms were carried over: 19.25 ms more make 20 whole ones.
    cdx::AdvanceVirtualTime(19249);
    EXPECT_EQ(timer.ElapsedMs(), 19);
    cdx::AdvanceVirtualTime(1);
    EXPECT_EQ(timer.ElapsedMs(), 20);
}

TEST(TimerTest, HeadlessMessageStepIsOneFrameOfTime)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    const int64_t before = cdx::NowMicros();
    EXPECT_TRUE(cdx::PumpEvents().empty());
    // One pump moves the virtual clock by 20000 microseconds, even with no event to deliver.
    EXPECT_EQ(cdx::NowMicros() - before, 20000);
    const auto realBefore = std::chrono::steady_clock::now();
    cdx::SleepMs(2000);
    cdx::WaitMicros(5'000'000);
    EXPECT_EQ(cdx::NowMicros() - before, 20000) << "waiting costs no virtual time";
    // The two waits ask for seven seconds together, so a bound of one second tells a skipped wait
    // from a real one even on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - realBefore, std::chrono::milliseconds(1000))
        << "nor real time";
}

TEST(TimerTest, RealClockMoves)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Window);
    const int64_t before = cdx::NowMicros();
    cdx::SleepMs(3);
    const int64_t slept = cdx::NowMicros() - before;
    EXPECT_GE(slept, 3000);
    EXPECT_LT(slept, 2000000);
    cdx::WaitMicros(2500);
    // Cutting the wait down to whole milliseconds could end it after 2000 microseconds, 500 short
    // of this bound.
    EXPECT_GE(cdx::NowMicros() - before, slept + 2500) << "a frame's wait sleeps its fraction too";
}

}  // namespace
