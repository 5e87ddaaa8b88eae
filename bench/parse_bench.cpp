// How fast a monitored page becomes its list of links: a 1 MB page holding
// 5,000 anchors, parsed from text and from the bytes as fetched.

#include "monitor/parse.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kAnchors = 5000;
constexpr qsizetype kPageBytes = 1'000'000;

// A news index page: list items with a dated link, a headline, a little
// markup around it; every tenth anchor is an image link and is dropped.
// With `references`, every other link and headline writes an "&" and an
// apostrophe as character references, as many real news pages do.
QByteArray NewsPage(bool references = false) {
    QByteArray page = "<html><head><meta charset=\"utf-8\"><title>News</title></head><body><ul>\n";
    const qsizetype perAnchor = (kPageBytes - page.size() - 32) / kAnchors;
    for (int i = 0; i < kAnchors; ++i) {
        const bool refs = references && i % 2 == 0;
        QByteArray item = "<li class=\"item\"><a href=\"../news/2024/06/story" + QByteArray::number(i) +
                          (refs ? ".htm?id=1&amp;page=2" : ".htm") + "\" target=\"_blank\">";
        if (i % 10 == 9)
            item += "<img src=\"pic.gif\">";
        else if (refs)
            item += "Tom&#8217;s &amp; Jerry&#39;s day " + QByteArray::number(i);
        else
            item += "Headline " + QByteArray::number(i) + " of the day";
        item += "</a> <span class=\"date\">2024-06-11</span> ";
        while (item.size() < perAnchor - 6) item += "text ";
        item.resize(perAnchor - 6, ' ');
        item += "</li>\n";
        page += item;
    }
    page += "</ul></body></html>\n";
    page.resize(kPageBytes, ' ');
    return page;
}

const monitor::ParseSite kSite("http://news.example.com/index/list.htm", "marlnews");

// Arg 1: every other link and headline holds character references.
void BM_ParsePage(benchmark::State& state) {
    const QByteArray bytes = NewsPage(state.range(0) != 0);
    const QString page = QString::fromUtf8(bytes);
    for (auto _ : state) {
        monitor::AnchorList anchors;
        monitor::LinkList links;
        monitor::ExtractAnchors(page, kSite, anchors, links, {});
        benchmark::DoNotOptimize(links.data());
        if (links.size() != kAnchors - kAnchors / 10) state.SkipWithError("wrong link count");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParsePage)->ArgName("references")->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DecodeAndParsePage(benchmark::State& state) {
    const QByteArray bytes = NewsPage();
    for (auto _ : state) {
        monitor::AnchorList anchors;
        monitor::LinkList links;
        monitor::ExtractAnchors(monitor::DecodePage(bytes, QString()), kSite, anchors, links, {});
        benchmark::DoNotOptimize(links.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeAndParsePage)->Unit(benchmark::kMillisecond);

}  // namespace

// The crawler's parse step on a 15 MB page of 500,000 short anchors, most
// of them relative links: what holds the main thread (the parse of the
// decoded text), and apart from it the decoding, which runs on the
// crawler's own thread.
QByteArray ManyAnchorsPage(int kMany = 500'000) {
    QByteArray page = "<html><body>\n";
    page.reserve(qsizetype(kMany) * 31);
    for (int i = 0; i < kMany; ++i) {
        page += (i % 4 == 0 ? "<a href=\"http://o.example/" : "<a href=\"../i/");
        page += QByteArray::number(i) + "\">News</a>\n";
    }
    page += "</body></html>\n";
    return page;
}

const QString kManyAnchorsType = QStringLiteral("text/html; charset=utf-8");

// Arg 1 says whether the lists are new (a site's first large page) or the
// crawler's own, emptied after the visit before, as it keeps them.
void BM_ParseStepOfManyAnchors(benchmark::State& state) {
    const QByteArray bytes = ManyAnchorsPage(int(state.range(0)));
    const QString page = monitor::DecodePage(bytes, kManyAnchorsType);
    const bool keptLists = state.range(1) != 0;
    monitor::AnchorList kept;
    monitor::LinkList keptLinks;
    for (auto _ : state) {
        monitor::AnchorList fresh;
        monitor::LinkList freshLinks;
        monitor::AnchorList& anchors = keptLists ? kept : fresh;
        monitor::LinkList& links = keptLists ? keptLinks : freshLinks;
        monitor::ExtractAnchors(page, kSite, anchors, links, {});
        benchmark::DoNotOptimize(links.data());
        if (links.size() != state.range(0)) state.SkipWithError("wrong link count");
        anchors.clear();
        links.clear();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["page_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_ParseStepOfManyAnchors)
    ->ArgNames({"anchors", "kept_lists"})
    ->Args({50'000, 0})
    ->Args({500'000, 0})
    ->Args({500'000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_DecodeManyAnchorsPage(benchmark::State& state) {
    const QByteArray bytes = ManyAnchorsPage(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(monitor::DecodePage(bytes, kManyAnchorsType));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeManyAnchorsPage)->Arg(500'000)->Unit(benchmark::kMillisecond);

// The charset of a Content-Type header of a megabyte of blanks.
void BM_CharsetOfMegabyteHeader(benchmark::State& state) {
    const QString header = QStringLiteral("text/html; charset=") + QString(1 << 20, QChar(' ')) + QStringLiteral(";");
    for (auto _ : state) benchmark::DoNotOptimize(monitor::DecodePage("x", header));
}
BENCHMARK(BM_CharsetOfMegabyteHeader)->Unit(benchmark::kMillisecond);

// Last: what its many decoded titles leave in the heap changes how the
// large fresh lists above first touch their memory, and so their figures.
BENCHMARK(BM_ParsePage)->ArgName("references")->Arg(1)->Unit(benchmark::kMillisecond);
