// Uploading the items' images: the callbacks, in order and on their
// threads; the file sent; retries of transport failures only; runs in the
// background; and what is refused before anything is sent.
#include "OrderFixture.h"
#include "form/FormDataEncoder.h"
#include "http/HttpRequest.h"
#include "lumetra/Platform.h"
#include "lumetra/Text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;
using testsvc::OrderTest;
using testsvc::ParseForm;
using testsvc::TempFile;

namespace {

std::string ErrorText() {
    return testsvc::SessionTest::errorText();
}
std::string Hex(HRESULT hr) {
    return Format("%08X", static_cast<unsigned>(hr));
}

Response Drop() {
    return testsvc::Dropped();
}

// The outer Status stays 0 whatever is passed; only the status of the single image varies.
// UploadAnswer("x", 3) therefore stands for a request that was answered properly but whose
// transfer was refused.
Response UploadAnswer(const std::string& imageId, int transferStatus = 0) {
    return Response::xml("<Upload><Status>0</Status><Images><Image><TransferStatus>" +
                         std::to_string(transferStatus) + "</TransferStatus><ImgId>" + imageId +
                         "</ImgId></Image></Images></Upload>");
}

// Records every callback with the thread it came on; answers as scripted.
class Recorder final : public Object<Recorder, ILumetraUploadProgressCB, ILumetraItemUploadCB> {
public:
    // One callback as a line of text, so that a test can compare a whole run with a list of
    // strings, and the thread it ran on.
    struct Event {
        std::string text;
        std::thread::id thread;
    };

    HRESULT beginResult = S_OK;
    // Compared with the count of finished items: 1 fails the report that follows the first item.
    // The default is a count that no run here reaches, so reports succeed unless a test says
    // otherwise.
    ULONG failProgressAt = ~0u;
    // Fails the reports made while the first item goes out.
    bool failWhileFirstGoesOut = false;
    std::map<int, HRESULT> preResults; // by item position, from 1
    std::map<int, std::string> alternates;
    bool throwInPre = false;

    HRESULT OnBeginUpload(ULONG count, std::uint64_t total, LONG_PTR lParam) override {
        record(Format("begin %u %llu %ld", count, static_cast<unsigned long long>(total),
                      static_cast<long>(lParam)));
        return beginResult;
    }
    HRESULT OnProgress(ULONG count, std::uint64_t uploaded, std::uint64_t total,
                       LONG_PTR) override {
        // Recorded before the result is chosen, so a report that is answered with a failure still
        // shows up in texts().
        record(Format("progress %u %llu %llu", count, static_cast<unsigned long long>(uploaded),
                      static_cast<unsigned long long>(total)));
        // The opening report has count 0 as well, but 0 bytes uploaded. The second condition lets
        // that one pass, so that only reports from within the first transfer fail.
        if (failWhileFirstGoesOut && count == 0 && uploaded > 0)
            return E_FAIL;
        return count == failProgressAt ? E_FAIL : S_OK;
    }
    HRESULT OnEndUpload(ULONG count, HRESULT hr, LONG_PTR) override {
        record(Format("end %u %s", count, Hex(hr).c_str()));
        // Taken only after record() has returned, because record() locks the same non-recursive
        // mutex. It also means that the "end" event is already stored when ended_ becomes true.
        std::lock_guard lock(mutex_);
        ended_ = true;
        endedSignal_.notify_all();
        return S_OK;
    }
    HRESULT OnPreItemUpload(ILumetraOrder* order, ILumetraItem* item, LONG_PTR lParam) override {
        // Counts the calls made on this recorder and is not reset between runs. Tests that choose
        // an answer by position therefore use a fresh recorder for each run.
        int position = ++items_;
        record(
            Format("pre %d %ld%s", position, static_cast<long>(lParam), order ? "" : " no-order"));
        // Thrown after the event is stored, so "pre 2" is in the list even though the callback
        // never returns a result.
        if (throwInPre && position == 2)
            throw std::runtime_error("callback fault");
        // Changes the item from inside the callback, which is the last moment before its file is
        // sent.
        if (alternates.count(position))
            item->put_AlternateImagePathName(alternates[position]);
        return preResults.count(position) ? preResults[position] : S_OK;
    }
    HRESULT OnPostItemUpload(ILumetraOrder*, ILumetraItem*, HRESULT hr, LONG_PTR) override {
        // Uses the position set by the latest OnPreItemUpload. This works because items go out one
        // after the other, each "post" coming before the next "pre".
        record(Format("post %d %s", items_.load(), Hex(hr).c_str()));
        return E_FAIL; // ignored
    }

    // Returns a copy made under the lock, so a test can walk through it while a background run is
    // still adding events.
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            out.push_back(e.text);
        return out;
    }
    // The predicate covers an end that came before the wait began. The result is false if the time
    // runs out first.
    bool waitForEnd(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return endedSignal_.wait_for(lock, timeout, [&] { return ended_; });
    }

private:
    void record(std::string text) {
        std::lock_guard lock(mutex_);
        // The id is read on the thread that makes the callback, which is what the thread checks of
        // the tests rest on.
        events_.push_back({std::move(text), std::this_thread::get_id()});
    }

    mutable std::mutex mutex_;
    std::condition_variable endedSignal_;
    bool ended_ = false;
    std::atomic<int> items_{0};
    std::vector<Event> events_;
};

// Sets up items with real files on a started order and scripts what the image server answers to
// "Upload.xup". The tests then compare three views of a run: the events of the recorder, the
// requests returned by uploads(), and the result, error text or boxes. The order has to be started
// before a run, and answers have to be set before the upload that should get them.
class UploadTest : public OrderTest {
protected:
    // Three started items of 1000, 2000 and 3000 bytes.
    void startThreeItems() {
        // The sizes differ so that each progress report can be told apart: after 0, 1, 2 and 3
        // items the sums are 0, 1000, 3000 and 6000.
        for (int i = 0; i < 3; ++i) {
            files_.push_back(std::make_unique<TempFile>(1000 * (i + 1)));
            items_.push_back(addItem(10, 1, files_.back()->path()));
        }
        startOrder();
    }

    // A started order whose first picture has `size` bytes, optionally
    // followed by a second of `nextSize`, sent to an image server that takes
    // the body in slowly.
    void startOnePoster(std::uint64_t size, std::uint64_t nextSize = 0) {
        // A size of 0 means no such item, so the default for nextSize leaves an order with one
        // picture.
        for (std::uint64_t bytes : {size, nextSize}) {
            if (bytes == 0)
                continue;
            files_.push_back(std::make_unique<TempFile>(bytes));
            items_.push_back(addItem(10, 1, files_.back()->path()));
        }
        startOrder();
        service_.answer("Upload.xup", UploadAnswer("poster"));
        // Installed after startOrder(), so the requests that create the order are not slowed. The
        // sink sleeps 1 ms for each piece of the body it is handed, which stretches a large
        // transfer long enough for reports to be made during it.
        service_.server().setHeadersHook([](const lumetra::lab::RecordedRequest&) {
            lumetra::lab::BodyPlan plan;
            plan.sink = [](std::string_view) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            return plan;
        });
    }

    void TearDown() override {
        // Clears the hook for every test, whether it set one or not, before the base class tears
        // down the rest.
        service_.server().setHeadersHook({});
        OrderTest::TearDown();
    }

    // The index counts from 0, while the positions in Recorder count from 1: serverName(2) belongs
    // to "pre 3".
    std::string serverName(int index) {
        std::string name;
        items_[index]->get_ServerImageName(&name);
        return name;
    }

    // Declared before the items, so it is destroyed after them, and the TempFile objects outlast
    // the items' references in this fixture.
    std::vector<std::unique_ptr<TempFile>> files_;
    std::vector<ComPtr<ILumetraItem>> items_;
    ComPtr<Recorder> recorder_ = MakeObject<Recorder>();
};

} // namespace

TEST_F(UploadTest, CallbacksComeInOrderOnTheThreadsOfTheRun) {
    startThreeItems();
    // Slow answers, so that the caller's thread waits and pumps.
    std::vector<Response> answers;
    for (const char* name : {"srv-1", "srv-2", "srv-3"}) {
        answers.push_back(UploadAnswer(name));
        answers.back().delay = std::chrono::milliseconds(60);
    }
    service_.answerInTurn("Upload.xup", answers);
    // Atomic because the handler might be called from another thread, which is the very thing the
    // test wants to detect.
    std::atomic<int> pumped{0};
    std::atomic<bool> pumpedElsewhere{false};
    const auto caller = std::this_thread::get_id();
    SetMessagePumpHandler([&] {
        ++pumped;
        if (std::this_thread::get_id() != caller)
            pumpedElsewhere = true;
    });

    LONG count = -1;
    ASSERT_EQ(order_->UploadImagesEx(&count, recorder_.Get(), recorder_.Get(), 0, 0, 4242), S_OK);
    // The handler refers to local variables of this test, so it is removed as soon as the run is
    // over.
    SetMessagePumpHandler({});
    EXPECT_EQ(count, 3);
    // The total is 1000 + 2000 + 3000 = 6000, and 4242 is the caller's parameter passed through.
    // Every "post" is answered with E_FAIL by the recorder, yet all three items go out, so that
    // result has no effect on the run.
    std::vector<std::string> expected = {
        "begin 3 6000 4242",    "progress 0 0 6000", "pre 1 4242",           "post 1 00000000",
        "progress 1 1000 6000", "pre 2 4242",        "post 2 00000000",      "progress 2 3000 6000",
        "pre 3 4242",           "post 3 00000000",   "progress 3 6000 6000", "end 3 00000000",
    };
    EXPECT_EQ(recorder_->texts(), expected);

    // Progress on the caller's thread; each item's callbacks on a thread of its own.
    auto events = recorder_->events();
    for (const auto& e : events) {
        bool itemEvent = e.text.starts_with("pre") || e.text.starts_with("post");
        // One comparison checks both directions: begin, progress and end must be on the caller's
        // thread, while "pre" and "post" must not be.
        EXPECT_EQ(e.thread == caller, !itemEvent) << e.text;
    }
    // Events 2 and 3 are "pre 1" and "post 1", so both callbacks of an item share one thread.
    EXPECT_EQ(events[2].thread, events[3].thread);
    EXPECT_GT(pumped.load(), 0);
    EXPECT_FALSE(pumpedElsewhere.load());

    EXPECT_EQ(serverName(0), "srv-1");
    EXPECT_EQ(serverName(2), "srv-3");

    auto sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    std::string clientId;
    ComPtr<ILumetraItemInternal> internal;
    items_[1].As(&internal);
    internal->GetClientImageId(&clientId);
    // The client id is a GUID in braces. substr(1, 36) takes the 36 characters between them, and
    // the braces are put back in their encoded forms %7B and %7D.
    std::string expectedTarget =
        "/img/cli+-+S3SS10N+1+-+-+-+-+yes+%7B" + clientId.substr(1, 36) + "%7D.xup";
    EXPECT_EQ(sent[1].target, expectedTarget);
    EXPECT_EQ(sent[1].method, "POST");
    auto parts = ParseForm(sent[1]);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, "file1");
    // Compared inside EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print the contents
    // of both files.
    EXPECT_TRUE(parts[0].second == files_[1]->contents());
    EXPECT_NE(sent[1].body.find("Content-Type: image/jpeg\r\n"), std::string::npos);
    EXPECT_FALSE(sent[1].header("Pragma"));
}

TEST_F(UploadTest, AnAlternateFileSetBeforeTheUploadIsWhatIsSent) {
    startThreeItems();
    TempFile prepared(700, "prepared");
    // Key 2 is the second item, which is files_[1] and sent[1]. The third item is checked too, to
    // show that the alternate does not carry over to the next one.
    recorder_->alternates[2] = prepared.path();
    ASSERT_EQ(order_->UploadImagesEx(nullptr, nullptr, recorder_.Get(), 0, 0, 0), S_OK);
    auto sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(ParseForm(sent[1]).at(0).second == prepared.contents());
    EXPECT_TRUE(ParseForm(sent[2]).at(0).second == files_[2]->contents());
    std::uint64_t original = 0, uploaded = 0;
    connection_->GetOriginalBytes(&original);
    connection_->GetUploadedBytes(&uploaded);
    // The two counters part ways here: the original bytes still count 2000 for the second item,
    // while the uploaded bytes count the 700 really sent, 4700 in all.
    EXPECT_EQ(original, 6000u);
    EXPECT_EQ(uploaded, 1000u + 700u + 3000u);
}

TEST_F(UploadTest, WhatTheItemCallbackAnswersBeforeAnItem) {
    // Each case answers only for the second item. When that ends the run, the first item has
    // already gone out, hence one upload and an end count of 1.
    struct Case {
        const char* name;
        HRESULT pre;
        bool throws;
        size_t uploads;
        std::string end;
    } cases[] = {
        {"not implemented counts as done", E_NOTIMPL, false, 3, "end 3 00000000"},
        {"a failure skips the item and ends the run", E_FAIL, false, 1, "end 1 80004005"},
        {"a fault counts as E_POINTER", S_OK, true, 1, "end 1 80004003"},
    };
    startThreeItems();
    for (const Case& c : cases) {
        // The request list grows from run to run, so it is emptied for uploads() to count this
        // case alone.
        service_.server().clearRequests();
        auto recorder = MakeObject<Recorder>();
        recorder->preResults[2] = c.pre;
        recorder->throwInPre = c.throws;
        // The call returns S_OK in all three cases. How the run itself went is told only by the
        // result given to OnEndUpload.
        ASSERT_EQ(order_->UploadImagesEx(nullptr, recorder.Get(), recorder.Get(), 0, 0, 0), S_OK)
            << c.name;
        EXPECT_EQ(uploads().size(), c.uploads) << c.name;
        auto texts = recorder->texts();
        EXPECT_EQ(texts.back(), c.end) << c.name;
        if (c.uploads == 1) {
            EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                    [](auto& t) { return t.starts_with("post 2"); }),
                      0)
                << "no upload, so nothing after it: " << c.name;
        }
    }
}

TEST_F(UploadTest, AFailingProgressCallbackAbortsTheRun) {
    startThreeItems();
    recorder_->failProgressAt = 1;
    ASSERT_EQ(order_->UploadImagesEx(nullptr, recorder_.Get(), nullptr, 0, 0, 0), S_OK);
    // The recorder answers E_FAIL, but the run ends with 80004004, which is E_ABORT: a refusal by
    // the progress callback counts as a cancellation, not as an error of the upload.
    EXPECT_EQ(recorder_->texts().back(), "end 1 80004004");
    EXPECT_EQ(uploads().size(), 1u);

    auto refusing = MakeObject<Recorder>();
    // A refused begin ends the run before the opening progress report, and no item callback is
    // made. OnEndUpload is still called, so begin and end always pair up here.
    refusing->beginResult = E_FAIL;
    service_.server().clearRequests();
    ASSERT_EQ(order_->UploadImagesEx(nullptr, refusing.Get(), refusing.Get(), 0, 0, 0), S_OK);
    EXPECT_EQ(refusing->texts(), (std::vector<std::string>{"begin 3 6000 0", "end 0 80004004"}));
    EXPECT_TRUE(uploads().empty());

    // Refusing the opening report, with nothing uploaded yet, stops the run before the first
    // request.
    auto atZero = MakeObject<Recorder>();
    atZero->failProgressAt = 0;
    ASSERT_EQ(order_->UploadImagesEx(nullptr, atZero.Get(), nullptr, 0, 0, 0), S_OK);
    EXPECT_EQ(atZero->texts(),
              (std::vector<std::string>{"begin 3 6000 0", "progress 0 0 6000", "end 0 80004004"}));
    EXPECT_TRUE(uploads().empty());
}

TEST_F(UploadTest, OnlyTransportFailuresAreTriedAgain) {
    files_.push_back(std::make_unique<TempFile>(5000));
    items_.push_back(addItem(10, 1, files_.back()->path()));
    startOrder();
    // The number of requests is one first attempt plus the retries used: two drops with two
    // retries give 3, and with one retry 2. Asking for 1000 retries gives 256 + 1 = 257.
    struct Case {
        const char* name;
        std::vector<Response> answers;
        LONG retries;
        LONG seconds;
        size_t requests;
        HRESULT result;
    } cases[] = {
        {"two dropped connections, two retries",
         {Drop(), Drop(), UploadAnswer("ok")},
         2,
         0,
         3,
         S_OK},
        {"two dropped connections, one retry",
         {Drop(), Drop(), UploadAnswer("ok")},
         1,
         0,
         2,
         NET_E_CONNECTION_ABORTED},
        {"an HTTP error is an answer",
         {Response::text(500, "Broken"), UploadAnswer("ok")},
         5,
         0,
         1,
         E_FAIL},
        {"a refused transfer is an answer",
         {UploadAnswer("x", 3), UploadAnswer("ok")},
         5,
         0,
         1,
         E_FAIL},
        {"retries are limited to 256, pauses to none below 0",
         {Drop()},
         1000,
         -5,
         257,
         NET_E_CONNECTION_ABORTED},
    };
    for (const Case& c : cases) {
        // The last answer in the list repeats once the others are used up, so the single Drop() in
        // the last case serves all 257 requests.
        service_.answerInTurn("Upload.xup", c.answers);
        service_.server().clearRequests();
        auto recorder = MakeObject<Recorder>();
        ASSERT_EQ(order_->UploadImagesEx(nullptr, recorder.Get(), nullptr, c.retries, c.seconds, 0),
                  S_OK);
        EXPECT_EQ(uploads().size(), c.requests) << c.name;
        // There is one item, so the end count is 1 when it went out and 0 otherwise.
        EXPECT_EQ(recorder->texts().back(),
                  Format("end %d %s", Succeeded(c.result) ? 1 : 0, Hex(c.result).c_str()))
            << c.name;
    }
    // The newest box is that of the refused transfer although a case of dropped connections ran
    // after it. Lost connections give no box, so back() still finds the one with status 3.
    ASSERT_FALSE(service_.boxes().empty());
    EXPECT_NE(service_.boxes().back().find("CLumetraConnection::UploadItemImageExWorker("),
              std::string::npos);
    EXPECT_NE(service_.boxes().back().find(
                  "The Image Server returned an error result. Transfer status = 3"),
              std::string::npos);
}

TEST_F(UploadTest, UploadImagesTriesEachItemThreeTimesMore) {
    startThreeItems();
    // The first item takes three drops and a success, 4 requests. The other two get the repeated
    // "ok" with one request each, 6 in all.
    service_.answerInTurn("Upload.xup", {Drop(), Drop(), Drop(), UploadAnswer("ok")});
    LONG count = -1;
    ASSERT_EQ(order_->UploadImages(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(uploads().size(), 6u);

    service_.answerInTurn("Upload.xup", {Drop()});
    // Unlike UploadImagesEx, this call returns the error of the run itself. The count is set to 0,
    // so the 3 of the earlier run does not linger.
    EXPECT_EQ(order_->UploadImages(&count), NET_E_CONNECTION_ABORTED);
    EXPECT_EQ(count, 0);
}

TEST_F(UploadTest, ABackgroundRunIsFollowedThroughItsStatus) {
    startThreeItems();
    // With neither a callback nor a status pointer the caller could not learn how the run went,
    // and the call is refused.
    EXPECT_EQ(order_->UploadImagesAsync(nullptr, nullptr, nullptr, 0, 0, 0, nullptr), E_INVALIDARG);
    // Three items at 150 ms each keep the run going for at least 450 ms, which leaves time for the
    // checks made while it is pending.
    service_.answer("Upload.xup", [] {
        Response r = UploadAnswer("late");
        r.delay = std::chrono::milliseconds(150);
        return r;
    }());

    LONG count = 0;
    ComPtr<ILumetraUploadStatus> status;
    ASSERT_EQ(order_->UploadImagesAsync(&count, nullptr, nullptr, 0, 0, 0, status.GetAddressOf()),
              S_OK);
    ASSERT_TRUE(status);
    // Three is reported straight away, before any answer can have arrived, so for a background run
    // this is the number of items to send and not of those done.
    EXPECT_EQ(count, 3);
    // Starts as the opposite of the expected value, to prove that get_Status writes it.
    LUMETRA_UPLOADSTATUS value = LUMETRAUPLOADSTATUS_DONE;
    EXPECT_EQ(status->get_Status(&value), S_OK);
    EXPECT_EQ(value, LUMETRAUPLOADSTATUS_PENDING);
    auto before = std::chrono::steady_clock::now();
    // A timeout of 0 only looks. The result is S_OK although the run goes on, so callers have to
    // read the value to know whether it is finished.
    EXPECT_EQ(status->Wait(0, &value), S_OK);
    EXPECT_EQ(value, LUMETRAUPLOADSTATUS_PENDING);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(status->Wait(0, nullptr), E_INVALIDARG);

    // One run at a time, whichever way it is asked for.
    EXPECT_EQ(order_->UploadImages(&count), E_UNEXPECTED);
    EXPECT_EQ(ErrorText(),
              "An upload is already in progress. Only one uploed per connection is allowed at any "
              "given time.");
    EXPECT_EQ(order_->UploadImagesEx(&count, nullptr, nullptr, 0, 0, 0), E_UNEXPECTED);
    ComPtr<ILumetraUploadStatus> second;
    EXPECT_EQ(order_->UploadImagesAsync(&count, nullptr, nullptr, 0, 0, 0, second.GetAddressOf()),
              E_UNEXPECTED);
    EXPECT_EQ(ErrorText(),
              "An upload is already in progress. Only one uploed per connection is allowed at any "
              "given time.");

    EXPECT_EQ(status->Wait(10000, &value), S_OK);
    EXPECT_EQ(value, LUMETRAUPLOADSTATUS_DONE);
    EXPECT_EQ(serverName(2), "late");
    // Three requests for three items: the calls refused above sent nothing.
    EXPECT_EQ(uploads().size(), 3u);

    // Done: the next run may start, and its progress comes on its own thread.
    const auto caller = std::this_thread::get_id();
    // No status pointer this time; the callbacks are enough to follow the run.
    ASSERT_EQ(
        order_->UploadImagesAsync(nullptr, recorder_.Get(), recorder_.Get(), 0, 0, 0, nullptr),
        S_OK);
    ASSERT_TRUE(recorder_->waitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(status->Wait(-1, &value), S_OK);
    auto events = recorder_->events();
    ASSERT_FALSE(events.empty());
    // The begin event gives the thread of the run. The other progress events must share it, the
    // item events must be elsewhere, and none may be on the caller's thread.
    const auto loop = events.front().thread;
    EXPECT_NE(loop, caller);
    for (const auto& e : events) {
        bool itemEvent = e.text.starts_with("pre") || e.text.starts_with("post");
        EXPECT_EQ(e.thread == loop, !itemEvent) << e.text;
        EXPECT_NE(e.thread, caller) << e.text;
    }
    EXPECT_EQ(events.back().text, "end 3 00000000");
}

TEST_F(UploadTest, ReleasingTheOrderEndsItsBackgroundRun) {
    startThreeItems();
    Response silent;
    // The request is taken in but never answered, so only the release of the order can end this
    // run within the time allowed.
    silent.neverAnswer = true;
    service_.answer("Upload.xup", silent);
    ASSERT_EQ(
        order_->UploadImagesAsync(nullptr, recorder_.Get(), recorder_.Get(), 0, 0, 0, nullptr),
        S_OK);
    ASSERT_TRUE(service_.server().waitForRequests(service_.server().requestCount() + 1,
                                                  std::chrono::seconds(10)));
    auto start = std::chrono::steady_clock::now();
    order_ = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The item's file is still handed back, and the run's end is reported.
    EXPECT_EQ(recorder_->texts(),
              (std::vector<std::string>{"begin 3 6000 0", "progress 0 0 6000", "pre 1 0",
                                        "post 1 80004004", "end 0 80004004"}));
}

TEST_F(UploadTest, AMissingFileEndsTheRunButNotTheCall) {
    startThreeItems();
    // Removed after the order has started, so the loss is noticed only when the upload wants to
    // read the file.
    std::filesystem::remove(files_[0]->path());
    LONG count = -1;
    ASSERT_EQ(order_->UploadImagesEx(&count, recorder_.Get(), nullptr, 3, 0, 0), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(recorder_->texts().back(), "end 0 80070057");
    // A single box despite the 3 retries allowed: a missing file is not a transport failure and is
    // not tried again.
    ASSERT_EQ(service_.boxes().size(), 1u);
    EXPECT_NE(service_.boxes()[0].find("The image path name is invalid"), std::string::npos);

    // A prepared file that is gone fails although the original is there.
    TempFile prepared(10);
    items_[1]->put_AlternateImagePathName(prepared.path());
    std::filesystem::remove(prepared.path());
    // Called on the connection directly, without a run around it, so the error comes back as the
    // result of the call.
    EXPECT_EQ(
        ComPtr<ILumetraConnectionInternal>(connection_.Get())->UploadItemImage(items_[1].Get()),
        E_INVALIDARG);
    EXPECT_NE(service_.boxes().back().find("The alternate image path name is invalid"),
              std::string::npos);
    EXPECT_TRUE(uploads().empty());
}

TEST_F(UploadTest, AFileTooLargeForTheLengthFieldIsRefusedBeforeSending) {
    // 3,000,000,000 lies above the largest signed 32-bit value, 2,147,483,647, but below the
    // unsigned one, 4,294,967,295. A check against the unsigned range alone would let this file
    // through.
    TempFile huge(3000000000ull, "huge");
    items_.push_back(addItem(10, 1, huge.path()));
    startOrder();
    EXPECT_EQ(order_->UploadImages(nullptr), E_FORMDATA_TOO_LARGE);
    ASSERT_EQ(service_.boxes().size(), 1u);
    EXPECT_NE(
        service_.boxes()[0].find("The image file is too large to be sent to the Image Server"),
        std::string::npos);
    EXPECT_TRUE(uploads().empty());
}

TEST_F(UploadTest, RunsNeedAStartedOrderWithItems) {
    // The order is tested in three states that all give E_UNEXPECTED: without a connection, not
    // yet started, and started but emptied. Only the error text tells them apart.
    auto fresh = MakeObject<CLumetraOrder>();
    EXPECT_EQ(fresh->UploadImages(nullptr), E_UNEXPECTED);
    EXPECT_EQ(ErrorText(), "You must set a Connection before attempting this operation.");

    files_.push_back(std::make_unique<TempFile>(100));
    items_.push_back(addItem(10, 1, files_.back()->path()));
    auto recorder = MakeObject<Recorder>();
    LONG count = -1;
    EXPECT_EQ(order_->UploadImagesEx(&count, recorder.Get(), nullptr, 0, 0, 0), E_UNEXPECTED);
    EXPECT_EQ(ErrorText(), "The Order needs to be created in ZORV Server to get an ID.");
    EXPECT_EQ(order_->UploadImagesAsync(&count, recorder.Get(), nullptr, 0, 0, 0, nullptr),
              E_UNEXPECTED);
    // Refused calls leave the count as the caller set it, in contrast to a run that fails, which
    // writes 0.
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(recorder->texts().empty()) << "no callback before the checks pass";

    startOrder();
    ASSERT_EQ(order_->Clear(), S_OK);
    EXPECT_EQ(order_->UploadImages(&count), E_UNEXPECTED);
    EXPECT_EQ(
        ErrorText(),
        "The order has no item(s). Add one or more Item(s) before attempting this operation.");
    EXPECT_TRUE(uploads().empty());
}

TEST_F(UploadTest, ReportsOfAnUploadNameTheImageServerButNotTheSession) {
    files_.push_back(std::make_unique<TempFile>(500));
    items_.push_back(addItem(10, 1, files_.back()->path()));
    startOrder();
    struct Case {
        const char* name;
        Response answer;
        bool boxed; // error box and log line as well as the error information
    } cases[] = {
        {"an HTTP error", Response::text(500, "Broken"), true},
        {"an answer that is not XML", Response::xml("<Upload><Status>"), true},
        {"no answer at all", Drop(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.answer("Upload.xup", c.answer);
        size_t boxesBefore = service_.boxes().size();
        // Clears what the previous case left behind, so the text read below must come from this
        // upload.
        ClearErrorInfo();
        EXPECT_TRUE(Failed(order_->UploadImages(nullptr)));
        std::string info = ErrorText();
        // The session id is part of the address an upload is sent to, as in the target checked in
        // the first test. Messages quote that address, so they must keep the server and the .xup
        // name but leave the id out.
        EXPECT_EQ(info.find("S3SS10N"), std::string::npos) << info;
        EXPECT_NE(info.find(service_.server().hostPort() + "/img/"), std::string::npos) << info;
        EXPECT_NE(info.find(".xup"), std::string::npos) << info;
        // Boxes add up over the cases, so the growth is compared and not the total.
        EXPECT_EQ(service_.boxes().size(), boxesBefore + (c.boxed ? 1 : 0));
    }
    for (const std::string& box : service_.boxes())
        EXPECT_EQ(box.find("S3SS10N"), std::string::npos) << box;
    EXPECT_EQ(service_.logText().find("S3SS10N"), std::string::npos);
}

TEST_F(UploadTest, AnAnswerThatArrivedIsNotSentAgainEvenWhenItIsBroken) {
    files_.push_back(std::make_unique<TempFile>(500));
    items_.push_back(addItem(10, 1, files_.back()->path()));
    startOrder();
    Response cutOff = UploadAnswer("cut");
    // Promises 500 bytes of body but closes after 120 bytes counted from the head. The client has
    // seen the start of an answer, so the server may have stored the image already and sending it
    // again could duplicate it.
    cutOff.headers.push_back({"Content-Length", "500"});
    cutOff.dropAfterBytes = 120; // the head and a part of the body
    Response oversized = Response::xml(std::string(1 << 20, ' '));
    // One MiB more than the whole MiB in the limit, so the body exceeds the limit whatever its
    // value: 8 MiB, for example, would give 9 repeats.
    oversized.bodyRepeat = (HttpRequest::kMaxResponseBytes >> 20) + 1;
    struct Case {
        const char* name;
        Response answer;
        size_t requests;
    } cases[] = {
        {"a cut-off answer", cutOff, 1},
        {"an oversized answer", oversized, 1},
        {"no answer is a transport failure", Drop(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.answer("Upload.xup", c.answer);
        service_.server().clearRequests();
        // Two retries are allowed each time. Only the case without any answer uses them, 1 + 2 = 3
        // requests; the broken answers stop after the first.
        EXPECT_TRUE(Failed(connection_->UploadItemImageEx(items_[0].Get(), 2, 0)));
        EXPECT_EQ(uploads().size(), c.requests);
    }
}

TEST_F(UploadTest, AnUploadHasNoDeadlineButADripIsAbandoned) {
    files_.push_back(std::make_unique<TempFile>(500));
    items_.push_back(addItem(10, 1, files_.back()->path()));
    startOrder();
    testsvc::ScopedNetTimeouts timeouts({5, 2, 1024, 1});

    Response late = UploadAnswer("late");
    late.delay = std::chrono::milliseconds(1500); // beyond a script request's deadline
    service_.answer("Upload.xup", late);
    EXPECT_EQ(connection_->UploadItemImageEx(items_[0].Get(), 0, 0), S_OK);
    EXPECT_EQ(serverName(0), "late");

    Response drip = UploadAnswer("drip");
    // The answer does begin and keeps moving, but far too slowly. Silence before an answer is
    // waited out, as above, while this ends in NET_E_TIMEOUT; with no retries allowed, the result
    // comes from a single attempt.
    drip.dripInterval = std::chrono::milliseconds(500);
    service_.answer("Upload.xup", drip);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection_->UploadItemImageEx(items_[0].Get(), 0, 0), NET_E_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(UploadTest, CancelEndsATransferOrAPauseAndTheNextRunGoesThrough) {
    startThreeItems();
    Response silent;
    silent.neverAnswer = true;
    // Neither case would end soon by itself: the first is never answered, and the second would
    // pause for an hour before its retry. The 3 second limit below can only be met if the cancel
    // interrupts the wait.
    struct Case {
        const char* name;
        Response answer;
        LONG retries;
        LONG seconds;
    } cases[] = {
        {"a transfer under way", silent, 0, 0},
        {"the pause before a retry", Drop(), 5, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.answer("Upload.xup", c.answer);
        service_.server().clearRequests();
        auto recorder = MakeObject<Recorder>();
        ComPtr<ILumetraUploadStatus> status;
        ASSERT_EQ(order_->UploadImagesAsync(nullptr, recorder.Get(), recorder.Get(), c.retries,
                                            c.seconds, 0, status.GetAddressOf()),
                  S_OK);
        // Makes sure that the upload has reached the server, so the cancel meets a run under way
        // and not one still starting.
        ASSERT_TRUE(service_.server().waitForRequests(1, std::chrono::seconds(10)));
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(order_->CancelUpload(), S_OK);
        LUMETRA_UPLOADSTATUS value = LUMETRAUPLOADSTATUS_PENDING;
        EXPECT_EQ(status->Wait(10000, &value), S_OK);
        EXPECT_EQ(value, LUMETRAUPLOADSTATUS_DONE);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        // The dropped connection had an error of its own, but the cancel decides the result:
        // E_ABORT in both cases.
        EXPECT_EQ(recorder->texts().back(), "end 0 80004004");
        // One request also shows that no retry follows the cancel.
        EXPECT_EQ(uploads().size(), 1u);
    }

    // A cancel belongs to its run.
    service_.answer("Upload.xup", UploadAnswer("again"));
    // Uses the same order and connection, so a cancel still in force from the runs above would end
    // this one early.
    ASSERT_EQ(order_->UploadImagesEx(nullptr, recorder_.Get(), nullptr, 0, 0, 0), S_OK);
    EXPECT_EQ(recorder_->texts().back(), "end 3 00000000");
    EXPECT_EQ(order_->CancelUpload(), S_OK) << "nothing to cancel";
}

namespace {

// Keeps the order it is called with from the first item on, and lets go of
// it after the item: the last reference then ends on the item's thread.
class OrderKeeper final
    : public Object<OrderKeeper, ILumetraUploadProgressCB, ILumetraItemUploadCB> {
public:
    HRESULT OnBeginUpload(ULONG, std::uint64_t, LONG_PTR) override { return S_OK; }
    HRESULT OnProgress(ULONG, std::uint64_t, std::uint64_t, LONG_PTR) override { return S_OK; }
    HRESULT OnEndUpload(ULONG, HRESULT hr, LONG_PTR) override {
        std::lock_guard lock(mutex_);
        end_ = hr;
        ended_.notify_all();
        return S_OK;
    }
    HRESULT OnPreItemUpload(ILumetraOrder* order, ILumetraItem*, LONG_PTR) override {
        // Assigning the raw pointer takes a reference of its own, which keeps the order alive
        // after the test lets go of it.
        kept_ = order;
        return S_OK;
    }
    HRESULT OnPostItemUpload(ILumetraOrder*, ILumetraItem*, HRESULT, LONG_PTR) override {
        kept_ = nullptr;
        return S_OK;
    }
    // Gives no value if the end does not come within ten seconds, so a run that hangs differs from
    // one that ended with any result, S_OK included.
    std::optional<HRESULT> waitForEnd() {
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, std::chrono::seconds(10), [&] { return end_.has_value(); });
        return end_;
    }

private:
    ComPtr<ILumetraOrder> kept_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<HRESULT> end_;
};

} // namespace

TEST_F(UploadTest, AnItemCallbackMayHoldTheLastReference) {
    startThreeItems();
    Response silent;
    silent.neverAnswer = true;
    service_.answer("Upload.xup", silent);
    auto keeper = MakeObject<OrderKeeper>();
    ASSERT_EQ(order_->UploadImagesAsync(nullptr, keeper.Get(), keeper.Get(), 0, 0, 0, nullptr),
              S_OK);
    ASSERT_TRUE(service_.server().waitForRequests(service_.server().requestCount() + 1,
                                                  std::chrono::seconds(10)));
    // The cancel ends the silent transfer, which leads to OnPostItemUpload. With the test's own
    // reference given up next, the keeper's may be the last, and the order is then released from
    // within its own run. The end must be reported all the same.
    order_->CancelUpload();
    order_ = nullptr;
    EXPECT_EQ(keeper->waitForEnd(), std::optional<HRESULT>(E_ABORT));
}

TEST_F(UploadTest, OnePictureReportsItsShareWhileItGoesOut) {
    // 24 MiB, or 25,165,824 bytes: enough pieces for the slow server to keep the transfer going
    // while reports are made.
    constexpr std::uint64_t kSize = 24u << 20;
    startOnePoster(kSize);
    ASSERT_EQ(order_->UploadImagesEx(nullptr, recorder_.Get(), nullptr, 0, 0, 0), S_OK);

    const std::string total = std::to_string(kSize);
    std::vector<unsigned long long> shares;
    for (const std::string& text : recorder_->texts()) {
        unsigned long long sent = 0;
        // Picks the reports made during the transfer. "progress 0 8192 25165824" yields 8192; the
        // opening report is dropped for its 0 bytes, and the closing one does not match because
        // its count is 1.
        if (std::sscanf(text.c_str(), "progress 0 %llu", &sent) == 1 && sent > 0)
            shares.push_back(sent);
    }
    EXPECT_FALSE(shares.empty()) << "no report while the picture went out";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // The full size is reported only with the count at 1, once the item is done. A share equal to
    // the total while the count is 0 would announce the end too early.
    for (unsigned long long sent : shares)
        EXPECT_LT(sent, kSize);
    const auto texts = recorder_->texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "progress 1 " + total + " " + total);
    EXPECT_EQ(texts.back(), "end 1 00000000");
}

TEST_F(UploadTest, AFailingReportWhileAPictureGoesOutStopsTheRunAfterIt) {
    // The second picture is there to show that the run stops: without the failure it would be sent
    // as well.
    startOnePoster(24u << 20, 1000);
    recorder_->failWhileFirstGoesOut = true;
    ASSERT_EQ(order_->UploadImagesEx(nullptr, recorder_.Get(), nullptr, 0, 0, 0), S_OK);
    // The picture under way is finished and counted, hence 1 and not 0; the E_ABORT takes effect
    // before the next item.
    EXPECT_EQ(recorder_->texts().back(), "end 1 80004004");
    EXPECT_EQ(uploads().size(), 1u);
}
