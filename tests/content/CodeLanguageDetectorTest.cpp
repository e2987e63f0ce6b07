/*
 * Pins down how a text is recognised as JSON, Markdown, a programming language or no code at all.
 * Detection first tries the whole trimmed text as JSON, then scores the start of the text with
 * weighted patterns and takes the best total that is high enough. A total of 3 is accepted and 2
 * is not, which many of the short snippets here rely on. The order of the languages settles ties,
 * so weights, patterns and order all count as behaviour. The last tests cover display names and
 * the running time of the patterns.
 */
#include "content/CodeLanguageDetector.h"

#include "support/RegexWork.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace pindra {
namespace {

struct LanguageCase {
    const char* name;
    QString text;
    std::optional<QString> expected;
};

// The trace names the row in a failure message, since all rows share one EXPECT line.
void expectDetections(const std::vector<LanguageCase>& cases)
{
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeLanguageDetector::detect(c.text), c.expected);
    }
}

// Spelled as a typed optional, so that it fits the expected column of the case tables.
const std::optional<QString> none = std::nullopt;

// Returns an optional, so that a table row can hold either id("...") or none.
std::optional<QString> id(const char* language)
{
    return QString::fromUtf8(language);
}

TEST(CodeLanguageDetectorTest, EmptyAndBlankTextsAreNotCode)
{
    // Blank is meant in the Unicode sense: no-break space, line separator and ideographic space
    // count as white space too.
    expectDetections({
        {"empty", "", none},
        {"spaces and line breaks", "  \n\t\r\n  ", none},
        {"no-break and line separators", QString::fromUtf8("\u00A0\u2028\u3000"), none},
    });
}

TEST(CodeLanguageDetectorTest, JsonIsTheWholeTrimmedTextParsingAsAnObjectOrArray)
{
    // The text must be one complete JSON value, so "[1] [2]" fails although it starts with a valid
    // array. A bare string is valid JSON by the standard but is left out on purpose, because
    // quoted prose would match.
    expectDetections({
        {"array", "[1, 2, 3]", id("json")},
        {"empty object", "{}", id("json")},
        {"padded nested object", "\n  {\"a\": [true, null, -1.5e3], \"b\": {\"c\": \"\\u00e9\"}}  \n", id("json")},
        // Markdown link syntax starts with "[" but is no JSON; it scores 2
        // for Markdown and nothing for any language.
        {"markdown link", "[a](b)", none},
        {"trailing comma", "{\"a\": 1,}", none},
        {"garbage after the value", "[1] [2]", none},
        {"unquoted key", "{a: 1}", none},
        {"bare value is not tested", "\"text\"", none},
    });
}

// A leading brace makes the text a JSON candidate, but failing to parse must not end detection:
// the patterns still get their turn.
TEST(CodeLanguageDetectorTest, InvalidJsonGoesOnToScoring)
{
    // Looks like JSON but is a JavaScript statement.
    EXPECT_EQ(CodeLanguageDetector::detect("{ const x = 1;\nconsole.log(x); }"), id("javascript"));
}

TEST(CodeLanguageDetectorTest, JsonIsTestedBeyondTheWindow)
{
    // Builds "[1,1,...,1]" with 12,000 repeats of "1," plus three more characters, 24,003 in all.
    // Cut at the scoring window, it would lose its closing bracket and no longer parse.
    QString array = "[";
    for (int i = 0; i < 12000; ++i)
        array += "1,";
    array += "1]";
    // Guards the premise: if the window grew past this text, the check below would pass without
    // testing anything.
    ASSERT_GT(array.size(), CodeLanguageDetector::kWindowLength);
    EXPECT_EQ(CodeLanguageDetector::detect(array), id("json"));
}

TEST(CodeLanguageDetectorTest, DeeplyNestedJsonDoesNotExhaustTheStack)
{
    // A parser that recursed once per bracket would need 200,000 stack frames here. The balanced
    // text must still be accepted, and the one without closing brackets must be rejected without a
    // crash.
    const qsizetype depth = 200000;
    EXPECT_EQ(CodeLanguageDetector::detect(QString(depth, u'[') + QString(depth, u']')), id("json"));
    EXPECT_EQ(CodeLanguageDetector::detect(QString(depth, u'[')), none);
}

TEST(CodeLanguageDetectorTest, TypicalSnippetsOfEachLanguage)
{
    // Several rows are as short as possible, so they break first when a weight is lowered. "def
    // f(x):" reaches the threshold by itself with 3, while a lone "@media" line does not and needs
    // the rule below it.
    expectDetections({
        {"swift", "import SwiftUI\n\nstruct ContentView: View {\n    @State private var count = 0\n}", id("swift")},
        {"swift function",
         "func greet(name: String) -> String {\n    guard let first = name.first else { return \"\" }\n}", id("swift")},
        {"typescript interface", "export interface User {\n  id: number;\n}", id("typescript")},
        {"typescript type", "type Id = string | number", id("typescript")},
        {"typescript signature", "function add(a: number, b: number): number {\n  return a + b;\n}", id("typescript")},
        {"javascript", "const x = 1;\nconsole.log(x);", id("javascript")},
        {"javascript require", "const fs = require('fs');", id("javascript")},
        {"javascript arrow", "const double = x => x * 2\nif (a === b) go()", id("javascript")},
        {"python def", "def f(x):", id("python")},
        {"python class", "class Point(object):\n    def __init__(self):\n        self.x = 0", id("python")},
        {"python main guard", "if __name__ == '__main__':", id("python")},
        {"python imports", "from os import path\nprint(path)", id("python")},
        {"html doctype", "<!doctype html>", id("html")},
        {"html elements", "<div class=\"a\">hi</div>", id("html")},
        {"css rule", ".card {\n  color: red;\n}", id("css")},
        {"css at-rule", "@media (max-width: 600px)", none},
        {"css at-rule and rule", "@media print {\n  body {\n    color: black;\n  }\n}", id("css")},
        {"sql", "SELECT * FROM users WHERE id = 1", id("sql")},
        {"sql lower case star", "select * from users", id("sql")},
        {"sql insert", "INSERT INTO users (name) VALUES ('a')", id("sql")},
        {"shell", "cd /tmp && ls", id("shell")},
        {"shell shebang", "#!/usr/bin/env bash", id("shell")},
        {"shell prompt", "$ git status", id("shell")},
        {"shell pipe", "export PATH=/bin\nps aux | grep x", id("shell")},
        {"go", "package main\n\nfunc main() {\n\tfmt.Println(\"hi\")\n}", id("go")},
        {"go errors", "if err != nil {\n\treturn err\n}", id("go")},
        {"rust", "fn main() {\n    let mut v = vec![1];\n    println!(\"{:?}\", v);\n}", id("rust")},
        {"rust impl", "impl Point {\n    fn len(&self) -> f64 { 0.0 }\n}", id("rust")},
    });
}

TEST(CodeLanguageDetectorTest, NearMissesStayBelowTheThreshold)
{
    // Pairs with the rows that do pass: "x := 1" and "fmt.Println(x)" score 2 each and fail alone
    // here, but a text with both reaches 4 and is Go. Raising a weight or loosening a pattern
    // shows up in this table first.
    expectDetections({
        {"one go call scores 2", "fmt.Println(x)", none},
        {"one short assignment scores 2", "x := 1", none},
        {"one html element scores 2", "<div>", none},
        {"html signals are case-sensitive", "<DIV>hi</DIV>", none},
        {"sql keywords are case-sensitive without the star", "select name from users", none},
        {"a statement end scores 1", "remember the milk;", none},
        {"one rust signal", "let mut x", none},
        {"one markdown list item", "- milk\n- eggs", none},
        {"one markdown link", "see [docs](https://example.com)", none},
        {"only swift's weakest signals", "let x: Int\n) -> Bool", none},
    });
}

TEST(CodeLanguageDetectorTest, ProseIsNotCode)
{
    // These texts carry marks that code uses as well, such as colons, slashes, dots and commas, so
    // a pattern that matches on punctuation alone would fail here.
    expectDetections({
        {"sentence", "The quick brown fox jumps over the lazy dog.", none},
        {"plain words", "hello world again", none},
        {"note", "Meeting notes: call Anna tomorrow at 10, then send the report.", none},
        {"letter",
         "Dear Sam,\n\nThank you for your message. Let me know if you need anything else.\n\nBest regards,\nAlex",
         none},
        {"link", "https://example.com/path?query=1", none},
        {"email address", "someone@example.com", none},
        {"numbers", "3.14159 2.71828", none},
        {"question with a colon", "Why not: because it is late.", none},
    });
}

TEST(CodeLanguageDetectorTest, MarkdownAndItsTiesWithLanguages)
{
    // Markdown competes with the best language score and wins at equal points. In the "tie" row
    // the heading gives 2 and the code span 1, against 3 for the def line. Adding print(x) lifts
    // Python to 4, and Markdown loses.
    expectDetections({
        // 2 for the heading, 1 for the code span, 0 for every language.
        {"heading and code span", "# Title\n\nUse `make` to build.", id("markdown")},
        {"fence", "```\ncode\n```\n- item", id("markdown")},
        {"table alone scores 2", "| a | b |\n| --- | --- |\n| 1 | 2 |", none},
        {"table with a code span", "| a | b |\n| :--- | --- |\n| `x` | 2 |", id("markdown")},
        {"numbered list with emphasis", "1. **first** step\n2. second\n> quoted", id("markdown")},
        // Markdown 3 against python 3: Markdown wins the tie.
        {"tie", "# Title\n`x`\ndef f(x):", id("markdown")},
        // Markdown 3 against python 4.
        {"language ahead", "# Title\n`x`\ndef f(x):\nprint(x)", id("python")},
    });
}

TEST(CodeLanguageDetectorTest, EqualLanguageScoresGoToTheEarlierLanguage)
{
    // Reordering the languages changes these results. "package main" and "def f(x):" score 3 each,
    // and Python wins because it comes before Go.
    expectDetections({
        // swift 3 (import) and go 3 (package); python's import line adds 1.
        {"swift before go", "package main\nimport Foundation", id("swift")},
        {"python before go", "package main\ndef f(x):", id("python")},
        {"python before shell", "#!/bin/sh\ndef f(x):", id("python")},
        {"sql before rust", "impl Foo\nfn a()\nDROP TABLE t", id("rust")},
    });
}

TEST(CodeLanguageDetectorTest, TypeScriptNeedsItsOwnSyntax)
{
    // In the first row TypeScript gets 1 + 1 = 2 and JavaScript 1 + 2 = 3, so plain JavaScript is
    // not claimed by TypeScript. The annotation "name: string" in the second row is what tips the
    // result the other way, although the import line still favours JavaScript.
    expectDetections({
        // Shared with JavaScript: const (1 for typescript, 1 for javascript)
        // and an import line (1 and 2).
        {"shared syntax only", "import React from 'react'\nconst App = 1", id("javascript")},
        {"typed parameter", "import React from 'react'\nconst f = (name: string) => name", id("typescript")},
    });
}

TEST(CodeLanguageDetectorTest, PatternsUseUnicodeWordsAndLineBreaks)
{
    // The two "fmt" rows differ by one space. Without it the combining mark joins "foo" and "fmt"
    // into one word, so only ":=" counts and the score stays at 2. With the space there is a word
    // boundary, and 2 + 2 gives Go.
    expectDetections({
        {"non-ASCII identifier", QString::fromUtf8("def größe(wert):"), id("python")},
        // A combining mark belongs to its word, for \w and for \b.
        {"decomposed accent inside a word", QString::fromUtf8("def cafe\u0301(x):"), id("python")},
        {"no word boundary after a combining mark", QString::fromUtf8("x := 1\nfoo\u0301fmt.Println(x)"), none},
        {"word boundary after a letter and a space", QString::fromUtf8("x := 1\nfoo\u0301 fmt.Println(x)"), id("go")},
        {"line separator", QString::fromUtf8("x = 1\u2028def f(x):\u2028    return x"), id("python")},
        {"CRLF line ends", "package main\r\n\r\nfunc main() {\r\n}\r\n", id("go")},
        // "." stops at every line terminator, so SELECT ... FROM stays on one line.
        {"dot stops at a line feed", "SELECT a,\nb FROM c", none},
        {"dot stops at a line separator", QString::fromUtf8("SELECT a,\u2028b FROM c"), none},
        {"dot within a line", "SELECT a, b FROM c", id("sql")},
    });
}

TEST(CodeLanguageDetectorTest, OnlyTheFirst20000CharactersAreScored)
{
    // Each "é" is two UTF-16 units but one character.
    const QString decomposedE = QString::fromUtf8("e\u0301");
    // 16 characters including the line break, which puts SELECT at the start of its own line.
    const QString query = "\nSELECT * FROM t";
    // The argument counts visible characters, so the filler has twice as many UTF-16 units. A
    // window measured in units would end long before the query.
    const auto textWith = [&](int characters) {
        QString text;
        for (int i = 0; i < characters; ++i)
            text += decomposedE;
        return text + query;
    };
    // 19,984 filler characters plus the 16 of the query fill the window exactly, so the query is
    // still seen whole.
    EXPECT_EQ(CodeLanguageDetector::detect(textWith(20000 - int(query.size()))), id("sql"));
    // One character more and the window ends inside "FROM".
    EXPECT_EQ(CodeLanguageDetector::detect(textWith(20000 - int(query.size()) + 3)), none);
}

TEST(CodeLanguageDetectorTest, DisplayNames)
{
    struct NameCase {
        std::optional<QString> language;
        QString expected;
    };
    // Missing and empty names fall back to "Code". Special spellings such as JSON are found
    // whatever the case of the input. Other names just get their first character in upper case and
    // keep the rest, hence "pYTHON" becomes "PYTHON". The last row shows that a base letter is
    // raised while its combining accent is kept.
    const std::vector<NameCase> cases = {
        {std::nullopt, "Code"},
        {QString(), "Code"},
        {QString("javascript"), "JavaScript"},
        {QString("TypeScript"), "TypeScript"},
        {QString("json"), "JSON"},
        {QString("Json"), "JSON"},
        {QString("html"), "HTML"},
        {QString("CSS"), "CSS"},
        {QString("sql"), "SQL"},
        {QString("go"), "Go"},
        {QString("GO"), "Go"},
        {QString("rust"), "Rust"},
        {QString("python"), "Python"},
        {QString("markdown"), "Markdown"},
        {QString("pYTHON"), "PYTHON"},
        {QString("shell script"), "Shell script"},
        {QString::fromUtf8("élan"), QString::fromUtf8("Élan")},
        {QString::fromUtf8("e\u0301lan"), QString::fromUtf8("E\u0301lan")},
    };
    for (const NameCase& c : cases) {
        // A missing language has no string to print, so the trace uses a placeholder instead.
        SCOPED_TRACE(c.language.value_or("<none>").toStdString());
        EXPECT_EQ(languageDisplayName(c.language), c.expected);
    }
}

} // namespace
} // namespace pindra

namespace pindra {
namespace {

// Work grows with the text, never faster: "func (...)?\w+\(.*\) .*\{" once
// took seconds on a few kilobytes of "func a() ".
TEST(CodeLanguageDetectorTest, EverySignalIsLinearOnItsOwnLiterals)
{
    // Walks the detector's own pattern list, so a newly added pattern is checked without a change
    // here. One that backtracks heavily on repeats of its own literals would fail.
    for (const CodeLanguageDetector::Pattern& pattern : CodeLanguageDetector::patterns())
        EXPECT_TRUE(test::isLinearOnOwnLiterals(pattern.source, pattern.expression));
}

} // namespace
} // namespace pindra
