// The offline session: the virtual clock, the frame sink, the scripted key and the event log.
#include "platform/offline/session.h"

#include <mutex>
#include <stdexcept>

namespace offline::detail {

// The one live session. Objects made inside it keep their own reference, so a session
// that ends before them leaves them a frozen clock rather than a dangling one.
std::mutex currentMutex;
std::shared_ptr<SessionState> currentState;

std::shared_ptr<SessionState> current()
{
    std::lock_guard<std::mutex> lock(currentMutex);
    return currentState;
}

bool logging()
{
    std::lock_guard<std::mutex> lock(currentMutex);
    return currentState && currentState->options.recordEvents;
}

void logEvent(const std::string &event)
{
    if (auto state = current())
        state->log(event);
}

void SessionState::advance()
{
    ++ticks;
    if (music)
        music->clockAdvanced();
}

void SessionState::present(const std::uint32_t *pixels, int width, int height)
{
    const std::int64_t index = presents++;
    advance();
    if (options.onPresent)
        options.onPresent(pixels, width, height, index, now());
    if (options.keyAfterPresents >= 0 && presents >= options.keyAfterPresents)
        keyLatched = true;
}

void SessionState::timerRead()
{
    // A waiting loop reads the timer without presenting: move the clock on for it.
    if (presents == presentsAtLastRead)
        advance();
    presentsAtLastRead = presents;
}

} // namespace offline::detail

namespace offline {

Session::Session(Options options)
{
    state_ = std::make_shared<detail::SessionState>(std::move(options));
    if (state_->options.keyAfterPresents == 0)
        state_->keyLatched = true;
    std::lock_guard<std::mutex> lock(detail::currentMutex);
    if (detail::currentState)
        throw std::logic_error("an offline session is already live");
    detail::currentState = state_;
}

Session::~Session()
{
    std::lock_guard<std::mutex> lock(detail::currentMutex);
    detail::currentState.reset();
}

double Session::now() const { return state_->now(); }

std::int64_t Session::presents() const { return state_->presents; }

void Session::pressKey() { state_->keyLatched = true; }

void Session::strike(int instrument)
{
    if (state_->music)
        state_->music->strike(instrument);
}

MusicProgress Session::music() const { return state_->musicProgress; }

const std::vector<std::string> &Session::events() const { return state_->events; }

const Options &Session::options() const { return state_->options; }

} // namespace offline
