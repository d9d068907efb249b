#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {

// Rows as the vault file keeps them. Protected texts are the bytes the client
// produced (cipher bytes when the company has a key, plain text otherwise);
// an empty type or group id stands for "no item" (the client's null id).

struct UserRow {
    std::string userId;
    std::string userName;
    std::string passwordHash;
    std::string platformName = "Standalone";
    int groupPermission = 0;
    int typePermission = 0;
    int recordPermission = 0;
    int dataPermission = 0;
    bool canChangePassword = true;
    bool accountDisabled = false;
    std::string fullName;
    std::string description;
    std::string email;
    std::string contactInformation;
};

struct TypeRow {
    std::string uid;
    std::string name;
    int iconId = 31;
    int masks = 0;
    std::array<std::string, 10> fields;
};

struct GroupRow {
    std::string uid;
    std::string name;
    int recordPermission = 0;
    bool prevails = false;
    std::vector<std::string> memberIds;
    std::vector<std::string> subGroupIds;
};

struct RecordRow {
    std::string recordId;
    std::string typeUid;
    std::string groupUid;
    std::array<std::string, 10> fields;
    std::string note;
    bool hasCustomField = false;
    std::int64_t viewCount = 0;
    // The per-record customisation (CUSTOMTYPETABLE), kept when hasCustomField is set.
    int customIconId = 31;
    int customMasks = 0;
    std::array<std::string, 10> customTitles;
    // Filled on reading only.
    bool hasAttachment = false;
    std::string attachmentName;
    std::string encryptionKey;
    bool hasCustomRow = false;
    int typeIconId = 31;
    int typeMasks = 0;
};

struct AttachmentRow {
    std::string recordId;
    std::string attachmentName;
    std::string encryptionKey;
    std::string data;
};

struct CustomIconRow {
    int iconIndex = 0;
    std::string data;
};

// The server-kept smart lists, per user.
enum class SmartList {
    RecentlyAdded = 0,
    RecentlyModified = 1,
    RecentlyViewed = 2,
    MostViewed = 3
};

} // namespace cofferly
