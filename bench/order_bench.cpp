// A whole order of camera photos (24 MP, 6000 x 4000) through the demo lab,
// against the machine's floor for the same work, side by side in one run:
//
//   floor     the check's decode of every photo (as the check does it) on all
//             usable cores, then every print file made on all usable cores
//             with nothing else going on, then those files sent one after the
//             other by the upload engine with nothing to prepare
//   headless  `lumetra order --yes` of the photos, the program as a person
//             runs it, start to end (its login and pricing included)
//   desktop   the upload page's engine: the desktop's callback object and
//             UploadImagesAsync over the priced, started order, from the call
//             to OnEndUpload; the desktop has no check before ordering, so
//             its floor is the print files plus the upload
//
//   order_bench [--photos N] [--rounds N]     (defaults 100 and 3)
//
// Medians of the rounds; the ratios are what the order takes over its floor
// (target: at most 1.3). Then the desktop's upload is aborted at a few
// points and the time to its end is shown (target under 500 ms). Run it under
// `taskset -c 0,1` for two cores. The
// photos are written once under /tmp and kept for later runs.
#include "CameraLikeJpeg.h"
#include "LabSession.h"
#include "ProgramRun.h"
#include "VipsThreads.h"
#include "checkout/CUploadCallbacks.h"
#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "lumetra/Text.h"
#include "lumetra/image/LumetraImage.h"
#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/CustomerAccount.h"
#include "orbisend/ordering/NewOrder.h"
#include "orbisend/ordering/PhotoPlan.h"
#include "orbisend/ordering/PrintFilePreparation.h"
#include "orbisend/ordering/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace lumetra;
using namespace lumetra::net;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double SecondsOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// `work(i)` for every i below `count`, on `threads` threads.
void ParallelFor(std::size_t count, unsigned threads,
                 const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(threads, 1u); ++t)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        });
    for (std::thread& thread : pool)
        thread.join();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "order_bench: %s\n", what.c_str());
    std::exit(2);
}

void Require(HRESULT hr, const char* what) {
    if (Failed(hr))
        Fail(std::string(what) + Format(" (0x%08X)", static_cast<unsigned>(hr)));
}

// The camera photos, written once (in parallel) and kept under /tmp.
std::vector<std::string> CameraPhotos(std::size_t count) {
    const fs::path folder =
        fs::temp_directory_path() / Format("orbisend-order-bench-%dx%d", kWidth, kHeight);
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i)
        paths.push_back((folder / Format("photo-%03zu.jpg", i)).string());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < count; ++i)
        if (!fs::exists(paths[i]))
            missing.push_back(i);
    if (!missing.empty())
        std::printf("writing %zu camera-like JPEGs of %d x %d under %s...\n", missing.size(),
                    kWidth, kHeight, folder.c_str());
    ParallelFor(missing.size(), orbisend::UsableCores(), [&](std::size_t i) {
        const std::string& path = paths[missing[i]];
        const std::string part = path + ".part";
        bench::WriteCameraLikeJpeg(part, kWidth, kHeight, false);
        fs::rename(part, path);
    });
    return paths;
}

orbisend::CustomerInput Customer() {
    orbisend::CustomerInput input;
    input.fields = {
        {"first", "Anna"}, {"last", "Berg"},  {"address1", "Main St 1"},    {"city", "Bern"},
        {"zip", "3000"},   {"country", "CH"}, {"email", "anna@example.org"}};
    return input;
}

std::vector<std::string> CustomerFlags() {
    return {
        "--first-name",     "Anna",     "--last-name", "Berg",   "--country", "CH",    "--email",
        "anna@example.org", "--street", "Main St 1",   "--city", "Bern",      "--zip", "3000"};
}

// A priced order of the photos, by invoice, as both clients make one.
ComPtr<ILumetraOrder> PricedOrder(ILumetraConnection* connection,
                                  const std::vector<orbisend::PhotoPlan>& plans,
                                  const orbisend::CustomerAccount& account) {
    ComPtr<ILumetraOrder> order;
    Require(CreateInstance("Lumetra.Net.Order", &order), "cannot create the order");
    Require(order->put_Connection(connection), "cannot create the order");
    Require(order->put_Customer(account.customer.Get()), "cannot set the customer");
    orbisend::AddOrderItems(order.Get(), plans);
    orbisend::ChooseDelivery(connection, order.Get(), std::nullopt);
    orbisend::ChoosePayment(connection, order.Get(), orbisend::Payment::Invoice);
    Require(order->Calculate(), "the lab could not price the order");
    return order;
}

std::vector<ComPtr<ILumetraItem>> ItemsOf(ILumetraOrder* order) {
    ComPtr<ILumetraItemsCollection> items;
    Require(order->get_Items(items.GetAddressOf()), "no items");
    std::vector<ComPtr<ILumetraItem>> all;
    ComPtr<ILumetraItem> item;
    for (HRESULT hr = items->get_First(item.GetAddressOf()); hr == S_OK && item;
         hr = items->get_Next(item.GetAddressOf()))
        all.push_back(item);
    return all;
}

struct Floor {
    double check = 0;
    double prints = 0; // the better of the two below
    double printsOneThreadEach = 0;
    double printsVipsThreads = 0;
    double upload = 0;
};

double CheckDecodes(const std::vector<std::string>& photos, unsigned cores) {
    return SecondsOf([&] {
        ParallelFor(photos.size(), cores, [&](std::size_t i) {
            ComPtr<image::ILumetraImage> picture;
            Require(CreateInstance(image::kImageVersionIndependentProgId, &picture), "no image");
            Require(picture->put_PathName(photos[i]), "a photo");
            image::HBITMAP bitmap = nullptr;
            LONG width = 0, height = 0;
            Require(picture->GetThumbnailImage(32, 32, 0xFFFFFF, 0, &bitmap, &width, &height),
                    "a photo does not decode");
            bitmap->Release();
        });
    });
}

// Every print file made at once on the cores, libvips' threads as given.
double PrintFiles(const std::vector<orbisend::PrintJob>& jobs, const std::string& folder,
                  unsigned cores, std::vector<std::string>* files) {
    orbisend::PrintFilePreparation preparation(folder);
    files->assign(jobs.size(), {});
    return SecondsOf([&] {
        ParallelFor(jobs.size(), cores, [&](std::size_t i) {
            Require(preparation.MakePrintFile(jobs[i], &(*files)[i]), "a print file");
        });
    });
}

Floor MeasureFloor(LabSession& lab, const std::vector<std::string>& photos,
                   const std::vector<orbisend::PhotoPlan>& plans, unsigned cores) {
    Floor floor;
    floor.check = CheckDecodes(photos, cores);

    ILumetraConnection* connection = lab.connection.Get();
    orbisend::CustomerAccount account = orbisend::PrepareCustomer(connection, Customer());
    ComPtr<ILumetraOrder> order = PricedOrder(connection, plans, account);
    std::vector<ComPtr<ILumetraItem>> items = ItemsOf(order.Get());
    std::vector<orbisend::PrintJob> jobs(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        Require(orbisend::PrintFilePreparation::ReadJob(items[i].Get(), &jobs[i]), "an item");

    const std::string folder = lab.dir.path().toStdString() + "/floor";
    fs::create_directories(folder);
    // The floor is the better of libvips' own threads and one thread a file.
    std::vector<std::string> files;
    const int threads = bench::VipsThreads();
    bench::SetVipsThreads(1);
    double single = PrintFiles(jobs, folder, cores, &files);
    for (const std::string& file : files)
        fs::remove(file);
    bench::SetVipsThreads(threads);
    double shared = PrintFiles(jobs, folder, cores, &files);
    floor.printsOneThreadEach = single;
    floor.printsVipsThreads = shared;
    floor.prints = std::min(single, shared);

    for (std::size_t i = 0; i < items.size(); ++i)
        Require(items[i]->put_AlternateImagePathName(files[i]), "an alternate image");
    Require(order->Start(), "the lab did not start the order");
    LONG sent = 0;
    floor.upload = SecondsOf([&] { Require(order->UploadImages(&sent), "the upload"); });
    order->Cancel();
    for (const std::string& file : files)
        fs::remove(file);
    return floor;
}

double HeadlessOrder(LabSession& lab, const std::vector<std::string>& photos) {
    const std::string root = lab.dir.path().toStdString() + "/headless";
    fs::create_directories(root);
    std::ofstream(root + "/password") << "demo\n";
    fs::permissions(root + "/password", fs::perms::owner_read | fs::perms::owner_write);
    const std::map<std::string, std::string> environment = {
        {"LUMETRA_ROOT", lab.lab->rootUrl()},
        {"LUMETRA_CA_FILE", lab.lab->caFile()},
        {"LUMETRA_ACCOUNT", "demo"},
        {"LUMETRA_PASSWORD_FILE", root + "/password"},
        {"XDG_STATE_HOME", root + "/state"},
        {"XDG_DATA_HOME", root + "/data"},
        {"TMPDIR", root}};
    std::vector<std::string> args = {"order", "--yes"};
    for (const std::string& flag : CustomerFlags())
        args.push_back(flag);
    args.insert(args.end(), photos.begin(), photos.end());
    ProgramResult run;
    const double seconds = SecondsOf([&] {
        run = RunProgram(LUMETRA_PROGRAM, args, environment, {}, std::chrono::seconds(600));
    });
    const std::string confirmed = Format(" confirmed: %zu images uploaded", photos.size());
    if (run.exitCode != 0 || run.out.find(confirmed) == std::string::npos)
        Fail("the headless order failed: " + run.out + run.err);
    return seconds;
}

// A started order and the upload page's callback object for it, whose end
// (when OnEndUpload came, how many images, the status) the run learns.
struct DesktopRun {
    ComPtr<ILumetraOrder> order;
    std::string folder;
    ComPtr<orbisend::CUploadCallbacks> callbacks;
    struct End {
        Clock::time_point when;
        unsigned uploaded = 0;
        int status = 0;
    };
    std::promise<End> ended;

    DesktopRun(LabSession& lab, const std::vector<orbisend::PhotoPlan>& plans,
               const std::string& name)
        : folder(lab.dir.path().toStdString() + "/" + name) {
        ILumetraConnection* connection = lab.connection.Get();
        orbisend::CustomerAccount account = orbisend::PrepareCustomer(connection, Customer());
        order = PricedOrder(connection, plans, account);
        Require(order->Start(), "the lab did not start the order");
        fs::create_directories(folder);
        callbacks = MakeObject<orbisend::CUploadCallbacks>(folder, nullptr);
        QObject::connect(
            callbacks->Relay(), &orbisend::CUploadRelay::Ended, callbacks->Relay(),
            [this](unsigned uploaded, int status) {
                ended.set_value({Clock::now(), uploaded, status});
            },
            Qt::DirectConnection);
    }

    void Start() {
        Require(
            order->UploadImagesAsync(nullptr, callbacks.Get(), callbacks.Get(), 0, 0, 0, nullptr),
            "the upload did not start");
    }
};

// How long after the upload page's abort (the callbacks told, the engine's
// upload cancelled) the run ends, the abort asked `after` into the upload.
double DesktopAbort(LabSession& lab, const std::vector<orbisend::PhotoPlan>& plans,
                    std::chrono::milliseconds after) {
    DesktopRun run(lab, plans, "abort");
    run.Start();
    std::this_thread::sleep_for(after);
    const Clock::time_point asked = Clock::now();
    run.callbacks->RequestAbort();
    run.order->CancelUpload();
    const DesktopRun::End end = run.ended.get_future().get();
    run.order->Cancel();
    if (!fs::is_empty(run.folder))
        Fail("an aborted upload left print files behind");
    return std::chrono::duration<double>(end.when - asked).count();
}

double DesktopUpload(LabSession& lab, const std::vector<orbisend::PhotoPlan>& plans) {
    DesktopRun run(lab, plans, "desktop");
    DesktopRun::End end;
    const double seconds = SecondsOf([&] {
        run.Start();
        end = run.ended.get_future().get();
    });
    if (Failed(end.status) || end.uploaded != plans.size())
        Fail(Format("the desktop upload ended after %u images (0x%08X)", end.uploaded,
                    static_cast<unsigned>(end.status)));
    Require(run.order->Confirm(), "the lab did not confirm the order");
    return seconds;
}

std::size_t Flag(int argc, char** argv, const char* name, std::size_t fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return static_cast<std::size_t>(std::strtoul(argv[i + 1], nullptr, 10));
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (!bench::StartVips(argv[0]))
        return 2;
    const std::size_t count = Flag(argc, argv, "--photos", 100);
    const std::size_t rounds = std::max<std::size_t>(Flag(argc, argv, "--rounds", 3), 1);
    const unsigned cores = orbisend::UsableCores();
    const std::vector<std::string> photos = CameraPhotos(count);

    LabSession lab;
    if (!lab.connection)
        Fail("no session on the demo lab");
    std::vector<orbisend::PhotoChoice> choices;
    for (const std::string& photo : photos) {
        orbisend::PhotoChoice choice;
        choice.path = photo;
        choices.push_back(choice);
    }
    std::vector<orbisend::PhotoPlan> plans;
    const double planning =
        SecondsOf([&] { plans = orbisend::PlanPhotos(choices, lab.connection.Get()); });
    std::printf("planning the photos (their check included): %.2f s\n", planning);

    std::printf("%zu photos of %d x %d, %u usable cores, libvips threads %d\n", count, kWidth,
                kHeight, cores, bench::VipsThreads());
    std::vector<double> check, prints, upload, headless, desktop;
    for (std::size_t round = 0; round < rounds; ++round) {
        const Floor floor = MeasureFloor(lab, photos, plans, cores);
        check.push_back(floor.check);
        prints.push_back(floor.prints);
        upload.push_back(floor.upload);
        // Every other round the other client first, so that neither always
        // meets the machine as the other left it.
        if (round % 2 == 0) {
            headless.push_back(HeadlessOrder(lab, photos));
            desktop.push_back(DesktopUpload(lab, plans));
        } else {
            desktop.push_back(DesktopUpload(lab, plans));
            headless.push_back(HeadlessOrder(lab, photos));
        }
        std::printf("round %zu: check %.2f s, prints %.2f s (%.2f with one libvips thread each, "
                    "%.2f with %d), upload %.2f s | headless %.2f s, desktop %.2f s\n",
                    round + 1, floor.check, floor.prints, floor.printsOneThreadEach,
                    floor.printsVipsThreads, bench::VipsThreads(), floor.upload, headless.back(),
                    desktop.back());
    }
    // Each round's order beside its own floor as well: on a shared machine
    // the load drifts between rounds more than within one.
    std::vector<double> headlessRatios, desktopRatios;
    for (std::size_t i = 0; i < rounds; ++i) {
        headlessRatios.push_back(headless[i] / (check[i] + prints[i] + upload[i]));
        desktopRatios.push_back(desktop[i] / (prints[i] + upload[i]));
    }
    const double headlessFloor = Median(check) + Median(prints) + Median(upload);
    const double desktopFloor = Median(prints) + Median(upload);
    std::printf("\nfloor (medians): check decodes %.2f s + print files %.2f s + upload %.2f s\n",
                Median(check), Median(prints), Median(upload));
    std::printf("headless order  %6.2f s   floor %6.2f s   ratio %.2f   (target <= 1.3) %s\n",
                Median(headless), headlessFloor, Median(headless) / headlessFloor,
                Median(headless) <= 1.3 * headlessFloor ? "met" : "NOT MET");
    std::printf("desktop upload  %6.2f s   floor %6.2f s   ratio %.2f   (target <= 1.3) %s\n",
                Median(desktop), desktopFloor, Median(desktop) / desktopFloor,
                Median(desktop) <= 1.3 * desktopFloor ? "met" : "NOT MET");
    std::printf("median of the rounds' own ratios: headless %.2f, desktop %.2f\n",
                Median(headlessRatios), Median(desktopRatios));
    double slowestAbort = 0;
    for (int after : {50, 400, 900}) {
        const double seconds = DesktopAbort(lab, plans, std::chrono::milliseconds(after));
        slowestAbort = std::max(slowestAbort, seconds);
        std::printf("desktop abort %4d ms into the upload: ended %.0f ms after it\n", after,
                    seconds * 1e3);
    }
    std::printf("slowest end after an abort %.0f ms   (target < 500 ms) %s\n", slowestAbort * 1e3,
                slowestAbort < 0.5 ? "met" : "NOT MET");
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("headless peak resident memory %.0f MiB\n", children.ru_maxrss / 1024.0);
    return 0;
}
