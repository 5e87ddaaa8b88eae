// How fast a monitored page becomes its list of links: a 1 MB page holding
// 5,000 anchors, parsed from text and from the bytes as fetched.

#include "monitor/parse.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kAnchors = 5000;
constexpr qsizetype kPageBytes = 1'000'000;

// A news index page: list items with a dated link, a headline, a little
// markup around it; every tenth anchor is an image link and is dropped.
QByteArray NewsPage() {
    QByteArray page = "<html><head><meta charset=\"utf-8\"><title>News</title></head><body><ul>\n";
    const qsizetype perAnchor = (kPageBytes - page.size() - 32) / kAnchors;
    for (int i = 0; i < kAnchors; ++i) {
        QByteArray item = "<li class=\"item\"><a href=\"../news/2024/06/story" + QByteArray::number(i) +
                          ".htm\" target=\"_blank\">";
        if (i % 10 == 9)
            item += "<img src=\"pic.gif\">";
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

void BM_ParsePage(benchmark::State& state) {
    const QByteArray bytes = NewsPage();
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
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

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
