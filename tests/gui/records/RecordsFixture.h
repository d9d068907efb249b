#pragma once

#include "gui/editors/EditorsFixture.h"

#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "gui/app/CRecordCommands.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>

#include <string>
#include <vector>

namespace cofferly::guitest {

// A signed-in client with its main window, for the record editor, the generator, the record
// commands and the attachment dialogs. Message boxes go to the answering prompt.
class RecordsFixture : public EditorsFixture {
protected:
    CCofferlyDesktopView* View() const { return Frame()->View(); }
    CRecordCommands& Records() const { return Frame()->Records(); }
    QAction* Action(const char* name) const { return Frame()->findChild<QAction*>(name); }

    // Live records of the named group, in list order, at most count of them.
    std::vector<CRecord*> RecordsIn(const std::string& group, std::size_t count) const {
        std::vector<CRecord*> found;
        const CCategoryItem* item = FindGroup(group);
        for (CRecord* record : Database().GetRecords()) {
            if (found.size() < count && item != nullptr && !record->IsDeleted() &&
                record->GetGroupID() == item->GetID())
                found.push_back(record);
        }
        return found;
    }

    // Makes the named group the current one through the group box.
    void ChooseGroup(const std::string& name) const {
        QComboBox* box = View()->GroupBox();
        const int index = box->findText(QString::fromStdString(name + " ("), Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << name;
        box->setCurrentIndex(index);
    }

    // Selects exactly the list rows of these records (list mode).
    void SelectRows(const std::vector<CRecord*>& records) const {
        CRecordListCtrl* list = View()->RecordList();
        const CRecordListModel* model = list->Model();
        QItemSelection selection;
        for (const CRecord* record : records) {
            const int row = model->RowOf(record);
            ASSERT_GE(row, 0);
            selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        }
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
};

} // namespace cofferly::guitest
