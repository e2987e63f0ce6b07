/*
 * Builds a fixed-size sheet that tells the user what AI applications can do: a header with a Done
 * button above a scrolling column of example prompts, a table of tools and a list of promises.
 * Three static lists hold the wording, and the constructor walks through each of them once to make
 * the widgets. The sheet does not close itself; Done, Return and Enter all end in the caller's
 * callback.
 */
#include "mcp/views/AICapabilitiesSheet.h"

#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/PageParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace pindra {

// Each row gives the symbol, the title, the applications it suits and the prompt to copy; the
// cards appear in this order. The list is built on the first call and kept, so references to its
// rows stay valid.
const QList<AICapabilitiesSheet::UseCase>& AICapabilitiesSheet::useCases()
{
    static const QList<UseCase> list{
        {"magnifyingglass", "Find something you copied", "Claude, ChatGPT Codex",
         "What was the tracking number I copied this morning?"},
        {"doc.text.magnifyingglass", "Work with what you copied", "Claude, ChatGPT Codex",
         "Summarise the articles I copied from Safari today into five bullet points."},
        {"ladybug", "Fix the error you just copied", "Cursor, VS Code, Antigravity, Claude Code",
         "Use the error I copied from Terminal a few minutes ago and fix it in this project."},
        {"curlybraces", "Turn copied data into code", "Cursor, VS Code, Antigravity, Claude Code",
         "Take the JSON I copied from the API docs and write a Swift model for it."},
        {"envelope", "Write with the details you gathered", "Claude, ChatGPT Codex",
         "Draft a reply to the customer using the order number and address I copied."},
        {"square.and.arrow.down", "Save results back to Pindra", "Any connected app",
         "Save this summary to Pindra, pin it, and put it on my Research board."},
        {"square.stack", "Organise your history", "Any connected app",
         "Put every link I copied about pricing this week on my Research board."},
        {"trash", "Tidy up", "Any connected app", "Move the duplicate screenshots I copied yesterday to Trash."},
    };
    return list;
}

// Written by hand in the order of the tool catalogue but not derived from it, so a tool added or
// changed there has to be changed here too. The last value picks the badge and is true for the
// same four tools that writeToolNames lists.
const QList<AICapabilitiesSheet::Tool>& AICapabilitiesSheet::tools()
{
    static const QList<Tool> list{
        {"Search clips", "By words or meaning, filtered by app, type or time", false},
        {"List recent clips", "Your newest clips, newest first", false},
        {"Read a clip", "The full text of one clip", false},
        {"List boards", "Your board names and sizes", false},
        {"Save a clip", "New text, optionally pinned or on a board", true},
        {"Pin or unpin", "Keep a clip at the top, or let it go", true},
        {"Add to a board", "File a clip on an existing board", true},
        {"Move to Trash", "Recoverable from Trash", true},
    };
    return list;
}

// These sentences are only displayed here and enforce nothing. Whoever changes how requests are
// approved, hidden or logged has to check that the wording still holds.
const QList<AICapabilitiesSheet::Guarantee>& AICapabilitiesSheet::guarantees()
{
    static const QList<Guarantee> list{
        {"hand.raised", "Every request shows a prompt first. Nothing happens until you allow it."},
        {"arrow.uturn.backward", "Changes always ask, even during an hour you allowed. Deleted clips go to Trash."},
        {"lock.shield", "Clips that look like passwords, keys or tokens are never shown or changed."},
        {"list.bullet.rectangle", "Every request, allowed or not, is kept in the Activity log."},
    };
    return list;
}

namespace {

// Makes a block with a heading and gives back two things: the widget, for the caller to place, and
// through `body` its layout, for the caller to fill below the heading. The widget owns the layout,
// so `body` is usable only while the widget lives; it must not be null. `spacing` also separates
// the heading from the first row.
QWidget* section(const QString& title, const std::optional<QString>& subtitle, int spacing, QWidget* parent,
                 QVBoxLayout** body)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(new DSSectionHeader(title, subtitle, widget));
    *body = layout;
    return widget;
}

} // namespace

// `context` is handed to each prompt's code block. `onDone` may be empty; Done then does nothing.
AICapabilitiesSheet::AICapabilitiesSheet(CodeBlockContext context, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
{
    // The size never follows the content; whatever does not fit below the header is reached by
    // scrolling.
    setFixedSize(600, 640);
    setAccessibleName(QStringLiteral("What AI apps can do with Pindra"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new PageText(QStringLiteral("What AI apps can do with Pindra"), systemFont(18, QFont::Bold),
                                   Color::labelColor(), this));
    titles->addWidget(
        new PageText(QStringLiteral("Ask in plain words. The app picks the right tool, and Pindra asks you first."),
                     systemFont(12), Color::secondaryLabelColor(), this));
    // The stretch gives the titles all spare width, which pushes Done to the right edge; the top
    // alignment keeps it level with the title.
    header->addLayout(titles, 1);
    auto* done = new DSButton(QStringLiteral("Done"), DSButtonStyle::primary(false, DSButtonSize::small), this);
    header->addWidget(done, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(new PageHairline(Qt::Horizontal, this));
    // The connection holds its own copy of the callback, as the parameter is gone once the
    // constructor returns. The check matters because calling an empty std::function throws.
    connect(done, &QAbstractButton::clicked, this, [onDone] {
        if (onDone)
            onDone();
    });
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs a
    // shortcut. They click the button instead of calling `onDone`, so that keyboard and mouse take
    // the same path.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, done, &QAbstractButton::click);
    }

    // Made without a parent, because it is handed to the scroll area at the end.
    auto* content = new QWidget;
    setClearBase(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(22);

    // Each call of section() points this at the new section's layout, so rows must be added before
    // the next section is made, or they land under the wrong heading.
    QVBoxLayout* body = nullptr;
    column->addWidget(
        section(QStringLiteral("Try asking"), QStringLiteral("Copy a prompt into your AI app."), 10, content, &body));
    for (const UseCase& useCase : useCases()) {
        auto* card = CardSurface::pageCard(12, content);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(12, 12, 12, 12);
        cardLayout->setSpacing(8);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(
            new SymbolWell(useCase.icon, 28, 7, 13, Color::dsViolet(), Color::dsViolet().opacity(0.12), card));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new PageText(useCase.title, systemFont(13, QFont::DemiBold), Color::labelColor(), card));
        texts->addWidget(new PageText(useCase.where, systemFont(11), Color::tertiaryLabelColor(), card));
        top->addLayout(texts, 1);
        cardLayout->addLayout(top);
        auto* block = new CodeBlock(useCase.prompt, context, card);
        // Adding the title tells the copy actions apart by name, for example "Copy prompt: Tidy
        // up".
        block->setCopyName(QStringLiteral("Copy prompt: ") + useCase.title);
        // Blocks are appended in the order of useCases(), one for each prompt.
        m_blocks.append(block);
        cardLayout->addWidget(block);
        body->addWidget(card);
    }

    column->addWidget(section(QStringLiteral("The tools"), QStringLiteral("What an AI app can ask Pindra to do."), 10,
                              content, &body));
    // The card has no margins, so that the lines between rows reach its edges; each row brings its
    // own padding instead.
    auto* toolsCard = CardSurface::borderedCard(12, content);
    auto* toolsLayout = new QVBoxLayout(toolsCard);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    toolsLayout->setSpacing(0);
    for (int i = 0; i < tools().size(); ++i) {
        const Tool& tool = tools()[i];
        // A line goes above each row but the first: eight tools give seven lines, and none doubles
        // the card's own border.
        if (i > 0)
            toolsLayout->addWidget(new PageHairline(Qt::Horizontal, toolsCard));
        auto* row = new QWidget(toolsCard);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 9, 14, 9);
        rowLayout->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new PageText(tool.name, systemFont(12, QFont::DemiBold), Color::labelColor(), row));
        texts->addWidget(new PageText(tool.detail, systemFont(11), Color::tertiaryLabelColor(), row));
        rowLayout->addLayout(texts, 1);
        // The word says the same as the colours, so the difference between reading and changing
        // does not rest on colour alone.
        auto* badge = new TextChip(
            tool.changes ? QStringLiteral("Changes") : QStringLiteral("Reads"), systemFont(10, QFont::DemiBold),
            tool.changes ? Color::dsBrown() : Color::secondaryLabelColor(),
            tool.changes ? Color::dsAmber().opacity(0.14) : Color::dsSubtleFill(), 7, 0, std::nullopt, row);
        badge->setFixedChipHeight(20);
        rowLayout->addWidget(badge);
        // Joins the name and the badge's word, as in "Save a clip, Changes". Taking the word from
        // the badge keeps the spoken and the visible text the same.
        row->setAccessibleName(tool.name + QStringLiteral(", ") + badge->text());
        toolsLayout->addWidget(row);
    }
    body->addWidget(toolsCard);

    column->addWidget(section(QStringLiteral("Always under your control"), std::nullopt, 8, content, &body));
    for (const Guarantee& guarantee : guarantees()) {
        auto* line = new PageText(guarantee.text, systemFont(12), Color::secondaryLabelColor(), content);
        line->setSymbol(guarantee.symbol);
        // The column is at most 560 pixels wide (600 less two margins of 20), so longer sentences
        // need to break into several lines.
        line->setWrapping(true);
        body->addWidget(line);
    }
    // Takes up any spare height at the bottom, so that the sections are not pulled apart when the
    // content is shorter than the view.
    column->addStretch(1);
    // The stretch gives the scroll area all the height that the header and its line leave.
    layout->addWidget(pageScrollArea(content, this), 1);
}

// Paints the sheet's whole background. The colour is resolved for this widget at each paint and
// not stored at construction.
void AICapabilitiesSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), pageCardFill().resolved(this));
}

} // namespace pindra
