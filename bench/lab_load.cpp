// lab_load: the demo lab (the lumetra-lab program, run as a process of its own) under load.
// Requests per second and peak resident memory of the lab for catalogue requests and for whole
// small orders from 50 concurrent clients, with and without 5,000 idle connections held open;
// then the lab's peak memory under hostile clients: 100 large posts without a session, 40
// parallel slow downloads of a 60 MB file, 500 parallel wrong password guesses; then large
// form posts without a session (16 MB: 250 text parts of 64 KB) in three shapes, with the
// lab's resident memory after each while their connections stay open: 60 one after another,
// 40 on connections kept alive and left idle, 16 parallel streams of 4 each; then catalogue
// requests while one client holds all 4,096 connections of a lab with half-sent heads (the
// slow-header flood), and whole orders while the lab is stopped (SIGTERM) and started again
// on its data and port half-way through the run.
//
//     build/bin/lab_load [seconds per run, default 5]
//     LAB_LOAD_PROGRAM=/other/build/bin/lumetra-lab build/bin/lab_load   (another build)
//     LAB_LOAD_BASELINE=/old/build/bin/lumetra-lab build/bin/lab_load    (side by side: whole
//         small orders taking turns on both labs, then the large posts on each)
#include "LabClient.h"
#include "XmlAnswer.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using lumetra::lab::test::Encode;
using lumetra::lab::test::FormPart;
using lumetra::lab::test::HttpResult;
using lumetra::lab::test::LabClient;
using lumetra::lab::test::XmlAnswer;
using Clock = std::chrono::steady_clock;

// Measures the lab from outside: LabProcess starts it as a child with its own port and data
// folder, and reads its memory from /proc. Run lets client threads repeat one piece of work until
// a deadline and returns rate, failures and peak. main goes from catalogue requests and orders,
// with and without idle connections, to large posts, slow downloads and wrong passwords, or hands
// over to Compare when a baseline is named. The peak is reset before each measured step, and the
// file limit must be raised before a lab starts, because the child inherits it.
constexpr int kClients = 50;
// Stays below the 8,000 the lab is started with as its connection limit, so 3,000 remain for the
// clients working beside the idle ones.
constexpr int kIdleConnections = 5000;

// The lab program in a fresh data folder, stopped with the bench.
class LabProcess {
public:
    explicit LabProcess(const char* program, std::string maxConnections = "8000")
        : program_(program), maxConnections_(std::move(maxConnections)) {
        char pattern[] = "/tmp/lab-load-XXXXXX";
        folder_ = mkdtemp(pattern);
        launch("0");
    }
    ~LabProcess() {
        stop();
        std::string command = "rm -rf '" + folder_ + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "lab_load: %s left behind\n", folder_.c_str());
        }
    }

    // Stopped with SIGTERM and started again on the same data and port, as an operator
    // restarts it; gives how long the stop took.
    double restart() {
        Clock::time_point start = Clock::now();
        stop();
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        launch(std::to_string(port_));
        return took;
    }

    int port() const { return port_; }
    const std::string& caFile() const { return caFile_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Builds the address of a lab script. The query is appended as given, so callers must encode
    // special characters themselves, as WholeOrder does for the user name. Plain and encrypted
    // requests use the same port.
    std::string script(const std::string& name, const std::string& query = {},
                       bool https = false) const {
        return (https ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_) +
               "/zorv/" + name + ".cpl" + (query.empty() ? "" : "?" + query);
    }
    // Forgets the peak so far, so that the next figure belongs to the next run alone.
    void resetPeak() const {
        // Linux takes a 5 written here as the order to reset the peak, which falls to the present
        // resident size and not to zero. Memory the lab still holds from earlier work therefore
        // counts in the next figure.
        std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5";
    }
    // The kernel gives kB, so 204800 becomes 200. VmHWM is the highest resident size since the
    // last reset, VmRSS the present one.
    long peakMegabytes() const { return field("VmHWM:") / 1024; }
    long residentMegabytes() const { return field("VmRSS:") / 1024; }

private:
    void launch(const std::string& port) {
        int out[2];
        if (pipe(out) != 0) {
            std::abort();
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::string data = folder_ + "/data";
            execl(program_, program_, "--port", port.c_str(), "--data", data.c_str(),
                  "--max-connections", maxConnections_.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buffer[512];
        while (text.find("CA file:") == std::string::npos) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                std::fprintf(stderr, "lab_load: the lab did not start\n");
                std::exit(1);
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        std::size_t at = text.find("http://127.0.0.1:");
        port_ = std::stoi(text.substr(at + 17));
        std::size_t ca = text.find("CA file:") + 8;
        ca = text.find_first_not_of(' ', ca);
        caFile_ = text.substr(ca, text.find('\n', ca) - ca);
    }
    void stop() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    // Finds one line of the status file by its label, colon included. atol skips the blanks before
    // the number and stops at the unit behind it. A missing file or line gives 0.
    long field(const std::string& name) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with(name)) {
                return std::atol(line.c_str() + name.size());
            }
        }
        return 0;
    }

    const char* program_;
    std::string maxConnections_;
    std::string folder_;
    std::atomic<pid_t> pid_ = -1;
    int port_ = 0;
    std::string caFile_;
};

// Bytes that begin like a JPEG, with a repeatable pattern behind them; not a picture that can be
// decoded. `size` must be at least 3 for the signature.
std::string Jpeg(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // i / 97 shifts the pattern so that it doesn't repeat every 256 bytes. At i = 97 the sum
        // is 12707 + 1 = 12708, whose low byte is 164.
        bytes[i] = static_cast<char>((i * 131 + i / 97) & 0xFF);
    }
    // FF D8 FF are the opening bytes of a JPEG file: the start marker and the first byte of the
    // next one.
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(0xD8);
    bytes[2] = static_cast<char>(0xFF);
    return bytes;
}

// One whole order: login, new customer, order of one print, its image, confirmation. Gives
// the session and the image's ImgId; empty when a step failed.
std::pair<std::string, std::string> WholeOrder(const LabProcess& lab, LabClient& client,
                                               const std::string& image) {
    // Fetches a script and parses its reply as XML; the steps below take their values from those
    // replies.
    auto get = [&](const std::string& name, const std::string& query, bool https = false) {
        return XmlAnswer(client.get(lab.script(name, query, https)).body);
    };
    XmlAnswer login =
        get("SessionLogin",
            "login=demo&pw=demo&seid=1&swid=1&swversion=1.00.400&langid=DEU&oemid=0", true);
    // A missing value becomes an empty string and the order goes on, so the steps need no checks
    // of their own; the test at the end catches the failure.
    std::string sid = login.text("/SessionLogin/Id").value_or("");
    XmlAnswer customer = get("NewCustomer",
                             "sid=" + sid +
                                 "&title=&gender=0&first=Anna&last=Berg&addr1=Main%201&addr2="
                                 "&city=Bern&zip=3000&cntry=CH&state=&phone=031&fax="
                                 "&email=anna@example.invalid&remember=Y&noemail=N",
                             true);
    std::string user = customer.text("/NewCustomer/Username").value_or("");
    // The user name comes from the lab's reply and may hold characters with a meaning in a query,
    // so it is encoded.
    XmlAnswer order = get("StartOrder", "sid=" + sid + "&username=" + Encode(user) + "&payid=1");
    std::string orderId = order.text("/StartOrder/OrderId").value_or("");
    // The fields ending in 1 describe the single print, matching a count of 1. The image name p1
    // returns in the upload address below, which ties the file to this item.
    std::vector<FormPart> parts = {{"sid", sid},       {"orderid", orderId}, {"calc", "1"},
                                   {"count", "1"},     {"pid1", "101"},      {"qty1", "1"},
                                   {"img1", "p1"},     {"dname1", "P1.JPG"}, {"opt1", "1"},
                                   {"origx1", "3000"}, {"origy1", "2000"},   {"origb1", "1500000"},
                                   {"qi1", "95"},      {"vw1", "0"},         {"wb1", "0"}};
    XmlAnswer added = XmlAnswer(client.postForm(lab.script("AddOrderItems"), parts).body);
    // The session travels in the path here, not in the query, and the image goes as a file part
    // with its own file name.
    HttpResult uploaded = client.postForm(lab.url("/img/cli+-+" + sid + "+1+-+-+-+-+yes+p1.xup"),
                                          {{"file1", image, true, "p1.jpg"}});
    std::string imgId = XmlAnswer(uploaded.body).text("/Upload/Images/Image/ImgId").value_or("");
    XmlAnswer confirmed =
        get("ConfirmOrder", "sid=" + sid + "&orderid=" + orderId + "&ob=20000&ub=20000&ut=10");
    // The upload has no status test of its own: a missing ImgId stands for its failure. With one
    // failed step the whole order counts as failed.
    if (login.status() != 0 || customer.status() != 0 || order.status() != 0 ||
        added.status() != 0 || imgId.empty() || confirmed.status() != 0) {
        if (std::getenv("LAB_LOAD_DEBUG")) {
            std::fprintf(stderr, "order: %d %d %d %d [%s] %d\n", login.status(), customer.status(),
                         order.status(), added.status(), uploaded.body.c_str(), confirmed.status());
        }
        return {};
    }
    return {sid, imgId};
}

// What one run yields: successes per second, the number of failed attempts and the lab's peak in
// MB.
struct Figures {
    double perSecond = 0;
    long failures = 0;
    long peakMb = 0;
};

// `clients` threads repeat `work` (true: succeeded) for `seconds`.
Figures Run(const LabProcess& lab, int clients, double seconds,
            const std::function<bool(LabClient&)>& work) {
    // Before the threads start, so the peak returned below belongs to this run.
    lab.resetPeak();
    std::atomic<long> done = 0;
    std::atomic<long> failed = 0;
    Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
    Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            // Each thread has a client of its own, so the threads share nothing but the two
            // counters, which are atomic.
            LabClient client(lab.caFile());
            // The deadline is checked between pieces of work, never during one, so a thread may
            // finish its last piece late.
            while (Clock::now() < until) {
                (work(client) ? done : failed)++;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Taken after the joins, so late finishers are counted with the time they needed: 1,000
    // successes in a 5 s run that ends after 5.2 s give 192.3 per second. Failures don't enter the
    // rate.
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(done) / took, failed.load(), lab.peakMegabytes()};
}

// Plain connections that connect, send `greeting` (none: nothing) and then say nothing more.
std::vector<int> HoldIdle(int port, int count, const std::string& greeting = {}) {
    std::vector<int> sockets;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "lab_load: idle connection %d failed\n", i);
            if (fd >= 0) {
                close(fd);
            }
            break;
        }
        if (!greeting.empty() && send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0) {
            std::fprintf(stderr, "lab_load: connection %d was closed\n", i);
        }
        sockets.push_back(fd);
    }
    return sockets;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-44s %9.1f /s  %5ld failed  peak %5ld MB\n", what, f.perSecond, f.failures,
                f.peakMb);
    // Flushed at once, so that results appear while later runs go on, even when the output is
    // piped.
    std::fflush(stdout);
}

// A slow reader: 1 MB/s for 4 s, then it gives up.
void SlowDownload(const std::string& url) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The rate option takes a curl_off_t through a variable argument list, where nothing converts
    // a plain int, hence the cast.
    curl_easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(1 << 20));
    // At 1 MB/s about 4 MB of the 60 MB file arrive before the time is up, so the lab is left with
    // most of it unsent.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 4000L);
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION,
        +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
    // The result is ignored because running into the timeout is the expected end.
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
}

// Starts `count` threads running `work` at once and waits for them.
void Parallel(int count, const std::function<void(int)>& work) {
    // The joins come before the return, so `work` may refer to the caller's local variables.
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back(work, i);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// A plain connection to the lab that sends prepared requests whole and reads their answers,
// kept alive between them.
class RawConnection {
public:
    // A failed connection leaves fd_ at -1 instead of throwing; exchange then returns 0 and the
    // post is counted as failed.
    explicit RawConnection(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // Copying is barred because two objects would close the same descriptor, perhaps after it had
    // been given to another connection.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // The answer's status; 0 when the connection failed on the way.
    int exchange(const std::string& request) {
        // send may take part of a large request, so it continues from the first unsent byte.
        // MSG_NOSIGNAL turns a connection closed by the lab into an error; without it SIGPIPE
        // would end the bench.
        for (std::size_t sent = 0; sent < request.size();) {
            ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return 0;
            }
            sent += static_cast<std::size_t>(n);
        }
        std::string answer;
        std::size_t headEnd = std::string::npos;
        // An empty line ends the header; it may arrive split over two reads, so the whole text is
        // searched again each time.
        while ((headEnd = answer.find("\r\n\r\n")) == std::string::npos) {
            if (!receive(&answer)) {
                return 0;
            }
        }
        std::size_t length = answer.find("Content-Length: ");
        // The length counts only if found before the end of the header, so text in the body can't
        // be mistaken for it; npos fails the same test and gives a body of 0. The label with its
        // blank is 16 characters long.
        std::size_t bodySize =
            length < headEnd ? std::strtoul(answer.c_str() + length + 16, nullptr, 10) : 0;
        // The answer must be read to its last byte, or the rest would be taken for the start of
        // the next answer on a kept-alive connection. With the header ending at 120 and a body of
        // 35 that is 120 + 4 + 35 = 159 bytes.
        while (answer.size() < headEnd + 4 + bodySize) {
            if (!receive(&answer)) {
                return 0;
            }
        }
        // The status code follows the 9 characters of the protocol prefix; anything else counts as
        // a failed exchange.
        return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
    }

private:
    // Appends what one read brings, up to 16 KB. False means that the lab closed the connection,
    // an error occurred or there was no connection.
    bool receive(std::string* into) {
        char buffer[16384];
        ssize_t n = fd_ < 0 ? -1 : recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        into->append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
};

// A form post without a session: 250 text parts of 64 KB, 16 MB in all.
std::string LargeFormRequest(int port) {
    const std::string boundary = "lab-load-5f3a";
    // 250 parts of 65,536 bytes make 16,384,000 bytes of values, besides the part headers.
    const std::string value(64 * 1024, 'a');
    std::string body;
    for (int i = 0; i < 250; ++i) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"t" +
                std::to_string(i) + "\"\r\n\r\n" + value + "\r\n";
    }
    // The two dashes after the boundary mark the end of the form.
    body += "--" + boundary + "--\r\n";
    // Content-Length is taken from the finished body, so it is exact and the lab can tell where
    // this request ends and the next one on the same connection begins.
    return "POST /zorv/CalcOrder.cpl HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One pattern of posting; streams times postsEach is the number of requests sent.
struct PostShape {
    const char* name;
    int streams;
    int postsEach;
    bool parallel;  // the streams at once, or one after another
    bool keepAlive; // a stream's connection carries its posts and stays open to the end
};

// Large posts in one shape; the lab's resident memory is read after them, a second later (its
// last answers gone out), with kept-alive connections still open and idle.
void LargePosts(const LabProcess& lab, const PostShape& shape) {
    // Built once and shared read-only by the streams, so the bench doesn't spend its time
    // assembling 16 MB for each post.
    const std::string request = LargeFormRequest(lab.port());
    lab.resetPeak();
    // One slot per stream, sized before the threads start. Each stream touches its own slot alone,
    // so no lock is needed.
    std::vector<std::unique_ptr<RawConnection>> held(static_cast<std::size_t>(shape.streams));
    std::atomic<int> answered = 0;
    std::atomic<int> busy = 0;
    std::atomic<int> failed = 0;
    auto stream = [&](int i) {
        std::unique_ptr<RawConnection>& connection = held[static_cast<std::size_t>(i)];
        for (int n = 0; n < shape.postsEach; ++n) {
            // Opens a connection for the first post, and again for each further one unless it is
            // kept alive. The new connection is made before the old one is closed.
            if (!connection || !shape.keepAlive) {
                connection = std::make_unique<RawConnection>(lab.port());
            }
            // 200 counts as answered and 503 as busy, a refusal kept apart from real failures; a
            // broken connection gives 0 and lands in failed.
            int status = connection->exchange(request);
            (status == 200 ? answered : status == 503 ? busy : failed)++;
        }
        // Closes the last connection of a stream that isn't kept alive, so none of its sockets is
        // open when the resident memory is read.
        if (!shape.keepAlive) {
            connection.reset();
        }
    };
    Clock::time_point start = Clock::now();
    if (shape.parallel) {
        Parallel(shape.streams, stream);
    } else {
        for (int i = 0; i < shape.streams; ++i) {
            stream(i);
        }
    }
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("%-44s %3d ok %3d busy %2d failed %5.1f s  peak %5ld MB  after %5ld MB\n",
                shape.name, answered.load(), busy.load(), failed.load(), took, lab.peakMegabytes(),
                lab.residentMegabytes());
    std::fflush(stdout);
}

// The shapes run on the same lab in this order, so memory kept after one is already there when the
// next begins.
void LargePostShapes(const LabProcess& lab) {
    std::printf("%-44s peak and resident memory after, connections still open\n",
                "large posts (16 MB) without a session");
    // The numbers are streams and posts for each: 1 x 60 = 60, 40 x 1 = 40 and 16 x 4 = 64
    // requests. The second shape runs its streams in turn and still ends with 40 open connections.
    for (const PostShape& shape : {PostShape{"  60 one after another", 1, 60, false, false},
                                   PostShape{"  40 kept alive, left idle", 40, 1, false, true},
                                   PostShape{"  16 parallel streams of 4", 16, 4, true, true}}) {
        LargePosts(lab, shape);
    }
}

// Turns a whole order into work for Run, true when a session came back. The lambda keeps
// references, so the lab and the image must outlive the returned function.
std::function<bool(LabClient&)> OrderWork(const LabProcess& lab, const std::string& image) {
    return
        [&lab, &image](LabClient& client) { return !WholeOrder(lab, client, image).first.empty(); };
}

// Whole small orders on a baseline lab and on this one, taking turns so that both see the
// same machine, then the large posts on each.
int Compare(const char* baseline, const char* program, double seconds) {
    const std::string image = Jpeg(20000);
    constexpr int kRounds = 3;
    std::printf("whole small orders, %d clients, %.0f s a run, the two labs taking turns\n",
                kClients, seconds);
    {
        // Both labs stay up through the rounds, each with its own port and folder, while only one
        // is under load at a time. The end of this block stops them, so the large posts start on
        // fresh labs.
        LabProcess before(baseline);
        LabProcess after(program);
        double sums[2] = {0, 0};
        for (int round = 0; round < kRounds; ++round) {
            Figures a = Run(before, kClients, seconds, OrderWork(before, image));
            Print("  baseline", a);
            Figures b = Run(after, kClients, seconds, OrderWork(after, image));
            Print("  this build", b);
            sums[0] += a.perSecond;
            sums[1] += b.perSecond;
        }
        // The mean of the round rates: 100, 110 and 120 per second give 110.
        std::printf("  mean: baseline %.1f /s, this build %.1f /s\n", sums[0] / kRounds,
                    sums[1] / kRounds);
    }
    std::printf("baseline (%s)\n", baseline);
    // The temporary lab lives to the end of this statement, so it has been stopped before the next
    // one starts.
    LargePostShapes(LabProcess(baseline));
    std::printf("this build (%s)\n", program);
    LargePostShapes(LabProcess(program));
    return 0;
}

// One client fills all 4,096 connections of a lab with heads it never finishes; 50 others ask
// for the catalogue meanwhile.
void SlowHeaderFlood(const char* program, double seconds) {
    LabProcess lab(program, "4096");
    std::vector<int> flood =
        HoldIdle(lab.port(), 4096, "GET /zorv/GetCountries.cpl HTTP/1.1\r\nHost: lab\r\nX-Slow: ");
    std::printf("holding %zu connections with half-sent heads\n", flood.size());
    auto catalogue = [&](LabClient& client) {
        return client.get(lab.script("GetCountries")).status == 200;
    };
    Print("catalogue during a slow-header flood", Run(lab, kClients, seconds, catalogue));
    for (int fd : flood) {
        close(fd);
    }
}

// Whole orders from 50 clients while the lab is stopped and started again half-way.
void RestartUnderOrders(LabProcess& lab, double seconds, const std::string& image) {
    double stopTook = 0;
    std::thread operatorThread([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
        stopTook = lab.restart();
    });
    // A client that fails waits a moment before its next order, as a person would.
    std::function<bool(LabClient&)> order = OrderWork(lab, image);
    Figures f = Run(lab, kClients, seconds, [&](LabClient& client) {
        bool placed = order(client);
        if (!placed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return placed;
    });
    operatorThread.join();
    Print("whole small orders, lab restarted", f);
    std::printf("  the stop took %.2f s\n", stopTook);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // LAB_LOAD_PROGRAM: another build of the lab, e.g. one from before a change.
    const char* program = std::getenv("LAB_LOAD_PROGRAM");
    program = program != nullptr ? program : LUMETRA_LAB_PROGRAM;
    if (const char* baseline = std::getenv("LAB_LOAD_BASELINE")) {
        return Compare(baseline, program, seconds);
    }
    LabProcess lab(program);
    const std::string image = Jpeg(20000);
    auto catalogue = [&](LabClient& client) {
        return client.get(lab.script("GetCountries")).status == 200;
    };
    std::function<bool(LabClient&)> order = OrderWork(lab, image);

    std::printf("%d clients, %.0f s a run; lab peak resident memory per run\n", kClients, seconds);
    Print("catalogue (GetCountries)", Run(lab, kClients, seconds, catalogue));
    Print("whole small orders", Run(lab, kClients, seconds, order));
    std::vector<int> idle = HoldIdle(lab.port(), kIdleConnections);
    std::printf("holding %zu idle connections\n", idle.size());
    Print("catalogue, idle connections held", Run(lab, kClients, seconds, catalogue));
    Print("whole small orders, idle connections held", Run(lab, kClients, seconds, order));
    for (int fd : idle) {
        close(fd);
    }

    // Hostile clients.
    lab.resetPeak();
    {
        LabClient client(lab.caFile());
        std::vector<FormPart> parts;
        for (int i = 0; i < 256; ++i) {
            parts.push_back({"t" + std::to_string(i), std::string(64 * 1000, 'a')});
        }
        for (int i = 0; i < 100; ++i) {
            client.postForm(lab.script("AddOrderItems"), parts);
        }
    }
    std::printf("%-44s peak %5ld MB\n", "100 posts of 16 MB without a session",
                lab.peakMegabytes());

    LabClient owner(lab.caFile());
    std::string imgId = WholeOrder(lab, owner, Jpeg(60 * 1000 * 1000)).second;
    lab.resetPeak();
    Parallel(40, [&](int) { SlowDownload(lab.url("/lab/files/" + imgId)); });
    std::printf("%-44s peak %5ld MB (%s)\n", "40 parallel downloads of a 60 MB file",
                lab.peakMegabytes(), imgId.empty() ? "no file" : "file in place");

    lab.resetPeak();
    std::atomic<int> answered = 0;
    Clock::time_point start = Clock::now();
    Parallel(500, [&](int i) {
        LabClient client(lab.caFile());
        HttpResult result =
            client.get(lab.script("SessionLogin",
                                  "login=demo&pw=guess" + std::to_string(i) +
                                      "&seid=1&swid=1&swversion=1.00.400&langid=DEU&oemid=0",
                                  true));
        answered += result.status != 0;
    });
    std::printf("%-44s peak %5ld MB (%d answered in %.1f s)\n", "500 parallel wrong guesses",
                lab.peakMegabytes(), answered.load(),
                std::chrono::duration<double>(Clock::now() - start).count());
    LargePostShapes(lab);
    SlowHeaderFlood(program, seconds);
    RestartUnderOrders(lab, seconds, image);
    return 0;
}
