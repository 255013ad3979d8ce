// lumetra-lab: runs the demo print lab until interrupted.
#include "lumetra/lab/DemoLab.h"
#include "lumetra/lab/DemoUpgradeKey.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace {

constexpr std::uint16_t kDefaultPort = 8480;
constexpr std::chrono::seconds kDrainLimit{5};

constexpr const char* kUsage =
    "Usage: lumetra-lab [--port N] [--data DIR] [--session-minutes N] [--catalogue FILE]\n"
    "                   [--max-connections N] [--client-upgrade offered|forced]\n"
    "                   [--client-upgrade-bad-signature]\n"
    "\n"
    "Runs the Lumetra demo print lab on 127.0.0.1: a service that speaks the whole print\n"
    "service protocol, keeps customers, orders and uploaded images, and shows the orders at\n"
    "/lab/. http and https share the port. Ctrl+C (or SIGTERM) stops it: requests under way\n"
    "are answered first (for up to 5 s), new ones are not taken.\n"
    "\n"
    "  --port N             port to listen on (default 8480; 0 picks a free one)\n"
    "  --data DIR           where to keep the database, the TLS files and the uploads\n"
    "                       (default $XDG_DATA_HOME/Lumetra/Lab, else\n"
    "                       ~/.local/share/Lumetra/Lab); kept across runs\n"
    "  --session-minutes N  a session ends N minutes after its last request (default 30)\n"
    "  --catalogue FILE     countries, services, products and prices to serve (default: the\n"
    "                       catalogue shipped beside the program)\n"
    "  --max-connections N  connections served at once; at the limit the one waiting longest\n"
    "                       for its request head is closed for a newcomer, and only when all\n"
    "                       are busy is it answered 503 (default 4096, within the open-files\n"
    "                       limit)\n"
    "  --client-upgrade offered|forced\n"
    "                       offer a newer client at every login (a harmless signed script at\n"
    "                       /lab/client/), optional or forced, signed with the published demo\n"
    "                       key that the program trusts only when ORBISEND_UPDATE_TRUSTED_KEYS\n"
    "                       names it (scripts/try-desktop does)\n"
    "  --client-upgrade-bad-signature\n"
    "                       serve that client with a signature that does not verify\n"
    "  --help               show this text\n"
    "\n"
    "Point the client at the root server address it prints, and have it trust the CA file it\n"
    "prints (the lab makes its own small CA on first start). The shipped catalogue has the\n"
    "service account \"demo\" with the password \"demo\".\n";

struct Arguments {
    lumetra::lab::DemoLabOptions options;
    bool help = false;
};

// The whole text must be a plain decimal number from 0 to max. from_chars skips no spaces and
// takes no plus sign, and it stops at the first character that does not fit, so "80x" leaves end
// short of the text's end and is refused. A value too large for long comes back as an error, and
// "-1" parses but fails the range test.
std::optional<long> Number(std::string_view text, long max) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

std::string DefaultDataFolder() {
    // A relative XDG_DATA_HOME is ignored, as is an unset or empty one, and HOME is tried next.
    // With neither usable the result is empty, which Parse refuses unless --data supplies a
    // folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::string(data) + "/Lumetra/Lab";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/Lumetra/Lab";
    }
    return {};
}

// Nothing when the command line is wrong (the reason is printed).
std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments args;
    // DemoLabOptions itself defaults to port 0, a free port; the program wants a fixed one that
    // stays the same between runs.
    args.options.port = kDefaultPort;
    args.options.dataFolder = DefaultDataFolder();
    // An empty seed would make the lab sign with a new key at each start, so a client told to
    // trust the published demo key could not verify the package.
    args.options.clientUpgrade.keySeed = lumetra::lab::kDemoUpgradeKeySeed;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> value;
        // Handled before the rest because it takes no value: further down it would swallow the
        // next argument. It does not switch the offer on by itself; --client-upgrade does that.
        if (arg == "--client-upgrade-bad-signature") {
            args.options.clientUpgrade.wrongSignature = true;
            continue;
        }
        bool known = arg == "--help" || arg == "-h" || arg == "--port" || arg == "--data" ||
                     arg == "--client-upgrade" || arg == "--session-minutes" ||
                     arg == "--catalogue" || arg == "--max-connections";
        // Checked before the value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (!known) {
            std::fprintf(stderr, "lumetra-lab: unknown option %s\n", argv[i]);
            return std::nullopt;
        }
        if (arg != "--help" && arg != "-h") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lumetra-lab: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like and steps past it, so that the loop
            // does not read it as an option. With "--port --data", the text "--data" becomes the
            // port and Number refuses it.
            value = argv[++i];
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a wrong option later on the line still ends in an
            // error instead of the help text.
            args.help = true;
        } else if (arg == "--port") {
            std::optional<long> port = Number(*value, 65535);
            if (!port) {
                std::fprintf(stderr, "lumetra-lab: --port takes a number from 0 to 65535\n");
                return std::nullopt;
            }
            // The limit of 65535 given to Number is what keeps this cast from losing bits.
            args.options.port = static_cast<std::uint16_t>(*port);
        } else if (arg == "--data") {
            args.options.dataFolder = std::string(*value);
        } else if (arg == "--session-minutes") {
            std::optional<long> minutes = Number(*value, 10080);
            // Number lets 0 through, so it is refused here; the empty case has to be tested first,
            // before the value is read.
            if (!minutes || *minutes == 0) {
                std::fprintf(stderr, "lumetra-lab: --session-minutes takes 1 to 10080\n");
                return std::nullopt;
            }
            // Converts to the option's milliseconds without loss: 30 minutes become 1800000.
            args.options.sessionLifetime = std::chrono::minutes(*minutes);
        } else if (arg == "--max-connections") {
            std::optional<long> count = Number(*value, 1000000);
            if (!count || *count == 0) {
                std::fprintf(stderr, "lumetra-lab: --max-connections takes 1 to 1000000\n");
                return std::nullopt;
            }
            args.options.connections.maxConnections = static_cast<std::size_t>(*count);
        } else if (arg == "--client-upgrade") {
            using Offer = lumetra::lab::ClientUpgradeOptions::Offer;
            if (*value != "offered" && *value != "forced") {
                std::fprintf(stderr, "lumetra-lab: --client-upgrade takes offered or forced\n");
                return std::nullopt;
            }
            // Only the two accepted words get this far, so anything but "forced" means "offered".
            args.options.clientUpgrade.offer = *value == "forced" ? Offer::Forced : Offer::Offered;
        } else if (arg == "--catalogue") {
            args.options.catalogueFile = std::string(*value);
        }
    }
    // Waits until the whole line is read, since --data may stand anywhere on it. An empty --data
    // value ends here too, while --help needs no folder.
    if (!args.help && args.options.dataFolder.empty()) {
        std::fprintf(stderr, "lumetra-lab: no home folder; give --data DIR\n");
        return std::nullopt;
    }
    return args;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Arguments> args = Parse(argc, argv);
    if (!args) {
        std::fputs("Try lumetra-lab --help\n", stderr);
        return 2;
    }
    if (args->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Connections count against the open-files limit: take all the system grants.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // Blocked before any thread starts, so that only sigwait below receives them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        lumetra::lab::DemoLab lab(args->options);
        std::printf("Lumetra demo lab\n"
                    "  root server: %s\n"
                    "  CA file:     %s\n"
                    "  orders page: %s\n"
                    "  data folder: %s\n"
                    "Serving until interrupted (Ctrl+C).\n",
                    lab.rootUrl().c_str(), lab.caFile().c_str(), lab.pageUrl().c_str(),
                    lab.dataFolder().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
        std::printf("Stopping (%s).\n", signal == SIGINT ? "interrupted" : "terminated");
        std::fflush(stdout);
        // Orders in flight are answered, not dropped: a client that sent its confirmation
        // learns that it went through.
        lab.drain(kDrainLimit);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumetra-lab: %s\n", e.what());
        return 1;
    }
    return 0;
}
