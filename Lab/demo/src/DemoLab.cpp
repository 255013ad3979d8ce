#include "lumetra/lab/DemoLab.h"

#include "CertificateStore.h"
#include "LabCore.h"
#include "lumetra/lab/RawServer.h"

#include <filesystem>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LUMETRA_LAB_SOURCE_CATALOGUE
#define LUMETRA_LAB_SOURCE_CATALOGUE ""
#endif

namespace lumetra::lab {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCatalogueBesideProgram = "lumetra-lab-data/catalogue.xml";
constexpr const char* kCatalogueInstalled = "../share/lumetra-lab/catalogue.xml";

// Beside the running program (where the build copies it), then where an
// installation puts it relative to the program, else in the source tree.
std::string DefaultCatalogue() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    // For a program at /opt/lab/bin/demo the candidates are
    // /opt/lab/bin/lumetra-lab-data/catalogue.xml and then
    // /opt/lab/share/lumetra-lab/catalogue.xml, with the ".." folded away. If the link cannot be
    // read, both are skipped.
    if (!error) {
        for (const char* relative : {kCatalogueBesideProgram, kCatalogueInstalled}) {
            fs::path candidate = program.parent_path() / relative;
            if (fs::exists(candidate, error)) {
                return candidate.lexically_normal().string();
            }
        }
    }
    // Returned without looking whether the file exists, unlike the two candidates above.
    return LUMETRA_LAB_SOURCE_CATALOGUE;
}

// The lab's folders hold customers, orders and images: they are the user's alone. One that
// exists is narrowed when it is the user's, and refused when someone else's lets others in.
void MakePrivateFolder(const fs::path& folder) {
    // True only when the folder was made by this call; it then gets mode 0700 and needs no further
    // look.
    if (fs::create_directories(folder)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        return;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw std::runtime_error("demo lab: " + folder.string() + " is not a folder");
    }
    // A folder already closed to group and others is accepted whoever owns it.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return;
    }
    // Keeps the owner's bits and the sticky bit and drops the rest: 0755 becomes 0700 and 01777
    // becomes 01700. The owner is compared first, so chmod is not tried on someone else's folder.
    if (status.st_uid != ::geteuid() ||
        ::chmod(folder.c_str(), status.st_mode & (S_IRWXU | S_ISVTX)) != 0) {
        throw std::runtime_error("demo lab: " + folder.string() +
                                 " is open to other users and cannot be made private");
    }
}

} // namespace

// The fields are initialised in the order declared, and store_ takes *core_, so core_ must stay
// above it.
class DemoLab::Impl {
public:
    explicit Impl(DemoLabOptions options);
    // Ends the server before the store and the core are released, since its callbacks work on the
    // core.
    ~Impl() { server_.reset(); }

    std::string dataFolder_;
    std::shared_ptr<demo::LabCore> core_;
    LabStore store_;
    std::unique_ptr<RawServer> server_;

private:
    static std::shared_ptr<demo::LabCore> MakeCore(const DemoLabOptions& options);
};

std::shared_ptr<demo::LabCore> DemoLab::Impl::MakeCore(const DemoLabOptions& options) {
    if (options.dataFolder.empty()) {
        throw std::runtime_error("demo lab: no data folder given");
    }
    // Must come before LabCore is made, because the client package creates keys with libsodium. A
    // negative result is failure; 1 only means it was started already.
    if (sodium_init() < 0) {
        throw std::runtime_error("demo lab: libsodium cannot start");
    }
    fs::path data = fs::absolute(options.dataFolder);
    // The parent is closed first, so the folders below it are never reachable by others while they
    // are being set up.
    MakePrivateFolder(data);
    MakePrivateFolder(data / "uploads");
    // Uploads cut short by a previous run end here.
    fs::remove_all(data / "uploads" / "incoming");
    // Made anew after the removal, so each run begins with an empty folder for incoming uploads.
    MakePrivateFolder(data / "uploads" / "incoming");
    std::string catalogueFile =
        options.catalogueFile.empty() ? DefaultCatalogue() : options.catalogueFile;
    if (catalogueFile.empty()) {
        throw std::runtime_error("demo lab: no catalogue file found");
    }
    return std::make_shared<demo::LabCore>(demo::Catalogue::Load(catalogueFile), data.string(),
                                           options);
}

DemoLab::Impl::Impl(DemoLabOptions options)
    : dataFolder_(fs::absolute(options.dataFolder).string()), core_(MakeCore(options)),
      store_(*core_) {
    CertificateFiles certificates = demo::CertificateStore::Ensure(dataFolder_ + "/tls");
    RawServerOptions serverOptions;
    serverOptions.port = options.port;
    serverOptions.certFile = certificates.certFile;
    serverOptions.keyFile = certificates.keyFile;
    serverOptions.caFile = certificates.caFile;
    serverOptions.connections = options.connections;
    // The lab keeps its own record, of summaries; the raw server's would hold whole requests.
    serverOptions.recordRequests = false;
    // The callbacks hold their own share of the core instead of a pointer to Impl, so the core
    // lives as long as any of them.
    std::shared_ptr<demo::LabCore> core = core_;
    serverOptions.onHeaders = [core](const RecordedRequest& request) {
        return core->onHeaders(request);
    };
    auto handler = [core](const RecordedRequest& request) { return core->handle(request); };
    server_ = std::make_unique<RawServer>(handler, serverOptions);
    // Catalogue addresses with "{lab}" are expanded from this port, which is 0 until it is set
    // here. It is read back from the server, not from the options.
    core_->lab().port = server_->port();
}

DemoLab::DemoLab(DemoLabOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
}

// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
DemoLab::~DemoLab() = default;

void DemoLab::drain(std::chrono::milliseconds limit) {
    impl_->server_->drain(limit);
}

std::uint16_t DemoLab::port() const {
    return impl_->server_->port();
}

std::string DemoLab::rootUrl() const {
    return impl_->server_->httpUrl("/");
}

std::string DemoLab::httpsRootUrl() const {
    return impl_->server_->httpsUrl("/");
}

std::string DemoLab::pageUrl() const {
    return impl_->server_->httpUrl("/lab/");
}

// The reference belongs to the server inside Impl and must not outlive this object.
const std::string& DemoLab::caFile() const {
    return impl_->server_->caFile();
}

const std::string& DemoLab::dataFolder() const {
    return impl_->dataFolder_;
}

const std::string& DemoLab::upgradePublicKey() const {
    return impl_->core_->lab().clientPackage.publicKey();
}

std::chrono::milliseconds DemoLab::loginLockedFor(std::string_view account) const {
    return impl_->core_->lab().passwords.accountLockedFor("account:" + std::string(account));
}

// Gives the live plan, not a copy: faults injected through it reach the running core.
FaultPlan& DemoLab::faults() {
    return impl_->core_->faults();
}

const LabStore& DemoLab::store() const {
    return impl_->store_;
}

std::vector<LabRequest> DemoLab::requests() const {
    return impl_->core_->recorder().all();
}

std::vector<LabRequest> DemoLab::requests(std::string_view script) const {
    return impl_->core_->recorder().of(script);
}

bool DemoLab::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->core_->recorder().waitFor(count, timeout);
}

void DemoLab::clearRequests() {
    impl_->core_->recorder().clear();
}

} // namespace lumetra::lab
