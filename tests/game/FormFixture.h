#pragma once
// A main window built in this process, headless, with the generated art, for tests of
// its own routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cdx/Platform.h"
#include "sound/SoundSystem.h"
#include "support/GameRun.h"
#include "game/uMainform.h"

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        cdx::Config() = {};
        cdx::Config().mode = cdx::DisplayMode::Headless;
        sound::Configure(sound::Output::Silent);
        Application = &application_;
        form_ = std::make_unique<TForm1>(1234);
        application_.SetMainForm(form_.get());
        ASSERT_EQ(application_.ExitCode, 0) << "start-up failed";
        form_->BackSurface = form_->Display->BackBuffer();
    }
    void TearDown() override
    {
        application_.SetMainForm(nullptr);
        form_.reset();
        sound::Shutdown();
        cdx::ShutdownDisplay();
        Application = nullptr;
        std::filesystem::current_path(previous_);
    }

    TForm1& Form() { return *form_; }

    GameDir dir_;
    TApplication application_;
    std::unique_ptr<TForm1> form_;
    std::filesystem::path previous_;
};
