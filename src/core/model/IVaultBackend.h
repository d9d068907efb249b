#pragma once

#include <string>

namespace cofferly {

class CCategoryItem;
class CCategoryList;
class CRecord;
class CRecordList;
class CTypeItem;
class CTypesList;

// What the vault object needs from the web service: the connector's company key, the vault
// reader and the vault writer. The service layer implements it; CDatabaseObj applies the
// loading order, the mutex and the service-error rule around it.
class IVaultBackend {
public:
    // Outcome of one read or write.
    enum class Status {
        Ok,           // the reply was read and accepted
        Rejected,     // the reply was read but refused the change
        ServiceError, // the reply was missing or could not be parsed
    };

    // Actions of CDatabaseObj::Save.
    enum Action : int {
        kSaveNew = 0,
        kSaveEdited = 1,
        kDelete = 2,
    };

    virtual ~IVaultBackend() = default;

    // The master password (company key) the connector holds for this session.
    virtual std::string GetMasterPassword() const = 0;
    // A non-empty key keys the field encrypter with it and switches reader and writer to
    // encrypted mode; an empty key switches both to plain mode.
    virtual void SetVaultKey(const std::string& key) = 0;

    // The three reads of a load, called in this order. Types and groups go into their lists with
    // Insert, records with Add after SetType against the types just read. Items read before a
    // failure may stay in the list.
    virtual Status LoadTypes(CTypesList& types) = 0;
    // Groups with their member and sub-group ids.
    virtual Status LoadGroups(CCategoryList& groups) = 0;
    virtual Status LoadRecords(CRecordList& records, const CTypesList& types) = 0;

    // The writer call for one action on one item. Saving a new item stores the id the server
    // assigned in it.
    virtual Status SaveRecord(Action action, CRecord& record, const CTypesList& types) = 0;
    virtual Status SaveType(Action action, CTypeItem& type) = 0;
    virtual Status SaveGroup(Action action, CCategoryItem& group) = 0;

    // Sends a service notice (4444 for an unreadable reply) to the main window.
    virtual void NotifyServiceError(int code) = 0;
};

} // namespace cofferly
