// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A main window built in this process, headless, with the generated art, for tests of
// its own routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/GameSession.h"
#include "game/uMainform.h"
#include "support/GameRun.h"

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        SessionSetup setup;
        setup.seed = 1234;
        session_ = std::make_unique<GameSession>(std::move(setup));
        ASSERT_TRUE(session_->Started()) << "start-up failed";
        Form().BackSurface = Form().Display->BackBuffer();
    }
    void TearDown() override
    {
        session_.reset();
        std::filesystem::current_path(previous_);
    }

    TForm1& Form() { return session_->Form(); }

    GameDir dir_;
    std::unique_ptr<GameSession> session_;
    std::filesystem::path previous_;
};
