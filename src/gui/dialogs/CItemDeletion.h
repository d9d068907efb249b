#pragma once

#include "core/exchange/ExchangeKind.h"

#include <filesystem>
#include <memory>

class QWidget;

namespace cofferly {

class CBaseItem;
class CBlowfish;
class CSession;

// Deleting a type or group from its list editor: the questions, the backup target of an item
// that still holds records, and the deletion on a worker behind the busy window.
class CItemDeletion {
public:
    // kind is kKindType or kKindGroup.
    CItemDeletion(CSession& session, int kind, CBaseItem& item, QWidget* parent);
    ~CItemDeletion();

    // Asks whether to delete, and where to and with what password a wanted backup goes. False
    // when the user stopped at any step.
    bool Confirm();
    // Makes the wanted backup and deletes the item on the server and in memory (its records and
    // their places in the smart lists with it); nothing is deleted when the backup failed. True
    // when the item was deleted. The views must have let go of the vault.
    bool Run();

private:
    bool ChooseBackupTarget(bool anyAttachment);

    CSession& m_session;
    int m_kind;
    CBaseItem& m_item;
    QWidget* m_parent;
    bool m_backup = false;
    ExchangeKind m_exportKind = ExchangeKind::CvxV3;
    std::filesystem::path m_target;
    std::unique_ptr<CBlowfish> m_key;
};

} // namespace cofferly
