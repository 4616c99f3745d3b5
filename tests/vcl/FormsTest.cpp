// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cdx/CDXScreen.h"
#include "cdx/ReportError.h"
#include "cdx/TestSupport.h"
#include "vcl/Forms.h"

namespace {

// Checks how a form, the application and ReportError() bring the program to its end. Close() first
// asks the form; if it agrees, a quit is posted, which sets Terminated only at the next
// ProcessMessages(), while StopNow() sets it at once. RecordingForm counts its calls and answers
// the query with allowClose. The fixture makes it the main form of an application that is the
// global one during the test, and ScriptClose() feeds in close requests from the system.
class RecordingForm : public TForm {
public:
    void FormActivate() override { ++activations; }
    void FormCloseQuery(bool& canClose) override
    {
        ++closeQueries;
        canClose = allowClose;
    }
    int activations = 0;
    int closeQueries = 0;
    bool allowClose = true;
};

// A headless application of its own, installed as the global one for the test.
class FormsTest : public testing::Test {
protected:
    // saved_ must take the old global before the body replaces it. The destructor puts it back, or
    // Application would point at a destroyed app_ after the test.
    FormsTest() : config_(cdx::DisplayMode::Headless), saved_(Application)
    {
        Application = &app_;
        app_.SetMainForm(&form_);
    }
    ~FormsTest() override { Application = saved_; }

    // The next message step hands on these events, as a script would.
    void ScriptClose(int times)
    {
        // The lambda keeps its own copy of `times` and counts it down across calls: with 1, the
        // first call gives one CloseRequested and later calls give an empty list.
        cdx::Config().scriptedEvents = [times]() mutable {
            std::vector<cdx::PlatformEvent> events;
            if (times-- > 0) events.push_back(cdx::PlatformEvent::CloseRequested);
            return events;
        };
    }

    // Declared first, so it is built before app_ and form_ and destroyed after them.
    cdxtest::ConfigGuard config_;
    TApplication* saved_;
    TApplication app_;
    RecordingForm form_;
};

TEST_F(FormsTest, RunActivatesTheMainForm)
{
    app_.Run();
    EXPECT_EQ(form_.activations, 1);
}

TEST_F(FormsTest, CloseAsksTheFormThenQuitsAtTheNextMessageStep)
{
    form_.Close();
    EXPECT_EQ(form_.closeQueries, 1);
    EXPECT_FALSE(app_.Terminated) << "the quit request waits for the message step";
    app_.ProcessMessages();
    EXPECT_TRUE(app_.Terminated);
    EXPECT_EQ(app_.ExitCode, 0);
}

TEST_F(FormsTest, AFormThatRefusesStaysOpen)
{
    form_.allowClose = false;
    form_.Close();
    app_.ProcessMessages();
    EXPECT_EQ(form_.closeQueries, 1);
    EXPECT_FALSE(app_.Terminated);
}

TEST_F(FormsTest, SystemCloseRunsTheCloseQueryAndEndsInTheSameStep)
{
    ScriptClose(1);
    app_.ProcessMessages();
    EXPECT_EQ(form_.closeQueries, 1);
    EXPECT_TRUE(app_.Terminated);
    app_.ProcessMessages();
    EXPECT_EQ(form_.closeQueries, 1) << "the script asked once";
}

TEST_F(FormsTest, TheHighestExitCodeWins)
{
    app_.PostQuit(1);
    // The lower code comes last, so simply keeping the latest one would leave 0.
    app_.PostQuit(0);
    EXPECT_EQ(app_.ExitCode, 1);
    app_.ProcessMessages();
    EXPECT_TRUE(app_.Terminated);
}

TEST_F(FormsTest, StopNowNeedsNoMessageStep)
{
    app_.StopNow();
    EXPECT_TRUE(app_.Terminated);
    EXPECT_EQ(app_.ExitCode, 0);
}

TEST_F(FormsTest, ReportErrorPrintsOneLineAndPostsAFailingQuit)
{
    CDXScreen screen;
    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    testing::internal::CaptureStderr();
    ReportError(&screen, "Could not load %s:\nline %d", "./art/korvald.bmp", 2);
    ReportError(nullptr, "The display mode could not be switched");
    const std::string err = testing::internal::GetCapturedStderr();
    // The line break inside the first message comes out as a space, which keeps one report on one
    // line.
    EXPECT_EQ(err,
              "korvald: Could not load ./art/korvald.bmp: line 2\n"
              "korvald: The display mode could not be switched\n");
    EXPECT_FALSE(app_.Terminated) << "ReportError returns; the quit comes at the message step";
    app_.ProcessMessages();
    EXPECT_TRUE(app_.Terminated);
    EXPECT_EQ(app_.ExitCode, 1);
}

TEST_F(FormsTest, ReportErrorCutsLongMessages)
{
    const std::string longText(5000, 'x');
    testing::internal::CaptureStderr();
    ReportError(nullptr, "%s", longText.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // The limit counts the message alone: 1023 of the 5000 characters stay, with the prefix and
    // the line end on top.
    EXPECT_EQ(err, "korvald: " + std::string(1023, 'x') + "\n");
}

TEST(FormsWithoutApplicationTest, CloseAndReportErrorNeedNoApplication)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    TApplication* saved = Application;
    Application = nullptr;
    RecordingForm form;
    form.Close();
    testing::internal::CaptureStderr();
    ReportError(nullptr, "no application yet");
    // Only ends the capture; the text does not matter here, just that the call returns with
    // Application null.
    testing::internal::GetCapturedStderr();
    Application = saved;
    EXPECT_EQ(form.closeQueries, 1);
}

}  // namespace
