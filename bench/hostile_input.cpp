// What crafted input costs: code detection on texts made of each signal's
// own literals, paste-as-Markdown at the HTML bounds, and JSON reformatting
// of an object with 125,000 keys. Each is related to a floor measured in the
// same run (the same work on ordinary input of the same size).
//
//   build/bin/bench_hostile_input [--benchmark_filter=...]
//
// Goals: code detection under 100 ms on 20,000 characters. HTML converts on
// a worker; the paste waits for it, so it should stay well under a second.

#include "content/CodeLanguageDetector.h"
#include "content/TextTransformation.h"
#include "paste/RichTextReader.h"
#include "support/RegexWork.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace pindra;

namespace {

constexpr qsizetype kTextLength = 20000;

QString ordinaryText()
{
    return QStringLiteral("The meeting moved to Thursday; bring the invoices and the deploy notes. ")
        .repeated(kTextLength / 72 + 1)
        .left(kTextLength);
}

// Every signal's texts: the slowest detection among them.
void BM_DetectOwnLiterals(benchmark::State& state)
{
    QStringList texts;
    for (const CodeLanguageDetector::Pattern& pattern : CodeLanguageDetector::patterns())
        texts += test::repeatedPrefixes(pattern.source, kTextLength);
    double slowest = 0;
    QString slowestText;
    for (auto _ : state) {
        for (const QString& text : texts) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(CodeLanguageDetector::detect(text));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (ms > slowest) {
                slowest = ms;
                slowestText = text.left(24);
            }
        }
    }
    state.counters["texts"] = double(texts.size());
    state.counters["slowest_ms"] = slowest;
    state.SetLabel(("slowest on \"" + slowestText + "...\"").toStdString());
}
BENCHMARK(BM_DetectOwnLiterals)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DetectOrdinaryText(benchmark::State& state)
{
    const QString text = ordinaryText();
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeLanguageDetector::detect(text));
}
BENCHMARK(BM_DetectOrdinaryText)->Unit(benchmark::kMillisecond);

QByteArray flatHtml()
{
    return QByteArray("<p><b>bold</b> text <a href=\"https://example.org\">link</a> more words</p>\n")
        .repeated(256 * 1024 / 80);
}

void BM_HtmlAtTheSizeBound(benchmark::State& state)
{
    const QByteArray html = flatHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(styledTextFromHTML(html));
}
BENCHMARK(BM_HtmlAtTheSizeBound)->Unit(benchmark::kMillisecond);

void BM_HtmlAtTheDepthBound(benchmark::State& state)
{
    QByteArray html;
    for (int i = 0; i < 160; ++i)
        html += QByteArray("<div>").repeated(128) + "<p>x</p>" + QByteArray("</div>").repeated(128);
    for (auto _ : state)
        benchmark::DoNotOptimize(styledTextFromHTML(html));
}
BENCHMARK(BM_HtmlAtTheDepthBound)->Unit(benchmark::kMillisecond);

void BM_HtmlBeyondTheBounds(benchmark::State& state)
{
    const QByteArray html = QByteArray("<ul><li>").repeated(20000) + "x";
    for (auto _ : state)
        benchmark::DoNotOptimize(styledTextFromHTML(html));
}
BENCHMARK(BM_HtmlBeyondTheBounds)->Unit(benchmark::kMillisecond);

void BM_ReformatManyKeys(benchmark::State& state)
{
    QString json = QStringLiteral("{");
    for (int i = 0; i < 125000; ++i)
        json += QStringLiteral("\"key%1\":%1,").arg(i);
    json += QStringLiteral("\"key0\":0}");
    for (auto _ : state)
        benchmark::DoNotOptimize(TextTransformation(TextTransformation::jsonMinify).apply(json));
}
BENCHMARK(BM_ReformatManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.time("BM_DetectOrdinaryText");
    const double html = reporter.time("BM_HtmlAtTheSizeBound");
    const double deep = reporter.time("BM_HtmlAtTheDepthBound");
    if (floor > 0)
        std::printf("Detection on ordinary text of %lld characters: %.2f ms (goal for any text: under 100 ms)\n",
                    (long long)kTextLength, floor);
    if (html > 0 && deep > 0)
        std::printf("HTML at the bounds, on a worker: %.2f ms flat, %.2f ms deep\n", html, deep);
    benchmark::Shutdown();
    return 0;
}
