// The tags of the clip in the detail pane and the Add Tag popover: what a
// new name adds, which tags the popover offers, the colours, and the
// popover's state, which belongs to the dashboard.

#include "DashboardFixture.h"

#include "dashboard/views/detail/boards/TagEditorModel.h"

namespace pindra::test {
namespace {

ClipTag editorTag(const QString& name, const QString& colorHex = QStringLiteral("EF4444"))
{
    return ClipTag{QUuid::createUuid(), name, colorHex};
}

QStringList names(const QList<ClipTag>& tags)
{
    QStringList shown;
    for (const ClipTag& each : tags)
        shown << each.name + QLatin1Char(' ') + each.colorHex;
    return shown;
}

class TagEditorModelTest : public DashboardFixture {
protected:
    TagEditorModel editor{*model};

    ClipboardItem tagged(const QString& content, double age, const QList<ClipTag>& tags, bool trashed = false)
    {
        ClipboardItem item = made(content, age);
        item.tags = tags;
        item.isDeleted = trashed;
        return item;
    }
    QUuid id(const QString& content) const { return stored(content).id; }
    QStringList tagsOf(const QString& content) const { return names(stored(content).tags); }
};

TEST_F(TagEditorModelTest, OpeningStartsWithAnEmptyNameAndTheFirstColourEveryTime)
{
    // The dashboard's first value is lower case and marks the same swatch.
    EXPECT_TRUE(editor.isSwatchSelected(QStringLiteral("3B82F6")));
    EXPECT_FALSE(editor.isPopoverShown());

    editor.openAddTagPopover();
    editor.setNewTagName(QStringLiteral("draft"));
    editor.chooseTagColor(QStringLiteral("EC4899"));
    EXPECT_TRUE(editor.isSwatchSelected(QStringLiteral("EC4899")));
    EXPECT_FALSE(editor.isSwatchSelected(QStringLiteral("3B82F6")));
    // Choosing a colour keeps the popover open.
    EXPECT_TRUE(editor.isPopoverShown());
    editor.closeAddTagPopover();
    EXPECT_FALSE(editor.isPopoverShown());
    // Closing keeps what was typed; opening again starts over.
    EXPECT_EQ(editor.newTagName(), QStringLiteral("draft"));

    editor.openAddTagPopover();
    EXPECT_TRUE(editor.isPopoverShown());
    EXPECT_EQ(editor.newTagName(), QString());
    EXPECT_EQ(editor.newTagColor(), QStringLiteral("3B82F6"));
    EXPECT_EQ(model->showAddTagPopover, true);
}

TEST_F(TagEditorModelTest, AddingANewNameStoresItTrimmedInTheChosenColourOnceIgnoringCase)
{
    struct Case {
        const char* name;
        QString typed;
        QStringList before;
        QStringList after;
        bool closes;
    };
    const QList<Case> cases{
        {"blanks and newlines around", " \tWork \n", {}, {"Work EC4899"}, true},
        {"only blanks", "   \n", {}, {}, false},
        {"empty", "", {}, {}, false},
        {"a name the clip has in other case", "WORK", {"work EF4444"}, {"work EF4444"}, true},
        {"a second name goes last", "home", {"work EF4444"}, {"work EF4444", "home EC4899"}, true},
        {"inner blanks stay", "to  do", {}, {"to  do EC4899"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipTag> before;
        for (const QString& each : c.before)
            before << editorTag(each.section(QLatin1Char(' '), 0, 0), each.section(QLatin1Char(' '), 1));
        seed({tagged(QStringLiteral("clip"), 1, before)});
        editor.openAddTagPopover();
        editor.chooseTagColor(QStringLiteral("EC4899"));
        editor.setNewTagName(c.typed);
        EXPECT_EQ(editor.canAddNewTag(), c.closes);
        editor.addNewTag(id(QStringLiteral("clip")));
        EXPECT_EQ(tagsOf(QStringLiteral("clip")), c.after);
        EXPECT_EQ(editor.isPopoverShown(), !c.closes);
        EXPECT_EQ(editor.newTagName(), c.closes ? QString() : c.typed);
        // The colour stays for the next tag.
        EXPECT_EQ(editor.newTagColor(), QStringLiteral("EC4899"));
    }
}

TEST_F(TagEditorModelTest, ThePopoverOffersOneTagPerNameFromTheNewestClipOutsideTheTrashAndNotTheClipsOwn)
{
    seed({tagged(QStringLiteral("newest"), 1, {editorTag("Work", "10B981"), editorTag("zeta")}),
          tagged(QStringLiteral("older"), 50, {editorTag("work", "EF4444"), editorTag("Alpha"), editorTag("home")}),
          tagged(QStringLiteral("trashed"), 5, {editorTag("secret")}, true),
          tagged(QStringLiteral("clip"), 100, {editorTag("HOME")})});
    // Sorted by name ignoring case; "work" is the newest clip's "Work".
    EXPECT_EQ(names(editor.offeredTags(stored(QStringLiteral("clip")))),
              QStringList({"Alpha EF4444", "Work 10B981", "zeta EF4444"}));
    // A clip that carries every known name is offered nothing.
    seed({tagged(QStringLiteral("clip"), 1, {editorTag("a")}), tagged(QStringLiteral("other"), 2, {editorTag("A")})});
    EXPECT_TRUE(editor.offeredTags(stored(QStringLiteral("clip"))).isEmpty());
}

TEST_F(TagEditorModelTest, AnOfferedTagIsCopiedByNameAndColourAndClosesThePopover)
{
    const ClipTag offered = editorTag(QStringLiteral("Work"), QStringLiteral("10B981"));
    seed({tagged(QStringLiteral("other"), 1, {offered}), tagged(QStringLiteral("clip"), 2, {})});
    editor.openAddTagPopover();
    editor.setNewTagName(QStringLiteral("typed"));
    editor.applyExistingTag(offered, id(QStringLiteral("clip")));
    ASSERT_EQ(stored(QStringLiteral("clip")).tags.size(), 1);
    const ClipTag added = stored(QStringLiteral("clip")).tags.first();
    EXPECT_EQ(names({added}), QStringList({"Work 10B981"}));
    // Tags are shared by name only: the copy has an id of its own.
    EXPECT_NE(added.id, offered.id);
    EXPECT_FALSE(editor.isPopoverShown());
    EXPECT_EQ(editor.newTagName(), QStringLiteral("typed"));
    EXPECT_TRUE(manager->hasPendingSave());
}

TEST_F(TagEditorModelTest, RemovingATagTakesOffThatTagOnlyOnThatClip)
{
    const ClipTag work = editorTag(QStringLiteral("work"));
    seed({tagged(QStringLiteral("clip"), 1, {work, editorTag(QStringLiteral("home"))}),
          tagged(QStringLiteral("other"), 2, {editorTag(QStringLiteral("work"))})});
    editor.removeTag(work, id(QStringLiteral("clip")));
    EXPECT_EQ(tagsOf(QStringLiteral("clip")), QStringList({"home EF4444"}));
    EXPECT_EQ(tagsOf(QStringLiteral("other")), QStringList({"work EF4444"}));
    // A clip that is gone changes nothing.
    editor.removeTag(work, QUuid::createUuid());
    EXPECT_EQ(tagsOf(QStringLiteral("other")), QStringList({"work EF4444"}));
}

} // namespace
} // namespace pindra::test
