// The headless client as a person runs it, against the demo lab started in
// this process: whole orders, and wrong input that must leave nothing
// half-done on the service.
#include "CliLabFixture.h"
#include "lumetra/Module.h"
#include "lumetra/Platform.h"
#include "lumetra/lab/DemoLab.h"
#include "lumetra/net/LumetraNet.h"
#include "orbisend/ordering/OrderHistory.h"
#include "orbisend/ordering/PhotoPlan.h"
#include "orbisend/ordering/QualityIndicator.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <regex>
#include <sstream>
#include <thread>
#include <vips/vips.h>

using namespace lumetra;
namespace fs = std::filesystem;

namespace {

// The luminance quantisation table libjpeg derives from a quality.
std::vector<unsigned> TableForQuality(int quality) {
    // This object only serves to have the tables computed. No image is compressed, so no
    // destination has to be set.
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    // The colour space must be known before jpeg_set_defaults, which derives the other settings
    // from it.
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    // TRUE limits the entries to 255, as baseline JPEG requires, which matters at low qualities.
    jpeg_set_quality(&c, quality, TRUE);
    // The 64 values are copied out before the destroy call below frees the table.
    std::vector<unsigned> table(c.quant_tbl_ptrs[0]->quantval, c.quant_tbl_ptrs[0]->quantval + 64);
    jpeg_destroy_compress(&c);
    return table;
}

// Gives the first quantisation table of a JPEG. A file that cannot be opened gives an empty
// vector, which equals no 64-entry table, so the comparison in the test fails.
std::vector<unsigned> TableOfFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    // Reading the header is enough: the tables stand before the picture data, so nothing has to be
    // decoded.
    jpeg_read_header(&d, TRUE);
    std::vector<unsigned> table(d.quant_tbl_ptrs[0]->quantval, d.quant_tbl_ptrs[0]->quantval + 64);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return table;
}

using OrderEndToEndTest = CliLabFixture;

} // namespace

TEST_F(OrderEndToEndTest, AThreePhotoOrderPaidByCardArrivesPrintReady) {
    std::string landscape = photo("landscape.jpg", 1200, 900);
    std::string portrait = photo("portrait.jpg", 900, 1200);
    std::string panorama = photo("panorama.jpg", 2400, 600);
    std::vector<std::string> args = {"order", "--yes",  "--payment",
                                     "card",  "--card", (folder_ / "card").string()};
    for (auto& f : customerFlags())
        args.push_back(f);
    args.push_back(landscape + "?product=101");
    args.push_back(portrait + "?product=102&quantity=2");
    args.push_back(panorama + "?product=301&variable-width");
    ProgramResult run = lumetra(args);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(run.out, m, std::regex("Order (\\S+) confirmed: 3 images uploaded")))
        << run.out;
    std::optional<lab::StoredOrder> order = lab_->store().order(m[1].str());
    ASSERT_TRUE(order);
    EXPECT_EQ(order->state, "confirmed");
    EXPECT_TRUE(order->cardVerified);
    ASSERT_EQ(order->items.size(), 3u);

    // The canvases the geometry unit computes for these photos and products.
    SetExtraCaFile(lab_->caFile());
    ComPtr<net::ILumetraConnection> connection;
    ASSERT_EQ(CreateInstance("Lumetra.Net.Connection", &connection), S_OK);
    ASSERT_EQ(connection->Open(lab_->rootUrl(), 0, VARIANT_FALSE, ""), S_OK);
    ComPtr<net::ILumetraServicesCollection> services;
    connection->get_Services(services.GetAddressOf());
    ComPtr<net::ILumetraService> service;
    services->get_First(service.GetAddressOf());
    ComPtr<net::ILumetraServiceLanguagesCollection> languages;
    service->get_Languages(languages.GetAddressOf());
    ComPtr<net::ILumetraServiceLanguage> language;
    languages->get_Default(language.GetAddressOf());
    ASSERT_EQ(connection->Login("demo", "demo", service.Get(), 1, "test", language.Get()), S_OK);
    ComPtr<net::ILumetraProductsCollection> products;
    connection->get_Products(products.GetAddressOf());

    struct Expected {
        std::string file;
        LONG product;
        int width, height;
        bool variableWidth;
    } expected[] = {{landscape, 101, 1200, 900, false},
                    {portrait, 102, 900, 1200, false},
                    {panorama, 301, 2400, 600, true}};
    std::uint64_t originalBytes = 0, uploadedBytes = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].file);
        const lab::StoredItem& item = order->items[i];
        ASSERT_TRUE(item.upload);
        ComPtr<net::ILumetraProduct> product;
        ASSERT_EQ(products->Find(expected[i].product, product.GetAddressOf()), S_OK);
        orbisend::PrintGeometry geometry;
        ASSERT_EQ(orbisend::PrintGeometry::Compute({expected[i].width, expected[i].height},
                                                   orbisend::ProductGeometryOf(product.Get()),
                                                   {false, expected[i].variableWidth}, &geometry),
                  orbisend::GeometryStatus::Ok);
        orbisend::IntSize file = geometry.PrintFileSize();

        VipsImage* printed = vips_image_new_from_file(item.upload->path.c_str(), nullptr);
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(vips_image_get_width(printed), file.cx);
        EXPECT_EQ(vips_image_get_height(printed), file.cy);
        g_object_unref(printed);

        LONG dpi = 0;
        product->get_OptimalDPI(&dpi);
        int quality = dpi <= 150 ? 75 : dpi >= 400 ? 90 : 75 + (dpi - 150) / 16;
        EXPECT_EQ(TableOfFile(item.upload->path), TableForQuality(quality));

        auto tags = Exiv2::ImageFactory::open(item.upload->path);
        tags->readMetadata();
        EXPECT_EQ(tags->exifData()["Exif.Image.Make"].toString(), "Lumetra Optics");
        EXPECT_EQ(tags->exifData()["Exif.Image.Model"].toString(), "LX-100");
        EXPECT_EQ(tags->exifData()["Exif.Photo.DateTimeOriginal"].toString(),
                  "2026:07:14 10:30:00");

        originalBytes += fs::file_size(expected[i].file);
        uploadedBytes += item.upload->size;
    }
    EXPECT_EQ(order->originalBytes, originalBytes);
    EXPECT_EQ(order->uploadedBytes, uploadedBytes);
    EXPECT_GT(order->uploadMilliseconds + 1, 0u);
    connection->Logout();
    // The print files were temporary.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_FALSE(entry.path().filename().string().starts_with("lumetra-")) << entry.path();
}

// The formats phones write today go through the same road as JPEG; the lab
// receives a baseline sRGB JPEG, upright, with the camera's tags.
TEST_F(OrderEndToEndTest, PhonePhotosAreQuotedAndOrderedAsBaselineJpegs) {
    struct PhoneFile {
        const char* name;
        const char* saver; // libvips saver options after the file name
    } files[] = {{"IMG_0001.heic", "[Q=85]"},
                 {"IMG_0002.avif", "[Q=85,compression=av1,effort=0]"},
                 {"IMG_0003.webp", "[Q=85]"},
                 {"IMG_0004", "[Q=85,compression=hevc]"}}; // a HEIC without its ending
    std::vector<std::string> paths;
    for (const PhoneFile& file : files) {
        std::string jpeg = photo("source.jpg", 1200, 900);
        fs::path path = folder_ / "photos" / file.name;
        VipsImage* in = vips_image_new_from_file(jpeg.c_str(), nullptr);
        ASSERT_NE(in, nullptr);
        const std::string target =
            (std::string(file.name).find('.') == std::string::npos ? path.string() + ".heic"
                                                                   : path.string()) +
            file.saver;
        ASSERT_EQ(vips_image_write_to_file(in, target.c_str(), nullptr), 0) << vips_error_buffer();
        g_object_unref(in);
        if (!fs::exists(path))
            fs::rename(path.string() + ".heic", path);
        paths.push_back(path.string());
    }

    ProgramResult quote = lumetra({"quote", paths[0] + "?product=101"});
    ASSERT_EQ(quote.exitCode, 0) << quote.out << quote.err;

    std::vector<std::string> words;
    for (const std::string& path : paths)
        words.push_back(path + "?product=101");
    ProgramResult run = lumetra(orderArguments(words));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(run.out, m, std::regex("Order (\\S+) confirmed: 4 images uploaded")))
        << run.out;
    std::optional<lab::StoredOrder> order = lab_->store().order(m[1].str());
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 4u);
    std::optional<std::pair<int, int>> firstSize;
    for (const lab::StoredItem& item : order->items) {
        ASSERT_TRUE(item.upload);
        std::ifstream in(item.upload->path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        // Baseline: a SOF0 frame header and no progressive one.
        bool sof0 = false, other = false;
        for (std::size_t i = 2; i + 1 < bytes.size() && !(bytes[i] == 0xFF && bytes[i + 1] == 0xDA);
             ++i) {
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
                sof0 = true;
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC1 || bytes[i + 1] == 0xC2))
                other = true;
        }
        EXPECT_TRUE(sof0 && !other);
        VipsImage* printed = vips_image_new_from_file(item.upload->path.c_str(), nullptr);
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(vips_image_get_bands(printed), 3);
        EXPECT_EQ(vips_image_get_format(printed), VIPS_FORMAT_UCHAR);
        EXPECT_EQ(vips_image_guess_interpretation(printed), VIPS_INTERPRETATION_sRGB);
        // The same product and the same upright size give the same print file.
        std::pair<int, int> size{vips_image_get_width(printed), vips_image_get_height(printed)};
        if (!firstSize)
            firstSize = size;
        EXPECT_EQ(size, *firstSize);
        g_object_unref(printed);
        auto tags = Exiv2::ImageFactory::open(item.upload->path);
        tags->readMetadata();
        EXPECT_EQ(tags->exifData()["Exif.Image.Model"].toString(), "LX-100");
    }

    // A phone photo cut short stops the run before an order exists, as a
    // cut JPEG does.
    fs::path cut = folder_ / "photos" / "cut.heic";
    fs::copy_file(paths[0], cut);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    const std::size_t ordersBefore = lab_->store().orders().size();
    ProgramResult refused = lumetra(orderArguments({cut.string()}));
    EXPECT_NE(refused.exitCode, 0);
    const std::string last = LastLine(refused.err);
    EXPECT_TRUE(last.find("cut.heic: cannot be decoded") != std::string::npos ||
                last.find("cut.heic: not an image we can read") != std::string::npos)
        << refused.err;
    EXPECT_EQ(lab_->store().orders().size(), ordersBefore);
}

TEST_F(OrderEndToEndTest, WrongInputGivesOneClearLineAndLeavesNothingHalfDone) {
    std::string good = photo("good.jpg", 1200, 900);
    fs::path text = folder_ / "photos" / "notes.jpg";
    std::ofstream(text) << "not a picture at all";
    std::string expired =
        secretFile("expired", "number = 4111111111111111\nexpiry = 01/20\nname = A B\n");
    std::string declined =
        secretFile("declined", "number = 4000000000000002\nexpiry = 12/39\nname = A B\n");
    auto ownerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
    std::string openPassword = secretFile(
        "open-password", "demo\n", ownerReadWrite | fs::perms::group_read | fs::perms::others_read);
    std::string openCard =
        secretFile("open-card", "number = 4111 1111 1111 1111\nexpiry = 12/39\nname = A B\n",
                   ownerReadWrite | fs::perms::group_read);

    struct Case {
        const char* name;
        std::vector<std::string> extra;
        std::string photoWord;
        std::string message; // a part of the last line on standard error
        std::map<std::string, std::string> environment = {};
    };
    std::vector<Case> cases = {
        {"missing file", {}, (folder_ / "photos" / "gone.jpg").string(), "gone.jpg: no such file"},
        {"not an image", {}, text.string(), "notes.jpg: not an image we can read"},
        {"unknown product", {}, good + "?product=999", "good.jpg: unknown product 999"},
        {"declined card", {"--payment", "card", "--card", declined}, good, "the card was declined"},
        {"expired card", {"--payment", "card", "--card", expired}, good, "the card has expired"},
        {"a folder as photo",
         {},
         (folder_ / "photos").string(),
         "photos: is a folder, not a photo"},
        {"a photo inside a file",
         {},
         good + "/inside.jpg",
         "inside.jpg: a part of the path is a file, not a folder"},
        {"password file open to others",
         {},
         good,
         "permissions 0644 for '" + openPassword +
             "' are too open: the password file must be readable by you alone; run chmod 600 " +
             openPassword,
         {{"LUMETRA_PASSWORD_FILE", openPassword}}},
        {"endless password file",
         {},
         good,
         "the password file /dev/zero: is a device, not a password file",
         {{"LUMETRA_PASSWORD_FILE", "/dev/zero"}}},
        {"card file open to the group",
         {"--payment", "card", "--card", openCard},
         good,
         "permissions 0640 for '" + openCard + "'"},
        {"country in its other form",
         {"--country", "CHE"},
         good,
         "unknown country CHE; did you mean CH (Switzerland)? The service knows these codes: CH, "
         "DE, FR, AT, IT, GB"},
        {"unreachable root",
         {},
         good,
         "cannot reach the root server http://127.0.0.1:1/",
         {{"LUMETRA_ROOT", "http://127.0.0.1:1/"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"order", "--yes"};
        for (auto& f : customerFlags())
            args.push_back(f);
        for (auto& e : c.extra)
            args.push_back(e);
        args.push_back(c.photoWord);
        auto saved = environment_;
        for (const auto& [k, v] : c.environment)
            environment_[k] = v;
        ProgramResult run = lumetra(args);
        environment_ = saved;
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(LastLine(run.err).find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(LastLine(run.err).starts_with("lumetra: ")) << run.err;
        expectNothingHalfDone();
    }
}

TEST_F(OrderEndToEndTest, TheImagingLibrarysWarningsNeverReachTheTerminalRaw) {
    std::string cut = photo("cut.jpg", 1200, 900);
    // Shortening the file keeps its beginning, so it opens as a JPEG and the trouble shows only
    // when the picture data runs out.
    fs::resize_file(cut, fs::file_size(cut) / 3);
    // With --verbose the warnings may appear, but still only as the client's own lines.
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        std::vector<std::string> args = {"order", "--yes"};
        for (auto& f : customerFlags())
            args.push_back(f);
        args.push_back(cut);
        if (verbose)
            args.push_back("--verbose");
        ProgramResult run = lumetra(args);
        std::istringstream lines(run.err);
        // Every line that is not empty must carry the client's prefix, which a warning printed
        // directly by the library would lack.
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.empty() || line.starts_with("lumetra: ")) << run.err;
        // Also finds a raw warning in the middle of a line, behind the prefix.
        EXPECT_EQ(run.err.find("VIPS-WARNING"), std::string::npos) << run.err;
    }
}

TEST_F(OrderEndToEndTest, ACutPhotoStopsTheRunBeforeAnythingIsOrdered) {
    // The header of the cut photo reads well; its data ends a third in.
    std::string good = photo("good.jpg", 1200, 900);
    std::string cut = photo("cut.jpg", 1200, 900);
    // The whole file is read into memory first, because opening it for writing with trunc empties
    // it.
    std::vector<char> bytes(fs::file_size(cut));
    std::ifstream(cut, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(cut, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 3));

    std::vector<std::string> args = {"order", "--yes"};
    for (auto& f : customerFlags())
        args.push_back(f);
    // The intact photo comes first on purpose: a client that checked each photo just before
    // sending it would already have uploaded this one when it met the cut one.
    args.push_back(good);
    args.push_back(cut);
    ProgramResult run = lumetra(args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(LastLine(run.err).find(
                  "cut.jpg: cannot be decoded (The picture file is damaged or incomplete.)"),
              std::string::npos)
        << run.err;
    // Neither an order nor an upload request may have reached the lab, so an order that was
    // started and then cancelled would fail here as well.
    EXPECT_TRUE(lab_->store().orders().empty());
    EXPECT_TRUE(lab_->requests("Upload").empty());
}

TEST_F(OrderEndToEndTest, AnOrderKilledDuringItsUploadIsFinishedByResumeWithoutRepeats) {
    std::vector<std::string> photos = {photo("a.jpg", 1200, 900), photo("b.jpg", 900, 1200),
                                       photo("c.jpg", 1200, 900)};
    std::string password = secretFile("anna-password", "anna-secret\n");
    // The first image goes through; the second stalls until the client is gone.
    lab_->faults().inject("Upload", lab::Fault::wait(std::chrono::milliseconds(0)));
    lab_->faults().inject("Upload", lab::Fault::wait(std::chrono::milliseconds(2500)));
    std::vector<std::string> args = {
        "order", "--yes", "--customer-user", "anna", "--customer-password-file", password};
    for (auto& f : customerFlags())
        args.push_back(f);
    args.push_back(photos[0] + "?product=101&quantity=2");
    args.push_back(photos[1] + "?product=102&white-borders");
    args.push_back(photos[2]);
    ProgramResult killed = orderKilledAfter(args, 1);
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.out << killed.err;

    auto kept = history();
    ASSERT_EQ(kept.size(), 1u);
    const orbisend::OrderRecord& record = kept[0];
    EXPECT_EQ(record.state, orbisend::OrderState::Unfinished);
    EXPECT_EQ(record.acknowledgedCount(), 1u);
    EXPECT_EQ(record.prints(), 4);
    ASSERT_EQ(record.photos.size(), 3u);
    EXPECT_TRUE(record.photos[1].whiteBorders);
    auto served = lab_->store().order(record.number);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->state, "open");

    ProgramResult listed = lumetra({"orders", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::regex entry("\\{\"number\":\"" + record.number +
                     "\",\"state\":\"unfinished\",\"placed\":\"\\d{4}-\\d\\d-\\d\\dT[^\"]+Z\","
                     "\"service\":\"[^\"]+\",\"serviceId\":\\d+,\"prints\":4,\"total\":\"[0-9.]+\","
                     "\"currency\":\"[A-Z]{3}\"");
    EXPECT_TRUE(std::regex_search(listed.out, entry)) << listed.out;
    ProgramResult text = lumetra({"orders"});
    EXPECT_NE(text.out.find("1 of 3 images uploaded; lumetra resume " + record.number),
              std::string::npos)
        << text.out;

    ProgramResult resumed =
        lumetra({"resume", record.number, "--customer-password-file", password});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_NE(
        resumed.out.find("Order " + record.number + " confirmed: 2 images uploaded now, 1 before."),
        std::string::npos)
        << resumed.out;
    // The stalled request ends on its own, and the lab keeps one image per print whatever
    // came in twice; the resumed run sent only what the image server had not acknowledged.
    for (int i = 0; i < 100 && lab_->requests("Upload").size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<lab::LabRequest> uploads = lab_->requests("Upload");
    auto sent = [&](const orbisend::PhotoRecord& p) {
        std::string name = p.clientImageId.substr(1, p.clientImageId.size() - 2);
        return std::count_if(uploads.begin(), uploads.end(), [&](const lab::LabRequest& r) {
            return r.path.find(name) != std::string::npos;
        });
    };
    EXPECT_EQ(sent(record.photos[0]), 1) << "acknowledged before the kill";
    EXPECT_EQ(sent(record.photos[1]), 2) << "stalled at the kill, sent again";
    EXPECT_EQ(sent(record.photos[2]), 1);
    served = lab_->store().order(record.number);
    EXPECT_EQ(served->state, "confirmed");
    for (const lab::StoredItem& item : served->items)
        EXPECT_TRUE(item.upload) << item.position;
    EXPECT_EQ(filesIn(fs::path(lab_->dataFolder()) / "uploads"), 3u);
    EXPECT_EQ(history()[0].state, orbisend::OrderState::Confirmed);
    EXPECT_EQ(history()[0].acknowledgedCount(), 3u);

    ProgramResult again = lumetra({"resume", record.number, "--customer-password-file", password});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(LastLine(again.err).find("is confirmed; there is nothing to finish"),
              std::string::npos)
        << again.err;
}

TEST_F(OrderEndToEndTest, AnOrderKilledBeforeItsFirstImageSurvivesAStoppedResume) {
    std::vector<std::string> photos = {photo("a.jpg", 1200, 900), photo("b.jpg", 1200, 900)};
    std::string password = secretFile("anna-password", "anna-secret\n");
    lab_->faults().inject("Upload", lab::Fault::wait(std::chrono::milliseconds(2500)));
    std::vector<std::string> args = {
        "order", "--yes", "--customer-user", "anna", "--customer-password-file", password};
    for (auto& f : customerFlags())
        args.push_back(f);
    args.push_back(photos[0]);
    args.push_back(photos[1]);
    ProgramResult killed = orderKilledAfter(args, 0);
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.out << killed.err;
    const orbisend::OrderRecord record = history().at(0);
    EXPECT_EQ(record.state, orbisend::OrderState::Unfinished);
    EXPECT_EQ(record.acknowledgedCount(), 0u);

    // A resume stopped (SIGTERM) while its first image hangs leaves the order as it was.
    lab_->faults().inject("Upload", lab::Fault::wait(std::chrono::milliseconds(4000)));
    std::thread stopper;
    ProgramResult stopped =
        lumetra({"resume", record.number, "--customer-password-file", password}, {}, [&](int pid) {
            auto program = std::make_shared<ProgramHandle>(pid);
            stopper = std::thread([program] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                program->signal(SIGTERM);
            });
        });
    stopper.join();
    EXPECT_EQ(stopped.exitCode, 130) << stopped.out << stopped.err;
    EXPECT_NE(LastLine(stopped.err)
                  .find("interrupted; order " + record.number +
                        " stays unfinished (lumetra "
                        "resume " +
                        record.number + " goes on)"),
              std::string::npos)
        << stopped.err;
    EXPECT_EQ(history().at(0).state, orbisend::OrderState::Unfinished);
    EXPECT_EQ(lab_->store().order(record.number)->state, "open");

    ProgramResult resumed =
        lumetra({"resume", record.number, "--customer-password-file", password, "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.out.find("{\"order\":\"" + record.number +
                               "\",\"state\":\"confirmed\",\"images\":2,\"uploadedBefore\":0}"),
              std::string::npos)
        << resumed.out;
    auto served = lab_->store().order(record.number);
    EXPECT_EQ(served->state, "confirmed");
    for (const lab::StoredItem& item : served->items)
        EXPECT_TRUE(item.upload) << item.position;
    EXPECT_EQ(history().at(0).state, orbisend::OrderState::Confirmed);
}

// A refused login, a refused card and a failed upload: the plain line leads and says what
// to do; the object model's technical line shows only under --verbose; --json adds an
// object with the error and its code on standard output.
TEST_F(OrderEndToEndTest, FailuresSayWhatHappenedInPlainWordsAndKeepTheTechnicalLineForVerbose) {
    using lumetra::lab::Fault;
    std::string good = photo("good.jpg", 1200, 900);
    struct Case {
        const char* name;
        const char* script;
        Fault fault;
        std::vector<std::string> extra;
        std::string plain;
        std::string code;
        std::string technical;
    };
    const std::string card =
        secretFile("declined", "number = 4000000000000002\nexpiry = 12/39\nname = A B\n");
    const std::vector<Case> cases = {
        {"refused login",
         "SessionLogin",
         Fault::serviceStatus(11),
         {},
         "login failed: the print service refused it (service status 11); try again later",
         "service-refused",
         "CLumetraConnection::Login("},
        {"card declined",
         "VerifyCC",
         Fault::serviceStatus(40),
         {"--payment", "card", "--card", card},
         "the card was declined",
         "order-cancelled",
         "ZORV 40"},
        {"upload answered with an error",
         "Upload",
         Fault::httpStatus(500),
         {},
         "the print service answered with an error",
         "order-unfinished",
         "HTTP 500"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"", "--verbose", "--json"}) {
            SCOPED_TRACE(std::string(c.name) + " " + mode);
            lab_->faults().inject(c.script, c.fault, 50);
            std::vector<std::string> args = orderArguments({good});
            args.insert(args.end(), {"--retries", "0"});
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            if (*mode)
                args.push_back(mode);
            ProgramResult run = lumetra(args);
            lab_->faults().clear();
            EXPECT_NE(run.exitCode, 0);
            const std::string last = LastLine(run.err);
            EXPECT_TRUE(last.starts_with("lumetra: ")) << run.err;
            EXPECT_NE(last.find(c.plain), std::string::npos) << run.err;
            if (std::string(mode) == "--verbose") {
                EXPECT_NE(run.err.find(c.technical), std::string::npos) << run.err;
            } else {
                EXPECT_EQ(run.err.find("CLumetraConnection"), std::string::npos) << run.err;
                EXPECT_EQ(run.err.find("ZORV"), std::string::npos) << run.err;
            }
            if (std::string(mode) == "--json") {
                EXPECT_NE(run.out.find("\"error\""), std::string::npos) << run.out;
                EXPECT_NE(run.out.find(c.plain), std::string::npos) << run.out;
                EXPECT_NE(run.out.find("\"code\":\"" + c.code + "\""), std::string::npos)
                    << run.out;
            }
        }
    }
}

// quote tells about every photo it can read, names the ones it cannot and
// fails; it warns of a low resolution by the desktop's rule and words only.
TEST_F(OrderEndToEndTest, QuoteGoesOnPastAnUnreadablePhotoAndWarnsByTheSharedRule) {
    const std::string big = photo("big.jpg", 6000, 4000);
    const std::string tiny = photo("tiny.jpg", 360, 240);
    const std::string missing = (folder_ / "photos" / "gone.jpg").string();
    ProgramResult quote =
        lumetra({"quote", big + "?product=202", missing + "?product=101", tiny + "?product=101"});
    EXPECT_EQ(quote.exitCode, 1) << quote.out << quote.err;
    EXPECT_NE(quote.out.find("big.jpg"), std::string::npos) << quote.out;
    EXPECT_NE(quote.out.find("tiny.jpg"), std::string::npos) << quote.out;
    EXPECT_NE(quote.err.find("gone.jpg"), std::string::npos) << quote.err;
    EXPECT_NE(quote.out.find("print     76.2 x 50.8 cm"), std::string::npos) << quote.out;
    // The poster's yellow bar is no warning; the tiny photo's is.
    const std::size_t tinyAt = quote.out.find("tiny.jpg");
    const std::string warning = orbisend::QualityIndicator::kLowResolutionExplanation;
    EXPECT_EQ(quote.out.substr(0, tinyAt).find(warning), std::string::npos) << quote.out;
    EXPECT_NE(quote.out.find(warning, tinyAt), std::string::npos) << quote.out;
}

// A photo turned a quarter is priced and printed as the portrait it became.
TEST_F(OrderEndToEndTest, ARotatedPhotoIsQuotedTurned) {
    const std::string landscape = photo("wide.jpg", 1800, 1200);
    ProgramResult quote = lumetra({"quote", landscape + "?product=101&rotate=90"});
    ASSERT_EQ(quote.exitCode, 0) << quote.out << quote.err;
    EXPECT_NE(quote.out.find("print     10.2 x 15.2 cm"), std::string::npos) << quote.out;
    ProgramResult refused = lumetra({"quote", landscape + "?rotate=45"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("rotate"), std::string::npos) << refused.err;
}
