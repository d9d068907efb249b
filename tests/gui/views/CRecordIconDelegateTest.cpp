#include "gui/views/CRecordIconDelegate.h"
#include "core/model/CCustomIconRes.h"

#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace cofferly {
namespace {

// The list's text cells are drawn by a short way of the delegate's own; a list drawn with it must
// look exactly as the style draws it: fitting and cut texts, alignments, the selection, the
// focused cell and a row colour, in the list's own font.
TEST(CRecordIconDelegateTest, TextCellsLookAsTheStyleDrawsThem) {
    gui_testing::EnsureApplication();
    const QFont font("Sans Serif", 11);
    const QStringList texts = {"alice",
                               "a text far too long for its column, so the style cuts it",
                               "\xC3\xA9t\xC3\xA9 caf\xC3\xA9 \xE2\x82\xAC",
                               "",
                               "  spaced  ",
                               "1234.56"};
    QStandardItemModel model(static_cast<int>(texts.size()), 3);
    for (int row = 0; row < texts.size(); ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QStandardItem(texts[row]);
            item->setFont(font);
            if (column == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row == 2)
                item->setBackground(QColor(250, 240, 200));
            model.setItem(row, column, item);
        }
    }
    QTableView view;
    view.setModel(&model);
    view.setShowGrid(false);
    view.setWordWrap(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.horizontalHeader()->resizeSection(0, 120);
    view.resize(520, 260);
    view.show();
    view.selectRow(1);
    view.setCurrentIndex(model.index(4, 2));
    view.setFocus();

    const CCustomIconResList customIcons;
    QStyledItemDelegate styleItself;
    CRecordIconDelegate ours(customIcons);
    view.setItemDelegate(&styleItself);
    const QImage expected = view.viewport()->grab().toImage();
    view.setItemDelegate(&ours);
    const QImage drawn = view.viewport()->grab().toImage();
    view.setItemDelegate(nullptr);

    ASSERT_EQ(drawn.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            differing += drawn.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace cofferly
