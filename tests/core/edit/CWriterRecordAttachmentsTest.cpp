/*
 * Checks the adapter that carries attachment upload, copy and removal through the connector's
 * writer. A scripted transport stands in for the server, and the test sets its reply body before
 * each step. The transport logs each URL it is sent, so the URL count shows which calls reached
 * the server. Service errors are caught through the connector's error handler.
 */
#include "core/edit/RecordAttachments.h"

#include "core/model/CRecord.h"
#include "core/service/CDBConnector.h"
#include "core/service/HttpPost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

// The adapter must turn the writer's 1 into success and everything else, a service error
// included, into failure.
TEST(CWriterRecordAttachmentsTest, OnlyTheServersYesCountsAsDone) {
    auto connector = std::make_shared<CDBConnector>();
    std::string answer;
    std::vector<std::string> urls;
    // Every request returns HTTP success, so each outcome depends only on the reply body held in
    // answer.
    connector->SetTransport([&](const std::string& url, const std::string&, std::string& reply,
                                const std::string&, const HttpOptions&) {
        urls.push_back(url);
        reply += answer;
        return kHttpSuccess;
    });
    std::vector<std::uint16_t> notices;
    connector->SetServiceErrorHandler([&](std::uint16_t code) { notices.push_back(code); });
    CWriterRecordAttachments attachments(*connector->GetWriter());
    CRecord record;
    record.SetID(CUID::FromText("3000000000000001"));
    record.SetAttachmentName("a.txt");
    const CUID target = CUID::FromText("3000000000000002");

    answer = "{\"auth\":0}";
    EXPECT_FALSE(attachments.Remove(record));
    EXPECT_FALSE(attachments.Copy(record.GetID(), target));
    EXPECT_EQ(record.GetAttachmentName(), "a.txt");
    answer = "";
    EXPECT_FALSE(attachments.Copy(record.GetID(), target));
    EXPECT_EQ(notices, std::vector<std::uint16_t>{4444});
    answer = "{\"auth\":1}";
    EXPECT_TRUE(attachments.Copy(record.GetID(), target));
    EXPECT_TRUE(attachments.Remove(record));
    EXPECT_FALSE(record.HasAttachment());
    EXPECT_FALSE(attachments.Upload(record, "/nonexistent/cofferly-file", "key"));
    // Remove, Copy, Copy, Copy and Remove make five requests, so the failed upload of a missing
    // file sent none.
    EXPECT_EQ(urls.size(), 5u);
}

} // namespace
} // namespace cofferly
