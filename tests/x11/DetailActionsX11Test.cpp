// The detail pane's copy buttons on the real clipboard of a private Xvfb:
// what they copy is read back by another client, xclip.

#include "ClipboardTestMain.h"
#include "x11/RealClipboardFixture.h"

#include "dashboard/ClipActions.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/detail/actions/ActionsPanelView.h"
#include "dashboard/views/detail/actions/ClipActionRowView.h"
#include "dashboard/views/detail/actions/DetailActions.h"
#include "platform/fake/RecordingOpener.h"
#include "ui/DSButtons.h"

#include <memory>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Checks the copy buttons of the clip actions end to end. A click goes through the actions object
// to the pasteboard, and readClipboardElsewhere then fetches the text as another X client sees it,
// so text kept only inside the process would not pass. The members build on the fixture's history,
// preferences and pasteboard and on each other, so their order of declaration matters.
class DetailActionsX11Test : public test::RealClipboardFixture {
protected:
    MainDashboardModel dashboard{{history, preferences, SystemClock::instance(), scheduler, &notifications, nullptr}};
    RecordingOpener opener;
    ClipActions actions{{dashboard, history, pasteboard, opener, preferences, nullptr, &notifications}};
    DetailActionsContext context{dashboard, history, actions, nullptr};
};

TEST_F(DetailActionsX11Test, CopyButtonsPutTheirTextOnTheRealClipboard)
{
    ClipboardItem item;
    item.content = u"die straße ist lang"_s;
    history.setItems({item});

    std::unique_ptr<QWidget> row(makeClipActionRow(context, item));
    auto* rowView = static_cast<ClipActionRowView*>(row.get());
    rowView->buttons()[1]->click(); // "Copy"
    EXPECT_EQ(readClipboardElsewhere(), item.content);
    EXPECT_TRUE(dashboard.showCopiedAlert);

    std::unique_ptr<QWidget> section(makeClipActionsPanel(context, item));
    ActionsPanelView* panel = static_cast<ActionsSection*>(section.get())->panel();
    // Uppercasing turns ß into SS, so the 19 characters of the clip become 20; title case leaves
    // the ß alone.
    for (const auto& [title, copied] : {std::pair{u"Copy in UPPERCASE"_s, u"DIE STRASSE IST LANG"_s},
                                        std::pair{u"Copy in Title Case"_s, u"Die Straße Ist Lang"_s}}) {
        // If no button has the title, nothing is clicked and the clipboard still holds the text
        // copied before, which fails the comparison below.
        for (ActionRowButton* button : panel->buttons()) {
            if (button->row().title == title)
                button->click();
        }
        EXPECT_EQ(readClipboardElsewhere(), copied) << title.toStdString();
    }
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::clipboardTestMain(argc, argv, "test_x11_detail_actions");
}
