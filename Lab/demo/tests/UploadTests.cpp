/*
 * Drives the lab server's Upload call over HTTP and checks both the XML answer and what the store
 * and the disk hold afterwards. SetUp logs in, makes a customer and starts an order whose two
 * items name the images {4f1c-one} and {4f1c-two}; the tests upload under those names and read the
 * stored items back through item(). They cover a plain upload, a replacement, refusals, a second
 * session and two transfers cut short. Several also count the files in the incoming folder, which
 * must be back at zero whether the upload succeeded or not.
 */
#include "LabFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumetra::lab::test {
namespace {

// A file that cannot be opened gives an empty string, so the comparison with the uploaded bytes
// fails instead of throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class UploadTest : public LabFixture {
protected:
    void SetUp() override {
        LabFixture::SetUp();
        sid_ = login();
        anna_ = newCustomer(sid_);
        orderId_ = startOrder(sid_, anna_.userName);
        // A failure here is fatal and GoogleTest then skips the test body, so no test runs against
        // an order without its two items.
        ASSERT_EQ(post("AddOrderItems",
                       itemParts(sid_, orderId_, {{101, 1, "{4f1c-one}"}, {102, 1, "{4f1c-two}"}}))
                      .status(),
                  0);
    }

    std::size_t incomingFiles() {
        std::string incoming = lab().dataFolder() + "/uploads/incoming";
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(incoming),
                                                      std::filesystem::directory_iterator()));
    }

    // Loads the order afresh on each call and keeps it in order_, so that the returned reference
    // stays valid after the return. The next call replaces order_, so a reference from an earlier
    // call must not be used after it. Positions count from 1: item(2) is items[1].
    const StoredItem& item(int position) {
        order_ = lab().store().order(orderId_);
        return order_->items.at(position - 1);
    }

    std::string sid_;
    CustomerLogin anna_;
    std::string orderId_;
    std::optional<StoredOrder> order_;
};

TEST_F(UploadTest, AnImageIsKeptUnderItsImgIdWithItsItem) {
    std::string bytes = JpegLikeBytes(300000);
    XmlAnswer answer = upload(sid_, "{4f1c-one}", bytes);
    ASSERT_EQ(answer.status(), 0);
    EXPECT_EQ(answer.text("/Upload/Images/Image/TransferStatus"), "0");
    std::string imgId = answer.text("/Upload/Images/Image/ImgId").value_or("");
    ASSERT_FALSE(imgId.empty());
    const StoredItem& one = item(1);
    ASSERT_TRUE(one.upload);
    EXPECT_EQ(one.upload->imgId, imgId);
    EXPECT_EQ(one.upload->size, bytes.size());
    EXPECT_EQ(one.upload->originalName, "photo.jpg");
    EXPECT_NE(one.upload->path.find(imgId), std::string::npos);
    EXPECT_EQ(ReadFile(one.upload->path), bytes);
    // This call reloads order_, so `one` must not be used from here on.
    EXPECT_FALSE(item(2).upload);
    EXPECT_EQ(incomingFiles(), 0u);
}

TEST_F(UploadTest, ASecondUploadOfAnImageReplacesTheFirst) {
    XmlAnswer first = upload(sid_, "{4f1c-one}", JpegLikeBytes(1000, 1));
    // The path is copied, because the item(1) call further down replaces the order it comes from.
    std::string firstPath = item(1).upload->path;
    XmlAnswer second = upload(sid_, "{4f1c-one}", JpegLikeBytes(2000, 2));
    EXPECT_NE(first.text("/Upload/Images/Image/ImgId"), second.text("/Upload/Images/Image/ImgId"));
    // The expected bytes are made again, which relies on JpegLikeBytes giving the same bytes for
    // the same arguments.
    EXPECT_EQ(ReadFile(item(1).upload->path), JpegLikeBytes(2000, 2));
    EXPECT_FALSE(std::filesystem::exists(firstPath));
}

TEST_F(UploadTest, RefusedUploads) {
    // A refusal shows at one of two levels. With a known session and a proper address, Status
    // stays 0 and the image's own TransferStatus tells the reason: 2 for an unknown name, 1 for a
    // missing or empty file. Otherwise Status itself is not 0 and the answer has no
    // TransferStatus.
    struct Case {
        const char* what;
        std::string url;
        std::vector<FormPart> parts;
        int status;
        const char* transferStatus; // nullptr: none in the answer
    } cases[] = {
        {"unknown image name", uploadUrl(sid_, "{nope}"), {{"file1", "x", true, "a.jpg"}}, 0, "2"},
        {"no file part", uploadUrl(sid_, "{4f1c-one}"), {{"note", "x"}}, 0, "1"},
        {"empty file", uploadUrl(sid_, "{4f1c-one}"), {{"file1", "", true, "a.jpg"}}, 0, "1"},
        {"unknown session",
         uploadUrl(std::string(64, 'b'), "{4f1c-one}"),
         {{"file1", "x", true, "a.jpg"}},
         10,
         nullptr},
        {"not an upload address",
         lab().rootUrl() + "img/picture.xup",
         {{"file1", "x", true, "a.jpg"}},
         1,
         nullptr},
    };
    for (const Case& c : cases) {
        HttpResult result = client().postForm(c.url, c.parts);
        // Refusals still travel as HTTP 200; only the XML tells them apart.
        ASSERT_EQ(result.status, 200) << c.what;
        XmlAnswer answer(result.body);
        EXPECT_EQ(answer.status(), c.status) << c.what;
        // Both sides are optionals, so a missing node matches only nullopt and is not mistaken for
        // an empty one.
        EXPECT_EQ(answer.text("/Upload/Images/Image/TransferStatus"),
                  c.transferStatus ? std::optional<std::string>(c.transferStatus) : std::nullopt)
            << c.what;
        EXPECT_FALSE(answer.text("/Upload/Images/Image/ImgId")) << c.what;
    }
    EXPECT_FALSE(item(1).upload);
    EXPECT_EQ(incomingFiles(), 0u);
}

TEST_F(UploadTest, AnotherSessionMayUploadOnceTheCustomerSignedInToIt) {
    std::string other = login();
    // The new session has no customer yet, so the image is not found for it: the same 2 as for an
    // unknown name.
    EXPECT_EQ(upload(other, "{4f1c-one}", "x").text("/Upload/Images/Image/TransferStatus"), "2");
    // As a client that renewed its session finds its customer again.
    ASSERT_EQ(get("GetCustomer",
                  "sid=" + other + "&username=" + Encode(anna_.userName) +
                      "&userpw=" + Encode(anna_.password),
                  true)
                  .status(),
              0);
    EXPECT_EQ(upload(other, "{4f1c-one}", "x").text("/Upload/Images/Image/TransferStatus"), "0");
}

TEST_F(UploadTest, ADroppedUploadIsRetriedSuccessfully) {
    // The body is 50000 bytes long, so a drop after 4096 falls in the middle of the file.
    lab().faults().inject("Upload", Fault::dropRequest(4096));
    std::string bytes = JpegLikeBytes(50000);
    // Taken after the requests of SetUp, so that before + 1 is reached by the dropped upload
    // alone.
    std::size_t before = lab().requests().size();
    HttpResult dropped =
        client().postForm(uploadUrl(sid_, "{4f1c-two}"), {{"file1", bytes, true, "two.jpg"}});
    EXPECT_NE(dropped.code, CURLE_OK);
    // The dropped request is recorded once its connection is gone.
    ASSERT_TRUE(lab().waitForRequests(before + 1, std::chrono::seconds(5)));
    XmlAnswer retried = upload(sid_, "{4f1c-two}", bytes);
    EXPECT_EQ(retried.text("/Upload/Images/Image/TransferStatus"), "0");
    EXPECT_EQ(ReadFile(item(2).upload->path), bytes);
    // Because of the wait above, the dropped request is in the record before the retry is sent,
    // which puts it at index 0.
    std::vector<LabRequest> uploads = lab().requests("Upload");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_FALSE(uploads[0].answered);
    EXPECT_EQ(uploads[0].fault, "drop request after 4096 bytes");
    EXPECT_TRUE(uploads[1].answered);
    EXPECT_EQ(uploads[1].files.size(), 1u);
    EXPECT_EQ(incomingFiles(), 0u);
}

TEST_F(UploadTest, AClientThatGoesMidUploadLeavesNothingBehind) {
    std::string boundary = "xYzBoundary";
    std::string head = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"a.jpg\"\r\n"
                       "Content-Type: image/jpeg\r\n\r\n";
    std::size_t before = lab().requests().size();
    // The stream is given a length of 10,000,000 bytes, but the callback gives up once the offset
    // passes 2,000,000, so the body stays incomplete.
    HttpResult result = client().postStream(
        uploadUrl(sid_, "{4f1c-one}"), "multipart/form-data; boundary=" + boundary, 10'000'000,
        [&](std::uint64_t offset, char* out, std::size_t size) {
            if (offset > 2'000'000) {
                return false; // the client goes
            }
            for (std::size_t i = 0; i < size; ++i) {
                // Each byte follows from its absolute offset, whatever piece is asked for: first
                // the part's head, then the low seven bits of the offset, so offset 300 gives 300
                // & 127 = 44. Neighbouring bytes of that pattern differ, so the "--" that starts a
                // boundary cannot appear in it.
                std::uint64_t at = offset + i;
                out[i] = at < head.size() ? head[at] : static_cast<char>(at & 0x7F);
            }
            return true;
        });
    EXPECT_NE(result.code, CURLE_OK);
    ASSERT_TRUE(lab().waitForRequests(before + 1, std::chrono::seconds(5)));
    std::vector<LabRequest> uploads = lab().requests("Upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(uploads[0].answered);
    // Some of the 2,000,000 bytes may be lost in buffers when the connection goes, so the bound is
    // set well below that.
    EXPECT_GT(uploads[0].bodyBytes, 1'000'000u);
    EXPECT_EQ(incomingFiles(), 0u);
    EXPECT_FALSE(item(1).upload);
    EXPECT_EQ(
        upload(sid_, "{4f1c-one}", "still serving").text("/Upload/Images/Image/TransferStatus"),
        "0");
}

} // namespace
} // namespace lumetra::lab::test
