#pragma once

#include "gui/editors/EditorsFixture.h"

#include "core/model/CRecord.h"
#include "gui/views/CCofferlyDesktopView.h"

namespace cofferly::guitest {

// A signed-in client with its main window, for the record editor, the generator, the record
// commands and the attachment dialogs. Message boxes go to the answering prompt.
class RecordsFixture : public EditorsFixture {
protected:
    CCofferlyDesktopView* View() const { return Frame()->View(); }
};

} // namespace cofferly::guitest
