#include "app/GameSession.h"

#include "game/uMainform.h"

GameSession::GameSession(SessionSetup setup)
{
    cdx::Config() = std::move(setup.platform);
    sound::Configure(setup.sound, setup.audioOut);
    Application = &application_;
    form_ = std::make_unique<TForm1>(setup.seed);
    form_->Observer = setup.observer;
    application_.SetMainForm(form_.get());
}

GameSession::~GameSession()
{
    application_.SetMainForm(nullptr);
    form_.reset();
    sound::Shutdown();
    cdx::ShutdownDisplay();
    cdx::Config() = {};
    Application = nullptr;
}
