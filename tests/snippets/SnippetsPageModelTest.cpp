/*
 * Checks the page model and the per-snippet editor model without widgets: a test puts snippets in
 * the store, calls a model method as the interface would, and reads the result back from the store
 * or the model. The page fixture builds a page model over the shared store, monitor, pasteboard,
 * scheduler and clock; the editor fixture derives from it and adds editors over the same store.
 * Those editors read the clipboard through a wrapper that counts text reads, while tests copy
 * straight to the wrapped pasteboard. Time moves when a test advances the scheduler.
 */
#include "snippets/SnippetCreation.h"
#include "snippets/SnippetEditorModel.h"
#include "snippets/SnippetsPageModel.h"
#include "snippets/SnippetStore.h"

#include "SnippetPagesFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

Snippet makePageSnippet(const QString& abbreviation, const QString& name = QStringLiteral("Name"), bool enabled = true,
                        const QString& content = QStringLiteral("text"))
{
    return test::snippetOf(abbreviation, name, enabled, content);
}

QStringList abbreviations(const QList<Snippet>& snippets)
{
    QStringList list;
    for (const Snippet& snippet : snippets)
        list << snippet.abbreviation;
    return list;
}

// Counts the reads of the text, which on X11 may wait on a slow owner.
class CountingPasteboard final : public Pasteboard {
public:
    explicit CountingPasteboard(Pasteboard& inner)
        : m_inner(inner)
    {
    }
    qint64 changeCount() const override { return m_inner.changeCount(); }
    QStringList types() const override { return m_inner.types(); }
    std::optional<QString> string() const override
    {
        ++stringReads;
        return m_inner.string();
    }
    QList<QUrl> fileURLs() const override { return m_inner.fileURLs(); }
    QImage image() const override { return m_inner.image(); }
    QByteArray data(const QString& type) const override { return m_inner.data(type); }
    void clearContents() override { m_inner.clearContents(); }
    void writeString(const QString& text) override { m_inner.writeString(text); }
    void writeFileURLs(const QList<QUrl>& urls) override { m_inner.writeFileURLs(urls); }
    void writeImage(const QImage& image) override { m_inner.writeImage(image); }
    void writeData(const QList<PasteboardData>& formats) override { m_inner.writeData(formats); }

    mutable int stringReads = 0;

private:
    Pasteboard& m_inner;
};

class SnippetsPageTest : public test::SnippetPagesFixture {
protected:
    void SetUp() override
    {
        // The base has to be set up first, since the store is dereferenced in the next statement
        // to build the page.
        SnippetPagesFixture::SetUp();
        // The page gets the plain pasteboard, not the counting one. The callback raises writes,
        // which lets a test see how often the page reported a write of its own.
        page = std::make_unique<SnippetsPageModel>(
            SnippetsPageModel::Dependencies{*store, monitor, pasteboard, scheduler, clock, [this] { ++writes; }});
    }

    CountingPasteboard counting{pasteboard};
    int writes = 0;
    // Declared last and so destroyed first, while the counter its callback refers to still exists.
    std::unique_ptr<SnippetsPageModel> page;
};

TEST_F(SnippetsPageTest, NewSnippetsTakeTheFirstFreeNumberAndAreSelected)
{
    page->createSnippet();
    ASSERT_EQ(store->snippets().size(), 1);
    EXPECT_EQ(store->snippets().first().name, QStringLiteral("New snippet"));
    EXPECT_EQ(store->snippets().first().abbreviation, QStringLiteral(";s1"));
    EXPECT_TRUE(store->snippets().first().content.isEmpty());
    EXPECT_EQ(page->selectedID(), store->snippets().first().id);
    EXPECT_TRUE(store->isSavePending());

    // Three snippets, one of which uses ;s4: the next is ;s5. A search is cleared.
    store->setSnippets({makePageSnippet(";s4"), makePageSnippet(";a"), makePageSnippet(";b")});
    page->setFilter(QStringLiteral("zzz"));
    page->createSnippet();
    // The search for a number starts after the count of snippets, not at 1: three are stored, so
    // ;s4 is tried first, found taken, and ;s5 follows, although ;s1 is free.
    EXPECT_EQ(store->snippets().first().abbreviation, QStringLiteral(";s5"));
    EXPECT_TRUE(page->filter().isEmpty());
}

TEST_F(SnippetsPageTest, DuplicatesCountUpAndAreSwitchedOn)
{
    // The original is off, so the copy being on shows that the state is set and not copied.
    store->setSnippets({makePageSnippet(";sig", QStringLiteral("Email signature"), false)});
    page->setFilter(QStringLiteral("Email"));
    page->duplicate(store->snippets().first());
    const Snippet copy = store->snippets().first();
    EXPECT_EQ(copy.name, QStringLiteral("Email signature copy"));
    EXPECT_EQ(copy.abbreviation, QStringLiteral(";sig2"));
    EXPECT_TRUE(copy.isEnabled);
    EXPECT_EQ(copy.useCount, 0);
    EXPECT_EQ(page->selectedID(), copy.id);
    EXPECT_EQ(page->filter(), QStringLiteral("Email"));
    // The copy went to the front, so last() is the original. Its base ;sig gets the next number
    // that is free: ;sig2 is taken now, which gives ;sig3.
    page->duplicate(store->snippets().last());
    EXPECT_EQ(store->snippets().first().abbreviation, QStringLiteral(";sig3"));
}

// An abbreviation no number can make valid ends the search at its bound and
// falls back to ";s<n>", for duplicates and for "Save as Snippet" alike.
TEST_F(SnippetsPageTest, FreeAbbreviationSearchIsBounded)
{
    // The space stays whatever number is added, so my addr2, my addr3 and so on are equally
    // invalid.
    store->setSnippets({makePageSnippet(QStringLiteral("my addr"), QStringLiteral("Home"))});
    page->duplicate(store->snippets().first());
    EXPECT_EQ(store->snippets().first().abbreviation, QStringLiteral(";s2"));

    // Every ";s<n>" blocked too (an enabled one-character abbreviation ends
    // each of them): the last candidate is given, and the search still ends.
    QList<Snippet> blockers;
    // Any number ends in one of these ten digits: ;s27, for instance, ends with the abbreviation 7
    // and is rejected for it.
    for (int digit = 0; digit <= 9; ++digit)
        blockers << makePageSnippet(QString::number(digit));
    store->setSnippets(blockers);
    const QString given = freeAbbreviation(*store, QStringLiteral("a b"), 2);
    EXPECT_TRUE(given.startsWith(QStringLiteral(";s")));
    // The result can be invalid, so a caller that needs a valid abbreviation has to validate it.
    EXPECT_TRUE(store->validationMessage(given).has_value());

    store->setSnippets({makePageSnippet(";s1"), makePageSnippet(";s2")});
    const Snippet saved = snippetFromText(*store, QStringLiteral("  Meet me at the north gate at noon  "), clock);
    // The text is trimmed and its first five words become the name; two stored snippets make ;s3
    // the first number tried.
    EXPECT_EQ(saved.name, QStringLiteral("Meet me at the north"));
    EXPECT_EQ(saved.abbreviation, QStringLiteral(";s3"));
    EXPECT_EQ(snippetFromText(*store, QStringLiteral(" \n "), clock).name, QStringLiteral("New snippet"));
    // One long word is not cut by the word limit; the limit of 40 characters applies instead.
    EXPECT_EQ(snippetFromText(*store, QString(50, u'x'), clock).name, QString(40, u'x'));
}

TEST_F(SnippetsPageTest, TemplatesFilterAndDelete)
{
    const auto& templates = SnippetsPageModel::templates();
    ASSERT_EQ(templates.size(), 4);
    EXPECT_EQ(abbreviations({}), QStringList{});
    page->createFromTemplate(templates[1]);
    EXPECT_EQ(store->snippets().first().name, QStringLiteral("Today's date"));
    EXPECT_EQ(store->snippets().first().content, QStringLiteral("{date}"));
    page->createFromTemplate(templates[0]);
    QList<Snippet> more = store->snippets();
    // Appended last, with sig in its content alone, so the searches below can tell a match in the
    // text from one in the abbreviation.
    more << makePageSnippet(";x", QStringLiteral("Other"), true, QStringLiteral("A SIG line"));
    store->setSnippets(more);

    // Case is ignored, but the semicolon counts: "A SIG line" contains no ;sig and stays out.
    // Without the semicolon, the next search finds both.
    page->setFilter(QStringLiteral(";SIG"));
    EXPECT_EQ(abbreviations(page->filtered()), QStringList{";sig"});
    page->setFilter(QStringLiteral("sig"));
    EXPECT_EQ(abbreviations(page->filtered()), (QStringList{";sig", ";x"}));
    page->setFilter(QStringLiteral("nothing"));
    EXPECT_EQ(page->noMatchText(), QStringLiteral("No snippets match “nothing”"));
    page->setFilter({});
    EXPECT_FALSE(page->noMatchText());

    // Deleting one that is not selected still selects the first.
    page->select(store->snippets().at(1).id);
    // The request holds the snippet and supplies the title; nothing is removed until
    // confirmDelete().
    page->requestDelete(store->snippets().last());
    EXPECT_EQ(page->deleteTitle(), QStringLiteral("Delete “Other”?"));
    page->confirmDelete();
    EXPECT_EQ(abbreviations(store->snippets()), (QStringList{";sig", ";date"}));
    EXPECT_EQ(page->selectedID(), store->snippets().first().id);
    EXPECT_FALSE(page->pendingDelete());

    page->requestDelete(makePageSnippet(";q", QString()));
    EXPECT_EQ(page->deleteTitle(), QStringLiteral("Delete “”?"));
    page->cancelDelete();
    EXPECT_EQ(store->snippets().size(), 2);
}

TEST_F(SnippetsPageTest, FocusRequestTrustAndCopy)
{
    store->setSnippets(
        {makePageSnippet(";a"), makePageSnippet(";b", QStringLiteral("B"), true, QStringLiteral("{date}"))});
    // Set before the page appears: appear() selects the requested snippet and clears the request,
    // so it acts once.
    store->setFocusRequest(store->snippets().last().id);
    monitor.available = false;
    page->appear();
    EXPECT_EQ(page->selectedID(), store->snippets().last().id);
    EXPECT_FALSE(store->focusRequest());
    EXPECT_FALSE(page->isTrusted());

    monitor.available = true;
    // The page learns of the change by polling on the scheduler; two seconds are enough for a poll
    // to come round.
    scheduler.advance(2.0);
    EXPECT_TRUE(page->isTrusted());
    page->disappear();
    monitor.available = false;
    // Polling stops with disappear(), so the page keeps its last answer although the monitor has
    // become unavailable and twice the time has passed.
    scheduler.advance(4.0);
    EXPECT_TRUE(page->isTrusted());

    page->copyText(store->snippets().last());
    EXPECT_EQ(pasteboard.string(), QStringLiteral("{date}"));
    EXPECT_EQ(writes, 1);

    page->setEnabled(store->snippets().first(), false);
    EXPECT_FALSE(store->snippets().first().isEnabled);
    EXPECT_EQ(SnippetsPageModel::switchLabel(false), QStringLiteral("All snippets off"));
}

class SnippetEditorTest : public SnippetsPageTest {
protected:
    std::unique_ptr<SnippetEditorModel> editorFor(const Snippet& snippet)
    {
        // The locale and time zone are fixed so that a rendered date does not depend on the
        // settings of the machine running the tests.
        auto editor = std::make_unique<SnippetEditorModel>(
            SnippetEditorModel::Dependencies{*store, counting, clock,
                                             SnippetRenderer::Context{QLocale(QLocale::English), QTimeZone::utc()}},
            snippet.id);
        // Loads the stored snippet into the draft; if the id is not found, the editor stays
        // unloaded and setting a name writes nothing.
        editor->loadDraft();
        return editor;
    }
};

TEST_F(SnippetEditorTest, EveryChangeIsStoredWithTheAbbreviationTrimmed)
{
    store->setSnippets({makePageSnippet(";a", QStringLiteral("A"))});
    auto editor = editorFor(store->snippets().first());
    // The draft keeps the space, so the field does not change under the typing user; the store
    // gets the trimmed form.
    editor->setAbbreviation(QStringLiteral(";addr "));
    EXPECT_EQ(editor->draft().abbreviation, QStringLiteral(";addr "));
    EXPECT_EQ(store->snippets().first().abbreviation, QStringLiteral(";addr"));
    editor->setContent(QStringLiteral("Hi"));
    editor->insert(QStringLiteral("{time}"));
    EXPECT_EQ(store->snippets().first().content, QStringLiteral("Hi{time}"));

    // A snippet that is not in the store is never written.
    auto missing = editorFor(makePageSnippet(";zz"));
    EXPECT_FALSE(missing->isLoaded());
    missing->setName(QStringLiteral("ghost"));
    EXPECT_EQ(store->snippets().size(), 1);
}

TEST_F(SnippetEditorTest, UsageLineAndFooters)
{
    Snippet snippet = makePageSnippet(QString(), QStringLiteral("Named"));
    store->setSnippets({snippet, makePageSnippet("addr", QStringLiteral("Home"))});
    auto editor = editorFor(snippet);
    const struct {
        qint64 count;
        const char* line;
    } usage[] = {{0, "Not used yet"}, {1, "Used 1 time"}, {2, "Used 2 times"}};
    for (const auto& u : usage) {
        snippet.useCount = u.count;
        // The draft is a copy, so a change made in the store shows up after it is loaded again.
        store->update(snippet);
        editor->loadDraft();
        EXPECT_EQ(editor->usageLine(), QString::fromLatin1(u.line));
    }

    using Kind = SnippetEditorModel::Tip::Kind;
    EXPECT_EQ(editor->abbreviationTip(), (SnippetEditorModel::Tip{Kind::warning, "Add an abbreviation to type"}));
    editor->setName({});
    EXPECT_EQ(editor->abbreviationTip().kind, Kind::tip);
    editor->setAbbreviation(QStringLiteral("ad"));
    EXPECT_EQ(editor->abbreviationTip().kind, Kind::notice);
    // dr ends addr, so typing addr would complete both abbreviations, hence the warning; ad, which
    // begins it, gets a notice.
    editor->setAbbreviation(QStringLiteral("dr"));
    EXPECT_EQ(editor->abbreviationTip(), (SnippetEditorModel::Tip{Kind::warning, "Overlaps “addr” (Home)"}));

    editor->setContent(QStringLiteral("{clipboard} and {date}"));
    EXPECT_EQ(editor->placeholderHelp(),
              QStringLiteral("Words in { } are filled in when it expands: Today’s date, What I last copied."));
    editor->setContent(QStringLiteral("{date:yyyy}"));
    EXPECT_EQ(editor->placeholderHelp(),
              QStringLiteral("Use Insert to add things that change, like today’s date or what you last copied."));
    editor->setEnabled(false);
    EXPECT_EQ(editor->tryFooter(), QStringLiteral("This snippet is off. Turn it on at the top to use it."));
    EXPECT_EQ(editor->stateWord(), QStringLiteral("Off"));
}

TEST_F(SnippetEditorTest, TryItExpandsOnceAndReadsTheClipboardOnlyWhenItMoves)
{
    Snippet snippet = makePageSnippet(";addr", QStringLiteral("A"), true, QStringLiteral("1 Main St {clipboard}"));
    store->setSnippets({snippet});
    auto editor = editorFor(snippet);
    pasteboard.copyString(QStringLiteral("(copied)"));
    EXPECT_EQ(editor->tryPlaceholder(), QStringLiteral("Type ;addr here"));
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("Send to ;add")), QStringLiteral("Send to ;add"));
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("Send to ;addr")), QStringLiteral("Send to 1 Main St (copied)"));
    // The field reports our own text back: it stays as it is.
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("Send to 1 Main St (copied)")),
              QStringLiteral("Send to 1 Main St (copied)"));
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("x;addr")), QStringLiteral("x1 Main St (copied)"));

    // The count is taken after the text has been read once, so both previews must use the
    // remembered text while the change count stands still.
    const int reads = counting.stringReads;
    editor->renderedPreview();
    editor->renderedPreview();
    EXPECT_EQ(counting.stringReads, reads);
    pasteboard.copyString(QStringLiteral("new"));
    EXPECT_EQ(editor->renderedPreview(), QStringLiteral("1 Main St new"));

    // The content ending with the abbreviation does not set off another round.
    editor->setContent(QStringLiteral("go ;addr"));
    // The result is a followed by go ;addr, which ends with the abbreviation once more. When the
    // field reports it back, it has to be recognised as the editor's own text, or it would expand
    // again.
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("a;addr")), QStringLiteral("ago ;addr"));
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("ago ;addr")), QStringLiteral("ago ;addr"));

    editor->setAbbreviation({});
    EXPECT_EQ(editor->tryPlaceholder(), QStringLiteral("Type here"));
    EXPECT_EQ(editor->abbreviationChip(), QStringLiteral("…"));
    // Without an abbreviation nothing can match, so typed text comes back unchanged.
    EXPECT_EQ(editor->tryTextChanged(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(SnippetListRowTest, TitleAndPreview)
{
    EXPECT_EQ(SnippetEditorModel::rowTitle(makePageSnippet(";a", QString())), QStringLiteral(";a"));
    // A Windows line end becomes one space, not two.
    EXPECT_EQ(SnippetEditorModel::rowPreview(makePageSnippet(";a", "A", true, QStringLiteral("one\ntwo\r\nthree"))),
              QStringLiteral("one two three"));
    EXPECT_EQ(SnippetEditorModel::rowPreview(makePageSnippet(";a", "A", true, QString())), QStringLiteral("Empty"));
}

} // namespace
} // namespace pindra
