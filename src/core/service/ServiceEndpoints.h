/*
 * Holds the fixed texts and tables the client uses to reach its web service: the URL scheme and
 * paths, the form content-type header line, the multipart boundary, the client status codes, and
 * one name for each service script. EndpointShape says how a script is posted and how its reply is
 * read. kEndpoints pairs each of the 29 names in the endpoint namespace, listed once, with its
 * shape. Only kLoginAuth is FormText. Ten scripts (the saves and the attachment copy) are
 * Multipart, and the other 18 are FormJson. Everything is constexpr string_view over literals, so
 * each value lives for the whole program and holds no state.
 */
#pragma once

#include <array>
#include <string_view>

namespace cofferly {

// Fixed texts of the service envelope.
inline constexpr std::string_view kServiceScheme = "https://";
// Starts and ends with a slash, so a script name can follow it directly; for example kServicePath
// then kLoginAuth reads "/teams/webservice/loginauth.php".
inline constexpr std::string_view kServicePath = "/teams/webservice/";
// Lies outside kServicePath, so it is a full path of its own and is not one of the scripts in
// kEndpoints.
inline constexpr std::string_view kResetPasswordPath = "/teams/webclient/resetPassword.php";
// A complete header line, name included, rather than just the value, for bodies sent as a form
// (the FormText and FormJson shapes).
inline constexpr std::string_view kFormContentTypeHeader =
    "Content-Type: application/x-www-form-urlencoded";
// Thirteen underscores and 34 letters and digits; the server looks for exactly this text.
inline constexpr std::string_view kMultipartBoundary =
    "_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY";

// Client status codes, shared by sign-in, the account requests and the main window.
inline constexpr int kStatusSuccess = 0;
// Each nonzero code is distinct, so callers can tell them apart by equality; only kStatusSuccess,
// zero, means success.
inline constexpr int kStatusWrongCompanyKey = 256;
inline constexpr int kStatusWrongUserOrPassword = 1045;
inline constexpr int kStatusServerNotReachable = 2013;
inline constexpr int kStatusServiceError = 4444;
inline constexpr int kStatusAccountDisabled = 4445;
inline constexpr int kStatusBlankCredentials = 4446;

// How a request is posted and its reply read.
enum class EndpointShape {
    // In kEndpoints only kLoginAuth has this shape.
    FormText,  // form body, raw reply text (RequestText)
    FormJson,  // form body, reply tree (RequestJson)
    // Paired in kEndpoints with the save scripts and kCopyAttachment; these are the only ones
    // posted with kMultipartBoundary's body layout.
    Multipart, // multipart body, reply tree (RequestMultipart)
};

// Every script of the service the client calls, under kServicePath.
namespace endpoint {
// Bare names with no leading slash; kServicePath provides the directory.
inline constexpr std::string_view kLoginAuth = "loginauth.php";
inline constexpr std::string_view kGetUserInfo = "getUserInfo.php";
inline constexpr std::string_view kEditCategory = "editcategory.php";
inline constexpr std::string_view kChangePassword = "changePassword.php";
inline constexpr std::string_view kGetAppPrefDetails = "getAppPrefDetails.php";
inline constexpr std::string_view kSaveAppPre = "saveAppPre.php";
inline constexpr std::string_view kGetAllCategory = "getAllCategory.php";
inline constexpr std::string_view kGetAllType = "getAllType.php";
inline constexpr std::string_view kGetAllRecords = "getAllRecords.php";
inline constexpr std::string_view kGetAttachment = "getAttachment.php";
inline constexpr std::string_view kGetCustomIcon = "getCustomIcon.php";
inline constexpr std::string_view kGetRecentlyAdded = "getRecentlyAdded.php";
inline constexpr std::string_view kGetRecentlyModified = "getRecentlyModified.php";
inline constexpr std::string_view kGetRecentlyViewed = "getRecentlyViewed.php";
inline constexpr std::string_view kGetMostViewed = "getMostViewed.php";
inline constexpr std::string_view kUpdateViewCount = "updateViewCount.php";
inline constexpr std::string_view kSaveNewType = "saveNewType.php";
inline constexpr std::string_view kSaveEditedType = "saveEditedType.php";
inline constexpr std::string_view kDeleteType = "deleteType.php";
inline constexpr std::string_view kSaveNewRecord = "saveNewRecord.php";
inline constexpr std::string_view kSaveEditedRecord = "saveEditedRecord.php";
inline constexpr std::string_view kDeleteRecord = "deleteRecord.php";
inline constexpr std::string_view kSaveNewGroup = "saveNewGroup.php";
inline constexpr std::string_view kSaveEditedGroup = "saveEditedGroup.php";
inline constexpr std::string_view kDeleteGroup = "deleteGroup.php";
inline constexpr std::string_view kSaveAttachment = "saveAttachment.php";
inline constexpr std::string_view kCopyAttachment = "copyAttachment.php";
inline constexpr std::string_view kRemoveAttachment = "removeAttachment.php";
inline constexpr std::string_view kSaveCustomIcon = "saveCustomIcon.php";
} // namespace endpoint

// One row of kEndpoints: a script name and how it is posted and read.
struct EndpointInfo {
    // Views the same literal as the matching endpoint constant, so comparing with a string_view
    // compares the text, and the row never dangles.
    std::string_view name;
    EndpointShape shape;
};

// The whole table, for anything that must know every script (the server's routing checks,
// diagnostics).
inline constexpr std::array<EndpointInfo, 29> kEndpoints = {{
    {endpoint::kLoginAuth, EndpointShape::FormText},
    {endpoint::kGetUserInfo, EndpointShape::FormJson},
    {endpoint::kEditCategory, EndpointShape::FormJson},
    {endpoint::kChangePassword, EndpointShape::FormJson},
    {endpoint::kGetAppPrefDetails, EndpointShape::FormJson},
    {endpoint::kSaveAppPre, EndpointShape::Multipart},
    {endpoint::kGetAllCategory, EndpointShape::FormJson},
    {endpoint::kGetAllType, EndpointShape::FormJson},
    {endpoint::kGetAllRecords, EndpointShape::FormJson},
    {endpoint::kGetAttachment, EndpointShape::FormJson},
    {endpoint::kGetCustomIcon, EndpointShape::FormJson},
    {endpoint::kGetRecentlyAdded, EndpointShape::FormJson},
    {endpoint::kGetRecentlyModified, EndpointShape::FormJson},
    {endpoint::kGetRecentlyViewed, EndpointShape::FormJson},
    {endpoint::kGetMostViewed, EndpointShape::FormJson},
    {endpoint::kUpdateViewCount, EndpointShape::FormJson},
    {endpoint::kSaveNewType, EndpointShape::Multipart},
    {endpoint::kSaveEditedType, EndpointShape::Multipart},
    {endpoint::kDeleteType, EndpointShape::FormJson},
    {endpoint::kSaveNewRecord, EndpointShape::Multipart},
    {endpoint::kSaveEditedRecord, EndpointShape::Multipart},
    {endpoint::kDeleteRecord, EndpointShape::FormJson},
    {endpoint::kSaveNewGroup, EndpointShape::Multipart},
    {endpoint::kSaveEditedGroup, EndpointShape::Multipart},
    {endpoint::kDeleteGroup, EndpointShape::FormJson},
    {endpoint::kSaveAttachment, EndpointShape::Multipart},
    {endpoint::kCopyAttachment, EndpointShape::Multipart},
    {endpoint::kRemoveAttachment, EndpointShape::FormJson},
    {endpoint::kSaveCustomIcon, EndpointShape::Multipart},
}};

} // namespace cofferly
