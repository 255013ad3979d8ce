// Upload speed and memory of the object model's image upload against
// `curl -F`, on one large file sent to a loopback server that discards the
// body.
//
//   upload_bench [--file PATH] [--size-mib N] [Google Benchmark flags]
//
// The server runs in this process; each upload runs as a program of its own
// so that its peak resident memory is its alone: this program re-run with
// --run-once (connection, login, order, Start, UploadImages, all through the
// module as the client program uses it) and `curl -F file1=@PATH`. Both are
// timed alike, by the server: from the arrival of the request's headers to
// the last body byte. The file is written once (1 GiB by default) unless
// --file names one.
#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "lumetra/lab/RawServer.h"
#include "lumetra/net/LumetraNet.h"
#include "lumetra/net/LumetraOrder.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Both child programs are started with this environment, which is how the LUMETRA_CA_FILE that
// main sets reaches the uploading program.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using lumetra::lab::RawServer;
using lumetra::lab::RecordedRequest;
using lumetra::lab::Response;

// ---- the client side of one run (--run-once) -------------------------------

int Check(lumetra::HRESULT hr, const char* what) {
    // A failed step ends the child with exit code 2. RunProgram turns any non-zero code into -1,
    // so a run that broke off midway never enters the figures. The message goes to stderr, which
    // RunProgram leaves connected to the terminal.
    if (lumetra::Failed(hr)) {
        std::fprintf(stderr, "upload_bench: %s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
        std::exit(2);
    }
    return 0;
}

// The child's whole life: open, log in, build an order with one item, start it, upload. It returns
// 0 when exactly one image went up and 3 when the count differs; Check exits with 2 before that if
// a call fails.
int RunOnce(const std::string& root, const std::string& file) {
    using namespace lumetra;
    using namespace lumetra::net;
    ComPtr<ILumetraConnection> connection;
    Check(CreateInstance("Lumetra.Net.Connection", &connection), "create connection");
    Check(connection->put_KeepAliveIntervalMinutes(0), "keep-alive");
    Check(connection->Open(root, 1, VARIANT_FALSE, "bench"), "Open");
    ComPtr<ILumetraServicesCollection> services;
    ComPtr<ILumetraService> service;
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    ComPtr<ILumetraServiceLanguage> language;
    // Login takes a service and a language, so both are fetched first. SinkServer offers a single
    // service whose default language is ENU, which makes "first" and "default" the only choices.
    Check(connection->get_Services(services.GetAddressOf()), "Services");
    Check(services->get_First(service.GetAddressOf()), "service");
    Check(service->get_Languages(languages.GetAddressOf()), "Languages");
    Check(languages->get_Default(language.GetAddressOf()), "language");
    Check(connection->Login("bench", "bench", service.Get(), 1, "1.0", language.Get()), "Login");

    ComPtr<ILumetraOrder> order;
    ComPtr<ILumetraCustomer> customer;
    ComPtr<ILumetraItem> item;
    ComPtr<ILumetraProductsCollection> products;
    ComPtr<ILumetraProduct> product;
    ComPtr<ILumetraItemsCollection> items;
    // The order gets its connection, its customer and one complete item (product and file path)
    // before Start; the upload comes last. The product is the only one the server lists.
    Check(CreateInstance("Lumetra.Net.Order", &order), "create order");
    Check(CreateInstance("Lumetra.Net.Customer", &customer), "create customer");
    Check(CreateInstance("Lumetra.Net.Item", &item), "create item");
    Check(order->put_Connection(connection.Get()), "order connection");
    Check(order->put_Customer(customer.Get()), "customer");
    Check(connection->get_Products(products.GetAddressOf()), "Products");
    Check(products->get_First(product.GetAddressOf()), "product");
    Check(item->put_Product(product.Get()), "item product");
    Check(item->put_ImagePathName(file), "image path");
    Check(order->get_Items(items.GetAddressOf()), "Items");
    Check(items->Add(item.Get()), "add item");
    Check(order->Start(), "Start");
    // One item was added, so any count but 1 means the file was not sent as intended, even though
    // the call itself succeeded.
    LONG count = 0;
    Check(order->UploadImages(&count), "UploadImages");
    return count == 1 ? 0 : 3;
}

// ---- the server ---------------------------------------------------------------

// One upload as the server saw it. The body pieces arrive on the server's
// I/O thread; the figures are read once the uploading program has ended.
struct UploadRecord {
    // Written once, before the record is shared under the server's mutex, so it needs no atomic.
    // The two fields below keep changing while the body arrives.
    Clock::time_point headers;
    // Clock ticks since the clock's epoch, kept as a plain number so that it can be atomic;
    // RunSide turns it back into a time point. It stays 0 until a first piece arrives.
    std::atomic<Clock::rep> lastByte{0};
    std::atomic<std::uint64_t> bytes{0};
};

// Plays every server role the uploading program needs. Requests under /img/ get a record and a
// sink that counts and drops the body, whichever side sends them; the others are answered from
// fixed XML. The callbacks hold `this`, so the object must stay where it was built.
class SinkServer {
public:
    SinkServer() {
        lumetra::lab::RawServerOptions options;
        // 64 GiB. The shift is done in 64 bits because it would overflow an int.
        options.maxBodyBytes = std::uint64_t{64} << 30;
        options.onHeaders = [this](const RecordedRequest& request) {
            lumetra::lab::BodyPlan plan;
            // Login and order requests keep the default plan and leave last_ alone, so last_
            // refers to an image upload and not to the small calls around it.
            if (!request.target.starts_with("/img/"))
                return plan;
            // Shared by last_ and the sink below, so the record lives until the body is finished
            // even if a later upload replaces last_.
            auto record = std::make_shared<UploadRecord>();
            record->headers = Clock::now();
            {
                std::lock_guard lock(mutex_);
                last_ = record;
            }
            // Each piece overwrites lastByte, so what remains is the arrival of the final piece.
            // The count covers the entire body, including the multipart framing that curl adds
            // around the file.
            plan.sink = [record](std::string_view piece) {
                record->bytes += piece.size();
                record->lastByte = Clock::now().time_since_epoch().count();
            };
            return plan;
        };
        server_ = std::make_unique<RawServer>(
            [this](const RecordedRequest& r) { return answer(r); }, options);
    }

    std::string root() const { return server_->httpUrl("/root/"); }
    const std::string& caFile() const { return server_->caFile(); }
    // Under /img/ like the address given out at login, so curl's upload passes through the same
    // sink and the same clock.
    std::string uploadUrl() const { return server_->httpUrl("/img/curl.xup"); }

    // The last upload, once its body is complete (the answer has gone out).
    std::shared_ptr<UploadRecord> lastUpload() {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    Response answer(const RecordedRequest& request) {
        std::string path = request.path();
        // The folder is ignored: "/zorv/StartOrder.cpl" has its last slash at 5, so the name
        // starts at 6. Without a slash, npos + 1 wraps to 0 and the whole path is taken.
        std::string script = path.substr(path.rfind('/') + 1);
        // Tested by prefix and before the script names, because the file name under /img/ is
        // chosen by the uploader.
        if (path.starts_with("/img/"))
            return Response::xml(
                "<Upload><Status>0</Status><Images><Image><TransferStatus>0</TransferStatus>"
                "<ImgId>bench</ImgId></Image></Images></Upload>");
        // Sends the client back to this same host and port, under another folder; the name lookup
        // above works there too.
        if (script == "GetServer.cpl")
            return Response::xml("<GetServer><Status>0</Status><HTTPServer>" + server_->hostPort() +
                                 "</HTTPServer><HTTPPath>/zorv/</HTTPPath></GetServer>");
        if (script == "GetCountries.cpl")
            return Response::xml("<GetCountries><Status>0</Status><Country><Code>CH</Code>"
                                 "<CountryName>Switzerland</CountryName></Country></GetCountries>");
        if (script == "GetServices.cpl")
            return Response::xml(
                "<GetServices><Status>0</Status><Service><Name>Bench</Name><Seid>1</Seid>"
                "<Country>CH</Country><Languages><DftLangId>ENU</DftLangId></Languages>"
                "</Service></GetServices>");
        // The image server address points into /img/, which is what makes the order's upload reach
        // the sink.
        if (script == "SessionLogin.cpl")
            return Response::xml("<SessionLogin><Status>0</Status><Id>BENCH</Id><ImageServer>" +
                                 server_->hostPort() + "/img/</ImageServer></SessionLogin>");
        if (script == "GetAllOptions.cpl")
            return Response::xml(
                "<GetAllOptions><Status>0</Status><Currency>CHF</Currency><Products><Product>"
                "<Pname>10 x 15</Pname><Pid>10</Pid><Price>40</Price></Product></Products>"
                "</GetAllOptions>");
        if (script == "StartOrder.cpl")
            return Response::xml(
                "<StartOrder><Status>0</Status><OrderId>B-1</OrderId></StartOrder>");
        if (script == "AddOrderItems.cpl")
            return Response::xml("<AddOrderItems><Status>0</Status></AddOrderItems>");
        return Response::text(404, "Not Found");
    }

    std::mutex mutex_;
    std::shared_ptr<UploadRecord> last_;
    // Declared last so that it is destroyed first: its callbacks use mutex_ and last_, which must
    // outlive it.
    std::unique_ptr<RawServer> server_;
};

// ---- the two sides, each run as a program ------------------------------------

struct Outcome {
    // All zeros stands for a failed run; BM_Upload rejects it because no time has passed.
    double seconds = 0;
    std::uint64_t bytes = 0;
    long peakRssKiB = 0;
};

// Filled by main before any benchmark runs. It is global because the benchmark functions receive
// nothing but their state and the side to run.
struct Setup {
    std::string self;
    std::string file;
    std::uint64_t fileBytes = 0;
    std::unique_ptr<SinkServer> server;
};
Setup g_setup;

// Runs a program, waits for it, and takes its peak resident memory.
long RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the spawn. The list must end with a
    // null pointer.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards the child's standard output so it does not mix with the benchmark table.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks a bare name such as curl up in PATH, while this program's own absolute path is used as
    // it is. Failure comes back as an error number, not through errno.
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier runs do not count in it. Death by a
    // signal and a non-zero exit code both give -1.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives this in KiB.
    return usage.ru_maxrss;
}

Outcome RunSide(bool ours) {
    std::vector<std::string> args =
        ours ? std::vector<std::string>{g_setup.self, "--run-once", g_setup.server->root(),
                                        g_setup.file}
             : std::vector<std::string>{"curl",
                                        "-sS",
                                        "-o",
                                        "/dev/null",
                                        "-F",
                                        "file1=@" + g_setup.file + ";type=image/jpeg",
                                        g_setup.server->uploadUrl()};
    Outcome outcome;
    outcome.peakRssKiB = RunProgram(args);
    // Read after the child has ended, when its upload is the latest one recorded.
    auto record = g_setup.server->lastUpload();
    if (outcome.peakRssKiB < 0 || !record)
        return Outcome{};
    // Same clock and epoch as `headers`, so the difference is the pure transfer time, without
    // process start, login or order.
    Clock::time_point lastByte{Clock::duration(record->lastByte.load())};
    outcome.seconds = std::chrono::duration<double>(lastByte - record->headers).count();
    outcome.bytes = record->bytes;
    return outcome;
}

// Outlives the benchmark functions so that main can compare the two sides at the end.
struct Summary {
    std::vector<double> bytesPerSecond; // one per iteration
    long peakRssKiB = 0;                // highest of the iterations

    double median() const {
        std::vector<double> sorted = bytesPerSecond;
        std::sort(sorted.begin(), sorted.end());
        // The upper middle value: five runs give index 2, the third smallest, and four also give
        // index 2. No runs give 0, which main reads as "this side has no result".
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};
Summary g_ours, g_curl;

void BM_Upload(benchmark::State& state, bool ours) {
    Summary& summary = ours ? g_ours : g_curl;
    std::uint64_t total = 0;
    for (auto _ : state) {
        Outcome outcome = RunSide(ours);
        // A complete body is at least as long as the file. The test on the time also protects the
        // division below from zero.
        if (outcome.bytes < g_setup.fileBytes || outcome.seconds <= 0) {
            state.SkipWithError("the upload did not arrive whole");
            return;
        }
        // Reports the server's measurement in place of the benchmark's own clock, which would
        // include starting the program.
        state.SetIterationTime(outcome.seconds);
        total += outcome.bytes;
        summary.bytesPerSecond.push_back(outcome.bytes / outcome.seconds);
        summary.peakRssKiB = std::max(summary.peakRssKiB, outcome.peakRssKiB);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.counters["peak_rss_MiB"] = summary.peakRssKiB / 1024.0;
}

// Manual time makes the benchmark use the value from SetIterationTime. Five fixed iterations keep
// the number of large uploads known.
BENCHMARK_CAPTURE(BM_Upload, lumetra_UploadImages, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, curl_F, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Fills the file with pseudo-random bytes from a fixed start value, so the same size gives the
// same content. The state x carries on from block to block, so the blocks are not repeats of one
// another.
void WriteFile(const std::string& path, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(8 << 20);
    // Must not be 0: shifts and XORs of zero would yield zero forever.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t written = 0; written < bytes;) {
        for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            std::memcpy(&block[i], &x, 8);
        }
        // Cuts the last block to fit: 10 MiB is written as 8 MiB and then 2 MiB.
        std::uint64_t n = std::min<std::uint64_t>(block.size(), bytes - written);
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must come before everything else: the child only uploads and must not create a file, a
    // server or benchmarks of its own.
    if (argc == 4 && std::strcmp(argv[1], "--run-once") == 0)
        return RunOnce(argv[2], argv[3]);

    std::string file;
    std::uint64_t sizeMiB = 1024;
    // Collects what is left for Google Benchmark, which expects the program name first. A --file
    // or --size-mib without a value also lands here.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
            file = argv[++i];
        } else if (std::strcmp(argv[i], "--size-mib") == 0 && i + 1 < argc) {
            sizeMiB = std::strtoull(argv[++i], nullptr, 10);
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Remembered so that only a file made here is deleted at the end, never one the user named.
    bool ownFile = file.empty();
    if (ownFile) {
        file = (std::filesystem::temp_directory_path() /
                ("upload_bench-" + std::to_string(getpid()) + ".jpg"))
                   .string();
        // MiB to bytes: 1024 << 20 is 1,073,741,824.
        WriteFile(file, sizeMiB << 20);
    }
    // The absolute path of the running program, so the re-run works however this one was called.
    g_setup.self = std::filesystem::canonical("/proc/self/exe").string();
    g_setup.file = file;
    g_setup.fileBytes = std::filesystem::file_size(file);
    g_setup.server = std::make_unique<SinkServer>();
    // The login goes over https to this server: the uploading program trusts its CA.
    setenv("LUMETRA_CA_FILE", g_setup.server->caFile().c_str(), 1);

    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops the server once the last child is done, before the file goes.
    g_setup.server.reset();
    if (ownFile)
        std::filesystem::remove(file);

    // A filter that runs one side only, or a side that failed from the start, leaves a median of
    // 0, and no comparison is printed.
    if (g_ours.median() > 0 && g_curl.median() > 0) {
        // Above 1 means UploadImages is faster; 1700 against 2000 MB/s gives 0.85 and meets the
        // target.
        double ratio = g_ours.median() / g_curl.median();
        std::printf("\n%llu bytes, median of each side's runs:\n",
                    static_cast<unsigned long long>(g_setup.fileBytes));
        std::printf("  UploadImages  %8.1f MB/s   peak RSS %6.1f MiB\n", g_ours.median() / 1e6,
                    g_ours.peakRssKiB / 1024.0);
        std::printf("  curl -F       %8.1f MB/s   peak RSS %6.1f MiB\n", g_curl.median() / 1e6,
                    g_curl.peakRssKiB / 1024.0);
        std::printf("  throughput ratio %.2f (target at least 0.80): %s\n", ratio,
                    ratio >= 0.8 ? "met" : "MISSED");
        // The limit is 65,536 KiB. Targets show up in the text only; the exit code does not depend
        // on them.
        std::printf("  peak memory %.1f MiB (target under 64 MiB): %s\n",
                    g_ours.peakRssKiB / 1024.0, g_ours.peakRssKiB < 64 * 1024 ? "met" : "MISSED");
    }
    return 0;
}
