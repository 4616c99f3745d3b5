// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "net/CurlScoreServer.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "net/PlayerKeyFile.h"
#include "net/ScoreMessages.h"

namespace net {
namespace {

using namespace std::chrono_literals;

// A ticket is waited for at start-up, before the first frame: about a second, then the
// game starts with a seed of its own.
constexpr long kTicketMs = 1000;
// A submission is played again by the server before it answers (an hour of play takes
// it some seconds, a busy server longer); it never holds up a frame.
constexpr long kSubmitConnectMs = 5000;
constexpr long kSubmitMs = 60000;
// More than any answer of the server needs.
constexpr size_t kAnswerCap = 64 * 1024;
// How often a transfer looks whether it is given up.
constexpr int kPollMs = 50;

struct HttpReply {
    long status = 0;
    std::string body;
    std::string error;  // set when no whole answer came
};

struct Limits {
    long connectMs;
    long totalMs;
};

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    auto& body = *static_cast<std::string*>(target);
    const size_t bytes = size * count;
    // Returning less than was given ends the transfer: the answer is over its cap.
    if (body.size() + bytes > kAnswerCap) return 0;
    body.append(data, bytes);
    return bytes;
}

// POSTs `body` as JSON (or GETs, without one) and waits for the answer, the limits'
// time at most, or until `abandon` is set.
HttpReply Exchange(const std::string& url, const std::string* body, Limits limits,
                   const std::atomic<bool>& abandon)
{
    HttpReply reply;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (easy == nullptr || multi == nullptr) {
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (multi != nullptr) curl_multi_cleanup(multi);
        reply.error = "the HTTP client could not start";
        return reply;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    // No "100 Continue" round before a large body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "korvald");
    if (body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kAnswerCap));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_multi_add_handle(multi, easy);

    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            reply.error = "the HTTP client failed";
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done) break;
        if (abandon) {
            reply.error = "given up at exit";
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    if (done && result != CURLE_OK) {
        reply.error = errorText[0] != '\0' ? OneLine(errorText) : curl_easy_strerror(result);
    } else if (done) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return reply;
}

HttpReply PostJson(const std::string& url, const std::string& body, Limits limits,
                   const std::atomic<bool>& abandon)
{
    return Exchange(url, &body, limits, abandon);
}

class CurlScoreServer : public ScoreServer {
public:
    CurlScoreServer(std::string url, std::string keyPath)
        : base_(std::move(url)), keyPath_(std::move(keyPath))
    {
        while (base_.ends_with('/')) base_.pop_back();
    }

    ~CurlScoreServer() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        abandon_ = true;
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    std::optional<ScoreTicket> TakeTicket(const TicketRequest& request, std::string& error,
                                          std::string& reason) override
    {
        // The key is read (or made) only now: a run that plays for no server leaves none.
        const PlayerKeyLoad key = LoadOrCreatePlayerKey(keyPath_);
        if (!key.seed) {
            error = key.error;
            return std::nullopt;
        }
        const PlayerPublicKey publicKey = PublicKeyOf(*key.seed);
        const std::atomic<bool> never{false};
        const HttpReply reply = PostJson(base_ + "/api/tickets", TicketBody(publicKey, request),
                                         {kTicketMs, kTicketMs}, never);
        if (!reply.error.empty()) {
            error = reply.error;
            return std::nullopt;
        }
        auto ticket = ReadTicketAnswer(reply.status, reply.body, error, reason);
        if (ticket) {
            ticket_ = ticket->id;
            seed_ = *key.seed;
            ticket->keyFingerprint = KeyFingerprint(publicKey);
            ticket->newKey = key.created;
        }
        return ticket;
    }

    std::optional<uint32_t> TodaysSeed(std::string& error) override
    {
        const std::atomic<bool> never{false};
        const HttpReply reply =
            Exchange(base_ + "/api/daily", nullptr, {kTicketMs, kTicketMs}, never);
        if (!reply.error.empty()) {
            error = reply.error;
            return std::nullopt;
        }
        return ReadDailyAnswer(reply.status, reply.body, error);
    }

    void Submit(ScoreSubmission submission) override
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(submission));
            // A game that could not be sent goes again first, now that the run has more.
            parked_ = false;
            if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        }
        changed_.notify_all();
    }

    std::vector<ScoreAnswer> TakeAnswers() override
    {
        std::lock_guard lock(mutex_);
        return std::exchange(answers_, {});
    }

    bool WaitForAnswers(std::chrono::milliseconds limit) override
    {
        std::unique_lock lock(mutex_);
        // A game that could not be sent has one more go: no next game will bring it.
        if (parked_) {
            parked_ = false;
            changed_.notify_all();
        }
        changed_.wait_for(lock, limit, [this] { return !sending_ && (queue_.empty() || parked_); });
        return !sending_ && queue_.empty();
    }

private:
    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !parked_); });
            if (stopping_) return;
            const ScoreSubmission submission = queue_.front();
            sending_ = true;
            lock.unlock();
            const HttpReply reply =
                PostJson(base_ + "/api/scores", SubmissionBody(ticket_, submission, seed_),
                         {kSubmitConnectMs, kSubmitMs}, abandon_);
            ScoreAnswer answer;
            if (reply.error.empty()) {
                answer = ReadSubmissionAnswer(reply.status, reply.body, submission);
            } else {
                answer.game = submission.game;
                answer.score = submission.score;
                answer.message = reply.error;
            }
            lock.lock();
            sending_ = false;
            if (WorthRetrying(reply.status, answer)) {
                // The server counts a run's games in the order they are listed: what
                // comes after this game waits behind it.
                parked_ = true;
                for (const ScoreSubmission& waiting : queue_) {
                    ScoreAnswer notSent = answer;
                    notSent.game = waiting.game;
                    notSent.score = waiting.score;
                    notSent.sentAgain = true;
                    answers_.push_back(std::move(notSent));
                }
            } else {
                queue_.pop_front();
                answers_.push_back(std::move(answer));
            }
            changed_.notify_all();
        }
    }

    std::string base_;
    std::string keyPath_;
    std::string ticket_;  // set before the worker starts, then only read
    PlayerSeed seed_{};   // the same

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ScoreSubmission> queue_;  // in order; the first is under way or parked
    bool sending_ = false;
    bool parked_ = false;  // the first could not be sent: it waits for the next game
    bool stopping_ = false;
    std::vector<ScoreAnswer> answers_;
    std::atomic<bool> abandon_{false};
    std::thread worker_;  // last: it stops before the rest goes
};

}  // namespace

std::unique_ptr<ScoreServer> OpenCurlScoreServer(const std::string& url, const std::string& keyPath)
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) return nullptr;
    return std::make_unique<CurlScoreServer>(url, keyPath);
}

}  // namespace net
